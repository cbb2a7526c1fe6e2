#pragma once

#include <cstdint>

#include "astro/real.hpp"

// Degree-based trigonometry and the reduction of angles, shared by the modules moon
// and vsop. Angles are in degrees unless the name says radians. Outside a function's
// domain the arithmetic fails: EZeroDivide, EInvalidOp or EOverflow.

namespace astro {

// pi rounded to the working type.
#if LUMORA_EXTENDED
inline constexpr real pi = 3.14159265358979323846264338327950288L;
#else
inline constexpr real pi = 3.14159265358979323846264338327950288;
#endif

// x / 180 * pi: divides first, then multiplies.
real degrees_to_radians(real x);
// x * 180 / pi: multiplies first, then divides. EOverflow when x * 180 overflows.
real radians_to_degrees(real x);

// sin x / cos x, x in radians. EZeroDivide when cos x is exactly 0.
real tangent(real x);

// The angle of the point (x, y) in radians: arctan(y / x), plus pi when x < 0, so in
// (-pi/2, 3pi/2), not reduced. EZeroDivide when x is 0 (EInvalidOp when y is 0 too),
// EInvalidOp when either is not a number or both are infinite, EOverflow when y / x
// overflows.
real arctan2_radians(real y, real x);
// arctan(x / sqrt(1 - x*x)) in (-pi/2, pi/2), for -1 < x < 1. EZeroDivide at |x| = 1,
// EInvalidOp beyond.
real arcsin_radians(real x);
// pi/2 - arcsin_radians(x) in (0, pi), for -1 < x < 1; failures as arcsin_radians.
real arccos_radians(real x);

// The forward functions reduce their argument with normalize_degrees first.
real sin_degrees(real x);
real cos_degrees(real x);
real tan_degrees(real x);

// The inverse functions compute in radians and convert only the result, unreduced.
real arctan2_degrees(real y, real x);  // (-90, 270)
real arcsin_degrees(real x);           // (-90, 90)
real arccos_degrees(real x);           // (0, 180)
real arctan_degrees(real x);           // (-90, 90)

// x reduced to [0, 360): x - k*360 with k = x/360 rounded halves to even, plus 360
// when negative. A value just below a multiple of 360, by less than half the spacing
// of the working type near 360, gives exactly 360. EInvalidOp when x is not a number
// or x/360 does not fit a signed 64-bit integer.
real normalize_degrees(real x);

// a modulo n counted from 1: the result lies in 1..n, a multiple of n gives n.
// EDivByZero when n is 0, E_OutOfAlgorithmRange "Out of range of the algorithm" when
// n is negative.
std::int32_t modulo_one_based(std::int32_t a, std::int32_t n);

}  // namespace astro
