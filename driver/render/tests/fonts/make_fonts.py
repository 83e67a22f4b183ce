#!/usr/bin/python3
"""Makes the TrueType fixtures of the font download tests with fontTools, and a manifest of
what fontTools itself reads in them (outline bytes, metrics, components, the formats of the
vertical substitutions), so the tests compare the renderer with fontTools rather than with
itself.

usage: make_fonts.py OUTDIR
"""
import array
import os
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import DefaultTable
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent
from fontTools.ttLib.ttCollection import TTCollection
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString

GLYPHS = 1200
COMPOSITE, NESTED, SCALED = 1190, 1191, 1192
SAME_ADVANCE_FROM = 1100  # the glyphs from here on share one advance: hmtx keeps fewer long metrics


def names(n):
    return [".notdef"] + ["g%d" % i for i in range(1, n)]


def square(i):
    pen = TTGlyphPen(None)
    s = 20 + (i * 7) % 400
    pen.moveTo((10 + i % 50, 0))
    pen.lineTo((10 + i % 50, s))
    pen.lineTo((10 + s, s))
    pen.lineTo((10 + s, 0))
    pen.closePath()
    return pen.glyph()


def composite(parts):
    g = Glyph()
    g.numberOfContours = -1
    g.components = []
    for name, x, y, scale in parts:
        c = GlyphComponent()
        c.glyphName, c.x, c.y, c.flags = name, x, y, 0x4  # ROUND_XY_TO_GRID
        if scale is not None:
            c.transform = [[scale, 0], [0, scale]]
        g.components.append(c)
    return g


def build(family, glyph_count=GLYPHS, vertical=True, composites=True, fea=None, extra=None):
    order = names(glyph_count)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41 + i: order[i + 1] for i in range(26)})
    glyphs = {n: square(i) for i, n in enumerate(order)}
    if composites and glyph_count > SCALED:
        glyphs[order[COMPOSITE]] = composite([("g1", 0, 0, None), ("g2", 300, 20, None)])
        # word arguments and a scale: the records are longer
        glyphs[order[NESTED]] = composite([(order[COMPOSITE], 1000, -400, None), ("g3", 5, 5, None)])
        glyphs[order[SCALED]] = composite([("g4", 0, 0, 0.5), ("g5", 2000, 0, 1.5)])
    fb.setupGlyf(glyphs)
    metrics = {}
    for i, n in enumerate(order):
        metrics[n] = (600 if i >= SAME_ADVANCE_FROM else 500 + i % 300, 10 + i % 50)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    if vertical:
        fb.setupVerticalMetrics({n: (1000, 100 + i % 40) for i, n in enumerate(order)})
        fb.setupVerticalHeader(ascent=500, descent=-500)
    fb.setupNameTable({"familyName": family, "styleName": "Regular", "fullName": family})
    fb.setupOS2()
    fb.setupPost()
    fb.font["cvt "] = newTable("cvt ")
    fb.font["cvt "].values = array.array("h", [10, 20, 30])  # an odd length pads the checksum's last word
    fb.font["fpgm"] = newTable("fpgm")
    fb.font["fpgm"].program = program([0xB0, 0x01])  # PUSHB 1
    fb.font["prep"] = newTable("prep")
    fb.font["prep"].program = program([0xB0, 0x02, 0x21])  # PUSHB 2, POP
    if fea:
        addOpenTypeFeaturesFromString(fb.font, fea)
    for tag, data in (extra or {}).items():
        t = DefaultTable.DefaultTable(tag)
        t.data = data
        fb.font[tag] = t
    return fb.font


def program(codes):
    from fontTools.ttLib.tables import ttProgram
    p = ttProgram.Program()
    p.fromBytecode(bytes(codes))
    return p


def save(font, path):
    font.save(path)
    return path


def raw_tables(path):
    data = open(path, "rb").read()
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, off, length = struct.unpack(">4sLLL", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode("latin-1")] = (off, length)
    return data, tables


