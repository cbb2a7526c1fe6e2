// 64-bit file offsets on the 32-bit targets too, so that stat and open work on any file.
#define _FILE_OFFSET_BITS 64

#include "platform/directory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {

// Whether the directory with this status can be changed by nobody but the process's
// effective user and root.
bool only_user_or_root_may_change(const struct stat& status) {
  const bool owner_trusted = status.st_uid == ::geteuid() || status.st_uid == 0;
  return owner_trusted && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether an open through name can meet no other file than the one found: nobody else
// can change the entries of a trusted directory, and an entry that is no symbolic link
// leads to no other directory.
bool name_is_stable(const TDirectory& directory, const std::string& name) {
  struct stat status {};
  return directory.trusted() &&
         ::fstatat(directory.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         !S_ISLNK(status.st_mode);
}

// Opens anew, with flags, the file that fd is open on (an O_PATH handle included):
// through /proc/self/fd, so that it is that very file, whatever its name leads to now.
// -1 with errno as open sets it; ENOENT where /proc is not mounted.
int reopen(int fd, int flags) { return ::open(proc_path(fd).c_str(), flags); }

}  // namespace

void TFileDescriptor::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int TFileDescriptor::release() { return std::exchange(fd_, -1); }

TPathParts split_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

int open_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::string proc_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

TDirectory::TDirectory(const std::string& path) : fd_(open_directory(path)) {
  struct stat status {};
  trusted_ =
      fd_.valid() && ::fstat(fd_.get(), &status) == 0 && only_user_or_root_may_change(status);
}

TDirectory TDirectory::holding(const std::string& path) {
  return TDirectory(split_path(path).directory);
}

std::string entry_name(const std::string& path) {
  std::string name = split_path(path).name;
  return name.empty() ? "." : name;
}

int find_entry(const TDirectory& directory, const std::string& name, struct stat& status) {
  const int flags = O_PATH | O_CLOEXEC | (directory.trusted() ? 0 : O_NOFOLLOW);
  TFileDescriptor found(::openat(directory.fd(), name.c_str(), flags));
  if (!found.valid() || ::fstat(found.get(), &status) != 0) return -1;
  return found.release();
}

int open_found(const TDirectory& directory, const std::string& name, int found, int access) {
  const int flags = access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = reopen(found, flags);
  if (fd >= 0 || errno != ENOENT) return fd;

  // No /proc: through the name again.
  if (access != O_RDONLY && !name_is_stable(directory, name)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  struct stat wanted {};
  if (::fstat(found, &wanted) != 0) return -1;
  // A writing open meets no symbolic link; a reading one follows it where find_entry did.
  const bool follow = directory.trusted() && access == O_RDONLY;
  TFileDescriptor file(::openat(directory.fd(), name.c_str(), flags | (follow ? 0 : O_NOFOLLOW)));
  struct stat opened {};
  if (!file.valid() || ::fstat(file.get(), &opened) != 0) return -1;
  if (opened.st_dev != wanted.st_dev || opened.st_ino != wanted.st_ino) {
    // Another file has taken the name since it was found.
    errno = ESTALE;
    return -1;
  }
  return file.release();
}

}  // namespace platform
