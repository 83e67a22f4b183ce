#!/usr/bin/python3
"""Reads a window's picture with PIL, sharing nothing with the writer, and checks one entry of an
owner-drawn tray list: ink in each of its three columns, nothing between the first column's end
and the second column's text (the first column's text ended inside its column, and no icon was
asked for), the third column's text starting at its edge, and nothing right of the entry.
Usage: check_tray_entry.py <image> <left> <top> <right> <bottom> <column 1> <column 1 text> <column 2>
with every position in the picture's pixels. Prints "ok" or what failed, one line each, and exits
1 on a failure."""
import sys
from collections import Counter

from PIL import Image

# A glyph's ink may start a pixel or two right of its origin (its left side bearing).
BEARING = 3


def main(image_path, left, top, right, bottom, one, one_text, two):
    with Image.open(image_path) as im:
        image = im.convert("RGB")
    row = [[image.getpixel((x, y)) for x in range(left, right)] for y in range(top, bottom)]
    background = Counter(p for line in row for p in line).most_common(1)[0][0]
    inked = sorted({left + x for line in row for x, p in enumerate(line) if p != background})
    problems = []

    def ink_in(a, b):
        return [x for x in inked if a <= x < b]

    for name, a, b in (("the name", left, one), ("the paper", one_text, two), ("the media", two, right)):
        if not ink_in(a, b):
            problems.append(f"no ink for {name} in {a}..{b}")
    stray = ink_in(one, one_text)
    if stray:
        problems.append(f"ink at {stray[0]}..{stray[-1]}, between the name's column end {one} and the paper at {one_text}")
    media = ink_in(two, right)
    if media and media[0] >= two + BEARING:
        problems.append(f"the media starts at {media[0]}, not at its column {two}")
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], *(int(v) for v in sys.argv[2:9])))
