#!/usr/bin/python3
"""The M714e description with the output page's settings: the check boxes 1334, 1320 and 5146
(whose first entry ticks them), the lists 458 and 456, the text 5147, the scale 11 (25 to 400),
the resolution choice 271, and the 36 settings of the page's list (each a list of two values but
the switches 1324 and 1284, which the device mode keeps as flags, the text 1854, and 330, the
model's own). Usage: settings_list_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import kind_of, keep_own# noqa: E402

MARKER = "# ---- size ranges (kind 17)"
LISTED = [457, 1332, 1324, 1333, 440, 1321, 1331, 1336, 1341, 1350, 1344, 1854, 1318, 1307, 1310, 1316, 455, 454,
          1293, 1294, 1284, 1302, 330, 1319, 443, 345, 1325, 386, 1342, 464, 1343, 1861, 1348, 1345, 1862, 1351]
MODEL_OWN = {330}
# Kept as flags in the device mode.
SWITCHES = {1324, 1284}
# A text the device mode keeps, which the page's combo box does not change.
TEXT_SETTING = 1854


def setting(id, name, control, default, options):
    rows = ",\n".join(f'  {{name = "{n}", value = {{kind = {k}, value = {v}}}}}' for n, k, v in options)
    return f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = {control}\ndefault = {default}\noptions = [\n{rows},\n]\n'


def check(id, name):
    return setting(id, name, 1, 2, [("On", kind_of(id), 1), ("Off", kind_of(id), 0)])


def listed(id):
    if id == TEXT_SETTING:
        return (f'[[setting]]\nid = {id}\nname = "Setting {id}"\ncontrol = 6\ndefault = 1\n'
                f'options = [{{name = "Setting {id}", value = {{kind = 6, value = ""}}}}]\n')
    kind = kind_of(id)
    if id in SWITCHES:
        return setting(id, f"Setting {id}", 1, 1, [("Off", kind, 0), ("On", kind, 1)])
    return setting(id, f"Setting {id}", 2, 1, [(f"First {id}", kind, 0), (f"Second {id}", kind, 1)])


SETTINGS = (check(1334, "Separator Pages") + check(1320, "Mirror Output") + check(5146, "Hold With Password") +
            setting(458, "Output Tray", 2, 1, [("Upper", kind_of(458), 1), ("Lower", kind_of(458), 2)]) +
            setting(456, "Job Log", 2, 1, [("Off", 3, 0), ("On", 3, 1)]) +
            '[[setting]]\nid = 5147\nname = "Password"\ncontrol = 6\ndefault = 1\n'
            'options = [{name = "Password", value = {kind = 6, value = ""}}]\n' +
            setting(11, "Scale", 4, 1, [("Least", 2, 25), ("Most", 2, 400)]) +
            setting(271, "Resolution Mode", 2, 1, [("Fine", 3, 257), ("Normal", 3, 264), ("Photo", 3, 776),
                                                   ("Best", 3, 1288)]) +
            "".join(listed(i) for i in LISTED if i not in MODEL_OWN))


def main(source, target):
    text = open(source, encoding="utf-8").read()
    if text.count(MARKER) != 1:
        sys.exit("settings_list_model.py: the model no longer holds " + MARKER + " once")
    for id in MODEL_OWN:
        if f"\n[[setting]]\nid = {id}\n" not in text:
            sys.exit(f"settings_list_model.py: the model no longer has setting {id}")
    open(target, "w", encoding="utf-8").write(keep_own(text.replace(MARKER, SETTINGS + MARKER), text))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
