#!/usr/bin/python3
"""The About box's logo (bitmap 12000): the maker's mark, a blue sheet with a folded corner and
the letter C, beside the model's name, on a magenta ground the box draws transparent. An 8-bit
picture with a 256-entry colour table, as the box's other pictures are.

    draw_about_logo.py OUTDIR

writes about_logo.bmp and about_logo.rc, which names it, into OUTDIR.
"""
import os
import struct
import sys

WIDTH, HEIGHT = 96, 64
PALETTE = [(255, 0, 255), (0, 64, 160), (255, 255, 255), (0, 0, 0), (170, 205, 255), (96, 128, 160)]
PALETTE += [(0, 0, 0)] * (256 - len(PALETTE))
GROUND, BLUE, WHITE, BLACK, SKY, STEEL = range(6)

# 5 x 7 letters for the model's name under the mark.
GLYPHS = {
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
}


def draw():
    px = [[GROUND] * WIDTH for _ in range(HEIGHT)]
    # The sheet, its folded corner and its shadow.
    left, top, right, bottom, fold = 30, 4, 66, 46, 9
    for y in range(top + 2, bottom + 2):
        for x in range(left + 2, right + 2):
            px[y][x] = STEEL
    for y in range(top, bottom):
        for x in range(left, right):
            if x - (right - fold) > y - top:
                continue
            edge = x in (left, right - 1) or y in (top, bottom - 1) or x - (right - fold) == y - top
            px[y][x] = BLACK if edge else BLUE
    for y in range(top, top + fold):
        for x in range(right - fold, right - fold + (y - top) + 1):
            px[y][x] = SKY
    # The letter C, a ring open to the right.
    cx, cy, outer, inner = (left + right) // 2, (top + bottom) // 2, 12, 7
    for y in range(top, bottom):
        for x in range(left, right):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if inner * inner <= d <= outer * outer and not (x > cx and abs(y - cy) < 5):
                px[y][x] = WHITE
    # The model's name under the sheet.
    text = "M714e"
    x0 = (WIDTH - (len(text) * 6 - 1)) // 2
    for i, ch in enumerate(text):
        for r, row in enumerate(GLYPHS[ch]):
            for c, bit in enumerate(row):
                if bit == "1":
                    px[bottom + 6 + r][x0 + i * 6 + c] = BLUE
    return px


def write_bmp(path, px):
    stride = (WIDTH + 3) & ~3
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    rows = b"".join(bytes(row) + b"\0" * (stride - WIDTH) for row in reversed(px))
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    with open(path + ".tmp", "wb") as f:
        f.write(header + info + table + rows)
    os.replace(path + ".tmp", path)


def main():
    if len(sys.argv) != 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(sys.argv) == 2 else 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, "about_logo.bmp"), draw())
    with open(os.path.join(out, "about_logo.rc"), "w") as f:
        f.write('12000 BITMAP "about_logo.bmp"\n')
    return 0


if __name__ == "__main__":
    sys.exit(main())
