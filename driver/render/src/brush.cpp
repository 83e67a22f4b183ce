// Brushes and pens: realising the engine's hatch and pattern brushes, and selecting a brush
// with its raster operation as the PCL XL paint source. The operator setters compare with the
// state last written, so a run of fills with one brush costs its source once.
#include "brush.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "clarix_color.h"
#include "colour_census.h"
#include "draw_modes.h"
#include "draw_failures.h"
#include "drvpdev.h"
#include "raster_codec.h"
#include "rd_settings.h"
#include "xl_ops.h"

namespace {

constexpr DWORD kHeaderSize = sizeof(RealizedBrush);
constexpr BYTE kSpaceGray = 1, kSpaceRgb = kXlColorSpaceRGB;
constexpr BYTE kDepth8 = 2;  // PaletteDepth and ColorDepth e8Bit
constexpr BYTE kMapDirect = 0, kMapIndexed = 1;
constexpr BYTE kRopOverlayDots = 0xA0, kRopOverlayColour = 0xFA;
constexpr DWORD kWhite = 0xFFFFFF, kBlack = 0;
constexpr BYTE kMixNop = 11;
// Largest side of a pattern: PCL XL sizes are 16-bit and the engine's patterns are small.
constexpr LONG kPatternSideMax = 0x7FFF;

// check-driver-numbers: table begin (the raster mix codes of the DDI and their ROP3s)
// Index = mix code mod 16: R2_BLACK (1) .. R2_WHITE (16, index 0).
constexpr BYTE kMixRop3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                               0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};
// check-driver-numbers: table end

// check-driver-numbers: table begin (hatch bitmaps, 16 rows each)
constexpr WORD kHatchRows[6][16] = {
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0x0000, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
     0xFFFF, 0xFFFF},
    {0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F,
     0xFE7F, 0xFE7F},
    {0x3FFF, 0x9FFF, 0xCFFF, 0xE7FF, 0xF3FF, 0xF9FF, 0xFCFF, 0xFE7F, 0xFF3F, 0xFF9F, 0xFFCF, 0xFFE7, 0xFFF3, 0xFFF9,
     0xFFFC, 0x7FFE},
    {0x7FFE, 0xFFFC, 0xFFF9, 0xFFF3, 0xFFE7, 0xFFCF, 0xFF9F, 0xFF3F, 0xFE7F, 0xFCFF, 0xF9FF, 0xF3FF, 0xE7FF, 0xCFFF,
     0x9FFF, 0x3FFF},
    {0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0x0000, 0x0000, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F,
     0xFE7F, 0xFE7F},
    {0x3FFE, 0x9FFC, 0xCFF9, 0xE7F3, 0xF3E7, 0xF9CF, 0xFC9F, 0xFE3F, 0xFE3F, 0xFC9F, 0xF9CF, 0xF3E7, 0xE7F3, 0xCFF9,
     0x9FFC, 0x3FFE},
};
// check-driver-numbers: table end

// check-driver-numbers: table begin (the dotted overlay pattern's rows)
constexpr BYTE kOverlayRows[8] = {0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE, 0xEE};
// check-driver-numbers: table end

void colourBytes(DWORD colour, BYTE* out) {
    out[0] = BYTE(colour);
    out[1] = BYTE(colour >> 8);
    out[2] = BYTE(colour >> 16);
}

const BYTE* brushBits(const RealizedBrush* rb) { return reinterpret_cast<const BYTE*>(rb) + kHeaderSize; }
const DWORD* brushColours(const RealizedBrush* rb) {
    return reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(rb) + rb->colourOffset);
}

bool modes(DrvPdev* pdev, BYTE mode) { return !Xl_SetPaintTxMode(pdev, mode) && !Xl_SetSourceTxMode(pdev, mode); }

bool setNull(DrvPdev* pdev, BYTE role) {
    return role == kRolePen ? !Xl_SetPenNull(pdev) : !Xl_SetBrushNull(pdev);
}

bool define(DrvPdev* pdev, BYTE role, const XlPatternDefinition& p) {
    return role == kRolePen ? !Xl_DefinePenPattern(pdev, p) : !Xl_DefineBrushPattern(pdev, p);
}

// The job's resolution, read from its settings when the job began.
DWORD resolution(const DrvPdev* pdev) { return pdev->resolutionX ? pdev->resolutionX : 600; }

// The scale kind of the standard hatches.
constexpr int kScaleHatch = 0;

