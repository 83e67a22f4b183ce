// The screen DC: device bitmaps made from DIBs read back as 24-bit DIBs, and logical palettes
// selected and realised into it.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Screen {
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ~Screen() {
        if (dc) DeleteDC(dc);
    }
};

// A 3 x 2 4-bit bottom-up DIB: bottom row colours 1 2 3, top row 3 2 1.
struct FourBitDib {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[16];
    } info{};
    BYTE bits[8] = {0x12, 0x30, 0, 0, 0x32, 0x10, 0, 0};
    FourBitDib() {
        info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, 4, BI_RGB, 0, 0, 0, 0, 0};
        info.colors[1] = RGBQUAD{0x10, 0x20, 0x30, 0};
        info.colors[2] = RGBQUAD{0x40, 0x50, 0x60, 0};
        info.colors[3] = RGBQUAD{0x70, 0x80, 0x90, 0};
    }
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

TEST(DisplayDc, DeviceBitmapReadsBackAsTwentyFourBitRowsBottomFirst) {
    Screen screen;
    ASSERT_NE(screen.dc, nullptr);
    FourBitDib dib;
    HBITMAP bm = CreateDIBitmap(screen.dc, &dib.info.h, CBM_INIT, dib.bits, dib.bmi(), DIB_RGB_COLORS);
    ASSERT_NE(bm, nullptr);
    BITMAPINFO read{};
    read.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_EQ(GetDIBits(screen.dc, bm, 0, 0, nullptr, &read, DIB_RGB_COLORS), 1);
    EXPECT_EQ(read.bmiHeader.biWidth, 3);
    EXPECT_EQ(read.bmiHeader.biHeight, 2);
    EXPECT_EQ(read.bmiHeader.biBitCount, 24);
    ASSERT_EQ(read.bmiHeader.biSizeImage, 24u);  // 9 bytes a row, padded to 12
    std::vector<BYTE> bits(24, 0xEE);
    ASSERT_EQ(GetDIBits(screen.dc, bm, 0, 2, bits.data(), &read, DIB_RGB_COLORS), 2);
    const std::vector<BYTE> want = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0, 0, 0,
                                    0x70, 0x80, 0x90, 0x40, 0x50, 0x60, 0x10, 0x20, 0x30, 0, 0, 0};
    EXPECT_EQ(bits, want);
    // One row from row 1 on: the top row only.
    std::vector<BYTE> one(12, 0);
    EXPECT_EQ(GetDIBits(screen.dc, bm, 1, 5, one.data(), &read, DIB_RGB_COLORS), 1);
    EXPECT_EQ(one, std::vector<BYTE>(want.begin() + 12, want.end()));
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_FALSE(DeleteObject(bm));
}

