#pragma once

#include <cstdio>
#include <string_view>

#include "platform/errors.hpp"

// The report that ends a run after a failure nothing caught.

namespace platform {

// The exit status of a run ended by an uncaught failure.
inline constexpr int uncaught_failure_exit_status = 217;

// The two forms of the report.
enum class TReportStyle {
  stdout_style,  // on standard output, " :" and " : " (lumora)
  stderr_style,  // on standard error, ":" and ": " (lumora-i386)
};

// Writes the report of an uncaught failure and flushes it:
//   "An unhandled exception occurred at $" + 8 hexadecimal digits + " :" (or ":"), LF;
//   class name + " : " (or ": ") + message, LF; an empty line.
// The address is always 00000000 and no call-chain lines are written. out defaults to
// the stream of the style.
void report_uncaught(std::string_view class_name, std::string_view message, TReportStyle style,
                     std::FILE* out = nullptr);
void report_uncaught(const Exception& failure, TReportStyle style, std::FILE* out = nullptr);

}  // namespace platform
