#!/usr/bin/python3
"""The pages' small pictures, drawn at build time: the constrained-option mark (icon group
10006, 16 x 16, a yellow warning triangle with a black bar), the web page link icon (bitmap
11000, a globe) and the status link picture (bitmap 12172, a printer with a green light). The
bitmaps are 8-bit with a 256-entry colour table on a magenta ground the pages draw
transparent; 12172 leaves its colours-used field 0, as a full table may.

    draw_page_pictures.py OUTDIR

writes the pictures and page_pictures.rc, which names them, into OUTDIR.
"""
import os
import struct
import sys

PALETTE = [(255, 0, 255), (0, 0, 0), (255, 255, 255), (0, 96, 200), (120, 190, 255), (60, 160, 60),
           (110, 110, 110), (200, 200, 200), (40, 200, 40), (250, 210, 0)]
PALETTE += [(0, 0, 0)] * (256 - len(PALETTE))
GROUND, BLACK, WHITE, BLUE, SKY, GREEN, GREY, SILVER, LIGHT, YELLOW = range(10)


def globe(size=24):
    px = [[GROUND] * size for _ in range(size)]
    c, r = (size - 1) / 2, size / 2 - 1
    for y in range(size):
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= r:
                land = (x - c) * 0.8 + (y - c) * 0.4 > 2 or ((x - c) < -3 and (y - c) < -2)
                px[y][x] = GREEN if land else SKY
                if d > r - 1.2 or abs(x - c) < 0.6 or abs(y - c) < 0.6:
                    px[y][x] = BLUE
    return px


def printer(width=32, height=24):
    px = [[GROUND] * width for _ in range(height)]
    for y in range(2, 8):
        for x in range(9, 23):
            px[y][x] = WHITE if 9 < x < 22 and y > 2 else BLACK
    for y in range(8, 19):
        for x in range(3, 29):
            edge = x in (3, 28) or y in (8, 18)
            px[y][x] = BLACK if edge else SILVER
    for y in range(15, 22):
        for x in range(8, 24):
            px[y][x] = BLACK if x in (8, 23) or y == 21 else WHITE
    for y in range(10, 13):
        for x in range(22, 26):
            px[y][x] = LIGHT
    return px


def write_bmp(path, px, colours_used):
    height, width = len(px), len(px[0])
    stride = (width + 3) & ~3
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    rows = b"".join(bytes(row) + b"\0" * (stride - width) for row in reversed(px))
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, colours_used, 0)
    write(path, header + info + table + rows)


def mark():
    """16 x 16 RGBA: a yellow triangle, black edge, black bar and dot."""
    size = 16
    rgba = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y in range(1, 15):
        half = (y - 1) * 7 / 13 + 0.5
        for x in range(size):
            if abs(x - 7.5) <= half:
                edge = abs(x - 7.5) > half - 1.2 or y == 14
                rgba[y][x] = (0, 0, 0, 255) if edge else (250, 210, 0, 255)
    for y in list(range(5, 10)) + [11, 12]:
        for x in (7, 8):
            rgba[y][x] = (0, 0, 0, 255)
    return rgba


def write_ico(path, rgba):
    size = len(rgba)
    xor = b"".join(struct.pack("<BBBB", b, g, r, a) for row in reversed(rgba) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rgba):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(line)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    write(path, header + entry + image)


def write(path, data):
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    if len(sys.argv) != 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(sys.argv) == 2 else 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_ico(os.path.join(out, "constrained_mark.ico"), mark())
    write_bmp(os.path.join(out, "web_link.bmp"), globe(), 256)
    write_bmp(os.path.join(out, "status_link.bmp"), printer(), 0)
    with open(os.path.join(out, "page_pictures.rc"), "w") as f:
        f.write('10006 ICON "constrained_mark.ico"\n11000 BITMAP "web_link.bmp"\n12172 BITMAP "status_link.bmp"\n')
    return 0


if __name__ == "__main__":
    sys.exit(main())
