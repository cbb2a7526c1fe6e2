/*
 * Builds the whole report of an uncaught failure in one string and writes it to the chosen stream.
 * The Exception overload passes its class name and message to the string form.
 */
#include "platform/report.hpp"

#include <string>

namespace platform {

void report_uncaught(std::string_view class_name, std::string_view message, TReportStyle style,
                     std::FILE* out) {
  const bool on_stdout = style == TReportStyle::stdout_style;
  if (out == nullptr) out = on_stdout ? stdout : stderr;
  // Stdout style writes " :" and " : " (for example "EFoo : text"), stderr style writes ":" and ":
  // ".
  const std::string_view separator = on_stdout ? " " : "";
  // The code address of the failure is not kept, so it reads as zero.
  std::string report = "An unhandled exception occurred at $00000000";
  report += separator;
  report += ":\n";
  report += class_name;
  report += separator;
  report += ": ";
  report += message;
  report += "\n\n";
  // One fwrite of the assembled text, then a flush, so the report is not left in the buffer.
  std::fwrite(report.data(), 1, report.size(), out);
  std::fflush(out);
}

void report_uncaught(const Exception& failure, TReportStyle style, std::FILE* out) {
  report_uncaught(failure.class_name(), failure.what(), style, out);
}

}  // namespace platform
