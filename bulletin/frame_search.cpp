#include "bulletin/frame_search.hpp"

#include "astro/integer_conversion.hpp"
#include "astro/moon/moon_quantities.hpp"
#include "bulletin/text_forms.hpp"
#include "platform/text_file.hpp"

namespace bulletin {
namespace {

using astro::real;

constexpr std::int32_t steps_per_lunation = 360;
// Days per lunation of the picture set (not the library's 29.530589).
constexpr real frame_lunation_days = REAL_C(29.55);
// The moon's age runs through its whole range once per lunation (29.53 days), so
// 30 days of one-minute tries give every step its chance.
constexpr std::int32_t max_tries = 30 * 1440;

// t + minutes / 1440, formed in the working type and stored as a TDateTime.
TDateTime add_minutes(TDateTime t, std::int32_t minutes) {
  return static_cast<TDateTime>(static_cast<real>(t) + static_cast<real>(minutes) / 1440);
}

// The step in decimal + ".png.asc": the frame's name after the prefix.
std::string frame_name(std::int32_t step) { return integer_text(step) + ".png.asc"; }

[[noreturn]] void throw_no_frame(const std::string& prefix) {
  throw EFrameNotFound("No picture frame found: none of \"" + frame_path(prefix, 0) + "\" to \"" +
                       frame_path(prefix, steps_per_lunation) + "\" exists");
}

}  // namespace

std::int32_t phase_step(TDateTime t) {
  const real age = moon::lunar_age_days(t);
  real x = age * steps_per_lunation;  // first the multiplication, then the division
  x = x / frame_lunation_days;
  return static_cast<std::int32_t>(astro::round_to_int64(x));
}

std::string frame_path(const std::string& prefix, std::int32_t step) {
  return prefix + frame_name(step);
}

platform::TFileName find_frame_path(const platform::TDirectory& directory, TDateTime t) {
  // Without any frame the search cannot succeed: say so at once rather than after a
  // lunation of tries.
  bool any_frame = false;
  for (std::int32_t step = 0; step <= steps_per_lunation && !any_frame; ++step)
    any_frame = platform::file_exists(directory.file(frame_name(step)));
  if (!any_frame) throw_no_frame(directory.prefix());

  for (std::int32_t tries = 0; tries < max_tries; ++tries) {
    const std::int32_t step = phase_step(t);
    t = add_minutes(t, 1);
    platform::TFileName frame = directory.file(frame_name(step));
    if (platform::file_exists(frame)) return frame;
  }
  throw_no_frame(directory.prefix());
}

}  // namespace bulletin
