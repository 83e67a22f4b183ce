#!/usr/bin/python3
"""A picture of each page of a PCL XL job, for a person to judge the page by eye: the job is read
by the strict reader (pclxl_decode.py, which refuses what a strict printer refuses) and what its
painting operators draw is laid on a white page at a lower resolution with PIL. It shares
nothing with the driver.

    pclxl_picture.py [--dpi N] [--font FILE] <job file> <PNG prefix>

writes <prefix>-<page>.png (150 dpi unless --dpi says otherwise). Downloaded TrueType
characters are drawn from FILE (the font the job's TrueType characters came from: their data
carries the glyph index into it) by fontTools; bitmap characters from their own bits; resident
fonts in DejaVu Sans Mono. It is a picture, not a printer: clip paths, dashes, line ends and joins
and the ROPs other than copying and painting the brush through a mask are left out, and a pattern
brush is laid as the grey of its ink."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pclxl_decode as xl  # noqa: E402

from fontTools.pens.basePen import BasePen  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402
from PIL import Image, ImageChops, ImageDraw, ImageFont  # noqa: E402

MEDIA = {0: (8.5, 11), 1: (8.5, 14), 2: (8.27, 11.69), 3: (5.83, 8.27), 4: (7.17, 10.12)}
MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"


class Flatten(BasePen):
    """A glyph's contours as lists of points, curves cut into short lines."""

    def __init__(self, glyphs):
        super().__init__(glyphs)
        self.contours, self.cur = [], None

    def _moveTo(self, p):
        self.cur = [p]
        self.contours.append(self.cur)

    def _lineTo(self, p):
        self.cur.append(p)

    def _curveToOne(self, p1, p2, p3):
        p0 = self.cur[-1]
        for i in range(1, 9):
            t = i / 8
            u = 1 - t
            self.cur.append(tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t ** 3 * d
                                  for a, b, c, d in zip(p0, p1, p2, p3)))

    def _qCurveToOne(self, p1, p2):
        p0 = self.cur[-1]
        for i in range(1, 7):
            t = i / 6
            u = 1 - t
            self.cur.append(tuple(u * u * a + 2 * u * t * b + t * t * c for a, b, c in zip(p0, p1, p2)))


def colour(source):
    """An RGB triple of a brush or pen as the reader keeps it, None for a null one."""
    if source is None or source == "null":
        return None
    kind, _, value = source.partition(":")
    if kind == "rgb":
        return tuple(bytes.fromhex(value.lstrip("#")))
    if kind == "gray":
        g = int(value)
        return (g, g, g)
    return (128, 128, 128)


