#!/usr/bin/python3
"""The M714e description with what the paper margin page needs: custom margins on or off (387, on
by default), zero margins (383), where the margins are stored (463), the paper edited (1824) among
A4, Letter, Legal and A5, and the four margins (1825-1828) each a range of 0 to 999 tenths of a
millimetre, which the edits' four characters hold; A4's own margins are 30, 40, 50 and 60 so that their order shows.
Usage: margins_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import kind_of  # noqa: E402

MARKER = "# ---- size ranges (kind 17)"
EDITED = '''[[setting]]
id = 1824
name = "Fax Paper"
control = 2
default = 2
options = [
  {name = "Letter", value = {kind = 3, value = 1}},
  {name = "A4", value = {kind = 3, value = 9}},
]
'''
A4_OFFSETS = 'name = "A4"\nsize = [2100, 2970]\nprintable = [2016, 2886]\noffsets = [[42, 42], [42, 42]]\n'


def switch(id, name, default):
    """A switch whose first entry is on, as a check box ticks for its first entry."""
    return (f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = 1\ndefault = {default}\noptions = [\n'
            f'  {{name = "On", value = {{kind = {kind_of(id)}, value = 1}}}},\n'
            f'  {{name = "Off", value = {{kind = {kind_of(id)}, value = 0}}}},\n]\n')


def margin(id, name):
    return (f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = 4\ndefault = 1\n'
            f'options = [{{name = "Least", value = {{kind = 4, value = 0}}}}, '
            f'{{name = "Most", value = {{kind = 4, value = 999}}}}]\n')


SETTINGS = (switch(387, "Custom Margins", 1) + switch(383, "Zero Margins", 2) + switch(463, "Margins Per User", 2) +
            '''[[setting]]
id = 1824
name = "Paper"
control = 2
default = 1
options = [
  {name = "A4", value = {kind = 3, value = 9}},
  {name = "Letter", value = {kind = 3, value = 1}},
  {name = "Legal", value = {kind = 3, value = 5}},
  {name = "A5", value = {kind = 3, value = 11}},
]
''' + "".join(margin(i, n) for i, n in [(1825, "Top Margin"), (1826, "Bottom Margin"), (1827, "Left Margin"),
                                          (1828, "Right Margin")]))


def main(source, target):
    text = open(source, encoding="utf-8").read()
    for piece in (MARKER, EDITED, A4_OFFSETS):
        if text.count(piece) != 1:
            sys.exit("margins_model.py: the model no longer holds once: " + piece.splitlines()[0])
    text = text.replace(EDITED, "")
    text = text.replace(A4_OFFSETS, A4_OFFSETS.replace("[[42, 42], [42, 42]]", "[[30, 40], [50, 60]]"))
    open(target, "w", encoding="utf-8").write(text.replace(MARKER, SETTINGS + MARKER))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
