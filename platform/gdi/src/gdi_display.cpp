// The screen device context: a DC without a driver whose device bitmaps are 24-bit bitmaps in
// memory, the DIB conversions into and out of them, and logical palettes. There is no monitor:
// what a program draws for the screen (an icon for a list, say) only needs to exist as bits.
#include "gdi_dc.h"

#include <algorithm>
#include <cstring>

namespace eng {

HDC createDisplayDc() {
    auto dc = std::make_shared<DeviceContext>();
    dc->display = true;
    selectDefaults(*dc);
    return reinterpret_cast<HDC>(plat::registerHandle(dc));
}

namespace {

std::shared_ptr<DeviceContext> displayOf(HDC hdc) {
    auto dc = dcOf(hdc);
    return dc && dc->display ? dc : nullptr;
}

// The format a GetDIBits request asks for; 0 for one it can't be given (compressed, or bit
// fields other than the standard ones).
ULONG dibFormatFor(const BITMAPINFOHEADER& h) {
    static constexpr struct {
        WORD bits;
        ULONG format;
    } kFormats[] = {{1, BMF_1BPP}, {4, BMF_4BPP}, {8, BMF_8BPP}, {16, BMF_16BPP}, {24, BMF_24BPP}, {32, BMF_32BPP}};
    if (h.biPlanes != 1 || h.biCompression != BI_RGB) return 0;
    for (auto& k : kFormats)
        if (k.bits == h.biBitCount) return k.format;
    return 0;
}

// The colour table GetDIBits gives with rows of a depth the bitmap is not: black and white; the
// sixteen standard colours; for 8 bits the twenty static colours at both ends around a spread
// of 3-3-2 steps. Higher depths: their packed pixels.
Palette dibTable(ULONG format) {
    static constexpr COLORREF kLow[10] = {RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),   RGB(128, 128, 0),
                                          RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128), RGB(192, 192, 192),
                                          RGB(192, 220, 192), RGB(166, 202, 240)};
    static constexpr COLORREF kHigh[10] = {RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128),
                                           RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
                                           RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),
                                           RGB(255, 255, 255)};
    Palette p;
    p.mode = PAL_INDEXED;
    switch (format) {
        case BMF_1BPP: p.colors = {RGB(0, 0, 0), RGB(255, 255, 255)}; break;
        case BMF_4BPP:
            // The dark eight, then grey and the bright seven.
            p.colors.assign(kLow, kLow + 8);
            p.colors.push_back(kHigh[2]);
            p.colors.insert(p.colors.end(), kHigh + 3, kHigh + 10);
            break;
        case BMF_8BPP:
            p.colors.assign(kLow, kLow + 10);
            for (ULONG i = 10; i < 246; ++i) p.colors.push_back(RGB((i & 0x07) << 5, (i & 0x38) << 2, i & 0xC0));
            p.colors.insert(p.colors.end(), kHigh, kHigh + 10);
            break;
        default: return defaultPalette(format);
    }
    return p;
}

}  // namespace
}  // namespace eng

using namespace eng;

extern "C" {

WINBASEAPI int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
    // A font answers its LOGFONTW, as much of it as the buffer holds.
    if (auto font = objectOf<FontObject>(h)) {
        if (!pv) return int(sizeof(LOGFONTW));
        if (c <= 0) return SetLastError(ERROR_INVALID_PARAMETER), 0;
        const int n = std::min(c, int(sizeof(LOGFONTW)));
        std::memcpy(pv, &font->lf, size_t(n));
        return n;
    }
    auto bm = objectOf<BitmapObject>(h);
    if (!bm || !bm->surface) return SetLastError(ERROR_INVALID_HANDLE), 0;
    if (!pv) return int(sizeof(BITMAP));
    if (c < int(sizeof(BITMAP))) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    const Surface& s = *bm->surface;
    BITMAP out{};
    out.bmType = 0;
    out.bmWidth = s.sizlBitmap.cx;
    out.bmHeight = s.sizlBitmap.cy;
    // Rows as a DDB keeps them, padded to 16 bits.
    out.bmWidthBytes = LONG((s.sizlBitmap.cx * LONG(bitsPerPixel(s.iBitmapFormat)) + 15) / 16 * 2);
    out.bmPlanes = 1;
    out.bmBitsPixel = WORD(bitsPerPixel(s.iBitmapFormat));
    // A DIB section's bits are the caller's to see; a device bitmap's are not.
    out.bmBits = bm->dibSection ? s.pvBits : nullptr;
    std::memcpy(pv, &out, sizeof out);
    return int(sizeof(BITMAP));
}

WINBASEAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                                         const BITMAPINFO* pbmi, UINT iUsage) {
    if (!displayOf(hdc)) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
    if (!pbmih || pbmih->biSize < sizeof(BITMAPINFOHEADER) || pbmih->biWidth <= 0 || pbmih->biHeight == 0)
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    const LONG width = pbmih->biWidth;
    const LONG height = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    auto bm = std::make_shared<BitmapObject>();
    bm->surface = std::shared_ptr<Surface>(makeBitmap(width, height, BMF_24BPP).release());
    bm->palette = defaultPalette(BMF_24BPP);
    if (flInit & CBM_INIT) {
        if (!pjBits || !pbmi || iUsage != DIB_RGB_COLORS) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
        Palette palette;
        auto dib = dibSurface(pjBits, pbmi, palette);
        if (!dib || dib->sizlBitmap.cx != width || dib->sizlBitmap.cy != height)
            return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
        Palette screen;
        screen.mode = PAL_BGR;
        auto xlate = makeXlate(dib->iBitmapFormat, &palette, screen);
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x)
                writePixel(bm->surface.get(), x, y, XLATEOBJ_iXlate(xlate.get(), readPixel(dib.get(), x, y)));
    }
    return reinterpret_cast<HBITMAP>(plat::registerHandle(bm));
}

WINBASEAPI HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection,
                                           DWORD offset) {
    if (ppvBits) *ppvBits = nullptr;
    // The bits are the engine's memory; a file mapping's section is nothing asked of here.
    if (!pbmi || usage != DIB_RGB_COLORS || hSection || offset || pbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 0x8000 || h.biHeight > 0x8000 || h.biHeight < -0x8000)
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const size_t stride = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    std::vector<BYTE> bits(stride * size_t(height), 0);
    auto bm = std::make_shared<BitmapObject>();
    auto surface = dibSurface(bits.data(), pbmi, bm->palette);
    if (!surface) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    // The vector's buffer moves with it: the surface keeps pointing at it.
    surface->owned = std::move(bits);
    if (ppvBits) *ppvBits = surface->pvBits;
    bm->dibSection = true;
    bm->surface = std::shared_ptr<Surface>(surface.release());
    return reinterpret_cast<HBITMAP>(plat::registerHandle(bm));
}

WINBASEAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi,
                                UINT usage) {
    auto bm = objectOf<BitmapObject>(hbm);
    // The DC only names where the bits go: the screen's or a memory DC, never a printer's.
    auto dc = dcOf(hdc);
    if (!dc || dc->device || !bm || !bm->surface) return SetLastError(ERROR_INVALID_HANDLE), 0;
    if (!lpbmi || usage != DIB_RGB_COLORS || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return SetLastError(ERROR_INVALID_PARAMETER), 0;
    const Surface& s = *bm->surface;
    const LONG width = s.sizlBitmap.cx, height = s.sizlBitmap.cy;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    if (!lpvBits && h.biBitCount == 0) {
        // The caller asks what the bitmap is: its own size and depth, no colour table.
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = WORD(bitsPerPixel(s.iBitmapFormat));
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(strideFor(width, s.iBitmapFormat)) * DWORD(height);
        h.biClrUsed = h.biClrImportant = 0;
        return 1;
    }
    const ULONG format = dibFormatFor(h);
    const LONG rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Only the bitmap as it stands is given out: a request to stretch or crop it is refused.
    if (!format || h.biWidth != width || (h.biHeight != 0 && rows != height))
        return SetLastError(ERROR_INVALID_PARAMETER), 0;
    const bool topDown = h.biHeight < 0;
    const LONG stride = strideFor(width, format);
    // The colours of the rows given out: an indexed bitmap read at its own depth keeps its table
    // and its indices; anything else maps to the depth's standard table by the nearest colour.
    const bool sameIndexed = bm->palette.mode == PAL_INDEXED && s.iBitmapFormat == format;
    Palette out = sameIndexed ? bm->palette : dibTable(format);
    if (format <= BMF_8BPP) {
        const ULONG entries = 1u << bitsPerPixel(format);
        RGBQUAD* table = lpbmi->bmiColors;
        for (ULONG i = 0; i < entries; ++i) {
            const COLORREF c = i < out.colors.size() ? out.colors[i] : 0;
            table[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
        }
        h.biClrUsed = h.biClrImportant = 0;
    }
    h.biWidth = width;
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biSizeImage = DWORD(stride) * DWORD(height);
    if (!lpvBits) return 1;
    if (start >= UINT(height)) return 0;
    const UINT lines = std::min<UINT>(cLines, UINT(height) - start);
    // The caller's rows as a top-down surface of `lines` rows: row r is the bitmap's row
    // start + r counted from the top (top-down DIB) or from the bottom (bottom-up DIB).
    Surface target;
    SURFOBJ& t = target;
    t = SURFOBJ{};
    t.sizlBitmap = SIZEL{width, LONG(lines)};
    t.iBitmapFormat = format;
    t.iType = STYPE_BITMAP;
    t.pvBits = t.pvScan0 = lpvBits;
    t.lDelta = stride;
    t.cjBits = ULONG(stride) * lines;
    auto xlate = makeXlate(s.iBitmapFormat, &bm->palette, out);
    for (UINT r = 0; r < lines; ++r) {
        const LONG y = topDown ? LONG(start + r) : height - 1 - LONG(start + r);
        std::memset(static_cast<BYTE*>(lpvBits) + size_t(r) * size_t(stride), 0, size_t(stride));  // the padding
        for (LONG x = 0; x < width; ++x) {
            const ULONG v = readPixel(&s, x, y);
            writePixel(&t, x, LONG(r), sameIndexed ? v : XLATEOBJ_iXlate(xlate.get(), v));
        }
    }
    return int(lines);
}

WINBASEAPI int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits,
                                const BITMAPINFO* lpbmi, UINT ColorUse) {
    auto dc = dcOf(hdc);
    auto bm = objectOf<BitmapObject>(hbm);
    if (!dc || dc->device || !bm || !bm->surface) return SetLastError(ERROR_INVALID_HANDLE), 0;
    if (!lpBits || !lpbmi || ColorUse != DIB_RGB_COLORS || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return SetLastError(ERROR_INVALID_PARAMETER), 0;
    Surface& target = *bm->surface;
    const LONG width = target.sizlBitmap.cx, height = target.sizlBitmap.cy;
    const BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    // The DIB's rows are the bitmap's rows from `start`: its height is the rows it carries.
    if (h.biWidth != width || start >= UINT(height)) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    const UINT lines = std::min<UINT>(cLines, UINT(height) - start);
    BITMAPINFOHEADER rowsHeader = h;
    rowsHeader.biHeight = h.biHeight < 0 ? -LONG(lines) : LONG(lines);
    // The colour table follows the header as the caller gave it.
    std::vector<BYTE> info(h.biSize + 256 * sizeof(RGBQUAD) + 3 * sizeof(DWORD));
    std::memcpy(info.data(), lpbmi, h.biSize);
    std::memcpy(info.data(), &rowsHeader, sizeof(rowsHeader));
    if (lines == 0 || h.biBitCount > 32) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    const size_t entries = h.biBitCount > 8 ? 0 : h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 256) : 1u << h.biBitCount;
    const size_t tableBytes = h.biBitCount <= 8 ? entries * sizeof(RGBQUAD)
                              : h.biCompression == BI_BITFIELDS ? 3 * sizeof(DWORD)
                                                                : 0;
    std::memcpy(info.data() + h.biSize, reinterpret_cast<const BYTE*>(lpbmi) + h.biSize, tableBytes);
    Palette palette;
    auto dib = dibSurface(lpBits, reinterpret_cast<const BITMAPINFO*>(info.data()), palette);
    if (!dib) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    // A table the same as the bitmap's own keeps the indices: nearest colours would fold equal
    // entries into the first.
    const bool sameIndexed = bm->palette.mode == PAL_INDEXED && palette.mode == PAL_INDEXED &&
                             dib->iBitmapFormat == target.iBitmapFormat && palette.colors == bm->palette.colors;
    auto xlate = makeXlate(dib->iBitmapFormat, &palette, bm->palette);
    const bool topDown = h.biHeight < 0;
    for (UINT r = 0; r < lines; ++r) {
        // Row r of the DIB surface is its r-th row from the top as stored.
        const LONG y = topDown ? LONG(start + r) : height - 1 - LONG(start) - LONG(lines - 1 - r);
        for (LONG x = 0; x < width; ++x) {
            const ULONG v = readPixel(dib.get(), x, LONG(r));
            writePixel(&target, x, y, sameIndexed ? v : XLATEOBJ_iXlate(xlate.get(), v));
        }
    }
    return int(lines);
}

WINBASEAPI UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
    auto p = objectOf<PaletteObject>(h);
    if (!p || p->entries.empty()) return SetLastError(ERROR_INVALID_HANDLE), CLR_INVALID;
    UINT best = 0;
    LONG bestDistance = -1;
    for (size_t i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        const LONG dr = LONG(e.peRed) - GetRValue(color), dg = LONG(e.peGreen) - GetGValue(color),
                   db = LONG(e.peBlue) - GetBValue(color);
        const LONG d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) best = UINT(i), bestDistance = d;
    }
    return best;
}

WINBASEAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal) {
    if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0)
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    auto p = std::make_shared<PaletteObject>();
    p->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    return reinterpret_cast<HPALETTE>(plat::registerHandle(p));
}

WINBASEAPI UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
    auto p = objectOf<PaletteObject>(hpal);
    if (!p) return SetLastError(ERROR_INVALID_HANDLE), 0;
    if (!pPalEntries) return UINT(p->entries.size());
    if (iStart >= p->entries.size()) return 0;
    const UINT n = std::min<UINT>(cEntries, UINT(p->entries.size()) - iStart);
    std::copy_n(p->entries.begin() + iStart, n, pPalEntries);
    return n;
}

WINBASEAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
    auto dc = dcOf(hdc);
    if (!dc || !objectOf<PaletteObject>(hPal)) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
    HGDIOBJ previous = dc->paletteHandle;
    dc->paletteHandle = hPal;
    return static_cast<HPALETTE>(previous);
}

WINBASEAPI UINT WINAPI RealizePalette(HDC hdc) {
    auto dc = dcOf(hdc);
    auto p = dc ? objectOf<PaletteObject>(dc->paletteHandle) : nullptr;
    if (!p) return SetLastError(ERROR_INVALID_HANDLE), UINT(GDI_ERROR);
    if (dc->device || GetDeviceCaps(hdc, BITSPIXEL) != 8) return UINT(p->entries.size());
    // On the 8-bit screen the palette's colours go into the system palette's free entries: the
    // static twenty at its ends are there already, and there is room for 236 more.
    const Palette system = dibTable(BMF_8BPP);
    std::vector<COLORREF> mapped;
    for (const PALETTEENTRY& e : p->entries) {
        const COLORREF c = RGB(e.peRed, e.peGreen, e.peBlue);
        const bool isStatic = std::find(system.colors.begin(), system.colors.begin() + 10, c) != system.colors.begin() + 10 ||
                              std::find(system.colors.end() - 10, system.colors.end(), c) != system.colors.end();
        if (!isStatic && std::find(mapped.begin(), mapped.end(), c) == mapped.end() && mapped.size() < 236)
            mapped.push_back(c);
    }
    return UINT(mapped.size());
}

}  // extern "C"
