/*
 * Angle arithmetic for the astronomy code. The inverse trigonometric functions are built from atan
 * of checked_quotient, which turns an IEEE NaN or infinity quotient into a raised exception. The
 * degree forms wrap the radian forms, and the forward ones reduce their argument with
 * normalize_degrees first.
 */
#include "astro/angle_math.hpp"

#include <cmath>

#include "astro/arithmetic_checks.hpp"
#include "astro/errors.hpp"
#include "astro/integer_conversion.hpp"
#include "platform/errors.hpp"

namespace astro {
namespace {

constexpr real half_pi = pi / 2;

// y / x, failing where the quotient is no finite number.
real checked_quotient(real y, real x) {
  if (std::isnan(y) || std::isnan(x)) platform::raise_invalid_op();
  if (x == 0) {
    if (y == 0) platform::raise_invalid_op();
    platform::raise_zero_divide();
  }
  if (std::isinf(y) && std::isinf(x)) platform::raise_invalid_op();
  const real q = y / x;
  // An infinite y over a finite x returns infinity unchanged; only a finite y that gives an
  // infinite quotient is an overflow.
  if (std::isinf(q) && !std::isinf(y)) platform::raise_overflow();
  return q;
}

}  // namespace

real degrees_to_radians(real x) { return x / 180 * pi; }

real radians_to_degrees(real x) { return checked_result(x * 180 / pi, x); }

real tangent(real x) { return checked_quotient(std::sin(x), std::cos(x)); }

real arctan2_radians(real y, real x) {
  const real q = checked_quotient(y, x);
  real t = std::atan(q);
  // For example, y = 1 and x = -1 give q = -1 and atan = -pi/4, which becomes 3pi/4.
  if (x < 0) t = t + pi;
  return t;
}

real arcsin_radians(real x) {
  const real radicand = 1 - x * x;
  if (!(radicand >= 0)) platform::raise_invalid_op();  // |x| > 1 or not a number
  // At |x| = 1 the root is 0, so checked_quotient raises the zero divide.
  return std::atan(checked_quotient(x, std::sqrt(radicand)));
}

real arccos_radians(real x) { return half_pi - arcsin_radians(x); }

real sin_degrees(real x) { return std::sin(degrees_to_radians(normalize_degrees(x))); }

real cos_degrees(real x) { return std::cos(degrees_to_radians(normalize_degrees(x))); }

real tan_degrees(real x) { return tangent(degrees_to_radians(normalize_degrees(x))); }

real arctan2_degrees(real y, real x) { return radians_to_degrees(arctan2_radians(y, x)); }

real arcsin_degrees(real x) { return radians_to_degrees(arcsin_radians(x)); }

real arccos_degrees(real x) { return radians_to_degrees(arccos_radians(x)); }

real arctan_degrees(real x) {
  if (std::isnan(x)) platform::raise_invalid_op();
  return radians_to_degrees(std::atan(x));
}

real normalize_degrees(real x) {
  const std::int64_t k = round_to_int64(x / 360);
  constexpr std::int64_t k_limit = 9223372036854775807LL / 360;  // k * 360 must fit 64 bits
  if (k > k_limit || k < -k_limit) platform::raise_invalid_op();
  // For x = -100, k = 0 and r = -100, which becomes 260; since r >= -180, the loop below runs at
  // most once.
  real r = x - static_cast<real>(k * 360);  // -180..180
  while (r < 0) r = r + 360;
  return r;
}

std::int32_t modulo_one_based(std::int32_t a, std::int32_t n) {
  if (n == 0) throw EDivByZero(platform::div_by_zero_message);
  // Adding a negative n would lead away from 1..n.
  if (n < 0) throw E_OutOfAlgorithmRange("Out of range of the algorithm");
  // The % operator truncates toward zero, so r lies in 1-n..n-1. For a = -13 and n = 12, r = -1
  // becomes 11; for a = 24, r = 0 becomes 12.
  std::int32_t r = a % n;
  while (r < 1) r = r + n;
  return r;
}

}  // namespace astro
