#!/usr/bin/python3
"""The M714e description with the pair dialog's two lengths (settings 1863 and 1864) as ranges
of 100 to 3000 tenths of a millimetre (10 mm, which inches do not show exactly) in place of the
model's custom width and length.
Usage: pair_model.py <m714e.toml> <out.toml>"""
import re
import sys

LENGTH = '''
[[setting]]
id = {id}
name = "{name}"
control = 4
default = 1
options = [
  {{name = "Least", value = {{kind = 2, value = 100}}}},
  {{name = "Most", value = {{kind = 2, value = 3000}}}},
]
'''


def main(source, target):
    text = open(source, encoding="utf-8").read()
    # The two lengths in place of the model's own custom width and length.
    for id, name in ((1863, "Shorter Length"), (1864, "Longer Length")):
        text, n = re.subn(rf"\n\[\[setting\]\]\nid = {id}\n.*?\n\]\n", lambda _: LENGTH.format(id=id, name=name),
                          text, count=1, flags=re.S)
        if n != 1:
            sys.exit(f"pair_model.py: no setting {id} in {source}")
    open(target, "w", encoding="utf-8").write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
