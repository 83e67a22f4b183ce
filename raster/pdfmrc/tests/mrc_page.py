# A scanned-looking A4 page at 300 dpi for the mixed-raster tests, drawn with PIL in DejaVu Sans:
# body text on white, black 30 pt text on a tint band that touches a photograph, and black,
# white and yellow 48 pt text over the photograph, the whole page blurred and grained a little
# as a scanner leaves it. Writes page.ppm and, for each kind of text, a PGM whose pixels are
# 255 where the glyphs cover at least half a pixel (white.pgm, band.pgm, black.pgm,
# light.pgm, yellow.pgm), and photo.pgm, the photograph's pixels away from its text.
# Usage: mrc_page.py <folder>
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

W, H = 2480, 3508
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
PT = 300 / 72
BODY = "The quick brown fox jumps over the lazy dog 0123456789"
BAND = (150, 185, 220)
PHOTO = (160, 1500, 2320, 2700)  # left, top, right, bottom
BAND_BOX = (160, 1180, 2320, 1500)  # touches the photograph's top edge


def photograph(w, h):
    # Its shapes drawn at a quarter of the size and enlarged, its grain at full size.
    rng = np.random.default_rng(7)
    full = (w, h)
    w, h = w // 4, h // 4
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    u, v = x / w, y / h
    r = 120 + 70 * np.sin(5 * u + 2 * v) + 30 * np.sin(23 * u * v)
    g = 110 + 60 * np.cos(3 * v + u) + 25 * np.sin(17 * v)
    b = 90 + 60 * np.sin(4 * u) + 20 * np.cos(29 * u)
    img = np.stack([r, g, b], axis=-1)
    # Objects: soft blobs of their own colours.
    for _ in range(40):
        cx, cy, rad = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(8, 45)
        colour = rng.uniform(30, 230, 3)
        weight = np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * rad * rad))[..., None]
        img = img * (1 - weight) + colour * weight
    small = Image.fromarray(np.clip(img, 0, 255).astype(np.uint8), "RGB")
    grained = np.asarray(small.resize(full, Image.BICUBIC), dtype=np.float64) + rng.normal(0, 6, (full[1], full[0], 3))
    return Image.fromarray(np.clip(grained, 0, 255).astype(np.uint8), "RGB").filter(ImageFilter.GaussianBlur(1.2))


def text_lines(draw, masks, kind, lines, x, y, size, fill, font=FONT, pitch=1.5):
    f = ImageFont.truetype(font, int(round(size * PT)))
    for i, line in enumerate(lines):
        at = (x, y + int(i * size * PT * pitch))
        draw.text(at, line, font=f, fill=fill)
        ImageDraw.Draw(masks[kind]).text(at, line, font=f, fill=255)


def main():
    out = sys.argv[1]
    page = Image.new("RGB", (W, H), (255, 255, 255))
    masks = {k: Image.new("L", (W, H), 0) for k in ("white", "band", "black", "light", "yellow")}
    draw = ImageDraw.Draw(page)
    draw.rectangle(BAND_BOX, fill=BAND)
    page.paste(photograph(PHOTO[2] - PHOTO[0], PHOTO[3] - PHOTO[1]), PHOTO[:2])
    text_lines(draw, masks, "white", [BODY] * 10, 160, 160, 11, (0, 0, 0))
    text_lines(draw, masks, "white", ["Text beside pictures"], 160, 860, 30, (0, 0, 0), BOLD)
    text_lines(draw, masks, "band", ["Black text on a tint band"], 220, 1250, 30, (0, 0, 0), BOLD)
    text_lines(draw, masks, "black", ["Black on a photo"], 260, 1640, 48, (0, 0, 0), BOLD)
    text_lines(draw, masks, "light", ["White on a photo"], 260, 1980, 48, (255, 255, 255), BOLD)
    text_lines(draw, masks, "yellow", ["Yellow on a photo"], 260, 2320, 48, (255, 230, 0), BOLD)
    text_lines(draw, masks, "white", [BODY] * 10, 160, 2820, 11, (0, 0, 0))
    # What a scanner leaves: a little blur and grain.
    scanned = np.asarray(page.filter(ImageFilter.GaussianBlur(0.7)), dtype=np.float64)
    scanned += np.random.default_rng(3).normal(0, 2.5, scanned.shape)
    Image.fromarray(np.clip(scanned, 0, 255).astype(np.uint8), "RGB").save(os.path.join(out, "page.ppm"))
    any_text = np.zeros((H, W), dtype=np.uint8)
    for kind, m in masks.items():
        glyphs = np.asarray(m)
        any_text = np.maximum(any_text, glyphs)
        Image.fromarray(((glyphs >= 128) * 255).astype(np.uint8), "L").save(os.path.join(out, kind + ".pgm"))
    # The photograph's own pixels: inside it and four pixels or more from any glyph.
    near_text = np.asarray(Image.fromarray(any_text, "L").filter(ImageFilter.MaxFilter(9))) > 0
    photo = np.zeros((H, W), dtype=bool)
    photo[PHOTO[1]:PHOTO[3], PHOTO[0]:PHOTO[2]] = True
    photo &= ~near_text
    Image.fromarray((photo * 255).astype(np.uint8), "L").save(os.path.join(out, "photo.pgm"))


main()
