#pragma once

#include "astro/moon/module_values.hpp"
#include "astro/moon/sky_position.hpp"

// Greenwich apparent sidereal time and the horizontal coordinates of a body for an
// observer. Angles in degrees (sidereal time and hour angles too, never hours); the
// observer's longitude is positive towards the west, the latitude towards the north.
// The moment is used unchanged as universal time.
// Source: Meeus, Astronomical Algorithms (1991), ch. 11 and 12.

namespace moon {

// Altitude and azimuth of a body, degrees: altitude -90..90, azimuth from the south
// point towards the west (south 0, west 90, north 180, east 270), in (-90, 270).
struct THorizontalCoordinates {
  real altitude;
  real azimuth;
};

// Greenwich apparent sidereal time at t, degrees in [0, 360): the mean sidereal time
// plus the equation of the equinoxes (nutation in longitude times cos of the true
// obliquity). Raises nothing of its own.
real apparent_sidereal_time(TDateTime t);

// Reads right_ascension and declination and writes altitude and azimuth (as
// THorizontalCoordinates describes them) for the observer at t: geocentric unless the
// record was corrected beforehand, no refraction. Leaves every other field unchanged.
// EZeroDivide/EInvalidOp from the angle routines for a body exactly at the zenith or
// the nadir.
void equatorial_to_horizontal(TSkyPosition& position, TDateTime t, real observer_longitude,
                              real observer_latitude);

// The geocentric horizontal coordinates of the moon or the sun at t for the observer,
// from moon_position or sun_position and equatorial_to_horizontal.
THorizontalCoordinates moon_altitude(TDateTime t, real observer_longitude, real observer_latitude);
THorizontalCoordinates sun_altitude(TDateTime t, real observer_longitude, real observer_latitude);

}  // namespace moon
