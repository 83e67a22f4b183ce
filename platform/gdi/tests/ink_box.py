#!/usr/bin/python3
"""Finds the ink of a picture with PIL, sharing nothing with the writer.

  ink_box.py <picture>

Prints the bounds of every pixel that is not white as "left top right bottom" (right and bottom
outside), "none" when the picture is white; exits 1 when the picture cannot be read.
"""
import sys

from PIL import Image, ImageChops


def main():
    with Image.open(sys.argv[1]) as im:
        rgb = im.convert("RGB")
    white = Image.new("RGB", rgb.size, (255, 255, 255))
    box = ImageChops.difference(rgb, white).getbbox()
    print("none" if box is None else " ".join(str(v) for v in box))


main()
