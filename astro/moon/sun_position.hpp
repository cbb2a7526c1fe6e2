#pragma once

#include "astro/moon/module_values.hpp"
#include "astro/moon/sky_position.hpp"

// The geocentric apparent position of the sun, from the Earth's VSOP87 position or from
// the low-accuracy solar theory.
// Source: Meeus, Astronomical Algorithms (1991), ch. 24, whose low-accuracy
// coefficients these are.

namespace moon {

// Kilometres per astronomical unit, for the sun's distance in a TSkyPosition.
inline constexpr real kilometres_per_au = 149597869;
// Constant of aberration in degrees: 20.4898 arcseconds, the quotient 20.4898 / 3600
// evaluated in the working type, as the formula writes it.
inline constexpr real aberration_degrees = REAL_C(20.4898) / 3600;

// Writes longitude (geocentric, aberration applied, no nutation, in [0, 360) degrees),
// latitude (degrees) and distance (km) from the Earth's heliocentric VSOP87 position
// (FK5 applied). Failures only from the series.
void sun_position_without_nutation(TSkyPosition& position, TDateTime date);
// sun_position_without_nutation, then ecliptic_to_equatorial: the apparent longitude
// in [0, 360), latitude, distance (km), right ascension and declination. Leaves
// parallax, altitude and azimuth unchanged.
void sun_position(TSkyPosition& position, TDateTime date);

// The low-accuracy theory: longitude in [0, 360) with the theory's own aberration and
// nutation terms and the aberration of the radius vector, latitude 0, distance (km).
void sun_position_low_precision_without_nutation(TSkyPosition& position, TDateTime date);
// sun_position_low_precision_without_nutation, then ecliptic_to_equatorial.
void sun_position_low_precision(TSkyPosition& position, TDateTime date);

}  // namespace moon
