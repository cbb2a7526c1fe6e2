#include "platform/text_file.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

#include "platform/file_replacement.hpp"
#include "support/path_files.h"
#include "support/posix_fixtures.h"

namespace {
using platform::TTextLines;
using platform::TWritePolicy;
using test_support::give;
using test_support::in_child;
using test_support::outcome_of;
using test_support::permission_bits;
using test_support::read_file;
using test_support::TForeignLock;
using test_support::TLoopDevice;
using test_support::TScratchDir;
using test_support::waits_for_nothing_seconds;
using test_support::write_file;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr TWritePolicy both_policies[] = {TWritePolicy::fail_on_partial,
                                          TWritePolicy::retry_until_nothing};

std::string open_error(const std::string& path) {
  return "EFOpenError: Unable to open file \"" + path + "\"";
}

std::string create_error(const std::string& path) {
  return "EFCreateError: Unable to create file \"" + path + "\"";
}

// The entries of the directory at path with their kinds, "name:kind" (a symbolic link is
// not followed), in name order.
std::string entry_kinds_of(const std::string& path) {
  std::string kinds;
  for (const std::string& name : TScratchDir::entries_of(path)) {
    struct stat status {};
    ::lstat((path + "/" + name).c_str(), &status);
    const char* kind = S_ISREG(status.st_mode)    ? "file"
                       : S_ISDIR(status.st_mode)  ? "directory"
                       : S_ISLNK(status.st_mode)  ? "link"
                       : S_ISFIFO(status.st_mode) ? "fifo"
                       : S_ISSOCK(status.st_mode) ? "socket"
                       : S_ISBLK(status.st_mode)  ? "block"
                                                  : "other";
    kinds += name + ":" + kind + " ";
  }
  return kinds;
}

std::string entry_kinds(const TScratchDir& dir) { return entry_kinds_of(dir.path()); }

// What body returns, run in a child that an alarm ends should it wait.
std::string without_waiting(const std::function<std::string()>& body) {
  return in_child([&] {
    ::alarm(waits_for_nothing_seconds);
    return body();
  });
}

// What body returns, run in a child that has no /proc (and that an alarm ends should it
// wait); "skipped: " and why where /proc cannot be hidden, or where the process's root
// cannot then be had: under the emulator "/" by name is its directory of target
// libraries, so that every absolute path would lead there.
std::string without_proc(const std::function<std::string()>& body) {
  if (test_support::under_emulator)
    return "skipped: without /proc the emulator's library directory stands for \"/\"";
  return without_waiting([&] {
    if (const char* why_not = test_support::hide_proc()) return std::string("skipped: ") + why_not;
    return body();
  });
}

struct SplitCase {
  const char* name;
  std::string content;
  TTextLines lines;
};

const SplitCase split_cases[] = {
    {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
    {"LF", "one\ntwo\n", {"one", "two"}},
    {"CR", "one\rtwo\r", {"one", "two"}},
    {"LF CR: a line, then an empty line", "one\n\rtwo", {"one", "", "two"}},
    {"LF CR at the end", "one\n\r", {"one", ""}},
    {"CR CR LF: a line, then an empty line", "one\r\r\ntwo", {"one", "", "two"}},
    {"no final line end", "one\ntwo", {"one", "two"}},
    {"empty content", "", {}},
    {"one line end", "\n", {""}},
    {"empty lines", "\r\n\n\r", {"", "", ""}},
    {"bytes other than CR and LF pass",
     std::string("|07\0\xff\t \x1b", 8) + "\n",
     {std::string("|07\0\xff\t \x1b", 8)}},
};

TEST(LoadLines, SplitsAtEachKindOfLineEnd) {
  const TScratchDir dir;
  for (const SplitCase& c : split_cases) {
    SCOPED_TRACE(c.name);
    write_file(dir / "frame", c.content);
    EXPECT_EQ(test_support::load_lines(dir / "frame"), c.lines);
    EXPECT_EQ(platform::split_lines(c.content), c.lines);
  }
}

TEST(LoadLines, ReadsContentLongerThanOneRead) {
  const TScratchDir dir;
  TTextLines lines;
  std::string content;
  for (int i = 0; i < 50'000; ++i) {
    lines.push_back("line " + std::to_string(i));
    content += lines.back() + "\r\n";
  }
  content += "last";
  lines.push_back("last");
  write_file(dir / "frame", content);
  EXPECT_EQ(test_support::load_lines(dir / "frame"), lines);
}

TEST(LoadLines, DirectoryLoadsAsNoLines) {
  const TScratchDir dir;
  EXPECT_THAT(test_support::load_lines(dir.path()), IsEmpty());
}

// A FIFO loads without waiting for a writer: as no lines without one, and as what a
// writer has put in so far while it stays open.
TEST(LoadLines, FifoIsReadWithoutWaitingForAWriter) {
  const TScratchDir dir;
  const std::string frame = dir / "frame";
  ASSERT_EQ(::mkfifo(frame.c_str(), 0600), 0);
  const auto loaded = [&] {
    return without_waiting([&] {
      std::string text = "lines:";
      for (const std::string& line : test_support::load_lines(frame)) text += " " + line;
      return text;
    });
  };
  EXPECT_EQ(loaded(), "lines:");
  // Both ends, so that the open does not wait: the FIFO has a writer from now on, which
  // has written nothing yet.
  const int writer = ::open(frame.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(loaded(), "lines:");
  ASSERT_EQ(::write(writer, "a\r\nb", 4), 4);
  EXPECT_EQ(loaded(), "lines: a b");
  ::close(writer);
}

TEST(LoadLines, MissingFileFailsWithTheNameAsGiven) {
  const TScratchDir dir;
  const std::string path = dir / "missing/../7.png.asc";
  EXPECT_EQ(outcome_of([&] { test_support::load_lines(path); }), open_error(path));
}

TEST(LoadLines, ExclusiveLockOfAnotherFailsSharedLockDoesNot) {
  const TScratchDir dir;
  write_file(dir / "frame", "a\n");
  {
    const TForeignLock lock(dir / "frame", LOCK_SH);
    EXPECT_THAT(test_support::load_lines(dir / "frame"), ElementsAre("a"));
  }
  const TForeignLock lock(dir / "frame", LOCK_EX);
  EXPECT_EQ(outcome_of([&] { test_support::load_lines(dir / "frame"); }),
            open_error(dir / "frame"));
}

TEST(LoadLines, UnreadableFileFails) {
  const TScratchDir dir;
  write_file(dir / "frame", "a\n");
  ::chmod((dir / "frame").c_str(), 0200);
  EXPECT_EQ(in_child([&] {
              if (!test_support::drop_to_nobody()) return std::string("cannot drop root");
              return outcome_of([&] { test_support::load_lines(dir / "frame"); });
            }),
            open_error(dir / "frame"));
}

TEST(SaveLines, WritesEveryLineFollowedByLf) {
  const TScratchDir dir;
  const std::string bulletin = dir / "lumora.ans";
  const std::string raw("x\0\xff", 3);
  for (const TWritePolicy policy : both_policies) {
    test_support::save_lines({"|08one", "", raw}, bulletin, policy);
    EXPECT_EQ(read_file(bulletin), "|08one\n\n" + raw + "\n");
    test_support::save_lines({}, bulletin, policy);
    EXPECT_EQ(read_file(bulletin), "");
    EXPECT_THAT(dir.entries(), ElementsAre("lumora.ans"));
  }
}

TEST(SaveLines, NewFileTakes0666LimitedByTheUmask) {
  const TScratchDir dir;
  struct UmaskCase {
    mode_t umask, bits;
  };
  constexpr UmaskCase cases[] = {{022, 0644}, {027, 0640}, {0, 0666}, {0777, 0}};
  const mode_t saved = ::umask(0);
  for (const UmaskCase& c : cases) {
    SCOPED_TRACE(c.umask);
    ::umask(c.umask);
    const std::string path = dir / ("new" + std::to_string(c.umask));
    test_support::save_lines({"a"}, path, TWritePolicy::fail_on_partial);
    EXPECT_EQ(permission_bits(path), c.bits);
  }
  ::umask(saved);
}

TEST(SaveLines, ReplacedFileKeepsItsPermissionBits) {
  const TScratchDir dir;
  const std::string bulletin = dir / "lumora.ans";
  write_file(bulletin, "earlier\n");
  ::chmod(bulletin.c_str(), 0604);
  const mode_t saved = ::umask(077);
  test_support::save_lines({"later"}, bulletin, TWritePolicy::fail_on_partial);
  ::umask(saved);
  EXPECT_EQ(permission_bits(bulletin), 0604u);
  EXPECT_EQ(read_file(bulletin), "later\n");
}

TEST(SaveLines, ReplacedFileKeepsItsOwnerWhenRunAsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  const TScratchDir dir;
  const std::string bulletin = dir / "lumora.ans";
  write_file(bulletin, "earlier\n");
  ASSERT_EQ(::chown(bulletin.c_str(), test_support::nobody_id, test_support::nobody_id), 0);
  test_support::save_lines({"later"}, bulletin, TWritePolicy::fail_on_partial);
  struct stat status {};
  ::stat(bulletin.c_str(), &status);
  EXPECT_EQ(status.st_uid, test_support::nobody_id);
  EXPECT_EQ(status.st_gid, test_support::nobody_id);
}

// The text is put in place whole: a reader that opened the earlier bulletin goes on
// reading the earlier text, and the new text appears at the name only complete.
TEST(SaveLines, ReaderOfTheEarlierFileKeepsItsText) {
  const TScratchDir dir;
  const std::string bulletin = dir / "lumora.ans";
  write_file(bulletin, "earlier\n");
  const int reader = ::open(bulletin.c_str(), O_RDONLY);
  test_support::save_lines({"later"}, bulletin, TWritePolicy::fail_on_partial);
  char buffer[16] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "earlier\n");
  ::close(reader);
  EXPECT_EQ(read_file(bulletin), "later\n");
}

TEST(SaveLines, LockedFileFailsAndStaysAsItWas) {
  const TScratchDir dir;
  const std::string bulletin = dir / "lumora.ans";
  write_file(bulletin, "earlier\n");
  for (const int operation : {LOCK_EX, LOCK_SH}) {
    SCOPED_TRACE(operation);
    const TForeignLock lock(bulletin, operation);
    EXPECT_EQ(outcome_of([&] {
                test_support::save_lines({"later"}, bulletin, TWritePolicy::fail_on_partial);
              }),
              create_error(bulletin));
    EXPECT_EQ(read_file(bulletin), "earlier\n");
    EXPECT_THAT(dir.entries(), ElementsAre("lumora.ans"));
  }
}

// A write past the file-size limit (ulimit -f) stores part of the text, the next one
// nothing.
std::string save_beyond_size_limit(const std::string& bulletin, TWritePolicy policy) {
  const rlimit limit{100, 100};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "cannot limit the file size";
  return outcome_of([&] { test_support::save_lines({std::string(999, 'x')}, bulletin, policy); });
}

TEST(SaveLines, PartialWriteFailsAndLeavesTheEarlierFile) {
  const TScratchDir dir;
  const std::string bulletin = dir / "lumora.ans";
  write_file(bulletin, "earlier\n");
  for (const TWritePolicy policy : both_policies) {
    EXPECT_EQ(in_child([&] { return save_beyond_size_limit(bulletin, policy); }),
              "EWriteError: Stream write error");
    EXPECT_EQ(read_file(bulletin), "earlier\n");
    EXPECT_THAT(dir.entries(), ElementsAre("lumora.ans"));
    // A bulletin that the failed save had to create is removed again.
    EXPECT_EQ(in_child([&] { return save_beyond_size_limit(dir / "new.ans", policy); }),
              "EWriteError: Stream write error");
    EXPECT_THAT(dir.entries(), ElementsAre("lumora.ans"));
  }
}

// The kernel raises SIGXFSZ only for a write that can store nothing at all, so a
// counting handler tells how many requests the save made after the short one.
volatile sig_atomic_t file_size_signals = 0;
void count_file_size_signal(int) { file_size_signals = file_size_signals + 1; }

TEST(SaveLines, OnlyTheRetryPolicyRequestsTheRest) {
  const TScratchDir dir;
  const auto signals_after_save = [&](TWritePolicy policy) {
    return in_child([&] {
      ::signal(SIGXFSZ, count_file_size_signal);
      const std::string outcome = save_beyond_size_limit(dir / "lumora.ans", policy);
      return outcome + " / " + std::to_string(file_size_signals);
    });
  };
  EXPECT_EQ(signals_after_save(TWritePolicy::fail_on_partial),
            "EWriteError: Stream write error / 0");
  EXPECT_EQ(signals_after_save(TWritePolicy::retry_until_nothing),
            "EWriteError: Stream write error / 1");
}

TEST(SaveLines, UnwritablePlacesFailAndChangeNothing) {
  const TScratchDir dir;
  // locked/: writable by nobody; open/: writable by everybody.
  const std::string locked = dir / "locked", open = dir / "open";
  ::mkdir(locked.c_str(), 0755);
  ::mkdir(open.c_str(), 0777);
  ::chmod(open.c_str(), 0777);
  write_file(locked + "/writable.ans", "earlier\n");
  ::chmod((locked + "/writable.ans").c_str(), 0666);
  ::chmod(locked.c_str(), 0555);
  write_file(open + "/readonly.ans", "earlier\n");
  ::chmod((open + "/readonly.ans").c_str(), 0444);
  // A symbolic link that leads nowhere is not replaced by a file.
  ::symlink((open + "/gone").c_str(), (open + "/dangling.ans").c_str());

  const std::string cases[] = {locked + "/new.ans",        locked + "/writable.ans",
                               open + "/readonly.ans",     open + "/dangling.ans",
                               dir / "missing/lumora.ans", open + "/"};
  for (const std::string& bulletin : cases) {
    SCOPED_TRACE(bulletin);
    EXPECT_EQ(in_child([&] {
                if (!test_support::drop_to_nobody()) return std::string("cannot drop root");
                return outcome_of([&] {
                  test_support::save_lines({"later"}, bulletin, TWritePolicy::fail_on_partial);
                });
              }),
              create_error(bulletin));
  }
  EXPECT_THAT(TScratchDir::entries_of(locked), ElementsAre("writable.ans"));
  EXPECT_THAT(TScratchDir::entries_of(open), ElementsAre("dangling.ans", "readonly.ans"));
  EXPECT_EQ(read_file(locked + "/writable.ans"), "earlier\n");
  EXPECT_EQ(read_file(open + "/readonly.ans"), "earlier\n");
}

// Saves running at once: each one completes or meets another's lock, and the bulletin
// always holds one complete text, for a reader between the saves too.
TEST(SaveLines, ConcurrentSavesLeaveOneCompleteText) {
  const TScratchDir dir;
  const std::string bulletin = dir / "lumora.ans";
  constexpr int writers = 3, saves_per_writer = 60;
  std::vector<TTextLines> texts;
  std::set<std::string> contents = {""};
  for (int w = 0; w < writers; ++w) {
    texts.push_back(TTextLines(2000, std::string(60, static_cast<char>('a' + w))));
    std::string joined;
    for (const auto& line : texts.back()) joined += line + "\n";
    contents.insert(joined);
  }
  write_file(bulletin, "");

  std::vector<pid_t> children;
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  std::fflush(nullptr);
  for (int w = 0; w <= writers; ++w) {
    const pid_t child = ::fork();
    if (child != 0) {
      children.push_back(child);
      continue;
    }
    // Writer w saves its text again and again; the last child reads.
    char verdict = 'y';
    for (int i = 0; i < saves_per_writer; ++i) {
      if (w < writers) {
        const std::string outcome = outcome_of([&] {
          test_support::save_lines(texts[static_cast<std::size_t>(w)], bulletin,
                                   TWritePolicy::fail_on_partial);
        });
        if (outcome != "ok" && outcome != create_error(bulletin)) verdict = 'n';
      } else {
        for (int r = 0; r < 10; ++r)
          if (contents.count(read_file(bulletin)) == 0) verdict = 'n';
      }
    }
    if (::write(channel[1], &verdict, 1) != 1) ::_exit(1);
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string verdicts;
  char verdict;
  while (::read(channel[0], &verdict, 1) == 1) verdicts += verdict;
  ::close(channel[0]);
  for (const pid_t child : children) ::waitpid(child, nullptr, 0);

  EXPECT_EQ(verdicts, std::string(writers + 1, 'y'));
  EXPECT_EQ(contents.count(read_file(bulletin)), 1u);
  EXPECT_NE(read_file(bulletin), "");
  EXPECT_THAT(dir.entries(), ElementsAre("lumora.ans"));
}

// What a SIGXFSZ handler saw of the file at observed_path in the middle of a save: its
// size, or -1 when the name had no entry.
char observed_path[PATH_MAX];
volatile sig_atomic_t observed_size = -2;
void observe_file_size(int) {
  struct stat status {};
  observed_size =
      ::stat(observed_path, &status) == 0 ? static_cast<sig_atomic_t>(status.st_size) : -1;
}

// Midway through a save (at the write past the file-size limit) the name leads to the
// earlier file, or to nothing when there was none; the failed save leaves no entry.
TEST(SaveLines, NameLeadsToTheEarlierFileUntilTheRename) {
  const TScratchDir dir;
  const std::string bulletin = dir / "lumora.ans";
  const auto seen_during_save = [&] {
    return in_child([&] {
      std::snprintf(observed_path, sizeof observed_path, "%s", bulletin.c_str());
      ::signal(SIGXFSZ, observe_file_size);
      const std::string outcome =
          save_beyond_size_limit(bulletin, TWritePolicy::retry_until_nothing);
      return outcome + " / " + std::to_string(observed_size);
    });
  };
  EXPECT_EQ(seen_during_save(), "EWriteError: Stream write error / -1");
  EXPECT_THAT(dir.entries(), IsEmpty());
  write_file(bulletin, "earlier\n");
  EXPECT_EQ(seen_during_save(), "EWriteError: Stream write error / 8");
  EXPECT_EQ(read_file(bulletin), "earlier\n");
  EXPECT_THAT(dir.entries(), ElementsAre("lumora.ans"));
}

// Temporary files that killed saves left go with the next save of the same name. One
// that a save in progress holds (locked), entries of other kinds (a directory, a FIFO, a
// link, whose target is never opened) and the temporary files of other names stay.
TEST(SaveLines, RemovesStaleTemporaryFilesOfItsNameOnly) {
  const TScratchDir dir;
  const std::string bulletin = dir / "lumora.ans";
  const auto temporary = [&](const std::string& name, int slot) {
    return platform::temporary_name(name, slot);
  };
  write_file(dir / temporary("lumora.ans", 0), "stale\n");
  write_file(dir / temporary("lumora.ans", 1), "in progress\n");
  write_file(dir / temporary("lumora.ans", platform::temporary_slots - 1), "stale\n");
  ::mkdir((dir / temporary("lumora.ans", 2)).c_str(), 0755);
  write_file(dir / "target", "a link's target\n");
  ::symlink((dir / "target").c_str(), (dir / temporary("lumora.ans", 3)).c_str());
  ::mkfifo((dir / temporary("lumora.ans", 4)).c_str(), 0600);
  write_file(dir / temporary("artlumora.ans", 0), "another file's\n");
  const TForeignLock in_progress(dir / temporary("lumora.ans", 1), LOCK_EX);
  const test_support::TWatch target_opened(dir / "target", IN_OPEN);
  const std::vector<std::string> staying = {temporary("lumora.ans", 1),
                                            temporary("lumora.ans", 2),
                                            temporary("lumora.ans", 3),
                                            temporary("lumora.ans", 4),
                                            temporary("artlumora.ans", 0),
                                            "lumora.ans",
                                            "target"};
  test_support::save_lines({"new"}, bulletin, TWritePolicy::fail_on_partial);
  EXPECT_EQ(read_file(bulletin), "new\n");
  EXPECT_THAT(dir.entries(), testing::UnorderedElementsAreArray(staying));
  // Also when the save replaces an earlier file.
  write_file(dir / temporary("lumora.ans", 0), "stale\n");
  test_support::save_lines({"newer"}, bulletin, TWritePolicy::fail_on_partial);
  EXPECT_EQ(read_file(bulletin), "newer\n");
  EXPECT_THAT(dir.entries(), testing::UnorderedElementsAreArray(staying));
  EXPECT_EQ(read_file(dir / temporary("lumora.ans", 1)), "in progress\n");
  EXPECT_THAT(entry_kinds(dir), testing::HasSubstr(temporary("lumora.ans", 4) + ":fifo"));
  EXPECT_FALSE(target_opened.seen());
}

// A write-only bulletin leaves write-only temporary files when saves of it are killed:
// the next save of its owner removes them (but the locked one) and takes their names.
TEST(SaveLines, RemovesStaleTemporaryFilesThatItMayWriteButNotRead) {
  const TScratchDir dir;
  ::chmod(dir.path().c_str(), 0777);
  const std::string bulletin = dir / "lumora.ans";
  const auto make_write_only = [&](const std::string& path) {
    write_file(path, "earlier\n");
    ::chmod(path.c_str(), 0200);
    (void)!::chown(path.c_str(), test_support::nobody_id, test_support::nobody_id);
  };
  make_write_only(bulletin);
  for (int slot = 0; slot < platform::temporary_slots; ++slot)
    make_write_only(dir / platform::temporary_name("lumora.ans", slot));
  const std::string in_progress = platform::temporary_name("lumora.ans", 1);
  const TForeignLock lock(dir / in_progress, LOCK_EX);
  EXPECT_EQ(in_child([&] {
              if (!test_support::drop_to_nobody()) return std::string("cannot drop root");
              return outcome_of([&] {
                test_support::save_lines({"later"}, bulletin, TWritePolicy::fail_on_partial);
              });
            }),
            "ok");
  EXPECT_THAT(dir.entries(), ElementsAre(in_progress, "lumora.ans"));
  EXPECT_EQ(read_file(bulletin), "later\n");
  EXPECT_EQ(permission_bits(bulletin), 0200u);
}

// Only the file's own name must fit the system's limits: a directory whose path leaves
// just room for the name within PATH_MAX, and a name of NAME_MAX bytes.
TEST(SaveLines, LongPathsAndNamesAreReplaced) {
  const TScratchDir dir;
  const std::string long_dir =
      test_support::make_long_directory(dir.path(), PATH_MAX - 1 - std::strlen("lumora.ans"));
  const std::string long_name(NAME_MAX, 'n');
  for (const std::string& path : {long_dir + "lumora.ans", dir / long_name}) {
    SCOPED_TRACE(path.size());
    test_support::save_lines({"first"}, path, TWritePolicy::fail_on_partial);
    test_support::save_lines({"second"}, path, TWritePolicy::fail_on_partial);
    EXPECT_EQ(read_file(path), "second\n");
  }
  EXPECT_THAT(TScratchDir::entries_of(long_dir), ElementsAre("lumora.ans"));
  EXPECT_EQ(dir.entries().size(), 2u);  // the first long directory and the long name
}

// A directory that may be written and searched but not read takes the file.
TEST(SaveLines, DirectoryThatCannotBeReadTakesTheFile) {
  const TScratchDir dir;
  const std::string closed = dir / "closed";
  ::mkdir(closed.c_str(), 0755);
  ::chmod(closed.c_str(), 0333);
  EXPECT_EQ(
      in_child([&] {
        if (!test_support::drop_to_nobody()) return std::string("cannot drop root");
        return outcome_of([&] {
          test_support::save_lines({"one"}, closed + "/lumora.ans", TWritePolicy::fail_on_partial);
          test_support::save_lines({"two"}, closed + "/lumora.ans", TWritePolicy::fail_on_partial);
        });
      }),
      "ok");
  ::chmod(closed.c_str(), 0755);
  EXPECT_EQ(read_file(closed + "/lumora.ans"), "two\n");
  EXPECT_THAT(TScratchDir::entries_of(closed), ElementsAre("lumora.ans"));
}

// A symbolic link to a regular file is replaced by the new file, which takes the
// target's permission bits; the target keeps its text, and a lock on it holds the save
// off as a lock on the name's own file does.
TEST(SaveLines, LinkToARegularFileIsReplacedAndItsTargetKept) {
  const TScratchDir dir;
  const std::string bulletin = dir / "lumora.ans", target = dir / "target";
  write_file(target, "earlier\n");
  ::chmod(target.c_str(), 0604);
  ASSERT_EQ(::symlink(target.c_str(), bulletin.c_str()), 0);
  {
    const TForeignLock lock(target, LOCK_SH);
    EXPECT_EQ(outcome_of([&] {
                test_support::save_lines({"later"}, bulletin, TWritePolicy::fail_on_partial);
              }),
              create_error(bulletin));
    EXPECT_EQ(entry_kinds(dir), "lumora.ans:link target:file ");
  }
  test_support::save_lines({"later"}, bulletin, TWritePolicy::fail_on_partial);
  EXPECT_EQ(entry_kinds(dir), "lumora.ans:file target:file ");
  EXPECT_EQ(read_file(bulletin), "later\n");
  EXPECT_EQ(permission_bits(bulletin), 0604u);
  EXPECT_EQ(read_file(target), "earlier\n");
}

// A FIFO that has a reader and a character device, at the name or behind a link there,
// are written through in place, not replaced by a file.
TEST(SaveLines, FifoWithAReaderAndCharacterDeviceAreWrittenInPlace) {
  const TScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((dir / "fifo").c_str(), (dir / "fifo-link").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir / "null-link").c_str()), 0);
  const std::string kinds = entry_kinds(dir);
  const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  for (const std::string name : {"fifo", "fifo-link", "null-link"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(outcome_of([&] {
                test_support::save_lines({"a", "b"}, dir / name, TWritePolicy::fail_on_partial);
              }),
              "ok");
  }
  char received[16] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 8);
  EXPECT_STREQ(received, "a\nb\na\nb\n");
  ::close(reader);
  EXPECT_EQ(entry_kinds(dir), kinds);
}

// Makes a socket at path.
void make_socket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    ADD_FAILURE() << "cannot make a socket at " << path;
  ::close(socket);
}

