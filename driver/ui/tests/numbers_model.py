#!/usr/bin/python3
"""The M714e description with the twenty places of the covers dialogs' numbers list (settings
1834-1853) as ranges of page numbers 1 to 99, so that the list's limits come from the first.
Usage: numbers_model.py <m714e.toml> <out.toml>"""
import sys

PLACE = '''
[[setting]]
id = {id}
name = "Insert before page {n}"
control = 4
default = 1
options = [
  {{name = "First", value = {{kind = 3, value = 1}}}},
  {{name = "Last", value = {{kind = 3, value = 99}}}},
]
'''


def main(source, target):
    text = open(source, encoding="utf-8").read()
    marker = "\n[[setting]]\n"
    at = text.find(marker)
    if at < 0:
        sys.exit("numbers_model.py: no setting in " + source)
    places = "".join(PLACE.format(id=1834 + n, n=n + 1) for n in range(20))
    text = text[:at] + places.rstrip("\n") + text[at:]
    open(target, "w", encoding="utf-8").write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
