#include "astro/moon/sun_position.hpp"

#include "astro/angle_math.hpp"
#include "astro/moon/nutation.hpp"
#include "astro/vsop/vsop.hpp"

namespace moon {

void sun_position_without_nutation(TSkyPosition& position, TDateTime date) {
  real L, B, R;
  vsop::earth_heliocentric_coordinates(date, L, B, R);
  // The sun seen from the Earth: opposite the Earth seen from the sun.
  real lambda = L + 180;
  const real beta = -B;
  // Aberration in longitude, degrees.
  lambda = lambda - aberration_degrees / R;
  position.longitude = normalize_degrees(lambda);
  position.latitude = beta;
  position.distance = R * kilometres_per_au;
}

void sun_position(TSkyPosition& position, TDateTime date) {
  sun_position_without_nutation(position, date);
  ecliptic_to_equatorial(position, date);
}

void sun_position_low_precision_without_nutation(TSkyPosition& position, TDateTime date) {
  const real T = julian_centuries_since_j2000(date);
  // Mean longitude L0, eccentricity e and mean anomaly M, degrees not reduced.
  const real L0 = REAL_C(280.46645) + T * (REAL_C(36000.76983) + REAL_C(0.0003032) * T);
  const real e = REAL_C(0.016708617) + T * (REAL_C(-0.000042037) - REAL_C(0.0000001236) * T);
  const real M = REAL_C(357.5291) +
                 T * (REAL_C(35999.0503) - T * (REAL_C(0.0001559) + REAL_C(0.00000048) * T));
  // Equation of the centre C, true longitude Theta, true anomaly nu.
  const real C =
      (REAL_C(1.9146) + T * (REAL_C(-0.004817) - REAL_C(0.000014) * T)) * sin_degrees(M) +
      (REAL_C(0.019993) - REAL_C(0.000101) * T) * sin_degrees(2 * M) +
      REAL_C(0.00029) * sin_degrees(3 * M);
  const real Theta = normalize_degrees(L0 + C);
  const real nu = M + C;
  // Radius vector in au.
  const real R = REAL_C(1.000001018) * (1 - e * e) / (1 + e * cos_degrees(nu));
  position.distance = R * kilometres_per_au;
  // The theory's own aberration and nutation through the moon's node omega, then the
  // aberration of the radius vector taken back from the stored distance.
  const real omega = REAL_C(125.04452) +
                     T * (REAL_C(-1934.136261) + T * (REAL_C(0.0020708) + T * (real{1} / 450000)));
  real lambda = Theta - REAL_C(0.00569) - REAL_C(0.00478) * sin_degrees(omega);
  lambda = lambda - aberration_degrees / (position.distance / kilometres_per_au);
  position.longitude = normalize_degrees(lambda);
  position.latitude = 0;
}

void sun_position_low_precision(TSkyPosition& position, TDateTime date) {
  sun_position_low_precision_without_nutation(position, date);
  ecliptic_to_equatorial(position, date);
}

}  // namespace moon
