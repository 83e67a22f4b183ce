#!/usr/bin/python3
"""Checks pictures stretched over their controls: each control, given as [image, left, top,
right, bottom, [top-left, top-right, bottom-left, bottom-right]] with its client rectangle in the
picture and the colours (0xRRGGBB) of the bitmap's four quadrants, shows each quadrant's colour
over its share of the rectangle, the rows and columns where two quadrants meet left out, so the
bitmap fills the whole rectangle at any scale. Prints "ok" or what differs.
Usage: check_stretched.py <controls.json>"""
import json
import sys

from PIL import Image


def rgb(value):
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


def main(path):
    images = {}
    faults = []
    for image, left, top, right, bottom, quadrants in json.load(open(path, encoding="utf-8")):
        if image not in images:
            images[image] = Image.open(image).convert("RGB")
        picture = images[image]
        mid_x, mid_y = (left + right) / 2, (top + bottom) / 2
        for y in range(top, bottom):
            if abs(y + 0.5 - mid_y) < 1.5:
                continue
            for x in range(left, right):
                if abs(x + 0.5 - mid_x) < 1.5:
                    continue
                want = rgb(quadrants[(2 if y >= mid_y else 0) + (1 if x >= mid_x else 0)])
                got = picture.getpixel((x, y))
                if got != want:
                    faults.append(f"{image} ({x}, {y}) of [{left}, {top}, {right}, {bottom}]: {got}, not {want}")
                    break
            if faults:
                break
    print("ok" if not faults else "\n".join(faults[:10]))


if __name__ == "__main__":
    main(sys.argv[1])
