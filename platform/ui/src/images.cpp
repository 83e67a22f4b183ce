// Bitmaps and icons from a module's resources. A bitmap becomes a screen bitmap of the graphics
// engine; an icon group gives its best image, made a 32-bit icon of the size asked for.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "icon_shared.h"
#include "win/resource.h"

namespace {

constexpr DWORD kInfoHeaderSize = 40;
constexpr size_t kGroupHeaderSize = 6;
constexpr size_t kGroupEntrySize = 14;

WORD wordAt(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD dwordAt(const BYTE* p) { return DWORD(wordAt(p)) | (DWORD(wordAt(p + 2)) << 16); }

size_t stride32(size_t width, size_t bits) { return ((width * bits + 31) / 32) * 4; }

// A resource's bytes, or none with FindResourceW's error.
const BYTE* resourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type, DWORD& size) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return nullptr;
    size = SizeofResource(module, found);
    return static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
}

// The parts of a DIB held in a resource, checked against its size: header, colour table, pixels.
struct Dib {
    const BITMAPINFOHEADER* header = nullptr;
    const RGBQUAD* colours = nullptr;
    DWORD colourCount = 0;
    const BYTE* bits = nullptr;
    LONG width = 0, height = 0;  // height of the image, without an icon's mask
    WORD bitCount = 0;
    bool hasMask = false;  // an icon image's AND mask follows its pixels
};

// An icon image's header gives twice its height: its mask's rows are counted too.
bool readDib(const BYTE* data, DWORD size, bool iconImage, Dib& out) {
    if (!data || size < kInfoHeaderSize || dwordAt(data) < kInfoHeaderSize) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    const WORD bits = h.biBitCount;
    if (h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 0x8000 || std::abs(h.biHeight) > 0x10000)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && !iconImage && (bits == 16 || bits == 32)))
        return false;
    const DWORD colours = h.biClrUsed ? h.biClrUsed : bits <= 8 ? DWORD(1) << bits : 0;
    if (colours > 256) return false;
    size_t offset = h.biSize + size_t(colours) * 4;
    if (h.biCompression == BI_BITFIELDS && h.biSize == kInfoHeaderSize) offset += 12;
    const LONG rows = std::abs(h.biHeight);
    const LONG height = iconImage ? rows / 2 : rows;
    if (height <= 0) return false;
    const size_t need = offset + stride32(size_t(h.biWidth), bits) * size_t(height);
    const size_t withMask = need + stride32(size_t(h.biWidth), 1) * size_t(height);
    // Some writers leave the mask out of 32-bit images, whose alpha says the same.
    out.hasMask = iconImage && withMask <= size;
    if (need > size || (iconImage && !out.hasMask && bits != 32)) return false;
    out.header = reinterpret_cast<const BITMAPINFOHEADER*>(data);
    out.colours = reinterpret_cast<const RGBQUAD*>(data + h.biSize);
    out.colourCount = colours;
    out.bits = data + offset;
    out.width = h.biWidth;
    out.height = height;
    out.bitCount = bits;
    return true;
}

