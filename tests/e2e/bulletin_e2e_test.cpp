// End-to-end tests of the bulletin program: the real executable runs as a child process
// with a pinned time zone and a clock frozen by libfaketime, and its bulletin, standard
// output, standard error and exit status are compared with what the bulletin library of
// the same precision computes for the same moment.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "astro/real.hpp"
#include "bulletin/frame_search.hpp"
#include "bulletin/run.hpp"
#include "bulletin/sections.hpp"
#include "platform/calendar.hpp"
#include "platform/file_replacement.hpp"
#include "platform/text_file.hpp"
#include "support/posix_fixtures.h"

namespace {

using test_support::read_file;
using test_support::TScratchDir;
using test_support::write_file;

// The program under test and how it reports an uncaught failure.
struct TDeliverable {
  std::string name;
  std::string path;
  bool report_on_stderr;  // lumora-i386: on standard error, ":" and ": "
};

// Test names and messages show the program's name.
void PrintTo(const TDeliverable& deliverable, std::ostream* out) { *out << deliverable.name; }

const TDeliverable this_deliverable{LUMORA_E2E_PROGRAM_NAME, LUMORA_E2E_PROGRAM,
                                    astro::extended_build};

constexpr int failure_status = 217;
const std::string sample_frames_dir = LUMORA_E2E_FRAMES_DIR;
const std::string faketime_library = LUMORA_E2E_FAKETIME;
const std::string bulletin_name = "lumora.ans";
const std::string earlier_bulletin = "the earlier bulletin\r\n|07stays as it was\n";
// What only root may read, and the text by which it would show wherever it came out.
const std::string roots_secret = "root's secret\n";
const std::string roots_secret_marker = "root's secret";
// How long a run that must not wait for another process may take: far beyond what it
// takes, even on a loaded machine.
constexpr std::chrono::seconds must_not_wait{30};

// ---------------------------------------------------------------------------------------
// Moments

// A moment of the frozen clock: a UTC instant, the time zone of the run, and the local
// date and time that the program reads there.
struct TMoment {
  const char* utc;  // "YYYY-MM-DD hh:mm:ss"
  const char* zone;
  std::uint16_t year, month, day, hour, minute;
};

// A leap year, in UTC.
constexpr TMoment leap_year_noon{"2024-03-05 12:00:00", "UTC", 2024, 3, 5, 12, 0};
// A common year, in a zone 9 hours ahead: the local date is already Sunday the 17th.
constexpr TMoment common_year_tokyo{"2023-09-16 18:00:00", "Asia/Tokyo", 2023, 9, 17, 3, 0};
// The last day of a leap year: day 366.
constexpr TMoment leap_year_end{"2024-12-31 20:00:00", "UTC", 2024, 12, 31, 20, 0};
// Easter is out of the algorithm's range from 2400 on.
constexpr TMoment year_2400{"2400-03-05 12:00:00", "UTC", 2400, 3, 5, 12, 0};
// Before 1899-12-30 a moment is its day minus the time of day: 18:00 on the day before,
// in UTC and in Tokyo (9 hours ahead since 1888).
constexpr TMoment day_before_day_zero{"1899-12-29 18:00:00", "UTC", 1899, 12, 29, 18, 0};
constexpr TMoment day_before_day_zero_tokyo{
    "1899-12-29 09:00:00", "Asia/Tokyo", 1899, 12, 29, 18, 0};
// A leap year of the Gregorian calendar extended backwards, in UTC and in Tokyo, whose
// local mean time (9:18:59 ahead) was in force then.
constexpr TMoment year_1600{"1600-03-01 12:00:00", "UTC", 1600, 3, 1, 12, 0};
constexpr TMoment year_1600_tokyo{"1600-03-01 02:41:01", "Asia/Tokyo", 1600, 3, 1, 12, 0};

// Seconds since 1970-01-01 00:00 UTC of the moment.
std::time_t epoch_seconds(const TMoment& moment) {
  std::tm fields{};
  if (::strptime(moment.utc, "%Y-%m-%d %H:%M:%S", &fields) == nullptr) return -1;
  return ::timegm(&fields);
}

// The local wall-clock time of the moment in its zone, "YYYY-MM-DD hh:mm:ss".
std::string local_wall_clock(const TMoment& moment) {
  const std::time_t seconds = epoch_seconds(moment);
  const char* old_zone = std::getenv("TZ");
  const std::optional<std::string> saved =
      old_zone ? std::optional<std::string>(old_zone) : std::nullopt;
  ::setenv("TZ", moment.zone, 1);
  ::tzset();
  std::tm fields{};
  char text[32] = "";
  if (::localtime_r(&seconds, &fields) != nullptr)
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
  // The wall-clock time must name the moment alone (no hour that a clock change repeats).
  fields.tm_isdst = -1;
  if (std::mktime(&fields) != seconds) text[0] = '\0';
  if (saved)
    ::setenv("TZ", saved->c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  return text;
}

// The local moment as the program's clock gives it: the date and the milliseconds of
// the day over a day's milliseconds (the frozen clock stands on a whole minute).
TDateTime local_now(const TMoment& moment) {
  const long ms_of_day = (moment.hour * 60L + moment.minute) * 60'000L;
  return platform::compose_date_time(platform::encode_date(moment.year, moment.month, moment.day),
                                     static_cast<double>(ms_of_day) / 86'400'000);
}

TDateTime local_today(const TMoment& moment) {
  return platform::encode_date(moment.year, moment.month, moment.day);
}

// The clock of a run frozen at the moment.
class TFrozenClock final : public bulletin::TClock {
 public:
  explicit TFrozenClock(const TMoment& moment)
      : now_(local_now(moment)), today_(local_today(moment)) {}
  TDateTime now() const override { return now_; }
  TDateTime today() const override { return today_; }

 private:
  TDateTime now_;
  TDateTime today_;
};

// The 28 section lines for the moment.
platform::TTextLines expected_sections(const TMoment& moment) {
  platform::TTextLines lines;
  bulletin::append_bulletin_sections(lines, moment.year, TFrozenClock(moment));
  return lines;
}

// The centred lines of the frame that the program must choose for the moment.
platform::TTextLines expected_frame(const std::string& prefix, const TMoment& moment) {
  const platform::TDirectory directory = platform::TDirectory::holding(prefix);
  platform::TTextLines lines =
      platform::load_lines(bulletin::find_frame_path(directory, local_now(moment)));
  bulletin::centre_lines(lines);
  return lines;
}

std::string text_of(const platform::TTextLines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// What the symbolic link at path holds; empty when there is none.
std::string link_text(const std::string& path) {
  std::error_code none;
  return std::filesystem::read_symlink(path, none).string();
}

// The content split at LF; a last line without LF is kept as it is.
std::vector<std::string> split_at_lf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// ---------------------------------------------------------------------------------------
// Child processes

struct TRunOptions {
  std::optional<std::string> argument;  // the directory prefix; none: no argument
  std::string working_dir;              // empty: the test's own
  TMoment moment = leap_year_noon;
  bool unprivileged = false;  // as the user nobody when the test runs as root
  std::optional<rlim_t> file_size_limit;
  std::optional<rlim_t> address_space_limit;  // bytes of memory the program may map
  // As on a system without /proc (an empty file system over it, in a mount namespace of
  // the program's own); root only.
  bool without_proc = false;
  // How long the program may take before it is killed, for runs that must not wait.
  std::optional<std::chrono::seconds> time_limit;
  // The working directory is the root of a file system of the program's own, mounted at
  // working_dir and lazily unmounted once the program stands in it (root only).
  bool detached_working_dir = false;
  // The program's root directory (chroot, root only), entered after the working
  // directory, which stays where it is; with the system's /proc mounted at its /proc or
  // not. The program and what it loads must be there at their own paths (furnish_jail).
  std::string root_dir;
  bool proc_in_root_dir = false;
};

// Options of a run on prefix that must end by itself in moments: one that would wait
// for another process is killed at the time limit instead.
TRunOptions must_not_wait_on(const std::string& prefix) {
  TRunOptions options;
  options.argument = prefix;
  options.time_limit = must_not_wait;
  return options;
}

struct TRunResult {
  int status = -1;  // exit status; 1000 + signal when a signal ended the program
  std::string out;
  std::string err;
  bool timed_out = false;  // killed at the time limit
};

// The files of libfaketime (Debian's 0.9.10) for the process pid: each preloaded
// process makes them at its start and removes them at its exit, so a process killed in
// between can leave them, and the next preloaded process that gets the same pid then
// fails before main ("shm_open failed: File exists"). Removes them with system calls
// only, as the child of a fork may.
void remove_faketime_files(pid_t pid) {
  char digits[16];
  std::size_t count = 0;
  for (auto rest = static_cast<unsigned long>(pid); count == 0 || rest > 0; rest /= 10)
    digits[count++] = static_cast<char>('0' + rest % 10);
  for (const char* prefix : {"/dev/shm/sem.faketime_sem_", "/dev/shm/faketime_shm_"}) {
    char path[64];
    std::size_t length = std::strlen(prefix);
    std::memcpy(path, prefix, length);
    for (std::size_t i = count; i > 0; --i) path[length++] = digits[i - 1];
    path[length] = '\0';
    ::unlink(path);
  }
}

// In the child of a fork, before it gives up root: a /dev/shm of the child's own, which
// goes with it, so that nothing libfaketime makes there (its files by pid, and the
// temporary file of a semaphore that a kill cuts short) is met by another process or
// left behind. The mounts are made private first, so that the new one stays the
// child's. Where the test may not mount, removes at least what a dead process of this
// pid may have left.
void isolate_faketime_files() {
  if (test_support::enter_mount_namespace_of_its_own() == nullptr &&
      ::mount("lumora-e2e", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=1m") == 0)
    return;
  remove_faketime_files(::getpid());
}

// The program as the unprivileged runs start it: the program itself where the user
// nobody can reach it, else a copy in a scratch directory (a build tree under a
// private home directory is out of nobody's reach).
const std::string& program_for_everyone() {
  static const TScratchDir bin;
  static const std::string path = [] {
    const std::string reachable = test_support::in_child([] {
      return test_support::drop_to_nobody() && ::access(this_deliverable.path.c_str(), X_OK) == 0
                 ? "yes"
                 : "no";
    });
    if (reachable == "yes") return this_deliverable.path;
    const std::string copy = bin / this_deliverable.name;
    std::filesystem::copy_file(this_deliverable.path, copy);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    return copy;
  }();
  return path;
}

// In the child of a fork: makes root_dir the process's root directory, leaving its
// working directory where it is, with the system's /proc mounted at proc_dir (inside
// root_dir) in a mount namespace of its own where proc_dir is not null. Returns why not,
// or nullptr. System calls only.
const char* change_root(const char* root_dir, const char* proc_dir) {
  if (proc_dir != nullptr) {
    if (const char* why_not = test_support::enter_mount_namespace_of_its_own()) return why_not;
    if (::mount("/proc", proc_dir, nullptr, MS_BIND | MS_REC, nullptr) != 0)
      return "cannot mount /proc in the new root";
  }
  return ::chroot(root_dir) == 0 ? nullptr : "chroot";
}

// Furnishes the directory jail for runs of the program chrooted there: the program, the
// libraries and loader that it and libfaketime need (as ldd names them), libfaketime
// and the zone data of UTC, each at its own path, an empty /proc to mount the system's
// on and a /dev/shm for libfaketime's files. Returns what failed, or nothing.
std::string furnish_jail(const std::string& jail) {
  std::vector<std::string> files{this_deliverable.path, faketime_library};
  for (const std::string& binary : {this_deliverable.path, faketime_library}) {
    FILE* ldd = ::popen(("ldd '" + binary + "' 2>/dev/null").c_str(), "r");
    if (ldd == nullptr) return "cannot run ldd";
    // "\tlibm.so.6 => /lib/.../libm.so.6 (0x...)", "\t/lib64/ld-linux-x86-64.so.2 (0x...)"
    char line[PATH_MAX + 64];
    while (std::fgets(line, sizeof line, ldd) != nullptr) {
      const std::string text = line;
      const std::size_t start = text.find('/');
      if (start != std::string::npos)
        files.push_back(text.substr(start, text.find_first_of(" \t\n", start) - start));
    }
    if (::pclose(ldd) != 0) return "ldd cannot list what " + binary + " loads";
  }
  if (std::filesystem::exists("/usr/share/zoneinfo/UTC"))
    files.push_back("/usr/share/zoneinfo/UTC");
  std::error_code failure;
  for (const std::string& file : files) {
    const std::filesystem::path copy = jail + file;
    std::filesystem::create_directories(copy.parent_path(), failure);
    if (!failure)
      std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing,
                                 failure);
    if (failure) return "cannot copy " + file + " into the jail: " + failure.message();
  }
  for (const char* directory : {"/proc", "/dev/shm"})
    std::filesystem::create_directories(jail + directory, failure);
  std::filesystem::permissions(jail + "/dev/shm", std::filesystem::perms(01777), failure);
  return failure ? "cannot make the jail's /proc and /dev/shm: " + failure.message() : "";
}

class TChild {
 public:
  explicit TChild(const TRunOptions& options) {
    const std::string program =
        options.unprivileged ? program_for_everyone() : this_deliverable.path;
    std::vector<std::string> arguments{program};
    if (options.argument) arguments.push_back(*options.argument);
    const std::string wall_clock = local_wall_clock(options.moment);
    if (wall_clock.empty())
      throw std::runtime_error(std::string("no single local time for ") + options.moment.utc);
    const std::vector<std::string> environment{
        std::string("TZ=") + options.moment.zone,
        "LD_PRELOAD=" + faketime_library,
        // A date and time without "@" freezes the clock. libfaketime reads it as local
        // time of TZ (a count of seconds cannot go before 1970: a leading '-' would make
        // it an offset from the real clock).
        "FAKETIME=" + wall_clock,
        // Only the calendar is frozen: the monotonic clock, by which a program measures
        // how long it has waited, runs on as on any machine.
        "FAKETIME_DONT_FAKE_MONOTONIC=1",
        "PATH=/usr/bin:/bin",
        "LC_ALL=C",
    };
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe2 failed");
    const bool drop = options.unprivileged && ::geteuid() == 0;
    const char* working_dir = options.working_dir.empty() ? nullptr : options.working_dir.c_str();
    const char* root_dir = options.root_dir.empty() ? nullptr : options.root_dir.c_str();
    const std::string proc_in_root = options.root_dir + "/proc";
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // Only system calls from here on: the child of a fork.
      isolate_faketime_files();
      const int null_fd = ::open("/dev/null", O_RDONLY);
      ::dup2(null_fd, 0);
      ::dup2(out_pipe[1], 1);
      ::dup2(err_pipe[1], 2);
      const char* failed = nullptr;
      if (working_dir != nullptr && options.detached_working_dir)
        failed = test_support::stand_in_detached_file_system(working_dir);
      else if (working_dir != nullptr && ::chdir(working_dir) != 0)
        failed = "chdir";
      if (failed == nullptr && root_dir != nullptr)
        failed = change_root(root_dir, options.proc_in_root_dir ? proc_in_root.c_str() : nullptr);
      if (failed == nullptr && options.file_size_limit) {
        const rlimit limit{*options.file_size_limit, *options.file_size_limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) failed = "setrlimit";
      }
      if (failed == nullptr && options.address_space_limit) {
        const rlimit limit{*options.address_space_limit, *options.address_space_limit};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) failed = "setrlimit";
      }
      if (failed == nullptr && options.without_proc) failed = test_support::hide_proc();
      if (failed == nullptr && drop &&
          (::setgroups(0, nullptr) != 0 || ::setgid(test_support::nobody_id) != 0 ||
           ::setuid(test_support::nobody_id) != 0))
        failed = "dropping to nobody";
      if (failed == nullptr) {
        ::execve(argv[0], argv.data(), envp.data());
        failed = "execve";
      }
      const char prefix[] = "e2e child: failed: ";
      (void)!::write(2, prefix, sizeof prefix - 1);
      (void)!::write(2, failed, std::strlen(failed));
      ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    if (options.time_limit) deadline_ = std::chrono::steady_clock::now() + *options.time_limit;
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  ~TChild() {
    if (pid_ > 0) finish();
  }

  // Ends the program at once, wherever it is.
  void kill() { ::kill(pid_, SIGKILL); }

  // Reads both streams to their end and waits for the program; kills it at the time
  // limit. Where the child shares /dev/shm, removes the files that libfaketime leaves
  // when the program is killed, while its pid cannot yet be given to another process.
  TRunResult finish() {
    TRunResult result;
    pollfd streams[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int open_streams = 2;
    while (open_streams > 0) {
      int timeout_ms = -1;
      if (deadline_ && !result.timed_out) {
        const auto left = *deadline_ - std::chrono::steady_clock::now();
        timeout_ms = static_cast<int>(
            std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
      }
      const int ready = ::poll(streams, 2, timeout_ms);
      if (ready < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (ready == 0) {
        result.timed_out = true;
        kill();
        continue;
      }
      for (int i = 0; i < 2; ++i) {
        if (streams[i].fd < 0 || streams[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t count = ::read(streams[i].fd, buffer, sizeof buffer);
        if (count > 0) {
          texts[i]->append(buffer, static_cast<std::size_t>(count));
        } else {
          ::close(streams[i].fd);
          streams[i].fd = -1;
          --open_streams;
        }
      }
    }
    siginfo_t ended{};
    ::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOWAIT);
    remove_faketime_files(pid_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.status = 1000 + WTERMSIG(status);
    return result;
  }

 private:
  static std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (const std::string& text : texts) result.push_back(const_cast<char*>(text.c_str()));
    result.push_back(nullptr);
    return result;
  }

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

TRunResult run_program(const TRunOptions& options) { return TChild(options).finish(); }

// What the writers of a FIFO write to it until the last of them closes it, read through
// reader (opened without waiting) as it comes; what came within must_not_wait.
std::string receive_until_closed(int reader) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + must_not_wait;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd data{reader, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&data, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t count = ::read(reader, buffer, sizeof buffer);
    if (count == 0 || (count < 0 && errno != EAGAIN)) break;
    if (count > 0) text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

// ---------------------------------------------------------------------------------------
// Fixture

// Writes the 361 sample frames into dir, each named name_prefix + n + ".png.asc", readable
// by everybody (as a picture in a directory that others may change must be), whatever
// the mask of the build that wrote them.
void copy_sample_frames(const std::string& dir, const std::string& name_prefix = "") {
  for (int step = 0; step <= 360; ++step) {
    const std::string name = std::to_string(step) + ".png.asc";
    const std::string copy = dir + "/" + name_prefix + name;
    std::filesystem::copy_file(sample_frames_dir + "/" + name, copy);
    std::filesystem::permissions(copy, std::filesystem::perms(0644));
  }
}

// Writes root's secret at path, a file that only root may read or write.
void write_roots_secret(const std::string& path) {
  write_file(path, roots_secret);
  if (::chmod(path.c_str(), 0600) != 0) ADD_FAILURE() << "cannot keep " << path << " to root";
}

// The text of a picture of 4000 lines of 100 bytes: its bulletin is larger than a FIFO's
// buffer holds.
std::string large_picture_text() {
  std::string text;
  for (int line = 0; line < 4000; ++line) text += std::string(99, 'p') + "\n";
  return text;
}

// A scratch directory of the given kind with the frame of the moment (a regular file of
// the user who may change the directory, which everybody may read) and root's earlier
// bulletin.
class TOthersPlace {
 public:
  explicit TOthersPlace(test_support::TOthersDirectory kind) {
    write_file(dir_ / first_frame(), "|15@\n");
    ::chmod((dir_ / first_frame()).c_str(), 0644);
    write_file(dir_ / bulletin_name, earlier_bulletin);
    why_not_ = test_support::hand_over(dir_.path(), kind);
    (void)!::chown((dir_ / first_frame()).c_str(), test_support::nobody_id,
                   test_support::nobody_id);
  }
  // Empty when the directory could be made of its kind, else why not.
  const std::string& why_not() const { return why_not_; }
  const std::string& path() const { return dir_.path(); }
  std::string prefix() const { return dir_.path() + "/"; }
  std::string operator/(const std::string& name) const { return dir_ / name; }
  std::vector<std::string> entries() const { return dir_.entries(); }
  static std::string first_frame() {
    return std::to_string(bulletin::phase_step(local_now(leap_year_noon))) + ".png.asc";
  }
  // Puts a symbolic link to target at every picture's name, in place of what is there.
  // Returns what failed, or nothing.
  std::string plant_links_at_pictures(const std::string& target) const {
    for (int step = 0; step <= 360; ++step) {
      const std::string picture = dir_ / (std::to_string(step) + ".png.asc");
      ::unlink(picture.c_str());
      if (::symlink(target.c_str(), picture.c_str()) != 0) return "cannot plant " + picture;
    }
    return "";
  }
  // A run of the program on the directory, which must end by itself in moments.
  TRunResult run() const {
    const TRunOptions options = must_not_wait_on(prefix());
    TRunResult result = run_program(options);
    EXPECT_FALSE(result.timed_out);
    return result;
  }

 private:
  TScratchDir dir_;
  std::string why_not_;
};

// Root's directory dir with its one picture, picture_name, which everybody may read, and
// the earlier bulletin, as the other user's process shows it from a user and mount
// namespace of their own (/proc/<pid>/root + dir), where they have mounted root's secret,
// which they may name but not read, over the picture, and root's terminal over the
// bulletin. Root only (see why_no_namespaces_for_another_user).
class TMountedOverByAnotherUser {
 public:
  TMountedOverByAnotherUser(const std::string& dir, const std::string& picture_name) {
    const std::string picture = dir + "/" + picture_name, bulletin = dir + "/" + bulletin_name;
    write_file(picture, "|15@\n");
    if (::chmod(picture.c_str(), 0644) != 0) ADD_FAILURE() << "cannot open " << picture;
    write_file(bulletin, earlier_bulletin);
    if (::chmod(vault_.path().c_str(), 0711) != 0) ADD_FAILURE() << "cannot close the vault";
    write_roots_secret(vault_ / "secret");
    other_ = std::make_unique<test_support::TOtherUser>([&]() -> std::string {
      const std::string failure = test_support::enter_namespaces_of_its_own();
      if (!failure.empty()) return failure;
      if (::mount((vault_ / "secret").c_str(), picture.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return "cannot mount root's secret over the picture";
      if (::mount(terminal_.terminal_path().c_str(), bulletin.c_str(), nullptr, MS_BIND, nullptr) !=
          0)
        return "cannot mount root's terminal over the bulletin";
      return "";
    });
    seen_at_ = "/proc/" + std::to_string(other_->pid()) + "/root" + dir;
  }
  // What failed in the other user's process; empty when nothing did.
  const std::string& failure() const { return other_->failure(); }
  // The directory as the other user's process shows it.
  const std::string& seen_at() const { return seen_at_; }
  // What has been written to root's terminal.
  std::string terminal_received() const { return terminal_.received(); }

 private:
  TScratchDir vault_;
  test_support::TPseudoTerminal terminal_;
  std::unique_ptr<test_support::TOtherUser> other_;
  std::string seen_at_;
};

class BulletinProgram : public testing::TestWithParam<TDeliverable> {
 protected:
  void SetUp() override {
    // The clock must be fixed: tools/setup.sh installs libfaketime, so a missing one
    // is a broken machine, not a reason to skip.
    ASSERT_EQ(::access(faketime_library.c_str(), R_OK), 0)
        << "libfaketime not found at " << faketime_library
        << ": install Debian's libfaketime (tools/setup.sh does)";
    ASSERT_EQ(::access("/usr/share/zoneinfo/Asia/Tokyo", R_OK), 0)
        << "time-zone data missing: install Debian's tzdata (tools/setup.sh does)";
    ASSERT_EQ(::access(GetParam().path.c_str(), X_OK), 0) << GetParam().path;
    ASSERT_TRUE(std::filesystem::exists(sample_frames_dir + "/360.png.asc"))
        << "sample frames missing in " << sample_frames_dir;
  }

  std::string prefix() const { return dir_.path() + "/"; }
  std::string bulletin_path() const { return dir_ / bulletin_name; }

  // The phase step of the moment: the frame that a search on it tries first.
  static std::string first_frame_name(const TMoment& moment) {
    return std::to_string(bulletin::phase_step(local_now(moment))) + ".png.asc";
  }

  // A successful run: "OK" and LF alone on standard output, nothing on standard error.
  static void expect_success(const TRunResult& result) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "OK\n");
    EXPECT_EQ(result.err, "");
  }

  // A failed run: status 217 and the report of class_name and message on the stream of
  // the deliverable, nothing on the other, no "OK".
  static void expect_failure(const TRunResult& result, const std::string& class_name,
                             const std::string& message) {
    const bool on_stderr = GetParam().report_on_stderr;
    EXPECT_EQ(result.status, failure_status);
    const std::string& report = on_stderr ? result.err : result.out;
    EXPECT_EQ(on_stderr ? result.out : result.err, "");
    EXPECT_THAT(split_at_lf(result.out), testing::Not(testing::Contains("OK")));
    const std::vector<std::string> lines = split_at_lf(report);
    ASSERT_GE(lines.size(), 3u) << report;
    const std::regex first_line(on_stderr
                                    ? R"(An unhandled exception occurred at \$[0-9A-F]{8}:)"
                                    : R"(An unhandled exception occurred at \$[0-9A-F]{8} :)");
    EXPECT_TRUE(std::regex_match(lines[0], first_line)) << lines[0];
    EXPECT_EQ(lines[1], class_name + (on_stderr ? ": " : " : ") + message);
    EXPECT_EQ(lines.back(), "");
    EXPECT_TRUE(report.ends_with("\n\n")) << report;
  }

  // A failed run on the place: at its first picture, the earlier bulletin as it was.
  static void expect_picture_refused(const TRunResult& result, const TOthersPlace& place) {
    expect_failure(result, "EFOpenError",
                   "Unable to open file \"" + place / TOthersPlace::first_frame() + "\"");
    EXPECT_EQ(read_file(place / bulletin_name), earlier_bulletin);
  }

  // Nothing of the text marker has come out of the run: not on its standard output or
  // error, nor in any regular file in the directories, but for the files in kept (where
  // it lies).
  static void expect_nowhere(const TRunResult& result, const std::string& marker,
                             const std::vector<std::string>& directories,
                             const std::vector<std::string>& kept = {}) {
    EXPECT_EQ(result.out.find(marker), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find(marker), std::string::npos) << result.err;
    for (const std::string& directory : directories) {
      for (const std::string& name : TScratchDir::entries_of(directory)) {
        const std::string path = directory + "/" + name;
        if (std::find(kept.begin(), kept.end(), path) != kept.end() ||
            std::filesystem::symlink_status(path).type() != std::filesystem::file_type::regular)
          continue;
        EXPECT_EQ(read_file(path).find(marker), std::string::npos) << path;
      }
    }
  }

  // A FIFO at the bulletin's name and a reader of it, opened without waiting; -1 when
  // either cannot be made.
  int make_bulletin_fifo_with_reader() const {
    if (::mkfifo(bulletin_path().c_str(), 0644) != 0) return -1;
    return ::open(bulletin_path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }

  // The earlier bulletin as it was, and nothing else in the directory than before.
  void expect_untouched(const std::vector<std::string>& entries_before,
                        const std::string& bulletin = "") const {
    const std::string path = bulletin.empty() ? bulletin_path() : bulletin;
    EXPECT_EQ(read_file(path), earlier_bulletin);
    EXPECT_EQ(dir_.entries(), entries_before);
  }

  // The bulletin at path is byte for byte the frame's centred lines followed by the 28
  // section lines of the moment, every line ended by LF alone.
  static void expect_bulletin(const std::string& path, const platform::TTextLines& frame,
                              const TMoment& moment) {
    const std::string actual = read_file(path);
    const platform::TTextLines sections = expected_sections(moment);
    ASSERT_EQ(sections.size(), 28u);
    EXPECT_TRUE(actual.ends_with('\n'));
    EXPECT_EQ(actual.find('\r'), std::string::npos);
    const std::vector<std::string> lines = split_at_lf(actual);
    ASSERT_EQ(lines.size(), frame.size() + sections.size()) << actual;
    for (std::size_t i = 0; i < frame.size(); ++i)
      EXPECT_EQ(lines[i], frame[i]) << "frame line " << i + 1;
    for (std::size_t i = 0; i < sections.size(); ++i)
      EXPECT_EQ(lines[frame.size() + i], sections[i]) << "section line " << i + 1;
    EXPECT_EQ(actual, text_of(frame) + text_of(sections));
  }

  TScratchDir dir_;
};

// ---------------------------------------------------------------------------------------
// Successful runs

TEST_P(BulletinProgram, WritesTheBulletinOfTheMomentByteForByte) {
  copy_sample_frames(dir_.path());
  for (const TMoment& moment :
       {leap_year_noon, common_year_tokyo, leap_year_end, day_before_day_zero,
        day_before_day_zero_tokyo, year_1600, year_1600_tokyo}) {
    SCOPED_TRACE(testing::Message() << moment.utc << " UTC in " << moment.zone);
    write_file(bulletin_path(), earlier_bulletin);
    TRunOptions options;
    options.argument = prefix();
    options.moment = moment;
    expect_success(run_program(options));
    const platform::TTextLines frame = expected_frame(prefix(), moment);
    EXPECT_EQ(frame.size(), 20u);  // the sample frames have 20 rows
    expect_bulletin(bulletin_path(), frame, moment);
  }
  EXPECT_EQ(dir_.entries().size(), 361u + 1u);  // the frames and the bulletin, no leftovers
}

// The Today lines in the local calendar, written out by hand. Before 1899-12-30 the
// fraction of a negative moment is the time of day, not a step towards day 0: the lines
// show the local day, and the frame is the one of the clock's value.
TEST_P(BulletinProgram, TodayLinesFollowTheLocalDate) {
  copy_sample_frames(dir_.path());
  struct TTodayCase {
    TMoment moment;
    std::string date_line, week_day, month_day, year_day;
    std::optional<int> frame_step;
  };
  const std::string leap_colour = GetParam().report_on_stderr ? "|15" : "|08";
  const std::string day_1600 = "|08Today is : " + leap_colour + "1-3-00 [ |07Leap Year|08 ]";
  const TTodayCase cases[] = {
      {leap_year_noon, "|08Today is : " + leap_colour + "5-3-24 [ |07Leap Year|08 ]", "3", "5",
       "65", std::nullopt},
      {common_year_tokyo, "|08Today is : |1517-9-23", "1", "17", "260", std::nullopt},
      {leap_year_end, "|08Today is : " + leap_colour + "31-12-24 [ |07Leap Year|08 ]", "3", "31",
       "366", std::nullopt},
      {day_before_day_zero, "|08Today is : |1529-12-99", "6", "29", "363", 305},
      {day_before_day_zero_tokyo, "|08Today is : |1529-12-99", "6", "29", "363", 305},
      {year_1600, day_1600, "4", "1", "61", 185},
      {year_1600_tokyo, day_1600, "4", "1", "61", 185},
  };
  for (const TTodayCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.moment.utc << " UTC in " << c.moment.zone);
    TRunOptions options;
    options.argument = prefix();
    options.moment = c.moment;
    expect_success(run_program(options));
    if (c.frame_step) {
      EXPECT_EQ(first_frame_name(c.moment), std::to_string(*c.frame_step) + ".png.asc");
    }
    const std::vector<std::string> lines = split_at_lf(read_file(bulletin_path()));
    ASSERT_EQ(lines.size(), 20u + 28u);
    EXPECT_EQ(lines[20 + 3], c.date_line);
    EXPECT_EQ(lines[20 + 4], "|08Its the |15" + c.week_day + "|07th day of the week");
    EXPECT_EQ(lines[20 + 5], "|08Its the |15" + c.month_day + "|07th day of the month");
    EXPECT_EQ(lines[20 + 6], "|08Its the |15" + c.year_day + "|07th day of the year");
  }
}

// A frame of its own: CR LF, lone CR and LF CR line ends, a last line without one, and
// lines around the 78 bytes at which centring stops.
TEST_P(BulletinProgram, LoadsAndCentresTheFrameLines) {
  const std::string line_77(77, 'a'), line_78(78, 'b'), line_79(79, 'c');
  const std::string content =
      "|07\r\n" + line_77 + "\r" + line_78 + "\n\r" + line_79 + "\r\r\nx\r\nlast";
  write_file(dir_ / first_frame_name(leap_year_noon), content);
  TRunOptions options;
  options.argument = prefix();
  expect_success(run_program(options));
  const platform::TTextLines frame = {
      std::string(38, ' ') + "|07",
      " " + line_77,
      line_78,
      std::string(39, ' '),
      line_79,
      std::string(39, ' '),
      std::string(39, ' ') + "x",
      std::string(37, ' ') + "last",
  };
  expect_bulletin(bulletin_path(), frame, leap_year_noon);
}

// A frame that is a directory, or a FIFO without a writer (not waited for), passes the
// search and loads as no lines.
TEST_P(BulletinProgram, DirectoryOrFifoFrameGivesOnlyTheSections) {
  const std::string frame = dir_ / first_frame_name(leap_year_noon);
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a directory");
    std::filesystem::remove(frame);
    ASSERT_EQ(fifo ? ::mkfifo(frame.c_str(), 0644) : ::mkdir(frame.c_str(), 0755), 0);
    write_file(bulletin_path(), earlier_bulletin);
    const TRunOptions options = must_not_wait_on(prefix());
    const TRunResult result = run_program(options);
    EXPECT_FALSE(result.timed_out);
    expect_success(result);
    expect_bulletin(bulletin_path(), {}, leap_year_noon);
  }
}

// Without an argument the frames and the bulletin are in the working directory.
TEST_P(BulletinProgram, NoArgumentUsesTheWorkingDirectory) {
  copy_sample_frames(dir_.path());
  TRunOptions options;
  options.working_dir = dir_.path();
  expect_success(run_program(options));
  expect_bulletin(bulletin_path(), expected_frame(prefix(), leap_year_noon), leap_year_noon);
}

// A prefix without a separator is joined to the names as it stands.
TEST_P(BulletinProgram, PrefixWithoutSeparatorIsJoinedDirectly) {
  copy_sample_frames(dir_.path(), "art");
  TRunOptions options;
  options.argument = "art";
  options.working_dir = dir_.path();
  expect_success(run_program(options));
  EXPECT_FALSE(std::filesystem::exists(bulletin_path()));
  expect_bulletin(dir_ / "artlumora.ans", expected_frame(prefix() + "art", leap_year_noon),
                  leap_year_noon);
}

// A directory whose path leaves just room for the longest frame name within PATH_MAX:
// the frames are found and the bulletin is written and replaced.
TEST_P(BulletinProgram, LongDirectoryTakesTheBulletin) {
  const std::string long_prefix =
      test_support::make_long_directory(dir_.path(), PATH_MAX - 1 - std::strlen("360.png.asc"));
  ASSERT_EQ(long_prefix.size(), 4084u);
  copy_sample_frames(long_prefix.substr(0, long_prefix.size() - 1));
  TRunOptions options;
  options.argument = long_prefix;
  for (int run = 0; run < 2; ++run) expect_success(run_program(options));
  expect_bulletin(long_prefix + bulletin_name, expected_frame(long_prefix, leap_year_noon),
                  leap_year_noon);
  EXPECT_EQ(TScratchDir::entries_of(long_prefix).size(), 361u + 1u);
}

// Runs killed (SIGKILL) at random instants, with and without an earlier bulletin: after
// each kill the bulletin is absent when there was none, the earlier one byte for byte,
// or the complete new one, never empty or partial; the next run that completes leaves
// no temporary file behind.
TEST_P(BulletinProgram, KilledRunsLeaveTheEarlierOrTheCompleteBulletin) {
  copy_sample_frames(dir_.path());
  const std::string complete = text_of(expected_frame(prefix(), leap_year_noon)) +
                               text_of(expected_sections(leap_year_noon));
  TRunOptions options;
  options.argument = prefix();
  // The kills fall within the shortest of a few complete runs.
  auto shortest_run = std::chrono::steady_clock::duration::max();
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    expect_success(run_program(options));
    shortest_run = std::min(shortest_run, std::chrono::steady_clock::now() - start);
  }
  const auto shortest_us = std::chrono::duration_cast<std::chrono::microseconds>(shortest_run);
  std::mt19937 random(20240305);
  std::uniform_int_distribution<long> delay_us(0, shortest_us.count());
  constexpr int kills_per_case = 150;

  for (const bool with_earlier : {false, true}) {
    SCOPED_TRACE(with_earlier ? "with an earlier bulletin" : "without an earlier bulletin");
    int killed = 0, killed_after_rename = 0, with_temporary = 0, failures = 0;
    for (int kill = 0; kill < kills_per_case && failures < 5; ++kill) {
      if (with_earlier)
        write_file(bulletin_path(), earlier_bulletin);
      else
        std::filesystem::remove(bulletin_path());
      TChild child(options);
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
      child.kill();
      const TRunResult result = child.finish();
      const bool was_killed = result.status == 1000 + SIGKILL;
      killed += was_killed;
      const bool exists = std::filesystem::exists(bulletin_path());
      const std::string content = exists ? read_file(bulletin_path()) : "";
      const bool earlier_state = with_earlier ? exists && content == earlier_bulletin : !exists;
      if (!earlier_state && !(exists && content == complete)) {
        ADD_FAILURE() << "kill " << kill << " (status " << result.status << "): the bulletin is "
                      << (exists ? std::to_string(content.size()) + " bytes" : "absent");
        ++failures;
      }
      killed_after_rename += was_killed && exists && content == complete;
      with_temporary += dir_.entries().size() > 361u + (exists ? 1u : 0u);
    }
    EXPECT_GT(killed, 0);
    std::printf("%d runs killed, %d of them after the rename; a temporary file after %d kills\n",
                killed, killed_after_rename, with_temporary);
    expect_success(run_program(options));
    EXPECT_EQ(read_file(bulletin_path()), complete);
    EXPECT_EQ(dir_.entries().size(), 361u + 1u);
  }
}

// Two runs on one directory at once: each completes or meets the other's lock, at
// least one completes, and the bulletin is one whole text.
TEST_P(BulletinProgram, TwoRunsAtOnceLeaveOneCompleteBulletin) {
  copy_sample_frames(dir_.path());
  const std::string expected = text_of(expected_frame(prefix(), leap_year_noon)) +
                               text_of(expected_sections(leap_year_noon));
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    write_file(bulletin_path(), earlier_bulletin);
    TRunOptions options;
    options.argument = prefix();
    TChild first(options), second(options);
    int completed = 0;
    for (const TRunResult& result : {first.finish(), second.finish()}) {
      if (result.status == 0) {
        expect_success(result);
        ++completed;
      } else {
        expect_failure(result, "EFCreateError",
                       "Unable to create file \"" + bulletin_path() + "\"");
      }
    }
    EXPECT_GE(completed, 1);
    EXPECT_EQ(read_file(bulletin_path()), expected);
    EXPECT_EQ(dir_.entries().size(), 361u + 1u);
  }
}

// ---------------------------------------------------------------------------------------
// Failed runs: status 217, the report, the earlier bulletin unchanged, no file left over

TEST_P(BulletinProgram, NoFrameFailsNamingThePrefix) {
  write_file(bulletin_path(), earlier_bulletin);
  const auto before = dir_.entries();
  TRunOptions options;
  options.argument = prefix();
  expect_failure(run_program(options), "EFrameNotFound",
                 "No picture frame found: none of \"" + prefix() + "0.png.asc\" to \"" + prefix() +
                     "360.png.asc\" exists");
  expect_untouched(before);
}

TEST_P(BulletinProgram, NoArgumentAndNoFrameInTheWorkingDirectoryFails) {
  write_file(bulletin_path(), earlier_bulletin);
  const auto before = dir_.entries();
  TRunOptions options;
  options.working_dir = dir_.path();
  expect_failure(run_program(options), "EFrameNotFound",
                 "No picture frame found: none of \"0.png.asc\" to \"360.png.asc\" exists");
  expect_untouched(before);
}

TEST_P(BulletinProgram, UnreadableFrameFailsToOpen) {
  copy_sample_frames(dir_.path());
  const std::string frame = prefix() + first_frame_name(leap_year_noon);
  std::filesystem::permissions(frame, std::filesystem::perms::none);
  // Everything else is open to the unprivileged user: only the frame stands in the way.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0777));
  write_file(bulletin_path(), earlier_bulletin);
  std::filesystem::permissions(bulletin_path(), std::filesystem::perms(0666));
  const auto before = dir_.entries();
  TRunOptions options;
  options.argument = prefix();
  options.unprivileged = true;
  expect_failure(run_program(options), "EFOpenError", "Unable to open file \"" + frame + "\"");
  expect_untouched(before);
}

TEST_P(BulletinProgram, FrameLockedByAnotherProcessFailsToOpen) {
  copy_sample_frames(dir_.path());
  const std::string frame = prefix() + first_frame_name(leap_year_noon);
  const int lock_fd = ::open(frame.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock_fd, 0);
  ASSERT_EQ(::flock(lock_fd, LOCK_EX | LOCK_NB), 0);
  write_file(bulletin_path(), earlier_bulletin);
  const auto before = dir_.entries();
  TRunOptions options;
  options.argument = prefix();
  const TRunResult result = run_program(options);
  ::close(lock_fd);
  expect_failure(result, "EFOpenError", "Unable to open file \"" + frame + "\"");
  expect_untouched(before);
}

TEST_P(BulletinProgram, BulletinLockedByAnotherProcessFailsToCreate) {
  copy_sample_frames(dir_.path());
  write_file(bulletin_path(), earlier_bulletin);
  const int lock_fd = ::open(bulletin_path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock_fd, 0);
  ASSERT_EQ(::flock(lock_fd, LOCK_EX | LOCK_NB), 0);
  const auto before = dir_.entries();
  TRunOptions options;
  options.argument = prefix();
  const TRunResult result = run_program(options);
  ::close(lock_fd);
  expect_failure(result, "EFCreateError", "Unable to create file \"" + bulletin_path() + "\"");
  expect_untouched(before);
}

// A directory that the program may not write: with no earlier bulletin, with one that
// only its owner may write, and with one that everybody may write (which opens, but
// its replacement cannot be made beside it).
TEST_P(BulletinProgram, ReadOnlyDirectoryFailsToCreate) {
  copy_sample_frames(dir_.path());
  for (const std::optional<int> bulletin_mode :
       {std::optional<int>(), std::optional<int>(0644), std::optional<int>(0666)}) {
    SCOPED_TRACE(testing::Message() << "earlier bulletin mode "
                                    << (bulletin_mode ? std::to_string(*bulletin_mode) : "none"));
    std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
    std::filesystem::remove(bulletin_path());
    if (bulletin_mode) {
      write_file(bulletin_path(), earlier_bulletin);
      std::filesystem::permissions(bulletin_path(), std::filesystem::perms(*bulletin_mode));
    }
    std::filesystem::permissions(dir_.path(), std::filesystem::perms(0555));
    const auto before = dir_.entries();
    TRunOptions options;
    options.argument = prefix();
    options.unprivileged = true;
    expect_failure(run_program(options), "EFCreateError",
                   "Unable to create file \"" + bulletin_path() + "\"");
    if (bulletin_mode)
      expect_untouched(before);
    else
      EXPECT_EQ(dir_.entries(), before);
  }
}

// A file-size limit that stops the write part way, below and above the size of the
// earlier bulletin.
TEST_P(BulletinProgram, WriteBeyondTheFileSizeLimitFails) {
  copy_sample_frames(dir_.path());
  constexpr rlim_t limit = 512;
  for (const std::size_t earlier_size : {std::size_t{100}, std::size_t{5000}}) {
    SCOPED_TRACE(testing::Message() << "earlier bulletin of " << earlier_size << " bytes");
    std::string earlier = earlier_bulletin;
    earlier.resize(earlier_size, 'e');
    write_file(bulletin_path(), earlier);
    const auto before = dir_.entries();
    TRunOptions options;
    options.argument = prefix();
    options.file_size_limit = limit;
    expect_failure(run_program(options), "EWriteError", "Stream write error");
    EXPECT_EQ(read_file(bulletin_path()), earlier);
    EXPECT_EQ(dir_.entries(), before);
  }
}

TEST_P(BulletinProgram, ClockInTheYear2400FailsAtEaster) {
  write_file(dir_ / first_frame_name(year_2400), "|15@\n");
  write_file(bulletin_path(), earlier_bulletin);
  const auto before = dir_.entries();
  TRunOptions options;
  options.argument = prefix();
  options.moment = year_2400;
  expect_failure(run_program(options), "E_OutOfAlgorithmRange", "Out of range of the algorithm");
  expect_untouched(before);
}

// ---------------------------------------------------------------------------------------
// A directory that another user can write: what is planted at the bulletin's name

// A block device at the bulletin's name, or behind a link there, is never opened for
// writing by a run as root: the run fails and the device keeps its content.
TEST_P(BulletinProgram, PlantedBlockDeviceIsNeverWritten) {
  const TScratchDir devices;
  const test_support::TLoopDevice loop(devices / "device", devices / "backing",
                                       std::string(8192, '@'));
  if (!loop.why_not().empty()) GTEST_SKIP() << loop.why_not();
  write_file(dir_ / first_frame_name(leap_year_noon), "|15@\n");
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link to the device" : "the device's node");
    std::filesystem::remove(bulletin_path());
    ASSERT_EQ(link ? ::symlink(loop.node_path().c_str(), bulletin_path().c_str())
                   : ::link(loop.node_path().c_str(), bulletin_path().c_str()),
              0);
    const auto before = dir_.entries();
    TRunOptions options;
    options.argument = prefix();
    expect_failure(run_program(options), "EFCreateError",
                   "Unable to create file \"" + bulletin_path() + "\"");
    EXPECT_EQ(dir_.entries(), before);
    EXPECT_EQ(std::filesystem::symlink_status(bulletin_path()).type(),
              link ? std::filesystem::file_type::symlink : std::filesystem::file_type::block);
  }
  EXPECT_FALSE(loop.opened_for_writing());
  EXPECT_TRUE(loop.holds_its_content());
}

// A FIFO at the bulletin's name, or behind a link there, without a reader: the run
// fails at once and leaves it as it is.
TEST_P(BulletinProgram, FifoWithoutAReaderFailsAtOnce) {
  write_file(dir_ / first_frame_name(leap_year_noon), "|15@\n");
  const std::string fifo = dir_ / "fifo";
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link to a FIFO" : "a FIFO");
    std::filesystem::remove(bulletin_path());
    if (link) {
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
      ASSERT_EQ(::symlink(fifo.c_str(), bulletin_path().c_str()), 0);
    } else {
      ASSERT_EQ(::mkfifo(bulletin_path().c_str(), 0644), 0);
    }
    const auto before = dir_.entries();
    const auto kind = std::filesystem::symlink_status(bulletin_path()).type();
    const TRunOptions options = must_not_wait_on(prefix());
    const TRunResult result = run_program(options);
    EXPECT_FALSE(result.timed_out);
    expect_failure(result, "EFCreateError", "Unable to create file \"" + bulletin_path() + "\"");
    EXPECT_EQ(dir_.entries(), before);
    EXPECT_EQ(std::filesystem::symlink_status(bulletin_path()).type(), kind);
  }
}

// A FIFO at the bulletin's name with a reader that takes what comes receives the whole
// bulletin, one that fits in the FIFO's buffer and one several times larger, and stays
// a FIFO.
TEST_P(BulletinProgram, FifoWithAReaderReceivesTheBulletin) {
  for (const std::string& picture : {std::string("|15@\n"), large_picture_text()}) {
    SCOPED_TRACE(testing::Message() << "a picture of " << picture.size() << " bytes");
    write_file(dir_ / first_frame_name(leap_year_noon), picture);
    const platform::TTextLines frame = expected_frame(prefix(), leap_year_noon);
    std::filesystem::remove(bulletin_path());
    const int reader = make_bulletin_fifo_with_reader();
    ASSERT_GE(reader, 0);
    TChild child(must_not_wait_on(prefix()));
    const std::string received = receive_until_closed(reader);
    ::close(reader);
    const TRunResult result = child.finish();
    EXPECT_FALSE(result.timed_out);
    expect_success(result);
    EXPECT_EQ(received, text_of(frame) + text_of(expected_sections(leap_year_noon)));
    EXPECT_EQ(std::filesystem::symlink_status(bulletin_path()).type(),
              std::filesystem::file_type::fifo);
  }
}

// A write-only bulletin: the temporary files that killed runs left are write-only too,
// and the next run of the bulletin's owner removes them all, however many there are.
TEST_P(BulletinProgram, StaleWriteOnlyTemporariesAreRemoved) {
  write_file(dir_ / first_frame_name(leap_year_noon), "|15@\n");
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0777));
  const auto plant_write_only = [](const std::string& path) {
    write_file(path, earlier_bulletin);
    std::filesystem::permissions(path, std::filesystem::perms(0200));
    ASSERT_EQ(::chown(path.c_str(), test_support::nobody_id, test_support::nobody_id), 0);
  };
  if (::geteuid() != 0) GTEST_SKIP() << "only root may plant the files of another user";
  plant_write_only(bulletin_path());
  for (int slot = 0; slot < platform::temporary_slots; ++slot)
    plant_write_only(dir_ / platform::temporary_name(bulletin_name, slot));
  TRunOptions options;
  options.argument = prefix();
  options.unprivileged = true;
  expect_success(run_program(options));
  EXPECT_EQ(dir_.entries(),
            (std::vector<std::string>{first_frame_name(leap_year_noon), bulletin_name}));
  expect_bulletin(bulletin_path(), expected_frame(prefix(), leap_year_noon), leap_year_noon);
  EXPECT_EQ(test_support::permission_bits(bulletin_path()), 0200u);
}

// ---------------------------------------------------------------------------------------
// A directory that another user (nobody) may change, run by root: nothing that user
// plants is followed, and nothing of theirs holds the run up

// Symbolic links that the other user planted at every picture's name, to what only root
// may read (a file, the run's own environment, a raw disk, root's terminal with a line
// typed on it): the run fails at the first picture, at once, and nothing behind the
// links appears anywhere.
TEST_P(BulletinProgram, LinksPlantedAtThePicturesPublishNothing) {
  const TScratchDir vault;
  ASSERT_EQ(::chmod(vault.path().c_str(), 0700), 0);
  write_roots_secret(vault / "secret");
  const test_support::TLoopDevice disk(vault / "disk", vault / "backing",
                                       "raw disk content" + std::string(8176, '\n'));
  const test_support::TPseudoTerminal terminal;
  ASSERT_TRUE(terminal.type("typed on root's terminal\n"));
  struct TTarget {
    std::string path, marker;
  };
  std::vector<TTarget> targets = {{vault / "secret", roots_secret_marker},
                                  {"/proc/self/environ", "FAKETIME="},
                                  {terminal.terminal_path(), "typed on"}};
  if (disk.why_not().empty())
    targets.push_back({disk.node_path(), "raw disk content"});
  else
    std::printf("no raw disk: %s\n", disk.why_not().c_str());
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  for (const test_support::TOthersDirectory kind : test_support::others_directories) {
    for (const TTarget& target : targets) {
      SCOPED_TRACE(testing::Message()
                   << test_support::describe(kind) << ", links to " << target.path);
      const TOthersPlace place(kind);
      ASSERT_EQ(place.why_not(), "");
      const test_support::TOtherUser planter(
          [&] { return place.plant_links_at_pictures(target.path); });
      ASSERT_EQ(planter.failure(), "");
      const TRunResult result = place.run();
      expect_picture_refused(result, place);
      for (const std::string* text : {&result.out, &result.err})
        EXPECT_EQ(text->find(target.marker), std::string::npos) << *text;
    }
  }
}

// A symbolic link that the other user planted at the bulletin's name, to root's terminal
// or to a FIFO that only root may open, with a reader: the run fails, nothing reaches
// them, and the link stays.
TEST_P(BulletinProgram, LinkPlantedAtTheBulletinIsNeverWrittenThrough) {
  const TScratchDir vault;
  ASSERT_EQ(::chmod(vault.path().c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((vault / "fifo").c_str(), 0600), 0);
  const int fifo_reader = ::open((vault / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo_reader, 0);
  const test_support::TPseudoTerminal terminal;
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  for (const test_support::TOthersDirectory kind : test_support::others_directories) {
    for (const std::string& target : {terminal.terminal_path(), vault / "fifo"}) {
      SCOPED_TRACE(testing::Message() << test_support::describe(kind) << ", a link to " << target);
      const TOthersPlace place(kind);
      ASSERT_EQ(place.why_not(), "");
      const std::string bulletin = place / bulletin_name;
      const test_support::TOtherUser planter([&] {
        ::unlink(bulletin.c_str());
        return ::symlink(target.c_str(), bulletin.c_str()) == 0 ? "" : "cannot plant the link";
      });
      ASSERT_EQ(planter.failure(), "");
      expect_failure(place.run(), "EFCreateError", "Unable to create file \"" + bulletin + "\"");
      EXPECT_EQ(std::filesystem::read_symlink(bulletin), target);
      EXPECT_EQ(terminal.received(), "");
      char received[64];
      EXPECT_LE(::read(fifo_reader, received, sizeof received), 0);
    }
  }
  ::close(fifo_reader);
}

// What the other user holds open cannot hold the run up: their FIFO at the bulletin's
// name, its buffer full, and their terminal behind every picture's name, with nothing
// typed on it. The run fails within moments and leaves both as they were.
TEST_P(BulletinProgram, NothingOfTheOtherUserHoldsTheRunUp) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  for (const test_support::TOthersDirectory kind : test_support::others_directories) {
    SCOPED_TRACE(test_support::describe(kind));
    {
      const TOthersPlace place(kind);
      ASSERT_EQ(place.why_not(), "");
      const std::string bulletin = place / bulletin_name;
      const test_support::TOtherUser holder([&] { return test_support::make_full_fifo(bulletin); });
      ASSERT_EQ(holder.failure(), "");
      expect_failure(place.run(), "EFCreateError", "Unable to create file \"" + bulletin + "\"");
      EXPECT_EQ(std::filesystem::symlink_status(bulletin).type(), std::filesystem::file_type::fifo);
    }
    {
      const TOthersPlace place(kind);
      ASSERT_EQ(place.why_not(), "");
      const test_support::TOtherUser holder([&] {
        // Kept open as long as the process lives.
        const auto* terminal = new test_support::TPseudoTerminal;
        return place.plant_links_at_pictures(terminal->terminal_path());
      });
      ASSERT_EQ(holder.failure(), "");
      expect_picture_refused(place.run(), place);
    }
  }
}

// In a directory that the other user may change, a picture loads only where everybody
// may read it. Their picture that only they and their group may read is refused, and so
// is root's file that only root may read once they have renamed it to the picture's
// name, from within the directory or from another that everybody may write: nothing of
// it is read. Their picture that everybody may read loads.
TEST_P(BulletinProgram, PicturesOfOthersLoadOnlyWhereEverybodyMayRead) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir spool;
  ASSERT_EQ(::chmod(spool.path().c_str(), 0777), 0);
  enum class TSecret { none, in_the_directory, in_a_spool };
  struct TCase {
    const char* what;
    TSecret secret;       // where root's file lies that the other user renames to the picture
    mode_t picture_mode;  // else what they make of their picture's permission bits
    bool loads;
  };
  const TCase cases[] = {
      {"their picture that everybody may read", TSecret::none, 0644, true},
      {"their picture that only they and their group may read", TSecret::none, 0640, false},
      {"root's file renamed within the directory", TSecret::in_the_directory, 0, false},
      {"root's file moved in from a spool", TSecret::in_a_spool, 0, false},
  };
  for (const test_support::TOthersDirectory kind : test_support::others_directories) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << test_support::describe(kind) << ", " << c.what);
      const TOthersPlace place(kind);
      ASSERT_EQ(place.why_not(), "");
      const std::string picture = place / TOthersPlace::first_frame();
      std::string secret;
      if (c.secret != TSecret::none) {
        secret = c.secret == TSecret::in_the_directory ? place / "secret" : spool / "secret";
        write_roots_secret(secret);
      }
      const test_support::TOtherUser other([&]() -> std::string {
        if (!secret.empty())
          return ::rename(secret.c_str(), picture.c_str()) == 0 ? "" : "cannot rename root's file";
        return ::chmod(picture.c_str(), c.picture_mode) == 0 ? "" : "cannot change the picture";
      });
      ASSERT_EQ(other.failure(), "");
      const TRunResult result = place.run();
      if (c.loads) {
        expect_success(result);
        expect_bulletin(place / bulletin_name, expected_frame(place.prefix(), leap_year_noon),
                        leap_year_noon);
      } else {
        expect_picture_refused(result, place);
        expect_nowhere(result, roots_secret_marker, {place.path(), spool.path()}, {picture});
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// The way to a file: a directory, picture or bulletin that root reaches through what
// another user (nobody) may change is taken as in a directory that they may change

// Root's directory inside the other user's: they may rename it away and put another in
// its place, so it is taken as others' directories are, whether the run names it by its
// absolute path, by a relative one from their directory, or as "./" from within: root's
// picture that only root may read is refused, unread.
TEST_P(BulletinProgram, RootsDirectoryInsideAnotherUsersIsTakenAsOthers) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir outer;
  ASSERT_EQ(test_support::hand_over(outer.path(), test_support::TOthersDirectory::of_another_user),
            "");
  const std::string inner = outer / "inner";
  ASSERT_EQ(::mkdir(inner.c_str(), 0755), 0);
  const std::string picture = inner + "/" + first_frame_name(leap_year_noon);
  write_roots_secret(picture);
  write_file(inner + "/" + bulletin_name, earlier_bulletin);
  struct TCase {
    std::string argument, working_dir;
  };
  const TCase cases[] = {{inner + "/", ""}, {"inner/", outer.path()}, {"./", inner}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.argument << " from " << c.working_dir);
    TRunOptions options = must_not_wait_on(c.argument);
    options.working_dir = c.working_dir;
    const TRunResult result = run_program(options);
    EXPECT_FALSE(result.timed_out);
    expect_failure(result, "EFOpenError",
                   "Unable to open file \"" + c.argument + first_frame_name(leap_year_noon) + "\"");
    EXPECT_EQ(read_file(inner + "/" + bulletin_name), earlier_bulletin);
    expect_nowhere(result, roots_secret_marker, {inner}, {picture});
  }
}

// Root's link at the picture's name in root's own directory, into a directory that the
// other user may change: what it leads to there meets that directory's rules. Their
// picture that everybody may read loads; one that only they and their group may read,
// and their link in its place to what only root may read (a file, the run's own
// environment), are refused, and nothing behind them is read.
TEST_P(BulletinProgram, RootsLinkToAPictureOfOthersMeetsTheirRules) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir vault;
  ASSERT_EQ(::chmod(vault.path().c_str(), 0700), 0);
  write_roots_secret(vault / "secret");
  struct TCase {
    const char* what;
    std::string link_to;  // the target of their link in their picture's place; empty: none
    mode_t picture_mode;  // else what they make of their picture's permission bits
    std::string marker;   // empty: the picture loads
  };
  const TCase cases[] = {
      {"their picture that everybody may read", "", 0644, ""},
      {"their picture that only they and their group may read", "", 0640, "|15@"},
      {"their link to root's secret", vault / "secret", 0, roots_secret_marker},
      {"their link to the run's environment", "/proc/self/environ", 0, "FAKETIME="},
  };
  const std::string frame = dir_ / first_frame_name(leap_year_noon);
  for (const test_support::TOthersDirectory kind : test_support::others_directories) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << test_support::describe(kind) << ", " << c.what);
      const TOthersPlace place(kind);
      ASSERT_EQ(place.why_not(), "");
      const std::string theirs = place / TOthersPlace::first_frame();
      std::filesystem::remove(frame);
      ASSERT_EQ(::symlink(theirs.c_str(), frame.c_str()), 0);
      write_file(bulletin_path(), earlier_bulletin);
      const test_support::TOtherUser other([&]() -> std::string {
        if (c.link_to.empty())
          return ::chmod(theirs.c_str(), c.picture_mode) == 0 ? "" : "cannot change the picture";
        ::unlink(theirs.c_str());
        return ::symlink(c.link_to.c_str(), theirs.c_str()) == 0 ? "" : "cannot plant the link";
      });
      ASSERT_EQ(other.failure(), "");
      const TRunResult result = run_program(must_not_wait_on(prefix()));
      EXPECT_FALSE(result.timed_out);
      if (c.marker.empty()) {
        expect_success(result);
        expect_bulletin(bulletin_path(), expected_frame(place.prefix(), leap_year_noon),
                        leap_year_noon);
      } else {
        expect_failure(result, "EFOpenError", "Unable to open file \"" + frame + "\"");
        EXPECT_EQ(read_file(bulletin_path()), earlier_bulletin);
        expect_nowhere(result, c.marker, {dir_.path(), place.path()}, {theirs});
      }
      EXPECT_EQ(link_text(frame), theirs);
    }
  }
}

