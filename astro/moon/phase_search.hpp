#pragma once

#include <cstdint>

#include "astro/moon/module_values.hpp"
#include "astro/moon/phases.hpp"

// Phases in the calendar: the last occurrence of a phase at or before a moment and
// the first at or after it, the nominal phase at a moment, blue moons (the second full
// moon of a calendar month) and the lunation count from the new moon of 1923-01-17
// (lunation 1). Calendar months are those of the library's calendar.

namespace moon {

// The last occurrence of the phase at or before t, and the first at or after t (an
// occurrence exactly at t is accepted by both). E_OutOfAlgorithmRange "No TDateTime
// possible" for a value outside the eight phases; EInvalidOp for a moment that is not
// finite.
TDateTime phase_on_or_before(TDateTime t, TMoonPhase phase);
TDateTime phase_on_or_after(TDateTime t, TMoonPhase phase);

// The phase whose nominal age (ordinal * 29.530589 / 8 days) lies nearest to the
// moon's age at t; an age halfway between two goes to the principal phase. Raises
// nothing but EInvalidOp for a moment that is not finite.
TMoonPhase phase_at_moment(TDateTime t);

// The first full moon from t + offset_days on that is the second full moon of its
// calendar month, the months counted on the clock full moon minus offset_days; the
// result is the full moon's own moment. EConvertError "Negative julian dates not
// supported" for moments before Julian day 0; EInvalidOp for a moment that is not
// finite.
TDateTime blue_moon_on_or_after_with_offset(TDateTime t, real offset_days);
TDateTime blue_moon_on_or_after(TDateTime t);

// Whether the full moon of lunation n is a blue moon; failures as above.
bool lunation_has_blue_moon(std::int32_t n);

// The number of the lunation that holds t: 1 for the one that begins with the new
// moon of 1923-01-17, 0 and below before it.
std::int32_t lunation_count(TDateTime t);

}  // namespace moon
