#include "astro/moon/moon_position.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/angle_math.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/nutation.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;
using moon::TSkyPosition;

TSkyPosition sentinel_position() {
  return {-1001, -1002, -1003, -1004, -1005, -1006, -1007, -1008};
}

// 1992-04-12 00:00: Meeus, Astronomical Algorithms (1991), example 45.a, with the time
// used unchanged and the 31-term nutation.
const TDateTime moon_example = moon::encode_date_with_calendar_switch(1992, 4, 12);

TEST(MoonMeanElements, PublishedExample) {
  const real T = moon::julian_centuries_since_j2000(moon_example);
  EXPECT_REAL_NEAR(T, REAL_C(-0.077221081451), REAL_C(0.5e-12));
  const moon::TMoonMeanElements m = moon::moon_mean_elements(T);
  EXPECT_REAL_NEAR(astro::normalize_degrees(m.L_prime), REAL_C(134.290186), REAL_C(0.5e-6));
  EXPECT_REAL_NEAR(astro::normalize_degrees(m.D), REAL_C(113.842309), REAL_C(0.5e-6));
  EXPECT_REAL_NEAR(astro::normalize_degrees(m.M), REAL_C(97.643514), REAL_C(0.5e-6));
  EXPECT_REAL_NEAR(astro::normalize_degrees(m.M_prime), REAL_C(5.150839), REAL_C(0.5e-6));
  EXPECT_REAL_NEAR(astro::normalize_degrees(m.F), REAL_C(219.889726), REAL_C(0.5e-6));
  EXPECT_REAL_NEAR(m.E, REAL_C(1.000194), REAL_C(0.5e-6));
  EXPECT_REAL_NEAR(astro::normalize_degrees(m.A1), REAL_C(109.57), REAL_C(0.005));
  EXPECT_REAL_NEAR(astro::normalize_degrees(m.A2), REAL_C(123.78), REAL_C(0.005));
  EXPECT_REAL_NEAR(astro::normalize_degrees(m.A3), REAL_C(229.53), REAL_C(0.005));
  // Not reduced: L' lies some 36946 degrees (about 103 turns) before J2000.
  EXPECT_LT(m.L_prime, -36900);
}

TEST(MoonPosition, BeforeTheConversion) {
  TSkyPosition p = sentinel_position();
  moon::moon_position_without_nutation(p, moon_example);
  const moon::TMoonMeanElements m =
      moon::moon_mean_elements(moon::julian_centuries_since_j2000(moon_example));
  // The stored longitude is L' unreduced plus sum l / 1000000. The published sum l,
  // -1127527, was computed from mean elements some 0.000005 degree apart from these
  // (L' 134.290182): here it is -1127526.4.
  EXPECT_REAL_NEAR(p.longitude - m.L_prime, REAL_C(-1.127527), REAL_C(0.7e-6));
  EXPECT_LT(p.longitude, -36900);
  EXPECT_REAL_NEAR(p.latitude, REAL_C(-3.229127), REAL_C(0.5e-6));
  EXPECT_REAL_NEAR(p.distance, REAL_C(368409.7), REAL_C(0.05));
  EXPECT_EQ(p.right_ascension, -1004);
  EXPECT_EQ(p.declination, -1005);
}

TEST(MoonPosition, ApparentPosition) {
  TSkyPosition p = sentinel_position();
  moon::moon_position(p, moon_example);
  EXPECT_REAL_NEAR(p.longitude, REAL_C(133.167270), REAL_C(0.5e-6));
  EXPECT_REAL_NEAR(p.latitude, REAL_C(-3.229127), REAL_C(0.5e-6));
  EXPECT_REAL_NEAR(p.distance, REAL_C(368409.7), REAL_C(0.05));
  EXPECT_REAL_NEAR(p.right_ascension, REAL_C(134.688474), REAL_C(0.5e-6));
  EXPECT_REAL_NEAR(p.declination, REAL_C(13.768365), REAL_C(0.5e-6));
  EXPECT_EQ(p.parallax, -1006);
  EXPECT_EQ(p.altitude, -1007);
  EXPECT_EQ(p.azimuth, -1008);
}

// Far from 2000 the mean elements run to many thousands of degrees; the apparent
// position still comes out in range, and the distance between perigee and apogee.
TEST(MoonPosition, FarFromJ2000StaysInRange) {
  const TDateTime dates[] = {moon::encode_date_with_calendar_switch(1, 1, 1),
                             moon::encode_date_with_calendar_switch(1582, 10, 4),
                             moon::encode_date_with_calendar_switch(9999, 12, 31)};
  for (TDateTime date : dates) {
    SCOPED_TRACE(date);
    TSkyPosition p = sentinel_position();
    moon::moon_position(p, date);
    EXPECT_GE(p.longitude, 0);
    EXPECT_LT(p.longitude, 360);
    EXPECT_LT(std::fabs(p.latitude), REAL_C(5.4));
    EXPECT_GT(p.distance, 356000);
    EXPECT_LT(p.distance, 407000);
    EXPECT_GT(p.right_ascension, -90);
    EXPECT_LT(p.right_ascension, 270);
    EXPECT_LT(std::fabs(p.declination), REAL_C(29));
  }
}

}  // namespace
