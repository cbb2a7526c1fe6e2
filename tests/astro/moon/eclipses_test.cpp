#include "astro/moon/eclipses.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "astro/errors.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/phases.hpp"
#include "platform/calendar.hpp"
#include "platform/errors.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;
using moon::TEclipse;
using testing::StrEq;
using testing::ThrowsMessage;

real above(real x) { return std::nextafter(x, std::numeric_limits<real>::infinity()); }
real below(real x) { return std::nextafter(x, -std::numeric_limits<real>::infinity()); }

TDateTime moment(std::uint16_t year, std::uint16_t month, std::uint16_t day, int hour = 0,
                 int minute = 0, int second = 0) {
  return platform::encode_date(year, month, day) + ((hour * 60 + minute) * 60 + second) / 86400.0;
}

struct TDate {
  std::uint16_t year, month, day;
  bool operator==(const TDate&) const = default;
};
TDate date_of(TDateTime t) {
  TDate d{};
  moon::decode_date_with_calendar_switch(t, d.year, d.month, d.day);
  return d;
}
void PrintTo(const TDate& d, std::ostream* out) {
  *out << d.year << '-' << d.month << '-' << d.day;
}

// The first new or full moon from a date on. greatest: the published time of greatest
// eclipse in dynamical time (NASA eclipse catalogues), or 0 when no eclipse happens.
struct NextSyzygyCase {
  TDate from;
  bool solar;
  TEclipse kind;
  TDate syzygy;
  int greatest_h, greatest_min, greatest_s;
  bool examined;
};
constexpr NextSyzygyCase next_syzygy_cases[] = {
    {{2017, 8, 1}, true, TEclipse::total, {2017, 8, 21}, 18, 26, 40, true},
    {{2023, 10, 1}, true, TEclipse::circular, {2023, 10, 14}, 18, 0, 41, true},
    {{2023, 4, 1}, true, TEclipse::circulartotal, {2023, 4, 20}, 4, 17, 56, true},
    {{2022, 10, 20}, true, TEclipse::partial, {2022, 10, 25}, 11, 1, 20, true},
    {{2024, 5, 1}, true, TEclipse::none, {2024, 5, 8}, 0, 0, 0, false},
    {{2022, 5, 10}, false, TEclipse::total, {2022, 5, 16}, 4, 11, 28, true},
    // The umbra covers most but not all of the moon: a lunar total all the same.
    {{2021, 11, 10}, false, TEclipse::total, {2021, 11, 19}, 9, 3, 56, true},
    {{2023, 4, 28}, false, TEclipse::halfshadow, {2023, 5, 5}, 17, 24, 5, true},
    {{2022, 5, 17}, false, TEclipse::none, {2022, 6, 14}, 0, 0, 0, false},
};

TEST(EclipseAtNextSyzygy, ClassifiesPublishedEclipses) {
  for (const auto& c : next_syzygy_cases) {
    SCOPED_TRACE(testing::Message() << c.from.year << '-' << c.from.month << '-' << c.from.day
                                    << (c.solar ? " solar" : " lunar"));
    TDateTime t = moment(c.from.year, c.from.month, c.from.day);
    EXPECT_EQ(moon::eclipse_at_next_syzygy(t, c.solar), c.kind);
    EXPECT_EQ(date_of(t), c.syzygy);
    if (c.examined) {
      // The short series of the mean elements times greatest eclipse to within a minute
      // or two of the full theory.
      const TDateTime greatest = moment(c.syzygy.year, c.syzygy.month, c.syzygy.day, c.greatest_h,
                                        c.greatest_min, c.greatest_s);
      EXPECT_NEAR(t, greatest, 2 * tolerance::minute);
    }
  }
}

