#!/usr/bin/python3
"""Checks the colour balance grid's cells in the dialog's pictures: each cell, given as [image,
left, top, right, bottom, 0xRRGGBB], is filled with its colour inside a one-pixel black border.
Prints "ok" or what differs. Usage: check_color_grid.py <cells.json>"""
import json
import sys

from PIL import Image


def main(path):
    images = {}
    faults = []
    for image, left, top, right, bottom, want in json.load(open(path, encoding="utf-8")):
        if image not in images:
            images[image] = Image.open(image).convert("RGB")
        picture = images[image]
        colour = ((want >> 16) & 255, (want >> 8) & 255, want & 255)
        for x in range(left, right):
            for y in range(top, bottom):
                edge = x in (left, right - 1) or y in (top, bottom - 1)
                expected = (0, 0, 0) if edge else colour
                got = picture.getpixel((x, y))
                if got != expected:
                    faults.append(f"{image} ({x}, {y}): {got}, not {expected}")
                    break
            else:
                continue
            break
    print("ok" if not faults else "\n".join(faults[:10]))


if __name__ == "__main__":
    main(sys.argv[1])
