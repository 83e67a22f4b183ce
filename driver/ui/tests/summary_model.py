#!/usr/bin/python3
"""The M714e description with the settings the main page's summary texts name: the media type
(265) by source, the covers and inserts (404-409) with the printed cover (1340), the bypass and
manual media (388, 453), the envelope media (447), the first tray's paper and orientation
(6145, 6160), and the fold (448) with its single-sheet detail (449), whose names are long enough
that a summary of both passes its room.
Usage: summary_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import keep_own  # noqa: E402


def setting(sid, name, options, default=1, kind=3):
    rows = ",\n".join(f'  {{name = "{n}", value = {{kind = {kind}, value = {v}}}}}' for n, v in options)
    return f'''
[[setting]]
id = {sid}
name = "{name}"
control = 2
default = {default}
options = [
{rows},
]
'''


LONG_FOLD = ("Fold every sheet of the job in half along its long edge before it reaches the output bin, "
             "one sheet after another at all times")
LONG_DETAIL = ("Each sheet folded on its own with the printed side outside and the crease kept sharp, "
               "whatever its paper's weight and size")
SETTINGS = [
    (265, "Media Source", [("Tray 1", 1), ("Bypass", 4), ("Manual Feed", 7), ("Envelope Feeder", 264)]),
    # Switches the pages show in check boxes: the ticked choice first, off by default.
    (404, "Front Cover", [("On", 1), ("Off", 0)], 2),
    (405, "Back Cover", [("On", 1), ("Off", 0)], 2),
    (406, "Insert Sheets", [("On", 1), ("Off", 0)], 2),
    (408, "Back Cover Source", [("Tray 1", 1), ("Bypass", 4)]),
    (409, "Insert Source", [("Tray 1", 1), ("Bypass", 4)]),
    (1340, "Printed Cover", [("On", 1), ("Off", 0)], 2, 1),
    (388, "Bypass Media", [("Plain", 1), ("Thick (Heavy)", 2)]),
    (453, "Manual Media", [("None", 48), ("Labels", 3)]),
    (447, "Envelope Media", [("None", 0), ("Envelope C5", 5)], 1, 8),
    (6145, "Tray 1 Paper", [("A4", 9), ("No Paper", 273)]),
    (6160, "Tray 1 Orientation", [("Portrait", 1), ("Unknown", 28)]),
    (448, "Fold", [("Off", 0), (LONG_FOLD, 1)], 1, 8),
    (449, "Fold Detail", [("Plain", 0), (LONG_DETAIL, 1)], 1, 8),
]


def main(source, target):
    text = open(source, encoding="utf-8").read()
    marker = "\n[[setting]]\n"
    at = text.find(marker)
    if at < 0:
        sys.exit("summary_model.py: no setting in " + source)
    added = "".join(setting(*s) for s in SETTINGS)
    text = text[:at] + added.rstrip("\n") + text[at:]
    open(target, "w", encoding="utf-8").write(keep_own(text, open(source, encoding="utf-8").read()))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
