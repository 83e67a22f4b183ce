#!/usr/bin/python3
"""Reads with PIL which pictures of the resource module a window's picture shows: each claim's
picture, as draw-resmodule-pictures draws it, must lie there pixel for pixel (its ground, which
the window shows through, aside).

  check_picture_ids.py <png> <x,y=id>...

Each claim names the place 2 pixels right of and below a bitmap's top left corner (4 right of and
12 below an icon's) in the PNG, and the id of the picture that must be drawn there. Prints "ok" or
what differs, one line each, and exits 1 on a failure.
"""
import importlib.machinery
import importlib.util
import sys

from PIL import Image

BITMAP_ANCHOR, ICON_ANCHOR = (2, 2), (4, 12)


def drawing_script():
    loader = importlib.machinery.SourceFileLoader("draw_pictures", "scripts/draw-resmodule-pictures")
    found = importlib.util.spec_from_loader("draw_pictures", loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module


def differences(px, width, height, picture, left, top):
    """(pixels of the picture's own that differ, pixels of its own)."""
    differ = own = 0
    for y, row in enumerate(picture):
        for x, colour in enumerate(row):
            if colour is None:
                continue
            own += 1
            at = (left + x, top + y)
            if not (0 <= at[0] < width and 0 <= at[1] < height) or px[at] != colour:
                differ += 1
    return differ, own


def main():
    draw = drawing_script()
    icons = set(draw.ICONS + draw.MARGIN_ARROWS + draw.EDGE_ICONS)
    problems = []
    with Image.open(sys.argv[1]) as im:
        px = im.convert("RGB").load()
        width, height = im.size
    for claim in sys.argv[2:]:
        place, wanted = claim.split("=")
        x, y = (int(v) for v in place.split(","))
        ident = int(wanted)
        kinds = []
        try:
            kinds.append((draw.pixels(ident), BITMAP_ANCHOR))
        except KeyError:
            pass
        if ident in icons:
            kinds.append((draw.pixels(ident, icon=True), ICON_ANCHOR))
        if not kinds:
            problems.append(f"{claim}: the module has no picture {ident}")
            continue
        found = [differences(px, width, height, picture, x - ax, y - ay) for picture, (ax, ay) in kinds]
        if not any(differ == 0 and own > 0 for differ, own in found):
            differ, own = min(found)
            problems.append(f"{claim}: {differ} of the picture's {own} pixels differ")
    for p in problems:
        print(p)
    if not problems:
        print("ok")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
