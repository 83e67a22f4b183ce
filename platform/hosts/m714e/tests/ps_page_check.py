#!/usr/bin/env python3
"""Checks the pages Ghostscript drew of the PostScript road's job (png16m at 72 dpi): each page is
A4 (595 x 842), its frame is where the page puts it (a dark line 24 points in from each edge, a
white page inside it) and its filled square is in the top-left corner (36 to 108 points from the
top and the left edge). Prints one verdict a page; exits 1 when any page fails.

    ps_page_check.py <page.png>..."""

import sys

from PIL import Image


def dark(image, x, y):
    return image.getpixel((x, y)) < 128


def check(path):
    image = Image.open(path).convert("L")
    if image.size != (595, 842):
        return "size %s" % (image.size,)
    w, h = image.size
    # The frame: 6 device pixels at 300 dpi (about 1.4 points) centred 24 points in.
    frame = [(24, h // 2), (w - 25, h // 2), (w // 2, 24), (w // 2, h - 25)]
    missing = [p for p in frame if not (dark(image, *p) or dark(image, p[0] + 1, p[1]) or dark(image, p[0], p[1] + 1))]
    if missing:
        return "no frame at %s" % missing
    square = all(dark(image, x, y) for x in (40, 70, 104) for y in (40, 70, 104))
    if not square:
        return "no square in the top-left corner"
    if dark(image, 120, 120) or dark(image, w - 60, h - 60) or dark(image, 30, 30):
        return "ink where the page is blank"
    return None


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: ps_page_check.py <page.png>...\n")
        return 2
    failed = False
    for path in argv[1:]:
        why = check(path)
        print("%s: %s" % (path, why or "frame and square in place"))
        failed = failed or why is not None
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
