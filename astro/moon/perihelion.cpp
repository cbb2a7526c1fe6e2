#include "astro/moon/perihelion.hpp"

#include <cmath>

#include "astro/arithmetic_checks.hpp"
#include "astro/errors.hpp"
#include "astro/integer_conversion.hpp"
#include "astro/moon/julian_day.hpp"

namespace moon {
namespace {

constexpr real days_per_year = REAL_C(365.25);

// The first passage at or after t: probes one year apart from a year before t, each
// giving the passage of the cycle nearest to it, so that no passage is skipped.
TDateTime passage_on_or_after(TDateTime t, bool aphelion) {
  // A moment that is not finite has no cycle number (which the first test of the
  // loop would skip).
  require_finite_moment(t);
  // Three probes reach the first passage at or after t for every moment of the years
  // 1..9999. The bound only guards against a search that stops advancing (a step of a
  // year lost in the moment's precision): it fails there instead of looping for ever.
  constexpr int probe_limit = 16;
  TDateTime x = static_cast<TDateTime>(t - days_per_year);
  TDateTime r = x;
  int probes = 0;
  while (r < t) {
    if (probes == probe_limit) throw E_OutOfAlgorithmRange("Out of range of the algorithm");
    ++probes;
    r = perihelion_aphelion_time(x, aphelion);
    x = static_cast<TDateTime>(x + days_per_year);
  }
  return r;
}

}  // namespace

TDateTime perihelion_aphelion_time(TDateTime t, bool aphelion) {
  require_finite_moment(t);
  // Years since 2000-01-01 00:00 and the cycle number: whole for a perihelion, plus
  // one half for an aphelion.
  const real y = (static_cast<real>(t) - reference_2000) / days_per_year;
  real k = static_cast<real>(round_to_int64((y - REAL_C(0.01)) * REAL_C(0.99997)));
  if (aphelion) k = k + REAL_C(0.5);
  const real JDE = REAL_C(2451547.507) + (REAL_C(365.2596358) + REAL_C(0.0000000158) * k) * k;
  return julian_day_to_datetime(JDE);
}

TDateTime perihelion_on_or_after(TDateTime t) { return passage_on_or_after(t, false); }

TDateTime aphelion_on_or_after(TDateTime t) { return passage_on_or_after(t, true); }

}  // namespace moon
