#include "astro/moon/apsides.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "astro/moon/julian_day.hpp"
#include "support/moments.h"
#include "support/tolerance.h"

namespace {
using astro::real;
using tolerance::minute;
using tolerance::second;

TEST(PerigeeApogeeTime, PublishedApogeeOf1988) {
  // Meeus, Astronomical Algorithms, 2nd ed., example 50.a: k = -148.5, JDE 2447442.3543.
  const TDateTime expected = moon::julian_day_to_datetime(REAL_C(2447442.3543));
  EXPECT_NEAR(moon::perigee_apogee_time(moment(1988, 10, 1, 0, 0, 0), true), expected,
              0.00005);  // half the example's last digit
}

TEST(PerigeeApogeeTime, PerigeeOf2016November) {
  // The perigee of 2016-11-14 about 11:22 UT, 11:23 in dynamical time: the 60-term
  // series lands within a minute of it, and a wrong term of 0.001 day or more would
  // show.
  EXPECT_NEAR(moon::perigee_on_or_after(moment(2016, 11, 1, 0, 0, 0)),
              moment(2016, 11, 14, 11, 23, 0), 2 * minute);
}

// The moment at which the estimate of the cycle number from the date is y.
TDateTime moment_of_cycle_estimate(double y) {
  return moon::reference_1999 + (y / 13.2555 + 0.97) * 365.25;
}

TEST(PerigeeApogeeTime, SameCycleWhereverTheMomentLies) {
  for (const bool apogee : {false, true}) {
    SCOPED_TRACE(apogee ? "apogee" : "perigee");
    const TDateTime event = moon::perigee_apogee_time(moment_of_cycle_estimate(300), apogee);
    for (const double y : {299.51, 299.8, 300.2, 300.49})
      EXPECT_EQ(moon::perigee_apogee_time(moment_of_cycle_estimate(y), apogee), event) << y;
    const TDateTime next = moon::perigee_apogee_time(moment_of_cycle_estimate(300.51), apogee);
    EXPECT_GT(next - event, 24.6);
    EXPECT_LT(next - event, 28.6);
  }
}

struct SearchCase {
  bool apogee;
  double shortest, longest;  // days between consecutive events
};

TEST(PerigeeApogeeSearch, EventAtTheMomentThenTheNext) {
  for (const SearchCase c : {SearchCase{false, 24.6, 28.6}, SearchCase{true, 27.0, 27.9}}) {
    SCOPED_TRACE(c.apogee ? "apogee" : "perigee");
    const auto search = c.apogee ? moon::apogee_on_or_after : moon::perigee_on_or_after;
    for (TDateTime from = moment(2020, 1, 1, 0, 0, 0); from < moment(2030, 1, 1, 0, 0, 0);
         from += 97) {
      SCOPED_TRACE(from);
      const TDateTime event = search(from);
      EXPECT_GE(event, from);
      EXPECT_EQ(search(event), event);
      const TDateTime next = search(event + second);
      EXPECT_GE(next - event, c.shortest);
      EXPECT_LE(next - event, c.longest);
      // Half a cycle on, the search still returns that next event, not the one after.
      EXPECT_EQ(search(event + 13.5), next);
    }
  }
}

}  // namespace
