/*
 * Checks how an uncaught exception is reported: report_text captures what report_uncaught writes
 * to a given stream, and a child process with redirected standard streams shows which stream each
 * style uses by default.
 */
#include "platform/report.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/errors.hpp"
#include "support/posix_fixtures.h"

namespace {
using platform::TReportStyle;

// Captures the report in an anonymous temporary file, then rewinds it and reads it back byte by
// byte until EOF.
std::string report_text(const Exception& failure, TReportStyle style) {
  std::FILE* out = std::tmpfile();
  platform::report_uncaught(failure, style, out);
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return text;
}

TEST(ReportUncaught, BothStylesCarryClassAndMessage) {
  const EFOpenError failure("Unable to open file \"12.png.asc\"");
  // The stdout style puts a space before each colon; the stderr style does not.
  EXPECT_EQ(report_text(failure, TReportStyle::stdout_style),
            "An unhandled exception occurred at $00000000 :\n"
            "EFOpenError : Unable to open file \"12.png.asc\"\n"
            "\n");
  EXPECT_EQ(report_text(failure, TReportStyle::stderr_style),
            "An unhandled exception occurred at $00000000:\n"
            "EFOpenError: Unable to open file \"12.png.asc\"\n"
            "\n");
  EXPECT_EQ(report_text(EWriteError("Stream write error"), TReportStyle::stderr_style),
            "An unhandled exception occurred at $00000000:\n"
            "EWriteError: Stream write error\n"
            "\n");
}

// Each style writes on its own stream and nothing on the other.
TEST(ReportUncaught, EachStyleWritesOnItsStream) {
  const auto streams_after = [](TReportStyle style) {
    // Runs in a child so that redirecting its standard output and error leaves the test's own
    // streams alone.
    return test_support::in_child([style] {
      std::FILE* files[2] = {std::tmpfile(), std::tmpfile()};
      ::dup2(::fileno(files[0]), STDOUT_FILENO);
      ::dup2(::fileno(files[1]), STDERR_FILENO);
      platform::report_uncaught(EConvertError("Invalid year"), style);
      std::string sizes;
      // ftell reads the offset the FILE shares with the redirected descriptor, so it gives the
      // bytes each stream received.
      for (std::FILE* file : files) sizes += std::to_string(std::ftell(file)) + " ";
      return sizes;
    });
  };
  const std::string report_size = std::to_string(
      std::string(
          "An unhandled exception occurred at $00000000 :\nEConvertError : Invalid year\n\n")
          .size());
  EXPECT_EQ(streams_after(TReportStyle::stdout_style), report_size + " 0 ");
  // The stderr report is two bytes shorter, one for each space it leaves out before a colon.
  EXPECT_EQ(streams_after(TReportStyle::stderr_style),
            "0 " + std::to_string(std::stoi(report_size) - 2) + " ");
}

TEST(ReportUncaught, ExitStatus) { EXPECT_EQ(platform::uncaught_failure_exit_status, 217); }

}  // namespace
