// The screen DC: device bitmaps made from DIBs read back as 24-bit DIBs, and logical palettes
// selected and realised into it.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>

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
    read.bmiHeader.biBitCount = 8;  // only the bitmap's own format is given out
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

}  // namespace
