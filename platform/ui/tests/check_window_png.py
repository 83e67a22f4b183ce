#!/usr/bin/python3
"""Checks pictures of a dialog with PIL, as a reader that shares nothing with the writer.

The manifest (JSON) names the whole picture and its expected size in pixels; for each caption a
picture without it, whose difference from the whole must lie inside the caption's control; for
each two-state control its pictures checked and unchecked, which must differ inside the control
only; and, when the window has one, an owner-drawn control with the colour its owner fills it
with ("owner" is left out for a window without). Every key but "owner" must be there. Several
manifests may be given, each problem then named by its manifest. Prints "ok" or what failed,
one line each, and exits 1 on a failure.

With --labels first, a live window's manifest is also checked as a person reads the page: every
input control (edit, combo box, list, spin, slider, check box and radio button) has a label, its
own text or a static text or group box caption in the control's row or just above it (a spin's
is its field's), and no pixel is magenta, the ground of a picture drawn as a stub.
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


def check_controls(m, problems):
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
    if stray:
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
            if o is c or o.get("group"):
                continue
            holds = inside(c["rect"], o["rect"])
            if not holds and overlaps(tb, o["rect"]):
                problems.append(f"{name(c)}: its text is under {name(o)}")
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


MAGENTA = (255, 0, 255)
# Button styles a person chooses with: check boxes and radio buttons.
CHOICE_BUTTONS = {2, 3, 4, 5, 6, 9}


def input_kind(c):
    """"field" for an edit, list, combo box or slider, "spin", "choice" for a check box or radio
    button, None for a control no one types into or chooses with."""
    cls = c["class"].lower()
    if cls in ("edit", "combobox", "listbox", "msctls_trackbar32"):
        return "field"
    if cls == "msctls_updown32":
        return "spin"
    if cls == "button" and not c.get("group") and (c.get("style", 0) & 0xF) in CHOICE_BUTTONS:
        return "choice"
    return None


def labelled_by(c, label, caption_height):
    """Whether the label (a static text, or a group box by its caption) names the control: in the
    control's row to its left, or just above it and over it."""
    left, top, right, bottom = c["rect"]
    height = bottom - top
    l, t, r, b = label["rect"]
    if label.get("group"):
        if not (l <= left and right <= r and t <= top):
            return False
        b = t + caption_height
    if r <= left + 2 and t < bottom and b > top:
        return True
    return b <= top + 1 and top - b <= height and l < right and r > left


def check_labels(m, problems):
    whole = load(m["image"], m["size"], [])
    px = whole.load()
    magenta = sum(1 for y in range(whole.size[1]) for x in range(whole.size[0]) if px[x, y] == MAGENTA)
    if magenta:
        problems.append(f"{magenta} magenta pixels: a picture drawn as a stub")
    controls = [c for c in m["controls"] if c["rect"][2] > c["rect"][0] and c["rect"][3] > c["rect"][1]]
    labels = [c for c in controls if c["text"].strip() and (c["class"].lower() == "static" or c.get("group"))]
    caption = max([c["extent"][1] for c in labels if "extent" in c and not c.get("group")] or [14])
    name = lambda c: f"{c['class']} {c['id']}"

    def labelled(c):
        return any(labelled_by(c, label, caption) for label in labels if label is not c)

    for c in controls:
        kind = input_kind(c)
        if kind is None or (kind == "choice" and c["text"].strip()):
            continue
        if kind == "spin":
            # The field the spin steps, just left of it in its row, names it.
            left, top, _, bottom = c["rect"]
            fields = [f for f in controls if input_kind(f) == "field" and -6 <= left - f["rect"][2] <= 6
                      and f["rect"][1] < bottom and f["rect"][3] > top]
            if any(labelled(f) for f in fields):
                continue
        elif labelled(c):
            continue
        problems.append(f"{name(c)} at {c['rect']}: no label in its row or just above it")


def check(path, labels=False):
    """The problems of one manifest."""
    with open(path, encoding="utf-8") as f:
        m = json.load(f)
    problems = []
    if "controls" in m:
        check_controls(m, problems)
        if labels:
            check_labels(m, problems)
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
    labels = bool(paths) and paths[0] == "--labels"
    if labels:
        paths = paths[1:]
    problems = []
    for path in paths:
        problems += [p if len(paths) == 1 else f"{path}: {p}" for p in check(path, labels)]
    for p in problems:
        print(p)
    if not problems:
        print("ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
