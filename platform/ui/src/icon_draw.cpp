// DrawIconEx and DrawIcon: an icon's mask and image made bitmaps of the graphics engine for the
// one draw and blitted through the DC as Windows does it, the mask ANDed and the image XORed, so
// where the mask is set the background stays (and a non-black image pixel there inverts it). An
// image with an alpha channel is blended by it over what the DC holds instead.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "icon_testing.h"

namespace {

// The icon's rows as 32-bit pixels (0xAARRGGBB) and one mask flag a pixel, top row first.
struct IconPixels {
    int width = 0, height = 0;
    std::vector<uint32_t> colour;
    std::vector<uint8_t> clear;
    bool alpha = false;  // the image carries an alpha channel that says what shows
};

bool pixelsOf(HICON icon, IconPixels& out) {
    const auto facts = plat::ui::iconFacts(icon);
    if (!facts || facts->width <= 0 || facts->height <= 0) return false;
    const int w = facts->width, h = facts->height;
    const size_t maskRow = ((size_t(w) + 15) / 16) * 2;
    const size_t colourRow = ((size_t(w) * facts->bitsPixel + 15) / 16) * 2;
    // What the icon makers here give: 24 and 32 bits, one plane.
    if ((facts->bitsPixel != 24 && facts->bitsPixel != 32) || facts->planes != 1) return false;
    if (facts->andBits.size() < maskRow * size_t(h) || facts->xorBits.size() < colourRow * size_t(h)) return false;
    out.width = w;
    out.height = h;
    out.colour.assign(size_t(w) * size_t(h), 0);
    out.clear.assign(out.colour.size(), 0);
    const size_t bytes = facts->bitsPixel / 8;
    bool anyAlpha = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE* p = &facts->xorBits[size_t(y) * colourRow + size_t(x) * bytes];
            const uint32_t a = bytes == 4 ? p[3] : 0;
            anyAlpha = anyAlpha || a != 0;
            out.colour[size_t(y) * size_t(w) + size_t(x)] = a << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            out.clear[size_t(y) * size_t(w) + size_t(x)] = (facts->andBits[size_t(y) * maskRow + size_t(x) / 8] >> (7 - x % 8)) & 1;
        }
    // A 32-bit image whose alpha is all 0 has none: its mask says what shows, as on Windows.
    out.alpha = bytes == 4 && anyAlpha;
    return true;
}

// A top-down 32-bit DIB section of the size, with its bits.
HBITMAP section(int w, int h, uint32_t*& bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    return b && p ? b : (b ? (DeleteObject(b), nullptr) : nullptr);
}

// The source bitmap selected into a memory DC and blitted (stretched to cx x cy) with `rop`.
bool blit(HDC dc, int x, int y, int cx, int cy, HBITMAP source, int w, int h, DWORD rop) {
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return false;
    HGDIOBJ old = SelectObject(memory, source);
    const bool ok = old && StretchBlt(dc, x, y, cx, cy, memory, 0, 0, w, h, rop);
    if (old) (void)SelectObject(memory, old);  // the memory DC's own bitmap back
    (void)DeleteDC(memory);                    // made for this draw
    return ok;
}

// The mask as a monochrome bitmap: a set bit where the background shows.
HBITMAP maskBitmap(const IconPixels& p) {
    const size_t row = ((size_t(p.width) + 15) / 16) * 2;
    std::vector<BYTE> bits(row * size_t(p.height), 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.clear[size_t(y) * size_t(p.width) + size_t(x)]) bits[size_t(y) * row + size_t(x) / 8] |= BYTE(0x80 >> (x % 8));
    return CreateBitmap(p.width, p.height, 1, 1, bits.data());
}

bool drawMask(HDC dc, int x, int y, int cx, int cy, const IconPixels& p, DWORD rop) {
    HBITMAP mask = maskBitmap(p);
    if (!mask) return false;
    // A monochrome source gives the DC's text colour for 0 bits and its background for 1 bits.
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
    const bool ok = blit(dc, x, y, cx, cy, mask, p.width, p.height, rop);
    (void)SetTextColor(dc, text);  // the caller's colours back
    (void)SetBkColor(dc, back);
    (void)DeleteObject(mask);  // ours, selected nowhere now
    return ok;
}

