#!/usr/bin/python3
"""Reads the family names of the TrueType font files in a folder with fontTools, sharing nothing
with the platform's font enumeration: each file's family (name 1, the Windows platform's English
record first), each family once, one a line in name order.
Usage: font_families.py <folder>"""
import os
import sys

from fontTools.ttLib import TTFont


def family(path):
    with TTFont(path, lazy=True) as font:
        names = font["name"]
        record = names.getName(1, 3, 1, 0x409) or names.getName(1, 1, 0, 0)
        return record.toUnicode() if record else None


def main(folder):
    families = set()
    for entry in sorted(os.listdir(folder)):
        if entry.lower().endswith((".ttf", ".otf")):
            name = family(os.path.join(folder, entry))
            if name:
                families.add(name)
    for name in sorted(families):
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
