# PIL's BMP save of the photo-like RGB pages into a BytesIO and into a file (the save alone),
# served round by round (peer_server.py) to raster_bmp_bench, which starts it once:
#   /usr/bin/python3 bmp_peers.py <page folder> <scratch file>
import io
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_server import serve  # noqa: E402

folder, scratch = sys.argv[1], sys.argv[2]
jobs = {}
for dpi in (300, 600):
    im = Image.open(os.path.join(folder, f"photo_{dpi}.ppm"))
    im.load()
    jobs[f"memory_{dpi}"] = lambda im=im: im.save(io.BytesIO(), "BMP")
    jobs[f"file_{dpi}"] = lambda im=im: im.save(scratch, "BMP")
try:
    serve(jobs)
finally:
    if os.path.exists(scratch):
        os.remove(scratch)