// One pixel of an icon image (bottom-up rows) as 0xAARRGGBB.
DWORD iconPixel(const Dib& d, LONG x, LONG y) {
    const BYTE* row = d.bits + stride32(size_t(d.width), d.bitCount) * size_t(d.height - 1 - y);
    auto colour = [&](DWORD index) -> DWORD {
        if (index >= d.colourCount) return 0xFF000000;
        const RGBQUAD& q = d.colours[index];
        return 0xFF000000 | (DWORD(q.rgbRed) << 16) | (DWORD(q.rgbGreen) << 8) | q.rgbBlue;
    };
    switch (d.bitCount) {
    case 1: return colour((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return colour((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8: return colour(row[x]);
    case 16: {
        const WORD v = wordAt(row + 2 * x);
        auto five = [](DWORD c) { return (c << 3) | (c >> 2); };
        return 0xFF000000 | (five((v >> 10) & 31) << 16) | (five((v >> 5) & 31) << 8) | five(v & 31);
    }
    case 24: return 0xFF000000 | (DWORD(row[3 * x + 2]) << 16) | (DWORD(row[3 * x + 1]) << 8) | row[3 * x];
    default: return dwordAt(row + 4 * x);
    }
}

bool maskBit(const Dib& d, LONG x, LONG y) {
    if (!d.hasMask) return (iconPixel(d, x, y) >> 24) == 0;
    const BYTE* mask = d.bits + stride32(size_t(d.width), d.bitCount) * size_t(d.height);
    const BYTE* row = mask + stride32(size_t(d.width), 1) * size_t(d.height - 1 - y);
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

HICON iconFromImage(HINSTANCE module, const Dib& d, int cx, int cy) {
    // CreateIcon rows are top-down and padded to 16 bits; 32-bit rows need no padding.
    const size_t maskRow = ((size_t(cx) + 15) / 16) * 2;
    std::vector<BYTE> andBits(maskRow * size_t(cy), 0), xorBits(size_t(cx) * 4 * size_t(cy));
    for (int y = 0; y < cy; ++y) {
        const LONG sy = LONG(size_t(y) * size_t(d.height) / size_t(cy));
        for (int x = 0; x < cx; ++x) {
            const LONG sx = LONG(size_t(x) * size_t(d.width) / size_t(cx));
            const DWORD p = iconPixel(d, sx, sy);
            BYTE* out = &xorBits[(size_t(y) * size_t(cx) + size_t(x)) * 4];
            out[0] = BYTE(p);
            out[1] = BYTE(p >> 8);
            out[2] = BYTE(p >> 16);
            out[3] = BYTE(p >> 24);
            if (maskBit(d, sx, sy)) andBits[size_t(y) * maskRow + size_t(x) / 8] |= BYTE(0x80 >> (x % 8));
        }
    }
    return CreateIcon(module, cx, cy, 1, 32, andBits.data(), xorBits.data());
}

HANDLE loadIcon(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT flags) {
    DWORD size = 0;
    const BYTE* group = resourceBytes(module, name, RT_GROUP_ICON, size);
    if (!group) return nullptr;
    if (size < kGroupHeaderSize || wordAt(group + 2) != 1) return SetLastError(ERROR_INVALID_DATA), nullptr;
    const WORD count = wordAt(group + 4);
    if (count == 0 || size < kGroupHeaderSize + count * kGroupEntrySize) return SetLastError(ERROR_INVALID_DATA), nullptr;
    auto entryWidth = [&](WORD i) { const BYTE w = group[kGroupHeaderSize + i * kGroupEntrySize]; return w ? int(w) : 256; };
    auto entryHeight = [&](WORD i) { const BYTE h = group[kGroupHeaderSize + i * kGroupEntrySize + 1]; return h ? int(h) : 256; };
    auto entryDepth = [&](WORD i) {
        const BYTE* e = group + kGroupHeaderSize + i * kGroupEntrySize;
        if (WORD bits = wordAt(e + 6)) return int(bits);
        int bits = 0;  // only the colour count is known: its bits
        for (int colours = e[2]; colours > 1; colours >>= 1) ++bits;
        return bits ? bits : 8;
    };
    if (cx == 0) cx = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : entryWidth(0);
    if (cy == 0) cy = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : entryHeight(0);
    // The nearest size, then the deepest image of that size: the screen shows 24 bits and more.
    WORD best = 0;
    for (WORD i = 1; i < count; ++i) {
        const int distance = std::abs(entryWidth(i) - cx) + std::abs(entryHeight(i) - cy);
        const int bestDistance = std::abs(entryWidth(best) - cx) + std::abs(entryHeight(best) - cy);
        if (distance < bestDistance || (distance == bestDistance && entryDepth(i) > entryDepth(best))) best = i;
    }
    const WORD id = wordAt(group + kGroupHeaderSize + best * kGroupEntrySize + 12);
    DWORD imageSize = 0;
    const BYTE* image = resourceBytes(module, MAKEINTRESOURCEW(id), RT_ICON, imageSize);
    if (!image) return nullptr;
    static constexpr BYTE kPng[4] = {0x89, 'P', 'N', 'G'};
    if (imageSize >= 4 && std::memcmp(image, kPng, 4) == 0) return SetLastError(ERROR_NOT_SUPPORTED), nullptr;
    Dib dib;
    if (!readDib(image, imageSize, true, dib)) return SetLastError(ERROR_INVALID_DATA), nullptr;
    return iconFromImage(module, dib, cx, cy);
}

HANDLE loadCursor(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT flags) {
    // The group's entries: width, height of colour and mask (twice the cursor's), planes, depth,
    // the image resource's size and id; the image is its hotspot, two WORDs, then its DIB.
    DWORD size = 0;
    const BYTE* group = resourceBytes(module, name, RT_GROUP_CURSOR, size);
    if (!group) return nullptr;
    if (size < kGroupHeaderSize || wordAt(group + 2) != 2) return SetLastError(ERROR_INVALID_DATA), nullptr;
    const WORD count = wordAt(group + 4);
    if (count == 0 || size < kGroupHeaderSize + count * kGroupEntrySize) return SetLastError(ERROR_INVALID_DATA), nullptr;
    auto entry = [&](WORD i) { return group + kGroupHeaderSize + i * kGroupEntrySize; };
    if (cx == 0) cx = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXCURSOR) : int(wordAt(entry(0)));
    if (cy == 0) cy = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYCURSOR) : int(wordAt(entry(0) + 2) / 2);
    WORD best = 0;
    auto distance = [&](WORD i) { return std::abs(int(wordAt(entry(i))) - cx) + std::abs(int(wordAt(entry(i) + 2) / 2) - cy); };
    for (WORD i = 1; i < count; ++i)
        if (distance(i) < distance(best) || (distance(i) == distance(best) && wordAt(entry(i) + 6) > wordAt(entry(best) + 6)))
            best = i;
    DWORD imageSize = 0;
    const BYTE* image = resourceBytes(module, MAKEINTRESOURCEW(wordAt(entry(best) + 12)), RT_CURSOR, imageSize);
    if (!image) return nullptr;
    if (imageSize < 4) return SetLastError(ERROR_INVALID_DATA), nullptr;
    Dib dib;
    if (!readDib(image + 4, imageSize - 4, true, dib)) return SetLastError(ERROR_INVALID_DATA), nullptr;
    HICON cursor = iconFromImage(module, dib, cx, cy);
    if (!cursor) return nullptr;
    // The hotspot stays on the same pixel of a cursor drawn at another size.
    const int x = int(wordAt(image)) * cx / int(dib.width), y = int(wordAt(image + 2)) * cy / int(dib.height);
    plat::ui::detail::makeCursor(cursor, std::min(x, cx - 1), std::min(y, cy - 1));
    return cursor;
}

}  // namespace

extern "C" {

WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
    DWORD size = 0;
    const BYTE* data = resourceBytes(hInstance, lpBitmapName, RT_BITMAP, size);
    if (!data) return nullptr;
    Dib dib;
    if (!readDib(data, size, false, dib)) return SetLastError(ERROR_INVALID_DATA), nullptr;
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (!screen) return nullptr;
    HBITMAP bitmap = CreateDIBitmap(screen, dib.header, CBM_INIT, dib.bits,
                                    reinterpret_cast<const BITMAPINFO*>(dib.header), DIB_RGB_COLORS);
    const DWORD error = GetLastError();
    (void)DeleteDC(screen);  // the screen DC made just for this; the bitmap outlives it
    SetLastError(error);
    return bitmap;
}

WINBASEAPI HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (fuLoad & LR_LOADFROMFILE) return SetLastError(ERROR_NOT_SUPPORTED), nullptr;
    if (cx < 0 || cy < 0) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    switch (type) {
    case IMAGE_BITMAP: return LoadBitmapW(hInst, name);
    case IMAGE_ICON: return loadIcon(hInst, name, cx, cy, fuLoad);
    case IMAGE_CURSOR: return loadCursor(hInst, name, cx, cy, fuLoad);
    default: return SetLastError(ERROR_NOT_SUPPORTED), nullptr;
    }
}

}  // extern "C"
