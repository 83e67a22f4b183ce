// Image lists: rows of equal-sized images that list views, headers and drags show by index. Each
// list keeps its images' pixels and, for drawing, one strip bitmap of the graphics engine (24-bit,
// as the screen's bitmaps are) with a monochrome mask beside it, both rebuilt whenever an image
// changes, so a draw is one blit from the engine's own bitmaps.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "icon_testing.h"
#include "image_list.h"
#include "win/plat.h"

namespace plat::ui::detail {

namespace {

struct ImageListObject : plat::KernelObject {
    ~ImageListObject() override { dropBitmaps(); }

    int cx = 0, cy = 0;
    UINT flags = 0;
    int grow = 1;
    COLORREF background = CLR_NONE;
    std::vector<ImagePixels> images;
    HBITMAP strip = nullptr;  // the images side by side
    HBITMAP mask = nullptr;   // 1 where the background shows

    bool masked() const { return (flags & ILC_MASK) != 0; }

    void dropBitmaps() {
        if (strip) (void)DeleteObject(strip);  // ours alone: nothing selects it between draws
        if (mask) (void)DeleteObject(mask);
        strip = mask = nullptr;
    }

    // Brings the engine's bitmaps in line with the pixels; false when the engine refuses them.
    bool rebuild() {
        dropBitmaps();
        if (images.empty()) return true;
        const int width = cx * int(images.size());
        const size_t stride = ((size_t(width) * 24 + 31) / 32) * 4;
        std::vector<BYTE> bits(stride * size_t(cy), 0);
        const size_t maskStride = ((size_t(width) + 15) / 16) * 2;
        std::vector<BYTE> maskBits(maskStride * size_t(cy), 0);
        for (size_t n = 0; n < images.size(); ++n) {
            const ImagePixels& im = images[n];
            for (int y = 0; y < cy; ++y)
                for (int x = 0; x < cx; ++x) {
                    const size_t at = size_t(y) * size_t(cx) + size_t(x);
                    const size_t px = n * size_t(cx) + size_t(x);
                    BYTE* out = &bits[size_t(cy - 1 - y) * stride + px * 3];  // bottom-up DIB rows
                    out[0] = BYTE(im.rgb[at]);
                    out[1] = BYTE(im.rgb[at] >> 8);
                    out[2] = BYTE(im.rgb[at] >> 16);
                    if (im.clear[at]) maskBits[size_t(y) * maskStride + px / 8] |= BYTE(0x80 >> (px % 8));
                }
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        if (!screen) return false;
        strip = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, bits.data(), &info, DIB_RGB_COLORS);
        (void)DeleteDC(screen);  // made for this; the bitmap outlives it
        if (masked()) mask = CreateBitmap(width, cy, 1, 1, maskBits.data());
        return strip && (!masked() || mask);
    }
};

std::shared_ptr<ImageListObject> listOf(HIMAGELIST h) {
    return h ? plat::lookupHandleAs<ImageListObject>(reinterpret_cast<HANDLE>(h)) : nullptr;
}

// A bitmap's rows read back at `bits` per pixel, top row first, with the colour table GetDIBits
// gives; false when it is not a bitmap.
struct Rows {
    int width = 0, height = 0;
    size_t stride = 0;
    std::vector<BYTE> bits;
    RGBQUAD table[2] = {};
    const BYTE* row(int y) const { return &bits[size_t(y) * stride]; }
};

bool readRows(HBITMAP bitmap, WORD bits, Rows& out) {
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (!screen) return false;
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(&info);
    bool ok = GetDIBits(screen, bitmap, 0, 0, nullptr, bmi, DIB_RGB_COLORS) != 0 && info.h.biWidth > 0 &&
              info.h.biHeight > 0;
    if (ok) {
        out.width = info.h.biWidth;
        out.height = info.h.biHeight;
        out.stride = ((size_t(out.width) * bits + 31) / 32) * 4;
        out.bits.assign(out.stride * size_t(out.height), 0);
        // Top-down rows at the depth wanted, whatever the bitmap's own.
        info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), out.width, -out.height, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
        ok = GetDIBits(screen, bitmap, 0, UINT(out.height), out.bits.data(), bmi, DIB_RGB_COLORS) == out.height;
        std::copy(info.colors, info.colors + 2, out.table);
    }
    (void)DeleteDC(screen);  // made for this
    return ok;
}

// The pixels of a bitmap as 0x00RRGGBB, top row first.
bool bitmapPixels(HBITMAP bitmap, int& width, int& height, std::vector<uint32_t>& out) {
    Rows rows;
    if (!readRows(bitmap, 24, rows)) return false;
    width = rows.width;
    height = rows.height;
    out.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const BYTE* p = rows.row(y) + size_t(x) * 3;
            out[size_t(y) * size_t(width) + size_t(x)] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        }
    return true;
}

