#!/usr/bin/python3
"""The M714e description with the installable-options page's settings: the capabilities of the
caps model (a community kept as a printer setting, "DIDIV" ports), the chosen tray 8208 of the
three trays, each tray's paper, orientation and media (user media 13-17 among them) and the user
media's names 6401-6405.
Usage: install_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import ids_of, without_settings  # noqa: E402

MARKER = "# ---- size ranges (kind 17)"
ENTRY, CAPS = "\n39 = [0x00008803]", "\n39 = [0x00228803]"
# The tray codes' setting offsets from the first paper, orientation and media IDs.
TRAYS = [(1, 0), (2, 2), (3, 1)]


def setting(id, name, control, options, default=1):
    listed = ", ".join(f'{{name = "{n}", value = {{kind = {k}, value = {v}}}}}' for n, k, v in options)
    return f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = {control}\ndefault = {default}\noptions = [{listed}]\n'


def text(id, name):
    return setting(id, name, 6, [(name, 6, '""')])


PAPERS = [("Letter", 3, 1), ("A4", 3, 9), ("A5", 3, 11), ("Legal", 3, 5)]
ORIENTATIONS = [("Portrait", 3, 1), ("Landscape", 3, 2)]
MEDIA = [("Plain", 3, 1), ("Transparency", 3, 2), ("Thick", 3, 12)] + [(f"User {k}", 3, 12 + k) for k in range(1, 6)] + [
    ("Labels", 3, 18)]

SETTINGS = "".join([
    setting(8208, "Tray", 2, [("Tray 1", 3, 1), ("Tray 2", 3, 2), ("Bypass Tray", 3, 3)]),
] + [setting(6145 + n, f"Tray {code} Paper", 2, PAPERS) + setting(6160 + n, f"Tray {code} Orientation", 2, ORIENTATIONS)
     + setting(6175 + n, f"Tray {code} Media", 2, MEDIA) for code, n in TRAYS]
  + [text(6401 + k, f"User Media {k + 1}") for k in range(5)])


def main(source, target):
    model = open(source, encoding="utf-8").read()
    if model.count(MARKER) != 1 or ENTRY not in model:
        sys.exit("install_model.py: the model no longer holds " + MARKER + " once or its entry 39 changed")
    # The trays as these cases name them, in place of the model's own.
    model = without_settings(model, ids_of(SETTINGS))
    open(target, "w", encoding="utf-8").write(model.replace(ENTRY, CAPS).replace(MARKER, SETTINGS + MARKER))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
