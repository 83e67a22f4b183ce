#!/usr/bin/python3
"""Writes a copy of a TrueType font under another family name (name records 1, 4, 6 and 16), so
a test has a screen font of a name the machine's font folder lacks.
Usage: renamed_font.py <source.ttf> <target.ttf> <family>"""
import sys

from fontTools.ttLib import TTFont


def main(source, target, family):
    with TTFont(source) as font:
        names = font["name"]
        for record in names.names:
            if record.nameID in (1, 4, 16):
                record.string = family
            elif record.nameID == 6:
                record.string = family.replace(" ", "")
        font.save(target)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
