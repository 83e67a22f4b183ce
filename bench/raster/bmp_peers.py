# Times PIL's BMP save of the photo-like RGB pages into a BytesIO and into a file (the save
# alone, best of five) and prints one "target_dpi seconds" line each. Started by
# raster_bmp_bench, so both sides are measured in one run on one machine.
#   /usr/bin/python3 bmp_peers.py <page folder> <scratch file>
import io
import os
import sys

from PIL import Image

from peer_timing import best

folder, scratch = sys.argv[1], sys.argv[2]
for dpi in (300, 600):
    im = Image.open(os.path.join(folder, f"photo_{dpi}.ppm"))
    im.load()
    print(f"memory_{dpi}", best(lambda: im.save(io.BytesIO(), "BMP")))
    print(f"file_{dpi}", best(lambda: im.save(scratch, "BMP")))
os.remove(scratch)
sys.stdout.flush()
