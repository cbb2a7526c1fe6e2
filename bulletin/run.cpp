#include "bulletin/run.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

#include "astro/real.hpp"
#include "bulletin/frame_search.hpp"
#include "bulletin/sections.hpp"
#include "platform/calendar.hpp"
#include "platform/clock.hpp"
#include "platform/errors.hpp"

namespace bulletin {
namespace {

constexpr std::int64_t screen_centre = 39;

// lumora stops at the first write that stores only part of the bulletin; lumora-i386
// writes the rest until a write stores nothing.
constexpr platform::TWritePolicy bulletin_write_policy =
    astro::extended_build ? platform::TWritePolicy::retry_until_nothing
                          : platform::TWritePolicy::fail_on_partial;

}  // namespace

void centre_lines(platform::TTextLines& lines) {
  const std::size_t count = lines.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t blanks = screen_centre - static_cast<std::int64_t>(lines[i].size()) / 2;
    if (blanks > 0) lines[i].insert(0, static_cast<std::size_t>(blanks), ' ');
  }
}

int run_bulletin(int argc, char** argv) {
  const std::string prefix = argc > 1 ? argv[1] : "";
  platform::TTextLines lines;
  const TSystemClock clock;

  const std::uint16_t year = platform::decode_date(clock.now()).year;
  // The directory that holds every name prefix + ..., opened once: the frames and the
  // bulletin are reached through it, whatever its path leads to meanwhile.
  const platform::TDirectory directory = platform::TDirectory::holding(prefix);
  const platform::TFileName frame = find_frame_path(directory, clock.now());
  lines = platform::load_lines(frame);
  centre_lines(lines);
  append_bulletin_sections(lines, year, clock);
  platform::save_lines(lines, directory.file("lumora.ans"), bulletin_write_policy);
  lines.clear();

  if (std::fputs("OK\n", stdout) == EOF || std::fflush(stdout) != 0)
    throw EWriteError("Stream write error");
  return 0;
}

}  // namespace bulletin
