# Reference models of the photo enhancement chain's stages in numpy, written from the chain's
# rules and sharing nothing with the library. One call handles every case of a batch:
#   /usr/bin/python3 brivo_model.py <folder>
# <folder>/cases.txt holds one case a line, "<name> <kind> <arguments...>", with its input in
# <folder>/<name>.in (packed 8-bit Y, Cb, Cr pixels unless said otherwise); the model writes
# <folder>/<name>.out.
#   sharpen W H GAIN ZONE     the 7 x 7 boost response of Y (edges repeated) through the
#                             correction table of slope GAIN and dead zone ZONE, added to Y
#   detail W H START SIZE     the mean magnitude of the 7 x 7 detail response over the centre
#                             (rows and columns from START of SIZE, as shares), as text
#   noise W H KIND            the 3 x 3 plus or box average of every channel (edges repeated)
import os
import sys

import numpy as np

DETAIL = [[-35.6, -36, -36.7, -37.1], [-36, -37.5, -40.5, -42.5], [-36.7, -40.5, -51.5, -60.9],
          [-37.1, -42.5, -60.9, 1966]]
DETAIL_SCALE = 0.000508646998982706
BOOST = [[-2.943, -3.885, -4.59, -4.852], [-3.885, -5.129, -6.06, -6.406], [-4.59, -6.06, -7.159, -7.568],
         [-4.852, -6.406, -7.568, 252.508]]
BOOST_SCALE = 0.0039602705656850475
NOISE = {
    "plus": [[0, 819, 0], [819, 819, 819], [0, 819, 0]],
    "box": [[454, 454, 454], [454, 458, 454], [454, 454, 454]],
}


def weights(quadrant, scale):
    q = np.array(quadrant, dtype=np.float32).astype(np.float64)
    full = np.empty((7, 7))
    for r in range(7):
        for c in range(7):
            full[r, c] = q[min(r, 6 - r), min(c, 6 - c)]
    return np.trunc(full * scale * 4096).astype(np.int64)


def correlate(plane, w):
    k = w.shape[0] // 2
    padded = np.pad(plane.astype(np.int64), k, mode="edge")
    h, wd = plane.shape
    s = np.zeros((h, wd), dtype=np.int64)
    for r in range(w.shape[0]):
        for c in range(w.shape[1]):
            s += w[r, c] * padded[r:r + h, c:c + wd]
    return s


def table(gain, zone):
    g = int(np.trunc(np.float32(gain) * np.float32(4096)))
    t = np.zeros(256, dtype=np.int64)
    top = 128
    if zone >= 0:
        low = max(0, 128 - zone)
        t[low:129] = 128
        top = low - 1
    n = 0
    for e in range(top, -1, -1):
        v = 128 * 4096 - g * (n + 1)
        t[e] = 0 if v < 0 else min(255, (v + 2048) >> 12)
        n += 1
    for k in range(1, 128):
        t[128 + k] = min(255, 256 - t[128 - k])
    return t


def sharpen(img, gain, zone):
    y = img[:, :, 0].astype(np.int64)
    c = 128 * 4096 + correlate(y, weights(BOOST, BOOST_SCALE))
    d = np.clip((c + 2048) >> 12, 0, 255)
    out = img.copy()
    out[:, :, 0] = np.clip(table(gain, zone)[d] + y - 128, 0, 255)
    return out


def detail(img, start, size):
    h, w = img.shape[:2]
    start = np.float64(np.float32(start))
    size = np.float64(np.float32(size))
    top, rows = int(np.trunc(h * start)), int(np.trunc(h * size))
    left, cols = int(np.trunc(w * start)), int(np.trunc(w * size))
    centre = img[top:top + rows, left:left + cols, 0]
    s = correlate(centre, weights(DETAIL, DETAIL_SCALE))
    m = np.where(s >= 0, (s + 2048) >> 12, (2048 - s) >> 12)
    return float(np.minimum(m, 255).sum()) / (cols * rows)


def noise(img, kind):
    w = np.array(NOISE[kind], dtype=np.int64)
    out = np.empty_like(img)
    for ch in range(3):
        s = correlate(img[:, :, ch], w)
        out[:, :, ch] = np.where(s < 2048, 0, np.where(s > 0xFF000, 255, (s + 2048) >> 12))
    return out


def image(data, w, h):
    return np.frombuffer(data, dtype=np.uint8).reshape(h, w, 3).astype(np.int64)


def run(kind, args, data):
    if kind == "sharpen":
        w, h, gain, zone = int(args[0]), int(args[1]), args[2], int(args[3])
        return sharpen(image(data, w, h), gain, zone).astype(np.uint8).tobytes()
    if kind == "detail":
        w, h = int(args[0]), int(args[1])
        return ("%.9f" % detail(image(data, w, h), args[2], args[3])).encode()
    if kind == "noise":
        w, h = int(args[0]), int(args[1])
        return noise(image(data, w, h), args[2]).astype(np.uint8).tobytes()
    raise SystemExit("unknown kind " + kind)


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "cases.txt")) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            name, kind, args = words[0], words[1], words[2:]
            with open(os.path.join(folder, name + ".in"), "rb") as g:
                data = g.read()
            with open(os.path.join(folder, name + ".out"), "wb") as g:
                g.write(run(kind, args, data))


if __name__ == "__main__":
    main()
