# Reference models of the image filter's kernels in numpy, written from the filter's rules and
# sharing nothing with the library. One call handles every case of a batch:
#   /usr/bin/python3 filter_model.py <folder>
# <folder>/cases.txt holds one case a line, "<name> <kind> <arguments...>", with its input in
# <folder>/<name>.in; the model writes <folder>/<name>.out.
#   sharpen W H C class sharpness highlight   5 x 5 correlation (edges repeated), then the
#                                             highlight table ("scan", "preview" or "none")
#   diffuse W H type                          error diffusion of 8-bit gray to packed bits
#   smooth C                                  C x 256 table bytes -> C x 4096 spread table
#   smoothread W H C seed                     input: C x 256 table then the lines; output the
#                                             looked-up lines, draws from the seeded sequence
#   rescon W H bits TW TH                     the Rescon chain of a one-channel image where no
#                                             exact-size step is needed: replication, 8 bits,
#                                             area means, diffusion back to bits
#   scale M W H C TW TH                       kernel scaling (M: cc, bs or 2d) of W x H pixels of
#                                             C bytes to |TW| x TH, TW < 0 mirrored
#   blockfit B W H C EM SMIN SMAX S           overlapping block fits of 8-bit lines: B 3 (3 x 3
#                                             blocks, C 1 or 3, the thresholds EM, SMIN, SMAX)
#                                             or 2 (2 x 2 blocks, one channel, strength S)
import os
import sys

import numpy as np

CORNERS = {
    (0, 1): [[-0.009086, 0.014272, -0.001841], [0.014272, -0.052711, -0.084391], [-0.001841, -0.084391, 1.477938]],
    (0, 2): [[-0.010132, 0.020615, -0.027680], [0.020615, -0.151922, -0.214945], [-0.027680, -0.214945, 2.453792]],
    (0, 3): [[0.012040, -0.040506, 0.001243], [-0.040506, 0.081920, 0.142525], [0.001243, 0.142525, 0.373138]],
    (1, 1): [[-0.003971, 0.022660, -0.000642], [0.022660, -0.068517, -0.138151], [-0.000642, -0.138151, 1.663844]],
    (1, 2): [[0.022169, 0.007397, 0.007049], [0.007397, -0.187786, -0.503169], [0.007049, -0.503169, 3.587773]],
    (1, 3): [[0.025376, -0.040219, 0.019551], [-0.040219, 0.099517, 0.108018], [0.019551, 0.108018, 0.311906]],
    (2, 1): [[-0.025126, 0.087300, -0.006228], [0.087300, -0.192456, -0.315319], [-0.006228, -0.315319, 2.458111]],
    (2, 2): [[-0.004049, 0.031334, -0.025611], [0.031334, -0.250227, -0.487871], [-0.025611, -0.487871, 3.820361]],
    (2, 3): [[-0.017577, 0.065090, -0.038028], [0.065090, -0.051807, 0.224330], [-0.038028, 0.224330, 0.011610]],
}

PREVIEW_TOP = [197, 198, 199, 200, 201, 203, 204, 205, 206, 208, 209, 210, 212, 213, 215, 216, 217, 219, 220,
               222, 223, 225, 226, 228, 229, 231, 232, 234, 236, 237, 239, 241, 244, 249]
SCAN_TOP = PREVIEW_TOP[:32] + [242, 244, 246, 248, 250, 251, 253]


def highlight(kind):
    t = np.arange(256, dtype=np.int64)
    if kind == "none":
        return t
    top = PREVIEW_TOP if kind == "preview" else SCAN_TOP
    t[196:196 + len(top)] = top
    t[196 + len(top):] = 255
    return t


def kernel(cls, sharpness):
    if sharpness == 0:
        k = np.zeros((5, 5))
        k[2, 2] = 1.0
        return k
    c = np.array(CORNERS[(cls, sharpness)])
    full = np.empty((5, 5))
    for r in range(5):
        for j in range(5):
            full[r, j] = c[min(r, 4 - r), min(j, 4 - j)]
    return full


def sharpen(data, w, h, c, cls, sharpness, hl):
    img = np.frombuffer(data, np.uint8).reshape(h, w, c).astype(np.int64)
    wts = np.trunc(kernel(cls, sharpness) * 4096).astype(np.int64)
    pad = np.pad(img, ((2, 2), (2, 2), (0, 0)), mode="edge")
    acc = np.zeros_like(img)
    for r in range(5):
        for j in range(5):
            acc += wts[r, j] * pad[r:r + h, j:j + w, :]
    out = np.clip((acc + 2048) >> 12, 0, 255)
    return highlight(hl)[out].astype(np.uint8).tobytes()


