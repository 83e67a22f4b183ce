# The A4 600 dpi text mask of text_mask.h, as numpy builds it, for the peer runners that time
# scipy on the same pixels as the benchmarks.
import numpy as np

W, H, MARGIN = 4960, 7016, 300
PITCH, GLYPH_H, CELL, GLYPH_W = 100, 60, 48, 40


def text_mask():
    y = np.arange(H, dtype=np.int64)[:, None]
    x = np.arange(W, dtype=np.int64)[None, :]
    inside = (x >= MARGIN) & (y >= MARGIN) & (x < W - MARGIN) & (y < H - MARGIN)
    r, v = (y - MARGIN) // PITCH, (y - MARGIN) % PITCH
    c, u = (x - MARGIN) // CELL, (x - MARGIN) % CELL
    index = r * 1000 + c
    g = ((index * 2654435761) & 0xFFFFFFFF) >> 28
    g = np.where(g == 0, 1, g)
    strokes = (((g & 1) != 0) & (u < 6)) | (((g & 2) != 0) & (u >= 34)) | (((g & 4) != 0) & (v < 6)) \
        | (((g & 8) != 0) & (v >= 54)) | ((((g ^ (g >> 1)) & 1) != 0) & (v >= 27) & (v < 33))
    return inside & (v < GLYPH_H) & (u < GLYPH_W) & (index % 7 != 6) & strokes
