#pragma once

#include <span>

#include "astro/vsop/vsop.hpp"

// The generated coefficient tables of each planet: for each coordinate one series per
// power of tau (0..5), empty where the theory has none.

namespace vsop {

struct TVSOPSeriesSet {
  std::span<const TVSOPEntry> longitude[6];
  std::span<const TVSOPEntry> latitude[6];
  std::span<const TVSOPEntry> radius[6];
};

extern const TVSOPSeriesSet earth_series;
extern const TVSOPSeriesSet jupiter_series;

}  // namespace vsop
