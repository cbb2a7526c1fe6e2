#pragma once

#include <cstdint>
#include <memory>

#include "astro/angle_math.hpp"
#include "astro/real.hpp"
#include "astro/unit_startup.hpp"
#include "platform/calendar.hpp"

// Heliocentric ecliptic coordinates of the planets from the complete VSOP87 series,
// version D (heliocentric spherical coordinates, mean ecliptic and equinox of date).
// Source: P. Bretagnon and G. Francou, "Planetary theories in rectangular and
// spherical variables: VSOP87 solutions", Astron. Astrophys. 202 (1988) 309;
// FK5 correction from Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 32.

namespace vsop {

using namespace astro;

// One term of a series: A * cos(B + C * tau). A in 1e-8 rad (L, B) or 1e-8 au (R),
// B in rad, C in rad per Julian millennium. The all-zero entry ends a series.
struct TVSOPEntry {
  real A;
  real B;
  real C;
};

class TVSOP;

// An accessor bound to its instance: row nr (from 0) of the series of power index
// (0..5) of one coordinate.
struct TVSOPCalcFunc {
  const TVSOP* instance;
  TVSOPEntry (TVSOP::*method)(std::int32_t nr, std::int32_t index) const;

  TVSOPEntry operator()(std::int32_t nr, std::int32_t index) const {
    return (instance->*method)(nr, index);
  }
};

// Evaluates the series of one planet at one moment; each planet's class supplies its
// coefficient tables through the three accessors.
class TVSOP {
 public:
  virtual ~TVSOP() = default;

  // Row nr of the longitude, latitude or radius series of power index; the all-zero
  // entry for any row or power outside the planet's tables.
  virtual TVSOPEntry longitude_term(std::int32_t nr, std::int32_t index) const = 0;
  virtual TVSOPEntry latitude_term(std::int32_t nr, std::int32_t index) const = 0;
  virtual TVSOPEntry radius_term(std::int32_t nr, std::int32_t index) const = 0;

  void set_date(TDateTime new_date) { date = new_date; }
  // tau: Julian millennia from 2000-01-01 12:00 (J2000.0), the date used unchanged.
  // EInvalidOp when the date is not finite; every method below reads it through this.
  real millennia_since_j2000() const;
  // The value of one coordinate's series: the powers of tau summed by Horner's rule,
  // each series row by row in table order, scaled by 1e-8. EInvalidOp for a date that
  // is not finite (its terms would be NaN, none of them 0), EOverflow when the sum
  // overflows (moments some 1e65 days out), E_OutOfAlgorithmRange when an accessor
  // gives no zero term before the last 32-bit row number.
  real sum_series(TVSOPCalcFunc accessor) const;
  // sum_series with the instance's own accessor. For TVSOPEarth and TVSOPJupiter
  // themselves the tables are summed directly, row by row in the same order, with the
  // same result bits and without an accessor call per row; any other class, one
  // derived from a planet's class too, is summed through its accessors.
  real longitude_series() const;  // radians, not reduced
  real latitude_series() const;   // radians
  real radius_series() const;     // astronomical units
  // Corrects L and B (radians) in place from the VSOP87 frame to FK5. EInvalidOp for an
  // infinite L, EOverflow when the precession term overflows.
  void fk5_correction(real& L, real& B) const;

  TDateTime date = 0;
};

class TVSOPEarth : public TVSOP {
 public:
  TVSOPEntry longitude_term(std::int32_t nr, std::int32_t index) const override;
  TVSOPEntry latitude_term(std::int32_t nr, std::int32_t index) const override;
  TVSOPEntry radius_term(std::int32_t nr, std::int32_t index) const override;
};

class TVSOPJupiter : public TVSOP {
 public:
  TVSOPEntry longitude_term(std::int32_t nr, std::int32_t index) const override;
  TVSOPEntry latitude_term(std::int32_t nr, std::int32_t index) const override;
  TVSOPEntry radius_term(std::int32_t nr, std::int32_t index) const override;
};

// A class reference: names a descendant of TVSOP and creates instances of it.
struct TCVSOP {
  std::unique_ptr<TVSOP> (*create)();
};

template <class Planet>
inline constexpr TCVSOP class_of{
    []() -> std::unique_ptr<TVSOP> { return std::make_unique<Planet>(); }};

namespace detail {
extern constinit TDateTime epoch;
}
// The standard value of 2000-01-01 00:00, set by vsop_unit_initialization.
inline const TDateTime& vsop_epoch = detail::epoch;

void vsop_unit_initialization();
void vsop_unit_finalization();

// Heliocentric ecliptic longitude L in [0, 360) degrees, latitude B in degrees (not
// reduced) and radius vector R in au of the planet at date, FK5 applied. The series
// instance is created for this call and released on every path; a failure reaches the
// caller with L, B, R as far as they were written (radians, au). EInvalidOp at once
// for a date that is not finite.
void planet_heliocentric_coordinates(TDateTime date, TCVSOP planet, real& L, real& B, real& R);
void earth_heliocentric_coordinates(TDateTime date, real& L, real& B, real& R);
void jupiter_heliocentric_coordinates(TDateTime date, real& L, real& B, real& R);

}  // namespace vsop
