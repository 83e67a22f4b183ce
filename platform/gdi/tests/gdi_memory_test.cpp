// Drawing into a memory DC's bitmap: the engine draws on its own bitmaps, so what a DC call drew
// is read back from the DIB section's bits, pixel by pixel.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddi.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "eng_testing.h"

namespace fs = std::filesystem;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A DIB section of `bits` per pixel selected into a memory DC, with pixels read back as
// COLORREFs (through the colour table when there is one: black, white, red, blue, grey ...).
class Canvas {
public:
    Canvas(int width, int height, WORD bits, bool bottomUp = false) : width_(width), height_(height), bits_(bits) {
        info_.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, bottomUp ? height : -height, 1, bits, BI_RGB,
                                   0, 0, 0, 0, 0};
        const RGBQUAD table[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}, {128, 128, 128, 0}};
        if (bits <= 8) {
            info_.h.biClrUsed = bits == 1 ? 2 : 5;
            std::memcpy(info_.colors, table, sizeof(RGBQUAD) * info_.h.biClrUsed);
        }
        bottomUp_ = bottomUp;
        bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info_), DIB_RGB_COLORS, &pixels_, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        if (bitmap && dc) old_ = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        if (old_) SelectObject(dc, old_);
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
    }
    bool ready() const { return bitmap && dc && pixels_; }
    // Everything one colour, drawn through the DC.
    void clear(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        HGDIOBJ was = SelectObject(dc, b);
        EXPECT_TRUE(PatBlt(dc, 0, 0, width_, height_, PATCOPY));
        SelectObject(dc, was);
        DeleteObject(b);
    }
    COLORREF at(int x, int y) const {
        const size_t stride = ((size_t(width_) * bits_ + 31) / 32) * 4;
        const BYTE* row = static_cast<const BYTE*>(pixels_) + stride * size_t(bottomUp_ ? height_ - 1 - y : y);
        switch (bits_) {
        case 1: return entry((row[x / 8] >> (7 - x % 8)) & 1);
        case 4: return entry(x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4);
        case 8: return entry(row[x]);
        case 16: {
            const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
            auto scale = [](unsigned c) { return BYTE((c * 255 + 15) / 31); };
            return RGB(scale((v >> 10) & 31), scale((v >> 5) & 31), scale(v & 31));
        }
        default: {
            const BYTE* p = row + x * (bits_ / 8);
            return RGB(p[2], p[1], p[0]);
        }
        }
    }
    // The pixels of the colour inside the rectangle and outside it.
    int count(COLORREF c, const RECT& r, bool inside = true) const {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                n += in == inside && at(x, y) == c;
            }
        return n;
    }

    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;

