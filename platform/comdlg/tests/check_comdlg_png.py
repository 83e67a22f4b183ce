#!/usr/bin/python3
"""Checks pictures of the common dialogs with PIL, sharing nothing with the code that drew them.

  file <png> <width> <height> <list l t r b> <ok l t r b>
      the picture is the dialog's size; the file list shows the names (dark ink inside it) and
      the OK button its text.
  color <png> <width> <height> (<l t r b> <rrggbb>)...
      the picture is the dialog's size and each swatch's inside (one pixel in from its frame) is
      its colour throughout.
Prints "ok" or what failed, one line each, and exits 1 on a failure.
"""
import sys

from PIL import Image


def dark_pixels(im, box):
    left, top, right, bottom = box
    px = im.load()
    return sum(1 for y in range(top, bottom) for x in range(left, right) if sum(px[x, y]) < 3 * 96)


def main(argv):
    kind, path, width, height = argv[1], argv[2], int(argv[3]), int(argv[4])
    rest = argv[5:]
    problems = []
    with Image.open(path) as im:
        im.load()
        rgb = im.convert("RGB")
    if rgb.size != (width, height):
        problems.append(f"{path}: {rgb.size[0]} x {rgb.size[1]}, not {width} x {height}")
    if kind == "file":
        boxes = [tuple(int(v) for v in rest[i:i + 4]) for i in (0, 4)]
        for label, box in zip(("file list", "OK button"), boxes):
            # A box's own frame is dark too: look inside it.
            inner = (box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3)
            if dark_pixels(rgb, inner) < 10:
                problems.append(f"{label} at {box}: no text drawn inside it")
    elif kind == "color":
        px = rgb.load()
        for i in range(0, len(rest), 5):
            left, top, right, bottom = (int(v) for v in rest[i:i + 4])
            want = tuple(int(rest[i + 4][k:k + 2], 16) for k in (0, 2, 4))
            wrong = [(x, y, px[x, y]) for y in range(top + 2, bottom - 2) for x in range(left + 2, right - 2)
                     if px[x, y] != want]
            if wrong:
                problems.append(f"swatch at {(left, top, right, bottom)}: {len(wrong)} pixels not {rest[i + 4]},"
                                f" first {wrong[0]}")
    else:
        problems.append(f"unknown kind {kind}")
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
