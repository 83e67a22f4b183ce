#!/usr/bin/python3
"""Checks a picture of the source's About box with PIL, against the dialog picture manifest.

Usage: check_about_png.py <manifest.json> <version text> <logo r,g,b> <width> <height> <l,t,r,b>
The picture must have the given size, which the manifest must also name; the version control
must hold the version text at the rectangle given, and there must be dark pixels inside it; the logo's
colour must cover part of the logo control, and no pixel of the picture may be magenta (the
logo's transparent colour). Prints "ok" or what failed, one line each.
"""
import json
import sys

from PIL import Image

VERSION_ID = 1223
LOGO_ID = 1175
MAGENTA = (255, 0, 255)


def dark(p):
    return sum(p) < 3 * 96


def main():
    manifest = json.load(open(sys.argv[1]))
    version_text = sys.argv[2]
    logo = tuple(int(v) for v in sys.argv[3].split(","))
    size = [int(sys.argv[4]), int(sys.argv[5])]
    version_rect = [int(v) for v in sys.argv[6].split(",")]
    problems = []
    if manifest["size"] != size:
        problems.append(f"the manifest names {manifest['size']}, not {size}")
    with Image.open(manifest["image"]) as im:
        if im.format != "PNG":
            problems.append(f"not a PNG but {im.format}")
        if list(im.size) != size:
            problems.append(f"{im.size[0]} x {im.size[1]}, not {size[0]} x {size[1]}")
        px = im.convert("RGB").load()
        width, height = im.size
    controls = {c["id"]: c for c in manifest["controls"]}
    version = controls.get(VERSION_ID)
    if not version or version["text"] != version_text:
        problems.append(f"the version control says {version and version['text']!r}, not {version_text!r}")
    elif version["rect"] != version_rect:
        problems.append(f"the version control lies at {version['rect']}, not {version_rect}")
    else:
        left, top, right, bottom = version["rect"]
        ink = [(x, y) for y in range(top, bottom) for x in range(left, right) if dark(px[x, y])]
        if not ink:
            problems.append(f"no text pixels in the version control at {version['rect']}")
    logo_control = controls.get(LOGO_ID)
    if not logo_control:
        problems.append("no logo control")
    else:
        left, top, right, bottom = logo_control["rect"]
        painted = sum(1 for y in range(top, bottom) for x in range(left, right) if px[x, y] == logo)
        if painted < 100:
            problems.append(f"{painted} pixels of the logo's colour in the logo control at {logo_control['rect']}")
    magenta = sum(1 for y in range(height) for x in range(width) if px[x, y] == MAGENTA)
    if magenta:
        problems.append(f"{magenta} magenta pixels")
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
