// Bitmap fonts made of the engine's glyph bitmaps. A simulated-bold glyph is drawn again at
// every point of a small rectangle's border, which thickens its strokes by the rectangle's size
// in every direction the margins give.
#include "bitmap_font.h"

#include <cstring>

#include "drvpdev.h"
#include "drvservices.h"
#include "rd_settings.h"
#include "xl_ops.h"

namespace {

inline constexpr BYTE kTechnologyBitmap = 254;
inline constexpr WORD kSymbolSetBitmap = 309;
inline constexpr WORD kNullSegment = 0xFFFF;
inline constexpr BYTE kSegmentResolution[2] = {'B', 'R'};
inline constexpr DWORD kResolutionSegmentSize = 4;
inline constexpr WORD kDefaultResolution = 72;
// The sizes (hundredths of a point) below which each set of margins applies, and the steps of
// the larger sizes.
struct BoldStep {
    LONG below;
    BoldMargins margins;
};
// clang-format off
inline constexpr BoldStep kBoldSteps[] = {
    {650, {0, 0, 0, 0}}, {1500, {0, 1, 1, 0}}, {2100, {1, 1, 1, 1}}, {2500, {1, 2, 2, 1}}, {2900, {2, 2, 2, 2}},
};
// clang-format on
inline constexpr LONG kBoldLargeFrom = 2900, kBoldLargeStep = 600, kBoldLargeBase = 5;
inline constexpr LONG kBitmapSideMax = 16384;

void put16(BYTE* p, WORD v) { p[0] = BYTE(v >> 8), p[1] = BYTE(v); }

// The device refuses a resolution of 0: a setting that cannot be read takes the page's.
WORD resolution(DrvPdev* pdev, WORD setting, WORD page) {
    const WORD r = Pdev_GetSetting16(pdev, setting);
    return r ? r : page;
}

bool pixel(const BYTE* rows, LONG rowBytes, LONG x, LONG y) { return rows[y * rowBytes + x / 8] & (0x80 >> (x % 8)); }
void setPixel(BYTE* rows, LONG rowBytes, LONG x, LONG y) { rows[y * rowBytes + x / 8] |= BYTE(0x80 >> (x % 8)); }

}  // namespace

BoldMargins BitmapBold_Margins(LONG s) {
    for (const BoldStep& step : kBoldSteps)
        if (s < step.below) return step.margins;
    const LONG n = (s - kBoldLargeFrom) / kBoldLargeStep + kBoldLargeBase;
    return BoldMargins{n / 2, n - n / 2, n - n / 2, n / 2};
}

LONG BitmapBold_Size(float charSize, WORD xResolution) {
    const float resolution = xResolution ? float(xResolution) : float(kDefaultResolution);
    return LONG(charSize * 7200.0f / resolution);
}

void BitmapFont_MakeHeader(BYTE header[kBitmapFontHeaderSize], WORD capacity, WORD xResolution, WORD yResolution) {
    std::memset(header, 0, kBitmapFontHeaderSize);
    put16(header + 2, kSymbolSetBitmap);
    header[4] = kTechnologyBitmap;
    put16(header + 6, capacity);
    std::memcpy(header + 8, kSegmentResolution, 2);
    header[13] = BYTE(kResolutionSegmentSize);
    put16(header + 14, xResolution);
    put16(header + 16, yResolution);
    put16(header + 18, kNullSegment);
}

int BitmapFont_SendHeader(DrvPdev* pdev, const char* name, WORD capacity) {
    if (!pdev || !name) return -1;
    BYTE header[kBitmapFontHeaderSize];
    BitmapFont_MakeHeader(header, capacity, resolution(pdev, kSetResolution, pdev->resolutionX),
                          resolution(pdev, kSetResolutionY, pdev->resolutionY));
    const WORD nameLength = WORD(strnlen(name, 0xFFFF));
    if (Xl_BeginFontHeader(pdev, nameLength, reinterpret_cast<const BYTE*>(name))) return -1;
    const int rc = Xl_ReadFontHeader(pdev, WORD(sizeof header), header);
    // A begun header is ended whatever happened to its data, so the stream stays well formed.
    const int end = Xl_EndFontHeader(pdev);
    return rc || end ? -1 : 0;
}

