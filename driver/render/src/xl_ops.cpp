// PCL XL operator writers and the graphics-state cache. A cached value changes only after its
// operator was written, so a failed write leaves the cache describing what the device holds;
// the text state is the exception: it stores before it writes.
#include "xl_ops.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "drvpdev.h"
#include "raster_codec.h"
#include "xl_encode.h"
#include "xl_points.h"

namespace {

XlGraphicsCache& cache(DrvPdev* pdev) { return pdev->xlCache; }

int attrUByte(DrvPdev* pdev, BYTE v, WORD id) { return Xl_ValueUByte(pdev, v) || Xl_PutAttrId(pdev, id) ? -1 : 0; }
int attrUInt16(DrvPdev* pdev, WORD v, WORD id) { return Xl_ValueUInt16(pdev, v) || Xl_PutAttrId(pdev, id) ? -1 : 0; }
int attrUInt32(DrvPdev* pdev, DWORD v, WORD id) { return Xl_ValueUInt32(pdev, v) || Xl_PutAttrId(pdev, id) ? -1 : 0; }
int attrSInt16(DrvPdev* pdev, SHORT v, WORD id) { return Xl_ValueSInt16(pdev, v) || Xl_PutAttrId(pdev, id) ? -1 : 0; }
int attrReal32(DrvPdev* pdev, float v, WORD id) { return Xl_ValueReal32(pdev, v) || Xl_PutAttrId(pdev, id) ? -1 : 0; }
int attrBytes(DrvPdev* pdev, WORD n, const BYTE* bytes, WORD id) {
    return Xl_ArrayUByte(pdev, n, bytes) || Xl_PutAttrId(pdev, id) ? -1 : 0;
}
int op(DrvPdev* pdev, BYTE code) { return Xl_PutOperator(pdev, code); }

int withOp(int attributes, DrvPdev* pdev, BYTE code) { return attributes ? -1 : op(pdev, code); }

WORD textLength(const char* text) { return static_cast<WORD>(text ? std::min<size_t>(std::strlen(text), 0xFFFF) : 0); }

// A palette's bytes as sent: 2, 16 or 256 entries of the colour space's size.
int paddedPaletteSize(BYTE colorSpace, WORD length) {
    const int entry = colorSpace == kXlColorSpaceRGB ? 3 : 1;
    for (int entries : {2, 16, 256})
        if (length <= entries * entry) return entries * entry;
    return -1;
}

void colourSpaceSent(DrvPdev* pdev) {
    cache(pdev).brush.state = 4;
    cache(pdev).pen.state = 4;
}

int sourceNull(DrvPdev* pdev, XlSourceCache& s, WORD attr, BYTE code) {
    if (s.state == 0) return 0;
    if (withOp(attrUByte(pdev, 0, attr), pdev, code)) return -1;
    s.state = 0;
    return 0;
}

int sourceGray(DrvPdev* pdev, XlSourceCache& s, BYTE gray, BYTE code) {
    if (s.state == 1 && s.gray == gray) return 0;
    if (withOp(attrUByte(pdev, gray, kAttrGrayLevel), pdev, code)) return -1;
    s.state = 1;
    s.gray = gray;
    return 0;
}

int sourceRgb(DrvPdev* pdev, XlSourceCache& s, BYTE r, BYTE g, BYTE b, BYTE code) {
    const BYTE rgb[3] = {r, g, b};
    if (s.state == 2 && std::equal(rgb, rgb + 3, s.rgb)) return 0;
    if (withOp(attrBytes(pdev, 3, rgb, kAttrRGBColor), pdev, code)) return -1;
    s.state = 2;
    std::copy(rgb, rgb + 3, s.rgb);
    return 0;
}

int sourcePattern(DrvPdev* pdev, SHORT id, SHORT ox, SHORT oy, WORD dw, WORD dh, BYTE code) {
    if (attrSInt16(pdev, id, kAttrPatternSelectID)) return -1;
    if ((ox || oy) && (Xl_ValueSInt16XY(pdev, ox, oy) || Xl_PutAttrId(pdev, kAttrPatternOrigin))) return -1;
    if (dw && dh && (Xl_ValueUInt16XY(pdev, dw, dh) || Xl_PutAttrId(pdev, kAttrNewDestinationSize))) return -1;
    return op(pdev, code);
}

int imageHeader(DrvPdev* pdev, BYTE mapping, BYTE depth, WORD sw, WORD sh, WORD dw, WORD dh) {
    return attrUByte(pdev, mapping, kAttrColorMapping) || attrUByte(pdev, depth, kAttrColorDepth) ||
                   attrUInt16(pdev, sw, kAttrSourceWidth) || attrUInt16(pdev, sh, kAttrSourceHeight) ||
                   Xl_ValueUInt16XY(pdev, dw, dh) || Xl_PutAttrId(pdev, kAttrDestinationSize)
               ? -1
               : 0;
}

// The unpadded bytes of a raster row; 0 when the colour space is not known (the writer then
// cannot tell an uncompressed block's length).
WORD rasterRowBytes(BYTE space, BYTE mapping, BYTE depth, WORD width) {
    const DWORD components = mapping == 1 ? 1 : space == 1 ? 1 : (space == 2 || space == 6) ? 3 : 0;
    const DWORD bits = depth == 0 ? 1 : depth == 1 ? 4 : depth == 2 ? 8 : 0;
    const DWORD row = (DWORD(width) * bits * components + 7) / 8;
    return static_cast<WORD>(row <= 0xFFFF ? row : 0);
}

void rasterBegun(DrvPdev* pdev, BYTE mapping, BYTE depth, WORD width, WORD height) {
    pdev->xlRaster.open = 1;
    pdev->xlRaster.rowBytes = rasterRowBytes(cache(pdev).colorSpace, mapping, depth, width);
    pdev->xlRaster.sourceHeight = height;
}

int endRaster(DrvPdev* pdev, BYTE code) {
    pdev->xlRaster.open = 0;
    return op(pdev, code);
}

// A reader pads every uncompressed row to the multiple it was told (4 when not told), so a
// block of another length would shift every later byte of the job.
bool blockFits(WORD rowBytes, WORD height, BYTE compress, WORD pad, DWORD length) {
    if (pad > 4) return false;
    if (height == 0) return length == 0;
    if (compress != kXlCompressNone) return true;
    if (rowBytes == 0) return false;
    const DWORD multiple = pad ? pad : 4;
    return length == (rowBytes + multiple - 1) / multiple * multiple * DWORD(height);
}

int readBlock(DrvPdev* pdev, WORD start, WORD height, BYTE compress, WORD pad, DWORD length, BYTE code) {
    if (!pdev || !pdev->xlRaster.open || !blockFits(pdev->xlRaster.rowBytes, height, compress, pad, length)) return -1;
    if (attrUInt16(pdev, start, kAttrStartLine) || attrUInt16(pdev, height, kAttrBlockHeight) ||
        attrUByte(pdev, compress, kAttrCompressMode))
        return -1;
    const BYTE padLow = static_cast<BYTE>(pad);
    if (padLow != 0 && padLow != 4 && attrUByte(pdev, padLow, kAttrPadBytesMultiple)) return -1;
    if (op(pdev, code)) return -1;
    return height ? Xl_PutDataLength(pdev, length) : 0;
}

void transformSent(DrvPdev* pdev, int isDefault) {
    // A kept clip rectangle no longer covers the same area under another transform.
    if (cache(pdev).clip.state != 0) cache(pdev).clip.state = 4;
    cache(pdev).ctmIsDefault = isDefault;
}

// The attribute list of an operator whose one point or box goes through the point frame. The
// frame is itself sent as page operators of this file: the one place these operators and the
// point frames call each other.
template <typename Attributes>
int framed(DrvPdev* pdev, XlPoint* points, DWORD n, BYTE code, Attributes attributes) {
    XlPointFrame frame;
    Xl_FitPoints(pdev, n, points, &frame);
    if (Xl_ApplyPointFrame(pdev, &frame)) return -1;
    if (attributes() || op(pdev, code)) return -1;
    return Xl_RestorePointFrame(pdev, &frame);
}

int framedPoint(DrvPdev* pdev, LONG x, LONG y, WORD attr, BYTE code) {
    XlPoint p[1] = {{x, y}};
    return framed(pdev, p, 1, code, [&] {
        return Xl_ValueXY(pdev, static_cast<SHORT>(p[0].x), static_cast<SHORT>(p[0].y)) || Xl_PutAttrId(pdev, attr);
    });
}

int boxAttribute(DrvPdev* pdev, const XlPoint* p) {
    return Xl_ValueBox(pdev, static_cast<SHORT>(p[0].x), static_cast<SHORT>(p[0].y), static_cast<SHORT>(p[1].x),
                       static_cast<SHORT>(p[1].y)) ||
                   Xl_PutAttrId(pdev, kAttrBoundingBox)
               ? -1
               : 0;
}

int framedBox(DrvPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2, BYTE code) {
    XlPoint p[2] = {{x1, y1}, {x2, y2}};
    return framed(pdev, p, 2, code, [&] { return boxAttribute(pdev, p); });
}

int pointRun(DrvPdev* pdev, WORD count, const BYTE* points, BYTE type, BYTE code) {
    if (attrUInt16(pdev, count, kAttrNumberOfPoints) || attrUByte(pdev, type, kAttrPointType) || op(pdev, code))
        return -1;
    const DWORD bytes = DWORD(count) * (type <= kXlPointSByte ? 2 : 4);
    return Xl_PutEmbeddedData(pdev, bytes, points);
}

int nameOperator(DrvPdev* pdev, WORD n, const BYTE* name, BYTE code) {
    return withOp(attrBytes(pdev, n, name, kAttrFontName), pdev, code);
}

int comment(DrvPdev* pdev, const char* format, int value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return Xl_WriteComment(pdev, text);
}

int definePattern(DrvPdev* pdev, XlSourceCache& s, const XlPatternDefinition& p, BYTE sourceCode) {
    const bool samePalette = p.paletteLength == s.patternPaletteLength &&
                             (p.paletteLength == 0 ||
                              (p.paletteDepth == s.patternPaletteDepth && p.palette &&
                               std::equal(p.palette, p.palette + std::min<WORD>(p.paletteLength, kXlPaletteMax),
                                          s.patternPalette)));
    const bool sameData = p.dataLength == s.patternDataLength &&
                          (p.dataLength == 0 ||
                           (p.data && std::equal(p.data, p.data + std::min<DWORD>(p.dataLength, kXlPatternCacheMax),
                                                 s.patternData)));
    if (p.colorSpace == s.patternColorSpace && samePalette && s.state == 3 && sameData) return 0;
    // Refused before the colour space and pattern header go out, which would leave the device
    // inside a pattern definition.
    if (!blockFits(rasterRowBytes(p.colorSpace, p.colorMapping, p.colorDepth, p.sourceWidth), p.sourceHeight,
                   p.compressMode, p.padBytes, p.dataLength))
        return -1;

    int sent = p.paletteLength == 0
                   ? Xl_SetColorSpace(pdev, p.colorSpace)
                   : Xl_SetColorSpacePalette(pdev, p.colorSpace, p.paletteDepth, p.paletteLength, p.palette);
    if (sent || Xl_BeginRastPattern(pdev, p.colorMapping, p.colorDepth, p.sourceWidth, p.sourceHeight, p.destWidth,
                                    p.destHeight, p.patternId, p.persistence))
        return -1;
    if (Xl_ReadRastPatternData(pdev, 0, p.sourceHeight, p.compressMode, p.padBytes, p.dataLength, p.data)) {
        // A pattern left open would swallow every later operator; the definition still failed.
        (void)endRaster(pdev, kOpEndRastPattern);
        return -1;
    }
    if (endRaster(pdev, kOpEndRastPattern) || sourcePattern(pdev, p.patternId, p.originX, p.originY, 0, 0, sourceCode))
        return -1;
    s.state = 3;
    s.patternColorSpace = p.colorSpace;
    if (p.paletteLength <= kXlPaletteMax) {
        s.patternPaletteDepth = p.paletteDepth;
        s.patternPaletteLength = p.paletteLength;
        if (p.paletteLength) std::copy(p.palette, p.palette + p.paletteLength, s.patternPalette);
    } else {
        s.patternPaletteLength = 0xFFFF;
    }
    if (p.dataLength <= kXlPatternCacheMax) {
        s.patternDataLength = static_cast<WORD>(p.dataLength);
        if (p.dataLength) std::copy(p.data, p.data + p.dataLength, s.patternData);
    } else {
        s.patternDataLength = 0;
    }
    return 0;
}

void resetSource(XlSourceCache& s) {
    s.state = 4;
    s.rgb[0] = s.rgb[1] = s.rgb[2] = 0;
    s.patternColorSpace = 255;
    s.patternPaletteLength = 0;
    s.patternDataLength = 0;
}

XlTextState& textState(DrvPdev* pdev) { return pdev->xlCache.text; }

// CharAngle is signed: a negative angle as uint16 would be a value far out of range.
int charAngle(DrvPdev* pdev, SHORT angle) { return withOp(attrSInt16(pdev, angle, kAttrCharAngle), pdev, kOpSetCharAngle); }

int followWithAngle(DrvPdev* pdev, bool wasValid) {
    if (!wasValid) return 0;
    return charAngle(pdev, textState(pdev).charAngle);
}

}  // namespace

