"""An independent reader of IMS layered streams, for the writer's tests: it reads every word
of the stream, checks the header, each record's fields against one another, the data length,
the zero padding to a word boundary and the terminator with its object count, and prints what
it found, one line per part:

    header <magic> <version> <X_dim> <Y_dim> <X_res> <Y_res> <SubSampling>
    object <the 17 record words> <data as hex>
    end <NumObjects>

A stream it cannot take gives one line "error: <why>" and exit status 1.
Usage: ims_check.py <stream file>
"""

import struct
import sys

MAGIC = 0x736D692E
VERSION = 0x00010000
TERMINATOR = 0xDEADFEED
# colour space -> (channels, bits) of uncompressed rows
SPACES = {1: (1, 1), 2: (1, 1), 16: (1, 8), 18: (1, 8), 19: (1, 8), 20: (1, 8),
          32: (3, 8), 33: (3, 8), 35: (3, 8), 36: (3, 8), 38: (3, 8), 39: (3, 8)}
TYPES = {1, 2, 3, 4, 6, 7}
COMPRESSIONS = {1, 2, 3, 16, 17, 32}


class Bad(Exception):
    pass


def words(data, at, n):
    if at + 4 * n > len(data):
        raise Bad("stream ends inside the words at %d" % at)
    return list(struct.unpack_from("<%dI" % n, data, at))


def check(data):
    out = []
    head = words(data, 0, 7)
    magic, version, xdim, ydim, xres, yres, sub = head
    if magic != MAGIC:
        raise Bad("magic %08x" % magic)
    if version != VERSION:
        raise Bad("version %08x" % version)
    if xres == 0 or yres == 0:
        raise Bad("zero resolution")
    if sub not in (1, 2, 3, 4):
        raise Bad("SubSampling %d" % sub)
    out.append("header " + " ".join(str(v) for v in head))
    at = 28
    records = 0
    previous = None
    while True:
        (first,) = words(data, at, 1)
        if first == TERMINATOR:
            (count,) = words(data, at + 4, 1)
            if count != records + 1:
                raise Bad("NumObjects %d for %d records" % (count, records))
            if at + 8 != len(data):
                raise Bad("%d bytes after the terminator" % (len(data) - at - 8))
            if previous == 2:
                raise Bad("a mask without its image")
            out.append("end %d" % count)
            return out
        rec = words(data, at, 17)
        (otype, x, y, xe, ye, w, h, line_bytes, comp, space) = rec[:10]
        white, sep, num = rec[10:13], rec[13:16], rec[16]
        if otype not in TYPES:
            raise Bad("object type %d" % otype)
        if comp not in COMPRESSIONS:
            raise Bad("compression %d" % comp)
        if space not in SPACES:
            raise Bad("colour space %d" % space)
        if w == 0 or h == 0:
            raise Bad("zero size")
        if any(v > 255 for v in white + sep):
            raise Bad("colour word above 255")
        channels, bits = SPACES[space]
        # A colour mask's rows are its bilevel mask; the colour space is the colour's.
        rows_channels, rows_bits = (1, 1) if otype == 3 else (channels, bits)
        if comp in (1, 2, 3):
            if line_bytes != (w * rows_channels * rows_bits + 7) // 8:
                raise Bad("LineBytes %d for %d x %d x %d" % (line_bytes, w, rows_channels, rows_bits))
            if num != line_bytes * h:
                raise Bad("NumBytes %d for %d rows of %d" % (num, h, line_bytes))
        elif line_bytes != 0:
            raise Bad("LineBytes %d for compression %d" % (line_bytes, comp))
        if channels == 1 and (white[1], white[2]) != (255, 255):
            raise Bad("one-channel white words %r" % (white,))
        if otype != 3 and sep != [0, 0, 0]:
            raise Bad("Sep %r on a type %d record" % (sep, otype))
        if previous == 2 and (otype != 1 or (x, y, xe, ye) != prev_rect):
            raise Bad("a mask not followed by its image")
        if otype == 2 and space not in (1, 2):
            raise Bad("a mask in colour space %d" % space)
        body = data[at + 68:at + 68 + num]
        if len(body) != num:
            raise Bad("data ends early")
        if comp == 32 and body[:2] != b"\xff\xd8":
            raise Bad("JPEG data without SOI")
        pad = (-num) % 4
        padding = data[at + 68 + num:at + 68 + num + pad]
        if padding != b"\0" * pad:
            raise Bad("padding %r" % padding)
        out.append("object " + " ".join(str(v) for v in rec) + " " + body.hex())
        records += 1
        previous, prev_rect = otype, (x, y, xe, ye)
        at += 68 + num + pad
        if at % 4:
            raise Bad("record off a word boundary")


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        lines = check(data)
    except Bad as e:
        print("error: %s" % e)
        sys.exit(1)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
