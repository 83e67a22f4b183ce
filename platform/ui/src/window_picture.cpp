// Pictures of windows for people and tests: a window and its visible children painted, as a
// display would paint them (a top-level window with its frame and caption, drawn first by its
// WM_NCPAINT), into one 32-bit DIB section of the graphics engine, and written as
// a PNG. Each window is painted as its loop would paint it (WM_PAINT, whose BeginPaint hands out
// the one DC with its origin moved to the window's place and the drawing clipped to it, erasing
// first); children are painted after their parent, the bottom of the z-order (the last created)
// first. The controls' own painting asks the parent
// for its colours (WM_CTLCOLOR*) and has owner-drawn items drawn by it (WM_DRAWITEM).
#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plat_ui.h"
#include "ui_state.h"

namespace plat::ui {
namespace {

void paintTree(HWND w, HDC dc) {
    RECT client{};
    POINT place{0, 0};  // the client's origin on the screen
    if (!GetClientRect(w, &client) || !ClientToScreen(w, &place)) return;  // gone meanwhile
    const int saved = SaveDC(dc);
    (void)IntersectClipRect(dc, 0, 0, client.right, client.bottom);  // the clip only narrows
    detail::paintIntoPicture(w, dc);
    const std::vector<HWND> children = detail::childrenOf(w);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        RECT at{};
        if (!(GetWindowLongW(*it, GWL_STYLE) & WS_VISIBLE) || !GetWindowRect(*it, &at)) continue;
        const int inner = SaveDC(dc);
        (void)OffsetViewportOrgEx(dc, at.left - place.x, at.top - place.y, nullptr);  // the old origin is saved
        paintTree(*it, dc);
        (void)RestoreDC(dc, inner);
    }
    (void)RestoreDC(dc, saved);
}

// libpng reports errors by longjmp: nothing here may need a destructor between the setjmp and
// the end of the writing.
bool writeRows(FILE* out, png_uint_32 width, png_uint_32 height, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

WindowPicture renderWindow(HWND h) {
    WindowPicture picture{0, 0, {}};
    RECT place{};
    POINT origin{0, 0};  // the client's origin on the screen
    if (!IsWindow(h) || !GetWindowRect(h, &place) || !ClientToScreen(h, &origin)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return picture;
    }
    // A top-level window is pictured whole, its frame with it; a child (a page made alone) by its
    // client, as a parent would show it.
    const bool whole = !(GetWindowLongW(h, GWL_STYLE) & WS_CHILD);
    RECT client{};
    if (whole) {
        client = RECT{0, 0, place.right - place.left, place.bottom - place.top};
    } else if (!GetClientRect(h, &client)) {
        return picture;
    }
    if (client.right <= 0 || client.bottom <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return picture;
    }
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = bitmap ? CreateCompatibleDC(nullptr) : nullptr;
    if (!dc) {
        if (bitmap) (void)DeleteObject(bitmap);  // ours, unused
        return picture;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    // What no window paints stays white, as a window's background would be.
    (void)FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    if (whole) {
        // The frame first, then the client where the frame leaves it.
        detail::paintNonClientIntoPicture(h, dc);
        (void)SetViewportOrgEx(dc, origin.x - place.left, origin.y - place.top, nullptr);  // it was at 0, 0
    }
    paintTree(h, dc);
    (void)SelectObject(dc, old);  // the bitmap back out, so it can go
    (void)DeleteDC(dc);
    picture.width = client.right;
    picture.height = client.bottom;
    const auto* px = static_cast<const uint32_t*>(bits);
    picture.pixels.assign(px, px + size_t(picture.width) * size_t(picture.height));
    for (uint32_t& p : picture.pixels) p &= 0xFFFFFF;
    (void)DeleteObject(bitmap);
    return picture;
}

bool renderWindowPng(HWND h, const std::string& path) {
    const WindowPicture picture = renderWindow(h);
    if (picture.pixels.empty()) return false;
    std::vector<png_byte> rgb(size_t(picture.width) * size_t(picture.height) * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        rgb[3 * i] = png_byte(picture.pixels[i] >> 16);
        rgb[3 * i + 1] = png_byte(picture.pixels[i] >> 8);
        rgb[3 * i + 2] = png_byte(picture.pixels[i]);
    }
    std::vector<png_bytep> rows(size_t(picture.height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = rgb.data() + y * size_t(picture.width) * 3;
    // Written beside the target and renamed over it: the file is whole or not there.
    const std::string temporary = path + ".partial";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        ::unlink(temporary.c_str());
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    bool ok = writeRows(out, png_uint_32(picture.width), png_uint_32(picture.height), rows.data());
    ok = std::fflush(out) == 0 && ok;
    ok = ::fsync(fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

}  // namespace plat::ui
