#pragma once

#include "astro/moon/module_values.hpp"
#include "astro/moon/sky_position.hpp"

// How the moon looks from the Earth at one moment: age, signed phase angle, illuminated
// fraction, the distances of moon and sun and their apparent diameters. Each function
// computes the positions of sun and moon afresh; none raises a failure of its own
// for positions that the position routines computed.
// Source: Meeus, Astronomical Algorithms (1991), ch. 46 (phase angle and illuminated
// fraction).

namespace moon {

// Length of the lunation that maps an elongation to an age (the mean-phase polynomial
// uses 29.530588853 instead).
inline constexpr real lunation_days = REAL_C(29.530589);
// Semidiameter of the sun at 1 au, arcseconds.
inline constexpr real sun_semidiameter_arcsec = REAL_C(959.63);
// Semidiameter of the moon times its distance, km times arcseconds.
inline constexpr real moon_semidiameter_km_arcsec = 358473400;

// The age of an elongation: normalize_degrees(moon_longitude - sun_longitude) / 360
// * lunation_days, in days from 0 up to 29.530589 (which a difference just below 0
// reaches through the normalisation).
real lunar_age_from_longitudes(real moon_longitude, real sun_longitude);
// The age of the moon in days, 0 to 29.530589, from the apparent longitudes: not the
// time since the last new moon.
real lunar_age_days(TDateTime t);

// The signed phase angle of two filled positions, degrees in (-180, 180): positive
// while the elongation is at most 180 (waxing), negative beyond. EZeroDivide when the
// moon's distance equals the sun's projected on it; EInvalidOp for distances that are
// not numbers or infinite, EOverflow when finite ones overflow.
real lunar_phase_angle_from_positions(const TSkyPosition& sun, const TSkyPosition& moon);
real lunar_phase_angle(TDateTime t);

// (1 + cos_degrees(phase_angle)) / 2, the signed angle passed unchanged: 0 (new) to 1.
real illuminated_fraction_from_phase_angle(real phase_angle);
real illuminated_fraction(TDateTime t);

// Kilometres between the centres of the Earth and the moon.
real earth_moon_distance_km(TDateTime t);
// Astronomical units between the centres of the Earth and the sun.
real earth_sun_distance_au(TDateTime t);
// Apparent diameters, arcseconds.
real sun_apparent_diameter(TDateTime t);
real moon_apparent_diameter(TDateTime t);

}  // namespace moon
