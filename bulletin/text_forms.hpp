#pragma once

#include <cstdint>
#include <string>

#include "astro/real.hpp"
#include "platform/calendar.hpp"

// The bulletin's text forms of dates and numbers: the platform's built-in short forms,
// independent of any locale.

namespace bulletin {

// Day, month and two-digit year of t's Gregorian date, joined by "-": 5-3-24.
std::string date_text(TDateTime t);

// x with 15 significant digits in general format: fixed notation for decimal exponents
// -5 to 14, else d.dddE-n; trailing zeros of the fraction removed; "." as the point.
std::string real_text(astro::real x);

// i in decimal, a minus sign for a negative number.
std::string integer_text(std::int64_t i);

}  // namespace bulletin
