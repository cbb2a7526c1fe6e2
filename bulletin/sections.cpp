/*
 * Builds the text that follows the picture: three sections, each opened by a blank line, a rule
 * carrying the section's title and another blank line, then its own lines of colour-coded text.
 * Every line that shows a moment calls clock.now() again, so lines written across a tick of the
 * clock can show different moments. The nearest phase reads clock.today() instead, and Easter and
 * Chinese New Year use the year the caller passes. The 28 lines are 8 for Today, 15 for Moon and 5
 * for Other.
 */
#include "bulletin/sections.hpp"

#include <string>

#include "astro/integer_conversion.hpp"
#include "astro/moon.hpp"
#include "bulletin/text_forms.hpp"
#include "platform/clock.hpp"

namespace bulletin {
namespace {

using moon::TMoonPhase;

const char* const today_rule =
    "|08_,.-'~'-.,__,.-'~'-.,__,.-'~'-.,_ |15Today|08 _,.-'~'-.,__,.-'~'-.,__,.-'~'-.,__,.-'~";
const char* const moon_rule =
    "|08_,.-'~'-.,__,.-'~'-.,__,.-'~'-.,_ |15Moon|08 _,.-'~'-.,__,.-'~'-.,__,.-'~'-.,__,.-'~'";
const char* const other_rule =
    "|08_,.-'~'-.,__,.-'~'-.,__,.-'~'-.,_ |15Other|08 _,.-'~'-.,__,.-'~'-.,__,.-'~'-.,__,.-'~";

// The colour of the date on the Today line in a leap year differs between the two
// deliverables.
const char* const leap_year_date_colour = astro::extended_build ? "|15" : "|08";

// Maps each of the eight phases to its label and colour; a value outside the enumerators falls
// through the switch and gets the label alone.
std::string nearest_phase_line(TMoonPhase phase) {
  const std::string label = "|08Nearest Moon Phase  : ";
  switch (phase) {
    case TMoonPhase::Newmoon:
      return label + "|15New Moon";
    case TMoonPhase::WaxingCrescrent:
      return label + "|07WaxingCresent";
    case TMoonPhase::FirstQuarter:
      return label + "|07First Quarter";
    case TMoonPhase::WaxingGibbous:
      return label + "|07Waxing Gibbous";
    case TMoonPhase::Fullmoon:
      return label + "|07Full Moon";
    case TMoonPhase::WaningGibbous:
      return label + "|07Waning Gibbous";
    case TMoonPhase::LastQuarter:
      return label + "|07Last Quarter";
    case TMoonPhase::WaningCrescent:
      return label + "|07Waning Cresent";
  }
  return label;
}

}  // namespace

TDateTime TSystemClock::now() const { return platform::now(); }

TDateTime TSystemClock::today() const { return platform::today(); }

void append_bulletin_sections(platform::TTextLines& lines, std::uint16_t year,
                              const TClock& clock) {
  // The year as a 32-bit value, for the two yearly dates of the Other section.
  const std::int32_t wide_year = year;

  // Today
  lines.emplace_back();
  lines.emplace_back(today_rule);
  lines.emplace_back();
  // A leap year adds the Leap Year marker and takes the build's date colour; any other year shows
  // the date in |15.
  if (moon::leap_year_with_calendar_switch(year))
    lines.push_back(std::string("|08Today is : ") + leap_year_date_colour + date_text(clock.now()) +
                    " [ |07Leap Year|08 ]");
  else
    lines.push_back("|08Today is : |15" + date_text(clock.now()));
  lines.push_back("|08Its the |15" + integer_text(platform::day_of_week(clock.now())) +
                  "|07th day of the week");
  lines.push_back("|08Its the |15" + integer_text(platform::decode_date(clock.now()).day) +
                  "|07th day of the month");
  lines.push_back("|08Its the |15" + integer_text(platform::day_of_year(clock.now())) +
                  "|07th day of the year");
  lines.push_back("|08Week No : |15|07" + integer_text(moon::week_of_year(clock.now())));

  // Moon
  lines.emplace_back();
  lines.emplace_back(moon_rule);
  lines.emplace_back();
  lines.push_back("|08Moon Distance       : |07" +
                  real_text(moon::earth_moon_distance_km(clock.now())) + "|08 Km");
  lines.push_back("|08Age of Moon         : |07" + real_text(moon::lunar_age_days(clock.now())) +
                  "|08 Days");
  // Reads clock.today(), the date at 00:00, so the phase is taken at the start of the day rather
  // than at the current moment.
  lines.push_back(nearest_phase_line(moon::phase_at_moment(clock.today())));
  lines.push_back("|08Next New Moon       : |07" +
                  date_text(moon::phase_on_or_after(clock.now(), TMoonPhase::Newmoon)));
  lines.push_back("|08Next Full Moon      : |07" +
                  date_text(moon::phase_on_or_after(clock.now(), TMoonPhase::Fullmoon)));
  lines.push_back("|08Next Blue Moon      : |07" +
                  date_text(moon::blue_moon_on_or_after(clock.now())));
  // The angle is passed through astro::trunc_to_int64 and shown without a fraction, unlike the age
  // and the distance, which go through real_text.
  lines.push_back("|08Moon Phase Angle    : |07" +
                  integer_text(astro::trunc_to_int64(moon::lunar_phase_angle(clock.now()))));
  lines.push_back("|08Current Phase       : |07" +
                  real_text(moon::illuminated_fraction(clock.now())));
  lines.push_back("|08Next Perigee        : |07" +
                  date_text(moon::perigee_on_or_after(clock.now())));
  lines.push_back("|08Next Apogee         : |07" +
                  date_text(moon::apogee_on_or_after(clock.now())));
  lines.push_back("|08Next Perihel        : |07" +
                  date_text(moon::perihelion_on_or_after(clock.now())));
  lines.push_back("|08Next Aphel          : |07" +
                  date_text(moon::aphelion_on_or_after(clock.now())));

  // Other
  lines.emplace_back();
  lines.emplace_back(other_rule);
  lines.emplace_back();
  // Both take the passed year, not a fresh reading, so a run that crosses midnight into a new year
  // still prints the dates of the year it began in.
  lines.push_back("|08Easter              : |07" + date_text(moon::easter_sunday(wide_year)));
  lines.push_back("|08Chinese New Year    : |07" + date_text(moon::lunar_new_year_date(wide_year)));
}

}  // namespace bulletin
