#!/usr/bin/python3
"""Writes the M714e's description source with room for five fax recipients (entry 25) and the
capability that limits directly dialled recipients (bit 41: entry 39's bit 9).

usage: fax_model.py MODEL.toml OUT.toml
"""
import sys

REPLACE = [("\n25 = 40 ", "\n25 = 5 "), ("\n39 = [0x00008803]", "\n39 = [0x00000A03]")]

source = open(sys.argv[1], encoding="utf-8").read()
for old, new in REPLACE:
    if old not in source:
        sys.exit("fax_model.py: the description's entry %s changed: update the fax model" % old.split()[0])
    source = source.replace(old, new)
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write(source)
