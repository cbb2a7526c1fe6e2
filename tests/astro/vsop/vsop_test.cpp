#include "astro/vsop.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/calendar.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;

TEST(Vsop, EarthAtJ2000) {
  real L, B, R;
  vsop::earth_heliocentric_coordinates(platform::encode_date(2000, 1, 1) + 0.5, L, B, R);
  EXPECT_REAL_NEAR(L, REAL_C(100.3778186), REAL_C(0.5e-7));
  EXPECT_REAL_NEAR(B, REAL_C(-0.0002398699), REAL_C(0.5e-10));
  EXPECT_REAL_NEAR(R, REAL_C(0.9833276819), REAL_C(0.5e-10));
}
}  // namespace
