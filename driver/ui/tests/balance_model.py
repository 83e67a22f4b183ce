#!/usr/bin/python3
"""The M714e description with the colour balance settings: balance on or off (1315, on first as its
check box ticks its first option, off by default), the colour
(391: black, cyan, magenta, yellow, as the 16-bit word the device mode keeps, so that a pick in the
list compares with the stored colour) and the twelve levels, each a range over its tone's seven bits
(light bits 0-6, medium 8-14, dark 16-22). Usage: balance_model.py <m714e.toml> <out.toml>"""
import sys

MARKER = "# ---- size ranges (kind 17)"
# The level settings of each colour, light, medium and dark.
LEVELS = [(401, 402, 403), (392, 393, 394), (395, 396, 397), (398, 399, 400)]


def level(id, shift):
    return (f'[[setting]]\nid = {id}\nname = "Level {id}"\ncontrol = 4\ndefault = 1\n'
            f'options = [{{name = "Lightest", value = {{kind = 5, value = {1 << shift}}}}}, '
            f'{{name = "Darkest", value = {{kind = 5, value = {64 << shift}}}}}]\n')


SETTINGS = '''[[setting]]
id = 1315
name = "Colour Balance"
control = 1
default = 2
options = [
  {name = "On", value = {kind = 1, value = 1}},
  {name = "Off", value = {kind = 1, value = 0}},
]
[[setting]]
id = 391
name = "Colour"
control = 2
default = 1
options = [
  {name = "Black", value = {kind = 3, value = 0}},
  {name = "Cyan", value = {kind = 3, value = 1}},
  {name = "Magenta", value = {kind = 3, value = 2}},
  {name = "Yellow", value = {kind = 3, value = 3}},
]
''' + "".join(level(id, 8 * tone) for ids in LEVELS for tone, id in enumerate(ids))


def main(source, target):
    text = open(source, encoding="utf-8").read()
    if text.count(MARKER) != 1:
        sys.exit("balance_model.py: the model no longer holds " + MARKER + " once")
    open(target, "w", encoding="utf-8").write(text.replace(MARKER, SETTINGS + MARKER))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
