#!/usr/bin/python3
"""Reads the picture of the item kinds' test page with PIL, sharing nothing with the writer, and
checks where one entry of a list stands: a mark in the entry's first 16 pixels or nothing there,
the text starting at its column, and the second column starting at the tab stop.
Usage: check_list_columns.py <manifest> <control id> <client x> <client y> <row top> <row height>
       <mark 0|1> <text x or -1> <tab x or -1>
The client position is the list's client area inside the control's rectangle; x positions count
from the client's left edge. Prints "ok" or what failed, one line each, and exits 1 on a failure."""
import json
import sys
from collections import Counter

from PIL import Image

MARK = 16
# A glyph's ink may start a pixel or two right of its origin (its left side bearing).
BEARING = 3


def main(manifest_path, control_id, client_x, client_y, row_top, row_height, mark, text_x, tab_x):
    with open(manifest_path, encoding="utf-8") as f:
        manifest = json.load(f)
    with Image.open(manifest["image"]) as im:
        image = im.convert("RGB")
    controls = {c["id"]: c for c in manifest["controls"]}
    control = controls.get(control_id)
    if not control:
        print(f"control {control_id} is not in the picture")
        return 1
    left, top, right, _ = control["rect"]
    x0, y0 = left + client_x, top + client_y + row_top
    width = right - x0 - client_x  # the client's width, the frame on the right as on the left
    row = [[image.getpixel((x0 + x, y0 + y)) for x in range(width)] for y in range(row_height)]
    # The entry's background is the colour most of its row is filled with.
    background = Counter(p for line in row for p in line).most_common(1)[0][0]
    inked = sorted({x for line in row for x, p in enumerate(line) if p != background})
    problems = []

    def first_from(start):
        return next((x for x in inked if x >= start), None)

    marked = any(x < MARK for x in inked)
    if mark and not marked:
        problems.append("no mark in the entry's first 16 pixels")
    if text_x >= 0:
        if not mark and any(x < text_x for x in inked):
            problems.append(f"ink at {inked[0]}, left of the text's column {text_x}")
        if mark and any(MARK <= x < text_x for x in inked):
            problems.append(f"ink between the mark and the text's column {text_x}")
        start = first_from(text_x)
        if start is None or start >= text_x + BEARING:
            problems.append(f"the text starts at {start}, not at {text_x}")
    if tab_x >= 0:
        if any(tab_x - BEARING <= x < tab_x for x in inked):
            problems.append(f"ink just left of the tab stop {tab_x}")
        start = first_from(tab_x)
        if start is None or start >= tab_x + BEARING:
            problems.append(f"the second column starts at {start}, not at the tab stop {tab_x}")
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], *(int(v) for v in sys.argv[2:10])))
