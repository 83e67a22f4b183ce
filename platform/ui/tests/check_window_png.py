#!/usr/bin/python3
"""Checks pictures of a dialog with PIL, as a reader that shares nothing with the writer.

The manifest (JSON) names the whole picture and its expected size in pixels; for each caption a
picture without it, whose difference from the whole must lie inside the caption's control; for
each two-state control its pictures checked and unchecked, which must differ inside the control
only; and, when the window has one, an owner-drawn control with the colour its owner fills it
with ("owner" is left out for a window without). Every key but "owner" must be there. Prints
"ok" or what failed, one line each, and exits 1 on a failure.
"""
import json
import sys

from PIL import Image, ImageChops


def load(path, size, problems):
    with Image.open(path) as im:
        im.load()
        if im.format != "PNG":
            problems.append(f"{path}: not a PNG but {im.format}")
        if im.size != tuple(size):
            problems.append(f"{path}: {im.size[0]} x {im.size[1]}, not {size[0]} x {size[1]}")
        return im.convert("RGB")


def inside(box, rect):
    left, top, right, bottom = box
    return left >= rect[0] and top >= rect[1] and right <= rect[2] and bottom <= rect[3]


def check_owner(owner, whole, size, problems):
    left, top, right, bottom = owner["rect"]
    colour = tuple(owner["colour"])
    px = whole.load()
    painted = sum(1 for y in range(top, bottom) for x in range(left, right) if px[x, y] == colour)
    if painted * 2 < (right - left) * (bottom - top):
        problems.append(f"owner-drawn control at {owner['rect']}: {painted} pixels of its owner's colour")
    outside = sum(1 for y in range(size[1]) for x in range(size[0])
                  if px[x, y] == colour and not (left <= x < right and top <= y < bottom))
    if outside:
        problems.append(f"owner-drawn colour: {outside} pixels outside its control")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        m = json.load(f)
    problems = []
    size = m["size"]
    whole = load(m["image"], size, problems)
    if not m["captions"]:
        problems.append("no captions to check")
    for c in m["captions"]:
        without = load(c["without"], size, problems)
        box = ImageChops.difference(whole, without).getbbox()
        if box is None:
            problems.append(f"caption {c['name']!r}: no ink")
        elif not inside(box, c["rect"]):
            problems.append(f"caption {c['name']!r}: ink at {box}, outside its control {c['rect']}")
    unknown = set(m) - {"image", "size", "captions", "states", "owner"}
    if unknown:
        problems.append(f"manifest keys not known: {sorted(unknown)}")
    for s in m["states"]:
        off = load(s["unchecked"], size, problems)
        on = load(s["checked"], size, problems)
        box = ImageChops.difference(off, on).getbbox()
        if box is None:
            problems.append(f"control at {s['rect']}: checked and unchecked look the same")
        elif not inside(box, s["rect"]):
            problems.append(f"control at {s['rect']}: the states differ at {box}, outside it")
    if "owner" in m:
        check_owner(m["owner"], whole, size, problems)
    for p in problems:
        print(p)
    if not problems:
        print("ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
