// The drawing calls of a printer DC, each turned into the driver's hooked entry point with the
// engine's objects: shapes become paths in 28.4 points (ellipses as four Béziers), pens become
// line attributes and brushes, text becomes a string of FreeType glyphs, and bitmaps and DIBs
// become surfaces with their colour translation. Coordinates are device pixels.
#include "gdi_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace {

constexpr MIX kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);

struct Target {
    std::shared_ptr<DeviceContext> dc;
    Device* device = nullptr;
    SURFOBJ* surface = nullptr;
    Clip clip;
    bool empty = false;  // the clip leaves nothing to draw
};

bool target(HDC hdc, Target& t) {
    t.dc = dcOf(hdc);
    if (!t.dc || !t.dc->device || !t.dc->surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    t.device = t.dc->device.get();
    t.surface = t.dc->surface;
    const RECTL bounds{0, 0, t.surface->sizlBitmap.cx, t.surface->sizlBitmap.cy};
    setClip(t.clip, t.dc->clip ? *t.dc->clip : Region{}, bounds, t.dc->clip.has_value());
    t.empty = t.dc->clip && t.clip.rects.empty();
    return true;
}

bool hooked(const Target& t, FLONG hook) { return (static_cast<Surface*>(t.surface)->hooks & hook) != 0; }

BOOL notHooked() {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

void solidBrush(Brush& b, Device* d, SURFOBJ* so, COLORREF c) {
    BRUSHOBJ& bo = b;
    bo = BRUSHOBJ{};
    b.device = d;
    b.target = so;
    b.style = BS_SOLID;
    b.color = c;
    bo.iSolidColor = colorrefTo(d->palette, c);
}

// The DC's brush as the engine's brush object; false for a null brush.
bool dcBrush(Brush& b, const Target& t) {
    const BrushObject* o = t.dc->brush.get();
    if (!o || o->style == BS_NULL) return false;
    solidBrush(b, t.device, t.surface, o->color);
    if (o->style == BS_SOLID) return true;
    b.style = int(o->style);
    b.iSolidColor = 0xFFFFFFFF;
    if (o->style == BS_HATCHED) {
        b.hatch = o->hatch;
        b.pattern = t.device->hatches[o->hatch];
        // Hatch lines (set bits) in the brush's colour on the DC's background colour.
        Palette two;
        two.mode = PAL_INDEXED;
        two.colors = {t.dc->bkColor, o->color};
        b.patternXlate = makeXlate(BMF_1BPP, &two, t.device->palette);
    } else {
        b.pattern = o->pattern;
        Palette mono;
        const Palette* src = nullptr;
        if (b.pattern && b.pattern->iBitmapFormat == BMF_1BPP) {
            // A monochrome pattern takes the DC's text and background colours.
            mono.mode = PAL_INDEXED;
            mono.colors = {t.dc->textColor, t.dc->bkColor};
            src = &mono;
        }
        if (b.pattern) b.patternXlate = makeXlate(b.pattern->iBitmapFormat, src, t.device->palette);
    }
    return true;
}

struct PenAttrs {
    LINEATTRS la{};
    std::vector<FLOAT_LONG> style;
};

// The DC's pen as line attributes and its colour; false for a null pen.
bool dcPen(PenAttrs& a, Brush& b, const Target& t) {
    const PenObject* p = t.dc->pen.get();
    if (!p || (p->style & 0xF) == PS_NULL) return false;
    solidBrush(b, t.device, t.surface, p->color);
    LINEATTRS& la = a.la;
    const bool geometric = (p->style & PS_GEOMETRIC) || p->width > 1;
    la.fl = geometric ? LA_GEOMETRIC : 0;
    if (geometric) la.elWidth.e = FLOAT(p->width);
    else la.elWidth.l = 1;
    switch (p->style & 0xF000) {
        case PS_JOIN_BEVEL: la.iJoin = JOIN_BEVEL; break;
        case PS_JOIN_MITER: la.iJoin = JOIN_MITER; break;
        default: la.iJoin = JOIN_ROUND;
    }
    switch (p->style & 0xF00) {
        case PS_ENDCAP_SQUARE: la.iEndCap = ENDCAP_SQUARE; break;
        case PS_ENDCAP_FLAT: la.iEndCap = ENDCAP_BUTT; break;
        default: la.iEndCap = ENDCAP_ROUND;
    }
    la.eMiterLimit = 10.0f;
    std::vector<DWORD> dashes = p->dashes;
    if ((p->style & 0xF) == PS_DASH) dashes = {18, 6};
    if ((p->style & 0xF) == PS_DOT) dashes = {3, 3};
    for (DWORD d : dashes) {
        FLOAT_LONG v;
        if (geometric) v.e = FLOAT(d);
        else v.l = LONG(d);
        a.style.push_back(v);
    }
    if (!a.style.empty()) {
        la.fl |= LA_STYLED;
        la.cstyle = ULONG(a.style.size());
        la.pstyle = a.style.data();
    }
    return true;
}

Path newPath() {
    Path p;
    PATHOBJ& po = p;
    po = PATHOBJ{};
    return p;
}

// Strokes, fills or both, as the DC's pen and brush ask.
BOOL drawPath(const Target& t, Path& path, bool fill) {
    path.finish();
    if (t.empty) return TRUE;
    Brush fillBrush, penBrush;
    PenAttrs pen;
    const bool withPen = dcPen(pen, penBrush, t);
    const bool withBrush = fill && dcBrush(fillBrush, t);
    Xform identity;
    POINTL origin{0, 0};
    Clip clip = t.clip;
    const FLONG fillMode = t.dc->fillMode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    if (withPen && withBrush && hooked(t, HOOK_STROKEANDFILLPATH)) {
        auto both = driverFn<PFN_DrvStrokeAndFillPath>(t.device, INDEX_DrvStrokeAndFillPath);
        return both ? both(t.surface, &path, &clip, &identity, &penBrush, &pen.la, &fillBrush, &origin, kCopyPen,
                           fillMode)
                    : notHooked();
    }
    BOOL ok = TRUE;
    if (withBrush) {
        auto fillFn = hooked(t, HOOK_FILLPATH) ? driverFn<PFN_DrvFillPath>(t.device, INDEX_DrvFillPath) : nullptr;
        ok = fillFn ? fillFn(t.surface, &path, &clip, &fillBrush, &origin, kCopyPen, fillMode) : notHooked();
        path.cursor = 0;
    }
    if (ok && withPen) {
        auto stroke = hooked(t, HOOK_STROKEPATH) ? driverFn<PFN_DrvStrokePath>(t.device, INDEX_DrvStrokePath) : nullptr;
        ok = stroke ? stroke(t.surface, &path, &clip, &identity, &penBrush, &origin, &pen.la, kCopyPen) : notHooked();
    }
    return ok;
}

void addPolyline(Path& p, const POINT* pts, size_t n) {
    p.moveTo(toFix(pts[0].x, pts[0].y));
    std::vector<POINTFIX> rest;
    for (size_t i = 1; i < n; ++i) rest.push_back(toFix(pts[i].x, pts[i].y));
    p.lineTo(rest.data(), rest.size());
}

Font* dcFont(DeviceContext& dc) {
    if (!dc.realized && dc.font) {
        const LONG dpi = LONG(dc.device->gdi.ulLogPixelsY);
        // The printer's own font of that name comes first, as the engine prefers device fonts.
        dc.realized = createDeviceFont(dc.font->lf, dpi, *dc.device);
        if (!dc.realized) dc.realized = createFont(dc.font->lf, dpi);
    }
    return dc.realized.get();
}

}  // namespace

// A DIB as a bitmap surface over the caller's bits, with its colours as a palette.
std::unique_ptr<Surface> dibSurface(const void* bits, const BITMAPINFO* bmi, Palette& palette) {
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    static constexpr struct {
        WORD bits;
        ULONG format;
    } kFormats[] = {{1, BMF_1BPP}, {4, BMF_4BPP}, {8, BMF_8BPP}, {16, BMF_16BPP}, {24, BMF_24BPP}, {32, BMF_32BPP}};
    ULONG format = 0;
    for (auto& k : kFormats)
        if (k.bits == h.biBitCount) format = k.format;
    if (!format || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return nullptr;
    const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const LONG stride = strideFor(h.biWidth, format);
    auto s = std::make_unique<Surface>();
    SURFOBJ& so = *s;
    so = SURFOBJ{};
    so.sizlBitmap = SIZEL{h.biWidth, height};
    so.iBitmapFormat = format;
    so.iType = STYPE_BITMAP;
    so.cjBits = ULONG(stride) * ULONG(height);
    so.pvBits = const_cast<void*>(bits);
    if (h.biHeight > 0) {
        so.pvScan0 = static_cast<BYTE*>(so.pvBits) + LONG_PTR(stride) * (height - 1);
        so.lDelta = -stride;
    } else {
        so.pvScan0 = so.pvBits;
        so.lDelta = stride;
        so.fjBitmap = BMF_TOPDOWN;
    }
    const auto* colors = reinterpret_cast<const BYTE*>(bmi) + h.biSize;
    if (h.biBitCount <= 8) {
        palette.mode = PAL_INDEXED;
        const DWORD n = h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount);
        for (DWORD i = 0; i < n; ++i) {
            const auto* q = reinterpret_cast<const RGBQUAD*>(colors) + i;
            palette.colors.push_back(RGB(q->rgbRed, q->rgbGreen, q->rgbBlue));
        }
    } else if (h.biCompression == BI_BITFIELDS) {
        palette.mode = PAL_BITFIELDS;
        std::memcpy(&palette.red, colors, 4);
        std::memcpy(&palette.green, colors + 4, 4);
        std::memcpy(&palette.blue, colors + 8, 4);
    } else if (h.biBitCount == 16) {
        palette.mode = PAL_BITFIELDS;
        palette.red = 0x7C00, palette.green = 0x03E0, palette.blue = 0x001F;
    } else {
        palette.mode = PAL_BGR;
    }
    return s;
}

namespace {

bool ropUsesPattern(BYTE r) { return ((r >> 4) & 0x0F) != (r & 0x0F); }

}  // namespace
}  // namespace eng

