#!/usr/bin/python3
"""An independent, strict reader of PCL XL streams (protocol class 2.0/2.1, low-byte-first
binding) and of the job-control wrapping a printer job puts around them, written from the
public format description for the renderer's tests and for people who want to see what a job
holds. It shares nothing with the writer.

It refuses what a strict printer refuses: every attribute's data type against the operator's
allowed types, value ranges and enumerations, array sizes, required and excluded attributes,
the operator sequence (session, page, data source and the reading states), the current point,
colour space, palette, font and pattern an operator relies on, and the exact length of every
data block from the declared geometry, padding and compression. A job's PJL lines are checked
one by one: no empty line and no line a strict PJL parser would leave job control at.

    pclxl_decode.py [--in none|session|page] [--state] [--pages] [--images DIR] [--fonts DIR] <file>

Without --in the file is a whole job (it starts with the UEL) or a whole stream (it starts
with its header line). With --in it is a piece of a stream that begins in that state (inside a
page: a session with its data source open and a fresh page). The output is one line per
operator,

    OperatorName Attr=type:value ... [data=<length>:<hex of the first 32 bytes>]

and each PJL line as it stands. --state adds indented lines: the graphics state at every
painting operator and BeginImage, the page transform after each transform operator, and the
decoded rows of every image and raster pattern. --images writes every image's pixels into DIR: image-N.txt (width,
height, components, bits, mapping, the compress modes of its blocks and the palette in hex) and
image-N.raw (its rows without padding; a JPEG image decoded by PIL, 8-bit samples). --fonts
writes every font header whole into DIR as header-N.bin (its pieces joined) and every
character's data as char-N.bin, numbered from 1 in stream order. --pages lists, in place of the
operators, one line per page after the job's PJL lines,

    page N media=<MediaSize or CustomMediaSize> source=<MediaSource> side=<simplex|front|back|->
        [mark=<operator>:<box>><page box>@<a>,<b>,<c>,<d>,<e>,<f> ...]

each painting operator and BeginImage (its box: the cursor and the destination size) of the
page with its box in user units, that box carried onto the page
(rounded to whole units; the box of an operator without one is the current point) and the page
transform it was painted under. Inside a page it also reads the records of a fax cover sheet
that the device lays out itself (big-endian numbers and floats): a block of the header "AR", the
mode record "AM" and font "DA", size "Db", text "Dd" and name "Eg" records, or a name record
alone, listed as CoverHeader, CoverMode, CoverFont, CoverSize, CoverText and CoverName lines.
At the first fault the reader prints the lines read so far, a
message on standard error and exits with status 1."""

import math
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import jobcontrol  # noqa: E402
from jobcontrol import UEL  # noqa: E402


class StreamError(Exception):
    pass


def fail(text):
    raise StreamError(text)


# --- data types ---------------------------------------------------------------------------

ELEMENTS = {0: ("ubyte", "B", "ub"), 1: ("uint16", "H", "us"), 2: ("uint32", "I", "ul"),
            3: ("sint16", "h", "ss"), 4: ("sint32", "i", "sl"), 5: ("real32", "f", "r")}
FORMS = {0xC0: ("x", 1, ""), 0xD0: ("xy", 2, "_xy"), 0xE0: ("box", 4, "_box"), 0xC8: ("[]", 0, "_array")}


class Value:
    def __init__(self, form, elem, values):
        self.form = form          # "x", "xy", "box" or "[]"
        self.elem = elem          # "ub", "us", "ul", "ss", "sl" or "r"
        self.values = values
        self.name = {v[2]: v[0] for v in ELEMENTS.values()}[elem] + {"x": "", "xy": "_xy", "box": "_box",
                                                                     "[]": "_array"}[form]

    def scalar(self):
        return self.values[0]

    def text(self):
        fmt = {"r": "f"}.get(self.elem, "d")
        if self.form == "[]":
            if self.elem == "ub" and self.values and all(32 <= v < 127 and v not in (34, 92) for v in self.values):
                return '"%s"' % bytes(self.values).decode("ascii")
            if self.elem == "ub":
                return "#" + bytes(self.values).hex()
            return "[" + ",".join(number(v, fmt) for v in self.values) + "]"
        return ",".join(number(v, fmt) for v in self.values)


def number(v, fmt):
    return "%g" % v if fmt == "f" else str(v)


# --- attributes ---------------------------------------------------------------------------
# Types: "ub x|r x" etc.; a check is None or a function of the value giving an error text.


def rng(lo, hi):
    def check(v):
        for x in v.values:
            if not (lo <= x <= hi):
                return "value %g outside %g..%g" % (x, lo, hi)
        return None
    return check


def only(*allowed):
    def check(v):
        for x in v.values:
            if x not in allowed:
                return "value %g is not one of %s" % (x, ",".join(str(a) for a in allowed))
        return None
    return check


def nonzero(v):
    return "a zero size" if 0 in v.values else None


def count(lo, hi, inner=None):
    def check(v):
        if not (lo <= len(v.values) <= hi):
            return "IllegalArraySize: %d elements, %d..%d allowed" % (len(v.values), lo, hi)
        return inner(v) if inner else None
    return check


def gray_level(v):
    return rng(0, 1)(v) if v.elem == "r" else None


def rgb(v):
    if len(v.values) != 3:
        return "IllegalArraySize: RGBColor has %d elements" % len(v.values)
    return rng(0, 1)(v) if v.elem == "r" else None


def unit_pair(v):
    for x in v.values:
        if not (0 < x <= 65535):
            return "UnitsPerMeasure %g outside (0, 65535]" % x
    return None


XY3 = "ub/us/ss xy"
ATTRIBUTES = {
    2: ("PaletteDepth", "ub x", only(2)), 3: ("ColorSpace", "ub x", only(1, 2, 6)),
    4: ("NullBrush", "ub x", only(0)), 5: ("NullPen", "ub x", only(0)), 6: ("PaletteData", "ub []", None),
    8: ("PatternSelectID", "ss x", None), 9: ("GrayLevel", "ub x|r x", gray_level), 11: ("RGBColor", "ub []|r []", rgb),
    12: ("PatternOrigin", "ss xy", None), 13: ("NewDestinationSize", "us xy", nonzero),
    14: ("PrimaryArray", "ub []", count(1, 3)), 15: ("PrimaryDepth", "ub x", only(2)),
    18: ("XYChromaticities", "r []", None), 19: ("WhiteReferencePoint", "r []", None),
    20: ("CRGBMinMax", "r []", None), 21: ("GammaGain", "r []", None),
    33: ("DeviceMatrix", "ub x", only(0)), 34: ("DitherMatrixDataType", "ub x", only(0)),
    35: ("DitherOrigin", XY3, None), 36: ("MediaDestination", "ub x", None), 37: ("MediaSize", "ub x|ub []", None),
    38: ("MediaSource", "ub x", None), 39: ("MediaType", "ub []", None), 40: ("Orientation", "ub x", None),
    41: ("PageAngle", "us x|ss x", None), 42: ("PageOrigin", XY3, None), 43: ("PageScale", "ub/us/r xy", rng(0, 32767)),
    44: ("ROP3", "ub x", None), 45: ("TxMode", "ub x", rng(0, 1)), 47: ("CustomMediaSize", "us/r xy", None),
    48: ("CustomMediaSizeUnits", "ub x", rng(0, 2)), 49: ("PageCopies", "us x", None),
    50: ("DitherMatrixSize", "us xy", rng(1, 256)), 51: ("DitherMatrixDepth", "ub x", only(2)),
    52: ("SimplexPageMode", "ub x", only(0)), 53: ("DuplexPageMode", "ub x", rng(0, 1)),
    54: ("DuplexPageSide", "ub x", rng(0, 1)), 65: ("ArcDirection", "ub x", rng(0, 1)),
    66: ("BoundingBox", "ub/us/ss box", None), 67: ("DashOffset", "ub/us/ss x", None),
    68: ("EllipseDimension", "ub/us xy", None), 69: ("EndPoint", XY3, None), 70: ("FillMode", "ub x", rng(0, 1)),
    71: ("LineCapStyle", "ub x", rng(0, 3)), 72: ("LineJoinStyle", "ub x", rng(0, 3)),
    73: ("MiterLength", "ub/us x", None), 74: ("LineDashStyle", "ub/us/ss []", count(1, 20)),
    75: ("PenWidth", "ub/us x", None), 76: ("Point", XY3, None), 77: ("NumberOfPoints", "ub/us x", None),
    78: ("SolidLine", "ub x", only(0)), 79: ("StartPoint", XY3, None), 80: ("PointType", "ub x", rng(0, 3)),
    81: ("ControlPoint1", XY3, None), 82: ("ControlPoint2", XY3, None), 83: ("ClipRegion", "ub x", rng(0, 1)),
    84: ("ClipMode", "ub x", rng(0, 1)), 98: ("ColorDepth", "ub x", rng(0, 2)), 99: ("BlockHeight", "us x", None),
    100: ("ColorMapping", "ub x", rng(0, 1)), 101: ("CompressMode", "ub x", rng(0, 3)),
    102: ("DestinationBox", "us box", None), 103: ("DestinationSize", "us xy", nonzero),
    104: ("PatternPersistence", "ub x", rng(0, 2)), 105: ("PatternDefineID", "ss x", None),
    107: ("SourceHeight", "us x", rng(1, 65535)), 108: ("SourceWidth", "us x", rng(1, 65535)),
    109: ("StartLine", "us x", None), 110: ("PadBytesMultiple", "ub x", rng(1, 4)),
    111: ("BlockByteLength", "ul x", rng(0, 2 ** 31 - 1)), 115: ("NumberOfScanLines", "us x", None),
    129: ("CommentData", "ub []|us []", None), 130: ("DataOrg", "ub x", rng(0, 1)), 134: ("Measure", "ub x", rng(0, 2)),
    136: ("SourceType", "ub x", only(0)), 137: ("UnitsPerMeasure", "us/r xy", unit_pair),
    139: ("StreamName", "ub []|us []", None), 140: ("StreamDataLength", "ul x", rng(0, 2 ** 31 - 1)),
    143: ("ErrorReport", "ub x", rng(0, 6)), 161: ("CharAngle", "us/ss/r x", rng(-360, 360)),
    162: ("CharCode", "ub/us x", None), 163: ("CharDataSize", "us x", None),
    164: ("CharScale", "ub/us/r xy", rng(-32768, 32767)), 165: ("CharShear", "ub/us/ss/r xy", rng(-32768, 32767)),
    166: ("CharSize", "ub/us/r x", None), 167: ("FontHeaderLength", "us x", None), 168: ("FontName", "ub []|us []", None),
    169: ("FontFormat", "ub x", only(0)), 170: ("SymbolSet", "us x", None), 171: ("TextData", "ub []|us []", None),
    172: ("CharSubModeArray", "ub []", count(1, 1, rng(0, 1))), 173: ("WritingMode", "ub x", rng(0, 1)),
    175: ("XSpacingData", "ub/us/ss []", None), 176: ("YSpacingData", "ub/us/ss []", None),
    177: ("CharBoldValue", "r x", rng(0, 1)),
}
BY_NAME = {v[0]: k for k, v in ATTRIBUTES.items()}


