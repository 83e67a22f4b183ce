# scipy.ndimage's counterparts of the removal benchmark on the A4 600 dpi text mask of
# text_mask.h (built by text_mask.py), served round by round (peer_server.py) to
# raster_removal_bench, which starts it once; "?thin_line_pixels" and "?area_pixels" answer
# the pixels each keeps.
import os
import sys

import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_server import serve  # noqa: E402
from text_mask import text_mask  # noqa: E402

EIGHT = np.ones((3, 3), int)
BLOCK = np.ones((5, 4), bool)  # the thin-line block of width 5: 5 rows, 4 columns
AREA = (45, 30, 45)  # minimum pixels (600 dpi × 30 / 400), width and height


def thin_line(mask):
    lab, n = ndimage.label(mask, structure=EIGHT)
    keep = np.zeros(n + 1, np.uint32)
    keep[np.unique(lab[ndimage.binary_erosion(mask, BLOCK)])] = 1
    keep[0] = 0
    return keep[lab] * lab


def area(mask):
    lab, n = ndimage.label(mask, structure=EIGHT)
    count = np.bincount(lab.ravel(), minlength=n + 1)
    keep = np.zeros(n + 1, np.uint32)
    for i, sl in enumerate(ndimage.find_objects(lab)):
        keep[i + 1] = count[i + 1] >= AREA[0] and sl[1].stop - sl[1].start >= AREA[1] and sl[0].stop - sl[0].start >= AREA[2]
    return keep[lab] * lab


mask = text_mask()
serve({"thin_line": lambda: thin_line(mask), "area": lambda: area(mask)},
      {"thin_line_pixels": np.count_nonzero(thin_line(mask)), "area_pixels": np.count_nonzero(area(mask))})
