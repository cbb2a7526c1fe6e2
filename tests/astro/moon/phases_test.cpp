/*
 * Checks the times of the moon's eight phases. mean_phase_elements turns a moment and a phase into
 * the lunation number k and the mean elements. principal_phase_time gives new moon, the quarters
 * and full moon from these, and intermediate_phase_time finds the four phases in between from the
 * lunar age. phase_time returns the same result as one of the two, or 0 for an ordinal outside the
 * eight.
 */
#include "astro/moon/phases.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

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
using tolerance::second;

// Keeps only the lunation number k that mean_phase_elements writes for the moment and phase, and
// discards the other outputs.
real lunation_number(TDateTime t, TMoonPhase phase) {
  real JDE, k, M, M_prime, F, omega, E;
  moon::mean_phase_elements(t, phase, JDE, k, M, M_prime, F, omega, E);
  return k;
}

TEST(MeanPhaseElements, NewMoonOfLunationZero) {
  real JDE, k, M, M_prime, F, omega, E;
  moon::mean_phase_elements(moment(2000, 1, 1, 0, 0, 0), TMoonPhase::Newmoon, JDE, k, M, M_prime, F,
                            omega, E);
  // For the new moon of lunation 0 the elements are compared for exact equality with the
  // constants, not within a tolerance.
  EXPECT_EQ(k, 0);
  EXPECT_EQ(JDE, REAL_C(2451550.09765));
  EXPECT_EQ(M, REAL_C(2.5534));
  EXPECT_EQ(M_prime, REAL_C(201.5643));
  EXPECT_EQ(F, REAL_C(160.7108));
  EXPECT_EQ(omega, REAL_C(124.7746));
  EXPECT_EQ(E, 1);
  // Each phase adds its ordinal in eighths to k: full moon, ordinal 4, gives 0.5, and the waning
  // crescent, ordinal 7, gives 0.875.
  EXPECT_EQ(lunation_number(moment(2000, 1, 1, 0, 0, 0), TMoonPhase::Fullmoon), REAL_C(0.5));
  EXPECT_EQ(lunation_number(moment(2000, 1, 1, 0, 0, 0), TMoonPhase::WaningCrescent),
            REAL_C(0.875));
}

TEST(MeanPhaseElements, LunationChangesHalfALunationFrom2000) {
  // Mean lunations of 36525 / 1236.85 days counted from 2000-01-01 00:00, rounded.
  EXPECT_EQ(lunation_number(moment(1999, 12, 17, 5, 37, 0), TMoonPhase::Newmoon), -1);
  // One minute decides the rounding: at 05:37 the new-moon count rounds to -1, and at 05:38 it
  // rounds to 0.
  EXPECT_EQ(lunation_number(moment(1999, 12, 17, 5, 38, 0), TMoonPhase::Newmoon), 0);
  EXPECT_EQ(lunation_number(moment(2000, 1, 15, 18, 22, 0), TMoonPhase::Newmoon), 0);
  EXPECT_EQ(lunation_number(moment(2000, 1, 15, 18, 23, 0), TMoonPhase::Newmoon), 1);
  // The last quarter at the same moment keeps the whole lunation 1 and adds 0.75.
  EXPECT_EQ(lunation_number(moment(2000, 1, 15, 18, 23, 0), TMoonPhase::LastQuarter), REAL_C(1.75));
}

struct PhaseCase {
  TMoonPhase phase;
  TDateTime expected;
};

TEST(PrincipalPhaseTime, PhasesOfTheLunationChosen) {
  // Dynamical-time moments, to the nearest second.
  const struct {
    TDateTime from;
    PhaseCase phases[4];
  } cases[] = {
      {moment(2000, 1, 1, 0, 0, 0),
       {{TMoonPhase::Newmoon, moment(2000, 1, 6, 18, 14, 45)},
        {TMoonPhase::FirstQuarter, moment(2000, 1, 14, 13, 35, 9)},
        {TMoonPhase::Fullmoon, moment(2000, 1, 21, 4, 41, 27)},
        {TMoonPhase::LastQuarter, moment(2000, 1, 28, 7, 57, 50)}}},
      {moment(2000, 1, 16, 0, 0, 0),
       {{TMoonPhase::Newmoon, moment(2000, 2, 5, 13, 4, 22)},
        {TMoonPhase::FirstQuarter, moment(2000, 2, 12, 23, 22, 30)},
        {TMoonPhase::Fullmoon, moment(2000, 2, 19, 16, 27, 44)},
        {TMoonPhase::LastQuarter, moment(2000, 2, 27, 3, 54, 40)}}},
  };
  for (const auto& c : cases) {
    for (const PhaseCase& p : c.phases) {
      SCOPED_TRACE(testing::Message() << c.from << " phase " << static_cast<int>(p.phase));
      // The expected moments are rounded to the second, so they are checked within half a second.
      EXPECT_NEAR(moon::principal_phase_time(c.from, p.phase), p.expected, 0.5 * second);
      // For the four principal phases, phase_time returns exactly what principal_phase_time
      // returns.
      EXPECT_EQ(moon::phase_time(c.from, p.phase), moon::principal_phase_time(c.from, p.phase));
    }
  }
}

