#include "platform/directory.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/posix_fixtures.h"

namespace {
using test_support::in_child;
using test_support::nobody_id;
using test_support::TScratchDir;

// A directory is trusted when only the process's effective user and root may change its
// entries: it belongs to one of them and neither its group nor others may write it. Run
// as root and as nobody, on directories of root, of nobody and of a third user.
TEST(Directory, TrustedWhenOnlyItsUserOrRootMayChangeIt) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir dir;
  constexpr uid_t third_user = nobody_id - 1;
  struct TrustCase {
    const char* name;
    uid_t owner;
    mode_t mode;
    bool trusted_by_root, trusted_by_nobody;
  };
  constexpr TrustCase cases[] = {
      {"root 0755", 0, 0755, true, true},
      {"root 0700", 0, 0700, true, true},
      {"root 0775", 0, 0775, false, false},
      {"root 0757", 0, 0757, false, false},
      {"root 0777", 0, 0777, false, false},
      {"root 1777", 0, 01777, false, false},
      {"nobody 0755", nobody_id, 0755, false, true},
      {"nobody 0775", nobody_id, 0775, false, false},
      {"third 0755", third_user, 0755, false, false},
  };
  std::string by_root, expected_by_root, expected_by_nobody;
  for (const TrustCase& c : cases) {
    const std::string path = dir / c.name;
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    by_root += platform::TDirectory(path).trusted() ? '1' : '0';
    expected_by_root += c.trusted_by_root ? '1' : '0';
    expected_by_nobody += c.trusted_by_nobody ? '1' : '0';
  }
  EXPECT_EQ(by_root, expected_by_root);
  EXPECT_EQ(in_child([&] {
              if (!test_support::drop_to_nobody()) return std::string("cannot drop root");
              std::string trusted;
              for (const TrustCase& c : cases)
                trusted += platform::TDirectory(dir / c.name).trusted() ? '1' : '0';
              return trusted;
            }),
            expected_by_nobody);
}

// A directory that cannot be opened gives an invalid handle, which trusts nothing.
TEST(Directory, MissingDirectoryIsInvalidAndNotTrusted) {
  const TScratchDir dir;
  for (const std::string& path : {dir / "missing", std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    const platform::TDirectory missing(path);
    EXPECT_FALSE(missing.valid());
    EXPECT_FALSE(missing.trusted());
  }
  EXPECT_TRUE(platform::TDirectory(dir.path()).valid());
}

// The directory that holds a prefix is all of it before its last '/', and a file is the
// prefix followed by its name, which is also its entry's name after that '/'.
TEST(Directory, HoldsThePrefixAndNamesItsFiles) {
  const TScratchDir dir;
  ASSERT_EQ(::mkdir((dir / "frames").c_str(), 0755), 0);
  const std::filesystem::path working_directory = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  struct Case {
    std::string prefix, name, opened, entry, path;
  };
  const Case cases[] = {
      {"", "lumora.ans", ".", "lumora.ans", "lumora.ans"},
      {"art", "12.png.asc", ".", "art12.png.asc", "art12.png.asc"},
      {"frames/", "lumora.ans", "frames", "lumora.ans", "frames/lumora.ans"},
      {"frames//art", "lumora.ans", "frames", "artlumora.ans", "frames//artlumora.ans"},
      {dir / "frames/", "", dir / "frames", "", dir / "frames/"},
      {"/lumora", ".ans", "/", "lumora.ans", "/lumora.ans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    const platform::TDirectory directory = platform::TDirectory::holding(c.prefix);
    const platform::TFileName file = directory.file(c.name);
    EXPECT_EQ(file.name(), c.entry);
    EXPECT_EQ(file.path(), c.path);
    struct stat opened {
    }, expected{};
    ASSERT_EQ(::fstat(directory.fd(), &opened), 0);
    ASSERT_EQ(::stat(c.opened.c_str(), &expected), 0);
    EXPECT_EQ(opened.st_ino, expected.st_ino);
  }
  std::filesystem::current_path(working_directory);
}

}  // namespace
