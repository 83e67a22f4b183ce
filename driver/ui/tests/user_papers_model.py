#!/usr/bin/python3
"""The M714e description with 19 more papers of their own size ranges ahead of the others (codes
263-266 and 287-301; the M714e's own range record 262 stays the last), all else as it is.
Usage: user_papers_model.py <m714e.toml> <out.toml>"""
import sys

CODES = list(range(263, 267)) + list(range(287, 302))


def main(source, target):
    text = open(source, encoding="utf-8").read()
    marker = "\n[[paper]]\n"
    at = text.find(marker)
    if at < 0:
        sys.exit("user_papers_model.py: no paper records in " + source)
    # Each record's range: minimum [762, 1270], maximum [2100, 2970].
    papers = []
    for i, code in enumerate(CODES):
        maximum = "[2100, 2970]"
        papers.append("[[paper]]\ncode = %d\nform = 81\nname = \"User %d\"\nsize = [2100, 2970]\n"
                      "printable = [2016, 2886]\noffsets = [[42, 42], [42, 42]]\nminmax = [[762, 1270], %s]\n"
                      % (code, i + 1, maximum))
    text = text[:at + 1] + "".join(papers) + text[at + 1:]
    open(target, "w", encoding="utf-8").write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
