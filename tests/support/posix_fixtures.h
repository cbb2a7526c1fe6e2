#pragma once

// Fixtures for the tests of the platform layer: a scratch directory, forked children
// (for other processes and for unprivileged runs) and the outcome of an action.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

// What an action ends with: "ok", or the failure's class name, ": " and its message.
inline std::string outcome_of(const std::function<void()>& action) {
  try {
    action();
    return "ok";
  } catch (const Exception& failure) {
    return std::string(failure.class_name()) + ": " + failure.what();
  }
}

// Runs body in a forked child and returns the text that body returns. When the child
// ends in any other way the text says how.
inline std::string in_child(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "pipe failed";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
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
  std::string text;
  char buffer[4096];
  for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(count));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return text + "[child ended with status " + std::to_string(status) + "]";
  return text;
}

// In a child: gives up root for the user nobody, so that permission checks apply.
// Returns false when that fails. A process that is not root is unprivileged already.
inline bool drop_to_nobody() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setresgid(nobody_id, nobody_id, nobody_id) == 0 &&
         ::setresuid(nobody_id, nobody_id, nobody_id) == 0;
}

}  // namespace test_support