void Xl_ResetTextState(DrvPdev* pdev) {
    if (!pdev) return;
    XlTextState& t = textState(pdev);
    t = XlTextState{};
    t.invalid = 1;
    t.charScale[0] = t.charScale[1] = 1.0f;
    std::strcpy(t.fontName, "No Font");
}

void Xl_ResetStateCache(DrvPdev* pdev) {
    if (!pdev) return;
    XlGraphicsCache& c = cache(pdev);
    c.colorSpace = 255;
    c.paletteLength = 0;
    resetSource(c.brush);
    resetSource(c.pen);
    c.clip.state = 4;
    c.clip.mode = 255;
    c.clip.region = 255;
    c.ctmIsDefault = 0;
    c.fillMode = c.lineCap = c.lineJoin = 255;
    c.miterWhole = -1;
    c.miterReal = -1.0f;
    c.dashCount = -1;
    c.penWidth = -1;
    c.paintTxMode = c.sourceTxMode = 255;
    c.rop = -1;
    Xl_ResetTextState(pdev);
}

// --- session, page and stream ---

int Xl_BeginSession(DrvPdev* pdev, WORD unitsX, WORD unitsY, BYTE measure, BYTE errorReport) {
    return withOp(Xl_ValueUInt16XY(pdev, unitsX, unitsY) || Xl_PutAttrId(pdev, kAttrUnitsPerMeasure) ||
                      attrUByte(pdev, measure, kAttrMeasure) || attrUByte(pdev, errorReport, kAttrErrorReport),
                  pdev, kOpBeginSession);
}

