// DrawBitmap: a monochrome mask of the bitmap's pixels that are not magenta picks the bitmap there
// and the background elsewhere, combined off screen and copied in one step, so that the picture
// never shows half drawn.
#include "dialog_bitmaps.h"

#include <winuser.h>

#include <vector>

#include "wtext.h"

namespace twainsource {

namespace {

constexpr DWORD kKeepDestination = 0x00AA0029;

// The mask's rows (WORD-aligned, most significant bit first): 1 where the pixel is not magenta.
std::vector<BYTE> opaqueMask(HDC dc, HBITMAP picture, int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4, maskStride = (size_t(w) + 15) / 16 * 2;
    std::vector<BYTE> pixels(stride * size_t(h));
    if (GetDIBits(dc, picture, 0, UINT(h), pixels.data(), &info, DIB_RGB_COLORS) != h) return {};
    std::vector<BYTE> mask(maskStride * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE* p = &pixels[size_t(y) * stride + size_t(x) * 3];  // blue, green, red
            if (RGB(p[2], p[1], p[0]) != kTransparentColour) mask[size_t(y) * maskStride + size_t(x) / 8] |= BYTE(0x80 >> (x % 8));
        }
    return mask;
}

}  // namespace

bool DrawBitmap(HDC dc, int x, int y, HMODULE module, int id) {
    HBITMAP picture = LoadBitmapW(module, MAKEINTRESOURCEW(id));
    if (!picture) return false;
    // The bitmap's size and pixels are read through the screen's context, before it is selected
    // anywhere.
    HDC screen = CreateDCW(WTEXT("DISPLAY"), nullptr, nullptr, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    // Without bits the call fills in the header: the bitmap's own size.
    if (screen) (void)GetDIBits(screen, picture, 0, 0, nullptr, &info, DIB_RGB_COLORS);
    const int w = info.bmiHeader.biWidth, h = info.bmiHeader.biHeight < 0 ? -info.bmiHeader.biHeight : info.bmiHeader.biHeight;
    bool drawn = false;
    const std::vector<BYTE> bits = w > 0 && h > 0 ? opaqueMask(screen, picture, w, h) : std::vector<BYTE>();
    if (screen) DeleteDC(screen);
    HDC source = CreateCompatibleDC(dc), work = CreateCompatibleDC(dc);
    HBITMAP mask = bits.empty() ? nullptr : CreateBitmap(w, h, 1, 1, bits.data());
    HBITMAP result = mask ? CreateCompatibleBitmap(dc, w, h) : nullptr;
    if (mask && source && work && result) {
        HGDIOBJ oldSource = SelectObject(source, picture);
        HGDIOBJ oldWork = SelectObject(work, result);
        BitBlt(work, 0, 0, w, h, dc, x, y, SRCCOPY);
        MaskBlt(work, 0, 0, w, h, source, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, kKeepDestination));
        drawn = BitBlt(dc, x, y, w, h, work, 0, 0, SRCCOPY) != FALSE;
        SelectObject(work, oldWork);
        SelectObject(source, oldSource);
    }
    if (result) DeleteObject(result);
    if (mask) DeleteObject(mask);
    if (work) DeleteDC(work);
    if (source) DeleteDC(source);
    DeleteObject(picture);
    return drawn;
}

}  // namespace twainsource
