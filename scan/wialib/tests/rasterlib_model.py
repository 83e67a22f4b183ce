# Reference model of rasterlib's band steps in numpy, written from the steps' rules and sharing
# nothing with the library. One call handles every case of a batch:
#   /usr/bin/python3 rasterlib_model.py <folder>
# <folder>/cases.txt holds one case a line, "<name> <kind> <arguments...>", with its input
# rows (padded to 4 bytes) in <folder>/<name>.in; the model writes <folder>/<name>.out.
#   call W H C B K     brightness B and contrast K on W x H pixels of C (1 or 3) 8-bit samples
#   lut W H C KIND     the highlight table (KIND 0 final, else preview) on C-sample pixels
#   gray W H           colour rows to gray rows, first byte red; the Y row of sRGB to XYZ
import math
import os
import sys

import numpy as np

PREVIEW_TOP = [197, 198, 199, 200, 201, 203, 204, 205, 206, 208, 209, 210, 212, 213, 215, 216, 217, 219, 220,
               222, 223, 225, 226, 228, 229, 231, 232, 234, 236, 237, 239, 241, 244, 249]
FINAL_TOP = PREVIEW_TOP[:32] + [242, 244, 246, 248, 250, 251, 253]


def highlight(kind):
    top = FINAL_TOP if kind == 0 else PREVIEW_TOP
    t = np.full(256, 255, dtype=np.uint8)
    t[:196] = np.arange(196)
    t[196:196 + len(top)] = top
    return t


def contrast_table(b, k):
    a = max(-45.0, min(45.0, k / 100.0 * 45.0))
    g = math.tan(math.radians(a + 45.0))
    off = (1.0 - g) * 179.5
    i = np.arange(256, dtype=np.float64)
    v = i * g + off + b if k < 0 else (i + b) * g + off
    v = np.where(v < 0, 0, v)
    v = np.where(v >= 255, 255, v)
    return np.trunc(v).astype(np.uint8)


def padded(nbytes):
    return (nbytes + 3) & ~3


def apply_rows(data, w, h, c, table):
    stride = padded(w * c)
    rows = np.frombuffer(data, dtype=np.uint8).reshape(h, stride).copy()
    rows[:, :w * c] = table[rows[:, :w * c]]
    return rows.tobytes()


def gray(data, w, h):
    stride = padded(3 * w)
    rows = np.frombuffer(data, dtype=np.uint8).reshape(h, stride)[:, :3 * w].reshape(h, w, 3).astype(np.float64)
    y = rows[:, :, 0] * 0.2126 + rows[:, :, 1] * 0.7152 + rows[:, :, 2] * 0.0722
    out = np.zeros((h, padded(w)), dtype=np.uint8)
    out[:, :w] = np.clip(np.round(y), 0, 255).astype(np.uint8)
    return out.tobytes()


def main(folder):
    with open(os.path.join(folder, 'cases.txt')) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            name, kind, args = words[0], words[1], [int(x) for x in words[2:]]
            with open(os.path.join(folder, name + '.in'), 'rb') as i:
                data = i.read()
            if kind == 'call':
                w, h, c, b, k = args
                out = apply_rows(data, w, h, c, contrast_table(b, k))
            elif kind == 'lut':
                w, h, c, t = args
                out = apply_rows(data, w, h, c, highlight(t))
            elif kind == 'gray':
                w, h = args
                out = gray(data, w, h)
            else:
                raise SystemExit('unknown kind ' + kind)
            with open(os.path.join(folder, name + '.out'), 'wb') as o:
                o.write(out)


if __name__ == '__main__':
    main(sys.argv[1])
