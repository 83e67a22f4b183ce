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
#   selective W H FR FG FB TR TG TB RADIUS
#                             the pull of the pixels near the found sky colour F towards T
#   sky W H RW RH             the whole sky correction: the input is the image followed by its
#                             RW x RH reduced copy in 8-bit R, G, B; the output the corrected
#                             image, then the found and target colours as text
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


F = np.float32
YCC_TO_RGB = np.array([[1.0, 0.03856, 1.01471], [1.0, -0.28786, -0.66656], [1.0, 1.73138, -0.00125]])


def ycc_matrix_8bit():
    m = np.eye(4)
    m[:3, :3] = YCC_TO_RGB
    m[:3, 3] = -0.5 * (YCC_TO_RGB[:, 1] + YCC_TO_RGB[:, 2]) * 255
    return m


def find_sky(rgb, block_pixels=25, min_blue=3750, min_excess=375):
    h, w = rgb.shape[:2]
    best = F(1000000)
    found = None
    for y in range(4, h):
        window = rgb[y - 4:y + 1].astype(np.int64)
        for x in range(0, w - 4, 5):
            blk = window[:, x:x + 5]
            r, g, b = (int(blk[:, :, c].sum()) for c in range(3))
            if not (b > min_blue and g < b and r < b and min(r, g) + min_excess < b):
                continue
            m = np.array([F(r) / F(block_pixels), F(g) / F(block_pixels), F(b) / F(block_pixels)], dtype=F)
            spread = F(((m[None, None, :] - blk.astype(F)) ** 2).sum(dtype=F))
            if spread < best:
                best, found = spread, m
    return found


def target_sky(p, red=F(0.41666666), green=F(0.58333331), hue=F(2500), luma=F(22500)):
    pr, pg, pb = (F(v) for v in p)
    qr, qg, qb = red * pb, green * pb, pb
    w = hue / (hue + (pr - qr) ** 2 + (pg - qg) ** 2)
    qr, qg = pr + w * (qr - pr), pg + w * (qg - pg)
    lp = F(0.3632899 * float(pr) + 0.5528789 * float(pg) + 0.0838313 * float(pb))
    lq = F(0.3632899 * float(qr) + 0.5528789 * float(qg) + 0.0838313 * float(qb))
    l = lq + luma / (luma + lp * lp) * (lp - lq)
    cb = F(0.52908 * float(qb) - 0.3197134 * float(qg) - 0.2093666 * float(qr))
    cr = F(0.6354387 * float(qr) - (0.102722 * float(qb) + 0.5327168 * float(qg)))
    r = F(float(l) + 0.03856 * float(cb) + 1.01471 * float(cr))
    g = F(float(l) - (0.28786 * float(cb) + 0.66656 * float(cr)))
    b = F(float(l) + 1.73138 * float(cb) - 0.00125 * float(cr))
    if b > 255:
        v = (F(255) - pb) / (b - pb)
        r, g, b = pr + v * (r - pr), pg + v * (g - pg), F(255)
    return np.array([r, g, b], dtype=F)


def selective(img, found, target, radius):
    found, target, radius = np.asarray(found, dtype=F), np.asarray(target, dtype=F), F(radius)
    delta = target - found
    if float((delta ** 2).sum()) < 1.625625 or radius <= 0:
        return img.copy()
    dist = F(np.sqrt((delta ** 2).sum(dtype=F)))
    d2 = F(np.sqrt(delta[0] ** 2 + delta[2] ** 2))
    cos, sin = (delta[0] / d2, delta[2] / d2) if d2 > 0 else (F(1), F(0))
    a, b = d2 / dist, delta[1] / dist
    p = np.eye(4)
    p[:3, :3] = np.array([[a * cos, b, a * sin], [-b * cos, a, -b * sin], [-sin, 0, cos]], dtype=np.float64)
    p[:3, 3] = -(p[:3, :3] @ found.astype(np.float64))
    m = ycc_matrix_8bit()
    fwd = (p @ m)[:3].astype(F)
    back = (np.linalg.inv(m) @ np.linalg.inv(p))[:3]
    back[:, 3] += 0.5
    back = back.astype(F)
    px = np.concatenate([img.reshape(-1, 3).astype(F), np.ones((img.shape[0] * img.shape[1], 1), dtype=F)], axis=1)
    g = px @ fwd[0]
    d = px @ fwd[1]
    l = px @ fwd[2]
    mm = radius - (np.abs(l) + np.abs(d))
    inside = (-radius < g) & (g < dist + radius) & (mm > 0)
    k1, k2 = dist / (radius * radius), dist / (radius * (dist + radius))
    g2 = np.where(g > 0, g + mm * (dist + radius - g) * k2, g + mm * (radius + g) * k1).astype(F)
    v = np.stack([g2, d, l, np.ones_like(g2)], axis=1) @ back.T
    moved = np.clip(np.trunc(np.clip(v, -1, 256)), 0, 255)
    out = img.reshape(-1, 3).copy()
    out[inside] = moved[inside]
    return out.reshape(img.shape)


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
    if kind == "selective":
        w, h = int(args[0]), int(args[1])
        v = [float(a) for a in args[2:9]]
        return selective(image(data, w, h), v[0:3], v[3:6], v[6]).astype(np.uint8).tobytes()
    if kind == "sky":
        w, h, rw, rh = (int(a) for a in args[:4])
        img = image(data[:w * h * 3], w, h)
        reduced = np.frombuffer(data[w * h * 3:], dtype=np.uint8).reshape(rh, rw, 3)
        found = find_sky(reduced)
        if found is None:
            return img.astype(np.uint8).tobytes() + b"none"
        target = target_sky(found)
        out = selective(img, found, target, 76.5).astype(np.uint8).tobytes()
        return out + (" ".join("%.6f" % float(x) for x in list(found) + list(target))).encode()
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
