#include "astro/moon/solar_terms.hpp"

#include <cmath>
#include <cstdint>

#include "astro/angle_math.hpp"
#include "astro/errors.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/sun_position.hpp"
#include "platform/calendar.hpp"

namespace moon {
namespace {

// Days per solar term of the first guess: the tropical year 365.24219 days over 24
// terms, as the double nearest that quotient (the same decimal in both builds).
constexpr real days_per_term = REAL_C(15.218424583333332);

// The first guess counts from January 1 of the year before when it lies beyond this
// many days (ordinals 19..23).
constexpr real previous_year_threshold_days = 365;

// Gain of the correction step, days per unit of the sine of the remaining difference:
// 58 * pi / 180 = 1.0123 days per degree, near the sun's 0.98 to 1.05 days per degree,
// so that each step shrinks the error about thirtyfold.
// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 27.
constexpr real correction_gain_days = 58;

// The refined longitude lies within this many degrees of the term's.
constexpr real longitude_tolerance_degrees = REAL_C(3e-10);

// A first guess a few days off is refined in four to ten steps. Far from the year
// 2000 the computed longitude's rounding error reaches the tolerance: in double
// precision for a few per cent of the terms from the sixth millennium on (and a
// third near the year 9999, where neighbouring moments lie 2^-31 day apart and the
// sun moves 4.6e-10 degree between them), rarely in the first centuries. Then no
// moment need meet the tolerance and the steps alternate between neighbouring
// moments for ever: the search stops after this many steps.
constexpr int refinement_step_limit = 64;
// Where the steps stop short of the tolerance, the closest moment is accepted when
// its longitude is this close (1e-7 degree is about 9 ms of the sun's motion);
// otherwise the search fails with E_OutOfAlgorithmRange.
constexpr real usable_tolerance_degrees = REAL_C(1e-7);

// The months for which 2 * month + 18 fits 32 bits, the range of the ordinal's formula.
constexpr std::int32_t lowest_term_month = -1073741833;  // 2 * month + 18 = -2^31
constexpr std::int32_t highest_term_month = 1073741814;  // 2 * month + 18 = 2^31 - 2

}  // namespace

namespace detail {

real signed_angle_difference(real a, real b) {
  real x = normalize_degrees(b - a);
  if (x > 180) x = x - 360;
  return x;
}

}  // namespace detail

TDateTime solar_term_time(std::int32_t year, TSolarTerm term) {
  const int n = static_cast<int>(term);
  const real lambda = static_cast<real>(15 * n);  // target longitude, degrees
  // First guess in days from January 1: n terms after the March equinox, which falls
  // 31 + 28 + 21 days into the year.
  real g = n * days_per_term;
  g = g + 31;
  g = g + 28;
  g = g + 21;
  // The standard encoder takes the year's low 16 bits.
  auto base_year = static_cast<std::uint16_t>(year);
  if (!(g <= previous_year_threshold_days)) base_year = static_cast<std::uint16_t>(base_year - 1);
  const TDateTime base = platform::encode_date(base_year, 1, 1);
  TDateTime t = static_cast<TDateTime>(base + g);
  TSkyPosition position{};
  // Far from the year 2000 the spacing of moments and the last-place error of the
  // longitude approach the tolerance, and the steps may alternate between neighbouring
  // moments without meeting it. Then the closest moment seen is the answer: within
  // usable_tolerance_degrees it is as good as the arithmetic allows. Past that the
  // search has not converged and fails.
  TDateTime closest = t;
  real closest_difference = -1;
  for (int step = 0; step < refinement_step_limit; ++step) {
    sun_position(position, t);
    const real p = position.longitude;
    const real d = detail::signed_angle_difference(p, lambda);
    if (std::fabs(d) <= longitude_tolerance_degrees) return t;
    if (closest_difference < 0 || std::fabs(d) < closest_difference) {
      closest = t;
      closest_difference = std::fabs(d);
    }
    // The sine of the unfolded difference, which sin_degrees reduces itself.
    const TDateTime next =
        static_cast<TDateTime>(t + correction_gain_days * sin_degrees(lambda - p));
    if (next == t) break;  // no representable step left
    t = next;
  }
  if (closest_difference <= usable_tolerance_degrees) return closest;
  throw E_OutOfAlgorithmRange("Out of range of the algorithm");
}

TDateTime season_begin_time(std::int32_t year, TSeason season) {
  switch (season) {
    case TSeason::Winter:
      return solar_term_time(year, TSolarTerm::st_z11);
    case TSeason::Spring:
      return solar_term_time(year, TSolarTerm::st_z2);
    case TSeason::Summer:
      return solar_term_time(year, TSolarTerm::st_z5);
    case TSeason::Autumn:
      return solar_term_time(year, TSolarTerm::st_z8);
  }
  throw E_OutOfAlgorithmRange("Out of range of the algorithm");
}

TSolarTerm principal_term_of_month(std::int32_t month) {
  if (month < lowest_term_month || month > highest_term_month)
    throw E_OutOfAlgorithmRange("Out of range of the algorithm");
  // 20, 22, 0, 2, .., 18 for months 1..12. In 64 bits, since 2 * month alone leaves 32
  // bits for the lowest months. A negative remainder (-22..-2) keeps its sign, and the
  // cast keeps its low 8 bits.
  return static_cast<TSolarTerm>((2 * static_cast<std::int64_t>(month) + 18) % 24);
}

TDateTime next_principal_term(TDateTime t) {
  std::uint16_t y, m, day;
  decode_date_with_calendar_switch(t, y, m, day);
  // A month's principal term falls inside that month: at most two terms are computed.
  TDateTime r;
  do {
    r = solar_term_time(y, principal_term_of_month(m));
    m = static_cast<std::uint16_t>(m + 1);
    if (m > 12) {
      m = 1;
      y = static_cast<std::uint16_t>(y + 1);
    }
  } while (!(r >= t));
  return r;
}

TDateTime last_principal_term(TDateTime t) {
  std::uint16_t y, m, day;
  decode_date_with_calendar_switch(t, y, m, day);
  TDateTime r;
  do {
    r = solar_term_time(y, principal_term_of_month(m));
    m = static_cast<std::uint16_t>(m - 1);
    if (m < 1) {
      m = 12;
      y = static_cast<std::uint16_t>(y - 1);
    }
  } while (!(r < t));
  return r;
}

}  // namespace moon
