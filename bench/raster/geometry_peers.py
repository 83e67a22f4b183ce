# Times PIL's and scipy's counterparts of the geometry benchmark on the same A4 300 dpi page
# (same bytes) and prints one "name seconds-per-run" line each. Started by
# raster_geometry_filter_bench, so both sides are measured in one run on one machine.
import sys

import numpy as np
from PIL import Image
from scipy import ndimage

from peer_timing import best

W, H = 2480, 3508


def page(samples):
    n = W * H * samples
    i = np.arange(n, dtype=np.uint64)
    return ((i * 131 + (i >> 9)) & 255).astype(np.uint8).reshape(H, W, samples)


kernel = np.array([[1, 2, 1], [2, 4, 2], [1, 2, 1]], np.float64) / 16
for name, samples in (("gray", 1), ("rgb", 3)):
    a = page(samples)
    im = Image.fromarray(a[:, :, 0] if samples == 1 else a, "L" if samples == 1 else "RGB")
    f = H // 105
    rw, rh = W // f, H // f
    tw, th = (105, rh * 105 // rw) if rw >= rh else (rw * 105 // rh, 105)
    k = kernel if samples == 1 else kernel[:, :, None]
    plane = a[:, :, 0] if samples == 1 else a
    size = 3 if samples == 1 else (3, 3, 1)
    print(f"thumbnail_{name}", best(lambda: im.reduce(f).resize((tw, th), Image.BILINEAR)))
    print(f"area_half_{name}", best(lambda: im.resize((W // 2, H // 2), Image.BOX)))
    print(f"reduce_half_{name}", best(lambda: im.reduce(2)))
    print(f"correlate3x3_{name}", best(lambda: ndimage.correlate(plane, k, mode="nearest"), 3))
    print(f"average3x3_{name}", best(lambda: ndimage.uniform_filter(plane, size, mode="nearest"), 3))
sys.stdout.flush()