BYTE* BitmapGlyph_MakeData(const GLYPHBITS* bits, const BoldMargins& margins, DWORD* size) {
    *size = 0;
    if (!bits || bits->sizlBitmap.cx < 0 || bits->sizlBitmap.cy < 0 || bits->sizlBitmap.cx > kBitmapSideMax ||
        bits->sizlBitmap.cy > kBitmapSideMax)
        return nullptr;
    // The device takes no empty character: a glyph without bits is one blank pixel.
    const bool empty = bits->sizlBitmap.cx == 0 || bits->sizlBitmap.cy == 0;
    const LONG w = empty ? 1 : bits->sizlBitmap.cx, h = empty ? 1 : bits->sizlBitmap.cy;
    const LONG outW = w + margins.left + margins.right, outH = h + margins.top + margins.bottom;
    if (outW > kBitmapSideMax || outH > kBitmapSideMax) return nullptr;
    const LONG inRow = (w + 7) / 8, outRow = (outW + 7) / 8;
    const DWORD total = kBitmapCharHeader + DWORD(outRow) * DWORD(outH);
    auto* data = static_cast<BYTE*>(GlobalAlloc(GPTR, total));
    if (!data) return nullptr;
    put16(data + 2, WORD(SHORT(bits->ptlOrigin.x - margins.left)));
    put16(data + 4, WORD(SHORT(-bits->ptlOrigin.y + margins.top)));
    put16(data + 6, WORD(outW));
    put16(data + 8, WORD(outH));
    BYTE* rows = data + kBitmapCharHeader;
    const bool grow = margins.left || margins.top || margins.right || margins.bottom;
    if (!empty && !grow) {
        for (LONG y = 0; y < h; ++y) std::memcpy(rows + y * outRow, bits->aj + y * inRow, size_t(inRow));
    } else if (!empty) {
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x) {
                if (!pixel(bits->aj, inRow, x, y)) continue;
                const LONG cx = x + margins.left, cy = y + margins.top;
                setPixel(rows, outRow, cx, cy);
                for (LONG dy = -margins.top; dy <= margins.bottom; ++dy)
                    for (LONG dx = -margins.left; dx <= margins.right; ++dx)
                        if (dy == -margins.top || dy == margins.bottom || dx == -margins.left || dx == margins.right)
                            setPixel(rows, outRow, cx + dx, cy + dy);
            }
    }
    *size = total;
    return data;
}

int BitmapGlyph_Send(DrvPdev* pdev, FONTOBJ* fo, const GLYPHPOS* position, WORD code, float charSize) {
    if (!pdev || !fo || !position) return -1;
    const GLYPHBITS* bits = position->pgdf ? position->pgdf->pgb : nullptr;
    if (!bits) {
        HGLYPH glyph = position->hg;
        void* got = nullptr;
        if (FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &glyph, &got) != 1 || !got) return -1;
        bits = static_cast<const GLYPHDATA*>(got)->gdf.pgb;
    }
    BoldMargins margins{0, 0, 0, 0};
    if ((fo->flFontType & FO_SIM_BOLD) && !Env_GetCachedFlag())
        margins = BitmapBold_Margins(BitmapBold_Size(charSize, resolution(pdev, kSetResolution, pdev->resolutionX)));
    DWORD size = 0;
    BYTE* data = BitmapGlyph_MakeData(bits, margins, &size);
    if (!data) return -1;
    const int rc = Xl_ReadChar(pdev, code, size, data);
    GlobalFree(data);
    return rc ? -1 : 0;
}