bool drawImage(HDC dc, int x, int y, int cx, int cy, const IconPixels& p, DWORD rop) {
    uint32_t* bits = nullptr;
    HBITMAP image = section(p.width, p.height, bits);
    if (!image) return false;
    for (size_t i = 0; i < p.colour.size(); ++i) bits[i] = p.colour[i] & 0x00FFFFFF;
    const bool ok = blit(dc, x, y, cx, cy, image, p.width, p.height, rop);
    (void)DeleteObject(image);  // ours, selected nowhere now
    return ok;
}

// The image blended by its alpha over what the DC shows at the place: read back, mixed, put back.
bool drawBlended(HDC dc, int x, int y, int cx, int cy, const IconPixels& p) {
    uint32_t* bits = nullptr;
    HBITMAP under = section(cx, cy, bits);
    if (!under) return false;
    HDC memory = CreateCompatibleDC(dc);
    bool ok = false;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, under);
        if (old && BitBlt(memory, 0, 0, cx, cy, dc, x, y, SRCCOPY)) {
            for (int j = 0; j < cy; ++j)
                for (int i = 0; i < cx; ++i) {
                    const int sx = int(size_t(i) * size_t(p.width) / size_t(cx));
                    const int sy = int(size_t(j) * size_t(p.height) / size_t(cy));
                    const uint32_t s = p.colour[size_t(sy) * size_t(p.width) + size_t(sx)];
                    uint32_t& d = bits[size_t(j) * size_t(cx) + size_t(i)];
                    const uint32_t a = s >> 24;
                    uint32_t mixed = 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const uint32_t sc = (s >> shift) & 0xFF, dcv = (d >> shift) & 0xFF;
                        mixed |= ((sc * a + dcv * (255 - a) + 127) / 255) << shift;
                    }
                    d = mixed;
                }
            ok = BitBlt(dc, x, y, cx, cy, memory, 0, 0, SRCCOPY) != FALSE;
        }
        if (old) (void)SelectObject(memory, old);  // the memory DC's own bitmap back
        (void)DeleteDC(memory);                    // made for this draw
    }
    (void)DeleteObject(under);  // ours, selected nowhere now
    return ok;
}

}  // namespace

extern "C" {

WINBASEAPI BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                                  UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags) {
    if (!hdc || istepIfAniCur != 0 || cxWidth < 0 || cyWidth < 0) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    IconPixels p;
    if (!pixelsOf(hIcon, p)) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    const bool standard = (diFlags & DI_DEFAULTSIZE) != 0;
    const int cx = cxWidth ? cxWidth : standard ? GetSystemMetrics(SM_CXICON) : p.width;
    const int cy = cyWidth ? cyWidth : standard ? GetSystemMetrics(SM_CYICON) : p.height;
    if (hbrFlickerFreeDraw) {
        const RECT r{xLeft, yTop, xLeft + cx, yTop + cy};
        (void)FillRect(hdc, &r, hbrFlickerFreeDraw);  // under the icon either way
    }
    const bool mask = (diFlags & DI_MASK) != 0, image = (diFlags & DI_IMAGE) != 0;
    bool ok = true;
    if (mask && image && p.alpha) ok = drawBlended(hdc, xLeft, yTop, cx, cy, p);
    else if (mask && image) ok = drawMask(hdc, xLeft, yTop, cx, cy, p, SRCAND) && drawImage(hdc, xLeft, yTop, cx, cy, p, SRCINVERT);
    else if (mask) ok = drawMask(hdc, xLeft, yTop, cx, cy, p, SRCCOPY);
    else if (image) ok = drawImage(hdc, xLeft, yTop, cx, cy, p, SRCCOPY);
    return ok ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
    return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

}  // extern "C"
