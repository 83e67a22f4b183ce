// Surfaces, palettes, pixels and colour translation of the graphics engine, with the engine's
// own blits. A blit onto a device-managed surface cannot be drawn by the engine, so it is drawn
// into a bitmap of the target rectangle and handed back to the driver as a plain copy.
#include "eng_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace eng {
namespace {

// Handles of surfaces and palettes: small numbers of our own, never addresses, so that a stale
// handle finds nothing instead of freed memory.
template <class T>
struct HandleTable {
    std::mutex lock;
    std::map<uintptr_t, std::shared_ptr<T>> objects;
    uintptr_t next = 0x10;
    uintptr_t add(std::shared_ptr<T> o) {
        std::lock_guard<std::mutex> g(lock);
        next += 4;
        objects[next] = std::move(o);
        return next;
    }
    T* find(uintptr_t h) {
        std::lock_guard<std::mutex> g(lock);
        auto it = objects.find(h);
        return it == objects.end() ? nullptr : it->second.get();
    }
    bool remove(uintptr_t h) {
        std::shared_ptr<T> gone;
        std::lock_guard<std::mutex> g(lock);
        auto it = objects.find(h);
        if (it == objects.end()) return false;
        gone = std::move(it->second);
        objects.erase(it);
        return true;
    }
};

HandleTable<Surface>& surfaces() {
    static HandleTable<Surface> t;
    return t;
}
HandleTable<Palette>& palettes() {
    static HandleTable<Palette> t;
    return t;
}

bool validFormat(ULONG f) { return f >= BMF_1BPP && f <= BMF_32BPP; }

RECTL clipRect(const RECTL& r, LONG w, LONG h) {
    return RECTL{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
}

// The clip rectangles of a clip object (none: everything).
std::vector<RECTL> clipRects(CLIPOBJ* pco, const RECTL& bounds) {
    if (!pco || pco->iDComplexity == DC_TRIVIAL) return {bounds};
    if (pco->iDComplexity == DC_RECT) return {pco->rclBounds};
    return static_cast<Clip*>(pco)->rects;
}

RECTL intersectRect(const RECTL& a, const RECTL& b) {
    return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

ULONG translate(XLATEOBJ* pxlo, ULONG v) { return pxlo ? XLATEOBJ_iXlate(pxlo, v) : v; }

bool maskBit(SURFOBJ* mask, LONG x, LONG y) {
    if (x < 0 || y < 0 || x >= mask->sizlBitmap.cx || y >= mask->sizlBitmap.cy) return false;
    return readPixel(mask, x, y) != 0;
}

bool ropUsesSource(BYTE r) { return ((r >> 2) & 0x33) != (r & 0x33); }
bool ropUsesPattern(BYTE r) { return ((r >> 4) & 0x0F) != (r & 0x0F); }

// The engine's blit onto a bitmap surface: every target pixel inside the clip, with source
// pixels (already stretched: srcAt maps a target position to the source's), pattern, mask
// (ROP4: foreground where the mask is set) and ROP.
template <class SrcAt>
void drawInto(SURFOBJ* trg, const RECTL& rect, CLIPOBJ* pco, SURFOBJ* src, XLATEOBJ* pxlo, SrcAt srcAt,
              SURFOBJ* mask, POINTL maskOrg, BRUSHOBJ* pbo, POINTL brushOrg, ROP4 rop4, POINTL clipShift) {
    const BYTE fore = BYTE(rop4 & 0xFF), back = BYTE((rop4 >> 8) & 0xFF);
    const RECTL bounds{0, 0, trg->sizlBitmap.cx, trg->sizlBitmap.cy};
    for (RECTL c : clipRects(pco, RECTL{bounds.left + clipShift.x, bounds.top + clipShift.y,
                                        bounds.right + clipShift.x, bounds.bottom + clipShift.y})) {
        c = RECTL{c.left - clipShift.x, c.top - clipShift.y, c.right - clipShift.x, c.bottom - clipShift.y};
        const RECTL r = intersectRect(intersectRect(c, rect), bounds);
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) {
                BYTE rop = fore;
                if (mask && !maskBit(mask, maskOrg.x + (x - rect.left), maskOrg.y + (y - rect.top))) rop = back;
                if (rop == 0xAA) continue;
                ULONG s = 0, p = 0;
                if (src && ropUsesSource(rop)) {
                    POINTL at = srcAt(x, y);
                    s = translate(pxlo, readPixel(src, at.x, at.y));
                }
                if (ropUsesPattern(rop) && pbo) {
                    p = pbo->iSolidColor != 0xFFFFFFFF
                            ? pbo->iSolidColor
                            : brushPixel(static_cast<Brush*>(pbo), x + clipShift.x, y + clipShift.y, brushOrg);
                }
                writePixel(trg, x, y, rop3(rop, p, s, readPixel(trg, x, y)));
            }
    }
}

// Hands a drawn bitmap back to the device that owns the target: as DrvCopyBits when it hooks
// copies, else as a source-copy DrvBitBlt. The clip keeps what the drawing left untouched.
BOOL handBack(SURFOBJ* trg, Surface* drawn, CLIPOBJ* pco, const RECTL& rect) {
    Surface* t = surfaceOf(trg);
    Device* dev = deviceFromHdev(trg->hdev);
    if (!t || !dev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECTL dest = rect;
    POINTL origin{0, 0};
    // The drawn bitmap is already in the device's colours.
    Xlate identity;
    identity.flXlate = XO_TRIVIAL;
    identity.srcFormat = drawn->iBitmapFormat;
    identity.src = dev->palette;
    identity.dst = dev->palette;
    if (t->hooks & HOOK_COPYBITS)
        if (auto copy = driverFn<PFN_DrvCopyBits>(dev, INDEX_DrvCopyBits))
            return copy(trg, drawn, pco, &identity, &dest, &origin);
    if (t->hooks & HOOK_BITBLT)
        if (auto blt = driverFn<PFN_DrvBitBlt>(dev, INDEX_DrvBitBlt))
            return blt(trg, drawn, nullptr, pco, &identity, &dest, &origin, nullptr, nullptr, nullptr, 0xCCCC);
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

// The clip of a masked blit handed back: the target clip limited to the pixels the mask
// selects, as rectangles of runs, when the background ROP leaves the destination alone.
void maskedClip(Clip& out, CLIPOBJ* pco, SURFOBJ* mask, POINTL maskOrg, const RECTL& rect, const RECTL& bounds) {
    Region selected;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        LONG run = -1;
        for (LONG x = rect.left; x <= rect.right; ++x) {
            const bool on = x < rect.right && maskBit(mask, maskOrg.x + (x - rect.left), maskOrg.y + (y - rect.top));
            if (on && run < 0) run = x;
            if (!on && run >= 0) {
                selected = combine(selected, rectRegion(RECTL{run, y, x, y + 1}), RGN_OR);
                run = -1;
            }
        }
    }
    Region allowed;
    for (const RECTL& r : clipRects(pco, bounds)) allowed = combine(allowed, rectRegion(r), RGN_OR);
    setClip(out, combine(selected, allowed, RGN_AND), bounds, true);
}

}  // namespace

Surface* surfaceFromHandle(HSURF h) { return surfaces().find(reinterpret_cast<uintptr_t>(h)); }
Surface* surfaceOf(SURFOBJ* so) { return static_cast<Surface*>(so); }
Palette* paletteFromHandle(HPALETTE h) { return palettes().find(reinterpret_cast<uintptr_t>(h)); }
HPALETTE registerPalette(std::unique_ptr<Palette> p) {
    return reinterpret_cast<HPALETTE>(palettes().add(std::shared_ptr<Palette>(std::move(p))));
}

ULONG bitsPerPixel(ULONG format) {
    static constexpr ULONG kBits[] = {0, 1, 4, 8, 16, 24, 32};
    return validFormat(format) ? kBits[format] : 0;
}

LONG strideFor(LONG width, ULONG format) { return LONG(((ULONG(width) * bitsPerPixel(format) + 31) / 32) * 4); }

std::unique_ptr<Surface> makeBitmap(LONG width, LONG height, ULONG format) {
    auto s = std::make_unique<Surface>();
    SURFOBJ& so = *s;
    so = SURFOBJ{};
    so.sizlBitmap = SIZEL{width, height};
    so.iBitmapFormat = format;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = BMF_TOPDOWN;
    const LONG stride = strideFor(width, format);
    s->owned.assign(size_t(stride) * size_t(height), 0);
    so.cjBits = ULONG(s->owned.size());
    so.pvBits = s->owned.data();
    so.pvScan0 = s->owned.data();
    so.lDelta = stride;
    return s;
}

ULONG readPixel(const SURFOBJ* so, LONG x, LONG y) {
    if (!so->pvScan0 || x < 0 || y < 0 || x >= so->sizlBitmap.cx || y >= so->sizlBitmap.cy) return 0;
    const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + LONG_PTR(y) * so->lDelta;
    switch (so->iBitmapFormat) {
        case BMF_1BPP: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case BMF_4BPP: return (x & 1) ? row[x >> 1] & 0xF : row[x >> 1] >> 4;
        case BMF_8BPP: return row[x];
        case BMF_16BPP: return ULONG(row[2 * x]) | ULONG(row[2 * x + 1]) << 8;
        case BMF_24BPP: return ULONG(row[3 * x]) | ULONG(row[3 * x + 1]) << 8 | ULONG(row[3 * x + 2]) << 16;
        case BMF_32BPP: {
            ULONG v;
            std::memcpy(&v, row + 4 * x, 4);
            return v;
        }
    }
    return 0;
}

void writePixel(SURFOBJ* so, LONG x, LONG y, ULONG v) {
    if (!so->pvScan0 || x < 0 || y < 0 || x >= so->sizlBitmap.cx || y >= so->sizlBitmap.cy) return;
    BYTE* row = static_cast<BYTE*>(so->pvScan0) + LONG_PTR(y) * so->lDelta;
    switch (so->iBitmapFormat) {
        case BMF_1BPP: {
            const BYTE bit = BYTE(0x80 >> (x & 7));
            row[x >> 3] = BYTE((v & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case BMF_4BPP:
            row[x >> 1] = BYTE((x & 1) ? (row[x >> 1] & 0xF0) | (v & 0xF) : (row[x >> 1] & 0x0F) | (v & 0xF) << 4);
            break;
        case BMF_8BPP: row[x] = BYTE(v); break;
        case BMF_16BPP:
            row[2 * x] = BYTE(v);
            row[2 * x + 1] = BYTE(v >> 8);
            break;
        case BMF_24BPP:
            row[3 * x] = BYTE(v);
            row[3 * x + 1] = BYTE(v >> 8);
            row[3 * x + 2] = BYTE(v >> 16);
            break;
        case BMF_32BPP: std::memcpy(row + 4 * x, &v, 4); break;
    }
}

ULONG rop3(BYTE rop, ULONG p, ULONG s, ULONG d) {
    ULONG out = 0;
    for (int i = 0; i < 8; ++i)
        if (rop & (1 << i)) out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return out;
}

}  // namespace eng

using namespace eng;

extern "C" {

WINBASEAPI HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
    if (sizl.cx <= 0 || sizl.cy <= 0 || !validFormat(iFormatCompat)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = std::make_shared<Surface>();
    SURFOBJ& so = *s;
    so = SURFOBJ{};
    so.dhsurf = dhsurf;
    so.sizlBitmap = sizl;
    so.iBitmapFormat = iFormatCompat;
    so.iType = STYPE_DEVICE;
    Surface* raw = s.get();
    raw->hsurf = reinterpret_cast<HSURF>(surfaces().add(std::move(s)));
    return raw->hsurf;
}

WINBASEAPI HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
    if (sizl.cx <= 0 || sizl.cy <= 0 || !validFormat(iFormat)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Surface> s;
    if (pvBits) {
        s = std::make_shared<Surface>();
        SURFOBJ& so = *s;
        so = SURFOBJ{};
        so.sizlBitmap = sizl;
        so.iBitmapFormat = iFormat;
        so.iType = STYPE_BITMAP;
        const LONG stride = lWidth ? (lWidth < 0 ? -lWidth : lWidth) : strideFor(sizl.cx, iFormat);
        so.cjBits = ULONG(stride) * ULONG(sizl.cy);
        so.pvBits = pvBits;
        // A bottom-up bitmap's first row is the last in memory.
        const bool topDown = fl & BMF_TOPDOWN;
        so.lDelta = topDown ? stride : -stride;
        so.pvScan0 = topDown ? pvBits : static_cast<BYTE*>(pvBits) + LONG_PTR(stride) * (sizl.cy - 1);
        so.fjBitmap = USHORT(fl & (BMF_TOPDOWN | BMF_USERMEM));
    } else {
        s = std::shared_ptr<Surface>(makeBitmap(sizl.cx, sizl.cy, iFormat).release());
        if (!(fl & BMF_TOPDOWN)) {
            // Bottom-up as the caller asked: row 0 last in memory.
            s->pvScan0 = s->owned.data() + size_t(s->lDelta) * size_t(sizl.cy - 1);
            s->lDelta = -s->lDelta;
            s->fjBitmap = 0;
        }
    }
    Surface* raw = s.get();
    raw->hsurf = reinterpret_cast<HSURF>(surfaces().add(std::move(s)));
    return reinterpret_cast<HBITMAP>(raw->hsurf);
}

WINBASEAPI BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
    Surface* s = surfaceFromHandle(hsurf);
    Device* d = deviceFromHdev(hdev);
    if (!s || !d) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s->hdev = hdev;
    s->dhpdev = d->dhpdev;
    s->hooks = flHooks;
    return TRUE;
}

WINBASEAPI BOOL APIENTRY EngDeleteSurface(HSURF hsurf) {
    if (!surfaces().remove(reinterpret_cast<uintptr_t>(hsurf))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

WINBASEAPI SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) { return surfaceFromHandle(hsurf); }
WINBASEAPI VOID APIENTRY EngUnlockSurface(SURFOBJ*) {}

WINBASEAPI BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
    if (!pso || !prcl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!pso->pvScan0) return TRUE;  // a device surface: nothing of it is the engine's to erase
    const RECTL r = clipRect(*prcl, pso->sizlBitmap.cx, pso->sizlBitmap.cy);
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) writePixel(pso, x, y, iColor);
    return TRUE;
}

WINBASEAPI HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed,
                                              FLONG flGreen, FLONG flBlue) {
    auto p = std::make_unique<Palette>();
    p->mode = iMode;
    switch (iMode) {
        case PAL_INDEXED:
            if (!cColors || !pulColors) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            p->colors.assign(pulColors, pulColors + cColors);
            break;
        case PAL_BITFIELDS:
            p->red = flRed, p->green = flGreen, p->blue = flBlue;
            break;
        case PAL_RGB:
        case PAL_BGR:
        case PAL_CMYK: break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
    return registerPalette(std::move(p));
}

WINBASEAPI BOOL APIENTRY EngDeletePalette(HPALETTE hpal) {
    if (!palettes().remove(reinterpret_cast<uintptr_t>(hpal))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

WINBASEAPI BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                   RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo,
                                   POINTL* pptlBrush, ROP4 rop4) {
    const BYTE fore = BYTE(rop4), back = BYTE(rop4 >> 8);
    if (!psoTrg || !prclTrg || ((ropUsesSource(fore) || ropUsesSource(back)) && (!psoSrc || !pptlSrc)) ||
        (fore != back && !psoMask)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECTL rect = *prclTrg;
    const POINTL src = pptlSrc ? *pptlSrc : POINTL{0, 0};
    const POINTL maskOrg = pptlMask ? *pptlMask : POINTL{0, 0};
    const POINTL brushOrg = pptlBrush ? *pptlBrush : POINTL{0, 0};
    SURFOBJ* mask = fore != back ? psoMask : nullptr;
    if (psoTrg->pvScan0) {
        drawInto(psoTrg, rect, pco, psoSrc, pxlo,
                 [&](LONG x, LONG y) { return POINTL{src.x + (x - rect.left), src.y + (y - rect.top)}; }, mask, maskOrg,
                 pbo, brushOrg, rop4, POINTL{0, 0});
        return TRUE;
    }
    // A device surface: draw the rectangle on white and give it back as a copy, clipped to what
    // the mask selects when the unselected pixels keep the destination.
    const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return TRUE;
    auto drawn = makeBitmap(w, h, BMF_24BPP);
    std::memset(drawn->owned.data(), 0xFF, drawn->owned.size());
    const RECTL local{0, 0, w, h};
    drawInto(drawn.get(), local, pco, psoSrc, pxlo,
             [&](LONG x, LONG y) { return POINTL{src.x + x, src.y + y}; }, mask, maskOrg, pbo, brushOrg, rop4,
             POINTL{rect.left, rect.top});
    const RECTL bounds{0, 0, psoTrg->sizlBitmap.cx, psoTrg->sizlBitmap.cy};
    if (mask && (fore == 0xAA || back == 0xAA)) {
        Clip clip;
        if (fore == 0xAA) {
            // Only the unmasked pixels change: select them by inverting the mask's choice.
            auto inverted = makeBitmap(mask->sizlBitmap.cx, mask->sizlBitmap.cy, BMF_1BPP);
            for (LONG y = 0; y < mask->sizlBitmap.cy; ++y)
                for (LONG x = 0; x < mask->sizlBitmap.cx; ++x) writePixel(inverted.get(), x, y, !maskBit(mask, x, y));
            maskedClip(clip, pco, inverted.get(), maskOrg, rect, bounds);
        } else {
            maskedClip(clip, pco, mask, maskOrg, rect, bounds);
        }
        if (clip.iDComplexity != DC_TRIVIAL && clip.rects.empty()) return TRUE;
        return handBack(psoTrg, drawn.get(), &clip, rect);
    }
    return handBack(psoTrg, drawn.get(), pco, rect);
}

WINBASEAPI BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                     RECTL* prclDest, POINTL* pptlSrc) {
    return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

WINBASEAPI BOOL APIENTRY EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                          XLATEOBJ* pxlo, COLORADJUSTMENT*, POINTL*, RECTL* prclDest,
                                          RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
    const BYTE fore = BYTE(rop4), back = BYTE(rop4 >> 8);
    if (!psoDest || !prclDest || ((ropUsesSource(fore) || ropUsesSource(back)) && (!psoSrc || !prclSrc)) ||
        (fore != back && !psoMask)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECTL d = *prclDest;
    const RECTL s = prclSrc ? *prclSrc : RECTL{0, 0, 1, 1};
    const LONG dw = d.right - d.left, dh = d.bottom - d.top;
    const LONG sw = s.right - s.left, sh = s.bottom - s.top;
    if (dw == 0 || dh == 0) return TRUE;
    // Where a target pixel's centre falls in the source, by its place along the target (from
    // d.left, whichever way the target runs); extents of opposite signs mirror.
    auto floorDiv = [](LONGLONG a, LONGLONG b) { return LONG(a / b - ((a % b != 0) && ((a < 0) != (b < 0)))); };
    auto srcAt = [&](LONG x, LONG y) {
        return POINTL{s.left + floorDiv((2LL * (x - d.left) + 1) * sw, 2LL * dw),
                      s.top + floorDiv((2LL * (y - d.top) + 1) * sh, 2LL * dh)};
    };
    const RECTL rect{std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right),
                     std::max(d.top, d.bottom)};
    // Stretch into a bitmap of the target's size first (in the target's colour values), then
    // blit that with the mask and ROP.
    auto stretched = makeBitmap(rect.right - rect.left, rect.bottom - rect.top, BMF_24BPP);
    const bool needSource = ropUsesSource(fore) || ropUsesSource(back);
    // Halftoning averages colours, which needs the target's palette: the engine's translation
    // carries it; without one the values are packed colours already.
    const Palette* targetColours = pxlo ? &static_cast<Xlate*>(pxlo)->dst : nullptr;
    Palette packed;
    if (!targetColours && bitsPerPixel(psoDest->iBitmapFormat) >= 24) {
        packed.mode = PAL_BGR;
        targetColours = &packed;
    }
    const bool halftone = iMode == HALFTONE && targetColours;
    if (needSource && halftone) {
        // Each target pixel is the average of the source area under it, each source pixel
        // weighed by how much of it lies there.
        auto span = [](LONG at, LONG from, LONG length, LONG start, LONG extent) {
            const double a = start + double(at - from) * extent / length;
            const double b = start + double(at + 1 - from) * extent / length;
            return std::pair<double, double>{std::min(a, b), std::max(a, b)};
        };
        for (LONG y = 0; y < stretched->sizlBitmap.cy; ++y) {
            const auto [y0, y1] = span(rect.top + y, d.top, dh, s.top, sh);
            for (LONG x = 0; x < stretched->sizlBitmap.cx; ++x) {
                const auto [x0, x1] = span(rect.left + x, d.left, dw, s.left, sw);
                double r = 0, g = 0, b = 0, total = 0;
                for (LONG sy = LONG(std::floor(y0)); sy < LONG(std::ceil(y1)); ++sy) {
                    const double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
                    for (LONG sx = LONG(std::floor(x0)); sx < LONG(std::ceil(x1)); ++sx) {
                        const double w = wy * (std::min(x1, sx + 1.0) - std::max(x0, double(sx)));
                        if (w <= 0) continue;
                        const COLORREF c = toColorref(*targetColours, translate(pxlo, readPixel(psoSrc, sx, sy)));
                        r += w * GetRValue(c), g += w * GetGValue(c), b += w * GetBValue(c), total += w;
                    }
                }
                if (total <= 0) continue;
                const COLORREF mean = RGB(LONG(std::lround(r / total)), LONG(std::lround(g / total)),
                                          LONG(std::lround(b / total)));
                writePixel(stretched.get(), x, y, colorrefTo(*targetColours, mean));
            }
        }
    } else if (needSource) {
        for (LONG y = 0; y < stretched->sizlBitmap.cy; ++y)
            for (LONG x = 0; x < stretched->sizlBitmap.cx; ++x) {
                const POINTL at = srcAt(rect.left + x, rect.top + y);
                writePixel(stretched.get(), x, y, translate(pxlo, readPixel(psoSrc, at.x, at.y)));
            }
    }
    POINTL origin{0, 0};
    RECTL target = rect;
    return EngBitBlt(psoDest, needSource ? stretched.get() : nullptr, psoMask, pco, nullptr, &target,
                     needSource ? &origin : nullptr, pptlMask, pbo, nullptr, rop4);
}

WINBASEAPI BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                       XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                       RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
    return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode,
                            nullptr, psoMask ? 0xAACC : 0xCCCC);
}

}  // extern "C"