using namespace eng;

extern "C" {

WINBASEAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto dc = dcOf(hdc);
    if (!dc) return FALSE;
    if (lppt) *lppt = dc->current;
    dc->current = POINT{x, y};
    return TRUE;
}

WINBASEAPI BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    const POINT pts[] = {t.dc->current, {x, y}};
    t.dc->current = POINT{x, y};
    Path p = newPath();
    addPolyline(p, pts, 2);
    return drawPath(t, p, false);
}

WINBASEAPI BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    if (!apt || cpt < 2) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    Path p = newPath();
    addPolyline(p, apt, size_t(cpt));
    return drawPath(t, p, false);
}

WINBASEAPI BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    if (!apt || cpt < 2) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    Path p = newPath();
    addPolyline(p, apt, size_t(cpt));
    p.closeFigure();
    return drawPath(t, p, true);
}

WINBASEAPI BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    if (!apt || cpt < 4 || (cpt - 1) % 3) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    Path p = newPath();
    p.moveTo(toFix(apt[0].x, apt[0].y));
    std::vector<POINTFIX> rest;
    for (DWORD i = 1; i < cpt; ++i) rest.push_back(toFix(apt[i].x, apt[i].y));
    p.bezierTo(rest.data(), rest.size());
    return drawPath(t, p, false);
}

WINBASEAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    const POINT pts[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    Path p = newPath();
    addPolyline(p, pts, 4);
    p.closeFigure();
    return drawPath(t, p, true);
}

WINBASEAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    // Four quarter arcs, each the cubic whose control points lie kappa of the radius out.
    const double kappa = 0.5522847498;
    const double cx = (left + right) * 8.0, cy = (top + bottom) * 8.0;  // centre in 28.4
    const double rx = (right - left) * 8.0, ry = (bottom - top) * 8.0;
    auto pt = [](double x, double y) { return POINTFIX{FIX(std::lround(x)), FIX(std::lround(y))}; };
    Path p = newPath();
    p.moveTo(pt(cx + rx, cy));
    const POINTFIX arcs[] = {pt(cx + rx, cy - kappa * ry), pt(cx + kappa * rx, cy - ry), pt(cx, cy - ry),
                             pt(cx - kappa * rx, cy - ry), pt(cx - rx, cy - kappa * ry), pt(cx - rx, cy),
                             pt(cx - rx, cy + kappa * ry), pt(cx - kappa * rx, cy + ry), pt(cx, cy + ry),
                             pt(cx + kappa * rx, cy + ry), pt(cx + rx, cy + kappa * ry), pt(cx + rx, cy)};
    p.bezierTo(arcs, 12);
    p.closeFigure();
    p.fl |= PO_ELLIPSE;
    return drawPath(t, p, true);
}

WINBASEAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                                   const INT* lpDx) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    if (!lpString && c) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    if (t.empty || !c) return TRUE;
    Font* font = dcFont(*t.dc);
    if (!font) return SetLastError(ERROR_FILE_NOT_FOUND), FALSE;
    Str str;
    layoutString(str, font, x, y, lpString, c, lpDx);
    Brush fore, back;
    solidBrush(fore, t.device, t.surface, t.dc->textColor);
    solidBrush(back, t.device, t.surface, t.dc->bkColor);
    RECTL opaque{};
    RECTL* prclOpaque = nullptr;
    if ((options & ETO_OPAQUE) && lprect) {
        opaque = RECTL{lprect->left, lprect->top, lprect->right, lprect->bottom};
        prclOpaque = &opaque;
    } else if (t.dc->bkMode == OPAQUE) {
        opaque = str.rclBkGround;
        prclOpaque = &opaque;
    }
    Clip clip = t.clip;
    if ((options & ETO_CLIPPED) && lprect) {
        Region r = t.dc->clip ? intersect(*t.dc->clip, *lprect) : rectRegion(*lprect);
        setClip(clip, r, RECTL{0, 0, t.surface->sizlBitmap.cx, t.surface->sizlBitmap.cy}, true);
        if (clip.rects.empty()) return TRUE;
    }
    auto text = hooked(t, HOOK_TEXTOUT) ? driverFn<PFN_DrvTextOut>(t.device, INDEX_DrvTextOut) : nullptr;
    if (!text) return notHooked();
    return text(t.surface, &str, font, &clip, nullptr, prclOpaque, &fore, prclOpaque ? &back : nullptr, nullptr,
                kCopyPen);
}

WINBASEAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    if (c < 0) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}

WINBASEAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    if (t.empty) return TRUE;
    const BYTE r3 = BYTE(rop >> 16);
    RECTL rect{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
    Brush brush;
    const bool withBrush = ropUsesPattern(r3) && dcBrush(brush, t);
    POINTL origin{0, 0};
    auto blt = hooked(t, HOOK_BITBLT) ? driverFn<PFN_DrvBitBlt>(t.device, INDEX_DrvBitBlt) : nullptr;
    if (!blt) return notHooked();
    return blt(t.surface, nullptr, nullptr, &t.clip, nullptr, &rect, nullptr, nullptr, withBrush ? &brush : nullptr,
               &origin, ROP4(r3) | ROP4(r3) << 8);
}

WINBASEAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    if (!hdcSrc) return PatBlt(hdc, x, y, cx, cy, rop);
    Target t;
    if (!target(hdc, t)) return FALSE;
    auto src = dcOf(hdcSrc);
    if (!src || !src->bitmap || !src->bitmap->surface) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    if (t.empty) return TRUE;
    const BYTE r3 = BYTE(rop >> 16);
    Surface* s = src->bitmap->surface.get();
    Palette mono;
    const Palette* palette = nullptr;
    if (s->iBitmapFormat == BMF_1BPP) {
        // A monochrome source takes the target DC's text and background colours.
        mono.mode = PAL_INDEXED;
        mono.colors = {t.dc->textColor, t.dc->bkColor};
        palette = &mono;
    }
    auto xlate = makeXlate(s->iBitmapFormat, palette, t.device->palette);
    RECTL rect{x, y, x + cx, y + cy};
    POINTL from{x1, y1}, origin{0, 0};
    Brush brush;
    const bool withBrush = ropUsesPattern(r3) && dcBrush(brush, t);
    auto blt = hooked(t, HOOK_BITBLT) ? driverFn<PFN_DrvBitBlt>(t.device, INDEX_DrvBitBlt) : nullptr;
    if (!blt) return notHooked();
    return blt(t.surface, s, nullptr, &t.clip, xlate.get(), &rect, &from, nullptr, withBrush ? &brush : nullptr,
               &origin, ROP4(r3) | ROP4(r3) << 8);
}

