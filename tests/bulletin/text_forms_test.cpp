/*
 * Tests the text forms of the bulletin's values: real_text keeps up to 15 significant digits,
 * drops trailing zeros, writes negative zero as "0", and uses plain notation for decimal exponents
 * from -5 to 14 and "E" notation beyond; date_text writes day and month without leading zeros and
 * the year as two digits; integer_text writes plain decimal.
 */
#include "bulletin/text_forms.hpp"

#include <gtest/gtest.h>

#include "platform/calendar.hpp"

namespace {
using astro::real;

TEST(RealText, FifteenSignificantDigitsInGeneralFormat) {
  struct Case {
    real x;
    const char* text;
  };
  const Case cases[] = {
      {real{1} / 3, "0.333333333333333"},
      {real{2} / 3, "0.666666666666667"},
      {REAL_C(384.25), "384.25"},
      {REAL_C(12.5), "12.5"},
      {REAL_C(3.0), "3"},
      {REAL_C(-0.5), "-0.5"},
      {REAL_C(0.0000125), "0.0000125"},
      {REAL_C(0.00000125), "1.25E-6"},
      {REAL_C(7.5e-7), "7.5E-7"},
      {REAL_C(1e14), "100000000000000"},
      {REAL_C(1e15), "1E15"},
      {REAL_C(1.5e20), "1.5E20"},
      {0, "0"},
      {-real{0}, "0"},
      {1, "1"},
      {-12, "-12"},
      {REAL_C(-179.0), "-179"},
      {REAL_C(405696.123456789012), "405696.123456789"},
      {REAL_C(99999999999999.94), "99999999999999.9"},
      {REAL_C(99999999999999.96), "100000000000000"},  // rounds up into the next decade
      {REAL_C(0.999999999999999999), "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(bulletin::real_text(c.x), c.text);
  }
}

TEST(DateText, DayMonthAndTwoDigitYear) {
  struct Case {
    std::uint16_t year, month, day;
    const char* text;
  };
  constexpr Case cases[] = {
      {2024, 3, 5, "5-3-24"}, {2005, 1, 1, "1-1-05"},     {2000, 12, 31, "31-12-00"},
      {2000, 1, 1, "1-1-00"}, {1999, 10, 10, "10-10-99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A time of day of 0.75 must not change the date shown.
    EXPECT_EQ(bulletin::date_text(platform::encode_date(c.year, c.month, c.day) + 0.75), c.text);
  }
}

TEST(IntegerText, PlainDecimal) {
  EXPECT_EQ(bulletin::integer_text(0), "0");
  EXPECT_EQ(bulletin::integer_text(366), "366");
  EXPECT_EQ(bulletin::integer_text(-179), "-179");
}

}  // namespace