TEST(DisplayDc, DeviceBitmapsNeedTheScreen) {
    FourBitDib dib;
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(CreateDIBitmap(memory, &dib.info.h, CBM_INIT, dib.bits, dib.bmi(), DIB_RGB_COLORS), nullptr);
    EXPECT_TRUE(DeleteDC(memory));
    Screen screen;
    auto bad = dib.info.h;
    bad.biWidth = 0;
    EXPECT_EQ(CreateDIBitmap(screen.dc, &bad, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
    // Without CBM_INIT the bitmap is black.
    HBITMAP blank = CreateDIBitmap(screen.dc, &dib.info.h, 0, nullptr, nullptr, DIB_RGB_COLORS);
    ASSERT_NE(blank, nullptr);
    BITMAPINFO read{};
    read.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> bits(24, 0xEE);
    EXPECT_EQ(GetDIBits(screen.dc, blank, 0, 2, bits.data(), &read, DIB_RGB_COLORS), 2);
    EXPECT_EQ(bits, std::vector<BYTE>(24, 0));
    // Compressed rows and a size other than the bitmap's are not given out.
    read.bmiHeader.biBitCount = 8;
    read.bmiHeader.biCompression = BI_RLE8;
    EXPECT_EQ(GetDIBits(screen.dc, blank, 0, 2, bits.data(), &read, DIB_RGB_COLORS), 0);
    read.bmiHeader.biCompression = BI_RGB;
    read.bmiHeader.biWidth = 4;
    EXPECT_EQ(GetDIBits(screen.dc, blank, 0, 2, bits.data(), &read, DIB_RGB_COLORS), 0);
    EXPECT_TRUE(DeleteObject(blank));
}

TEST(DisplayDc, PalettesSelectAndRealise) {
    Screen screen;
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 4;
    HPALETTE pal = CreatePalette(lp);
    ASSERT_NE(pal, nullptr);
    HPALETTE stock = SelectPalette(screen.dc, pal, FALSE);
    EXPECT_EQ(stock, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    EXPECT_EQ(RealizePalette(screen.dc), 4u);
    EXPECT_EQ(SelectPalette(screen.dc, stock, FALSE), pal);
    EXPECT_TRUE(DeleteObject(pal));
    EXPECT_TRUE(DeleteObject(stock));  // the stock palette stays
    EXPECT_NE(RealizePalette(screen.dc), UINT(GDI_ERROR));
    EXPECT_EQ(SelectPalette(screen.dc, pal, FALSE), nullptr);  // deleted
    lp->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(lp), nullptr);
    EXPECT_EQ(RealizePalette(nullptr), UINT(GDI_ERROR));
}

// The screen's depth is a host setting; at 8 bits it is a palette device whose realised
// palettes fill the system palette's free entries (the twenty static colours are there already).
TEST(DisplayDc, DepthIsTheHostsAndEightBitsArePalettes) {
    static constexpr struct {
        const char* setting;
        int bits, rasterCaps, sizePalette;
        UINT realised;  // of black, white and two colours of their own, one twice
    } kCases[] = {{nullptr, 32, 0, 0, 5}, {"16", 16, 0, 0, 5}, {"24", 24, 0, 0, 5},
                  {"8", 8, RC_PALETTE, 256, 2}, {"12", 32, 0, 0, 5}, {"8 bits", 32, 0, 0, 5}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        if (c.setting) setenv("M714E_SCREEN_BITS", c.setting, 1);
        else unsetenv("M714E_SCREEN_BITS");
        Screen screen;
        HDC memory = CreateCompatibleDC(screen.dc);
        ASSERT_NE(memory, nullptr);
        for (HDC dc : {screen.dc, memory}) {
            EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bits);
            EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, c.rasterCaps);
            EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.sizePalette);
        }
        std::vector<BYTE> block(sizeof(LOGPALETTE) + 4 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 5;
        const PALETTEENTRY entries[5] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {10, 20, 30, 0}, {40, 50, 60, 0}, {10, 20, 30, 0}};
        std::copy(entries, entries + 5, lp->palPalEntry);
        HPALETTE pal = CreatePalette(lp);
        ASSERT_NE(pal, nullptr);
        HPALETTE old = SelectPalette(memory, pal, FALSE);
        EXPECT_EQ(RealizePalette(memory), c.realised);
        (void)SelectPalette(memory, old, FALSE);
        EXPECT_TRUE(DeleteObject(pal));
        EXPECT_TRUE(DeleteDC(memory));
    }
    unsetenv("M714E_SCREEN_BITS");
}

// Bitmaps of every depth read back at every depth. Each source is 9 x 3, so its rows are shorter
// than 24-bit rows of the same width: reading them at the 24-bit row size runs past its bits.
constexpr int kW = 9, kH = 3;
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0),
                   kBlue = RGB(0, 0, 255);

struct Source {
    const char* name;
    WORD bits;        // the bitmap's depth
    bool section;     // a DIB section with its own colour table, else CreateBitmap/CreateDIBitmap
};

// The colour at (x, y), top row first, for a source that can hold four colours; black and white
// only where the bitmap's colours are the engine's own (a device bitmap of 1 or 8 bits).
COLORREF patternAt(int x, int y, bool fourColours) {
    const COLORREF four[4] = {kBlack, kWhite, kRed, kBlue};
    const int i = (x + 2 * y) % 4;
    return fourColours ? four[i] : (i & 1 ? kWhite : kBlack);
}

struct Made {
    HBITMAP bitmap = nullptr;
    bool fourColours = false;
    std::vector<BYTE> indexOf;  // a section's index of each pattern colour (black, white, red, blue)
};

