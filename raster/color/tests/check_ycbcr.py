"""Checks the YCbCr stage against the JFIF (ITU-T T.871) formula evaluated here in exact
rational arithmetic, rounded half up and saturated. Allows a difference of 1 (the stage uses
16-bit coefficients, which can fall on the other side of a tie) and fails on anything more."""
import subprocess
import sys
from fractions import Fraction as F


def clamp_round(v):
    n = (v + F(1, 2)).__floor__()
    return max(0, min(255, n))


def main():
    out = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    worst, exact, total = 0, 0, 0
    for line in out.splitlines():
        y, cb, cr, r, g, b = map(int, line.split())
        ref = (clamp_round(y + F("1.402") * (cr - 128)),
               clamp_round(y - F("0.34414") * (cb - 128) - F("0.71414") * (cr - 128)),
               clamp_round(y + F("1.772") * (cb - 128)))
        d = max(abs(a - e) for a, e in zip((r, g, b), ref))
        worst = max(worst, d)
        exact += d == 0
        total += 1
    print(f"{total} pixels, {exact} exact, worst difference {worst}")
    if total < 100000 or worst > 1:
        sys.exit(1)


main()
