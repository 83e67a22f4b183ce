# The peers of filter_rie_bench on the same page, served round by round (peer_server.py) to the
# benchmark, which starts it once:
#   /usr/bin/python3 rie_peers.py <page folder>
# What a user would do otherwise to double the A4 photo page (photo_300.ppm, and its luma
# (77 r + 150 g + 29 b) >> 8): PIL's resize(BICUBIC) to twice the width and lines, and libvips'
# resize by 2 with the cubic and with the lanczos3 kernel, one thread, no cache, the result
# written whole into memory (vips_peer.py).
import ctypes
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "raster"))
from peer_server import serve  # noqa: E402
from peer_timing import read_ppm  # noqa: E402
import vips_peer  # noqa: E402

VIPS_KERNEL_CUBIC = 2
VIPS_KERNEL_LANCZOS3 = 5

rgb = np.ascontiguousarray(read_ppm(os.path.join(sys.argv[1], "photo_300.ppm")))
wide = rgb.astype(np.uint32)
gray = np.ascontiguousarray(((77 * wide[:, :, 0] + 150 * wide[:, :, 1] + 29 * wide[:, :, 2]) >> 8).astype(np.uint8))
h, w = gray.shape
jobs = {}
for kind, array in (("gray", gray), ("rgb", rgb)):
    pil = Image.fromarray(array, "L" if kind == "gray" else "RGB")
    vimage = vips_peer.Image(array)
    jobs["pil_" + kind] = lambda pil=pil: pil.resize((2 * w, 2 * h), Image.BICUBIC)
    for name, kernel in (("cubic", VIPS_KERNEL_CUBIC), ("lanczos3", VIPS_KERNEL_LANCZOS3)):
        jobs["vips_%s_%s" % (name, kind)] = lambda v=vimage, k=kernel: v.run("resize", ctypes.c_double(2.0), b"kernel", ctypes.c_int(k))
serve(jobs)
