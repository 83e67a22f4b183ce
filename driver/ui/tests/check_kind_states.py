#!/usr/bin/python3
"""Reads the picture of the item kinds' test page with PIL, sharing nothing with the writer, and
checks how its controls show one state: a disabled control's text in the grey text colour, an
edit made read-only on the face colour of the dialog and an editable one on white.
Usage: check_kind_states.py <manifest> <state> <grey r,g,b> <edit id> <text control id>
Prints "ok" or what failed, one line each, and exits 1 on a failure."""
import json
import sys

from PIL import Image


def colours(image, rect):
    left, top, right, bottom = rect
    return {image.getpixel((x, y)) for x in range(left, right) for y in range(top, bottom)}


def main(manifest_path, state, grey, edit_id, text_id):
    with open(manifest_path, encoding="utf-8") as f:
        manifest = json.load(f)
    with Image.open(manifest["image"]) as im:
        image = im.convert("RGB")
    face = tuple(manifest["face"])
    controls = {c["id"]: c for c in manifest["controls"]}
    problems = []
    # 1 and 15 show a plain control disabled; 1 and 14 leave an edit on the face colour (disabled,
    # or read-only), the others editable on white.
    disabled = state in (1, 15)
    if state != 6:
        text = controls.get(text_id)
        if not text:
            problems.append(f"control {text_id} is not in the picture")
        elif (grey in colours(image, text["rect"])) != disabled:
            problems.append(f"control {text_id}: grey text {'missing' if disabled else 'where none belongs'}")
        edit = controls.get(edit_id)
        if not edit:
            problems.append(f"edit {edit_id} is not in the picture")
        else:
            left, top, right, bottom = edit["rect"]
            # Inside its frame, left of its text.
            inner = image.getpixel((right - 3, (top + bottom) // 2))
            wanted = face if state in (1, 14) else (255, 255, 255)
            if inner != wanted:
                problems.append(f"edit {edit_id}: background {inner}, not {wanted}")
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    grey = tuple(int(v) for v in sys.argv[3].split(","))
    sys.exit(main(sys.argv[1], int(sys.argv[2]), grey, int(sys.argv[4]), int(sys.argv[5])))
