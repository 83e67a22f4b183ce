// The drawing calls of a DC, each turned into an entry point of the DDI with the engine's
// objects: shapes become paths in 28.4 points (ellipses as four Béziers), pens become line
// attributes and brushes, text becomes a string of FreeType glyphs, and bitmaps and DIBs become
// surfaces with their colour translation. A printer DC hands them to the driver's hooked entry
// points; a memory DC's bitmap is the engine's own, so the engine's Eng* calls draw on it, as
// Windows' engine does for the surfaces it manages. Coordinates are logical: the DC's mapping
// (gdi_mapping.cpp) puts them on the surface.
#include "gdi_dc.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <cstring>

namespace eng {
namespace {

constexpr MIX kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);

struct Target {
    std::shared_ptr<DeviceContext> dc;
    Device* device = nullptr;  // null: a memory DC's bitmap, which the engine draws on
    SURFOBJ* surface = nullptr;
    const Palette* palette = nullptr;  // the surface's colours
    Clip clip;
    bool empty = false;  // the clip leaves nothing to draw
    bool engine() const { return device == nullptr; }
    // A logical point on the surface.
    POINT at(LONG x, LONG y) const { return toDevice(*dc, x, y); }
    // The mix lines and shapes are drawn with, foreground and background alike.
    MIX mix() const { return MIX(dc->rop2) | MIX(dc->rop2) << 8; }
};

bool target(HDC hdc, Target& t) {
    t.dc = dcOf(hdc);
    if (t.dc && drawsOnBitmap(*t.dc)) {
        t.surface = t.dc->bitmap->surface.get();
        t.palette = &t.dc->bitmap->palette;
    } else if (t.dc && t.dc->device && t.dc->surface) {
        t.device = t.dc->device.get();
        t.surface = t.dc->surface;
        t.palette = &t.device->palette;
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const RECTL bounds{0, 0, t.surface->sizlBitmap.cx, t.surface->sizlBitmap.cy};
    setClip(t.clip, t.dc->clip ? *t.dc->clip : Region{}, bounds, t.dc->clip.has_value());
    t.empty = t.dc->clip && t.clip.rects.empty();
    return true;
}

bool hooked(const Target& t, FLONG hook) { return (static_cast<Surface*>(t.surface)->hooks & hook) != 0; }

// Who draws: the engine on its own bitmaps, else the driver's entry point when the surface
// hooks it (null when it does not).
template <class F>
F entry(const Target& t, FLONG hook, ULONG index, F engine) {
    if (t.engine()) return engine;
    return hooked(t, hook) ? driverFn<F>(t.device, index) : nullptr;
}

BOOL notHooked() {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

void solidBrush(Brush& b, const Target& t, COLORREF c) {
    BRUSHOBJ& bo = b;
    bo = BRUSHOBJ{};
    b.device = t.device;
    b.target = t.surface;
    b.style = BS_SOLID;
    b.color = c;
    bo.iSolidColor = colorrefTo(*t.palette, c);
}

// The DC's brush as the engine's brush object; false for a null brush.
bool dcBrush(Brush& b, const Target& t) {
    const BrushObject* o = t.dc->brush.get();
    if (!o || o->style == BS_NULL) return false;
    solidBrush(b, t, o->color);
    if (o->style == BS_SOLID) return true;
    b.style = int(o->style);
    b.iSolidColor = 0xFFFFFFFF;
    if (o->style == BS_HATCHED) {
        b.hatch = o->hatch;
        b.pattern = t.device ? t.device->hatches[o->hatch] : hatchSurface(o->hatch);
        // Hatch lines (set bits) in the brush's colour on the DC's background colour.
        Palette two;
        two.mode = PAL_INDEXED;
        two.colors = {t.dc->bkColor, o->color};
        b.patternXlate = makeXlate(BMF_1BPP, &two, *t.palette);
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
        if (b.pattern) b.patternXlate = makeXlate(b.pattern->iBitmapFormat, src, *t.palette);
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
    solidBrush(b, t, p->color);
    LINEATTRS& la = a.la;
    const bool geometric = (p->style & PS_GEOMETRIC) || p->width > 1;
    la.fl = geometric ? LA_GEOMETRIC : 0;
    // A geometric pen's width is in logical units.
    if (geometric)
        la.elWidth.e = FLOAT(identityScale(*t.dc) ? double(p->width) : p->width * std::fabs(scaleX(*t.dc)));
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
    // A cosmetic pen's style is in style units, as the DDI has it: the device's style step
    // makes dots of them. The engine draws a memory DC's lines at the screen's step, a style
    // unit of 3 pixels (1/25 inch at 96 dpi). A geometric pen's dashes are in device units.
    std::vector<DWORD> dashes = p->dashes;
    if ((p->style & 0xF) == PS_DASH) dashes = geometric ? std::vector<DWORD>{18, 6} : std::vector<DWORD>{6, 2};
    if ((p->style & 0xF) == PS_DOT) dashes = geometric ? std::vector<DWORD>{3, 3} : std::vector<DWORD>{1, 1};
    constexpr DWORD kScreenStyleUnit = 3;
    for (DWORD d : dashes) {
        FLOAT_LONG v;
        if (geometric) v.e = FLOAT(d);
        else v.l = LONG(t.engine() ? d * kScreenStyleUnit : d);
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
    POINTL origin{t.dc->brushOrg.x, t.dc->brushOrg.y};
    Clip clip = t.clip;
    const FLONG fillMode = t.dc->fillMode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    if (withPen && withBrush && (t.engine() || hooked(t, HOOK_STROKEANDFILLPATH))) {
        auto both = entry<PFN_DrvStrokeAndFillPath>(t, HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath,
                                                    EngStrokeAndFillPath);
        return both ? both(t.surface, &path, &clip, &identity, &penBrush, &pen.la, &fillBrush, &origin, t.mix(),
                           fillMode)
                    : notHooked();
    }
    BOOL ok = TRUE;
    if (withBrush) {
        auto fillFn = entry<PFN_DrvFillPath>(t, HOOK_FILLPATH, INDEX_DrvFillPath, EngFillPath);
        ok = fillFn ? fillFn(t.surface, &path, &clip, &fillBrush, &origin, t.mix(), fillMode) : notHooked();
        path.cursor = 0;
    }
    if (ok && withPen) {
        auto stroke = entry<PFN_DrvStrokePath>(t, HOOK_STROKEPATH, INDEX_DrvStrokePath, EngStrokePath);
        ok = stroke ? stroke(t.surface, &path, &clip, &identity, &penBrush, &origin, &pen.la, t.mix()) : notHooked();
    }
    return ok;
}

// A rectangle's logical sides on the surface: in the caller's order where the mapping keeps
// the axes' directions (so MM_TEXT gives the driver what it gave before), else turned back.
RECTL deviceSides(const Target& t, LONG left, LONG top, LONG right, LONG bottom) {
    POINT a = t.at(left, top), b = t.at(right, bottom);
    if (scaleX(*t.dc) < 0) std::swap(a.x, b.x);
    if (scaleY(*t.dc) < 0) std::swap(a.y, b.y);
    return RECTL{a.x, a.y, b.x, b.y};
}

// Surface points as one figure.
void addDevicePolyline(Path& p, const POINT* pts, size_t n) {
    p.moveTo(toFix(pts[0].x, pts[0].y));
    std::vector<POINTFIX> rest;
    for (size_t i = 1; i < n; ++i) rest.push_back(toFix(pts[i].x, pts[i].y));
    p.lineTo(rest.data(), rest.size());
}

// The points are logical; the path holds them on the surface.
void addPolyline(Path& p, const Target& t, const POINT* pts, size_t n) {
    const POINT first = t.at(pts[0].x, pts[0].y);
    p.moveTo(toFix(first.x, first.y));
    std::vector<POINTFIX> rest;
    for (size_t i = 1; i < n; ++i) {
        const POINT q = t.at(pts[i].x, pts[i].y);
        rest.push_back(toFix(q.x, q.y));
    }
    p.lineTo(rest.data(), rest.size());
}

}  // namespace

Font* dcFont(DeviceContext& dc) {
    if (!dc.realized && dc.font) {
        // A memory DC is the screen's: 96 dots per inch.
        const LONG dpi = dc.device ? LONG(dc.device->gdi.ulLogPixelsY) : 96;
        // The printer's own font of that name comes first, as the engine prefers device fonts.
        // The font's sizes are logical units: a scaled mapping realises it at the surface's size.
        LOGFONTW lf = dc.font->lf;
        if (!identityScale(dc)) {
            lf.lfHeight = LONG(std::lround(lf.lfHeight * std::fabs(scaleY(dc))));
            lf.lfWidth = LONG(std::lround(lf.lfWidth * std::fabs(scaleX(dc))));
            if (dc.font->lf.lfHeight && !lf.lfHeight) lf.lfHeight = dc.font->lf.lfHeight < 0 ? -1 : 1;
        }
        if (dc.device) dc.realized = createDeviceFont(lf, dpi, *dc.device);
        if (!dc.realized) dc.realized = realiseFont(lf, dpi);
    }
    return dc.realized.get();
}

namespace {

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
    addPolyline(p, t, pts, 2);
    return drawPath(t, p, false);
}

WINBASEAPI BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    if (!apt || cpt < 2) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    Path p = newPath();
    addPolyline(p, t, apt, size_t(cpt));
    return drawPath(t, p, false);
}

WINBASEAPI BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    if (!apt || cpt < 2) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    Path p = newPath();
    addPolyline(p, t, apt, size_t(cpt));
    p.closeFigure();
    return drawPath(t, p, true);
}

WINBASEAPI BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    if (!apt || cpt < 4 || (cpt - 1) % 3) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    Path p = newPath();
    const POINT first = t.at(apt[0].x, apt[0].y);
    p.moveTo(toFix(first.x, first.y));
    std::vector<POINTFIX> rest;
    for (DWORD i = 1; i < cpt; ++i) {
        const POINT q = t.at(apt[i].x, apt[i].y);
        rest.push_back(toFix(q.x, q.y));
    }
    p.bezierTo(rest.data(), rest.size());
    return drawPath(t, p, false);
}

WINBASEAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    // On the engine's bitmaps the frame lies inside the rectangle, as Windows draws it: its
    // right and bottom lines on the last column and row, the inside filled up to them. The
    // sides are put in order on the surface, whichever way the mapping turns them.
    const int inset = t.engine() ? 1 : 0;
    const RECTL r = deviceSides(t, left, top, right, bottom);
    const POINT pts[] = {
        {r.left, r.top}, {r.right - inset, r.top}, {r.right - inset, r.bottom - inset}, {r.left, r.bottom - inset}};
    Path p = newPath();
    addDevicePolyline(p, pts, 4);
    p.closeFigure();
    return drawPath(t, p, true);
}

WINBASEAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    const RECTL r = deviceSides(t, left, top, right, bottom);
    left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    if (t.engine()) --right, --bottom;  // inside the rectangle, as Rectangle's frame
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
    // An empty string paints only an opaque rectangle, and on the engine's bitmaps only.
    if (t.empty || (!c && (!t.engine() || !(options & ETO_OPAQUE)))) return TRUE;
    Font* font = dcFont(*t.dc);
    if (!font) return SetLastError(ERROR_FILE_NOT_FOUND), FALSE;
    const UINT align = t.dc->textAlign;
    if (align & TA_UPDATECP) x = t.dc->current.x, y = t.dc->current.y;
    POINT at = t.at(x, y);
    RECT rect{};
    if (lprect) {
        const RECTL r = deviceSides(t, lprect->left, lprect->top, lprect->right, lprect->bottom);
        rect = RECT{r.left, r.top, r.right, r.bottom};
    }
    // The caller's spacing is in logical units too: each glyph's place is scaled, not its step,
    // so the rounding does not add up.
    std::vector<INT> scaledDx;
    if (lpDx && !identityScale(*t.dc)) {
        LONGLONG logical = 0;
        LONG placed = 0;
        for (UINT i = 0; i < c; ++i) {
            logical += lpDx[i];
            const LONG next = LONG(std::lround(double(logical) * std::fabs(scaleX(*t.dc))));
            scaledDx.push_back(INT(next - placed));
            placed = next;
        }
        lpDx = scaledDx.data();
    }
    Str str;
    const WCHAR none = 0;
    const WCHAR* chars = c ? lpString : &none;
    layoutString(str, font, at.x, at.y, chars, c, lpDx);
    const double advance = str.advance;
    // The reference point is the cell's top left as laid out; the alignment moves the string
    // back along its baseline (u) and up across it (v), turned with the escapement.
    const double along = (align & TA_CENTER) == TA_CENTER ? advance / 2 : (align & TA_CENTER) == TA_RIGHT ? advance : 0;
    const double across = (align & TA_BASELINE) == TA_BASELINE ? font->ascentPixels
                          : (align & TA_BASELINE) == TA_BOTTOM  ? font->ascentPixels + font->descentPixels
                                                                : 0;
    if (along != 0 || across != 0) {
        const double cs = std::cos(font->angle), sn = std::sin(font->angle);
        at.x -= LONG(std::lround(along * cs + across * sn));
        at.y -= LONG(std::lround(-along * sn + across * cs));
        str = Str{};
        layoutString(str, font, at.x, at.y, chars, c, lpDx);
    }
    if (align & TA_UPDATECP) {
        // The current position goes past the text, to the left of it when it lies to the left.
        const LONG moved = LONG(std::lround(advance / std::fabs(scaleX(*t.dc))));
        if ((align & TA_CENTER) == TA_LEFT) t.dc->current.x += moved;
        else if ((align & TA_CENTER) == TA_RIGHT) t.dc->current.x -= moved;
    }
    Brush fore, back;
    solidBrush(fore, t, t.dc->textColor);
    solidBrush(back, t, t.dc->bkColor);
    RECTL opaque{};
    RECTL* prclOpaque = nullptr;
    if ((options & ETO_OPAQUE) && lprect) {
        opaque = RECTL{rect.left, rect.top, rect.right, rect.bottom};
        prclOpaque = &opaque;
    } else if (t.dc->bkMode == OPAQUE && c) {
        opaque = str.rclBkGround;
        prclOpaque = &opaque;
    }
    Clip clip = t.clip;
    if ((options & ETO_CLIPPED) && lprect) {
        Region r = t.dc->clip ? intersect(*t.dc->clip, RECTL{rect.left, rect.top, rect.right, rect.bottom})
                              : rectRegion(RECTL{rect.left, rect.top, rect.right, rect.bottom});
        setClip(clip, r, RECTL{0, 0, t.surface->sizlBitmap.cx, t.surface->sizlBitmap.cy}, true);
        if (clip.rects.empty()) return TRUE;
    }
    auto text = entry<PFN_DrvTextOut>(t, HOOK_TEXTOUT, INDEX_DrvTextOut, EngTextOut);
    if (!text) return notHooked();
    return text(t.surface, &str, font, &clip, nullptr, prclOpaque, &fore, prclOpaque ? &back : nullptr, nullptr,
                kCopyPen);
}

WINBASEAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    if (c < 0) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}

WINBASEAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
    auto dc = dcOf(hdc);
    if (!dc) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    if ((!lpString && c) || c < 0 || !psizl) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    Font* font = dcFont(*dc);
    if (!font) return SetLastError(ERROR_FILE_NOT_FOUND), FALSE;
    Str str;
    const WCHAR none = 0;
    layoutString(str, font, 0, 0, c ? lpString : &none, size_t(c), nullptr);
    psizl->cx = str.rclBkGround.right - str.rclBkGround.left;
    psizl->cy = font->ascentPixels + font->descentPixels;
    if (!identityScale(*dc)) {
        // In logical units.
        psizl->cx = LONG(std::lround(psizl->cx / std::fabs(scaleX(*dc))));
        psizl->cy = LONG(std::lround(psizl->cy / std::fabs(scaleY(*dc))));
    }
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
    auto dc = dcOf(hdc);
    if (!dc) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    if (!lptm) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    Font* font = dcFont(*dc);
    if (!font) return SetLastError(ERROR_FILE_NOT_FOUND), FALSE;
    const LOGFONTW& lf = dc->font->lf;
    *lptm = TEXTMETRICW{};
    lptm->tmAscent = font->ascentPixels;
    lptm->tmDescent = font->descentPixels;
    lptm->tmHeight = font->ascentPixels + font->descentPixels;
    lptm->tmInternalLeading = std::max<LONG>(0, lptm->tmHeight - font->emPixels);
    // The average width is the lower-case x's advance, as Windows takes it for a TrueType face.
    Str str;
    const WCHAR x = u'x';
    layoutString(str, font, 0, 0, &x, 1, nullptr);
    lptm->tmAveCharWidth = str.rclBkGround.right - str.rclBkGround.left;
    lptm->tmMaxCharWidth = font->emPixels;
    lptm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    lptm->tmDigitizedAspectX = lptm->tmDigitizedAspectY = 96;
    lptm->tmFirstChar = 0x20;
    lptm->tmLastChar = 0xFFFC;
    lptm->tmDefaultChar = 0x1F;
    lptm->tmBreakChar = 0x20;
    lptm->tmItalic = lf.lfItalic;
    lptm->tmUnderlined = lf.lfUnderline;
    lptm->tmStruckOut = lf.lfStrikeOut;
    lptm->tmPitchAndFamily = lf.lfPitchAndFamily;
    lptm->tmCharSet = lf.lfCharSet;
    if (!identityScale(*dc)) {
        // In logical units.
        for (LONG* v : {&lptm->tmHeight, &lptm->tmAscent, &lptm->tmDescent, &lptm->tmInternalLeading})
            *v = LONG(std::lround(*v / std::fabs(scaleY(*dc))));
        for (LONG* v : {&lptm->tmAveCharWidth, &lptm->tmMaxCharWidth})
            *v = LONG(std::lround(*v / std::fabs(scaleX(*dc))));
    }
    return TRUE;
}

WINBASEAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    Target t;
    if (!target(hdc, t)) return FALSE;
    if (t.empty) return TRUE;
    const BYTE r3 = BYTE(rop >> 16);
    RECTL rect = toDeviceRect(*t.dc, x, y, x + w, y + h);
    Brush brush;
    const bool withBrush = ropUsesPattern(r3) && dcBrush(brush, t);
    POINTL origin{t.dc->brushOrg.x, t.dc->brushOrg.y};
    auto blt = entry<PFN_DrvBitBlt>(t, HOOK_BITBLT, INDEX_DrvBitBlt, EngBitBlt);
    if (!blt) return notHooked();
    if (t.engine() && ropUsesPattern(r3) && !withBrush) return TRUE;  // a null brush paints nothing
    return blt(t.surface, nullptr, nullptr, &t.clip, nullptr, &rect, nullptr, nullptr, withBrush ? &brush : nullptr,
               &origin, ROP4(r3) | ROP4(r3) << 8);
}

namespace {

// The bitmap a source DC holds, with the translation of its colours to the target's: a
// monochrome bitmap takes the target DC's text and background colours.
Surface* sourceOf(const Target& t, const DeviceContext& src, std::unique_ptr<Xlate>& xlate) {
    Surface* s = src.bitmap->surface.get();
    Palette mono;
    const Palette* palette = &src.bitmap->palette;
    if (s->iBitmapFormat == BMF_1BPP) {
        mono.mode = PAL_INDEXED;
        mono.colors = {t.dc->textColor, t.dc->bkColor};
        palette = &mono;
    }
    xlate = makeXlate(s->iBitmapFormat, palette, *t.palette);
    return s;
}

// A logical rectangle given by a corner and a size, as its two corners on the surface: the
// second may lie left of or above the first, where the mapping or the size turns it.
struct Corners {
    POINT a, b;
    LONG width() const { return b.x - a.x; }
    LONG height() const { return b.y - a.y; }
};
Corners corners(const DeviceContext& dc, LONG x, LONG y, LONG w, LONG h) {
    return Corners{toDevice(dc, x, y), toDevice(dc, x + w, y + h)};
}

// A stretch of the source DC's bitmap between surface rectangles, mirrored where their
// directions differ, in the target DC's stretching mode.
BOOL stretchDevice(Target& t, const DeviceContext& src, const Corners& to, const Corners& from, DWORD rop) {
    if (t.empty) return TRUE;
    std::unique_ptr<Xlate> xlate;
    Surface* s = sourceOf(t, src, xlate);
    RECTL dest{to.a.x, to.a.y, to.b.x, to.b.y};
    RECTL source{from.a.x, from.a.y, from.b.x, from.b.y};
    const BYTE r3 = BYTE(rop >> 16);
    Brush brush;
    const bool withBrush = ropUsesPattern(r3) && dcBrush(brush, t);
    POINTL origin{t.dc->brushOrg.x, t.dc->brushOrg.y};
    auto stretch = entry<PFN_DrvStretchBltROP>(t, HOOK_STRETCHBLTROP, INDEX_DrvStretchBltROP, EngStretchBltROP);
    if (!stretch) return notHooked();
    return stretch(t.surface, s, nullptr, &t.clip, xlate.get(), nullptr, &origin, &dest, &source, nullptr,
                   ULONG(t.dc->stretchMode), withBrush ? &brush : nullptr, ROP4(r3) | ROP4(r3) << 8);
}

}  // namespace

WINBASEAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    if (!hdcSrc) return PatBlt(hdc, x, y, cx, cy, rop);
    Target t;
    if (!target(hdc, t)) return FALSE;
    auto src = dcOf(hdcSrc);
    if (!src || !src->bitmap || !src->bitmap->surface) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    if (t.empty) return TRUE;
    const BYTE r3 = BYTE(rop >> 16);
    // The same logical size may be another on each surface: then the copy is a stretch.
    const Corners to = corners(*t.dc, x, y, cx, cy), from_ = corners(*src, x1, y1, cx, cy);
    if (to.width() != from_.width() || to.height() != from_.height())
        return stretchDevice(t, *src, to, from_, rop);
    std::unique_ptr<Xlate> xlate;
    Surface* s = sourceOf(t, *src, xlate);
    // An axis turned alike on both sides is the same copy with its corners put in order.
    RECTL rect{std::min(to.a.x, to.b.x), std::min(to.a.y, to.b.y), std::max(to.a.x, to.b.x), std::max(to.a.y, to.b.y)};
    POINTL from{std::min(from_.a.x, from_.b.x), std::min(from_.a.y, from_.b.y)}, origin{t.dc->brushOrg.x, t.dc->brushOrg.y};
    Brush brush;
    const bool withBrush = ropUsesPattern(r3) && dcBrush(brush, t);
    auto blt = entry<PFN_DrvBitBlt>(t, HOOK_BITBLT, INDEX_DrvBitBlt, EngBitBlt);
    if (!blt) return notHooked();
    return blt(t.surface, s, nullptr, &t.clip, xlate.get(), &rect, &from, nullptr, withBrush ? &brush : nullptr,
               &origin, ROP4(r3) | ROP4(r3) << 8);
}

WINBASEAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                                  int ySrc, int wSrc, int hSrc, DWORD rop) {
    Target t;
    if (!target(hdcDest, t)) return FALSE;
    auto src = dcOf(hdcSrc);
    if (!src || !src->bitmap || !src->bitmap->surface) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    const Corners to = corners(*t.dc, xDest, yDest, wDest, hDest), from = corners(*src, xSrc, ySrc, wSrc, hSrc);
    // The same size on both surfaces, in the same directions: a copy.
    if (to.width() == from.width() && to.height() == from.height() && to.width() > 0 && to.height() > 0)
        return BitBlt(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, rop);
    if (t.empty) return TRUE;
    return stretchDevice(t, *src, to, from, rop);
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
    std::unique_ptr<Xlate> xlate;
    Surface* s = src ? sourceOf(t, *src, xlate) : nullptr;
    // The target's size on the surface is the copy's; the source and the mask are read from
    // their corners.
    RECTL rect = toDeviceRect(*t.dc, x, y, x + cx, y + cy);
    const POINT at = t.at(x, y), source = src ? toDevice(*src, x1, y1) : POINT{x1, y1};
    POINTL from{source.x - (at.x - rect.left), source.y - (at.y - rect.top)}, maskAt{xMask, yMask}, origin{t.dc->brushOrg.x, t.dc->brushOrg.y};
    Brush brush;
    const bool withBrush = (ropUsesPattern(fore) || ropUsesPattern(back)) && dcBrush(brush, t);
    auto blt = entry<PFN_DrvBitBlt>(t, HOOK_BITBLT, INDEX_DrvBitBlt, EngBitBlt);
    if (!blt) return notHooked();
    return blt(t.surface, s, mask->surface.get(), &t.clip, xlate.get(), &rect, s ? &from : nullptr, &maskAt,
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
    auto xlate = makeXlate(surface->iBitmapFormat, &palette, *t.palette);
    // A bottom-up DIB's source rectangle is measured from its last row.
    const LONG height = surface->sizlBitmap.cy;
    const LONG top = lpbmi->bmiHeader.biHeight > 0 ? height - ySrc - SrcHeight : ySrc;
    const Corners to = corners(*t.dc, xDest, yDest, DestWidth, DestHeight);
    DestWidth = to.width(), DestHeight = to.height();
    RECTL dest{to.a.x, to.a.y, to.b.x, to.b.y};
    RECTL src{xSrc, top, xSrc + SrcWidth, top + SrcHeight};
    const BYTE r3 = BYTE(rop >> 16);
    const ROP4 rop4 = ROP4(r3) | ROP4(r3) << 8;
    Brush brush;
    const bool withBrush = ropUsesPattern(r3) && dcBrush(brush, t);
    POINTL origin{t.dc->brushOrg.x, t.dc->brushOrg.y};
    BOOL ok = FALSE;
    if (DestWidth == SrcWidth && DestHeight == SrcHeight && DestWidth > 0 && DestHeight > 0) {
        auto blt = entry<PFN_DrvBitBlt>(t, HOOK_BITBLT, INDEX_DrvBitBlt, EngBitBlt);
        POINTL from{src.left, src.top};
        ok = blt ? blt(t.surface, surface.get(), nullptr, &t.clip, xlate.get(), &dest, &from, nullptr,
                       withBrush ? &brush : nullptr, &origin, rop4)
                 : notHooked();
    } else if (rop == SRCCOPY && !t.engine() && hooked(t, HOOK_STRETCHBLT)) {
        auto stretch = driverFn<PFN_DrvStretchBlt>(t.device, INDEX_DrvStretchBlt);
        ok = stretch ? stretch(t.surface, surface.get(), nullptr, &t.clip, xlate.get(), nullptr, &origin, &dest, &src,
                               nullptr, ULONG(t.dc->stretchMode))
                     : notHooked();
    } else {
        auto stretch = entry<PFN_DrvStretchBltROP>(t, HOOK_STRETCHBLTROP, INDEX_DrvStretchBltROP, EngStretchBltROP);
        ok = stretch ? stretch(t.surface, surface.get(), nullptr, &t.clip, xlate.get(), nullptr, &origin, &dest, &src,
                               nullptr, ULONG(t.dc->stretchMode), withBrush ? &brush : nullptr, rop4)
                     : notHooked();
    }
    return ok ? SrcHeight : 0;
}

WINBASEAPI BOOL WINAPI GdiTransparentBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                                         int ySrc, int wSrc, int hSrc, UINT crTransparent) {
    Target t;
    if (!target(hdcDest, t)) return FALSE;
    auto src = hdcSrc ? dcOf(hdcSrc) : nullptr;
    if (!src || !src->bitmap || !src->bitmap->surface) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    if (wDest < 0 || hDest < 0 || wSrc <= 0 || hSrc <= 0) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    // The engine reads and writes the target's pixels itself: a printer surface it does not
    // manage is the driver's, whose transparent copy is not asked here.
    if (!t.engine() && !(t.surface->iType == STYPE_BITMAP && t.surface->pvBits))
        return SetLastError(ERROR_NOT_SUPPORTED), FALSE;
    if (t.empty || wDest == 0 || hDest == 0) return TRUE;
    const Surface* s = src->bitmap->surface.get();
    // The source's colours as they are compared: a monochrome bitmap's two are the target DC's
    // text and background colours, as every copy from one takes them.
    Palette mono;
    const Palette* palette = &src->bitmap->palette;
    if (s->iBitmapFormat == BMF_1BPP) {
        mono.mode = PAL_INDEXED;
        mono.colors = {t.dc->textColor, t.dc->bkColor};
        palette = &mono;
    }
    const COLORREF transparent = COLORREF(crTransparent) & 0x00FFFFFF;
    const RECTL to = toDeviceRect(*t.dc, xDest, yDest, xDest + wDest, yDest + hDest);
    const RECTL from = toDeviceRect(*src, xSrc, ySrc, xSrc + wSrc, ySrc + hSrc);
    const LONG toW = to.right - to.left, toH = to.bottom - to.top;
    const LONG fromW = from.right - from.left, fromH = from.bottom - from.top;
    auto inside = [&](LONG x, LONG y) {
        for (const RECTL& r : t.clip.rects)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        return false;
    };
    for (LONG dy = 0; dy < toH; ++dy) {
        // Each target pixel takes the source pixel its centre falls on.
        const LONG sy = from.top + LONG((int64_t(dy) * 2 + 1) * fromH / (int64_t(toH) * 2));
        if (sy < 0 || sy >= s->sizlBitmap.cy) continue;
        for (LONG dx = 0; dx < toW; ++dx) {
            const LONG sx = from.left + LONG((int64_t(dx) * 2 + 1) * fromW / (int64_t(toW) * 2));
            if (sx < 0 || sx >= s->sizlBitmap.cx || !inside(to.left + dx, to.top + dy)) continue;
            const COLORREF colour = toColorref(*palette, readPixel(s, sx, sy)) & 0x00FFFFFF;
            if (colour == transparent) continue;
            writePixel(t.surface, to.left + dx, to.top + dy, colorrefTo(*t.palette, colour));
        }
    }
    return TRUE;
}

WINBASEAPI BOOL WINAPI TransparentBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                                      int ySrc, int wSrc, int hSrc, UINT crTransparent) {
    return GdiTransparentBlt(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, crTransparent);
}

}  // extern "C"
