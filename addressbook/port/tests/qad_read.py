#!/usr/bin/python3
"""Reads a PC-fax book file (.qad) from the format alone, with python3's struct, for the tests of
what bookport writes: prints each entry as a line of its name, number, company and note, each the
hexadecimal of its UTF-8 bytes, joined by commas ("-" for an empty field), as csv_check.py prints
CSV records; then each group as "group" and its name and member ids.

Usage: qad_read.py FILE
"""
import struct
import sys

from qad_write import FIELD, RECORD, SIGNATURE


class Book:
    def __init__(self, data):
        self.units = struct.unpack(f"<{len(data) // 2}H", data[: len(data) // 2 * 2])
        self.at = 0

    def take(self, n=1):
        got = self.units[self.at : self.at + n]
        if len(got) != n:
            sys.exit(f"cut at unit {self.at}")
        self.at += n
        return got if n > 1 else got[0]

    def expect(self, unit):
        got = self.take()
        if got != unit:
            sys.exit(f"unit {self.at - 1}: {got}, not {unit}")

    def text(self, end=FIELD):
        start = self.at
        while self.take() != end:
            pass
        return struct.pack(f"<{self.at - 1 - start}H", *self.units[start : self.at - 1]).decode("utf-16-le")

    def int64(self):
        return struct.unpack("<q", struct.pack("<4H", *self.take(4)))[0]


def main():
    with open(sys.argv[1], "rb") as f:
        book = Book(f.read())
    if book.text(RECORD) != SIGNATURE:
        sys.exit("not a PC-fax book")
    while book.at < len(book.units):
        kind = book.take()
        book.take()  # the id
        book.expect(FIELD)
        if kind == 1:
            fields = [book.text() for _ in range(4)]
            book.take()  # the communication mode
            book.expect(FIELD)
            book.int64()
            book.expect(FIELD)
            book.text()  # reserved
            book.expect(RECORD)
            print(",".join(f.encode("utf-8").hex() or "-" for f in fields))
        elif kind == 2:
            name = book.text()
            book.int64()
            book.expect(FIELD)
            count = book.take()
            book.expect(FIELD)
            members = [book.take() for _ in range(count)]
            book.expect(FIELD)
            book.expect(RECORD)
            print("group", name.encode("utf-8").hex(), *members)
        else:
            sys.exit(f"record type {kind}")


if __name__ == "__main__":
    main()
