/*
 * Tests that the moon and vsop modules set their values before other static initialisers read
 * them, and that re-running the runtime probe gives the same flags. It also tests conversion from
 * the library's TDateTime to the platform's. The library reads a negative value as a day count
 * plus a time counted forward from the midnight before. The platform reading keeps the time as the
 * fraction's absolute value. to_runtime_datetime maps between the two, keeps Julian labels before
 * the switch and refuses dates the platform calendar lacks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "astro/moon/julian_day.hpp"
#include "astro/moon/module_values.hpp"
#include "astro/moon/runtime_bridge.hpp"
#include "astro/vsop.hpp"
#include "platform/calendar.hpp"
#include "platform/errors.hpp"

namespace {
using astro::real;
using testing::StrEq;
using testing::ThrowsMessage;

// Read during this file's own static initialisation: the modules must already be up.
const TDateTime reference_2000_at_static_init = moon::reference_2000;
const TDateTime vsop_epoch_at_static_init = vsop::vsop_epoch;

// The copies taken during static initialisation must already equal the final values, which fails
// if the modules start after this file's initialisers.
TEST(ModuleStartup, RunsBeforeAnyStaticInitialiserThatUsesTheLibrary) {
  EXPECT_EQ(reference_2000_at_static_init, platform::encode_date(2000, 1, 1));
  EXPECT_EQ(vsop_epoch_at_static_init, platform::encode_date(2000, 1, 1));
}

// julian_day_offset is the Julian day of TDateTime 0, so adding reference_2000 gives 2000-01-01 at
// midnight. Calling the probe a second time must leave the three flags as they were.
TEST(ModuleStartup, SetsTheModuleValues) {
  EXPECT_EQ(moon::reference_2000, platform::encode_date(2000, 1, 1));
  EXPECT_EQ(moon::reference_1999, platform::encode_date(1999, 1, 1));
  EXPECT_EQ(moon::reference_1923, platform::encode_date(1923, 1, 17));
  EXPECT_EQ(moon::julian_day_offset + moon::reference_2000, REAL_C(2451544.5));
  EXPECT_EQ(moon::julian_day_offset, REAL_C(2415018.5));
  EXPECT_TRUE(moon::runtime_negative_time_absolute);
  EXPECT_FALSE(moon::runtime_has_calendar_change);
  EXPECT_FALSE(moon::runtime_1500_leap_year);
  moon::probe_runtime_date_conventions();  // again: the same values
  EXPECT_TRUE(moon::runtime_negative_time_absolute);
  EXPECT_FALSE(moon::runtime_has_calendar_change);
  EXPECT_FALSE(moon::runtime_1500_leap_year);
}

// Fields are hours, minutes, seconds and milliseconds. -0.1 lies 0.9 day after the midnight of day
// -1, which gives 21:36, and one millisecond past noon shows in the last field.
TEST(DecodeTimeOfDay, CountsForwardFromTheMidnightBefore) {
  struct Case {
    TDateTime t;
    std::array<std::uint16_t, 4> time;
  };
  const Case cases[] = {
      {0.75, {18, 0, 0, 0}}, {-1.25, {18, 0, 0, 0}}, {-1.0, {0, 0, 0, 0}},
      {2.5, {12, 0, 0, 0}},  {-0.1, {21, 36, 0, 0}}, {0.5 + 1.0 / 86400000, {12, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    std::array<std::uint16_t, 4> time{};
    moon::decode_time_of_day(c.t, time[0], time[1], time[2], time[3]);
    EXPECT_EQ(time, c.time);
  }
}

// Values of zero or more pass unchanged. The library's -0.25 is day -1 plus 0.75, so 1899-12-29
// 18:00, which the platform writes as -1.75. Whole days such as -1.0 read the same in both.
TEST(ToRuntimeDatetime, ConvertsToTheStandardReading) {
  struct Case {
    TDateTime t, expected;
  };
  const Case cases[] = {
      {0, 0}, {0.5, 0.5}, {45000.125, 45000.125}, {-1.0, -1.0}, {-0.25, -1.75}, {-1.25, -2.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(moon::to_runtime_datetime(c.t), c.expected);
  }
  // Before the change the result keeps the Julian-calendar labels, ten days lower.
  const TDateTime october_4 = moon::encode_date_with_calendar_switch(1582, 10, 4);
  EXPECT_EQ(moon::to_runtime_datetime(october_4), platform::encode_date(1582, 10, 4));
  EXPECT_EQ(moon::to_runtime_datetime(october_4), october_4 - 10);
  // The library's 1582-10-03 12:00 reads as 1582-10-03 12:00 in the standard routines.
  const TDateTime r = moon::to_runtime_datetime(moon::encode_date_with_calendar_switch(1582, 10, 3) + 0.5);
  const platform::TDate date = platform::decode_date(r);
  EXPECT_EQ((std::array{date.year, date.month, date.day}), (std::array<std::uint16_t, 3>{1582, 10, 3}));
  EXPECT_EQ(platform::decode_time(r).hour, 12);
}

// 1500-02-29 exists only in the Julian calendar, so the platform calendar cannot hold it; the
// value below is one day before Julian day 0.
TEST(ToRuntimeDatetime, JulianOnlyLeapDaysAndNegativeJulianDaysFail) {
  const TDateTime leap_day_1500 = moon::encode_date_with_calendar_switch(1500, 2, 29);
  EXPECT_THAT([&] { (void)moon::to_runtime_datetime(leap_day_1500); },
              ThrowsMessage<EConvertError>(StrEq("1500-2-29 is not a valid date specification")));
  const TDateTime below = static_cast<TDateTime>(-moon::julian_day_offset - 1);
  EXPECT_THAT([&] { (void)moon::to_runtime_datetime(below); },
              ThrowsMessage<EConvertError>(StrEq("Negative julian dates not supported")));
}

}  // namespace
