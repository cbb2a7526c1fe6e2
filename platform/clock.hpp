#pragma once

#include "platform/calendar.hpp"

// The local clock. The local time is taken from the system's time-zone data (the TZ
// variable when it is set, /etc/localtime otherwise), with the offset in force at the
// moment read.

namespace platform {

// The current local date and time as a TDateTime, to the millisecond (the
// milliseconds are truncated, not rounded). Fails with EConvertError past 9999.
TDateTime now();

// Today's local date at 00:00 as a whole TDateTime.
TDateTime today();

}  // namespace platform
