#!/usr/bin/python3
"""An independent reader of PCL XL streams (protocol class 2.0/2.1, low-byte-first binding),
written from the public format description for the renderer's tests. It shares nothing with
the writer: it reads a stream file and prints one line per operator,

    OperatorName Attr=type:value ... [data=<length>:<hex of the first 32 bytes>]

and exits with status 1 and a message on standard error at the first byte it cannot place.
An optional stream header line (starting with ')' or '(') is skipped."""

import struct
import sys

OPERATORS = {
    0x41: "BeginSession", 0x42: "EndSession", 0x43: "BeginPage", 0x44: "EndPage", 0x46: "VendorUnique",
    0x47: "Comment", 0x48: "OpenDataSource", 0x49: "CloseDataSource", 0x4F: "BeginFontHeader",
    0x50: "ReadFontHeader", 0x51: "EndFontHeader", 0x52: "BeginChar", 0x53: "ReadChar", 0x54: "EndChar",
    0x55: "RemoveFont", 0x56: "SetCharAttributes", 0x5B: "BeginStream", 0x5C: "ReadStream", 0x5D: "EndStream",
    0x5E: "ExecStream", 0x60: "PopGS", 0x61: "PushGS", 0x62: "SetClipReplace", 0x63: "SetBrushSource",
    0x64: "SetCharAngle", 0x65: "SetCharScale", 0x66: "SetCharShear", 0x67: "SetClipIntersect",
    0x68: "SetClipRectangle", 0x69: "SetClipToPage", 0x6A: "SetColorSpace", 0x6B: "SetCursor",
    0x6C: "SetCursorRel", 0x6D: "SetHalftoneMethod", 0x6E: "SetFillMode", 0x6F: "SetFont", 0x70: "SetLineDash",
    0x71: "SetLineCap", 0x72: "SetLineJoin", 0x73: "SetMiterLimit", 0x74: "SetPageDefaultCTM",
    0x75: "SetPageOrigin", 0x76: "SetPageRotation", 0x77: "SetPageScale", 0x78: "SetPaintTxMode",
    0x79: "SetPenSource", 0x7A: "SetPenWidth", 0x7B: "SetROP", 0x7C: "SetSourceTxMode",
    0x7D: "SetCharBoldValue", 0x7F: "SetClipMode", 0x80: "SetPathToClip", 0x81: "SetCharSubMode",
    0x84: "CloseSubPath", 0x85: "NewPath", 0x86: "PaintPath", 0x91: "ArcPath", 0x93: "BezierPath",
    0x95: "BezierRelPath", 0x96: "Chord", 0x97: "ChordPath", 0x98: "Ellipse", 0x99: "EllipsePath",
    0x9B: "LinePath", 0x9D: "LineRelPath", 0x9E: "Pie", 0x9F: "PiePath", 0xA0: "Rectangle",
    0xA1: "RectanglePath", 0xA2: "RoundRectangle", 0xA3: "RoundRectanglePath", 0xA8: "Text", 0xA9: "TextPath",
    0xB0: "BeginImage", 0xB1: "ReadImage", 0xB2: "EndImage", 0xB3: "BeginRastPattern", 0xB4: "ReadRastPattern",
    0xB5: "EndRastPattern", 0xB6: "BeginScan", 0xB8: "EndScan", 0xB9: "ScanLineRel",
}

ATTRIBUTES = {
    2: "PaletteDepth", 3: "ColorSpace", 4: "NullBrush", 5: "NullPen", 6: "PaletteData", 8: "PatternSelectID",
    9: "GrayLevel", 11: "RGBColor", 12: "PatternOrigin", 13: "NewDestinationSize", 14: "PrimaryArray",
    15: "PrimaryDepth", 33: "DeviceMatrix", 34: "DitherMatrixDataType", 35: "DitherOrigin",
    36: "MediaDestination", 37: "MediaSize", 38: "MediaSource", 39: "MediaType", 40: "Orientation",
    41: "PageAngle", 42: "PageOrigin", 43: "PageScale", 44: "ROP3", 45: "TxMode", 47: "CustomMediaSize",
    48: "CustomMediaSizeUnits", 49: "PageCopies", 50: "DitherMatrixSize", 51: "DitherMatrixDepth",
    52: "SimplexPageMode", 53: "DuplexPageMode", 54: "DuplexPageSide", 65: "ArcDirection", 66: "BoundingBox",
    67: "DashOffset", 68: "EllipseDimension", 69: "EndPoint", 70: "FillMode", 71: "LineCapStyle",
    72: "LineJoinStyle", 73: "MiterLength", 74: "LineDashStyle", 75: "PenWidth", 76: "Point",
    77: "NumberOfPoints", 78: "SolidLine", 79: "StartPoint", 80: "PointType", 81: "ControlPoint1",
    82: "ControlPoint2", 83: "ClipRegion", 84: "ClipMode", 98: "ColorDepth", 99: "BlockHeight",
    100: "ColorMapping", 101: "CompressMode", 102: "DestinationBox", 103: "DestinationSize",
    104: "PatternPersistence", 105: "PatternDefineID", 107: "SourceHeight", 108: "SourceWidth",
    109: "StartLine", 110: "PadBytesMultiple", 111: "BlockByteLength", 115: "NumberOfScanLines",
    129: "CommentData", 130: "DataOrg", 134: "Measure", 136: "SourceType", 137: "UnitsPerMeasure",
    139: "StreamName", 140: "StreamDataLength", 143: "ErrorReport", 161: "CharAngle", 162: "CharCode",
    163: "CharDataSize", 164: "CharScale", 165: "CharShear", 166: "CharSize", 167: "FontHeaderLength",
    168: "FontName", 169: "FontFormat", 170: "SymbolSet", 171: "TextData", 172: "CharSubModeArray",
    173: "WritingMode", 175: "XSpacingData", 176: "YSpacingData", 177: "CharBoldValue",
}

