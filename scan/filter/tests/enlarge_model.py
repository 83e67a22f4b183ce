"""float32 numpy reference of the edge-inventing doublings, read from a batch folder.

cases.txt holds one case a line: name kind arguments; name.in the source samples, name.out
receives the result. Kinds:
  lc W H S threshold other   one LC doubling of a W x H image of S samples (other: 1 = mean form)
  lci STAGE W H S other strength
                             one LCI refinement (STAGE 56, 661 or 662) of a W x H source; the input
                             holds the source, then its 2W x 2H estimate
  angles                     the MEP angle table, 256 rows (y = -255 .. 0) of 511 int32 (x = -255 .. 255)
Written from the methods' rules, independently of the stages: whole-image arrays
instead of rings of rows, float32 accumulation, the choice's quotients in float64.
"""
import os
import sys

import numpy as np

F32 = np.float32
BLOCK = np.array([[3, 1, 0, 0], [0, 2, 2, 0], [0, 0, 1, 3]], dtype=np.int64)
FINE = np.array([[4, 0, 0, 0], [2, 2, 0, 0], [0, 4, 0, 0], [0, 0, 4, 0], [0, 0, 2, 2], [0, 0, 0, 4]], dtype=np.int64)
NINTH = F32(1.0 / 9.0)


def activity(v):
    v = v.astype(np.int64).ravel()
    return 9 * int((v * v).sum()) - int(v.sum()) ** 2


