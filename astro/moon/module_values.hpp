#pragma once

#include <cstdint>

#include "astro/real.hpp"
#include "astro/unit_startup.hpp"
#include "platform/calendar.hpp"

// The start-up values of module moon: set once by moon_unit_initialization, before
// any operation of the module runs, and only read afterwards.

namespace moon {

using namespace astro;

namespace detail {
struct TModuleValues {
  real julian_day_offset;
  TDateTime reference_2000;
  TDateTime reference_1999;
  TDateTime reference_1923;
  bool runtime_negative_time_absolute;
  bool runtime_has_calendar_change;
  bool runtime_1500_leap_year;
};
extern constinit TModuleValues module_values;
}  // namespace detail

// Julian day minus TDateTime: 2451544.5 minus the standard value of 2000-01-01.
inline const real& julian_day_offset = detail::module_values.julian_day_offset;
// 2000-01-01, 1999-01-01 and 1923-01-17 00:00, from which lunations, years and the
// Chinese cycles are counted.
inline const TDateTime& reference_2000 = detail::module_values.reference_2000;
inline const TDateTime& reference_1999 = detail::module_values.reference_1999;
inline const TDateTime& reference_1923 = detail::module_values.reference_1923;
// Facts about the standard date routines, found by probe_runtime_date_conventions:
// the time decoder reads a negative value's time of day from its absolute fraction;
// the standard encoder skips the ten days of October 1582; it counts 1500 as leap.
inline const bool& runtime_negative_time_absolute =
    detail::module_values.runtime_negative_time_absolute;
inline const bool& runtime_has_calendar_change = detail::module_values.runtime_has_calendar_change;
inline const bool& runtime_1500_leap_year = detail::module_values.runtime_1500_leap_year;

// Sets the module values above. Runs once at program start-up, after vsop's.
void moon_unit_initialization();
// Releases what the start-up and the module's tables hold. Runs once at exit.
void moon_unit_finalization();
// Sets the three runtime_* flags; may be called again and sets the same values.
void probe_runtime_date_conventions();

}  // namespace moon
