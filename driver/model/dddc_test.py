#!/usr/bin/python3
"""Checks of the description compiler: a rule whose identifier is not its position among the
rules of its kind is refused, and one without an identifier takes its position.

usage: dddc_test.py SOURCE.toml TEXTCODE_HEADER
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def compile_text(text, header, out):
    src = os.path.join(out, "case.toml")
    with open(src, "w", encoding="utf-8") as f:
        f.write(text)
    return subprocess.run([sys.executable, os.path.join(HERE, "dddc.py"), src, out, "--textcode", header],
                          capture_output=True, text=True)


def main(argv):
    source, header = argv[1], argv[2]
    text = open(source, encoding="utf-8").read()
    failures = []
    with tempfile.TemporaryDirectory() as out:
        r = compile_text(text, header, out)
        if r.returncode != 0:
            failures.append(f"the model itself does not compile: {r.stderr}")
        # The second kind-7 rule numbered 5: refused, naming the rule and its position.
        swapped = re.sub(r"(\[\[rule7\]\]\nid = )2\n", r"\g<1>5\n", text, count=1)
        assert swapped != text
        r = compile_text(swapped, header, out)
        if r.returncode == 0 or "rule7 5 stands at position 2" not in r.stderr:
            failures.append(f"a misnumbered rule was not refused: {r.returncode} {r.stderr!r}")
        # Without identifiers the rules take their positions.
        bare = re.sub(r"(\[\[rule[78]\]\]\n)id = \d+\n", r"\1", text)
        r = compile_text(bare, header, out)
        if r.returncode != 0:
            failures.append(f"rules without identifiers were refused: {r.stderr}")
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
