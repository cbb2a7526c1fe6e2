#include "astro/moon/nutation.hpp"

#include <cstdint>
#include <iterator>

#include "astro/angle_math.hpp"
#include "astro/moon/julian_day.hpp"

namespace moon {
namespace {

// One term of the nutation: multiples of D, M, M', F and omega; delta psi as a constant
// in 0.0001 arcsecond and a rate in 0.00001 arcsecond per Julian century, delta
// epsilon the same pair.
struct TNutationTerm {
  std::int8_t D, M, M_prime, F, omega;
  std::int32_t psi_constant, psi_rate, epsilon_constant, epsilon_rate;
};

// The 31 largest terms of the IAU 1980 nutation series, in the order of summation.
// Source: Meeus, Astronomical Algorithms (1991), table 21.A.
constexpr TNutationTerm nutation_terms[] = {
    // 1-10
    {0, 0, 0, 0, 1, -171996, -1742, 92025, 89},
    {-2, 0, 0, 2, 2, -13187, -16, 5736, -31},
    {0, 0, 0, 2, 2, -2274, -2, 977, -5},
    {0, 0, 0, 0, 2, 2062, 2, -895, 5},
    {0, 1, 0, 0, 0, 1426, -34, 54, -1},
    {0, 0, 1, 0, 0, 712, 1, -7, 0},
    {-2, 1, 0, 2, 2, -517, 12, 224, -6},
    {0, 0, 0, 2, 1, -386, -4, 200, 0},
    {0, 0, 1, 2, 2, -301, 0, 129, -1},
    {-2, -1, 0, 2, 2, 217, -5, -95, 3},
    // 11-20
    {-2, 0, 1, 0, 0, -158, 0, 0, 0},
    {-2, 0, 0, 2, 1, 129, 1, -70, 0},
    {0, 0, -1, 2, 2, 123, 0, -53, 0},
    {2, 0, 0, 0, 0, 63, 0, 0, 0},
    {0, 0, 1, 0, 1, 63, 1, -33, 0},
    {2, 0, -1, 2, 2, -59, 0, 26, 0},
    {0, 0, -1, 0, 1, -58, -1, 32, 0},
    {0, 0, 1, 2, 1, -51, 0, 27, 0},
    {-2, 0, 2, 0, 0, 48, 0, 0, 0},
    {0, 0, -2, 2, 1, 46, 0, -24, 0},
    // 21-31
    {2, 0, 0, 2, 2, -38, 0, 16, 0},
    {0, 0, 2, 2, 2, -31, 0, 13, 0},
    {0, 0, 2, 0, 0, 29, 0, 0, 0},
    {-2, 0, 1, 2, 2, 29, 0, -12, 0},
    {0, 0, 0, 2, 0, 26, 0, 0, 0},
    {-2, 0, 0, 2, 0, -22, 0, 0, 0},
    {0, 0, -1, 2, 1, 21, 0, -10, 0},
    {0, 2, 0, 0, 0, 17, -1, 0, 0},
    {2, 0, -1, 0, 1, 16, 0, -8, 0},
    {-2, 2, 0, 2, 2, -16, 1, 7, 0},
    {0, 1, 0, 0, 1, -15, 0, 9, 0},
};
static_assert(std::size(nutation_terms) == 31);

}  // namespace

real julian_centuries_since_j2000(TDateTime date) {
  return (datetime_to_julian_day(date) - 2451545) / 36525;
}

void nutation_and_obliquity(TDateTime date, real& nutation_longitude, real& obliquity) {
  const real T = julian_centuries_since_j2000(date);

  // Fundamental arguments in degrees, reduced to one turn. omega: longitude of the
  // moon's ascending node; D: mean elongation of the moon from the sun; M: sun's mean
  // anomaly; M_prime: moon's mean anomaly; F: moon's argument of latitude.
  const real omega =
      normalize_degrees(REAL_C(125.04452) + T * (REAL_C(-1934.136261) +
                                                 T * (REAL_C(0.0020708) + T * (real{1} / 450000))));
  const real D = normalize_degrees(
      REAL_C(297.85036) + T * (REAL_C(445267.11148) + T * (REAL_C(-0.0019142) + T / 189474)));
  const real M = normalize_degrees(
      REAL_C(357.52772) + T * (REAL_C(35999.05034) + T * (REAL_C(-0.0001603) - T / 300000)));
  const real M_prime = normalize_degrees(
      REAL_C(134.96298) + T * (REAL_C(477198.867398) + T * (REAL_C(0.0086972) + T / 56250)));
  const real F = normalize_degrees(
      REAL_C(93.27191) + T * (REAL_C(483202.017538) + T * (REAL_C(-0.0036825) + T / 327270)));

  // Periodic terms, both sums in 0.0001 arcsecond.
  real psi_sum = 0;
  real epsilon_sum = 0;
  for (const TNutationTerm& term : nutation_terms) {
    const real argument =
        D * term.D + M * term.M + M_prime * term.M_prime + F * term.F + omega * term.omega;
    psi_sum += (term.psi_constant + term.psi_rate * T * REAL_C(0.1)) * sin_degrees(argument);
    epsilon_sum +=
        (term.epsilon_constant + term.epsilon_rate * T * REAL_C(0.1)) * cos_degrees(argument);
  }

  // Mean obliquity in arcseconds; the nutation in obliquity is added in arcseconds.
  const real epsilon_0 =
      REAL_C(84381.448) + T * (REAL_C(-46.815) + T * (REAL_C(-0.00059) + T * REAL_C(0.001813)));
  nutation_longitude = psi_sum * REAL_C(0.0001) / 3600;
  obliquity = (epsilon_0 + epsilon_sum * REAL_C(0.0001)) / 3600;
}

void ecliptic_to_equatorial(TSkyPosition& position, TDateTime date) {
  real delta_psi, epsilon;
  nutation_and_obliquity(date, delta_psi, epsilon);
  position.longitude = normalize_degrees(position.longitude + delta_psi);
  const real lambda = position.longitude;
  const real beta = position.latitude;
  position.right_ascension = arctan2_degrees(
      sin_degrees(lambda) * cos_degrees(epsilon) - tan_degrees(beta) * sin_degrees(epsilon),
      cos_degrees(lambda));
  position.declination =
      arcsin_degrees(sin_degrees(beta) * cos_degrees(epsilon) +
                     cos_degrees(beta) * sin_degrees(epsilon) * sin_degrees(lambda));
}

}  // namespace moon
