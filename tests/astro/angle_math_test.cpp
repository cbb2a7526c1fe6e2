/*
 * Checks the angle helpers: reducing degrees to one turn, two-argument and inverse arctangents,
 * forward functions in degrees, conversions, pi in the working type, and a one-based modulo.
 * Invalid, zero-dividing and overflowing inputs are checked by exception class and exact message.
 * Values that depend on the precision of real are checked only when extended_build is false.
 */
#include "astro/angle_math.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "astro/errors.hpp"
#include "platform/errors.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;
using testing::StrEq;
using testing::ThrowsMessage;

// An input angle and the exact result expected for it.
struct AngleCase {
  real x;
  real expected;
};

// Results are compared exactly. Examples: -90 + 360 gives 270, and 1e9 = 2777777·360 + 280 gives
// 280.
TEST(NormalizeDegrees, ReducesToOneTurn) {
  constexpr AngleCase cases[] = {
      {360, 0},    {720, 0},   {-90, 270}, {180, 180},
      {-180, 180}, {540, 180}, {900, 180}, {REAL_C(359.5), REAL_C(359.5)},
      {1e9, 280},  {0, 0},     {-360, 0},  {REAL_C(-0.25), REAL_C(359.75)},
  };
  for (const auto& c : cases) {
    // Labels any failure with its input, so the failing case in the loop can be identified.
    SCOPED_TRACE(tolerance::text(c.x));
    EXPECT_EQ(astro::normalize_degrees(c.x), c.expected);
  }
}

TEST(NormalizeDegrees, JustBelowAMultipleOf360GivesExactly360) {
  // Less than half the spacing of the working type near 360 below a multiple rounds
  // up to 360 itself when 360 is added back.
  const real spacing = std::numeric_limits<real>::epsilon() * 256;  // ulp of 360
  // A quarter spacing below zero lands within half a spacing of 360 and rounds to it. Two spacings
  // below does not, and stays under 360.
  EXPECT_EQ(astro::normalize_degrees(-spacing / 4), 360);
  EXPECT_LT(astro::normalize_degrees(-spacing * 2), 360);
  if constexpr (!astro::extended_build) {
    // For doubles the spacing near 360 is about 5.7e-14. -1e-14 is under half of that and rounds
    // to 360, while -3e-14 is over half and gives the next double below 360.
    EXPECT_EQ(astro::normalize_degrees(-1e-14), 360);
    EXPECT_EQ(astro::normalize_degrees(-3e-14), 359.99999999999994);
  }
}

// The largest finite value, its negative, NaN, infinity and 1e30 must each raise EInvalidOp with
// this message.
TEST(NormalizeDegrees, FailsWhereTheTurnCountDoesNotFit) {
  const real huge = std::numeric_limits<real>::max();
  const real cases[] = {huge, -huge, std::numeric_limits<real>::quiet_NaN(),
                        std::numeric_limits<real>::infinity(), REAL_C(1e30)};
  for (real x : cases) {
    SCOPED_TRACE(tolerance::text(x));
    EXPECT_THAT([&] { (void)astro::normalize_degrees(x); },
                ThrowsMessage<EInvalidOp>(StrEq("Invalid floating point operation")));
    // sin_degrees must raise the same class for these inputs.
    EXPECT_THROW((void)astro::sin_degrees(x), EInvalidOp);
  }
}

// (-1, 1) gives -45 rather than 315, and (-1, -1) gives 225 rather than -135. The tolerance is 64
// epsilons scaled by 180.
TEST(Arctan2Degrees, KeepsTheRangeMinus90To270) {
  struct Case {
    real y, x, expected;
  };
  constexpr Case cases[] = {
      {1, 1, 45}, {1, -1, 135}, {-1, -1, 225}, {-1, 1, -45}, {0, -1, 180}, {0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << tolerance::text(c.y) << ", " << tolerance::text(c.x));
    EXPECT_REAL_NEAR(astro::arctan2_degrees(c.y, c.x), c.expected,
                     64 * std::numeric_limits<real>::epsilon() * 180);
  }
}