// A mask bitmap as one flag a pixel, top row first: 1 where it is white (the background shows),
// as blitting it into a monochrome mask makes it.
bool maskPixels(HBITMAP bitmap, int& width, int& height, std::vector<uint8_t>& out) {
    Rows rows;
    if (!readRows(bitmap, 1, rows)) return false;
    width = rows.width;
    height = rows.height;
    const auto white = [](const RGBQUAD& q) { return q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255; };
    const bool clearIs[2] = {white(rows.table[0]), white(rows.table[1])};
    out.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(y) * size_t(width) + size_t(x)] = clearIs[(rows.row(y)[x / 8] >> (7 - x % 8)) & 1];
    return true;
}

// Appends the bitmap cut into images of the list's size. A masked list takes its transparency
// from `mask` (a bitmap whose white lets the background through) or else from the pixels of
// `transparent` (CLR_NONE: none).
int addBitmap(ImageListObject& list, HBITMAP bitmap, COLORREF transparent, HBITMAP mask = nullptr) {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    if (!bitmapPixels(bitmap, width, height, px)) return SetLastError(ERROR_INVALID_HANDLE), -1;
    const int count = width / list.cx;
    if (count <= 0) return SetLastError(ERROR_INVALID_PARAMETER), -1;
    int maskWidth = 0, maskHeight = 0;
    std::vector<uint8_t> maskClear;
    if (list.masked() && mask && !maskPixels(mask, maskWidth, maskHeight, maskClear))
        return SetLastError(ERROR_INVALID_HANDLE), -1;
    const uint32_t key = transparent == CLR_NONE
                             ? 0xFFFFFFFF
                             : uint32_t(GetRValue(transparent)) << 16 | uint32_t(GetGValue(transparent)) << 8 |
                                   GetBValue(transparent);
    const int first = int(list.images.size());
    for (int n = 0; n < count; ++n) {
        ImagePixels im;
        im.cx = list.cx;
        im.cy = list.cy;
        im.rgb.assign(size_t(list.cx) * size_t(list.cy), 0);
        im.clear.assign(im.rgb.size(), 0);
        // A bitmap lower than the list leaves the rest black; a higher one is cut. So is a mask:
        // where it has no pixel, the image shows.
        for (int y = 0; y < std::min(height, list.cy); ++y)
            for (int x = 0; x < list.cx; ++x) {
                const int sx = n * list.cx + x;
                const uint32_t v = px[size_t(y) * size_t(width) + size_t(sx)];
                const size_t at = size_t(y) * size_t(list.cx) + size_t(x);
                im.rgb[at] = v;
                if (!list.masked()) continue;
                im.clear[at] = mask ? y < maskHeight && sx < maskWidth &&
                                          maskClear[size_t(y) * size_t(maskWidth) + size_t(sx)]
                                    : v == key;
            }
        list.images.push_back(std::move(im));
    }
    if (!list.rebuild()) {
        list.images.resize(size_t(first));
        (void)list.rebuild();  // back to what drew before
        return -1;
    }
    return first;
}

// The icon scaled to the list's size, nearest pixel.
bool iconImage(const ImageListObject& list, HICON icon, ImagePixels& out) {
    const auto facts = iconFacts(icon);
    if (!facts || facts->width <= 0 || facts->height <= 0) return false;
    const int w = facts->width, h = facts->height;
    const size_t maskRow = ((size_t(w) + 15) / 16) * 2;
    const size_t colourRow = ((size_t(w) * facts->bitsPixel + 15) / 16) * 2;
    if (facts->andBits.size() < maskRow * size_t(h)) return false;
    if (facts->bitsPixel != 32 && facts->bitsPixel != 24) return false;  // what the icon loaders make
    if (facts->xorBits.size() < colourRow * size_t(h)) return false;
    out.cx = list.cx;
    out.cy = list.cy;
    out.rgb.assign(size_t(list.cx) * size_t(list.cy), 0);
    out.clear.assign(out.rgb.size(), 0);
    const size_t bytes = facts->bitsPixel / 8;
    for (int y = 0; y < list.cy; ++y)
        for (int x = 0; x < list.cx; ++x) {
            const int sx = int(size_t(x) * size_t(w) / size_t(list.cx)), sy = int(size_t(y) * size_t(h) / size_t(list.cy));
            const BYTE* p = &facts->xorBits[size_t(sy) * colourRow + size_t(sx) * bytes];
            const size_t at = size_t(y) * size_t(list.cx) + size_t(x);
            out.rgb[at] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            const bool andBit = (facts->andBits[size_t(sy) * maskRow + size_t(sx) / 8] >> (7 - sx % 8)) & 1;
            out.clear[at] = list.masked() && andBit;
        }
    return true;
}

