#include "platform/text_file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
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

// Finds what the save meets at the name and opens it for the lock: a regular file (to be
// replaced) and, by a safe way, a FIFO or a character device (written in place, and left
// open without waiting, so that no write of it waits without end: see write_request).
// Anything else is refused unopened.
TEarlierFile open_earlier(const TFileName& file, TFileDescriptor& opened, struct stat& status) {
  const TFoundFile found = file.find(TLinks::follow_on_safe_way);
  if (!found.found()) return found.absent() ? TEarlierFile::none : TEarlierFile::refused;
  status = found.status();
  const bool written_in_place = S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
  if (!S_ISREG(status.st_mode) && !(written_in_place && found.way_safe()))
    return TEarlierFile::refused;
  opened = found.open(O_WRONLY);
  if (!opened.valid() && S_ISREG(status.st_mode) && found.permits(W_OK)) {
    // Without /proc, where another user could make the name lead elsewhere (see
    // TFoundFile::open): the file to be replaced is locked through a reading open, which
    // opens nothing for writing, where the process may write it, as a writing open would
    // require.
    opened = found.open(O_RDONLY);
  }
  return opened.valid() ? TEarlierFile::opened : TEarlierFile::refused;
}

// Milliseconds on a clock that only moves forward.
long long monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1'000'000;
}

// The pause before asking again a file that said it could take more and then took
// nothing (a terminal may, whose room is too small for what its line ends become).
constexpr int refused_again_pause_ms = 10;
// The longest single wait for a file to take more. A terminal can make room without
// waking its waiters, so the write is tried again at least this often.
constexpr long long longest_single_wait_ms = 1000;

// One write request for the whole of text: one write, or, on a file opened without
// waiting (a FIFO or a device written in place), as many as a write that waits would
// make: the rest is written as the other end takes it. The bytes stored: all of text, or
// what was stored before a write failed, stored nothing or stopped short of a limit.
// Fails with EWriteError when a file opened without waiting has not taken all of text
// by deadline_ms (on monotonic_ms).
std::size_t write_request(int fd, std::string_view text, long long deadline_ms) {
  const int flags = ::fcntl(fd, F_GETFL);
  const bool without_waiting = flags >= 0 && (flags & O_NONBLOCK) != 0;
  std::size_t stored = 0;
  bool said_ready = false;
  while (stored < text.size()) {
    const ssize_t count = ::write(fd, text.data() + stored, text.size() - stored);
    if (count > 0) {
      stored += static_cast<std::size_t>(count);
      said_ready = false;
      if (!without_waiting) break;
      if (stored < text.size() && monotonic_ms() >= deadline_ms) fail_write();
    } else if (count < 0 && without_waiting && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const long long left_ms = deadline_ms - monotonic_ms();
      if (left_ms <= 0) fail_write();
      if (said_ready)
        ::poll(nullptr, 0, static_cast<int>(std::min<long long>(left_ms, refused_again_pause_ms)));
      // Ready, or an error for the next write to report; on a signal or at the end of a
      // single wait the loop asks again.
      pollfd target{fd, POLLOUT, 0};
      said_ready =
          ::poll(&target, 1, static_cast<int>(std::min(left_ms, longest_single_wait_ms))) != 0;
    } else {
      break;
    }
  }
  return stored;
}

// Writes text under the policy; fails with EWriteError when it is not stored whole, and
// on a file written in place when it has not taken all of it max_write_in_place_seconds
// after the first write.
void write_text(int fd, std::string_view text, TWritePolicy policy) {
  const long long deadline_ms = monotonic_ms() + max_write_in_place_seconds * 1000LL;
  std::size_t stored = 0;
  while (stored < text.size()) {
    const std::size_t count = write_request(fd, text.substr(stored), deadline_ms);
    if (count == 0) fail_write();
    stored += count;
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

TTextLines load_lines(const TFileName& file) {
  const TFoundFile found = file.find(TLinks::follow_on_safe_way);
  if (!found.found()) fail_open(file.path());
  // Beyond an unsafe step: only what everybody may read, of a kind read without waiting
  // on anyone.
  const mode_t mode = found.status().st_mode;
  if (!found.way_safe() && (!(S_ISREG(mode) || S_ISDIR(mode)) || (mode & S_IROTH) == 0))
    fail_open(file.path());
  const TFileDescriptor opened = found.open(O_RDONLY);
  // A FIFO keeps O_NONBLOCK: it is read as what its writers have put in so far. Every
  // other kind of file is read as it is without it.
  if (!opened.valid() || (!S_ISFIFO(mode) && !clear_nonblocking(opened.get())))
    fail_open(file.path());
  if (::flock(opened.get(), LOCK_SH | LOCK_NB) != 0) fail_open(file.path());
  std::string content;
  if (!read_content(opened.get(), content)) fail_open(file.path());
  return split_lines(content);
}

void save_lines(const TTextLines& lines, const TFileName& file, TWritePolicy policy) {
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

  const std::string& path = file.path();
  if (file.name().empty() || !file.directory().valid()) fail_create(path);

  // The earlier file, locked: a concurrent save that meets the lock fails. A missing
  // file is not created: its name appears only with the complete text.
  TFileDescriptor earlier;
  struct stat earlier_status {};
  const TEarlierFile found = open_earlier(file, earlier, earlier_status);
  if (found == TEarlierFile::refused) fail_create(path);
  if (found == TEarlierFile::opened) {
    if (::flock(earlier.get(), LOCK_EX | LOCK_NB) != 0) fail_create(path);
    if (!S_ISREG(earlier_status.st_mode)) {
      write_text(earlier.get(), text, policy);
      return;
    }
  }

  // The replacement, complete and on disk before it takes the name.
  remove_stale_temporaries(file.directory(), file.name());
  TReplacementFile replacement(file.directory(), file.name());
  if (!replacement.create()) fail_create(path);
  give_final_attributes(replacement.fd(),
                        found == TEarlierFile::opened ? &earlier_status : nullptr);
  write_text(replacement.fd(), text, policy);
  if (::fsync(replacement.fd()) != 0) fail_write();
  if (!replacement.put_in_place()) fail_create(path);
  if (!sync_directory(file.directory().fd())) fail_write();
}

bool file_exists(const TFileName& file) { return file.find(TLinks::follow_on_safe_way).found(); }

}  // namespace platform
