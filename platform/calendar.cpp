/*
 * Converts between TDateTime day counts and Gregorian fields through std::chrono. day_zero,
 * 1899-12-30, is value 0. day_of turns a value into its sys_days day, checking the range
 * 0001-01-01 to 9999-12-31, and decode_date, day_of_week and day_of_year all go through it.
 */
#include "platform/calendar.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/errors.hpp"

namespace platform {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr sys_days day_zero = std::chrono::year{1899} / std::chrono::December / 30;
constexpr sys_days first_day = std::chrono::year{1} / std::chrono::January / 1;
constexpr sys_days last_day = std::chrono::year{9999} / std::chrono::December / 31;

// The day that holds t: its whole part taken towards zero.
sys_days day_of(TDateTime t) {
  const double whole = std::trunc(t);
  // The negated test also throws for NaN, whose comparisons are all false; within the range, the
  // whole part fits the int below.
  if (!(whole >= static_cast<double>((first_day - day_zero).count()) &&
        whole <= static_cast<double>((last_day - day_zero).count())))
    throw EConvertError("Invalid argument to date decode");
  return day_zero + days{static_cast<int>(whole)};
}

}  // namespace

TDateTime encode_date(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  const auto refuse = [&] {
    char message[64];
    std::snprintf(message, sizeof message, "%d-%d-%d is not a valid date specification", year,
                  month, day);
    throw EConvertError(message);
  };
  // std::chrono::month and day keep only the low byte of a number above 255: the
  // ranges are checked before the date is formed from them.
  if (year < 1 || year > 9999 || month > 12 || day > 31) refuse();
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                         std::chrono::day{day}};
  // ok() rejects month 0, day 0 and days past the month's end, such as 2023-02-29.
  if (!date.ok()) refuse();
  // encode_date(1900, 1, 1) is 2: two days after day_zero.
  return static_cast<TDateTime>((sys_days{date} - day_zero).count());
}

TDateTime compose_date_time(TDateTime date, double fraction) {
  return date < 0 ? date - fraction : date + fraction;
}

TDate decode_date(TDateTime t) {
  const std::chrono::year_month_day date{day_of(t)};
  return {static_cast<std::uint16_t>(static_cast<int>(date.year())),
          static_cast<std::uint16_t>(static_cast<unsigned>(date.month())),
          static_cast<std::uint16_t>(static_cast<unsigned>(date.day()))};
}

TTimeOfDay decode_time(TDateTime t) {
  constexpr long long ms_per_day = 86'400'000;
  if (!std::isfinite(t)) raise_invalid_op();  // an infinity has no fraction either
  const double fraction = std::fabs(t - std::trunc(t));
  long long ms = std::llrint(fraction * static_cast<double>(ms_per_day));  // 0..86400000
  // A fraction just under 1 can round to 86400000, which would read as 24:00, so it is held at
  // 23:59:59.999. For 0.5, ms is 43200000, giving 12:00:00.000.
  if (ms >= ms_per_day) ms = ms_per_day - 1;
  return {static_cast<std::uint16_t>(ms / 3'600'000), static_cast<std::uint16_t>(ms / 60'000 % 60),
          static_cast<std::uint16_t>(ms / 1000 % 60), static_cast<std::uint16_t>(ms % 1000)};
}

int day_of_week(TDateTime t) {
  // c_encoding counts 0 for Sunday, so the +1 makes Sunday 1.
  return static_cast<int>(std::chrono::weekday{day_of(t)}.c_encoding()) + 1;
}

int day_of_year(TDateTime t) {
  const sys_days day = day_of(t);
  const std::chrono::year_month_day date{day};
  // 2024-03-05 is 64 days after 2024-01-01, so it is day 65.
  return static_cast<int>((day - sys_days{date.year() / std::chrono::January / 1}).count()) + 1;
}

}  // namespace platform
