#pragma once

#include <cmath>
#include <cstdint>

#include "astro/real.hpp"
#include "platform/errors.hpp"

// Conversions of a real to a signed 64-bit integer. A value that is not a number or
// does not fit 64 bits is an invalid operation, as for the processor's own
// conversion: it ends the computation with EInvalidOp.

namespace astro {

namespace detail {
// 2^63 is exact in every floating type.
inline constexpr real int64_limit = static_cast<real>(9223372036854775807LL) + 1;

inline void require_int64_range(real x) {
  if (!(x >= -int64_limit && x < int64_limit)) platform::raise_invalid_op();
}
}  // namespace detail

// x rounded to the nearest integer, halves to the even neighbour: rint in the
// rounding mode that the library always runs in (to nearest, ties to even). Unlike
// nearbyint it may raise the inexact flag, which nothing reads, and costs far less.
inline std::int64_t round_to_int64(real x) {
  const real rounded = std::rint(x);
  detail::require_int64_range(rounded);
  return static_cast<std::int64_t>(rounded);
}

// x with its fraction dropped towards zero.
inline std::int64_t trunc_to_int64(real x) {
  const real truncated = std::trunc(x);
  detail::require_int64_range(truncated);
  return static_cast<std::int64_t>(truncated);
}

}  // namespace astro
