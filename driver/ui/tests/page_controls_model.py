#!/usr/bin/python3
"""The M714e description with the paper group's job type list (265): printed at once (0), held
at the printer (4) and stored at the printer (7). Usage: page_controls_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import keep_own  # noqa: E402

MARKER = "# ---- size ranges (kind 17)"
SETTINGS = '''[[setting]]
id = 265
name = "Job Type"
control = 2
default = 1
options = [
  {name = "Normal", value = {kind = 3, value = 0}},
  {name = "Hold", value = {kind = 3, value = 4}},
  {name = "Store", value = {kind = 3, value = 7}},
]
'''


def main(source, target):
    text = open(source, encoding="utf-8").read()
    if text.count(MARKER) != 1:
        sys.exit("page_controls_model.py: the model no longer holds " + MARKER + " once")
    open(target, "w", encoding="utf-8").write(keep_own(text.replace(MARKER, SETTINGS + MARKER), text))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
