#!/usr/bin/python3
"""Prints the fields of a DFAX001 block as struct reads them: the tag, the count and, for each
recipient, its kind, number, prefix choice, name, second text and transmission mode, one line
each, texts as Python reprs.

usage: read_fax_block.py BLOCK
"""
import struct
import sys

HEAD, ENTRY = 1442, 742


def text(data, at, size):
    units = struct.unpack_from("<%dH" % (size // 2), data, at)
    end = units.index(0) if 0 in units else len(units)
    return data[at:at + 2 * end].decode("utf-16-le")


data = open(sys.argv[1], "rb").read()
tag = text(data, 0, 16)
(count,) = struct.unpack_from("<H", data, 16)
print("tag", repr(tag), "count", count, "size", len(data))
for k in range(count):
    at = HEAD + ENTRY * k
    kind, = struct.unpack_from("<H", data, at)
    prefix, = struct.unpack_from("<H", data, at + 260)
    mode, = struct.unpack_from("<H", data, at + 510)
    print("recipient", k, "kind", kind, "number", repr(text(data, at + 2, 258)), "prefix", prefix,
          "name", repr(text(data, at + 262, 82)), "second", repr(text(data, at + 344, 166)), "mode", mode)
