# The peers of filter_scale_bench on the same pages, served round by round (peer_server.py) to
# filter_scale_bench, which starts it once: /usr/bin/python3 scale_peers.py <page folder>.
# Jobs "<peer>_<gray|rgb>_<from dpi>_<to dpi>" for the peers pil, opencv, magick and vips.
# The A4 photo page (its luma for gray, (77 r + 150 g + 29 b) >> 8) resized to the other
# resolution's A4 size, each library called in this process on one thread: PIL
# resize(BICUBIC), OpenCV resize(INTER_CUBIC), ImageMagick's ResizeImage with the cubic of
# b = 0, c = 1 (magick_peer.py, the resize alone, its new image destroyed) and libvips' resize
# with the cubic kernel (vips_peer.py, the result written whole into memory). Each page is read
# and handed to the libraries when its job first runs, in the round the benchmark does not count.
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "raster"))
from peer_server import serve  # noqa: E402
from peer_timing import read_ppm  # noqa: E402
import magick_peer  # noqa: E402
import vips_peer  # noqa: E402

import cv2  # noqa: E402

A4 = {300: (2480, 3508), 600: (4960, 7016)}


def page(folder, kind, dpi):
    rgb = read_ppm(os.path.join(folder, f"photo_{dpi}.ppm"))
    if kind == "rgb":
        return np.ascontiguousarray(rgb)
    wide = rgb.astype(np.uint32)
    return np.ascontiguousarray(((77 * wide[:, :, 0] + 150 * wide[:, :, 1] + 29 * wide[:, :, 2]) >> 8).astype(np.uint8))


class Pages:
    """The pages as each library holds them, made on first use."""

    def __init__(self, folder):
        self.folder = folder
        self.made = {}

    def get(self, peer, kind, dpi):
        key = (peer, kind, dpi)
        if key not in self.made:
            img = self.made.setdefault(("array", kind, dpi), page(self.folder, kind, dpi))
            if peer == "pil":
                self.made[key] = Image.fromarray(img, "L" if kind == "gray" else "RGB")
            elif peer == "magick":
                # One ImageMagick page at a time: the pages held before would push the next
                # resize's pixels past the memory limit onto disk.
                for held in [k for k in self.made if k[0] == "magick"]:
                    self.made.pop(held).close()
                self.made[key] = magick_peer.keys_cubic(img)
            elif peer == "vips":
                self.made[key] = vips_peer.Image(img)
            else:
                self.made[key] = img
        return self.made[key]


def main(folder):
    cv2.setNumThreads(1)
    pages = Pages(folder)
    jobs = {}
    for kind in ("gray", "rgb"):
        for src, dst in ((300, 600), (600, 300)):
            (w, h), (tw, th) = A4[src], A4[dst]
            at = (kind, src)
            name = f"{kind}_{src}_{dst}"
            # Default arguments bind this job's sizes to each lambda.
            jobs[f"pil_{name}"] = lambda at=at, tw=tw, th=th: pages.get("pil", *at).resize((tw, th), Image.BICUBIC)
            jobs[f"opencv_{name}"] = lambda at=at, tw=tw, th=th: cv2.resize(pages.get("opencv", *at), (tw, th),
                                                                            interpolation=cv2.INTER_CUBIC)
            jobs[f"magick_{name}"] = lambda at=at, tw=tw, th=th: pages.get("magick", *at).resize(tw, th,
                                                                                                 magick_peer.CUBIC_FILTER)
            jobs[f"vips_{name}"] = lambda at=at, s=tw / w, vs=th / h: vips_peer.resize(pages.get("vips", *at), s, vs,
                                                                                         vips_peer.KERNEL_CUBIC)
    serve(jobs)


if __name__ == "__main__":
    main(sys.argv[1])
