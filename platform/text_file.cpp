// 64-bit file offsets on the 32-bit targets too, so that stat and open work on any file.
#define _FILE_OFFSET_BITS 64

#include "platform/text_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/errors.hpp"
#include "platform/file_replacement.hpp"

namespace platform {
namespace {

// Bytes asked for by each read of a load.
constexpr std::size_t read_piece_size = 64 * 1024;
static_assert(max_load_size % read_piece_size == 0);

[[noreturn]] void fail_open(const std::string& path) {
  throw EFOpenError("Unable to open file \"" + path + "\"");
}

[[noreturn]] void fail_create(const std::string& path) {
  throw EFCreateError("Unable to create file \"" + path + "\"");
}

[[noreturn]] void fail_write() { throw EWriteError("Stream write error"); }

// Reads in pieces until a read delivers less than asked; a failed read ends the content.
// False as soon as the content passes max_load_size: the last read asks for no more
// than one byte beyond it, and nothing after that is read.
bool read_content(int fd, std::string& content) {
  std::size_t asked = 0, delivered = 0;
  do {
    const std::size_t before = content.size();
    asked = std::min(read_piece_size, max_load_size + 1 - before);
    content.resize(before + asked);
    const ssize_t count = ::read(fd, content.data() + before, asked);
    delivered = count > 0 ? static_cast<std::size_t>(count) : 0;
    content.resize(before + delivered);
    if (content.size() > max_load_size) return false;
  } while (delivered == asked);
  return true;
}

// Whether name in the directory is an entry of any kind (a symbolic link is not
// followed).
bool entry_exists(int directory_fd, const std::string& name) {
  struct stat status {};
  return ::fstatat(directory_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The process's file-creation mask. umask can only be read by setting it; the program
// has one thread, so nothing is created meanwhile.
mode_t file_creation_mask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Gives the replacement, made with 0600, its final owner, group and permission bits:
// those of the file it replaces (the owner and group where the process may), or 0666
// limited by the umask for a first file. The owner first: a change of owner may clear
// mode bits.
void give_final_attributes(int fd, const struct stat* replaced) {
  if (replaced == nullptr) {
    if (::fchmod(fd, 0666 & ~file_creation_mask()) != 0) {
      // A file system without permission bits.
    }
    return;
  }
  if (replaced->st_uid != ::geteuid() || replaced->st_gid != ::getegid()) {
    if (::fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
      // Not permitted: the replacement stays the process's own.
    }
  }
  if (::fchmod(fd, replaced->st_mode & 0777) != 0) {
    // A file system without permission bits.
  }
}

// Makes later reads and writes of fd, opened with O_NONBLOCK, wait as usual.
bool clear_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// What a save finds at the name of the file it replaces.
enum class TEarlierFile {
  none,     // nothing: the name is free
  opened,   // a file of a kind that a save writes, open for writing
  refused,  // anything else, or a file that cannot be opened for writing
};

// Opens for writing the file of a kind that a save writes at name in the directory: a
// regular file (to be replaced) and, in a trusted directory, a FIFO or a character
// device (written in place). The file is found and its kind checked before anything is
// opened, and then that very file is opened (find_entry, open_found): in a trusted
// directory what name leads to through any symbolic links, elsewhere the entry itself,
// so that a symbolic link there is refused. The open does not wait for a FIFO's reader
// (refused at once without one); later writes wait as usual. A block device, a socket,
// a directory and a symbolic link that leads nowhere are refused.
TEarlierFile open_earlier_for_writing(const TDirectory& directory, const std::string& name,
                                      TFileDescriptor& file, struct stat& status) {
  const TFileDescriptor found(find_entry(directory, name, status));
  if (!found.valid())
    return errno == ENOENT && !entry_exists(directory.fd(), name) ? TEarlierFile::none
                                                                  : TEarlierFile::refused;
  const bool written_in_place = S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
  if (!S_ISREG(status.st_mode) && !(written_in_place && directory.trusted()))
    return TEarlierFile::refused;
  file.reset(open_found(directory, name, found.get(), O_WRONLY));
  if (!file.valid() && errno == EOPNOTSUPP && S_ISREG(status.st_mode)) {
    // Without /proc, where another user could make the name lead elsewhere: the file to
    // be replaced is locked through a reading open, which opens nothing for writing, and
    // replaced only where the process may write it, as a writing open would require.
    file.reset(open_found(directory, name, found.get(), O_RDONLY));
    if (file.valid() && ::faccessat(file.get(), "", W_OK, AT_EACCESS | AT_EMPTY_PATH) != 0)
      return TEarlierFile::refused;
  }
  if (!file.valid() || !clear_nonblocking(file.get())) return TEarlierFile::refused;
  return TEarlierFile::opened;
}

// Writes text under the policy; fails with EWriteError when it is not stored whole.
void write_text(int fd, std::string_view text, TWritePolicy policy) {
  std::size_t stored = 0;
  while (stored < text.size()) {
    const ssize_t count = ::write(fd, text.data() + stored, text.size() - stored);
    if (count <= 0) fail_write();
    stored += static_cast<std::size_t>(count);
    if (policy == TWritePolicy::fail_on_partial && stored < text.size()) fail_write();
  }
}

// While it lives, a write to a FIFO whose reader has gone fails (EPIPE) instead of
// ending the process by SIGPIPE. A handler that the program installed itself, or an
// inherited SIG_IGN, is left as it is; the default comes back with the object's end, so
// that the rest of the program (its standard output) meets SIGPIPE as before.
class TPipeSignalIgnored {
 public:
  TPipeSignalIgnored() {
    ignoring_ = ::sigaction(SIGPIPE, nullptr, &saved_) == 0 && saved_.sa_handler == SIG_DFL &&
                ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  }
  ~TPipeSignalIgnored() {
    if (ignoring_) ::sigaction(SIGPIPE, &saved_, nullptr);
  }
  TPipeSignalIgnored(const TPipeSignalIgnored&) = delete;
  TPipeSignalIgnored& operator=(const TPipeSignalIgnored&) = delete;

 private:
  struct sigaction saved_ {};
  bool ignoring_ = false;
};

// A write past the file-size limit then fails with EFBIG instead of ending the process
// by SIGXFSZ. A handler that the program installed itself is left in place.
void ignore_file_size_signal() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

TTextLines split_lines(std::string_view content) {
  TTextLines lines;
  std::size_t position = 0;
  while (position < content.size()) {
    const std::size_t end = std::min(content.find_first_of("\r\n", position), content.size());
    lines.emplace_back(content.substr(position, end - position));
    position = end;
    if (position < content.size() && content[position] == '\r') ++position;
    if (position < content.size() && content[position] == '\n') ++position;
  }
  return lines;
}

TTextLines load_lines(const TDirectory& directory, const std::string& path) {
  const std::string name = entry_name(path);
  TFileDescriptor file;
  if (directory.trusted()) {
    // O_NONBLOCK: a FIFO opens without waiting for a writer and keeps it, so that its
    // content is what writers have put in so far (none: no lines). Every other kind of
    // file is read as it is without it.
    file.reset(
        ::openat(directory.fd(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  } else {
    // What another user may have planted: only a regular file or a directory, and only
    // the entry itself, never what a symbolic link leads to; nothing else is opened.
    struct stat found_status {};
    const TFileDescriptor found(find_entry(directory, name, found_status));
    if (found.valid() && (S_ISREG(found_status.st_mode) || S_ISDIR(found_status.st_mode)))
      file.reset(open_found(directory, name, found.get(), O_RDONLY));
  }
  struct stat status {};
  if (!file.valid() || ::fstat(file.get(), &status) != 0) fail_open(path);
  if (!S_ISFIFO(status.st_mode) && !clear_nonblocking(file.get())) fail_open(path);
  if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0) fail_open(path);
  std::string content;
  if (!read_content(file.get(), content)) fail_open(path);
  return split_lines(content);
}

TTextLines load_lines(const std::string& path) {
  return load_lines(TDirectory::holding(path), path);
}

void save_lines(const TTextLines& lines, const TDirectory& directory, const std::string& path,
                TWritePolicy policy) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 1;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  ignore_file_size_signal();
  const TPipeSignalIgnored pipe_signal_ignored;

  const std::string name = split_path(path).name;
  if (name.empty() || !directory.valid()) fail_create(path);

  // The earlier file, locked: a concurrent save that meets the lock fails. A missing
  // file is not created: its name appears only with the complete text.
  TFileDescriptor earlier;
  struct stat earlier_status {};
  const TEarlierFile found = open_earlier_for_writing(directory, name, earlier, earlier_status);
  if (found == TEarlierFile::refused) fail_create(path);
  if (found == TEarlierFile::opened) {
    if (::flock(earlier.get(), LOCK_EX | LOCK_NB) != 0) fail_create(path);
    if (!S_ISREG(earlier_status.st_mode)) {
      write_text(earlier.get(), text, policy);
      return;
    }
  }

  // The replacement, complete and on disk before it takes the name.
  remove_stale_temporaries(directory, name);
  TReplacementFile replacement(directory.fd(), name);
  if (!replacement.create()) fail_create(path);
  give_final_attributes(replacement.fd(),
                        found == TEarlierFile::opened ? &earlier_status : nullptr);
  write_text(replacement.fd(), text, policy);
  if (::fsync(replacement.fd()) != 0) fail_write();
  if (!replacement.put_in_place()) fail_create(path);
  if (!sync_directory(directory.fd())) fail_write();
}

void save_lines(const TTextLines& lines, const std::string& path, TWritePolicy policy) {
  save_lines(lines, TDirectory::holding(path), path, policy);
}

bool file_exists(const TDirectory& directory, const std::string& path) {
  struct stat status {};
  const int follow = directory.trusted() ? 0 : AT_SYMLINK_NOFOLLOW;
  return ::fstatat(directory.fd(), entry_name(path).c_str(), &status, follow) == 0;
}

bool file_exists(const std::string& path) { return file_exists(TDirectory::holding(path), path); }

}  // namespace platform
