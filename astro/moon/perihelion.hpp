#pragma once

#include "astro/moon/module_values.hpp"

// The Earth's passages through perihelion (early January) and aphelion (early July)
// of the mean orbit: a polynomial in the cycle number, with no periodic corrections.
// The Julian Ephemeris Day is taken unchanged as a Julian day (no delta T).
// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 38.

namespace moon {

// The perihelion (aphelion false) or aphelion (true) of the cycle nearest to t.
// Raises nothing for the moments of years 1..9999; EInvalidOp for a moment that is not
// finite (or so far out that its cycle number does not fit 64 bits).
TDateTime perihelion_aphelion_time(TDateTime t, bool aphelion);

// The first perihelion, or aphelion, at or after t (a passage exactly at t is t's own).
// EInvalidOp for a moment that is not finite; E_OutOfAlgorithmRange "Out of range
// of the algorithm" should the search stop advancing.
TDateTime perihelion_on_or_after(TDateTime t);
TDateTime aphelion_on_or_after(TDateTime t);

}  // namespace moon
