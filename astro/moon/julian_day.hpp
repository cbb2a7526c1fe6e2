#pragma once

#include <cstdint>

#include "astro/moon/module_values.hpp"

// Julian day numbers, the Julian and Gregorian calendars and the change from the one
// to the other. Inside the library a TDateTime is the Julian day minus
// julian_day_offset; its date is a Julian-calendar date before 1582-10-15 and a
// Gregorian one from then on. Dates are years 1..9999, months 1..12; a day beyond
// the end of its month runs on into the next months (31 April is 1 May).
// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 7.

namespace moon {

// Julian day of 1582-10-15 00:00, the first Gregorian day.
inline constexpr real calendar_switch_jd = REAL_C(2299160.5);
// Other first days of the Gregorian calendar, for callers with a switch of their own.
inline constexpr real calendar_switch_jd_1752 = REAL_C(2361221.5);  // 1752-09-14
inline constexpr real calendar_switch_jd_1753 = REAL_C(2361389.5);  // 1753-03-01
inline constexpr real calendar_switch_jd_1918 = REAL_C(2421638.5);  // 1918-02-14

// t + julian_day_offset. EInvalidOp for a moment that is not finite.
real datetime_to_julian_day(TDateTime t);
// jd - julian_day_offset, rounded to a double. EOverflow beyond the range of a double.
TDateTime julian_day_to_datetime(real jd);

// Julian rule up to 1582 (every fourth year), Gregorian rule from 1583 on.
bool leap_year_with_calendar_switch(std::uint16_t year);

// The Julian day of the date's midnight (a number ending in .5).
// EConvertError "Invalid year" (outside 1..9999), then "Invalid month" (outside 1..12).
real julian_calendar_date_to_jd(std::uint16_t year, std::uint16_t month, std::uint16_t day);
real gregorian_calendar_date_to_jd(std::uint16_t year, std::uint16_t month, std::uint16_t day);
// In the calendar that holds on the date: Julian before switch_jd, else Gregorian.
// Also EConvertError "Date invalid due to calendar change" for a skipped day, and
// EInvalidOp for a switch_jd that is not a number.
real calendar_date_to_jd_with_switch(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                                     real switch_jd);
real calendar_date_to_jd(std::uint16_t year, std::uint16_t month, std::uint16_t day);

// The date of the day that holds jd; the outputs are written only on success.
// EConvertError "Negative julian dates not supported" when jd < 0. Years outside
// 0..65535 are stored modulo 65536.
void jd_to_julian_calendar_date(real jd, std::uint16_t& year, std::uint16_t& month,
                                std::uint16_t& day);
void jd_to_gregorian_calendar_date(real jd, std::uint16_t& year, std::uint16_t& month,
                                   std::uint16_t& day);
// Julian calendar when jd < switch_jd (time of day included), else Gregorian;
// EInvalidOp for a jd or a switch_jd that is not a number.
void jd_to_calendar_date_with_switch(real jd, std::uint16_t& year, std::uint16_t& month,
                                     std::uint16_t& day, real switch_jd);
void jd_to_calendar_date(real jd, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);

// The whole-day TDateTime of a date, with the change of 1582; failures as
// calendar_date_to_jd.
TDateTime encode_date_with_calendar_switch(std::uint16_t year, std::uint16_t month,
                                           std::uint16_t day);
// The date of the day that holds t, with the change of 1582. EInvalidOp for a moment
// that is not finite.
void decode_date_with_calendar_switch(TDateTime t, std::uint16_t& year, std::uint16_t& month,
                                      std::uint16_t& day);

}  // namespace moon