def share(k, e, den):
    # Half away from zero, in exact integers.
    return (k * e + den // 2) // den if e >= 0 else -((-k * e + den // 2) // den)


WEIGHTS = {
    1: (16, [(0, 1, 7), (1, -1, 3), (1, 0, 5)]),
    2: (48, [(0, 1, 7), (0, 2, 5), (1, -2, 3), (1, -1, 5), (1, 0, 7), (1, 1, 5), (1, 2, 3),
             (2, -2, 1), (2, -1, 3), (2, 0, 5), (2, 1, 3), (2, 2, 1)]),
}


def diffuse(data, w, h, kind):
    img = np.frombuffer(data, np.uint8).reshape(h, w).astype(np.int64)
    den, spread = WEIGHTS[kind]
    err = np.zeros((h + 3, w + 4), np.int64)  # column x + 2 is pixel x; spare columns absorb
    out = np.zeros((h, (w + 7) // 8), np.uint8)
    for y in range(h):
        for x in range(w):
            v = int(img[y, x]) + int(err[y, x + 2])
            if v >= 128:
                out[y, x // 8] |= 0x80 >> (x % 8)
                v -= 255
            given = 0
            for dy, dx, k in spread:
                s = share(k, v, den)
                err[y + dy, x + 2 + dx] += s
                given += s
            if kind == 1:
                err[y + 1, x + 3] += v - given  # the rest, so nothing is lost
        # Spare columns are cleared with their line: what fell off the edges is gone.
        err[y + 1, 0:2] = 0
        err[y + 1, w + 2:] = 0
        err[y + 2, 0:2] = 0
        err[y + 2, w + 2:] = 0
    return out.tobytes()


def round_away(x):
    a = np.abs(x)
    f = np.floor(a)
    return np.sign(x) * (f + (a - f >= 0.5))


def spread_table(table):
    v = [float(b) for b in table]
    for _ in range(100):
        largest = 0.0
        for j in range(1, 255):
            n = (v[j - 1] + v[j + 1]) / 2
            largest = max(largest, abs(n - v[j]))
            v[j] = n
        if largest < 0.02:
            break
    v = np.array(v)
    s = np.arange(16, dtype=np.float64)
    out = np.empty(4096)
    for k in range(255):
        out[16 * k:16 * k + 16] = v[k] + s * (v[k + 1] - v[k]) * 0.0625
    out[4080:] = v[255] + s * (v[255] - v[254]) * 0.0625
    return np.clip(round_away(out), 0, 255).astype(np.uint8)


class WindowsRand:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


def smooth_read(data, w, h, c, seed):
    tables = [spread_table(data[256 * i:256 * (i + 1)]) for i in range(c)]
    lines = np.frombuffer(data[256 * c:], np.uint8).reshape(h, w * c).copy()
    rng = WindowsRand(seed)
    for y in range(h):
        line = lines[y]
        for ch in range(c):
            for i in range(ch, w * c, c):
                r = rng.next()
                index = int(round_away(np.float64(r) / 32767 * 15 - 8 + 16 * int(line[i])))
                line[i] = tables[ch][max(index, 0)]
    return lines.tobytes()


def fixed(a, b):
    return (a * b) >> 12


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def cc_weights(h):
    return [16384 - fixed(32768 - fixed(16384 - h, h + 4096), h + 4096),
            4096 - fixed(fixed(8192 - h, h), h),
            4096 - fixed(fixed(h + 4096, 4096 - h), 4096 - h),
            16384 - fixed(32768 - fixed(h + 12288, 8192 - h), 8192 - h)]


def bs_weights(h, across):
    sixth = 1.0 / 6.0
    h2 = fixed(h, h)
    h3 = fixed(h, h2)
    cube = fixed(fixed(4096 - h, 4096 - h), 4096 - h)
    return [int(cube / 6.0) if across else int(cube * sixth),
            int((16384 - fixed(24576 - 3 * h, h2)) * sixth),
            int((4096 + 3 * (h + h2 - h3)) * sixth),
            int(h3 * sixth)]


def quad_weights(f):
    u = 2 * f
    return [tdiv(fixed(u - 12288, u - 4096), 8), -tdiv(fixed(u - 12288, u + 4096), 4),
            tdiv(fixed(u + 4096, u - 4096), 8)]


# taps, edge copies before pixel 0, the first sample's offset, clamped
KERNELS = {"cc": (4, 2, 6144, True), "bs": (4, 2, 6144, False), "2d": (3, 1, 4096, True)}


def kernel_weights(method, h, across):
    if method == "cc":
        return cc_weights(h)
    if method == "bs":
        return bs_weights(h, across)
    return quad_weights(h)


def finish(acc, clamp):
    v = (acc + 2048) >> 12
    return np.clip(v, 0, 255) if clamp else v


def scale_width(img, method, tw):
    # img: lines x W x C. Positions count 4096ths along the line extended by lead copies of
    # each edge pixel; the taps are read from the unextended line with the index clamped.
    taps, lead, origin, clamp = KERNELS[method]
    w = img.shape[1]
    step = tdiv(w * 4096, tw)
    pos = tdiv(step, 2) + origin + (w * 4096 if tw < 0 else 0)
    out = np.empty((img.shape[0], abs(tw), img.shape[2]), np.int64)
    for m in range(abs(tw)):
        first = (pos >> 12) - 1
        wt = kernel_weights(method, pos & 4095, True)
        acc = np.zeros((img.shape[0], img.shape[2]), np.int64)
        for k in range(taps):
            src = min(max(first + k - lead, 0), w - 1)
            acc += wt[k] * img[:, src, :]
        out[:, m, :] = finish(acc, clamp)
        pos += step
    return out


def scale_height(img, method, th):
    taps, lead, origin, clamp = KERNELS[method]
    h = img.shape[0]
    step = (h * 4096) // th
    pos = step // 2 + origin
    out = np.empty((th,) + img.shape[1:], np.int64)
    for k in range(th):
        first = (pos >> 12) - 1
        wt = kernel_weights(method, pos & 4095, False)
        acc = np.zeros(img.shape[1:], np.int64)
        for t in range(taps):
            acc += wt[t] * img[min(max(first + t - lead, 0), h - 1)]
        out[k] = finish(acc, clamp)
        pos += step
    return out


def kernel_scale(data, method, w, h, c, tw, th):
    img = np.frombuffer(data, np.uint8).reshape(h, w, c).astype(np.int64)
    width = (lambda a: scale_width(a, method, tw)) if tw != w else (lambda a: a)
    height = (lambda a: scale_height(a, method, th)) if th != h else (lambda a: a)
    img = width(height(img)) if th < h else height(width(img))
    return img.astype(np.uint8).tobytes()


def rescon_steps(s, t):
    from math import gcd
    g = gcd(s, t)
    p, q = t // g, s // g
    small = p <= 11 and q <= 11
    x = t / s
    if not small and x < 1:
        for above, np_, nq in ((0.84, 7, 8), (0.775, 4, 5), (0.7, 3, 4), (0.58, 2, 3), (0.42, 1, 2), (-1, 1, 4)):
            if x > above:
                p, q = np_, nq
                break
    kind = 3 if x <= 1 else (1 if small and q == 1 else 2)
    return kind, p, q


def rescon(data, w, h, bits, tw, th):
    if bits == 1:
        packed = np.frombuffer(data, np.uint8).reshape(h, (w + 7) // 8)
        img = np.unpackbits(packed, axis=1)[:, :w].astype(np.int64)
    else:
        img = np.frombuffer(data, np.uint8).reshape(h, w).astype(np.int64)
    if tw < 0:
        img = img[:, ::-1]
    eight = bits == 8
    for axis, s, t in ((1, w, abs(tw)), (0, h, th)):
        if s == t:
            continue
        kind, p, q = rescon_steps(s, t)
        if kind == 2:
            raise SystemExit("the exact-size step is not modelled")
        img = np.repeat(img, p, axis=axis)
        if kind == 3:
            if not eight:
                img, eight = img * 255, True
            n = img.shape[axis] // q
            img = np.take(img, range(n * q), axis=axis)
            shape = list(img.shape)
            shape[axis:axis + 1] = [n, q]
            img = (2 * img.reshape(shape).sum(axis=axis + 1) + q) // (2 * q)  # means rounded half up
            if img.shape[axis] != t:
                raise SystemExit("the exact-size step is not modelled")
    if bits == 1 and eight:
        return diffuse(img.astype(np.uint8).tobytes(), img.shape[1], img.shape[0], 1)
    if bits == 1:
        return np.packbits(img.astype(np.uint8), axis=1).tobytes()
    return img.astype(np.uint8).tobytes()


F32 = np.float32
OUTWARD = [[3, 2, 0, 0, 0], [0, 1, 3, 1, 0], [0, 0, 0, 2, 3]]
SHARE = {1: F32(1.0), 2: F32(0.5), 3: F32(0.33333334), 4: F32(0.25), 6: F32(0.16666667), 9: F32(0.11111111)}


def contrast(f, s):
    f = np.asarray(f, dtype=F32)
    lo, hi = f.min(), f.max()
    if hi - lo == 0:
        return f
    mid = F32((lo + hi) / F32(2))
    q = F32((hi - lo) * (hi - lo) * F32(0.25))
    g = F32(F32(s) / q)
    d = (f - mid).astype(F32)
    return (f + g * d * (q - d * d)).astype(F32)


def line_fit(x, y, wide):
    n = len(x)
    x = [int(v) for v in x]
    y = [int(v) for v in y]
    sx, sy = sum(x), sum(y)
    vx = n * sum(v * v for v in x) - sx * sx
    cross = n * sum(a * b for a, b in zip(x, y)) - sx * sy
    share = F32(0.11111111) if n == 9 else F32(0.25)
    if wide:
        b = cross / vx if vx > 0 else 0.0
        a = F32((sy - b * sx) * float(share))
        return np.array([F32(float(a) + b * v) for v in x], dtype=F32)
    b = F32(cross / vx) if vx > 0 else F32(0)
    a = F32((F32(sy) - b * F32(sx)) * share)
    return np.array([a + b * F32(v) for v in x], dtype=F32)


def spread(v):
    v = [int(a) for a in v]
    return len(v) * sum(a * a for a in v) - sum(v) ** 2


def busy(p, y):
    """(texture, turning points) of a 5 x 5 neighbourhood and its block."""
    diag = [((0, 1), (1, 2), (2, 3)), ((1, 2), (2, 3), (3, 4)), ((0, 3), (1, 2), (2, 1)), ((1, 2), (2, 1), (3, 0)),
            ((1, 0), (2, 1), (3, 2)), ((2, 1), (3, 2), (4, 3)), ((1, 4), (2, 3), (3, 2)), ((2, 3), (3, 2), (4, 1))]
    bend = lambda a, m, b: (int(a) - int(m)) * (int(m) - int(b))
    peaks = sum(bend(p[a], p[m], p[b]) < -3000 for a, m, b in diag)
    if peaks == 1:
        ring = [(0, c) for c in range(5)] + [(r, 4) for r in range(1, 5)] + [(4, c) for c in range(3, -1, -1)] + \
               [(r, 0) for r in range(3, -1, -1)]
        if sum(abs(int(p[ring[i]]) - int(p[ring[i + 1]])) for i in range(16)) < 1000:
            return True, 0
    t = 0
    for a in range(5):
        for i in range(3):
            t += bend(p[a, i], p[a, i + 1], p[a, i + 2]) < 0
            t += bend(p[i, a], p[i + 1, a], p[i + 2, a]) < 0
    if t > 13:
        return True, t
    return t >= 2 and len(set(y.ravel().tolist())) <= 7, t


def fit3(p, wide):
    wt = np.array(OUTWARD, dtype=np.int64)
    x = (wt @ p.astype(np.int64) @ wt.T).ravel()
    return line_fit(x, p[1:4, 1:4].ravel(), wide)


def block3(hoods, em, smin, smax, strength):
    """Proposals for one block position: hoods is a list of 5 x 5 channel neighbourhoods."""
    ys = [h[1:4, 1:4].ravel().astype(F32) for h in hoods]
    v = [spread(h[1:4, 1:4].ravel()) for h in hoods]
    d = max(i for i in range(len(v)) if v[i] == max(v))
    if smin <= v[d] <= smax:
        return [ys[c] if v[c] < smin else fit3(hoods[c], True) for c in range(len(hoods))]
    tex, t = (True, 0) if v[d] < em else busy(hoods[d], hoods[d][1:4, 1:4])
    if tex:
        return ys
    out = []
    for c, h in enumerate(hoods):
        if v[c] < em:
            out.append(ys[c])
            continue
        f = fit3(h, False)
        s = strength
        n = len(set(h[1:4, 1:4].ravel().tolist()))
        if len(hoods) == 3 and n <= 4 and t >= 3:
            g, s = {4: (F32(0.8), 1.6), 3: (F32(0.4), 0.8)}.get(n, (F32(0.2), 0.0))
            f = (g * f + (F32(1) - g) * ys[c]).astype(F32)
        out.append(contrast(f, s))
    return out


def blockfit3(data, w, h, ch, em, smin, smax, strength):
    img = np.frombuffer(data, dtype=np.uint8).reshape(h, w, ch).astype(np.int64)
    if w < 5 or h < 5:
        return data
    acc = np.zeros((h, w, ch), dtype=np.float64)
    for y in range(h - 2):
        for x in range(w - 2):
            if 1 <= y <= h - 4 and 1 <= x <= w - 4:
                props = block3([img[y - 1:y + 4, x - 1:x + 4, c] for c in range(ch)], em, smin, smax * 1080, strength)
                for c in range(ch):
                    acc[y:y + 3, x:x + 3, c] += np.asarray(props[c], dtype=np.float64).reshape(3, 3)
            else:
                acc[y:y + 3, x:x + 3, :] += img[y:y + 3, x:x + 3, :]
    count = lambda n, i: 1 if i in (0, n - 1) else 2 if i in (1, n - 2) else 3
    out = np.zeros((h, w, ch), dtype=np.uint8)
    for y in range(h):
        for x in range(w):
            cov = count(h, y) * count(w, x)
            for c in range(ch):
                v = F32(acc[y, x, c])
                out[y, x, c] = 0 if v <= 0 else 255 if v >= 255 * cov else int(v * SHARE[cov])
    return out.tobytes()


def blockfit2(data, w, h, strength):
    img = np.frombuffer(data, dtype=np.uint8).reshape(h, w).astype(np.int64)
    if w < 4 or h < 4:
        return data
    acc = np.zeros((h, w), dtype=np.float64)
    for y in range(h - 1):
        for x in range(w - 1):
            blk = img[y:y + 2, x:x + 2]
            if y in (0, h - 2) or x in (0, w - 2):
                # Border blocks pass, their border line and column counted twice.
                wy = np.array([2 if y == 0 else 1, 2 if y == h - 2 else 1])[:, None]
                wx = np.array([2 if x == 0 else 1, 2 if x == w - 2 else 1])[None, :]
                acc[y:y + 2, x:x + 2] += blk * wy * wx
                continue
            yv = blk.ravel()
            s = int(yv.sum())
            if s == 0:
                continue
            if s == 1020 or spread(yv) <= 10000:
                acc[y:y + 2, x:x + 2] += blk
                continue
            n = img[y - 1:y + 3, x - 1:x + 3]
            xv = [n[0:2, 0:2].sum(), n[0:2, 2:4].sum(), n[2:4, 0:2].sum(), n[2:4, 2:4].sum()]
            f = contrast(line_fit(xv, yv, False), strength)
            acc[y:y + 2, x:x + 2] += np.asarray(f, dtype=np.float64).reshape(2, 2)
    out = np.zeros((h, w), dtype=np.uint8)
    for y in range(h):
        for x in range(w):
            v = F32(acc[y, x])
            out[y, x] = 0 if v <= 0 else 255 if v >= 1020 else int(v * F32(0.25) + F32(0.5))
    return out.tobytes()


def main(folder):
    with open(os.path.join(folder, "cases.txt")) as f:
        cases = [line.split() for line in f if line.strip()]
    for case in cases:
        name, kind, args = case[0], case[1], case[2:]
        with open(os.path.join(folder, name + ".in"), "rb") as f:
            data = f.read()
        if kind == "sharpen":
            w, h, c, cls, sh = (int(a) for a in args[:5])
            out = sharpen(data, w, h, c, cls, sh, args[5])
        elif kind == "diffuse":
            w, h, t = (int(a) for a in args)
            out = diffuse(data, w, h, t)
        elif kind == "smooth":
            c = int(args[0])
            out = b"".join(spread_table(data[256 * i:256 * (i + 1)]).tobytes() for i in range(c))
        elif kind == "smoothread":
            w, h, c, seed = (int(a) for a in args)
            out = smooth_read(data, w, h, c, seed)
        elif kind == "rescon":
            w, h, bits, tw, th = (int(a) for a in args)
            out = rescon(data, w, h, bits, tw, th)
        elif kind == "scale":
            w, h, c, tw, th = (int(a) for a in args[1:])
            out = kernel_scale(data, args[0], w, h, c, tw, th)
        elif kind == "blockfit":
            b, w, h, c, em, smin, smax = (int(a) for a in args[:7])
            out = blockfit3(data, w, h, c, em, smin, smax, float(args[7])) if b == 3 else blockfit2(data, w, h, float(args[7]))
        else:
            raise SystemExit("unknown case kind " + kind)
        with open(os.path.join(folder, name + ".out"), "wb") as f:
            f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
