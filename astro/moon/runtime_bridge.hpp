#pragma once

#include <cstdint>

#include "astro/moon/module_values.hpp"

// Between the library's reading of a TDateTime (time of day counted forward from the
// midnight before, Julian calendar before 1582-10-15) and the standard one (Gregorian
// calendar throughout, a negative value's time of day from its absolute fraction).

namespace moon {

// The library's time of day of t, rounded to the nearest millisecond: -1.25 gives
// 18:00:00.000. Fails on nothing but a value that is not finite (EInvalidOp).
void decode_time_of_day(TDateTime t, std::uint16_t& hour, std::uint16_t& minute,
                        std::uint16_t& second, std::uint16_t& millisecond);

// The value that the standard routines read as the same calendar labels and time of
// day as the library reads t (before 1582-10-15 the same Julian-calendar date, not
// the same moment). EConvertError "Negative julian dates not supported" below the
// Julian day 0, EInvalidOp for a moment that is not finite, and the standard
// encoder's failure for a date it does not have
// (29 February of 1500 and other Julian-only leap days).
TDateTime to_runtime_datetime(TDateTime t);

}  // namespace moon
