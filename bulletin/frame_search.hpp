#pragma once

#include <cstdint>
#include <string>

#include "astro/real.hpp"
#include "platform/calendar.hpp"
#include "platform/directory.hpp"
#include "platform/errors.hpp"

// The picture frames of the moon: one text file per phase step n (0..360), named
// prefix + n + ".png.asc", where n is the moon's age scaled to 360 steps of a
// 29.55-day lunation. A set may be incomplete: a missing step is replaced by the next
// step that exists, in the order in which the moon reaches them.

namespace bulletin {

// No frame file exists for any step over a whole lunation of tries.
LUMORA_EXCEPTION_CLASS(EFrameNotFound, Exception);

// The phase step of moment t: age * 360 / 29.55 rounded halves to even, 0..360.
std::int32_t phase_step(TDateTime t);

// prefix + step in decimal + ".png.asc".
std::string frame_path(const std::string& prefix, std::int32_t step);

// The first existing frame, trying the step of t and then moving t on by one minute per
// try: the file prefix + step + ".png.asc" of directory, the directory that holds the
// prefix (platform::TDirectory::holding), tested by platform::file_exists. After 30 days
// of tries (every step has had its chance in a whole lunation) it fails with
// EFrameNotFound naming the prefix.
platform::TFileName find_frame_path(const platform::TDirectory& directory, TDateTime t);
// The name refers to directory, so not to a temporary one.
platform::TFileName find_frame_path(const platform::TDirectory&& directory, TDateTime t) = delete;

}  // namespace bulletin