# tag: (name, struct format of one element, element count)
SCALARS = {
    0xC0: ("ubyte", "B", 1), 0xC1: ("uint16", "H", 1), 0xC2: ("uint32", "I", 1), 0xC3: ("sint16", "h", 1),
    0xC4: ("sint32", "i", 1), 0xC5: ("real32", "f", 1),
    0xD0: ("ubyte_xy", "B", 2), 0xD1: ("uint16_xy", "H", 2), 0xD2: ("uint32_xy", "I", 2),
    0xD3: ("sint16_xy", "h", 2), 0xD4: ("sint32_xy", "i", 2), 0xD5: ("real32_xy", "f", 2),
    0xE0: ("ubyte_box", "B", 4), 0xE1: ("uint16_box", "H", 4), 0xE2: ("uint32_box", "I", 4),
    0xE3: ("sint16_box", "h", 4), 0xE4: ("sint32_box", "i", 4), 0xE5: ("real32_box", "f", 4),
}
ARRAYS = {
    0xC8: ("ubyte_array", "B"), 0xC9: ("uint16_array", "H"), 0xCA: ("uint32_array", "I"),
    0xCB: ("sint16_array", "h"), 0xCC: ("sint32_array", "i"), 0xCD: ("real32_array", "f"),
}


class StreamError(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n, what):
        if self.at + n > len(self.data):
            raise StreamError("%s cut short at offset %d" % (what, self.at))
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def unpack(self, fmt, what):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt), what))


def number(v, kind):
    if kind == "f":
        return "%g" % v
    return str(v)


def array_text(kind, values):
    if kind == "B" and values and all(32 <= v < 127 and v not in (34, 92) for v in values):
        return '"%s"' % bytes(values).decode("ascii")
    if kind == "B":
        return "#" + bytes(values).hex()
    return "[" + ",".join(number(v, kind) for v in values) + "]"


def decode(data):
    if data[:1] in (b")", b"("):
        cut = data.find(b"\n")
        if cut < 0:
            raise StreamError("stream header without its line end")
        data = data[cut + 1:]
    r = Reader(data)
    lines = []
    pending = []  # attributes of the operator being built
    value = None
    while r.at < len(data):
        start = r.at
        tag = r.take(1, "tag")[0]
        if tag in SCALARS:
            if value is not None:
                raise StreamError("value at %d follows a value that no attribute took" % start)
            name, fmt, count = SCALARS[tag]
            values = r.unpack(fmt * count, name)
            value = "%s:%s" % (name, ",".join(number(v, fmt) for v in values))
        elif tag in ARRAYS:
            if value is not None:
                raise StreamError("array at %d follows a value that no attribute took" % start)
            name, fmt = ARRAYS[tag]
            length_tag = r.take(1, "array length")[0]
            if length_tag == 0xC0:
                (n,) = r.unpack("B", "array length")
            elif length_tag == 0xC1:
                (n,) = r.unpack("H", "array length")
            else:
                raise StreamError("array length of type 0x%02X at %d" % (length_tag, start))
            values = r.unpack(fmt * n, name) if n else ()
            value = "%s:%s" % (name, array_text(fmt, list(values)))
        elif tag in (0xF8, 0xF9):
            (aid,) = r.unpack("B" if tag == 0xF8 else "H", "attribute id")
            if value is None:
                raise StreamError("attribute id %d at %d without a value" % (aid, start))
            if aid not in ATTRIBUTES:
                raise StreamError("unknown attribute id %d at %d" % (aid, start))
            pending.append("%s=%s" % (ATTRIBUTES[aid], value))
            value = None
        elif tag in (0xFA, 0xFB):
            (n,) = r.unpack("I" if tag == 0xFA else "B", "data length")
            blob = r.take(n, "embedded data")
            if not lines or pending or value is not None:
                raise StreamError("embedded data at %d does not follow an operator" % start)
            lines[-1] += " data=%d:%s" % (n, blob[:32].hex())
        elif tag in OPERATORS:
            if value is not None:
                raise StreamError("operator %s at %d after a value without attribute" % (OPERATORS[tag], start))
            lines.append(" ".join([OPERATORS[tag]] + pending))
            pending = []
        elif tag in (0x00, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20):
            continue  # white space between elements
        else:
            raise StreamError("byte 0x%02X at %d is no tag, attribute or operator" % (tag, start))
    if pending or value is not None:
        raise StreamError("attributes at the end without their operator")
    return lines


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: pclxl_decode.py <stream file>\n")
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        lines = decode(data)
    except StreamError as e:
        sys.stderr.write("pclxl_decode: %s\n" % e)
        return 1
    sys.stdout.write("".join(line + "\n" for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