int Xl_EndSession(DrvPdev* pdev) { return op(pdev, kOpEndSession); }

int Xl_BeginPage(DrvPdev* pdev, BYTE orientation, WORD mediaSource, WORD mediaSize, float customWidth,
                 float customHeight, BYTE customUnits, const char* mediaType, WORD mediaDestination, WORD simplexMode,
                 WORD duplexMode, WORD duplexSide) {
    auto given = [](WORD v) { return (v & kXlOmit) == 0; };
    if (attrUByte(pdev, orientation, kAttrOrientation)) return -1;
    if (given(mediaSource) && attrUByte(pdev, static_cast<BYTE>(mediaSource), kAttrMediaSource)) return -1;
    if (!given(mediaSize)) {
        if (Xl_ValueReal32XY(pdev, customWidth, customHeight) || Xl_PutAttrId(pdev, kAttrCustomMediaSize) ||
            attrUByte(pdev, customUnits, kAttrCustomMediaSizeUnits))
            return -1;
    } else if (attrUByte(pdev, static_cast<BYTE>(mediaSize), kAttrMediaSize)) {
        return -1;
    }
    const WORD typeLength = textLength(mediaType);
    if (typeLength && attrBytes(pdev, typeLength, reinterpret_cast<const BYTE*>(mediaType), kAttrMediaType)) return -1;
    if (given(mediaDestination) && attrUByte(pdev, static_cast<BYTE>(mediaDestination), kAttrMediaDestination))
        return -1;
    if (given(simplexMode) && attrUByte(pdev, static_cast<BYTE>(simplexMode), kAttrSimplexPageMode)) return -1;
    if (given(duplexMode)) {
        if (attrUByte(pdev, static_cast<BYTE>(duplexMode), kAttrDuplexPageMode)) return -1;
        if (given(duplexSide) && attrUByte(pdev, static_cast<BYTE>(duplexSide), kAttrDuplexPageSide)) return -1;
    }
    return op(pdev, kOpBeginPage);
}

