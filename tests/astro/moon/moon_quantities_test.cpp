#include "astro/moon/moon_quantities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astro/angle_math.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/moon_position.hpp"
#include "astro/moon/sun_position.hpp"
#include "platform/errors.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;
using moon::TSkyPosition;

// 1992-04-12 00:00: Meeus, Astronomical Algorithms (1991), examples 45.a and 46.a
// (phase angle 69.0756 degrees, illuminated fraction 0.6786), the time used unchanged.
const TDateTime moon_example = moon::encode_date_with_calendar_switch(1992, 4, 12);
// 1992-10-13 00:00: example 24.a (R = 0.99760852 au).
const TDateTime sun_example = moon::encode_date_with_calendar_switch(1992, 10, 13);

TEST(LunarAge, ProportionalToTheElongation) {
  EXPECT_EQ(moon::lunar_age_from_longitudes(10, 10), 0);
  EXPECT_EQ(moon::lunar_age_from_longitudes(190, 10), moon::lunation_days / 2);
  // Just below 360 the age is just below a lunation.
  const real just_below = moon::lunar_age_from_longitudes(REAL_C(9.999999), 10);
  EXPECT_LT(just_below, moon::lunation_days);
  EXPECT_GT(just_below, moon::lunation_days - REAL_C(1e-6));
  // A difference so small below 0 that adding 360 rounds to 360: a whole lunation.
  EXPECT_EQ(moon::lunar_age_from_longitudes(0, REAL_C(1e-20)), REAL_C(29.530589));
}

TEST(LunarAge, OfAMoment) {
  TSkyPosition sun, moon_position;
  moon::sun_position(sun, moon_example);
  moon::moon_position(moon_position, moon_example);
  const real age = moon::lunar_age_days(moon_example);
  EXPECT_EQ(age, moon::lunar_age_from_longitudes(moon_position.longitude, sun.longitude));
  // Apparent longitudes 133.16727 (example 45.a) and about 22.340: an elongation of
  // about 110.83 degrees, some nine days.
  EXPECT_REAL_NEAR(age, REAL_C(110.83) / 360 * REAL_C(29.530589), REAL_C(0.005));
}

// Sun and moon at the distances of 1992-04-12, the moon placed relative to the sun.
struct PhaseCase {
  const char* label;
  real moon_longitude, moon_latitude;
  real low, high;  // the phase angle lies from low to high
};

TEST(LunarPhaseAngle, SignAndRangeFromTheElongation) {
  const real sun_longitude = 10;
  const PhaseCase cases[] = {
      {"new (elongation 0)", 10, REAL_C(5.0), 170, 180},
      {"waxing crescent", 60, REAL_C(-4.0), 120, 135},
      {"full, elongation exactly 180", 190, REAL_C(5.0), 0, 10},
      {"just after full", REAL_C(190.000001), REAL_C(5.0), -10, 0},
      {"waning crescent", 320, REAL_C(1.0), -135, -120},
      {"just before new", REAL_C(9.999999), REAL_C(5.0), -180, -170},
  };
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(c.label);
    const TSkyPosition sun{sun_longitude, 0, REAL_C(149597869.0), 0, 0, 0, 0, 0};
    const TSkyPosition moon{c.moon_longitude, c.moon_latitude, REAL_C(368409.7), 0, 0, 0, 0, 0};
    const real i = moon::lunar_phase_angle_from_positions(sun, moon);
    EXPECT_GE(i, c.low);
    EXPECT_LE(i, c.high);
    EXPECT_GT(i, -180);
    EXPECT_LT(i, 180);
    const real k = moon::illuminated_fraction_from_phase_angle(i);
    EXPECT_GE(k, 0);
    EXPECT_LE(k, 1);
  }
}

// Where the moon's distance equals the sun's times the cosine of the elongation, the
// quotient of the phase angle would divide by zero: the computation ends instead.
TEST(LunarPhaseAngle, ZeroDenominatorFails) {
  const TSkyPosition sun{10, 0, REAL_C(149597869.0), 0, 0, 0, 0, 0};
  TSkyPosition moon{REAL_C(99.8), REAL_C(1.5), 0, 0, 0, 0, 0, 0};
  const real psi = astro::arccos_radians(astro::cos_degrees(moon.latitude) *
                                         astro::cos_degrees(moon.longitude - sun.longitude));
  moon.distance = sun.distance * std::cos(psi);
  EXPECT_THROW((void)moon::lunar_phase_angle_from_positions(sun, moon), EZeroDivide);
}

TEST(LunarPhaseAngle, PublishedExample) {
  const real i = moon::lunar_phase_angle(moon_example);
  EXPECT_REAL_NEAR(i, REAL_C(69.0756), REAL_C(0.00005));
  EXPECT_REAL_NEAR(moon::illuminated_fraction(moon_example), REAL_C(0.6786), REAL_C(0.00005));
  EXPECT_EQ(moon::illuminated_fraction(moon_example),
            moon::illuminated_fraction_from_phase_angle(i));
}

// A negative phase angle enters the cosine as 360 + i, not as |i|. For these angles, a
// little after full moon, the two ways differ in the last digit.
TEST(IlluminatedFraction, NegativeAngleFromTheNormalisedAngle) {
  const real i = std::numeric_limits<real>::digits == 64 ? REAL_C(-0.53) : REAL_C(-1.43);
  const real fraction = moon::illuminated_fraction_from_phase_angle(i);
  EXPECT_EQ(fraction, (1 + std::cos(astro::degrees_to_radians(360 + i))) / 2);
  EXPECT_NE(fraction, (1 + std::cos(astro::degrees_to_radians(-i))) / 2);
}

TEST(IlluminatedFraction, FullAndNew) {
  EXPECT_EQ(moon::illuminated_fraction_from_phase_angle(0), 1);
  EXPECT_EQ(moon::illuminated_fraction_from_phase_angle(180), 0);
}

TEST(Distances, MoonAndSun) {
  TSkyPosition moon_position;
  moon::moon_position(moon_position, moon_example);
  EXPECT_EQ(moon::earth_moon_distance_km(moon_example), moon_position.distance);
  EXPECT_REAL_NEAR(moon::earth_moon_distance_km(moon_example), REAL_C(368409.7), REAL_C(0.05));
  EXPECT_REAL_NEAR(moon::earth_sun_distance_au(sun_example), REAL_C(0.99760852), REAL_C(0.5e-8));
}

TEST(ApparentDiameters, SunAndMoon) {
  // 2 * 959.63" / 0.99760852 and 2 * 358473400 / 368409.7 km.
  EXPECT_REAL_NEAR(moon::sun_apparent_diameter(sun_example), REAL_C(1923.8609), REAL_C(0.0001));
  EXPECT_REAL_NEAR(moon::moon_apparent_diameter(moon_example), REAL_C(1946.0584), REAL_C(0.0003));
}

}  // namespace
