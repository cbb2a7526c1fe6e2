#include "astro/moon/moon_quantities.hpp"

#include <cmath>

#include "astro/angle_math.hpp"
#include "astro/arithmetic_checks.hpp"
#include "astro/moon/moon_position.hpp"
#include "astro/moon/sun_position.hpp"
#include "platform/errors.hpp"

namespace moon {

real lunar_age_from_longitudes(real moon_longitude, real sun_longitude) {
  // Elongation of the moon east of the sun, 0 to 360 degrees.
  const real elongation = normalize_degrees(moon_longitude - sun_longitude);
  return (elongation / 360) * lunation_days;
}

real lunar_age_days(TDateTime t) {
  TSkyPosition sun, moon;
  sun_position(sun, t);
  moon_position(moon, t);
  return lunar_age_from_longitudes(moon.longitude, sun.longitude);
}

real lunar_phase_angle_from_positions(const TSkyPosition& sun, const TSkyPosition& moon) {
  // Geocentric elongation psi, radians; the difference of longitudes unreduced.
  const real c = cos_degrees(moon.latitude) * cos_degrees(moon.longitude - sun.longitude);
  const real psi = arccos_radians(c);
  // The angle at the moon between the sun and the Earth, both distances in km.
  const real denominator =
      checked_result(moon.distance - sun.distance * std::cos(psi), moon.distance, sun.distance);
  if (denominator == 0) platform::raise_zero_divide();
  const real q =
      checked_result((sun.distance * std::sin(psi)) / denominator, sun.distance, moon.distance);
  // Its arc tangent is compared with 0 below: no order holds for a NaN.
  if (std::isnan(q)) platform::raise_invalid_op();
  const real a = std::atan(q);
  real i;
  if (a < 0)
    i = (a / pi) * 180 + 180;
  else
    i = (a / pi) * 180;
  // Negative in the waning half; an elongation of exactly 180 keeps the sign.
  const real elongation = normalize_degrees(moon.longitude - sun.longitude);
  if (!(elongation <= 180)) return -i;
  return i;
}

real lunar_phase_angle(TDateTime t) {
  TSkyPosition sun, moon;
  sun_position(sun, t);
  moon_position(moon, t);
  return lunar_phase_angle_from_positions(sun, moon);
}

real illuminated_fraction_from_phase_angle(real phase_angle) {
  return (1 + cos_degrees(phase_angle)) / 2;
}

real illuminated_fraction(TDateTime t) {
  return illuminated_fraction_from_phase_angle(lunar_phase_angle(t));
}

real earth_moon_distance_km(TDateTime t) {
  TSkyPosition moon;
  moon_position(moon, t);
  return moon.distance;
}

real earth_sun_distance_au(TDateTime t) {
  TSkyPosition sun;
  sun_position(sun, t);
  return sun.distance / kilometres_per_au;
}

real sun_apparent_diameter(TDateTime t) {
  TSkyPosition sun;
  sun_position(sun, t);
  const real r = sun.distance / kilometres_per_au;
  return (sun_semidiameter_arcsec / r) * 2;
}

real moon_apparent_diameter(TDateTime t) {
  TSkyPosition moon;
  moon_position(moon, t);
  return (moon_semidiameter_km_arcsec / moon.distance) * 2;
}

}  // namespace moon
