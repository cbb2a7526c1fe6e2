#pragma once

#include "astro/moon/module_values.hpp"
#include "astro/moon/sky_position.hpp"

// Nutation in longitude, the true obliquity of the ecliptic (IAU 1980 nutation theory,
// its 31 largest terms) and the conversion of an ecliptic position referred to the
// mean equinox of date into the apparent one with its equatorial coordinates.
// Source: Meeus, Astronomical Algorithms (1991), ch. 12 and 21.

namespace moon {

// T: Julian centuries of 36525 days from 2000-01-01 12:00 (JD 2451545.0), the date
// used unchanged (no correction between universal and dynamical time).
real julian_centuries_since_j2000(TDateTime date);

// Writes the nutation in longitude (delta psi) and the true obliquity of the ecliptic
// (mean obliquity plus nutation in obliquity), both in degrees. Raises nothing.
void nutation_and_obliquity(TDateTime date, real& nutation_longitude, real& obliquity);

// Reads longitude and latitude (mean equinox of date, no nutation); adds the nutation
// in longitude and reduces the longitude to [0, 360); writes right_ascension in
// (-90, 270) and declination. Leaves every other field unchanged. Raises nothing of
// its own.
void ecliptic_to_equatorial(TSkyPosition& position, TDateTime date);

}  // namespace moon
