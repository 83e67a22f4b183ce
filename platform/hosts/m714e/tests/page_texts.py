#!/usr/bin/python3
"""The texts a PCL XL job puts on its pages, read back independently of the driver: the job is
decoded by pclxl_decode.py, each downloaded TrueType character is mapped through the glyph index
its data carries to the character the font file's cmap gives that glyph (fontTools), and each
Text operator's codes are turned into characters: through the downloaded font it was set in, or,
for a resident font, as the codes themselves. One line per page ("page N"), then one line per
Text operator in stream order. Characters of a bitmap font (which carry no glyph index) print
as "?".
Usage: page_texts.py <pclxl_decode.py> <job file> <font file>"""
import re
import subprocess
import sys

from fontTools.ttLib import TTFont


def main(decoder, job, font_file):
    font = TTFont(font_file, lazy=True)
    order = font.getGlyphOrder()
    by_glyph = {}
    for code, name in font.getBestCmap().items():
        by_glyph.setdefault(name, chr(code))
    decoded = subprocess.run(["/usr/bin/python3", decoder, job], capture_output=True, text=True)
    if decoded.returncode != 0:
        sys.exit("page_texts.py: the decoder refused the job: " + decoded.stdout[-500:] + decoded.stderr)
    chars = {}  # font name -> {code: character}
    defining = None
    current = None
    page = 0
    for line in decoded.stdout.splitlines():
        op = line.split(" ", 1)[0]
        name = re.search(r'FontName=ubyte_array:"([^"]*)"', line)
        if op == "BeginChar":
            defining = chars.setdefault(name.group(1), {})
        elif op == "ReadChar":
            code = int(re.search(r"CharCode=uint16:(\d+)", line).group(1))
            data = bytes.fromhex(re.search(r"data=\d+:([0-9a-f]+)", line).group(1))
            # Class 1 and 2 characters of a TrueType font carry the glyph index after their header.
            glyph = int.from_bytes(data[4:6], "big") if len(data) >= 6 and data[0] == 1 and data[1] in (0, 1, 2) else None
            defining[code] = by_glyph.get(order[glyph], "?") if glyph is not None and glyph < len(order) else "?"
        elif op == "EndChar":
            defining = None
        elif op == "SetFont":
            current = name.group(1)
        elif op == "BeginPage":
            page += 1
            print("page %d" % page)
        elif op == "Text":
            codes = [int(c) for c in re.search(r"TextData=u(?:int16|byte)_array:\[([0-9,]*)\]", line).group(1).split(",") if c]
            table = chars.get(current)
            print("".join(table.get(c, "?") if table is not None else chr(c) for c in codes))


if __name__ == "__main__":
    main(*sys.argv[1:4])
