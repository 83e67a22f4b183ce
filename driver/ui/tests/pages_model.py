#!/usr/bin/python3
"""The M714e description as a printer of job language kind 2 (not 3 or 4), whose finishing page
takes its title from setting 36894; with "mono", also of entry-5 kind 1 (not a colour device).
Usage: pages_model.py <m714e.toml> <out.toml> [mono]"""
import sys

TITLE = '''
[[setting]]
id = 36894
name = "Finishing"
control = 2
default = 1
options = [
  {name = "On", value = {kind = 3, value = 1}},
]
'''


def replaced(text, old, new):
    if old not in text:
        sys.exit(f"pages_model.py: {old.strip()!r} is no longer in the description")
    return text.replace(old, new)


def main(source, target, mono):
    text = open(source, encoding="utf-8").read()
    text = replaced(text, "\n23 = 3 ", "\n23 = 1 ")
    if mono:
        text = replaced(text, "\n5 = 2 ", "\n5 = 1 ")
    marker = "\n[[setting]]\n"
    at = text.find(marker)
    if at < 0:
        sys.exit("pages_model.py: no setting in " + source)
    text = text[:at] + TITLE.rstrip("\n") + text[at:]
    open(target, "w", encoding="utf-8").write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "mono")
