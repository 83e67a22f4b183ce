#!/usr/bin/python3
"""The M714e description with the installable-options page's list of the device's trays (setting
8208) beside the settings of its trays, for the page's pictures; all else as it is.
Usage: trays_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import keep_own  # noqa: E402

TRAYS = '''
[[setting]]
id = 8208
name = "Trays"
control = 2
default = 1
options = [
  {name = "Tray 1", value = {kind = 3, value = 1}, link = [5, 1]},
  {name = "Tray 2", value = {kind = 3, value = 2}, link = [5, 2]},
  {name = "Multipurpose Tray", value = {kind = 3, value = 4}, link = [5, 4]},
]
'''


def main(source, target):
    text = open(source, encoding="utf-8").read()
    marker = "\n[[setting]]\n"
    at = text.find(marker)
    if at < 0:
        sys.exit("trays_model.py: no setting in " + source)
    text = text[:at] + TRAYS.rstrip("\n") + text[at:]
    open(target, "w", encoding="utf-8").write(keep_own(text, open(source, encoding="utf-8").read()))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