WORD destinationSide(DrvPdev* pdev, DWORD pixels, int kind) {
    // A hatch is the engine's: its lines one dot wide eight dots apart whatever the resolution
    // and the pattern settings, as the application saw it on the screen and in a memory DC.
    // Its bitmap has two pixels a line, so two pixels go to a dot.
    if (kind == kScaleHatch) return WORD(std::clamp<DWORD>(pixels / 2, 1, 0xFFFF));
    const DWORD dpi = resolution(pdev);
    // A device refuses a pattern of no size: a pattern pixel covers at least one dot.
    const UINT64 side = UINT64(dpi) * pixels * Pattern_DotsPerPixel(pdev, kind) / 1200;
    return WORD(std::clamp<UINT64>(side, 1, 0xFFFF));
}

void patternOrigin(const POINTL* origin, XlPatternDefinition& p) {
    p.originX = origin ? SHORT(origin->x) : SHORT(0);
    p.originY = origin ? SHORT(origin->y) : SHORT(0);
}

int bitAt(const BYTE* row, DWORD x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

}  // namespace

// --- realisation ---

BOOL Drv_RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate, ULONG hatch) {
    if (!brush || !target || !pattern || !xlate || !Pdev_IsValid(reinterpret_cast<DrvPdev*>(target->dhpdev))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool isPattern = hatch >= HS_DDI_MAX;
    DWORD bits = 0;
    if (isPattern) {
        switch (pattern->iBitmapFormat) {
        case BMF_1BPP: bits = 1; break;
        case BMF_4BPP: bits = 4; break;
        case BMF_8BPP: bits = 8; break;
        case BMF_16BPP: case BMF_24BPP: case BMF_32BPP: bits = 24; break;
        default: return FALSE;
        }
    }
    const LONG w = isPattern ? pattern->sizlBitmap.cx : 0, h = isPattern ? pattern->sizlBitmap.cy : 0;
    // A pattern without pixels or beyond the format's sizes cannot be drawn: left unrealised,
    // as an unsupported format is, instead of sizing a record from a wrapped product.
    if (isPattern && (w <= 0 || h <= 0 || w > kPatternSideMax || h > kPatternSideMax || !pattern->pvScan0))
        return FALSE;
    const DWORD rowBytes = (DWORD(w) * bits + 31) / 32 * 4;
    const DWORD patternBytes = rowBytes * DWORD(h);
    const DWORD colours = (xlate->flXlate & XO_TABLE) && xlate->pulXlate ? std::min<ULONG>(xlate->cEntries, 256) : 0;
    auto* rb = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, kHeaderSize + patternBytes + 4 * colours));
    if (!rb) return FALSE;
    rb->hatch = hatch;
    rb->colourCount = colours;
    rb->colourOffset = kHeaderSize + patternBytes;
    if (colours) std::memcpy(reinterpret_cast<BYTE*>(rb) + rb->colourOffset, xlate->pulXlate, 4 * colours);
    if (isPattern) {
        rb->width = DWORD(w);
        rb->height = DWORD(h);
        rb->flags = pattern->fjBitmap | BMF_TOPDOWN;
        rb->format = bits == 24 ? DWORD(BMF_24BPP) : DWORD(pattern->iBitmapFormat);
        BYTE* out = reinterpret_cast<BYTE*>(rb) + kHeaderSize;
        const LONG stride = pattern->lDelta;
        const DWORD sourceBytes = DWORD(stride < 0 ? -stride : stride);
        for (LONG y = 0; y < h; ++y, out += rowBytes) {
            const BYTE* row = static_cast<const BYTE*>(pattern->pvScan0) + std::ptrdiff_t(y) * stride;
            switch (pattern->iBitmapFormat) {
            case BMF_16BPP:
            case BMF_32BPP:
                for (LONG x = 0; x < w; ++x) {
                    ULONG pixel = 0;
                    if (pattern->iBitmapFormat == BMF_16BPP) {
                        WORD v;
                        std::memcpy(&v, row + 2 * x, 2);
                        pixel = v;
                    } else {
                        std::memcpy(&pixel, row + 4 * x, 4);
                    }
                    colourBytes(XLATEOBJ_iXlate(xlate, pixel), out + 3 * x);
                }
                break;
            case BMF_24BPP: std::memcpy(out, row, 3 * size_t(w)); break;
            default: std::memcpy(out, row, std::min(rowBytes, sourceBytes)); break;
            }
        }
    }
    brush->pvRbrush = rb;
    return TRUE;
}

