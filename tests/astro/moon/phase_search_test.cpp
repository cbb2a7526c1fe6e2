#include "astro/moon/phase_search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>

#include "astro/errors.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/moon_quantities.hpp"
#include "support/moments.h"
#include "support/tolerance.h"

namespace {
using astro::real;
using moon::TMoonPhase;
using testing::StrEq;
using testing::ThrowsMessage;
using tolerance::minute;
using tolerance::second;

// A full moon f that the probe 28 days before it finds exactly, as the searches'
// probes do: phase_time(f - 28) == f.
TDateTime full_moon_found_from_28_days_before(TDateTime near) {
  TDateTime f = moon::phase_time(near, TMoonPhase::Fullmoon);
  for (int i = 0; i < 20 && moon::phase_time(f - 28, TMoonPhase::Fullmoon) != f; ++i)
    f = moon::phase_time(f - 28, TMoonPhase::Fullmoon);
  return f;
}

TEST(PhaseSearch, OccurrenceAtTheMomentEndsBothSearches) {
  const TDateTime f = full_moon_found_from_28_days_before(moment(2024, 3, 1, 0, 0, 0));
  ASSERT_EQ(moon::phase_time(f - 28, TMoonPhase::Fullmoon), f);
  EXPECT_EQ(moon::phase_on_or_after(f, TMoonPhase::Fullmoon), f);
  EXPECT_EQ(moon::phase_on_or_before(f, TMoonPhase::Fullmoon), f);
}

TEST(PhaseSearch, OneSecondAfterAFullMoon) {
  const TDateTime f = full_moon_found_from_28_days_before(moment(2024, 3, 1, 0, 0, 0));
  const TDateTime after = moon::phase_on_or_after(f + second, TMoonPhase::Fullmoon);
  EXPECT_GT(after - f, 29.2);
  EXPECT_LT(after - f, 29.9);
  // The same full moon, as found from another probe: equal to a few milliseconds.
  EXPECT_NEAR(moon::phase_on_or_before(f + second, TMoonPhase::Fullmoon), f, 0.01 * second);
}

// One test per phase, so that the eight run beside each other: under emulation of the
// extended type the whole year of searches takes over a minute.
class PhaseSearchOfEachPhase : public testing::TestWithParam<int> {};

TEST_P(PhaseSearchOfEachPhase, BracketsTheMoment) {
  const auto phase = static_cast<TMoonPhase>(GetParam());
  for (TDateTime t = moment(2000, 1, 1, 0, 0, 0); t < moment(2001, 1, 1, 0, 0, 0); t += 17.3) {
    SCOPED_TRACE(testing::Message() << t);
    const TDateTime before = moon::phase_on_or_before(t, phase);
    const TDateTime after = moon::phase_on_or_after(t, phase);
    EXPECT_LE(before, t);
    EXPECT_GE(after, t);
    // Consecutive occurrences: no lunation is skipped.
    EXPECT_GT(after - before, 29.2);
    EXPECT_LT(after - before, 29.9);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, PhaseSearchOfEachPhase, testing::Range(0, 8));

TEST(PhaseSearch, NoPhaseOutsideTheEight) {
  const auto impossible = ThrowsMessage<E_OutOfAlgorithmRange>(StrEq("No TDateTime possible"));
  for (const int ordinal : {8, 255}) {
    const auto phase = static_cast<TMoonPhase>(ordinal);
    EXPECT_THAT([&] { (void)moon::phase_on_or_after(moment(2000, 1, 1, 0, 0, 0), phase); },
                impossible);
    EXPECT_THAT([&] { (void)moon::phase_on_or_before(moment(2000, 1, 1, 0, 0, 0), phase); },
                impossible);
  }
}

TEST(PhaseAtMoment, NominalPhaseAtEachOccurrence) {
  for (int ordinal = 0; ordinal < 8; ++ordinal) {
    SCOPED_TRACE(ordinal);
    const auto phase = static_cast<TMoonPhase>(ordinal);
    const TDateTime occurrence = moon::phase_on_or_after(moment(2000, 1, 1, 0, 0, 0), phase);
    EXPECT_EQ(moon::phase_at_moment(occurrence), phase);
  }
  // In the last sixteenth of a lunation the moon is new again: an hour before new moon.
  const TDateTime new_moon =
      moon::phase_on_or_after(moment(2000, 1, 1, 0, 0, 0), TMoonPhase::Newmoon);
  ASSERT_GT(moon::lunar_age_days(new_moon - 1.0 / 24), moon::lunation_days * 15 / 16);
  EXPECT_EQ(moon::phase_at_moment(new_moon - 1.0 / 24), TMoonPhase::Newmoon);
}

// Second full moons of a calendar month, 2015 to 2031 (dynamical time).
const TDateTime blue_moons[] = {
    moment(2015, 7, 31, 10, 44, 2),   moment(2018, 1, 31, 13, 27, 48),
    moment(2018, 3, 31, 12, 38, 1),   moment(2020, 10, 31, 14, 50, 25),
    moment(2023, 8, 31, 1, 36, 40),   moment(2026, 5, 31, 8, 46, 25),
    moment(2028, 12, 31, 16, 49, 38), moment(2031, 9, 30, 18, 59, 4),
};

TEST(BlueMoon, WalkFindsEachSecondFullMoonInTurn) {
  EXPECT_NEAR(moon::blue_moon_on_or_after(moment(2015, 1, 1, 0, 0, 0)), blue_moons[0], second);
  for (std::size_t i = 0; i + 1 < std::size(blue_moons); ++i) {
    SCOPED_TRACE(i);
    const TDateTime blue = moon::blue_moon_on_or_after(blue_moons[i] - minute);
    // A minute before returns that blue moon; a minute after, the next one.
    EXPECT_NEAR(blue, blue_moons[i], second);
    EXPECT_NEAR(moon::blue_moon_on_or_after(blue + minute), blue_moons[i + 1], second);
  }
}

TEST(BlueMoon, OffsetShiftsTheClockOfTheMonths) {
  // On a clock 10 hours ahead the full moon of 2020-10-31 14:50 falls on 1 November,
  // so that the one of 30 November is the second full moon of its month.
  const TDateTime from = moment(2020, 10, 1, 0, 0, 0);
  EXPECT_NEAR(moon::blue_moon_on_or_after_with_offset(from, 0), blue_moons[3], second);
  const TDateTime november_30 =
      moon::phase_on_or_after(moment(2020, 11, 15, 0, 0, 0), TMoonPhase::Fullmoon);
  EXPECT_NEAR(moon::blue_moon_on_or_after_with_offset(from, REAL_C(-10.0) / 24), november_30,
              0.01 * second);
}

TEST(BlueMoon, BeforeJulianDayZeroFails) {
  EXPECT_THAT(
      [] {
        (void)moon::blue_moon_on_or_after(-static_cast<TDateTime>(moon::julian_day_offset) - 100);
      },
      ThrowsMessage<EConvertError>(StrEq("Negative julian dates not supported")));
}

TEST(LunationCount, NewMoonOf1923OpensLunationOne) {
  const TDateTime new_moon = moon::phase_on_or_after(moon::reference_1923, TMoonPhase::Newmoon);
  EXPECT_NEAR(new_moon, moment(1923, 1, 17, 2, 41, 15), second);
  EXPECT_EQ(moon::lunation_count(new_moon + minute), 1);
  EXPECT_EQ(moon::lunation_count(new_moon - minute), 0);
  EXPECT_EQ(moon::lunation_count(moment(2000, 1, 7, 0, 0, 0)), 953);
  EXPECT_EQ(moon::lunation_count(moment(2018, 1, 20, 0, 0, 0)), 1176);
}

TEST(LunationHasBlueMoon, LunationsOf2018) {
  const std::int32_t january = moon::lunation_count(moment(2018, 1, 20, 0, 0, 0));
  // Lunations opening 2017-12-18, 2018-01-17, 2018-02-15, 2018-03-17, 2018-04-16.
  EXPECT_FALSE(moon::lunation_has_blue_moon(january - 1));
  EXPECT_TRUE(moon::lunation_has_blue_moon(january));
  EXPECT_FALSE(moon::lunation_has_blue_moon(january + 1));
  EXPECT_TRUE(moon::lunation_has_blue_moon(january + 2));
  EXPECT_FALSE(moon::lunation_has_blue_moon(january + 3));
}

}  // namespace
