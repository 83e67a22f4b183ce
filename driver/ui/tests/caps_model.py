#!/usr/bin/python3
"""Writes the M714e's description source with the capabilities of a community kept as a printer
setting and of "DIDIV" ports (bits 49 and 53: entry 39's bits 17 and 21).

usage: caps_model.py MODEL.toml OUT.toml
"""
import sys

ENTRY = "\n39 = [0x00008803]"
CAPS = "\n39 = [0x00220803]"

source = open(sys.argv[1], encoding="utf-8").read()
if ENTRY not in source:
    sys.exit("caps_model.py: the description's entry 39 changed: update the capabilities model")
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write(source.replace(ENTRY, CAPS))