// --- tables ---

WORD Rop4_ToMixPair(DWORD rop4) {
    auto code = [](BYTE rop3) -> WORD {
        for (int i = 0; i < 16; ++i)
            if (kMixRop3[i] == rop3) return WORD(i == 0 ? 16 : i);
        return 13;
    };
    return WORD(code(BYTE(rop4)) | code(BYTE(rop4 >> 8)) << 8);
}

DWORD Mix_ToRop4(MIX mix) { return DWORD(kMixRop3[(mix & 0xFF) % 16]) | DWORD(kMixRop3[((mix >> 8) & 0xFF) % 16]) << 8; }

const WORD* Hatch_Rows(DWORD style) { return style < 6 ? kHatchRows[style] : nullptr; }

DWORD Pattern_DotsPerPixel(DrvPdev* pdev, int kind) {
    if (kind == 2) return 48;
    auto per = [](DWORD dpi) { return std::max<DWORD>(1200 / dpi, 1); };
    // A pattern resolution of 0 is none of its own: pattern pixels follow the job's resolution,
    // one device dot each, as the engine draws them. (Hatches keep the engine's scale and do
    // not ask.)
    const DWORD dpi = Pdev_GetSetting16(pdev, kSetPatternResolution);
    if (Pdev_GetSetting16(pdev, kSetPatternAtResolution) == 1 || dpi == 0) return per(resolution(pdev));
    return per(dpi);
}

// --- colours ---

int Image_AnalyseColours(DrvPdev* pdev, const BYTE* pixels, DWORD width, DWORD height, const BYTE* palette,
                         DWORD paletteLength, int format, int bits) {
    if (!pdev || !pixels) return -1;
    // A page whose colour is decided from its content turns colour at the first colour it is
    // drawn with: exact grey counts as grey, or near grey when the job prints near grey as grey.
    if (Page_ColourSettled(pdev) != 1) {
        const int mode = Page_ColourUndecided(pdev) == 1 ? 1 : 2;
        constexpr int kColourFound = 1;
        int answer = 0;
        if (format == kRasterRgb24) answer = Raster_RgbGrayLevel(pixels, width, height, mode);
        else if (format == kRasterIndexedB && palette && (bits == 1 || bits == 4 || bits == 8))
            answer = Raster_IndexedGrayLevel(pixels, width, height, palette, paletteLength / 3, DWORD(bits), mode);
        if (answer == kColourFound && Page_ForceColour(pdev) != 0) return -1;
    }
    if (format != kRasterRgb24) return 0;
    // The census switches itself off past its limit, and the pixels after that tell it nothing;
    // its answer does not decide the drawing. A colour counted once is counted (or passed over)
    // again to no effect: a pixel the same as the one before it is skipped, sixteen at a time
    // across a flat stretch (margins, fills), where the row of 48 bytes equals itself three
    // bytes on.
    const UINT64 n = UINT64(width) * height;
    const auto add = [&](const BYTE* c) {
        (void)Census_Add(&pdev->census, DWORD(c[0]) | DWORD(c[1]) << 8 | DWORD(c[2]) << 16);
    };
    if (n == 0 || !pdev->census.enabled) return 0;
    add(pixels);
    for (UINT64 i = 1; i < n && pdev->census.enabled;) {
        const BYTE* c = pixels + 3 * i;
        if (i + 16 <= n && std::memcmp(c - 3, c, 48) == 0) {
            i += 16;
            continue;
        }
        if (c[0] != c[-3] || c[1] != c[-2] || c[2] != c[-1]) add(c);
        ++i;
    }
    return 0;
}

int Colour_ConvertOne(DrvPdev* pdev, const BYTE* colours, DWORD width, DWORD height, BYTE* out, int textFlag) {
    if (!pdev || !colours || !out || Image_AnalyseColours(pdev, colours, width, height, nullptr, 0, 4, 24))
        return kColourFailed;
    // Outside a document there is no colour context: the colours stay as they were drawn.
    if (!pdev->colourSetup) {
        std::memcpy(out, colours, size_t(width) * height * 3);
        return kColourRgb;
    }
    const int kind = textFlag ? kColourKindText : kColourKindOther;
    const int rc = ColorImage_Process(pdev->colourSetup, pdev, &pdev->devmode, colours, out, width, height, kind);
    return rc == 1 ? kColourRgb : rc == 2 ? kColourGray : kColourFailed;
}

