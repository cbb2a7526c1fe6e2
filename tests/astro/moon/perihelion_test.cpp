/*
 * Checks perihelion_aphelion_time, which gives the passage of the cycle chosen from a moment, and
 * the two on-or-after searches built on it. Those searches return the first passage not earlier
 * than the moment and probe further cycles when the first one lies before it. The cases cover
 * cycle zero, passages in 2024 and 2025, a passage exactly at the moment, years across the range
 * and moments that are not finite.
 */
#include "astro/moon/perihelion.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astro/moon/julian_day.hpp"
#include "platform/errors.hpp"
#include "support/moments.h"
#include "support/tolerance.h"

namespace {
using tolerance::second;

TEST(PerihelionAphelionTime, CycleZeroIsTheMeanPerihelionOf2000) {
  // k = 0: JDE 2451547.507, taken as a Julian day.
  EXPECT_NEAR(moon::perihelion_aphelion_time(moment(2000, 1, 1, 0, 0, 0), false),
              moment(2000, 1, 4, 0, 10, 4.8), 0.001 * second);
}

// One search case: the start moment, whether the aphelion is sought, and the passage expected.
struct PassageCase {
  TDateTime from;
  bool aphelion;
  TDateTime passage;
};

TEST(PerihelionAphelionSearch, FirstPassageAtOrAfter) {
  const PassageCase cases[] = {
      {moment(2024, 1, 1, 0, 0, 0), false, moment(2024, 1, 4, 5, 43, 6)},  // k = 24
      {moment(2024, 1, 1, 0, 0, 0), true, moment(2024, 7, 4, 20, 50, 3)},  // k = 23.5
      // The passage of 2024 lies before the moment: a third probe finds 2025's.
      {moment(2024, 1, 5, 0, 0, 0), false, moment(2025, 1, 3, 11, 56, 59)},
      {moment(2000, 1, 1, 0, 0, 0), false, moment(2000, 1, 4, 0, 10, 4.8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << (c.aphelion ? " aphelion" : " perihelion"));
    const TDateTime r =
        c.aphelion ? moon::aphelion_on_or_after(c.from) : moon::perihelion_on_or_after(c.from);
    EXPECT_NEAR(r, c.passage, 0.5 * second);
  }
}

TEST(PerihelionAphelionSearch, PassageAtTheMomentIsItsOwn) {
  for (const bool aphelion : {false, true}) {
    SCOPED_TRACE(aphelion);
    const auto search = aphelion ? moon::aphelion_on_or_after : moon::perihelion_on_or_after;
    const TDateTime passage = moon::perihelion_aphelion_time(moment(2024, 3, 1, 0, 0, 0), aphelion);
    // A passage exactly at the moment counts as on or after it and comes back unchanged, bit for
    // bit.
    EXPECT_EQ(search(passage), passage);
    const TDateTime next = search(passage + second);
    // One second later that passage no longer qualifies, and the next one of the same kind lies
    // between 365 and 366 days on.
    EXPECT_GT(next - passage, 365.0);
    EXPECT_LT(next - passage, 366.0);
  }
}

TEST(PerihelionAphelionSearch, EveryYearOfTheRangeGivesTheNextPassage) {
  // Every seventh year from 1 to 9998, each starting on 1 June, covers dates on both sides of the
  // calendar switch.
  for (std::uint16_t year = 1; year <= 9999; year += 7) {
    SCOPED_TRACE(year);
    const TDateTime t = moon::encode_date_with_calendar_switch(year, 6, 1);
    const TDateTime r = moon::perihelion_on_or_after(t);
    EXPECT_GE(r, t);
    // The result is never before the start and always less than 366 days after it.
    EXPECT_LT(r - t, 366.0);
  }
}

TEST(PerihelionAphelionSearch, MomentNotFiniteIsAnInvalidOperation) {
  for (const TDateTime t :
       {std::numeric_limits<TDateTime>::quiet_NaN(), std::numeric_limits<TDateTime>::infinity()}) {
    // Each search must throw EInvalidOp for both NaN and infinity instead of returning a moment.
    EXPECT_THROW((void)moon::perihelion_on_or_after(t), EInvalidOp) << t;
    EXPECT_THROW((void)moon::aphelion_on_or_after(t), EInvalidOp) << t;
  }
}

}  // namespace
