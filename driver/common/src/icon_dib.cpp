// Option pictures into icons through the screen: the colour image becomes a device bitmap of
// the display and is read back in its format, the mask is taken from behind the pixels.
#include "icon_dib.h"

#include <wingdi.h>
#include <winuser.h>

#include <cstring>
#include <vector>

#include "wtext.h"

namespace {

constexpr LONG kIconSide = 32;

// Where a picture's parts lie, once its header has been checked against its bytes.
struct DibLayout {
    const BITMAPINFOHEADER* header;
    LONG width, height;  // of the colour image: half the stored height
    DWORD colors;
    size_t stride;       // of a colour row
    size_t pixels, mask; // offsets into the image
};

bool layoutOf(const DddImage* image, DibLayout& out) {
    if (!image || !image->data || image->size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, image->data, sizeof(h));
    // The header's own size tells where the colours start: only the 40-byte header is read
    // here, a core header's fields are of another shape.
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
    if (h.biWidth <= 0 || h.biHeight <= 0) return false;
    const LONG height = h.biHeight / 2;
    // The mask is read as one 32-bit word a row: a wider picture has no room for it.
    if (height == 0 || height > kIconSide || h.biWidth > kIconSide) return false;
    DWORD colors = h.biClrUsed;
    if (!colors) colors = h.biBitCount == 1 ? 2 : h.biBitCount == 4 ? 16 : h.biBitCount == 8 ? 256 : 0;
    if (colors > 256) return false;
    const size_t stride = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    const size_t pixels = sizeof(BITMAPINFOHEADER) + size_t(colors) * sizeof(RGBQUAD);
    const size_t mask = pixels + stride * size_t(height);
    if (h.biBitCount == 0 || mask + 4 * size_t(height) > image->size) return false;
    out = DibLayout{reinterpret_cast<const BITMAPINFOHEADER*>(image->data), h.biWidth, height, colors, stride,
                    pixels, mask};
    return true;
}

// Rows of `bytes` each, padded from 32 to 16 bits as CreateIcon reads them, in reverse order.
std::vector<BYTE> wordRowsTopDown(const BYTE* bottomUp, size_t rowIn, size_t rowOut, LONG rows) {
    std::vector<BYTE> out(rowOut * size_t(rows));
    for (LONG r = 0; r < rows; ++r)
        std::memcpy(out.data() + size_t(r) * rowOut, bottomUp + size_t(rows - 1 - r) * rowIn, rowOut);
    return out;
}

}  // namespace

HPALETTE Palette_FromDib(const DddImage* image) {
    DibLayout d;
    if (!layoutOf(image, d) || d.colors == 0) return nullptr;
    std::vector<BYTE> block(sizeof(LOGPALETTE) + d.colors * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(d.colors);
    const BYTE* table = image->data + sizeof(BITMAPINFOHEADER);
    for (DWORD i = 0; i < d.colors; ++i) {
        RGBQUAD q;
        std::memcpy(&q, table + i * sizeof(RGBQUAD), sizeof(q));
        lp->palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    return CreatePalette(lp);
}

int Icon_FromDib(HINSTANCE instance, const DddImage* image, HICON* icon, HPALETTE* palette) {
    if (icon) *icon = nullptr;
    if (palette) *palette = nullptr;
    DibLayout d;
    if (!icon || !layoutOf(image, d)) return 0;
    HDC screen = CreateDCW(WTEXT("DISPLAY"), nullptr, nullptr, nullptr);
    if (!screen) return 0;
    HPALETTE made = nullptr;
    HPALETTE previous = nullptr;
    bool ok = true;
    if (d.header->biBitCount == 8 || d.colors == 256) {
        made = Palette_FromDib(image);
        previous = made ? SelectPalette(screen, made, FALSE) : nullptr;
        ok = previous && RealizePalette(screen) != UINT(GDI_ERROR);
    }
    // The colour image alone: the same header with the halved height, over the same colours.
    std::vector<BYTE> info(d.pixels);
    std::memcpy(info.data(), image->data, d.pixels);
    reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biHeight = d.height;
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
    HBITMAP bitmap = ok ? CreateDIBitmap(screen, &bmi->bmiHeader, CBM_INIT, image->data + d.pixels, bmi,
                                         DIB_RGB_COLORS)
                        : nullptr;
    ok = bitmap != nullptr;
    BITMAPINFO read{};
    read.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    ok = ok && GetDIBits(screen, bitmap, 0, 0, nullptr, &read, DIB_RGB_COLORS) != 0;
    std::vector<BYTE> bits(ok ? read.bmiHeader.biSizeImage : 0);
    ok = ok && !bits.empty() &&
         GetDIBits(screen, bitmap, 0, UINT(d.height), bits.data(), &read, DIB_RGB_COLORS) == d.height;
    if (ok) {
        const LONG w = read.bmiHeader.biWidth, h = read.bmiHeader.biHeight;
        const size_t rowIn = ((size_t(w) * read.bmiHeader.biBitCount + 31) / 32) * 4;
        const size_t rowOut = ((size_t(w) * read.bmiHeader.biBitCount + 15) / 16) * 2;
        const auto colour = wordRowsTopDown(bits.data(), rowIn, rowOut, h);
        const auto mask = wordRowsTopDown(image->data + d.mask, 4, ((size_t(w) + 15) / 16) * 2, h);
        *icon = CreateIcon(instance, w, h, BYTE(read.bmiHeader.biPlanes), BYTE(read.bmiHeader.biBitCount),
                           mask.data(), colour.data());
        ok = *icon != nullptr;
    }
    if (bitmap) (void)DeleteObject(bitmap);  // a temporary: nothing to do if it will not go
    if (previous) (void)SelectPalette(screen, previous, FALSE);  // only to let the DC go clean
    (void)DeleteDC(screen);  // the screen DC was only borrowed for the conversion
    if (!ok) {
        if (made) (void)DeleteObject(made);  // never handed out
        return 0;
    }
    if (palette) *palette = made;
    else if (made) (void)DeleteObject(made);  // the caller wants no palette
    return 1;
}