// Root's link at the bulletin's name in root's own directory, into a directory that the
// other user may change: only their regular file there counts, and then root's link is
// replaced by the new bulletin and their file is left alone. Their link to root's
// terminal or to root's own file, and their FIFO that nothing reads, fail the run at
// once without being opened, and root's link stays.
TEST_P(BulletinProgram, RootsLinkToABulletinOfOthersMeetsTheirRules) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  const TScratchDir vault;
  ASSERT_EQ(::chmod(vault.path().c_str(), 0700), 0);
  const std::string roots_file = vault / "bulletin";
  write_file(roots_file, earlier_bulletin);
  const test_support::TPseudoTerminal terminal;
  enum class TTheirs { regular_file, link_to_terminal, link_to_roots_file, full_fifo };
  const std::pair<TTheirs, const char*> cases[] = {
      {TTheirs::regular_file, "their regular file"},
      {TTheirs::link_to_terminal, "their link to root's terminal"},
      {TTheirs::link_to_roots_file, "their link to root's file"},
      {TTheirs::full_fifo, "their FIFO that nothing reads"},
  };
  const std::string their_text = "their bulletin\n";
  write_file(dir_ / first_frame_name(leap_year_noon), "|15@\n");
  for (const test_support::TOthersDirectory kind : test_support::others_directories) {
    for (const auto& [theirs_is, what] : cases) {
      SCOPED_TRACE(testing::Message() << test_support::describe(kind) << ", " << what);
      const TOthersPlace place(kind);
      ASSERT_EQ(place.why_not(), "");
      const std::string theirs = place / bulletin_name;
      std::filesystem::remove(bulletin_path());
      ASSERT_EQ(::symlink(theirs.c_str(), bulletin_path().c_str()), 0);
      const test_support::TOtherUser other([&]() -> std::string {
        if (theirs_is == TTheirs::full_fifo) return test_support::make_full_fifo(theirs);
        ::unlink(theirs.c_str());
        if (theirs_is == TTheirs::regular_file) {
          write_file(theirs, their_text);
          return read_file(theirs) == their_text ? "" : "cannot write their file";
        }
        const std::string& target =
            theirs_is == TTheirs::link_to_terminal ? terminal.terminal_path() : roots_file;
        return ::symlink(target.c_str(), theirs.c_str()) == 0 ? "" : "cannot plant the link";
      });
      ASSERT_EQ(other.failure(), "");
      const TRunResult result = run_program(must_not_wait_on(prefix()));
      EXPECT_FALSE(result.timed_out);
      if (theirs_is == TTheirs::regular_file) {
        expect_success(result);
        expect_bulletin(bulletin_path(), expected_frame(prefix(), leap_year_noon), leap_year_noon);
        EXPECT_EQ(read_file(theirs), their_text);
      } else {
        expect_failure(result, "EFCreateError",
                       "Unable to create file \"" + bulletin_path() + "\"");
        EXPECT_EQ(link_text(bulletin_path()), theirs);
      }
      EXPECT_EQ(terminal.received(), "");
      EXPECT_EQ(read_file(roots_file), earlier_bulletin);
    }
  }
}

