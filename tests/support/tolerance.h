#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

#include "astro/real.hpp"

// Units for test tolerances: angles in degrees, times in days.
namespace tolerance {
using astro::real;
inline constexpr real degree = 1;
inline constexpr real arcminute = degree / 60;
inline constexpr real arcsecond = degree / 3600;
inline constexpr double day = 1;
inline constexpr double hour = day / 24;
inline constexpr double minute = hour / 60;
inline constexpr double second = minute / 60;

// The difference a - b of two angles in degrees, wrapped into [-180, 180).
inline real angle_difference(real a, real b) {
  real d = std::fmod(a - b, real{360});
  if (d >= 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

inline std::string text(real x) {
  std::ostringstream out;
  out << std::setprecision(std::numeric_limits<real>::max_digits10) << x;
  return out.str();
}

inline testing::AssertionResult near(const char* a_text, const char* b_text, const char*, real a,
                                     real b, real tol) {
  if (std::fabs(a - b) <= tol) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << a_text << " = " << text(a) << " differs from " << b_text << " = " << text(b) << " by "
         << text(a - b) << ", more than " << text(tol);
}

inline testing::AssertionResult angle_near(const char* a_text, const char* b_text, const char*,
                                           real a, real b, real tol) {
  const real d = angle_difference(a, b);
  if (std::fabs(d) <= tol) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << a_text << " = " << text(a) << " differs from " << b_text << " = " << text(b) << " by "
         << text(d) << " degrees, more than " << text(tol);
}
}  // namespace tolerance

// Real-valued comparisons in the working type (EXPECT_NEAR works in double).
#define EXPECT_REAL_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(tolerance::near, a, b, tol)
// Two angles in degrees, wrapping at 360.
#define EXPECT_ANGLE_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(tolerance::angle_near, a, b, tol)
