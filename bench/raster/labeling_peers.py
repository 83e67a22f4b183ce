# scipy.ndimage's and OpenCV's counterparts of the labelling and morphology benchmark on the
# same A4 600 dpi text mask (same pixels as text_mask.h), served round by round
# (peer_server.py) to raster_labeling_bench, which starts it once; "?components" answers
# scipy's component count. OpenCV is held to one thread.
import os
import sys

import cv2
import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_server import serve  # noqa: E402
from text_mask import text_mask  # noqa: E402

mask = text_mask()
gray = mask.astype(np.uint8) * 255
eight = np.ones((3, 3), int)
square = np.ones((5, 5), bool)
binary = mask.astype(np.uint8)
cv2.setNumThreads(1)
serve({
    "opencv_label": lambda: cv2.connectedComponents(binary, connectivity=8, ltype=cv2.CV_32S),
    "opencv_label_stats_8bit": lambda: cv2.connectedComponentsWithStats(gray, connectivity=8, ltype=cv2.CV_32S),
    "label": lambda: ndimage.label(mask, structure=eight),
    "label_objects_8bit": lambda: ndimage.find_objects(ndimage.label(gray, structure=eight)[0]),
    "dilation2": lambda: ndimage.binary_dilation(mask, square),
    "erosion2": lambda: ndimage.binary_erosion(mask, square, border_value=1),
}, {"components": ndimage.label(mask, structure=eight)[1]})