// A syzygy rejected by |sin F| hands back the mean time of the lunation, not a
// corrected one: for the full moon of 2022-06-14 (k = 277.5) JDE 2459744.8360634359.
TEST(EclipseAtNextSyzygy, RejectedSyzygyGivesTheMeanTime) {
  TDateTime t = moment(2022, 5, 17);
  ASSERT_EQ(moon::eclipse_at_next_syzygy(t, false), TEclipse::none);
  EXPECT_NEAR(t, 44726.336063435936, 1e-9);
  real JDE, k, M, M_prime, F, omega, E;
  moon::mean_phase_elements(moment(2022, 5, 17), moon::TMoonPhase::Fullmoon, JDE, k, M, M_prime, F,
                            omega, E);
  ASSERT_EQ(k, REAL_C(277.5));
  EXPECT_EQ(t, moon::julian_day_to_datetime(JDE));
  // The corrected full moon lies hours away.
  EXPECT_GT(std::fabs(moon::principal_phase_time(t, moon::TMoonPhase::Fullmoon) - t),
            1 * tolerance::hour);
}

// A syzygy at or after the start is found; one just before it is passed over.
TEST(EclipseAtNextSyzygy, AcceptsTheFirstSyzygyAtOrAfterTheStart) {
  for (const bool solar : {true, false}) {
    SCOPED_TRACE(solar ? "solar" : "lunar");
    TDateTime syzygy = moment(2017, 8, 1);
    const TEclipse kind = moon::eclipse_at_next_syzygy(syzygy, solar);
    // E is taken at each probe, so the same syzygy found from another probe moves by
    // some milliseconds.
    TDateTime t = syzygy - tolerance::minute;
    EXPECT_EQ(moon::eclipse_at_next_syzygy(t, solar), kind);
    EXPECT_NEAR(t, syzygy, 0.1 * tolerance::second);
    t = syzygy + tolerance::minute;
    moon::eclipse_at_next_syzygy(t, solar);
    EXPECT_GT(t - syzygy, 28);
    EXPECT_LT(t - syzygy, 31);
  }
}

// Called again from just after each syzygy it returns, the function visits every new
// (or full) moon in turn: no lunation is skipped and none is returned twice.
TEST(EclipseAtNextSyzygy, WalksConsecutiveSyzygies) {
  for (const bool solar : {true, false}) {
    SCOPED_TRACE(solar ? "solar" : "lunar");
    TDateTime t = moment(1990, 1, 1);
    moon::eclipse_at_next_syzygy(t, solar);
    while (t < moment(2030, 1, 1)) {
      const TDateTime previous = t;
      t = t + 1;
      moon::eclipse_at_next_syzygy(t, solar);
      // Lunations last 29.27 to 29.83 days; a mean time where the syzygy is rejected
      // lies up to some 0.6 day off the true one.
      ASSERT_GT(t - previous, 28) << "after " << previous;
      ASSERT_LT(t - previous, 31) << "after " << previous;
    }
  }
}

struct EclipseOnDate {
  TDate date;
  TEclipse kind;
  bool operator==(const EclipseOnDate&) const = default;
};
void PrintTo(const EclipseOnDate& e, std::ostream* out) {
  PrintTo(e.date, out);
  *out << ' ' << static_cast<int>(e.kind);
}
std::vector<EclipseOnDate> eclipses_between(TDateTime from, TDateTime to, bool solar) {
  std::vector<EclipseOnDate> found;
  TDateTime t = from;
  for (;;) {
    const TEclipse kind = moon::eclipse_at_next_syzygy(t, solar);
    if (t >= to) return found;
    if (kind != TEclipse::none) found.push_back({date_of(t), kind});
    t = t + 1;
  }
}

