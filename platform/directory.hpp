#pragma once

#include <sys/stat.h>

#include <string>

// Directories opened once, and the files in them reached through the open directory by
// their names, so that nothing renamed or swapped on the directory's path meanwhile
// changes which directory they are in. In a directory that another user may change,
// what that user plants there is never followed with the process's rights: no symbolic
// link is followed, and a file's kind is checked before the file is opened.

namespace platform {

// An open file descriptor, closed when it goes out of scope (which releases its flock).
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd = -1) : fd_(fd) {}
  ~TFileDescriptor() { reset(); }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes the descriptor held and holds fd instead.
  void reset(int fd = -1);
  // Hands the descriptor over to the caller, who closes it.
  int release();

 private:
  int fd_;
};

// A path split at its last '/': the directory ("." when there is no '/', "/" for a name
// in the root directory) and the name within it (empty when the path ends with '/').
struct TPathParts {
  std::string directory;
  std::string name;
};
TPathParts split_path(const std::string& path);

// Opens a directory for the *at calls: for reading where the process may, so that it
// can be synced, else (a directory that may be written and searched but not read) as a
// bare handle. -1 when it cannot be opened.
int open_directory(const std::string& directory);

// The path under which /proc shows the file open as fd ("/proc/self/fd/<fd>").
std::string proc_path(int fd);

// A directory, opened once, and whether the process may trust what its entries lead to.
class TDirectory {
 public:
  // Opens the directory at path (see open_directory). A directory that cannot be opened
  // gives an invalid handle, in which no entry exists and nothing can be opened.
  explicit TDirectory(const std::string& path);

  // The directory that holds path: all of path before its last '/' (see split_path).
  static TDirectory holding(const std::string& path);

  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }

  // Whether nobody but the process's effective user and root may add, remove or rename
  // the directory's entries: it belongs to one of them, and neither its group nor others
  // may write it (a POSIX access ACL that lets anyone else write shows as the group's
  // write bit, its mask). False for an invalid handle.
  bool trusted() const { return trusted_; }

 private:
  TFileDescriptor fd_;
  bool trusted_ = false;
};

// The name of path's entry in the directory that holds it: its last component, or "."
// (the directory itself) when path ends with '/'.
std::string entry_name(const std::string& path);

// Finds name in the directory without opening the file (O_PATH: no device is opened and
// no FIFO waited for), so that its kind can be checked first: in a trusted directory
// through any symbolic links, as an open would follow them; elsewhere the entry itself,
// so that a symbolic link is found as a link (S_ISLNK). status receives what fstat says
// of the file found. -1 with errno as openat sets it.
int find_entry(const TDirectory& directory, const std::string& name, struct stat& status);

// Opens anew for access (O_RDONLY or O_WRONLY) the file that found (find_entry's handle
// of name) is open on, and no other, with O_NONBLOCK (no wait for a FIFO's other end),
// O_NOCTTY and O_CLOEXEC: through /proc, which opens that very file. Without /proc the
// file is opened through name again (following no symbolic link where find_entry
// follows none) and kept only if it is still the file found; a writing open then goes
// through the name only where nobody else can make the name lead elsewhere (an entry of
// a trusted directory that is no symbolic link), and fails with EOPNOTSUPP anywhere
// else, so that nothing is ever opened for writing that was not checked first. -1 with
// errno when the file cannot be opened.
int open_found(const TDirectory& directory, const std::string& name, int found, int access);

}  // namespace platform
