#include "astro/moon/topocentric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astro/moon/julian_day.hpp"
#include "astro/moon/moon_position.hpp"
#include "astro/moon/sidereal.hpp"
#include "astro/moon/sun_position.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;
using moon::TSkyPosition;

const TDateTime new_year_2000 = moon::encode_date_with_calendar_switch(2000, 1, 1);

TSkyPosition sentinel_position() {
  return {-1001, -1002, -1003, -1004, -1005, -1006, -1007, -1008};
}

TEST(TopocentricCorrection, EllipsoidConstants) {
  if constexpr (std::numeric_limits<real>::digits == 53) {
    EXPECT_EQ(moon::earth_axis_ratio_squared, 0.9933056213348961);
  }
  EXPECT_EQ(moon::earth_axis_ratio_squared, moon::earth_axis_ratio * moon::earth_axis_ratio);
}

struct TopocentricCase {
  real height;                                  // metres
  real parallax, right_ascension, declination;  // degrees
};

// The moon at 2000-01-01 00:00 (geocentric right ascension 216.66122, declination
// -8.99113) seen from latitude 52 on the Greenwich meridian.
TEST(TopocentricCorrection, MoonAtNewYear2000) {
  const TopocentricCase cases[] = {
      {0, REAL_C(0.911512), REAL_C(217.168628), REAL_C(-9.652235)},
      {1000, REAL_C(0.911512), REAL_C(217.168707), REAL_C(-9.652339)},
  };
  for (const TopocentricCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << tolerance::text(c.height));
    TSkyPosition p = sentinel_position();
    moon::moon_position(p, new_year_2000);
    const TSkyPosition geocentric = p;
    moon::topocentric_correction(p, new_year_2000, 52, 0, c.height);
    EXPECT_REAL_NEAR(p.parallax, c.parallax, REAL_C(0.5e-6));
    EXPECT_REAL_NEAR(p.right_ascension, c.right_ascension, REAL_C(0.5e-6));
    EXPECT_REAL_NEAR(p.declination, c.declination, REAL_C(0.5e-6));
    // Nothing else is touched.
    EXPECT_EQ(p.longitude, geocentric.longitude);
    EXPECT_EQ(p.latitude, geocentric.latitude);
    EXPECT_EQ(p.distance, geocentric.distance);
    EXPECT_EQ(p.altitude, -1007);
    EXPECT_EQ(p.azimuth, -1008);
  }
}

// Whatever body the record holds, the parallax is the moon's at that moment.
TEST(TopocentricCorrection, ParallaxIsTheMoonsForAnyRecord) {
  TSkyPosition moon_record = sentinel_position(), sun_record = sentinel_position();
  moon::moon_position(moon_record, new_year_2000);
  moon::sun_position(sun_record, new_year_2000);
  const real sun_declination = sun_record.declination;
  moon::topocentric_correction(moon_record, new_year_2000, 52, 0, 0);
  moon::topocentric_correction(sun_record, new_year_2000, 52, 0, 0);
  EXPECT_EQ(sun_record.parallax, moon_record.parallax);
  // Shifted by the moon's parallax: far more than the sun's own 9 arcseconds.
  EXPECT_GT(std::fabs(sun_record.declination - sun_declination), REAL_C(0.1));
}

TEST(TopocentricCorrection, OnTheMeridianOnlyTheDeclinationChanges) {
  const real longitude = REAL_C(-10.5);
  TSkyPosition p = sentinel_position();
  p.right_ascension = moon::apparent_sidereal_time(new_year_2000) - longitude;
  p.declination = 20;
  const real right_ascension = p.right_ascension;
  moon::topocentric_correction(p, new_year_2000, 52, longitude, 0);
  EXPECT_EQ(p.right_ascension, right_ascension);
  // Seen from north of the equator the moon stands lower: farther south, by less than
  // the parallax.
  EXPECT_LT(p.declination, 20);
  EXPECT_GT(p.declination, 20 - p.parallax);
}

// A body east of the meridian is carried to a larger right ascension; near 270 degrees
// the value passes the end of the range and is kept so.
TEST(TopocentricCorrection, RightAscensionIsNotReduced) {
  const real theta = moon::apparent_sidereal_time(new_year_2000);
  TSkyPosition p = sentinel_position();
  p.right_ascension = REAL_C(269.95);
  p.declination = 0;
  // Hour angle -60: (theta - L) - alpha = -60.
  const real longitude = theta - p.right_ascension + 60;
  moon::topocentric_correction(p, new_year_2000, 0, longitude, 0);
  EXPECT_GT(p.right_ascension, 270);
  EXPECT_LT(p.right_ascension, 271);
}

}  // namespace