TEST(Arctan2Degrees, ZeroDenominatorFails) {
  EXPECT_THAT([] { (void)astro::arctan2_degrees(1, 0); },
              ThrowsMessage<EZeroDivide>(StrEq("Floating point division by zero")));
  EXPECT_THAT([] { (void)astro::arctan2_radians(0, 0); },
              ThrowsMessage<EInvalidOp>(StrEq("Invalid floating point operation")));
  // The largest value over the smallest subnormal exceeds the range, so this case expects
  // EOverflow.
  const real tiny = std::numeric_limits<real>::denorm_min();
  EXPECT_THAT([&] { (void)astro::arctan2_radians(std::numeric_limits<real>::max(), tiny); },
              ThrowsMessage<EOverflow>(StrEq("Floating point overflow")));
}

TEST(Arctan2, TwoInfinitiesAreAnInvalidOperation) {
  constexpr real inf = std::numeric_limits<real>::infinity();
  for (real y : {inf, -inf}) {
    for (real x : {inf, -inf}) {
      SCOPED_TRACE(testing::Message() << tolerance::text(y) << ", " << tolerance::text(x));
      EXPECT_THAT([&] { (void)astro::arctan2_radians(y, x); },
                  ThrowsMessage<EInvalidOp>(StrEq("Invalid floating point operation")));
      EXPECT_THAT([&] { (void)astro::arctan2_degrees(y, x); },
                  ThrowsMessage<EInvalidOp>(StrEq("Invalid floating point operation")));
    }
  }
  // One infinity alone is an exact quotient: the angle of a point at infinity.
  EXPECT_REAL_NEAR(astro::arctan2_degrees(inf, 1), 90,
                   90 * 4 * std::numeric_limits<real>::epsilon());
  // A finite y over an infinite x must give exactly 0.
  EXPECT_EQ(astro::arctan2_degrees(1, inf), 0);
}

TEST(RadiansToDegrees, OverflowOfTheProductFails) {
  // max/100 times 180 exceeds max, since 180 is more than 100.
  const real huge = std::numeric_limits<real>::max() / 100;  // times 180 overflows
  std::vector<real> cases{huge, -huge, std::numeric_limits<real>::max()};
  // This extra case is added only outside the extended build.
  if constexpr (!astro::extended_build) cases.push_back(0x1.1ccf385ebc8a0p+1023);
  for (real x : cases) {
    SCOPED_TRACE(tolerance::text(x));
    EXPECT_THAT([&] { (void)astro::radians_to_degrees(x); },
                ThrowsMessage<EOverflow>(StrEq("Floating point overflow")));
  }
  // Just below the bound the product is finite, and infinities pass through unchanged.
  const real largest = std::numeric_limits<real>::max() / 180;
  // max/180 times 180 stays finite, marking the edge of the overflow cases.
  EXPECT_TRUE(std::isfinite(astro::radians_to_degrees(largest)));
  // Infinity is returned as infinity, not reported as an overflow.
  EXPECT_EQ(astro::radians_to_degrees(std::numeric_limits<real>::infinity()),
            std::numeric_limits<real>::infinity());
}

TEST(InverseDegrees, PublishedValues) {
  // The tolerance is four epsilons relative to each expected angle.
  const real last_place = 4 * std::numeric_limits<real>::epsilon();
  EXPECT_REAL_NEAR(astro::arcsin_degrees(REAL_C(0.5)), 30, 30 * last_place);
  EXPECT_REAL_NEAR(astro::arccos_degrees(REAL_C(-0.5)), 120, 120 * last_place);
  EXPECT_REAL_NEAR(astro::arccos_degrees(0), 90, 90 * last_place);
  EXPECT_REAL_NEAR(astro::arctan_degrees(1), 45, 45 * last_place);
  // Near -1 the result moves fast. For doubles, -1 + epsilon gives about 1.2e-6 degrees above -90,
  // well inside 1e-5.
  EXPECT_REAL_NEAR(astro::arcsin_degrees(-1 + std::numeric_limits<real>::epsilon()), -90,
                   REAL_C(1e-5));
}

