// What the control tests measure and look at as a program would: text extents from a memory DC
// with the control's font, and a control printed (WM_PRINTCLIENT) into a 32-bit bitmap.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <filesystem>
#include <string>

#include "plat_ui.h"
#include "win/plat.h"

namespace uitest {

// The graphics engine draws and measures text in the fonts of the host's Windows font folder, as
// the dialog renderer fills it: the dialogs' stand-in face.
inline void giveTheEngineItsFont() {
    namespace fs = std::filesystem;
    const fs::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
    fs::create_directories(fonts);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
}

inline SIZE textExtent(HFONT font, const std::u16string& text) {
    SIZE size{-1, -1};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size));
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    return size;
}

// A list of `count` images of cx x cy, image i all of colours[i].
inline HIMAGELIST solidImages(int cx, int cy, std::initializer_list<COLORREF> colours) {
    HIMAGELIST list = ImageList_Create(cx, cy, ILC_COLOR32, int(colours.size()), 1);
    for (COLORREF c : colours) {
        std::vector<BYTE> bits(size_t(cx) * size_t(cy) * 4, 0);
        for (size_t i = 0; i < bits.size(); i += 4) bits[i] = GetBValue(c), bits[i + 1] = GetGValue(c), bits[i + 2] = GetRValue(c);
        HBITMAP bm = CreateBitmap(cx, cy, 1, 32, bits.data());
        EXPECT_GE(ImageList_Add(list, bm, nullptr), 0);
        DeleteObject(bm);
    }
    return list;
}

// The window's client area as it draws itself.
class Picture {
public:
    explicit Picture(HWND h) {
        RECT r{};
        GetClientRect(h, &r);
        width_ = r.right, height_ = r.bottom;
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bitmap_);
        SendMessageW(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
    }
    ~Picture() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    COLORREF at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
        const BYTE* p = static_cast<const BYTE*>(bits_) + (size_t(y) * size_t(width_) + size_t(x)) * 4;
        return RGB(p[2], p[1], p[0]);
    }

private:
    int width_ = 0, height_ = 0;
    void* bits_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace uitest
