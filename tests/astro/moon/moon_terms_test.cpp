/*
 * Checks the two 60-row tables of periodic terms for the moon's position. It compares the first
 * three rows and the last row of the longitude-distance table, the two rows whose M of 1 and 2
 * brings in E and E squared, and how many rows lack a distance coefficient. It also checks the
 * first three rows of the latitude table.
 */
#include "astro/moon/moon_terms.hpp"

#include <gtest/gtest.h>

namespace {

// Meeus, Astronomical Algorithms (1991), tables 45.A and 45.B: sizes, first and last rows.
TEST(MoonTerms, PublishedRows) {
  const auto& ld = moon::moon_longitude_distance_terms;
  ASSERT_EQ(ld.size(), 60u);
  const moon::TMoonLongitudeDistanceTerm ld_expected[] = {
      {0, 0, 1, 0, 6288774, -20905355},
      {2, 0, -1, 0, 1274027, -3699111},
      {2, 0, 0, 0, 658314, -2955968},
  };
  for (std::size_t row = 0; row < std::size(ld_expected); ++row) {
    SCOPED_TRACE(row + 1);
    EXPECT_EQ(ld[row].D, ld_expected[row].D);
    EXPECT_EQ(ld[row].M, ld_expected[row].M);
    EXPECT_EQ(ld[row].M_prime, ld_expected[row].M_prime);
    EXPECT_EQ(ld[row].F, ld_expected[row].F);
    EXPECT_EQ(ld[row].sigma_l, ld_expected[row].sigma_l);
    EXPECT_EQ(ld[row].sigma_r, ld_expected[row].sigma_r);
  }
  const moon::TMoonLongitudeDistanceTerm& last = ld[59];
  EXPECT_EQ(last.D, 2);
  EXPECT_EQ(last.M, 0);
  EXPECT_EQ(last.M_prime, -1);
  EXPECT_EQ(last.F, -2);
  EXPECT_EQ(last.sigma_l, 0);
  EXPECT_EQ(last.sigma_r, 8752);
  // Rows 5 and 34 carry M once and twice: their terms take E and E squared.
  EXPECT_EQ(ld[4].M, 1);
  EXPECT_EQ(ld[33].M, 2);
  int no_distance_term = 0;
  // Each comparison adds 1 when true, so the sum counts the rows whose distance coefficient is
  // zero; 14 of the 60 carry a longitude term only.
  for (const auto& term : ld) no_distance_term += term.sigma_r == 0;
  EXPECT_EQ(no_distance_term, 14);

  const auto& b = moon::moon_latitude_terms;
  ASSERT_EQ(b.size(), 60u);
  EXPECT_EQ(b[0].F, 1);
  EXPECT_EQ(b[0].sigma_b, 5128122);
  EXPECT_EQ(b[1].M_prime, 1);
  EXPECT_EQ(b[1].sigma_b, 280602);
  EXPECT_EQ(b[2].F, -1);
  EXPECT_EQ(b[2].sigma_b, 277693);
}

}  // namespace
