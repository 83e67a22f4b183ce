#!/usr/bin/python3
"""The columns a field's text inks in a picture: the rectangle's most common colour is the
field's background (a selection's band), and within that band's bounds every pixel of another
colour is ink. Prints "<first> <last>" (picture
columns), or "none". Usage: check_field_ink.py <image> <left> <top> <right> <bottom>"""
import sys
from collections import Counter

from PIL import Image


def main(image, left, top, right, bottom):
    picture = Image.open(image).convert("RGB")
    pixels = [(x, y, picture.getpixel((x, y))) for y in range(top, bottom) for x in range(left, right)]
    background = Counter(colour for _, _, colour in pixels).most_common(1)[0][0]
    band = [(x, y) for x, y, colour in pixels if colour == background]
    xs, ys = [x for x, _ in band], [y for _, y in band]
    columns = [x for x, y, colour in pixels
               if colour != background and min(xs) < x < max(xs) and min(ys) < y < max(ys)]
    print(f"{min(columns)} {max(columns)}" if columns else "none")


if __name__ == "__main__":
    main(sys.argv[1], *(int(v) for v in sys.argv[2:6]))
