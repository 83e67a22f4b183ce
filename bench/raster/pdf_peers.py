#!/usr/bin/python3
"""The PDF sink's peer: cjpeg (libjpeg-turbo-progs) coding the page at quality 75 into
img2pdf, in one pipeline. argv: the page (PPM), the output PDF, and the runs after the warm-up
(3 unless given). Prints the best time in seconds and the pipeline's peak memory (both
processes' peak resident sets added, KiB)."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_timing import best  # noqa: E402

page, out = sys.argv[1], sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
peak = [0]


def pipeline():
    cjpeg = subprocess.Popen(["cjpeg", "-quality", "75", page], stdout=subprocess.PIPE)
    img2pdf = subprocess.Popen(["img2pdf", "-o", out], stdin=cjpeg.stdout)
    cjpeg.stdout.close()
    total = 0
    for p in (img2pdf, cjpeg):
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = status
        total += usage.ru_maxrss
        if status != 0:
            sys.exit("peer failed")
    peak[0] = max(peak[0], total)


t = best(pipeline, runs=runs)
print("%.6f %d" % (t, peak[0]))
