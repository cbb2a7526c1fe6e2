#include "astro/moon/moon_position.hpp"

#include "astro/angle_math.hpp"
#include "astro/arithmetic_checks.hpp"
#include "astro/moon/moon_terms.hpp"
#include "astro/moon/nutation.hpp"

namespace moon {
namespace {

// The argument of one periodic term, degrees, summed in the order D, M, M', F.
template <class Term>
real term_argument(const TMoonMeanElements& m, const Term& term) {
  return m.D * term.D + m.M * term.M + m.M_prime * term.M_prime + m.F * term.F;
}

// A term whose argument holds M once is multiplied by E, twice by E and again by E:
// the amplitude falls with the eccentricity of the Earth's orbit.
template <class Term>
real eccentricity_corrected(real value, real E, const Term& term) {
  if (term.M == 1 || term.M == -1) return value * E;
  if (term.M == 2 || term.M == -2) return value * E * E;
  return value;
}

}  // namespace

TMoonMeanElements moon_mean_elements(real T) {
  TMoonMeanElements m;
  m.D = REAL_C(297.8502042) +
        T * (REAL_C(445267.1115168) +
             T * (REAL_C(-0.00163) + T * (real{1} / 545868 - T * (real{1} / 113065000))));
  m.M = REAL_C(357.5291092) +
        T * (REAL_C(35999.0502909) + T * (REAL_C(-0.0001536) + T * (real{1} / 24490000)));
  m.M_prime = REAL_C(134.9634114) +
              T * (REAL_C(477198.8676313) +
                   T * (REAL_C(0.008997) + T * (real{1} / 69699 - T * (real{1} / 14712000))));
  m.F = REAL_C(93.2720993) +
        T * (REAL_C(483202.0175273) +
             T * (REAL_C(-0.0034029) + T * (real{-1} / 3526000 + T * (real{1} / 863310000))));
  m.E = 1 + T * (REAL_C(-0.002516) - REAL_C(0.0000074) * T);
  m.L_prime = REAL_C(218.3164591) +
              T * (REAL_C(481267.88134236) +
                   T * (REAL_C(-0.0013268) + T * (real{1} / 538841 - T * (real{1} / 65194000))));
  m.A1 = REAL_C(119.75) + REAL_C(131.849) * T;
  m.A2 = REAL_C(53.09) + REAL_C(479264.29) * T;
  m.A3 = REAL_C(313.45) + REAL_C(481266.484) * T;
  // Far beyond the calendar the powers of T overflow.
  if (std::isfinite(T) && !all_finite(m.D, m.M, m.M_prime, m.F, m.E, m.L_prime, m.A1, m.A2, m.A3))
    platform::raise_overflow();
  return m;
}

void moon_position_without_nutation(TSkyPosition& position, TDateTime date) {
  const TMoonMeanElements m = moon_mean_elements(julian_centuries_since_j2000(date));

  // Periodic terms: sigma_r and sigma_l in 0.001 km and 0.000001 degree.
  real sigma_r = 0;
  for (const TMoonLongitudeDistanceTerm& term : moon_longitude_distance_terms)
    sigma_r +=
        eccentricity_corrected(term.sigma_r * cos_degrees(term_argument(m, term)), m.E, term);
  real sigma_l = 0;
  for (const TMoonLongitudeDistanceTerm& term : moon_longitude_distance_terms)
    sigma_l +=
        eccentricity_corrected(term.sigma_l * sin_degrees(term_argument(m, term)), m.E, term);
  real sigma_b = 0;
  for (const TMoonLatitudeTerm& term : moon_latitude_terms)
    sigma_b +=
        eccentricity_corrected(term.sigma_b * sin_degrees(term_argument(m, term)), m.E, term);

  // Additive terms: Venus (A1), Jupiter (A2), the flattening of the Earth (L').
  sigma_l += 3958 * sin_degrees(m.A1);
  sigma_l += 1962 * sin_degrees(m.L_prime - m.F);
  sigma_l += 318 * sin_degrees(m.A2);
  sigma_b += -2235 * sin_degrees(m.L_prime);
  sigma_b += 382 * sin_degrees(m.A3);
  sigma_b += 175 * sin_degrees(m.A1 - m.F);
  sigma_b += 175 * sin_degrees(m.A1 + m.F);
  sigma_b += 127 * sin_degrees(m.L_prime - m.M_prime);
  sigma_b += -115 * sin_degrees(m.L_prime + m.M_prime);

  position.longitude = m.L_prime + sigma_l / 1000000;
  position.latitude = sigma_b / 1000000;
  position.distance = REAL_C(385000.56) + sigma_r / 1000;
}

void moon_position(TSkyPosition& position, TDateTime date) {
  moon_position_without_nutation(position, date);
  ecliptic_to_equatorial(position, date);
}

}  // namespace moon
