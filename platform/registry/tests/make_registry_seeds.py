#!/usr/bin/env python3
# Writes the registry fuzz target's seeds into the folder given: step lists (registry_fuzz.cpp)
# that store the values the registry tests store (text, expandable and multiple text, numbers
# of both widths, bytes, ANSI names), keys below keys, and the rows a damaged store would hold.
import os
import struct
import sys


def text(s):
    b = s.encode("utf-16-le")
    return bytes([len(b)]) + b


def blob(b):
    return bytes([len(b)]) + b


def key(at, name):
    return bytes([0, at]) + text(name)


def value(at, name, kind, data):
    return bytes([1, at]) + text(name) + struct.pack("<I", kind) + blob(data)


def ansi(at, name, kind, data):
    return bytes([2, at]) + blob(name) + bytes([kind]) + blob(data)


def key_row(back, name, folded, written=0):
    return bytes([3, 0, back]) + blob(name) + blob(folded) + struct.pack("<I", written)


def value_row(back, kind, name, folded, data):
    return bytes([4, 0, back]) + struct.pack("<i", kind) + blob(name) + blob(folded) + blob(data)


def move(back_key, back_parent):
    return bytes([5, 0, back_key, back_parent])


def sz(s):
    return (s + "\0").encode("utf-16-le")


SEEDS = {
    "values": value(0, "Name", 1, sz("M714e")) + value(0, "Path", 2, sz("%WINDIR%\\x")) +
              value(0, "List", 7, sz("a") + sz("bc") + b"\0\0") + value(0, "Count", 4, struct.pack("<I", 42)) +
              value(0, "Big", 11, struct.pack("<Q", 1 << 40)) + value(0, "Raw", 3, bytes(range(16))) +
              value(0, "", 1, sz("default")),
    "untermed_text": value(0, "Odd", 1, b"a\0b") + value(0, "NoNul", 1, "abc".encode("utf-16-le")) +
                     value(0, "MultiNoEnd", 7, "x\0y".encode("utf-16-le")) + value(0, "Short", 4, b"\1\2"),
    "keys": key(0, "Sub") + key(1, "Deeper") + value(2, "v", 4, struct.pack("<I", 7)) + key(0, "Other"),
    "ansi": ansi(0, b"Caf\xe9", 1, b"text\0") + ansi(0, b"Multi", 7, b"a\0b\0\0") + ansi(0, b"Exp", 2, b"%TEMP%\0"),
    "damaged_rows": key(0, "Sub") + key_row(0, "Odd".encode("utf-16-le") + b"!", b"ODD") +
                    value_row(0, 1, b"n\0", b"X\0", b"abc") + value_row(1, -5, b"", b"", b""),
    "moved_key": key(0, "A") + key(1, "B") + move(1, 0),
}


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, steps in SEEDS.items():
        with open(os.path.join(folder, "seed_" + name), "wb") as f:
            f.write(steps)


if __name__ == "__main__":
    main(sys.argv[1])