// Every eclipse of 2017 to 2024 (NASA eclipse catalogues), dates in dynamical time; a
// partial umbral lunar eclipse is total here.
TEST(EclipseAtNextSyzygy, FindsEveryEclipseOfEightYears) {
  const std::vector<EclipseOnDate> solar = {
      {{2017, 2, 26}, TEclipse::circular},      {{2017, 8, 21}, TEclipse::total},
      {{2018, 2, 15}, TEclipse::partial},       {{2018, 7, 13}, TEclipse::partial},
      {{2018, 8, 11}, TEclipse::partial},       {{2019, 1, 6}, TEclipse::partial},
      {{2019, 7, 2}, TEclipse::total},          {{2019, 12, 26}, TEclipse::circular},
      {{2020, 6, 21}, TEclipse::circular},      {{2020, 12, 14}, TEclipse::total},
      {{2021, 6, 10}, TEclipse::circular},      {{2021, 12, 4}, TEclipse::total},
      {{2022, 4, 30}, TEclipse::partial},       {{2022, 10, 25}, TEclipse::partial},
      {{2023, 4, 20}, TEclipse::circulartotal}, {{2023, 10, 14}, TEclipse::circular},
      {{2024, 4, 8}, TEclipse::total},          {{2024, 10, 2}, TEclipse::circular},
  };
  const std::vector<EclipseOnDate> lunar = {
      {{2017, 2, 11}, TEclipse::halfshadow}, {{2017, 8, 7}, TEclipse::total},
      {{2018, 1, 31}, TEclipse::total},      {{2018, 7, 27}, TEclipse::total},
      {{2019, 1, 21}, TEclipse::total},      {{2019, 7, 16}, TEclipse::total},
      {{2020, 1, 10}, TEclipse::halfshadow}, {{2020, 6, 5}, TEclipse::halfshadow},
      {{2020, 7, 5}, TEclipse::halfshadow},  {{2020, 11, 30}, TEclipse::halfshadow},
      {{2021, 5, 26}, TEclipse::total},      {{2021, 11, 19}, TEclipse::total},
      {{2022, 5, 16}, TEclipse::total},      {{2022, 11, 8}, TEclipse::total},
      {{2023, 5, 5}, TEclipse::halfshadow},  {{2023, 10, 28}, TEclipse::total},
      {{2024, 3, 25}, TEclipse::halfshadow}, {{2024, 9, 18}, TEclipse::total},
  };
  const TDateTime from = moment(2017, 1, 1), to = moment(2025, 1, 1);
  EXPECT_EQ(eclipses_between(from, to, true), solar);
  EXPECT_EQ(eclipses_between(from, to, false), lunar);
}

TEST(EclipseAtNextSyzygy, RefusesMomentsItCannotStepFrom) {
  for (const TDateTime t :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    TDateTime x = t;
    EXPECT_THAT([&] { moon::eclipse_at_next_syzygy(x, true); },
                ThrowsMessage<EInvalidOp>(StrEq("Invalid floating point operation")));
  }
  // Steps of 56 and 28 days are lost in the precision of such moments.
  for (const TDateTime t : {1e18, -1e18, 3e17}) {
    SCOPED_TRACE(t);
    TDateTime x = t;
    EXPECT_THAT([&] { moon::eclipse_at_next_syzygy(x, false); },
                ThrowsMessage<E_OutOfAlgorithmRange>(StrEq("Out of range of the algorithm")));
  }
}

// The syzygy of the lunation chosen for the moment itself: the window runs from some
// 9 days before the moment (new moon) or 6 days after it (full moon).
TEST(EclipseAtSyzygy, ExaminesTheSyzygyOfTheMomentsLunation) {
  TDateTime t = moment(2017, 8, 15);
  EXPECT_EQ(moon::eclipse_at_syzygy(t, true), TEclipse::total);
  EXPECT_EQ(date_of(t), (TDate{2017, 8, 21}));
  EXPECT_EQ(t, moon::syzygy_eclipse(moment(2017, 8, 15), true).moment);
  t = moment(2017, 8, 15);
  EXPECT_EQ(moon::eclipse_at_syzygy(t, false), TEclipse::none);
  EXPECT_EQ(date_of(t), (TDate{2017, 9, 6}));
}

