#pragma once

#include <cmath>

#include "astro/real.hpp"
#include "platform/calendar.hpp"
#include "platform/errors.hpp"

// Checks at the places where IEEE arithmetic would carry an infinity or a NaN on
// instead of ending the computation.

namespace astro {

// A moment that is not finite has no place in time: every function that takes one
// refuses it at once, as an invalid operation (EInvalidOp).
inline void require_finite_moment(TDateTime t) {
  if (!std::isfinite(t)) platform::raise_invalid_op();
}

// Whether every value is finite.
template <class... T>
bool all_finite(T... x) {
  return (std::isfinite(x) && ...);
}

// The result of a formula over the operands, refused where the arithmetic on the way
// to it met an exception and carried on: an infinity or a NaN out of finite operands
// comes from an overflow (EOverflow); a NaN that no NaN operand carried in comes from
// an invalid operation, the difference of two infinities or the like (EInvalidOp). A
// NaN or an infinity that an operand carried in comes out unchanged.
template <class... T>
real checked_result(real result, T... operands) {
  if (std::isfinite(result)) return result;
  if (all_finite(operands...)) platform::raise_overflow();
  if (std::isnan(result) && !(std::isnan(operands) || ...)) platform::raise_invalid_op();
  return result;
}

}  // namespace astro