def allowed_types(choices):
    out = set()
    for choice in choices.split("|"):
        elems, form = choice.split()
        for e in elems.split("/"):
            out.add((e, form))
    return out


# --- operators ----------------------------------------------------------------------------
# name, where ("none", "S", "SP", "P" or a reading state), required, optional

BRUSH_SOURCE = ["RGBColor", "GrayLevel", "PrimaryArray", "PrimaryDepth", "PatternSelectID", "PatternOrigin",
                "NewDestinationSize"]
IMAGE_HEADER = ["ColorMapping", "ColorDepth", "SourceWidth", "SourceHeight", "DestinationSize"]
READ_BLOCK = (["StartLine", "BlockHeight", "CompressMode"], ["PadBytesMultiple", "BlockByteLength"])
ARC = (["BoundingBox", "StartPoint", "EndPoint"], [])
PATH_POINTS = ([], ["EndPoint", "NumberOfPoints", "PointType"])
BEZIER = ([], ["NumberOfPoints", "PointType", "ControlPoint1", "ControlPoint2", "EndPoint"])
OPERATORS = {
    0x41: ("BeginSession", "none", ["Measure", "UnitsPerMeasure"], ["ErrorReport"]),
    0x42: ("EndSession", "S", [], []),
    0x43: ("BeginPage", "S", [], ["Orientation", "MediaSource", "MediaSize", "CustomMediaSize",
                                  "CustomMediaSizeUnits", "SimplexPageMode", "DuplexPageMode", "DuplexPageSide",
                                  "MediaDestination", "MediaType"]),
    0x44: ("EndPage", "P", [], ["PageCopies"]),
    0x47: ("Comment", "SP", [], ["CommentData"]),
    0x48: ("OpenDataSource", "SP", ["SourceType", "DataOrg"], []),
    0x49: ("CloseDataSource", "SP", [], []),
    0x4F: ("BeginFontHeader", "SP", ["FontName", "FontFormat"], []),
    0x50: ("ReadFontHeader", "fontheader", ["FontHeaderLength"], []),
    0x51: ("EndFontHeader", "fontheader", [], []),
    0x52: ("BeginChar", "SP", ["FontName"], []),
    0x53: ("ReadChar", "char", ["CharCode", "CharDataSize"], []),
    0x54: ("EndChar", "char", [], []),
    0x55: ("RemoveFont", "SP", ["FontName"], []),
    0x56: ("SetCharAttributes", "P", ["WritingMode"], []),
    0x5B: ("BeginStream", "SP", ["StreamName"], []),
    0x5C: ("ReadStream", "stream", ["StreamDataLength"], []),
    0x5D: ("EndStream", "stream", [], []),
    0x5E: ("ExecStream", "SP", ["StreamName"], []),
    0x5F: ("RemoveStream", "P", ["StreamName"], []),
    0x60: ("PopGS", "P", [], []),
    0x61: ("PushGS", "P", [], []),
    0x62: ("SetClipReplace", "P", ["ClipRegion"], []),
    0x63: ("SetBrushSource", "P", [], BRUSH_SOURCE + ["NullBrush"]),
    0x64: ("SetCharAngle", "P", ["CharAngle"], []),
    0x65: ("SetCharScale", "P", ["CharScale"], []),
    0x66: ("SetCharShear", "P", ["CharShear"], []),
    0x67: ("SetClipIntersect", "P", ["ClipRegion"], []),
    0x68: ("SetClipRectangle", "P", ["ClipRegion", "BoundingBox"], []),
    0x69: ("SetClipToPage", "P", [], []),
    0x6A: ("SetColorSpace", "P", [], ["ColorSpace", "XYChromaticities", "WhiteReferencePoint", "CRGBMinMax",
                                      "GammaGain", "PaletteDepth", "PaletteData"]),
    0x6B: ("SetCursor", "P", ["Point"], []),
    0x6C: ("SetCursorRel", "P", ["Point"], []),
    0x6D: ("SetHalftoneMethod", "P", [], ["DitherOrigin", "DeviceMatrix", "DitherMatrixDataType",
                                          "DitherMatrixSize", "DitherMatrixDepth"]),
    0x6E: ("SetFillMode", "P", ["FillMode"], []),
    0x6F: ("SetFont", "P", [], ["FontName", "CharSize", "SymbolSet"]),
    0x70: ("SetLineDash", "P", [], ["LineDashStyle", "DashOffset", "SolidLine"]),
    0x71: ("SetLineCap", "P", ["LineCapStyle"], []),
    0x72: ("SetLineJoin", "P", ["LineJoinStyle"], []),
    0x73: ("SetMiterLimit", "P", ["MiterLength"], []),
    0x74: ("SetPageDefaultCTM", "P", [], []),
    0x75: ("SetPageOrigin", "P", ["PageOrigin"], []),
    0x76: ("SetPageRotation", "P", ["PageAngle"], []),
    0x77: ("SetPageScale", "P", [], ["PageScale", "Measure", "UnitsPerMeasure"]),
    0x78: ("SetPaintTxMode", "P", ["TxMode"], []),
    0x79: ("SetPenSource", "P", [], BRUSH_SOURCE + ["NullPen"]),
    0x7A: ("SetPenWidth", "P", ["PenWidth"], []),
    0x7B: ("SetROP", "P", ["ROP3"], []),
    0x7C: ("SetSourceTxMode", "P", ["TxMode"], []),
    0x7D: ("SetCharBoldValue", "P", ["CharBoldValue"], []),
    0x7F: ("SetClipMode", "P", ["ClipMode"], []),
    0x80: ("SetPathToClip", "P", [], []),
    0x81: ("SetCharSubMode", "P", ["CharSubModeArray"], []),
    0x84: ("CloseSubPath", "P", [], []),
    0x85: ("NewPath", "P", [], []),
    0x86: ("PaintPath", "P", [], []),
    0x91: ("ArcPath", "P", ARC[0], ["ArcDirection"]),
    0x93: ("BezierPath", "P") + BEZIER,
    0x95: ("BezierRelPath", "P") + BEZIER,
    0x96: ("Chord", "P") + ARC, 0x97: ("ChordPath", "P") + ARC,
    0x98: ("Ellipse", "P", ["BoundingBox"], []), 0x99: ("EllipsePath", "P", ["BoundingBox"], []),
    0x9B: ("LinePath", "P") + PATH_POINTS, 0x9D: ("LineRelPath", "P") + PATH_POINTS,
    0x9E: ("Pie", "P") + ARC, 0x9F: ("PiePath", "P") + ARC,
    0xA0: ("Rectangle", "P", ["BoundingBox"], []), 0xA1: ("RectanglePath", "P", ["BoundingBox"], []),
    0xA2: ("RoundRectangle", "P", ["BoundingBox", "EllipseDimension"], []),
    0xA3: ("RoundRectanglePath", "P", ["BoundingBox", "EllipseDimension"], []),
    0xA8: ("Text", "P", ["TextData"], ["XSpacingData", "YSpacingData"]),
    0xA9: ("TextPath", "P", ["TextData"], ["XSpacingData", "YSpacingData"]),
    0xB0: ("BeginImage", "P", IMAGE_HEADER, []),
    0xB1: ("ReadImage", "image") + READ_BLOCK,
    0xB2: ("EndImage", "image", [], []),
    0xB3: ("BeginRastPattern", "P", IMAGE_HEADER + ["PatternDefineID", "PatternPersistence"], []),
    0xB4: ("ReadRastPattern", "pattern") + READ_BLOCK,
    0xB5: ("EndRastPattern", "pattern", [], []),
    0xB6: ("BeginScan", "P", [], []),
    0xB8: ("EndScan", "scan", [], []),
    0xB9: ("ScanLineRel", "scan", [], ["NumberOfScanLines"]),
}
PAINTING = {"Rectangle", "Ellipse", "Chord", "Pie", "RoundRectangle", "PaintPath", "Text"}
WHITE_SPACE = (0x00, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20)


