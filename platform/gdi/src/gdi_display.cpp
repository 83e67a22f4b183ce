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

}  // namespace
}  // namespace eng

using namespace eng;

extern "C" {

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
    bm->surface = std::shared_ptr<Surface>(surface.release());
    return reinterpret_cast<HBITMAP>(plat::registerHandle(bm));
}

WINBASEAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi,
                                UINT usage) {
    auto bm = objectOf<BitmapObject>(hbm);
    if (!displayOf(hdc) || !bm || !bm->surface) return SetLastError(ERROR_INVALID_HANDLE), 0;
    if (!lpbmi || usage != DIB_RGB_COLORS || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return SetLastError(ERROR_INVALID_PARAMETER), 0;
    const Surface& s = *bm->surface;
    const LONG width = s.sizlBitmap.cx, height = s.sizlBitmap.cy;
    const LONG stride = strideFor(width, BMF_24BPP);
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    if (!lpvBits) {
        // The caller asks what to allocate: the bitmap as it is.
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(stride) * DWORD(height);
        h.biClrUsed = h.biClrImportant = 0;
        return 1;
    }
    // Only the bitmap's own format is given out: converting it down is nothing asked of here.
    if (h.biBitCount != 24 || h.biCompression != BI_RGB || h.biWidth != width || h.biHeight != height)
        return SetLastError(ERROR_INVALID_PARAMETER), 0;
    if (start >= UINT(height)) return 0;
    const UINT lines = std::min<UINT>(cLines, UINT(height) - start);
    // DIB row r counts from the bottom: it is the bitmap's row height - 1 - r.
    for (UINT r = 0; r < lines; ++r) {
        const BYTE* from = static_cast<const BYTE*>(s.pvScan0) + LONG_PTR(height - 1 - LONG(start + r)) * s.lDelta;
        std::memcpy(static_cast<BYTE*>(lpvBits) + size_t(r) * size_t(stride), from, size_t(stride));
    }
    return int(lines);
}

WINBASEAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal) {
    if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0)
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    auto p = std::make_shared<PaletteObject>();
    p->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    return reinterpret_cast<HPALETTE>(plat::registerHandle(p));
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
    return UINT(p->entries.size());
}

}  // extern "C"
