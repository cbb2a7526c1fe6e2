/*
 * Tests conversion between calendar dates, Julian days and the library's TDateTime day count.
 * Dates before the switch are read in the Julian calendar and later ones in the Gregorian. The
 * tests pin where the switch falls and which ten October days are refused. They also pin how
 * out-of-range days run on into neighbouring months, that the year is checked before the month,
 * and that negative Julian days fail. A walk over every day of years 1 to 9999 checks that
 * decoding and re-encoding gives each day back.
 */
#include "astro/moon/julian_day.hpp"

#include <gmock/gmock.h>
#include <array>
#include <gtest/gtest.h>

#include "platform/calendar.hpp"
#include "platform/errors.hpp"

namespace {
using astro::real;
using testing::StrEq;
using testing::ThrowsMessage;

// A date paired with its Julian day at midnight; Julian days start at noon, so midnight ends in
// .5.
struct DateCase {
  std::uint16_t year, month, day;
  real jd;
};

// Meeus, Astronomical Algorithms, 2nd ed., examples 7.a and 7.b at 0h, the calendar
// switch and the two calendars' leap rules.
constexpr DateCase published_dates[] = {
    {1957, 10, 4, REAL_C(2436115.5)}, {333, 1, 27, REAL_C(1842712.5)},
    {1582, 10, 4, REAL_C(2299159.5)}, {1582, 10, 15, REAL_C(2299160.5)},
    {2000, 1, 1, REAL_C(2451544.5)},  {1, 1, 1, REAL_C(1721423.5)},
    {9999, 12, 31, REAL_C(5373483.5)}, {1500, 2, 29, REAL_C(2268991.5)},
    {1500, 3, 1, REAL_C(2268992.5)},
};

// Each case is checked both ways: the date gives its Julian day, and that Julian day decodes back
// to the same three fields.
TEST(CalendarDateToJd, PublishedDates) {
  for (const auto& c : published_dates) {
    SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
    EXPECT_EQ(moon::calendar_date_to_jd(c.year, c.month, c.day), c.jd);
    std::uint16_t y, m, d;
    moon::jd_to_calendar_date(c.jd, y, m, d);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
  }
}

// Out-of-range days are not rejected but counted on from the month's start, so day 0 is the day
// before day 1. For example, 29 February of a Gregorian common year such as 1700 or 2023 equals 1
// March. The last check confirms that 2000, a leap year, keeps 29 February one day before 1 March.
TEST(CalendarDateToJd, DaysRunOnIntoTheFollowingMonths) {
  struct Case {
    std::uint16_t year, month, day, same_year, same_month, same_day;
  };
  constexpr Case cases[] = {
      {2024, 5, 0, 2024, 4, 30},   // day 0: the last day of the month before
      {2024, 4, 31, 2024, 5, 1},   // 31 April
      {1700, 2, 29, 1700, 3, 1},   // Gregorian common year
      {2023, 2, 29, 2023, 3, 1},
      {2024, 1, 0, 2023, 12, 31},  // across the year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
    EXPECT_EQ(moon::calendar_date_to_jd(c.year, c.month, c.day),
              moon::calendar_date_to_jd(c.same_year, c.same_month, c.same_day));
  }
  EXPECT_EQ(moon::calendar_date_to_jd(2000, 2, 29) + 1, moon::calendar_date_to_jd(2000, 3, 1));
}

// 5 to 14 October 1582 fall between the last Julian day and the first Gregorian day, so the plain
// converter and the TDateTime encoder both refuse them.
TEST(CalendarDateToJd, SkippedDaysFail) {
  for (std::uint16_t day = 5; day <= 14; ++day) {
    EXPECT_THAT([&] { (void)moon::calendar_date_to_jd(1582, 10, day); },
                ThrowsMessage<EConvertError>(StrEq("Date invalid due to calendar change")));
    EXPECT_THAT([&] { (void)moon::encode_date_with_calendar_switch(1582, 10, day); },
                ThrowsMessage<EConvertError>(StrEq("Date invalid due to calendar change")));
  }
}

// Year 0 with month 13, or year 10000 with month 0, must report the year. So all three converters
// test the year range 1 to 9999 before the month.
TEST(CalendarDateToJd, YearIsCheckedBeforeMonth) {
  struct Case {
    std::uint16_t year, month;
    const char* message;
  };
  constexpr Case cases[] = {
      {0, 1, "Invalid year"},     {10000, 1, "Invalid year"}, {0, 13, "Invalid year"},
      {10000, 0, "Invalid year"}, {2000, 0, "Invalid month"}, {2000, 13, "Invalid month"},
      {2000, 14, "Invalid month"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << '-' << c.month);
    EXPECT_THAT([&] { (void)moon::julian_calendar_date_to_jd(c.year, c.month, 1); },
                ThrowsMessage<EConvertError>(StrEq(c.message)));
    EXPECT_THAT([&] { (void)moon::gregorian_calendar_date_to_jd(c.year, c.month, 1); },
                ThrowsMessage<EConvertError>(StrEq(c.message)));
    EXPECT_THAT([&] { (void)moon::encode_date_with_calendar_switch(c.year, c.month, 1); },
                ThrowsMessage<EConvertError>(StrEq(c.message)));
  }
}

// The switch compares the moment itself: 0.1 day before the switch still decodes to 4 October, and
// the switch to 15 October. Given the 1752 switch, its Julian day is 1752-09-14 and the day before
// is 1752-09-02. Encoding the first date after the 1918 and 1753 switches returns that switch
// value.
TEST(JdToCalendarDate, SwitchComparesTheMomentItself) {
  std::uint16_t y, m, d;
  moon::jd_to_calendar_date(moon::calendar_switch_jd - REAL_C(0.1), y, m, d);
  EXPECT_EQ((std::array{y, m, d}), (std::array<std::uint16_t, 3>{1582, 10, 4}));
  moon::jd_to_calendar_date(moon::calendar_switch_jd, y, m, d);
  EXPECT_EQ((std::array{y, m, d}), (std::array<std::uint16_t, 3>{1582, 10, 15}));
  moon::jd_to_calendar_date_with_switch(moon::calendar_switch_jd_1752, y, m, d,
                                        moon::calendar_switch_jd_1752);
  EXPECT_EQ((std::array{y, m, d}), (std::array<std::uint16_t, 3>{1752, 9, 14}));
  moon::jd_to_calendar_date_with_switch(moon::calendar_switch_jd_1752 - 1, y, m, d,
                                        moon::calendar_switch_jd_1752);
  EXPECT_EQ((std::array{y, m, d}), (std::array<std::uint16_t, 3>{1752, 9, 2}));
  EXPECT_EQ(moon::calendar_date_to_jd_with_switch(1918, 2, 14, moon::calendar_switch_jd_1918),
            moon::calendar_switch_jd_1918);
  EXPECT_EQ(moon::calendar_date_to_jd_with_switch(1753, 3, 1, moon::calendar_switch_jd_1753),
            moon::calendar_switch_jd_1753);
}

// The outputs start as 7, 8, 9 and must still hold them after every failure.
TEST(JdToCalendarDate, NegativeJulianDaysFailAndLeaveTheOutputs) {
  std::uint16_t y = 7, m = 8, d = 9;
  for (real jd : {REAL_C(-0.1), REAL_C(-1e6)}) {
    EXPECT_THAT([&] { moon::jd_to_julian_calendar_date(jd, y, m, d); },
                ThrowsMessage<EConvertError>(StrEq("Negative julian dates not supported")));
    EXPECT_THAT([&] { moon::jd_to_gregorian_calendar_date(jd, y, m, d); },
                ThrowsMessage<EConvertError>(StrEq("Negative julian dates not supported")));
    EXPECT_THAT([&] { moon::jd_to_calendar_date(jd, y, m, d); },
                ThrowsMessage<EConvertError>(StrEq("Negative julian dates not supported")));
  }
  EXPECT_EQ((std::array{y, m, d}), (std::array<std::uint16_t, 3>{7, 8, 9}));
  // julian_day_offset is the Julian day of TDateTime 0, so this moment lies 0.1 day before Julian
  // day 0 and must fail in the TDateTime decoder too.
  const TDateTime below_day_zero = static_cast<TDateTime>(-moon::julian_day_offset - REAL_C(0.1));
  EXPECT_THAT([&] { moon::decode_date_with_calendar_switch(below_day_zero, y, m, d); },
              ThrowsMessage<EConvertError>(StrEq("Negative julian dates not supported")));
}

// Julian day 0 is 1 January of year -4712, and the unsigned 16-bit year output holds it wrapped,
// so the expected value is cast the same way.
TEST(JdToCalendarDate, JulianDayZeroIsYearMinus4712In16Bits) {
  std::uint16_t y, m, d;
  moon::jd_to_calendar_date(0, y, m, d);
  EXPECT_EQ(y, static_cast<std::uint16_t>(-4712));
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 1);
}