BOOL Brush_SetSolid(DrvPdev* pdev, DWORD colour, BYTE role, int textFlag) {
    BYTE in[3], out[3];
    colourBytes(colour, in);
    const int kind = Colour_ConvertOne(pdev, in, 1, 1, out, textFlag);
    if (kind != kColourRgb && kind != kColourGray) return FALSE;
    const BYTE space = kind == kColourGray ? kSpaceGray : kSpaceRgb;
    auto one = [&](BYTE r) {
        if (Xl_SetColorSpace(pdev, space)) return false;
        if (kind == kColourGray) return r == kRolePen ? !Xl_SetPenGray(pdev, out[0]) : !Xl_SetBrushGray(pdev, out[0]);
        return r == kRolePen ? !Xl_SetPenRgb(pdev, out[2], out[1], out[0])
                             : !Xl_SetBrushRgb(pdev, out[2], out[1], out[0]);
    };
    if (role == kRoleBoth) return one(kRolePen) && one(kRoleBrush);
    return one(role);
}

// --- patterns ---

BOOL Brush_SetMonoPattern(DrvPdev* pdev, BYTE role, int mode, DWORD colour0, DWORD colour1, const POINTL* origin,
                          DWORD width, DWORD height, const BYTE* bits, int scaleKind) {
    if (role == kRoleBoth)
        return Brush_SetMonoPattern(pdev, kRolePen, mode, colour0, colour1, origin, width, height, bits, scaleKind) &&
               Brush_SetMonoPattern(pdev, kRoleBrush, mode, colour0, colour1, origin, width, height, bits, scaleKind);
    if (!pdev || !bits || !width || !height || width > 0xFFFF || height > 0xFFFF) return FALSE;
    if (mode == kPatternOpaque && colour0 == colour1) return modes(pdev, 0) && Brush_SetSolid(pdev, colour0, role, 0);
    const DWORD stride = (width + 31) / 32 * 4;
    const int first = bitAt(bits, 0);
    bool uniform = true;
    for (DWORD y = 0; y < height && uniform; ++y)
        for (DWORD x = 0; x < width && uniform; ++x) uniform = bitAt(bits + y * stride, x) == first;
    if (uniform) {
        if (mode == kPatternOpaque) return modes(pdev, 0) && Brush_SetSolid(pdev, first ? colour1 : colour0, role, 0);
        if (!first) return modes(pdev, 0) && Brush_SetSolid(pdev, colour0, role, 0);
        return modes(pdev, 0) && setNull(pdev, role);
    }
    const bool transparent = mode == kPatternTransparent;
    if (!modes(pdev, transparent ? 1 : 0)) return FALSE;

    BYTE in[6], out[6], palette[6];
    colourBytes(colour0, in);
    colourBytes(colour1, in + 3);
    const int kind = Colour_ConvertOne(pdev, in, transparent ? 1 : 2, 1, out, 0);
    WORD paletteLength = 0;
    if (kind == kColourRgb) {
        palette[0] = out[2], palette[1] = out[1], palette[2] = out[0];
        if (transparent) {
            // White is the transparent colour: a drawn white must stay visible.
            if (palette[0] == 0xFF && palette[1] == 0xFF && palette[2] == 0xFF) palette[0] = palette[1] = palette[2] = 254;
            palette[3] = palette[4] = palette[5] = 0xFF;
        } else {
            palette[3] = out[5], palette[4] = out[4], palette[5] = out[3];
        }
        paletteLength = 6;
    } else if (kind == kColourGray) {
        palette[0] = transparent && out[0] == 0xFF ? 254 : out[0];
        palette[1] = transparent ? 0xFF : out[1];
        paletteLength = 2;
    } else {
        return FALSE;
    }
    XlPatternDefinition p{};
    p.colorSpace = kind == kColourGray ? kSpaceGray : kSpaceRgb;
    p.paletteDepth = kDepth8;
    p.paletteLength = paletteLength;
    p.palette = palette;
    p.colorMapping = kMapIndexed;
    p.colorDepth = 0;
    p.sourceWidth = WORD(width);
    p.sourceHeight = WORD(height);
    p.destWidth = destinationSide(pdev, width, scaleKind);
    p.destHeight = destinationSide(pdev, height, scaleKind);
    p.padBytes = 4;
    p.dataLength = height * stride;
    p.data = bits;
    patternOrigin(origin, p);
    return define(pdev, role, p);
}

