# Times OpenCV's LUT on the bands rasterlib_bench steps through, with the same tables, and
# prints one "name seconds-per-run" line each:
#   /usr/bin/python3 rasterlib_peers.py <page folder>
# opencv_lut_final: the final scan's highlight table; opencv_lut_call: the brightness 40,
# contrast -54 line. The page's 300 dpi photo in 34-line bands of blue-green-red rows.
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "raster"))
from peer_timing import best, read_ppm  # noqa: E402

import cv2  # noqa: E402

BAND = 34
PREVIEW_TOP = [197, 198, 199, 200, 201, 203, 204, 205, 206, 208, 209, 210, 212, 213, 215, 216, 217, 219, 220,
               222, 223, 225, 226, 228, 229, 231, 232, 234, 236, 237, 239, 241]
FINAL_TOP = PREVIEW_TOP + [242, 244, 246, 248, 250, 251, 253]


def final_table():
    t = np.full(256, 255, dtype=np.uint8)
    t[:196] = np.arange(196)
    t[196:196 + len(FINAL_TOP)] = FINAL_TOP
    return t


def call_table(b, k):
    a = max(-45.0, min(45.0, k / 100.0 * 45.0))
    g = math.tan(math.radians(a + 45.0))
    off = (1.0 - g) * 179.5
    i = np.arange(256, dtype=np.float64)
    v = i * g + off + b if k < 0 else (i + b) * g + off
    return np.trunc(np.clip(v, 0, 255)).astype(np.uint8)


def main(folder):
    page = read_ppm(os.path.join(folder, "photo_300.ppm"))[:, :, ::-1]
    lines = page.shape[0] // BAND * BAND
    bands = [np.ascontiguousarray(page[y:y + BAND]) for y in range(0, lines, BAND)]
    for name, table in (("opencv_lut_final", final_table()), ("opencv_lut_call", call_table(40, -54))):
        print(name, best(lambda: [cv2.LUT(b, table) for b in bands]))


if __name__ == "__main__":
    main(sys.argv[1])
    sys.stdout.flush()
