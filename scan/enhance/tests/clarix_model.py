#!/usr/bin/python3
"""A small reference model of the colour correction, written from its description, and the
purpose-made images the tests feed it.

    clarix_model.py <kind> <mode> <outdir>

writes <outdir>/image.bgr (tightly packed blue, green, red), <outdir>/expect.txt (one "name
values..." line per statistic, flag and table) and, when a correction follows,
<outdir>/corrected.bgr and <outdir>/sat_table.bin.

Single-precision steps (the curves, the saturation function) are rounded to float32 after every operation (f32); for + - * / that
equals the float32 operation, since a double holds more than twice float's precision.
"""
import os
import random
import struct
import sys

from PIL import Image, ImageDraw, ImageFilter


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def tdiv(a, b):
    """C's truncating integer division."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def clamp(v, lo=0, hi=255):
    return lo if v < lo else hi if v > hi else v


# --- hue, saturation, lightness -------------------------------------------------------------

def to_hsl(r, g, b):
    mx, mn = max(r, g, b), min(r, g, b)
    l = (mx + mn) // 2
    if mx == mn:
        return 0, 0, l
    d = mx - mn
    if b == mx:
        h = 171 + tdiv((r - g) * 43, d)
    elif g > r:
        h = 86 + tdiv((b - r) * 43, d)
    else:
        h = 1 + tdiv((g - b) * 43, d)
    if h < 0:
        h += 255
    s = tdiv(d * 255, 510 - mx - mn) if mx + mn > 257 else tdiv(d * 255, mx + mn)
    return clamp(h), clamp(s), clamp(l)


def from_hsl(h, s, l):
    if s == 0:
        return l, l, l
    t = tdiv(s * l, 255)
    m2 = l + t if l <= 128 else l + s - t
    m1 = 2 * l - m2

    def f(x):
        if x < 0:
            x += 255
        elif x >= 256:
            x -= 255
        if x <= 42:
            v = m1 + tdiv(x * (m2 - m1), 43)
        elif x < 128:
            v = m2
        elif x < 170:
            v = m1 + 4 * (m2 - m1) - tdiv(x * (m2 - m1), 43)
        else:
            v = m1
        return clamp(v)

    return f(h + 85), f(h), f(h - 85)


# --- histogram helpers ----------------------------------------------------------------------

def dark_point(hist, x):
    s = 0.0
    for i in range(256):
        s += hist[i]
        if s > x:
            return i
    return 0


def light_point(hist, x):
    s = 0.0
    for i in range(253, -1, -1):
        s += hist[i]
        if s > x:
            return i
    return 255


def mean(hist):
    s = 0.0
    for i in range(256):
        s += i * hist[i]
    return s


def band(hist, a, b):
    s = 0.0
    for i in range(a, b):
        s += hist[i]
    return s


def stretch(d, l):
    s = l - d
    if s <= 0:
        return list(range(256))
    step = 65280 // s
    acc = -d * step
    out = []
    for _ in range(256):
        out.append(clamp(acc >> 8))
        acc += step
    return out


def remap(hist, table):
    out = [0.0] * 256
    for i in range(256):
        out[table[i]] = f32(out[table[i]] + hist[i])
    return out


def curve(points, rounding):
    xs = [f32(p[0]) for p in points]
    c = [f32(p[1]) for p in points]
    n = len(points)
    for j in range(1, n):
        for k in range(n - 1, j - 1, -1):
            c[k] = f32(f32(c[k] - c[k - 1]) / f32(xs[k] - xs[k - j]))
    out = []
    for i in range(256):
        x = float(i)
        v = c[n - 1]
        for k in range(n - 2, -1, -1):
            v = f32(f32(v * f32(x - xs[k])) + c[k])
        v = min(max(v, 0.0), 255.0)
        out.append(int(f32(v + 0.5)) if rounding else int(v))
    return out


def sat_func(s, l, g, f):
    w = f32(l / 128) if l < 128 else f32((255 - l) / 127)
    e = f32(s * f32(0.025)) if s < 40 else f32((255 - s) / 215)
    factor = f32(f32(f + f32(0.9)) + f32(f32(f32(f32(g + f32(0.1)) - f) * e) * w))
    return min(max(f32(s * factor), 0.0), 255.0)


# --- the model ------------------------------------------------------------------------------

MODES = {  # light strength, shadow lift, shadow cut, sat strength, offset, knee, t, partial y, limit
    0: (40, 40, 15, 0.4, 5, 80, 0.25, 137, 235),
    1: (50, 40, 0, 0.3, 15, 50, 0.4, 130, 235),
    2: (50, 40, 35, 0.7, 0, 80, 0.4, 142, 250),
    3: (48, 50, 35, 0.4, 10, 80, 0.4, 142, 250),
}


class Model:
    def __init__(self, mode):
        self.mode = mode
        self.wide = 1 if mode == 3 else 0
        self.hist = {k: [0.0] * 256 for k in 'LSHRGB'}
        self.count = 0
        self.colours = []
        self.many = False
        self.pairs = [0] * 5
        ident = list(range(256))
        self.levels = [ident[:], ident[:], ident[:]]
        self.light = ident[:]
        self.shadow = ident[:]
        self.satc = ident[:]
        self.final = [ident[:], ident[:], ident[:]]
        self.gain = 0.0
        self.base = f32(0.1)
        self.curve_flag = 1
        self.colour_flag = 1
        self.apply = 0
        self.table = None

    def statistics(self, px, w, h):
        def at(x, y):
            i = 3 * (y * w + x)
            return px[i + 2], px[i + 1], px[i]  # r, g, b

        for y in range(0, h, 4):
            for x in range(0, w, 4):
                r, g, b = at(x, y)
                if (r, g, b) in ((0, 0, 0), (255, 255, 255)):
                    continue
                hh, ss, ll = to_hsl(r, g, b)
                for k, v in zip('RGBHSL', (r, g, b, hh, ss, ll)):
                    self.hist[k][v] += 1
                self.count += 1
        done = False
        for y in range(0, h, 6):
            for x in range(0, w, 6):
                if len(self.colours) > 120:
                    self.many = True
                    done = True
                    break
                r, g, b = at(x, y)
                v = (r << 16) | (g << 8) | b
                if v not in self.colours:
                    self.colours.append(v)
            if done:
                break
        if w >= 5:
            for y in range(0, h, 6):
                for x in range(2, w - 2, 6):
                    h1, _, l1 = to_hsl(*at(x + 1, y))
                    h2, _, l2 = to_hsl(*at(x - 1, y))
                    if abs(l1 - l2) > 40:
                        continue
                    self.pairs[0] += 1
                    self.pairs[1] += abs(l1 - l2) >= 3
                    self.pairs[2] += l1 == l2
                    self.pairs[3] += abs(h1 - h2) >= 4
                    self.pairs[4] += h1 == h2

    def colour_count(self):
        return 255 if self.many else len(self.colours)

    def natural(self):
        p, c, e, k, q = self.pairs
        if p < 101:
            return self.colour_count() >= 120
        g = c / p
        if g < 0.1:
            return False
        hh = e / (p - c) if p - c > 0 else 0
        if hh > 0.85:
            return False
        if g > 0.43:
            l = k / p
            if l > 0.04:
                return (q / (p - k) if p - k > 0 else 0) <= 0.91
            return l == 0 and self.colour_flag == 0
        return hh <= 0.52

    def finish(self):
        dark = sum(self.hist['L'][:140])
        if self.count:
            for k in self.hist:
                self.hist[k] = [f32(v / self.count) for v in self.hist[k]]
        if self.count == 0 or dark < 0.08 * self.count:
            self.apply = 0
            return 1
        if self.hist['S'][0] >= 1.0:
            self.colour_flag = 0
        self.apply = 1 if self.natural() else 0
        if not self.apply:
            self.colour_flag = 0
            return 1
        self.build_levels()
        if self.curve_flag:
            self.build_light()
            self.build_shadow()
            self.final = [[self.shadow[self.light[self.levels[c][i]]] for i in range(256)] for c in range(3)]
            if self.colour_flag:
                self.build_saturation()
        else:
            self.apply = 0
        return 0 if self.apply == 1 else 1

    def build_levels(self):
        hs = [self.hist['R'], self.hist['G'], self.hist['B']]
        dk = [dark_point(x, 0.003) for x in hs]
        lt = [light_point(x, 0.003) for x in hs]
        min_d, max_d, min_l, max_l = min(dk), max(dk), min(lt), max(lt)
        span = min_l - max_d
        if max_d >= 51 and min_l <= 174:
            self.curve_flag = 0
            self.colour_flag = 0
            return
        mean_l = mean(self.hist['L'])
        if max_d > 10:
            self.colour_flag = 2 if max_d < 31 else 0
        if min_l < 170 or mean_l > 160:
            self.colour_flag = 0
        limit = MODES[self.mode][8]
        range_limit = 20 + 50 * self.wide
        common = True
        if max_d - min_d <= 30 and (max_d <= 20 or dk[1] < max_d - 18):
            spread = max_l - min_l
            lr, lg, lb = lt
            if spread > 7 and min_l + 12 >= lg and (abs(min(lr, lb) - lg) > 5 or lb <= lr):
                common = True
            elif range_limit < spread:
                st = [remap(hs[c], stretch(dk[c], lt[c])) for c in range(3)]
                v = 0.0
                for a, b in ((0, 64), (65, 128), (129, 192), (193, 255)):
                    sums = [band(x, a, b) for x in st]
                    v = max(v, max(sums) - min(sums))
                if v >= 0.153:
                    common = not (min_l == lr and 0.21 < v < 0.3 and spread <= 64)
                elif min_l == lb:
                    mg = mean(st[1])
                    common = not ((mg < 60 or mg > 135) and spread < 130 and span <= 199)
                else:
                    common = spread > 34
            else:
                common = span > limit
        if self.mode == 3:
            dk = [dark_point(x, 0.01) for x in hs]
            lt = [light_point(x, 0.007) for x in hs]
            min_d, max_l = min(dk), max(lt)
        if max_d < 31:
            dk = [max_d // 3] * 3
            min_d = max_d // 3
        self.levels = [stretch(min_d, max_l) if common else stretch(dk[c], lt[c]) for c in range(3)]

    def build_light(self):
        a, _, _, _, offset, knee, _, _, _ = MODES[self.mode]
        low = dark_point(self.hist['L'], 0.005)
        high = light_point(self.hist['L'], 0.005)
        self.hist['L'] = remap(self.hist['L'], stretch(low, high))
        high2 = light_point(self.hist['L'], 0.015)
        m = mean(self.hist['L']) - 0.4 * low
        k = 1.0 if high2 < 170 else 2.6 - high2 * 0.00941176
        if m < 25:
            lift = 0.0
        elif m <= knee:
            lift = (m - 25) / (knee - 25)
        elif m <= 140:
            lift = (m - 140) / (knee - 140)
        else:
            lift = (140 - m) / 115
        if lift >= 0 and low <= 30:
            lift *= k
        mid = (128, 128 + lift * a) if (m <= 40 or m >= 140) else (m, m + lift * a + offset)
        self.light = curve([(0, 0), mid, (255, 255)], True)

    def build_shadow(self):
        _, s, r, _, _, _, t, _, _ = MODES[self.mode]
        self.hist['L'] = remap(self.hist['L'], self.light)
        dd = band(self.hist['L'], 0, 65)
        d, e = 0.0, 0.0
        if 0.15 < dd < 0.74:
            e = dd - t
            d = s / (1 - t) * e if e >= 0 else r / t * e
        self.shadow = curve([(0, 0), (64, 64 + d), (192, 192 + d / 2 if e >= 0 else 192), (255, 255)], True)

    def build_saturation(self):
        b = MODES[self.mode][3]
        med_l = dark_point(self.hist['L'], 0.5)
        med_s = dark_point(self.hist['S'], 0.5)
        if med_l >= 121 and med_s <= 24:
            self.colour_flag = 0
            return
        mean_s = mean(self.hist['S'])
        if mean_s <= 20:
            gain = mean_s * b * 0.05
        elif mean_s > 150:
            gain = 0.0
        else:
            gain = b * (150 - mean_s) / 130
        if gain < 0.1:
            self.colour_flag = 0
            return
        y = MODES[self.mode][7] if self.colour_flag == 2 else 130
        self.satc = curve([(0, 0), (120, y), (255, 255)], False)
        self.gain = f32(gain)
        self.base = f32((1 - gain / b) * 0.1 if b else 0.1)
        if self.colour_flag == 1 and self.count > 4096:
            self.table = bytes(int(sat_func(s, l, self.gain, self.base)) for s in range(256) for l in range(256))

    def correct(self, px):
        out = bytearray(len(px))
        tr, tg, tb = self.final
        for i in range(0, len(px), 3):
            r, g, b = tr[px[i + 2]], tg[px[i + 1]], tb[px[i]]
            if self.colour_flag:
                hh, ss, ll = to_hsl(r, g, b)
                s2 = self.satc[ss]
                if self.colour_flag != 2:
                    s2 = int(sat_func(s2, ll, self.gain, self.base))
                r, g, b = from_hsl(hh, s2, ll)
            out[i], out[i + 1], out[i + 2] = b, g, r
        return bytes(out)


# --- purpose-made images --------------------------------------------------------------------

def photo(w, h, lo, hi, seed, chroma=60):
    """A photo-like scene: a lightness gradient with moderate colour, soft shapes and a little
    sensor noise."""
    rnd = random.Random(seed)
    img = Image.new('RGB', (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            u, v = x / w, y / h
            lum = 0.65 * u + 0.35 * v
            cr, cb = chroma * (u - 0.5), chroma * (0.5 - v)
            px[x, y] = tuple(int(clamp(lo + (hi - lo) * lum + c, lo, hi))
                             for c in (cr, -0.5 * cr - 0.3 * cb, cb))
    draw = ImageDraw.Draw(img)
    for _ in range(6):
        cx, cy, rad = rnd.randrange(w), rnd.randrange(h), rnd.randrange(w // 10, w // 4)
        base = rnd.randrange(lo + 30, hi - 30)
        col = tuple(clamp(base + rnd.randrange(-chroma // 2, chroma // 2 + 1), lo, hi) for _ in range(3))
        draw.ellipse((cx - rad, cy - rad, cx + rad, cy + rad), fill=col)
    img = img.filter(ImageFilter.GaussianBlur(w / 40))
    px = img.load()
    for y in range(h):
        for x in range(w):
            u, v = x / w, y / h
            shade = min(1.0, (u * u + v * v) / 0.15)  # a shadowed corner
            px[x, y] = tuple(clamp(int(lo + shade * (c - lo)) + rnd.randrange(-4, 5), lo, hi) for c in px[x, y])
    return img


def graphic(w, h):
    """A flat business graphic: white paper, a few solid bars and blocks."""
    img = Image.new('RGB', (w, h), (255, 255, 255))
    draw = ImageDraw.Draw(img)
    cols = [(20, 40, 160), (200, 30, 30), (30, 140, 60), (240, 200, 0), (0, 0, 0)]
    for i, c in enumerate(cols):
        draw.rectangle((20 + i * (w - 40) // 5, h // 3 + i * 10, 10 + (i + 1) * (w - 40) // 5, h - 20), fill=c)
    draw.rectangle((0, 0, w, h // 5), fill=(25, 25, 90))
    return img


def gray(w, h):
    return photo(w, h, 0, 255, 7).convert('L').convert('RGB')


def bright(w, h):
    img = photo(w, h, 190, 255, 3)
    return img


def washed(w, h):
    return photo(w, h, 60, 170, 5)


KINDS = {
    'photo': lambda: photo(320, 240, 0, 255, 1),       # > 4096 samples: saturation table
    'photo-small': lambda: photo(200, 150, 0, 255, 2),  # per-pixel saturation
    'photo-lifted': lambda: photo(320, 240, 18, 255, 4),  # dark points 11..30: partial colour
    'graphic': lambda: graphic(320, 240),
    'gray': lambda: gray(240, 180),
    'bright': lambda: bright(240, 180),
    'washed': lambda: washed(240, 180),
}


def main():
    kind, mode, outdir = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    img = KINDS[kind]()
    w, h = img.size
    r, g, b = img.split()
    px = Image.merge('RGB', (b, g, r)).tobytes()  # memory order blue, green, red
    with open(os.path.join(outdir, 'image.bgr'), 'wb') as f:
        f.write(px)
    m = Model(mode)
    m.statistics(px, w, h)
    raw = {k: v[:] for k, v in m.hist.items()}
    result = m.finish()
    lines = {
        'size': [w, h],
        'sampled': [m.count],
        'colours': [m.colour_count()],
        'colour_list': m.colours,
        'pairs': m.pairs,
        'raw_light': raw['L'], 'raw_sat': raw['S'], 'raw_hue': raw['H'],
        'raw_red': raw['R'], 'raw_green': raw['G'], 'raw_blue': raw['B'],
        'result': [result],
        'apply': [m.apply],
        'curve_flag': [m.curve_flag],
        'colour_flag': [m.colour_flag],
        'levels_red': m.levels[0], 'levels_green': m.levels[1], 'levels_blue': m.levels[2],
        'light_curve': m.light, 'shadow_curve': m.shadow, 'sat_curve': m.satc,
        'final_red': m.final[0], 'final_green': m.final[1], 'final_blue': m.final[2],
        'sat_gain': [repr(m.gain)], 'sat_base': [repr(m.base)],
        'sat_table': [1 if m.table else 0],
    }
    with open(os.path.join(outdir, 'expect.txt'), 'w') as f:
        for k, v in lines.items():
            f.write(k + ' ' + ' '.join(str(x) for x in v) + '\n')
    with open(os.path.join(outdir, 'corrected.bgr'), 'wb') as f:
        f.write(m.correct(px) if result == 0 else px)
    if m.table:
        with open(os.path.join(outdir, 'sat_table.bin'), 'wb') as f:
            f.write(m.table)


if __name__ == '__main__':
    main()
