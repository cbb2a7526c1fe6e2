#pragma once

#include <cstdint>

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

// The local date and time, to the millisecond (truncated), of the moment unix_seconds
// + nanoseconds / 1e9 after 1970-01-01 00:00 UTC; nanoseconds 0..999999999. The day and
// the time of day are joined by compose_date_time, so that before 1899-12-30 the value
// is the day minus the time of day. Moments after 2038 need no 64-bit time of the
// target's C library.
TDateTime local_date_time(std::int64_t unix_seconds, long nanoseconds);

}  // namespace platform
