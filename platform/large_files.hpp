#pragma once

#include <sys/types.h>

// Refuses to compile a unit that does not see 64-bit file offsets and times, included
// by every platform header that exposes a type whose size depends on that choice
// (struct stat, dev_t, ino_t, off_t, time_t): on the 32-bit targets such a unit would
// lay those types out otherwise than the library, and objects passed between the two
// would not match. The build defines _FILE_OFFSET_BITS=64 and _TIME_BITS=64 for every
// unit (the lumora_options target). The sizes themselves are checked: macros defined
// only after a system header was included no longer change the types it chose.
static_assert(sizeof(off_t) == 8,
              "build with -D_FILE_OFFSET_BITS=64 (the lumora_options target sets it)");
static_assert(sizeof(time_t) == 8,
              "build with -D_TIME_BITS=64 (the lumora_options target sets it)");
