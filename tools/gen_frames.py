#!/usr/bin/env python3
"""Writes the sample picture frames of the moon: one text file per phase step.

Usage: gen_frames.py OUTPUT_DIR

Writes 0.png.asc .. 360.png.asc into OUTPUT_DIR. Step n shows the moon n/360 of a
lunation after new moon (0 new, 90 first quarter, 180 full, 270 last quarter, 360 new
again) as seen from the northern hemisphere: the lit part grows from the right and
shrinks to the left. The disc is 20 rows by 40 columns (a text cell is about twice as
high as it is wide). Lit cells are '@', with '#' along the terminator, in colour 15
("|15"); dark cells are '.', in colour 08 ("|08"). A colour code is written only where
the colour changes, and every line is padded with blanks to the same length, so that
all lines of a frame are centred alike. The output is the same on every run.
"""

import math
import pathlib
import sys

STEPS = 360
ROWS = 20
COLUMNS = 40
# Width of the terminator band, in disc radii.
TERMINATOR_BAND = 0.12
LIT, DARK = "|15", "|08"
# A row crosses the terminator at most once: at most two colour codes.
LINE_BYTES = COLUMNS + 2 * len(LIT)


def cell(n, x, y):
    """The character and colour of the cell centred at (x, y) of the unit disc, or None
    outside it."""
    if x * x + y * y > 1.0:
        return None
    half_width = math.sqrt(1.0 - y * y)
    # The terminator is an ellipse of half-width |cos(phase)| across each row.
    terminator = half_width * math.cos(2.0 * math.pi * n / STEPS)
    distance = x - terminator if n <= STEPS // 2 else -terminator - x
    if distance <= 0.0:
        return ".", DARK
    return ("#" if distance < TERMINATOR_BAND else "@"), LIT


def frame_lines(n):
    lines = []
    for row in range(ROWS):
        y = 1.0 - (2 * row + 1) / ROWS
        text, colour = "", None
        for column in range(COLUMNS):
            x = (2 * column + 1) / COLUMNS - 1.0
            drawn = cell(n, x, y)
            if drawn is None:
                text += " "
                continue
            character, wanted = drawn
            if wanted != colour:
                text += wanted
                colour = wanted
            text += character
        text = text.rstrip(" ").ljust(LINE_BYTES)
        assert len(text) == LINE_BYTES < 80, (n, row, text)
        lines.append(text)
    return lines


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_frames.py OUTPUT_DIR")
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for n in range(STEPS + 1):
        text = "".join(line + "\n" for line in frame_lines(n))
        (out / f"{n}.png.asc").write_bytes(text.encode("ascii"))


if __name__ == "__main__":
    main()