// A DIB section's table puts the four colours out of their natural order, so an index copied
// through a wrong table shows.
Made makeSource(HDC screen, const Source& src) {
    Made m;
    if (!src.section && src.bits == 24) {
        m.fourColours = true;
        std::vector<BYTE> bits(size_t(kH) * 28, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const COLORREF c = patternAt(x, y, true);
                BYTE* p = &bits[size_t(kH - 1 - y) * 28 + size_t(x) * 3];
                p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
            }
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, kH, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        m.bitmap = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, bits.data(), &info, DIB_RGB_COLORS);
        return m;
    }
    if (!src.section) {
        // CreateBitmap rows are padded to 16 bits; 1 and 8 bits hold black and white.
        const size_t row = ((size_t(kW) * src.bits + 15) / 16) * 2;
        std::vector<BYTE> bits(row * kH, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (patternAt(x, y, false) == kWhite) {
                    if (src.bits == 1)
                        bits[y * row + x / 8] |= BYTE(0x80 >> (x % 8));
                    else
                        bits[y * row + x] = 0xFF;
                }
        m.bitmap = CreateBitmap(kW, kH, 1, src.bits, bits.data());
        return m;
    }
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info{};
    info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, -kH, 1, src.bits, BI_RGB, 0, 0, 0, 0, 0};
    m.fourColours = src.bits != 1;
    m.indexOf = src.bits == 1 ? std::vector<BYTE>{1, 0} : std::vector<BYTE>{3, 0, 1, 2};
    if (src.bits <= 8) {
        const COLORREF four[4] = {kBlack, kWhite, kRed, kBlue};
        for (size_t i = 0; i < m.indexOf.size(); ++i)
            info.colors[m.indexOf[i]] = RGBQUAD{GetBValue(four[i]), GetGValue(four[i]), GetRValue(four[i]), 0};
    }
    void* raw = nullptr;
    m.bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &raw, nullptr, 0);
    if (!m.bitmap) return m;
    const size_t row = ((size_t(kW) * src.bits + 31) / 32) * 4;
    auto* bits = static_cast<BYTE*>(raw);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const COLORREF c = patternAt(x, y, m.fourColours);
            const int which = c == kBlack ? 0 : c == kWhite ? 1 : c == kRed ? 2 : 3;
            BYTE* r = bits + y * row;
            switch (src.bits) {
                case 1: r[x / 8] |= BYTE(m.indexOf[size_t(which)] << (7 - x % 8)); break;
                case 4: r[x / 2] |= BYTE(m.indexOf[size_t(which)] << (x % 2 ? 0 : 4)); break;
                case 8: r[x] = m.indexOf[size_t(which)]; break;
                case 32: r[4 * x] = GetBValue(c), r[4 * x + 1] = GetGValue(c), r[4 * x + 2] = GetRValue(c); break;
            }
        }
    return m;
}