int Xl_EndPage(DrvPdev* pdev, WORD copies) {
    if (copies && attrUInt16(pdev, copies, kAttrPageCopies)) return -1;
    return op(pdev, kOpEndPage);
}

int Xl_OpenDataSource(DrvPdev* pdev, BYTE sourceType, BYTE dataOrg) {
    return withOp(attrUByte(pdev, sourceType, kAttrSourceType) || attrUByte(pdev, dataOrg, kAttrDataOrg), pdev,
                  kOpOpenDataSource);
}

int Xl_CloseDataSource(DrvPdev* pdev) { return op(pdev, kOpCloseDataSource); }

int Xl_WriteComment(DrvPdev* pdev, const char* text) {
    return withOp(attrBytes(pdev, textLength(text), reinterpret_cast<const BYTE*>(text), kAttrCommentData), pdev,
                  kOpComment);
}

int Xl_PushGS(DrvPdev* pdev) { return op(pdev, kOpPushGS); }
int Xl_PopGS(DrvPdev* pdev) { return op(pdev, kOpPopGS); }

int Xl_BeginStream(DrvPdev* pdev, const char* name) {
    return withOp(Xl_ArrayUByteLong(pdev, textLength(name), reinterpret_cast<const BYTE*>(name)) ||
                      Xl_PutAttrId(pdev, kAttrStreamName),
                  pdev, kOpBeginStream);
}

int Xl_ReadStream(DrvPdev* pdev, DWORD length) {
    return withOp(attrUInt32(pdev, length, kAttrStreamDataLength), pdev, kOpReadStream);
}

int Xl_EndStream(DrvPdev* pdev) { return op(pdev, kOpEndStream); }

int Xl_ExecStream(DrvPdev* pdev, const char* name) {
    if (!pdev) return -1;
    // Forgotten before the write: even a stream sent only in part may have changed the state.
    Xl_ResetStateCache(pdev);
    return withOp(Xl_ArrayUByteLong(pdev, textLength(name), reinterpret_cast<const BYTE*>(name)) ||
                      Xl_PutAttrId(pdev, kAttrStreamName),
                  pdev, kOpExecStream);
}

int Xl_WriteVendorPc(DrvPdev* pdev, DWORD value) { return comment(pdev, "TZPC=%02d", static_cast<BYTE>(value)); }
int Xl_WriteVendorSr(DrvPdev* pdev, BYTE a, BYTE b) { return comment(pdev, "TZSR=%02d", static_cast<BYTE>(a + 4 * b)); }
int Xl_WriteVendorCc(DrvPdev* pdev) { return Xl_WriteComment(pdev, "TZCC=00"); }

// --- colour and sources ---

int Xl_SetColorSpace(DrvPdev* pdev, BYTE colorSpace) {
    if (!pdev) return -1;
    XlGraphicsCache& c = cache(pdev);
    if (c.colorSpace == colorSpace && c.paletteLength == 0) return 0;
    if (withOp(attrUByte(pdev, colorSpace, kAttrColorSpace), pdev, kOpSetColorSpace)) return -1;
    c.colorSpace = colorSpace;
    c.paletteLength = 0;
    colourSpaceSent(pdev);
    return 0;
}

int Xl_SetColorSpacePalette(DrvPdev* pdev, BYTE colorSpace, BYTE depth, WORD length, const BYTE* palette) {
    if (!pdev || (length && !palette)) return -1;
    const int padded = paddedPaletteSize(colorSpace, length);
    if (padded < 0) return -1;
    XlGraphicsCache& c = cache(pdev);
    const WORD kept = std::min<WORD>(length, kXlPaletteMax);
    if (c.colorSpace == colorSpace && c.paletteDepth == depth && c.paletteLength == length && length &&
        std::equal(palette, palette + kept, c.palette))
        return 0;
    BYTE data[kXlPaletteMax] = {};
    if (length) std::copy(palette, palette + length, data);
    if (withOp(attrUByte(pdev, colorSpace, kAttrColorSpace) || attrUByte(pdev, depth, kAttrPaletteDepth) ||
                   attrBytes(pdev, static_cast<WORD>(padded), data, kAttrPaletteData),
               pdev, kOpSetColorSpace))
        return -1;
    c.colorSpace = colorSpace;
    c.paletteDepth = depth;
    c.paletteLength = length;
    std::copy(data, data + kept, c.palette);
    colourSpaceSent(pdev);
    return 0;
}

