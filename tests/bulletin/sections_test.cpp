/*
 * Tests append_bulletin_sections, which appends the 28 section lines, Today, Moon and Other each
 * under a rule, to lines already in the list. The expected lines are rebuilt from the same library
 * functions at the same moment, so the test checks the assembly, the order and the colour codes,
 * plus how often the clock is read. A clock that stands still makes every reading the same moment,
 * and a year from 2400 on shows that lines already appended stay when Easter fails.
 */
#include "bulletin/sections.hpp"

#include <gtest/gtest.h>

#include <string>

#include "astro/integer_conversion.hpp"
#include "astro/moon.hpp"
#include "bulletin/text_forms.hpp"
#include "platform/calendar.hpp"

namespace {
using moon::TMoonPhase;

// A clock that stands still at one moment.
class TFixedClock final : public bulletin::TClock {
 public:
  explicit TFixedClock(TDateTime moment) : moment_(moment) {}
  TDateTime now() const override {
    // Counts the readings so that the test can fix how often the sections read the clock.
    ++readings;
    return moment_;
  }
  TDateTime today() const override {
    ++today_readings;
    // The date alone: the whole days of the moment.
    return std::floor(moment_);
  }
  // Mutable because now and today are const overrides.
  mutable int readings = 0;
  mutable int today_readings = 0;

