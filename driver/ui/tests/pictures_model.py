#!/usr/bin/python3
"""The M714e description with the settings the pages' pictures are picked from (colour mode and
codes, the layout, poster and edge settings, the state icons' settings, the colour adjustments
and the finishing settings), a rule that switches the pages per sheet off (type 6, hidden), a
text colour (300) and picture records of the device picture: one on text colour 1, one on
the fax unit (4100) installed or else text colour 4, and one without conditions. The model's own
poster layout (296) and margins (274, the adjustments' first) stay as they are. A fourth record
shows on the finisher state (4114); pictures_model_other.py makes the variant that passes over it.
Usage: pictures_model.py <m714e.toml> <out.toml>"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import kind_of, keep_own# noqa: E402

# The rule this model adds, numbered after the model's own.
RULE_ID = "RULE_ID"


def choices(id, name, kind, values, default=1, rules=None, fault=None):
    kind = kind_of(id)
    options = ", ".join(f'{{name = "{name} {v}", value = {{kind = {kind}, value = {v}}}}}' for v in values)
    listed = f"rules7 = [{', '.join(str(r) for r in rules)}]\n" if rules else ""
    why = f'fault = "{fault}"\n' if fault else ""
    return (f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = 2\ndefault = {default}\n{listed}{why}'
            f'options = [{options}]\n')


# The switches the pages show in check boxes list their ticked choice first, off by default.
def switch(id, name):
    return choices(id, name, 0, [1, 0], default=2)


# Picked by value for their pictures, which a typed number does not give.
ADJUSTED = "the colour pictures are picked by these values; no case types them"


SETTINGS = "".join([
    choices(270, "Colour Mode", 8, [0, 1, 2, 3]),
    choices(271, "Colour Code", 3, [1, 8, 257, 264, 513, 769, 776, 1032, 1288]),
    choices(293, "Colour Kind", 8, [1, 2, 3, 4]),
    choices(390, "Quality", 8, [0, 1, 2, 3, 4, 6, 8, 9]),
    choices(295, "Pages per Sheet", 8, [1, 2, 4, 8, 16, 32], rules=[RULE_ID]),
    choices(0x108, "Page Order", 8, [0, 1, 2, 3, 4, 5, 6]),
    switch(1337, "Page Frame"),
    choices(321, "Layout Mode", 8, [0, 1, 2]),
    switch(1285, "Poster Option"),
    choices(437, "Edge", 8, [0, 1, 2, 3]),
    choices(267, "State", 8, list(range(9))),
    switch(1291, "State U"),
    choices(322, "Mode A", 8, [0, 1]),
    choices(446, "Mode B", 8, [0, 1]),
    switch(1328, "Mode C"),
    choices(1314, "Colour Ranges", 8, [0, 1]),
    choices(328, "Finish 328", 8, [1, 2]),
    choices(342, "Staple", 8, [0, 1, 2]),
    switch(343, "Punch"),
    switch(1329, "Booklet"),
    choices(445, "Punch Kind", 8, [0, 1, 2]),
    choices(300, "Text Colour", 8, [1, 4]),
    choices(4114, "Finisher State", 8, [0, 1], default=2),
] + [choices(id, f"Adjust {id}", 2, [0, 40, -40, 100], fault=ADJUSTED) for id in range(275, 286)])

RULE = '''[[rule7]]
id = RULE_ID                   # switches the pages per sheet off
trigger = [0, 0, 295, {}]
flags = 0x0006
text = "Pages per sheet are not available"
conditions = []
actions = []
'''

PANELS = '''[[panel]]
id = 2
items = [[0, 1, 300, {kind = 8, value = 1}, 3]]
numbers = [4, 6]
picture = 3
[[panel]]
id = 3
items = [[0, 1, 4100, {kind = 1, value = 1}, 2], [0, 1, 300, {kind = 8, value = 4}, 3]]
numbers = [10, 12]
picture = 4
[[panel]]
id = 5
items = [[0, 1, 4114, {kind = 8, value = 1}, 3]]
numbers = [20, 20]
picture = 5
[[panel]]
id = 4
items = []
numbers = [0, 0]
picture = 2
'''

PICTURES = '''[[picture]]
id = 5
width = 5
height = 5
color = [0x00, 0x00, 0xFF]
[[picture]]
id = 3
width = 8
height = 8
color = [0xFF, 0x00, 0x00]
[[picture]]
id = 4
width = 6
height = 6
color = [0x00, 0xFF, 0x00]
'''

EDITS = [
    ('# ---- size ranges (kind 17)', SETTINGS + '# ---- size ranges (kind 17)'),
    ('[[rule8]]\nid = 1\n', RULE + '[[rule8]]\nid = 1\n'),
    ('# ---- device fonts', PANELS + '# ---- device fonts'),
    ('[[icon]]\nid = 1\n', PICTURES + '[[icon]]\nid = 1\n'),
]


# The variant of another job language (entry 23: kind 2) whose capability bit 20 has the device
# picture pass over conditions on 4114, and whose entries 1 and 40 name no picture (0, and a
# record it does not hold).
OTHER = [
    ('\n1 = 1 ', '\n1 = 0 '),
    ('\n40 = 2 ', '\n40 = 9 '),
    ('\n23 = 3 ', '\n23 = 1 '),
    ('\n26 = 0x0464000D ', '\n26 = 0x0474000D '),
]


def main(source, target, other=False):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    # The finisher state takes the place of the model's own installable option of that number.
    own = re.search(r"\[\[setting\]\]\nid = 4114\b.*?\n\]\n", text, re.S)
    if not own:
        sys.exit("pictures_model.py: the model no longer has setting 4114")
    text = text.replace(own.group(0), "")
    rule = str(len(re.findall(r"^\[\[rule7\]\]$", text, re.M)) + 1)
    for old, new in EDITS + (OTHER if other else []):
        new = new.replace(RULE_ID, rule)
        if text.count(old) != 1:
            sys.exit(f"pictures_model.py: the model no longer holds {old!r} once")
        text = text.replace(old, new)
    with open(source, encoding="utf-8") as f:
        shipped = f.read()
    with open(target, "w", encoding="utf-8") as f:
        f.write(keep_own(text, shipped))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
