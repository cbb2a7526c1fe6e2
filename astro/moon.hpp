#pragma once

// Module moon: calendars, Julian days, sun and moon, phases and events.
#include "astro/angle_math.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/module_values.hpp"
#include "astro/moon/runtime_bridge.hpp"
