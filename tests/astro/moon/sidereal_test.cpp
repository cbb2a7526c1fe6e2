#include "astro/moon/sidereal.hpp"

#include <gtest/gtest.h>

#include "astro/moon/julian_day.hpp"
#include "astro/moon/moon_position.hpp"
#include "astro/moon/sun_position.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;
using moon::TSkyPosition;

const TDateTime j2000_noon = moon::encode_date_with_calendar_switch(2000, 1, 1) + 0.5;
const TDateTime april_1987 = moon::encode_date_with_calendar_switch(1987, 4, 10);
// 1987-04-10 19:21:00.
const TDateTime april_1987_evening = april_1987 + (19 * 60 + 21) / 1440.0;

TSkyPosition sentinel_position() {
  return {-1001, -1002, -1003, -1004, -1005, -1006, -1007, -1008};
}

struct SiderealCase {
  const char* moment;
  TDateTime t;
  real sidereal_time;  // degrees
};

// Meeus, Astronomical Algorithms (1991), examples 11.a and 11.b (13h 10m 46.135s at
// 1987-04-10 00:00; 128.736887 degrees at 19:21), with the 31-term nutation; at J2000
// the mean sidereal time is 280.46061837 and the equation of the equinoxes -0.003548.
TEST(ApparentSiderealTime, PublishedMoments) {
  const SiderealCase cases[] = {
      {"2000-01-01 12:00", j2000_noon, REAL_C(280.457070)},
      {"1987-04-10 00:00", april_1987, REAL_C(197.692229)},
      {"1987-04-10 19:21", april_1987_evening, REAL_C(128.736887)},
  };
  for (const SiderealCase& c : cases) {
    SCOPED_TRACE(c.moment);
    const real theta = moon::apparent_sidereal_time(c.t);
    EXPECT_REAL_NEAR(theta, c.sidereal_time, REAL_C(0.5e-6));
    EXPECT_GE(theta, 0);
    EXPECT_LT(theta, 360);
  }
}

// Meeus, example 12.b: Venus from the US Naval Observatory, Washington, at
// 1987-04-10 19:21 (longitude 77.065556 west, latitude 38.921389).
TEST(EquatorialToHorizontal, WashingtonExample) {
  TSkyPosition p = sentinel_position();
  p.right_ascension = REAL_C(347.3193375);
  p.declination = REAL_C(-6.7198917);
  moon::equatorial_to_horizontal(p, april_1987_evening, REAL_C(77.065556), REAL_C(38.921389));
  EXPECT_REAL_NEAR(p.azimuth, REAL_C(68.0336), REAL_C(0.5e-4));
  EXPECT_REAL_NEAR(p.altitude, REAL_C(15.1250), REAL_C(0.5e-4));
  // Only altitude and azimuth are written, and a second call gives the same values.
  EXPECT_EQ(p.longitude, -1001);
  EXPECT_EQ(p.latitude, -1002);
  EXPECT_EQ(p.distance, -1003);
  EXPECT_EQ(p.right_ascension, REAL_C(347.3193375));
  EXPECT_EQ(p.declination, REAL_C(-6.7198917));
  EXPECT_EQ(p.parallax, -1006);
  TSkyPosition again = p;
  moon::equatorial_to_horizontal(again, april_1987_evening, REAL_C(77.065556), REAL_C(38.921389));
  EXPECT_EQ(again.altitude, p.altitude);
  EXPECT_EQ(again.azimuth, p.azimuth);
}

// The sun passes the meridian at about 12:03 that day: at noon it is just east of south.
TEST(SunAltitude, J2000NoonAtLatitude52) {
  const moon::THorizontalCoordinates sun = moon::sun_altitude(j2000_noon, 0, 52);
  EXPECT_REAL_NEAR(sun.altitude, REAL_C(14.9641), REAL_C(0.5e-4));
  EXPECT_REAL_NEAR(sun.azimuth, REAL_C(-0.7816), REAL_C(0.5e-4));
  // The same as converting sun_position's record.
  TSkyPosition p = sentinel_position();
  moon::sun_position(p, j2000_noon);
  moon::equatorial_to_horizontal(p, j2000_noon, 0, 52);
  EXPECT_EQ(sun.altitude, p.altitude);
  EXPECT_EQ(sun.azimuth, p.azimuth);
}

TEST(MoonAltitude, IsTheConvertedMoonPosition) {
  const TDateTime t = moon::encode_date_with_calendar_switch(2000, 1, 1);
  const moon::THorizontalCoordinates m = moon::moon_altitude(t, REAL_C(-13.4), REAL_C(52.5));
  TSkyPosition p = sentinel_position();
  moon::moon_position(p, t);
  moon::equatorial_to_horizontal(p, t, REAL_C(-13.4), REAL_C(52.5));
  EXPECT_EQ(m.altitude, p.altitude);
  EXPECT_EQ(m.azimuth, p.azimuth);
  // The moon rises at about 02:47 that day: below the horizon at midnight.
  EXPECT_LT(m.altitude, 0);
}

struct MeridianCase {
  const char* label;
  real declination;
  real hour_angle;  // degrees west of the meridian
  real azimuth_low, azimuth_high;
};

// Bodies placed at a given hour angle for an observer at latitude 52 on Greenwich.
TEST(EquatorialToHorizontal, AzimuthFromSouthTowardsWestInItsOwnRange) {
  const real theta = moon::apparent_sidereal_time(april_1987);
  const MeridianCase cases[] = {
      {"on the meridian, south of the zenith", 0, 0, 0, 0},
      {"on the meridian, north of the zenith", 80, 0, 180, 180},
      {"just east of south", 0, -5, -10, REAL_C(-0.1)},
      {"six hours west, north of the equator", 10, 90, 90, 180},
      {"east of north", 80, -150, 180, 270},
  };
  for (const MeridianCase& c : cases) {
    SCOPED_TRACE(c.label);
    TSkyPosition p = sentinel_position();
    p.right_ascension = theta - c.hour_angle;
    p.declination = c.declination;
    moon::equatorial_to_horizontal(p, april_1987, 0, 52);
    EXPECT_GE(p.azimuth, c.azimuth_low);
    EXPECT_LE(p.azimuth, c.azimuth_high);
  }
}

TEST(EquatorialToHorizontal, HourAngleIsNormalised) {
  const auto horizontal = [](real right_ascension, real longitude) {
    TSkyPosition p = sentinel_position();
    p.right_ascension = right_ascension;
    p.declination = REAL_C(-12.5);
    moon::equatorial_to_horizontal(p, april_1987_evening, longitude, REAL_C(38.9));
    return moon::THorizontalCoordinates{p.altitude, p.azimuth};
  };
  const moon::THorizontalCoordinates reference = horizontal(REAL_C(270.5), REAL_C(77.1));
  const moon::THorizontalCoordinates shifted[] = {
      horizontal(REAL_C(-89.5), REAL_C(77.1)),    // right ascension one turn lower
      horizontal(REAL_C(270.5), REAL_C(437.1)),   // longitude one turn further west
      horizontal(REAL_C(270.5), REAL_C(-282.9)),  // and one turn east
  };
  for (const moon::THorizontalCoordinates& s : shifted) {
    EXPECT_REAL_NEAR(s.altitude, reference.altitude, REAL_C(1e-9));
    EXPECT_REAL_NEAR(s.azimuth, reference.azimuth, REAL_C(1e-9));
  }
}

}  // namespace
