// Bitmaps and icons from a module's resources: the files PIL wrote (resource_module.rc) read
// back pixel for pixel, the icon group's best image for each size asked, by module and language.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <vector>

#include "icon_testing.h"
#include "module_fixture.h"
#include "resource_fixture.h"

namespace {

struct Pixels {
    LONG width = 0, height = 0;
    std::vector<BYTE> bits;  // bottom-up BGR rows, 4-byte aligned
    COLORREF at(LONG x, LONG y) const {
        const size_t stride = ((size_t(width) * 3 + 3) / 4) * 4;
        const BYTE* p = &bits[size_t(height - 1 - y) * stride + size_t(x) * 3];
        return RGB(p[2], p[1], p[0]);
    }
};

Pixels read(HBITMAP bitmap) {
    Pixels out;
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (GetDIBits(screen, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS)) {
        out.width = info.bmiHeader.biWidth;
        out.height = info.bmiHeader.biHeight;
        out.bits.resize(info.bmiHeader.biSizeImage);
        if (GetDIBits(screen, bitmap, 0, UINT(out.height), out.bits.data(), &info, DIB_RGB_COLORS) != out.height)
            out.bits.clear();
    }
    DeleteDC(screen);
    return out;
}

using ImageModule = ResourceModuleCase;

TEST_F(ImageModule, BitmapsReadBackAsPilWroteThem) {
    const struct {
        const char* what;
        HBITMAP bitmap;
    } loads[] = {
        {"LoadBitmapW", LoadBitmapW(module_, MAKEINTRESOURCEW(IDB_PALETTE))},
        {"LoadImageW", static_cast<HBITMAP>(LoadImageW(module_, MAKEINTRESOURCEW(IDB_PALETTE), IMAGE_BITMAP, 0, 0, 0))},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.what);
        ASSERT_NE(l.bitmap, nullptr);
        const Pixels p = read(l.bitmap);
        ASSERT_EQ(p.width, 4);
        ASSERT_EQ(p.height, 3);
        ASSERT_FALSE(p.bits.empty());
        for (LONG y = 0; y < 3; ++y)
            for (LONG x = 0; x < 4; ++x) {
                const int i = int(y * 4 + x);
                EXPECT_EQ(p.at(x, y), RGB((i * 40) % 256, (i * 90) % 256, (255 - i * 20) % 256)) << x << "," << y;
            }
        EXPECT_TRUE(DeleteObject(l.bitmap));
    }
    HBITMAP truth = LoadBitmapW(module_, MAKEINTRESOURCEW(IDB_TRUE));
    const Pixels p = read(truth);
    ASSERT_EQ(p.width, 3);
    ASSERT_EQ(p.height, 2);
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 3; ++x) EXPECT_EQ(p.at(x, y), RGB(10 + x * 50, 20 + y * 100, 200 - x * 30)) << x << "," << y;
    EXPECT_TRUE(DeleteObject(truth));
}

TEST_F(ImageModule, BitmapsAreFoundByModuleAndLanguage) {
    const struct {
        HMODULE module;
        LANGID language;
        LONG width;  // 0: not found
    } cases[] = {{module_, 0x0409, 4}, {module_, 0x0411, 3}, {module_, 0x040C, 4}, {nullptr, 0x0409, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SetThreadUILanguage(c.language);
        HBITMAP b = LoadBitmapW(c.module, MAKEINTRESOURCEW(IDB_PALETTE));
        if (!c.width) {
            EXPECT_EQ(b, nullptr);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND)) << "this program has no resources";
            continue;
        }
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(read(b).width, c.width);
        EXPECT_TRUE(DeleteObject(b));
    }
}

TEST_F(ImageModule, RefusesWhatItCannotLoad) {
    const struct {
        LPCWSTR name;
        UINT type, flags;
        DWORD error;
    } cases[] = {
        {MAKEINTRESOURCEW(999), IMAGE_BITMAP, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(IDB_NOT_A_BITMAP), IMAGE_BITMAP, 0, ERROR_INVALID_DATA},
        {MAKEINTRESOURCEW(999), IMAGE_ICON, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(IDI_TWO), IMAGE_CURSOR, 0, ERROR_RESOURCE_NAME_NOT_FOUND},  // an icon, not a cursor
        {u"C:\\icon.ico", IMAGE_ICON, LR_LOADFROMFILE, ERROR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        SetLastError(0);
        EXPECT_EQ(LoadImageW(module_, c.name, c.type, 0, 0, c.flags), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(ImageModule, AnIconIsTheGroupsBestImageAtTheSizeAsked) {
    constexpr DWORD kRed = 0xFFFF0000, kBlue = 0xFF0000FF;  // 0xAARRGGBB
    const struct {
        int cx, cy;
        UINT flags;
        int width, height;
        DWORD colour;        // of the middle and the bottom right pixel
        bool cornerMasked;   // the larger image's transparent top left pixel
    } cases[] = {
        {16, 16, 0, 16, 16, kRed, false},
        {32, 32, 0, 32, 32, kBlue, true},
        {20, 20, 0, 20, 20, kRed, false},            // nearer 16 than 32, stretched
        {30, 28, 0, 30, 28, kBlue, true},
        {0, 0, LR_DEFAULTSIZE, 32, 32, kBlue, true},  // the system icon size
        {0, 0, 0, 16, 16, kRed, false},               // the group's first image as it is
        {64, 64, 0, 64, 64, kBlue, true},             // stretched: the corner covers 2 x 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy));
        HICON icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(IDI_TWO), IMAGE_ICON, c.cx, c.cy, c.flags));
        ASSERT_NE(icon, nullptr) << GetLastError();
        auto facts = plat::ui::iconFacts(icon);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->width, c.width);
        EXPECT_EQ(facts->height, c.height);
        EXPECT_EQ(facts->bitsPixel, 32);
        const auto pixel = [&](int x, int y) {
            const BYTE* p = &facts->xorBits[(size_t(y) * size_t(c.width) + size_t(x)) * 4];
            return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
        };
        const size_t maskRow = ((size_t(c.width) + 15) / 16) * 2;
        const auto masked = [&](int x, int y) { return (facts->andBits[size_t(y) * maskRow + size_t(x) / 8] >> (7 - x % 8)) & 1; };
        EXPECT_EQ(pixel(c.width / 2, c.height / 2), c.colour);
        EXPECT_EQ(pixel(c.width - 1, c.height - 1), c.colour);
        EXPECT_EQ(masked(0, 0), c.cornerMasked ? 1 : 0);
        EXPECT_EQ(masked(c.width - 1, 0), 0);
        EXPECT_EQ(masked(c.width / 2, c.height / 2), 0);
        if (c.cornerMasked) {
            EXPECT_EQ(pixel(0, 0) >> 24, 0u) << "the transparent pixel keeps its alpha";
        }
        EXPECT_TRUE(DestroyIcon(icon));
    }
}

}  // namespace