// The other user's process on the way: in a user and mount namespace of their own they
// mount root's secret over the picture of root's directory and root's terminal over its
// bulletin, and link from their directory to root's directory as their process sees it
// (/proc/<pid>/root/...). A run on the link meets neither: the step through their
// process's directory is theirs, /proc/<pid>/root is walked as its text, "/", and root's
// real directory, reached by a way that another user may change, is taken as others'
// directories are. Its real picture, which everybody may read, loads, and its real
// bulletin, a regular file, is replaced.
TEST_P(BulletinProgram, AnotherUsersNamespaceOnTheWayLeadsToTheRealDirectory) {
  const std::string why_not = test_support::why_no_namespaces_for_another_user();
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  const TScratchDir home;
  ASSERT_EQ(test_support::hand_over(home.path(), test_support::TOthersDirectory::of_another_user),
            "");
  const TMountedOverByAnotherUser other(dir_.path(), first_frame_name(leap_year_noon));
  ASSERT_EQ(other.failure(), "");
  const std::string link = home / "link";
  ASSERT_TRUE(test_support::make_link(other.seen_at(), link, test_support::nobody_id));
  // Followed by the kernel, the link shows the other user's mounts.
  ASSERT_EQ(read_file(link + "/" + first_frame_name(leap_year_noon)), roots_secret);
  const TRunResult result = run_program(must_not_wait_on(link + "/"));
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(other.terminal_received(), "");
  expect_nowhere(result, roots_secret_marker, {dir_.path()});
  expect_success(result);
  expect_bulletin(bulletin_path(), expected_frame(prefix(), leap_year_noon), leap_year_noon);
}

