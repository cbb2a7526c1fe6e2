#pragma once

#include <cstdint>

#include "astro/moon/julian_day.hpp"

// The library's moment of a date (Julian calendar before 1582-10-15) and a time of day.
inline TDateTime moment(std::uint16_t year, std::uint16_t month, std::uint16_t day, int hour,
                        int minute, double seconds) {
  return moon::encode_date_with_calendar_switch(year, month, day) +
         ((hour * 60 + minute) * 60 + seconds) / 86400;
}
