#pragma once

#include <cmath>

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

}  // namespace astro