private:
    COLORREF entry(unsigned i) const {
        const RGBQUAD& q = info_.colors[i];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info_{};
    int width_, height_;
    WORD bits_;
    bool bottomUp_ = false;
    void* pixels_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// A pen and brush selected for one drawing.
struct Selected {
    Selected(HDC dc, HGDIOBJ pen, HGDIOBJ brush) : dc(dc), pen(pen), brush(brush) {
        oldPen = SelectObject(dc, pen);
        oldBrush = SelectObject(dc, brush);
    }
    ~Selected() {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    HDC dc;
    HGDIOBJ pen, brush, oldPen, oldBrush;
};

class MemoryDc : public ::testing::TestWithParam<WORD> {};

TEST_P(MemoryDc, RectangleFramesInsideAndFillsWithTheBrush) {
    Canvas c(20, 16, GetParam(), GetParam() == 24);
    ASSERT_TRUE(c.ready());
    c.clear(kWhite);
    // A monochrome bitmap has black and white only.
    const COLORREF fill = GetParam() == 1 ? kBlack : kBlue;
    {
        Selected s(c.dc, CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(fill));
        ASSERT_TRUE(Rectangle(c.dc, 2, 3, 12, 10));
    }
    // The frame on columns 2 and 11, rows 3 and 9; the inside blue; nothing outside.
    for (int x = 2; x < 12; ++x) {
        EXPECT_EQ(c.at(x, 3), kBlack) << x;
        EXPECT_EQ(c.at(x, 9), kBlack) << x;
    }
    for (int y = 3; y < 10; ++y) {
        EXPECT_EQ(c.at(2, y), kBlack) << y;
        EXPECT_EQ(c.at(11, y), kBlack) << y;
    }
    EXPECT_EQ(c.count(fill, RECT{3, 4, 11, 9}), 8 * 5);
    EXPECT_EQ(c.count(kWhite, RECT{2, 3, 12, 10}, false), 20 * 16 - 10 * 7);
}

TEST_P(MemoryDc, LinesLeaveOutTheirLastPixel) {
    Canvas c(16, 16, GetParam());
    ASSERT_TRUE(c.ready());
    c.clear(kWhite);
    const COLORREF ink = GetParam() == 1 ? kBlack : kRed;
    Selected s(c.dc, CreatePen(PS_SOLID, 1, ink), CreateSolidBrush(kWhite));
    ASSERT_TRUE(MoveToEx(c.dc, 1, 2, nullptr));
    ASSERT_TRUE(LineTo(c.dc, 9, 2));   // across
    ASSERT_TRUE(LineTo(c.dc, 9, 12));  // down from where the first ended
    ASSERT_TRUE(MoveToEx(c.dc, 0, 15, nullptr));
    ASSERT_TRUE(LineTo(c.dc, 5, 10));  // a diagonal
    EXPECT_EQ(c.count(ink, RECT{1, 2, 9, 3}), 8);
    EXPECT_EQ(c.count(ink, RECT{9, 2, 10, 12}), 10);
    EXPECT_EQ(c.at(9, 12), kWhite);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.at(i, 15 - i), ink) << i;
    EXPECT_EQ(c.at(5, 10), kWhite);
    EXPECT_EQ(c.count(ink, RECT{0, 0, 16, 16}), 8 + 10 + 5);
}

TEST_P(MemoryDc, TransparentBltLeavesTheTransparentColourOutAndStretches) {
    Canvas source(4, 2, 24), target(20, 10, GetParam());
    ASSERT_TRUE(source.ready() && target.ready());
    source.clear(kBlue);
    {
        Selected red(source.dc, CreatePen(PS_NULL, 0, 0), CreateSolidBrush(kRed));
        EXPECT_TRUE(PatBlt(source.dc, 0, 0, 2, 2, PATCOPY));
    }
    // Red as the target's depth holds it (black at 1 bit per pixel).
    target.clear(kRed);
    const COLORREF red = target.at(0, 0);
    target.clear(kWhite);
    // Twice the source's size at (4, 2): its red left half, the blue right half left out.
    EXPECT_TRUE(TransparentBlt(target.dc, 4, 2, 8, 4, source.dc, 0, 0, 4, 2, kBlue));
    EXPECT_EQ(target.count(red, RECT{4, 2, 8, 6}), 16);
    EXPECT_EQ(target.count(kWhite, RECT{4, 2, 8, 6}, false), 20 * 10 - 16);
    // A clip keeps the copy inside it.
    target.clear(kWhite);
    HRGN clip = CreateRectRgn(0, 0, 6, 10);
    SelectClipRgn(target.dc, clip);
    DeleteObject(clip);
    EXPECT_TRUE(GdiTransparentBlt(target.dc, 4, 2, 8, 4, source.dc, 0, 0, 4, 2, kBlue));
    EXPECT_EQ(target.count(red, RECT{4, 2, 6, 6}), 8);
    EXPECT_EQ(target.count(red, RECT{4, 2, 6, 6}, false), 0);
    SelectClipRgn(target.dc, nullptr);
}

TEST(MemoryDcDrawing, TransparentBltOfAMonochromeSourceAndBitmapRecords) {
    Canvas mono(8, 1, 1), target(8, 1, 24);
    ASSERT_TRUE(mono.ready() && target.ready());
    mono.clear(kWhite);
    {
        Selected black(mono.dc, CreatePen(PS_NULL, 0, 0), CreateSolidBrush(kBlack));
        EXPECT_TRUE(PatBlt(mono.dc, 0, 0, 3, 1, PATCOPY));
    }
    target.clear(kBlue);
    // The source's 0 bits take the target's text colour, its 1 bits the background colour.
    SetTextColor(target.dc, kRed);
    SetBkColor(target.dc, kWhite);
    EXPECT_TRUE(TransparentBlt(target.dc, 0, 0, 8, 1, mono.dc, 0, 0, 8, 1, kWhite));
    EXPECT_EQ(target.count(kRed, RECT{0, 0, 3, 1}), 3);
    EXPECT_EQ(target.count(kBlue, RECT{3, 0, 8, 1}), 5);
    EXPECT_FALSE(TransparentBlt(target.dc, 0, 0, 8, 1, nullptr, 0, 0, 8, 1, kWhite));

    BITMAP record{};
    EXPECT_EQ(GetObjectW(target.bitmap, 0, nullptr), int(sizeof record));
    ASSERT_EQ(GetObjectW(target.bitmap, sizeof record, &record), int(sizeof record));
    EXPECT_EQ(record.bmWidth, 8);
    EXPECT_EQ(record.bmHeight, 1);
    EXPECT_EQ(record.bmBitsPixel, 24);
    EXPECT_NE(record.bmBits, nullptr) << "a DIB section's bits";
    HBITMAP device = CreateCompatibleBitmap(target.dc, 5, 3);
    ASSERT_EQ(GetObjectW(device, sizeof record, &record), int(sizeof record));
    EXPECT_EQ(record.bmWidth, 5);
    EXPECT_EQ(record.bmWidthBytes, 16) << "24-bit rows padded to 16 bits";
    EXPECT_EQ(record.bmBits, nullptr);
    DeleteObject(device);
    EXPECT_EQ(GetObjectW(target.dc, sizeof record, &record), 0) << "a DC is no bitmap";
}

INSTANTIATE_TEST_SUITE_P(Depths, MemoryDc, ::testing::Values(WORD(1), WORD(4), WORD(8), WORD(16), WORD(24), WORD(32)),
                         [](const auto& info) { return std::to_string(info.param) + "bpp"; });

TEST(MemoryDcDrawing, EllipseAndPolygonFillTheirInsides) {
    Canvas c(40, 40, 32);
    ASSERT_TRUE(c.ready());
    c.clear(kWhite);
    Selected s(c.dc, GetStockObject(NULL_PEN), CreateSolidBrush(kBlue));
    ASSERT_TRUE(Ellipse(c.dc, 0, 0, 21, 21));
    EXPECT_EQ(c.at(10, 10), kBlue);
    EXPECT_EQ(c.at(0, 0), kWhite);  // the corners lie outside the curve
    EXPECT_EQ(c.at(19, 19), kWhite);
    EXPECT_EQ(c.count(kBlue, RECT{0, 0, 21, 21}, false), 0);
    const POINT triangle[] = {{20, 39}, {39, 20}, {39, 39}};
    ASSERT_TRUE(Polygon(c.dc, triangle, 3));
    EXPECT_EQ(c.at(37, 37), kBlue);
    EXPECT_EQ(c.at(22, 22), kWhite);
}

// A pen and a brush described by their logical records: a hollow brush leaves the inside, the
// pen's width and colour come from the record.
TEST(MemoryDcDrawing, IndirectPensAndHollowBrushesDrawOnlyTheOutline) {
    Canvas c(40, 40, 32);
    ASSERT_TRUE(c.ready());
    c.clear(kWhite);
    const LOGPEN pen{PS_SOLID, POINT{3, 0}, kRed};
    const LOGBRUSH hollow{BS_NULL, kBlue, 0};
    {
        Selected s(c.dc, CreatePenIndirect(&pen), CreateBrushIndirect(&hollow));
        ASSERT_NE(s.pen, nullptr);
        ASSERT_NE(s.brush, nullptr);
        ASSERT_TRUE(Ellipse(c.dc, 2, 2, 38, 38));
    }
    EXPECT_EQ(c.at(20, 20), kWhite) << "nothing filled";
    EXPECT_EQ(c.count(kBlue, RECT{0, 0, 40, 40}), 0);
    EXPECT_EQ(c.at(20, 3), kRed) << "the outline 3 pixels wide";
    EXPECT_EQ(c.at(20, 5), kWhite);
    const LOGBRUSH solid{BS_SOLID, kBlue, 0};
    {
        Selected s(c.dc, GetStockObject(NULL_PEN), CreateBrushIndirect(&solid));
        const POINT square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
        ASSERT_TRUE(Polygon(c.dc, square, 4));
    }
    EXPECT_EQ(c.at(15, 15), kBlue);
    const LOGBRUSH pattern{BS_PATTERN, 0, 0};
    EXPECT_EQ(CreateBrushIndirect(&pattern), nullptr) << "a pattern needs its bitmap";
    EXPECT_EQ(CreatePenIndirect(nullptr), nullptr);
    EXPECT_EQ(CreateBrushIndirect(nullptr), nullptr);
}

TEST(MemoryDcDrawing, HollowBrushesPaintNothing) {
    Canvas c(20, 20, 32);
    ASSERT_TRUE(c.ready());
    c.clear(kWhite);
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
    const LOGBRUSH hollow{BS_HOLLOW, kBlue, 0};
    HBRUSH made = CreateBrushIndirect(&hollow);
    ASSERT_NE(made, nullptr);
    for (HGDIOBJ brush : {HGDIOBJ(made), GetStockObject(HOLLOW_BRUSH)}) {
        Selected s(c.dc, GetStockObject(NULL_PEN), brush);
        EXPECT_TRUE(PatBlt(c.dc, 0, 0, 20, 20, PATCOPY));
        EXPECT_TRUE(Rectangle(c.dc, 0, 0, 20, 20));
    }
    EXPECT_EQ(c.count(kWhite, RECT{0, 0, 20, 20}), 400) << "every pixel as it was";
}

TEST(Palettes, EntriesReadBackFromTheirStart) {
    struct {
        WORD version, count;
        PALETTEENTRY entries[3];
    } table{0x300, 3, {{1, 2, 3, PC_NOCOLLAPSE}, {4, 5, 6, 0}, {7, 8, 9, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&table));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
    PALETTEENTRY out[3]{};
    ASSERT_EQ(GetPaletteEntries(palette, 1, 5, out), 2u);
    EXPECT_EQ(out[0].peRed, 4);
    EXPECT_EQ(out[1].peBlue, 9);
    EXPECT_EQ(GetPaletteEntries(palette, 3, 1, out), 0u);
    ASSERT_EQ(GetPaletteEntries(palette, 0, 1, out), 1u);
    EXPECT_EQ(out[0].peFlags, PC_NOCOLLAPSE);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(GetPaletteEntries(palette, 0, 1, out), 0u);
}

TEST(MemoryDcDrawing, BitBltCopiesBetweenMemoryDcsWithItsRop) {
    Canvas from(8, 8, 24), to(16, 16, 32);
    ASSERT_TRUE(from.ready() && to.ready());
    from.clear(kRed);
    to.clear(kWhite);
    ASSERT_TRUE(BitBlt(to.dc, 4, 5, 8, 8, from.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(to.count(kRed, RECT{4, 5, 12, 13}), 64);
    EXPECT_EQ(to.count(kWhite, RECT{4, 5, 12, 13}, false), 256 - 64);
    // Inverting the source onto red: red ^ red is black.
    ASSERT_TRUE(BitBlt(to.dc, 4, 5, 4, 4, from.dc, 0, 0, SRCINVERT));
    EXPECT_EQ(to.count(kBlack, RECT{4, 5, 8, 9}), 16);
    // A monochrome source takes the target's text colour for 0 and background colour for 1.
    Canvas mono(8, 8, 1);
    ASSERT_TRUE(mono.ready());
    mono.clear(kBlack);
    (void)SetTextColor(to.dc, kBlue);
    ASSERT_TRUE(BitBlt(to.dc, 0, 0, 2, 2, mono.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(to.count(kBlue, RECT{0, 0, 2, 2}), 4);
    // Stretched to twice the size: each source pixel four times.
    Canvas big(4, 4, 32);
    ASSERT_TRUE(big.ready());
    big.clear(kWhite);
    ASSERT_TRUE(StretchBlt(big.dc, 0, 0, 4, 4, from.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(big.count(kRed, RECT{0, 0, 4, 4}), 16);
}

TEST(MemoryDcDrawing, CompatibleDcsAndBitmapsFollowTheDc) {
    Canvas c(4, 4, 32);
    ASSERT_TRUE(c.ready());
    c.clear(kBlue);
    // A bitmap compatible with the DC is of its bitmap's format: a colour survives a round trip.
    HDC second = CreateCompatibleDC(c.dc);
    ASSERT_NE(second, nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(c.dc, 4, 4);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ was = SelectObject(second, bitmap);
    ASSERT_TRUE(BitBlt(second, 0, 0, 4, 4, c.dc, 0, 0, SRCCOPY));
    c.clear(kWhite);
    ASSERT_TRUE(BitBlt(c.dc, 0, 0, 4, 4, second, 0, 0, SRCCOPY));
    EXPECT_EQ(c.count(kBlue, RECT{0, 0, 4, 4}), 16);
    SelectObject(second, was);
    DeleteObject(bitmap);
    // A fresh memory DC's compatible bitmap is monochrome, as on Windows: blue comes back black.
    HBITMAP mono = CreateCompatibleBitmap(second, 4, 4);
    ASSERT_NE(mono, nullptr);
    was = SelectObject(second, mono);
    c.clear(kBlue);
    ASSERT_TRUE(BitBlt(second, 0, 0, 4, 4, c.dc, 0, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(c.dc, 0, 0, 4, 4, second, 0, 0, SRCCOPY));
    EXPECT_EQ(c.count(kBlack, RECT{0, 0, 4, 4}), 16);
    SelectObject(second, was);
    DeleteObject(mono);
    EXPECT_TRUE(DeleteDC(second));
}

TEST(MemoryDcDrawing, ClipAndOriginPlaceTheDrawing) {
    Canvas c(20, 20, 32);
    ASSERT_TRUE(c.ready());
    c.clear(kWhite);
    const int saved = SaveDC(c.dc);
    ASSERT_GT(saved, 0);
    ASSERT_TRUE(SetViewportOrgEx(c.dc, 5, 6, nullptr));
    EXPECT_EQ(IntersectClipRect(c.dc, 0, 0, 4, 4), SIMPLEREGION);  // (5, 6) to (9, 10) on the bitmap
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ was = SelectObject(c.dc, red);
    ASSERT_TRUE(PatBlt(c.dc, -5, -5, 30, 30, PATCOPY));
    EXPECT_EQ(c.count(kRed, RECT{5, 6, 9, 10}), 16);
    EXPECT_EQ(c.count(kRed, RECT{5, 6, 9, 10}, false), 0);
    // Restored: no clip, the origin back at (0, 0), the brush selected before the save.
    ASSERT_TRUE(RestoreDC(c.dc, -1));
    POINT origin{-1, -1};
    ASSERT_TRUE(GetViewportOrgEx(c.dc, &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_EQ(SelectObject(c.dc, red), was);
    ASSERT_TRUE(PatBlt(c.dc, 0, 0, 2, 2, PATCOPY));
    EXPECT_EQ(c.at(0, 0), kRed);
    EXPECT_FALSE(RestoreDC(c.dc, 1));  // nothing saved any more
    SelectObject(c.dc, was);
    DeleteObject(red);
    // A clip region of two rectangles (on the surface) leaves the pixels between them alone.
    c.clear(kWhite);
    HRGN a = CreateRectRgn(0, 0, 3, 20), b = CreateRectRgn(10, 0, 13, 20);
    ASSERT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    ASSERT_EQ(SelectClipRgn(c.dc, a), COMPLEXREGION);
    Selected s(c.dc, CreatePen(PS_SOLID, 1, kBlue), CreateSolidBrush(kBlue));
    ASSERT_TRUE(MoveToEx(c.dc, 0, 5, nullptr));
    ASSERT_TRUE(LineTo(c.dc, 20, 5));
    EXPECT_EQ(c.count(kBlue, RECT{0, 5, 20, 6}), 6);
    EXPECT_EQ(c.at(5, 5), kWhite);
    SelectClipRgn(c.dc, nullptr);
    DeleteObject(a);
    DeleteObject(b);
}

TEST(MemoryDcDrawing, RegionsAndClipsCombineAsTheModeSays) {
    // Regions: moved, bounded, hit and compared.
    HRGN r = CreateRectRgn(2, 3, 8, 9);
    EXPECT_EQ(OffsetRgn(r, 10, -3), SIMPLEREGION);
    RECT box{};
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 12);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 18);
    EXPECT_EQ(box.bottom, 6);
    EXPECT_TRUE(PtInRegion(r, 12, 0));
    EXPECT_FALSE(PtInRegion(r, 18, 0));  // the right edge is outside
    const RECT same{12, 0, 18, 6};
    HRGN twin = CreateRectRgnIndirect(&same);
    EXPECT_TRUE(EqualRgn(r, twin));
    ASSERT_TRUE(SetRectRgn(twin, 0, 0, 0, 0));
    EXPECT_EQ(GetRgnBox(twin, &box), NULLREGION);
    EXPECT_FALSE(EqualRgn(r, twin));
    DeleteObject(twin);
    DeleteObject(r);
    // The clip combined with a region (device coordinates), and its box in logical ones.
    const struct {
        int mode;
        int kind;
        RECT clipBox;
        int red;  // pixels the fill reaches
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, 25},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, 100 + 100 - 25},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, 100 - 25},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, 200 - 50},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        Canvas c(20, 20, 32);
        ASSERT_TRUE(c.ready());
        c.clear(kWhite);
        ASSERT_EQ(IntersectClipRect(c.dc, 0, 0, 10, 10), SIMPLEREGION);
        HRGN other = CreateRectRgn(5, 5, 15, 15);
        EXPECT_EQ(ExtSelectClipRgn(c.dc, other, k.mode), k.kind);
        DeleteObject(other);
        ASSERT_TRUE(SetViewportOrgEx(c.dc, 2, 1, nullptr));
        EXPECT_EQ(GetClipBox(c.dc, &box), k.kind);
        EXPECT_EQ(box.left, k.clipBox.left - 2);
        EXPECT_EQ(box.top, k.clipBox.top - 1);
        EXPECT_EQ(box.right, k.clipBox.right - 2);
        EXPECT_EQ(box.bottom, k.clipBox.bottom - 1);
        HBRUSH red = CreateSolidBrush(kRed);
        HGDIOBJ was = SelectObject(c.dc, red);
        ASSERT_TRUE(PatBlt(c.dc, -2, -1, 20, 20, PATCOPY));
        EXPECT_EQ(c.count(kRed, RECT{0, 0, 20, 20}), k.red);
        SelectObject(c.dc, was);
        DeleteObject(red);
    }
    // Without a clip, the DC's whole bitmap is the box.
    Canvas c(20, 10, 32);
    ASSERT_TRUE(c.ready());
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 10);
}

class MemoryDcText : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
        fs::create_directories(fonts);
        fs::copy_file(fs::path(M714E_FONT_DIR) / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                      fs::copy_options::overwrite_existing);
        LOGFONTW lf{};
        lf.lfHeight = -11;
        const std::u16string face = u"DejaVu Sans";
        face.copy(lf.lfFaceName, face.size());
        font = CreateFontIndirectW(&lf);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override { DeleteObject(font); }
    HFONT font = nullptr;
};

TEST_F(MemoryDcText, TextInkLiesInsideItsExtentInTheTextColour) {
    Canvas c(80, 30, 32);
    ASSERT_TRUE(c.ready());
    c.clear(kWhite);
    HGDIOBJ was = SelectObject(c.dc, font);
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, u"Hello", 5, &extent));
    EXPECT_GT(extent.cx, 20);
    EXPECT_EQ(extent.cy, 13);  // the cell: ascent plus descent of an 11-pixel em
    (void)SetTextColor(c.dc, kRed);
    (void)SetBkMode(c.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutW(c.dc, 10, 8, u"Hello", 5));
    const RECT box{10, 8, 10 + extent.cx, 8 + extent.cy};
    EXPECT_GT(c.count(kRed, box), 30);
    EXPECT_EQ(c.count(kRed, box, false), 0);
    EXPECT_EQ(c.count(kRed, box) + c.count(kWhite, box), extent.cx * extent.cy);  // no shades: a plain threshold
    // Opaque: the cell is filled with the background colour behind the ink.
    c.clear(kWhite);
    (void)SetBkMode(c.dc, OPAQUE);
    (void)SetBkColor(c.dc, kBlue);
    ASSERT_TRUE(TextOutW(c.dc, 10, 8, u"Hello", 5));
    EXPECT_EQ(c.count(kBlue, box) + c.count(kRed, box), extent.cx * extent.cy);
    // Clipped to a rectangle: the ink stops at its edge.
    c.clear(kWhite);
    (void)SetBkMode(c.dc, TRANSPARENT);
    const RECT half{10, 8, 10 + extent.cx / 2, 8 + extent.cy};
    ASSERT_TRUE(ExtTextOutW(c.dc, 10, 8, ETO_CLIPPED, &half, u"Hello", 5, nullptr));
    EXPECT_GT(c.count(kRed, half), 10);
    EXPECT_EQ(c.count(kRed, half, false), 0);
    SelectObject(c.dc, was);
}

}  // namespace

namespace {

// The engine's own entry points on a bitmap of its own, as a driver that hooks nothing would
// hand them back: a line and a painted area, each within its clip.
TEST(EngineRaster, LineAndPaintStayInsideTheirClip) {
    HBITMAP handle = EngCreateBitmap(SIZEL{16, 8}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);
    ASSERT_NE(handle, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(handle));
    ASSERT_NE(so, nullptr);
    engtest::EngineObjects objects;
    BRUSHOBJ seven{};
    seven.iSolidColor = 7;
    CLIPOBJ* left = objects.clip({RECTL{0, 0, 10, 8}});
    ASSERT_TRUE(EngLineTo(so, left, &seven, 0, 2, 16, 2, nullptr, R2_COPYPEN | R2_COPYPEN << 8));
    auto at = [&](int x, int y) { return static_cast<const BYTE*>(so->pvScan0)[y * so->lDelta + x]; };
    for (int x = 0; x < 16; ++x) EXPECT_EQ(at(x, 2), x < 10 ? 7 : 0) << x;
    // Painting with XOR over two rectangles: 7 ^ 3 where the line was, 3 elsewhere in the clip.
    BRUSHOBJ three{};
    three.iSolidColor = 3;
    CLIPOBJ* two = objects.clip({RECTL{0, 1, 4, 3}, RECTL{12, 1, 16, 3}});
    ASSERT_TRUE(EngPaint(so, two, &three, nullptr, R2_XORPEN | R2_XORPEN << 8));
    EXPECT_EQ(at(1, 2), 7 ^ 3);
    EXPECT_EQ(at(1, 1), 3);
    EXPECT_EQ(at(13, 2), 3);
    EXPECT_EQ(at(6, 2), 7);
    EXPECT_EQ(at(6, 1), 0);
    EXPECT_EQ(at(1, 3), 0);
    // A device surface is not the engine's to draw on.
    HSURF device = EngCreateDeviceSurface(nullptr, SIZEL{4, 4}, BMF_24BPP);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(EngPaint(EngLockSurface(device), nullptr, &three, nullptr, R2_COPYPEN | R2_COPYPEN << 8));
    EXPECT_TRUE(EngDeleteSurface(device));
    EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(handle)));
}

}  // namespace
