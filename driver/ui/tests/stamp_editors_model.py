#!/usr/bin/python3
"""The M714e description with the stamp editors' settings: the stamp's name (297) and text (299),
the colour code (300: seven fixed colours and 8 the own colour), the font sizes (306), the frame
(302: none, rectangle, circle), the nine positions (303), the angle (311, tenths of a degree from 0
to 359 degrees), the image's scale (1856, tenths of a percent from 10 to 400 %) and the image path
(1857).
Usage: stamp_editors_model.py <m714e.toml> <out.toml>"""
import sys

MARKER = "# ---- size ranges (kind 17)"


def text(id, name):
    return (f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = 6\ndefault = 1\n'
            f'options = [{{name = "{name}", value = {{kind = 6, value = ""}}}}]\n')


def span(id, name, kind, low, high):
    return (f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = 4\ndefault = 1\n'
            f'options = [{{name = "Lowest", value = {{kind = {kind}, value = {low}}}}}, '
            f'{{name = "Highest", value = {{kind = {kind}, value = {high}}}}}]\n')


def choices(id, name, options, kind=3):
    rows = ", ".join(f'{{name = "{n}", value = {{kind = {kind}, value = {v}}}}}' for n, v in options)
    return f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = 2\ndefault = 1\noptions = [{rows}]\n'


COLOURS = [("Red", 1), ("Orange", 2), ("Yellow", 3), ("Green", 4), ("Blue", 5), ("Purple", 6), ("Black", 7),
           ("Own Colour", 8)]
FRAMES = [("None", 0), ("Rectangle", 1), ("Circle", 2)]
SIZES = [(str(n), n) for n in (8, 10, 12, 18, 24, 36, 48, 72)]
PLACES = [(f"Place {h}{v}", h * 256 + v) for v in (1, 2, 3) for h in (1, 2, 3)]

SETTINGS = (text(297, "Stamp Name") + text(299, "Stamp Text") + choices(300, "Stamp Colour", COLOURS) +
            choices(306, "Stamp Font Size", SIZES, 10) + choices(302, "Stamp Frame", FRAMES) +
            choices(303, "Stamp Position", PLACES) +
            span(311, "Stamp Angle", 10, 0, 3590) + span(1856, "Stamp Scale", 3, 100, 4000) +
            text(1857, "Stamp Image"))


def main(source, target):
    model = open(source, encoding="utf-8").read()
    if model.count(MARKER) != 1:
        sys.exit("stamp_editors_model.py: the model no longer holds " + MARKER + " once")
    open(target, "w", encoding="utf-8").write(model.replace(MARKER, SETTINGS + MARKER))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