int Xl_SetBrushNull(DrvPdev* pdev) { return pdev ? sourceNull(pdev, cache(pdev).brush, kAttrNullBrush, kOpSetBrushSource) : -1; }
int Xl_SetPenNull(DrvPdev* pdev) { return pdev ? sourceNull(pdev, cache(pdev).pen, kAttrNullPen, kOpSetPenSource) : -1; }
int Xl_SetBrushGray(DrvPdev* pdev, BYTE gray) { return pdev ? sourceGray(pdev, cache(pdev).brush, gray, kOpSetBrushSource) : -1; }
int Xl_SetPenGray(DrvPdev* pdev, BYTE gray) { return pdev ? sourceGray(pdev, cache(pdev).pen, gray, kOpSetPenSource) : -1; }
int Xl_SetBrushRgb(DrvPdev* pdev, BYTE r, BYTE g, BYTE b) {
    return pdev ? sourceRgb(pdev, cache(pdev).brush, r, g, b, kOpSetBrushSource) : -1;
}
int Xl_SetPenRgb(DrvPdev* pdev, BYTE r, BYTE g, BYTE b) {
    return pdev ? sourceRgb(pdev, cache(pdev).pen, r, g, b, kOpSetPenSource) : -1;
}
int Xl_SetBrushPattern(DrvPdev* pdev, SHORT patternId, SHORT originX, SHORT originY, WORD destWidth, WORD destHeight) {
    return sourcePattern(pdev, patternId, originX, originY, destWidth, destHeight, kOpSetBrushSource);
}
int Xl_SetPenPattern(DrvPdev* pdev, SHORT patternId, SHORT originX, SHORT originY, WORD destWidth, WORD destHeight) {
    return sourcePattern(pdev, patternId, originX, originY, destWidth, destHeight, kOpSetPenSource);
}

// --- line and fill ---

namespace {
int cachedByte(DrvPdev* pdev, BYTE XlGraphicsCache::*field, BYTE value, WORD attr, BYTE code) {
    if (!pdev) return -1;
    if (cache(pdev).*field == value) return 0;
    if (withOp(attrUByte(pdev, value, attr), pdev, code)) return -1;
    cache(pdev).*field = value;
    return 0;
}
}  // namespace

int Xl_SetFillMode(DrvPdev* pdev, BYTE mode) { return cachedByte(pdev, &XlGraphicsCache::fillMode, mode, kAttrFillMode, kOpSetFillMode); }
int Xl_SetLineCap(DrvPdev* pdev, BYTE cap) { return cachedByte(pdev, &XlGraphicsCache::lineCap, cap, kAttrLineCapStyle, kOpSetLineCap); }
int Xl_SetLineJoin(DrvPdev* pdev, BYTE join) {
    return cachedByte(pdev, &XlGraphicsCache::lineJoin, join, kAttrLineJoinStyle, kOpSetLineJoin);
}
int Xl_SetPaintTxMode(DrvPdev* pdev, BYTE mode) {
    return cachedByte(pdev, &XlGraphicsCache::paintTxMode, mode, kAttrTxMode, kOpSetPaintTxMode);
}
int Xl_SetSourceTxMode(DrvPdev* pdev, BYTE mode) {
    return cachedByte(pdev, &XlGraphicsCache::sourceTxMode, mode, kAttrTxMode, kOpSetSourceTxMode);
}

int Xl_SetMiterLimit(DrvPdev* pdev, WORD value) {
    if (!pdev) return -1;
    XlGraphicsCache& c = cache(pdev);
    if (c.miterWhole == value) return 0;
    if (withOp(attrUInt16(pdev, value, kAttrMiterLength), pdev, kOpSetMiterLimit)) return -1;
    c.miterWhole = value;
    c.miterReal = -1.0f;
    return 0;
}

int Xl_SetMiterLimitReal(DrvPdev* pdev, float value) {
    if (!pdev || std::isnan(value)) return -1;
    if (value >= 0.0f && value <= 65535.0f && std::floor(value) == value)
        return Xl_SetMiterLimit(pdev, static_cast<WORD>(value));
    // 0 would mean the default of 10, so a limit between 0 and 1 goes out as 1, the least a
    // reader applies anyway.
    const float whole = value < 1.0f ? 1.0f : value > 65535.0f ? 65535.0f : std::floor(value + 0.5f);
    return Xl_SetMiterLimit(pdev, static_cast<WORD>(whole));
}

int Xl_SetSolidLine(DrvPdev* pdev) {
    if (!pdev) return -1;
    if (cache(pdev).dashCount == 0) return 0;
    if (withOp(attrUByte(pdev, 0, kAttrSolidLine), pdev, kOpSetLineDash)) return -1;
    cache(pdev).dashCount = 0;
    return 0;
}

