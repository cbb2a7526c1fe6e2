#pragma once

// The working floating type of this build: double, or the 80-bit x87 extended type.
// Every fractional literal in real arithmetic is written REAL_C(...), so that the
// compiler rounds its decimal text once, to the working type.

#ifdef __FAST_MATH__
#error "lumora relies on IEEE rounding: never build it with -ffast-math or -Ofast"
#endif

#ifndef LUMORA_EXTENDED
#error "LUMORA_EXTENDED must be defined (0 or 1): link astro_double or astro_extended"
#endif

namespace astro {

#if LUMORA_EXTENDED
using real = long double;
#define REAL_C(x) x##L
#else
using real = double;
#define REAL_C(x) x
#endif

inline constexpr bool extended_build = LUMORA_EXTENDED;

}  // namespace astro
