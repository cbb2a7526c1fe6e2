#include "astro/moon/phases.hpp"

#include <cmath>

#include "astro/angle_math.hpp"
#include "astro/arithmetic_checks.hpp"
#include "astro/errors.hpp"
#include "astro/integer_conversion.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/moon_quantities.hpp"

namespace moon {
namespace {

// Mean lunations per Julian century: 36525 / 29.530588853, rounded as published.
constexpr real lunations_per_century = REAL_C(1236.85);

// One periodic correction of a principal phase: the argument is the sum of multiples
// of M', M, F and omega, taken in that order; power is the power of E (0, 1 or 2).
struct TNewFullTerm {
  std::int8_t M_prime, M, F, omega;
  std::uint8_t power;
  real new_moon, full_moon;  // days
};
struct TQuarterTerm {
  std::int8_t M_prime, M, F, omega;
  std::uint8_t power;
  real coefficient;  // days
};
// A planetary argument A = (A0 + A1 * k) - (A2 * T) * T, degrees, and its coefficient.
struct TPlanetaryTerm {
  real A0, A1, A2;
  real coefficient;  // days
};

// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 49, new and full moon.
constexpr TNewFullTerm new_full_terms[] = {
    // 1-10
    {1, 0, 0, 0, 0, REAL_C(-0.40720), REAL_C(-0.40614)},
    {0, 1, 0, 0, 1, REAL_C(0.17241), REAL_C(0.17302)},
    {2, 0, 0, 0, 0, REAL_C(0.01608), REAL_C(0.01614)},
    {0, 0, 2, 0, 0, REAL_C(0.01039), REAL_C(0.01043)},
    {1, -1, 0, 0, 1, REAL_C(0.00739), REAL_C(0.00734)},
    {1, 1, 0, 0, 1, REAL_C(-0.00514), REAL_C(-0.00515)},
    {0, 2, 0, 0, 2, REAL_C(0.00208), REAL_C(0.00209)},
    {1, 0, -2, 0, 0, REAL_C(-0.00111), REAL_C(-0.00111)},
    {1, 0, 2, 0, 0, REAL_C(-0.00057), REAL_C(-0.00057)},
    {2, 1, 0, 0, 1, REAL_C(0.00056), REAL_C(0.00056)},
    // 11-20
    {3, 0, 0, 0, 0, REAL_C(-0.00042), REAL_C(-0.00042)},
    {0, 1, 2, 0, 1, REAL_C(0.00042), REAL_C(0.00042)},
    {0, 1, -2, 0, 1, REAL_C(0.00038), REAL_C(0.00038)},
    {2, -1, 0, 0, 1, REAL_C(-0.00024), REAL_C(-0.00024)},
    {0, 0, 0, 1, 0, REAL_C(-0.00017), REAL_C(-0.00017)},
    {1, 2, 0, 0, 0, REAL_C(-0.00007), REAL_C(-0.00007)},
    {2, 0, -2, 0, 0, REAL_C(0.00004), REAL_C(0.00004)},
    {0, 3, 0, 0, 0, REAL_C(0.00004), REAL_C(0.00004)},
    {1, 1, -2, 0, 0, REAL_C(0.00003), REAL_C(0.00003)},
    {2, 0, 2, 0, 0, REAL_C(0.00003), REAL_C(0.00003)},
    // 21-25
    {1, 1, 2, 0, 0, REAL_C(-0.00003), REAL_C(-0.00003)},
    {1, -1, 2, 0, 0, REAL_C(0.00003), REAL_C(0.00003)},
    {1, -1, -2, 0, 0, REAL_C(-0.00002), REAL_C(-0.00002)},
    {3, 1, 0, 0, 0, REAL_C(-0.00002), REAL_C(-0.00002)},
    {4, 0, 0, 0, 0, REAL_C(0.00002), REAL_C(0.00002)},
};

// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 49, first and last
// quarters.
constexpr TQuarterTerm quarter_terms[] = {
    // 1-10
    {1, 0, 0, 0, 0, REAL_C(-0.62801)},
    {0, 1, 0, 0, 1, REAL_C(0.17172)},
    {1, 1, 0, 0, 1, REAL_C(-0.01183)},
    {2, 0, 0, 0, 0, REAL_C(0.00862)},
    {0, 0, 2, 0, 0, REAL_C(0.00804)},
    {1, -1, 0, 0, 1, REAL_C(0.00454)},
    {0, 2, 0, 0, 2, REAL_C(0.00204)},
    {1, 0, -2, 0, 0, REAL_C(-0.00180)},
    {1, 0, 2, 0, 0, REAL_C(-0.00070)},
    {3, 0, 0, 0, 0, REAL_C(-0.00040)},
    // 11-20
    {2, -1, 0, 0, 1, REAL_C(-0.00034)},
    {0, 1, 2, 0, 1, REAL_C(0.00032)},
    {0, 1, -2, 0, 1, REAL_C(0.00032)},
    {1, 2, 0, 0, 2, REAL_C(-0.00028)},
    {2, 1, 0, 0, 1, REAL_C(0.00027)},
    {0, 0, 0, 1, 0, REAL_C(-0.00017)},
    {1, -1, -2, 0, 0, REAL_C(-0.00005)},
    {2, 0, 2, 0, 0, REAL_C(0.00004)},
    {1, 1, 2, 0, 0, REAL_C(-0.00004)},
    {1, -2, 0, 0, 0, REAL_C(0.00004)},
    // 21-25
    {1, 1, -2, 0, 0, REAL_C(0.00003)},
    {0, 3, 0, 0, 0, REAL_C(0.00003)},
    {2, 0, -2, 0, 0, REAL_C(0.00002)},
    {1, -1, 2, 0, 0, REAL_C(0.00002)},
    {3, 1, 0, 0, 0, REAL_C(-0.00002)},
};

// The same for all four principal phases; only the first argument has a T^2 term.
// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 49, additional
// corrections.
constexpr TPlanetaryTerm planetary_terms[] = {
    // 1-10
    {REAL_C(299.77), REAL_C(0.107408), REAL_C(0.009173), REAL_C(0.000325)},
    {REAL_C(251.88), REAL_C(0.016321), 0, REAL_C(0.000165)},
    {REAL_C(251.83), REAL_C(26.651886), 0, REAL_C(0.000164)},
    {REAL_C(349.42), REAL_C(36.412478), 0, REAL_C(0.000126)},
    {REAL_C(84.66), REAL_C(18.206239), 0, REAL_C(0.000110)},
    {REAL_C(141.74), REAL_C(53.303771), 0, REAL_C(0.000062)},
    {REAL_C(207.14), REAL_C(2.453732), 0, REAL_C(0.000060)},
    {REAL_C(154.84), REAL_C(7.306860), 0, REAL_C(0.000056)},
    {REAL_C(34.52), REAL_C(27.261239), 0, REAL_C(0.000047)},
    {REAL_C(207.19), REAL_C(0.121824), 0, REAL_C(0.000042)},
    // 11-14
    {REAL_C(291.34), REAL_C(1.844379), 0, REAL_C(0.000040)},
    {REAL_C(161.72), REAL_C(24.198154), 0, REAL_C(0.000037)},
    {REAL_C(239.56), REAL_C(25.513099), 0, REAL_C(0.000035)},
    {REAL_C(331.55), REAL_C(3.592518), 0, REAL_C(0.000023)},
};

std::uint8_t ordinal(TMoonPhase phase) { return static_cast<std::uint8_t>(phase); }

bool is_principal(TMoonPhase phase) {
  return phase == TMoonPhase::Newmoon || phase == TMoonPhase::FirstQuarter ||
         phase == TMoonPhase::Fullmoon || phase == TMoonPhase::LastQuarter;
}

// The argument of a term: multiples of M', M, F and omega, added in that order (a zero
// multiple adds nothing).
template <typename Term>
real term_argument(const Term& term, real M, real M_prime, real F, real omega) {
  return ((term.M_prime * M_prime + term.M * M) + term.F * F) + term.omega * omega;
}

}  // namespace

void mean_phase_elements(TDateTime t, TMoonPhase phase, real& JDE, real& k, real& M, real& M_prime,
                         real& F, real& omega, real& E) {
  require_finite_moment(t);
  // Julian centuries from 2000-01-01 00:00, and the number of mean lunations in them.
  const real u = (static_cast<real>(t) - reference_2000) / 36525;
  const auto n = static_cast<std::int32_t>(round_to_int64(u * lunations_per_century));
  k = static_cast<real>(n) + static_cast<real>(ordinal(phase)) / 8;
  const real T = k / lunations_per_century;
  const real T2 = T * T;
  JDE = (REAL_C(2451550.09765) + REAL_C(29.530588853) * k) +
        T2 * (REAL_C(0.0001337) - T * (REAL_C(0.00000015) - REAL_C(0.00000000073) * T));
  M = (REAL_C(2.5534) + REAL_C(29.10535669) * k) -
      T2 * (REAL_C(0.0000218) + REAL_C(0.00000011) * T);
  M_prime = (REAL_C(201.5643) + REAL_C(385.81693528) * k) +
            T2 * (REAL_C(0.0107438) + T * (REAL_C(0.00001239) - REAL_C(0.000000058) * T));
  F = (REAL_C(160.7108) + REAL_C(390.67050274) * k) -
      T2 * (REAL_C(0.0016341) + T * (REAL_C(0.00000227) - REAL_C(0.000000011) * T));
  omega = (REAL_C(124.7746) - REAL_C(1.5637558) * k) +
          T2 * (REAL_C(0.0020691) + REAL_C(0.00000215) * T);
  // From the moment t itself, not from the lunation's T.
  E = 1 - u * (REAL_C(0.002516) + REAL_C(0.0000074) * u);
}

TDateTime principal_phase_time(TDateTime t, TMoonPhase phase) {
  if (!is_principal(phase)) throw E_OutOfAlgorithmRange("Invalid TMoonPhase");
  real JDE, k, M, M_prime, F, omega, E;
  mean_phase_elements(t, phase, JDE, k, M, M_prime, F, omega, E);
  const real T = k / lunations_per_century;
  const real E_power[] = {1, E, E * E};

  // Periodic corrections
  real S = 0;
  if (phase == TMoonPhase::Newmoon || phase == TMoonPhase::Fullmoon) {
    const bool new_moon = phase == TMoonPhase::Newmoon;
    for (const TNewFullTerm& term : new_full_terms) {
      const real coefficient = new_moon ? term.new_moon : term.full_moon;
      S = S + coefficient * E_power[term.power] *
                  sin_degrees(term_argument(term, M, M_prime, F, omega));
    }
  } else {
    for (const TQuarterTerm& term : quarter_terms)
      S = S + term.coefficient * E_power[term.power] *
                  sin_degrees(term_argument(term, M, M_prime, F, omega));
    // The quarter correction W, added for the first quarter, subtracted for the last.
    const real W =
        REAL_C(0.00306) - REAL_C(0.00038) * E * cos_degrees(M) +
        REAL_C(0.00026) * cos_degrees(M_prime) - REAL_C(0.00002) * cos_degrees(M_prime - M) +
        REAL_C(0.00002) * cos_degrees(M_prime + M) + REAL_C(0.00002) * cos_degrees(2 * F);
    S = phase == TMoonPhase::FirstQuarter ? S + W : S - W;
  }

  // Planetary corrections
  real P = 0;
  for (const TPlanetaryTerm& term : planetary_terms) {
    const real A = (term.A0 + term.A1 * k) - (term.A2 * T) * T;
    P = P + term.coefficient * sin_degrees(A);
  }
  return julian_day_to_datetime(JDE + (S + P));
}

TDateTime intermediate_phase_time(TDateTime t, TMoonPhase phase) {
  constexpr real half_lunation_days = REAL_C(14.7652945);
  constexpr real settled_days = REAL_C(0.0000001);
  // The age changes by 0.88 to 1.18 days a day, so each step leaves a fifth or less of
  // the difference before it and the iteration settles within about a dozen steps for
  // every moment of the years 1..9999. It fails at the bound rather than return an
  // unsettled moment: that happens only for a moment whose precision cannot hold a
  // step of 1e-7 day.
  constexpr int step_limit = 100;
  require_finite_moment(t);
  const real target = (ordinal(phase) * lunation_days) / 8;
  TDateTime x = t;
  real d;
  int steps = 0;
  do {
    if (steps == step_limit) throw E_OutOfAlgorithmRange("Out of range of the algorithm");
    ++steps;
    d = lunar_age_days(x) - target;
    // One-sided: more than half a lunation above the target goes forward instead.
    if (d > half_lunation_days) d = d - lunation_days;
    x = static_cast<TDateTime>(x - d);
  } while (!(std::fabs(d) < settled_days));
  return x;
}

TDateTime phase_time(TDateTime t, TMoonPhase phase) {
  require_finite_moment(t);
  if (ordinal(phase) > ordinal(TMoonPhase::WaningCrescent)) return 0;
  if (is_principal(phase)) return principal_phase_time(t, phase);
  return intermediate_phase_time(t, phase);
}

}  // namespace moon