namespace {
// The elements a reader takes for a dash of `count`: the shortest period that repeats through the
// whole pattern when it is longer than the format's 20, else its first 20. Dash and gap
// lengths then follow each other as before, at least for the first 20.
WORD dashSent(WORD count, const WORD* elements) {
    if (count <= kXlDashCacheMax) return count;
    for (WORD period = 1; period <= kXlDashCacheMax; ++period) {
        if (count % period) continue;
        bool repeats = true;
        for (WORD i = period; i < count && repeats; ++i) repeats = elements[i] == elements[i - period];
        if (repeats) return period;
    }
    return kXlDashCacheMax;
}
}  // namespace

int Xl_SetLineDash(DrvPdev* pdev, WORD count, const WORD* elements, WORD offset) {
    if (!pdev || (count && !elements)) return -1;
    if (count == 0) return Xl_SetSolidLine(pdev);
    XlGraphicsCache& c = cache(pdev);
    const int kept = std::min<int>(count, kXlDashCacheMax);
    if (c.dashCount == count && c.dashOffset == offset && std::equal(elements, elements + kept, c.dash)) return 0;
    if (Xl_ArrayUInt16(pdev, dashSent(count, elements), elements) || Xl_PutAttrId(pdev, kAttrLineDashStyle)) return -1;
    if (offset && attrUInt16(pdev, offset, kAttrDashOffset)) return -1;
    if (op(pdev, kOpSetLineDash)) return -1;
    c.dashOffset = offset;
    if (count <= kXlDashCacheMax) {
        c.dashCount = count;
        std::copy(elements, elements + count, c.dash);
    } else {
        c.dashCount = -1;  // too long to keep: always sent again
    }
    return 0;
}

int Xl_SetPenWidth(DrvPdev* pdev, WORD width) {
    if (!pdev) return -1;
    if (cache(pdev).penWidth == width) return 0;
    if (withOp(attrUInt16(pdev, width, kAttrPenWidth), pdev, kOpSetPenWidth)) return -1;
    cache(pdev).penWidth = width;
    return 0;
}

// --- clip and transfer modes ---

int Xl_SetClipReplace(DrvPdev* pdev, BYTE region) {
    if (!pdev) return -1;
    if (withOp(attrUByte(pdev, region, kAttrClipRegion), pdev, kOpSetClipReplace)) return -1;
    cache(pdev).clip.state = 2;
    cache(pdev).clip.region = region;
    return 0;
}

int Xl_SetClipRectangle(DrvPdev* pdev, BYTE region, LONG x1, LONG y1, LONG x2, LONG y2) {
    if (!pdev) return -1;
    auto& clip = cache(pdev).clip;
    const INT32 rect[4] = {x1, y1, x2, y2};
    if (clip.state == 1 && clip.region == region && std::equal(rect, rect + 4, clip.rect)) return 0;
    XlPoint p[2] = {{x1, y1}, {x2, y2}};
    if (framed(pdev, p, 2, kOpSetClipRectangle,
               [&] { return attrUByte(pdev, region, kAttrClipRegion) || boxAttribute(pdev, p); }))
        return -1;
    clip.state = 1;
    clip.region = region;
    std::copy(rect, rect + 4, clip.rect);
    return 0;
}

int Xl_SetClipToPage(DrvPdev* pdev) {
    if (!pdev) return -1;
    if (cache(pdev).clip.state == 0) return 0;
    if (op(pdev, kOpSetClipToPage)) return -1;
    cache(pdev).clip.state = 0;
    return 0;
}

int Xl_SetClipMode(DrvPdev* pdev, BYTE mode) {
    if (!pdev) return -1;
    if (cache(pdev).clip.mode == mode) return 0;
    if (withOp(attrUByte(pdev, mode, kAttrClipMode), pdev, kOpSetClipMode)) return -1;
    cache(pdev).clip.mode = mode;
    return 0;
}

int Xl_SetRop(DrvPdev* pdev, BYTE rop) {
    if (!pdev) return -1;
    if (cache(pdev).rop == rop) return 0;
    if (withOp(attrUByte(pdev, rop, kAttrROP3), pdev, kOpSetROP)) return -1;
    cache(pdev).rop = rop;
    return 0;
}

// --- page transform ---

int Xl_SetPageDefaultCTM(DrvPdev* pdev) {
    if (!pdev || op(pdev, kOpSetPageDefaultCTM)) return -1;
    transformSent(pdev, 1);
    return 0;
}

int Xl_SetPageOrigin(DrvPdev* pdev, SHORT x, SHORT y) {
    if (!pdev || withOp(Xl_ValueSInt16XY(pdev, x, y) || Xl_PutAttrId(pdev, kAttrPageOrigin), pdev, kOpSetPageOrigin))
        return -1;
    transformSent(pdev, 0);
    return 0;
}

int Xl_SetPageRotation(DrvPdev* pdev, SHORT angle) {
    if (!pdev) return -1;
    int a = angle;
    if (a < -360) a = -(((-a - 361) % 360) + 1);
    else if (a > 360) a = ((a - 361) % 360) + 1;
    if (withOp(attrSInt16(pdev, static_cast<SHORT>(a), kAttrPageAngle), pdev, kOpSetPageRotation)) return -1;
    transformSent(pdev, 0);
    return 0;
}

int Xl_SetPageScale(DrvPdev* pdev, float sx, float sy) {
    if (!pdev || withOp(Xl_ValueReal32XY(pdev, sx, sy) || Xl_PutAttrId(pdev, kAttrPageScale), pdev, kOpSetPageScale))
        return -1;
    transformSent(pdev, 0);
    return 0;
}

