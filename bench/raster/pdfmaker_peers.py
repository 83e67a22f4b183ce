#!/usr/bin/python3
"""The PDF maker's and the MRC PDF writer's peer: img2pdf wrapping one JPEG file into a PDF, in
this process (no interpreter start timed). argv: the JPEG, the output PDF, the runs after the
warm-up (3 unless given). Prints the best time in seconds and the PDF's size in bytes."""
import os
import sys

import img2pdf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_timing import best  # noqa: E402

jpeg, out = sys.argv[1], sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
data = open(jpeg, "rb").read()
size = [0]


def convert():
    pdf = img2pdf.convert(data)
    with open(out, "wb") as f:
        f.write(pdf)
    size[0] = len(pdf)


t = best(convert, runs=runs)
print("%.6f %d" % (t, size[0]))
