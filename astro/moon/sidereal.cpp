/*
 * Computes Greenwich apparent sidereal time and uses it to turn a body's right ascension and
 * declination into altitude and azimuth for an observer. apparent_sidereal_time takes the Julian
 * day and nutation of the moment. equatorial_to_horizontal derives the local hour angle from that
 * sidereal time. moon_altitude and sun_altitude each fill a fresh geocentric record before
 * converting it.
 */
#include "astro/moon/sidereal.hpp"

#include "astro/angle_math.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/moon_position.hpp"
#include "astro/moon/nutation.hpp"
#include "astro/moon/sun_position.hpp"

namespace moon {
namespace {

// The record is converted in place, so the caller's record also keeps the new altitude and
// azimuth; only those two fields are returned.
THorizontalCoordinates horizontal_coordinates(TSkyPosition& position, TDateTime t,
                                              real observer_longitude, real observer_latitude) {
  equatorial_to_horizontal(position, t, observer_longitude, observer_latitude);
  return {position.altitude, position.azimuth};
}

}  // namespace

real apparent_sidereal_time(TDateTime t) {
  // d: days since 2000-01-01 12:00; T: Julian centuries since then.
  const real jd = datetime_to_julian_day(t);
  const real d = jd - 2451545;
  const real T = d / 36525;
  real delta_psi, epsilon;
  nutation_and_obliquity(t, delta_psi, epsilon);
  // Mean sidereal time, degrees (Meeus, formula 11.4).
  const real theta_m = (REAL_C(280.46061837) + REAL_C(360.98564736629) * d) +
                       (T * T) * (REAL_C(0.000387933) - T / 38710000);
  // The equation of the equinoxes, in degrees.
  return normalize_degrees(theta_m + delta_psi * cos_degrees(epsilon));
}

void equatorial_to_horizontal(TSkyPosition& position, TDateTime t, real observer_longitude,
                              real observer_latitude) {
  const real alpha = position.right_ascension;
  const real delta = position.declination;
  const real phi = observer_latitude;
  const real theta = apparent_sidereal_time(t);
  // Local hour angle, 0..360, west of the meridian.
  const real H = normalize_degrees((theta - alpha) - observer_longitude);
  // Azimuth counts from the south: at phi 50, delta 10 and H 0 the denominator sin 50 - tan 10 cos
  // 50 is positive, so atan2(0, positive) gives 0.
  position.azimuth = arctan2_degrees(
      sin_degrees(H), cos_degrees(H) * sin_degrees(phi) - tan_degrees(delta) * cos_degrees(phi));
  // Same example: sin h = sin 50 sin 10 + cos 50 cos 10 = cos 40, so h = 50.
  position.altitude = arcsin_degrees(sin_degrees(phi) * sin_degrees(delta) +
                                     (cos_degrees(phi) * cos_degrees(delta)) * cos_degrees(H));
}

THorizontalCoordinates moon_altitude(TDateTime t, real observer_longitude, real observer_latitude) {
  // Zeroed, so fields the position routine leaves unwritten hold 0.
  TSkyPosition position{};
  moon_position(position, t);
  return horizontal_coordinates(position, t, observer_longitude, observer_latitude);
}

THorizontalCoordinates sun_altitude(TDateTime t, real observer_longitude, real observer_latitude) {
  TSkyPosition position{};
  sun_position(position, t);
  return horizontal_coordinates(position, t, observer_longitude, observer_latitude);
}

}  // namespace moon
