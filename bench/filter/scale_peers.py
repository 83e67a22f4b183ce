# Times the peers of filter_scale_bench on the same page and prints one "name seconds-per-run"
# line each. Started by filter_scale_bench for one job at a time, between its own rows:
#   /usr/bin/python3 scale_peers.py <page folder> <gray|rgb> <from dpi> <to dpi>
# The A4 photo page (its luma for gray, (77 r + 150 g + 29 b) >> 8) resized to the other
# resolution's A4 size: PIL resize(BICUBIC), OpenCV resize(INTER_CUBIC), ImageMagick -resize
# with the Keys cubic (b = 0, c = 1) timed by its own -bench, which counts the resize alone,
# and libvips' `vips resize --kernel cubic` on vips files (process start included). Every peer
# runs on one thread, as our stages do.
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "raster"))
from peer_timing import best, read_ppm  # noqa: E402

import cv2  # noqa: E402

A4 = {300: (2480, 3508), 600: (4960, 7016)}
ONE_THREAD = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1", VIPS_CONCURRENCY="1")


def page(folder, kind, dpi):
    rgb = read_ppm(os.path.join(folder, f"photo_{dpi}.ppm"))
    if kind == "rgb":
        return np.ascontiguousarray(rgb)
    wide = rgb.astype(np.uint32)
    return ((77 * wide[:, :, 0] + 150 * wide[:, :, 1] + 29 * wide[:, :, 2]) >> 8).astype(np.uint8)


def magick_seconds(raw, kind, w, h, tw, th, runs=3):
    # -bench reports iterations per second over its runs of the operation that follows.
    r = subprocess.run(["convert", "-limit", "memory", "4GiB", "-limit", "map", "8GiB", "-limit", "area", "4GP",
                        "-size", f"{w}x{h}", "-depth", "8", f"{kind}:{raw}", "-filter", "Cubic",
                        "-define", "filter:b=0", "-define", "filter:c=1", "-bench", str(runs),
                        "-resize", f"{tw}x{th}!", "null:"], env=ONE_THREAD, capture_output=True, text=True, check=True)
    ips = re.search(r"Performance\[1\]: \d+i ([0-9.]+)ips", r.stdout + r.stderr)
    return 1.0 / float(ips.group(1))


def main(folder, kind, src_dpi, dst_dpi):
    cv2.setNumThreads(1)
    img = page(folder, kind, src_dpi)
    h, w = img.shape[:2]
    tw, th = A4[dst_dpi]
    pil = Image.fromarray(img, "L" if kind == "gray" else "RGB")
    print("pil", best(lambda: pil.resize((tw, th), Image.BICUBIC), 3))
    print("opencv", best(lambda: cv2.resize(img, (tw, th), interpolation=cv2.INTER_CUBIC), 3))
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "page.raw")
        img.tofile(raw)
        print("magick", magick_seconds(raw, kind, w, h, tw, th))
        pnm, src, out = (os.path.join(tmp, n) for n in ("page.pnm", "page.v", "out.v"))
        pil.save(pnm)
        subprocess.run(["vips", "copy", pnm, src], check=True)
        scale, vscale = tw / w, th / h

        def vips():
            subprocess.run(["vips", "resize", src, out, repr(scale), "--vscale", repr(vscale), "--kernel", "cubic"],
                           env=ONE_THREAD, check=True)

        print("vips", best(vips, 3))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    sys.stdout.flush()