BOOL Brush_SetHatch(DrvPdev* pdev, BYTE role, int mode, DWORD lineColour, DWORD background, const POINTL* origin,
                    DWORD style) {
    const WORD* rows = Hatch_Rows(style);
    if (!rows) return TRUE;
    BYTE bits[16 * 4] = {};
    for (int y = 0; y < 16; ++y) {
        bits[4 * y] = BYTE(rows[y] >> 8);
        bits[4 * y + 1] = BYTE(rows[y]);
    }
    return Brush_SetMonoPattern(pdev, role, mode, lineColour, background, origin, 16, 16, bits, kScaleHatch);
}

BOOL Brush_SetOverlayPattern(DrvPdev* pdev, BYTE role, DWORD colour, int secondPass) {
    BYTE bits[8 * 4] = {};
    for (int y = 0; y < 8; ++y) bits[4 * y] = kOverlayRows[y];
    if (Xl_SetRop(pdev, secondPass ? kRopOverlayColour : kRopOverlayDots)) return FALSE;
    return secondPass ? Brush_SetMonoPattern(pdev, role, kPatternOpaque, colour, kBlack, nullptr, 8, 8, bits, 1)
                      : Brush_SetMonoPattern(pdev, role, kPatternOpaque, kBlack, kWhite, nullptr, 8, 8, bits, 1);
}

BOOL Brush_SetColorPattern(DrvPdev* pdev, BYTE role, const POINTL* origin, const RealizedBrush* rb) {
    if (role == kRoleBoth)
        return Brush_SetColorPattern(pdev, kRolePen, origin, rb) && Brush_SetColorPattern(pdev, kRoleBrush, origin, rb);
    if (!pdev || !rb || !rb->width || !rb->height || rb->width > 0xFFFF || rb->height > 0xFFFF) return FALSE;
    if (!modes(pdev, 0)) return FALSE;
    const DWORD w = rb->width, h = rb->height;
    XlPatternDefinition p{};
    p.sourceWidth = WORD(w);
    p.sourceHeight = WORD(h);
    p.destWidth = destinationSide(pdev, w, 1);
    p.destHeight = destinationSide(pdev, h, 1);
    patternOrigin(origin, p);
    if (rb->format == BMF_24BPP) {
        // The record keeps rows padded to 4 bytes; the device reads the pixels contiguous, so
        // the rows are joined here, right for every width.
        const DWORD stride = (w * 3 + 3) & ~3u;
        std::vector<BYTE> pixels(size_t(w) * h * 3), out(pixels.size());
        for (DWORD y = 0; y < h; ++y) std::memcpy(&pixels[size_t(y) * w * 3], brushBits(rb) + size_t(y) * stride, w * 3);
        bool same = true;
        for (size_t i = 3; i < pixels.size() && same; i += 3)
            same = pixels[i] == pixels[0] && pixels[i + 1] == pixels[1] && pixels[i + 2] == pixels[2];
        if (same) return Brush_SetSolid(pdev, DWORD(pixels[0]) | DWORD(pixels[1]) << 8 | DWORD(pixels[2]) << 16, role, 0);
        const int kind = Colour_ConvertOne(pdev, pixels.data(), w, h, out.data(), 0);
        if (kind == kColourRgb) {
            for (size_t i = 0; i < out.size(); i += 3) std::swap(out[i], out[i + 2]);
            p.dataLength = DWORD(out.size());
        } else if (kind == kColourGray) {
            p.dataLength = w * h;
        } else {
            return FALSE;
        }
        p.colorSpace = kind == kColourGray ? kSpaceGray : kSpaceRgb;
        p.colorMapping = kMapDirect;
        p.colorDepth = kDepth8;
        p.padBytes = 1;
        p.data = out.data();
        return define(pdev, role, p);
    }
    DWORD entries = 0, stride = 0;
    BYTE depth = 0;
    switch (rb->format) {
    case BMF_1BPP: entries = 2, stride = (w + 31) / 32 * 4, depth = 0; break;
    case BMF_4BPP: entries = 16, stride = (w + 7) / 8 * 4, depth = 1; break;
    case BMF_8BPP: entries = 256, stride = (w + 3) / 4 * 4, depth = 2; break;
    default: return TRUE;  // nothing is set for another format
    }
    const DWORD count = std::min<DWORD>(rb->colourCount, entries);
    if (!count) return FALSE;
    const DWORD* table = brushColours(rb);
    if (std::all_of(table, table + count, [&](DWORD c) { return c == table[0]; }))
        return Brush_SetSolid(pdev, table[0], role, 0);
    BYTE in[256 * 3], out[256 * 3], palette[256 * 3] = {};
    for (DWORD i = 0; i < count; ++i) colourBytes(table[i], in + 3 * i);
    const int kind = Colour_ConvertOne(pdev, in, count, 1, out, 0);
    if (kind == kColourRgb) {
        for (DWORD i = 0; i < count; ++i)
            palette[3 * i] = out[3 * i + 2], palette[3 * i + 1] = out[3 * i + 1], palette[3 * i + 2] = out[3 * i];
        p.paletteLength = WORD(3 * entries);
    } else if (kind == kColourGray) {
        std::memcpy(palette, out, count);
        p.paletteLength = WORD(entries);
    } else {
        return FALSE;
    }
    p.colorSpace = kind == kColourGray ? kSpaceGray : kSpaceRgb;
    p.paletteDepth = kDepth8;
    p.palette = palette;
    p.colorMapping = kMapIndexed;
    p.colorDepth = depth;
    p.padBytes = 4;
    p.dataLength = stride * h;
    p.data = brushBits(rb);
    return define(pdev, role, p);
}

