#include "platform/file_replacement.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace platform {
namespace {

// The longest name that its temporary names hold whole: "." + name + ".15.tmp" in 255
// bytes.
constexpr std::size_t longest_whole_name = 255 - 8;
// How much of a longer name its temporary names keep before the hash.
constexpr std::size_t kept_part_of_long_name = 220;

// 64-bit FNV-1a hash of the bytes of text (Fowler, Noll and Vo).
std::uint64_t fnv1a_64(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char byte : text) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3;
  }
  return hash;
}

// Whether name in the directory still leads to the file with that device and inode
// (a symbolic link is not followed).
bool names_file(int directory_fd, const std::string& name, dev_t device, ino_t inode) {
  struct stat status {};
  return ::fstatat(directory_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         status.st_dev == device && status.st_ino == inode;
}

// Whether a failed O_TMPFILE open means that the kernel or the file system has no
// files without a name (rather than that the directory refuses new files).
bool unnamed_files_unsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The mode a replacement is created with: its owner's alone until it is complete.
constexpr mode_t private_mode = 0600;

}  // namespace

bool sync_directory(int directory_fd) {
  if (::fsync(directory_fd) == 0) return true;
  // EBADF: a bare handle; EINVAL: a file system that does not sync directories.
  return errno == EBADF || errno == EINVAL;
}

std::string temporary_name(std::string_view name, int slot) {
  std::string stem(name);
  if (name.size() > longest_whole_name) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a_64(name)));
    stem = std::string(name.substr(0, kept_part_of_long_name)) + "~" + hash;
  }
  return "." + stem + "." + std::to_string(slot) + ".tmp";
}

void remove_stale_temporaries(const TDirectory& directory, std::string_view name) {
  for (int slot = 0; slot < temporary_slots; ++slot) {
    const std::string temporary = temporary_name(name, slot);
    const TFoundFile found = directory.find(temporary, TLinks::never);
    if (!found.found() || !S_ISREG(found.status().st_mode)) continue;
    // Any open serves for the lock: for writing where the file may not be read.
    const TFileDescriptor file = found.open(found.permits(R_OK) ? O_RDONLY : O_WRONLY);
    // A refused lock: a save in progress. The lock taken is held until the file is
    // removed, so that no save can lock it meanwhile and take it for its own.
    if (!file.valid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (names_file(directory.fd(), temporary, found.status().st_dev, found.status().st_ino))
      ::unlinkat(directory.fd(), temporary.c_str(), 0);
  }
}

TReplacementFile::TReplacementFile(const TDirectory& directory, std::string name)
    : directory_fd_(directory.fd()),
      proc_mounted_(directory.proc_mounted()),
      name_(std::move(name)) {}

TReplacementFile::~TReplacementFile() { remove_temporary_name(); }

bool TReplacementFile::create(TReplacementMethod method) {
  // Without /proc an unnamed file could not be linked to a name.
  if (method == TReplacementMethod::unnamed_until_complete && proc_mounted_) {
    if (create_unnamed()) return true;
    if (!unnamed_files_unsupported(errno)) return false;
  }
  return create_named();
}

bool TReplacementFile::create_unnamed() {
  file_.reset(::openat(directory_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, private_mode));
  struct stat status {};
  if (!file_.valid() || ::fstat(file_.get(), &status) != 0) return false;
  // Nobody else knows the file, so the lock is not refused (a file system without locks
  // leaves the file unlocked; it is still complete before it takes the name).
  (void)::flock(file_.get(), LOCK_EX | LOCK_NB);
  device_ = status.st_dev;
  inode_ = status.st_ino;
  return true;
}

bool TReplacementFile::create_named() {
  for (int slot = 0; slot < temporary_slots; ++slot) {
    std::string temporary = temporary_name(name_, slot);
    TFileDescriptor file(::openat(directory_fd_, temporary.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, private_mode));
    if (!file.valid()) {
      if (errno == EEXIST) continue;
      return false;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
      ::unlinkat(directory_fd_, temporary.c_str(), 0);
      return false;
    }
    // Refused: another save's clean-up took the new file for a stale one; it removes it.
    // (A file system without locks leaves the file unlocked, as the clean-up then is.)
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
    // Gone all the same: a clean-up locked and removed it before the lock above.
    if (!names_file(directory_fd_, temporary, status.st_dev, status.st_ino)) continue;
    file_.reset(file.release());
    temporary_ = std::move(temporary);
    device_ = status.st_dev;
    inode_ = status.st_ino;
    return true;
  }
  errno = EEXIST;
  return false;
}

bool TReplacementFile::link_unnamed() {
  const std::string source = proc_path(file_.get());
  for (int slot = 0; slot < temporary_slots; ++slot) {
    std::string temporary = temporary_name(name_, slot);
    if (::linkat(AT_FDCWD, source.c_str(), directory_fd_, temporary.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      temporary_ = std::move(temporary);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool TReplacementFile::put_in_place() {
  if (temporary_.empty() && !link_unnamed()) return false;
  if (::renameat(directory_fd_, temporary_.c_str(), directory_fd_, name_.c_str()) != 0) {
    remove_temporary_name();
    return false;
  }
  temporary_.clear();
  return true;
}

void TReplacementFile::remove_temporary_name() {
  if (!temporary_.empty() && names_file(directory_fd_, temporary_, device_, inode_))
    ::unlinkat(directory_fd_, temporary_.c_str(), 0);
  temporary_.clear();
}

}  // namespace platform
