#include "platform/directory.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The most symbolic links that one walk follows, as the kernel's own limit.
constexpr int max_links = 40;
// The most directories above the working directory that are judged; a deeper one is
// taken as reached by an unsafe way.
constexpr int max_levels_above = 1 << 16;

bool owner_trusted(const struct stat& status) {
  return status.st_uid == ::geteuid() || status.st_uid == 0;
}

// Whether a step out of directory can never be taken over by another user, whoever owns
// the entry (the first half of the rule of a safe step: see directory.hpp).
bool only_user_or_root_may_change(const struct stat& directory) {
  return owner_trusted(directory) && (directory.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The rule of a safe step (see directory.hpp).
bool step_is_safe(const struct stat& directory, const struct stat& entry) {
  if (only_user_or_root_may_change(directory)) return true;
  return owner_trusted(directory) && (directory.st_mode & S_ISVTX) != 0 && owner_trusted(entry);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An O_PATH handle of what path names relative to directory_fd, and its status; invalid
// (errno as openat or fstat sets it) when it cannot be had.
TFileDescriptor handle_of(int directory_fd, const char* path, int flags, struct stat& status) {
  TFileDescriptor handle(::openat(directory_fd, path, O_PATH | O_CLOEXEC | flags));
  if (handle.valid() && ::fstat(handle.get(), &status) != 0) handle.reset();
  return handle;
}

// The components of path in the order walked: empty ones and "." left out.
std::vector<std::string> components_of(std::string_view path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") components.emplace_back(component);
    start = end + 1;
  }
  return components;
}

// The ID of the mount on which the file held by fd lies; 0 when it cannot be told.
// Where /proc is mounted it is read from the descriptor's entry in /proc/self/fdinfo,
// since an emulator may pass statx's mask on without its mount ID; else from statx.
std::uint64_t mount_id(int fd, bool proc_mounted) {
  if (proc_mounted) {
    const std::string path = "/proc/self/fdinfo/" + std::to_string(fd);
    const TFileDescriptor info(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char text[512];
    const ssize_t length = info.valid() ? ::read(info.get(), text, sizeof text - 1) : -1;
    text[length > 0 ? length : 0] = '\0';
    const char* field = std::strstr(text, "\nmnt_id:");
    if (field != nullptr) return std::strtoull(field + 8, nullptr, 10);
  }
  struct statx status {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0 ||
      (status.stx_mask & STATX_MNT_ID) == 0)
    return 0;
  return status.stx_mnt_id;
}

// The process's own root directory: /proc/self/root where /proc is mounted (an
// emulator's library prefix remaps "/" by name, not it), else "/" by name.
TFileDescriptor root_directory(bool proc_mounted, struct stat& status) {
  if (proc_mounted) {
    TFileDescriptor root = handle_of(AT_FDCWD, "/proc/self/root", O_DIRECTORY, status);
    if (root.valid()) return root;
  }
  return handle_of(AT_FDCWD, "/", O_DIRECTORY, status);
}

// Whether the directory handle is the process's own /proc/self/fd or
// /proc/thread-self/fd, of that status. The walk holds it open, so that a look-up of
// either finds that very directory and its inode again.
bool own_descriptor_directory(const struct stat& status) {
  for (const char* path : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat own {};
    if (::stat(path, &own) == 0 && same_file(own, status)) return true;
  }
  return false;
}

// The text of the symbolic link held by handle; false when it cannot be read whole.
bool link_text(int handle, std::string& text) {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlinkat(handle, "", buffer, sizeof buffer);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return false;
  text.assign(buffer, static_cast<std::size_t>(length));
  return true;
}

}  // namespace

// A walk through directories: where it stands, and whether every step so far was safe.
class TWalk {
 public:
  // How the walk treats the components of its path.
  enum class TGoal {
    directory,  // every component is a directory; links are followed on any way
    entry,      // the last component is the entry sought, of any kind
  };

  // root_fd: the process's root directory (see root_directory), of root_status.
  TWalk(TGoal goal, TLinks links, bool proc_mounted, int root_fd, const struct stat& root_status)
      : goal_(goal),
        links_(links),
        proc_mounted_(proc_mounted),
        root_fd_(root_fd),
        root_status_(root_status) {}

  // Starts at the root directory, whose way is safe.
  bool start_at_root() {
    stand_in(handle_of(root_fd_, ".", O_DIRECTORY, status_));
    way_safe_ = true;
    return directory_fd_ >= 0;
  }

  // Starts at the working directory, whose way is that of the directories above it.
  bool start_at_working_directory() {
    stand_in(handle_of(AT_FDCWD, ".", O_DIRECTORY, status_));
    way_safe_ = directory_fd_ >= 0 && way_above_is_safe();
    return directory_fd_ >= 0;
  }

  // Starts in an open directory, which must outlive the walk.
  void start_in(int directory_fd, const struct stat& status, bool way_safe) {
    directory_.reset();
    directory_fd_ = directory_fd;
    status_ = status;
    way_safe_ = way_safe;
  }

  // Walks path from where the walk stands. For TGoal::directory the walk then stands in
  // the directory reached; for TGoal::entry, found receives the entry (the directory
  // reached itself when path names no entry below it, as "" or "..").
  bool walk(std::string_view path, TFoundFile& found) {
    std::vector<std::string> pending = components_of(path);
    std::reverse(pending.begin(), pending.end());  // the next component last
    int links = 0;
    bool in_link_text = false;
    while (!pending.empty()) {
      const std::string component = std::move(pending.back());
      pending.pop_back();
      const bool last = pending.empty();
      if (component == "..") {
        if (!step_up()) return unreachable(found);
        continue;
      }
      struct stat status {};
      TFileDescriptor entry = handle_of(directory_fd_, component.c_str(), O_NOFOLLOW, status);
      if (!entry.valid()) {
        // Only a missing name itself is absent; a broken way beyond it is not.
        if (errno == ENOENT && last && !in_link_text) found.outcome_ = TFoundFile::TOutcome::absent;
        return false;
      }
      const bool step_safe = step_is_safe(status_, status);
      const bool way_safe = way_safe_ && step_safe;
      if (S_ISLNK(status.st_mode)) {
        const bool follow =
            links_ == TLinks::follow_on_safe_way && (way_safe || goal_ == TGoal::directory);
        if (!follow) {
          if (last && goal_ == TGoal::entry)
            return found_entry(found, component, std::move(entry), status, way_safe, step_safe);
          return unreachable(found);
        }
        if (++links > max_links) return unreachable(found);
        if (!(way_safe && proc_mounted_ && own_descriptor_directory(status_))) {
          std::string text;
          if (!link_text(entry.get(), text)) return unreachable(found);
          if (text.front() == '/' && !start_at_root()) return unreachable(found);
          way_safe_ = way_safe;  // the link is on the way to whatever its text leads to
          std::vector<std::string> target = components_of(text);
          pending.insert(pending.end(), target.rbegin(), target.rend());
          in_link_text = true;
          continue;
        }
        // One of the process's own descriptors: what it is, as the kernel finds it.
        entry = handle_of(directory_fd_, component.c_str(), 0, status);
        if (!entry.valid()) return unreachable(found);
      }
      if (last && goal_ == TGoal::entry)
        return found_entry(found, component, std::move(entry), status, way_safe, step_safe);
      if (!S_ISDIR(status.st_mode)) return unreachable(found);
      stand_in(std::move(entry));
      status_ = status;
      way_safe_ = way_safe;
    }
    if (goal_ == TGoal::directory) return true;
    // The path ends in the directory reached: the entry is that directory itself.
    struct stat status {};
    TFileDescriptor itself = handle_of(directory_fd_, ".", O_DIRECTORY, status);
    if (!itself.valid()) return unreachable(found);
    return found_entry(found, ".", std::move(itself), status, way_safe_, true);
  }

  int directory_fd() const { return directory_fd_; }
  // The directory where the walk stands, for the caller to keep.
  TFileDescriptor take_directory() {
    if (!directory_.valid()) return TFileDescriptor(::fcntl(directory_fd_, F_DUPFD_CLOEXEC, 0));
    directory_fd_ = -1;
    return std::move(directory_);
  }
  const struct stat& status() const { return status_; }
  bool way_safe() const { return way_safe_; }

 private:
  // Steps to the parent of the directory where the walk stands: the directory that the
  // way came through to it (or, from where a walk starts, one whose way was judged with
  // it), since only whoever may change that parent could have moved it elsewhere. So the
  // way stays as safe as it was.
  bool step_up() {
    struct stat parent_status {};
    TFileDescriptor parent = handle_of(directory_fd_, "..", O_DIRECTORY, parent_status);
    if (!parent.valid()) return false;
    stand_in(std::move(parent));
    status_ = parent_status;
    return true;
  }

  // Whether the way of the directory where the walk stands, judged by its climb through
  // "..", is safe (see the working directory's way in directory.hpp).
  bool way_above_is_safe() const {
    int current_fd = directory_fd_;
    struct stat status = status_;
    TFileDescriptor current;
    for (int level = 0; level < max_levels_above; ++level) {
      struct stat parent_status {};
      TFileDescriptor parent = handle_of(current_fd, "..", O_DIRECTORY, parent_status);
      if (!parent.valid()) return false;
      // ".." of the top of a mount tree is that directory itself, on the same mount (on
      // another, it is the directory that a mount of it lies in). Where either mount
      // cannot be told, neither can the top.
      if (same_file(parent_status, status)) {
        const std::uint64_t mount = mount_id(current_fd, proc_mounted_);
        const std::uint64_t parent_mount = mount_id(parent.get(), proc_mounted_);
        if (mount == 0 || parent_mount == 0) return false;
        if (mount == parent_mount)
          return same_file(status, root_status_) && mount == mount_id(root_fd_, proc_mounted_);
      }
      if (!step_is_safe(parent_status, status)) return false;
      status = parent_status;
      current = std::move(parent);
      current_fd = current.get();
    }
    return false;
  }

  bool found_entry(TFoundFile& found, const std::string& name, TFileDescriptor entry,
                   const struct stat& status, bool way_safe, bool step_safe) {
    found.outcome_ = TFoundFile::TOutcome::found;
    found.parent_ = take_directory();
    found.name_ = name;
    found.entry_ = std::move(entry);
    found.status_ = status;
    found.way_safe_ = way_safe;
    found.name_stable_ = step_safe;
    found.proc_mounted_ = proc_mounted_;
    return true;
  }

  static bool unreachable(TFoundFile& found) {
    found.outcome_ = TFoundFile::TOutcome::unreachable;
    return false;
  }

  TGoal goal_;
  TLinks links_;
  bool proc_mounted_;
  int root_fd_;
  const struct stat root_status_;
  // Makes the walk stand in the directory held by directory.
  void stand_in(TFileDescriptor directory) {
    directory_ = std::move(directory);
    directory_fd_ = directory_.get();
  }

  int directory_fd_ = -1;      // O_PATH: where the walk stands
  TFileDescriptor directory_;  // the same, unless the walk stands where it started in
  struct stat status_ {};
  bool way_safe_ = false;
};

void TFileDescriptor::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int TFileDescriptor::release() { return std::exchange(fd_, -1); }

std::string proc_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool TFoundFile::permits(int mode) const {
  return found() && ::faccessat(entry_.get(), "", mode, AT_EACCESS | AT_EMPTY_PATH) == 0;
}

TFileDescriptor TFoundFile::open(int access) const {
  if (!found()) return TFileDescriptor();
  const int flags = access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (proc_mounted_) return TFileDescriptor(::open(proc_path(entry_.get()).c_str(), flags));
  if (access != O_RDONLY && !name_stable_) return TFileDescriptor();
  TFileDescriptor file(::openat(parent_.get(), name_.c_str(), flags | O_NOFOLLOW));
  struct stat opened {};
  if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !same_file(opened, status_))
    return TFileDescriptor();  // another file has taken the name since it was found
  return file;
}

namespace {

struct TPathParts {
  std::string directory;  // "." when the path has no '/', "/" for a name in the root
  std::string name;       // after the last '/'; empty when the path ends with '/'
};
TPathParts split_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string as_prefix(const std::string& path) {
  return path.empty() || path.ends_with('/') ? path : path + "/";
}

}  // namespace

TDirectory::TDirectory(const std::string& path) : TDirectory(path, as_prefix(path)) {}

TDirectory TDirectory::holding(const std::string& prefix) {
  return TDirectory(split_path(prefix).directory, prefix);
}

TDirectory::TDirectory(const std::string& path, std::string prefix)
    : proc_mounted_(::access("/proc/self/fd", F_OK) == 0),
      prefix_(std::move(prefix)),
      prefix_name_(split_path(prefix_).name) {
  root_ = root_directory(proc_mounted_, root_status_);
  TWalk walk(TWalk::TGoal::directory, TLinks::follow_on_safe_way, proc_mounted_, root_.get(),
             root_status_);
  const bool started =
      path.starts_with('/') ? walk.start_at_root() : walk.start_at_working_directory();
  TFoundFile unused;
  if (!started || path.empty() || !walk.walk(path, unused)) return;
  // For reading where the process may, so that the directory can be synced; else (a
  // directory that may be written and searched but not read) the bare handle.
  fd_.reset(::openat(walk.directory_fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_.valid()) fd_ = walk.take_directory();
  status_ = walk.status();
  trusted_ = walk.way_safe() && only_user_or_root_may_change(status_);
}

TFileName TDirectory::file(const std::string& name) const& {
  return TFileName(*this, prefix_name_ + name, prefix_ + name);
}

TFoundFile TDirectory::find(std::string_view name, TLinks links) const {
  TFoundFile found;
  TWalk walk(TWalk::TGoal::entry, links, proc_mounted_, root_.get(), root_status_);
  if (!valid()) return found;
  walk.start_in(fd_.get(), status_, trusted_);
  walk.walk(name, found);
  return found;
}

}  // namespace platform
