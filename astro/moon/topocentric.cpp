#include "astro/moon/topocentric.hpp"

#include "astro/angle_math.hpp"
#include "astro/arithmetic_checks.hpp"
#include "astro/moon/moon_quantities.hpp"
#include "astro/moon/sidereal.hpp"
#include "astro/moon/sun_position.hpp"
#include "platform/errors.hpp"

namespace moon {

void topocentric_correction(TSkyPosition& position, TDateTime t, real observer_latitude,
                            real observer_longitude, real height) {
  require_finite_moment(t);
  const real alpha = position.right_ascension;
  const real delta = position.declination;
  const real phi = observer_latitude;

  // The observer's geocentric place: auxiliary latitude u, rho sin phi' and
  // rho cos phi' in equatorial radii.
  const real u = arctan_degrees(earth_axis_ratio_squared * tan_degrees(phi));
  const real rho_sin_phi_prime =
      earth_axis_ratio * sin_degrees(u) + (height / earth_equatorial_radius_m) * sin_degrees(phi);
  const real rho_cos_phi_prime =
      cos_degrees(u) + (height / earth_equatorial_radius_m) * cos_degrees(phi);

  // The moon's horizontal parallax from its distance in astronomical units.
  const real distance_au = earth_moon_distance_km(t) / kilometres_per_au;
  position.parallax = arcsin_degrees(sin_degrees(parallax_at_one_au) / distance_au);
  const real sin_pi = sin_degrees(position.parallax);

  // Geocentric hour angle, not reduced: the sine and cosine reduce it.
  const real theta = apparent_sidereal_time(t);
  const real H = (theta - observer_longitude) - alpha;

  // Parallax in right ascension, and the topocentric declination.
  const real D = cos_degrees(delta) - (rho_cos_phi_prime * sin_pi) * cos_degrees(H);
  const real delta_alpha_numerator = ((-rho_cos_phi_prime) * sin_pi) * sin_degrees(H);
  if (D == 0) {
    if (delta_alpha_numerator == 0) platform::raise_invalid_op();
    platform::raise_zero_divide();
  }
  const real delta_alpha = arctan_degrees(delta_alpha_numerator / D);
  position.right_ascension = alpha + delta_alpha;
  position.declination = arctan_degrees((sin_degrees(delta) - rho_sin_phi_prime * sin_pi) *
                                        cos_degrees(delta_alpha) / D);
}

}  // namespace moon
