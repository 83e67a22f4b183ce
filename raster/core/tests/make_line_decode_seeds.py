#!/usr/bin/env python3
# Writes the line decoders' fuzz seeds (line_decode_fuzz.cpp's input: width-1, height-1, the
# bits/samples/direction byte, the code block size and padding, then the data) into the folder
# given: Sun raster run codes of whole images, with runs, escaped 0x80 bytes and rows that end
# inside a run, which the raw reader reads as its rows.
import os
import sys


def runs(line):
    """Sun raster coding of one byte string: runs of 3 or more as 0x80 n v, 0x80 as 0x80 0."""
    out, i = bytearray(), 0
    while i < len(line):
        v, n = line[i], 1
        while i + n < len(line) and line[i + n] == v and n < 256:
            n += 1
        if n >= 3 or v == 0x80:
            out += bytes([0x80, 0, ]) if (v == 0x80 and n == 1) else bytes([0x80, n - 1, v])
            i += n
        else:
            out.append(v)
            i += 1
    return bytes(out)


def image(width, height, bits, samples):
    row = (width * bits * samples + 15) // 16 * 2  # rows padded to 16 bits
    data = bytearray()
    for y in range(height):
        data += bytes(((x * 7 + y) // 5 * 0x11 if x % 9 else 0x80) & 0xFF for x in range(row))
    return bytes(data)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    cases = [  # name, width, height, flags (1: 8 bits, 2: three samples, 4 and 8: direction), block
        ("gray1", 16, 8, 0, 3),
        ("gray8", 12, 6, 1, 7),
        ("rgb8", 9, 5, 3, 15),
        ("rgb8_bottom_up", 9, 5, 3 | 4, 0),
        ("bits_top_down", 40, 3, 8, 1),
    ]
    for name, w, h, flags, block in cases:
        bits = 8 if flags & 1 else 1
        samples = 3 if flags & 2 else 1
        head = bytes([w - 1, h - 1, flags, block])
        with open(os.path.join(folder, "seed_" + name), "wb") as f:
            f.write(head + runs(image(w, h, bits, samples)))


if __name__ == "__main__":
    main(sys.argv[1])
