#include "astro/moon/week_easter.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "astro/errors.hpp"
#include "astro/moon/julian_day.hpp"
#include "platform/calendar.hpp"

namespace {
using testing::StrEq;
using testing::ThrowsMessage;

struct WeekCase {
  std::uint16_t year, month, day;
  std::int32_t week;
};

constexpr WeekCase week_cases[] = {
    {2025, 1, 1, 1},    {2024, 12, 30, 53}, {2024, 12, 31, 53}, {2014, 12, 29, 53},
    {2016, 1, 1, 53},   {2021, 1, 3, 53},   {2023, 1, 1, 52},   {2020, 12, 31, 53},
    {2015, 12, 31, 53}, {2024, 1, 1, 1},    {2024, 12, 29, 52},
};

TEST(WeekOfYear, ListedDates) {
  for (const auto& c : week_cases) {
    SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
    const TDateTime t = moon::encode_date_with_calendar_switch(c.year, c.month, c.day);
    EXPECT_EQ(moon::week_of_year(t), c.week);
    // A time of day changes nothing from 1899-12-30 on.
    EXPECT_EQ(moon::week_of_year(t + 0.999), c.week);
  }
}

// The Monday-based week numbering with week 1 holding January 4, computed from the
// Thursday of the date's week.
std::int32_t common_week_number(std::chrono::sys_days day) {
  using namespace std::chrono;
  const unsigned monday_based = weekday{day}.iso_encoding();  // 1 Monday .. 7 Sunday
  const sys_days thursday = day - days{monday_based} + days{4};
  const year_month_day thursday_date{thursday};
  const sys_days first = sys_days{thursday_date.year() / January / 1};
  return static_cast<std::int32_t>((thursday - first).count() / 7 + 1);
}

TEST(WeekOfYear, DiffersFromCommonNumberingOnlyInLateDecember) {
  using namespace std::chrono;
  const sys_days day_zero = year{1899} / December / 30;
  for (sys_days day = year{1900} / January / 1; day <= sys_days{year{2100} / December / 31};
       day += days{1}) {
    const year_month_day date{day};
    const std::int32_t common = common_week_number(day);
    const std::int32_t expected = (date.month() == December && common == 1) ? 53 : common;
    const auto t = static_cast<TDateTime>((day - day_zero).count());
    ASSERT_EQ(moon::week_of_year(t), expected)
        << static_cast<int>(date.year()) << '-' << static_cast<unsigned>(date.month()) << '-'
        << static_cast<unsigned>(date.day());
  }
}

TEST(WeekOfYear, DayBefore1899IsTakenTowardsZero) {
  // -5.5 is Sunday 1899-12-24 12:00; its day is taken as -5, Monday 1899-12-25, which
  // begins the next week.
  EXPECT_EQ(moon::week_of_year(-5.5), moon::week_of_year(-5));
  EXPECT_EQ(moon::week_of_year(-5.5), moon::week_of_year(-6) + 1);
}

TEST(WeekOfYear, FirstDaysOfTheRange) {
  // Julian 0001-01-01 is a Saturday: week 1 begins on Monday 0001-01-03, and the two
  // days before it need the year 0.
  EXPECT_EQ(moon::week_of_year(moon::encode_date_with_calendar_switch(1, 1, 3)), 1);
  for (std::uint16_t day : {1, 2})
    EXPECT_THAT(
        [&] { (void)moon::week_of_year(moon::encode_date_with_calendar_switch(1, 1, day)); },
        ThrowsMessage<EConvertError>(StrEq("Invalid year")));
  EXPECT_THAT(
      [] { (void)moon::week_of_year(-static_cast<TDateTime>(moon::julian_day_offset) - 1); },
      ThrowsMessage<EConvertError>(StrEq("Negative julian dates not supported")));
}

struct EasterCase {
  std::int32_t year;
  std::uint16_t month, day;
};

constexpr EasterCase easter_cases[] = {
    {2024, 3, 31},
    {2025, 4, 20},
    {1981, 4, 19},  // 26 April moved to 19 April
    {1954, 4, 18},  // 25 April moved to 18 April
    {1583, 4, 10},
    // Julian calendar dates; Meeus, Astronomical Algorithms, 2nd ed., ch. 8.
    {1582, 4, 15},
    {179, 4, 12},
    {711, 4, 12},
    {1243, 4, 12},
};

TEST(EasterSunday, ListedYears) {
  for (const auto& c : easter_cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(moon::easter_sunday(c.year), moon::encode_date_with_calendar_switch(
                                               static_cast<std::uint16_t>(c.year), c.month, c.day));
  }
}

// The anonymous Gregorian algorithm (Meeus, Astronomical Algorithms, 2nd ed., ch. 8),
// as the proleptic Gregorian date of the standard encoder.
TDateTime anonymous_gregorian_easter(std::int32_t year) {
  const std::int32_t a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  const std::int32_t f = (b + 8) / 25, g = (b - f + 1) / 3;
  const std::int32_t h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4;
  const std::int32_t l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
  const std::int32_t n = (h + l - 7 * m + 114) / 31, p = (h + l - 7 * m + 114) % 31;
  return platform::encode_date(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(n),
                               static_cast<std::uint16_t>(p + 1));
}

TEST(EasterSunday, GregorianRuleMatchesAnonymousAlgorithmOverItsRange) {
  // 2300..2399 included, where Gauss's pair is (26, 1).
  for (std::int32_t year = 1583; year <= 2399; ++year) {
    SCOPED_TRACE(year);
    EXPECT_EQ(moon::gregorian_easter_sunday(year), anonymous_gregorian_easter(year));
  }
}

TEST(EasterSunday, Failures) {
  const auto out_of_range =
      ThrowsMessage<E_OutOfAlgorithmRange>(StrEq("Out of range of the algorithm"));
  const auto invalid_year = ThrowsMessage<EConvertError>(StrEq("Invalid year"));
  EXPECT_THAT([] { (void)moon::easter_sunday(2400); }, out_of_range);
  EXPECT_THAT([] { (void)moon::gregorian_easter_sunday(1582); }, out_of_range);
  EXPECT_THAT([] { (void)moon::gregorian_easter_sunday(2400); }, out_of_range);
  EXPECT_THAT([] { (void)moon::easter_sunday(0); }, invalid_year);
  EXPECT_THAT([] { (void)moon::easter_sunday(-1); }, invalid_year);
  // Years whose low 16 bits alias an accepted year are refused too.
  EXPECT_THAT([] { (void)moon::easter_sunday(-65535); }, invalid_year);
  EXPECT_THAT([] { (void)moon::julian_easter_sunday(65537); }, invalid_year);
  EXPECT_THAT([] { (void)moon::julian_easter_sunday(10000); }, invalid_year);
}

}  // namespace
