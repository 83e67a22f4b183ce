# Times scipy.ndimage's counterparts of the labelling and morphology benchmark on the same A4
# 600 dpi text mask (same pixels as text_mask.h) and prints one "name seconds-per-run" line
# each, then "components N". Started by raster_labeling_bench, so both sides are measured in
# one run on one machine.
import sys

import numpy as np
from scipy import ndimage

from peer_timing import best
from text_mask import text_mask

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
