# The peers of filter_bench on the same bytes, served round by round (peer_server.py) to
# filter_bench, which starts it once: /usr/bin/python3 filter_peers.py <page folder>. Jobs
# "<peer>_band_<dpi>" for opencv, vips and pil on the first 64-line band of the photo page at
# 300 and 600 dpi: OpenCV filter2D (5 x 5, edges repeated) + LUT, libvips conv + maplut in this
# process (vips_peer.py: one thread, no cache, the result written whole into memory), PIL
# Kernel((5, 5)) + point; and "pil_fs", PIL convert("1") (its Floyd-Steinberg diffusion) of the
# 300 dpi photo's gray.
import os
import sys

import numpy as np
from PIL import Image, ImageFilter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "raster"))
from peer_server import serve  # noqa: E402
from peer_timing import read_ppm  # noqa: E402
import vips_peer  # noqa: E402

import cv2  # noqa: E402

# Sharpness 2 of the 300 dpi (at most 400) and 600 dpi (above 400) classes, upper-left corners.
CORNERS = {
    300: [[0.022169, 0.007397, 0.007049], [0.007397, -0.187786, -0.503169], [0.007049, -0.503169, 3.587773]],
    600: [[-0.004049, 0.031334, -0.025611], [0.031334, -0.250227, -0.487871], [-0.025611, -0.487871, 3.820361]],
}
PREVIEW_TOP = [197, 198, 199, 200, 201, 203, 204, 205, 206, 208, 209, 210, 212, 213, 215, 216, 217, 219, 220,
               222, 223, 225, 226, 228, 229, 231, 232, 234, 236, 237, 239, 241]
SCAN_TOP = PREVIEW_TOP + [242, 244, 246, 248, 250, 251, 253]


def kernel(dpi):
    c = np.array(CORNERS[dpi])
    k = np.empty((5, 5))
    for r in range(5):
        for j in range(5):
            k[r, j] = c[min(r, 4 - r), min(j, 4 - j)]
    return np.trunc(k * 4096) / 4096


def lut():
    # The bench's tone curve (12 to 240, gamma 1.2) and then the scan highlight table.
    i = np.arange(256, dtype=np.float64)
    x = np.clip((i - 12) / (240 - 12), 0, 1)
    curve = np.trunc(x ** (100 / 120) * 255).astype(np.int64)
    hl = np.arange(256)
    hl[196:196 + len(SCAN_TOP)] = SCAN_TOP
    hl[196 + len(SCAN_TOP):] = 255
    return hl[curve].astype(np.uint8)


def band_jobs(folder, dpi, jobs):
    band = np.ascontiguousarray(read_ppm(os.path.join(folder, f"photo_{dpi}.ppm"))[:64])
    k = kernel(dpi)
    table = lut()
    k32 = k.astype(np.float32)
    jobs[f"opencv_band_{dpi}"] = lambda: cv2.LUT(cv2.filter2D(band, -1, k32, borderType=cv2.BORDER_REPLICATE), table)
    im = Image.fromarray(band, "RGB")
    pil_kernel = ImageFilter.Kernel((5, 5), [float(v) for v in k.ravel()], scale=1)
    pil_table = [int(v) for v in table] * 3
    jobs[f"pil_band_{dpi}"] = lambda: im.filter(pil_kernel).point(pil_table)
    vips_band = vips_peer.Image(band)
    mask = vips_peer.matrix(np.round(k * 4096).astype(int).tolist(), 4096)
    vips_table = vips_peer.Image(np.ascontiguousarray(table.reshape(1, 256)))
    jobs[f"vips_band_{dpi}"] = lambda: vips_peer.conv_maplut(vips_band, mask, vips_table)


def main(folder):
    cv2.setNumThreads(1)
    jobs = {}
    for dpi in (300, 600):
        band_jobs(folder, dpi, jobs)
    rgb = read_ppm(os.path.join(folder, "photo_300.ppm")).astype(np.uint32)
    gray = Image.fromarray(((77 * rgb[:, :, 0] + 150 * rgb[:, :, 1] + 29 * rgb[:, :, 2]) >> 8).astype(np.uint8), "L")
    jobs["pil_fs"] = lambda: gray.convert("1")
    serve(jobs)


if __name__ == "__main__":
    main(sys.argv[1])
