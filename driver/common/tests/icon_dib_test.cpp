// Option pictures into icons: the size the icon gets, what is refused, and that the colours
// and the mask arrive top row first.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstring>
#include <vector>

#include "icon_dib.h"
#include "icon_testing.h"

namespace {

// A packed picture: header, colour table, colour pixels and a mask of one 32-bit word a row,
// both bottom row first. Pixel (x, row r counted from the bottom) has colour index (x + r) % n;
// the mask word of bottom row r is r.
std::vector<BYTE> picture(LONG width, LONG storedHeight, WORD bits, DWORD headerSize = 40) {
    const DWORD colors = bits == 8 ? 256 : bits == 4 ? 16 : bits == 1 ? 2 : 0;
    const LONG rows = storedHeight / 2;
    const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    std::vector<BYTE> out(40 + colors * 4 + stride * size_t(rows) + 4 * size_t(rows));
    BITMAPINFOHEADER h{};
    h.biSize = headerSize;
    h.biWidth = width;
    h.biHeight = storedHeight;
    h.biPlanes = 1;
    h.biBitCount = bits;
    std::memcpy(out.data(), &h, sizeof(h));
    for (DWORD i = 0; i < colors; ++i) {
        const RGBQUAD q{BYTE(i), BYTE(255 - i), BYTE(i ^ 0x55), 0};  // blue, green, red
        std::memcpy(out.data() + 40 + i * 4, &q, 4);
    }
    BYTE* pixels = out.data() + 40 + colors * 4;
    for (LONG r = 0; r < rows; ++r)
        for (LONG x = 0; x < width; ++x)
            if (bits == 8) pixels[size_t(r) * stride + size_t(x)] = BYTE((x + r) % 256);
    BYTE* mask = pixels + stride * size_t(rows);
    for (LONG r = 0; r < rows; ++r) {
        const DWORD word = DWORD(r);
        std::memcpy(mask + 4 * size_t(r), &word, 4);
    }
    return out;
}

DddImage imageOf(std::vector<BYTE>& bytes) {
    DddImage image{};
    image.size = DWORD(bytes.size());
    image.data = bytes.data();
    return image;
}

TEST(IconFromDib, ThirtyTwoBySixtyFourMakesAThirtyTwoSquareIconWithItsPalette) {
    auto bytes = picture(32, 64, 8);
    DddImage image = imageOf(bytes);
    HICON icon = nullptr;
    HPALETTE palette = nullptr;
    ASSERT_EQ(Icon_FromDib(nullptr, &image, &icon, &palette), 1);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(palette, nullptr);
    const auto facts = plat::ui::iconFacts(icon);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 32);
    EXPECT_EQ(facts->height, 32);
    EXPECT_EQ(facts->planes, 1);
    EXPECT_EQ(facts->bitsPixel, 24);
    ASSERT_EQ(facts->xorBits.size(), size_t(32 * 3 * 32));
    ASSERT_EQ(facts->andBits.size(), size_t(4 * 32));
    // Top row t is the picture's bottom row 31 - t: its pixel x is colour (x + 31 - t).
    for (int t : {0, 5, 31})
        for (int x : {0, 7, 31}) {
            const BYTE i = BYTE(x + 31 - t);
            const BYTE* p = facts->xorBits.data() + size_t(t) * 96 + size_t(x) * 3;
            EXPECT_EQ(p[0], i) << t << "," << x;  // blue
            EXPECT_EQ(p[1], BYTE(255 - i));
            EXPECT_EQ(p[2], BYTE(i ^ 0x55));
            DWORD word = 0;
            std::memcpy(&word, facts->andBits.data() + size_t(t) * 4, 4);
            EXPECT_EQ(word, DWORD(31 - t));
        }
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(DeleteObject(palette));
}

TEST(IconFromDib, NarrowPictureRowsArePackedAsTheIconReadsThem) {
    auto bytes = picture(16, 32, 8);
    DddImage image = imageOf(bytes);
    HICON icon = nullptr;
    HPALETTE palette = nullptr;
    ASSERT_EQ(Icon_FromDib(nullptr, &image, &icon, &palette), 1);
    const auto facts = plat::ui::iconFacts(icon);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 16);
    EXPECT_EQ(facts->height, 16);
    ASSERT_EQ(facts->andBits.size(), size_t(2 * 16));  // 16-bit rows
    EXPECT_EQ(facts->xorBits[size_t(1) * 48], BYTE(0 + 14));  // row 1 from the top, pixel 0
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(DeleteObject(palette));
}

TEST(IconFromDib, RefusesWhatCannotBeAnIcon) {
    struct Case {
        const char* what;
        LONG width, storedHeight;
        WORD bits;
        DWORD headerSize;
        size_t cut;  // bytes taken off the end
    } cases[] = {
        {"80 rows: 40 a half", 32, 80, 8, 40, 0},
        {"40 pixels wide: no room in the mask word", 40, 64, 8, 40, 0},
        {"core header", 32, 64, 8, 12, 0},
        {"mask cut short", 32, 64, 8, 40, 1},
        {"pixels cut short", 32, 64, 8, 40, 4 * 32 + 1},
        {"no rows", 32, 1, 8, 40, 0},
    };
    for (const auto& c : cases) {
        auto bytes = picture(c.width, c.storedHeight, c.bits, c.headerSize);
        bytes.resize(bytes.size() - c.cut);
        DddImage image = imageOf(bytes);
        HICON icon = reinterpret_cast<HICON>(uintptr_t(1));
        HPALETTE palette = reinterpret_cast<HPALETTE>(uintptr_t(1));
        EXPECT_EQ(Icon_FromDib(nullptr, &image, &icon, &palette), 0) << c.what;
        EXPECT_EQ(icon, nullptr) << c.what;
        EXPECT_EQ(palette, nullptr) << c.what;
    }
    EXPECT_EQ(Icon_FromDib(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(IconFromDib, TwentyFourBitPictureHasNoPalette) {
    auto bytes = picture(32, 64, 24);
    DddImage image = imageOf(bytes);
    HICON icon = nullptr;
    HPALETTE palette = reinterpret_cast<HPALETTE>(uintptr_t(1));
    ASSERT_EQ(Icon_FromDib(nullptr, &image, &icon, &palette), 1);
    EXPECT_EQ(palette, nullptr);
    EXPECT_EQ(Palette_FromDib(&image), nullptr);
    EXPECT_TRUE(DestroyIcon(icon));
}

}  // namespace
