#include "astro/moon/rise_set.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "astro/errors.hpp"
#include "astro/moon/julian_day.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;
using testing::StrEq;
using testing::ThrowsMessage;
using tolerance::second;

const TDateTime new_year_2000 = moon::encode_date_with_calendar_switch(2000, 1, 1);
const TDateTime solstice_2000 = moon::encode_date_with_calendar_switch(2000, 6, 21);

TDateTime at(TDateTime day, int hours, int minutes, int seconds) {
  return day + (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

using TEntryPoint = TDateTime (*)(TDateTime, real, real);

struct EventCase {
  const char* event;
  TEntryPoint entry_point;
  int hours, minutes, seconds;  // the published time, to the second
};

// Latitude 52, Greenwich, 2000-01-01. Times to the nearest second, so the result lies
// within half a second of each.
const EventCase new_year_sun_events[] = {
    {"sunrise", moon::sunrise_time, 8, 8, 13},
    {"sunset", moon::sunset_time, 15, 58, 32},
    {"sun's transit", moon::sun_culmination_time, 12, 3, 17},
    {"civil dawn", moon::civil_dawn, 7, 27, 36},
    {"civil dusk", moon::civil_dusk, 16, 39, 9},
    {"nautical dawn", moon::nautical_dawn, 6, 44, 6},
    {"nautical dusk", moon::nautical_dusk, 17, 22, 40},
    {"astronomical dawn", moon::astronomical_dawn, 6, 2, 59},
    {"astronomical dusk", moon::astronomical_dusk, 18, 3, 49},
};
const EventCase new_year_moon_events[] = {
    {"moonrise", moon::moonrise_time, 2, 46, 43},
    {"moon's transit", moon::moon_culmination_time, 8, 2, 33},
    {"moonset", moon::moonset_time, 13, 9, 43},
};

TEST(RiseSetTransit, SunAndTwilightsAtLatitude52OnNewYear2000) {
  for (const EventCase& c : new_year_sun_events) {
    SCOPED_TRACE(c.event);
    const TDateTime expected = at(new_year_2000, c.hours, c.minutes, c.seconds);
    const TDateTime result = c.entry_point(new_year_2000, 52, 0);
    EXPECT_NEAR(result, expected, 0.5 * second);
  }
}

TEST(RiseSetTransit, MoonAtLatitude52OnNewYear2000) {
  for (const EventCase& c : new_year_moon_events) {
    SCOPED_TRACE(c.event);
    EXPECT_NEAR(c.entry_point(new_year_2000, 52, 0),
                at(new_year_2000, c.hours, c.minutes, c.seconds), 0.5 * second);
  }
  // The moon's altitude at rise comes from its parallax at t itself: at noon the rise
  // comes about a second earlier.
  const double difference =
      moon::moonrise_time(new_year_2000, 52, 0) - moon::moonrise_time(new_year_2000 + 0.5, 52, 0);
  EXPECT_GT(difference, 0.5 * second);
  EXPECT_LT(difference, 1.5 * second);
  // The transit does not use the parallax at t.
  EXPECT_EQ(moon::moon_culmination_time(new_year_2000 + 0.5, 52, 0),
            moon::moon_culmination_time(new_year_2000, 52, 0));
}

// Only the day enters the sun's events: a later time of the same day gives the same
// moment.
TEST(RiseSetTransit, SunEventsDependOnTheDayOnly) {
  for (const TEntryPoint entry_point :
       {moon::sunrise_time, moon::sun_culmination_time, moon::nautical_dusk}) {
    EXPECT_EQ(entry_point(new_year_2000 + 0.75, 52, 0), entry_point(new_year_2000, 52, 0));
  }
}

TEST(RiseSetTransit, TwilightCodesForTheMoonUseTheMoon) {
  const TDateTime dawn = moon::rise_set_transit(new_year_2000, 52, 0, false, moon::rs_civil_dawn);
  const TDateTime rise = moon::moonrise_time(new_year_2000, 52, 0);
  // The rising moon passes -6 degrees some three-quarters of an hour before it rises.
  EXPECT_LT(dawn, rise - 30 * tolerance::minute);
  EXPECT_GT(dawn, rise - 90 * tolerance::minute);
}

TEST(RiseSetTransit, OtherCodesGiveZero) {
  for (const std::int32_t code : {-1, 9}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(moon::rise_set_transit(new_year_2000, 52, 0, true, code), 0);
  }
}

TEST(RiseSetTransit, SolsticeAtLatitude52) {
  EXPECT_NEAR(moon::sunrise_time(solstice_2000, 52, 0), at(solstice_2000, 3, 39, 46), 0.5 * second);
  // The sun does not sink to -18 degrees: no astronomical dawn or dusk.
  EXPECT_THAT([] { (void)moon::astronomical_dawn(solstice_2000, 52, 0); },
              ThrowsMessage<E_NoRiseSet>(StrEq("No rises or sets calculable")));
  EXPECT_THAT([] { (void)moon::astronomical_dusk(solstice_2000, 52, 0); },
              ThrowsMessage<E_NoRiseSet>(StrEq("No rises or sets calculable")));
}

TEST(RiseSetTransit, MidnightSunAtLatitude70) {
  // The sun stays above the horizon: no rise, set or transit, and an unknown code
  // fails the same test.
  for (const std::int32_t code : std::initializer_list<std::int32_t>{moon::rs_set, 9}) {
    SCOPED_TRACE(code);
    EXPECT_THAT([&] { (void)moon::rise_set_transit(solstice_2000, 70, 0, true, code); },
                ThrowsMessage<E_NoRiseSet>(StrEq("No rises or sets calculable")));
  }
  EXPECT_THAT([] { (void)moon::sunrise_time(solstice_2000, 70, 0); },
              ThrowsMessage<E_NoRiseSet>(StrEq("No rises or sets calculable")));
  EXPECT_THAT([] { (void)moon::sun_culmination_time(solstice_2000, 70, 0); },
              ThrowsMessage<E_NoRiseSet>(StrEq("No rises or sets calculable")));
}

// The day is t truncated towards zero: for -1.5 (1899-12-28 12:00) it is -1, the day
// after the one that holds t.
TEST(RiseSetTransit, NegativeMomentTakesTheDayTowardsZero) {
  const TDateTime rise = moon::sunrise_time(-1.5, 52, 0);
  EXPECT_EQ(rise, moon::sunrise_time(-1.0, 52, 0));
  EXPECT_EQ(rise, moon::sunrise_time(-1.75, 52, 0));
  EXPECT_NE(rise, moon::sunrise_time(-2.0, 52, 0));
  // Morning of day -1: a third of the way into it, counted forward from -1.
  EXPECT_GT(rise, -1 + 0.30);
  EXPECT_LT(rise, -1 + 0.36);
}

struct InterpolationCase {
  real y1, y2, y3, n, expected, tolerance;  // 0: exact
};

TEST(InterpolateThreeValues, ParabolaAndRightAscensionJumps) {
  const InterpolationCase cases[] = {
      {1, 2, 4, REAL_C(0.5), REAL_C(2.875), 0},  // a = 1, b = 2, c = 1
      {1, 2, 4, 0, 2, 0},                        // the middle value at n = 0
      {1, 2, 4, -1, 1, 0},                       // the neighbours at -1 and 1
      {1, 2, 4, 1, 4, 0},
      // Right ascensions across 270/-90: a difference of -359 or 359 is taken as 1 or -1.
      {REAL_C(269.5), REAL_C(-89.5), REAL_C(-88.5), REAL_C(0.5), -89, 0},
      {REAL_C(268.5), REAL_C(269.5), REAL_C(-89.5), REAL_C(0.5), 270, 0},
      {REAL_C(-89.5), REAL_C(269.5), REAL_C(268.5), REAL_C(0.5), 269, 0},
      // Across 360/0, the result not reduced.
      {358, 359, 1, REAL_C(0.5), REAL_C(359.875), 0},
      {REAL_C(-8.9), REAL_C(-9.1), REAL_C(-9.4), REAL_C(0.25), REAL_C(-9.165625), REAL_C(1e-12)},
  };
  for (const InterpolationCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << tolerance::text(c.y1) << ", " << tolerance::text(c.y2) << ", "
                 << tolerance::text(c.y3) << " at " << tolerance::text(c.n));
    EXPECT_REAL_NEAR(moon::detail::interpolate_three_values(c.y1, c.y2, c.y3, c.n), c.expected,
                     c.tolerance);
  }
}

}  // namespace
