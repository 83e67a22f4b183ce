#!/usr/bin/python3
"""The M714e description with what the summary tree's cases need: the fax rows (1803, 1859,
1860) under heading 9400, the four margins (1825-1828, 46 by default), and a screens group whose
rows all hide their names ("!": 401-403) beside one that shows its row (392), with the groups
above the margins (36880, 36881), and lengths shown in the measurement system (267 with 268,
460, 461), a user paper among the paper sizes and room for user forms in the paper list; with
"kind2", of job language kind 2.
Usage: tree_model.py <m714e.toml> <out.toml> [kind2]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import keep_own  # noqa: E402


def setting(sid, name, options, control=2, default=1, kind=3, fault=None):
    rows = ",\n".join(f'  {{name = "{n}", value = {{kind = {kind}, value = {v}}}}}' for n, v in options)
    why = f'fault = "{fault}"\n' if fault else ""
    return f'''
[[setting]]
id = {sid}
name = "{name}"
control = {control}
default = {default}
{why}options = [
{rows},
]
'''


# The screens are named choices here, as the tree names them, where the colour balance page types
# a number: the tree's cases never show that page.
SCREENS = "the summary tree names its choices; no case shows the page that types it"
SETTINGS = [
    (1803, "Fax Resolution", [("Standard", 1), ("Fine", 2)]),
    (1859, "Fax Cover Sheet", [("On", 1), ("Off", 0)], 2, 2),
    (1860, "Fax Header", [("Off", 0), ("On", 1)]),
    (36880, "Finishing", [("Group", 1)]),
    (36881, "Poster", [("Group", 1)]),
    (392, "Magenta Screen Angle", [("15", 1), ("75", 2)], 2, 1, 5, SCREENS),
    (401, "!Cyan Screen Angle", [("15", 1), ("75", 2)], 2, 1, 5, SCREENS),
    (402, "!Cyan Screen Ruling", [("Fine", 1), ("Coarse", 2)], 2, 1, 5, SCREENS),
    (403, "!Cyan Screen Shape", [("Dot", 1), ("Line", 2)], 2, 1, 5, SCREENS),
]
MARGINS = [(1825, "Top"), (1826, "Bottom"), (1827, "Left"), (1828, "Right")]
# Lengths the tree shows in the sheet's measurement system: the binding group with its offset,
# and the poster's two lengths (signed), each a range.
LENGTHS = [(267, "Binding", 3, 0, 1), (268, "Binding Offset", 3, 0, 300), (460, "Poster Width", 2, 0, 3000),
           (461, "Poster Length", 2, 0, 3000)]


def length(sid, name, kind, lowest, highest):
    return f'''
[[setting]]
id = {sid}
name = "{name}"
control = 4
default = 1
options = [
  {{name = "Least", value = {{kind = {kind}, value = {lowest}}}}},
  {{name = "Most", value = {{kind = {kind}, value = {highest}}}}},
]
'''


def main(source, target, kind2):
    text = open(source, encoding="utf-8").read()
    if kind2:
        if "\n23 = 3 " not in text:
            sys.exit("tree_model.py: the job language kind entry changed")
        text = text.replace("\n23 = 3 ", "\n23 = 1 ")
    marker = "\n[[setting]]\n"
    at = text.find(marker)
    if at < 0:
        sys.exit("tree_model.py: no setting in " + source)
    added = "".join(setting(*s) for s in SETTINGS)
    added += "".join(setting(i, n, [(n + " Margin", 46), ("Widest", 500)], control=4, kind=4) for i, n in MARGINS)
    added += "".join(length(*s) for s in LENGTHS)
    text = text[:at] + added.rstrip("\n") + text[at:]
    # Room in the paper list for the printer's own forms.
    if "\n41 = 10 " not in text:
        sys.exit("tree_model.py: the paper list entry changed")
    text = text.replace("\n41 = 10 ", "\n41 = 200 ")
    # A user paper among the paper sizes, whose margins row the tree names by its size.
    last_paper = '  {name = "Custom Paper Size", value = {kind = 2, value = 256}, link = [10, 256]},\n]\n'
    if text.count(last_paper) != 1:
        sys.exit("tree_model.py: the paper sizes changed")
    text = text.replace(last_paper, last_paper[:-2] + '  {name = "User Size 1", value = {kind = 2, value = 262}},\n]\n')
    open(target, "w", encoding="utf-8").write(keep_own(text, open(source, encoding="utf-8").read()))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "kind2")