// The pixel (x, y), top row first, of rows given out at `bits` per pixel, as a colour; `index`
// gets the raw index for a table depth.
COLORREF dibColour(const std::vector<BYTE>& rows, const RGBQUAD* table, WORD bits, bool topDown, int x, int y,
                   int* index = nullptr) {
    const size_t row = ((size_t(kW) * bits + 31) / 32) * 4;
    const BYTE* r = rows.data() + size_t(topDown ? y : kH - 1 - y) * row;
    int i = 0;
    switch (bits) {
        case 1: i = (r[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: i = x % 2 ? r[x / 2] & 0xF : r[x / 2] >> 4; break;
        case 8: i = r[x]; break;
        case 16: {
            const unsigned v = r[2 * x] | unsigned(r[2 * x + 1]) << 8;
            auto up = [](unsigned five) { return BYTE(five * 255 / 31); };
            return RGB(up((v >> 10) & 31), up((v >> 5) & 31), up(v & 31));
        }
        case 24: return RGB(r[3 * x + 2], r[3 * x + 1], r[3 * x]);
        case 32: return RGB(r[4 * x + 2], r[4 * x + 1], r[4 * x]);
    }
    if (index) *index = i;
    return RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
}

class GetDIBitsDepths : public ::testing::TestWithParam<Source> {};

TEST_P(GetDIBitsDepths, EveryOutputDepthGivesThePixelsInItsOwnRows) {
    const Source src = GetParam();
    Screen screen;
    Made made = makeSource(screen.dc, src);
    ASSERT_NE(made.bitmap, nullptr);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_EQ(GetDIBits(screen.dc, made.bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
              1);
    EXPECT_EQ(info.h.biBitCount, src.bits);  // what the bitmap is
    for (WORD out : {1, 4, 8, 16, 24, 32})
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << out << " bits, " << (topDown ? "top-down" : "bottom-up"));
            const size_t row = ((size_t(kW) * out + 31) / 32) * 4;
            std::memset(&info, 0xCD, sizeof(info));
            info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, topDown ? -kH : kH, 1, out, BI_RGB, 0, 0, 0, 0, 0};
            auto* bmi = reinterpret_cast<BITMAPINFO*>(&info);
            ASSERT_NE(GetDIBits(screen.dc, made.bitmap, 0, 0, nullptr, bmi, DIB_RGB_COLORS), 0);
            EXPECT_EQ(info.h.biSizeImage, row * kH);
            // A guard after the rows: nothing is written past them.
            std::vector<BYTE> rows(row * kH + 16, 0xEE);
            ASSERT_EQ(GetDIBits(screen.dc, made.bitmap, 0, kH, rows.data(), bmi, DIB_RGB_COLORS), kH);
            EXPECT_EQ(std::vector<BYTE>(rows.end() - 16, rows.end()), std::vector<BYTE>(16, 0xEE));
            const bool sameTable = src.section && src.bits == out && out <= 8;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const COLORREF want = patternAt(x, y, made.fourColours);
                    int index = -1;
                    const COLORREF got = dibColour(rows, info.colors, out, topDown, x, y, &index);
                    // One bit keeps black and white; red and blue lie nearer black.
                    const COLORREF shown = out == 1 && want != kWhite ? kBlack : want;
                    EXPECT_EQ(got, shown) << x << "," << y;
                    if (sameTable) {
                        const int which = want == kBlack ? 0 : want == kWhite ? 1 : want == kRed ? 2 : 3;
                        EXPECT_EQ(index, made.indexOf[size_t(which)]) << x << "," << y;
                    }
                }
            // One row from row 1 on: the DIB's second row alone.
            std::vector<BYTE> one(row + 16, 0xEE);
            ASSERT_EQ(GetDIBits(screen.dc, made.bitmap, 1, 1, one.data(), bmi, DIB_RGB_COLORS), 1);
            const size_t second = topDown ? row : (kH - 2) * row;
            EXPECT_EQ(std::vector<BYTE>(one.begin(), one.begin() + long(row)),
                      std::vector<BYTE>(rows.begin() + long(second), rows.begin() + long(second + row)));
            EXPECT_EQ(one[row], 0xEE);
        }
    EXPECT_TRUE(DeleteObject(made.bitmap));
}

INSTANTIATE_TEST_SUITE_P(Sources, GetDIBitsDepths,
                         ::testing::Values(Source{"Mono", 1, false}, Source{"Bitmap8", 8, false},
                                           Source{"Device24", 24, false}, Source{"Section1", 1, true},
                                           Source{"Section4", 4, true}, Source{"Section8", 8, true},
                                           Source{"Section32", 32, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GetDIBitsTables, ColourTablesAreTheStandardOnes) {
    Screen screen;
    Made made = makeSource(screen.dc, Source{"Device24", 24, false});
    ASSERT_NE(made.bitmap, nullptr);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info{};
    auto colour = [&](int i) { return RGB(info.colors[i].rgbRed, info.colors[i].rgbGreen, info.colors[i].rgbBlue); };
    info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, kH, 1, 4, BI_RGB, 0, 0, 0, 0, 0};
    ASSERT_NE(GetDIBits(screen.dc, made.bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
              0);
    const COLORREF sixteen[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                                  0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(colour(i), sixteen[i]) << i;
    info.h.biBitCount = 8;
    ASSERT_NE(GetDIBits(screen.dc, made.bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
              0);
    EXPECT_EQ(colour(0), kBlack);
    EXPECT_EQ(colour(8), RGB(192, 220, 192));
    EXPECT_EQ(colour(10), RGB(64, 32, 0));  // 3-3-2 steps between the static colours
    EXPECT_EQ(colour(245), RGB(160, 192, 192));
    EXPECT_EQ(colour(246), RGB(255, 251, 240));
    EXPECT_EQ(colour(249), kRed);
    EXPECT_EQ(colour(255), kWhite);
    EXPECT_TRUE(DeleteObject(made.bitmap));
}

}  // namespace
