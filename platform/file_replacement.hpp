#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/directory.hpp"
#include "platform/large_files.hpp"

// Replacing a file whole: the new content goes to a file of its own in the same
// directory, and only once it is complete and on disk is it renamed over the file's
// name, so that the name leads at every instant to the earlier file (or to nothing,
// when there was none) or to the complete new one. All work is relative to the open
// directory, so that only the file's own name, not its whole path, meets the system's
// limits.

namespace platform {

// Syncs the directory's entries to disk, so that a rename in it survives a power cut.
// True also where the directory or its file system cannot be synced at all (a bare
// handle); false when the sync fails.
bool sync_directory(int directory_fd);

// The number of temporary names that the replacement of one file may use at once.
inline constexpr int temporary_slots = 16;

// The temporary name of slot 0..temporary_slots-1 for replacing name: "." + name + "." +
// slot + ".tmp" (".lumora.ans.0.tmp"). A name longer than 247 bytes is cut to its
// first 220 bytes followed by "~" and the 16 hexadecimal digits of its 64-bit FNV-1a
// hash, so that every temporary name fits within NAME_MAX (255) and still tells which
// file it replaces.
std::string temporary_name(std::string_view name, int slot);

// Removes the temporary files that saves of name killed before their rename have left
// in the directory: every regular file under one of name's temporary names that nobody
// holds a lock on. A save in progress holds an exclusive lock on its replacement while
// it has a temporary name, so it is never disturbed. Each name is found as the entry
// itself (TLinks::never), and only a regular file is opened for the lock (see
// TFoundFile::open): for reading, or for writing where it may be written but not read (a
// temporary of a write-only file). Entries of any other kind, and files that cannot be
// opened so, are left alone.
void remove_stale_temporaries(const TDirectory& directory, std::string_view name);

// How a replacement file is made.
enum class TReplacementMethod {
  // A file without a name (O_TMPFILE), linked under a temporary name only just before
  // the rename, so that a killed save leaves nothing; where the file system or the
  // kernel has no such files, or /proc is not mounted to link one, named_from_start.
  unnamed_until_complete,
  // A file created under a free temporary name.
  named_from_start,
};

// The replacement of one file in a directory. It is created readable and writable by
// its owner alone (0600, whatever the umask), so that nobody else can open it before
// the caller gives it its final owner and mode, and holds an exclusive flock from before
// it has any name, so that after the rename the file's name stays locked as long as the
// object lives. Its temporary name, if it still has one, is removed when the object goes
// out of scope.
class TReplacementFile {
 public:
  // The replacement of name, an entry's name in directory, which must outlive it.
  TReplacementFile(const TDirectory& directory, std::string name);
  ~TReplacementFile();
  TReplacementFile(const TReplacementFile&) = delete;
  TReplacementFile& operator=(const TReplacementFile&) = delete;

  // Makes the file, locked. False when it cannot be made (errno tells why).
  bool create(TReplacementMethod method = TReplacementMethod::unnamed_until_complete);

  int fd() const { return file_.get(); }

  // Gives the complete file name: an unnamed file is first linked under a free
  // temporary name, then the temporary name is renamed over name. False when that
  // fails; the file then has no name left.
  bool put_in_place();

 private:
  bool create_unnamed();
  bool create_named();
  bool link_unnamed();
  void remove_temporary_name();

  int directory_fd_;
  bool proc_mounted_;
  std::string name_;
  TFileDescriptor file_;
  std::string temporary_;  // the temporary name while the file has one
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace platform