class Painter(xl.Reader):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.pictures, self.canvas, self.draw = [], None, None
        self.path, self.pen_width, self.font = [], 1, None
        self.glyph_codes = {}  # font name -> {code: glyph index or bitmap}
        self.defining = None
        self.pattern_grey = {}

    # device units (the session's) to picture pixels
    def to_px(self, x, y):
        m = self.gs.ctm
        return ((x * m[0] + y * m[2] + m[4]) * SCALE[0], (x * m[1] + y * m[3] + m[5]) * SCALE[0])

    def brush(self):
        b = self.gs.brush
        if isinstance(b, str) and b.startswith("pattern:"):
            g = self.pattern_grey.get(b, 128)
            return (g, g, g)
        return colour(b)

    def operator(self, tag, attrs, start):
        name = xl.OPERATORS[tag][0]
        image = self.image if name in ("EndImage", "EndRastPattern") else None
        need = super().operator(tag, attrs, start)
        if image is not None:
            (self.lay_image if name == "EndImage" else self.keep_pattern)(image)
        return need

    def keep_pattern(self, im):
        bits = "".join(format(b, "08b") for row in im["rows"] for b in row[:im["raw"]])
        ink = bits.count("0") / max(len(bits), 1) if im["depth"] == 0 else 0.5
        self.pattern_grey["pattern:%d" % im["id"]] = int(255 * (1 - ink))

    def lay_image(self, im):
        if im["mode"] == 2:
            import io
            picture = Image.open(io.BytesIO(im["jpeg"])).convert("RGB")
        else:
            bits = {0: 1, 1: 4, 2: 8}[im["depth"]]
            w, h, n = im["width"], im["height"], im["components"]
            picture = Image.new("RGB", (w, h))
            mask = Image.new("L", (w, h), 0)
            pal = self.gs.palette
            px, mk = picture.load(), mask.load()
            for y, row in enumerate(im["rows"]):
                for x in range(w):
                    if bits == 8:
                        v = row[x * n:(x + 1) * n]
                    else:
                        k = x * bits
                        v = [(row[k // 8] >> (8 - bits - k % 8)) & ((1 << bits) - 1)]
                    if im["mapping"] == 1 and pal is not None:
                        step = 1 if im["space"] == 1 else 3
                        v = pal[v[0] * step:(v[0] + 1) * step]
                    v = tuple(v) * 3 if len(v) == 1 else tuple(v)
                    px[x, y] = v
                    mk[x, y] = 255 if v[0] + v[1] + v[2] < 384 else 0
            if self.gs.rop == 0xB8 and bits == 1:
                # The brush painted where the mask is black.
                picture = Image.new("RGB", (w, h), self.brush() or (0, 0, 0))
            else:
                mask = None
        x0, y0 = self.image_at
        dw, dh = self.image_size
        (a, b), (c, d) = self.to_px(x0, y0), self.to_px(x0 + dw, y0 + dh)
        box = (int(min(a, c)), int(min(b, d)), max(1, int(abs(c - a))), max(1, int(abs(d - b))))
        picture = picture.resize(box[2:4])
        if im["mode"] != 2 and mask is not None:
            self.canvas.paste(picture, box[:2], mask.resize(box[2:4]))
        else:
            self.canvas.paste(picture, box[:2])

    def shape(self, name, attrs):
        x1, y1, x2, y2 = attrs["BoundingBox"].values
        pts = []
        if name == "Rectangle" or name == "RoundRectangle":
            pts = [(x1, y1), (x2, y1), (x2, y2), (x1, y2)]
        else:
            cx, cy, rx, ry = (x1 + x2) / 2, (y1 + y2) / 2, (x2 - x1) / 2, (y2 - y1) / 2
            pts = [(cx + rx * math.cos(t * math.pi / 32), cy + ry * math.sin(t * math.pi / 32)) for t in range(64)]
        self.paint([(pts, True)], closed=True)

    def paint(self, subpaths, closed):
        fill, pen = self.brush(), colour(self.gs.pen)
        width = max(1, int(round(self.pen_width * SCALE[0])))
        for pts, shut in subpaths:
            px = [self.to_px(*p) for p in pts]
            if fill is not None and len(px) >= 3:
                self.draw.polygon(px, fill=fill)
            if pen is not None and len(px) >= 2:
                self.draw.line(px + ([px[0]] if shut or closed else []), fill=pen, width=width)

    def text(self, attrs):
        if self.font is None or self.gs.point is None:
            return
        name, size = self.font
        codes = attrs["TextData"].values
        spacing = attrs["XSpacingData"].values if "XSpacingData" in attrs else None
        x, y = self.gs.point
        fill = self.brush() or (0, 0, 0)
        table = self.glyph_codes.get(name)
        for i, code in enumerate(codes):
            glyph = table.get(code) if table is not None else None
            if table is None:
                self.resident(chr(code), x, y, size, fill)
                advance = size * 0.6
            elif isinstance(glyph, int):
                advance = self.outline(glyph, x, y, size, fill)
            elif glyph is not None:
                advance = self.bitmap(glyph, x, y, fill)
            else:
                advance = size * 0.5
            x += spacing[i] if spacing is not None else advance

    def resident(self, ch, x, y, size, fill):
        px, py = self.to_px(x, y)
        pixels = max(4, int(size * SCALE[0] * abs(self.gs.ctm[0]) + 0.5))
        font = ImageFont.truetype(MONO, pixels)
        self.draw.text((px, py), ch, font=font, fill=fill, anchor="ls")

    def outline(self, glyph, x, y, size, fill):
        order = FONT.getGlyphOrder()
        if glyph >= len(order):
            return size * 0.5
        glyphs = FONT.getGlyphSet()
        pen = Flatten(glyphs)
        glyphs[order[glyph]].draw(pen)
        s = size / FONT["head"].unitsPerEm
        contours = [[self.to_px(x + gx * s, y - gy * s) for gx, gy in c] for c in pen.contours if len(c) >= 3]
        if contours:
            # The contours' even-odd union in the glyph's own box, a whole pixel around it (an
            # integer shift draws the same pixels), not in masks of the whole page.
            xs = [p[0] for c in contours for p in c]
            ys = [p[1] for c in contours for p in c]
            left, top = math.floor(min(xs)) - 1, math.floor(min(ys)) - 1
            box = (math.ceil(max(xs)) + 2 - left, math.ceil(max(ys)) + 2 - top)
            mask = Image.new("1", box, 0)
            for contour in contours:
                one = Image.new("1", box, 0)
                ImageDraw.Draw(one).polygon([(px - left, py - top) for px, py in contour], fill=1)
                mask = ImageChops.logical_xor(mask, one)
            self.canvas.paste(fill, (left, top, left + box[0], top + box[1]), mask)
        return glyphs[order[glyph]].width * s

    def bitmap(self, data, x, y, fill):
        left, top, w, h = struct.unpack(">hhHH", data[2:10])
        stride = (w + 7) // 8
        for j in range(h):
            row = data[10 + j * stride:10 + (j + 1) * stride]
            for i in range(w):
                if row[i // 8] & (0x80 >> (i % 8)):
                    a = self.to_px(x + left + i, y - top + j)
                    self.draw.point(a, fill=fill)
        return w

    def after(self, tag, attrs, blob):
        name = xl.OPERATORS[tag][0]
        start_point = self.gs.point
        super().after(tag, attrs, blob)
        if name == "BeginPage":
            media = attrs["MediaSize"].scalar() if "MediaSize" in attrs else 0
            w, h = MEDIA.get(media, MEDIA[0])
            self.canvas = Image.new("RGB", (int(w * SCALE[1]), int(h * SCALE[1])), "white")
            self.draw = ImageDraw.Draw(self.canvas)
        elif name == "EndPage":
            self.pictures.append(self.canvas)
        elif name == "SetPenWidth":
            self.pen_width = attrs["PenWidth"].scalar()
        elif name == "SetFont":
            self.font = (bytes(attrs["FontName"].values).decode("latin-1"), attrs["CharSize"].scalar())
        elif name == "BeginChar":
            self.defining = self.glyph_codes.setdefault(bytes(attrs["FontName"].values).decode("latin-1"), {})
        elif name == "ReadChar" and self.defining is not None:
            code = attrs["CharCode"].scalar()
            if blob[0] == 1:
                self.defining[code] = int.from_bytes(blob[4:6], "big")
            else:
                self.defining[code] = bytes(blob)
        elif name == "EndChar":
            self.defining = None
        elif name == "BeginImage":
            self.image_at, self.image_size = self.gs.point, attrs["DestinationSize"].values
        elif name in ("Rectangle", "RoundRectangle", "Ellipse"):
            self.shape(name, attrs)
        elif name == "NewPath":
            self.path = []
        elif name in ("LinePath", "LineRelPath", "BezierPath", "BezierRelPath") and blob is not None:
            n, kind = self.point_run
            fmt = {0: "B", 1: "b", 2: "H", 3: "h"}[kind]
            pts = struct.unpack("<" + fmt * (2 * n), blob)
            pairs = [(pts[2 * i], pts[2 * i + 1]) for i in range(n)]
            x, y = start_point
            if not self.path or self.path[-1][1]:
                self.path.append(([(x, y)], False))
            out = self.path[-1][0]
            if name.startswith("Bezier"):
                for i in range(0, n - 2, 3):
                    p1, p2, p3 = pairs[i:i + 3]
                    if self.relative_op:
                        p1, p2, p3 = (x + p1[0], y + p1[1]), (x + p2[0], y + p2[1]), (x + p3[0], y + p3[1])
                    p0 = (x, y)
                    for k in range(1, 13):
                        t = k / 12
                        u = 1 - t
                        out.append(tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t ** 3 * d
                                         for a, b, c, d in zip(p0, p1, p2, p3)))
                    x, y = p3
            else:
                for p in pairs:
                    x, y = (x + p[0], y + p[1]) if self.relative_op else p
                    out.append((x, y))
        elif name == "SetCursor" and self.path is not None:
            self.path.append(([self.gs.point], False))
        elif name == "CloseSubPath" and self.path:
            self.path[-1] = (self.path[-1][0], True)
        elif name == "PaintPath" and self.path:
            self.paint([p for p in self.path if len(p[0]) > 1], closed=False)
        elif name == "Text":
            self.text(attrs)


SCALE = [0.25, 150]  # picture pixels a device unit (600 a inch), picture dots an inch
FONT = None


def main(argv):
    global FONT
    args, dpi, font = list(argv[1:]), 150, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    while args and args[0].startswith("--"):
        flag = args.pop(0)
        if flag == "--dpi" and args:
            dpi = int(args.pop(0))
        elif flag == "--font" and args:
            font = args.pop(0)
        else:
            args = []
    if len(args) != 2:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    SCALE[0], SCALE[1] = dpi / 600, dpi
    FONT = TTFont(font)
    with open(args[0], "rb") as f:
        data = f.read()
    holder = {}

    class Keep(Painter):
        def __init__(self, *a, **k):
            super().__init__(*a, **k)
            holder["r"] = self

    xl.Reader = Keep
    try:
        xl.decode(data)
    except xl.StreamError as e:
        sys.stderr.write("pclxl_picture: the reader refuses the job: %s\n" % e)
        return 1
    for n, picture in enumerate(holder["r"].pictures, 1):
        picture.save("%s-%d.png" % (args[1], n))
        print("%s-%d.png" % (args[1], n))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
