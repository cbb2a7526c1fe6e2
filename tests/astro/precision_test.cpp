// The floating-point rules both builds rely on: `real` is IEEE double or the 80-bit x87
// extended type, a double is evaluated in double (no excess precision, no fused
// multiply-add), and real constants are rounded once, from their decimal text, to the
// working type.

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <type_traits>

#include "astro/real.hpp"
#include "astro/vsop.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;

constexpr bool extended = std::numeric_limits<real>::digits == 64;

TEST(Precision, RealIsDoubleOrX87Extended) {
  if constexpr (astro::extended_build) {
    EXPECT_TRUE((std::is_same_v<real, long double>));
    // x87 extended: 64-bit significand with explicit integer bit, 15-bit exponent.
    EXPECT_EQ(std::numeric_limits<real>::digits, 64);
    EXPECT_EQ(std::numeric_limits<real>::max_exponent, 16384);
    EXPECT_EQ(std::numeric_limits<real>::min_exponent, -16381);
  } else {
    EXPECT_TRUE((std::is_same_v<real, double>));
    EXPECT_EQ(std::numeric_limits<real>::digits, 53);
    EXPECT_EQ(std::numeric_limits<real>::max_exponent, 1024);
  }
  EXPECT_TRUE(std::numeric_limits<real>::is_iec559);
  EXPECT_TRUE(std::numeric_limits<double>::is_iec559);
  EXPECT_EQ(std::numeric_limits<double>::digits, 53);
}

// (1 + 2^-30)^2 - 1 = 2^-29 + 2^-60 exactly. Rounded to double after the product, the
// 2^-60 is lost; kept by a fused multiply-add or by an extended intermediate, it is not.
// The volatile operands keep the compiler from folding the expression.
TEST(Precision, DoubleArithmeticIsRoundedToDoubleAfterEachOperation) {
  EXPECT_EQ(FLT_EVAL_METHOD, 0);
  volatile double a = 1 + 0x1p-30;
  volatile double b = 1 + 0x1p-30;
  volatile double c = -1;
  const double product_plus_c = a * b + c;
  EXPECT_EQ(product_plus_c, 0x1p-29) << "fused or extended evaluation of a double a * b + c";
  const double ab = a * b;
  EXPECT_EQ(ab, 1 + 0x1p-29);
}

TEST(Precision, RealArithmeticCarriesTheWorkingPrecision) {
  volatile real a = 1 + REAL_C(0x1p-30);
  volatile real b = 1 + REAL_C(0x1p-30);
  volatile real c = -1;
  const real product_plus_c = a * b + c;
  if constexpr (extended) {
    EXPECT_EQ(product_plus_c, REAL_C(0x1p-29) + REAL_C(0x1p-60));
  } else {
    EXPECT_EQ(product_plus_c, REAL_C(0x1p-29));
  }
}

// A real constant written REAL_C(...) is rounded from its decimal text to the working
// type: in the extended build it keeps the 11 bits that a double literal would lose.
TEST(Precision, RealConstantsAreRoundedOnceToTheWorkingType) {
  const real lunation_days = REAL_C(29.530589);
  // VSOP87D Earth, L0 row 1: frequency in rad per Julian millennium.
  const real earth_l0_1_frequency = vsop::TVSOPEarth{}.longitude_term(1, 0).C;
  EXPECT_EQ(earth_l0_1_frequency, REAL_C(6283.07584999140));

  for (const real x : {lunation_days, earth_l0_1_frequency}) {
    SCOPED_TRACE(tolerance::text(x));
    const double rounded = static_cast<double>(x);
    if constexpr (extended) {
      EXPECT_NE(x, static_cast<real>(rounded));
    } else {
      EXPECT_EQ(x, static_cast<real>(rounded));
    }
  }
  // Rounding the extended value to double gives the double literal.
  EXPECT_EQ(static_cast<double>(lunation_days), 29.530589);
  EXPECT_EQ(static_cast<double>(earth_l0_1_frequency), 6283.07584999140);
}

// The std:: overloads compute in the working type: sqrt(2) in extended precision is not
// the double sqrt(2) widened.
TEST(Precision, MathFunctionsWorkInTheWorkingType) {
  volatile real two = 2;
  const real root = std::sqrt(two);
  const real double_root = static_cast<real>(std::sqrt(static_cast<double>(two)));
  // sqrt(2) rounded to the working precision, squared and rounded again.
  if constexpr (extended) {
    EXPECT_NE(root, double_root);
    EXPECT_EQ(root * root, 2 - REAL_C(0x1p-63));
  } else {
    EXPECT_EQ(root, double_root);
    EXPECT_EQ(root * root, 2 + REAL_C(0x1p-51));
  }
}
}  // namespace
