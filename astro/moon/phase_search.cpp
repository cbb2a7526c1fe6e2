#include "astro/moon/phase_search.hpp"

#include "astro/arithmetic_checks.hpp"
#include "astro/errors.hpp"
#include "astro/integer_conversion.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/moon_quantities.hpp"

namespace moon {
namespace {

// A little less than the shortest lunation, so that the occurrences found from two
// consecutive probes are the same or neighbours and none is jumped over.
constexpr TDateTime search_step_days = 28;

// A search ends after at most four probes for the eight phases; one that takes more
// than this has lost its way (a moment whose precision cannot hold the step) and
// fails rather than return a wrong moment or go on for ever.
constexpr int probe_limit = 64;

// Full moons fall on the 30th or 31st after a full moon on the 1st or 2nd of the same
// month every two to three years, some 40 full moons at most; the walk fails after
// many more than that.
constexpr int full_moon_limit = 400;

TDateTime checked_phase_time(TDateTime x, TMoonPhase phase) {
  const TDateTime r = phase_time(x, phase);
  if (r == 0) throw E_OutOfAlgorithmRange("No TDateTime possible");
  return r;
}

std::uint16_t month_of(TDateTime t, std::uint16_t& day) {
  std::uint16_t year, month;
  decode_date_with_calendar_switch(t, year, month, day);
  return month;
}

}  // namespace

TDateTime phase_on_or_before(TDateTime t, TMoonPhase phase) {
  require_finite_moment(t);
  TDateTime x = t + search_step_days;
  TDateTime r = x;
  int probes = 0;
  while (!(r <= t)) {
    if (probes == probe_limit) throw E_OutOfAlgorithmRange("No TDateTime possible");
    ++probes;
    r = checked_phase_time(x, phase);
    x = x - search_step_days;
  }
  return r;
}

TDateTime phase_on_or_after(TDateTime t, TMoonPhase phase) {
  require_finite_moment(t);
  TDateTime x = t - search_step_days;
  TDateTime r = x;
  int probes = 0;
  while (r < t) {
    if (probes == probe_limit) throw E_OutOfAlgorithmRange("No TDateTime possible");
    ++probes;
    r = checked_phase_time(x, phase);
    x = x + search_step_days;
  }
  return r;
}

TMoonPhase phase_at_moment(TDateTime t) {
  const real age = lunar_age_days(t);
  const real v = (age / lunation_days) * 8;
  const std::int64_t n = round_to_int64(v);  // 0..8, where 8 is the new moon again
  return static_cast<TMoonPhase>(n % 8);
}

TDateTime blue_moon_on_or_after_with_offset(TDateTime t, real offset_days) {
  require_finite_moment(t);
  TDateTime p = static_cast<TDateTime>((t - 1) + offset_days);
  TDateTime r;
  std::uint16_t month, previous_month;
  int full_moons = 0;
  do {
    if (full_moons == full_moon_limit) throw E_OutOfAlgorithmRange("No TDateTime possible");
    ++full_moons;
    // One day past the full moon before: a search from a full moon's own moment may
    // find that full moon again.
    p = p + 1;
    r = phase_on_or_after(p, TMoonPhase::Fullmoon);
    p = r;
    std::uint16_t day;
    month = month_of(static_cast<TDateTime>(r - offset_days), day);
    // A second full moon of a month cannot fall before the 30th: only from the 28th on
    // is the full moon before it looked up.
    previous_month = 0;
    if (day > 27) {
      const TDateTime q = phase_on_or_before(r - 5, TMoonPhase::Fullmoon);
      std::uint16_t previous_day;
      previous_month = month_of(static_cast<TDateTime>(q - offset_days), previous_day);
    }
  } while (month != previous_month);
  return r;
}

TDateTime blue_moon_on_or_after(TDateTime t) { return blue_moon_on_or_after_with_offset(t, 0); }

bool lunation_has_blue_moon(std::int32_t n) {
  // n - 1 as a 32-bit integer: the lowest n wraps round to the highest.
  const auto lunations_before = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) - 1u);
  const real x = static_cast<real>(lunations_before) * lunation_days;
  // Five days before the nominal start, so that the search finds the opening new moon.
  const TDateTime s = static_cast<TDateTime>((reference_1923 + x) - 5);
  const TDateTime w = phase_on_or_after(s, TMoonPhase::Newmoon);
  const TDateTime b = blue_moon_on_or_after(w);
  return (static_cast<real>(b) - w) < lunation_days;
}

std::int32_t lunation_count(TDateTime t) {
  const TDateTime w = phase_on_or_before(t, TMoonPhase::Newmoon);
  const real v = (static_cast<real>(w) - reference_1923) / lunation_days;
  // The low 32 bits of the 64-bit count.
  return static_cast<std::int32_t>(round_to_int64(v) + 1);
}

}  // namespace moon
