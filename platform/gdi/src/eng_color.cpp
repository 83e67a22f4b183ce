// Colour translation (XLATEOBJ), brushes (BRUSHOBJ) and the standard hatches of the engine.
// Palettes keep their colours as COLORREF values (0x00BBGGRR); a PAL_BGR device takes packed
// pixels with blue in the low byte, as 24-bit DIB rows hold them.
#include "eng_objects.h"

#include <cstring>

namespace eng {
namespace {

ULONG scaleTo(ULONG value8, FLONG mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const ULONG max = mask >> shift;
    return ((value8 * max + 127) / 255) << shift;
}

ULONG scaleFrom(ULONG pixel, FLONG mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const ULONG max = mask >> shift;
    return (((pixel & mask) >> shift) * 255 + max / 2) / max;
}

}  // namespace

Palette defaultPalette(ULONG format) {
    Palette p;
    switch (format) {
        case BMF_1BPP:
            p.mode = PAL_INDEXED;
            p.colors = {0x000000, 0xFFFFFF};
            break;
        case BMF_4BPP:
        case BMF_8BPP: {
            p.mode = PAL_INDEXED;
            const ULONG n = format == BMF_4BPP ? 16 : 256;
            for (ULONG i = 0; i < n; ++i) {
                const ULONG g = i * 255 / (n - 1);
                p.colors.push_back(RGB(g, g, g));
            }
            break;
        }
        case BMF_16BPP:
            p.mode = PAL_BITFIELDS;
            p.red = 0x7C00, p.green = 0x03E0, p.blue = 0x001F;
            break;
        default: p.mode = PAL_BGR;
    }
    return p;
}

ULONG colorrefTo(const Palette& dst, COLORREF c) {
    const ULONG r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    switch (dst.mode) {
        case PAL_BGR: return r << 16 | g << 8 | b;
        case PAL_RGB: return c & 0xFFFFFF;
        case PAL_BITFIELDS: return scaleTo(r, dst.red) | scaleTo(g, dst.green) | scaleTo(b, dst.blue);
        case PAL_INDEXED: {
            ULONG best = 0, bestDistance = ~0u;
            for (ULONG i = 0; i < dst.colors.size(); ++i) {
                const LONG dr = LONG(GetRValue(dst.colors[i])) - LONG(r), dg = LONG(GetGValue(dst.colors[i])) - LONG(g),
                           db = LONG(GetBValue(dst.colors[i])) - LONG(b);
                const ULONG d = ULONG(dr * dr + dg * dg + db * db);
                if (d < bestDistance) best = i, bestDistance = d;
            }
            return best;
        }
    }
    return c & 0xFFFFFF;
}

COLORREF toColorref(const Palette& p, ULONG v) {
    switch (p.mode) {
        case PAL_BGR: return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        case PAL_RGB: return v & 0xFFFFFF;
        case PAL_BITFIELDS: return RGB(scaleFrom(v, p.red), scaleFrom(v, p.green), scaleFrom(v, p.blue));
        case PAL_INDEXED: return v < p.colors.size() ? p.colors[v] & 0xFFFFFF : 0;
    }
    return v & 0xFFFFFF;
}

std::unique_ptr<Xlate> makeXlate(ULONG srcFormat, const Palette* src, const Palette& dst) {
    auto x = std::make_unique<Xlate>();
    XLATEOBJ& xo = *x;
    xo = XLATEOBJ{};
    x->srcFormat = srcFormat;
    x->src = src ? *src : defaultPalette(srcFormat);
    x->dst = dst;
    xo.iSrcType = USHORT(x->src.mode);
    xo.iDstType = USHORT(dst.mode);
    if (x->src.mode == PAL_INDEXED) {
        for (ULONG c : x->src.colors) x->table.push_back(colorrefTo(dst, c));
        xo.flXlate = XO_TABLE;
        xo.cEntries = ULONG(x->table.size());
        xo.pulXlate = x->table.data();
    } else if (x->src.mode == dst.mode && (dst.mode != PAL_BITFIELDS || (x->src.red == dst.red &&
                                                                          x->src.green == dst.green &&
                                                                          x->src.blue == dst.blue))) {
        xo.flXlate = XO_TRIVIAL;
    }
    return x;
}

ULONG brushPixel(Brush* b, LONG x, LONG y, POINTL org) {
    if (!b->pattern) return b->iSolidColor;
    const LONG w = b->pattern->sizlBitmap.cx, h = b->pattern->sizlBitmap.cy;
    const LONG px = ((x - org.x) % w + w) % w, py = ((y - org.y) % h + h) % h;
    const ULONG v = readPixel(b->pattern.get(), px, py);
    return b->patternXlate ? XLATEOBJ_iXlate(b->patternXlate.get(), v) : v;
}

std::shared_ptr<Surface> hatchSurface(ULONG hatch) {
    std::shared_ptr<Surface> s(makeBitmap(8, 8, BMF_1BPP).release());
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 8; ++x) {
            const bool horizontal = y == 3, vertical = x == 3, forward = x == y, backward = x == 7 - y;
            bool on = false;
            switch (hatch) {
                case HS_HORIZONTAL: on = horizontal; break;
                case HS_VERTICAL: on = vertical; break;
                case HS_FDIAGONAL: on = forward; break;
                case HS_BDIAGONAL: on = backward; break;
                case HS_CROSS: on = horizontal || vertical; break;
                case HS_DIAGCROSS: on = forward || backward; break;
            }
            writePixel(s.get(), x, y, on ? 1 : 0);
        }
    return s;
}

}  // namespace eng

