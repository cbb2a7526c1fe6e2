#pragma once

#include <cstdint>

// The standard date and time routines: a TDateTime is whole days since 1899-12-30
// 00:00 plus the fraction of the day, read in the Gregorian calendar extended
// backwards over all years. A negative value is read as its whole part, taken towards
// zero, for the day and the absolute value of its fraction for the time of day
// (-1.25 is 1899-12-29 06:00).

using TDateTime = double;

namespace platform {

struct TDate {
  std::uint16_t year, month, day;
};

struct TTimeOfDay {
  std::uint16_t hour, minute, second, millisecond;
};

// The whole-day value of a Gregorian date, years 1 to 9999.
// Fails with EConvertError "<y>-<m>-<d> is not a valid date specification".
TDateTime encode_date(std::uint16_t year, std::uint16_t month, std::uint16_t day);

// The TDateTime of a day and a time of day: date is a whole value (as encode_date gives)
// and fraction the part of the day gone, 0 up to 1. From 1899-12-30 on that is
// date + fraction; before it, date - fraction, so that the whole part stays the day and
// the fraction's absolute value is the time of day (1899-12-29 18:00 is -1.75), and
// decode_date and decode_time give the day and the time back.
TDateTime compose_date_time(TDateTime date, double fraction);

// The Gregorian date of the day that holds t (whole part towards zero), from
// 0001-01-01 to 9999-12-31. Fails with EConvertError outside that range.
TDate decode_date(TDateTime t);

// The time of day of t from the absolute value of its fraction, rounded to the
// nearest millisecond (halves to even) and kept within 00:00:00.000 to 23:59:59.999.
// Fails with EInvalidOp for a value that is not finite.
TTimeOfDay decode_time(TDateTime t);

// Day of the week of the day that holds t: 1 = Sunday .. 7 = Saturday.
int day_of_week(TDateTime t);

// Day of the year of the day that holds t: 1 .. 366.
int day_of_year(TDateTime t);

}  // namespace platform
