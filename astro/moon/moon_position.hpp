#pragma once

#include "astro/moon/module_values.hpp"
#include "astro/moon/sky_position.hpp"

// The geocentric apparent position and distance of the moon from the abridged
// ELP-2000/82 lunar theory: mean elements, 60 periodic terms for longitude and
// distance, 60 for latitude, and the additive terms in A1, A2, A3.
// Source: Meeus, Astronomical Algorithms (1991), ch. 45, whose mean elements these are.

namespace moon {

// The mean elements of the moon's orbit in degrees, none reduced to one turn.
struct TMoonMeanElements {
  real D;        // mean elongation of the moon from the sun
  real M;        // sun's mean anomaly
  real M_prime;  // moon's mean anomaly
  real F;        // moon's argument of latitude
  real E;        // eccentricity factor of the Earth's orbit (no unit)
  real L_prime;  // moon's mean longitude
  real A1;       // argument of the action of Venus
  real A2;       // argument of the action of Jupiter
  real A3;       // argument of the flattening of the Earth
};

// The mean elements for T, Julian centuries from J2000.0. EOverflow when a finite T is
// so large that they overflow.
TMoonMeanElements moon_mean_elements(real T);

// Writes longitude (mean equinox of date, no nutation, not reduced), latitude (degrees)
// and distance (km between the centres of Earth and moon). Raises nothing of its own.
void moon_position_without_nutation(TSkyPosition& position, TDateTime date);
// moon_position_without_nutation, then ecliptic_to_equatorial: the apparent longitude
// in [0, 360), latitude, distance (km), right ascension and declination. Leaves
// parallax, altitude and azimuth unchanged. No aberration or light time.
void moon_position(TSkyPosition& position, TDateTime date);

}  // namespace moon
