#include "platform/directory.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

#include "support/posix_fixtures.h"

namespace {
using platform::TDirectory;

// A file's name cannot outlive the directory that it refers to: file() takes no
// temporary directory, and a directory can be neither copied nor moved away from its
// names.
template <typename TDir>
constexpr bool names_a_file = requires {
  std::declval<TDir>().file("lumora.ans");
};
static_assert(names_a_file<const TDirectory&>);
static_assert(!names_a_file<const TDirectory&&> && !names_a_file<TDirectory>);
static_assert(!std::is_move_constructible_v<TDirectory> && !std::is_move_assignable_v<TDirectory>);

using test_support::in_child;
using test_support::make_link;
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

// Makes a directory at path of owner and mode; false when it cannot.
bool make_directory(const std::string& path, uid_t owner, mode_t mode) {
  return ::mkdir(path.c_str(), 0700) == 0 && test_support::give(path, owner, mode);
}

// Trust belongs to the whole way to a directory: root's own 0755 directory is trusted
// only where every step to it is out of a directory that nobody else may change, or out
// of a sticky one of root's to an entry of root's (the owner of a sticky directory may
// rename anything in it). The way is judged as walked, through links and "..", and
// through another user's process, whose /proc directory is theirs, even where it leads
// to the same directory.
TEST(Directory, TrustedOnlyWhereTheWholeWayIsSafe) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir dir;
  const std::string roots = dir / "roots", nobodys = dir / "nobodys", open = dir / "open",
                    sticky = dir / "sticky";
  ASSERT_TRUE(make_directory(roots, 0, 0755));
  ASSERT_TRUE(make_directory(nobodys, nobody_id, 0755));
  ASSERT_TRUE(make_directory(open, 0, 0777));
  ASSERT_TRUE(make_directory(sticky, 0, 01777));
  const std::string nobodys_sticky = dir / "nobodys-sticky";
  ASSERT_TRUE(make_directory(nobodys_sticky, nobody_id, 01777));
  for (const std::string& parent : {roots, nobodys, open, sticky, nobodys_sticky})
    ASSERT_TRUE(make_directory(parent + "/inner", 0, 0755));
  ASSERT_TRUE(make_link(roots + "/inner", roots + "/root-link", 0));
  ASSERT_TRUE(make_link(nobodys + "/inner", roots + "/link-to-nobodys", 0));
  ASSERT_TRUE(make_link(roots + "/inner", sticky + "/root-link", 0));
  ASSERT_TRUE(make_link(roots + "/inner", sticky + "/nobody-link", nobody_id));
  ASSERT_TRUE(make_link("../roots", nobodys + "/up-link", nobody_id));
  const test_support::TOtherUser process([] { return std::string(); });
  ASSERT_EQ(process.failure(), "");
  const std::string through_process = "/proc/" + std::to_string(process.pid()) + "/root";

  struct Case {
    std::string path;
    bool trusted;
  };
  const Case cases[] = {
      {roots + "/inner", true},
      {nobodys + "/inner", false},
      {open + "/inner", false},
      {sticky + "/inner", true},
      {nobodys_sticky + "/inner", false},
      {roots + "/root-link", true},
      {roots + "/link-to-nobodys", false},
      {sticky + "/root-link", true},
      {sticky + "/nobody-link", false},
      {nobodys + "/up-link/inner", false},
      {nobodys + "/inner/../../roots/inner", false},
      {roots + "/inner/../../roots/inner", true},
      {"/proc/self/root" + roots + "/inner", true},
      {through_process + roots + "/inner", false},
  };
  struct stat inner {};
  ASSERT_EQ(::stat((roots + "/inner").c_str(), &inner), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const platform::TDirectory directory(c.path);
    ASSERT_TRUE(directory.valid());
    EXPECT_EQ(directory.trusted(), c.trusted);
  }
  // Another process's root is walked by its link's text, so the same directory is met.
  struct stat reached {};
  const platform::TDirectory directory(through_process + roots + "/inner");
  ASSERT_EQ(::fstat(directory.fd(), &reached), 0);
  EXPECT_EQ(reached.st_ino, inner.st_ino);
}

// A relative path starts at the working directory, whose way is that of every directory
// above it.
TEST(Directory, WorkingDirectoryCountsWithTheDirectoriesAboveIt) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir dir;
  const std::string roots = dir / "roots", nobodys = dir / "nobodys";
  ASSERT_TRUE(make_directory(roots, 0, 0755));
  ASSERT_TRUE(make_directory(nobodys, nobody_id, 0755));
  ASSERT_TRUE(make_directory(roots + "/inner", 0, 0755));
  ASSERT_TRUE(make_directory(nobodys + "/inner", 0, 0755));
  const std::filesystem::path working_directory = std::filesystem::current_path();
  std::string trusted;
  for (const std::string& at : {roots + "/inner", nobodys + "/inner"}) {
    std::filesystem::current_path(at);
    for (const char* path : {".", "./", "../inner"})
      trusted += platform::TDirectory(path).trusted() ? '1' : '0';
    trusted += platform::TDirectory::holding("art").trusted() ? '1' : '0';
    trusted += ' ';
  }
  std::filesystem::current_path(working_directory);
  EXPECT_EQ(trusted, "1111 0000 ");
}

