#pragma once

#include <cstdint>
#include <span>

#include "astro/moon/module_values.hpp"

// The periodic terms of the abridged ELP-2000/82 lunar theory, generated into
// moon_terms.cpp by tools/gen_tables.py. Rows in published order, which is also the
// order of summation. Source: Meeus, Astronomical Algorithms (1991), tables 45.A
// and 45.B.

namespace moon {

// Multiples of D, M, M', F; sigma_l in 0.000001 degree (coefficient of a sine),
// sigma_r in 0.001 km (coefficient of a cosine); 0 where the table has no term.
struct TMoonLongitudeDistanceTerm {
  std::int8_t D, M, M_prime, F;
  std::int32_t sigma_l, sigma_r;
};

// Multiples of D, M, M', F; sigma_b in 0.000001 degree (coefficient of a sine).
struct TMoonLatitudeTerm {
  std::int8_t D, M, M_prime, F;
  std::int32_t sigma_b;
};

extern const std::span<const TMoonLongitudeDistanceTerm> moon_longitude_distance_terms;  // 60
extern const std::span<const TMoonLatitudeTerm> moon_latitude_terms;                     // 60

}  // namespace moon
