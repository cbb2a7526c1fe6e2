#pragma once

#include <cstdint>

#include "astro/moon/module_values.hpp"

// The week number of a moment and the date of Easter Sunday, in the library's calendar
// (Julian before 1582-10-15, Gregorian from then on).
// Source: Gauss's Easter rule, as given by Meeus, Astronomical Algorithms, 2nd ed.
// (1998), ch. 8.

namespace moon {

// The number of the week that holds t, 1..53. Weeks begin on Monday and week 1 holds
// January 4; the last days of December that already lie in the next year's week 1
// keep counting in their own year and get 53.
// EConvertError from the date routines: "Negative julian dates not supported" before
// Julian day 0, "Invalid year" outside 1..9999 (also for 0001-01-01 and 0001-01-02).
std::int32_t week_of_year(TDateTime t);

// Easter Sunday 00:00 of the year: by the Julian rule before 1583, by the Gregorian
// rule from 1583 to 2399. E_OutOfAlgorithmRange "Out of range of the algorithm" from
// 2400 on; EConvertError "Invalid year" below 1.
TDateTime easter_sunday(std::int32_t year);
// By the Gregorian rule, years 1583..2399; E_OutOfAlgorithmRange "Out of range of the
// algorithm" outside them.
TDateTime gregorian_easter_sunday(std::int32_t year);
// By the Julian rule, encoded in the library's calendar (so a Julian-calendar date up
// to 1582); EConvertError "Invalid year" outside 1..9999.
TDateTime julian_easter_sunday(std::int32_t year);

}  // namespace moon
