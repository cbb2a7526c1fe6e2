#include "astro/moon/rise_set.hpp"

#include <cmath>

#include "astro/angle_math.hpp"
#include "astro/arithmetic_checks.hpp"
#include "astro/errors.hpp"
#include "astro/integer_conversion.hpp"
#include "astro/moon/moon_position.hpp"
#include "astro/moon/sidereal.hpp"
#include "astro/moon/sky_position.hpp"
#include "astro/moon/sun_position.hpp"
#include "astro/moon/topocentric.hpp"
#include "platform/errors.hpp"

namespace moon {
namespace {

// Altitudes of the body's centre at the events, degrees.
constexpr real sun_rise_set_altitude = REAL_C(-0.8333);  // refraction and semidiameter
constexpr real civil_twilight_altitude = -6;
constexpr real nautical_twilight_altitude = -12;
constexpr real astronomical_twilight_altitude = -18;
// The moon's: 0.7275 times its horizontal parallax, minus 34' of refraction.
constexpr real moon_parallax_factor = REAL_C(0.7275);
constexpr real moon_refraction = REAL_C(0.5666666666666667);  // 34' as a decimal
// Degrees of sidereal time per day, in the correction step.
constexpr real sidereal_degrees_per_day = REAL_C(360.985647);

// y / x, failing as the processor does where the quotient is no number.
real checked_divide(real y, real x) {
  if (x == 0) {
    if (y == 0) platform::raise_invalid_op();
    platform::raise_zero_divide();
  }
  return y / x;
}

// x minus its truncation towards zero, plus 1 when negative: 0 up to 1.
real day_fraction(real x) {
  real f = x - std::trunc(x);
  if (f < 0) f = f + 1;
  return f;
}

// The values that the correction steps of one call share.
struct TRiseSetDay {
  TSkyPosition before, day, after;  // positions at D0 - 1, D0, D0 + 1
  real theta_0;                     // apparent sidereal time at D0, degrees
  real latitude, longitude;         // the observer, degrees
  real h0;                          // the event's altitude, degrees
};

// The correction of the approximate time m (fraction of the day) of the transit
// (index 0), the rise (1) or the set (2); 0 for any other index.
real rise_set_correction(const TRiseSetDay& day, real m, int index) {
  const real alpha = detail::interpolate_three_values(
      day.before.right_ascension, day.day.right_ascension, day.after.right_ascension, m);
  const real delta = detail::interpolate_three_values(day.before.declination, day.day.declination,
                                                      day.after.declination, m);
  const real phi = day.latitude;
  const real theta = day.theta_0 + sidereal_degrees_per_day * m;
  // Local hour angle, -180 < H <= 180.
  real H = normalize_degrees((theta - day.longitude) - alpha);
  if (!(H <= 180)) H = H - 360;
  const real h = arcsin_degrees(sin_degrees(phi) * sin_degrees(delta) +
                                (cos_degrees(phi) * cos_degrees(delta)) * cos_degrees(H));
  switch (index) {
    case 0:
      return (0 - H) / 360;
    case 1:
    case 2:
      return checked_divide(h - day.h0,
                            ((360 * cos_degrees(delta)) * cos_degrees(phi)) * sin_degrees(H));
    default:
      return 0;
  }
}

// The position of the body at t; the moon's topocentric, for height 0.
void body_position(TSkyPosition& position, TDateTime t, bool is_sun, real observer_latitude,
                   real observer_longitude) {
  if (is_sun) {
    sun_position(position, t);
  } else {
    moon_position(position, t);
    topocentric_correction(position, t, observer_latitude, observer_longitude, 0);
  }
}

}  // namespace

namespace detail {

real interpolate_three_values(real y1, real y2, real y3, real n) {
  // Each partial result is checked while no NaN of n can hide what it met.
  real a = checked_result(y2 - y1, y1, y2);
  real b = checked_result(y3 - y2, y2, y3);
  // No order holds for a NaN.
  if (std::isnan(a) || std::isnan(b)) platform::raise_invalid_op();
  // A step beyond 100 degrees is a right ascension passing the end of its range.
  if (!(a <= 100)) a = a - 360;
  if (a < -100) a = a + 360;
  if (!(b <= 100)) b = b - 360;
  if (b < -100) b = b + 360;
  const real c = checked_result(b - a, a, b);
  const real a_plus_b = checked_result(a + b, a, b);
  return checked_result(y2 + (n * REAL_C(0.5)) * (a_plus_b + n * c), y2, a_plus_b, c, n);
}

}  // namespace detail

TDateTime rise_set_transit(TDateTime t, real observer_latitude, real observer_longitude,
                           bool is_sun, std::int32_t event_kind) {
  require_finite_moment(t);
  TRiseSetDay day{};
  day.latitude = observer_latitude;
  day.longitude = observer_longitude;

  // The event's altitude h0; the moon's from its parallax at t itself.
  switch (event_kind) {
    case rs_rise:
    case rs_set:
      if (is_sun) {
        day.h0 = sun_rise_set_altitude;
      } else {
        TSkyPosition moon_now{};
        moon_position(moon_now, t);
        topocentric_correction(moon_now, t, observer_latitude, observer_longitude, 0);
        day.h0 = moon_parallax_factor * moon_now.parallax - moon_refraction;
      }
      break;
    case rs_civil_dawn:
    case rs_civil_dusk:
      day.h0 = civil_twilight_altitude;
      break;
    case rs_nautical_dawn:
    case rs_nautical_dusk:
      day.h0 = nautical_twilight_altitude;
      break;
    case rs_astronomical_dawn:
    case rs_astronomical_dusk:
      day.h0 = astronomical_twilight_altitude;
      break;
    default:  // the transit, and codes without an event
      day.h0 = 0;
      break;
  }

  // The day D0 (truncated towards zero: for a negative t the day after the one that
  // holds t) and the positions at its start and the starts of its neighbours.
  const TDateTime D0 = static_cast<TDateTime>(trunc_to_int64(t));
  day.theta_0 = apparent_sidereal_time(D0);
  body_position(day.before, D0 - 1, is_sun, observer_latitude, observer_longitude);
  body_position(day.day, D0, is_sun, observer_latitude, observer_longitude);
  body_position(day.after, D0 + 1, is_sun, observer_latitude, observer_longitude);

  // The hour angle H0 at which the body stands at h0.
  const real phi = observer_latitude;
  const real delta_2 = day.day.declination;
  const real cos_H0 = checked_divide(sin_degrees(day.h0) - sin_degrees(phi) * sin_degrees(delta_2),
                                     cos_degrees(phi) * cos_degrees(delta_2));
  if (cos_H0 < -1 || cos_H0 > 1) throw E_NoRiseSet("No rises or sets calculable");
  const real H0 = arccos_degrees(cos_H0);

  // Approximate times of transit, rise and set as fractions of the day, then one
  // correction each.
  real m0 = ((day.day.right_ascension + observer_longitude) - day.theta_0) / 360;
  real m1 = m0 - H0 / 360;
  real m2 = m0 + H0 / 360;
  m0 = day_fraction(m0);
  m1 = day_fraction(m1);
  m2 = day_fraction(m2);
  m0 += rise_set_correction(day, m0, 0);
  m1 += rise_set_correction(day, m1, 1);
  m2 += rise_set_correction(day, m2, 2);

  switch (event_kind) {
    case rs_rise:
    case rs_civil_dawn:
    case rs_nautical_dawn:
    case rs_astronomical_dawn:
      return static_cast<TDateTime>(D0 + m1);
    case rs_set:
    case rs_civil_dusk:
    case rs_nautical_dusk:
    case rs_astronomical_dusk:
      return static_cast<TDateTime>(D0 + m2);
    case rs_transit:
      return static_cast<TDateTime>(D0 + m0);
    default:
      return 0;
  }
}

TDateTime sunrise_time(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, true, rs_rise);
}
TDateTime sunset_time(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, true, rs_set);
}
TDateTime sun_culmination_time(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, true, rs_transit);
}
TDateTime moonrise_time(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, false, rs_rise);
}
TDateTime moonset_time(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, false, rs_set);
}
TDateTime moon_culmination_time(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, false, rs_transit);
}
TDateTime civil_dawn(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, true, rs_civil_dawn);
}
TDateTime civil_dusk(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, true, rs_civil_dusk);
}
TDateTime nautical_dawn(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, true, rs_nautical_dawn);
}
TDateTime nautical_dusk(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, true, rs_nautical_dusk);
}
TDateTime astronomical_dawn(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, true, rs_astronomical_dawn);
}
TDateTime astronomical_dusk(TDateTime t, real observer_latitude, real observer_longitude) {
  return rise_set_transit(t, observer_latitude, observer_longitude, true, rs_astronomical_dusk);
}

}  // namespace moon
