#include "astro/moon/eclipses.hpp"

#include <cmath>

#include "astro/angle_math.hpp"
#include "astro/arithmetic_checks.hpp"
#include "astro/errors.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/phases.hpp"

namespace moon {
namespace {

constexpr real lunations_per_century = REAL_C(1236.85);

// No eclipse is possible at a syzygy with |sin F| above this.
constexpr real rejection_limit = REAL_C(0.36);

// Solar limits on gamma and u, Earth radii.
constexpr real central_limit = REAL_C(0.9972);
constexpr real annular_limit = REAL_C(0.0047);
constexpr real annular_total_factor = REAL_C(0.00464);
constexpr real outer_limit = REAL_C(1.5433);

// Lunar magnitudes: the radii of the umbra and the penumbra less the moon's, and the
// moon's diameter, Earth radii.
constexpr real umbra_radius = REAL_C(1.0128);
constexpr real penumbra_radius = REAL_C(1.5573);
constexpr real moon_diameter = REAL_C(0.545);

// The probes of eclipse_at_next_syzygy, days apart: a little less than the shortest
// lunation, so that consecutive probes choose consecutive lunations.
constexpr TDateTime probe_step_days = 28;
// The syzygy a probe chooses lies from some 10 days before it to 36 days after it,
// so three probes always reach the first one at or after the start. A search that
// takes more has lost its way and fails instead of probing for ever.
constexpr int probe_limit = 8;

// The classifications compare their quantities: no order holds for a NaN.
void require_numbers(real a, real b = 0) {
  if (std::isnan(a) || std::isnan(b)) platform::raise_invalid_op();
}

}  // namespace

bool eclipse_possible(real sin_F) {
  require_numbers(sin_F);
  return std::fabs(sin_F) <= rejection_limit;
}

TEclipse solar_eclipse_kind(real gamma, real u) {
  require_numbers(gamma, u);
  const real abs_gamma = std::fabs(gamma);
  if (abs_gamma < central_limit) {
    // Central eclipse
    if (u < 0) return TEclipse::total;
    if (!(u <= annular_limit)) return TEclipse::circular;
    // omega: the greatest u of an annular-total eclipse at this gamma.
    const real omega = annular_total_factor * std::sqrt(1 - gamma * gamma);
    return u < omega ? TEclipse::circulartotal : TEclipse::circular;
  }
  // The axis misses the Earth: the penumbra or the umbra may still touch it.
  if (!(abs_gamma <= outer_limit + u)) return TEclipse::none;
  if (abs_gamma < central_limit + std::fabs(u)) return TEclipse::noncentral;
  return TEclipse::partial;
}

real umbral_magnitude(real gamma, real u) {
  return checked_result(((umbra_radius - u) - std::fabs(gamma)) / moon_diameter, gamma, u);
}

real penumbral_magnitude(real gamma, real u) {
  return checked_result(((penumbra_radius + u) - std::fabs(gamma)) / moon_diameter, gamma, u);
}

TEclipse lunar_eclipse_kind(real gamma, real u) {
  require_numbers(gamma, u);
  if (!(umbral_magnitude(gamma, u) <= 0)) return TEclipse::total;
  if (!(penumbral_magnitude(gamma, u) <= 0)) return TEclipse::halfshadow;
  return TEclipse::none;
}

TSyzygyEclipse syzygy_eclipse(TDateTime t, bool solar) {
  // JDE: mean time of the syzygy; k: lunation number; M, M_prime: mean anomalies of
  // the sun and the moon; F: the moon's argument of latitude; omega: longitude of the
  // moon's ascending node, degrees; E: eccentricity factor of the Earth's orbit.
  real JDE, k, M, M_prime, F, omega, E;
  mean_phase_elements(t, solar ? TMoonPhase::Newmoon : TMoonPhase::Fullmoon, JDE, k, M, M_prime, F,
                      omega, E);
  const real T = k / lunations_per_century;
  if (!eclipse_possible(sin_degrees(F)))
    return {TEclipse::none, false, julian_day_to_datetime(JDE), 0, 0};

  const real F1 = F - REAL_C(0.02665) * sin_degrees(omega);
  const real A1 = (REAL_C(299.77) + REAL_C(0.107408) * k) - (REAL_C(0.009173) * T) * T;

  // Time of greatest eclipse, Julian Ephemeris Day
  const real c1 = solar ? REAL_C(0.4075) : REAL_C(0.4065);
  const real c2 = solar ? REAL_C(0.1721) : REAL_C(0.1727);
  const real J =
      JDE - c1 * sin_degrees(M_prime) + (c2 * E) * sin_degrees(M) +
      REAL_C(0.0161) * sin_degrees(2 * M_prime) - REAL_C(0.0097) * sin_degrees(2 * F1) +
      (REAL_C(0.0073) * E) * sin_degrees(M_prime - M) -
      (REAL_C(0.0050) * E) * sin_degrees(M_prime + M) -
      REAL_C(0.0023) * sin_degrees(M_prime - 2 * F1) + (REAL_C(0.0021) * E) * sin_degrees(2 * M) +
      REAL_C(0.0012) * sin_degrees(M_prime + 2 * F1) +
      (REAL_C(0.0006) * E) * sin_degrees(2 * M_prime + M) -
      REAL_C(0.0004) * sin_degrees(3 * M_prime) - (REAL_C(0.0003) * E) * sin_degrees(M + 2 * F1) +
      REAL_C(0.0003) * sin_degrees(A1) - (REAL_C(0.0002) * E) * sin_degrees(M - 2 * F1) -
      (REAL_C(0.0002) * E) * sin_degrees(2 * M_prime - M) - REAL_C(0.0002) * sin_degrees(omega);

  // gamma and u, Earth radii
  const real P = (REAL_C(0.2070) * E) * sin_degrees(M) + (REAL_C(0.0024) * E) * sin_degrees(2 * M) -
                 REAL_C(0.0392) * sin_degrees(M_prime) + REAL_C(0.0116) * sin_degrees(2 * M_prime) -
                 (REAL_C(0.0073) * E) * sin_degrees(M_prime + M) +
                 (REAL_C(0.0067) * E) * sin_degrees(M_prime - M) +
                 REAL_C(0.0118) * sin_degrees(2 * F1);
  const real Q = REAL_C(5.2207) - (REAL_C(0.0048) * E) * cos_degrees(M) +
                 (REAL_C(0.0020) * E) * cos_degrees(2 * M) - REAL_C(0.3299) * cos_degrees(M_prime) -
                 (REAL_C(0.0060) * E) * cos_degrees(M_prime + M) +
                 (REAL_C(0.0041) * E) * cos_degrees(M_prime - M);
  const real W = std::fabs(cos_degrees(F1));
  const real gamma = (P * cos_degrees(F1) + Q * sin_degrees(F1)) * (1 - REAL_C(0.0048) * W);
  const real u = REAL_C(0.0059) + (REAL_C(0.0046) * E) * cos_degrees(M) -
                 REAL_C(0.0182) * cos_degrees(M_prime) + REAL_C(0.0004) * cos_degrees(2 * M_prime) -
                 REAL_C(0.0005) * cos_degrees(M + M_prime);

  const TEclipse kind = solar ? solar_eclipse_kind(gamma, u) : lunar_eclipse_kind(gamma, u);
  return {kind, true, julian_day_to_datetime(J), gamma, u};
}

TEclipse eclipse_at_syzygy(TDateTime& t, bool solar) {
  const TSyzygyEclipse syzygy = syzygy_eclipse(t, solar);
  t = syzygy.moment;
  return syzygy.kind;
}

TEclipse eclipse_at_next_syzygy(TDateTime& t, bool solar) {
  // Not a moment: the lunation count of the first probe would fail the same way.
  if (!std::isfinite(t)) platform::raise_invalid_op();
  // From 56 days before t, 28 days at a time: the probe, not the moment handed back,
  // sets the next probe, so that consecutive syzygies are examined and none skipped.
  TDateTime x = t - 2 * probe_step_days;
  // Far beyond the calendar, a step of 56 or 28 days is lost in the moment's own
  // precision: the probes could not advance.
  if (!(x < t) || !(x + probe_step_days > x))
    throw E_OutOfAlgorithmRange("Out of range of the algorithm");
  TDateTime q = x;
  TEclipse kind = TEclipse::none;
  int probes = 0;
  while (q < t) {
    if (probes == probe_limit) throw E_OutOfAlgorithmRange("Out of range of the algorithm");
    ++probes;
    x = x + probe_step_days;
    q = x;
    kind = eclipse_at_syzygy(q, solar);
  }
  t = q;
  return kind;
}

}  // namespace moon
