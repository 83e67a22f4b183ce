#!/usr/bin/python3
"""The M714e description with what the item kinds' tests need and the model lacks: a rule that
takes landscape away (type 6, hidden) and one that asks to confirm (type 3) when Letter is chosen
as the paper printed on with Tray 1 as the source, taking the multipurpose tray; the copies as a
range of 1 to 999; ranges of a margin length (1825) of 0 to 2000 tenths of a millimetre, a shift
(1826) of -50 to 50, the custom width and length (1863, 1864), a binding margin (268) and a custom
paper width (5889); an owner code (0x1428) given as a number, which its text field cannot take; the names of the
paper and layout detail buttons (36891, 36868) that title their dialogs; a second device-font
record of Courier right after its first; an owner PIN (0x1427) kept as text, and a text colour
(300) by colour codes, 8
the custom colour.
Usage: kinds_model.py <m714e.toml> <out.toml>"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import keep_own  # noqa: E402

# Numbered after the model's own rules.
RULE_HIDE, RULE_CONFIRM = "RULE_HIDE", "RULE_CONFIRM"
RULES = '''[[rule7]]
id = RULE_HIDE                 # hides the option that lists it
trigger = [0, 0, 7, {}]
flags = 0x0006
text = "Landscape is not available"
conditions = []
actions = []
[[rule7]]
id = RULE_CONFIRM
trigger = [0, 0, 262, {kind = 3, value = 1}]
flags = 0x0003
text = "Letter paper is fed from the multipurpose tray"
conditions = [[0, 0, 13, {kind = 2, value = 1}, 4]]
actions = [[0, 0, 13, {kind = 2, value = 4}]]
'''


def range_setting(id, name, kind, lowest, highest):
    """A setting of a range from its first option to its second."""
    return (f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = 4\ndefault = 1\n'
            f'options = [{{name = "Least", value = {{kind = {kind}, value = {lowest}}}}}, '
            f'{{name = "Most", value = {{kind = {kind}, value = {highest}}}}}]\n')


# The custom paper's width and length in place of the model's own.
CUSTOM_SIZE = [(1863, "Width", 2, 900, 2970), (1864, "Length", 2, 1270, 4320)]

RANGES = [
    (1825, "Top Margin", 4, 0, 2000),
    (1826, "Image Shift", 4, -50, 50),
    (268, "Binding Margin", 3, 0, 300),
    (0x1701, "Custom Width", 3, 1000, 2162),
]

SETTINGS = "".join(range_setting(*r) for r in RANGES) + '''[[setting]]
id = 0x1427
name = "Owner PIN"
control = 6
default = 1
options = [{name = "Owner PIN", value = {kind = 6, value = ""}}]
[[setting]]
id = 36891
name = "More Paper Settings"
control = 3
default = 1
options = [{name = "More Paper Settings", value = {kind = 3, value = 0}}]
[[setting]]
id = 36868
name = "More Layout Settings"
control = 3
default = 1
options = [{name = "More Layout Settings", value = {kind = 3, value = 0}}]
[[setting]]
id = 0x1428
name = "Owner Code"
control = 2
default = 1
fault = "a number its text field cannot take"
options = [{name = "First Code", value = {kind = 3, value = 1}}]
[[setting]]
id = 300
name = "Text Colour"
control = 2
default = 1
options = [
  {name = "Blue", value = {kind = 3, value = 1}},
  {name = "Green", value = {kind = 3, value = 4}},
  {name = "Custom", value = {kind = 3, value = 8}},
]
'''

COURIER_BOLD = '''[[font]]
id = 3
name = "Courier"
face = "Courier"
replaces = ["Courier New"]
styles = ["Bold"]
first = 32
last = 126
widths = "fixed"
attribute = 2
values = [{kind = 6, value = "Courier         "}, {kind = 3, value = 629}]
'''

EDITS = [
    ('# ---- size ranges (kind 17)', SETTINGS + '# ---- size ranges (kind 17)'),
    ('{name = "Landscape", value = {kind = 2, value = 2}, icon = 3}',
     '{name = "Landscape", value = {kind = 2, value = 2}, icon = 3, rules7 = [RULE_HIDE]}'),
    ('name = "Paper"\ncontrol = 2\ndefault = 1\nrules7 = [11, 18]\n',
     'name = "Paper"\ncontrol = 2\ndefault = 1\nrules7 = [11, 18, RULE_CONFIRM]\n'),
    ('{name = "Letter", value = {kind = 3, value = 1}, link = [10, 1], rules7 = [11, 12, 18]}',
     '{name = "Letter", value = {kind = 3, value = 1}, link = [10, 1], rules7 = [11, 12, 18, RULE_CONFIRM]}'),
    ('[[rule8]]\nid = 1\n', RULES + '[[rule8]]\nid = 1\n'),
    # Courier's bold as a record of its own right after Courier's, and the entry that counts them.
    ('[[font]]\nid = 3\nname = "Univers"', COURIER_BOLD + '[[font]]\nid = 4\nname = "Univers"'),
    ('\n11 = 0', '\n11 = 4'),
]


def main(source, target):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    first = len(re.findall(r"^\[\[rule7\]\]$", text, re.M)) + 1
    for old, new in EDITS:
        new = new.replace(RULE_HIDE, str(first)).replace(RULE_CONFIRM, str(first + 1))
        if text.count(old) != 1:
            sys.exit(f"kinds_model.py: the model no longer holds {old!r} once")
        text = text.replace(old, new)
    for size in CUSTOM_SIZE:
        text, n = re.subn(rf"\[\[setting\]\]\nid = {size[0]}\n.*?\n\]\n", lambda _: range_setting(*size), text,
                          count=1, flags=re.S)
        if n != 1:
            sys.exit(f"kinds_model.py: the model no longer holds setting {size[0]}")
    with open(source, encoding="utf-8") as f:
        shipped = f.read()
    with open(target, "w", encoding="utf-8") as f:
        f.write(keep_own(text, shipped))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