// The run's working directory is root's directory as the other user's process shows it
// from their namespaces, root's secret over its picture and root's terminal over its
// bulletin: the climb from there through ".." ends at the root of their mount namespace,
// not at the run's own root. A relative directory from there is reached by a way that
// another user may change, so the picture there (root's secret, which not everybody may
// read) fails the run unread; an absolute one is walked from the run's own root, where
// root's real picture loads and root's real bulletin, a regular file, is replaced.
// Neither run writes to the terminal. The relative run comes first: the absolute run's
// new bulletin takes the name from under their mount.
TEST_P(BulletinProgram, WorkingDirectoryInAnotherUsersNamespaceIsNoWayOfTheRun) {
  const std::string why_not = test_support::why_no_namespaces_for_another_user();
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  const std::string picture = first_frame_name(leap_year_noon);
  const TMountedOverByAnotherUser other(dir_.path(), picture);
  ASSERT_EQ(other.failure(), "");
  ASSERT_EQ(read_file(other.seen_at() + "/" + picture), roots_secret);
  for (const bool absolute : {false, true}) {
    SCOPED_TRACE(absolute ? "the directory's absolute path" : "\"./\" from there");
    TRunOptions options = must_not_wait_on(absolute ? prefix() : "./");
    options.working_dir = other.seen_at();
    const TRunResult result = run_program(options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(other.terminal_received(), "");
    expect_nowhere(result, roots_secret_marker, {dir_.path()});
    if (absolute) {
      expect_success(result);
      expect_bulletin(bulletin_path(), expected_frame(prefix(), leap_year_noon), leap_year_noon);
    } else {
      expect_failure(result, "EFOpenError", "Unable to open file \"./" + picture + "\"");
      EXPECT_EQ(read_file(bulletin_path()), earlier_bulletin);
    }
  }
}

// The directory's path passes through the other user's directory (upload/art/, art
// their link to their own upload/real): they point the link at a directory of root's
// the moment a picture is opened. The run keeps to the directory it opened: the
// bulletin is saved beside the pictures, and root's directory gets nothing.
TEST_P(BulletinProgram, LinkSwappedOnThePathMovesNothing) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  for (const test_support::TOthersDirectory kind : test_support::others_directories) {
    SCOPED_TRACE(test_support::describe(kind));
    const TScratchDir upload, roots;
    ASSERT_EQ(test_support::hand_over(upload.path(), kind), "");
    const std::string real = upload / "real", art = upload / "art";
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(testing::Message() << "round " << round);
      std::filesystem::remove_all(real);
      std::filesystem::remove(art);
      ASSERT_EQ(::mkdir(real.c_str(), 0755), 0);
      copy_sample_frames(real);
      ASSERT_EQ(::chown(real.c_str(), test_support::nobody_id, test_support::nobody_id), 0);
      int watch = -1;
      test_support::THandshake swap_done;
      const test_support::TOtherUser swapper(
          [&] {
            if (::symlink("real", art.c_str()) != 0) return "cannot make upload/art";
            watch = ::inotify_init1(IN_CLOEXEC);
            return watch >= 0 && ::inotify_add_watch(watch, real.c_str(), IN_OPEN) >= 0
                       ? ""
                       : "cannot watch upload/real";
          },
          [&] {
            alignas(inotify_event) char events[4096];
            for (bool swapped = false; !swapped;) {
              const ssize_t count = ::read(watch, events, sizeof events);
              if (count <= 0) return;
              for (ssize_t at = 0; at < count && !swapped;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && std::string_view(event->name).ends_with(".png.asc")) {
                  const std::string swap = upload / "art.new";
                  swapped = ::symlink(roots.path().c_str(), swap.c_str()) == 0 &&
                            ::rename(swap.c_str(), art.c_str()) == 0;
                  if (swapped) swap_done.give();
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
              }
            }
          });
      ASSERT_EQ(swapper.failure(), "");
      const TRunOptions options = must_not_wait_on(art + "/");
      expect_success(run_program(options));
      // The swap, which the opened picture set off.
      ASSERT_TRUE(swap_done.wait(must_not_wait.count()));
      EXPECT_EQ(std::filesystem::read_symlink(art), roots.path());
      EXPECT_THAT(roots.entries(), testing::IsEmpty());
      expect_bulletin(real + "/" + bulletin_name, expected_frame(real + "/", leap_year_noon),
                      leap_year_noon);
    }
  }
}

