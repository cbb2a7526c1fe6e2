#pragma once

// Fixtures for the tests of the platform layer: a scratch directory, forked children
// (for other processes and for unprivileged runs), a real block device and the outcome
// of an action.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <linux/loop.h>
#include <linux/major.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.hpp"

namespace test_support {

// The uid and gid of the unprivileged user "nobody".
inline constexpr uid_t nobody_id = 65534;

// A fresh directory, readable and searchable by every user, removed with its content.
class TScratchDir {
 public:
  TScratchDir() {
    std::string pattern = testing::TempDir() + "lumora-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::permissions(path_, std::filesystem::perms(0755));
  }
  ~TScratchDir() {
    // Directories that a test closed are opened again so that their entries can go.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored)) {
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  // The path of name inside the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

  // The names of the entries in the directory, sorted.
  std::vector<std::string> entries() const { return entries_of(path_); }
  static std::vector<std::string> entries_of(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline mode_t permission_bits(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 0777;
}

// A second open file description of path holding an flock: flock locks belong to the
// open file description, so it conflicts with the code under test as another process
// would.
class TForeignLock {
 public:
  TForeignLock(const std::string& path, int operation) : fd_(::open(path.c_str(), O_RDONLY)) {
    if (fd_ < 0 || ::flock(fd_, operation | LOCK_NB) != 0) ADD_FAILURE() << "cannot lock " << path;
  }
  ~TForeignLock() { ::close(fd_); }
  TForeignLock(const TForeignLock&) = delete;
  TForeignLock& operator=(const TForeignLock&) = delete;

 private:
  int fd_;
};

// Whether some process holds a lock on the file at path: an exclusive lock is refused.
inline bool locked_by_another(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool refused = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (fd >= 0) ::close(fd);
  return refused;
}

// Makes nested directories of long names inside base and returns the innermost one's
// path with a trailing '/', exactly length bytes long (more than base's length + 2).
inline std::string make_long_directory(const std::string& base, std::size_t length) {
  std::string prefix = base + "/";
  while (prefix.size() < length) {
    // Names of up to 200 bytes; never leave room for just the '/' of an empty one.
    const std::size_t room = length - prefix.size() - 1;
    std::size_t name_length = std::min<std::size_t>(room, 200);
    if (room - name_length == 1) --name_length;
    prefix += std::string(name_length, 'd');
    if (::mkdir(prefix.c_str(), 0755) != 0) ADD_FAILURE() << "cannot make " << prefix;
    prefix += "/";
  }
  return prefix;
}

// An inotify watch on the file at path (which it follows when renamed) for events.
class TWatch {
 public:
  TWatch(const std::string& path, std::uint32_t events)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), events_(events) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), events) < 0)
      ADD_FAILURE() << "cannot watch " << path;
  }
  ~TWatch() { ::close(fd_); }
  TWatch(const TWatch&) = delete;
  TWatch& operator=(const TWatch&) = delete;
  // Whether any of the events has happened since the watch began (the end of the watch,
  // when the file goes, is none of them).
  bool seen() const {
    alignas(inotify_event) char events[4096];
    for (ssize_t count; (count = ::read(fd_, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        seen_ = seen_ || (event->mask & events_) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return seen_;
  }

 private:
  int fd_;
  std::uint32_t events_;
  mutable bool seen_ = false;
};

// A loop device over a file of its own: a real block device whose content the test
// knows, under a device node of its own at node_path (root only, where the kernel has
// loop devices and the file system allows device nodes). It is detached when the
// object goes, or with the test process's last descriptor of it. An inotify watch on
// the node tells whether anyone has opened it for writing since it was made.
class TLoopDevice {
 public:
  TLoopDevice(const std::string& node_path, const std::string& backing_path,
              const std::string& content)
      : node_path_(node_path), content_(content) {
    if (::geteuid() != 0) {
      why_not_ = "only root may make a loop device";
      return;
    }
    write_file(backing_path, content);
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int backing = ::open(backing_path.c_str(), O_RDWR | O_CLOEXEC);
    if (control < 0 || backing < 0) {
      why_not_ =
          std::string("cannot open /dev/loop-control or the backing file: ") + std::strerror(errno);
    }
    // Another process may take the free device first: then ask again.
    for (int attempt = 0; attempt < 16 && control >= 0 && backing >= 0 && device_ < 0; ++attempt) {
      const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
      ::unlink(node_path.c_str());
      if (number < 0 ||
          ::mknod(node_path.c_str(), S_IFBLK | 0600, ::makedev(LOOP_MAJOR, number)) != 0) {
        why_not_ = std::string("cannot make a loop device node: ") + std::strerror(errno);
        break;
      }
      device_ = ::open(node_path.c_str(), O_RDWR | O_CLOEXEC);
      if (device_ < 0) {
        why_not_ = std::string("cannot open a loop device: ") + std::strerror(errno);
        break;
      }
      if (::ioctl(device_, LOOP_SET_FD, backing) == 0) {
        loop_info64 info{};
        info.lo_flags = LO_FLAGS_AUTOCLEAR;
        (void)::ioctl(device_, LOOP_SET_STATUS64, &info);
        break;
      }
      why_not_ = std::string("cannot bind a loop device: ") + std::strerror(errno);
      ::close(device_);
      device_ = -1;
    }
    if (control >= 0) ::close(control);
    if (backing >= 0) ::close(backing);
    if (device_ < 0) return;
    why_not_.clear();
    watch_ = std::make_unique<TWatch>(node_path, IN_CLOSE_WRITE);
  }
  ~TLoopDevice() {
    if (device_ >= 0) {
      (void)::ioctl(device_, LOOP_CLR_FD, 0);
      ::close(device_);
    }
  }
  TLoopDevice(const TLoopDevice&) = delete;
  TLoopDevice& operator=(const TLoopDevice&) = delete;

  // Empty when the device was made, else why not.
  const std::string& why_not() const { return why_not_; }
  const std::string& node_path() const { return node_path_; }

  // Whether the device still holds the content it was made with, read through itself.
  bool holds_its_content() const {
    std::string read(content_.size(), '\0');
    return ::pread(device_, read.data(), read.size(), 0) == static_cast<ssize_t>(read.size()) &&
           read == content_;
  }
  // Whether anyone has opened the device node for writing (and closed it again).
  bool opened_for_writing() const { return watch_ != nullptr && watch_->seen(); }

 private:
  std::string node_path_;
  std::string content_;
  std::string why_not_;
  int device_ = -1;
  std::unique_ptr<TWatch> watch_;
};

#ifndef LUMORA_TEST_TIME_SCALE
#define LUMORA_TEST_TIME_SCALE 1
#endif
#ifndef LUMORA_TEST_EMULATED
#define LUMORA_TEST_EMULATED 0
#endif
// Whether the tests run under an emulator (qemu-user), whose own memory a limit of the
// address space would take.
inline constexpr bool under_emulator = LUMORA_TEST_EMULATED;

// Seconds within which a call that must not wait for another process ends, also under
// the cross builds' emulators: far beyond what it takes, short of a test's time limit.
inline constexpr unsigned waits_for_nothing_seconds = 10 * LUMORA_TEST_TIME_SCALE;

// What an action ends with: "ok", or the failure's class name, ": " and its message.
inline std::string outcome_of(const std::function<void()>& action) {
  try {
    action();
    return "ok";
  } catch (const Exception& failure) {
    return std::string(failure.class_name()) + ": " + failure.what();
  }
}

// A forked child that runs body while the test goes on, and reports the text that body
// returns. A child still running when the object goes is ended.
class TChild {
 public:
  explicit TChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
      ::close(channel[0]);
      ::close(channel[1]);
      throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
      ::close(channel[0]);
      std::string text;
      try {
        text = body();
      } catch (...) {
        text = "child raised a failure";
      }
      const char* data = text.data();
      std::size_t left = text.size();
      while (left > 0) {
        const ssize_t count = ::write(channel[1], data, left);
        if (count <= 0) break;
        data += count;
        left -= static_cast<std::size_t>(count);
      }
      ::_exit(0);
    }
    ::close(channel[1]);
    report_ = channel[0];
  }
  ~TChild() {
    if (report_ < 0) return;
    ::close(report_);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  pid_t pid() const { return pid_; }
  // Whether the child has begun its report or ended, without waiting.
  bool reported() const {
    pollfd report{report_, POLLIN, 0};
    return report_ < 0 || ::poll(&report, 1, 0) == 1;
  }
  // Waits for the child's end and returns its text; when the child ended in any other
  // way than by reporting, the text says how.
  std::string outcome() {
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = ::read(report_, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(count));
    ::close(report_);
    report_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return text + "[child ended with status " + std::to_string(status) + "]";
    return text;
  }

 private:
  pid_t pid_ = -1;
  int report_ = -1;
};

// Runs body in a forked child and returns the text that body returns. When the child
// ends in any other way the text says how.
inline std::string in_child(const std::function<std::string()>& body) {
  return TChild(body).outcome();
}

// In a child: gives up root for the user nobody, so that permission checks apply.
// Returns false when that fails. A process that is not root is unprivileged already.
inline bool drop_to_nobody() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setresgid(nobody_id, nobody_id, nobody_id) == 0 &&
         ::setresuid(nobody_id, nobody_id, nobody_id) == 0;
}

