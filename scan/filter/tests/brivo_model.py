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
#   clarix SCENE FLASH BIASMODE NUM DEN WB CONTRAST SATURATION
#                             the core correction's decision and curves from the six
#                             histograms of a reduced copy (R, G, B, H, S, L, 256 little-endian
#                             32-bit counts each): a byte 1 when corrected, the saturation mode,
#                             the R, G, B curves, the saturation table and (mode 2) the
#                             256 x 256 lightness table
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


def low_point(h, x):
    s = F(0)
    for i in range(256):
        s = F(s + h[i])
        if s > F(x):
            return i
    return 0


def high_point(h, x):
    s = F(0)
    for i in range(253, -1, -1):
        s = F(s + h[i])
        if s > F(x):
            return i
    return 255


def stretch(low, high):
    n = high - low
    step, start = (256, 0) if n < 1 else (65280 // n, -low * (65280 // n))
    v = (start + np.arange(256) * step) >> 8
    return np.clip(v, 0, 255).astype(np.int64)


def remap(h, t):
    out = np.zeros(256, dtype=F)
    for i in range(256):
        out[t[i]] = F(out[t[i]] + h[i])
    return out


def flash_class(code):
    if code in (0, 16, 24, 32, 77, -1):
        return 0
    if code in (5, 13, 29, 69, 93):
        return 2
    return 1


def polynomial(xs, ys):
    xs = [F(x) for x in xs]
    c = [F(y) for y in ys]
    k = len(xs)
    for j in range(1, k):
        for i in range(k - 1, j - 1, -1):
            c[i] = F((c[i] - c[i - 1]) / (xs[i] - xs[i - j]))
    out = np.zeros(256, dtype=np.int64)
    for l in range(256):
        v = c[k - 1]
        for i in range(k - 2, -1, -1):
            v = F(v * F(F(l) - xs[i]) + c[i])
        out[l] = int(F(min(max(v, F(0)), F(255))) + F(0.5))
    return out


def band_sum(h, a, b):
    s = F(0)
    for i in range(a, b + 1):
        s = F(s + h[i])
    return s


class Clarix:
    def __init__(self, counts, scene, flash, bias_mode, num, den, wb, contrast, saturation):
        total = int(counts[0].sum())
        self.total = total
        norm = [np.array([F(int(c)) / F(total) for c in h], dtype=F) if total else None for h in counts]
        self.r, self.g, self.b, _, self.s, self.l = norm
        self.lmean = F(float(sum(i * int(c) for i, c in enumerate(counts[5]))) / total) if total else F(0)
        self.smean = F(float(sum(i * int(c) for i, c in enumerate(counts[4]))) / total) if total else F(0)
        self.scene, self.flash, self.bias_mode, self.num, self.den = scene, flash, bias_mode, num, den
        self.wb, self.contrast, self.saturation = wb, contrast, saturation
        self.mode = 2
        sets = {1: [40, 0.5, 30, 10], 2: [40, 0.2, 30, 0], 3: [15, 0, 0, 25]}
        st = [F(v) for v in sets.get(scene, [30, 0.3, 30, 15])]
        self.bgain, self.sgain, self.cup, self.cdown = st
        self.margin = 20

    def cast(self, low, high):
        mn_h, mx_h, mn_l, mx_l = min(high), max(high), min(low), max(low)
        if mn_h < mx_l:
            return True
        limit = 250 if self.scene == 1 else 235
        if mx_l - mn_l > 30:
            return True
        if mx_l >= 21 and low[1] >= mx_l - 18:
            return True
        if mx_h - mn_h > 7 and high[1] <= mn_h + 12:
            h = high[0] if high[0] <= high[2] else high[2]
            if abs(h - high[1]) > 5 or h == high[2]:
                return True
        if self.margin >= mx_h - mn_h and mn_h - mx_l > limit:
            return True
        rem = [remap(ch, stretch(low[c], high[c])) for c, ch in enumerate((self.r, self.g, self.b))]
        s = F(0)
        for a, b in ((0, 63), (65, 127), (129, 191), (193, 254)):
            sums = [band_sum(rem[c], a, b) for c in range(3)]
            s = max(s, F(max(sums) - min(sums)))
        if s >= F(0.193):
            return not (high[0] == mn_h and F(0.21) < s < F(0.3) and mx_h - mn_h < 65)
        if high[2] != mn_h:
            return mx_h - mn_h > 14
        m = F(0)
        for j in range(256):
            m = F(m + F(j) * rem[1][j])
        return not ((m < 60 or m > 135) and mx_h - mn_h < 130 and mn_h - mx_l < 220)

    def levels(self):
        chans = (self.r, self.g, self.b)
        low = [low_point(c, 0.003) for c in chans]
        high = [high_point(c, 0.003) for c in chans]
        if max(low) > 50 and min(high) < 175:
            self.mode = 0
            return None
        if max(low) > 10:
            self.mode = 1 if max(low) < 31 else 0
        if min(high) < 170 or self.lmean > 160:
            self.mode = 0
        flash = 0 if self.bias_mode == 2 else flash_class(self.flash)
        common = True
        if self.bias_mode != 2 and (flash == 2 or (self.wb != 1 and flash != 1)):
            common = self.cast(low, high)
        night = self.scene == 3 and flash != 1
        lt, ht = {1: (0.01, 0.005), 2: (0.002, 0.002)}.get(self.scene, (0.15, 0.01) if night else (0.002, 0.003))
        low2 = [low_point(c, lt) for c in chans]
        high2 = [high_point(c, ht) for c in chans]
        cl = max(low2) if night else min(low2)
        ch = max(high2)
        if self.contrast in (1, 2):
            cl = int(np.trunc(F(cl - F(cl) * F(0.5))))
            ch = int(np.trunc(F(ch + F(255 - ch) * F(0.5))))
            common = True
        return [stretch(cl, ch) if common else stretch(low2[c], high2[c]) for c in range(3)]

    def bias_offset(self):
        if self.bias_mode not in (1, 2):
            return 0
        g = F(0) if self.den == 0 else F(self.num / self.den)
        if g == F(-99999):
            g = F(0)
        g = F(min(max(g, F(-2.5)), F(2.5)))
        p = F(2.0) if g < 0 else F(1.1)
        return int(np.trunc(F(F(30) * g / F(F(1) + F(np.power(F(g * F(0.33333334)), p)))) + F(0.5)))

    def brightness(self):
        low, high = low_point(self.l, 0.005), high_point(self.l, 0.005)
        self.l = remap(self.l, stretch(low, high))
        high2 = high_point(self.l, 0.015)
        off, peak = {1: (0, 80), 2: (15, 50)}.get(self.scene, ((5 if flash_class(self.flash) == 1 else 0, 80)
                                                             if self.scene == 3 else (5, 80)))
        off, peak = F(off), F(peak)
        r = F(1)
        if F(high2) >= F(170):
            k = F((F(0.2) - F(1)) / (F(255) - F(170)))
            r = F(F(high2) * k + (F(1) - F(170) * k))
        b = F(self.lmean - F(0.4) * F(low))
        if b < 10:
            c = F(0)
        elif b <= peak:
            c = F((b - F(10)) / (peak - F(10)))
        elif b <= 140:
            c = F((b - F(140)) / (peak - F(140)))
        else:
            c = F(-(b - F(140)) / F(255 - 140))
        if c >= 0 and low <= 35:
            c = F(c * r)
        offset = F(self.bias_offset())
        if b <= 40 or b >= 140:
            x1, y1 = F(128), F(c * self.bgain + offset + F(128))
        else:
            x1, y1 = b, F(c * self.bgain + offset + off + b)
        y1 = F(min(max(y1, F(30)), F(230)))
        return polynomial([0, x1, 255], [0, y1, 255])

    def contrast_curve(self, bright):
        d = F(0.25) + (F(0.15) if self.scene in (1, 2) else F(0))
        d = F(d)
        self.l = remap(self.l, bright)
        e = band_sum(self.l, 0, 64)
        f, third = F(0), F(192)
        if not (e <= F(0.15) or e >= F(0.74)):
            diff = F(e - d)
            if diff >= 0:
                f = F(self.cup / F(F(1) - d) * diff)
                third = F(F(192) + f * F(0.5))
            else:
                f = F(self.cdown / d * diff)
        return polynomial([0, 64, 192, 255], [0, F(64) + f, third, 255])

    def saturation_curve(self):
        ident = np.arange(256)
        lmed, smed = low_point(self.l, 0.5), low_point(self.s, 0.5)
        if lmed > 120 and smed < 25:
            self.mode = 0
            return ident
        m, peak, limit = self.smean, F(30), F(160)
        if m <= peak:
            u = F(self.sgain * m / peak)
        elif m <= limit:
            u = F(self.sgain * F(m - limit) / F(peak - limit))
        else:
            u = F(0)
        if u < F(0.1):
            self.mode = 0
            return ident
        y1 = 130
        if self.mode == 1:
            y1 = {1: 132, 2: 120}.get(self.scene, 127)
        self.u = u
        self.sg = F(F(F(1) - u / self.sgain) * F(0.1)) if self.sgain != 0 else F(0.1)
        return polynomial([0, 120, 255], [0, y1, 255])

    def lightness_table(self):
        p = np.arange(256, dtype=F)[:, None]
        j = np.arange(256, dtype=F)[None, :]
        tj = np.where(j < 128, j * F(0.0078125), (F(255) - j) * F(0.007874016)).astype(F)
        fp = np.where(p < 40, p * F(0.025), (F(255) - p) * F(0.004651163)).astype(F)
        v = (p * ((self.u + F(0.1) - self.sg) * tj * fp + self.sg + F(0.9))).astype(F)
        return np.trunc(np.clip(v, 0, 255)).astype(np.uint8)

    def run(self):
        none = bytes([0, 0]) + bytes(768 + 256)
        if self.total == 0:
            return none
        if self.s[0] >= F(1):
            self.mode = 0
        if band_sum(self.l, 0, 139) < F(0.08):
            return bytes([0, self.mode]) + bytes(768 + 256)
        lv = self.levels()
        if lv is None:
            return bytes([0, self.mode]) + bytes(768 + 256)
        bright = self.brightness()
        if self.contrast in (1, 2):
            con = np.arange(256)
            self.l = remap(self.l, bright)
        else:
            con = self.contrast_curve(bright)
            self.l = remap(self.l, con)
        curves = [con[bright[t]] for t in lv]
        if self.saturation in (1, 2) or self.scene == 3:
            self.mode = 0
        sat = np.arange(256)
        if self.mode != 0:
            sat = self.saturation_curve()
        out = bytes([1, self.mode]) + b"".join(np.asarray(c, dtype=np.uint8).tobytes() for c in curves)
        out += np.asarray(sat, dtype=np.uint8).tobytes()
        if self.mode == 2:
            out += self.lightness_table().tobytes()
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
    if kind == "clarix":
        counts = np.frombuffer(data, dtype="<u4").reshape(6, 256)
        a = [int(v) for v in args]
        return Clarix(counts, *a).run()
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
