/*
 * Tests the VSOP87 series of Earth and Jupiter: heliocentric L, B and R against published digits,
 * the time argument, the table layout and row counts, where each summation stops, the agreement of
 * direct and accessor sums, and the failures on dates that are not finite or too far out. Each
 * test sets a date with set_date, then asks for a series sum or a coordinate function. Two
 * subclasses override latitude_term to watch the summation from inside: one counts the calls per
 * power, the other throws to see what planet_heliocentric_coordinates has written and released by
 * then.
 */
#include "astro/vsop.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "astro/vsop/series_tables.hpp"
#include "platform/calendar.hpp"
#include "platform/errors.hpp"
#include "support/tolerance.h"

namespace {
using astro::real;
using testing::StrEq;
using testing::ThrowsMessage;
using vsop::TVSOPEntry;

// Noon of 1 January 2000: encode_date gives the day and 0.5 is half a day, the moment where
// millennia_since_j2000 is 0.
const TDateTime j2000 = platform::encode_date(2000, 1, 1) + 0.5;

// The coordinate function is a field, so Earth and Jupiter share one loop.
struct PositionCase {
  const char* what;
  TDateTime date;
  void (*coordinates)(TDateTime, real&, real&, real&);
  real L, B, R;              // degrees, degrees, au
  real L_tol, B_tol, R_tol;  // half a unit in the last digit given
};

TEST(HeliocentricCoordinates, PublishedDigits) {
  const PositionCase cases[] = {
      {"Earth J2000", j2000, vsop::earth_heliocentric_coordinates, REAL_C(100.3778186),
       REAL_C(-0.0002398699), REAL_C(0.9833276819), REAL_C(0.5e-7), REAL_C(0.5e-10),
       REAL_C(0.5e-10)},
      {"Earth 2024-01-01", platform::encode_date(2024, 1, 1), vsop::earth_heliocentric_coordinates,
       REAL_C(100.0454676), REAL_C(-0.0001741547), REAL_C(0.9833183385), REAL_C(0.5e-7),
       REAL_C(0.5e-10), REAL_C(0.5e-10)},
      {"Jupiter J2000", j2000, vsop::jupiter_heliocentric_coordinates, REAL_C(36.2946404),
       REAL_C(-1.1745671), REAL_C(4.9653813), REAL_C(0.5e-7), REAL_C(0.5e-7), REAL_C(0.5e-7)},
  };
  // A pass means the computed value rounds to the published text, e.g. L = 100.3778186 within
  // 0.5e-7 degrees.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    real L, B, R;
    c.coordinates(c.date, L, B, R);
    EXPECT_REAL_NEAR(L, c.L, c.L_tol);
    EXPECT_REAL_NEAR(B, c.B, c.B_tol);
    EXPECT_REAL_NEAR(R, c.R, c.R_tol);
  }
}

TEST(HeliocentricCoordinates, LongitudeIsReducedLatitudeIsNot) {
  vsop::TVSOPEarth earth;
  earth.set_date(platform::encode_date(2024, 1, 1));
  // 152.5 rad is about 24 turns: longitude_series returns the raw sum, and only the coordinate
  // function reduces it to [0, 360) degrees.
  EXPECT_REAL_NEAR(earth.longitude_series(), REAL_C(152.5), REAL_C(0.5));  // radians, unreduced
  real L, B, R;
  vsop::earth_heliocentric_coordinates(platform::encode_date(2024, 1, 1), L, B, R);
  EXPECT_GE(L, 0);
  EXPECT_LT(L, 360);
  vsop::jupiter_heliocentric_coordinates(j2000, L, B, R);
  // Jupiter's B at J2000 is about -1.17 degrees, so a negative result shows B is not brought into
  // a positive range as L is.
  EXPECT_LT(B, 0);
}

TEST(TVSOP, TimeArgumentInJulianMillennia) {
  vsop::TVSOPEarth earth;
  // A default-constructed instance has date 0.
  EXPECT_EQ(earth.date, 0);
  earth.set_date(j2000);
  EXPECT_EQ(earth.millennia_since_j2000(), 0);
  // At J2000 each coordinate is S_0 * 1e-8 before the correction.
  real S0 = 0;
  // Sums Earth's 526 R0 rows in table order, with the same expression, so that EXPECT_EQ can ask
  // for the same bits.
  for (std::int32_t nr = 0; nr < 526; ++nr) {
    const TVSOPEntry e = earth.radius_term(nr, 0);
    S0 = S0 + e.A * std::cos(e.B + e.C * 0);
  }
  EXPECT_EQ(earth.radius_series(), S0 * REAL_C(1e-8));
  earth.set_date(platform::encode_date(2000, 1, 1));
  // Midnight is half a day before J2000, and a Julian millennium is 365250 days, so tau = -0.5 /
  // 365250.
  EXPECT_EQ(earth.millennia_since_j2000(), REAL_C(-0.5) / 365250);
}

