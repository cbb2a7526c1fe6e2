#include "astro/moon/chinese_calendar.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "astro/moon/julian_day.hpp"
#include "astro/moon/phase_search.hpp"
#include "platform/errors.hpp"
#include "support/tolerance.h"

namespace {
using moon::TChineseDate;
using moon::TChineseStem;
using moon::TChineseZodiac;
using testing::StrEq;
using testing::ThrowsMessage;
using namespace tolerance;

TDateTime date(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  return moon::encode_date_with_calendar_switch(year, month, day);
}

std::string date_text(TDateTime t) {
  std::uint16_t year, month, day;
  moon::decode_date_with_calendar_switch(t, year, month, day);
  return testing::PrintToString(year) + '-' + testing::PrintToString(month) + '-' +
         testing::PrintToString(day);
}

TDateTime december_solstice_day(std::uint16_t year) {
  return moon::next_principal_term_day(date(year, 12, 15));
}

TEST(ChinaTime, OffsetChangesIn1929) {
  const astro::real before_1929 = astro::real{27940} / 86400;  // 7 h 45 min 40 s
  const astro::real from_1929 = astro::real{1} / 3;            // 8 h
  const TDateTime early = date(1928, 6, 1) + 0.25;
  EXPECT_EQ(moon::ut_to_china_time(early), static_cast<TDateTime>(early + before_1929));
  EXPECT_EQ(moon::china_time_to_ut(early), static_cast<TDateTime>(early - before_1929));
  const TDateTime late = date(2024, 6, 1) + 0.25;
  EXPECT_EQ(moon::ut_to_china_time(late), static_cast<TDateTime>(late + from_1929));
  EXPECT_EQ(moon::china_time_to_ut(late), static_cast<TDateTime>(late - from_1929));

  // 1928-12-31 16:20 UT is 1929-01-01 00:05:40 China time by the old offset; the way
  // back takes the new one, so the moment comes back 14 min 20 s early.
  const TDateTime ut = date(1928, 12, 31) + (16 * 60 + 20) / 1440.0;
  const TDateTime china = moon::ut_to_china_time(ut);
  EXPECT_EQ(date_text(china), "1929-1-1");
  EXPECT_NEAR(china - date(1929, 1, 1), 340 * second, 1e-6 * second);
  EXPECT_NEAR(moon::china_time_to_ut(china), ut - 860 * second, 1e-6 * second);
}

TEST(ChineseMonthStart, WholeDayIsTheFloorAlsoBefore1900) {
  // The new moon of 1899-12-02: its China time is a negative value with a fraction,
  // whose day is the whole number below it, not the one towards zero.
  const TDateTime new_moon = moon::phase_on_or_before(-20, moon::TMoonPhase::Newmoon);
  const TDateTime china = moon::ut_to_china_time(new_moon);
  ASSERT_LT(china, 0);
  ASSERT_NE(china, std::floor(china));
  const TDateTime day = std::floor(china);
  EXPECT_EQ(moon::chinese_month_start(day + 1), day);
  EXPECT_EQ(moon::next_chinese_month_start(day), day);
  // From the month start's midnight the month start before it is found.
  EXPECT_LT(moon::chinese_month_start(day), day - 28);
}

TEST(PrincipalTermDay, DaysOfTheDecemberSolstice) {
  EXPECT_EQ(december_solstice_day(2023), date(2023, 12, 22));
  EXPECT_EQ(december_solstice_day(2024), date(2024, 12, 21));
  // The last term strictly before the solstice day's midnight is November's; from the
  // next midnight on it is the solstice.
  EXPECT_EQ(moon::last_principal_term_day(date(2024, 12, 21)), date(2024, 11, 22));
  EXPECT_EQ(moon::last_principal_term_day(date(2024, 12, 22)), date(2024, 12, 21));
}

struct NewYearCase {
  std::int32_t year;
  // m1, the first month start after the solstice month of year - 1; m11, the
  // solstice month of year; whether m1 lacks a principal term; the new year.
  TDateTime m1, m11;
  bool m1_lacks_term;
  TDateTime new_year;
};

TEST(LunarNewYearDate, SecondOrThirdNewMoonAfterTheSolstice) {
  const NewYearCase cases[] = {
      // 11 lunations from m1 to m11: no leap month, the second new moon.
      {2024, date(2024, 1, 11), date(2024, 12, 1), false, date(2024, 2, 10)},
      // 12 lunations, but both months after the solstice month have a term.
      {2025, date(2024, 12, 31), date(2025, 12, 20), false, date(2025, 1, 29)},
      // 12 lunations and m1 has no term: it is leap month 11, the third new moon.
      {2034, date(2033, 12, 22), date(2034, 12, 11), true, date(2034, 2, 19)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    const TDateTime m1 = moon::next_chinese_month_start(
        december_solstice_day(static_cast<std::uint16_t>(c.year - 1)) + 1);
    const TDateTime m11 =
        moon::chinese_month_start(december_solstice_day(static_cast<std::uint16_t>(c.year)) + 1);
    EXPECT_EQ(date_text(m1), date_text(c.m1));
    EXPECT_EQ(date_text(m11), date_text(c.m11));
    EXPECT_EQ(moon::month_has_no_principal_term(m1), c.m1_lacks_term);
    EXPECT_EQ(date_text(moon::lunar_new_year_date(c.year)), date_text(c.new_year));
  }
  // Both months after the 2024 solstice month have a term.
  EXPECT_FALSE(moon::month_has_no_principal_term(date(2025, 1, 29)));
}

TEST(LunarNewYearDate, YearsOutsideTheCalendarFail) {
  // y - 1 is tried first; the years are taken as 16-bit unsigned values.
  for (std::int32_t year : {1, 10000, 65537}) {
    SCOPED_TRACE(year);
    EXPECT_THAT([&] { (void)moon::lunar_new_year_date(year); },
                ThrowsMessage<EConvertError>(StrEq("Invalid year")));
  }
}

TEST(NoPrincipalTermMonthBetween, FindsTheLeapMonthOfTheSpan) {
  // The span that opens after the 2022 solstice month holds leap month 2
  // (2023-03-22); the months before it all have a term.
  const TDateTime first = date(2022, 12, 23);
  EXPECT_TRUE(moon::month_has_no_principal_term(date(2023, 3, 22)));
  EXPECT_FALSE(moon::no_principal_term_month_between(first, date(2023, 2, 20)));
  EXPECT_TRUE(moon::no_principal_term_month_between(first, date(2023, 3, 22)));
  EXPECT_TRUE(moon::no_principal_term_month_between(first, date(2023, 12, 13)));
  // last <= first: only last is tested.
  EXPECT_TRUE(moon::no_principal_term_month_between(date(2024, 1, 1), date(2023, 3, 22)));
  EXPECT_FALSE(moon::no_principal_term_month_between(date(2024, 1, 1), date(2023, 2, 20)));
}

TEST(NoPrincipalTermMonthBetween, FirstBeforeJulianDayZeroFailsAtOnce) {
  // The walk back from `last` could never reach such a `first`: it fails as the
  // decoder does below Julian day 0, without walking the 80,000 months first.
  const auto before_jd_zero = static_cast<TDateTime>(-moon::julian_day_offset - 2);
  for (TDateTime first : {-1e300, -3e6, before_jd_zero}) {
    SCOPED_TRACE(first);
    EXPECT_THAT([&] { (void)moon::no_principal_term_month_between(first, date(2024, 2, 10)); },
                ThrowsMessage<EConvertError>(StrEq("Negative julian dates not supported")));
  }
}

void expect_cycle(const moon::TChineseCycle& cycle, TChineseZodiac zodiac, TChineseStem stem) {
  EXPECT_EQ(cycle.zodiac, zodiac);
  EXPECT_EQ(cycle.stem, stem);
}

TEST(DatetimeToChineseDate, NewYear2024FieldByField) {
  // The time of day plays no part.
  const TChineseDate c = moon::datetime_to_chinese_date(date(2024, 2, 10) + 0.75);
  EXPECT_EQ(c.cycle, 78);
  EXPECT_EQ(c.year, 41);
  EXPECT_EQ(c.epoch_year, 4661);
  EXPECT_EQ(c.month, 1);
  EXPECT_EQ(c.day, 1);
  EXPECT_FALSE(c.leap_month);
  EXPECT_FALSE(c.leap_year);
  expect_cycle(c.year_cycle, TChineseZodiac::ch_dragon, TChineseStem::ch_jia);
  expect_cycle(c.day_cycle, TChineseZodiac::ch_dragon, TChineseStem::ch_jia);
  expect_cycle(c.month_cycle, TChineseZodiac::ch_pig, TChineseStem::ch_yi);
}

TEST(DatetimeToChineseDate, DayCycleOf2000IsTheFiftyFourthStep) {
  // Day cycle 54: (54 mod 12, 54 mod 10). 2000-01-01 lies in month 11 of the year
  // that began in 1999 (epoch year 1999 + 2637).
  const TChineseDate c = moon::datetime_to_chinese_date(date(2000, 1, 1));
  expect_cycle(c.day_cycle, TChineseZodiac::ch_horse, TChineseStem::ch_wu);
  EXPECT_EQ(c.month, 11);
  EXPECT_EQ(c.day, 25);
  EXPECT_EQ(c.epoch_year, 4636);
}

struct ChineseDateCase {
  std::uint16_t year, month, day;
  std::int32_t epoch_year, chinese_month, chinese_day;
  bool leap_month, leap_year;
};

TEST(DatetimeToChineseDate, AroundTheTurnOfTheGregorianYear) {
  constexpr ChineseDateCase cases[] = {
      // After the December solstice: the span of the solstices of Y and Y + 1, which
      // holds a leap month (2025's month 6); the Chinese year began in Y.
      {2024, 12, 25, 4661, 11, 25, false, true},
      // January before the new year: month 12 of the year that began in Y - 1.
      {2025, 1, 5, 4661, 12, 6, false, true},
      {2023, 1, 21, 4659, 12, 30, false, true},
      // Leap month 11 right after the 2033 solstice month, then month 12 and the new
      // year on the third new moon.
      {2033, 12, 22, 4670, 11, 1, true, true},
      {2034, 1, 20, 4670, 12, 1, false, true},
      {2034, 2, 19, 4671, 1, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
    const TChineseDate d = moon::datetime_to_chinese_date(date(c.year, c.month, c.day));
    EXPECT_EQ(d.epoch_year, c.epoch_year);
    EXPECT_EQ(d.month, c.chinese_month);
    EXPECT_EQ(d.day, c.chinese_day);
    EXPECT_EQ(d.leap_month, c.leap_month);
    EXPECT_EQ(d.leap_year, c.leap_year);
  }
}

TEST(DatetimeToChineseDate, FirstAndLastCalendarYearsFail) {
  for (TDateTime t : {date(1, 6, 1), date(9999, 6, 1)})
    EXPECT_THAT([&] { (void)moon::datetime_to_chinese_date(t); },
                ThrowsMessage<EConvertError>(StrEq("Invalid year")));
  EXPECT_THAT(
      [] {
        (void)moon::datetime_to_chinese_date(-static_cast<TDateTime>(moon::julian_day_offset) - 1);
      },
      ThrowsMessage<EConvertError>(StrEq("Negative julian dates not supported")));
}

// Every month start from the 2022 solstice month to the 2024 new year: the months 11
// and 12 before the year that began on 2023-01-22, its 13 months (leap month 2 among
// them) and the next new year.
const TDateTime month_starts_2022_to_2024[] = {
    date(2022, 11, 24), date(2022, 12, 23), date(2023, 1, 22), date(2023, 2, 20),
    date(2023, 3, 22),  date(2023, 4, 20),  date(2023, 5, 19), date(2023, 6, 18),
    date(2023, 7, 18),  date(2023, 8, 16),  date(2023, 9, 15), date(2023, 10, 15),
    date(2023, 11, 13), date(2023, 12, 13), date(2024, 1, 11), date(2024, 2, 10),
};
const TDateTime leap_month_2_of_2023 = date(2023, 3, 22);

// The months are checked two at a time, each pair a test of its own that runs beside
// the others: a conversion refines dozens of solar positions, and the whole span
// would take minutes in the extended build under emulation.
constexpr std::size_t months_per_shard = 2;

class ChineseMonthRoundTrip : public testing::TestWithParam<std::size_t> {};

TEST_P(ChineseMonthRoundTrip, FirstAndLastDaysOfEachMonthComeBack) {
  // Each month starts at the next new moon after the one before (the first after the
  // solstice month's new moon, 2022-11-24), its first day comes back, and the day
  // before it is the last day of the month before, whose length it gives (so the other
  // days of that month come back as well).
  const std::size_t first = GetParam() * months_per_shard;
  const auto& starts = month_starts_2022_to_2024;
  TChineseDate previous{};
  if (first > 0) previous = moon::datetime_to_chinese_date(starts[first - 1]);
  for (std::size_t i = first; i < first + months_per_shard && i < std::size(starts); ++i) {
    const TDateTime m = starts[i];
    SCOPED_TRACE(date_text(m));
    EXPECT_EQ(moon::next_chinese_month_start(i == 0 ? date(2022, 11, 20) : starts[i - 1] + 1), m);
    const TChineseDate first_day = moon::datetime_to_chinese_date(m);
    EXPECT_EQ(first_day.day, 1);
    EXPECT_EQ(first_day.leap_month, m == leap_month_2_of_2023);
    EXPECT_EQ(moon::chinese_date_to_datetime(first_day), m);
    if (i > 0) {
      const TChineseDate last_day = moon::datetime_to_chinese_date(m - 1);
      EXPECT_EQ(last_day.day, m - starts[i - 1]);
      EXPECT_GE(last_day.day, 29);
      EXPECT_LE(last_day.day, 30);
      EXPECT_EQ(last_day.month, previous.month);
      EXPECT_EQ(last_day.leap_month, previous.leap_month);
      EXPECT_EQ(last_day.year, previous.year);
      EXPECT_EQ(last_day.cycle, previous.cycle);
    }
    previous = first_day;
  }
}

INSTANTIATE_TEST_SUITE_P(MonthsOfALeapYear, ChineseMonthRoundTrip,
                         testing::Range(std::size_t{0},
                                        std::size(month_starts_2022_to_2024) / months_per_shard));

TEST(ChineseDateToDatetime, LeapMonth11Of2033) {
  const TChineseDate d = moon::datetime_to_chinese_date(date(2033, 12, 22) + 10);
  EXPECT_TRUE(d.leap_month);
  EXPECT_EQ(moon::chinese_date_to_datetime(d), date(2033, 12, 22) + 10);
}

TEST(ChineseDateToDatetime, DatesThatDoNotExistFail) {
  // Month 1 of the year that began on 2023-01-22 has 29 days (it ends on 2023-02-19),
  // month 3 is not a leap month; months and years outside their ranges.
  const TChineseDate valid = moon::datetime_to_chinese_date(date(2023, 2, 19));
  ASSERT_EQ(valid.month, 1);
  ASSERT_EQ(valid.day, 29);
  TChineseDate day_30 = valid;
  day_30.day = 30;
  TChineseDate day_0 = valid;
  day_0.day = 0;
  TChineseDate leap_3 = valid;
  leap_3.month = 3;
  leap_3.leap_month = true;
  TChineseDate month_13 = valid;
  month_13.month = 13;
  TChineseDate month_0 = valid;
  month_0.month = 0;
  TChineseDate year_61 = valid;
  year_61.year = 61;
  TChineseDate year_0 = valid;
  year_0.year = 0;
  for (const TChineseDate& d : {day_30, day_0, leap_3, month_13, month_0, year_61, year_0}) {
    SCOPED_TRACE(testing::Message()
                 << "cycle " << d.cycle << " year " << d.year << " month " << d.month
                 << (d.leap_month ? " leap" : "") << " day " << d.day);
    EXPECT_THAT([&] { (void)moon::chinese_date_to_datetime(d); },
                ThrowsMessage<EConvertError>(StrEq("Invalid chinese date")));
  }
  // Leap month 2 of the same year exists.
  TChineseDate leap_2 = valid;
  leap_2.month = 2;
  leap_2.leap_month = true;
  leap_2.day = 1;
  EXPECT_EQ(moon::chinese_date_to_datetime(leap_2), date(2023, 3, 22));
}

}  // namespace
