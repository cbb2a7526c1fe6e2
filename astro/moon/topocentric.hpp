#pragma once

#include "astro/moon/module_values.hpp"
#include "astro/moon/sky_position.hpp"

// The moon's right ascension and declination as seen by an observer on the Earth's
// surface, and its horizontal parallax.
// Source: Meeus, Astronomical Algorithms (1991), ch. 10 (the observer's geocentric
// coordinates) and ch. 39 (the parallax in right ascension and declination).

namespace moon {

// Polar over equatorial radius of the reference ellipsoid, and its square.
inline constexpr real earth_axis_ratio = REAL_C(0.99664719);
inline constexpr real earth_axis_ratio_squared = earth_axis_ratio * earth_axis_ratio;
// Equatorial radius of the reference ellipsoid, metres.
inline constexpr real earth_equatorial_radius_m = 6378140;
// Horizontal parallax of a body at one astronomical unit: 8.794 arcseconds, in degrees.
inline constexpr real parallax_at_one_au = REAL_C(8.794) / 3600;

// Writes parallax (the moon's horizontal parallax at t, degrees, from the moon's own
// distance whatever body the record holds), then replaces right_ascension and
// declination by their values for the observer at latitude and longitude (degrees,
// longitude positive towards the west) and height (metres). The right ascension is
// not reduced: it may pass (-90, 270) by the size of the correction. Leaves every
// other field unchanged. EZeroDivide when the correction's denominator is exactly 0;
// EInvalidOp at once for a moment that is not finite.
void topocentric_correction(TSkyPosition& position, TDateTime t, real observer_latitude,
                            real observer_longitude, real height);

}  // namespace moon