struct DragState {
    std::mutex lock;
    HIMAGELIST image = nullptr;  // our own copy of the dragged image
    POINT hotspot{};
    POINT at{};
    HWND lockWindow = nullptr;
    bool entered = false;
    bool shown = false;
};

DragState& drag() {
    static auto* d = new DragState;
    return *d;
}

}  // namespace

bool imagePixels(HIMAGELIST h, int i, ImagePixels& out) {
    auto list = listOf(h);
    if (!list || i < 0 || i >= int(list->images.size())) return false;
    out = list->images[size_t(i)];
    return true;
}

HIMAGELIST imageListOf(const ImagePixels& image) {
    HIMAGELIST h = ImageList_Create(image.cx, image.cy, ILC_COLOR32 | ILC_MASK, 1, 1);
    auto list = listOf(h);
    if (!list) return nullptr;
    list->images.push_back(image);
    if (!list->rebuild()) {
        (void)ImageList_Destroy(h);  // it was never handed out
        return nullptr;
    }
    return h;
}

}  // namespace plat::ui::detail

using plat::ui::detail::ImageListObject;
using plat::ui::detail::ImagePixels;
using plat::ui::detail::listOf;

extern "C" {

WINBASEAPI HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow) {
    if (cx <= 0 || cy <= 0 || cInitial < 0) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    auto list = std::make_shared<ImageListObject>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    list->grow = std::max(1, cGrow);
    list->images.reserve(size_t(cInitial));
    return reinterpret_cast<HIMAGELIST>(plat::registerHandle(list));
}

WINBASEAPI BOOL WINAPI ImageList_Destroy(HIMAGELIST himl) {
    if (!listOf(himl)) return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    return plat::unregisterHandle(reinterpret_cast<HANDLE>(himl)) ? TRUE : FALSE;
}

WINBASEAPI int WINAPI ImageList_GetImageCount(HIMAGELIST himl) {
    auto list = listOf(himl);
    return list ? int(list->images.size()) : 0;
}

WINBASEAPI BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    auto list = listOf(himl);
    if (!list || !cx || !cy) return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

WINBASEAPI int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
    auto list = listOf(himl);
    if (!list || !hbmImage) return -1;
    // An unmasked list has no use for the mask; without one a masked list's images are opaque.
    return plat::ui::detail::addBitmap(*list, hbmImage, CLR_NONE, hbmMask);
}

WINBASEAPI int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
    auto list = listOf(himl);
    if (!list || !hbmImage) return -1;
    return plat::ui::detail::addBitmap(*list, hbmImage, crMask);
}

WINBASEAPI int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
    auto list = listOf(himl);
    if (!list || i < -1 || i >= int(list->images.size())) return -1;
    ImagePixels im;
    if (!plat::ui::detail::iconImage(*list, hicon, im)) return SetLastError(ERROR_INVALID_HANDLE), -1;
    const auto before = list->images;
    const int at = i == -1 ? int(list->images.size()) : i;
    if (i == -1)
        list->images.push_back(std::move(im));
    else
        list->images[size_t(i)] = std::move(im);
    if (!list->rebuild()) {
        list->images = before;
        (void)list->rebuild();  // back to what drew before
        return -1;
    }
    return at;
}

WINBASEAPI BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i) {
    auto list = listOf(himl);
    if (!list || i < -1 || i >= int(list->images.size())) return FALSE;
    if (i == -1)
        list->images.clear();
    else
        list->images.erase(list->images.begin() + i);
    return list->rebuild() ? TRUE : FALSE;
}

WINBASEAPI COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
    auto list = listOf(himl);
    if (!list) return CLR_NONE;
    const COLORREF old = list->background;
    list->background = clrBk;
    return old;
}