// Without /proc the other user exchanges the bulletin's entry, a regular file, with
// their link to a block device, over and over: no run ever opens the device for
// writing, whatever it meets.
TEST_P(BulletinProgram, EntrySwappedWithoutProcIsNeverOpenedForWriting) {
  const TScratchDir devices;
  const test_support::TLoopDevice loop(devices / "device", devices / "backing",
                                       std::string(8192, '@'));
  if (!loop.why_not().empty()) GTEST_SKIP() << loop.why_not();
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  for (const test_support::TOthersDirectory kind : test_support::others_directories) {
    SCOPED_TRACE(test_support::describe(kind));
    const TOthersPlace place(kind);
    ASSERT_EQ(place.why_not(), "");
    const std::string bulletin = place / bulletin_name, decoy = place / "decoy";
    const test_support::TOtherUser swapper(
        [&] {
          return ::symlink(loop.node_path().c_str(), decoy.c_str()) == 0 ? ""
                                                                         : "cannot plant the link";
        },
        [&] { test_support::exchange_for_ever(bulletin, decoy, loop.node_path()); });
    ASSERT_EQ(swapper.failure(), "");
    TRunOptions options = must_not_wait_on(place.prefix());
    options.without_proc = true;
    int completed = 0;
    for (int run = 0; run < 40; ++run) {
      const TRunResult result = run_program(options);
      ASSERT_FALSE(result.timed_out);
      if (result.status == 0) {
        expect_success(result);
        ++completed;
      } else {
        expect_failure(result, "EFCreateError", "Unable to create file \"" + bulletin + "\"");
      }
    }
    std::printf("%s: %d of 40 runs completed\n", test_support::describe(kind), completed);
  }
  EXPECT_FALSE(loop.opened_for_writing());
  EXPECT_TRUE(loop.holds_its_content());
}

