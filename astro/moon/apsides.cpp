#include "astro/moon/apsides.hpp"

#include <span>

#include "astro/angle_math.hpp"
#include "astro/arithmetic_checks.hpp"
#include "astro/errors.hpp"
#include "astro/integer_conversion.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/perigee_terms.hpp"

namespace moon {
namespace {

// The periodic corrections to the mean time of apogee, in the form of the perigee
// terms: multiples of D, F and M; c0 in 0.0001 day, c1 in 0.00001 day per century.
// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998), table 50.A.
constexpr TPerigeeTerm apogee[] = {
    // 1-10
    {2, 0, 0, 4392, 0},
    {4, 0, 0, 684, 0},
    {0, 0, 1, 456, -11},
    {2, 0, -1, 426, -11},
    {0, 2, 0, 212, 0},
    {1, 0, 0, -189, 0},
    {6, 0, 0, 144, 0},
    {4, 0, -1, 113, 0},
    {2, 2, 0, 47, 0},
    {1, 0, 1, 36, 0},
    // 11-20
    {8, 0, 0, 35, 0},
    {6, 0, -1, 34, 0},
    {2, -2, 0, -34, 0},
    {2, 0, -2, 22, 0},
    {3, 0, 0, -17, 0},
    {4, 2, 0, 13, 0},
    {8, 0, -1, 11, 0},
    {4, 0, -2, 10, 0},
    {10, 0, 0, 9, 0},
    {3, 0, 1, 7, 0},
    // 21-30
    {0, 0, 2, 6, 0},
    {2, 0, 1, 5, 0},
    {2, 0, 2, 5, 0},
    {6, 2, 0, 4, 0},
    {6, 0, -2, 4, 0},
    {10, 0, -1, 4, 0},
    {5, 0, 0, -4, 0},
    {4, -2, 0, -4, 0},
    {0, 2, 1, 3, 0},
    {12, 0, 0, 3, 0},
    // 31-32
    {2, 2, -1, 3, 0},
    {1, 0, -1, -3, 0},
};

constexpr std::span<const TPerigeeTerm> apogee_terms{apogee};

constexpr real days_per_year = REAL_C(365.25);
// 28 days before t lies at least one cycle before the first event at or after it.
constexpr TDateTime search_lead_days = 28;

// The cycle number of the moment x: whole for a perigee, plus one half for an apogee.
real cycle_number(TDateTime x, bool apogee) {
  const real y =
      ((static_cast<real>(x) - reference_1999) / days_per_year - REAL_C(0.97)) * REAL_C(13.2555);
  real k = static_cast<real>(round_to_int64(y));
  if (apogee) k = k + REAL_C(0.5);
  return k;
}

// The corrected time of the perigee or apogee of cycle k.
TDateTime event_time(real k, std::span<const TPerigeeTerm> terms) {
  // T: Julian centuries from the perigee of cycle 0, as the cycle number sees it.
  const real T = k / REAL_C(1325.55);

  // Mean time, a Julian Ephemeris Day
  real p = REAL_C(0.0000000052) * T;
  p = REAL_C(-0.000001098) + p;
  p = p * T;
  p = REAL_C(-0.0006886) + p;
  const real P = (p * T) * T;
  const real JDE = (REAL_C(27.55454988) * k + REAL_C(2451534.6698)) + P;

  // Mean elongation of the moon D, mean anomaly of the sun M and argument of latitude
  // of the moon F, degrees, not reduced
  const real D =
      (REAL_C(335.9106046) * k + REAL_C(171.9179)) +
      ((((REAL_C(0.000000055) * T) - REAL_C(0.00001156)) * T - REAL_C(0.010025)) * T) * T;
  const real M = (REAL_C(27.1577721) * k + REAL_C(347.3477)) +
                 ((REAL_C(-0.0008323) - REAL_C(0.000001) * T) * T) * T;
  const real F = (REAL_C(364.5287911) * k + REAL_C(316.6109)) +
                 ((REAL_C(-0.0125131) - REAL_C(0.0000148) * T) * T) * T;

  // Periodic terms, in table order
  real S = 0;
  for (const TPerigeeTerm& term : terms) {
    const real a = (term.D * D + term.F * F) + term.M * M;
    S = S + sin_degrees(a) * (term.c0 * REAL_C(0.0001) + (term.c1 * REAL_C(0.00001)) * T);
  }
  return julian_day_to_datetime(JDE + S);
}

std::span<const TPerigeeTerm> terms_of(bool apogee) {
  return apogee ? apogee_terms : perigee_terms;
}

// The first event at or after t, taking the cycles in turn from the one of 28 days
// before t.
TDateTime event_on_or_after(TDateTime t, bool apogee) {
  require_finite_moment(t);
  const std::span<const TPerigeeTerm> terms = terms_of(apogee);
  real k = cycle_number(static_cast<TDateTime>(t - search_lead_days), apogee);
  TDateTime r = event_time(k, terms);
  // Two or three cycles reach the first event at or after t. The bound only guards
  // against a search that stops advancing (one cycle lost in the precision of k): it
  // fails there instead of searching on for ever.
  constexpr int cycle_limit = 16;
  int cycles = 1;
  while (r < t) {
    if (cycles == cycle_limit) throw E_OutOfAlgorithmRange("Out of range of the algorithm");
    ++cycles;
    k = k + 1;
    r = event_time(k, terms);
  }
  return r;
}

}  // namespace

TDateTime perigee_apogee_time(TDateTime t, bool apogee) {
  require_finite_moment(t);
  return event_time(cycle_number(t, apogee), terms_of(apogee));
}

TDateTime perigee_on_or_after(TDateTime t) { return event_on_or_after(t, false); }

TDateTime apogee_on_or_after(TDateTime t) { return event_on_or_after(t, true); }

}  // namespace moon
