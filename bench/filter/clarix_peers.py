# Times the peers of filter_clarix_bench's 7 x 7 sharpening on the 12-megapixel photo page and
# prints one "name seconds-per-run" line each; started by the benchmark between its own rows:
#   /usr/bin/python3 clarix_peers.py <page folder> sharpen
# The same 7 x 7 weights (in 1/4096) over the page's luma plane: OpenCV filter2D (edges
# repeated), vips conv with the same integer matrix (one command on vips files, its process
# start included); and PIL's ImageFilter.UnsharpMask over the RGB page, the operation a user
# would reach for to sharpen a photograph.
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageFilter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "raster"))
from peer_timing import best, read_ppm  # noqa: E402

import cv2  # noqa: E402

# The weights as the chain's numpy model derives them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scan", "filter", "tests"))
from brivo_model import BOOST, BOOST_SCALE, weights as model_weights  # noqa: E402


def weights():
    return model_weights(BOOST, BOOST_SCALE)


def sharpen_job(folder):
    rgb = np.ascontiguousarray(read_ppm(os.path.join(folder, "photo_12mp.ppm")))
    luma = np.ascontiguousarray(cv2.cvtColor(rgb, cv2.COLOR_RGB2YCrCb)[:, :, 0])
    w = weights()
    k = (w / 4096.0).astype(np.float32)
    print("opencv", best(lambda: cv2.filter2D(luma, -1, k, borderType=cv2.BORDER_REPLICATE), 3))
    im = Image.fromarray(rgb, "RGB")
    mask = ImageFilter.UnsharpMask(radius=2, percent=150, threshold=3)
    print("pil_unsharp", best(lambda: im.filter(mask), 3))
    with tempfile.TemporaryDirectory() as tmp:
        pgm, src, out, mat = (os.path.join(tmp, n) for n in ("luma.pgm", "luma.v", "out.v", "boost.mat"))
        Image.fromarray(luma, "L").save(pgm)
        subprocess.run(["vips", "copy", pgm, src], check=True)
        with open(mat, "w") as f:
            f.write("7 7 4096 0\n")
            for row in w:
                f.write(" ".join(str(int(v)) for v in row) + "\n")
        print("vips", best(lambda: subprocess.run(["vips", "conv", src, out, mat, "--precision", "integer"],
                                                  check=True), 3))


def main():
    folder, job = sys.argv[1], sys.argv[2]
    if job == "sharpen":
        sharpen_job(folder)
    else:
        raise SystemExit("unknown job " + job)


if __name__ == "__main__":
    main()