// In the child of a fork that parent made: ends the child with its parent, should the
// test process die first, so that nothing it started outlives it (a change of user
// clears this, so a child that gives up root calls it again afterwards).
inline void die_with(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);
}

// A signal from another process that it has done what the test waits for: the other
// process, forked after the object was made, gives it; the test waits for it.
class THandshake {
 public:
  THandshake() {
    if (::pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  }
  ~THandshake() {
    for (const int end : ends_)
      if (end >= 0) ::close(end);
  }
  THandshake(const THandshake&) = delete;
  THandshake& operator=(const THandshake&) = delete;

  // In the other process.
  void give() const { (void)!::write(ends_[1], "!", 1); }
  // In the test, once the other process runs: whether it gives the signal within
  // seconds. False at once when every process that could give it has ended.
  bool wait(unsigned seconds) {
    if (ends_[1] >= 0) ::close(ends_[1]);
    ends_[1] = -1;
    pollfd given{ends_[0], POLLIN, 0};
    int ready;
    while ((ready = ::poll(&given, 1, static_cast<int>(seconds * 1000))) < 0 && errno == EINTR) {
    }
    char signal;
    return ready == 1 && ::read(ends_[0], &signal, 1) == 1;
  }

 private:
  int ends_[2] = {-1, -1};
};

// Makes a FIFO at path, opens it at both ends and fills its buffer, so that a writer
// waits: nothing reads it while the process lives. Returns what failed, or nothing.
inline std::string make_full_fifo(const std::string& path) {
  ::unlink(path.c_str());
  if (::mkfifo(path.c_str(), 0666) != 0) return "cannot make the FIFO";
  const int held = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
  const std::string block(4096, 'f');
  while (held >= 0 && ::write(held, block.data(), block.size()) > 0) {
  }
  return held >= 0 && errno == EAGAIN ? "" : "cannot fill the FIFO";
}

// Gives the entry at path (a symbolic link itself, not its target) to owner, and, unless
// mode is 0, that mode. False when it cannot.
inline bool give(const std::string& path, uid_t owner, mode_t mode = 0) {
  return ::lchown(path.c_str(), owner, owner) == 0 &&
         (mode == 0 || ::chmod(path.c_str(), mode) == 0);
}

// Makes a symbolic link at path to target, owned by owner; false when it cannot.
inline bool make_link(const std::string& target, const std::string& path, uid_t owner) {
  return ::symlink(target.c_str(), path.c_str()) == 0 && give(path, owner);
}

// The two kinds of directory whose entries another user (nobody) may change: one that
// everybody may write, and one that belongs to that user.
enum class TOthersDirectory { writable_by_everyone, of_another_user };
inline constexpr TOthersDirectory others_directories[] = {TOthersDirectory::writable_by_everyone,
                                                          TOthersDirectory::of_another_user};
inline const char* describe(TOthersDirectory kind) {
  return kind == TOthersDirectory::writable_by_everyone ? "a directory everybody may write"
                                                        : "a directory of another user";
}

// Makes the directory at path one of that kind. Returns why not, or nothing once it is.
inline std::string hand_over(const std::string& path, TOthersDirectory kind) {
  if (kind == TOthersDirectory::writable_by_everyone)
    return ::chmod(path.c_str(), 0777) == 0 ? "" : "cannot open the directory to everybody";
  if (::geteuid() != 0) return "only root may give a directory to another user";
  if (::chown(path.c_str(), nobody_id, nobody_id) != 0 || ::chmod(path.c_str(), 0755) != 0)
    return "cannot give the directory to nobody";
  return "";
}

// In a child: a mount namespace of its own, its mounts private, so that nothing it
// mounts or unmounts reaches the system's. Returns why not, or nullptr once it is in it.
// System calls only, as the functions below that call it, so that the child of a fork
// may call them before exec.
inline const char* enter_mount_namespace_of_its_own() {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return "no mount namespace of its own";
  return nullptr;
}

// In a child: hides /proc from the process (a mount namespace of its own with an empty
// file system over /proc), as on a system where it is not mounted. Returns why not, or
// nullptr once it is hidden.
inline const char* hide_proc() {
  if (enter_mount_namespace_of_its_own() != nullptr ||
      ::mount("lumora-no-proc", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k") != 0)
    return "cannot hide /proc (no mount namespace of its own)";
  if (::access("/proc/self/fd", F_OK) == 0) return "/proc is still there";
  return nullptr;
}

// In a child: makes the working directory the root of a file system of its own (its
// root the process's user's, 0755), mounted at mount_point in a mount namespace of its
// own and then lazily unmounted, so that it lies in no mount of any namespace and the
// climb from it through ".." ends at that file system's root. Returns why not, or
// nullptr once the process stands there.
inline const char* stand_in_detached_file_system(const char* mount_point) {
  if (const char* why_not = enter_mount_namespace_of_its_own()) return why_not;
  if (::mount("lumora-detached", mount_point, "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
              "size=4k,mode=0755") != 0)
    return "cannot mount a file system of its own";
  if (::chdir(mount_point) != 0 || ::umount2(mount_point, MNT_DETACH) != 0)
    return "cannot detach the working directory's file system";
  return nullptr;
}

// Why a test cannot act as another user than the one that runs the code under test, or
// nothing when it can: root runs the code, and the user nobody is the other user.
inline std::string why_no_other_user() {
  return ::geteuid() == 0 ? "" : "only root may act as another user (nobody)";
}

// In a child that has given up root: a user namespace and a mount namespace of its own,
// in which it is root and may mount, as `unshare -Urm` makes them for an ordinary user.
// Returns why not, or nothing once it is in them. The process stays dumpable, as one
// that an ordinary user starts is, so that /proc shows it as that user's.
inline std::string enter_namespaces_of_its_own() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  ::prctl(PR_SET_DUMPABLE, 1);
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
    return std::string("no user and mount namespace of its own: ") + std::strerror(errno);
  const auto put = [](const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    return written;
  };
  if (!put("/proc/self/setgroups", "deny") ||
      !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return "cannot map the user into its namespace";
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return "cannot make its mounts private";
  return "";
}

// Why the other user (nobody) cannot make a user and mount namespace of its own, or
// nothing when it can.
inline std::string why_no_namespaces_for_another_user() {
  if (const std::string why_not = why_no_other_user(); !why_not.empty()) return why_not;
  return in_child([] {
    return drop_to_nobody() ? enter_namespaces_of_its_own() : std::string("cannot become nobody");
  });
}

// A process of the user nobody, the other user of a directory that the code under test
// uses: it runs setup, which returns what failed (empty when nothing did), then
// keep_doing, if any, and then waits, keeping whatever it has opened, until the object
// goes, which ends it. Root only (see why_no_other_user).
class TOtherUser {
 public:
  explicit TOtherUser(const std::function<std::string()>& setup,
                      const std::function<void()>& keep_doing = {}) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::close(report[0]);
      // Nothing of the test's output is held open by this process.
      const int null_fd = ::open("/dev/null", O_RDWR);
      for (int stream = 0; stream <= 2; ++stream) ::dup2(null_fd, stream);
      std::string failure = ::geteuid() == 0 && drop_to_nobody() ? "" : "cannot become nobody";
      die_with(parent);
      if (failure.empty()) {
        try {
          failure = setup();
        } catch (...) {
          failure = "setup raised a failure";
        }
      }
      failure += '\n';
      if (::write(report[1], failure.data(), failure.size()) < 0) ::_exit(1);
      ::close(report[1]);
      if (keep_doing) keep_doing();
      for (;;) ::pause();
    }
    ::close(report[1]);
    char buffer[256];
    for (ssize_t count; (count = ::read(report[0], buffer, sizeof buffer)) > 0;)
      failure_.append(buffer, static_cast<std::size_t>(count));
    ::close(report[0]);
    if (failure_.ends_with('\n'))
      failure_.pop_back();
    else
      failure_ += "[the other user's process ended]";
  }
  ~TOtherUser() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  TOtherUser(const TOtherUser&) = delete;
  TOtherUser& operator=(const TOtherUser&) = delete;

  // What failed in setup; empty when nothing did.
  const std::string& failure() const { return failure_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string failure_;
};

// Exchanges the entries at path and decoy over and over, for ever, as an attacker racing
// a check of path against its open would. Where decoy is a symbolic link to link_target,
// a new link takes decoy's place whenever a save has replaced the link by a file.
[[noreturn]] inline void exchange_for_ever(const std::string& path, const std::string& decoy,
                                           const std::string& link_target = "") {
  const std::string fresh = decoy + ".new";
  const auto is_link = [](const std::string& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
  };
  for (unsigned exchange = 0;; ++exchange) {
    ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, decoy.c_str(), RENAME_EXCHANGE);
    if (!link_target.empty() && exchange % 64 == 0 && !is_link(path) && !is_link(decoy)) {
      ::unlink(fresh.c_str());
      if (::symlink(link_target.c_str(), fresh.c_str()) == 0)
        ::rename(fresh.c_str(), decoy.c_str());
    }
  }
}

// A pseudo-terminal pair: the master side, kept by the test, and the terminal's path.
class TPseudoTerminal {
 public:
  TPseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      throw std::runtime_error("cannot open a pseudo-terminal");
    char name[64];
    if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname_r failed");
    terminal_path_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~TPseudoTerminal() { ::close(master_); }
  TPseudoTerminal(const TPseudoTerminal&) = delete;
  TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

  const std::string& terminal_path() const { return terminal_path_; }
  // The master side, which reads what is written to the terminal (without waiting).
  int master() const { return master_; }
  // Types text on the terminal, as its user would.
  bool type(const std::string& text) const {
    return ::write(master_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // What has been written to the terminal and not yet taken.
  std::string received() const {
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = ::read(master_, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(count));
    return text;
  }

 private:
  int master_;
  std::string terminal_path_;
};

}  // namespace test_support
