#!/usr/bin/python3
"""The M714e description with the quality page's and the job dialog pages' settings: the print
mode (293) and the two mode lists it picks between (23, 390), the quality kind (271) with the
setting that follows it (350), the fixed resolution switch (443), and the media (388, the media
codes of the kind-19 records) that with the banner (332) and its source (333) shows the two-sided
note. Usage: quality_model.py <m714e.toml> <out.toml>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model_kinds import kind_of, keep_own# noqa: E402

MARKER = "# ---- size ranges (kind 17)"


def setting(id, name, values, default=1):
    kind = kind_of(id)
    options = ", ".join(f'{{name = "{name} {v}", value = {{kind = {kind}, value = {v}}}}}' for v in values)
    return f'[[setting]]\nid = {id}\nname = "{name}"\ncontrol = 2\ndefault = {default}\noptions = [{options}]\n'


SETTINGS = "".join([
    setting(293, "Print Mode", [1, 2, 3]),
    setting(23, "Standard Mode", [0, 1]),
    setting(390, "Fine Mode", [0, 1]),
    setting(271, "Quality Kind", [1031, 1032]),
    setting(350, "Quality Follower", [0, 1]),
    setting(443, "Fixed Resolution", [0, 1]),
    setting(388, "Media", [1, 2, 3, 4]),
])


def main(source, target):
    text = open(source, encoding="utf-8").read()
    if text.count(MARKER) != 1:
        sys.exit("quality_model.py: the model no longer holds " + MARKER + " once")
    open(target, "w", encoding="utf-8").write(keep_own(text.replace(MARKER, SETTINGS + MARKER), text))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
