#include "astro/moon/solar_terms.hpp"

#include <cmath>

#include "astro/angle_math.hpp"
#include "astro/errors.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/sun_position.hpp"
#include "platform/calendar.hpp"

namespace moon {
namespace {

// Days per solar term of the first guess: the tropical year 365.24219 days over 24
// terms, the quotient rounded once to the working type.
constexpr real days_per_term = REAL_C(15.218424583333333333333333333333333);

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

// A first guess a few days off is refined in about seven steps. From 2^21 days after
// 1899-12-30 on (late in the eighth millennium) neighbouring moments lie 2^-31 day
// apart, in which the sun moves about 4.6e-10 degree, and the computed longitude's
// last-place error is of the same order: there need be no moment within the
// tolerance, and the steps can alternate between two neighbours for ever. After this
// many steps the search gives up with E_OutOfAlgorithmRange rather than return a
// moment that does not meet the tolerance.
constexpr int refinement_step_limit = 64;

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
  for (int step = 0;; ++step) {
    if (step == refinement_step_limit) throw E_OutOfAlgorithmRange("Out of range of the algorithm");
    sun_position(position, t);
    const real p = position.longitude;
    const real d = detail::signed_angle_difference(p, lambda);
    if (std::fabs(d) <= longitude_tolerance_degrees) return t;
    // The sine of the unfolded difference, which sin_degrees reduces itself.
    t = static_cast<TDateTime>(t + correction_gain_days * sin_degrees(lambda - p));
  }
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
  // 20, 22, 0, 2, .., 18 for months 1..12.
  return static_cast<TSolarTerm>((2 * month + 18) % 24);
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