# --- the graphics state -------------------------------------------------------------------

def identity():
    return [1.0, 0.0, 0.0, 1.0, 0.0, 0.0]


def multiply(m, n):
    """m applied first, then n (row vectors: (x, y, 1) m n)."""
    a, b, c, d, e, f = m
    p, q, r, s, t, u = n
    return [a * p + b * r, a * q + b * s, c * p + d * r, c * q + d * s, e * p + f * r + t, e * q + f * s + u]


class Graphics:
    def __init__(self):
        self.ctm = identity()
        self.colour_space = None
        self.palette = None       # (depth, bytes) or None
        self.brush = "gray:0"
        self.pen = "gray:0"
        self.rop = 252
        self.point = None         # the current point, user units
        self.font = None
        self.clip_mode = 0
        self.patterns = {}        # temporary patterns of this level

    def copy(self):
        g = Graphics()
        g.__dict__.update(self.__dict__)
        g.ctm = list(self.ctm)
        g.patterns = {}
        return g

    def text(self):
        return "colorspace=%s brush=%s pen=%s rop=%d" % (
            {None: "unset", 1: "gray", 2: "rgb", 6: "srgb"}[self.colour_space], self.brush, self.pen, self.rop)


def ctm_text(m):
    def fmt(v):
        v = round(v, 4) + 0.0
        return ("%d" % v) if v == int(v) else ("%g" % v)
    return "ctm " + " ".join(fmt(v) for v in m)


# --- embedded data ------------------------------------------------------------------------

def unpack_rle(data, size):
    out = bytearray()
    i = 0
    while i < len(data):
        n = data[i]
        i += 1
        if n < 128:
            if i + n + 1 > len(data):
                fail("run-length literal cut short")
            out += data[i:i + n + 1]
            i += n + 1
        elif n > 128:
            if i >= len(data):
                fail("run-length repeat cut short")
            out += bytes([data[i]]) * (257 - n)
            i += 1
        if len(out) > size:
            fail("IllegalDataLength: run-length data decodes past its %d bytes" % size)
    if len(out) != size:
        fail("IllegalDataLength: run-length data decodes to %d bytes, %d declared" % (len(out), size))
    return bytes(out)


def unpack_delta(data, rows, raw, seed):
    out = []
    i = 0
    for _ in range(rows):
        if i + 2 > len(data):
            fail("MissingData: delta-row block ends before its rows")
        length = data[i] | data[i + 1] << 8
        i += 2
        end = i + length
        if end > len(data):
            fail("IllegalDataLength: delta row of %d bytes runs past the block" % length)
        row = bytearray(seed)
        at = 0
        while i < end:
            command = data[i]
            i += 1
            m = (command >> 5) + 1
            offset = command & 31
            if offset == 31:
                while True:
                    if i >= end:
                        fail("IllegalDataLength: delta-row offset runs past its row's commands")
                    offset += data[i]
                    i += 1
                    if data[i - 1] != 255:
                        break
            at += offset
            if i + m > end:
                fail("IllegalDataLength: delta-row command runs past its row's commands")
            if at + m > raw:
                fail("IllegalDataValue: delta-row command writes past the row's %d bytes" % raw)
            row[at:at + m] = data[i:i + m]
            i += m
            at += m
        out.append(bytes(row))
        seed = bytes(row)
    if i != len(data):
        fail("ExtraData: %d bytes after the delta rows" % (len(data) - i))
    return out


def jpeg_frame(data):
    """(width, height, components) of one complete baseline JPEG stream that is the whole block,
    checked as a device decodes it: every segment whole, one frame of 8-bit samples, the
    quantisation and Huffman tables each component and scan names defined before the scan."""
    if data[:2] != b"\xff\xd8":
        fail("IllegalDataValue: a JPEG block does not start with SOI")
    i = 2
    frame = None
    quant, huffman = set(), set()
    while True:
        if i + 4 > len(data) or data[i] != 0xFF:
            fail("IllegalDataValue: JPEG marker expected at %d" % i)
        marker = data[i + 1]
        if marker == 0xFF:
            i += 1
            continue
        length = data[i + 2] << 8 | data[i + 3]
        body = data[i + 4:i + 2 + length]
        if length < 2 or i + 2 + length > len(data):
            fail("IllegalDataValue: JPEG segment 0x%02X of %d bytes runs past the block" % (marker, length))
        if marker == 0xDB:
            at = 0
            while at < len(body):
                precision, table = body[at] >> 4, body[at] & 15
                size = 65 if precision == 0 else 129
                if precision > 1 or table > 3 or at + size > len(body):
                    fail("IllegalDataValue: a malformed JPEG quantisation table")
                quant.add(table)
                at += size
        elif marker == 0xC4:
            at = 0
            while at < len(body):
                kind, table = body[at] >> 4, body[at] & 15
                if kind > 1 or table > 3 or at + 17 > len(body):
                    fail("IllegalDataValue: a malformed JPEG Huffman table")
                codes = sum(body[at + 1:at + 17])
                if codes == 0 or at + 17 + codes > len(body):
                    fail("IllegalDataValue: a malformed JPEG Huffman table")
                huffman.add((kind, table))
                at += 17 + codes
        elif marker in (0xC0, 0xC1):
            if frame is not None:
                fail("IllegalDataValue: a second JPEG frame in one image")
            if len(body) < 6:
                fail("IllegalDataValue: a JPEG frame header cut short")
            bits, h, w, n = struct.unpack(">BHHB", body[:6])
            if bits != 8 or h == 0 or w == 0 or n not in (1, 3) or len(body) != 6 + 3 * n:
                fail("IllegalDataValue: a JPEG frame of %d-bit samples, %dx%d, %d components" % (bits, w, h, n))
            comps = {}
            for c in range(n):
                cid, sampling, table = body[6 + 3 * c:9 + 3 * c]
                if not (1 <= sampling >> 4 <= 4 and 1 <= sampling & 15 <= 4) or table > 3:
                    fail("IllegalDataValue: a JPEG frame component of sampling 0x%02X, table %d" % (sampling, table))
                comps[cid] = table
            frame = (w, h, n, comps)
        elif 0xC2 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            fail("IllegalDataValue: a JPEG frame of kind 0x%02X (only baseline and extended Huffman)" % marker)
        elif marker == 0xDA:
            if frame is None:
                fail("IllegalDataValue: JPEG stream without a frame header")
            n = body[0] if body else 0
            if n < 1 or len(body) != 4 + 2 * n:
                fail("IllegalDataValue: a malformed JPEG scan header")
            for c in range(n):
                cid, tables = body[1 + 2 * c:3 + 2 * c]
                if cid not in frame[3]:
                    fail("IllegalDataValue: a JPEG scan names component %d the frame lacks" % cid)
                if frame[3][cid] not in quant:
                    fail("IllegalDataValue: JPEG quantisation table %d used and not defined" % frame[3][cid])
                for need in ((0, tables >> 4), (1, tables & 15)):
                    if need not in huffman:
                        fail("IllegalDataValue: JPEG Huffman table %s %d used and not defined" % (
                            "DC" if need[0] == 0 else "AC", need[1]))
            if n != frame[2]:
                fail("IllegalDataValue: a JPEG scan of %d of the frame's %d components" % (n, frame[2]))
            i += 2 + length
            break
        i += 2 + length
    # the entropy-coded data runs to the EOI marker, which must end the block
    while i < len(data) - 1:
        if data[i] == 0xFF and data[i + 1] not in (0x00, 0xFF) and not (0xD0 <= data[i + 1] <= 0xD7):
            if data[i + 1] == 0xD9:
                if i + 2 != len(data):
                    fail("IllegalDataValue: %d bytes after the JPEG stream's EOI (one JPEG stream per image)"
                         % (len(data) - i - 2))
                return frame[:3]
            fail("IllegalDataValue: a second JPEG scan or marker 0x%02X in one image" % data[i + 1])
        i += 1
    fail("IllegalDataValue: JPEG stream without EOI")


