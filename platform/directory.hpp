#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/large_files.hpp"

// Directories opened once, and the files in them reached through the open directory by
// their names, so that nothing renamed or swapped on the directory's path meanwhile
// changes which directory they are in.
//
// Every path is walked here, one component at a time, and every symbolic link met is
// walked by its own text in the same way: the kernel never follows a link on the
// process's behalf. An absolute path, and a link's text that is one, starts at the
// process's own root directory (/proc/self/root where /proc is mounted, which an
// emulator's library prefix does not remap; else "/" by name); a relative path starts
// where the walk stands.
//
// A step out of a directory into one of its entries is safe when nobody but the
// process's effective user and root can change what the entry's name there leads to:
// the directory belongs to one of them and neither its group nor others may write it (a
// POSIX access ACL that lets anyone else write shows as the group's write bit, its
// mask), or such a user's directory is sticky (like /tmp) and the entry belongs to one
// of them too. A way is safe when every step of it is. What lies beyond an unsafe step
// belongs to whoever controls that directory, and is never followed with the process's
// rights: no further link is followed, and a file's kind is checked before the file is
// opened.
//
// The working directory's way is that of the directories above it: it is safe when its
// climb through ".." ends at the process's root directory (the same directory on the
// same mount: device, inode and mount ID) and every step down that the climb passes is
// safe. A climb that ends elsewhere (inside another mount namespace, in a detached file
// system, outside the process's root), that cannot be searched, or whose mount cannot be
// told where ".." leads to the same directory makes it unsafe.
//
// A link among the process's own descriptors (/proc/self/fd/N, /proc/thread-self/fd/N),
// reached by a safe way, has a text that need be no path ("pipe:[N]"): the walk takes
// what the descriptor is, as the kernel would, in its place. Another process's
// descriptors are walked by their texts like any link.

namespace platform {

// An open file descriptor, closed when it goes out of scope (which releases its flock).
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd = -1) noexcept : fd_(fd) {}
  ~TFileDescriptor() { reset(); }
  TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(other.release()) {}
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes the descriptor held and holds fd instead.
  void reset(int fd = -1);
  // Hands the descriptor over to the caller, who closes it.
  int release();

 private:
  int fd_;
};

// The path under which /proc shows the file open as fd ("/proc/self/fd/<fd>").
std::string proc_path(int fd);

// How a look-up treats a symbolic link that it meets.
enum class TLinks {
  // Followed, by walking its text, while every step of the way to it is safe; beyond an
  // unsafe step a link is found as itself (S_ISLNK) and goes no further.
  follow_on_safe_way,
  // Never followed: a link is found as itself.
  never,
};

// What a name leads to, found without opening it: the walk holds the entry by an O_PATH
// handle (no device is opened, no FIFO waited for), so that its kind can be checked
// before anything opens it, and then that very file is opened.
class TFoundFile {
 public:
  // Whether the name led to an entry (a link not followed counts as itself).
  bool found() const { return outcome_ == TOutcome::found; }
  // Whether there is no entry at the name itself; false when a way beyond it breaks (a
  // link that leads nowhere, a component that is no directory or cannot be searched, a
  // chain of more than 40 links).
  bool absent() const { return outcome_ == TOutcome::absent; }
  // What fstat says of the entry found (a link found as itself: S_ISLNK).
  const struct stat& status() const { return status_; }
  // Whether every step of the way to the entry is safe, the step into it included.
  bool way_safe() const { return way_safe_; }
  // Whether the process may access the entry for mode (R_OK, W_OK), as open would judge.
  bool permits(int mode) const;
  // Opens anew for access (O_RDONLY or O_WRONLY) the entry found, and no other, with
  // O_NONBLOCK (no wait for a FIFO's other end), O_NOCTTY and O_CLOEXEC: through /proc,
  // which opens that very file. Without /proc it is opened through its name in the
  // directory that holds it, which the walk keeps open, as the entry itself (O_NOFOLLOW),
  // and kept only if it is still the file found: whatever else has taken the name
  // meanwhile (a FIFO, opened without waiting, a regular file or a directory) is closed
  // unread. A writing open is refused there unless nobody else can change what the name
  // leads to meanwhile (the last step of the way is safe). Invalid when the file cannot
  // be opened.
  TFileDescriptor open(int access) const;

 private:
  friend class TWalk;
  enum class TOutcome { found, absent, unreachable };

  TOutcome outcome_ = TOutcome::unreachable;
  TFileDescriptor parent_;  // the directory that holds the entry
  std::string name_;        // the entry's name in it
  TFileDescriptor entry_;   // O_PATH, the entry itself
  struct stat status_ {};
  bool way_safe_ = false;
  bool name_stable_ = false;  // the last step alone is safe
  bool proc_mounted_ = false;
};

class TFileName;

// A directory, reached by walking its path (see the top of this file) and opened once,
// and whether the process may trust what its entries lead to. It is neither copied nor
// moved: the names made by file() refer to it.
class TDirectory {
 public:
  // The directory at path; the names given to file() are its entries.
  explicit TDirectory(const std::string& path);
  TDirectory(const TDirectory&) = delete;
  TDirectory& operator=(const TDirectory&) = delete;

  // The directory that holds prefix + any name: all of prefix before its last '/' ("."
  // when there is none, "/" for a name in the root directory). file(name) is then the
  // file prefix + name.
  static TDirectory holding(const std::string& prefix);

  // A directory that cannot be reached and opened gives an invalid handle, in which no
  // entry exists and nothing can be opened.
  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }

  // Whether nobody but the process's effective user and root may add, remove or rename
  // the directory's entries: the way to it is safe, and so would be a step out of it
  // into any entry, whoever owns the entry (being sticky is not enough: others may add
  // names). False for an invalid handle.
  bool trusted() const { return trusted_; }

  // Whether /proc is mounted, decided once, when the directory is opened.
  bool proc_mounted() const { return proc_mounted_; }

  // What is put in front of the names given to file().
  const std::string& prefix() const { return prefix_; }

  // The file prefix + name (see holding), name being no path. Not of a temporary
  // directory, which would end before the name.
  TFileName file(const std::string& name) const&;
  TFileName file(const std::string& name) const&& = delete;

  // Walks name, an entry's name in the directory, with links treated as given. In a
  // directory that is not trusted every step is unsafe.
  TFoundFile find(std::string_view name, TLinks links) const;

 private:
  TDirectory(const std::string& path, std::string prefix);

  TFileDescriptor root_;  // O_PATH: the process's root directory, where absolute paths start
  struct stat root_status_ {};
  TFileDescriptor fd_;
  struct stat status_ {};
  bool trusted_ = false;
  bool proc_mounted_ = false;
  std::string prefix_;       // put in front of every name given to file()
  std::string prefix_name_;  // prefix_ after its last '/': the start of every entry's name
};

// A file named by a path, and the open directory that holds it with its name there:
// made together by TDirectory::file, so that they cannot disagree. The directory must
// outlive it (it cannot be moved away from under it).
class TFileName {
 public:
  const TDirectory& directory() const { return *directory_; }
  // The entry's name in the directory; empty for the directory itself.
  const std::string& name() const { return name_; }
  // The path as built from the directory's prefix, for messages.
  const std::string& path() const { return path_; }
  // The directory's find for the name.
  TFoundFile find(TLinks links) const { return directory_->find(name_, links); }

 private:
  friend class TDirectory;
  TFileName(const TDirectory& directory, std::string name, std::string path)
      : directory_(&directory), name_(std::move(name)), path_(std::move(path)) {}

  const TDirectory* directory_;
  std::string name_;
  std::string path_;
};

}  // namespace platform
