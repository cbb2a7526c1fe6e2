#pragma once

#include <cstdint>

#include "astro/moon/module_values.hpp"

// The solar terms: the moments at which the sun's apparent ecliptic longitude reaches
// a whole multiple of 15 degrees, found by refining a first guess with the sun's
// position; the beginnings of the seasons; the principal terms (multiples of 30
// degrees) that the Chinese calendar counts its months by. Moments are TDateTime
// values in the time scale of sun_position; no time-zone correction is applied.
// Source: the sun's apparent longitude from VSOP87 as in Meeus, Astronomical
// Algorithms, 2nd ed. (1998), ch. 25 and 27 (equinoxes and solstices).

namespace moon {

// The 24 solar terms; ordinal n is the moment at which the sun's apparent longitude
// reaches 15 * n degrees. st_z1..st_z12 lie at multiples of 30 degrees (the principal
// terms), st_j1..st_j12 halfway between them.
enum class TSolarTerm : std::uint8_t {
  st_z2,   // 0 degrees, principal term of month 3
  st_j3,   // 15
  st_z3,   // 30, month 4
  st_j4,   // 45
  st_z4,   // 60, month 5
  st_j5,   // 75
  st_z5,   // 90, month 6
  st_j6,   // 105
  st_z6,   // 120, month 7
  st_j7,   // 135
  st_z7,   // 150, month 8
  st_j8,   // 165
  st_z8,   // 180, month 9
  st_j9,   // 195
  st_z9,   // 210, month 10
  st_j10,  // 225
  st_z10,  // 240, month 11
  st_j11,  // 255
  st_z11,  // 270, month 12
  st_j12,  // 285
  st_z12,  // 300, month 1
  st_j1,   // 315
  st_z1,   // 330, month 2
  st_j2,   // 345
};

// The seasons, each beginning at one solar term: Winter at st_z11 (270 degrees),
// Spring at st_z2 (0), Summer at st_z5 (90), Autumn at st_z8 (180).
enum class TSeason : std::uint8_t { Winter, Spring, Summer, Autumn };

// The moment of the term in the calendar year `year`: ordinals 0..18 (st_z2..st_z11)
// are the terms of March to December, 19..23 (st_j12..st_j2) those of early January
// to early March. The first guess counts from January 1 of the year (of the year
// before for ordinals 19..23), built with the standard Gregorian encoder, which takes
// the year's low 16 bits. The refined moment has the sun within 3e-10 degree of the
// term's longitude.
// EConvertError "<y>-1-1 is not a valid date specification" for a base year outside
// 1..9999; E_OutOfAlgorithmRange "Out of range of the algorithm" when no representable
// moment meets the tolerance (in double precision far from the year 2000: some terms
// from the sixth millennium on, a third of them near 9999).
TDateTime solar_term_time(std::int32_t year, TSolarTerm term);

// solar_term_time of the season's term in `year`: Winter is the December solstice of
// that year, not the one before it. E_OutOfAlgorithmRange "Out of range of the
// algorithm" also for a value outside the four seasons.
TDateTime season_begin_time(std::int32_t year, TSeason season);

// The principal term that falls in calendar month `month`: the term of ordinal
// (2 * month + 18) % 24, st_z12 for January to st_z11 for December; other months keep
// the formula, a negative remainder wrapped to 8 bits (month -10 gives 254).
// E_OutOfAlgorithmRange "Out of range of the algorithm" outside -1073741833..1073741814.
TSolarTerm principal_term_of_month(std::int32_t month);

// The first principal term at or after t, and the last one strictly before t, each
// searched from the term of t's own month (library calendar: Julian before
// 1582-10-15). EConvertError "Negative julian dates not supported" for t before
// Julian day 0, and the failures of solar_term_time for the years reached.
TDateTime next_principal_term(TDateTime t);
TDateTime last_principal_term(TDateTime t);

namespace detail {
// The angle from a to b in degrees, folded into (-180, 180]: exactly 180 stays 180.
// Used by solar_term_time; visible here for its tests only.
real signed_angle_difference(real a, real b);
}  // namespace detail

}  // namespace moon