// What a save may not write through, at the name or behind a link there, fails at once
// and stays as it was: a FIFO without a reader (not waited for), a socket, a directory.
TEST(SaveLines, RefusesAtOnceWhatItMayNotWriteThrough) {
  const TScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir / "directory").c_str(), 0755), 0);
  make_socket(dir / "socket");
  for (const std::string target : {"fifo", "directory", "socket", "gone"})
    ASSERT_EQ(::symlink((dir / target).c_str(), (dir / (target + "-link")).c_str()), 0);
  const std::string kinds = entry_kinds(dir);
  for (const std::string name :
       {"fifo", "fifo-link", "socket", "socket-link", "directory", "directory-link", "gone-link"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(without_waiting([&] {
                return outcome_of([&] {
                  test_support::save_lines({"later"}, dir / name, TWritePolicy::fail_on_partial);
                });
              }),
              create_error(dir / name));
  }
  EXPECT_EQ(entry_kinds(dir), kinds);
  EXPECT_THAT(TScratchDir::entries_of(dir / "directory"), IsEmpty());
}

// A block device at the name or behind a link there is never opened for writing: the
// save fails and the device keeps its content.
TEST(SaveLines, BlockDeviceIsNeverOpenedForWriting) {
  const TScratchDir dir;
  const TLoopDevice loop(dir / "device", dir / "backing", std::string(8192, '@'));
  if (!loop.why_not().empty()) GTEST_SKIP() << loop.why_not();
  // The node under a second name, and a link to it.
  ASSERT_EQ(::link(loop.node_path().c_str(), (dir / "node.ans").c_str()), 0);
  ASSERT_EQ(::symlink(loop.node_path().c_str(), (dir / "link.ans").c_str()), 0);
  const std::string kinds = entry_kinds(dir);
  for (const std::string name : {"node.ans", "link.ans"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(outcome_of([&] {
                test_support::save_lines({"later"}, dir / name, TWritePolicy::fail_on_partial);
              }),
              create_error(dir / name));
  }
  EXPECT_FALSE(loop.opened_for_writing());
  EXPECT_TRUE(loop.holds_its_content());
  EXPECT_EQ(entry_kinds(dir), kinds);
}

// ---------------------------------------------------------------------------------------
// A directory whose entries another user may change

// The directories of a test: one that nobody else may change, and one of each kind that
// another user may.
struct TDirectoryCase {
  std::string name;
  std::string path;
  bool trusted;
};
std::vector<TDirectoryCase> trusted_and_others(const TScratchDir& dir) {
  std::vector<TDirectoryCase> cases{{"a directory of the process's own", dir / "own", true}};
  ::mkdir(cases.back().path.c_str(), 0755);
  for (const test_support::TOthersDirectory kind : test_support::others_directories) {
    const std::string path = dir / ("others-" + std::to_string(cases.size()));
    ::mkdir(path.c_str(), 0755);
    const std::string why_not = test_support::hand_over(path, kind);
    if (why_not.empty())
      cases.push_back({test_support::describe(kind), path, false});
    else
      std::printf("skipped, %s: %s\n", test_support::describe(kind), why_not.c_str());
  }
  return cases;
}

// Entries of every kind that another user could plant, with the outcome of their load
// in a trusted directory and in any other.
struct TPlantedFrame {
  const char* name;
  std::string trusted, others;  // "lines: ..." or the failure
};

// In a directory that another user may change, only a regular file or a directory that
// everybody may read is opened, and no symbolic link is followed: a link, a FIFO, a
// socket and a file of root's alone fail at once, without anything of what they lead to
// being read. In a trusted directory the same entries load, links followed.
TEST(LoadLines, InADirectoryOthersMayChangeOnlyFilesAndDirectoriesOpen) {
  const TScratchDir dir;
  // A file that only root may read, where only root may reach it.
  const std::string vault = dir / "vault", secret = vault + "/secret";
  ::mkdir(vault.c_str(), 0700);
  write_file(secret, "secret\n");
  ::chmod(secret.c_str(), 0600);
  for (const TDirectoryCase& place : trusted_and_others(dir)) {
    SCOPED_TRACE(place.name);
    const std::string& at = place.path;
    write_file(at + "/file", "text\n");
    write_file(at + "/private", "private\n");
    ::chmod((at + "/private").c_str(), 0600);
    ::mkdir((at + "/directory").c_str(), 0755);
    ::mkfifo((at + "/fifo").c_str(), 0666);
    make_socket(at + "/socket");
    ::symlink(secret.c_str(), (at + "/file-link").c_str());
    ::symlink("/dev/null", (at + "/null-link").c_str());
    ::symlink(vault.c_str(), (at + "/directory-link").c_str());
    ::symlink((at + "/gone").c_str(), (at + "/dangling-link").c_str());
    const TPlantedFrame frames[] = {
        {"file", "lines: text", "lines: text"},
        {"private", "lines: private", open_error(at + "/private")},
        {"directory", "lines:", "lines:"},
        {"fifo", "lines:", open_error(at + "/fifo")},
        {"socket", open_error(at + "/socket"), open_error(at + "/socket")},
        {"file-link", "lines: secret", open_error(at + "/file-link")},
        {"null-link", "lines:", open_error(at + "/null-link")},
        {"directory-link", "lines:", open_error(at + "/directory-link")},
        {"dangling-link", open_error(at + "/dangling-link"), open_error(at + "/dangling-link")},
    };
    for (const TPlantedFrame& frame : frames) {
      SCOPED_TRACE(frame.name);
      const std::string path = at + "/" + frame.name;
      EXPECT_EQ(without_waiting([&] {
                  std::string text = "lines:";
                  const std::string outcome = outcome_of([&] {
                    for (const std::string& line : test_support::load_lines(path))
                      text += " " + line;
                  });
                  return outcome == "ok" ? text : outcome;
                }),
                place.trusted ? frame.trusted : frame.others);
      // The frame search's existence test: a link counts as itself where it is not
      // followed, so that its load fails rather than another frame is taken.
      EXPECT_EQ(test_support::file_exists(path),
                place.trusted ? frame.name != std::string("dangling-link") : true);
    }
  }
}

// In a directory that another user may change, only a regular file at the name is
// replaced; a link (to a file, a FIFO or a device), a FIFO even with a reader, a socket
// and a directory fail at once and stay as they were, and nothing reaches them.
TEST(SaveLines, InADirectoryOthersMayChangeOnlyAFileIsReplaced) {
  const TScratchDir dir;
  const std::string target = dir / "target", fifo_target = dir / "fifo-target";
  write_file(target, "earlier\n");
  ASSERT_EQ(::mkfifo(fifo_target.c_str(), 0600), 0);
  const int target_reader = ::open(fifo_target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(target_reader, 0);
  for (const TDirectoryCase& place : trusted_and_others(dir)) {
    if (place.trusted) continue;
    SCOPED_TRACE(place.name);
    const std::string& at = place.path;
    write_file(at + "/file.ans", "earlier\n");
    ::mkdir((at + "/directory.ans").c_str(), 0755);
    ::mkfifo((at + "/fifo.ans").c_str(), 0666);
    make_socket(at + "/socket.ans");
    ::symlink(target.c_str(), (at + "/file-link.ans").c_str());
    ::symlink(fifo_target.c_str(), (at + "/fifo-link.ans").c_str());
    ::symlink("/dev/null", (at + "/null-link.ans").c_str());
    const int reader = ::open((at + "/fifo.ans").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::string kinds_before = entry_kinds_of(at);
    EXPECT_EQ(without_waiting([&] {
                return outcome_of([&] {
                  test_support::save_lines({"later"}, at + "/file.ans",
                                           TWritePolicy::fail_on_partial);
                });
              }),
              "ok");
    EXPECT_EQ(read_file(at + "/file.ans"), "later\n");
    for (const std::string name : {"directory.ans", "fifo.ans", "socket.ans", "file-link.ans",
                                   "fifo-link.ans", "null-link.ans"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(without_waiting([&] {
                  return outcome_of([&] {
                    test_support::save_lines({"later"}, at + "/" + name,
                                             TWritePolicy::fail_on_partial);
                  });
                }),
                create_error(at + "/" + name));
    }
    EXPECT_EQ(entry_kinds_of(at), kinds_before);
    // Nothing came (no data: no writer, or one without data).
    char received[16];
    EXPECT_LE(::read(reader, received, sizeof received), 0);
    ::close(reader);
  }
  char received[16];
  EXPECT_LE(::read(target_reader, received, sizeof received), 0);
  ::close(target_reader);
  EXPECT_EQ(read_file(target), "earlier\n");
}

// A file is read up to max_load_size bytes: one of exactly that size loads, one byte
// more fails, and so do sources without end, once they have passed the limit (a sparse
// file of 20 GB, /dev/zero), without the memory that reading them whole would take.
TEST(LoadLines, ReadsAtMostOneMebibyte) {
  const TScratchDir dir;
  const std::string line(63, 'x');
  std::string content;
  while (content.size() < platform::max_load_size) content += line + "\n";
  ASSERT_EQ(content.size(), platform::max_load_size);
  write_file(dir / "exact", content);
  const TTextLines lines = test_support::load_lines(dir / "exact");
  EXPECT_EQ(lines.size(), platform::max_load_size / 64);
  EXPECT_EQ(lines.back(), line);
  write_file(dir / "over", content + "y");
  EXPECT_EQ(outcome_of([&] { (void)test_support::load_lines(dir / "over"); }),
            open_error(dir / "over"));

  const std::string sparse = dir / "sparse";
  write_file(sparse, "");
  ASSERT_EQ(::truncate64(sparse.c_str(), 20'000'000'000LL), 0);
  const std::string endless[] = {sparse, "/dev/zero"};
  for (const std::string& path : endless) {
    SCOPED_TRACE(path);
    EXPECT_EQ(without_waiting([&] {
                // Room for the limit, far from room for the whole (natively; an
                // emulator's own memory would not fit a limit of the address space).
                const rlimit memory{1u << 30, 1u << 30};
                if (!test_support::under_emulator && ::setrlimit(RLIMIT_AS, &memory) != 0)
                  return std::string("cannot limit the memory");
                return outcome_of([&] { (void)test_support::load_lines(path); });
              }),
              open_error(path));
  }
}

// A FIFO whose reader goes in the middle of the text fails the write like a short one,
// with either policy, instead of ending the process by SIGPIPE; afterwards SIGPIPE has
// its default action again.
TEST(SaveLines, FifoWhoseReaderGoesFailsTheWrite) {
  const TScratchDir dir;
  const std::string fifo = dir / "lumora.ans";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // More than a FIFO's buffer holds, so the write is under way when the reader goes.
  const TTextLines lines(4000, std::string(99, 'r'));
  for (const TWritePolicy policy : both_policies) {
    SCOPED_TRACE(policy == TWritePolicy::fail_on_partial ? "fail on partial" : "retry");
    // The reader: it opens the FIFO, says so, and closes it once the first bytes arrive.
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    std::fflush(nullptr);
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
      const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      (void)!::write(ready[1], "r", 1);
      pollfd data{fd, POLLIN, 0};
      ::poll(&data, 1, static_cast<int>(waits_for_nothing_seconds) * 1000);
      char byte;
      (void)!::read(fd, &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(without_waiting([&] {
                const std::string outcome =
                    outcome_of([&] { test_support::save_lines(lines, fifo, policy); });
                struct sigaction action {};
                ::sigaction(SIGPIPE, nullptr, &action);
                return outcome + (action.sa_handler == SIG_DFL ? " / default" : " / changed");
              }),
              "EWriteError: Stream write error / default");
    ::waitpid(reader, nullptr, 0);
  }
}

// Without /proc, nothing is opened for writing that was not checked first: a writing
// open goes through the name only where nobody else can change what it leads to (an
// entry of a trusted directory, or at the end of a link's safe way, as /dev/null), and a
// file to be replaced elsewhere is locked through a reading open, and never opened for
// writing (an inotify watch sees it closed after writing). Files are replaced,
// locks hold the save off, unwritable files are refused, and stale temporaries go.
TEST(SaveLines, WithoutProcNothingUncheckedIsOpenedForWriting) {
  const TScratchDir dir;
  const std::vector<TDirectoryCase> places = trusted_and_others(dir);
  const std::string own = dir / "own";
  ASSERT_EQ(::mkfifo((own + "/fifo.ans").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/null", (own + "/null-link.ans").c_str()), 0);
  const int reader = ::open((own + "/fifo.ans").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  for (const TDirectoryCase& place : places) {
    write_file(place.path + "/file.ans", "earlier\n");
    write_file(place.path + "/locked.ans", "earlier\n");
    write_file(place.path + "/readonly.ans", "earlier\n");
    ::chmod((place.path + "/readonly.ans").c_str(), 0444);
    write_file(place.path + "/" + platform::temporary_name("file.ans", 0), "stale\n");
    write_file(place.path + "/frame", "frame\n");
  }
  const TForeignLock lock(own + "/locked.ans", LOCK_SH);
  std::vector<std::unique_ptr<test_support::TWatch>> files_written;
  for (const TDirectoryCase& place : places)
    files_written.push_back(
        std::make_unique<test_support::TWatch>(place.path + "/file.ans", IN_CLOSE_WRITE));
  const std::string outcomes = without_proc([&] {
    std::string text;
    const auto save = [&](const std::string& path) {
      text += outcome_of(
          [&] { test_support::save_lines({"later"}, path, TWritePolicy::fail_on_partial); });
      text += "\n";
    };
    save(own + "/fifo.ans");
    save(own + "/null-link.ans");
    for (const TDirectoryCase& place : places) {
      save(place.path + "/file.ans");
      text += outcome_of([&] { text += test_support::load_lines(place.path + "/frame").at(0); });
      text += "\n";
    }
    save(own + "/locked.ans");
    // As another user than the owner of the read-only file.
    if (!test_support::drop_to_nobody()) return text + "cannot drop root";
    for (const TDirectoryCase& place : places) save(place.path + "/readonly.ans");
    return text;
  });
  if (outcomes.starts_with("skipped: ")) GTEST_SKIP() << outcomes.substr(9);
  std::string expected = "ok\nok\n";
  for (std::size_t i = 0; i < places.size(); ++i) expected += "ok\nframeok\n";
  expected += create_error(own + "/locked.ans") + "\n";
  for (const TDirectoryCase& place : places)
    expected += create_error(place.path + "/readonly.ans") + "\n";
  EXPECT_EQ(outcomes, expected);
  char received[16] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 6);
  EXPECT_STREQ(received, "later\n");
  ::close(reader);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const TDirectoryCase& place = places[i];
    SCOPED_TRACE(place.name);
    EXPECT_EQ(read_file(place.path + "/file.ans"), "later\n");
    EXPECT_EQ(read_file(place.path + "/readonly.ans"), "earlier\n");
    EXPECT_FALSE(
        std::filesystem::exists(place.path + "/" + platform::temporary_name("file.ans", 0)));
    // The earlier file was locked through a writing open only in the trusted directory.
    EXPECT_EQ(files_written[i]->seen(), place.trusted);
  }
  EXPECT_EQ(read_file(own + "/locked.ans"), "earlier\n");
}

// Without /proc another user exchanges the name's entry, a regular file, with their link
// to a block device, over and over, while saves go on: none of them opens the device for
// writing, whatever it meets; each one replaces the file or fails.
TEST(SaveLines, EntrySwappedWithoutProcIsNeverOpenedForWriting) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir dir;
  const TLoopDevice loop(dir / "device", dir / "backing", std::string(8192, '@'));
  if (!loop.why_not().empty()) GTEST_SKIP() << loop.why_not();
  for (const TDirectoryCase& place : trusted_and_others(dir)) {
    if (place.trusted) continue;
    SCOPED_TRACE(place.name);
    const std::string bulletin = place.path + "/lumora.ans", decoy = place.path + "/decoy";
    write_file(bulletin, "earlier\n");
    const test_support::TOtherUser swapper(
        [&] {
          return ::symlink(loop.node_path().c_str(), decoy.c_str()) == 0 ? "" : "cannot plant";
        },
        [&] { test_support::exchange_for_ever(bulletin, decoy, loop.node_path()); });
    ASSERT_EQ(swapper.failure(), "");
    const std::string outcomes = without_proc([&] {
      int replaced = 0, refused = 0;
      for (int save = 0; save < 1000; ++save) {
        const std::string outcome = outcome_of(
            [&] { test_support::save_lines({"later"}, bulletin, TWritePolicy::fail_on_partial); });
        replaced += outcome == "ok";
        refused += outcome == create_error(bulletin);
      }
      return std::to_string(replaced + refused) + " saves ended as they may";
    });
    if (outcomes.starts_with("skipped: ")) GTEST_SKIP() << outcomes.substr(9);
    EXPECT_EQ(outcomes, "1000 saves ended as they may");
  }
  EXPECT_FALSE(loop.opened_for_writing());
  EXPECT_TRUE(loop.holds_its_content());
}

// ---------------------------------------------------------------------------------------
// The way to a file

// The directories of the way tests: own/ (root's, trusted), artist/ (another user's),
// sticky/ (root's, sticky, everybody may write) and vault/ (root's alone, with a secret).
struct TWayDirectories {
  explicit TWayDirectories(const TScratchDir& dir)
      : own(dir / "own"), artist(dir / "artist"), sticky(dir / "sticky"), vault(dir / "vault") {
    ::mkdir(own.c_str(), 0755);
    ::mkdir(artist.c_str(), 0755);
    ::mkdir(sticky.c_str(), 0755);
    ::mkdir(vault.c_str(), 0700);
    write_file(vault + "/secret", "secret\n");
    ::chmod((vault + "/secret").c_str(), 0600);
    made = give(artist, test_support::nobody_id, 0755) && give(sticky, 0, 01777);
  }
  std::string own, artist, sticky, vault;
  bool made;
};

// From a trusted directory, root's links lead through another user's directory or a
// sticky one: beyond a step that another user controls only what everybody may read
// loads, and no further link is followed (not even to a directory on the way); a way of
// root's alone loads what root may read.
TEST(LoadLines, BeyondAnUnsafeStepOnlyWhatEverybodyMayReadLoads) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir dir;
  const TWayDirectories way(dir);
  ASSERT_TRUE(way.made);
  const uid_t nobody = test_support::nobody_id;
  const auto file = [](const std::string& path, const std::string& text, uid_t owner, mode_t mode) {
    write_file(path, text + "\n");
    return give(path, owner, mode);
  };
  ASSERT_TRUE(file(way.artist + "/open", "open", nobody, 0644));
  ASSERT_TRUE(file(way.artist + "/private", "private", nobody, 0640));
  ASSERT_TRUE(test_support::make_link(way.vault + "/secret", way.artist + "/secret-link", nobody));
  ASSERT_TRUE(test_support::make_link("/proc/self/environ", way.artist + "/environ-link", nobody));
  ASSERT_TRUE(test_support::make_link(way.vault, way.artist + "/vault-link", nobody));
  ASSERT_EQ(::mkfifo((way.artist + "/fifo").c_str(), 0666), 0);
  ASSERT_TRUE(give(way.artist + "/fifo", nobody, 0));
  ASSERT_TRUE(file(way.sticky + "/roots", "root's own", 0, 0600));
  ASSERT_TRUE(file(way.sticky + "/nobodys", "nobody's own", nobody, 0600));
  struct Case {
    const char* name;
    std::string target;
    bool loads, exists;
  };
  const Case cases[] = {
      {"open", way.artist + "/open", true, true},
      {"private", way.artist + "/private", false, true},
      {"secret-link", way.artist + "/secret-link", false, true},
      {"environ-link", way.artist + "/environ-link", false, true},
      {"fifo", way.artist + "/fifo", false, true},
      {"through-link", way.artist + "/vault-link/secret", false, false},
      {"sticky-roots", way.sticky + "/roots", true, true},
      {"sticky-nobodys", way.sticky + "/nobodys", false, true},
      {"vault", way.vault + "/secret", true, true},
  };
  // A sticky directory is no trusted directory of its own: root's file there, reached as
  // its entry, is published only where everybody may read it.
  EXPECT_EQ(outcome_of([&] { test_support::load_lines(way.sticky + "/roots"); }),
            open_error(way.sticky + "/roots"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = way.own + "/" + c.name;
    ASSERT_EQ(::symlink(c.target.c_str(), path.c_str()), 0);
    const std::string expected =
        c.loads ? "lines: " + read_file(c.target).substr(0, read_file(c.target).size() - 1)
                : open_error(path);
    EXPECT_EQ(without_waiting([&] {
                std::string text = "lines:";
                const std::string outcome = outcome_of([&] {
                  for (const std::string& line : test_support::load_lines(path)) text += " " + line;
                });
                return outcome == "ok" ? text : outcome;
              }),
              expected);
    EXPECT_EQ(test_support::file_exists(path), c.exists);
  }
}

// From a trusted directory, root's link at the name leads into another user's directory:
// a regular file there counts (the link is replaced, its target left alone); their FIFO
// with a reader, their link to root's terminal or to /dev/null fail at once, never opened,
// and the links stay. Root's FIFO in a sticky directory of root's is written in place.
TEST(SaveLines, BeyondAnUnsafeStepOnlyARegularFileIsReplaced) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir dir;
  const TWayDirectories way(dir);
  ASSERT_TRUE(way.made);
  const uid_t nobody = test_support::nobody_id;
  const test_support::TPseudoTerminal terminal;
  write_file(way.artist + "/copy.ans", "earlier\n");
  ASSERT_TRUE(give(way.artist + "/copy.ans", nobody, 0644));
  ASSERT_EQ(::mkfifo((way.artist + "/fifo.ans").c_str(), 0666), 0);
  ASSERT_TRUE(give(way.artist + "/fifo.ans", nobody, 0));
  ASSERT_EQ(::symlink(terminal.terminal_path().c_str(), (way.artist + "/terminal.ans").c_str()), 0);
  ASSERT_TRUE(give(way.artist + "/terminal.ans", nobody, 0));
  ASSERT_EQ(::symlink("/dev/null", (way.artist + "/null.ans").c_str()), 0);
  ASSERT_TRUE(give(way.artist + "/null.ans", nobody, 0));
  ASSERT_EQ(::mkfifo((way.sticky + "/fifo.ans").c_str(), 0600), 0);
  const int artist_reader =
      ::open((way.artist + "/fifo.ans").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int sticky_reader =
      ::open((way.sticky + "/fifo.ans").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(artist_reader, 0);
  ASSERT_GE(sticky_reader, 0);
  for (const std::string name : {"copy.ans", "fifo.ans", "terminal.ans", "null.ans"})
    ASSERT_EQ(::symlink((way.artist + "/" + name).c_str(), (way.own + "/" + name).c_str()), 0);
  ASSERT_EQ(::symlink((way.sticky + "/fifo.ans").c_str(), (way.own + "/sticky.ans").c_str()), 0);
  const auto save = [&](const std::string& name) {
    return without_waiting([&] {
      return outcome_of([&] {
        test_support::save_lines({"later"}, way.own + "/" + name, TWritePolicy::fail_on_partial);
      });
    });
  };
  EXPECT_EQ(save("copy.ans"), "ok");
  for (const std::string name : {"fifo.ans", "terminal.ans", "null.ans"})
    EXPECT_EQ(save(name), create_error(way.own + "/" + name)) << name;
  EXPECT_EQ(save("sticky.ans"), "ok");

  EXPECT_EQ(entry_kinds_of(way.own),
            "copy.ans:file fifo.ans:link null.ans:link sticky.ans:link terminal.ans:link ");
  EXPECT_EQ(read_file(way.own + "/copy.ans"), "later\n");
  EXPECT_EQ(read_file(way.artist + "/copy.ans"), "earlier\n");
  char received[16] = {};
  EXPECT_LE(::read(artist_reader, received, sizeof received), 0);
  EXPECT_EQ(terminal.received(), "");
  EXPECT_EQ(::read(sticky_reader, received, sizeof received), 6);
  EXPECT_STREQ(received, "later\n");
  ::close(artist_reader);
  ::close(sticky_reader);
}

// The outcome of a save of lines to path under policy, in a child that an alarm ends
// should the save wait longer than the longest write in place it allows.
std::string save_without_endless_wait(const TTextLines& lines, const std::string& path,
                                      TWritePolicy policy) {
  return in_child([&] {
    ::alarm(static_cast<unsigned>(platform::max_write_in_place_seconds) +
            waits_for_nothing_seconds);
    return outcome_of([&] { test_support::save_lines(lines, path, policy); });
  });
}

// More text than a FIFO (or a terminal) whose reader takes nothing can hold.
const TTextLines more_than_a_reader_holds(2000, std::string(99, 's'));

// A FIFO written in place whose reader never reads, its buffer shrunk to one page, stalls
// the write: once the write has lasted as long as allowed the save fails, under either
// policy.
TEST(SaveLines, FifoThatTakesNothingFailsAfterTheLongestWrite) {
  const TScratchDir dir;
  const std::string fifo = dir / "lumora.ans";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  for (const TWritePolicy policy : both_policies) {
    SCOPED_TRACE(policy == TWritePolicy::fail_on_partial ? "fail on partial" : "retry");
    EXPECT_EQ(save_without_endless_wait(more_than_a_reader_holds, fifo, policy),
              "EWriteError: Stream write error");
  }
  ::close(reader);
}

// The same for a character device: a terminal whose master side takes nothing.
TEST(SaveLines, TerminalThatTakesNothingFailsAfterTheLongestWrite) {
  const TScratchDir dir;
  const test_support::TPseudoTerminal terminal;
  const std::string bulletin = dir / "lumora.ans";
  ASSERT_EQ(::symlink(terminal.terminal_path().c_str(), bulletin.c_str()), 0);
  EXPECT_EQ(
      save_without_endless_wait(more_than_a_reader_holds, bulletin, TWritePolicy::fail_on_partial),
      "EWriteError: Stream write error");
}

// Far more text than a reader that takes a page every two seconds takes, with what the
// buffers of a FIFO or a terminal hold, before the alarm of a save in place.
const TTextLines more_than_a_slow_reader_takes(4000, std::string(99, 'w'));

// Reads at most a page from each source whose save has not reported, as a slow reader
// that never stalls would.
void take_a_page_each(const std::vector<int>& sources,
                      const std::vector<std::unique_ptr<test_support::TChild>>& saves) {
  char page[4096];
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (!saves[i]->reported()) (void)!::read(sources[i], page, sizeof page);
}

// A FIFO (its buffer one page) or a terminal written in place whose reader takes a page
// every two seconds, so that the write never stalls for long, fails the save once the
// write has lasted max_write_in_place_seconds, under either policy. The four saves run
// at once.
TEST(SaveLines, SlowReaderFailsTheSaveAfterTheLongestWrite) {
  const TScratchDir dir;
  const test_support::TPseudoTerminal terminals[2];
  // For each policy a FIFO and a terminal, and where their reader reads.
  std::vector<std::string> paths;
  std::vector<int> sources;
  for (const test_support::TPseudoTerminal& terminal : terminals) {
    const std::string fifo = dir / ("fifo-" + std::to_string(paths.size()));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
    paths.insert(paths.end(), {fifo, terminal.terminal_path()});
    sources.insert(sources.end(), {reader, terminal.master()});
  }
  std::vector<std::unique_ptr<test_support::TChild>> saves;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const TWritePolicy policy = both_policies[i / 2];
    saves.push_back(std::make_unique<test_support::TChild>([&] {
      ::alarm(static_cast<unsigned>(platform::max_write_in_place_seconds) +
              waits_for_nothing_seconds);
      return outcome_of(
          [&] { test_support::save_lines(more_than_a_slow_reader_takes, paths[i], policy); });
    }));
  }
  // Every save ends by its alarm at the latest.
  const unsigned most_turns = (static_cast<unsigned>(platform::max_write_in_place_seconds) +
                               2 * waits_for_nothing_seconds) /
                              2;
  for (unsigned turn = 0; turn < most_turns; ++turn) {
    take_a_page_each(sources, saves);
    if (std::all_of(saves.begin(), saves.end(), [](const auto& save) { return save->reported(); }))
      break;
    ::poll(nullptr, 0, 2000);
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i] + (i / 2 == 0 ? ", fail on partial" : ", retry"));
    EXPECT_EQ(saves[i]->outcome(), "EWriteError: Stream write error");
  }
  for (std::size_t i = 0; i < sources.size(); i += 2) ::close(sources[i]);
}

// A prompt reader takes a text far larger than a FIFO's buffer whole, and under either
// policy: the write waits for it as one request.
TEST(SaveLines, PromptReaderTakesTheWholeText) {
  const TScratchDir dir;
  const std::string fifo = dir / "lumora.ans";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const TTextLines lines(4000, std::string(99, 'p'));
  const std::size_t size = 4000 * 100;
  for (const TWritePolicy policy : both_policies) {
    SCOPED_TRACE(policy == TWritePolicy::fail_on_partial ? "fail on partial" : "retry");
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string received;
    std::thread drain([&] {
      char buffer[65536];
      pollfd data{reader, POLLIN, 0};
      while (received.size() < size &&
             ::poll(&data, 1, static_cast<int>(waits_for_nothing_seconds) * 1000) > 0) {
        const ssize_t count = ::read(reader, buffer, sizeof buffer);
        if (count > 0) received.append(buffer, static_cast<std::size_t>(count));
      }
    });
    EXPECT_EQ(outcome_of([&] { test_support::save_lines(lines, fifo, policy); }), "ok");
    drain.join();
    ::close(reader);
    EXPECT_EQ(received.size(), size);
    EXPECT_EQ(received, std::string(99, 'p') + "\n" + received.substr(0, size - 100));
  }
}

// A process without a controlling terminal (a session leader of its own) that loads a
// terminal or saves to one does not make it its controlling terminal. (Linux makes no
// terminal opened for writing alone a controlling terminal anyway; the load tells.)
TEST(LoadAndSave, TerminalNeverBecomesTheControllingTerminal) {
  const test_support::TPseudoTerminal terminal;
  const std::string& path = terminal.terminal_path();
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "load");
    EXPECT_EQ(without_waiting([&] {
                if (::setsid() < 0) return std::string("setsid failed");
                std::string text;
                if (save) {
                  text = outcome_of([&] {
                    test_support::save_lines({"later"}, path, TWritePolicy::fail_on_partial);
                  });
                } else {
                  if (!terminal.type("frame\n")) return std::string("cannot type");
                  std::string line;
                  text = outcome_of([&] { line = test_support::load_lines(path).at(0); });
                  text = line + " " + text;
                }
                const int controlling = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
                if (controlling >= 0) return text + " / a controlling terminal";
                return text + (errno == ENXIO
                                   ? " / none"
                                   : " / /dev/tty: " + std::string(std::strerror(errno)));
              }),
              save ? "ok / none" : "frame ok / none");
  }
}

// Without /proc a trusted directory's link to a file elsewhere is followed to the end of
// its safe way and opened there by name: the file loads, and a save replaces the link
// and leaves the file as it was.
TEST(SaveLines, WithoutProcATrustedLinkToAFileIsFollowed) {
  const TScratchDir dir;
  ::mkdir((dir / "elsewhere").c_str(), 0755);
  write_file(dir / "elsewhere/target", "earlier\n");
  ::chmod((dir / "elsewhere/target").c_str(), 0640);
  ASSERT_EQ(::symlink((dir / "elsewhere/target").c_str(), (dir / "lumora.ans").c_str()), 0);
  const std::string outcome = without_proc([&] {
    std::string text = test_support::load_lines(dir / "lumora.ans").at(0) + " / ";
    return text + outcome_of([&] {
             test_support::save_lines({"later"}, dir / "lumora.ans", TWritePolicy::fail_on_partial);
           });
  });
  if (outcome.starts_with("skipped: ")) GTEST_SKIP() << outcome.substr(9);
  EXPECT_EQ(outcome, "earlier / ok");
  EXPECT_EQ(entry_kinds(dir), "elsewhere:directory lumora.ans:file ");
  EXPECT_EQ(read_file(dir / "lumora.ans"), "later\n");
  EXPECT_EQ(permission_bits(dir / "lumora.ans"), 0640u);
  EXPECT_EQ(read_file(dir / "elsewhere/target"), "earlier\n");
}

// Without /proc another user exchanges a picture with a decoy over and over while loads
// go on: their FIFO with data in it, root's file of root's alone that lies in the same
// directory, and their link to a watched file of root's. No load ever returns what the
// decoy holds, and the watched file is never opened.
TEST(LoadLines, EntrySwappedWithoutProcIsNeverReadUnchecked) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir dir;
  write_file(dir / "watched", "watched\n");
  ::chmod((dir / "watched").c_str(), 0600);
  const test_support::TWatch watch(dir / "watched", IN_OPEN);
  for (const TDirectoryCase& place : trusted_and_others(dir)) {
    if (place.trusted) continue;
    SCOPED_TRACE(place.name);
    const std::string picture = place.path + "/picture", decoy = place.path + "/decoy";
    for (const char* kind : {"fifo", "file", "link"}) {
      SCOPED_TRACE(kind);
      // Either name may hold the last round's decoy.
      ::unlink(picture.c_str());
      ::unlink(decoy.c_str());
      write_file(picture, "picture\n");
      if (kind == std::string("file")) {
        write_file(decoy, "decoy\n");
        ::chmod(decoy.c_str(), 0600);
      }
      const test_support::TOtherUser swapper(
          [&] {
            if (kind == std::string("link"))
              return ::symlink((dir / "watched").c_str(), decoy.c_str()) == 0 ? "" : "no link";
            if (kind == std::string("file")) return "";
            // The FIFO holds its data while the swapper keeps it open.
            const int fifo = ::mkfifo(decoy.c_str(), 0644) == 0
                                 ? ::open(decoy.c_str(), O_RDWR | O_NONBLOCK)
                                 : -1;
            return fifo >= 0 && ::write(fifo, "decoy\n", 6) == 6 ? "" : "no FIFO";
          },
          [&] { test_support::exchange_for_ever(picture, decoy); });
      ASSERT_EQ(swapper.failure(), "");
      const std::string outcomes = without_proc([&] {
        int as_they_may = 0;
        for (int load = 0; load < 2000; ++load) {
          TTextLines lines;
          const std::string outcome =
              outcome_of([&] { lines = test_support::load_lines(picture); });
          as_they_may +=
              outcome == "ok" ? lines == TTextLines{"picture"} : outcome == open_error(picture);
        }
        return std::to_string(as_they_may) + " loads ended as they may";
      });
      if (outcomes.starts_with("skipped: ")) GTEST_SKIP() << outcomes.substr(9);
      EXPECT_EQ(outcomes, "2000 loads ended as they may");
    }
  }
  EXPECT_FALSE(watch.seen());
}

// Without /proc, in a directory that others may change, nothing at the name is ever
// opened for writing, since the name could lead to another file by then: here another
// user exchanges the name's entry, a regular file, with their FIFO that they hold a
// reader of, over and over, while saves go on. Each one replaces the file or fails, and
// neither the earlier file nor the FIFO is ever opened for writing.
TEST(SaveLines, NameInADirectoryOthersMayChangeIsNeverOpenedForWritingWithoutProc) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir dir;
  for (const TDirectoryCase& place : trusted_and_others(dir)) {
    if (place.trusted) continue;
    SCOPED_TRACE(place.name);
    const std::string bulletin = place.path + "/lumora.ans", decoy = place.path + "/decoy";
    write_file(bulletin, "earlier\n");
    ASSERT_EQ(::mkfifo(decoy.c_str(), 0644), 0);
    ASSERT_TRUE(give(decoy, test_support::nobody_id, 0));
    const test_support::TWatch earlier_written(bulletin, IN_CLOSE_WRITE);
    const test_support::TWatch fifo_written(decoy, IN_CLOSE_WRITE);
    const test_support::TOtherUser swapper(
        [&] { return ::open(decoy.c_str(), O_RDONLY | O_NONBLOCK) >= 0 ? "" : "no reader"; },
        [&] { test_support::exchange_for_ever(bulletin, decoy); });
    ASSERT_EQ(swapper.failure(), "");
    const std::string outcomes = without_proc([&] {
      int as_they_may = 0;
      for (int save = 0; save < 200; ++save) {
        const std::string outcome = outcome_of(
            [&] { test_support::save_lines({"later"}, bulletin, TWritePolicy::fail_on_partial); });
        as_they_may += outcome == "ok" || outcome == create_error(bulletin);
      }
      return std::to_string(as_they_may) + " saves ended as they may";
    });
    if (outcomes.starts_with("skipped: ")) GTEST_SKIP() << outcomes.substr(9);
    EXPECT_EQ(outcomes, "200 saves ended as they may");
    EXPECT_FALSE(earlier_written.seen());
    EXPECT_FALSE(fifo_written.seen());
  }
}

// A walk follows at most 40 links: a loop of links, of one link or two, and a chain of 41
// links fail at once, while a chain of 40 leads to its file.
TEST(LoadLines, AtMostFortyLinksAreFollowed) {
  const TScratchDir dir;
  write_file(dir / "file", "end\n");
  ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
  ASSERT_EQ(::symlink("pong", (dir / "ping").c_str()), 0);
  ASSERT_EQ(::symlink("ping", (dir / "pong").c_str()), 0);
  std::string previous = "file";
  for (int link = 1; link <= 41; ++link) {
    const std::string name = "chain-" + std::to_string(link);
    ASSERT_EQ(::symlink(previous.c_str(), (dir / name).c_str()), 0);
    previous = name;
  }
  for (const std::string name : {"loop", "ping", "chain-41"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(without_waiting([&] {
                return outcome_of([&] { test_support::load_lines(dir / name); }) + " / " +
                       (test_support::file_exists(dir / name) ? "exists" : "no entry") + " / " +
                       outcome_of([&] {
                         test_support::save_lines({"later"}, dir / name,
                                                  TWritePolicy::fail_on_partial);
                       });
              }),
              open_error(dir / name) + " / no entry / " + create_error(dir / name));
  }
  EXPECT_EQ(test_support::load_lines(dir / "chain-40"), TTextLines{"end"});
}

// A link to one of the process's own descriptors (/dev/stdout leads to /proc/self/fd/1)
// reaches what the descriptor is, whose link text ("pipe:[N]") is no path: a pipe is
// written in place, and read; a link to a regular file's descriptor is replaced, the
// file left as it was. Another process's descriptors are only walked by their texts.
TEST(SaveLines, OwnDescriptorsAreWhatTheyHoldOpen) {
  const TScratchDir dir;
  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string own = "/proc/self/fd/";
  const std::string bulletin = dir / "lumora.ans", picture = dir / "0.png.asc";
  ASSERT_EQ(::symlink((own + std::to_string(pipe_ends[1])).c_str(), bulletin.c_str()), 0);
  for (const TWritePolicy policy : both_policies)
    EXPECT_EQ(outcome_of([&] { test_support::save_lines({"up"}, bulletin, policy); }), "ok");
  EXPECT_EQ(std::filesystem::symlink_status(bulletin).type(), std::filesystem::file_type::symlink);
  char received[16] = {};
  EXPECT_EQ(::read(pipe_ends[0], received, sizeof received), 6);
  EXPECT_STREQ(received, "up\nup\n");

  ASSERT_EQ(::write(pipe_ends[1], "in\n", 3), 3);
  ASSERT_EQ(::symlink((own + std::to_string(pipe_ends[0])).c_str(), picture.c_str()), 0);
  EXPECT_EQ(test_support::load_lines(picture), TTextLines{"in"});

  write_file(dir / "earlier", "earlier\n");
  const int earlier = ::open((dir / "earlier").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(earlier, 0);
  ASSERT_EQ(::unlink(bulletin.c_str()), 0);
  ASSERT_EQ(::symlink((own + std::to_string(earlier)).c_str(), bulletin.c_str()), 0);
  test_support::save_lines({"new"}, bulletin, TWritePolicy::fail_on_partial);
  EXPECT_EQ(read_file(bulletin), "new\n");
  EXPECT_EQ(std::filesystem::symlink_status(bulletin).type(), std::filesystem::file_type::regular);
  EXPECT_EQ(read_file(dir / "earlier"), "earlier\n");
  ::close(earlier);

  // The same pipe, as another process holds it open: its descriptor is no way to it.
  const test_support::TChild holder([parent = ::getpid()] {
    test_support::die_with(parent);
    ::pause();
    return std::string();
  });
  const std::string others = "/proc/" + std::to_string(holder.pid()) + "/fd/";
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  ASSERT_EQ(::unlink(bulletin.c_str()), 0);
  ASSERT_EQ(::symlink((others + std::to_string(pipe_ends[1])).c_str(), bulletin.c_str()), 0);
  EXPECT_EQ(outcome_of(
                [&] { test_support::save_lines({"up"}, bulletin, TWritePolicy::fail_on_partial); }),
            create_error(bulletin));
}

TEST(FileExists, AnyReachableEntryCounts) {
  const TScratchDir dir;
  write_file(dir / "file", "");
  ::chmod((dir / "file").c_str(), 0);
  ::mkdir((dir / "dir").c_str(), 0755);
  ::mkdir((dir / "closed").c_str(), 0700);
  write_file(dir / "closed/file", "");
  ::chmod((dir / "closed").c_str(), 0600);
  ::symlink((dir / "file").c_str(), (dir / "link").c_str());
  ::symlink((dir / "gone").c_str(), (dir / "dangling").c_str());
  ::mkfifo((dir / "fifo").c_str(), 0600);
  struct ExistsCase {
    std::string path;
    bool exists;
  };
  const ExistsCase cases[] = {
      {dir / "file", true},     {dir / "dir", true},     {dir / "link", true},
      {dir / "fifo", true},     {"/dev/null", true},     {dir / "dangling", false},
      {dir / "missing", false}, {dir / "file/x", false}, {dir / "closed/file", false},
  };
  // As an unprivileged user: a file without read permission counts, one in a directory
  // that cannot be searched does not.
  std::string expected, found;
  for (const ExistsCase& c : cases) expected += c.exists ? '1' : '0';
  found = in_child([&] {
    if (!test_support::drop_to_nobody()) return std::string("cannot drop root");
    std::string result;
    for (const ExistsCase& c : cases) result += test_support::file_exists(c.path) ? '1' : '0';
    return result;
  });
  EXPECT_EQ(found, expected);
}

}  // namespace
