# Times scipy.ndimage's counterparts of the labelling and morphology benchmark on the same A4
# 600 dpi text mask (same pixels as text_mask.h) and prints one "name seconds-per-run" line
# each, then "components N". Started by raster_labeling_bench, so both sides are measured in
# one run on one machine.
import sys

import numpy as np
from scipy import ndimage

from peer_timing import best

W, H, MARGIN = 4960, 7016, 300
PITCH, GLYPH_H, CELL, GLYPH_W = 100, 60, 48, 40


def text_mask():
    y = np.arange(H, dtype=np.int64)[:, None]
    x = np.arange(W, dtype=np.int64)[None, :]
    inside = (x >= MARGIN) & (y >= MARGIN) & (x < W - MARGIN) & (y < H - MARGIN)
    r, v = (y - MARGIN) // PITCH, (y - MARGIN) % PITCH
    c, u = (x - MARGIN) // CELL, (x - MARGIN) % CELL
    index = r * 1000 + c
    g = ((index * 2654435761) & 0xFFFFFFFF) >> 28
    g = np.where(g == 0, 1, g)
    strokes = (((g & 1) != 0) & (u < 6)) | (((g & 2) != 0) & (u >= 34)) | (((g & 4) != 0) & (v < 6)) \
        | (((g & 8) != 0) & (v >= 54)) | ((((g ^ (g >> 1)) & 1) != 0) & (v >= 27) & (v < 33))
    return inside & (v < GLYPH_H) & (u < GLYPH_W) & (index % 7 != 6) & strokes


mask = text_mask()
gray = mask.astype(np.uint8) * 255
eight = np.ones((3, 3), int)
square = np.ones((5, 5), bool)
print("label", best(lambda: ndimage.label(mask, structure=eight), 3))
print("label_objects_8bit", best(lambda: ndimage.find_objects(ndimage.label(gray, structure=eight)[0]), 3))
print("dilation2", best(lambda: ndimage.binary_dilation(mask, square), 3))
print("erosion2", best(lambda: ndimage.binary_erosion(mask, square, border_value=1), 3))
print("components", ndimage.label(mask, structure=eight)[1])
sys.stdout.flush()