// A syzygy examined but too far from the node for an eclipse (|gamma| about 1.65) still
// hands back the corrected time, not the mean one.
TEST(EclipseAtSyzygy, ExaminedSyzygyWithoutEclipseGivesTheCorrectedTime) {
  const struct {
    TDate from;
    bool solar;
    TDate syzygy;
  } cases[] = {{{2022, 5, 25}, true, {2022, 5, 30}}, {{2005, 9, 5}, false, {2005, 9, 18}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.solar ? "solar" : "lunar");
    const TDateTime from = moment(c.from.year, c.from.month, c.from.day);
    const moon::TSyzygyEclipse s = moon::syzygy_eclipse(from, c.solar);
    EXPECT_TRUE(s.examined);
    TDateTime t = from;
    EXPECT_EQ(moon::eclipse_at_syzygy(t, c.solar), TEclipse::none);
    EXPECT_EQ(t, s.moment);
    EXPECT_EQ(date_of(t), c.syzygy);
    real JDE, k, M, M_prime, F, omega, E;
    moon::mean_phase_elements(from,
                              c.solar ? moon::TMoonPhase::Newmoon : moon::TMoonPhase::Fullmoon, JDE,
                              k, M, M_prime, F, omega, E);
    EXPECT_GT(std::fabs(t - moon::julian_day_to_datetime(JDE)), 1 * tolerance::hour);
  }
}

// Meeus, Astronomical Algorithms, 2nd ed. (1998), examples 54.a (the partial solar
// eclipse of 1993-05-21) and 54.b (the penumbral lunar eclipse of
// 1973-06-15, penumbral magnitude 0.4625); the 1997-09-16 lunar eclipse of umbral
// magnitude 1.187 (NASA catalogue).
TEST(SyzygyEclipse, MatchesWorkedExamples) {
  const moon::TSyzygyEclipse solar = moon::syzygy_eclipse(moment(1993, 5, 15), true);
  EXPECT_TRUE(solar.examined);
  EXPECT_EQ(solar.kind, TEclipse::partial);
  EXPECT_REAL_NEAR(solar.gamma, REAL_C(1.1348), REAL_C(0.00005));
  EXPECT_REAL_NEAR(solar.u, REAL_C(0.0097), REAL_C(0.00005));

  const moon::TSyzygyEclipse lunar = moon::syzygy_eclipse(moment(1973, 6, 1), false);
  EXPECT_TRUE(lunar.examined);
  EXPECT_EQ(lunar.kind, TEclipse::halfshadow);
  EXPECT_REAL_NEAR(lunar.gamma, REAL_C(-1.3249), REAL_C(0.00005));
  EXPECT_REAL_NEAR(moon::penumbral_magnitude(lunar.gamma, lunar.u), REAL_C(0.4625),
                   REAL_C(0.00005));
  EXPECT_LT(moon::umbral_magnitude(lunar.gamma, lunar.u), 0);

  const moon::TSyzygyEclipse total = moon::syzygy_eclipse(moment(1997, 9, 1), false);
  EXPECT_EQ(total.kind, TEclipse::total);
  EXPECT_REAL_NEAR(moon::umbral_magnitude(total.gamma, total.u), REAL_C(1.187), REAL_C(0.0005));
}

TEST(SyzygyEclipse, RejectedSyzygyHasNoQuantities) {
  const moon::TSyzygyEclipse s = moon::syzygy_eclipse(moment(2022, 5, 17), false);
  EXPECT_FALSE(s.examined);
  EXPECT_EQ(s.kind, TEclipse::none);
  EXPECT_EQ(s.gamma, 0);
  EXPECT_EQ(s.u, 0);
}

TEST(EclipsePossible, LimitIsIncluded) {
  const real limit = REAL_C(0.36);
  EXPECT_TRUE(moon::eclipse_possible(limit));
  EXPECT_TRUE(moon::eclipse_possible(-limit));
  EXPECT_TRUE(moon::eclipse_possible(0));
  EXPECT_FALSE(moon::eclipse_possible(above(limit)));
  EXPECT_FALSE(moon::eclipse_possible(below(-limit)));
  EXPECT_FALSE(moon::eclipse_possible(1));
}

struct KindCase {
  real gamma, u;
  TEclipse kind;
};

