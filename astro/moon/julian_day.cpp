/*
 * Converts between calendar dates and Julian days, and between Julian days and the library's
 * TDateTime. Two private workers, calendar_to_jd and jd_to_date, do the arithmetic for either
 * calendar; the public functions pick the calendar by a switch Julian day, calendar_switch_jd
 * unless the caller gives one. The encode and decode pair chain those through
 * julian_day_to_datetime and datetime_to_julian_day, which read julian_day_offset from the module
 * values, so moon_unit_initialization must have run first.
 */
#include "astro/moon/julian_day.hpp"

#include <cmath>

#include "astro/arithmetic_checks.hpp"
#include "astro/integer_conversion.hpp"
#include "platform/errors.hpp"

namespace moon {
namespace {

enum class TCalendar { julian, gregorian };

// The day is not checked against its month, so it runs on into the next months. Worked example,
// Gregorian 2000-01-01: M = 13, Y = 1999, A = 19, B = -13; 365.25 * 6715 truncates to 2452653 and
// 30.6001 * 14 to 428; 2452653 + 428 + 1 - 13 - 1524.5 = 2451544.5.
real calendar_to_jd(TCalendar calendar, std::uint16_t year, std::uint16_t month,
                    std::uint16_t day) {
  if (year < 1 || year > 9999) throw EConvertError("Invalid year");
  if (month < 1 || month > 12) throw EConvertError("Invalid month");
  // January and February count as months 13 and 14 of the year before.
  std::int32_t Y = year;
  std::int32_t M = month;
  if (M < 3) {
    M = M + 12;
    Y = Y - 1;
  }
  std::int32_t B = 0;
  if (calendar == TCalendar::gregorian) {
    const std::int32_t A = Y / 100;
    B = 2 - A + A / 4;
  }
  // Both products truncate alike in either working type: 365.25 * (Y + 4716) is exact
  // and 30.6001 * (M + 1) never lies within 0.0004 of a whole number.
  const std::int64_t days = trunc_to_int64(REAL_C(365.25) * (Y + 4716)) +
                            trunc_to_int64(REAL_C(30.6001) * (M + 1)) + day + B;
  return static_cast<real>(days) - REAL_C(1524.5);
}

void jd_to_date(TCalendar calendar, real jd, std::uint16_t& year, std::uint16_t& month,
                std::uint16_t& day) {
  if (std::isnan(jd)) platform::raise_invalid_op();
  if (jd < 0) throw EConvertError("Negative julian dates not supported");
  // Rejecting negative jd first lets truncation act as floor here; the added 0.5 moves the day
  // boundary from noon to midnight.
  const std::int64_t Z = trunc_to_int64(jd + REAL_C(0.5));  // the day that holds jd
  std::int64_t A = Z;
  if (calendar == TCalendar::gregorian) {
    const std::int64_t alpha = trunc_to_int64((Z - REAL_C(1867216.25)) / REAL_C(36524.25));
    // A shifts Z by the Gregorian correction so the steps below, written for the Julian calendar,
    // yield a Gregorian date. For jd 2451544.5: Z = 2451545, alpha = 15, A = 2451558, then C =
    // 2453082, D = 6715, E = 2452653, G = 14, day 1, month 1, year 2000.
    A = Z + 1 + alpha - alpha / 4;
  }
  const std::int64_t C = A + 1524;
  const std::int64_t D = trunc_to_int64((C - REAL_C(122.1)) / REAL_C(365.25));
  const std::int64_t E = trunc_to_int64(REAL_C(365.25) * D);
  const std::int64_t G = trunc_to_int64((C - E) / REAL_C(30.6001));
  const std::int64_t day_of_month = C - E - trunc_to_int64(REAL_C(30.6001) * G);
  // G of 14 or 15 means January or February, which belong to the year after D - 4716.
  const std::int64_t month_number = G < 14 ? G - 1 : G - 13;
  const std::int64_t year_number = G < 14 ? D - 4716 : D - 4716 + 1;
  // Stored as 16-bit unsigned numbers: years before 1 and beyond 65535 wrap.
  year = static_cast<std::uint16_t>(year_number);
  month = static_cast<std::uint16_t>(month_number);
  day = static_cast<std::uint16_t>(day_of_month);
}

}  // namespace

real datetime_to_julian_day(TDateTime t) {
  require_finite_moment(t);
  return static_cast<real>(t) + julian_day_offset;
}

TDateTime julian_day_to_datetime(real jd) {
  // An extended jd may lie beyond the range of a double.
  return static_cast<TDateTime>(checked_result(static_cast<TDateTime>(jd - julian_day_offset), jd));
}

bool leap_year_with_calendar_switch(std::uint16_t year) {
  // So 1500 counts as leap and 1700 does not.
  if (year < 1583) return year % 4 == 0;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

real julian_calendar_date_to_jd(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  return calendar_to_jd(TCalendar::julian, year, month, day);
}

real gregorian_calendar_date_to_jd(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  return calendar_to_jd(TCalendar::gregorian, year, month, day);
}

real calendar_date_to_jd_with_switch(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                                     real switch_jd) {
  const real julian = julian_calendar_date_to_jd(year, month, day);
  // The Julian reading is computed first so that year and month errors come before this check.
  if (std::isnan(switch_jd)) platform::raise_invalid_op();  // no order with a NaN
  if (julian < switch_jd) return julian;
  const real gregorian = gregorian_calendar_date_to_jd(year, month, day);
  // A date whose Julian reading is at or past the switch while its Gregorian reading is before it
  // lies in the skipped days: 1582-10-10 reads as 2299165.5 Julian but 2299155.5 Gregorian.
  if (gregorian < switch_jd) throw EConvertError("Date invalid due to calendar change");
  return gregorian;
}

real calendar_date_to_jd(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  return calendar_date_to_jd_with_switch(year, month, day, calendar_switch_jd);
}

void jd_to_julian_calendar_date(real jd, std::uint16_t& year, std::uint16_t& month,
                                std::uint16_t& day) {
  jd_to_date(TCalendar::julian, jd, year, month, day);
}

void jd_to_gregorian_calendar_date(real jd, std::uint16_t& year, std::uint16_t& month,
                                   std::uint16_t& day) {
  jd_to_date(TCalendar::gregorian, jd, year, month, day);
}

void jd_to_calendar_date_with_switch(real jd, std::uint16_t& year, std::uint16_t& month,
                                     std::uint16_t& day, real switch_jd) {
  // No order with a NaN switch; the checks of jd itself come first.
  if (std::isnan(switch_jd) && jd >= 0) platform::raise_invalid_op();
  jd_to_date(jd < switch_jd ? TCalendar::julian : TCalendar::gregorian, jd, year, month, day);
}

void jd_to_calendar_date(real jd, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day) {
  jd_to_calendar_date_with_switch(jd, year, month, day, calendar_switch_jd);
}

TDateTime encode_date_with_calendar_switch(std::uint16_t year, std::uint16_t month,
                                           std::uint16_t day) {
  return julian_day_to_datetime(calendar_date_to_jd(year, month, day));
}

void decode_date_with_calendar_switch(TDateTime t, std::uint16_t& year, std::uint16_t& month,
                                      std::uint16_t& day) {
  jd_to_calendar_date(datetime_to_julian_day(t), year, month, day);
}

}  // namespace moon