TEST(InverseDegrees, OutsideTheOpenIntervalFails) {
  // Exactly ±1 must raise EZeroDivide, while values beyond the interval and NaN raise EInvalidOp.
  for (real x : {REAL_C(1.0), REAL_C(-1.0)}) {
    EXPECT_THROW((void)astro::arcsin_degrees(x), EZeroDivide);
    EXPECT_THROW((void)astro::arccos_radians(x), EZeroDivide);
  }
  for (real x : {REAL_C(1.5), REAL_C(-2.0), std::numeric_limits<real>::quiet_NaN()}) {
    EXPECT_THROW((void)astro::arcsin_radians(x), EInvalidOp);
    EXPECT_THROW((void)astro::arccos_degrees(x), EInvalidOp);
  }
}

TEST(ForwardDegrees, ReduceBeforeConverting) {
  // 390 and -330 are compared exactly with 30, so they must reduce to 30 in degrees before any
  // conversion.
  EXPECT_EQ(astro::sin_degrees(390), astro::sin_degrees(30));
  EXPECT_EQ(astro::sin_degrees(-330), astro::sin_degrees(30));
  EXPECT_EQ(astro::cos_degrees(-300), astro::cos_degrees(60));
  // The cosine of 90 degrees in radians is tiny but not zero: a large finite tangent.
  const real t = astro::tan_degrees(90);
  EXPECT_GT(std::fabs(t), REAL_C(1e15));  // negative in extended: its pi lies above pi
  if constexpr (!astro::extended_build) {
    // In the double build the tangent is about 1.633e16, checked to within 1e13.
    EXPECT_NEAR(static_cast<double>(t), 1.633e16, 0.001e16);
  }
}

TEST(DegreesRadians, DivideOrMultiplyFirst) {
  // Exact equality checks the order of operations: degrees are divided by 180 before multiplying
  // by pi, and radians are multiplied by 180 before dividing by pi.
  EXPECT_EQ(astro::degrees_to_radians(180), astro::pi);
  EXPECT_EQ(astro::radians_to_degrees(astro::pi), 180);
  const real x = REAL_C(123.456);
  EXPECT_EQ(astro::degrees_to_radians(x), x / 180 * astro::pi);
  EXPECT_EQ(astro::radians_to_degrees(x), x * 180 / astro::pi);
}

TEST(Pi, IsRoundedToTheWorkingType) {
  if constexpr (astro::extended_build) {
    EXPECT_EQ(astro::pi, 3.14159265358979323851L);  // 64 significant bits
  } else {
    EXPECT_EQ(astro::pi, 3.141592653589793);
  }
  // The tangent of zero must be exactly zero.
  EXPECT_EQ(astro::tangent(0), 0);
}

TEST(ModuloOneBased, StaysInOneToN) {
  struct Case {
    std::int32_t a, n, expected;
  };
  // Results run from 1 to n, with n in place of 0. For example, -13 mod 12 is -1 plus 12, giving
  // 11, and 12345 = 205·60 + 45 gives 45.
  constexpr Case cases[] = {{0, 60, 60},   {60, 60, 60},  {61, 60, 1}, {-1, 12, 11},
                            {-12, 12, 12}, {-13, 12, 11}, {1, 12, 1},  {12345, 60, 45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " mod " << c.n);
    EXPECT_EQ(astro::modulo_one_based(c.a, c.n), c.expected);
  }
  // A zero divisor raises EDivByZero with this message.
  EXPECT_THAT([] { (void)astro::modulo_one_based(5, 0); },
              ThrowsMessage<EDivByZero>(StrEq("Division by zero")));
}

TEST(ModuloOneBased, NegativeDivisorFails) {
  // Adding a negative n would lead away from 1..n for ever; -1 would also overflow the
  // remainder of the lowest a.
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  // Every negative divisor is rejected with E_OutOfAlgorithmRange, including -1 with the lowest a
  // and the lowest divisor itself.
  const std::int32_t cases[][2] = {{5, -12}, {-13, -12}, {0, -1}, {lowest, -1}, {7, lowest}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << " mod " << c[1]);
    EXPECT_THAT([&] { (void)astro::modulo_one_based(c[0], c[1]); },
                ThrowsMessage<E_OutOfAlgorithmRange>(StrEq("Out of range of the algorithm")));
  }
}

}  // namespace
