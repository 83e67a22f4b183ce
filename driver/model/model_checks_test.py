#!/usr/bin/python3
"""The description compiler refuses a model the sheets cannot work with, naming the setting: each
case is the shipped model with one fault (or the pages' tables with one), which must be refused
with the texts given, while the shipped model itself compiles.

usage: model_checks_test.py SOURCE.toml TEXTCODE_HEADER PAGE_ITEMS [CASE]
Without CASE the shipped model must compile and every case be refused; with it, only that case.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (case name, what the fault is, the text replaced, its replacement, in the pages' tables rather
# than the model, the texts the refusal must hold)
CASES = [
    ("kind", "an option value of another kind than the function-ID table's",
     '{name = "2 Staples", value = {kind = 3, value = 2}', '{name = "2 Staples", value = {kind = 8, value = 2}', False,
     ["setting 320 (Staple)", "'2 Staples' has value kind 8", "as kind 3"]),
    ("checkbox", "a check box whose clear choice comes first",
     '''name = "Zoom"
control = 1
default = 2
options = [
  {name = "On", value = {kind = 1, value = 1}},
  {name = "Off", value = {kind = 1, value = 0}},
]''', '''name = "Zoom"
control = 1
default = 2
options = [
  {name = "Off", value = {kind = 1, value = 0}},
  {name = "On", value = {kind = 1, value = 1}},
]''', False, ["setting 1281 (Zoom)", "check box", "'Off' = 0, 'On' = 1"]),
    ("edit", "copies typed without a range",
     '''  {name = "Fewest", value = {kind = 2, value = 1}},
  {name = "Most", value = {kind = 2, value = 999}},''', '''  {name = "Fewest", value = {kind = 2, value = 1}},''', False,
     ["setting 12 (Copies)", "control 1011 (edit)", "no range"]),
    ("slider", "a number slid without a range",
     '''  {name = "No Change", value = {kind = 2, value = 0}},
  {name = "Strongest", value = {kind = 2, value = 10}},''', '''  {name = "No Change", value = {kind = 2, value = 0}},''',
     False, ["setting 274 (Colour Level)", "(slider)", "(up-down)", "no range"]),
    ("copies", "copies beyond the description's maximum",
     "\n4 = 999 ", "\n4 = 99 ", False, ["setting 12 (Copies)", "maximum copies (entry 4, 99)"]),
    ("list", "a shortened list of the pages one short of its count",
     "4105-4128 4353", "4105-4127 4353", True, ["list 4355..5125:44 expands to 43 IDs, not 44"]),
]


def compile_model(model, header, pages, out):
    source = os.path.join(out, "case.toml")
    with open(source, "w", encoding="utf-8") as f:
        f.write(model)
    return subprocess.run([sys.executable, os.path.join(HERE, "dddc.py"), source, out, "--textcode", header,
                           "--pages", pages], capture_output=True, text=True)


def main(argv):
    source, header, pages = argv[1], argv[2], argv[3]
    only = argv[4] if len(argv) > 4 else None
    if only and only not in [c[0] for c in CASES]:
        print(f"no case {only}", file=sys.stderr)
        return 2
    model = open(source, encoding="utf-8").read()
    tables = open(pages, encoding="utf-8").read()
    failures = []
    with tempfile.TemporaryDirectory() as out:
        r = compile_model(model, header, pages, out)
        if r.returncode != 0 and not only:
            failures.append(f"the shipped model does not compile: {r.stderr}")
        for name in ("M714E.DDD", "M714ERES.DDD"):
            if os.path.exists(os.path.join(out, name)):
                os.remove(os.path.join(out, name))
        for name, what, old, new, in_pages, texts in CASES:
            if only and name != only:
                continue
            text = tables if in_pages else model
            if text.count(old) != 1:
                failures.append(f"{what}: the {'pages' if in_pages else 'model'} no longer hold {old!r} once")
                continue
            bad_pages = pages
            bad_model = model
            if in_pages:
                bad_pages = os.path.join(out, "page_items.txt")
                with open(bad_pages, "w", encoding="utf-8") as f:
                    f.write(tables.replace(old, new))
            else:
                bad_model = model.replace(old, new)
            r = compile_model(bad_model, header, bad_pages, out)
            missing = [t for t in texts if t not in r.stderr]
            if r.returncode == 0 or missing:
                failures.append(f"{what}: not refused as it should be ({r.returncode}, missing {missing}): {r.stderr}")
            if os.path.exists(os.path.join(out, "M714E.DDD")) and r.returncode:
                failures.append(f"{what}: refused, yet a description was written")
            for written in ("M714E.DDD", "M714ERES.DDD"):
                if os.path.exists(os.path.join(out, written)):
                    os.remove(os.path.join(out, written))
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
