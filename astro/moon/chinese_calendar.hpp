#pragma once

#include <cstdint>

#include "astro/moon/module_values.hpp"

// The Chinese lunisolar calendar, computed astronomically in China time: a month
// begins on the day of a new moon; the months are numbered from the month that holds
// the December solstice (month 11); in a span of 13 months from one such month to the
// next, the first month without a principal solar term is a leap month and repeats
// the number of the month before it; the year begins with the second new moon after
// the December solstice, the third when a leap month falls between.
// China time is the library's time plus 8 hours from 1929 on and plus 7 h 45 min 40 s
// (the mean time of Beijing) before. A day is the TDateTime of its China-time
// midnight, a whole number; dates are read in the Julian calendar before 1582-10-15.
// Source: the rules as given by Aslaksen, The Mathematics of the Chinese Calendar
// (2010), with new moons and solar terms from the library's own ephemerides.

namespace moon {

// The twelve earthly branches, by their animals.
enum class TChineseZodiac : std::int32_t {
  ch_rat,
  ch_ox,
  ch_tiger,
  ch_rabbit,
  ch_dragon,
  ch_snake,
  ch_horse,
  ch_goat,
  ch_monkey,
  ch_chicken,
  ch_dog,
  ch_pig,
};

// The ten heavenly stems.
enum class TChineseStem : std::int32_t {
  ch_jia,
  ch_yi,
  ch_bing,
  ch_ding,
  ch_wu,
  ch_ji,
  ch_geng,
  ch_xin,
  ch_ren,
  ch_gui,
};

// A place in the sixty-step cycle of branches and stems.
struct TChineseCycle {
  TChineseZodiac zodiac;  // 0..11
  TChineseStem stem;      // 0..9
};

struct TChineseDate {
  std::int32_t cycle;       // number of the sixty-year cycle, from 1
  std::int32_t year;        // year within the cycle, 1..60
  std::int32_t epoch_year;  // Gregorian year Y + 2637 for the year that begins in Y
  std::int32_t month;       // 1..12
  bool leap_month;          // the month repeats the number of the month before it
  bool leap_year;           // the solstice span that holds the date has 13 months
  std::int32_t day;         // 1..30
  TChineseCycle year_cycle;
  TChineseCycle day_cycle;
  TChineseCycle month_cycle;
};

// UT (the library's time) to China time and back; the offset is chosen by the
// calendar year of the value converted (8 hours from 1929 on, 7 h 45 min 40 s
// before), so within hours of the change the two are not inverse.
// EConvertError "Negative julian dates not supported" before Julian day 0.
TDateTime ut_to_china_time(TDateTime t);
TDateTime china_time_to_ut(TDateTime t);

// The whole day (China time) of the last new moon at or before the China-time moment
// t, and of the first new moon at or after it. For the midnight m of a month start,
// chinese_month_start(m) is the start of the month before.
TDateTime chinese_month_start(TDateTime t);
TDateTime next_chinese_month_start(TDateTime t);

// The whole day (China time) of the first principal term at or after the China-time
// moment t, and of the last one strictly before it.
TDateTime next_principal_term_day(TDateTime t);
TDateTime last_principal_term_day(TDateTime t);

// Whether no principal term falls in the month that begins on the month start m.
bool month_has_no_principal_term(TDateTime m);
// Whether any month from the month start `first` up to and including the month start
// `last` has no principal term (only `last` is tested when last <= first). EInvalidOp
// when either is not finite; EConvertError "Negative julian dates not supported" at
// once for a `first` before Julian day 0.
bool no_principal_term_month_between(TDateTime first, TDateTime last);

// The day of the first day of the Chinese year that begins in Gregorian year y.
// EConvertError "Invalid year" when y - 1 or y, taken as 16-bit unsigned values, lies
// outside 1..9999.
TDateTime lunar_new_year_date(std::int32_t y);

// The Chinese date of the day of t, read as a China-time date (the time of day plays
// no part). EConvertError "Invalid year" in the calendar years 1 and 9999, and
// "Negative julian dates not supported" before Julian day 0.
TChineseDate datetime_to_chinese_date(TDateTime t);

// The day of a Chinese date, from its cycle, year, month, leap_month and day (the
// other fields are not read). EConvertError "Invalid chinese date" for a date that
// does not exist (day beyond the month's length, a leap month the year lacks, month
// outside 1..12, year outside 1..60), and the failures of lunar_new_year_date and
// datetime_to_chinese_date for the years reached.
TDateTime chinese_date_to_datetime(TChineseDate d);

}  // namespace moon