TEST(SolarEclipseKind, LimitsOfGammaAndU) {
  const real central = REAL_C(0.9972), outer = REAL_C(1.5433);
  const real u_pos = REAL_C(0.001), u_neg = REAL_C(-0.001), u_far = REAL_C(-0.3);
  const KindCase cases[] = {
      // |gamma| = 0.9972 is not central.
      {below(central), u_neg, TEclipse::total},
      {central, u_neg, TEclipse::noncentral},
      {-central, u_neg, TEclipse::noncentral},
      {central, u_pos, TEclipse::noncentral},
      {central, 0, TEclipse::partial},
      // u = 0 is not total: the annular-total test decides.
      {0, below(REAL_C(0.0)), TEclipse::total},
      {0, 0, TEclipse::circulartotal},
      {REAL_C(0.5), 0, TEclipse::circulartotal},
      // u = 0.0047 goes to the annular-total test too, which it cannot pass.
      {0, REAL_C(0.0046), TEclipse::circulartotal},
      {0, REAL_C(0.00464), TEclipse::circular},
      {0, REAL_C(0.0047), TEclipse::circular},
      {0, above(REAL_C(0.0047)), TEclipse::circular},
      {REAL_C(-0.9), REAL_C(0.0019), TEclipse::circulartotal},
      {REAL_C(-0.9), REAL_C(0.0021), TEclipse::circular},
      // |gamma| = 1.5433 + u is still an eclipse.
      {outer + u_pos, u_pos, TEclipse::partial},
      {-(outer + u_pos), u_pos, TEclipse::partial},
      {above(outer + u_pos), u_pos, TEclipse::none},
      {outer + u_far, u_far, TEclipse::noncentral},
      {above(outer + u_far), u_far, TEclipse::none},
      // Between the two limits: noncentral below 0.9972 + |u|.
      {below(central + REAL_C(0.002)), REAL_C(-0.002), TEclipse::noncentral},
      {central + REAL_C(0.002), REAL_C(-0.002), TEclipse::partial},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "gamma " << tolerance::text(c.gamma) << " u " << tolerance::text(c.u));
    EXPECT_EQ(moon::solar_eclipse_kind(c.gamma, c.u), c.kind);
  }
}

TEST(LunarEclipseKind, MagnitudeOfZeroIsNoEclipseOfThatKind) {
  const real umbra = REAL_C(1.0128), penumbra = REAL_C(1.5573);
  for (const real u : {REAL_C(0.0), REAL_C(0.0131), REAL_C(-0.0109)}) {
    SCOPED_TRACE(testing::Message() << "u " << tolerance::text(u));
    const real umbral_edge = umbra - u, penumbral_edge = penumbra + u;
    EXPECT_EQ(moon::umbral_magnitude(umbral_edge, u), 0);
    EXPECT_EQ(moon::penumbral_magnitude(-penumbral_edge, u), 0);
    const KindCase cases[] = {
        {0, u, TEclipse::total},
        {below(umbral_edge), u, TEclipse::total},
        {umbral_edge, u, TEclipse::halfshadow},
        {-umbral_edge, u, TEclipse::halfshadow},
        {below(penumbral_edge), u, TEclipse::halfshadow},
        {penumbral_edge, u, TEclipse::none},
        {-penumbral_edge, u, TEclipse::none},
        {2, u, TEclipse::none},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "gamma " << tolerance::text(c.gamma));
      EXPECT_EQ(moon::lunar_eclipse_kind(c.gamma, c.u), c.kind);
    }
  }
}

TEST(LunarMagnitudes, FractionsOfTheMoonsDiameter) {
  // gamma 0 and u 0: (1.0128 - 0) / 0.545 and 1.5573 / 0.545.
  EXPECT_EQ(moon::umbral_magnitude(0, 0), REAL_C(1.0128) / REAL_C(0.545));
  EXPECT_EQ(moon::penumbral_magnitude(0, 0), REAL_C(1.5573) / REAL_C(0.545));
  EXPECT_EQ(moon::umbral_magnitude(REAL_C(-0.5), REAL_C(0.01)),
            ((REAL_C(1.0128) - REAL_C(0.01)) - REAL_C(0.5)) / REAL_C(0.545));
}

}  // namespace