 private:
  TDateTime moment_;
};

// Each rule is 88 bytes, as checked below.
const std::string today_rule =
    "|08_,.-'~'-.,__,.-'~'-.,__,.-'~'-.,_ |15Today|08 _,.-'~'-.,__,.-'~'-.,__,.-'~'-.,__,.-'~";
const std::string moon_rule =
    "|08_,.-'~'-.,__,.-'~'-.,__,.-'~'-.,_ |15Moon|08 _,.-'~'-.,__,.-'~'-.,__,.-'~'-.,__,.-'~'";
const std::string other_rule =
    "|08_,.-'~'-.,__,.-'~'-.,__,.-'~'-.,_ |15Other|08 _,.-'~'-.,__,.-'~'-.,__,.-'~'-.,__,.-'~";

// The 28 lines for moment t of year, built from the library's functions directly.
platform::TTextLines expected_lines(TDateTime t, std::uint16_t year) {
  using bulletin::date_text, bulletin::integer_text, bulletin::real_text;
  // The leap-year date takes |15 in the extended build, |08 in the other.
  const std::string leap_colour = astro::extended_build ? "|15" : "|08";
  // Indexed by the value of the phase, so the order must follow TMoonPhase.
  const char* phase_texts[] = {"|15New Moon",       "|07WaxingCresent", "|07First Quarter",
                               "|07Waxing Gibbous", "|07Full Moon",     "|07Waning Gibbous",
                               "|07Last Quarter",   "|07Waning Cresent"};
  // The nearest phase is taken at the whole day, the other Moon lines at the moment itself.
  const auto phase = moon::phase_at_moment(std::floor(t));
  return {
      "",
      today_rule,
      "",
      moon::leap_year_with_calendar_switch(year)
          ? "|08Today is : " + leap_colour + date_text(t) + " [ |07Leap Year|08 ]"
          : "|08Today is : |15" + date_text(t),
      "|08Its the |15" + integer_text(platform::day_of_week(t)) + "|07th day of the week",
      "|08Its the |15" + integer_text(platform::decode_date(t).day) + "|07th day of the month",
      "|08Its the |15" + integer_text(platform::day_of_year(t)) + "|07th day of the year",
      "|08Week No : |15|07" + integer_text(moon::week_of_year(t)),
      "",
      moon_rule,
      "",
      "|08Moon Distance       : |07" + real_text(moon::earth_moon_distance_km(t)) + "|08 Km",
      "|08Age of Moon         : |07" + real_text(moon::lunar_age_days(t)) + "|08 Days",
      std::string("|08Nearest Moon Phase  : ") + phase_texts[static_cast<int>(phase)],
      "|08Next New Moon       : |07" + date_text(moon::phase_on_or_after(t, TMoonPhase::Newmoon)),
      "|08Next Full Moon      : |07" + date_text(moon::phase_on_or_after(t, TMoonPhase::Fullmoon)),
      "|08Next Blue Moon      : |07" + date_text(moon::blue_moon_on_or_after(t)),
      "|08Moon Phase Angle    : |07" +
          integer_text(astro::trunc_to_int64(moon::lunar_phase_angle(t))),
      "|08Current Phase       : |07" + real_text(moon::illuminated_fraction(t)),
      "|08Next Perigee        : |07" + date_text(moon::perigee_on_or_after(t)),
      "|08Next Apogee         : |07" + date_text(moon::apogee_on_or_after(t)),
      "|08Next Perihel        : |07" + date_text(moon::perihelion_on_or_after(t)),
      "|08Next Aphel          : |07" + date_text(moon::aphelion_on_or_after(t)),
      "",
      other_rule,
      "",
      "|08Easter              : |07" + date_text(moon::easter_sunday(year)),
      "|08Chinese New Year    : |07" + date_text(moon::lunar_new_year_date(year)),
  };
}

struct SectionCase {
  std::uint16_t year, month, day;
  double time_of_day;
  // Empty in leap years, whose Today line depends on the build's colour and is checked below.
  const char* today_line;
  const char* day_of_week_line;
  const char* day_of_year_line;
};

TEST(BulletinSections, TwentyEightLinesForFixedClockReadings) {
  const std::string leap = astro::extended_build ? "|15" : "|08";
  const SectionCase cases[] = {
      // A leap year on a Sunday; its 1 January; its 31 December (a Tuesday).
      {2024, 3, 3, 0.5, "", "|08Its the |151|07th day of the week",
       "|08Its the |1563|07th day of the year"},
      {2024, 1, 1, 0.25, "", "|08Its the |152|07th day of the week",
       "|08Its the |151|07th day of the year"},
      {2024, 12, 31, 0.99, "", "|08Its the |153|07th day of the week",
       "|08Its the |15366|07th day of the year"},
      // A common year on a Saturday.
      {2023, 9, 16, 0.75, "|08Today is : |1516-9-23", "|08Its the |157|07th day of the week",
       "|08Its the |15259|07th day of the year"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
    const TDateTime t = platform::encode_date(c.year, c.month, c.day) + c.time_of_day;
    const TFixedClock clock(t);
    // A line already there must stay first, with the sections after it.
    platform::TTextLines lines{"picture"};
    bulletin::append_bulletin_sections(lines, c.year, clock);
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[0], "picture");
    const platform::TTextLines sections(lines.begin() + 1, lines.end());
    EXPECT_EQ(sections, expected_lines(t, c.year));
    // 16 readings of now and 1 of today per call; a change in how the sections read the clock
    // changes these counts.
    EXPECT_EQ(clock.readings, 16);
    EXPECT_EQ(clock.today_readings, 1);
    if (*c.today_line) {
      EXPECT_EQ(sections[3], c.today_line);
    }
    // Sunday is day 1: 2024-03-03, a Sunday, gives 1, and the Saturday 2023-09-16 gives 7.
    EXPECT_EQ(sections[4], c.day_of_week_line);
    // Day of the year in a leap year: 31 + 29 + 3 = 63 for 3 March, 366 for 31 December.
    EXPECT_EQ(sections[6], c.day_of_year_line);
  }
  // The leap-year mark in its colour.
  const TFixedClock clock(platform::encode_date(2024, 3, 5) + 0.5);
  platform::TTextLines lines;
  bulletin::append_bulletin_sections(lines, 2024, clock);
  // date_text gives day, month and two-digit year: 5-3-24.
  EXPECT_EQ(lines[3], "|08Today is : " + leap + "5-3-24 [ |07Leap Year|08 ]");
  EXPECT_EQ(lines[1].size(), 88u);
  EXPECT_EQ(lines[9].size(), 88u);
  EXPECT_EQ(lines[24].size(), 88u);
}

TEST(BulletinSections, EasterFailsFromTheYear2400AfterLine26) {
  const TFixedClock clock(platform::encode_date(2400, 6, 1));
  platform::TTextLines lines;
  EXPECT_THROW(bulletin::append_bulletin_sections(lines, 2400, clock), E_OutOfAlgorithmRange);
  EXPECT_EQ(lines.size(), 26u);
}

}  // namespace
