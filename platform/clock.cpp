#include "platform/clock.hpp"

#include <time.h>

#include <ctime>

namespace platform {
namespace {

struct TLocalReading {
  std::tm fields;
  long millisecond;  // 0..999
};

TLocalReading read_local_clock() {
  timespec moment{};
  clock_gettime(CLOCK_REALTIME, &moment);
  // localtime_r need not look at TZ again; tzset makes a changed TZ count.
  tzset();
  TLocalReading reading{};
  localtime_r(&moment.tv_sec, &reading.fields);
  reading.millisecond = moment.tv_nsec / 1'000'000;
  return reading;
}

TDateTime date_of(const std::tm& fields) {
  return encode_date(static_cast<std::uint16_t>(fields.tm_year + 1900),
                     static_cast<std::uint16_t>(fields.tm_mon + 1),
                     static_cast<std::uint16_t>(fields.tm_mday));
}

}  // namespace

TDateTime now() {
  constexpr double ms_per_day = 86'400'000;
  const TLocalReading reading = read_local_clock();
  // 0..86400999 (a leap second reads as second 60)
  const long ms_of_day = ((reading.fields.tm_hour * 60L + reading.fields.tm_min) * 60L +
                          reading.fields.tm_sec) * 1000L + reading.millisecond;
  return date_of(reading.fields) + static_cast<double>(ms_of_day) / ms_per_day;
}

TDateTime today() { return date_of(read_local_clock().fields); }

}  // namespace platform
