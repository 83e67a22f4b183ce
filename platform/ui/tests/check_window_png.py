#!/usr/bin/python3
"""Checks pictures of a dialog with PIL, as a reader that shares nothing with the writer.

The manifest (JSON) names the whole picture and its expected size in pixels; for each caption a
picture without it, whose difference from the whole must lie inside the caption's control; for
each two-state control its pictures checked and unchecked, which must differ inside the control
only; and, when the window has one, an owner-drawn control with the colour its owner fills it
with ("owner" is left out for a window without). Every key but "owner" must be there. Several
manifests may be given, each problem then named by its manifest. Prints "ok" or what failed,
one line each, and exits 1 on a failure.

The manifest of a live window ("controls") holds each visible control's place, class, text and
kind (and its tooltip, when a tooltip control of the window has it as a tool), the parts of its
bars (menu bar items, toolbar buttons with their tooltips, status panes)
and, for a caption, a picture without it. With --labelled the window is also checked to be
labelled: a button, check box, radio button, group box, menu bar item or status pane shows a text
(a radio button of a grid of places may instead be named by its row's and its column's labels in
the group box that holds it), a toolbar button has a tooltip, an edit, combo box, list box, list view, tree, trackbar or
date field has a label, unless it is a pane of a frame, and no pixel is magenta, the ground of a
picture drawn as a stub.

With --painted the window paints its own client (a picture with texts drawn on it, as a
program's picture window does): what lies outside its controls is its own drawing, not stray ink,
and the caller checks those texts itself.

Usage: check_window_png.py [--labelled] [--painted] MANIFEST...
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


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def text_box(c):
    # Where the text's extent lies in its control: the first line at the top, placed by its alignment.
    left, top, right, bottom = c["rect"]
    w, h = c["extent"]
    x = left if c["align"] == "left" else right - w if c["align"] == "right" else left + (right - left - w) // 2
    return [x, top, x + w, top + h]


# The labelled rule: what a person reads a control by. These show a text of their own...
NEEDS_TEXT = {"button", "check box", "radio button", "group box", "menu item", "status pane"}
# ...these are named by a label beside them: a static text ending at most LABEL_GAP pixels to
# their left on their row or directly above them, or a group box that holds them.
NEEDS_LABEL = {"edit", "combo box", "list box", "list view", "tree", "trackbar", "date field"}
LABEL_GAP = 8


def labelled(c, statics, groups):
    left, top, right, bottom = c["rect"]
    for s in statics:
        sl, st, sr, sb = s["rect"]
        beside = st < bottom and top < sb and sl < left and left - sr <= LABEL_GAP
        above = st < top and sb <= top + LABEL_GAP and top - sb <= LABEL_GAP and sl < right and left < sr
        if beside or above:
            return True
    return any(inside(c["rect"], g["rect"]) for g in groups)


def named_by_grid(c, statics, groups):
    # A radio button of a grid of places (no text of its own, a box too small for one) is read by
    # its row and its column: a captioned group box holds it, a static text of the box lies to its
    # left on its row and another above it over its column.
    left, top, right, bottom = c["rect"]
    for g in groups:
        if not inside(c["rect"], g["rect"]):
            continue
        held = [s for s in statics if inside(s["rect"], g["rect"])]
        row = any(s["rect"][1] < bottom and top < s["rect"][3] and s["rect"][2] <= left for s in held)
        column = any(s["rect"][3] <= top and s["rect"][0] < right and left < s["rect"][2] for s in held)
        if row and column:
            return True
    return False


def article(kind):
    return "an" if kind[0] in "aeiou" else "a"


MAGENTA = (255, 0, 255)


def check_labelled(m, problems, name, px, size):
    # A pane of a frame fills its place and needs no label; a picture (an image, an owner's
    # drawing) needs neither a text nor a label, but one drawn as a stub shows its magenta ground.
    magenta = sum(1 for y in range(size[1]) for x in range(size[0]) if px[x, y] == MAGENTA)
    if magenta:
        problems.append(f"{magenta} magenta pixels: a picture drawn as a stub")
    controls = m["controls"]
    statics = [c for c in controls if c.get("kind") == "static" and c["text"].strip()]
    groups = [c for c in controls if c.get("kind") == "group box" and c["text"].strip()]
    for c in controls:
        kind = c.get("kind")
        if kind in NEEDS_TEXT and not c["text"].strip():
            if kind == "radio button" and named_by_grid(c, statics, groups):
                continue
            problems.append(f"{name(c)}: {article(kind)} {kind} with no text")
        elif kind == "toolbar button" and not c.get("tooltip", "").strip():
            problems.append(f"{name(c)}: a toolbar button with no tooltip")
        elif kind in NEEDS_LABEL and not c.get("pane") and not labelled(c, statics, groups):
            problems.append(f"{name(c)}: {article(kind)} {kind} with no label")


def check_controls(m, problems, labelled_rule, painted=False):
    # The manifest of a live window: each control's place, class and text, a picture without each
    # text, and the text's extent in the control's font.
    size = m["size"]
    whole = load(m["image"], size, problems)
    px = whole.load()
    face = tuple(m["face"])
    controls = m["controls"]
    name = lambda c: f"{c['class']} {c['id']} {c['text']!r}"
    cl, ct, cr, cb = m["client"]
    # No ink in the client outside the controls.
    stray = [(x, y) for y in range(max(0, ct), min(size[1], cb)) for x in range(max(0, cl), min(size[0], cr))
             if px[x, y] != face and not any(c["rect"][0] <= x < c["rect"][2] and c["rect"][1] <= y < c["rect"][3]
                                             for c in controls)]
    if stray and not painted:
        problems.append(f"{len(stray)} pixels of ink outside the controls, the first at {stray[0]}")
    for c in controls:
        if "without" not in c:
            continue
        without = load(c["without"], size, problems)
        box = ImageChops.difference(whole, without).getbbox()
        left, top, right, bottom = c["rect"]
        if box is None:
            problems.append(f"{name(c)}: its text has no ink")
        elif not inside(box, c["rect"]):
            problems.append(f"{name(c)}: ink at {list(box)}, outside its control {c['rect']}")
        # Nothing clipped: the extent fits, and no ink reaches the edge a line would go on past.
        w, h = c["extent"]
        if w > right - left or h > bottom - top:
            problems.append(f"{name(c)}: the text needs {w} x {h}, its control is {right - left} x {bottom - top}")
        elif box is not None and c["align"] == "left" and not c["wordbreak"] and box[2] >= right:
            problems.append(f"{name(c)}: its ink reaches the control's right edge")
        # No other control lies over the text, save one that holds this control whole.
        tb = text_box(c)
        for o in controls:
            if o is c or o.get("group") or o.get("part"):
                continue
            holds = inside(c["rect"], o["rect"])
            if not holds and overlaps(tb, o["rect"]):
                problems.append(f"{name(c)}: its text is under {name(o)}")
    if labelled_rule:
        check_labelled(m, problems, name, px, size)
    if "title" in m:
        # The caption of a top-level window: its colour above the client, with the title's ink.
        caption = tuple(m["caption"])
        band = [(x, y) for y in range(0, ct) for x in range(size[0]) if px[x, y] == caption]
        if len(band) < size[0] * 4:
            problems.append("the window has no caption above its client")
        elif m["title"]:
            ys = [y for _, y in band]
            inked = sum(1 for y in range(min(ys), max(ys) + 1) for x in range(size[0])
                        if px[x, y] != caption and px[x, y] != face and 3 < x < size[0] - 40)
            if inked < 10:
                problems.append("the caption shows no title")


def check(path, labelled_rule=False, painted=False):
    """The problems of one manifest."""
    with open(path, encoding="utf-8") as f:
        m = json.load(f)
    problems = []
    if "controls" in m:
        check_controls(m, problems, labelled_rule, painted)
        return problems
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
    return problems


def main():
    # Several manifests are checked in one run, each problem then named by its manifest.
    paths = sys.argv[1:]
    labelled_rule = "--labelled" in paths
    painted = "--painted" in paths
    paths = [p for p in paths if p not in ("--labelled", "--painted")]
    problems = []
    for path in paths:
        problems += [p if len(paths) == 1 else f"{path}: {p}" for p in check(path, labelled_rule, painted)]
    for p in problems:
        print(p)
    if not problems:
        print("ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
