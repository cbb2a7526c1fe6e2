#include "astro/moon/sun_position.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "astro/moon/julian_day.hpp"
#include "platform/errors.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;
using moon::TSkyPosition;
using testing::StrEq;
using testing::ThrowsMessage;

TSkyPosition sentinel_position() {
  return {-1001, -1002, -1003, -1004, -1005, -1006, -1007, -1008};
}

// 1992-10-13 00:00: Meeus, Astronomical Algorithms (1991), examples 24.a and 24.b,
// with the 31-term nutation and the time used unchanged.
const TDateTime sun_example = moon::encode_date_with_calendar_switch(1992, 10, 13);

TEST(SunPosition, MomentNotFiniteFailsAtOnce) {
  for (TDateTime t :
       {std::numeric_limits<TDateTime>::quiet_NaN(), std::numeric_limits<TDateTime>::infinity(),
        -std::numeric_limits<TDateTime>::infinity()}) {
    SCOPED_TRACE(t);
    TSkyPosition position = sentinel_position();
    EXPECT_THAT([&] { moon::sun_position(position, t); },
                ThrowsMessage<EInvalidOp>(StrEq("Invalid floating point operation")));
    EXPECT_THAT([&] { moon::sun_position_low_precision(position, t); },
                ThrowsMessage<EInvalidOp>(StrEq("Invalid floating point operation")));
    EXPECT_EQ(position.longitude, -1001);  // nothing written
  }
  // Far out but finite: the series overflow in double precision; in extended the
  // longitude is too large to reduce to one turn.
  TSkyPosition position{};
  if constexpr (astro::extended_build)
    EXPECT_THROW(moon::sun_position(position, 1e300), EInvalidOp);
  else
    EXPECT_THROW(moon::sun_position(position, 1e300), EOverflow);
}

TEST(SunPosition, BeforeTheConversion) {
  TSkyPosition p = sentinel_position();
  moon::sun_position_without_nutation(p, sun_example);
  EXPECT_REAL_NEAR(p.longitude, REAL_C(199.901567), REAL_C(0.5e-6));
  EXPECT_REAL_NEAR(p.latitude, REAL_C(0.00020015), REAL_C(0.5e-8));
  EXPECT_REAL_NEAR(p.distance / moon::kilometres_per_au, REAL_C(0.99760852), REAL_C(0.5e-8));
  EXPECT_EQ(p.right_ascension, -1004);
  EXPECT_EQ(p.declination, -1005);
}

struct ApparentSunCase {
  const char* routine;
  void (*position)(TSkyPosition&, TDateTime);
  real longitude, latitude, latitude_tolerance, radius_au, right_ascension, declination;
};

TEST(SunPosition, ApparentPositionOfBothTheories) {
  const ApparentSunCase cases[] = {
      {"sun_position", moon::sun_position, REAL_C(199.905986), REAL_C(0.00020015), REAL_C(0.5e-8),
       REAL_C(0.99760852), REAL_C(198.378119), REAL_C(-7.783817)},
      {"sun_position_low_precision", moon::sun_position_low_precision, REAL_C(199.907649), 0, 0,
       REAL_C(0.99766195), REAL_C(198.379597), REAL_C(-7.784630)},
  };
  for (const ApparentSunCase& c : cases) {
    SCOPED_TRACE(c.routine);
    TSkyPosition p = sentinel_position();
    c.position(p, sun_example);
    EXPECT_REAL_NEAR(p.longitude, c.longitude, REAL_C(0.5e-6));
    EXPECT_REAL_NEAR(p.latitude, c.latitude, c.latitude_tolerance);
    EXPECT_REAL_NEAR(p.distance / moon::kilometres_per_au, c.radius_au, REAL_C(0.5e-8));
    EXPECT_REAL_NEAR(p.right_ascension, c.right_ascension, REAL_C(0.5e-6));
    EXPECT_REAL_NEAR(p.declination, c.declination, REAL_C(0.5e-6));
    // The fields of the observer's routines are left as they were.
    EXPECT_EQ(p.parallax, -1006);
    EXPECT_EQ(p.altitude, -1007);
    EXPECT_EQ(p.azimuth, -1008);
  }
}

TEST(SunPosition, LowPrecisionLatitudeIsExactlyZero) {
  TSkyPosition p = sentinel_position();
  moon::sun_position_low_precision(p, moon::encode_date_with_calendar_switch(2024, 3, 1));
  EXPECT_EQ(p.latitude, 0);
}

// Through a year, for both theories: the longitude stays in [0, 360), before the
// conversion too (from March to September the Earth's longitude plus 180 is 360 or
// more), the right
// ascension is negative from apparent longitude 270 to 360 and lies between 90 and 270
// from 90 to 270.
TEST(SunPosition, RangesThroughAYear) {
  void (*const routines[])(TSkyPosition&, TDateTime) = {moon::sun_position,
                                                        moon::sun_position_low_precision};
  const TDateTime start = moon::encode_date_with_calendar_switch(2023, 1, 1);
  for (auto routine : routines) {
    for (int day = 0; day < 366; ++day) {
      SCOPED_TRACE(testing::Message() << "day " << day);
      TSkyPosition p = sentinel_position();
      routine(p, start + day);
      ASSERT_GE(p.longitude, 0);
      ASSERT_LT(p.longitude, 360);
      TSkyPosition stored = sentinel_position();
      moon::sun_position_without_nutation(stored, start + day);
      ASSERT_GE(stored.longitude, 0);
      ASSERT_LT(stored.longitude, 360);
      if (p.longitude > 270) {
        EXPECT_GT(p.right_ascension, -90);
        EXPECT_LT(p.right_ascension, 0);
      } else if (p.longitude > 90) {
        EXPECT_GT(p.right_ascension, 90);
        EXPECT_LT(p.right_ascension, 270);
      } else {
        EXPECT_GT(p.right_ascension, -1);
        EXPECT_LT(p.right_ascension, 90);
      }
    }
  }
}

}  // namespace
