#pragma once

// Included first by every platform header that exposes a type whose size depends on the
// build's choice of file offsets and times (struct stat, dev_t, ino_t, off_t, time_t):
// on the 32-bit targets a translation unit without that choice would see other sizes
// than the library, and objects passed between the two would be laid out differently.
// The build defines both macros for every translation unit.
#if !defined(_FILE_OFFSET_BITS) || _FILE_OFFSET_BITS != 64 || !defined(_TIME_BITS) || \
    _TIME_BITS != 64
#error "build with -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64 (the lumora_options target sets them)"
#endif