// TDateTime 0 is 1899-12-30. From 1582-10-15 on, the library's encoder matches the platform's.
// Before that the library counts Julian dates, so its 1582-10-04 is the day before 15 October, ten
// above the platform's value.
TEST(EncodeDateWithCalendarSwitch, MatchesTheStandardEncoderFrom1582On) {
  EXPECT_EQ(moon::encode_date_with_calendar_switch(1899, 12, 30), 0);
  EXPECT_EQ(moon::encode_date_with_calendar_switch(2000, 1, 1), platform::encode_date(2000, 1, 1));
  EXPECT_EQ(moon::datetime_to_julian_day(platform::encode_date(2000, 1, 1)) + REAL_C(0.5),
            REAL_C(2451545.0));
  EXPECT_EQ(moon::encode_date_with_calendar_switch(1582, 10, 15),
            moon::encode_date_with_calendar_switch(1582, 10, 4) + 1);
  EXPECT_EQ(moon::encode_date_with_calendar_switch(1582, 10, 15),
            platform::encode_date(1582, 10, 15));
  EXPECT_EQ(moon::encode_date_with_calendar_switch(1582, 10, 4),
            platform::encode_date(1582, 10, 4) + 10);
}

// A negative value keeps its fraction counting forward from the midnight before: -1.25 is day -2
// plus 0.75, so 1899-12-28 18:00.
TEST(DecodeDateWithCalendarSwitch, TimeOfDayCountsForwardFromMidnight) {
  std::uint16_t y, m, d;
  moon::decode_date_with_calendar_switch(-1.25, y, m, d);  // 1899-12-28 18:00
  EXPECT_EQ((std::array{y, m, d}), (std::array<std::uint16_t, 3>{1899, 12, 28}));
  moon::decode_date_with_calendar_switch(0.999, y, m, d);
  EXPECT_EQ((std::array{y, m, d}), (std::array<std::uint16_t, 3>{1899, 12, 30}));
}