FONTS = {"dir": None, "header": 0, "char": 0}


def keep_font_data(kind, data):
    if FONTS["dir"] is None:
        return
    FONTS[kind] += 1
    with open("%s/%s-%d.bin" % (FONTS["dir"], kind, FONTS[kind]), "wb") as f:
        f.write(data)


def check_font_header(data, name):
    if len(data) < 20:
        fail("IllegalFontData: font header of %d bytes, at least 20" % len(data))
    fmt, orient, _, technology, variety = data[0], data[1], data[2:4], data[4], data[5]
    if fmt != 0 or variety != 0 or technology not in (1, 254) or (technology == 1 and orient != 0) or orient > 3:
        fail("IllegalFontHeaderFields in font %s" % name)
    i = 8
    seen = set()
    while True:
        if i + 6 > len(data):
            fail("MissingRequiredSegment: font header without its null segment")
        sid = data[i:i + 2]
        size = struct.unpack(">I", data[i + 2:i + 6])[0]
        i += 6
        if sid == b"\xff\xff":
            if size != 0:
                fail("IllegalNullSegmentSize")
            if i != len(data):
                fail("IllegalFontData: %d bytes after the null segment" % (len(data) - i))
            break
        if i + size > len(data):
            fail("IllegalFontData: segment %r runs past the header" % sid)
        body = data[i:i + size]
        allowed = {b"GT", b"GC", b"VT", b"CC", b"VI", b"VE", b"VR", b"CE"} if technology == 1 else {b"BR", b"VI", b"CC"}
        if sid not in allowed:
            fail("IllegalFontSegment %r" % sid)
        if sid == b"BR" and (size != 4 or 0 in struct.unpack(">HH", body)):
            fail("IllegalBitmapResolutionSegment")
        if sid == b"GT" and (size < 92 or struct.unpack(">H", body[4:6])[0] < 3):
            fail("IllegalGlobalTrueTypeSegment")
        if sid == b"CC" and size != 8:
            fail("IllegalFontData: CC segment of %d bytes" % size)
        seen.add(sid)
        i += size
    if (b"GT" if technology == 1 else b"BR") not in seen:
        fail("MissingRequiredSegment in font %s" % name)
    return technology


