#pragma once

#include <cstdint>

#include "astro/moon/module_values.hpp"

// The moments of the moon's phases. The four principal phases come from the mean
// phase of a lunation with periodic and planetary corrections (a Julian Ephemeris Day
// taken unchanged, no delta T); the four intermediate ones from an iteration on the
// moon's age.
// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 49.

namespace moon {

// The eight phases; ordinal / 8 is the fraction of a lunation at which each falls.
// The principal phases are 0, 2, 4 and 6.
enum class TMoonPhase : std::uint8_t {
  Newmoon,
  WaxingCrescrent,
  FirstQuarter,
  WaxingGibbous,
  Fullmoon,
  WaningGibbous,
  LastQuarter,
  WaningCrescent,
};

// The mean elements of the lunation chosen for t, for a phase of ordinal 0..7:
// JDE, the Julian Ephemeris Day of the mean phase; k, the lunation number (k = 0 the
// mean new moon of 2000-01-06) plus ordinal / 8; the mean anomalies of the sun M and
// of the moon M_prime, the moon's argument of latitude F and the longitude of its
// ascending node omega, degrees, not reduced; E, the eccentricity factor of the
// Earth's orbit, taken at t. The lunation is the one of the number of mean lunations
// from 2000-01-01 00:00 to t, rounded halves to even. EInvalidOp for a moment that is
// not finite (or so far out that its lunation number does not fit 64 bits).
void mean_phase_elements(TDateTime t, TMoonPhase phase, real& JDE, real& k, real& M, real& M_prime,
                         real& F, real& omega, real& E);

// The corrected moment of a principal phase in the lunation chosen for t.
// E_OutOfAlgorithmRange "Invalid TMoonPhase" for an intermediate phase or another value,
// then the failures of mean_phase_elements.
TDateTime principal_phase_time(TDateTime t, TMoonPhase phase);

// The moment near t at which the moon's age reaches ordinal * 29.530589 / 8 days,
// to within 1e-7 day. The first step goes to the nearer occurrence unless the age
// lies more than half a lunation above the target. E_OutOfAlgorithmRange "Out of
// range of the algorithm" for a moment at which the iteration does not settle;
// EInvalidOp for a moment that is not finite.
TDateTime intermediate_phase_time(TDateTime t, TMoonPhase phase);

// The moment of the phase chosen for t: principal_phase_time for the principal
// phases, intermediate_phase_time for the others, and 0 for a value outside the
// eight phases. EInvalidOp first for a moment that is not finite.
TDateTime phase_time(TDateTime t, TMoonPhase phase);

}  // namespace moon