def patch_component(path, glyph, component_number, new_index):
    """Points one component of a composite glyph at another glyph, in the file's bytes."""
    data, tables = raw_tables(path)
    data = bytearray(data)
    font = TTFont(path)
    long_loca = font["head"].indexToLocFormat
    lo, _ = tables["loca"]
    go, _ = tables["glyf"]
    if long_loca:
        start = struct.unpack(">L", data[lo + 4 * glyph:lo + 4 * glyph + 4])[0]
    else:
        start = struct.unpack(">H", data[lo + 2 * glyph:lo + 2 * glyph + 2])[0] * 2
    at = go + start + 10
    for n in range(component_number + 1):
        flags = struct.unpack(">H", data[at:at + 2])[0]
        if n == component_number:
            struct.pack_into(">H", data, at + 2, new_index)
            break
        at += 4 + (4 if flags & 1 else 2) + (8 if flags & 0x80 else 4 if flags & 0x40 else 2 if flags & 8 else 0)
    open(path, "wb").write(bytes(data))


def coverage_and_format(path):
    """The format of the first 'vert' lookup's subtable and of its coverage, read from the bytes."""
    data, tables = raw_tables(path)
    go, _ = tables["GSUB"]
    g = data[go:]
    feature_list, lookup_list = struct.unpack(">HH", g[6:10])
    count = struct.unpack(">H", g[feature_list:feature_list + 2])[0]
    for i in range(count):
        tag, off = struct.unpack(">4sH", g[feature_list + 2 + 6 * i:feature_list + 8 + 6 * i])
        if tag == b"vert":
            index = struct.unpack(">H", g[feature_list + off + 4:feature_list + off + 6])[0]
            lookup = lookup_list + struct.unpack(">H", g[lookup_list + 2 + 2 * index:lookup_list + 4 + 2 * index])[0]
            sub = lookup + struct.unpack(">H", g[lookup + 6:lookup + 8])[0]
            fmt, cov = struct.unpack(">HH", g[sub:sub + 4])
            return fmt, struct.unpack(">H", g[sub + cov:sub + cov + 2])[0]
    return None


