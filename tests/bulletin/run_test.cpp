/*
 * Tests centre_lines for an 80-column screen: each line gets (79 - length) / 2 leading blanks,
 * rounded down, and a line of 78 bytes or more gets none.
 */
#include "bulletin/run.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CentreLines, BlanksForAnEightyColumnScreen) {
  struct Case {
    std::size_t length, blanks;
  };
  // Length 3 gives (79 - 3) / 2 = 38 blanks; 77 gives 1, 200 none.
  constexpr Case cases[] = {{0, 39}, {1, 39}, {3, 38}, {76, 1}, {77, 1}, {78, 0}, {79, 0}, {200, 0}};
  platform::TTextLines lines;
  for (const auto& c : cases) lines.push_back(std::string(c.length, '|'));
  bulletin::centre_lines(lines);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(cases[i].length);
    EXPECT_EQ(lines[i], std::string(cases[i].blanks, ' ') + std::string(cases[i].length, '|'));
  }
  // Colour codes count as bytes: "|07" gets 38 blanks.
  platform::TTextLines coloured{"|07"};
  bulletin::centre_lines(coloured);
  EXPECT_EQ(coloured[0], std::string(38, ' ') + "|07");
}

}  // namespace
