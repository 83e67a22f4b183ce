#!/usr/bin/python3
"""Reads pixels of one control of a window picture that m714e-ui's picture step wrote.

Usage: picture_probe.py MANIFEST ID CLASS QUESTION
       picture_probe.py MANIFEST buttons
  ID and CLASS name the control in the manifest (the first with both); ID may be OUTER/INNER,
  the control INNER (of CLASS) lying inside the first control with the id OUTER;
  QUESTION is one of
    rect           its rectangle in the picture, as "left top right bottom"
    common         the most common colour in the control's rectangle, as "R G B"
    under          the share in percent of its pixels that equal the picture without the
                   control (what lies under it), as an integer
    near R G B     how many of its pixels lie within 24 of that colour in each channel
  buttons lists the toolbar buttons, one a line: id, how many of its pixels differ from the
  window's face colour (its picture), and its tool tip.
Exit 0 with the answer on standard output; 2 when the control is not in the manifest.
"""
import json
import sys
from collections import Counter

from PIL import Image


def main():
    with open(sys.argv[1]) as f:
        m = json.load(f)
    if sys.argv[2] == "buttons":
        img = Image.open(m["image"]).convert("RGB")
        face = tuple(m["face"])
        for c in m["controls"]:
            if c["class"] == "toolbar button":
                inked = sum(1 for p in img.crop(tuple(c["rect"])).getdata() if p != face)
                print(c["id"], inked, c.get("tooltip", ""))
        return 0
    ident, cls, question = sys.argv[2], sys.argv[3], sys.argv[4:]
    controls = m["controls"]
    if "/" in ident:
        outer, inner = (int(v) for v in ident.split("/"))
        box = next((c["rect"] for c in controls if c["id"] == outer), None)

        def inside(r):
            return box is not None and box[0] <= r[0] and box[1] <= r[1] and r[2] <= box[2] and r[3] <= box[3]

        rect = next((c["rect"] for c in controls if c["id"] == inner and c["class"] == cls and inside(c["rect"])), None)
    else:
        rect = next((c["rect"] for c in controls if c["id"] == int(ident) and c["class"] == cls), None)
    control = next((c for c in controls if c["rect"] == rect and c["class"] == cls), {})
    if rect is None:
        print(f"no control {ident} of class {cls}", file=sys.stderr)
        return 2
    if question[0] == "rect":
        print(*rect)
        return 0
    img = Image.open(m["image"]).convert("RGB").crop(tuple(rect))
    pixels = list(img.getdata())
    if question[0] == "under":
        without = Image.open(control["without"]).convert("RGB").crop(tuple(rect))
        same = sum(1 for a, b in zip(pixels, without.getdata()) if a == b)
        print(same * 100 // max(1, len(pixels)))
        return 0
    if question[0] == "common":
        r, g, b = Counter(pixels).most_common(1)[0][0]
        print(r, g, b)
    else:
        want = [int(v) for v in question[1:4]]
        print(sum(1 for p in pixels if all(abs(p[i] - want[i]) <= 24 for i in range(3))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
