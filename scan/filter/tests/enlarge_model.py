"""float32 numpy reference of the edge-inventing doublings, read from a batch folder.

cases.txt holds one case a line: name kind arguments; name.in the source samples, name.out
receives the result. Kinds:
  lc W H S threshold other   one LC doubling of a W x H image of S samples (other: 1 = mean form)
  angles                     the MEP angle table, 256 rows (y = -255 .. 0) of 511 int32 (x = -255 .. 255)
Written from the description of the method, independently of the stages: whole-image arrays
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
        elif kind == "angles":
            out = angles()
        else:
            raise SystemExit("unknown case kind " + kind)
        with open(os.path.join(folder, name + ".out"), "wb") as f:
            f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
