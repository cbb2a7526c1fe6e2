/*
 * Sets the module's start-up values and moves moments between the library's date convention and
 * the platform's. moon_unit_initialization must set julian_day_offset before anything else,
 * because encode_date_with_calendar_switch converts through it to give reference_2000 and
 * reference_1999. It then probes how the platform's date routines behave, and to_runtime_datetime
 * uses the negative-time flag to re-express a library moment for them.
 */
#include <cmath>

#include "astro/arithmetic_checks.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/module_values.hpp"
#include "astro/moon/runtime_bridge.hpp"
#include "platform/calendar.hpp"

namespace moon {

namespace detail {
constinit TModuleValues module_values{};
}  // namespace detail

void moon_unit_initialization() {
  auto& values = detail::module_values;
  values.julian_day_offset =
      REAL_C(2451544.5) - static_cast<real>(platform::encode_date(2000, 1, 1));
  values.reference_2000 = encode_date_with_calendar_switch(2000, 1, 1);
  values.reference_1999 = encode_date_with_calendar_switch(1999, 1, 1);
  // Encoded by the platform, not by the switch-aware encoder used for the two references above.
  values.reference_1923 = platform::encode_date(1923, 1, 17);
  probe_runtime_date_conventions();
}

void moon_unit_finalization() {
  // The Jewish month names are constant text (jewish_calendar.hpp): nothing to release.
}

void probe_runtime_date_conventions() {
  using platform::encode_date;
  auto& values = detail::module_values;
  // An absolute fraction reads -1.9 as 21:36; counted forward it would be 02:24.
  values.runtime_negative_time_absolute = platform::decode_time(-1.9).hour > 12;
  // A platform encoder that counts on without the change would give 11 days here.
  values.runtime_has_calendar_change = encode_date(1582, 10, 15) - encode_date(1582, 10, 4) == 1;
  values.runtime_1500_leap_year = encode_date(1500, 3, 1) - encode_date(1500, 2, 28) == 2;
}

void decode_time_of_day(TDateTime t, std::uint16_t& hour, std::uint16_t& minute,
                        std::uint16_t& second, std::uint16_t& millisecond) {
  require_finite_moment(t);
  // Keeps the time of day positive and counted forward: t = -1.9 has fraction -0.9, so x = 0.1 and
  // decodes as 02:24.
  const TDateTime x = 1 + (t - std::trunc(t));
  const platform::TTimeOfDay time = platform::decode_time(x);
  hour = time.hour;
  minute = time.minute;
  second = time.second;
  millisecond = time.millisecond;
}

TDateTime to_runtime_datetime(TDateTime t) {
  std::uint16_t year, month, day;
  decode_date_with_calendar_switch(t, year, month, day);
  TDateTime r = platform::encode_date(year, month, day) + (t - std::trunc(t));
  // Turns a forward-counted negative fraction into the absolute fraction the platform reads: r =
  // -2.9 becomes -2 - 0.1 = -2.1, which the platform reads as 02:24 as well.
  if (runtime_negative_time_absolute && r < 0 && r - std::trunc(r) != 0)
    r = std::trunc(r) - (1 - std::fabs(r - std::trunc(r)));
  return r;
}

}  // namespace moon