TEST(DecodeDateWithCalendarSwitch, RoundTripsEveryDayOfYears1To9999) {
  const TDateTime first = moon::encode_date_with_calendar_switch(1, 1, 1);
  const TDateTime last = moon::encode_date_with_calendar_switch(9999, 12, 31);
  std::uint16_t y, m, d;
  long failures = 0;
  for (TDateTime t = first; t <= last; t += 1) {
    moon::decode_date_with_calendar_switch(t, y, m, d);
    if (moon::encode_date_with_calendar_switch(y, m, d) != t && ++failures < 5)
      ADD_FAILURE() << "day " << t << " decodes to " << y << '-' << m << '-' << d;
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(last - first, 3652058 + 2);  // the Julian calendar's extra leap days, less the ten
}

// Years up to 1582 use the Julian rule, every fourth year, so 1500 is leap and 1582 is not. Later
// years use the Gregorian rule, so 1700, 1900 and 2100 are common.
TEST(LeapYearWithCalendarSwitch, JulianRuleUpTo1582) {
  struct Case {
    std::uint16_t year;
    bool leap;
  };
  constexpr Case cases[] = {{1500, true},  {1582, false}, {1600, true},  {1700, false},
                            {1900, false}, {2000, true},  {2024, true},  {2100, false},
                            {4, true},     {1580, true},  {1584, true},  {2023, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(moon::leap_year_with_calendar_switch(c.year), c.leap);
  }
}

}  // namespace
