#!/usr/bin/python3
"""Reads a window's picture with PIL, sharing nothing with the writer, and checks one entry of an
owner-drawn tray list: ink for the name, for the paper when one is loaded and for the media in
their columns, the orientation icon (or, without one, nothing) between the second column's edge
and its text, where the first column's text has ended, and the third column's text starting at
its edge.
Usage: check_tray_entry.py <image> <left> <top> <right> <bottom> <column 1> <column 1 text> <column 2>
       <icon 0|1> <paper 0|1>
with every position in the picture's pixels. Prints "ok" or what failed, one line each, and exits
1 on a failure."""
import sys
from collections import Counter

from PIL import Image

# A glyph's ink may start a pixel or two right of its origin (its left side bearing).
BEARING = 3


def main(image_path, left, top, right, bottom, one, one_text, two, icon, paper):
    with Image.open(image_path) as im:
        image = im.convert("RGB")
    row = [[image.getpixel((x, y)) for x in range(left, right)] for y in range(top, bottom)]
    background = Counter(p for line in row for p in line).most_common(1)[0][0]
    inked = sorted({left + x for line in row for x, p in enumerate(line) if p != background})
    problems = []

    def ink_in(a, b):
        return [x for x in inked if a <= x < b]

    for name, a, b in (("the name", left, one), ("the media", two, right)):
        if not ink_in(a, b):
            problems.append(f"no ink for {name} in {a}..{b}")
    if bool(ink_in(one_text, two)) != bool(paper):
        problems.append(f"{'no ink' if paper else 'ink'} for the paper in {one_text}..{two}")
    mark = ink_in(one, one_text)
    if icon and not mark:
        problems.append(f"no icon between {one} and {one_text}")
    if not icon and mark:
        problems.append(f"ink at {mark[0]}..{mark[-1]}, between the name's column end {one} and the paper at {one_text}")
    media = ink_in(two, right)
    if media and media[0] >= two + BEARING:
        problems.append(f"the media starts at {media[0]}, not at its column {two}")
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], *(int(v) for v in sys.argv[2:11])))
