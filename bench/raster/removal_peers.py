# Times scipy.ndimage's counterparts of the removal benchmark on the A4 600 dpi text mask of
# text_mask.h (built by text_mask.py) and prints one "name seconds-per-run" line
# each, then the surviving pixel counts. Started by raster_removal_bench, so both sides are
# measured in one run on one machine.
import os
import sys

import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_timing import best  # noqa: E402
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
print("thin_line", best(lambda: thin_line(mask), 3))
print("area", best(lambda: area(mask), 3))
print("thin_line_pixels", np.count_nonzero(thin_line(mask)))
print("area_pixels", np.count_nonzero(area(mask)))
sys.stdout.flush()
