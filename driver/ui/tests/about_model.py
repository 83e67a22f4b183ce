#!/usr/bin/python3
"""The M714e description at version 1.0.300, all else as it is.
Usage: about_model.py <m714e.toml> <out.toml>"""
import re
import sys


def main(source, target):
    text = open(source, encoding="utf-8").read()
    text, count = re.subn(r'^version = "Version:[^"]*"', 'version = "Version:1.0.300"', text, count=1, flags=re.M)
    if count != 1:
        sys.exit("about_model.py: no header version in " + source)
    open(target, "w", encoding="utf-8").write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