// --- paths and shapes ---

int Xl_NewPath(DrvPdev* pdev) { return op(pdev, kOpNewPath); }
int Xl_CloseSubPath(DrvPdev* pdev) { return op(pdev, kOpCloseSubPath); }
int Xl_PaintPath(DrvPdev* pdev) { return op(pdev, kOpPaintPath); }
int Xl_SetCursor(DrvPdev* pdev, LONG x, LONG y) { return framedPoint(pdev, x, y, kAttrPoint, kOpSetCursor); }
int Xl_LineTo(DrvPdev* pdev, LONG x, LONG y) { return framedPoint(pdev, x, y, kAttrEndPoint, kOpLinePath); }
int Xl_LinePoints(DrvPdev* pdev, WORD count, const BYTE* points, BYTE pointType, int relative) {
    return pointRun(pdev, count, points, pointType, relative ? kOpLineRelPath : kOpLinePath);
}
int Xl_BezierPoints(DrvPdev* pdev, WORD count, const BYTE* points, BYTE pointType, int relative) {
    return pointRun(pdev, count, points, pointType, relative ? kOpBezierRelPath : kOpBezierPath);
}
int Xl_Rectangle(DrvPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2) { return framedBox(pdev, x1, y1, x2, y2, kOpRectangle); }
int Xl_Ellipse(DrvPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2) { return framedBox(pdev, x1, y1, x2, y2, kOpEllipse); }

// --- images and raster patterns ---

int Xl_BeginImage(DrvPdev* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth, WORD sourceHeight,
                  WORD destWidth, WORD destHeight) {
    if (!pdev || withOp(imageHeader(pdev, colorMapping, colorDepth, sourceWidth, sourceHeight, destWidth, destHeight),
                        pdev, kOpBeginImage))
        return -1;
    rasterBegun(pdev, colorMapping, colorDepth, sourceWidth, sourceHeight);
    return 0;
}

int Xl_ReadImage(DrvPdev* pdev, WORD startLine, WORD blockHeight, BYTE compressMode, WORD padBytes, DWORD dataLength) {
    return readBlock(pdev, startLine, blockHeight, compressMode, padBytes, dataLength, kOpReadImage);
}

int Xl_ImageData(DrvPdev* pdev, DWORD length, const void* bytes) { return Xl_PutBytes(pdev, length, bytes); }
int Xl_EndImage(DrvPdev* pdev) { return pdev ? endRaster(pdev, kOpEndImage) : -1; }

int Xl_BeginRastPattern(DrvPdev* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth, WORD sourceHeight,
                        WORD destWidth, WORD destHeight, SHORT patternId, BYTE persistence) {
    if (!pdev || withOp(imageHeader(pdev, colorMapping, colorDepth, sourceWidth, sourceHeight, destWidth, destHeight) ||
                            attrSInt16(pdev, patternId, kAttrPatternDefineID) ||
                            attrUByte(pdev, persistence, kAttrPatternPersistence),
                        pdev, kOpBeginRastPattern))
        return -1;
    rasterBegun(pdev, colorMapping, colorDepth, sourceWidth, sourceHeight);
    return 0;
}

int Xl_ReadRastPattern(DrvPdev* pdev, WORD startLine, WORD blockHeight, BYTE compressMode, WORD padBytes,
                       DWORD dataLength) {
    return readBlock(pdev, startLine, blockHeight, compressMode, padBytes, dataLength, kOpReadRastPattern);
}

int Xl_ReadRastPatternData(DrvPdev* pdev, WORD startLine, WORD blockHeight, BYTE compressMode, WORD padBytes,
                           DWORD dataLength, const void* bytes) {
    if (Xl_ReadRastPattern(pdev, startLine, blockHeight, compressMode, padBytes, dataLength)) return -1;
    return Xl_PutBytes(pdev, dataLength, bytes);
}

int Xl_DefineBrushPattern(DrvPdev* pdev, const XlPatternDefinition& pattern) {
    return pdev ? definePattern(pdev, cache(pdev).brush, pattern, kOpSetBrushSource) : -1;
}
int Xl_DefinePenPattern(DrvPdev* pdev, const XlPatternDefinition& pattern) {
    return pdev ? definePattern(pdev, cache(pdev).pen, pattern, kOpSetPenSource) : -1;
}

// --- fonts and text ---

int Xl_BeginFontHeader(DrvPdev* pdev, WORD nameLength, const BYTE* name) {
    return withOp(attrBytes(pdev, nameLength, name, kAttrFontName) || attrUByte(pdev, 0, kAttrFontFormat), pdev,
                  kOpBeginFontHeader);
}

int Xl_ReadFontHeader(DrvPdev* pdev, WORD length, const BYTE* data) {
    if (withOp(attrUInt16(pdev, length, kAttrFontHeaderLength), pdev, kOpReadFontHeader)) return -1;
    return Xl_PutEmbeddedData(pdev, length, data);
}

int Xl_EndFontHeader(DrvPdev* pdev) { return op(pdev, kOpEndFontHeader); }
int Xl_BeginChar(DrvPdev* pdev, WORD nameLength, const BYTE* name) { return nameOperator(pdev, nameLength, name, kOpBeginChar); }

