// The engine's font queries over the device-font table. Every measure is a font-unit vector
// (1000 units per em) sent through the font object's transform; widths come from the font's
// character-width map, or its average width for a character the map does not know.
#include "font_queries.h"

#include <cstdlib>

#include "ddi_pending.h"
#include "device_fonts.h"
#include "drvpdev.h"
#include "rd_settings.h"

namespace {

inline constexpr LONG kUnitsPerEm = 1000;
inline constexpr LONG kAdvanceUnit = 4096;  // widths are scaled through a vector of this length

DrvPdev* validPdev(DHPDEV h) {
    auto* pdev = reinterpret_cast<DrvPdev*>(h);
    if (Pdev_IsValid(pdev)) return pdev;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// Offered font n, or null: ERROR_INVALID_PARAMETER for an index outside 1..N of a table, no
// error code when the PDEV has no table.
DevFontRecord* fontOf(DrvPdev* pdev, ULONG n) {
    if (!pdev->deviceFonts) return nullptr;
    DevFontRecord* r = DevFont_Get(pdev, n);
    if (!r) SetLastError(ERROR_INVALID_PARAMETER);
    return r;
}

// The nearest whole device unit of a 28.4 value.
LONG snap16(LONGLONG v) { return LONG((v + 8) & ~LONGLONG(15)); }

struct Xform {
    XFORMOBJ* xo;
    bool apply(ULONG mode, LONG x, LONG y, POINTL* out) const {
        POINTL in{x, y};
        return XFORMOBJ_bApplyXform(xo, mode, 1, &in, out) != FALSE;
    }
    LONG length(ULONG mode, LONG x, LONG y) const {
        POINTL p{};
        return apply(mode, x, y, &p) ? Geom_IntLength(p.x, p.y) : 0;
    }
};

POINTE unitOf(const POINTL& p) {
    const LONG l = Geom_IntLength(p.x, p.y);
    if (!l) return POINTE{0, 0};
    return POINTE{FLOAT(p.x) / FLOAT(l), FLOAT(p.y) / FLOAT(l)};
}

// The width of a character code in font units.
LONG widthOf(DevFontRecord* r, HGLYPH glyph) {
    const int w = r->mapUsable ? CharWidthMap_Lookup(&r->map, WORD(glyph & 0xFFFF)) : -1;
    return w >= 0 ? w : DevFontRecord_Ifi(r)->fwdAveCharWidth;
}

LONG fillMaxExtents(DrvPdev* pdev, const Xform& x, const IFIMETRICS* ifi, FD_DEVICEMETRICS* out) {
    FD_DEVICEMETRICS d{};
    POINTL p{};
    d.flRealizedType = 0;
    (void)x.apply(XF_LTOFX, kUnitsPerEm, 0, &p);  // a failed transform leaves the zero vector
    d.pteBase = unitOf(p);
    (void)x.apply(XF_LTOFX, 0, -kUnitsPerEm, &p);
    d.pteSide = unitOf(p);
    const LONG emPixels = labs(Geom_IntLength(p.x, p.y) >> 4);
    const LONG yRes = LONG(Pdev_GetSetting16(pdev, kSetResolutionY));
    const LONG points = yRes ? MulDiv(emPixels, 72, yRes) : 0;
    LONG leading;
    const BYTE family = ifi->jWinPitchAndFamily;
    if (family & 0x10) leading = 2;
    else if (family & 0x20) leading = points <= 12 ? 2 : points < 14 ? 3 : 4;
    else leading = MulDiv(points, 196, kUnitsPerEm);
    const LONG top = ifi->rclFontBox.top, bottom = ifi->rclFontBox.bottom;
    LONG intLeading = MulDiv(top - bottom - kUnitsPerEm, emPixels, kUnitsPerEm);
    if (intLeading < 0) intLeading = 0;
    const bool fixed = (ifi->jWinPitchAndFamily & 0x03) == FIXED_PITCH;
    const bool dbcsFixed = (ifi->flInfo & FM_INFO_DBCS_FIXED_PITCH) != 0;
    if (!fixed && !dbcsFixed) {
        const LONG ext = (MulDiv(leading, yRes, 72) - intLeading) * 16;
        d.lNonLinearExtLeading = ext > 0 ? ext : 0;
        d.lNonLinearIntLeading = intLeading * 16;
    }
    d.cxMax = ULONG(x.length(XF_LTOL, ifi->fwdMaxCharInc, 0));
    d.lD = (ifi->flInfo & FM_INFO_CONSTANT_WIDTH) ? LONG(d.cxMax) : 0;
    d.fxMaxAscender = snap16(x.length(XF_LTOFX, 0, top));
    LONG descent = labs(bottom);
    if (fixed && !dbcsFixed) descent += kUnitsPerEm - top + bottom;
    if (descent < 0) descent = 0;
    d.fxMaxDescender = snap16(x.length(XF_LTOFX, 0, descent));
    (void)x.apply(XF_LTOL, 0, -ifi->fwdUnderscorePosition, &d.ptlUnderline1);
    (void)x.apply(XF_LTOL, 0, -ifi->fwdStrikeoutPosition, &d.ptlStrikeout);
    (void)x.apply(XF_LTOL, 0, ifi->fwdUnderscoreSize, &d.ptlULThickness);
    d.ptlSOThickness = d.ptlULThickness;
    if (out) *out = d;
    return LONG(sizeof(FD_DEVICEMETRICS));
}

void fillGlyph(DevFontRecord* r, const Xform& x, HGLYPH glyph, GLYPHDATA* gd) {
    const IFIMETRICS* ifi = DevFontRecord_Ifi(r);
    const LONG w = widthOf(r, glyph);
    const LONG top = ifi->rclFontBox.top, bottom = ifi->rclFontBox.bottom;
    const LONG inkBottom = x.length(XF_LTOFX, 0, bottom), inkTop = x.length(XF_LTOFX, 0, top);
    gd->fxInkBottom = snap16(bottom < 0 ? -inkBottom : inkBottom);
    gd->fxInkTop = snap16(top < 0 ? -inkTop : inkTop);
    POINTL v{};
    (void)x.apply(XF_LTOFX, kAdvanceUnit, 0, &v);
    const LONGLONG l = Geom_IntLength(v.x, v.y);
    gd->fxD = gd->fxAB = snap16((l * w) >> 12);
    gd->fxA = 0;
    gd->ptqD.x.QuadPart = LONGLONG(snap16((LONGLONG(v.x) * w) >> 12)) * 0x100000000LL;
    gd->ptqD.y.QuadPart = LONGLONG(snap16((LONGLONG(v.y) * w) >> 12)) * 0x100000000LL;
    gd->hg = glyph;
}

}  // namespace

LONG Geom_IntLength(LONG a, LONG b) {
    if (b == 0) return labs(a);
    if (a == 0) return labs(b);
    const unsigned long long sq = (unsigned long long)(LONGLONG(a) * a) + (unsigned long long)(LONGLONG(b) * b);
    unsigned long long r = 0, bit = 1ull << 62;
    // The integer square root, then one up when it falls short.
    while (bit > sq) bit >>= 2;
    unsigned long long rest = sq;
    while (bit) {
        if (rest >= r + bit) {
            rest -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    if (r * r < sq) ++r;
    return LONG(r);
}

PIFIMETRICS Drv_QueryFont(DHPDEV h, ULONG_PTR, ULONG face, ULONG_PTR* id) {
    DrvPdev* pdev = validPdev(h);
    if (!pdev) return nullptr;
    DevFontRecord* r = fontOf(pdev, face);
    if (!r) return nullptr;
    if (id) *id = 0;
    return DevFontRecord_Ifi(r);
}

PVOID Drv_QueryFontTree(DHPDEV h, ULONG_PTR, ULONG face, ULONG mode, ULONG_PTR*) {
    DrvPdev* pdev = validPdev(h);
    if (!pdev) return nullptr;
    DevFontRecord* r = fontOf(pdev, face);
    if (!r) return nullptr;
    switch (mode) {
    case QFT_KERNPAIRS: return r->kerningOffset ? reinterpret_cast<BYTE*>(r) + r->kerningOffset : nullptr;
    case QFT_GLYPHSET: return GlyphSet_Get(pdev, face);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

LONG Drv_QueryFontData(DHPDEV h, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* gd, PVOID buffer, ULONG size) {
    DrvPdev* pdev = validPdev(h);
    if (!pdev) return LONG(FD_ERROR);
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DevFontRecord* r = fontOf(pdev, font->iFace);
    if (!r) return LONG(FD_ERROR);
    const Xform x{FONTOBJ_pxoGetXform(font)};
    if (!x.xo) return LONG(FD_ERROR);
    switch (mode) {
    case QFD_MAXEXTENTS:
        // A buffer too small for the answer is left alone; the size tells the caller.
        return fillMaxExtents(pdev, x, DevFontRecord_Ifi(r),
                              buffer && size >= sizeof(FD_DEVICEMETRICS) ? static_cast<FD_DEVICEMETRICS*>(buffer)
                                                                          : nullptr);
    case QFD_GLYPHANDBITMAP:
        if (gd) fillGlyph(r, x, glyph, gd);
        return 0;  // no bitmap is ever produced
    default: return LONG(FD_ERROR);
    }
}

BOOL Drv_QueryAdvanceWidths(DHPDEV h, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count) {
    DrvPdev* pdev = validPdev(h);
    if (!pdev) return FALSE;
    if (!count) return TRUE;
    if (!font || !glyphs || !widths || (mode != QAW_GETWIDTHS && mode != QAW_GETEASYWIDTHS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DevFontRecord* r = fontOf(pdev, font->iFace);
    if (!r) return FALSE;
    const Xform x{FONTOBJ_pxoGetXform(font)};
    if (!x.xo) return FALSE;
    const LONGLONG l = x.length(XF_LTOFX, kAdvanceUnit, 0);
    auto* out = static_cast<USHORT*>(widths);
    for (ULONG i = 0; i < count; ++i) out[i] = USHORT((((l * widthOf(r, glyphs[i])) >> 12) + 8) & ~LONGLONG(15));
    return TRUE;
}