def check_char(data, technology):
    if len(data) < 2:
        fail("IllegalCharacterData: %d bytes" % len(data))
    fmt, cls = data[0], data[1]
    if technology == 254:
        if fmt != 0:
            fail("UnsupportedCharacterFormat %d" % fmt)
        if cls != 0:
            fail("UnsupportedCharacterClass %d" % cls)
        if len(data) < 10:
            fail("IllegalCharacterData: bitmap character of %d bytes" % len(data))
        left, top, w, h = struct.unpack(">hhHH", data[2:10])
        if not (-16384 <= left <= 16384 and -16384 <= top <= 16384 and 1 <= w <= 16384 and 1 <= h <= 16384):
            fail("IllegalCharacterData: bitmap character fields")
        if len(data) != 10 + (w + 7) // 8 * h:
            fail("IllegalCharacterData: CharDataSize %d, a %dx%d bitmap needs %d" % (len(data), w, h,
                                                                                  10 + (w + 7) // 8 * h))
    else:
        if fmt != 1:
            fail("UnsupportedCharacterFormat %d" % fmt)
        if cls not in (0, 1, 2):
            fail("UnsupportedCharacterClass %d" % cls)
        if len(data) < 6 or struct.unpack(">H", data[2:4])[0] != len(data) - 2:
            fail("IllegalCharacterData: TrueType size field")


def stream_header(body):
    if len(body) < 16 or body[:1] not in (b"(", b")") or body[1:11] != b" HP-PCL XL":
        fail("UnsupportedClassName: a stream body without its header line")
    if body[11:14] not in (b";1;", b";2;", b";3;"):
        fail("UnsupportedProtocol in a stream body")
    if body[:1] == b"(":
        # The body would be read in its own binding; this reader takes low byte first only.
        fail("UnsupportedBinding: a stream body in the high-byte-first binding")
    cut = body.find(b"\n", 14)
    if cut < 0:
        fail("IllegalStreamHeader: no line end")
    return cut + 1


# --- the reader ---------------------------------------------------------------------------

class Reader:
    def __init__(self, state, show, pages=False):
        self.show = show
        self.pages = pages            # list pages, not operators
        self.page_count = 0
        self.page_line = None
        self.lines = []
        self.session = state in ("session", "page")
        self.page = state == "page"
        self.data_source = state == "page"
        self.data_org = 1
        self.units = (600, 600)       # a piece's session is taken at 600 units an inch
        self.reading = None           # one of the reading states
        self.gs = Graphics()
        self.gs_stack = []
        self.fonts = {}               # name -> technology (None while its header is read)
        self.header = b""
        self.font_name = None
        self.char_font = None
        self.streams = {}
        self.stream_name = None
        self.stream_body = b""
        self.executing = 0
        self.image = None
        self.page_patterns = {}
        self.session_patterns = {}

    def out(self, line):
        if self.executing == 0 and not self.pages:
            self.lines.append(line)

    def note(self, line):
        if self.show and self.executing == 0 and not self.pages:
            self.lines.append("  " + line)

    # -- the page listing --
    def page_begins(self, attrs):
        self.page_count += 1
        media = attrs["MediaSize"].text() if "MediaSize" in attrs else "custom:" + attrs["CustomMediaSize"].text()
        source = attrs["MediaSource"].text() if "MediaSource" in attrs else "-"
        if "DuplexPageSide" in attrs:
            side = {0: "front", 1: "back"}.get(attrs["DuplexPageSide"].scalar(), "?")
        elif "SimplexPageMode" in attrs:
            side = "simplex"
        else:
            side = "-"
        self.page_line = "page %d media=%s source=%s side=%s" % (self.page_count, media, source, side)

    def page_mark(self, name, attrs):
        if self.page_line is None:
            return
        m = self.gs.ctm
        if "BoundingBox" in attrs:
            x1, y1, x2, y2 = attrs["BoundingBox"].values
        elif name == "BeginImage":
            (x1, y1), (w, h) = self.gs.point, attrs["DestinationSize"].values
            x2, y2 = x1 + w, y1 + h
        elif self.gs.point is not None:
            x1, y1 = x2, y2 = self.gs.point
        else:
            x1 = y1 = x2 = y2 = 0
        xs, ys = [], []
        for x, y in ((x1, y1), (x2, y1), (x1, y2), (x2, y2)):
            xs.append(x * m[0] + y * m[2] + m[4])
            ys.append(x * m[1] + y * m[3] + m[5])
        user = ",".join("%d" % v for v in (x1, y1, x2, y2))
        box = ",".join("%d" % round(v) for v in (min(xs), min(ys), max(xs), max(ys)))
        self.page_line += " mark=%s:%s>%s@%s" % (name, user, box, ",".join("%.9g" % (v + 0.0) for v in m))

    def page_ends(self):
        if self.page_line is not None and self.pages:
            self.lines.append(self.page_line)
        self.page_line = None

    # -- token level --
    def run(self, data, at=0):
        value = None
        attrs = {}
        order = []
        n = len(data)

        def take(k, what):
            nonlocal at
            if at + k > n:
                fail("%s cut short at offset %d" % (what, at))
            chunk = data[at:at + k]
            at += k
            return chunk

        while at < n:
            start = at
            tag = data[at]
            if tag in WHITE_SPACE:
                at += 1
                continue
            if data.startswith(UEL, at):
                if value is not None or attrs:
                    fail("UEL at %d inside an operator's attributes" % start)
                return at
            if data[at:at + 2] in COVER_STARTS and self.page and not self.reading and value is None and not attrs:
                at = self.cover_records(data, at)
                continue
            at += 1
            base = tag & 0xF8
            if base in FORMS and tag & 7 in ELEMENTS and tag not in (0xE6, 0xE7):
                if value is not None:
                    fail("IllegalOperatorSequence: value at %d follows a value that no attribute took" % start)
                form, k, _ = FORMS[base]
                _, fmt, elem = ELEMENTS[tag & 7]
                if form == "[]":
                    lt = take(1, "array length")[0]
                    if lt == 0xC0:
                        k = take(1, "array length")[0]
                    elif lt == 0xC1:
                        k = struct.unpack("<H", take(2, "array length"))[0]
                    else:
                        fail("IllegalTag: array length of type 0x%02X at %d" % (lt, start))
                values = struct.unpack("<" + fmt * k, take(struct.calcsize("<" + fmt) * k, "value"))
                if fmt == "f" and any(math.isnan(v) or math.isinf(v) for v in values):
                    fail("IllegalAttributeValue: a real32 that is no number at %d" % start)
                value = Value(form, elem, values)
            elif tag in (0xF8, 0xF9):
                aid = take(1, "attribute id")[0] if tag == 0xF8 else struct.unpack("<H", take(2, "attribute id"))[0]
                if value is None:
                    fail("IllegalOperatorSequence: attribute id %d at %d without a value" % (aid, start))
                if aid not in ATTRIBUTES:
                    fail("IllegalAttribute: undefined attribute id %d at %d" % (aid, start))
                name = ATTRIBUTES[aid][0]
                if name not in attrs:
                    order.append(name)
                attrs[name] = value
                value = None
            elif tag in (0xFA, 0xFB):
                fail("IllegalTag: embedded data at %d that no operator asked for" % start)
            elif tag in OPERATORS:
                if value is not None:
                    fail("IllegalOperatorSequence: %s at %d after a value without attribute" % (
                        OPERATORS[tag][0], start))
                need = self.operator(tag, attrs, start)
                line = " ".join([OPERATORS[tag][0]] + ["%s=%s:%s" % (a, attrs[a].name, attrs[a].text())
                                                       for a in order])
                blob = None
                if need is not None:
                    while at < n and data[at] in WHITE_SPACE:
                        at += 1
                    if at >= n or data[at] not in (0xFA, 0xFB):
                        fail("MissingData: %s at %d wants %d bytes of data" % (OPERATORS[tag][0], start, need))
                    k = struct.unpack("<I", take(5, "data length")[1:])[0] if data[at] == 0xFA else take(
                        2, "data length")[1]
                    if need >= 0 and k != need:
                        fail("IllegalDataLength: %s at %d carries %d bytes, its attributes ask for %d" % (
                            OPERATORS[tag][0], start, k, need))
                    blob = take(k, "embedded data")
                    if OPERATORS[tag][0] == "ScanLineRel" and scan_length(self, blob) != k:
                        fail("IllegalDataLength: ScanLineRel block of %d bytes, its lines need %d" % (
                            k, scan_length(self, blob)))
                    line += " data=%d:%s" % (k, blob[:32].hex())
                    if "BlockByteLength" in attrs and attrs["BlockByteLength"].scalar() != k:
                        fail("IllegalDataLength: BlockByteLength %d for a block of %d bytes" % (
                            attrs["BlockByteLength"].scalar(), k))
                self.out(line)
                self.after(tag, attrs, blob)
                attrs = {}
                order = []
            else:
                fail("IllegalTag: byte 0x%02X at %d is no tag, attribute or operator" % (tag, start))
        if value is not None or attrs:
            fail("attributes at the end without their operator")
        return at

    # -- the fax cover sheet's records, which the device reads inside a page --
    def cover_records(self, data, at):
        """Reads one run of cover records from `at`: a cover data block (the header, the mode
        record, then font, size, text and name records) or the document-name record alone.
        Returns the offset after the last record."""
        n = len(data)

        def take(k, what):
            nonlocal at
            if at + k > n:
                fail("cover %s cut short at offset %d" % (what, at))
            chunk = data[at:at + k]
            at += k
            return chunk

        def floats(k, what):
            values = struct.unpack(">" + "f" * k, take(4 * k, what))
            if any(math.isnan(v) or math.isinf(v) for v in values):
                fail("cover %s at %d holds a float that is no number" % (what, at))
            return values

        def fmt(values):
            return ",".join("%.9g" % (v + 0.0) for v in values)

        block = data[at:at + 2] == b"AR"
        if block:
            here = at
            if take(12, "header") != COVER_HEADER:
                fail("cover data header at %d is not AR AK 2 AL 1 13" % here)
            self.out("CoverHeader")
            here = at
            if take(2, "mode record") != b"AM":
                fail("cover data header at %d without its mode record" % here)
            mode, kind = take(2, "mode record")
            if kind == 4:
                extra = take(3, "mode record")
            elif kind == 3:
                extra = take(1, "mode record")
            else:
                fail("cover mode record at %d of type %d" % (here, kind))
            self.out("CoverMode value=%d type=%d data=%s" % (mode, kind, extra.hex()))
        font = size = None
        while data[at:at + 2] in COVER_RECORDS and (block or data[at:at + 2] == b"Eg"):
            here = at
            tag = take(2, "record tag")
            if tag == b"DA":
                font = struct.unpack(">H", take(2, "font record"))[0]
                self.out("CoverFont code=%d" % font)
            elif tag == b"Db":
                size = floats(6, "size record")
                if size[0] == 0 or size[3] == 0:
                    fail("cover size record at %d with a matrix that draws nothing" % here)
                self.out("CoverSize matrix=%s" % fmt(size))
            elif tag == b"Dd":
                if font is None or size is None:
                    fail("cover text record at %d before its font and size records" % here)
                x, y = floats(2, "text record")
                if take(1, "text record")[0] != 2:
                    fail("cover text record at %d of another kind than 2" % here)
                count = struct.unpack(">H", take(2, "text record"))[0]
                advances = floats(count, "text record") if count else ()
                length = struct.unpack(">H", take(2, "text record"))[0]
                text = take(length, "text record")
                # One advance a character: a byte below 0x80 is always a character of its own.
                if count < 1 or count > length or (all(b < 0x80 for b in text) and count != length):
                    fail("cover text record at %d: %d advances for %d bytes of text" % (here, count, length))
                if any(a < 0 for a in advances):
                    fail("cover text record at %d with a negative advance" % here)
                self.out("CoverText x=%.9g y=%.9g font=%d advances=%s text=%s" % (
                    x, y, font, fmt(advances), cover_text(text)))
            else:  # Eg
                length = struct.unpack(">H", take(2, "name record"))[0]
                text = take(length, "name record")
                matrix = floats(6, "name record")
                end = take(1, "name record")[0]
                self.out("CoverName text=%s matrix=%s end=%d" % (cover_text(text), fmt(matrix), end))
                if not block:
                    break
        return at

    # -- operator checks; the result is the data length the operator wants, or None --
    def operator(self, tag, attrs, start):
        name, where, required, optional = OPERATORS[tag]
        here = "%s at %d" % (name, start)
        # sequence
        reading = where in ("fontheader", "char", "stream", "image", "pattern", "scan")
        if reading:
            if self.reading != where:
                fail("IllegalOperatorSequence: %s outside its %s" % (here, where))
        elif self.reading:
            fail("IllegalOperatorSequence: %s inside a %s" % (here, self.reading))
        elif where == "none" and self.session:
            fail("IllegalOperatorSequence: %s inside a session" % here)
        elif where != "none" and not self.session:
            fail("IllegalOperatorSequence: %s outside a session" % here)
        elif where == "S" and self.page:
            fail("IllegalOperatorSequence: %s inside a page" % here)
        elif where == "P" and not self.page:
            fail("IllegalOperatorSequence: %s outside a page" % here)
        # attributes
        for a in attrs:
            if a not in required and a not in optional:
                fail("IllegalAttribute: %s does not take %s" % (here, a))
        for a in required:
            if a not in attrs:
                fail("MissingAttribute: %s needs %s" % (here, a))
        if len(attrs) > 19:
            fail("InternalOverflow: %s with %d attributes" % (here, len(attrs)))
        for a, v in attrs.items():
            aid = BY_NAME[a]
            _, types, check = ATTRIBUTES[aid]
            if (v.elem, v.form) not in allowed_types(types):
                fail("IllegalAttributeDataType: %s %s as %s" % (here, a, v.name))
            why = check(v) if check else None
            if why:
                fail(("%s: " % why.split(":")[0] if why.startswith("IllegalArraySize") else
                      "IllegalAttributeValue: ") + "%s %s %s" % (here, a, why))
        return getattr(self, "op_" + name, lambda attrs, here: None)(attrs, here)

    def need_point(self, here):
        if self.gs.point is None:
            fail("CurrentCursorUndefined: %s without a current point" % here)

    def need_source(self, here):
        if not self.data_source:
            fail("DataSourceNotOpen: %s" % here)

    def scalar(self, attrs, a, default=None):
        return attrs[a].scalar() if a in attrs else default

    # -- session and page --
    def op_BeginSession(self, attrs, here):
        self.session = True
        self.units = attrs["UnitsPerMeasure"].values

    def op_EndSession(self, attrs, here):
        self.session = False
        self.data_source = False
        self.fonts = {}
        self.streams = {}
        self.session_patterns = {}

    def op_BeginPage(self, attrs, here):
        if "Orientation" not in attrs or not ("MediaSize" in attrs or "CustomMediaSize" in attrs):
            fail("MissingAttribute: %s without Orientation and a media size" % here)
        if "MediaSize" in attrs and ("CustomMediaSize" in attrs or "CustomMediaSizeUnits" in attrs):
            fail("IllegalAttributeCombination: %s with MediaSize and a custom size" % here)
        if ("CustomMediaSize" in attrs) != ("CustomMediaSizeUnits" in attrs):
            fail("MissingAttribute: %s with half of the custom size" % here)
        if "SimplexPageMode" in attrs and "DuplexPageMode" in attrs:
            fail("IllegalAttributeCombination: %s simplex and duplex" % here)
        if "DuplexPageSide" in attrs and "DuplexPageMode" not in attrs:
            fail("IllegalAttributeCombination: %s DuplexPageSide without DuplexPageMode" % here)
        self.page = True
        self.gs = Graphics()
        self.gs_stack = []
        self.page_patterns = {}
        self.page_begins(attrs)

    def op_EndPage(self, attrs, here):
        self.page_ends()
        self.page = False
        self.gs_stack = []
        self.page_patterns = {}

    def op_OpenDataSource(self, attrs, here):
        if self.data_source:
            fail("DataSourceNotClosed: %s" % here)
        self.data_source = True
        self.data_org = attrs["DataOrg"].scalar()

    def op_CloseDataSource(self, attrs, here):
        if not self.data_source:
            fail("DataSourceNotOpen: %s" % here)
        self.data_source = False

    # -- fonts --
    def op_BeginFontHeader(self, attrs, here):
        key = tuple(attrs["FontName"].values)
        if key in self.fonts:
            fail("FontNameAlreadyExists: %s" % here)
        self.reading = "fontheader"
        self.font_name = key
        self.header = b""

    def op_ReadFontHeader(self, attrs, here):
        self.need_source(here)
        return attrs["FontHeaderLength"].scalar()

    def op_EndFontHeader(self, attrs, here):
        self.fonts[self.font_name] = check_font_header(self.header, bytes(self.font_name))
        keep_font_data("header", self.header)
        self.reading = None

    def op_BeginChar(self, attrs, here):
        key = tuple(attrs["FontName"].values)
        if key not in self.fonts:
            fail("FontUndefined: %s" % here)
        self.char_font = self.fonts[key]
        self.reading = "char"

    def op_ReadChar(self, attrs, here):
        self.need_source(here)
        return attrs["CharDataSize"].scalar()

    def op_EndChar(self, attrs, here):
        self.reading = None

    def op_RemoveFont(self, attrs, here):
        self.fonts.pop(tuple(attrs["FontName"].values), None)

    def op_SetFont(self, attrs, here):
        if not all(a in attrs for a in ("FontName", "CharSize", "SymbolSet")):
            fail("MissingAttribute: %s needs FontName, CharSize and SymbolSet" % here)
        self.gs.font = tuple(attrs["FontName"].values)

    def op_Text(self, attrs, here):
        if self.gs.font is None:
            fail("NoCurrentFont: %s" % here)
        self.need_point(here)
        n = len(attrs["TextData"].values)
        for a in ("XSpacingData", "YSpacingData"):
            if a in attrs and len(attrs[a].values) != n:
                fail("IllegalArraySize: %s %s of %d for %d characters" % (here, a, len(attrs[a].values), n))
        if n > 1 and "XSpacingData" not in attrs:
            fail("MissingAttribute: %s of %d characters without XSpacingData: they would not advance" % (here, n))

    op_TextPath = op_Text

    # -- streams --
    def op_BeginStream(self, attrs, here):
        if self.executing:
            fail("IllegalOperatorSequence: %s while a stream executes" % here)
        self.reading = "stream"
        self.stream_name = tuple(attrs["StreamName"].values)
        self.stream_body = b""

    def op_ReadStream(self, attrs, here):
        self.need_source(here)
        return attrs["StreamDataLength"].scalar()

    def op_EndStream(self, attrs, here):
        self.streams[self.stream_name] = self.stream_body
        self.reading = None

    def op_ExecStream(self, attrs, here):
        key = tuple(attrs["StreamName"].values)
        if key not in self.streams:
            fail("StreamUndefined: %s" % here)
        if self.executing >= 32:
            fail("StreamNestingFull: %s" % here)
        body = self.streams[key]
        self.executing += 1
        try:
            end = self.run(body, stream_header(body))
            if end != len(body):
                fail("a UEL inside a stream body")
            if self.reading:
                fail("IllegalOperatorSequence: a stream body ends inside a %s" % self.reading)
        except StreamError as e:
            raise StreamError("in stream %s: %s" % (bytes(key).decode("latin-1"), e))
        finally:
            self.executing -= 1

    def op_RemoveStream(self, attrs, here):
        if self.streams.pop(tuple(attrs["StreamName"].values), None) is None:
            fail("StreamUndefined: %s" % here)

    # -- graphics state --
    def op_PushGS(self, attrs, here):
        self.gs_stack.append(self.gs)
        self.gs = self.gs.copy()

    def op_PopGS(self, attrs, here):
        if not self.gs_stack:
            fail("IllegalOperatorSequence: %s with no graphics state pushed" % here)
        point = self.gs.point
        self.gs = self.gs_stack.pop()
        self.gs.point = point

    def op_SetColorSpace(self, attrs, here):
        if "ColorSpace" not in attrs:
            fail("IllegalAttributeValue: %s without ColorSpace" % here)
        if ("PaletteDepth" in attrs) != ("PaletteData" in attrs):
            fail("MissingAttribute: %s PaletteDepth and PaletteData go together" % here)
        space = attrs["ColorSpace"].scalar()
        palette = None
        if "PaletteData" in attrs:
            n = 3 if space in (2, 6) else 1
            length = len(attrs["PaletteData"].values)
            if length not in (2 * n, 16 * n, 256 * n):
                fail("IllegalAttributeValue: %s a palette of %d bytes" % (here, length))
            palette = bytes(attrs["PaletteData"].values)
        self.gs.colour_space = space
        self.gs.palette = palette

    def source(self, attrs, here, null):
        sources = [a for a in ("RGBColor", "GrayLevel", "PrimaryArray", null, "PatternSelectID") if a in attrs]
        if not sources:
            fail("MissingAttribute: %s without a source" % here)
        if len(sources) > 1:
            fail("IllegalAttributeCombination: %s with %s" % (here, " and ".join(sources)))
        if ("PatternOrigin" in attrs or "NewDestinationSize" in attrs) and "PatternSelectID" not in attrs:
            fail("IllegalAttributeCombination: %s pattern attributes without PatternSelectID" % here)
        if ("PrimaryArray" in attrs) != ("PrimaryDepth" in attrs):
            fail("MissingAttribute: %s PrimaryArray and PrimaryDepth go together" % here)
        space = self.gs.colour_space
        kind = sources[0]
        if kind == null:
            return "null"
        if space is None:
            fail("ColorSpaceMismatch: %s with no colour space set on the page" % here)
        if kind == "GrayLevel":
            if space != 1:
                fail("ColorSpaceMismatch: %s GrayLevel under an RGB colour space" % here)
            v = attrs[kind].scalar()
            return "gray:%d" % (round(v * 255) if attrs[kind].elem == "r" else v)
        if kind == "RGBColor":
            if space == 1:
                fail("ColorSpaceMismatch: %s RGBColor under eGray" % here)
            return "rgb:" + attrs[kind].text()
        if kind == "PrimaryArray":
            if len(attrs[kind].values) != (1 if space == 1 else 3):
                fail("IllegalArraySize: %s PrimaryArray for the colour space" % here)
            return "primary:" + attrs[kind].text()
        pid = attrs["PatternSelectID"].scalar()
        if not (pid in self.gs.patterns or pid in self.page_patterns or pid in self.session_patterns or
                any(pid in g.patterns for g in self.gs_stack)):
            fail("RasterPatternUndefined: %s pattern %d" % (here, pid))
        return "pattern:%d" % pid

    def op_SetBrushSource(self, attrs, here):
        self.gs.brush = self.source(attrs, here, "NullBrush")

    def op_SetPenSource(self, attrs, here):
        self.gs.pen = self.source(attrs, here, "NullPen")

    def op_SetROP(self, attrs, here):
        self.gs.rop = attrs["ROP3"].scalar()

    def op_SetClipMode(self, attrs, here):
        self.gs.clip_mode = attrs["ClipMode"].scalar()

    def clip(self, attrs, here):
        if attrs["ClipRegion"].scalar() == 1 and self.gs.clip_mode != 1:
            fail("ClipModeMismatch: %s eExterior without ClipMode eEvenOdd" % here)
        self.gs.point = None

    op_SetClipReplace = op_SetClipIntersect = op_SetClipRectangle = clip

    def op_SetClipToPage(self, attrs, here):
        self.gs.point = None

    def op_SetLineDash(self, attrs, here):
        if not attrs:
            fail("MissingAttribute: %s" % here)
        if "SolidLine" in attrs and len(attrs) > 1:
            fail("IllegalAttributeCombination: %s SolidLine with a dash" % here)
        if "DashOffset" in attrs and "LineDashStyle" not in attrs:
            fail("IllegalAttributeCombination: %s DashOffset without LineDashStyle" % here)

    def op_SetHalftoneMethod(self, attrs, here):
        dither = [a for a in ("DitherMatrixDataType", "DitherMatrixSize", "DitherMatrixDepth") if a in attrs]
        if dither and "DeviceMatrix" in attrs:
            fail("IllegalAttributeCombination: %s" % here)
        if dither and len(dither) != 3:
            fail("MissingAttribute: %s a dither download needs all three attributes" % here)
        if dither:
            self.need_source(here)
            w, h = attrs["DitherMatrixSize"].values
            return (w + 3) // 4 * 4 * h
        return None

    # -- page transform: the user-to-page matrix as the format defines it --
    def op_SetPageDefaultCTM(self, attrs, here):
        self.gs.ctm = identity()

    def op_SetPageOrigin(self, attrs, here):
        x, y = attrs["PageOrigin"].values
        self.gs.ctm = multiply([1, 0, 0, 1, x, y], self.gs.ctm)

    def op_SetPageRotation(self, attrs, here):
        # A positive angle turns user space counter-clockwise as the page is seen: with y
        # growing downward, 90 carries the x axis up the page and the y axis to the right.
        a = math.radians(attrs["PageAngle"].scalar())
        c, s = math.cos(a), math.sin(a)
        self.gs.ctm = multiply([c, -s, s, c, 0, 0], self.gs.ctm)

    def op_SetPageScale(self, attrs, here):
        if "Measure" in attrs or "UnitsPerMeasure" in attrs:
            if not ("Measure" in attrs and "UnitsPerMeasure" in attrs):
                fail("MissingAttribute: %s Measure and UnitsPerMeasure go together" % here)
            per_inch = {0: 1.0, 1: 25.4, 2: 254.0}[attrs["Measure"].scalar()]
            ux, uy = attrs["UnitsPerMeasure"].values
            sx, sy = self.units[0] / (ux * per_inch), self.units[1] / (uy * per_inch)
        elif "PageScale" in attrs:
            sx, sy = attrs["PageScale"].values
        else:
            return None
        self.gs.ctm = multiply([sx, 0, 0, sy, 0, 0], self.gs.ctm)

    # -- paths --
    def op_SetCursor(self, attrs, here):
        self.gs.point = attrs["Point"].values

    def op_SetCursorRel(self, attrs, here):
        self.need_point(here)
        dx, dy = attrs["Point"].values
        self.gs.point = (self.gs.point[0] + dx, self.gs.point[1] + dy)

    def op_NewPath(self, attrs, here):
        self.gs.point = None

    def points(self, attrs, here, bezier):
        self.need_point(here)
        single = ["ControlPoint1", "ControlPoint2", "EndPoint"] if bezier else ["EndPoint"]
        has_single = [a for a in single if a in attrs]
        has_run = [a for a in ("NumberOfPoints", "PointType") if a in attrs]
        if has_single and has_run:
            fail("IllegalAttributeCombination: %s" % here)
        if not has_single and not has_run:
            fail("MissingAttribute: %s without points" % here)
        if has_single:
            if len(has_single) != len(single):
                fail("MissingAttribute: %s needs %s" % (here, ", ".join(single)))
            e = attrs["EndPoint"].values
            self.gs.point = (self.gs.point[0] + e[0], self.gs.point[1] + e[1]) if self.relative_op else e
            return None
        if len(has_run) != 2:
            fail("MissingAttribute: %s NumberOfPoints and PointType go together" % here)
        self.need_source(here)
        n = attrs["NumberOfPoints"].scalar()
        if bezier and n % 3:
            fail("IllegalDataLength: %s %d points are not whole curves" % (here, n))
        self.point_run = (n, attrs["PointType"].scalar())
        return n * (2 if attrs["PointType"].scalar() <= 1 else 4)

    def op_LinePath(self, attrs, here):
        self.relative_op = False
        return self.points(attrs, here, False)

    def op_LineRelPath(self, attrs, here):
        self.relative_op = True
        return self.points(attrs, here, False)

    def op_BezierPath(self, attrs, here):
        self.relative_op = False
        return self.points(attrs, here, True)

    def op_BezierRelPath(self, attrs, here):
        self.relative_op = True
        return self.points(attrs, here, True)

    def arc(self, attrs, here):
        x1, y1, x2, y2 = attrs["BoundingBox"].values
        centre = ((x1 + x2) / 2, (y1 + y2) / 2)
        for a in ("StartPoint", "EndPoint"):
            if tuple(attrs[a].values) == centre:
                fail("IllegalAttributeValue: %s %s at the box centre" % (here, a))

    op_ArcPath = op_Chord = op_ChordPath = op_Pie = op_PiePath = arc

    def op_RoundRectangle(self, attrs, here):
        x1, y1, x2, y2 = attrs["BoundingBox"].values
        if x1 > x2 or y1 > y2:
            fail("IllegalAttributeValue: %s corners out of order" % here)

    op_RoundRectanglePath = op_RoundRectangle

    def op_BeginScan(self, attrs, here):
        self.reading = "scan"
        self.gs.point = None

    def op_EndScan(self, attrs, here):
        self.reading = None

    def op_ScanLineRel(self, attrs, here):
        self.need_source(here)
        self.scan_lines = self.scalar(attrs, "NumberOfScanLines", 1)
        return -1  # measured from the data itself

    # -- images and raster patterns --
    def begin_raster(self, attrs, here, kind):
        space = self.gs.colour_space
        if space is None:
            fail("ColorSpaceMismatch: %s with no colour space set on the page" % here)
        mapping = attrs["ColorMapping"].scalar()
        depth = attrs["ColorDepth"].scalar()
        bits = {0: 1, 1: 4, 2: 8}[depth]
        components = 1 if mapping == 1 or space == 1 else 3
        if mapping == 1:
            if self.gs.palette is None:
                fail("MissingPalette: %s indexed without a palette" % here)
            if len(self.gs.palette) != (1 if space == 1 else 3) * 2 ** bits:
                fail("ImagePaletteMismatch: %s a palette of %d bytes for %d-bit indices" % (
                    here, len(self.gs.palette), bits))
        self.image = {"kind": kind, "width": attrs["SourceWidth"].scalar(), "height": attrs["SourceHeight"].scalar(),
                      "raw": (attrs["SourceWidth"].scalar() * bits * components + 7) // 8, "rows": [],
                      "seed": None, "mode": None, "mapping": mapping, "depth": depth, "components": components,
                      "space": space}
        self.image["seed"] = bytes(self.image["raw"])
        self.reading = kind

    def op_BeginImage(self, attrs, here):
        self.need_point(here)
        self.begin_raster(attrs, here, "image")

    def op_BeginRastPattern(self, attrs, here):
        self.begin_raster(attrs, here, "pattern")
        self.image["id"] = attrs["PatternDefineID"].scalar()
        self.image["persistence"] = attrs["PatternPersistence"].scalar()

    def read_block(self, attrs, here):
        self.need_source(here)
        im = self.image
        start, height, mode = (attrs["StartLine"].scalar(), attrs["BlockHeight"].scalar(),
                               attrs["CompressMode"].scalar())
        if start != len(im["rows"]):
            fail("IllegalAttributeValue: %s StartLine %d after %d rows" % (here, start, len(im["rows"])))
        if start + height > im["height"]:
            fail("IllegalAttributeValue: %s rows %d..%d past SourceHeight %d" % (
                here, start, start + height, im["height"]))
        if mode == 2 or im["mode"] == 2:
            if im["kind"] == "pattern":
                fail("IllegalAttributeValue: %s JPEG in a raster pattern" % here)
            if im["mode"] is not None:
                fail("IllegalAttributeValue: %s a second block in a JPEG image (one JPEG stream per image)" % here)
            if start != 0 or height != im["height"]:
                fail("IllegalAttributeValue: %s a JPEG block must hold the whole image" % here)
            if im["mapping"] != 0 or im["depth"] != 2:
                fail("IllegalAttributeValue: %s JPEG needs direct 8-bit pixels" % here)
        im["mode"] = mode
        im.setdefault("modes", []).append(mode)
        pad = self.scalar(attrs, "PadBytesMultiple", 4)
        padded = (im["raw"] + pad - 1) // pad * pad
        im["block"] = (height, mode, padded)
        if height == 0:
            return None
        if mode == 0:
            return padded * height
        return -1  # measured from the data itself

    op_ReadImage = op_ReadRastPattern = read_block

    def end_raster(self, attrs, here):
        im = self.image
        if len(im["rows"]) != im["height"]:
            fail("IllegalOperatorSequence: %s after %d of %d rows" % (here, len(im["rows"]), im["height"]))
        self.reading = None
        if im["kind"] == "image" and IMAGES["dir"] is not None:
            dump_image(im, self.gs.palette)
        if im["kind"] == "image" and im["mode"] == 2:
            self.note("image %dx%d in one JPEG stream" % (im["width"], im["height"]))
        elif im["kind"] == "image":
            levels = len(set(b for row in im["rows"] for b in row[:im["raw"]]))
            self.note("image %dx%d %d-bit %d components, %d byte values" % (
                im["width"], im["height"], {0: 1, 1: 4, 2: 8}[im["depth"]], im["components"], levels))
            for i, row in enumerate(im["rows"]):
                self.note("row %d: %s" % (i, row[:im["raw"]].hex()))
        else:
            scope = {0: self.gs.patterns, 1: self.page_patterns, 2: self.session_patterns}[im["persistence"]]
            scope[im["id"]] = True
            for i, row in enumerate(im["rows"]):
                self.note("pattern row %d: %s" % (i, row[:im["raw"]].hex()))
        self.image = None

    op_EndImage = op_EndRastPattern = end_raster

    # -- what an operator's data does, once its length was checked --
    def after(self, tag, attrs, blob):
        name = OPERATORS[tag][0]
        if name == "ReadFontHeader":
            self.header += blob
        elif name == "ReadChar":
            check_char(blob, self.char_font)
            keep_font_data("char", blob)
        elif name == "ReadStream":
            self.stream_body += blob
        elif name in ("LinePath", "LineRelPath", "BezierPath", "BezierRelPath") and blob is not None:
            n, kind = self.point_run
            fmt = {0: "B", 1: "b", 2: "H", 3: "h"}[kind]
            order = "<" if self.data_org == 1 else ">"
            pts = struct.unpack(order + fmt * (2 * n), blob)
            if n:
                last = pts[-2:]
                if self.relative_op:
                    step = 3 if name.startswith("Bezier") else 1
                    x, y = self.gs.point
                    for i in range(step - 1, n, step):
                        x, y = x + pts[2 * i], y + pts[2 * i + 1]
                    last = (x, y)
                self.gs.point = last
        elif name in ("ReadImage", "ReadRastPattern") and blob is not None:
            read_data_block(self, blob)
        if name == "BeginImage":
            self.note("at BeginImage: %s" % self.gs.text())
            self.page_mark(name, attrs)
        if name in PAINTING:
            self.note("paint: %s" % self.gs.text())
            self.page_mark(name, attrs)
        if name in ("SetPageDefaultCTM", "SetPageOrigin", "SetPageRotation", "SetPageScale"):
            self.note(ctm_text(self.gs.ctm))


COVER_HEADER = b"ARAK\x02AL\x01\x00\x00\x00\x0d"
COVER_STARTS = (b"AR", b"Eg")
COVER_RECORDS = (b"DA", b"Db", b"Dd", b"Eg")


def cover_text(text):
    """A cover record's text as a quoted line: printable ASCII as it stands, other bytes as
    \\xNN."""
    return '"%s"' % "".join(chr(b) if 32 <= b < 127 and b not in (34, 92) else "\\x%02x" % b for b in text)


def read_data_block(reader, blob):
    im = reader.image
    height, mode, padded = im["block"]
    if mode == 0:
        rows = [blob[i * padded:(i + 1) * padded] for i in range(height)]
    elif mode == 1:
        raw = unpack_rle(blob, padded * height)
        rows = [raw[i * padded:(i + 1) * padded] for i in range(height)]
    elif mode == 3:
        rows = unpack_delta(blob, height, im["raw"], im["seed"])
        im["seed"] = rows[-1] if rows else im["seed"]
    else:
        w, h, n = jpeg_frame(blob)
        if (w, h) != (im["width"], im["height"]):
            fail("IllegalDataValue: a %dx%d JPEG frame for a %dx%d image" % (w, h, im["width"], im["height"]))
        if n != im["components"]:
            fail("IllegalDataValue: a JPEG of %d components under a colour space of %d" % (n, im["components"]))
        rows = [b""] * height
        im["jpeg"] = bytes(blob)
    im["rows"] += rows


IMAGES = {"dir": None, "count": 0}


def dump_image(im, palette):
    import os
    n = IMAGES["count"]
    IMAGES["count"] += 1
    base = os.path.join(IMAGES["dir"], "image-%d" % n)
    if im["mode"] == 2:
        import io
        from PIL import Image
        picture = Image.open(io.BytesIO(im["jpeg"]))
        pixels = picture.convert("RGB" if im["components"] == 3 else "L").tobytes()
    else:
        pixels = b"".join(row[:im["raw"]] for row in im["rows"])
    with open(base + ".raw", "wb") as f:
        f.write(pixels)
    with open(base + ".txt", "w") as f:
        f.write("%d %d %d %d %d %s %s\n" % (
            im["width"], im["height"], im["components"], {0: 1, 1: 4, 2: 8}[im["depth"]], im["mapping"],
            ",".join(str(m) for m in im.get("modes", [])) or "-",
            bytes(palette).hex() if im["mapping"] == 1 and palette else "-"))


def scan_length(reader, data):
    """The length a ScanLineRel block must have, from its own counts."""
    order = "<" if reader.data_org == 1 else ">"
    i = 0
    if i >= len(data):
        fail("MissingData: ScanLineRel")
    if data[i] != 3:
        fail("IllegalDataValue: ScanLineRel start type %d" % data[i])
    i += 1
    for _ in range(reader.scan_lines):
        if i + 7 > len(data):
            fail("IllegalDataLength: ScanLineRel cut short")
        pairs = struct.unpack(order + "H", data[i + 4:i + 6])[0]
        kind = data[i + 6]
        if pairs < 1 or kind not in (0, 2):
            fail("IllegalDataValue: ScanLineRel line of %d pairs of type %d" % (pairs, kind))
        i += 7 + pairs * (2 if kind == 0 else 4)
    return i


# --- the job wrapping ---------------------------------------------------------------------

def pjl_lines(data, at, lines, where):
    """The shared job-control reader, failing as this reader fails."""
    return jobcontrol.pjl_lines(data, at, lines, where, fail)


def xl_header(data, at):
    if data[at:at + 11] != b") HP-PCL XL":
        fail("UnsupportedBinding or class name: the stream does not start with ') HP-PCL XL'")
    if data[at + 11:at + 12] != b";" or data[at + 13:at + 14] != b";" or data[at + 12:at + 13] not in (b"1", b"2",
                                                                                                      b"3"):
        fail("UnsupportedProtocol in the stream header")
    cut = data.find(b"\n", at)
    if cut < 0:
        fail("stream header without its line end")
    return cut + 1


def decode(data, state=None, show=False, lines=None, pages=False):
    """The listing of a job, a stream or (with a state) a piece of a stream; the lines read
    before a fault stay in `lines`."""
    lines = [] if lines is None else lines
    if state is not None:
        r = Reader(state, show, pages)
        r.lines = lines
        if r.run(data) != len(data):
            fail("a UEL inside a stream piece")
        if r.reading:
            fail("the piece ends inside a %s" % r.reading)
        return lines
    at = 0
    job = data.startswith(UEL)
    if job:
        at = pjl_lines(data, len(UEL), lines, "header")
        if not lines:
            fail("the job header holds no PJL line")
    at = xl_header(data, at)
    r = Reader("none", show, pages)
    r.lines = lines
    at = r.run(data, at)
    if r.session or r.reading:
        fail("the stream ends inside its session")
    if job:
        if at >= len(data):
            fail("the job ends without the UEL after its stream")
        while at < len(data) and data.startswith(UEL, at):
            at = pjl_lines(data, at + len(UEL), lines, "trailer")
        if at != len(data):
            fail("bytes after the job's trailer")
    elif at != len(data):
        fail("bytes after the stream")
    return lines


def main(argv):
    state, show, pages, files = None, False, False, []
    args = list(argv[1:])
    while args:
        a = args.pop(0)
        if a == "--in" and args:
            state = args.pop(0)
            if state not in ("none", "session", "page"):
                return usage()
        elif a == "--state":
            show = True
        elif a == "--pages":
            pages = True
        elif a == "--images" and args:
            IMAGES["dir"] = args.pop(0)
        elif a == "--fonts" and args:
            FONTS["dir"] = args.pop(0)
        elif a.startswith("-"):
            return usage()
        else:
            files.append(a)
    if len(files) != 1:
        return usage()
    try:
        with open(files[0], "rb") as f:
            data = f.read()
    except OSError as e:
        sys.stderr.write("pclxl_decode: %s\n" % e)
        return 1
    lines = []
    try:
        decode(data, state, show, lines, pages)
    except StreamError as e:
        sys.stdout.write("".join(line + "\n" for line in lines))
        sys.stderr.write("pclxl_decode: %s\n" % e)
        return 1
    sys.stdout.write("".join(line + "\n" for line in lines))
    return 0


def usage():
    sys.stderr.write("usage: pclxl_decode.py [--in none|session|page] [--state] [--pages] [--images DIR] "
                     "[--fonts DIR] <file>\n")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
