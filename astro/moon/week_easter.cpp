#include "astro/moon/week_easter.hpp"

#include <cmath>

#include "astro/errors.hpp"
#include "astro/integer_conversion.hpp"
#include "astro/moon/julian_day.hpp"

namespace moon {
namespace {

// The standard day of the week of a whole-day value v: 1 = Sunday .. 7 = Saturday;
// 1899-12-30 (v = 0) is a Saturday. Computed here rather than by the standard decoder,
// which knows no day before 0001-01-01 of the Gregorian calendar, while the library's
// Julian 0001-01-01 lies two days before it.
std::int32_t day_of_week(TDateTime v) {
  const std::int64_t whole = static_cast<std::int64_t>(v);
  std::int32_t w = static_cast<std::int32_t>(1 + (whole - 1) % 7);  // -5..7
  if (w <= 0) w = w + 7;
  return w;
}

struct TCenturyPair {
  std::int32_t last_year;
  std::int32_t M, N;
};

// Gauss's century pairs (M, N) of the Gregorian calendar, by the last year they hold
// for: M = (15 + c - p - q) mod 30 and N = (4 + c - q) mod 7 with c = year div 100,
// p = (13 + 8c) div 25 and q = c div 4, which gives (26, 1) for 2300..2399.
constexpr TCenturyPair century_pairs[] = {
    {1699, 22, 2}, {1799, 23, 3}, {1899, 23, 4}, {2099, 24, 5},
    {2199, 24, 6}, {2299, 25, 0}, {2399, 26, 1},
};

constexpr std::int32_t first_gregorian_easter_year = 1583;
constexpr std::int32_t last_gregorian_easter_year = 2399;

}  // namespace

std::int32_t week_of_year(TDateTime t) {
  std::uint16_t year, month, day_of_month;
  decode_date_with_calendar_switch(t, year, month, day_of_month);
  const TDateTime jan1 = encode_date_with_calendar_switch(year, 1, 1);
  const std::int32_t w = day_of_week(jan1);
  // The Monday that begins week 1: from January 1 a Sunday +1, Monday 0, Tuesday -1,
  // Wednesday -2, Thursday -3, Friday +3, Saturday +2 days.
  const TDateTime monday = jan1 + ((12 - w) % 7) - 3;
  // Towards zero, not down: before 1899-12-30 a moment with a time of day counts with
  // the day after its date.
  const TDateTime day = std::trunc(t);
  // The days before week 1 belong to the last week of the year before. December 31
  // never lies before its own year's week-1 Monday, so this goes one level deep.
  if (day < monday) return week_of_year(jan1 - 1);
  return static_cast<std::int32_t>(round_to_int64(static_cast<real>(day - monday)) / 7 + 1);
}

TDateTime easter_sunday(std::int32_t year) {
  if (year < first_gregorian_easter_year) return julian_easter_sunday(year);
  return gregorian_easter_sunday(year);
}

TDateTime gregorian_easter_sunday(std::int32_t year) {
  if (year < first_gregorian_easter_year || year > last_gregorian_easter_year)
    throw E_OutOfAlgorithmRange("Out of range of the algorithm");
  std::int32_t M = 0, N = 0;
  for (const TCenturyPair& pair : century_pairs) {
    if (year <= pair.last_year) {
      M = pair.M;
      N = pair.N;
      break;
    }
  }
  const std::int32_t a = year % 19;
  const std::int32_t b = year % 4;
  const std::int32_t c = year % 7;
  const std::int32_t d = (19 * a + M) % 30;                // 0..29
  const std::int32_t e = (2 * b + 4 * c + 6 * d + N) % 7;  // 0..6
  std::uint16_t month, day;
  if (22 + d + e <= 31) {
    month = 3;
    day = static_cast<std::uint16_t>(22 + d + e);
  } else {
    month = 4;
    day = static_cast<std::uint16_t>(d + e - 9);
  }
  // Gauss's two exceptions, tested in this order.
  if (month == 4 && day == 26) day = 19;
  if (month == 4 && day == 25 && d == 28 && e == 6 && a > 10) day = 18;
  return encode_date_with_calendar_switch(static_cast<std::uint16_t>(year), month, day);
}

TDateTime julian_easter_sunday(std::int32_t year) {
  // Checked here rather than by the encoder alone: a year outside 1..9999 whose low
  // 16 bits form an accepted year would otherwise date the Easter of that other year.
  if (year < 1 || year > 9999) throw EConvertError("Invalid year");
  const std::int32_t a = year % 4;
  const std::int32_t b = year % 7;
  const std::int32_t c = year % 19;
  const std::int32_t d = (19 * c + 15) % 30;            // 0..29
  const std::int32_t e = (2 * a + 4 * b - d + 34) % 7;  // 0..6
  const auto month = static_cast<std::uint16_t>((d + e + 114) / 31);
  const auto day = static_cast<std::uint16_t>((d + e + 114) % 31 + 1);
  return encode_date_with_calendar_switch(static_cast<std::uint16_t>(year), month, day);
}

}  // namespace moon