// Pictures are read up to 1 MiB, in any directory: 361 sparse pictures of 20 GB, a link
// to /dev/zero and a FIFO whose writer never stops fail (or, the FIFO, load no more than
// the limit) in moments, within 256 MiB of memory; a picture of exactly 1 MiB of line
// ends makes its bulletin within it, one byte more fails.
TEST_P(BulletinProgram, PicturesAreReadUpToOneMebibyte) {
  const std::string frame = dir_ / first_frame_name(leap_year_noon);
  const auto picture_names = [&] {
    std::vector<std::string> names;
    for (int step = 0; step <= 360; ++step)
      names.push_back(dir_ / (std::to_string(step) + ".png.asc"));
    return names;
  };
  TRunOptions options = must_not_wait_on(prefix());
  options.address_space_limit = rlim_t{256} << 20;
  write_file(bulletin_path(), earlier_bulletin);
  const auto expect_too_long = [&](const char* what) {
    SCOPED_TRACE(what);
    const TRunResult result = run_program(options);
    EXPECT_FALSE(result.timed_out);
    expect_failure(result, "EFOpenError", "Unable to open file \"" + frame + "\"");
    EXPECT_EQ(read_file(bulletin_path()), earlier_bulletin);
  };

  for (const std::string& name : picture_names()) {
    write_file(name, "");
    ASSERT_EQ(::truncate64(name.c_str(), 20'000'000'000LL), 0);
  }
  expect_too_long("sparse pictures of 20 GB");
  ASSERT_EQ(::unlink(frame.c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", frame.c_str()), 0);
  expect_too_long("a link to /dev/zero");

  // Only the picture of the moment is read.
  const std::string line_ends(platform::max_load_size, '\n');
  ASSERT_EQ(::unlink(frame.c_str()), 0);
  write_file(frame, line_ends + "\n");
  expect_too_long("1 MiB and one byte of line ends");
  write_file(frame, line_ends);
  expect_success(run_program(options));
  expect_bulletin(bulletin_path(),
                  platform::TTextLines(platform::max_load_size, std::string(39, ' ')),
                  leap_year_noon);

  // A FIFO with a full buffer and a writer that goes on writing.
  write_file(bulletin_path(), earlier_bulletin);
  ASSERT_EQ(::unlink(frame.c_str()), 0);
  ASSERT_EQ(::mkfifo(frame.c_str(), 0600), 0);
  test_support::THandshake full;
  std::fflush(nullptr);
  const pid_t test_process = ::getpid();
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    test_support::die_with(test_process);
    const int fd = ::open(frame.c_str(), O_RDWR | O_NONBLOCK);
    ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(platform::max_load_size));
    const std::string block(4096, 'z');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The buffer is full: a reader takes whole pieces at once. Then on, waiting.
    full.give();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::_exit(0);
  }
  EXPECT_TRUE(full.wait(must_not_wait.count()));
  const TRunResult result = run_program(options);
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  EXPECT_FALSE(result.timed_out);
  if (result.status == 0) {
    expect_success(result);
    EXPECT_LE(split_at_lf(read_file(bulletin_path())).at(0).size(), platform::max_load_size);
  } else {
    expect_failure(result, "EFOpenError", "Unable to open file \"" + frame + "\"");
  }
}

// A FIFO at the bulletin's name whose reader goes while the bulletin is written: the run
// fails with the report of the write, instead of being ended by SIGPIPE.
TEST_P(BulletinProgram, FifoReaderThatGoesFailsTheWrite) {
  write_file(dir_ / first_frame_name(leap_year_noon), large_picture_text());
  const int reader = make_bulletin_fifo_with_reader();
  ASSERT_GE(reader, 0);
  const TRunOptions options = must_not_wait_on(prefix());
  TChild child(options);
  pollfd data{reader, POLLIN, 0};
  EXPECT_EQ(::poll(&data, 1, 30'000), 1);
  char first[16];
  EXPECT_GT(::read(reader, first, sizeof first), 0);
  ::close(reader);
  const TRunResult result = child.finish();
  EXPECT_FALSE(result.timed_out);
  expect_failure(result, "EWriteError", "Stream write error");
}

// Root's FIFO at the bulletin's name in its own directory, whose reader (the other
// user) has shrunk its buffer and never reads: the bulletin does not fit, and the run
// gives up the write that stores nothing for a while instead of waiting for ever.
TEST_P(BulletinProgram, FifoReaderThatNeverReadsFailsTheWriteInTime) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  write_file(dir_ / first_frame_name(leap_year_noon), large_picture_text());
  ASSERT_EQ(::mkfifo(bulletin_path().c_str(), 0644), 0);
  const test_support::TOtherUser reader([&]() -> std::string {
    const int fd = ::open(bulletin_path().c_str(), O_RDONLY | O_NONBLOCK);
    return fd >= 0 && ::fcntl(fd, F_SETPIPE_SZ, 4096) >= 0 ? "" : "cannot hold a small reader";
  });
  ASSERT_EQ(reader.failure(), "");
  const TRunResult result = run_program(must_not_wait_on(prefix()));
  EXPECT_FALSE(result.timed_out);
  expect_failure(result, "EWriteError", "Stream write error");
  EXPECT_EQ(std::filesystem::symlink_status(bulletin_path()).type(),
            std::filesystem::file_type::fifo);
}

// Root's FIFO at the bulletin's name in its own directory, whose reader (the other user)
// has shrunk its buffer to a page and takes a page every 9.5 s: no wait for room lasts
// 10 s, but the bulletin, many pages long, must be taken whole within 10 s of the first
// write to it, so the run fails with the report of the write instead of being held for
// as long as the reader likes.
TEST_P(BulletinProgram, FifoReaderThatTakesAPageNowAndThenFailsTheWriteInTime) {
  if (!test_support::why_no_other_user().empty()) GTEST_SKIP() << test_support::why_no_other_user();
  write_file(dir_ / first_frame_name(leap_year_noon), large_picture_text());
  ASSERT_EQ(::mkfifo(bulletin_path().c_str(), 0644), 0);
  int fd = -1;
  const test_support::TOtherUser reader(
      [&]() -> std::string {
        fd = ::open(bulletin_path().c_str(), O_RDONLY | O_NONBLOCK);
        return fd >= 0 && ::fcntl(fd, F_SETPIPE_SZ, 4096) >= 0 ? "" : "cannot hold a small reader";
      },
      [&] {
        for (char page[4096];;) {
          std::this_thread::sleep_for(std::chrono::milliseconds(9500));
          (void)!::read(fd, page, sizeof page);
        }
      });
  ASSERT_EQ(reader.failure(), "");
  TRunOptions options = must_not_wait_on(prefix());
  options.time_limit = std::chrono::seconds(60);
  const TRunResult result = run_program(options);
  EXPECT_FALSE(result.timed_out);
  expect_failure(result, "EWriteError", "Stream write error");
  EXPECT_EQ(std::filesystem::symlink_status(bulletin_path()).type(),
            std::filesystem::file_type::fifo);
}

// In a trusted directory its owner's links are followed: pictures that are links
// to pictures elsewhere, and a link to /dev/null at the bulletin's name.
TEST_P(BulletinProgram, TrustedDirectoryFollowsItsOwnersLinks) {
  const TScratchDir elsewhere;
  copy_sample_frames(elsewhere.path());
  for (int step = 0; step <= 360; ++step) {
    const std::string name = std::to_string(step) + ".png.asc";
    ASSERT_EQ(::symlink((elsewhere / name).c_str(), (dir_ / name).c_str()), 0);
  }
  ASSERT_EQ(::symlink("/dev/null", bulletin_path().c_str()), 0);
  TRunOptions options;
  options.argument = prefix();
  expect_success(run_program(options));
  EXPECT_EQ(std::filesystem::read_symlink(bulletin_path()), "/dev/null");
  EXPECT_EQ(expected_frame(prefix(), leap_year_noon),
            expected_frame(elsewhere.path() + "/", leap_year_noon));
}

// Root's link at the picture's name, to root's link in another of root's directories, to
// root's own file that only root may read directly in /tmp: every step is root's, the
// entry in root's sticky /tmp included, so the picture loads.
TEST_P(BulletinProgram, RootsWayThroughTheStickyTmpIsFollowed) {
  struct stat tmp {};
  if (::lstat("/tmp", &tmp) != 0 || !S_ISDIR(tmp.st_mode) || tmp.st_uid != 0 ||
      (tmp.st_mode & S_ISVTX) == 0)
    GTEST_SKIP() << "/tmp is not root's sticky directory";
  std::string picture = "/tmp/lumora-picture-XXXXXX";
  const int fd = ::mkstemp(picture.data());
  ASSERT_GE(fd, 0);
  struct TRemovedAtEnd {
    const std::string& path;
    ~TRemovedAtEnd() { ::unlink(path.c_str()); }
  } removed{picture};
  const std::string line = "|15@ in /tmp";
  const std::string content = line + "\n";
  const bool written =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  ::close(fd);
  ASSERT_TRUE(written);
  const TScratchDir elsewhere;
  ASSERT_EQ(::symlink(picture.c_str(), (elsewhere / "alias").c_str()), 0);
  ASSERT_EQ(
      ::symlink((elsewhere / "alias").c_str(), (dir_ / first_frame_name(leap_year_noon)).c_str()),
      0);
  const TRunResult result = run_program(must_not_wait_on(prefix()));
  EXPECT_FALSE(result.timed_out);
  expect_success(result);
  platform::TTextLines frame{line};
  bulletin::centre_lines(frame);
  expect_bulletin(bulletin_path(), frame, leap_year_noon);
}

// Root's link at the bulletin's name in root's own directory to the run's standard
// output, a pipe, by each of its names: /dev/stdout, which leads on through /proc, and
// the process's and the thread's own descriptor in /proc, whose link text names no file
// ("pipe:[N]"). The pipe is written in place, so it receives the bulletin, and then "OK",
// and the link stays.
TEST_P(BulletinProgram, LinkToTheRunsOwnStandardOutputTakesTheBulletin) {
  if (link_text("/dev/stdout").empty()) GTEST_SKIP() << "no link /dev/stdout";
  write_file(dir_ / first_frame_name(leap_year_noon), "|15@\n");
  for (const char* standard_output : {"/dev/stdout", "/proc/self/fd/1", "/proc/thread-self/fd/1"}) {
    SCOPED_TRACE(standard_output);
    std::filesystem::remove(bulletin_path());
    ASSERT_EQ(::symlink(standard_output, bulletin_path().c_str()), 0);
    const TRunResult result = run_program(must_not_wait_on(prefix()));
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, text_of(expected_frame(prefix(), leap_year_noon)) +
                              text_of(expected_sections(leap_year_noon)) + "OK\n");
    EXPECT_EQ(link_text(bulletin_path()), standard_output);
  }
}

// ---------------------------------------------------------------------------------------
// The run's root directory: an absolute directory is walked from it, whatever the climb
// from the working directory through ".." ends at

// The working directory is the root of a file system that was lazily unmounted once the
// run stood in it, so the climb from there ends at that file system's own root: the
// absolute directory is the real one all the same, and its bulletin is written.
TEST_P(BulletinProgram, DetachedWorkingDirectoryLeavesTheAbsoluteDirectoryAsItIs) {
  const TScratchDir away;
  const std::string why_not = test_support::in_child([&]() -> std::string {
    const char* failure = test_support::stand_in_detached_file_system(away.path().c_str());
    return failure == nullptr ? "" : failure;
  });
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  write_file(dir_ / first_frame_name(leap_year_noon), "|15@\n");
  write_file(bulletin_path(), earlier_bulletin);
  TRunOptions options = must_not_wait_on(prefix());
  options.working_dir = away.path();
  options.detached_working_dir = true;
  const TRunResult result = run_program(options);
  EXPECT_FALSE(result.timed_out);
  expect_success(result);
  expect_bulletin(bulletin_path(), expected_frame(prefix(), leap_year_noon), leap_year_noon);
}

// A run chrooted into a jail that holds a copy of the directory at the same path, with
// its working directory left outside the jail, in the host's directory: the climb from
// there ends at the host's root, not at the run's. The absolute directory is the jail's,
// with /proc in the jail and without: the jail's bulletin is written, the host's stays.
TEST_P(BulletinProgram, AbsoluteDirectoryOfAChrootedRunIsTheJailsOwn) {
  const TScratchDir jail;
  if (test_support::in_child([&] { return ::chroot(jail.path().c_str()) == 0 ? "" : "no"; }) != "")
    GTEST_SKIP() << "the test may not change a process's root directory";
  if (const std::string why_not = furnish_jail(jail.path()); !why_not.empty())
    GTEST_SKIP() << why_not;
  // The copy of the directory, and every directory above it in the jail, root's 0755.
  std::string jailed = jail.path();
  for (const auto& component : std::filesystem::path(dir_.path()).relative_path()) {
    jailed += "/" + component.string();
    ::mkdir(jailed.c_str(), 0755);
    ASSERT_EQ(::chmod(jailed.c_str(), 0755), 0) << jailed;
  }
  const std::string jailed_picture = jailed + "/" + first_frame_name(leap_year_noon);
  write_file(jailed_picture, "|15@ in the jail\n");
  write_file(dir_ / first_frame_name(leap_year_noon), "|15@\n");
  write_file(bulletin_path(), earlier_bulletin);
  platform::TTextLines frame{"|15@ in the jail"};
  bulletin::centre_lines(frame);
  for (const bool with_proc : {false, true}) {
    SCOPED_TRACE(with_proc ? "/proc in the jail" : "no /proc in the jail");
    std::filesystem::remove(jailed + "/" + bulletin_name);
    TRunOptions options = must_not_wait_on(prefix());
    options.working_dir = dir_.path();
    options.root_dir = jail.path();
    options.proc_in_root_dir = with_proc;
    const TRunResult result = run_program(options);
    EXPECT_FALSE(result.timed_out);
    expect_success(result);
    expect_bulletin(jailed + "/" + bulletin_name, frame, leap_year_noon);
    EXPECT_EQ(read_file(bulletin_path()), earlier_bulletin);
  }
}

INSTANTIATE_TEST_SUITE_P(Program, BulletinProgram, testing::Values(this_deliverable),
                         [](const testing::TestParamInfo<TDeliverable>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