def manifest_lines(path, key):
    """What fontTools reads in a font: counts, some glyphs' outline bytes, metrics, components."""
    font = TTFont(path)
    data, tables = raw_tables(path)
    lo, _ = tables["loca"]
    go, _ = tables["glyf"]
    loca = font["loca"]
    out = ["%s glyphs %d hmetrics %d vmetrics %d" % (key, font["maxp"].numGlyphs, font["hhea"].numberOfHMetrics,
                                                     font["vhea"].numberOfVMetrics)]
    order = font.getGlyphOrder()
    for i in (1, 2, 3, 4, 5, 1150, COMPOSITE, NESTED, SCALED):
        if i >= len(order):
            continue
        name = order[i]
        raw = data[go + loca[i]:go + loca[i + 1]]
        adv, lsb = font["hmtx"][name]
        tsb = font["vmtx"][name][1] if "vmtx" in font else 0
        g = font["glyf"][name]
        comps = [order.index(c.glyphName) for c in g.components] if g.isComposite() else []
        out.append("%s glyph %d advance %d lsb %d tsb %d components %s outline %s" %
                   (key, i, adv, lsb, tsb, ",".join(map(str, comps)) or "-", raw.hex() or "-"))
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lines = []
    outline = save(build("Dl Outline"), os.path.join(out, "outline.ttf"))
    lines += manifest_lines(outline, "outline")
    save(build("Dl Flat", vertical=False), os.path.join(out, "flat.ttf"))
    save(build("Dl Small", glyph_count=40, composites=False), os.path.join(out, "small.ttf"))
    # A header larger than one ReadFontHeader piece: a control value table of 80,000 bytes.
    big = build("Dl Big", glyph_count=40, composites=False)
    big["cvt "].values = array.array("h", [i % 1000 for i in range(40000)])
    save(big, os.path.join(out, "big.ttf"))

    # Composites that name an ancestor, nest too deep, or fall outside the font.
    for name, glyph, component, target in (("self", COMPOSITE, 0, COMPOSITE), ("mutual", COMPOSITE, 1, NESTED),
                                           ("outside", COMPOSITE, 0, 5000)):
        p = save(build("Dl Outline"), os.path.join(out, "bad_%s.ttf" % name))
        patch_component(p, glyph, component, target)
    deep = build("Dl Deep", composites=False)
    order = deep.getGlyphOrder()
    for level in range(12):  # g1000 <- g1001 <- ... each nesting the one before
        deep["glyf"][order[1001 + level]] = composite([(order[1000 + level], 0, 0, None)])
    save(deep, os.path.join(out, "bad_deep.ttf"))
    wide = build("Dl Wide", composites=False)
    wide["glyf"][wide.getGlyphOrder()[1100]] = composite([("g%d" % (1 + i), i, 0, None) for i in range(80)])
    save(wide, os.path.join(out, "bad_wide.ttf"))
    # loca pointing past glyf
    p = save(build("Dl Outline"), os.path.join(out, "bad_loca.ttf"))
    data, tables = raw_tables(p)
    data = bytearray(data)
    lo, _ = tables["loca"]
    _, glen = tables["glyf"]
    long_loca = TTFont(p)["head"].indexToLocFormat
    if long_loca:
        struct.pack_into(">L", data, lo + 4 * 11, glen + 4096)
    else:
        struct.pack_into(">H", data, lo + 2 * 11, min(0xFFFF, (glen + 4096) // 2))
    open(p, "wb").write(bytes(data))

    # A collection of two fonts; the second is the one a face names.
    c = TTCollection()
    c.fonts = [TTFont(save(build("Dl First", composites=False), os.path.join(out, "first.tmp"))),
               TTFont(save(build("Dl Second", glyph_count=300, composites=False), os.path.join(out, "second.tmp")))]
    c.save(os.path.join(out, "pair.ttc"))
    os.remove(os.path.join(out, "first.tmp"))
    os.remove(os.path.join(out, "second.tmp"))

    # Vertical forms: the single substitution formats 1 (a delta) and 2 (a list) over coverage
    # formats 1 (a glyph list) and 2 (ranges).
    subs = {
        "f1c1": [(3, 103), (7, 107), (11, 111)],
        "f1c2": [(20 + i, 120 + i) for i in range(21)],
        "f2c1": [(3, 50), (7, 9), (11, 200)],
        "f2c2": [(20 + i, 300 - 3 * i) for i in range(21)],
    }
    for key, pairs in subs.items():
        fea = "feature vert {\n" + "".join("  sub g%d by g%d;\n" % p for p in pairs) + "} vert;\n"
        p = save(build("Dl Vert", glyph_count=400, composites=False, fea=fea), os.path.join(out, "vert_%s.ttf" % key))
        fmt, cov = coverage_and_format(p)
        lines.append("vert %s format %d coverage %d pairs %s" % (key, fmt, cov,
                                                                   ",".join("%d:%d" % q for q in pairs)))
    # 'mort': pairs from byte 76 up to the pair whose first value is 0xFFFF; one pair after the
    # end mark, and a table cut inside its last pair.
    mort = bytes(76) + b"".join(struct.pack(">HH", a, b) for a, b in ((5, 105), (9, 109), (0xFFFF, 0), (6, 106)))
    save(build("Dl Mort", glyph_count=400, composites=False, extra={"mort": mort}), os.path.join(out, "mort.ttf"))
    cut = bytes(76) + struct.pack(">HH", 5, 105) + struct.pack(">H", 9)
    save(build("Dl Cut", glyph_count=400, composites=False, extra={"mort": cut}), os.path.join(out, "mort_cut.ttf"))
    lines.append("mort pairs 5:105,9:109 after 6:106")
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
