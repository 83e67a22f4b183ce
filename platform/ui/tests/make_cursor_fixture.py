#!/usr/bin/python3
"""Writes fixture_arrow.cur: one 32 x 32 monochrome image of an arrow, its hotspot at (5, 9).

Usage: make_cursor_fixture.py OUT. The arrow is drawn from the rows below ('#' black, '.'
clear); the rest of the image is clear.
"""
import struct
import sys

ARROW = [
    "#",
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#....#####",
    "#..#.#",
    "##..#.#",
    "#...#.#",
]
SIZE, HOT = 32, (5, 9)


def image():
    # A BITMAPINFOHEADER of twice the height (colour and mask), a two-colour table, the XOR rows
    # and the AND rows, each bottom-up and padded to 32 bits.
    stride = SIZE // 8
    xor, mask = bytearray(stride * SIZE), bytearray(b"\xff" * stride * SIZE)
    for y in range(SIZE):
        row = SIZE - 1 - y
        line = ARROW[y] if y < len(ARROW) else ""
        for x, c in enumerate(line):
            if c in "#.":
                mask[row * stride + x // 8] &= ~(0x80 >> (x % 8)) & 0xFF
            if c == ".":
                xor[row * stride + x // 8] |= 0x80 >> (x % 8)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    return header + struct.pack("<II", 0x000000, 0xFFFFFF) + bytes(xor) + bytes(mask)


def main():
    body = image()
    out = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, HOT[0], HOT[1], len(body), 22)
    with open(sys.argv[1], "wb") as f:
        f.write(out + body)


if __name__ == "__main__":
    main()
