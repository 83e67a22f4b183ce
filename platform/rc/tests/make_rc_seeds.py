#!/usr/bin/env python3
# Writes the resource compiler's fuzz seeds into the folder given: every resource script of the
# tree, each with the headers it includes by quoted name written in place of the #include (a
# fuzz input is one file), so that its ids are defined.
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def inlined(path, depth=0):
    text = open(path, encoding="utf-8", errors="surrogateescape").read()
    if depth > 4:
        return text

    def take(m):
        beside = os.path.join(os.path.dirname(path), m.group(1))
        return inlined(beside, depth + 1) if os.path.isfile(beside) else m.group(0)

    return INCLUDE.sub(take, text)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    scripts = subprocess.run(["git", "-C", ROOT, "ls-files", "*.rc"], capture_output=True, text=True,
                             check=True).stdout.split()
    for script in scripts:
        name = "seed_" + script.replace("/", "_")
        with open(os.path.join(folder, name), "w", encoding="utf-8", errors="surrogateescape") as out:
            out.write(inlined(os.path.join(ROOT, script)))


if __name__ == "__main__":
    main(sys.argv[1])
