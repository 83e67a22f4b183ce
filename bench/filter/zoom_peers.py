# The peers of filter_zoom_bench on the same bands, served round by round (peer_server.py) to
# filter_zoom_bench, which starts it once: /usr/bin/python3 zoom_peers.py <page folder>. Jobs
# "pil_gray", "vips_gray", "pil_rgb", "vips_rgb".
# The band is the first 64 lines of the A4 photo page at 300 dpi (its luma for gray,
# (77 r + 150 g + 29 b) >> 8), enlarged to twice its width and lines: PIL resize(BICUBIC) and
# libvips' resize with the cubic kernel in this process (vips_peer.py: one thread, no cache,
# the result written whole into memory).
import ctypes
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "raster"))
from peer_server import serve  # noqa: E402
from peer_timing import read_ppm  # noqa: E402
import vips_peer  # noqa: E402

LINES = 64


def band(folder, kind):
    rgb = read_ppm(os.path.join(folder, "photo_300.ppm"))[:LINES]
    if kind == "rgb":
        return np.ascontiguousarray(rgb)
    wide = rgb.astype(np.uint32)
    return np.ascontiguousarray(((77 * wide[:, :, 0] + 150 * wide[:, :, 1] + 29 * wide[:, :, 2]) >> 8).astype(np.uint8))


def main(folder):
    jobs = {}
    for kind in ("gray", "rgb"):
        img = band(folder, kind)
        h, w = img.shape[:2]
        pil = Image.fromarray(img, "L" if kind == "gray" else "RGB")
        v = vips_peer.Image(img)
        # Default arguments bind this band's objects to each job.
        jobs[f"pil_{kind}"] = lambda pil=pil, w=w, h=h: pil.resize((2 * w, 2 * h), Image.BICUBIC)
        jobs[f"vips_{kind}"] = lambda v=v: v.run("resize", ctypes.c_double(2.0), b"kernel", ctypes.c_int(vips_peer.KERNEL_CUBIC))
    serve(jobs)


if __name__ == "__main__":
    main(sys.argv[1])
