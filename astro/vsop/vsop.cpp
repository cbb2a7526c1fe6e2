#include "astro/vsop/vsop.hpp"

#include <cmath>
#include <limits>
#include <span>
#include <typeinfo>

#include "astro/angle_math.hpp"
#include "astro/arithmetic_checks.hpp"
#include "astro/errors.hpp"
#include "astro/vsop/series_tables.hpp"
#include "platform/errors.hpp"

namespace vsop {

namespace detail {
constinit TDateTime epoch = 0;
}  // namespace detail

namespace {

constexpr TVSOPEntry zero_entry{0, 0, 0};

// Row nr of the series of power index, or the all-zero entry outside the tables.
TVSOPEntry table_entry(const std::span<const TVSOPEntry> (&series)[6], std::int32_t nr,
                       std::int32_t index) {
  if (index < 0 || index > 5 || nr < 0) return zero_entry;
  const std::span<const TVSOPEntry> table = series[index];
  if (static_cast<std::size_t>(nr) >= table.size()) return zero_entry;
  return table[static_cast<std::size_t>(nr)];
}

// The powers of tau summed by Horner's rule, from the innermost bracket outwards, then
// scaled by 1e-8. EOverflow when the sum overflows (moments some 1e65 days out).
real combine_powers(const real (&S)[6], real tau) {
  const real sum = (S[0] + tau * (S[1] + tau * (S[2] + tau * (S[3] + tau * (S[4] + tau * S[5]))))) *
                   REAL_C(1e-8);
  if (!std::isfinite(sum)) platform::raise_overflow();
  return sum;
}

// The tables that the accessors of planet return row for row, when its class is one of
// the library's own planets; nullptr for any other class, whose accessors may differ
// (a class of a caller's own derived from a planet goes through its accessors).
const TVSOPSeriesSet* own_tables(const TVSOP& planet) {
  const std::type_info& type = typeid(planet);
  if (type == typeid(TVSOPEarth)) return &earth_series;
  if (type == typeid(TVSOPJupiter)) return &jupiter_series;
  return nullptr;
}

// sum_series over the tables themselves: the same rows in the same order, the same
// operations, so the same bits and the same failures, without an accessor call per
// row. The accessor loop ends at the first term that is exactly 0, the one of the
// all-zero entry past the last row unless a row's term is 0 first; that closing term
// is +0 for a finite tau (millennia_since_j2000 refuses any other), and adding +0
// leaves a sum that started at +0 unchanged, so it is not evaluated.
real sum_tables(const std::span<const TVSOPEntry> (&series)[6], real tau) {
  real S[6];
  for (std::size_t p = 0; p < 6; ++p) {
    S[p] = 0;
    for (const TVSOPEntry& e : series[p]) {
      const real term = e.A * std::cos(e.B + e.C * tau);
      S[p] = S[p] + term;
      if (term == 0) break;
    }
  }
  return combine_powers(S, tau);
}

// One coordinate's series of planet: its own tables summed directly where it is one of
// the library's planets, else sum_series through the planet's accessor.
using TCoordinateTables = std::span<const TVSOPEntry>[6];
real coordinate_series(const TVSOP& planet, const TCoordinateTables TVSOPSeriesSet::*tables,
                       TVSOPEntry (TVSOP::*accessor)(std::int32_t, std::int32_t) const) {
  if (const TVSOPSeriesSet* own = own_tables(planet))
    return sum_tables(own->*tables, planet.millennia_since_j2000());
  return planet.sum_series({&planet, accessor});
}

}  // namespace

void vsop_unit_initialization() { detail::epoch = platform::encode_date(2000, 1, 1); }

void vsop_unit_finalization() {}

real TVSOP::millennia_since_j2000() const {
  require_finite_moment(date);
  return (static_cast<real>(date) - static_cast<real>(vsop_epoch) - REAL_C(0.5)) / 365250;
}

real TVSOP::sum_series(TVSOPCalcFunc accessor) const {
  const real tau = millennia_since_j2000();
  real S[6];
  for (std::int32_t p = 0; p < 6; ++p) {
    // Row by row in table order, up to and including the first term that is exactly 0:
    // the all-zero entry past the table's last row.
    S[p] = 0;
    std::int32_t nr = 0;
    real term;
    do {
      // Rows are numbered in 32 bits: an accessor of a caller's own that never gives
      // the zero entry ends here rather than after a row number that wrapped.
      if (nr == std::numeric_limits<std::int32_t>::max())
        throw E_OutOfAlgorithmRange("Out of range of the algorithm");
      const TVSOPEntry e = accessor(nr, p);
      term = e.A * std::cos(e.B + e.C * tau);
      S[p] = S[p] + term;
      nr = nr + 1;
    } while (term != 0);
  }
  return combine_powers(S, tau);
}

real TVSOP::longitude_series() const {
  return coordinate_series(*this, &TVSOPSeriesSet::longitude, &TVSOP::longitude_term);
}

real TVSOP::latitude_series() const {
  return coordinate_series(*this, &TVSOPSeriesSet::latitude, &TVSOP::latitude_term);
}

real TVSOP::radius_series() const {
  return coordinate_series(*this, &TVSOPSeriesSet::radius, &TVSOP::radius_term);
}

void TVSOP::fk5_correction(real& L, real& B) const {
  const real tau = millennia_since_j2000();
  const real T = 10 * tau;  // Julian centuries
  const real L_prime = L + degrees_to_radians(REAL_C(-1.397) - REAL_C(0.00031) * T) * T;
  // The cosine and the sine of an infinite angle are invalid operations; a finite L
  // reaches one only through an overflow of the precession term.
  if (std::isinf(L_prime)) {
    if (std::isfinite(L)) platform::raise_overflow();
    platform::raise_invalid_op();
  }
  const real delta_L =
      (0 - degrees_to_radians(REAL_C(0.09033) / 3600)) +
      (degrees_to_radians(REAL_C(0.03916) / 3600) * (std::cos(L_prime) + std::sin(L_prime))) *
          tangent(B);
  const real delta_B =
      degrees_to_radians(REAL_C(0.03916) / 3600) * (std::cos(L_prime) - std::sin(L_prime));
  L = L + delta_L;
  B = B + delta_B;
}

TVSOPEntry TVSOPEarth::longitude_term(std::int32_t nr, std::int32_t index) const {
  return table_entry(earth_series.longitude, nr, index);
}
TVSOPEntry TVSOPEarth::latitude_term(std::int32_t nr, std::int32_t index) const {
  return table_entry(earth_series.latitude, nr, index);
}
TVSOPEntry TVSOPEarth::radius_term(std::int32_t nr, std::int32_t index) const {
  return table_entry(earth_series.radius, nr, index);
}

TVSOPEntry TVSOPJupiter::longitude_term(std::int32_t nr, std::int32_t index) const {
  return table_entry(jupiter_series.longitude, nr, index);
}
TVSOPEntry TVSOPJupiter::latitude_term(std::int32_t nr, std::int32_t index) const {
  return table_entry(jupiter_series.latitude, nr, index);
}
TVSOPEntry TVSOPJupiter::radius_term(std::int32_t nr, std::int32_t index) const {
  return table_entry(jupiter_series.radius, nr, index);
}

void planet_heliocentric_coordinates(TDateTime date, TCVSOP planet, real& L, real& B, real& R) {
  require_finite_moment(date);
  {
    // The instance lives for this block only and is released on every path.
    const std::unique_ptr<TVSOP> series = planet.create();
    series->set_date(date);
    R = series->radius_series();
    L = series->longitude_series();
    B = series->latitude_series();
    series->fk5_correction(L, B);
  }
  L = normalize_degrees(radians_to_degrees(L));
  B = radians_to_degrees(B);
}

void earth_heliocentric_coordinates(TDateTime date, real& L, real& B, real& R) {
  planet_heliocentric_coordinates(date, class_of<TVSOPEarth>, L, B, R);
}

void jupiter_heliocentric_coordinates(TDateTime date, real& L, real& B, real& R) {
  planet_heliocentric_coordinates(date, class_of<TVSOPJupiter>, L, B, R);
}

}  // namespace vsop
