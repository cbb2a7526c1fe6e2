#pragma once

#include <cstdint>

#include "platform/calendar.hpp"
#include "platform/text_file.hpp"

// The Today, Moon and Other sections that follow the picture in the bulletin.

namespace bulletin {

// The clock that the sections read: each line takes a fresh reading.
class TClock {
 public:
  virtual ~TClock() = default;
  // The local date and time.
  virtual TDateTime now() const = 0;
  // The local date at 00:00.
  virtual TDateTime today() const = 0;
};

// The system's local clock.
class TSystemClock final : public TClock {
 public:
  TDateTime now() const override;
  TDateTime today() const override;
};

// Appends the 28 section lines for the given year (the year of the run's first
// clock reading). Failures of the library pass on: Easter fails after 2399.
void append_bulletin_sections(platform::TTextLines& lines, std::uint16_t year, const TClock& clock);

}  // namespace bulletin