WINBASEAPI BOOL WINAPI MaskBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, HBITMAP hbmMask,
                               int xMask, int yMask, DWORD rop) {
    if (!hbmMask) return BitBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, rop & 0xFFFFFF);
    Target t;
    if (!target(hdc, t)) return FALSE;
    auto mask = objectOf<BitmapObject>(hbmMask);
    if (!mask || !mask->surface || mask->surface->iBitmapFormat != BMF_1BPP)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    std::shared_ptr<DeviceContext> src = hdcSrc ? dcOf(hdcSrc) : nullptr;
    if (hdcSrc && (!src || !src->bitmap || !src->bitmap->surface)) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    if (t.empty) return TRUE;
    const BYTE fore = BYTE(rop >> 16), back = BYTE(rop >> 24);
    Surface* s = src ? src->bitmap->surface.get() : nullptr;
    Palette mono;
    const Palette* palette = nullptr;
    if (s && s->iBitmapFormat == BMF_1BPP) {
        mono.mode = PAL_INDEXED;
        mono.colors = {t.dc->textColor, t.dc->bkColor};
        palette = &mono;
    }
    auto xlate = s ? makeXlate(s->iBitmapFormat, palette, t.device->palette) : nullptr;
    RECTL rect{x, y, x + cx, y + cy};
    POINTL from{x1, y1}, at{xMask, yMask}, origin{0, 0};
    Brush brush;
    const bool withBrush = (ropUsesPattern(fore) || ropUsesPattern(back)) && dcBrush(brush, t);
    auto blt = hooked(t, HOOK_BITBLT) ? driverFn<PFN_DrvBitBlt>(t.device, INDEX_DrvBitBlt) : nullptr;
    if (!blt) return notHooked();
    return blt(t.surface, s, mask->surface.get(), &t.clip, xlate.get(), &rect, s ? &from : nullptr, &at,
               withBrush ? &brush : nullptr, &origin, ROP4(fore) | ROP4(back) << 8);
}

WINBASEAPI int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                                    int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi,
                                    UINT iUsage, DWORD rop) {
    Target t;
    if (!target(hdc, t)) return 0;
    if (!lpBits || !lpbmi || iUsage != DIB_RGB_COLORS) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    Palette palette;
    auto surface = dibSurface(lpBits, lpbmi, palette);
    if (!surface) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    if (t.empty) return SrcHeight;
    auto xlate = makeXlate(surface->iBitmapFormat, &palette, t.device->palette);
    // A bottom-up DIB's source rectangle is measured from its last row.
    const LONG height = surface->sizlBitmap.cy;
    const LONG top = lpbmi->bmiHeader.biHeight > 0 ? height - ySrc - SrcHeight : ySrc;
    RECTL dest{xDest, yDest, xDest + DestWidth, yDest + DestHeight};
    RECTL src{xSrc, top, xSrc + SrcWidth, top + SrcHeight};
    const BYTE r3 = BYTE(rop >> 16);
    const ROP4 rop4 = ROP4(r3) | ROP4(r3) << 8;
    Brush brush;
    const bool withBrush = ropUsesPattern(r3) && dcBrush(brush, t);
    POINTL origin{0, 0};
    BOOL ok = FALSE;
    if (DestWidth == SrcWidth && DestHeight == SrcHeight && DestWidth > 0 && DestHeight > 0) {
        auto blt = hooked(t, HOOK_BITBLT) ? driverFn<PFN_DrvBitBlt>(t.device, INDEX_DrvBitBlt) : nullptr;
        POINTL from{src.left, src.top};
        ok = blt ? blt(t.surface, surface.get(), nullptr, &t.clip, xlate.get(), &dest, &from, nullptr,
                       withBrush ? &brush : nullptr, &origin, rop4)
                 : notHooked();
    } else if (rop == SRCCOPY && hooked(t, HOOK_STRETCHBLT)) {
        auto stretch = driverFn<PFN_DrvStretchBlt>(t.device, INDEX_DrvStretchBlt);
        ok = stretch ? stretch(t.surface, surface.get(), nullptr, &t.clip, xlate.get(), nullptr, &origin, &dest, &src,
                               nullptr, 3 /* COLORONCOLOR */)
                     : notHooked();
    } else {
        auto stretch = hooked(t, HOOK_STRETCHBLTROP) ? driverFn<PFN_DrvStretchBltROP>(t.device, INDEX_DrvStretchBltROP)
                                                     : nullptr;
        ok = stretch ? stretch(t.surface, surface.get(), nullptr, &t.clip, xlate.get(), nullptr, &origin, &dest, &src,
                               nullptr, 3, withBrush ? &brush : nullptr, rop4)
                     : notHooked();
    }
    return ok ? SrcHeight : 0;
}

}  // extern "C"
