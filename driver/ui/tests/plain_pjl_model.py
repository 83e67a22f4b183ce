#!/usr/bin/python3
"""The M714e description as a printer whose job texts are plain PJL: capability bit 18 (the PJL
dialect of "@PJL SET JOBATTR=" and the job-information ending) cleared, all else as it is.
Usage: plain_pjl_model.py <m714e.toml> <out.toml>"""
import re
import sys


def main(source, target):
    text = open(source, encoding="utf-8").read()
    match = re.search(r"^26 = (0x[0-9A-Fa-f]+)", text, re.M)
    if not match:
        sys.exit("plain_pjl_model.py: no capability entry 26 in " + source)
    bits = int(match.group(1), 16) & ~(1 << 18)
    text = text[:match.start(1)] + "0x%08X" % bits + text[match.end(1):]
    open(target, "w", encoding="utf-8").write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
