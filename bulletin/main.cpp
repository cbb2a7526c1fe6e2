#include <exception>

#include "astro/real.hpp"
#include "bulletin/run.hpp"
#include "platform/errors.hpp"
#include "platform/report.hpp"

// An uncaught failure ends the run with the report of its class and message and exit
// status 217: on standard output in lumora, on standard error in lumora-i386.
int main(int argc, char** argv) {
  constexpr platform::TReportStyle style = astro::extended_build
                                               ? platform::TReportStyle::stderr_style
                                               : platform::TReportStyle::stdout_style;
  try {
    return bulletin::run_bulletin(argc, argv);
  } catch (const Exception& failure) {
    platform::report_uncaught(failure, style);
  } catch (const std::exception& failure) {
    platform::report_uncaught("Exception", failure.what(), style);
  }
  return platform::uncaught_failure_exit_status;
}
