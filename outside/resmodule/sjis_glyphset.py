#!/usr/bin/python3
"""Writes the resource script of the driver's double-byte glyph set: the Shift-JIS (code page
932) characters as runs of Unicode characters, each glyph handle the character's Shift-JIS code
(a lead and a trail byte, or the single byte).

usage: sjis_glyphset.py OUT.rc

Layout of the resource (type 260, name 6): cjThis, flAccel (GS_16BIT_HANDLES), the number of
glyphs and of runs (u32 each); per run {u16 first character, u16 glyph count, u32 0}; then every
run's handles as u32, in run order.
"""

import os
import sys

GS_16BIT_HANDLES = 4
RESOURCE_NAME, RESOURCE_TYPE = 6, 260


def characters():
    """(Unicode character, Shift-JIS code), the lowest code first for a character twice."""
    codes = [bytes([b]) for b in range(0x20, 0x7F)] + [bytes([b]) for b in range(0xA1, 0xE0)]
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            codes.append(bytes([lead, trail]))
    seen = {}
    for code in codes:
        try:
            text = code.decode("cp932")
        except UnicodeDecodeError:
            continue
        if len(text) != 1:
            continue
        seen.setdefault(ord(text), int.from_bytes(code, "big"))
    return sorted((u, c) for u, c in seen.items() if u <= 0xFFFF)


def runs_of(pairs):
    runs = []
    for u, c in pairs:
        if runs and runs[-1][0] + len(runs[-1][1]) == u and len(runs[-1][1]) < 0xFFFF:
            runs[-1][1].append(c)
        else:
            runs.append((u, [c]))
    return runs


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    runs = runs_of(characters())
    glyphs = sum(len(r[1]) for r in runs)
    size = 16 + 8 * len(runs) + 4 * glyphs
    lines = ["// The Shift-JIS glyph set, written by sjis_glyphset.py at build time: do not edit.",
             f"{RESOURCE_NAME} {RESOURCE_TYPE}", "BEGIN",
             f"    {size}L, {GS_16BIT_HANDLES}L, {glyphs}L, {len(runs)}L"]
    lines += [f"    0x{u:04X}, {len(h)}, 0L" for u, h in runs]
    for _, handles in runs:
        for i in range(0, len(handles), 8):
            lines.append("    " + ", ".join(f"0x{h:04X}L" for h in handles[i:i + 8]))
    lines.append("END")
    temp = sys.argv[1] + ".tmp"
    with open(temp, "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(temp, sys.argv[1])


if __name__ == "__main__":
    main()