TEST(PrincipalPhaseTime, PublishedNewMoonOf1977) {
  // Meeus, Astronomical Algorithms, 2nd ed., example 49.a: k = -283, JDE 2443192.65118.
  EXPECT_NEAR(moon::principal_phase_time(moment(1977, 2, 1, 0, 0, 0), TMoonPhase::Newmoon),
              moon::julian_day_to_datetime(REAL_C(2443192.65118)),
              0.00001);  // two sums rounded to 0.00001
}

TEST(PrincipalPhaseTime, EccentricityIsTakenAtTheMoment) {
  // The same lunation from two moments: E differs, and so do the last digits.
  for (const TMoonPhase phase : {TMoonPhase::Newmoon, TMoonPhase::FirstQuarter,
                                 TMoonPhase::Fullmoon, TMoonPhase::LastQuarter}) {
    SCOPED_TRACE(static_cast<int>(phase));
    const TDateTime a = moon::principal_phase_time(moment(2000, 1, 1, 0, 0, 0), phase);
    const TDateTime b = moon::principal_phase_time(moment(2000, 1, 15, 0, 0, 0), phase);
    // Both moments give the same k but a different E, so the results differ, though by less than a
    // hundredth of a second.
    EXPECT_NE(a, b);
    EXPECT_NEAR(a, b, 0.01 * second);
  }
}

TEST(PrincipalPhaseTime, OnlyPrincipalPhases) {
  const auto invalid = ThrowsMessage<E_OutOfAlgorithmRange>(StrEq("Invalid TMoonPhase"));
  // Odd ordinals are intermediate phases, while 8 and 255 lie outside the enum; each of them must
  // throw with this message.
  for (const int ordinal : {1, 3, 5, 7, 8, 255})
    EXPECT_THAT([&] { (void)moon::principal_phase_time(0, static_cast<TMoonPhase>(ordinal)); },
                invalid)
        << ordinal;
}

TEST(PhaseTime, ZeroOutsideTheEightPhases) {
  // For these ordinals phase_time returns 0 instead of throwing.
  for (const int ordinal : {8, 9, 255})
    EXPECT_EQ(moon::phase_time(moment(2000, 1, 1, 0, 0, 0), static_cast<TMoonPhase>(ordinal)), 0)
        << ordinal;
}

// The target is the ordinal times an eighth of lunation_days: for the waxing crescent, ordinal 1,
// that is about 3.69 days.
real target_age(TMoonPhase phase) { return (static_cast<int>(phase) * moon::lunation_days) / 8; }

TEST(IntermediatePhaseTime, AgeReachesTheTarget) {
  for (TDateTime from = moment(2000, 1, 1, 0, 0, 0); from < moment(2000, 3, 1, 0, 0, 0);
       from += 3.7) {
    for (const TMoonPhase phase : {TMoonPhase::WaxingCrescrent, TMoonPhase::WaxingGibbous,
                                   TMoonPhase::WaningGibbous, TMoonPhase::WaningCrescent}) {
      SCOPED_TRACE(testing::Message() << from << " phase " << static_cast<int>(phase));
      const TDateTime r = moon::phase_time(from, phase);
      EXPECT_EQ(r, moon::intermediate_phase_time(from, phase));
      EXPECT_REAL_NEAR(moon::lunar_age_days(r), target_age(phase), REAL_C(1e-7));
      // The result stays within one lunation of the start, before or after it.
      EXPECT_LT(std::fabs(r - from), 29.6);
    }
  }
}

// A moment near `near` at which the moon is age_days old.
TDateTime moment_of_age(TDateTime near, real age_days) {
  TDateTime x = near;
  // Each step moves x back by the error in age, wrapped into half a lunation so that it takes the
  // short way round; all 30 steps are always taken.
  for (int i = 0; i < 30; ++i) {
    real d = moon::lunar_age_days(x) - age_days;
    if (d > moon::lunation_days / 2) d = d - moon::lunation_days;
    if (d < -moon::lunation_days / 2) d = d + moon::lunation_days;
    x = static_cast<TDateTime>(x - d);
  }
  return x;
}

TEST(IntermediatePhaseTime, FirstStepWrapsOnOneSideOnly) {
  const TDateTime new_moon = moment(2000, 1, 6, 18, 14, 45);
  const struct {
    real age_at_start;
    TMoonPhase phase;
    double earliest, latest;  // days from the start to the result
  } cases[] = {
      // 14.3 days back to the occurrence before.
      {18, TMoonPhase::WaxingCrescrent, -16, -12.5},
      // Beyond half a lunation above the target: 13.2 days on to the next one.
      {20, TMoonPhase::WaxingCrescrent, 11.5, 15},
      // 24.8 days below the target, not wrapped: the occurrence 25 days on, not the one
      // 4.7 days before.
      {1, TMoonPhase::WaningCrescent, 23, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "age " << c.age_at_start);
    const TDateTime start =
        moment_of_age(new_moon + static_cast<double>(c.age_at_start), c.age_at_start);
    EXPECT_REAL_NEAR(moon::lunar_age_days(start), c.age_at_start, REAL_C(1e-6));
    const TDateTime r = moon::intermediate_phase_time(start, c.phase);
    // The window shows which occurrence was chosen: at age 18 the target of about 3.69 days lies
    // 14.3 days below, less than half a lunation, so the search goes back.
    EXPECT_GE(r - start, c.earliest);
    EXPECT_LE(r - start, c.latest);
    EXPECT_REAL_NEAR(moon::lunar_age_days(r), target_age(c.phase), REAL_C(1e-7));
  }
}

}  // namespace
