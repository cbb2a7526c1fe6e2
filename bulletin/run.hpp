#pragma once

#include "platform/text_file.hpp"

// The bulletin run: clock, picture frame, sections, save, "OK".

namespace bulletin {

// Puts 39 - floor(L / 2) blanks in front of every line of L bytes, where that count is
// positive: centres the picture on an 80-column screen, colour codes counted as bytes.
void centre_lines(platform::TTextLines& lines);

// The whole run: argv[1], when given, is the directory prefix put in front of the file
// names unchanged. Writes prefix + "lumora.ans" and "OK" on standard output, and
// returns 0. Every failure passes on to the caller; a failed run leaves an earlier
// bulletin as it was.
int run_bulletin(int argc, char** argv);

}  // namespace bulletin
