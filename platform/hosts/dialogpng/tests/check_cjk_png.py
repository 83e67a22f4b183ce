#!/usr/bin/python3
"""Checks with PIL that a picture's text in a rectangle is drawn glyphs, not missing-glyph boxes.

  check_cjk_png.py <png> <left,top,right,bottom> <characters>

The rectangle holds a run of <characters> distinct characters drawn in dark ink. A font without
them draws each as the same box: a hollow outline. So the ink, cut into that many equal columns
across its extent, must differ from column to column, and each column's ink must reach inside
its own outline. Prints "ok" or what failed, and exits 1 on a failure.
"""
import sys

from PIL import Image


def main():
    path, rect, count = sys.argv[1], [int(v) for v in sys.argv[2].split(",")], int(sys.argv[3])
    with Image.open(path) as im:
        im.load()
        ink = im.convert("L").crop(rect).point(lambda v: 255 if v < 96 else 0)
    box = ink.getbbox()
    if not box:
        print("no ink in the rectangle")
        sys.exit(1)
    left, top, right, bottom = box
    width = (right - left) / count
    problems = []
    shapes = []
    for i in range(count):
        column = ink.crop((round(left + i * width), top, round(left + (i + 1) * width), bottom))
        shapes.append(column.tobytes())
        outline = column.getbbox()
        if not outline:
            problems.append(f"character {i + 1}: no ink")
            continue
        inside = column.crop((outline[0] + 2, outline[1] + 2, outline[2] - 2, outline[3] - 2))
        if inside.width <= 0 or inside.height <= 0 or not inside.getbbox():
            problems.append(f"character {i + 1}: a hollow box")
    if len(set(shapes)) < count:
        problems.append("characters drawn alike, as missing-glyph boxes are")
    print("\n".join(problems) if problems else "ok")
    sys.exit(1 if problems else 0)


main()
