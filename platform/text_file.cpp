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

namespace platform {
namespace {

// Bytes asked for by each read of a load.
constexpr std::size_t read_piece_size = 64 * 1024;

// Names tried for the replacement file before the save gives up.
constexpr int temporary_name_attempts = 100;

// An open file descriptor, closed when it goes out of scope (which releases its flock).
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd = -1) : fd_(fd) {}
  ~TFileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A directory entry that the save made, removed again when the save does not keep it.
// It is removed only while the name still leads to the file made, so that a file that
// another process has meanwhile put under the same name stays.
class TProvisionalEntry {
 public:
  TProvisionalEntry(std::string path, const struct stat& made, bool active)
      : path_(std::move(path)), device_(made.st_dev), inode_(made.st_ino), active_(active) {}
  ~TProvisionalEntry() {
    struct stat now {};
    if (active_ && ::stat(path_.c_str(), &now) == 0 && now.st_dev == device_ &&
        now.st_ino == inode_)
      ::unlink(path_.c_str());
  }
  TProvisionalEntry(const TProvisionalEntry&) = delete;
  TProvisionalEntry& operator=(const TProvisionalEntry&) = delete;

  void keep() { active_ = false; }

 private:
  std::string path_;
  dev_t device_;
  ino_t inode_;
  bool active_;
};

[[noreturn]] void fail_open(const std::string& path) {
  throw EFOpenError("Unable to open file \"" + path + "\"");
}

[[noreturn]] void fail_create(const std::string& path) {
  throw EFCreateError("Unable to create file \"" + path + "\"");
}

[[noreturn]] void fail_write() { throw EWriteError("Stream write error"); }

// Reads in pieces until a read delivers less than asked; a failed read ends the content.
std::string read_content(int fd) {
  std::string content;
  std::size_t delivered = 0;
  do {
    const std::size_t before = content.size();
    content.resize(before + read_piece_size);
    const ssize_t count = ::read(fd, content.data() + before, read_piece_size);
    delivered = count > 0 ? static_cast<std::size_t>(count) : 0;
    content.resize(before + delivered);
  } while (delivered == read_piece_size);
  return content;
}

// Opens path for writing without truncating it, creating it (0666 limited by the umask)
// when it is missing. created tells whether this call made it. -1 when it cannot.
int open_for_replacing(const std::string& path, bool& created) {
  // Two rounds: the name may vanish between the exclusive create and the plain open.
  for (int round = 0; round < 2; ++round) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = true;
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) {
      created = false;
      return fd;
    }
  }
  return -1;
}

// Creates a new empty file beside path, under a name no other entry has, for the
// replacement text. -1 when it cannot.
int create_replacement(const std::string& path, std::string& replacement_path) {
  const std::string stem = path + "." + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < temporary_name_attempts; ++attempt) {
    replacement_path = stem + std::to_string(attempt) + ".tmp";
    const int fd = ::open(replacement_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the replacement the owner and group (where the process may) and the permission
// bits of the file it replaces. The owner first: a change of owner may clear mode bits.
void carry_attributes(int fd, const struct stat& replaced) {
  if (replaced.st_uid != ::geteuid() || replaced.st_gid != ::getegid()) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
      // Not permitted: the replacement stays the process's own.
    }
  }
  if (::fchmod(fd, replaced.st_mode & 0777) != 0) {
    // The replacement keeps 0666 limited by the umask.
  }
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

TTextLines load_lines(const std::string& path) {
  const TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) fail_open(path);
  if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0) fail_open(path);
  return split_lines(read_content(file.get()));
}

void save_lines(const TTextLines& lines, const std::string& path, TWritePolicy policy) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  ignore_file_size_signal();

  // The file at path, locked: a concurrent save that meets the lock fails.
  bool created = false;
  const TFileDescriptor target(open_for_replacing(path, created));
  if (!target.valid()) fail_create(path);
  struct stat target_status {};
  if (::fstat(target.get(), &target_status) != 0) fail_create(path);
  TProvisionalEntry made_target(path, target_status, created);
  if (::flock(target.get(), LOCK_EX | LOCK_NB) != 0) fail_create(path);

  if (!S_ISREG(target_status.st_mode)) {
    write_text(target.get(), text, policy);
    made_target.keep();
    return;
  }

  // The replacement, complete and on disk before it takes the name. It is locked
  // first (which nobody else can refuse, as nobody else knows it), so that after the
  // rename the name stays locked until the save ends.
  std::string replacement_path;
  const TFileDescriptor replacement(create_replacement(path, replacement_path));
  if (!replacement.valid()) fail_create(path);
  struct stat replacement_status {};
  if (::fstat(replacement.get(), &replacement_status) != 0) {
    ::unlink(replacement_path.c_str());
    fail_create(path);
  }
  TProvisionalEntry made_replacement(replacement_path, replacement_status, true);
  if (::flock(replacement.get(), LOCK_EX | LOCK_NB) != 0) {
    // Without the lock the replacement is still written whole; only the window after
    // the rename is unguarded.
  }
  carry_attributes(replacement.get(), target_status);
  write_text(replacement.get(), text, policy);
  if (::fsync(replacement.get()) != 0) fail_write();
  if (::rename(replacement_path.c_str(), path.c_str()) != 0) fail_create(path);
  made_replacement.keep();
  made_target.keep();
}

bool file_exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace platform
