# The peers of filter_lcai_bench on the same page, served round by round (peer_server.py) to the
# benchmark, which starts it once:
#   /usr/bin/python3 lcai_peers.py <page folder>
# What a user would do otherwise to enlarge the 1-bit A4 text page (text_300.pbm) to twice its
# width and lines and keep it bilevel: libvips' resize with the cubic kernel, then
# relational_const "more" 127 (the threshold), on the page as 0/255 bytes, one thread, no
# cache, the result written whole into memory (vips_peer.py); PIL's convert("L"), then
# resize(BICUBIC), then point at 127 to mode "1".
import ctypes
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "raster"))
from peer_server import serve  # noqa: E402
import vips_peer  # noqa: E402

VIPS_RELATIONAL_MORE = 4
THRESHOLD = 127
_MORE_THAN = (ctypes.c_double * 1)(THRESHOLD)


def vips_enlarge_threshold(image):
    """vips_resize then vips_relational_const, the second written whole into memory."""
    return image.chain(("resize", ctypes.c_double(2.0), b"kernel", ctypes.c_int(vips_peer.KERNEL_CUBIC)),
                       ("relational_const", ctypes.c_int(VIPS_RELATIONAL_MORE), _MORE_THAN, ctypes.c_int(1)))


page = Image.open(os.path.join(sys.argv[1], "text_300.pbm"))
w, h = page.size
gray = np.ascontiguousarray(np.asarray(page.convert("L")))
vimage = vips_peer.Image(gray)
table = [255 if v > THRESHOLD else 0 for v in range(256)]
serve({
    "vips": lambda: vips_enlarge_threshold(vimage),
    "pil": lambda: page.convert("L").resize((2 * w, 2 * h), Image.BICUBIC).point(table, "1"),
})
