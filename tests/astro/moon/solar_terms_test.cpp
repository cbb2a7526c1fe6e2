#include "astro/moon/solar_terms.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "astro/errors.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/sun_position.hpp"
#include "support/tolerance.h"

namespace {
using moon::TSeason;
using moon::TSolarTerm;
using testing::StrEq;
using testing::ThrowsMessage;
using namespace tolerance;

std::uint16_t month_of(TDateTime t, std::uint16_t& year) {
  std::uint16_t month, day;
  moon::decode_date_with_calendar_switch(t, year, month, day);
  return month;
}

struct AngleCase {
  astro::real a, b, difference;
};

TEST(SignedAngleDifference, FoldsIntoHalfOpenRangeUpTo180) {
  // 180 - 0 and 0 - 180 both normalise to 180, which stays 180.
  constexpr AngleCase cases[] = {
      {0, 180, 180}, {180, 0, 180}, {10, 350, -20}, {350, 10, 20}, {359, 1, 2}, {1, 359, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " to " << c.b);
    EXPECT_EQ(moon::detail::signed_angle_difference(c.a, c.b), c.difference);
  }
}

TEST(PrincipalTermOfMonth, JanuaryToDecember) {
  constexpr TSolarTerm terms[] = {
      TSolarTerm::st_z12, TSolarTerm::st_z1, TSolarTerm::st_z2,  TSolarTerm::st_z3,
      TSolarTerm::st_z4,  TSolarTerm::st_z5, TSolarTerm::st_z6,  TSolarTerm::st_z7,
      TSolarTerm::st_z8,  TSolarTerm::st_z9, TSolarTerm::st_z10, TSolarTerm::st_z11,
  };
  for (std::int32_t month = 1; month <= 12; ++month)
    EXPECT_EQ(moon::principal_term_of_month(month), terms[month - 1]) << month;
}

struct MonthOrdinalCase {
  std::int32_t month;
  int ordinal;
};

TEST(PrincipalTermOfMonth, OtherMonthsKeepTheFormulaWhereItFits32Bits) {
  // (2 * month + 18) % 24 keeps the dividend's sign, and the 8-bit ordinal wraps a
  // negative remainder: -2 is 254, -8 is 248. The outermost months give 2 * month + 18
  // = -2^31 and 2^31 - 2.
  constexpr MonthOrdinalCase cases[] = {
      {-1073741833, 248}, {-10, 254}, {-9, 0}, {-1, 16}, {0, 18}, {13, 20}, {1073741814, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month);
    EXPECT_EQ(static_cast<int>(moon::principal_term_of_month(c.month)), c.ordinal);
  }
}

TEST(PrincipalTermOfMonth, MonthsWhereTheFormulaLeaves32BitsFail) {
  for (std::int32_t month : {std::numeric_limits<std::int32_t>::min(), -1073741834, 1073741815,
                             std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(month);
    EXPECT_THAT([&] { (void)moon::principal_term_of_month(month); },
                ThrowsMessage<E_OutOfAlgorithmRange>(StrEq("Out of range of the algorithm")));
  }
}

// Meeus, Astronomical Algorithms, 2nd ed. (1998), example 27.a: the June solstice of
// 1962 computed with the full VSOP87 theory, 1962-06-21 21:24:42 TD.
TEST(SolarTermTime, JuneSolsticeOf1962) {
  const TDateTime t = moon::solar_term_time(1962, TSolarTerm::st_z5);
  const TDateTime published =
      moon::encode_date_with_calendar_switch(1962, 6, 21) + (21 * 3600 + 24 * 60 + 42) / 86400.0;
  EXPECT_NEAR(t, published, 1 * second);  // the published time is rounded to the second
}

TEST(SolarTermTime, EveryTermReachesItsLongitudeInItsMonth) {
  for (std::int32_t year : {1600, 2024, 2500}) {
    TDateTime previous = 0;
    for (int n = 0; n < 24; ++n) {
      SCOPED_TRACE(testing::Message() << year << " ordinal " << n);
      const TDateTime t = moon::solar_term_time(year, static_cast<TSolarTerm>(n));
      moon::TSkyPosition position{};
      moon::sun_position(position, t);
      EXPECT_ANGLE_NEAR(position.longitude, static_cast<astro::real>(15 * n), REAL_C(3e-10));
      // Ordinals 0..18 fall in March..December of the year, 19..23 in January..March.
      std::uint16_t term_year;
      EXPECT_EQ(month_of(t, term_year), (2 + (n + 1) / 2) % 12 + 1);
      EXPECT_EQ(term_year, year);
      // The sun takes 14.7 to 15.8 days per term; ordinal 19 starts a new run.
      if (n != 0 && n != 19) {
        EXPECT_GT(t - previous, 14.7);
        EXPECT_LT(t - previous, 15.8);
      }
      previous = t;
    }
  }
}

TEST(SolarTermTime, BaseYearOutsideTheStandardEncoderFails) {
  // Ordinal 19 counts from January 1 of the year before: year 0.
  EXPECT_THAT([] { (void)moon::solar_term_time(1, TSolarTerm::st_j12); },
              ThrowsMessage<EConvertError>(StrEq("0-1-1 is not a valid date specification")));
  EXPECT_THAT([] { (void)moon::solar_term_time(10000, TSolarTerm::st_z2); },
              ThrowsMessage<EConvertError>(StrEq("10000-1-1 is not a valid date specification")));
  // The same year counts from the year itself for ordinals 0..18.
  std::uint16_t year;
  EXPECT_EQ(month_of(moon::solar_term_time(1, TSolarTerm::st_z2), year), 3);
}

TEST(SolarTermTime, TakesTheClosestMomentWhereNoneMeetsTheTolerance) {
  // Late in the tenth millennium neighbouring double moments lie 4.7e-10 day apart
  // and the double longitude is no finer: the steps alternate without meeting
  // 3e-10 degree, and the closest moment is taken. The extended longitude is finer
  // and meets the tolerance itself.
  const TDateTime t = moon::solar_term_time(9501, TSolarTerm::st_z2);
  moon::TSkyPosition position{};
  moon::sun_position(position, t);
  const astro::real tolerance =
      std::numeric_limits<astro::real>::digits == 53 ? REAL_C(1e-7) : REAL_C(3e-10);
  EXPECT_ANGLE_NEAR(position.longitude, 0, tolerance);
  std::uint16_t year;
  EXPECT_EQ(month_of(t, year), 3);
  EXPECT_EQ(year, 9501);
}

TEST(SeasonBeginTime, WinterIsTheDecemberSolsticeOfTheSameYear) {
  for (std::int32_t year : {1900, 2024}) {
    SCOPED_TRACE(year);
    std::uint16_t y;
    const TDateTime winter = moon::season_begin_time(year, TSeason::Winter);
    EXPECT_EQ(winter, moon::solar_term_time(year, TSolarTerm::st_z11));
    EXPECT_EQ(month_of(winter, y), 12);
    EXPECT_EQ(y, year);
    const TDateTime spring = moon::season_begin_time(year, TSeason::Spring);
    EXPECT_EQ(spring, moon::solar_term_time(year, TSolarTerm::st_z2));
    EXPECT_EQ(month_of(spring, y), 3);
    EXPECT_EQ(y, year);
  }
  EXPECT_EQ(moon::season_begin_time(2024, TSeason::Summer),
            moon::solar_term_time(2024, TSolarTerm::st_z5));
  EXPECT_EQ(moon::season_begin_time(2024, TSeason::Autumn),
            moon::solar_term_time(2024, TSolarTerm::st_z8));
}

TEST(PrincipalTermSearch, MomentExactlyAtATerm) {
  const TDateTime equinox = moon::solar_term_time(2024, TSolarTerm::st_z2);
  EXPECT_EQ(moon::next_principal_term(equinox), equinox);
  EXPECT_EQ(moon::last_principal_term(equinox), moon::solar_term_time(2024, TSolarTerm::st_z1));
  // Just after it the next term is April's.
  EXPECT_EQ(moon::next_principal_term(equinox + 1e-6),
            moon::solar_term_time(2024, TSolarTerm::st_z3));
}

TEST(PrincipalTermSearch, CrossesTheTurnOfTheYear) {
  // After the December solstice the next term is January's, of the next year; before
  // January's term the last one is the December solstice of the year before.
  const TDateTime late_december = moon::encode_date_with_calendar_switch(2024, 12, 25);
  EXPECT_EQ(moon::next_principal_term(late_december),
            moon::solar_term_time(2025, TSolarTerm::st_z12));
  const TDateTime early_january = moon::encode_date_with_calendar_switch(2025, 1, 5);
  EXPECT_EQ(moon::last_principal_term(early_january),
            moon::season_begin_time(2024, TSeason::Winter));
  EXPECT_EQ(moon::next_principal_term(early_january),
            moon::solar_term_time(2025, TSolarTerm::st_z12));
}

TEST(PrincipalTermSearch, MomentBeforeJulianDayZeroFails) {
  const TDateTime t = -static_cast<TDateTime>(moon::julian_day_offset) - 1;
  EXPECT_THAT([&] { (void)moon::next_principal_term(t); },
              ThrowsMessage<EConvertError>(StrEq("Negative julian dates not supported")));
  EXPECT_THAT([&] { (void)moon::last_principal_term(t); },
              ThrowsMessage<EConvertError>(StrEq("Negative julian dates not supported")));
}

}  // namespace
