#!/usr/bin/python3
"""Writes PC-fax book files (.qad) from the format alone, with python3's struct, for the reader's
tests: the book of two entries and one group, and the malformed and edge variants.

Usage: qad_write.py VARIANT FILE
"""
import struct
import sys

SIGNATURE = "CORVANE_AIO_ADDRESS_BOOK_1000"
FIELD, RECORD = 3, 4


def words(*ws):
    return struct.pack(f"<{len(ws)}H", *ws)


def text(s):
    return s.encode("utf-16-le") + words(FIELD)


def header(extra=""):
    return (SIGNATURE + extra).encode("utf-16-le") + words(RECORD)


def entry(i, name, number, company="", note="", mode=0, updated=0, reserved=""):
    return (words(1, i, FIELD) + text(name) + text(number) + text(company) + text(note) + words(mode, FIELD) +
            struct.pack("<q", updated) + words(FIELD) + text(reserved) + words(RECORD))


def group(i, name, members, updated=0):
    return (words(2, i, FIELD) + text(name) + struct.pack("<q", updated) + words(FIELD, len(members), FIELD) +
            words(*members) + words(FIELD, RECORD))


BOOK = (header() + entry(2, "Bérénice", "+41 44 000 00 02", "Atelier", "Line one\r\nLine two", 1, 1700000000) +
        entry(5, "A" * 32, "044-5", reserved="r") + group(1, "Both", [2, 5], 1700000100))

VARIANTS = {
    "book": BOOK,
    "header-only": header(),
    "signature-plus-unit": header("X"),
    "cut-in-record": BOOK[:-7],
    "type0": BOOK + words(0) + b"garbage after the end",
    "type5": BOOK + words(5),
    "five-entries": header() + b"".join(entry(i, f"Entry {i}", f"00{i}") for i in (9, 3, 7, 1, 5)),
    "group31": header() + group(1, "Many", list(range(1, 32))),
    "name33": header() + entry(1, "B" * 33, "1"),
}

if __name__ == "__main__":
    with open(sys.argv[2], "wb") as f:
        f.write(VARIANTS[sys.argv[1]])
