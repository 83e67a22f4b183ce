// Bitmap files of one colour for the tests that hand the stamp pages an image to show.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <filesystem>
#include <fstream>
#include <vector>

// A bottom-up 24-bit bitmap file of one colour with the given pixels per metre (96 dpi unless told).
inline void writeBmp(const std::filesystem::path& path, int width, int height, COLORREF colour,
                     LONG perMetre = 3780) {
    const DWORD stride = DWORD((width * 3 + 3) / 4 * 4), image = stride * DWORD(height);
    BITMAPFILEHEADER file{0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + image), 0, 0,
                          DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    BITMAPINFOHEADER info{sizeof info, width, height, 1, 24, BI_RGB, image, perMetre, perMetre, 0, 0};
    std::vector<BYTE> rows(image, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* p = rows.data() + stride * DWORD(y) + DWORD(x) * 3;
            p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
        }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(rows.data()), std::streamsize(rows.size()));
}
