#include "astro/moon/nutation.hpp"

#include <gtest/gtest.h>

#include "astro/moon/julian_day.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;
using moon::TSkyPosition;
using tolerance::arcsecond;

struct NutationCase {
  const char* moment;
  TDateTime date;
  real nutation_longitude, obliquity;  // degrees
};

// 1987-04-10 00:00: Meeus, Astronomical Algorithms (1991), example 21.a, with the
// 31-term series (-3.7909" and +9.4417" in obliquity). 2000-01-01 12:00: T = 0, where
// the rates vanish and the mean obliquity is 84381.448".
TEST(NutationAndObliquity, PublishedMoments) {
  const NutationCase cases[] = {
      {"1987-04-10", moon::encode_date_with_calendar_switch(1987, 4, 10), REAL_C(-0.0010530),
       REAL_C(23.443569)},
      {"2000-01-01 12:00", moon::encode_date_with_calendar_switch(2000, 1, 1) + 0.5,
       REAL_C(-0.0038673), REAL_C(23.437687)},
  };
  for (const NutationCase& c : cases) {
    SCOPED_TRACE(c.moment);
    real nutation_longitude = 99, obliquity = 99;
    moon::nutation_and_obliquity(c.date, nutation_longitude, obliquity);
    EXPECT_REAL_NEAR(nutation_longitude, c.nutation_longitude, REAL_C(0.5e-7));
    EXPECT_REAL_NEAR(obliquity, c.obliquity, REAL_C(0.5e-6));
  }
}

TEST(NutationAndObliquity, J2000IsCenturyZero) {
  EXPECT_EQ(
      moon::julian_centuries_since_j2000(moon::encode_date_with_calendar_switch(2000, 1, 1) + 0.5),
      0);
  // 1987-04-10: T = -0.127296372348 (Meeus, example 21.a).
  EXPECT_REAL_NEAR(
      moon::julian_centuries_since_j2000(moon::encode_date_with_calendar_switch(1987, 4, 10)),
      REAL_C(-0.127296372348), REAL_C(0.5e-12));
}

// A record whose fields all hold a sentinel, so that untouched fields can be seen.
TSkyPosition sentinel_position() {
  return {-1001, -1002, -1003, -1004, -1005, -1006, -1007, -1008};
}

TEST(EclipticToEquatorial, WritesOnlyLongitudeAndEquatorialCoordinates) {
  TSkyPosition p = sentinel_position();
  p.longitude = 100;
  p.latitude = 2;
  moon::ecliptic_to_equatorial(p, moon::encode_date_with_calendar_switch(2024, 6, 1));
  EXPECT_EQ(p.latitude, 2);
  EXPECT_EQ(p.distance, -1003);
  EXPECT_EQ(p.parallax, -1006);
  EXPECT_EQ(p.altitude, -1007);
  EXPECT_EQ(p.azimuth, -1008);
  EXPECT_NE(p.right_ascension, -1004);
  EXPECT_NE(p.declination, -1005);
}

TEST(EclipticToEquatorial, ZeroLongitudeAndLatitudeGiveZero) {
  const TDateTime date = moon::encode_date_with_calendar_switch(1987, 4, 10);
  real nutation_longitude, obliquity;
  moon::nutation_and_obliquity(date, nutation_longitude, obliquity);
  // Stored as minus the nutation, the apparent longitude is exactly 0.
  TSkyPosition p = sentinel_position();
  p.longitude = -nutation_longitude;
  p.latitude = 0;
  moon::ecliptic_to_equatorial(p, date);
  EXPECT_EQ(p.longitude, 0);
  EXPECT_EQ(p.right_ascension, 0);
  EXPECT_EQ(p.declination, 0);
}

struct RangeCase {
  real stored_longitude;
  real apparent_longitude;  // approximate
  real low_ra, high_ra;     // right ascension lies strictly between them
};

// The right ascension keeps the range (-90, 270) of the two-argument arc tangent:
// negative for longitudes from 270 to 360; the longitude is reduced to [0, 360) also
// from an unreduced value or when adding the nutation crosses 0 or 360.
TEST(EclipticToEquatorial, LongitudeReducedAndRightAscensionRange) {
  // At 2000-01-01 12:00 the nutation in longitude is -0.0038673 degrees.
  const TDateTime date = moon::encode_date_with_calendar_switch(2000, 1, 1) + 0.5;
  const RangeCase cases[] = {
      {REAL_C(45.0), REAL_C(44.9961327), 0, 90},
      {REAL_C(135.0), REAL_C(134.9961327), 90, 180},
      {REAL_C(225.0), REAL_C(224.9961327), 180, 270},
      {REAL_C(315.0), REAL_C(314.9961327), -90, 0},
      {REAL_C(359.9), REAL_C(359.8961327), -90, 0},
      {REAL_C(0.001), REAL_C(359.9971327), -90, 0},  // crosses 0
      {REAL_C(1080.5), REAL_C(0.4961327), 0, 90},    // unreduced, as the moon's
      {REAL_C(-719.5), REAL_C(0.4961327), 0, 90},    // negative, unreduced
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored longitude " << tolerance::text(c.stored_longitude));
    TSkyPosition p = sentinel_position();
    p.longitude = c.stored_longitude;
    p.latitude = REAL_C(0.5);
    moon::ecliptic_to_equatorial(p, date);
    EXPECT_GE(p.longitude, 0);
    EXPECT_LT(p.longitude, 360);
    EXPECT_REAL_NEAR(p.longitude, c.apparent_longitude, REAL_C(1e-7));
    EXPECT_GT(p.right_ascension, c.low_ra);
    EXPECT_LT(p.right_ascension, c.high_ra);
  }
}

}  // namespace
