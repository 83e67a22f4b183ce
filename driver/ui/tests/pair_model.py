#!/usr/bin/python3
"""The M714e description with the pair dialog's two lengths (settings 1863 and 1864) as ranges
of 0 to 3000 tenths of a millimetre. Usage: pair_model.py <m714e.toml> <out.toml>"""
import sys

LENGTH = '''
[[setting]]
id = {id}
name = "{name}"
control = 4
default = 1
options = [
  {{name = "Least", value = {{kind = 3, value = 0}}}},
  {{name = "Most", value = {{kind = 3, value = 3000}}}},
]
'''


def main(source, target):
    text = open(source, encoding="utf-8").read()
    marker = "\n[[setting]]\n"
    at = text.find(marker)
    if at < 0:
        sys.exit("pair_model.py: no setting in " + source)
    added = LENGTH.format(id=1863, name="Shorter Length") + LENGTH.format(id=1864, name="Longer Length")
    text = text[:at] + added.rstrip("\n") + text[at:]
    open(target, "w", encoding="utf-8").write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
