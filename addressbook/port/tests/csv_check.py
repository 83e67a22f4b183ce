#!/usr/bin/python3
"""python3's csv module on the files bookport's CSV code reads and writes.

Usage:
  csv_check.py read FILE ENCODING   prints each record of FILE as a line of its fields, each the
                                    hexadecimal of its UTF-8 bytes, joined by commas ("-" for an
                                    empty field), an empty line for a record without fields
  csv_check.py write FILE [ENCODING] writes the book below as Excel's dialect does (CR LF line
                                    ends, minimal quoting, UTF-8 with a byte-order mark unless
                                    another encoding is named, "utf-8" for none) and prints its
                                    records as `read` does
"""
import csv
import sys

BOOK = [
    ["Name", "Fax", "Company", "Note"],
    ["Anne Müller", "0123-456", "Atelier, Ltd", "first line\nsecond line"],
    ["Bob \"the\" Builder", "*31#", "", "a\r\nb"],
    ["Zoë", "5", "Café", ""],
]


def hexed(rows):
    for row in rows:
        print(",".join(f.encode("utf-8").hex() or "-" for f in row))


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "read":
        with open(path, newline="", encoding=sys.argv[3]) as f:
            hexed(csv.reader(f))
    elif mode == "write":
        encoding = sys.argv[3] if len(sys.argv) > 3 else "utf-8-sig"
        with open(path, "w", newline="", encoding=encoding) as f:
            csv.writer(f, lineterminator="\r\n", quoting=csv.QUOTE_MINIMAL).writerows(BOOK)
        hexed(BOOK)
    else:
        sys.exit("unknown mode " + mode)


main()
