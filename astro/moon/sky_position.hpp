#pragma once

#include "astro/moon/module_values.hpp"

// The position of the sun or the moon at one moment, as the position routines fill it
// and the coordinate, quantity, parallax and rise-and-set routines read it. The caller
// owns the record; each routine writes only the fields it names and leaves the others
// as the caller left them.

namespace moon {

struct TSkyPosition {
  // Geocentric ecliptic longitude, degrees: [0, 360) once converted to apparent.
  real longitude;
  // Geocentric ecliptic latitude, degrees.
  real latitude;
  // Distance between the centres of the Earth and the body, kilometres (sun included).
  real distance;
  // Apparent right ascension, degrees in (-90, 270), not reduced to [0, 360).
  real right_ascension;
  // Apparent declination, degrees in (-90, 90).
  real declination;
  // Horizontal parallax, degrees.
  real parallax;
  // Altitude above the horizon, degrees.
  real altitude;
  // Azimuth, degrees.
  real azimuth;
};

}  // namespace moon