// --- selection ---

namespace {

bool selectBrush(DrvPdev* pdev, BYTE role, const POINTL* origin, BRUSHOBJ* brush, DWORD rop4) {
    const bool secondPass = role & 0x80;
    if (secondPass) role = BYTE(-role);
    const bool hasRop = rop4 != kNoRop4;
    BYTE rop3 = BYTE(rop4);
    if (role == kRolePen && rop3 != 0xA0 && rop3 != 0xAA && rop3 != 0xF0 && rop3 != 0xFA) rop3 = 0xF0;
    if (!brush) return (!hasRop || !Xl_SetRop(pdev, rop3)) && modes(pdev, 0);

    const RealizedBrush* rb = nullptr;
    DWORD kind = 6;
    if (brush->iSolidColor == 0xFFFFFFFF) {
        rb = static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
        if (!rb) return FALSE;
        // Every realised pattern, whatever index the engine gave it, is drawn as its pattern:
        // taking one as a solid would paint the colour value -1, white.
        kind = rb->hatch < HS_DDI_MAX ? rb->hatch : 7;
    }
    int mode = kPatternOpaque;
    if (hasRop) {
        if (Xl_SetRop(pdev, rop3)) return FALSE;
        if ((Rop4_ToMixPair(rop4) >> 8) == kMixNop) mode = kPatternTransparent;
    }
    if (kind < HS_DDI_MAX) {
        if (rb->colourCount < 2) return FALSE;
        return Brush_SetHatch(pdev, role, mode, brushColours(rb)[1], brushColours(rb)[0], origin, kind);
    }
    if (kind == 6) {
        if (Overlay_IsTwoPass(pdev)) {
            const DWORD v = Pdev_GetSetting(pdev, kSetOverlayColour);
            BYTE c[3] = {BYTE(v >> 16), BYTE(v >> 8), BYTE(v)};
            if (Image_AnalyseColours(pdev, c, 1, 1, nullptr, 0, 4, 24)) return FALSE;
            if (!modes(pdev, 1)) return FALSE;
            return Brush_SetOverlayPattern(pdev, role, DWORD(c[0]) | DWORD(c[1]) << 8 | DWORD(c[2]) << 16, secondPass);
        }
        return modes(pdev, 0) && Brush_SetSolid(pdev, brush->iSolidColor, role, 0);
    }
    if (rb->format == BMF_1BPP) {
        if (rb->colourCount < 2) return FALSE;
        return Brush_SetMonoPattern(pdev, role, mode, brushColours(rb)[0], brushColours(rb)[1], origin, rb->width,
                                    rb->height, brushBits(rb), 1);
    }
    if (hasRop && Xl_SetRop(pdev, rop3)) return FALSE;
    return Brush_SetColorPattern(pdev, role, origin, rb);
}

}  // namespace

BOOL Brush_Select(DrvPdev* pdev, BYTE role, const POINTL* origin, BRUSHOBJ* brush, DWORD rop4) {
    if (!pdev || (pdev->ddiFlags & kDdiJobFailed)) return FALSE;
    const DWORD failures = Draw_WriterFailures(pdev);
    return Draw_End(pdev, failures, selectBrush(pdev, role, origin, brush, rop4));
}
