#include "platform/clock.hpp"

#include <time.h>

#include <ctime>

namespace platform {
namespace {

constexpr double ms_per_day = 86'400'000;

std::tm local_fields(std::int64_t unix_seconds) {
  const time_t seconds = static_cast<time_t>(unix_seconds);
  // localtime_r need not look at TZ again; tzset makes a changed TZ count.
  tzset();
  std::tm fields{};
  localtime_r(&seconds, &fields);
  return fields;
}

TDateTime date_of(const std::tm& fields) {
  return encode_date(static_cast<std::uint16_t>(fields.tm_year + 1900),
                     static_cast<std::uint16_t>(fields.tm_mon + 1),
                     static_cast<std::uint16_t>(fields.tm_mday));
}

timespec system_clock_now() {
  timespec moment{};
  clock_gettime(CLOCK_REALTIME, &moment);
  return moment;
}

}  // namespace

TDateTime local_date_time(std::int64_t unix_seconds, long nanoseconds) {
  const std::tm fields = local_fields(unix_seconds);
  // 0..86400999 (a leap second, which the time-zone data has only from 1972 on, reads as
  // second 60)
  const long ms_of_day = ((fields.tm_hour * 60L + fields.tm_min) * 60L + fields.tm_sec) * 1000L +
                         nanoseconds / 1'000'000;
  return compose_date_time(date_of(fields), static_cast<double>(ms_of_day) / ms_per_day);
}

TDateTime now() {
  const timespec moment = system_clock_now();
  return local_date_time(moment.tv_sec, moment.tv_nsec);
}

TDateTime today() { return date_of(local_fields(system_clock_now().tv_sec)); }

}  // namespace platform
