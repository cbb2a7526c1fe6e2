#include "astro/moon/jewish_calendar.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>

#include "astro/errors.hpp"
#include "astro/moon/julian_day.hpp"

namespace {
using moon::encode_date_with_calendar_switch;
using testing::StrEq;
using testing::ThrowsMessage;

struct CivilDate {
  std::uint16_t year, month, day;
};
struct JewishDate {
  std::uint16_t year, month, day;
};

TDateTime civil(CivilDate date) {
  return encode_date_with_calendar_switch(date.year, date.month, date.day);
}

struct PassoverCase {
  std::int32_t year;
  CivilDate date;  // Julian calendar before 1582-10-15
};
// Each agrees with the molad rules below.
constexpr PassoverCase passovers[] = {
    {359, {359, 3, 30}},   // the first accepted year
    {360, {360, 3, 18}},   // Q = -3.048418209496: M = -4, j = 0, a = 0, D = 18
    {1582, {1582, 4, 7}},  // the last year without the century term, Julian calendar
    {1583, {1583, 4, 7}},  // the first year with it, Gregorian calendar
    {2024, {2024, 4, 23}}, {2025, {2025, 4, 13}},
    {3430, {3430, 5, 1}},   // D = 62: 31 April runs on into May
    {9999, {9999, 5, 25}},  // the last accepted year, D = 86
};

TEST(PassoverDate, MatchesFixedCalendar) {
  for (const auto& c : passovers) {
    SCOPED_TRACE(testing::Message() << "year " << c.year);
    EXPECT_EQ(moon::passover_date(c.year), civil(c.date));
  }
}

// R.D. (day 1 = 0001-01-01 of the proleptic Gregorian calendar) of 1 Tishri of the
// Jewish year, from the molad of Tishri and the four postponements.
// Reingold & Dershowitz, Calendrical Calculations, 3rd ed. (2008), ch. 8.
std::int64_t days_elapsed(std::int64_t jewish_year) {
  const std::int64_t months_elapsed = (235 * jewish_year - 234) / 19;
  const std::int64_t parts_elapsed = 12084 + 13753 * months_elapsed;
  std::int64_t days = 29 * months_elapsed + parts_elapsed / 25920;
  if ((3 * (days + 1)) % 7 < 3) days += 1;
  return days;
}
std::int64_t new_year_rd(std::int64_t jewish_year) {
  const std::int64_t before = days_elapsed(jewish_year - 1);
  const std::int64_t here = days_elapsed(jewish_year);
  const std::int64_t after = days_elapsed(jewish_year + 1);
  const std::int64_t delay = after - here == 356 ? 2 : here - before == 382 ? 1 : 0;
  return -1373427 + here + delay;
}

TEST(PassoverDate, EveryYearAgreesWithTheMoladRules) {
  for (std::int32_t year = 359; year <= 9999; ++year) {
    // Passover lies 163 days before the new year of the Jewish year year + 3761.
    const std::int64_t rd = new_year_rd(year + 3761) - 163;
    const TDateTime expected =
        moon::julian_day_to_datetime(static_cast<astro::real>(rd) + REAL_C(1721424.5));
    ASSERT_EQ(moon::passover_date(year), expected) << "year " << year;
  }
}

TEST(PassoverDate, YearsOutsideTheRuleFail) {
  for (const std::int32_t year : {358, 0, -1, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(testing::Message() << "year " << year);
    EXPECT_THAT([&] { (void)moon::passover_date(year); },
                ThrowsMessage<E_OutOfAlgorithmRange>(StrEq("Out of range of the algorithm")));
  }
  // 67560 has the low 16 bits of 2024: it must not reach the encoder as that year.
  for (const std::int32_t year : {10000, 65535, 67560, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(testing::Message() << "year " << year);
    EXPECT_THAT([&] { (void)moon::passover_date(year); },
                ThrowsMessage<EConvertError>(StrEq("Invalid year")));
  }
}

TEST(JewishTables, MonthColumnsAddUpToYearLengths) {
  for (std::size_t kind = 0; kind < moon::jewish_year_lengths.size(); ++kind) {
    std::int32_t total = 0;
    for (const auto& row : moon::jewish_month_lengths) total += row[kind];
    EXPECT_EQ(total, moon::jewish_year_lengths[kind]) << "kind " << kind;
  }
  EXPECT_EQ(moon::jewish_month_names[0], "Nisan");
  EXPECT_EQ(moon::jewish_month_names[12], "Adar 2");
  EXPECT_EQ(moon::jewish_month_abbreviations[4], "Av");
  EXPECT_EQ(moon::jewish_month_abbreviations[12], "Ad2");
}

TEST(JewishYearKind, LeapAndCommonYears) {
  EXPECT_EQ(moon::jewish_year_kind(5784), 3);  // 383 days
  EXPECT_EQ(moon::jewish_year_kind(5785), 2);  // 355 days
  EXPECT_EQ(moon::jewish_year_kind(5786), 1);  // 354 days
}

TEST(JewishYearKind, AcceptsOnlyYearsWithTwoPassovers) {
  EXPECT_NO_THROW((void)moon::jewish_year_kind(4120));
  EXPECT_NO_THROW((void)moon::jewish_year_kind(13759));
  for (const std::uint16_t year : {0, 4119}) {
    EXPECT_THAT([&] { (void)moon::jewish_year_kind(year); },
                ThrowsMessage<E_OutOfAlgorithmRange>(StrEq("Out of range of the algorithm")));
  }
  for (const std::uint16_t year : {13760, 65535}) {
    EXPECT_THAT([&] { (void)moon::jewish_year_kind(year); },
                ThrowsMessage<EConvertError>(StrEq("Invalid year")));
  }
}

struct DateCase {
  JewishDate jewish;
  CivilDate date;
};
constexpr DateCase dates[] = {
    {{5783, 6, 29}, {2023, 9, 15}},  // the last day of a year
    {{5784, 7, 1}, {2023, 9, 16}},   // 1 Tishri
    {{5784, 13, 1}, {2024, 3, 11}},  // the second Adar of a leap year
    {{5784, 1, 15}, {2024, 4, 23}},  // Passover
};

TEST(JewishDateToDatetime, KnownDates) {
  for (const auto& c : dates) {
    SCOPED_TRACE(testing::Message()
                 << c.jewish.year << '-' << c.jewish.month << '-' << c.jewish.day);
    EXPECT_EQ(moon::jewish_date_to_datetime(c.jewish.year, c.jewish.month, c.jewish.day),
              civil(c.date));
  }
}

TEST(DatetimeToJewishDate, KnownDates) {
  for (const auto& c : dates) {
    for (const double time_of_day : {0.0, 0.75}) {
      SCOPED_TRACE(testing::Message() << c.date.year << '-' << c.date.month << '-' << c.date.day
                                      << " + " << time_of_day);
      std::uint16_t year, month, day;
      moon::datetime_to_jewish_date(civil(c.date) + time_of_day, year, month, day);
      EXPECT_EQ(year, c.jewish.year);
      EXPECT_EQ(month, c.jewish.month);
      EXPECT_EQ(day, c.jewish.day);
    }
  }
}

struct InvalidDateCase {
  JewishDate jewish;
  const char* message;
};
// The year is checked first, then the month, then the day.
constexpr InvalidDateCase invalid_dates[] = {
    {{5785, 13, 1}, "Invalid month"},  // a common year has no month 13
    {{5785, 0, 1}, "Invalid month"},  {{5785, 14, 1}, "Invalid month"},
    {{5785, 0, 0}, "Invalid month"},  {{5785, 13, 40}, "Invalid month"},
    {{5786, 8, 30}, "Invalid day"},  // kind 1: Heshvan has 29 days
    {{5786, 7, 0}, "Invalid day"},    {{5784, 7, 31}, "Invalid day"},
    {{5784, 13, 30}, "Invalid day"},
};

TEST(JewishDateToDatetime, InvalidMonthsAndDaysFail) {
  for (const auto& c : invalid_dates) {
    SCOPED_TRACE(testing::Message()
                 << c.jewish.year << '-' << c.jewish.month << '-' << c.jewish.day);
    EXPECT_THAT(
        [&] { (void)moon::jewish_date_to_datetime(c.jewish.year, c.jewish.month, c.jewish.day); },
        ThrowsMessage<EConvertError>(StrEq(c.message)));
  }
  EXPECT_THAT([] { (void)moon::jewish_date_to_datetime(4119, 0, 0); },
              ThrowsMessage<E_OutOfAlgorithmRange>(StrEq("Out of range of the algorithm")));
  EXPECT_THAT([] { (void)moon::jewish_date_to_datetime(13760, 14, 0); },
              ThrowsMessage<EConvertError>(StrEq("Invalid year")));
}

TEST(DatetimeToJewishDate, WorksFromTishri4120ToTheDayBeforeTishri13760) {
  const TDateTime first = moon::jewish_date_to_datetime(4120, 7, 1);
  EXPECT_EQ(first, moon::passover_date(359) + 163);
  const TDateTime last = moon::jewish_date_to_datetime(13759, 6, 29);
  EXPECT_EQ(last, moon::passover_date(9999) + 162);

  std::uint16_t year = 1, month = 2, day = 3;
  moon::datetime_to_jewish_date(last + 0.99, year, month, day);
  EXPECT_EQ(year, 13759);
  EXPECT_EQ(month, 6);
  EXPECT_EQ(day, 29);

  year = 1, month = 2, day = 3;
  EXPECT_THAT([&] { moon::datetime_to_jewish_date(first - 0.25, year, month, day); },
              ThrowsMessage<E_OutOfAlgorithmRange>(StrEq("Out of range of the algorithm")));
  EXPECT_THAT([&] { moon::datetime_to_jewish_date(last + 1, year, month, day); },
              ThrowsMessage<EConvertError>(StrEq("Invalid year")));
  // A moment beyond the year 65535, whose 16-bit civil year wraps round into the
  // accepted range, is refused like the years 10000 to 65535.
  const TDateTime wrapped = civil({2024, 6, 1}) + 164.0 * 146097;  // 67624-06-01
  EXPECT_THAT([&] { moon::datetime_to_jewish_date(wrapped, year, month, day); },
              ThrowsMessage<EConvertError>(StrEq("Invalid year")));
  EXPECT_EQ(year, 1);  // the outputs are untouched by a failure
  EXPECT_EQ(month, 2);
  EXPECT_EQ(day, 3);
}

// Walks every date of the Jewish years first..last in the year's order of months
// (Tishri to Adar 2, then Nisan to Elul), checking that each lies one day after the
// one before and converts back to itself, and marks the kinds of year it walks.
void expect_round_trip(std::uint16_t first, std::uint16_t last, std::array<bool, 6>& kinds_seen) {
  TDateTime expected = moon::jewish_date_to_datetime(first, 7, 1);
  for (std::uint16_t year = first; year <= last; ++year) {
    const auto kind = static_cast<std::size_t>(moon::jewish_year_kind(year));
    kinds_seen[kind] = true;
    for (std::uint16_t place = 0; place < moon::jewish_month_count; ++place) {
      const auto month = static_cast<std::uint16_t>((place + 6) % 13 + 1);
      const std::uint16_t length = moon::jewish_month_lengths[month - 1][kind];
      for (std::uint16_t day = 1; day <= length; ++day) {
        SCOPED_TRACE(testing::Message() << year << '-' << month << '-' << day);
        const TDateTime t = moon::jewish_date_to_datetime(year, month, day);
        ASSERT_EQ(t, expected) << "not the day after the one before";
        std::uint16_t back_year, back_month, back_day;
        moon::datetime_to_jewish_date(t + 0.5, back_year, back_month, back_day);
        ASSERT_EQ(back_year, year);
        ASSERT_EQ(back_month, month);
        ASSERT_EQ(back_day, day);
        expected = expected + 1;
      }
    }
  }
}

TEST(JewishCalendar, EveryDateRoundTripsNearBothEndsAndAcrossTheCalendarChange) {
  for (const auto& [first, last] : {std::pair<std::uint16_t, std::uint16_t>{4120, 4180},
                                    {5330, 5360},  // autumn 1569 to autumn 1600
                                    {13700, 13759}}) {
    SCOPED_TRACE(testing::Message() << "years " << first << " to " << last);
    std::array<bool, 6> kinds_seen{};
    expect_round_trip(first, last, kinds_seen);
    EXPECT_EQ(std::count(kinds_seen.begin(), kinds_seen.end(), true), 6)
        << "not every kind of year was walked";
  }
}

}  // namespace
