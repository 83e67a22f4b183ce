# Writes the A4 pages the raster benchmarks code and convert, at 300 and 600 dpi, into the
# folder given (PBM for 1-bit pages, 1 = black; PPM for RGB):
#   text_<dpi>.pbm     lines of 10-point text rendered straight to 1 bit
#   photo_<dpi>.ppm    a photo-like RGB page: soft shapes and gradients with fine grain
#   photo_12mp.ppm     the same kind of photo at 4000 x 3000, a camera's 12 megapixels
#   fs_<dpi>.pbm       the photo's gray, Floyd-Steinberg halftoned
#   cluster_<dpi>.pbm  the photo's gray, clustered-dot halftoned (8 x 8 cell, 45 degrees)
# Deterministic: the same bytes on every run. Started by the benchmarks when a page is missing.
#   /usr/bin/python3 make_pages.py <folder>
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WORDS = ("the quick brown fox jumps over lazy dog scanner printer fax page colour line "
         "raster halftone address book device driver image filter letter invoice").split()


def a4(dpi):
    return 2480 * dpi // 300, 3508 * dpi // 300


def text_page(dpi):
    w, h = a4(dpi)
    im = Image.new("1", (w, h), 1)
    d = ImageDraw.Draw(im)
    font = ImageFont.truetype(FONT, dpi * 10 // 72)
    rng = np.random.default_rng(11)
    step = dpi * 14 // 72
    margin = dpi // 1
    y = margin
    while y + step < h - margin:
        line = []
        while True:
            word = WORDS[rng.integers(len(WORDS))]
            if d.textlength(" ".join(line + [word]), font=font) > w - 2 * margin:
                break
            line.append(word)
        d.text((margin, y), " ".join(line), font=font, fill=0)
        y += step
    return im


def photo_page(dpi, size=None):
    w, h = size or a4(dpi)
    rng = np.random.default_rng(5)
    small = rng.integers(0, 256, (44, 31, 3), dtype=np.uint8)
    im = Image.fromarray(small, "RGB").resize((w, h), Image.BICUBIC)
    d = ImageDraw.Draw(im)
    for _ in range(40):
        x, y = int(rng.integers(0, w)), int(rng.integers(0, h))
        r = int(rng.integers(dpi // 4, dpi * 2))
        colour = tuple(int(c) for c in rng.integers(0, 256, 3))
        d.ellipse((x - r, y - r, x + r, y + r), fill=colour)
    im = im.filter(ImageFilter.GaussianBlur(dpi / 30))
    grain = rng.normal(0, 6, (h, w, 1))
    a = np.clip(np.asarray(im, np.float32) + grain, 0, 255).astype(np.uint8)
    return Image.fromarray(a, "RGB")


def cluster_page(gray):
    # A clustered-dot cell: thresholds grow outwards from two dot centres (a 45-degree screen).
    n = 8
    yy, xx = np.mgrid[0:n, 0:n]
    d1 = np.hypot(xx - 1.5, yy - 1.5)
    d2 = np.hypot(xx - 5.5, yy - 5.5)
    order = np.argsort(np.minimum(d1, d2).ravel(), kind="stable")
    cell = np.empty(n * n)
    cell[order] = (np.arange(n * n) + 0.5) * 256 / (n * n)
    g = np.asarray(gray, np.float32)
    h, w = g.shape
    t = np.tile(cell.reshape(n, n), (h // n + 1, w // n + 1))[:h, :w]
    return Image.fromarray(np.where(g < t, 0, 255).astype(np.uint8), "L").convert("1", dither=Image.NONE)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for dpi in (300, 600):
        text_page(dpi).save(os.path.join(folder, f"text_{dpi}.pbm"))
        photo = photo_page(dpi)
        photo.save(os.path.join(folder, f"photo_{dpi}.ppm"))
        gray = photo.convert("L")
        gray.convert("1", dither=Image.FLOYDSTEINBERG).save(os.path.join(folder, f"fs_{dpi}.pbm"))
        cluster_page(gray).save(os.path.join(folder, f"cluster_{dpi}.pbm"))
    photo_page(300, (4000, 3000)).save(os.path.join(folder, "photo_12mp.ppm"))


if __name__ == "__main__":
    main(sys.argv[1])
