#!/usr/bin/python3
"""Reads with PIL which pictures of the resource module a window's picture shows: each shows its
id in digits of one ink (draw-resmodule-pictures, whose reader of the digits is used here).

  check_picture_ids.py <png> <x,y=id>...

Each claim names where a picture's first digit starts in the PNG and the id that must be read
there. Prints "ok" or what was read instead, one line each, and exits 1 on a failure.
"""
import importlib.machinery
import importlib.util
import sys

from PIL import Image

INK = (0, 0, 128)


def drawing_script():
    loader = importlib.machinery.SourceFileLoader("draw_pictures", "scripts/draw-resmodule-pictures")
    found = importlib.util.spec_from_loader("draw_pictures", loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module


def main():
    draw = drawing_script()
    problems = []
    with Image.open(sys.argv[1]) as im:
        px = im.convert("RGB").load()
        width, height = im.size
    for claim in sys.argv[2:]:
        place, wanted = claim.split("=")
        x, y = (int(v) for v in place.split(","))
        read = draw.read_id(lambda a, b: px[a, b], width, height, INK, origin=(x, y))
        if read != int(wanted):
            problems.append(f"{claim}: read {read}")
    for p in problems:
        print(p)
    if not problems:
        print("ok")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