WINBASEAPI COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl) {
    auto list = listOf(himl);
    return list ? list->background : CLR_NONE;
}

WINBASEAPI BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    auto list = listOf(himl);
    if (!list || !hdcDst || i < 0 || i >= int(list->images.size()) || !list->strip) return FALSE;
    HDC source = CreateCompatibleDC(nullptr);
    if (!source) return FALSE;
    BOOL ok = FALSE;
    const int from = i * list->cx;
    if ((fStyle & ILD_MASK) && list->mask) {
        HGDIOBJ old = SelectObject(source, list->mask);
        ok = BitBlt(hdcDst, x, y, list->cx, list->cy, source, from, 0, SRCCOPY);
        (void)SelectObject(source, old);  // putting back the default
    } else {
        HGDIOBJ old = SelectObject(source, list->strip);
        const bool transparent = list->mask && ((fStyle & ILD_TRANSPARENT) || list->background == CLR_NONE);
        if (list->mask && !transparent) {
            // The background colour fills where the image is clear.
            HBRUSH brush = CreateSolidBrush(list->background);
            HGDIOBJ oldBrush = brush ? SelectObject(hdcDst, brush) : nullptr;
            (void)PatBlt(hdcDst, x, y, list->cx, list->cy, PATCOPY);  // the image covers what it does not
            if (oldBrush) (void)SelectObject(hdcDst, oldBrush);
            if (brush) (void)DeleteObject(brush);
        }
        // The mask's 1 bits keep the destination (or the background just filled in); its 0 bits
        // take the image.
        ok = list->mask ? MaskBlt(hdcDst, x, y, list->cx, list->cy, source, from, 0, list->mask, from, 0,
                                  MAKEROP4(0x00AA0029, SRCCOPY))
                        : BitBlt(hdcDst, x, y, list->cx, list->cy, source, from, 0, SRCCOPY);
        (void)SelectObject(source, old);  // putting back the default
    }
    (void)DeleteDC(source);  // made for this draw
    return ok;
}

WINBASEAPI BOOL WINAPI ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot) {
    ImagePixels im;
    if (!plat::ui::detail::imagePixels(himlTrack, iTrack, im)) return FALSE;
    auto& d = plat::ui::detail::drag();
    std::lock_guard<std::mutex> hold(d.lock);
    if (d.image) return FALSE;  // one drag at a time
    // A copy: the caller may destroy its list while the drag runs.
    d.image = plat::ui::detail::imageListOf(im);
    d.hotspot = POINT{dxHotspot, dyHotspot};
    d.entered = d.shown = false;
    return d.image ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI ImageList_DragEnter(HWND hwndLock, int x, int y) {
    auto& d = plat::ui::detail::drag();
    std::lock_guard<std::mutex> hold(d.lock);
    if (!d.image) return FALSE;
    d.lockWindow = hwndLock;
    d.at = POINT{x, y};
    d.entered = d.shown = true;
    return TRUE;
}

WINBASEAPI BOOL WINAPI ImageList_DragMove(int x, int y) {
    auto& d = plat::ui::detail::drag();
    std::lock_guard<std::mutex> hold(d.lock);
    if (!d.image) return FALSE;
    d.at = POINT{x, y};
    return TRUE;
}

WINBASEAPI BOOL WINAPI ImageList_DragLeave(HWND) {
    auto& d = plat::ui::detail::drag();
    std::lock_guard<std::mutex> hold(d.lock);
    if (!d.image) return FALSE;
    d.entered = d.shown = false;
    d.lockWindow = nullptr;
    return TRUE;
}

WINBASEAPI BOOL WINAPI ImageList_DragShowNolock(BOOL fShow) {
    auto& d = plat::ui::detail::drag();
    std::lock_guard<std::mutex> hold(d.lock);
    if (!d.image || !d.entered) return FALSE;
    d.shown = fShow != FALSE;
    return TRUE;
}

WINBASEAPI void WINAPI ImageList_EndDrag() {
    auto& d = plat::ui::detail::drag();
    HIMAGELIST image;
    {
        std::lock_guard<std::mutex> hold(d.lock);
        image = d.image;
        d.image = nullptr;
        d.entered = d.shown = false;
        d.lockWindow = nullptr;
    }
    if (image) (void)ImageList_Destroy(image);  // our copy
}

}  // extern "C"
