#pragma once

// The text-file operations on a path alone, for tests: each opens the directory that
// holds the path for its one call, as a run opens the directory of its prefix.

#include <string>

#include "platform/directory.hpp"
#include "platform/text_file.hpp"

namespace test_support {

inline platform::TTextLines load_lines(const std::string& path) {
  const platform::TDirectory directory = platform::TDirectory::holding(path);
  return platform::load_lines(directory.file(""));
}

inline void save_lines(const platform::TTextLines& lines, const std::string& path,
                       platform::TWritePolicy policy) {
  const platform::TDirectory directory = platform::TDirectory::holding(path);
  platform::save_lines(lines, directory.file(""), policy);
}

inline bool file_exists(const std::string& path) {
  const platform::TDirectory directory = platform::TDirectory::holding(path);
  return platform::file_exists(directory.file(""));
}

}  // namespace test_support