def lc(data, w, h, s, threshold, other):
    img = np.frombuffer(data, dtype=np.uint8).reshape(h, w, s).astype(np.int64)
    acc = np.zeros((2 * h, 2 * w, s), dtype=F32)
    cnt = np.zeros((h, w, s), dtype=np.int64)
    wide, narrow = float(F32(0.625)), float(F32(0.075))
    for ty in range(h - 2):
        # The five buffered rows: the top pass sees rows 0-4, the bottom one the last five.
        r0 = 0 if ty == 0 else h - 5 if ty == h - 3 else ty - 1
        for p in range(w - 2):
            t = img[ty:ty + 3, p:p + 3, :]
            vt = [activity(t[:, :, c]) for c in range(s)]
            a = 0
            if s == 3:
                a = (0 if vt[2] < vt[0] else 2) if vt[1] < vt[0] else (1 if vt[2] < vt[1] else 2)
            if vt[a] < threshold:
                continue
            d = 1 if p == 0 else p - 1 if p == w - 3 else p

            def window(c, wrow, wcol):
                return img[r0 + wrow:r0 + wrow + 4, wcol:wcol + 4, c]

            def block(c, wrow, wcol):
                return BLOCK @ window(c, wrow, wcol) @ BLOCK.T

            def fit(c, D):
                T = t[:, :, c]
                vd = activity(D)
                y = 9 * int((D * T).sum()) - int(T.sum()) * int(D.sum())
                return vd, y

            limit = wide if vt[a] >= 80000 else narrow
            best, slope, choice = -1.0, 0.0, (0, d)
            for k in range(4):
                wrow, wcol = k // 2, d - 1 + k % 2
                vd, y = fit(a, block(a, wrow, wcol))
                x, score = 0.0, 0.0
                if vd > 0:
                    q = float(F32(y)) / vd
                    x = q if k == 0 else float(F32(q))
                    if not (-limit < x <= limit):
                        continue
                    score = float(F32(y)) * x
                if score > best:
                    best, slope, choice = float(F32(score)), float(F32(x)), (wrow, wcol)
            order = [a] + [c for c in range(s) if c != a and vt[c] >= threshold]
            for c in order:
                D = block(c, *choice)
                sl = F32(slope)
                if c != a:
                    vd, y = fit(c, D)
                    sl = F32(float(F32(y)) / vd) if vd > 0 else F32(0)
                Fv = FINE @ window(c, *choice) @ FINE.T
                T = t[:, :, c]
                for u in range(6):
                    for v in range(6):
                        if other:
                            base = (F32(T.sum()) - sl * F32(D.sum())) * NINTH
                        else:
                            base = F32(T[u // 2, v // 2]) - sl * F32(D[u // 2, v // 2])
                        acc[2 * ty + u, 2 * p + v, c] += base + sl * F32(Fv[u, v])
                cnt[ty:ty + 3, p:p + 3, c] += 1
    out = np.zeros((2 * h, 2 * w, s), dtype=np.uint8)
    for y in range(2 * h):
        for x in range(2 * w):
            for c in range(s):
                n = cnt[y // 2, x // 2, c]
                a = acc[y, x, c]
                if n == 0:
                    out[y, x, c] = img[y // 2, x // 2, c]
                else:
                    out[y, x, c] = 0 if a <= 0 else 255 if a >= F32(255) * F32(n) else int(a / F32(n))
    return out.tobytes()


NB5 = np.array([[3, 2, 0, 0, 0], [0, 1, 3, 1, 0], [0, 0, 0, 2, 3]], dtype=np.int64)
WB7 = np.array([[3, 3, 1, 0, 0, 0, 0], [0, 0, 2, 3, 2, 0, 0], [0, 0, 0, 0, 1, 3, 3]], dtype=np.int64)
NF5 = np.array([[5, 0, 0, 0, 0], [1, 4, 0, 0, 0], [0, 2, 3, 0, 0], [0, 0, 3, 2, 0], [0, 0, 0, 4, 1], [0, 0, 0, 0, 5]], dtype=np.int64)
WF7 = np.array([[6, 1, 0, 0, 0, 0, 0], [0, 5, 2, 0, 0, 0, 0], [0, 0, 4, 3, 0, 0, 0], [0, 0, 0, 3, 4, 0, 0],
                [0, 0, 0, 0, 2, 5, 0], [0, 0, 0, 0, 0, 1, 6]], dtype=np.int64)
SHARE = {1: F32(1), 2: F32(0.5), 3: F32(1 / 3), 4: F32(0.25), 6: F32(1 / 6), 9: F32(1 / 9)}


def contrast_window(p, s):
    """The cubic contrast curve of a 6 x 6 float32 window, as added."""
    flat = p.ravel()
    mx = mn = flat[0]
    for v in flat[1:]:
        if v > mx:
            mx = v
        elif v < mn:
            mn = v
    r = F32(mx - mn)
    if r == 0:
        return p
    mid = (mn + mx) * F32(0.5)
    big = r * r * F32(0.25)
    g = F32(s) / big
    d = p - mid
    return p + (big - d * d) * d * g


def prediction(T, D, m, Fv, other, scale):
    m = F32(m)
    out = np.zeros((6, 6), dtype=F32)
    for u in range(6):
        for v in range(6):
            base = (F32(T.sum()) - m * F32(D.sum())) * NINTH if other else F32(T[u // 2, v // 2]) - m * F32(D[u // 2, v // 2])
            out[u, v] = base + F32(scale) * m * F32(Fv[u, v])
    return out


def slope(D, T):
    vd = activity(D)
    y = 9 * int((D * T).sum()) - int(T.sum()) * int(D.sum())
    return (float(F32(float(F32(y)) / vd)) if vd > 0 else 0.0), vd, y


def coverage(p, n):
    return 1 if p < 2 or p >= 2 * n - 2 else 2 if p < 4 or p >= 2 * n - 4 else 3


def lci(data, stage, w, h, s, other, strength):
    src = np.frombuffer(data[:w * h * s], dtype=np.uint8).reshape(h, w, s).astype(np.int64)
    est = np.frombuffer(data[w * h * s:], dtype=np.uint8).reshape(2 * h, 2 * w, s).astype(np.int64)
    acc = np.zeros((2 * h, 2 * w, s), dtype=F32)
    pending = np.full((h, w, s), 9, dtype=np.int64)
    for k in range(h - 2):
        r0 = min(max(2 * k - 1, 0), 2 * h - 8)
        for i in range(w - 2):
            x0 = 2 * i
            t = src[k:k + 3, i:i + 3, :]
            vt = [activity(t[:, :, c]) for c in range(s)]

            def add(c, win, textured):
                win = contrast_window(win, strength) if textured else win
                acc[2 * k:2 * k + 6, x0:x0 + 6, c] += win

            if stage == 56:
                a = 0 if s == 1 else (0 if vt[2] < vt[0] else 2) if vt[1] < vt[0] else (1 if vt[2] < vt[1] else 2)
                T = t[:, :, a]
                tt = T.ravel()
                d1 = (tt[0] + tt[1] + tt[3]) - (tt[5] + tt[7] + tt[8])
                d2 = (tt[1] + tt[2] + tt[5]) - (tt[3] + tt[6] + tt[7])
                lh = tt[0] + tt[3] + tt[6] + tt[2] + tt[5] + tt[8] - 2 * (tt[1] + tt[4] + tt[7])
                lv = tt[0] + tt[1] + tt[2] + tt[6] + tt[7] + tt[8] - 2 * (tt[3] + tt[4] + tt[5])
                narrow = vt[a] < 80000 or (abs(abs(d1) - abs(d2)) <= 60 and (abs(lh) >= 220 or abs(lv) >= 220))

                def patch(c, kk):
                    dy, dx = kk // 2, kk % 2
                    if narrow:
                        return est[2 * k + dy:2 * k + dy + 5, x0 + dx:x0 + dx + 5, c]
                    c0 = 0 if x0 == 0 else 2 * w - 8 if x0 == 2 * w - 6 else x0 - 1
                    return est[r0 + dy:r0 + dy + 7, c0 + dx:c0 + dx + 7, c]

                B, Fw = (NB5, NF5) if narrow else (WB7, WF7)
                best, m, choice = -1.0, 0.0, 0
                for kk in range(4):
                    D = B @ patch(a, kk) @ B.T
                    x, vd, y = slope(D, T)
                    score = 0.0
                    if vd > 0:
                        if not (-0.4 < x <= float(F32(0.4))):
                            continue
                        score = float(F32(y)) * x
                    if score > best:
                        best, m, choice = score, x, kk
                for c in [a] + [c for c in range(s) if c != a]:
                    P = patch(c, choice)
                    D = B @ P @ B.T
                    sl = m if c == a else slope(D, t[:, :, c])[0]
                    add(c, prediction(t[:, :, c], D, sl, Fw @ P @ Fw.T, other, 1), vt[c] > 20000)
            else:
                for c in range(s):
                    if stage == 661 and vt[c] <= 20000:
                        continue
                    P = est[2 * k:2 * k + 6, x0:x0 + 6, c]
                    D = P.reshape(3, 2, 3, 2).sum(axis=(1, 3))
                    sl = slope(D, t[:, :, c])[0]
                    add(c, prediction(t[:, :, c], D, sl, P, other, 4), stage == 661)
                    if stage == 661:
                        pending[k:k + 3, i:i + 3, c] -= 1
    out = np.zeros((2 * h, 2 * w, s), dtype=np.uint8)
    bias = F32(0.6) if stage == 662 else F32(0)
    for y in range(2 * h):
        for x in range(2 * w):
            for c in range(s):
                a = acc[y, x, c]
                if stage == 661:
                    n = pending[y // 2, x // 2, c]
                    e = est[y, x, c]
                    if n == 9:
                        out[y, x, c] = e
                        continue
                    a = a + F32(n) * F32(e)
                    out[y, x, c] = 0 if a <= 0 else 255 if a >= 2295 else int(a * NINTH)
                    continue
                d = coverage(y, h) * coverage(x, w)
                out[y, x, c] = 0 if a <= 0 else 255 if a >= F32(255 * d) else int((a if d == 1 else a * SHARE[d]) + bias)
    return out.tobytes()


def angles():
    y, x = np.mgrid[-255:1, -255:256].astype(np.float64)
    theta = np.arctan2(y, x)
    theta[theta < 0] += np.pi
    return np.floor(theta * 8192 / np.pi + 0.5).astype("<i4").tobytes()


def main(folder):
    with open(os.path.join(folder, "cases.txt")) as f:
        cases = [line.split() for line in f if line.strip()]
    for case in cases:
        name, kind, args = case[0], case[1], case[2:]
        with open(os.path.join(folder, name + ".in"), "rb") as f:
            data = f.read()
        if kind == "lc":
            w, h, s, threshold, other = (int(a) for a in args)
            out = lc(data, w, h, s, threshold, other)
        elif kind == "lci":
            stage, w, h, c, other = (int(a) for a in args[:5])
            out = lci(data, stage, w, h, c, other, float(args[5]))
        elif kind == "angles":
            out = angles()
        else:
            raise SystemExit("unknown case kind " + kind)
        with open(os.path.join(folder, name + ".out"), "wb") as f:
            f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
