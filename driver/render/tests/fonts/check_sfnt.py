#!/usr/bin/python3
"""Reads a downloaded TrueType font header as the device would and hands its "GT" sfnt to
fontTools. Prints what it found, one fact a line; exits non-zero on the first thing wrong.

usage: check_sfnt.py HEADER ORIGINAL_FONT [FONT_NUMBER]
"""
import io
import struct
import sys

from fontTools.ttLib import TTFont


def fail(why):
    print("bad: " + why)
    sys.exit(1)


def main():
    header = open(sys.argv[1], "rb").read()
    original = TTFont(sys.argv[2], fontNumber=int(sys.argv[3]) if len(sys.argv) > 3 else 0)
    fmt, orient, symbol_set, tech, variety, chars = struct.unpack(">BBHBBH", header[:8])
    print("header format %d orientation %d symbolset %d technology %d variety %d characters %d" %
          (fmt, orient, symbol_set, tech, variety, chars))
    if header[8:10] != b"GT":
        fail("no GT segment first")
    size = struct.unpack(">L", header[10:14])[0]
    sfnt = header[14:14 + size]
    if header[14 + size:] != b"\xff\xff\x00\x00\x00\x00":
        fail("the null segment does not end the header")
    version, n, search, selector, shift = struct.unpack(">LHHHH", sfnt[:12])
    power = 1
    while power * 2 <= n:
        power *= 2
    if (search, selector, shift) != (power * 16, power.bit_length() - 1, n * 16 - power * 16):
        fail("searchRange %d entrySelector %d rangeShift %d for %d tables" % (search, selector, shift, n))
    print("directory version %08x tables %d searchRange %d entrySelector %d rangeShift %d" %
          (version, n, search, selector, shift))
    tags = []
    end = 12 + 16 * n
    for i in range(n):
        tag, checksum, offset, length = struct.unpack(">4sLLL", sfnt[12 + 16 * i:28 + 16 * i])
        tag = tag.decode("latin-1")
        tags.append(tag)
        if tag == "gdir":
            if (checksum, offset, length) != (0, 0, 0):
                fail("gdir is not a zero entry")
            continue
        if offset != end or offset % 4:
            fail("%s at %d, the tables do not follow each other padded to 4 bytes" % (tag, offset))
        end = offset + (length + 3) // 4 * 4
        if original.reader[tag] != sfnt[offset:offset + length]:
            fail("%s differs from the font's" % tag)
    if end != len(sfnt):
        fail("%d bytes of the segment after the last table" % (len(sfnt) - end))
    print("tables " + ",".join(t.strip() for t in tags))
    # The reader's own check of every table checksum (the head table's without its adjustment).
    font = TTFont(io.BytesIO(sfnt), checkChecksums=2)
    for tag in tags:
        if tag != "gdir":
            font[tag]  # every table decompiles
    print("fonttools loads it: glyphs %d" % font["maxp"].numGlyphs)


if __name__ == "__main__":
    main()