int Xl_ReadChar(DrvPdev* pdev, WORD charCode, DWORD length, const BYTE* data) {
    // CharDataSize is a uint16 in the format: a character's data is at most 65535 bytes.
    if (length > 0xFFFF) return -1;
    if (withOp(attrUInt16(pdev, charCode, kAttrCharCode) || attrUInt16(pdev, WORD(length), kAttrCharDataSize), pdev,
               kOpReadChar))
        return -1;
    return Xl_PutEmbeddedData(pdev, length, data);
}

int Xl_EndChar(DrvPdev* pdev) { return op(pdev, kOpEndChar); }
int Xl_RemoveFont(DrvPdev* pdev, WORD nameLength, const BYTE* name) { return nameOperator(pdev, nameLength, name, kOpRemoveFont); }

int Xl_SetFont(DrvPdev* pdev, WORD nameLength, const BYTE* name, float charSize, WORD symbolSet) {
    if (!pdev || (nameLength && !name)) return -1;
    XlTextState& t = textState(pdev);
    // A name too long for the cache is never taken as equal: it is sent every time.
    const bool cacheable = nameLength < sizeof t.fontName;
    if (!t.invalid && cacheable && t.charSize == charSize && t.symbolSet == symbolSet &&
        std::strlen(t.fontName) == nameLength && std::equal(name, name + nameLength, t.fontName))
        return 0;
    t.charSize = charSize;
    t.symbolSet = symbolSet;
    std::fill(std::begin(t.fontName), std::end(t.fontName), 0);
    if (cacheable && nameLength) std::copy(name, name + nameLength, t.fontName);
    return withOp(attrBytes(pdev, nameLength, name, kAttrFontName) || attrReal32(pdev, charSize, kAttrCharSize) ||
                      attrUInt16(pdev, symbolSet, kAttrSymbolSet),
                  pdev, kOpSetFont);
}

int Xl_SetCharAngle(DrvPdev* pdev, SHORT angle) {
    if (!pdev) return -1;
    XlTextState& t = textState(pdev);
    if (!t.invalid && t.charAngle == angle) return 0;
    t.charAngle = angle;
    return charAngle(pdev, angle);
}

namespace {
// CharScale and CharShear: a pair of reals; once text was written the angle is sent after
// them again.
int charPair(DrvPdev* pdev, float (XlTextState::*field)[2], float x, float y, WORD attr, BYTE code) {
    if (!pdev) return -1;
    XlTextState& t = textState(pdev);
    const bool valid = !t.invalid;
    if (valid && (t.*field)[0] == x && (t.*field)[1] == y) return 0;
    (t.*field)[0] = x;
    (t.*field)[1] = y;
    if (withOp(Xl_ValueReal32XY(pdev, x, y) || Xl_PutAttrId(pdev, attr), pdev, code)) return -1;
    return followWithAngle(pdev, valid);
}
}  // namespace

int Xl_SetCharScale(DrvPdev* pdev, float sx, float sy) {
    return charPair(pdev, &XlTextState::charScale, sx, sy, kAttrCharScale, kOpSetCharScale);
}

int Xl_SetCharShear(DrvPdev* pdev, float hx, float hy) {
    return charPair(pdev, &XlTextState::charShear, hx, hy, kAttrCharShear, kOpSetCharShear);
}

int Xl_SetCharBoldValue(DrvPdev* pdev, float bold) {
    if (!pdev) return -1;
    XlTextState& t = textState(pdev);
    if (!t.invalid && t.charBold == bold) return 0;
    t.charBold = bold;
    return withOp(attrReal32(pdev, bold, kAttrCharBoldValue), pdev, kOpSetCharBoldValue);
}

int Xl_SetCharSubMode(DrvPdev* pdev, WORD length, const BYTE* array) {
    if (!pdev || !array || length == 0) return -1;
    XlTextState& t = textState(pdev);
    if (!t.invalid && t.charSubMode == array[0]) return 0;
    t.charSubMode = array[0];
    // The array holds exactly one element in the format; the first is the mode.
    return withOp(attrBytes(pdev, 1, array, kAttrCharSubModeArray), pdev, kOpSetCharSubMode);
}

int Xl_SetCharAttributes(DrvPdev* pdev, BYTE writingMode) {
    if (!pdev) return -1;
    XlTextState& t = textState(pdev);
    if (!t.invalid && t.writingMode == writingMode) return 0;
    t.writingMode = writingMode;
    return withOp(attrUByte(pdev, writingMode, kAttrWritingMode), pdev, kOpSetCharAttributes);
}

int Xl_Text(DrvPdev* pdev, WORD count, const WORD* characters, int hasX, int hasY, const SHORT* xSpacing,
            const SHORT* ySpacing) {
    if (!pdev) return -1;
    if (Xl_ArrayUInt16(pdev, count, characters) || Xl_PutAttrId(pdev, kAttrTextData)) return -1;
    if (hasX && (Xl_ArraySInt16(pdev, count, xSpacing) || Xl_PutAttrId(pdev, kAttrXSpacingData))) return -1;
    if (hasY && (Xl_ArraySInt16(pdev, count, ySpacing) || Xl_PutAttrId(pdev, kAttrYSpacingData))) return -1;
    if (op(pdev, kOpText)) return -1;
    textState(pdev).invalid = 0;
    return 0;
}
