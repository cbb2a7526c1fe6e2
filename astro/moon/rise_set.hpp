#pragma once

#include <cstdint>

#include "astro/moon/module_values.hpp"

// Rising, setting and transit of the sun and the moon, and the sun's twilights, for an
// observer at latitude and longitude (degrees, longitude positive towards the west) on
// the day that holds a moment, counted at Greenwich. The approximate times from the
// positions at the starts of the day before, the day and the day after are refined by
// one correction step with interpolated positions. Results are TDateTime values in the
// scale of the argument (no time zone, universal and dynamical time not told apart).
// Source: Meeus, Astronomical Algorithms (1991), ch. 3 (interpolation) and ch. 14.

namespace moon {

// The events of rise_set_transit, by code, and the altitude of the body's centre at
// each, degrees: rise and set -0.8333 for the sun, 0.7275 times the parallax minus
// 34' for the moon; transit 0; civil, nautical and astronomical twilight -6, -12, -18.
enum TRiseSetEvent : std::int32_t {
  rs_rise = 0,
  rs_set = 1,
  rs_transit = 2,
  rs_civil_dawn = 3,
  rs_nautical_dawn = 4,
  rs_astronomical_dawn = 5,
  rs_civil_dusk = 6,
  rs_nautical_dusk = 7,
  rs_astronomical_dusk = 8,
};

// The moment of the event event_kind (a TRiseSetEvent code) of the sun (is_sun) or the
// moon on the day of t: the day's start plus the corrected fraction of the day, which
// may fall slightly before or after that day. The moon's positions are topocentric;
// twilight codes called for the moon use the moon's positions. Any other code gives 0
// after the full computation.
// E_NoRiseSet "No rises or sets calculable" when the body stays above or below the
// event's altitude all day (judged from its declination at the day's start), also for
// a transit and for other codes. EZeroDivide from the degree routines at the limits;
// EInvalidOp at once for a moment that is not finite.
TDateTime rise_set_transit(TDateTime t, real observer_latitude, real observer_longitude,
                           bool is_sun, std::int32_t event_kind);

// rise_set_transit with a fixed body and event; failures as there.
TDateTime sunrise_time(TDateTime t, real observer_latitude, real observer_longitude);
TDateTime sunset_time(TDateTime t, real observer_latitude, real observer_longitude);
TDateTime sun_culmination_time(TDateTime t, real observer_latitude, real observer_longitude);
TDateTime moonrise_time(TDateTime t, real observer_latitude, real observer_longitude);
TDateTime moonset_time(TDateTime t, real observer_latitude, real observer_longitude);
TDateTime moon_culmination_time(TDateTime t, real observer_latitude, real observer_longitude);
TDateTime civil_dawn(TDateTime t, real observer_latitude, real observer_longitude);
TDateTime civil_dusk(TDateTime t, real observer_latitude, real observer_longitude);
TDateTime nautical_dawn(TDateTime t, real observer_latitude, real observer_longitude);
TDateTime nautical_dusk(TDateTime t, real observer_latitude, real observer_longitude);
TDateTime astronomical_dawn(TDateTime t, real observer_latitude, real observer_longitude);
TDateTime astronomical_dusk(TDateTime t, real observer_latitude, real observer_longitude);

namespace detail {
// The value at n (days from the middle value, not reduced) of the parabola through
// y1, y2, y3 at one-day steps; a difference of consecutive values beyond 100 in size
// is taken across a turn of 360, so that right ascensions cross 270/-90 or 360/0
// smoothly. Meeus, formula 3.3. EInvalidOp for a NaN among y1, y2, y3, EOverflow when
// finite values overflow.
real interpolate_three_values(real y1, real y2, real y3, real n);
}  // namespace detail

}  // namespace moon