// What each of paths gives, in turn: '1' for a trusted directory, '0' for another, '-'
// for none.
std::string trust_of(std::initializer_list<std::string> paths) {
  std::string trusted;
  for (const std::string& path : paths) {
    const TDirectory directory(path);
    trusted += !directory.valid() ? '-' : directory.trusted() ? '1' : '0';
  }
  return trusted;
}

// The working directory's climb through ".." must end at the process's own root, on the
// same mount: from inside another mount namespace's tree (whose root has the root's
// device and inode on another mount), from a file system detached after the cd, or from
// outside a chroot, a relative path is reached by no safe way, while an absolute one is
// walked from the process's root as ever. Each case in a child of its own, as root.
TEST(Directory, WorkingDirectoryBeyondTheProcessesRootIsNoSafeWay) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make namespaces, mounts and chroots";
  const TScratchDir dir;
  const std::string real = dir / "real", jail = dir / "jail";
  ASSERT_EQ(::mkdir(real.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(jail.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((jail + "/inside").c_str(), 0755), 0);
  // What a relative and an absolute path give (see trust_of) from the working directory
  // at.
  const auto relative_and_absolute = [](const std::string& at, const std::string& absolute) {
    if (::chdir(at.c_str()) != 0) return std::string("cannot enter ") + at;
    return trust_of({".", absolute});
  };
  EXPECT_EQ(in_child([&] { return relative_and_absolute(real, real); }), "11");

  EXPECT_EQ(in_child([&] {
              // Another process's mount namespace, entered through its /proc/<pid>/root.
              test_support::THandshake unshared;
              const test_support::TChild other([&, parent = ::getpid()] {
                test_support::die_with(parent);
                if (::unshare(CLONE_NEWNS) == 0) unshared.give();
                ::pause();
                return std::string();
              });
              if (!unshared.wait(test_support::waits_for_nothing_seconds))
                return std::string("no namespace of its own");
              return relative_and_absolute("/proc/" + std::to_string(other.pid()) + "/root" + real,
                                           real);
            }),
            "01");

  EXPECT_EQ(in_child([&] {
              // A file system unmounted lazily after the cd.
              if (const char* why_not = test_support::stand_in_detached_file_system(real.c_str()))
                return std::string(why_not);
              return relative_and_absolute(".", real);
            }),
            "01");

  EXPECT_EQ(in_child([&] {
              // A chroot without a chdir: the working directory stays outside, and "/inside"
              // is the jail's.
              if (::chdir(real.c_str()) != 0 || ::chroot(jail.c_str()) != 0)
                return std::string("cannot chroot");
              return relative_and_absolute(".", "/inside");
            }),
            "01");
}

// A directory bind-mounted onto an entry of itself (a onto a/b), the working directory
// in that mount: ".." from there is a's own inode on the mount below, which is no top of
// the climb, and the step out of a there is judged like any other. So "." is trusted
// where a is root's 0755, and "../.." (root's 0755 scratch directory, trusted by its
// absolute path) is not where a is 0777, since the way there passes the step out of a.
// Each case in a child of its own, as root.
TEST(Directory, MountOfADirectoryInsideItselfIsClimbedThroughStepByStep) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make namespaces and mounts";
  const TScratchDir dir;
  const std::string a = dir / "a", b = a + "/b";
  ASSERT_EQ(::mkdir(a.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(b.c_str(), 0755), 0);
  struct Case {
    mode_t mode;
    std::string relative, absolute;
    const char* trusted;  // of the relative and the absolute path: '1' trusted, '0' not
  };
  const Case cases[] = {{0755, ".", b, "11"}, {0777, "../..", dir.path(), "01"}};
  // In a child: what the relative and the absolute path give (see trust_of), from inside
  // the mount.
  const auto trusted_from_the_mount = [&](const Case& c) {
    if (const char* why_not = test_support::enter_mount_namespace_of_its_own())
      return std::string(why_not);
    if (::mount(a.c_str(), b.c_str(), nullptr, MS_BIND, nullptr) != 0 || ::chdir(b.c_str()) != 0)
      return std::string("cannot stand in a mount of a inside itself");
    struct stat relative {};
    struct stat absolute {};
    if (::stat(c.relative.c_str(), &relative) != 0 || ::stat(c.absolute.c_str(), &absolute) != 0 ||
        relative.st_dev != absolute.st_dev || relative.st_ino != absolute.st_ino)
      return c.relative + " is not " + c.absolute;
    return trust_of({c.relative, c.absolute});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    ASSERT_EQ(::chmod(a.c_str(), c.mode), 0);
    EXPECT_EQ(in_child([&] { return trusted_from_the_mount(c); }), c.trusted);
  }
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
