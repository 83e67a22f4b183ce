#!/usr/bin/python3
"""Checks a picture of a window with PIL, sharing nothing with the writer.

  check_paint_png.py <png> <width> <height> <colour@rect=all|none>...

The picture must be a PNG of the size given. Each claim names a colour as r,g,b and a rectangle
as left,top,right,bottom (right and bottom outside it): "all" holds when every pixel inside is
of that colour, "none" when no pixel inside is, "some" when at least one is. Prints "ok" or what failed, one line each, and
exits 1 on a failure.
"""
import sys

from PIL import Image


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    problems = []
    with Image.open(path) as im:
        im.load()
        if im.format != "PNG":
            problems.append(f"not a PNG but {im.format}")
        if im.size != (width, height):
            problems.append(f"{im.size[0]} x {im.size[1]}, not {width} x {height}")
        px = im.convert("RGB").load()
    for claim in sys.argv[4:]:
        colour_text, rest = claim.split("@")
        rect_text, how = rest.split("=")
        colour = tuple(int(v) for v in colour_text.split(","))
        left, top, right, bottom = (int(v) for v in rect_text.split(","))
        same = sum(1 for y in range(top, bottom) for x in range(left, right) if px[x, y] == colour)
        area = (right - left) * (bottom - top)
        if how == "all" and same != area:
            problems.append(f"{claim}: {area - same} of {area} pixels of another colour")
        elif how == "none" and same:
            problems.append(f"{claim}: {same} pixels of that colour")
        elif how == "some" and not same:
            problems.append(f"{claim}: no pixel of that colour")
        elif how not in ("all", "none", "some"):
            problems.append(f"{claim}: no such claim")
    print("\n".join(problems) if problems else "ok")
    sys.exit(1 if problems else 0)


main()
