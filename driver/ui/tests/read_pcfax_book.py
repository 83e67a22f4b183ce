#!/usr/bin/python3
"""Prints the entries of a PC-fax book file as struct reads its 16-bit words: after the signature,
each entry's Id, name, number, company, communication mode and whether its update time is set,
one line each, texts as Python reprs; groups are counted.

usage: read_pcfax_book.py FILE
"""
import struct
import sys

FIELD_END, RECORD_END, ENTRY, GROUP = 3, 4, 1, 2

data = open(sys.argv[1], "rb").read()
at = 0


def word():
    global at
    (w,) = struct.unpack_from("<H", data, at)
    at += 2
    return w


def text():
    units = []
    while True:
        w = word()
        if w == FIELD_END:
            return struct.pack("<%dH" % len(units), *units).decode("utf-16-le")
        units.append(w)


signature = []
while True:
    w = word()
    if w == RECORD_END:
        break
    signature.append(chr(w))
print("signature %r" % "".join(signature))
groups = 0
while at < len(data):
    kind = word()
    if kind == 0:
        break
    ident = word()
    assert word() == FIELD_END
    if kind == ENTRY:
        name, number, company, note = text(), text(), text(), text()
        mode = word()
        assert word() == FIELD_END
        (updated,) = struct.unpack_from("<q", data, at)
        at += 8
        assert word() == FIELD_END
        text()
        assert word() == RECORD_END
        print("entry %d name %r number %r company %r mode %d updated %s" % (ident, name, number, company, mode,
                                                                          "yes" if updated > 0 else "no"))
    else:
        groups += 1
        break
print("groups %d" % groups)
