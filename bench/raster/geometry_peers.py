# The peers of the geometry benchmarks on the same A4 300 dpi pages (same bytes), served round
# by round (peer_server.py) to raster_geometry_filter_bench and raster_geometry_bench, which
# start it once: PIL, scipy, OpenCV and libvips, each held to one thread. Job names are
# "<job>_gray" and "<job>_rgb".
import os
import sys

os.environ.setdefault("OMP_NUM_THREADS", "1")

import cv2  # noqa: E402
import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402
from scipy import ndimage  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vips_peer  # noqa: E402
from peer_server import serve  # noqa: E402

cv2.setNumThreads(1)
W, H = 2480, 3508
AREA = (W * 7 // 10, H * 7 // 10)  # the non-integer reduction
LINEAR_HALF = (W // 2, H // 2)
LINEAR_141 = (W * 141 // 100, H * 141 // 100)  # A4 to A3


def page(samples):
    n = W * H * samples
    i = np.arange(n, dtype=np.uint64)
    return ((i * 131 + (i >> 9)) & 255).astype(np.uint8).reshape(H, W, samples)


weights = [[1, 2, 1], [2, 4, 2], [1, 2, 1]]
kernel = np.array(weights, np.float64) / 16
mask = vips_peer.matrix(weights, 16)
jobs = {}
for name, samples in (("gray", 1), ("rgb", 3)):
    a = page(samples)
    plane = np.ascontiguousarray(a[:, :, 0]) if samples == 1 else a
    im = Image.fromarray(plane, "L" if samples == 1 else "RGB")
    vi = vips_peer.Image(plane)
    f = H // 105
    rw, rh = W // f, H // f
    tw, th = (105, rh * 105 // rw) if rw >= rh else (rw * 105 // rh, 105)
    k = kernel if samples == 1 else kernel[:, :, None]
    size = 3 if samples == 1 else (3, 3, 1)
    # Default arguments bind this page's objects to each job.
    jobs.update({
        f"pil_thumbnail_{name}": lambda im=im, f=f, tw=tw, th=th: im.reduce(f).resize((tw, th), Image.BILINEAR),
        f"pil_box_half_{name}": lambda im=im: im.resize((W // 2, H // 2), Image.BOX),
        f"pil_reduce_half_{name}": lambda im=im: im.reduce(2),
        f"pil_box70_{name}": lambda im=im: im.resize(AREA, Image.BOX),
        f"opencv_area70_{name}": lambda p=plane: cv2.resize(p, AREA, interpolation=cv2.INTER_AREA),
        f"opencv_linear50_{name}": lambda p=plane: cv2.resize(p, LINEAR_HALF, interpolation=cv2.INTER_LINEAR),
        f"opencv_linear141_{name}": lambda p=plane: cv2.resize(p, LINEAR_141, interpolation=cv2.INTER_LINEAR),
        f"vips_shrink70_{name}": lambda vi=vi: vips_peer.shrink(vi, W / AREA[0]),
        f"pil_rot270_{name}": lambda im=im: im.transpose(Image.ROTATE_90),
        f"opencv_rot270_{name}": lambda p=plane: cv2.rotate(p, cv2.ROTATE_90_COUNTERCLOCKWISE),
        f"vips_rot270_{name}": lambda vi=vi: vips_peer.rot(vi, vips_peer.ANGLE_D270),
        f"pil_rot90_{name}": lambda im=im: im.transpose(Image.ROTATE_270),
        f"opencv_rot90_{name}": lambda p=plane: cv2.rotate(p, cv2.ROTATE_90_CLOCKWISE),
        f"vips_rot90_{name}": lambda vi=vi: vips_peer.rot(vi, vips_peer.ANGLE_D90),
        f"scipy_correlate3x3_{name}": lambda p=plane, k=k: ndimage.correlate(p, k, mode="nearest"),
        f"opencv_filter3x3_{name}": lambda p=plane: cv2.filter2D(p, -1, kernel, borderType=cv2.BORDER_REPLICATE),
        f"vips_conv3x3_{name}": lambda vi=vi: vips_peer.conv(vi, mask),
        f"scipy_average3x3_{name}": lambda p=plane, size=size: ndimage.uniform_filter(p, size, mode="nearest"),
        f"opencv_blur3x3_{name}": lambda p=plane: cv2.blur(p, (3, 3), borderType=cv2.BORDER_REPLICATE),
    })
# The 1-bit page: packed rows, most significant bit first, as ours reads them.
bits_n = (W + 7) // 8 * H
bits_i = np.arange(bits_n, dtype=np.uint64)
bits = Image.frombytes("1", (W, H), ((bits_i * 131 + (bits_i >> 9)) & 255).astype(np.uint8).tobytes())
jobs["pil_nearest50_bits"] = lambda im=bits: im.resize((W // 2, H // 2), Image.NEAREST)
serve(jobs)