TEST(TVSOP, TablesHaveThePublishedRowCounts) {
  using Counts = std::array<std::size_t, 6>;
  struct Case {
    const char* what;
    // A reference to the six spans of one coordinate, indexed by the power of tau, 0 to 5.
    const std::span<const TVSOPEntry> (&series)[6];
    Counts counts;
  };
  const Case cases[] = {
      {"Earth L", vsop::earth_series.longitude, {559, 341, 142, 22, 11, 5}},
      {"Earth B", vsop::earth_series.latitude, {184, 99, 49, 11, 5, 0}},
      {"Earth R", vsop::earth_series.radius, {526, 292, 139, 27, 10, 3}},
      {"Jupiter L", vsop::jupiter_series.longitude, {760, 369, 191, 109, 45, 10}},
      {"Jupiter B", vsop::jupiter_series.latitude, {249, 141, 81, 42, 12, 5}},
      {"Jupiter R", vsop::jupiter_series.radius, {745, 381, 190, 98, 46, 9}},
  };
  std::size_t rows = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int p = 0; p < 6; ++p) {
      EXPECT_EQ(c.series[p].size(), c.counts[static_cast<std::size_t>(p)]);
      // A zero amplitude ends a series (see EachSeriesEndsAtItsFirstZeroTerm), so a row with A = 0
      // would cut its sum short.
      for (const TVSOPEntry& e : c.series[p]) EXPECT_NE(e.A, 0);
      rows += c.series[p].size();
    }
  }
  // Earth: 1080 L + 348 B + 997 R = 2425 rows; Jupiter: 1484 + 530 + 1469 = 3483.
  EXPECT_EQ(rows, 2425u + 3483u);
}

