# Times the peers of filter_bench on the same bytes and prints one "name seconds-per-run" line
# each. Started by filter_bench for one job at a time, between its own rows:
#   /usr/bin/python3 filter_peers.py <page folder> band <dpi>   the first 64-line band of the
#       photo page: OpenCV filter2D (5 x 5, edges repeated) + LUT, vips conv + maplut (two
#       commands on vips files, process starts included), PIL Kernel((5, 5)) + point
#   /usr/bin/python3 filter_peers.py <page folder> diffuse      the 300 dpi photo's gray:
#       PIL convert("1"), its Floyd-Steinberg diffusion
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageFilter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "raster"))
from peer_timing import best, read_ppm  # noqa: E402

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


def band_job(folder, dpi):
    band = np.ascontiguousarray(read_ppm(os.path.join(folder, f"photo_{dpi}.ppm"))[:64])
    k = kernel(dpi)
    table = lut()
    print("opencv", best(lambda: cv2.LUT(cv2.filter2D(band, -1, k.astype(np.float32),
                                                      borderType=cv2.BORDER_REPLICATE), table)))
    im = Image.fromarray(band, "RGB")
    pil_kernel = ImageFilter.Kernel((5, 5), [float(v) for v in k.ravel()], scale=1)
    pil_table = [int(v) for v in table] * 3
    print("pil", best(lambda: im.filter(pil_kernel).point(pil_table)))
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "band.ppm")
        im.save(ppm)
        src, mid, out = (os.path.join(tmp, n) for n in ("band.v", "conv.v", "out.v"))
        mat, lut_pgm, lut_v = (os.path.join(tmp, n) for n in ("sharp.mat", "lut.pgm", "lut.v"))
        subprocess.run(["vips", "copy", ppm, src], check=True)
        with open(mat, "w") as f:
            f.write("5 5 4096 0\n")
            for row in np.round(k * 4096).astype(int):
                f.write(" ".join(str(v) for v in row) + "\n")
        Image.fromarray(table.reshape(1, 256), "L").save(lut_pgm)
        subprocess.run(["vips", "copy", lut_pgm, lut_v], check=True)

        def vips():
            subprocess.run(["vips", "conv", src, mid, mat, "--precision", "integer"], check=True)
            subprocess.run(["vips", "maplut", mid, out, lut_v], check=True)

        print("vips", best(vips, 3))


def diffuse_job(folder):
    rgb = read_ppm(os.path.join(folder, "photo_300.ppm")).astype(np.uint32)
    gray = ((77 * rgb[:, :, 0] + 150 * rgb[:, :, 1] + 29 * rgb[:, :, 2]) >> 8).astype(np.uint8)
    im = Image.fromarray(gray, "L")
    print("pil_fs", best(lambda: im.convert("1"), 3))


if __name__ == "__main__":
    if sys.argv[2] == "band":
        band_job(sys.argv[1], int(sys.argv[3]))
    else:
        diffuse_job(sys.argv[1])
    sys.stdout.flush()