using namespace eng;

extern "C" {

WINBASEAPI ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
    if (!pxlo || (pxlo->flXlate & XO_TRIVIAL)) return iColor;
    auto* x = static_cast<Xlate*>(pxlo);
    if (pxlo->flXlate & XO_TABLE) return iColor < x->table.size() ? x->table[iColor] : 0;
    return colorrefTo(x->dst, toColorref(x->src, iColor));
}

WINBASEAPI PULONG APIENTRY XLATEOBJ_piVector(XLATEOBJ* pxlo) {
    return pxlo && (pxlo->flXlate & XO_TABLE) ? pxlo->pulXlate : nullptr;
}

WINBASEAPI ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
    if (!pxlo || (iPal != XO_SRCPALETTE && iPal != XO_DESTPALETTE && iPal != XO_SRCBITFIELDS &&
                  iPal != XO_DESTBITFIELDS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto* x = static_cast<Xlate*>(pxlo);
    const Palette& p = (iPal == XO_SRCPALETTE || iPal == XO_SRCBITFIELDS) ? x->src : x->dst;
    std::vector<ULONG> entries;
    if (iPal == XO_SRCBITFIELDS || iPal == XO_DESTBITFIELDS) {
        if (p.mode != PAL_BITFIELDS) return 0;
        entries = {p.red, p.green, p.blue};
    } else if (p.mode == PAL_INDEXED) {
        entries = p.colors;
    }
    if (!pPal) return ULONG(entries.size());
    const ULONG n = cPal < entries.size() ? cPal : ULONG(entries.size());
    if (n) std::memcpy(pPal, entries.data(), n * sizeof(ULONG));
    return n;
}

WINBASEAPI PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
    if (!pbo || !cj) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* b = static_cast<Brush*>(pbo);
    b->realized.assign(cj, 0);
    return b->realized.data();
}

WINBASEAPI PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
    if (!pbo) return nullptr;
    auto* b = static_cast<Brush*>(pbo);
    if (b->pvRbrush) return b->pvRbrush;
    if (b->realizing) return nullptr;
    auto realize = driverFn<PFN_DrvRealizeBrush>(b->device, INDEX_DrvRealizeBrush);
    if (!realize) return nullptr;
    b->realizing = true;
    ++b->realizeCalls;
    const ULONG iHatch = b->style == BS_HATCHED ? b->hatch : HS_DDI_MAX;
    const BOOL ok = realize(pbo, b->target, b->pattern.get(), nullptr, b->patternXlate.get(), iHatch);
    b->realizing = false;
    if (!ok || b->realized.empty()) return nullptr;
    b->pvRbrush = b->realized.data();
    return b->pvRbrush;
}

WINBASEAPI ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) { return pbo ? pbo->iSolidColor : 0xFFFFFFFF; }

}  // extern "C"
