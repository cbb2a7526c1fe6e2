#pragma once

#include "astro/moon/module_values.hpp"

// The moon's perigee and apogee: the mean time of the anomalistic cycle plus a sum of
// periodic corrections (60 terms for perigee, 32 for apogee), taken unchanged as a
// Julian day (no delta T). Cycle k = 0 is the perigee of 1999-12-22; an apogee has a
// cycle number of a whole number plus one half.
// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 50.

namespace moon {

// The perigee (apogee false) or apogee (true) of the cycle nearest to t.
// Raises nothing for the moments of years 1..9999; EInvalidOp for a moment that is not
// finite (or so far out that its cycle number does not fit 64 bits).
TDateTime perigee_apogee_time(TDateTime t, bool apogee);

// The first perigee, or apogee, at or after t (an event exactly at t is t's own).
// EInvalidOp for a moment that is not finite (or so far out that an angle no longer
// reduces); E_OutOfAlgorithmRange "Out of range of the algorithm" should the search
// stop advancing.
TDateTime perigee_on_or_after(TDateTime t);
TDateTime apogee_on_or_after(TDateTime t);

}  // namespace moon
