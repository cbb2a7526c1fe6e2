#include "platform/file_replacement.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "support/posix_fixtures.h"

namespace platform {
// Test names and messages show the method's name.
const char* method_name(TReplacementMethod method) {
  return method == TReplacementMethod::named_from_start ? "NamedFromStart" : "UnnamedUntilComplete";
}
void PrintTo(TReplacementMethod method, std::ostream* out) { *out << method_name(method); }
}  // namespace platform

namespace {
using platform::TReplacementFile;
using platform::TReplacementMethod;
using test_support::locked_by_another;
using test_support::read_file;
using test_support::TScratchDir;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr TReplacementMethod both_methods[] = {TReplacementMethod::unnamed_until_complete,
                                               TReplacementMethod::named_from_start};

// Every temporary name fits NAME_MAX, begins with the name it replaces (as much of it as
// fits) and differs from those of every other name and slot.
TEST(TemporaryName, ShortAndDistinctForEveryName) {
  EXPECT_EQ(platform::temporary_name("lumora.ans", 0), ".lumora.ans.0.tmp");
  EXPECT_EQ(platform::temporary_name("lumora.ans", 15), ".lumora.ans.15.tmp");
  const std::string longest_whole(NAME_MAX - 8, 'w');
  EXPECT_EQ(platform::temporary_name(longest_whole, 15), "." + longest_whole + ".15.tmp");
  const std::string long_a = std::string(NAME_MAX - 1, 'n') + "a";
  const std::string long_b = std::string(NAME_MAX - 1, 'n') + "b";
  const std::string cut = std::string(NAME_MAX - 7, 'n');
  for (const std::string& name : {long_a, long_b, cut}) {
    const std::string temporary = platform::temporary_name(name, 15);
    EXPECT_LE(temporary.size(), std::size_t{NAME_MAX});
    EXPECT_EQ(temporary.front(), '.');
    EXPECT_EQ(temporary.substr(1, 220), name.substr(0, 220));
    EXPECT_TRUE(temporary.ends_with(".15.tmp")) << temporary;
  }
  EXPECT_NE(platform::temporary_name(long_a, 0), platform::temporary_name(long_b, 0));
  EXPECT_NE(platform::temporary_name(long_a, 0), platform::temporary_name(cut, 0));
  EXPECT_NE(platform::temporary_name(long_a, 0), platform::temporary_name(long_a, 1));
}

// The directory of the test, opened as the save opens it.
class ReplacementFile : public testing::TestWithParam<TReplacementMethod> {
 protected:
  TScratchDir dir_;
  const platform::TDirectory directory_{dir_.path()};
};

// The name stays free until the complete file is put in place: an unnamed file has no
// entry at all, a named one only its temporary name, locked. After the rename the name
// stays locked while the object lives, and the directory syncs.
TEST_P(ReplacementFile, NameIsTakenOnlyByTheCompleteFile) {
  ASSERT_TRUE(directory_.valid());
  {
    TReplacementFile replacement(directory_, "lumora.ans");
    ASSERT_TRUE(replacement.create(GetParam()));
    if (GetParam() == TReplacementMethod::named_from_start) {
      const std::string temporary = platform::temporary_name("lumora.ans", 0);
      EXPECT_THAT(dir_.entries(), ElementsAre(temporary));
      EXPECT_TRUE(locked_by_another(dir_ / temporary));
    } else {
      EXPECT_THAT(dir_.entries(), IsEmpty());
    }
    ASSERT_EQ(::write(replacement.fd(), "text\n", 5), 5);
    ASSERT_TRUE(replacement.put_in_place());
    EXPECT_THAT(dir_.entries(), ElementsAre("lumora.ans"));
    EXPECT_TRUE(locked_by_another(dir_ / "lumora.ans"));
    EXPECT_TRUE(platform::sync_directory(directory_.fd()));
  }
  EXPECT_FALSE(locked_by_another(dir_ / "lumora.ans"));
  EXPECT_EQ(read_file(dir_ / "lumora.ans"), "text\n");
}

// Whatever the umask, the replacement is made readable and writable by its owner alone,
// under its temporary name too, so that nobody whom the final mode will exclude can
// open it before it is given that mode.
TEST_P(ReplacementFile, IsMadeForItsOwnerAlone) {
  ASSERT_TRUE(directory_.valid());
  const mode_t saved = ::umask(0);
  TReplacementFile replacement(directory_, "lumora.ans");
  const bool made = replacement.create(GetParam());
  ::umask(saved);
  ASSERT_TRUE(made);
  struct stat status {};
  ASSERT_EQ(::fstat(replacement.fd(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  for (const std::string& name : dir_.entries())
    EXPECT_EQ(test_support::permission_bits(dir_ / name), 0600u) << name;
}

// A replacement that is given up, or whose rename fails (the name has become a
// directory), leaves no temporary name behind.
TEST_P(ReplacementFile, FailureLeavesNoTemporaryName) {
  ASSERT_TRUE(directory_.valid());
  {
    TReplacementFile replacement(directory_, "lumora.ans");
    ASSERT_TRUE(replacement.create(GetParam()));
    ASSERT_EQ(::write(replacement.fd(), "text\n", 5), 5);
  }
  EXPECT_THAT(dir_.entries(), IsEmpty());
  ::mkdir((dir_ / "lumora.ans").c_str(), 0755);
  test_support::write_file(dir_ / "lumora.ans/inside", "");
  TReplacementFile replacement(directory_, "lumora.ans");
  ASSERT_TRUE(replacement.create(GetParam()));
  ASSERT_EQ(::write(replacement.fd(), "text\n", 5), 5);
  EXPECT_FALSE(replacement.put_in_place());
  EXPECT_THAT(dir_.entries(), ElementsAre("lumora.ans"));
}

// Temporary names that are taken, by a save in progress or by any other entry, are
// passed over; with all of them taken the replacement cannot be made (or named).
TEST_P(ReplacementFile, TakenTemporaryNamesArePassedOver) {
  ASSERT_TRUE(directory_.valid());
  for (int slot = 0; slot < platform::temporary_slots - 1; ++slot)
    test_support::write_file(dir_ / platform::temporary_name("lumora.ans", slot), "taken\n");
  const std::string last = platform::temporary_name("lumora.ans", platform::temporary_slots - 1);
  {
    TReplacementFile replacement(directory_, "lumora.ans");
    ASSERT_TRUE(replacement.create(GetParam()));
    ASSERT_TRUE(replacement.put_in_place());
  }
  EXPECT_EQ(dir_.entries().size(), std::size_t{platform::temporary_slots});  // the bulletin
  ::mkdir((dir_ / last).c_str(), 0755);
  TReplacementFile replacement(directory_, "lumora.ans");
  const bool made = replacement.create(GetParam());
  EXPECT_FALSE(made && replacement.put_in_place());
  EXPECT_EQ(read_file(dir_ / "lumora.ans"), "");
}

INSTANTIATE_TEST_SUITE_P(Method, ReplacementFile, testing::ValuesIn(both_methods),
                         [](const testing::TestParamInfo<TReplacementMethod>& info) {
                           return std::string(platform::method_name(info.param));
                         });

}  // namespace
