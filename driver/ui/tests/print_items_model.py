#!/usr/bin/python3
"""The M714e description with the six print items: each item on or off (1296-1301: user, computer,
document, page, date, time), each item's place on the page (351-356, six places), the items' format
(373) and text size in points (359), and the administrator's lock of the items (5138).
Usage: print_items_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import kind_of, keep_own# noqa: E402

MARKER = "# ---- size ranges (kind 17)"
ITEMS = ["User Name", "Computer Name", "Document Name", "Page Number", "Date", "Time"]
PLACES = ["Top left", "Top centre", "Top right", "Bottom left", "Bottom centre", "Bottom right"]


# A switch as a check box shows it: its first entry ticks the box.
def switch(id, name):
    return (f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = 1\ndefault = 1\n'
            f'options = [{{name = "On", value = {{kind = {kind_of(id)}, value = 1}}}}, '
            f'{{name = "Off", value = {{kind = {kind_of(id)}, value = 0}}}}]\n')


# A list of choices, the first the default.
def choices(id, name, entries):
    options = ", ".join(f'{{name = "{p}", value = {{kind = {kind_of(id)}, value = {v}}}}}' for p, v in entries)
    return f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = 2\ndefault = 1\noptions = [{options}]\n'


def place(id, name):
    return choices(id, f"{name} Place", [(p, n + 1) for n, p in enumerate(PLACES)])


SETTINGS = ("".join(switch(1296 + n, name) for n, name in enumerate(ITEMS)) +
            "".join(place(351 + n, name) for n, name in enumerate(ITEMS)) +
            choices(373, "Print Items Format", [("Standard", 1), ("Compact", 2)]) +
            choices(359, "Print Items Size", [("8", 8), ("10", 10), ("12", 12)]) +
            '[[setting]]\nid = 5138\nname = "Lock Print Items"\ncontrol = 1\ndefault = 1\n'
            'options = [{name = "On", value = {kind = 8, value = 1}}, {name = "Off", value = {kind = 8, value = 0}}]\n')


def main(source, target):
    text = open(source, encoding="utf-8").read()
    if text.count(MARKER) != 1:
        sys.exit("print_items_model.py: the model no longer holds " + MARKER + " once")
    open(target, "w", encoding="utf-8").write(keep_own(text.replace(MARKER, SETTINGS + MARKER), text))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
