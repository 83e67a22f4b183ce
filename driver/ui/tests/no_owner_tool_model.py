#!/usr/bin/python3
"""The M714e description without the job-owner tool's capability (bit 43: entry 39's bit 11).
Usage: no_owner_tool_model.py <m714e.toml> <out.toml>"""
import sys

ENTRY = "\n39 = [0x00008803]"
WITHOUT = "\n39 = [0x00000003]"

source = open(sys.argv[1], encoding="utf-8").read()
if ENTRY not in source:
    sys.exit("no_owner_tool_model.py: the description's entry 39 changed: update the model")
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write(source.replace(ENTRY, WITHOUT))
