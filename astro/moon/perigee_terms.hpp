#pragma once

#include <cstdint>
#include <span>

#include "astro/moon/module_values.hpp"

// The periodic corrections to the mean time of the lunar perigee, generated into
// perigee_terms.cpp by tools/gen_tables.py. One term is
// sin(D * d + F * f + M * m) * (c0 * 0.0001 + c1 * 0.00001 * T) days.
// Source: Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 50.

namespace moon {

// Multiples of D, F and M (in this order); c0 in 0.0001 day, c1 in 0.00001 day per
// Julian century T.
struct TPerigeeTerm {
  std::int8_t D, F, M;
  std::int32_t c0, c1;
};

// The 60 perigee terms, in the order of summation.
extern const std::span<const TPerigeeTerm> perigee_terms;

}  // namespace moon
