#include "astro/moon/perigee_terms.hpp"

#include <gtest/gtest.h>

namespace {

// The perigee series: 60 rows; the first eight published ones, the only three rows with a
// rate c1, and F in even multiples only.
TEST(PerigeeTerms, PublishedRows) {
  const auto& terms = moon::perigee_terms;
  ASSERT_EQ(terms.size(), 60u);
  const moon::TPerigeeTerm first[] = {
      {2, 0, 0, -16769, 0}, {4, 0, 0, 4589, 0},  {6, 0, 0, -1856, 0}, {8, 0, 0, 883, 0},
      {2, 0, -1, -773, 19}, {0, 0, 1, 502, -13}, {10, 0, 0, -460, 0}, {4, 0, -1, 422, -11},
  };
  for (std::size_t row = 0; row < std::size(first); ++row) {
    SCOPED_TRACE(row + 1);
    EXPECT_EQ(terms[row].D, first[row].D);
    EXPECT_EQ(terms[row].F, first[row].F);
    EXPECT_EQ(terms[row].M, first[row].M);
    EXPECT_EQ(terms[row].c0, first[row].c0);
    EXPECT_EQ(terms[row].c1, first[row].c1);
  }
  for (std::size_t row = 8; row < terms.size(); ++row) {
    SCOPED_TRACE(row + 1);
    EXPECT_EQ(terms[row].c1, 0);
  }
  for (const auto& term : terms) EXPECT_EQ(term.F % 2, 0);
}

}  // namespace