// The accessors take (row, power), and A is kept in the table's own scale, 1e8 times the
// coordinate, as the 1e-8 factor of the sum implies.
TEST(TVSOP, FirstRowsInLayoutAndScale) {
  const vsop::TVSOPEarth earth;
  const vsop::TVSOPJupiter jupiter;
  struct Case {
    TVSOPEntry entry, expected;
  };
  const Case cases[] = {
      {earth.longitude_term(0, 0), {REAL_C(175347045.673), 0, 0}},
      {earth.longitude_term(1, 0),
       {REAL_C(3341656.456), REAL_C(4.66925680417), REAL_C(6283.0758499914)}},
      {earth.longitude_term(2, 0),
       {REAL_C(34894.275), REAL_C(4.62610241759), REAL_C(12566.1516999828)}},
      {earth.longitude_term(3, 0), {REAL_C(3417.571), REAL_C(2.82886579606), REAL_C(3.523118349)}},
      {earth.longitude_term(4, 0),
       {REAL_C(3497.056), REAL_C(2.74411800971), REAL_C(5753.3848848968)}},
      {earth.longitude_term(0, 1), {REAL_C(628331966747.491), 0, 0}},
      {earth.latitude_term(0, 0),
       {REAL_C(279.62), REAL_C(3.19870156017), REAL_C(84334.66158130829)}},
      {earth.radius_term(0, 0), {REAL_C(100013988.799), 0, 0}},
      {jupiter.longitude_term(0, 0), {REAL_C(59954691.495), 0, 0}},
      {jupiter.radius_term(0, 0), {REAL_C(520887429.471), 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(tolerance::text(c.expected.A));
    // Exact comparison: the table and REAL_C must round the same decimal text to the same value.
    EXPECT_EQ(c.entry.A, c.expected.A);
    EXPECT_EQ(c.entry.B, c.expected.B);
    EXPECT_EQ(c.entry.C, c.expected.C);
  }
}

TEST(TVSOP, AccessorsGiveTheZeroEntryOutsideTheTables) {
  const vsop::TVSOPEarth earth;
  // Row -1, power -1, power 6 past the last, row 559 one past Earth's L0, and power 5 of Earth's
  // B, which has no rows.
  const std::array<std::int32_t, 2> outside[] = {{-1, 0}, {0, -1}, {0, 6}, {559, 0}, {0, 5}};
  for (const auto& [nr, index] : outside) {
    SCOPED_TRACE(testing::Message() << nr << ", " << index);
    const TVSOPEntry e =
        nr == 559 ? earth.longitude_term(nr, index) : earth.latitude_term(nr, index);
    EXPECT_EQ(e.A, 0);
    EXPECT_EQ(e.B, 0);
    EXPECT_EQ(e.C, 0);
  }
}

// Counts the accessor calls of each power, to see where each series stops.
class TCountingEarth : public vsop::TVSOPEarth {
 public:
  TVSOPEntry latitude_term(std::int32_t nr, std::int32_t index) const override {
    // The power is the index into calls, so only powers 0 to 5 can be counted.
    ++calls[static_cast<std::size_t>(index)];
    return vsop::TVSOPEarth::latitude_term(nr, index);
  }
  // Mutable because the override is const.
  mutable std::array<int, 6> calls{};
};

TEST(TVSOP, EachSeriesEndsAtItsFirstZeroTerm) {
  TCountingEarth earth;
  earth.set_date(j2000 + 1234.5);
  (void)earth.latitude_series();
  // Each count is the row count plus one: the sum reads the zero entry past the last row and stops
  // there, e.g. 184 rows of B0 give 185 calls.
  EXPECT_EQ(earth.calls, (std::array<int, 6>{185, 100, 50, 12, 6, 1}));  // power 5: one zero entry
}

// The planets' own series are summed from their tables directly; summed through the
// accessors they give the same bits, at dates over the whole range of years.
template <class Planet>
void expect_direct_sums_equal_accessor_sums() {
  Planet planet;
  for (int i = 0; i < 40; ++i) {
    // From -693000 to -693000 + 39 * 75000.3 = 2232011.7 days; the .3 varies the time of day from
    // date to date.
    const TDateTime date = -693000.0 + 75000.3 * i;  // years 2 to 8000
    SCOPED_TRACE(date);
    planet.set_date(date);
    // sum_series calls the given accessor through the member pointer, while longitude_series reads
    // the table; equal bits need the same terms added in the same order.
    EXPECT_EQ(planet.longitude_series(),
              planet.sum_series({&planet, &vsop::TVSOP::longitude_term}));
    EXPECT_EQ(planet.latitude_series(), planet.sum_series({&planet, &vsop::TVSOP::latitude_term}));
    EXPECT_EQ(planet.radius_series(), planet.sum_series({&planet, &vsop::TVSOP::radius_term}));
  }
}

TEST(TVSOP, DirectSumsOfThePlanetsEqualTheirAccessorSums) {
  expect_direct_sums_equal_accessor_sums<vsop::TVSOPEarth>();
  expect_direct_sums_equal_accessor_sums<vsop::TVSOPJupiter>();
}

TEST(TVSOP, DateNotFiniteOrTooFarOutFails) {
  // A date that is not finite would give NaN terms, none of them 0, for ever.
  for (TDateTime date :
       {std::numeric_limits<TDateTime>::quiet_NaN(), std::numeric_limits<TDateTime>::infinity(),
        -std::numeric_limits<TDateTime>::infinity()}) {
    SCOPED_TRACE(date);
    vsop::TVSOPEarth earth;
    earth.set_date(date);
    // ThrowsMessage checks the class and the whole message text.
    EXPECT_THAT([&] { (void)earth.longitude_series(); },
                ThrowsMessage<EInvalidOp>(StrEq("Invalid floating point operation")));
    // L and B are finite, so any failure of fk5_correction comes from the date set on earth.
    real L = 1, B = 0, R;
    EXPECT_THROW(earth.fk5_correction(L, B), EInvalidOp);
    EXPECT_THROW(vsop::jupiter_heliocentric_coordinates(date, L, B, R), EInvalidOp);
  }
  // Some 1e300 days out the powers of tau, and the precession term of the correction,
  // overflow in double precision; the extended range holds them, and the longitude is
  // then too large to reduce to one turn.
  for (TDateTime date : {1e300, -1e300}) {
    SCOPED_TRACE(date);
    vsop::TVSOPJupiter jupiter;
    jupiter.set_date(date);
    real L = 1, B = 0, R;
    if constexpr (astro::extended_build) {
      // The extended range holds the series; the failure moves to the reduction of Earth's
      // longitude, an invalid operation.
      EXPECT_TRUE(std::isfinite(jupiter.radius_series()));
      EXPECT_THROW(vsop::earth_heliocentric_coordinates(date, L, B, R), EInvalidOp);
    } else {
      EXPECT_THAT([&] { (void)jupiter.radius_series(); },
                  ThrowsMessage<EOverflow>(StrEq("Floating point overflow")));
      EXPECT_THROW(jupiter.fk5_correction(L, B), EOverflow);
      EXPECT_THROW(vsop::earth_heliocentric_coordinates(date, L, B, R), EOverflow);
    }
  }
}

// A planet whose series fail, counting its live instances.
int live_instances = 0;
// Every latitude term throws, so the first latitude sum fails.
class TFailingPlanet : public vsop::TVSOPEarth {
 public:
  TFailingPlanet() { ++live_instances; }
  // The destructor brings live_instances back down, so a count of 0 after the throw shows the
  // instance was destroyed.
  ~TFailingPlanet() override { --live_instances; }
  TVSOPEntry latitude_term(std::int32_t, std::int32_t) const override {
    throw EInvalidOp("Invalid floating point operation");
  }
};

TEST(PlanetHeliocentricCoordinates, ReleasesTheInstanceOnEveryPath) {
  real L = -1, B = -1, R = -1;
  // The function is given the class, not an instance, and makes and releases its own.
  const vsop::TCVSOP failing = vsop::class_of<TFailingPlanet>;
  EXPECT_THROW(vsop::planet_heliocentric_coordinates(j2000, failing, L, B, R), EInvalidOp);
  EXPECT_EQ(live_instances, 0);
  // Written before the failure, in radians and au: R, then L; B not yet.
  EXPECT_REAL_NEAR(R, REAL_C(0.98332762), REAL_C(1e-7));
  // 1.75192 rad is about 100.378 degrees, Earth's J2000 longitude: L is written before its
  // conversion to degrees.
  EXPECT_REAL_NEAR(L, REAL_C(1.75192), REAL_C(1e-4));
  EXPECT_EQ(B, -1);
}

}  // namespace
