// A bitmap's pixels read back through the screen, for tests that compare the pictures the pages
// load with the resource module's own.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <vector>

// A bitmap's pixels as 24-bit rows, top row first; empty when it cannot be read.
inline std::vector<BYTE> pixels(HBITMAP bitmap, SIZE* size = nullptr) {
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) != int(sizeof info)) return {};
    if (size) *size = SIZE{info.bmWidth, info.bmHeight};
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    BITMAPINFO read{};
    read.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), info.bmWidth, -info.bmHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> bits(size_t((info.bmWidth * 3 + 3) / 4 * 4) * size_t(info.bmHeight));
    const int rows = GetDIBits(screen, bitmap, 0, UINT(info.bmHeight), bits.data(), &read, DIB_RGB_COLORS);
    (void)DeleteDC(screen);
    return rows == info.bmHeight ? bits : std::vector<BYTE>{};
}
