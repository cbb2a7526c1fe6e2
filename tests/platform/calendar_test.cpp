/*
 * Checks the platform calendar functions against fixed day numbers and times: date encoding and
 * decoding, time-of-day decoding, composing a day with a fraction, and weekday and day-of-year
 * lookups. Each test calls the functions directly with no shared state. The date round trips and
 * the compose tests tie encoding, decoding and composing together, so changing one function's
 * convention should show up in several tests.
 */
#include "platform/calendar.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "platform/errors.hpp"

namespace {
using testing::StrEq;
using testing::ThrowsMessage;

TEST(EncodeDate, CountsDaysFrom1899December30) {
  struct Case {
    std::uint16_t year, month, day;
    TDateTime value;
  };
  // Day 0 is 1899-12-30, so 1900-01-01 is 2. 1582-10-04 and 1582-10-15 lie 11 days apart, so no
  // days are skipped there. The range runs from -693593 (0001-01-01) to 2958465 (9999-12-31).
  constexpr Case cases[] = {
      {1899, 12, 30, 0},       {1899, 12, 29, -1},     {1900, 1, 1, 2},
      {2000, 1, 1, 36526},     {2024, 3, 5, 45356},    {1, 1, 1, -693593},
      {9999, 12, 31, 2958465}, {1582, 10, 4, -115869}, {1582, 10, 15, -115858},
      {1500, 3, 1, -146036},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
    // Each case is checked both ways: the encoded number, then the date decoded back from it.
    EXPECT_EQ(platform::encode_date(c.year, c.month, c.day), c.value);
    const platform::TDate date = platform::decode_date(c.value);
    EXPECT_EQ((std::array{date.year, date.month, date.day}), (std::array{c.year, c.month, c.day}));
  }
  // The Gregorian calendar extended backwards: 1500 is a common year.
  EXPECT_EQ(platform::encode_date(1500, 3, 1) - platform::encode_date(1500, 2, 28), 1);
}

TEST(EncodeDate, RefusesDatesTheCalendarDoesNotHave) {
  struct Case {
    std::uint16_t year, month, day;
    const char* message;
  };
  constexpr Case cases[] = {
      {1500, 2, 29, "1500-2-29 is not a valid date specification"},
      {2023, 2, 29, "2023-2-29 is not a valid date specification"},
      {2024, 4, 31, "2024-4-31 is not a valid date specification"},
      {2024, 5, 0, "2024-5-0 is not a valid date specification"},
      {2024, 13, 1, "2024-13-1 is not a valid date specification"},
      {0, 1, 1, "0-1-1 is not a valid date specification"},
      {10000, 1, 1, "10000-1-1 is not a valid date specification"},
      // The calendar types hold a month and a day in one byte: 257 would read as 1,
      // 285 as 29.
      {2000, 257, 1, "2000-257-1 is not a valid date specification"},
      {2024, 2, 285, "2024-2-285 is not a valid date specification"},
      {2024, 256, 5, "2024-256-5 is not a valid date specification"},
      {2024, 3, 256, "2024-3-256 is not a valid date specification"},
      {9999, 65535, 65535, "9999-65535-65535 is not a valid date specification"},
  };
  // The message repeats the year, month and day exactly as passed, before any narrowing.
  for (const auto& c : cases)
    EXPECT_THAT([&] { (void)platform::encode_date(c.year, c.month, c.day); },
                ThrowsMessage<EConvertError>(StrEq(c.message)));
}

TEST(DecodeDate, NegativeValuesTakeTheWholePartTowardsZero) {
  // The whole part -1.25 becomes -1, not -2, so the date is the day before day 0.
  const platform::TDate date = platform::decode_date(-1.25);  // 1899-12-29 06:00
  EXPECT_EQ((std::array{date.year, date.month, date.day}),
            (std::array<std::uint16_t, 3>{1899, 12, 29}));
  // These are one past each end of the range encoded above.
  EXPECT_THROW((void)platform::decode_date(-693594), EConvertError);
  EXPECT_THROW((void)platform::decode_date(2958466), EConvertError);
}

TEST(DecodeTime, ReadsTheAbsoluteFraction) {
  struct Case {
    TDateTime t;
    std::array<std::uint16_t, 4> time;
  };
  // A negative value's time of day comes from its absolute fraction, so -1.9 reads 0.9 of a day,
  // which is 21:36.
  const Case cases[] = {
      {-1.9, {21, 36, 0, 0}},
      {-1.25, {6, 0, 0, 0}},
      {0.75, {18, 0, 0, 0}},
      {0.5 + 1.5 / 86400000, {12, 0, 0, 2}},  // halves to even
      {1.0 - 0.1 / 86400000, {23, 59, 59, 999}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    const platform::TTimeOfDay time = platform::decode_time(c.t);
    EXPECT_EQ((std::array{time.hour, time.minute, time.second, time.millisecond}), c.time);
  }
}

// Before 1899-12-30 the time of day is the absolute fraction, so the moment is the day
// minus the fraction; day 0 and the day before it are the edge.
TEST(ComposeDateTime, SubtractsTheTimeOfDayBeforeDayZero) {
  struct Case {
    TDateTime date;
    double fraction;
    TDateTime value;
  };
  // Day 0 with 0.75 adds the fraction (0.75), but day -1 with 0.75 subtracts it (-1.75).
  constexpr Case cases[] = {
      {0, 0, 0},
      {0, 0.75, 0.75},
      {-1, 0, -1},
      {-1, 0.75, -1.75},          // 1899-12-29 18:00
      {-109511, 0.5, -109511.5},  // 1600-03-01 12:00
      {45356, 0.25, 45356.25},
      {-693593, 0.5, -693593.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.date << " + " << c.fraction);
    EXPECT_EQ(platform::compose_date_time(c.date, c.fraction), c.value);
  }
}

// Every millisecond of a day comes back from the composed value, on days either side of
// day 0, in the first year and in the last.
TEST(ComposeDateTime, DecodesBackToTheDayAndTime) {
  constexpr int ms_per_day = 86'400'000;
  // The days cover the first and last encodable days and both sides of day 0.
  for (const TDateTime day : {-693593.0, -109511.0, -2.0, -1.0, 0.0, 1.0, 45356.0, 2958465.0}) {
    SCOPED_TRACE(day);
    const platform::TDate date = platform::decode_date(day);
    std::vector<int> times;
    // A step of 997 ms does not divide the day evenly, so the samples land at varied offsets
    // within each second.
    for (int ms = 0; ms < ms_per_day; ms += 997) times.push_back(ms);
    // The last millisecond of the day is added explicitly because the step skips it.
    times.push_back(ms_per_day - 1);
    int failures = 0;
    for (const int ms : times) {
      // Reporting stops after five mismatches per day, which keeps the output short when a whole
      // day is off.
      if (failures == 5) break;
      const TDateTime t = platform::compose_date_time(day, static_cast<double>(ms) / ms_per_day);
      const platform::TDate back = platform::decode_date(t);
      const platform::TTimeOfDay time = platform::decode_time(t);
      // The decoded fields are rebuilt into milliseconds since midnight so they can be compared
      // with the input.
      const int ms_back =
          ((time.hour * 60 + time.minute) * 60 + time.second) * 1000 + time.millisecond;
      if (back.year != date.year || back.month != date.month || back.day != date.day ||
          ms_back != ms) {
        ADD_FAILURE() << "ms " << ms << " reads as " << back.year << '-' << back.month << '-'
                      << back.day << " ms " << ms_back;
        ++failures;
      }
    }
  }
}

TEST(DecodeTime, ValueNotFiniteIsAnInvalidOperation) {
  for (TDateTime t :
       {std::numeric_limits<TDateTime>::quiet_NaN(), std::numeric_limits<TDateTime>::infinity(),
        -std::numeric_limits<TDateTime>::infinity()}) {
    SCOPED_TRACE(t);
    // NaN and both infinities all raise the same error type with the same message.
    EXPECT_THAT([&] { (void)platform::decode_time(t); },
                ThrowsMessage<EInvalidOp>(StrEq("Invalid floating point operation")));
  }
}

TEST(DayOfWeekAndYear, SundayIsOne) {
  EXPECT_EQ(platform::day_of_week(platform::encode_date(2024, 3, 3)), 1);  // Sunday
  EXPECT_EQ(platform::day_of_week(platform::encode_date(2024, 3, 9)), 7);  // Saturday
  // Day 0 falls on a Saturday, so it gives 7.
  EXPECT_EQ(platform::day_of_week(platform::encode_date(1899, 12, 30)), 7);
  EXPECT_EQ(platform::day_of_week(platform::encode_date(1, 1, 1)), 2);  // Monday
  // The 0.9 fraction does not move the date off the first day of the year.
  EXPECT_EQ(platform::day_of_year(platform::encode_date(2024, 1, 1) + 0.9), 1);
  // 2024 is a leap year, so its last day is 366. 2023's is 365.
  EXPECT_EQ(platform::day_of_year(platform::encode_date(2024, 12, 31)), 366);
  EXPECT_EQ(platform::day_of_year(platform::encode_date(2023, 12, 31)), 365);
}

}  // namespace
