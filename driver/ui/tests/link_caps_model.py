#!/usr/bin/python3
"""Writes the M714e's description source with the capabilities of a model whose status monitor
is not linked and whose job-time identification offers no choice of group and no third field
(bits 50, 44 and 52: entry 39's bits 18, 12 and 20).

usage: link_caps_model.py MODEL.toml OUT.toml
"""
import sys

ENTRY = "\n39 = [0x00008803]"
CAPS = "\n39 = [0x00141803]"

source = open(sys.argv[1], encoding="utf-8").read()
if ENTRY not in source:
    sys.exit("link_caps_model.py: the description's entry 39 changed: update the capabilities model")
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write(source.replace(ENTRY, CAPS))
