// The DC's mapping and modes on memory DCs: points mapped both ways, every kind of drawing call
// landing where the mapping puts it, the ROP2 mixes against a scalar table, DIB rows written and
// read back at each depth, stretching modes, and text alignment measured by PIL on the picture.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "test_python.h"
#include "wtext.h"

namespace fs = std::filesystem;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A 24-bit top-down DIB section selected into a fresh memory DC, white to begin with.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels_, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        if (bitmap && dc) old_ = SelectObject(dc, bitmap);
        if (pixels_) std::memset(pixels_, 0xFF, stride() * size_t(height));
    }
    ~Canvas() {
        if (old_) SelectObject(dc, old_);
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
    }
    bool ready() const { return bitmap && dc && pixels_; }
    size_t stride() const { return ((size_t(width_) * 24 + 31) / 32) * 4; }
    BYTE* row(int y) const { return static_cast<BYTE*>(pixels_) + stride() * size_t(y); }
    COLORREF at(int x, int y) const {
        const BYTE* p = row(y) + 3 * x;
        return RGB(p[2], p[1], p[0]);
    }
    void set(int x, int y, COLORREF c) {
        BYTE* p = row(y) + 3 * x;
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
    std::vector<BYTE> bytes() const {
        const BYTE* p = static_cast<const BYTE*>(pixels_);
        return std::vector<BYTE>(p, p + stride() * size_t(height_));
    }
    // The bounds of every pixel that is not white; empty when there is none.
    RECT ink() const {
        RECT r{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (at(x, y) != kWhite) r = RECT{std::min(r.left, LONG(x)), std::min(r.top, LONG(y)),
                                                 std::max(r.right, LONG(x + 1)), std::max(r.bottom, LONG(y + 1))};
        return r.left < r.right ? r : RECT{0, 0, 0, 0};
    }
    // The picture as a 24-bit BMP file (bottom-up rows, as the format keeps them).
    bool writeBmp(const fs::path& path) const {
        std::ofstream out(path, std::ios::binary);
        const DWORD image = DWORD(stride() * size_t(height_));
        BYTE file[14] = {'B', 'M'};
        const DWORD size = 14 + 40 + image, offset = 14 + 40;
        std::memcpy(file + 2, &size, 4);
        std::memcpy(file + 10, &offset, 4);
        BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), width_, height_, 1, 24, BI_RGB, image, 3780, 3780, 0, 0};
        out.write(reinterpret_cast<const char*>(file), 14);
        out.write(reinterpret_cast<const char*>(&h), sizeof(h));
        for (int y = height_ - 1; y >= 0; --y)
            out.write(reinterpret_cast<const char*>(row(y)), std::streamsize(stride()));
        return bool(out);
    }
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;

private:
    int width_, height_;
    void* pixels_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// The machine's fonts for a case that draws text: DejaVu Sans, plain and bold oblique.
void installFonts() {
    const fs::path fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
    fs::create_directories(fonts);
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-BoldOblique.ttf"})
        fs::copy_file(fs::path(M714E_FONT_DIR) / file, fonts / file, fs::copy_options::overwrite_existing);
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string show(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

// ---- Mapping ----

struct MappingCase {
    const char* name;
    int mode;
    POINT windowOrg;
    SIZE windowExt;
    POINT viewportOrg;
    SIZE viewportExt;
    SIZE viewportExtAfter;  // what the DC keeps (MM_ISOTROPIC shrinks one axis; MM_TEXT keeps 1)
    POINT logical, device;
};

constexpr MappingCase kMappings[] = {
    {"AnisotropicTenthWithYUp", MM_ANISOTROPIC, {0, 0}, {1000, 1000}, {0, 0}, {100, -100}, {100, -100}, {500, 500},
     {50, -50}},
    {"TextIgnoresExtents", MM_TEXT, {0, 0}, {1000, 1000}, {0, 0}, {100, -100}, {1, 1}, {500, 500}, {500, 500}},
    {"OriginsOnBothSides", MM_ANISOTROPIC, {10, 20}, {1, 1}, {100, 200}, {2, 3}, {2, 3}, {15, 25}, {110, 215}},
    {"IsotropicShrinksTheWiderAxis", MM_ISOTROPIC, {0, 0}, {100, 100}, {0, 0}, {400, -200}, {200, -200}, {50, 50},
     {100, -100}},
    {"TextWithOrigins", MM_TEXT, {5, 5}, {1, 1}, {20, 30}, {1, 1}, {1, 1}, {0, 0}, {15, 25}},
};

class Mapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(Mapping, PointsGoToTheDeviceAndBack) {
    const MappingCase& m = GetParam();
    Canvas canvas(4, 4);
    ASSERT_TRUE(canvas.ready());
    EXPECT_EQ(SetMapMode(canvas.dc, m.mode), MM_TEXT);
    EXPECT_EQ(GetMapMode(canvas.dc), m.mode);
    // The window extent first, as MM_ISOTROPIC needs it.
    ASSERT_TRUE(SetWindowExtEx(canvas.dc, m.windowExt.cx, m.windowExt.cy, nullptr));
    ASSERT_TRUE(SetViewportExtEx(canvas.dc, m.viewportExt.cx, m.viewportExt.cy, nullptr));
    POINT was{-1, -1};
    ASSERT_TRUE(SetWindowOrgEx(canvas.dc, m.windowOrg.x, m.windowOrg.y, &was));
    EXPECT_EQ(was.x, 0);
    ASSERT_TRUE(SetViewportOrgEx(canvas.dc, m.viewportOrg.x, m.viewportOrg.y, nullptr));
    SIZE kept{};
    ASSERT_TRUE(GetViewportExtEx(canvas.dc, &kept));
    EXPECT_EQ(kept.cx, m.viewportExtAfter.cx);
    EXPECT_EQ(kept.cy, m.viewportExtAfter.cy);
    POINT p = m.logical;
    ASSERT_TRUE(LPtoDP(canvas.dc, &p, 1));
    EXPECT_EQ(p.x, m.device.x);
    EXPECT_EQ(p.y, m.device.y);
    ASSERT_TRUE(DPtoLP(canvas.dc, &p, 1));
    EXPECT_EQ(p.x, m.logical.x);
    EXPECT_EQ(p.y, m.logical.y);
    // Back to MM_TEXT: extents of 1, the origins kept.
    EXPECT_EQ(SetMapMode(canvas.dc, MM_TEXT), m.mode);
    p = POINT{m.windowOrg.x + 3, m.windowOrg.y + 4};
    ASSERT_TRUE(LPtoDP(canvas.dc, &p, 1));
    EXPECT_EQ(p.x, m.viewportOrg.x + 3);
    EXPECT_EQ(p.y, m.viewportOrg.y + 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, Mapping, ::testing::ValuesIn(kMappings),
                         [](const ::testing::TestParamInfo<MappingCase>& i) { return std::string(i.param.name); });

TEST(MappingCalls, RefuseWhatWindowsRefuses) {
    Canvas canvas(4, 4);
    ASSERT_TRUE(canvas.ready());
    EXPECT_EQ(SetMapMode(canvas.dc, 0), 0);
    EXPECT_EQ(SetMapMode(canvas.dc, 9), 0);
    ASSERT_EQ(SetMapMode(canvas.dc, MM_ANISOTROPIC), MM_TEXT);
    EXPECT_FALSE(SetWindowExtEx(canvas.dc, 0, 10, nullptr));
    EXPECT_FALSE(SetViewportExtEx(canvas.dc, 10, 0, nullptr));
    EXPECT_EQ(SetROP2(canvas.dc, 0), 0);
    EXPECT_EQ(SetROP2(canvas.dc, 17), 0);
    EXPECT_EQ(SetStretchBltMode(canvas.dc, 5), 0);
    EXPECT_EQ(SetMapMode(nullptr, MM_TEXT), 0);
    POINT p{1, 1};
    EXPECT_FALSE(LPtoDP(nullptr, &p, 1));
}

// Where each drawing call lands under a mapping of two pixels a unit with y up from the
// bottom edge: logical (0, 0) is device (0, 40).
struct Drawn {
    const char* name;
    void (*draw)(HDC dc, HDC source);
    RECT ink;
};

const Drawn kDrawn[] = {
    {"PatBlt", [](HDC dc, HDC) { EXPECT_TRUE(PatBlt(dc, 1, 1, 5, 5, BLACKNESS)); }, {2, 28, 12, 38}},
    {"RectangleWithoutPen",
     [](HDC dc, HDC) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         HBRUSH black = CreateSolidBrush(kBlack);
         HGDIOBJ was = SelectObject(dc, black);
         EXPECT_TRUE(Rectangle(dc, 1, 1, 6, 6));
         SelectObject(dc, was);
         DeleteObject(black);
     },
     {2, 28, 11, 37}},
    {"LineTo",
     [](HDC dc, HDC) {
         MoveToEx(dc, 1, 1, nullptr);
         EXPECT_TRUE(LineTo(dc, 6, 1));
     },
     {2, 38, 12, 39}},
    {"Polyline",
     [](HDC dc, HDC) {
         const POINT pts[] = {{1, 2}, {1, 7}};
         EXPECT_TRUE(Polyline(dc, pts, 2));
     },
     {2, 27, 3, 37}},
    {"ClipRectangle",
     [](HDC dc, HDC) {
         EXPECT_NE(IntersectClipRect(dc, 0, 0, 3, 3), ERROR);
         RECT box{};
         EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
         EXPECT_TRUE(sameRect(box, RECT{0, 0, 3, 3})) << show(box);
         EXPECT_TRUE(PatBlt(dc, 0, 0, 20, 20, BLACKNESS));
     },
     {0, 34, 6, 40}},
    // A 2 x 2 copy of a black bitmap at one pixel a unit becomes a 4 x 4 stretch.
    {"BitBltOfAnotherScale", [](HDC dc, HDC source) { EXPECT_TRUE(BitBlt(dc, 1, 1, 2, 2, source, 0, 0, SRCCOPY)); },
     {2, 34, 6, 38}},
    {"StretchDIBits",
     [](HDC dc, HDC) {
         BITMAPINFO info{};
         info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
         const BYTE black[4] = {0, 0, 0, 0};
         EXPECT_EQ(StretchDIBits(dc, 2, 2, 3, 1, 0, 0, 1, 1, black, &info, DIB_RGB_COLORS, SRCCOPY), 1);
     },
     {4, 34, 10, 36}},
    {"OpaqueTextRectangle",
     [](HDC dc, HDC) {
         SetBkColor(dc, kBlack);
         const RECT r{3, 3, 5, 4};
         EXPECT_TRUE(ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, WTEXT(""), 0, nullptr));
     },
     {6, 32, 10, 34}},
};

class MappedDrawing : public ::testing::TestWithParam<Drawn> {};

TEST_P(MappedDrawing, LandsWhereTheMappingPutsIt) {
    installFonts();
    Canvas canvas(40, 40), source(4, 4);
    ASSERT_TRUE(canvas.ready() && source.ready());
    ASSERT_TRUE(PatBlt(source.dc, 0, 0, 4, 4, BLACKNESS));
    ASSERT_EQ(SetMapMode(canvas.dc, MM_ANISOTROPIC), MM_TEXT);
    ASSERT_TRUE(SetWindowExtEx(canvas.dc, 10, 10, nullptr));
    ASSERT_TRUE(SetViewportExtEx(canvas.dc, 20, -20, nullptr));
    ASSERT_TRUE(SetViewportOrgEx(canvas.dc, 0, 40, nullptr));
    GetParam().draw(canvas.dc, source.dc);
    const RECT ink = canvas.ink();
    EXPECT_TRUE(sameRect(ink, GetParam().ink)) << show(ink);
}

INSTANTIATE_TEST_SUITE_P(Calls, MappedDrawing, ::testing::ValuesIn(kDrawn),
                         [](const ::testing::TestParamInfo<Drawn>& i) { return std::string(i.param.name); });

TEST(MappedText, FontsAndExtentsAreInLogicalUnits) {
    installFonts();
    Canvas plain(200, 80), doubled(200, 80);
    ASSERT_TRUE(plain.ready() && doubled.ready());
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, 0, WTEXT("DejaVu Sans"));
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(SetMapMode(doubled.dc, MM_ISOTROPIC), MM_TEXT);
    ASSERT_TRUE(SetWindowExtEx(doubled.dc, 1, 1, nullptr));
    ASSERT_TRUE(SetViewportExtEx(doubled.dc, 2, 2, nullptr));
    SIZE a{}, b{};
    for (Canvas* c : {&plain, &doubled}) {
        HGDIOBJ was = SelectObject(c->dc, font);
        SetBkMode(c->dc, TRANSPARENT);
        EXPECT_TRUE(TextOutW(c->dc, 5, 5, WTEXT("H"), 1));
        EXPECT_TRUE(GetTextExtentPoint32W(c->dc, WTEXT("HHHH"), 4, c == &plain ? &a : &b));
        SelectObject(c->dc, was);
    }
    // Hinting at twice the size moves a measure by a pixel at most, half a unit here.
    EXPECT_NEAR(b.cy, a.cy, 1);
    EXPECT_NEAR(b.cx, a.cx, 2);
    const RECT small = plain.ink(), big = doubled.ink();
    EXPECT_NEAR(big.bottom - big.top, 2 * (small.bottom - small.top), 2) << show(small) << show(big);
    EXPECT_NEAR(big.left, 2 * small.left, 2);
    DeleteObject(font);
}

TEST(MappingCalls, SaveDcKeepsTheMappingAndTheModes) {
    Canvas canvas(4, 4);
    ASSERT_TRUE(canvas.ready());
    const int saved = SaveDC(canvas.dc);
    ASSERT_GT(saved, 0);
    SetMapMode(canvas.dc, MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc, 3, 3, nullptr);
    SetWindowOrgEx(canvas.dc, 7, 7, nullptr);
    SetROP2(canvas.dc, R2_XORPEN);
    SetTextAlign(canvas.dc, TA_CENTER | TA_BASELINE);
    SetStretchBltMode(canvas.dc, HALFTONE);
    ASSERT_TRUE(RestoreDC(canvas.dc, saved));
    EXPECT_EQ(GetMapMode(canvas.dc), MM_TEXT);
    POINT p{2, 3};
    ASSERT_TRUE(LPtoDP(canvas.dc, &p, 1));
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 3);
    EXPECT_EQ(SetROP2(canvas.dc, R2_COPYPEN), R2_COPYPEN);
    EXPECT_EQ(SetTextAlign(canvas.dc, TA_LEFT), UINT(TA_LEFT | TA_TOP));
    EXPECT_EQ(SetStretchBltMode(canvas.dc, BLACKONWHITE), BLACKONWHITE);
}

// ---- ROP2 ----

// The scalar reference: bit (pen << 1 | destination) of code - 1 is the result's bit.
COLORREF mixed(int code, COLORREF pen, COLORREF dst) {
    COLORREF out = 0;
    for (int bit = 0; bit < 24; ++bit) {
        const int p = (pen >> bit) & 1, d = (dst >> bit) & 1;
        out |= COLORREF(((code - 1) >> (p << 1 | d)) & 1) << bit;
    }
    return out;
}

TEST(Rop2, EachMixOfPenAndBrushWithWhatIsThere) {
    constexpr COLORREF kThere = RGB(0x0F, 0x33, 0x55), kPen = RGB(0x35, 0x5A, 0xC3), kBrush = RGB(0xA0, 0x0C, 0x69);
    Canvas canvas(20, 16 * 4);
    ASSERT_TRUE(canvas.ready());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 20; ++x) canvas.set(x, y, kThere);
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    HBRUSH brush = CreateSolidBrush(kBrush);
    for (int code = R2_BLACK; code <= R2_WHITE; ++code) {
        const int y = (code - 1) * 4;
        EXPECT_GT(SetROP2(canvas.dc, code), 0);
        HGDIOBJ was = SelectObject(canvas.dc, pen);
        MoveToEx(canvas.dc, 0, y, nullptr);
        EXPECT_TRUE(LineTo(canvas.dc, 10, y));
        SelectObject(canvas.dc, GetStockObject(NULL_PEN));
        HGDIOBJ wasBrush = SelectObject(canvas.dc, brush);
        EXPECT_TRUE(Rectangle(canvas.dc, 0, y + 1, 11, y + 4));  // fills rows y + 1 and y + 2
        SelectObject(canvas.dc, wasBrush);
        SelectObject(canvas.dc, was);
        EXPECT_EQ(canvas.at(3, y), mixed(code, kPen, kThere)) << "code " << code;
        EXPECT_EQ(canvas.at(3, y + 1), mixed(code, kBrush, kThere)) << "code " << code;
        EXPECT_EQ(canvas.at(15, y), kThere) << "code " << code;
        EXPECT_EQ(canvas.at(3, y + 3), kThere) << "code " << code;
    }
    // Text and blits keep their own mixes.
    EXPECT_EQ(SetROP2(canvas.dc, R2_XORPEN), R2_WHITE);
    EXPECT_TRUE(PatBlt(canvas.dc, 12, 0, 2, 2, BLACKNESS));
    EXPECT_EQ(canvas.at(12, 0), kBlack);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(Rop2, XorAndNotTwiceRestoreThePixels) {
    Canvas canvas(48, 48);
    ASSERT_TRUE(canvas.ready());
    std::mt19937 random(63);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) canvas.set(x, y, COLORREF(random() & 0xFFFFFF));
    const std::vector<BYTE> before = canvas.bytes();
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(75, 255, 255));
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    SelectObject(canvas.dc, wide);
    SelectObject(canvas.dc, brush);
    for (int code : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
        SetROP2(canvas.dc, code);
        auto draw = [&] {
            EXPECT_TRUE(Rectangle(canvas.dc, 4, 4, 30, 20));
            EXPECT_TRUE(Ellipse(canvas.dc, 10, 10, 44, 40));
            MoveToEx(canvas.dc, 0, 47, nullptr);
            EXPECT_TRUE(LineTo(canvas.dc, 47, 0));
        };
        draw();
        EXPECT_NE(canvas.bytes(), before) << "code " << code;
        draw();
        EXPECT_EQ(canvas.bytes(), before) << "code " << code;
    }
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(wide);
    DeleteObject(brush);
}

// ---- DIB rows ----

struct DibInfo {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
};

size_t strideOf(int width, int bits) { return ((size_t(width) * bits + 31) / 32) * 4; }

COLORREF pixelOf(const std::vector<BYTE>& bits, const DibInfo& info, int x, int y) {
    const int bpp = info.h.biBitCount;
    const BYTE* row = bits.data() + strideOf(info.h.biWidth, bpp) * size_t(y);
    if (bpp == 24) return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    const int perByte = 8 / bpp;
    const int index = (row[x / perByte] >> ((perByte - 1 - x % perByte) * bpp)) & ((1 << bpp) - 1);
    const RGBQUAD& q = info.colors[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

class DibRows : public ::testing::TestWithParam<int> {
protected:
    static constexpr int kWidth = 13, kHeight = 7;
    DibInfo header(bool bottomUp) const {
        DibInfo info{};
        info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, bottomUp ? kHeight : -kHeight, 1,
                                  WORD(GetParam()), BI_RGB, 0, 0, 0, 0, 0};
        return info;
    }
    // Random pixels (the row padding zero, as GetDIBits leaves it).
    std::vector<BYTE> randomRows(unsigned seed) const {
        const int bits = GetParam();
        std::vector<BYTE> rows(strideOf(kWidth, bits) * kHeight, 0);
        std::mt19937 random(seed);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth * bits; ++x)
                if (random() & 1) rows[strideOf(kWidth, bits) * size_t(y) + size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
        return rows;
    }
};

TEST_P(DibRows, ThroughAScreenBitmapTheColoursComeBack) {
    HDC screen = CreateDCW(WTEXT("DISPLAY"), nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ASSERT_NE(bitmap, nullptr);
    DibInfo info = header(true);
    // The depth's standard table, as GetDIBits gives it.
    ASSERT_EQ(GetDIBits(screen, bitmap, 0, kHeight, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 1);
    const std::vector<BYTE> rows = randomRows(GetParam());
    EXPECT_EQ(SetDIBits(screen, bitmap, 0, kHeight, rows.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
              kHeight);
    DibInfo back = header(true);
    std::vector<BYTE> read(rows.size(), 0xCD);
    ASSERT_EQ(GetDIBits(screen, bitmap, 0, kHeight, read.data(), reinterpret_cast<BITMAPINFO*>(&back), DIB_RGB_COLORS),
              kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(pixelOf(read, back, x, y), pixelOf(rows, info, x, y)) << x << ", " << y;
    DeleteObject(bitmap);
    DeleteDC(screen);
}

TEST_P(DibRows, IntoABitmapOfItsOwnTableTheBitsComeBack) {
    HDC screen = CreateDCW(WTEXT("DISPLAY"), nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    DibInfo info = header(false);
    std::mt19937 random(7);
    if (GetParam() <= 8)
        for (int i = 0; i < (1 << GetParam()); ++i)
            info.colors[i] = RGBQUAD{BYTE(random()), BYTE(random()), BYTE(random()), 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    const std::vector<BYTE> rows = randomRows(GetParam() + 100);
    EXPECT_EQ(SetDIBits(screen, section, 0, kHeight, rows.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
              kHeight);
    EXPECT_EQ(std::memcmp(bits, rows.data(), rows.size()), 0);
    DibInfo back = header(false);
    std::vector<BYTE> read(rows.size(), 0xCD);
    ASSERT_EQ(GetDIBits(screen, section, 0, kHeight, read.data(), reinterpret_cast<BITMAPINFO*>(&back),
                        DIB_RGB_COLORS),
              kHeight);
    EXPECT_EQ(read, rows);
    if (GetParam() <= 8) {
        EXPECT_EQ(std::memcmp(back.colors, info.colors, sizeof(RGBQUAD) << GetParam()), 0);
    }
    DeleteObject(section);
    DeleteDC(screen);
}

TEST_P(DibRows, SomeRowsFromAStartLine) {
    HDC screen = CreateDCW(WTEXT("DISPLAY"), nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ASSERT_NE(bitmap, nullptr);
    DibInfo info = header(true);
    ASSERT_EQ(GetDIBits(screen, bitmap, 0, kHeight, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 1);
    std::vector<BYTE> all = randomRows(GetParam() + 200);
    // Bottom-up: the rows given are lines 2, 3 and 4 counted from the bottom; the rest stays black.
    const size_t stride = strideOf(kWidth, GetParam());
    EXPECT_EQ(SetDIBits(screen, bitmap, 2, 3, all.data() + 2 * stride, reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS),
              3);
    DibInfo back = header(true);
    std::vector<BYTE> read(all.size());
    ASSERT_EQ(GetDIBits(screen, bitmap, 0, kHeight, read.data(), reinterpret_cast<BITMAPINFO*>(&back), DIB_RGB_COLORS),
              kHeight);
    for (int y = 0; y < kHeight; ++y)  // stored rows: y 0 is the bottom line
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(pixelOf(read, back, x, y), y >= 2 && y < 5 ? pixelOf(all, info, x, y) : kBlack) << x << ", " << y;
    // A start past the bitmap writes nothing.
    EXPECT_EQ(SetDIBits(screen, bitmap, kHeight, 1, all.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
              0);
    DeleteObject(bitmap);
    DeleteDC(screen);
}

INSTANTIATE_TEST_SUITE_P(Depths, DibRows, ::testing::Values(1, 4, 8, 24),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "Bits"; });

// ---- Brush origin ----

// A 2 x 2 checkerboard pattern filled over the canvas with the origin at each place: the tile
// starts there, and SaveDC keeps the origin.
TEST(BrushOrigin, PatternTilesStartAtTheOrigin) {
    const WORD rows[8] = {0x40, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80};  // 1-bit, WORD rows: 0 1 / 1 0
    HBITMAP tile = CreateBitmap(2, 2, 1, 1, rows);
    ASSERT_NE(tile, nullptr);
    HBRUSH brush = CreatePatternBrush(tile);
    ASSERT_NE(brush, nullptr);
    const struct {
        POINT origin;
    } cases[] = {{{0, 0}}, {{1, 0}}, {{0, 1}}, {{3, 5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.origin.x) + ", " + std::to_string(c.origin.y));
        Canvas canvas(6, 6);
        ASSERT_TRUE(canvas.ready());
        SetTextColor(canvas.dc, kBlack);
        SetBkColor(canvas.dc, kWhite);
        POINT before{-1, -1};
        ASSERT_TRUE(SetBrushOrgEx(canvas.dc, c.origin.x, c.origin.y, &before));
        EXPECT_EQ(before.x, 0);
        EXPECT_EQ(before.y, 0);
        HGDIOBJ old = SelectObject(canvas.dc, brush);
        ASSERT_TRUE(PatBlt(canvas.dc, 0, 0, 6, 6, PATCOPY));
        SelectObject(canvas.dc, old);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool set = ((x - c.origin.x) + (y - c.origin.y)) % 2 != 0;  // bit 1 is the background
                ASSERT_EQ(canvas.at(x, y), set ? kWhite : kBlack) << x << ", " << y;
            }
        const int saved = SaveDC(canvas.dc);
        ASSERT_TRUE(SetBrushOrgEx(canvas.dc, 7, 9, nullptr));
        ASSERT_TRUE(RestoreDC(canvas.dc, saved));
        POINT now{};
        ASSERT_TRUE(GetBrushOrgEx(canvas.dc, &now));
        EXPECT_EQ(now.x, c.origin.x);
        EXPECT_EQ(now.y, c.origin.y);
    }
    DeleteObject(brush);
    DeleteObject(tile);
}

// ---- Stretching ----

TEST(StretchMode, HalftoneTurnsAHalvedCheckerboardGrey) {
    Canvas board(16, 16), halved(8, 8);
    ASSERT_TRUE(board.ready() && halved.ready());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) board.set(x, y, (x + y) % 2 ? kWhite : kBlack);
    EXPECT_EQ(SetStretchBltMode(halved.dc, HALFTONE), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(halved.dc, 0, 0, 8, 8, board.dc, 0, 0, 16, 16, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(halved.at(x, y), RGB(128, 128, 128)) << x << ", " << y;
    // Each target pixel takes one source pixel: black or white, never grey.
    EXPECT_EQ(SetStretchBltMode(halved.dc, COLORONCOLOR), HALFTONE);
    ASSERT_TRUE(StretchBlt(halved.dc, 0, 0, 8, 8, board.dc, 0, 0, 16, 16, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const COLORREF c = halved.at(x, y);
            ASSERT_TRUE(c == kBlack || c == kWhite) << x << ", " << y;
        }
}

TEST(StretchMode, HalftoneOfADibAndOfAMonochromeBitmap) {
    Canvas halved(4, 4);
    ASSERT_TRUE(halved.ready());
    SetStretchBltMode(halved.dc, HALFTONE);
    // A 1-bit DIB checkerboard: rows of 0x55 and 0xAA.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } info{{sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    DWORD rows[8];
    for (int y = 0; y < 8; ++y) rows[y] = y % 2 ? 0xAA : 0x55;
    EXPECT_EQ(StretchDIBits(halved.dc, 0, 0, 4, 4, 0, 0, 8, 8, rows, reinterpret_cast<BITMAPINFO*>(&info),
                            DIB_RGB_COLORS, SRCCOPY),
              8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(halved.at(x, y), RGB(128, 128, 128)) << x << ", " << y;
    // A monochrome bitmap takes the DC's text and background colours: red on blue gives purple.
    WORD mono[8];
    for (int y = 0; y < 8; ++y) mono[y] = y % 2 ? 0xAA : 0x55;
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, mono);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ was = SelectObject(source, bitmap);
    SetTextColor(halved.dc, RGB(255, 0, 0));
    SetBkColor(halved.dc, RGB(0, 0, 255));
    ASSERT_TRUE(StretchBlt(halved.dc, 0, 0, 4, 4, source, 0, 0, 8, 8, SRCCOPY));
    EXPECT_EQ(halved.at(2, 2), RGB(128, 0, 128));
    SelectObject(source, was);
    DeleteDC(source);
    DeleteObject(bitmap);
}

TEST(StretchMode, OppositeExtentsMirror) {
    Canvas source(4, 2), target(8, 2);
    ASSERT_TRUE(source.ready() && target.ready());
    source.set(0, 0, kBlack);
    source.set(0, 1, kBlack);
    for (int mode : {COLORONCOLOR, HALFTONE}) {
        SetStretchBltMode(target.dc, mode);
        ASSERT_TRUE(PatBlt(target.dc, 0, 0, 8, 2, WHITENESS));
        // Drawn right to left over [0, 8): the source's left column ends at the right.
        ASSERT_TRUE(StretchBlt(target.dc, 8, 0, -8, 2, source.dc, 0, 0, 4, 2, SRCCOPY));
        const RECT ink = target.ink();
        EXPECT_TRUE(sameRect(ink, RECT{6, 0, 8, 2})) << "mode " << mode << " " << show(ink);
    }
}

// ---- Palettes, fonts ----

TEST(Palettes, NearestIndexAndPaletteColours) {
    struct {
        WORD version, count;
        PALETTEENTRY entries[4];
    } log{0x300, 4,
          {{0, 0, 0, PC_NOCOLLAPSE}, {255, 0, 0, PC_NOCOLLAPSE}, {128, 128, 0, PC_NOCOLLAPSE}, {0, 0, 255, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(250, 10, 10)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, PALETTERGB(120, 140, 0)), 2u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0, 0, 200)), 3u);
    EXPECT_EQ(GetNearestPaletteIndex(nullptr, RGB(0, 0, 0)), CLR_INVALID);
    // On a bitmap with colours of its own, a palette-relative colour is that colour.
    Canvas canvas(4, 4);
    ASSERT_TRUE(canvas.ready());
    HPALETTE was = SelectPalette(canvas.dc, palette, FALSE);
    EXPECT_EQ(RealizePalette(canvas.dc), 4u);
    HBRUSH brush = CreateSolidBrush(PALETTERGB(128, 128, 0));
    HGDIOBJ wasBrush = SelectObject(canvas.dc, brush);
    EXPECT_TRUE(PatBlt(canvas.dc, 0, 0, 4, 4, PATCOPY));
    EXPECT_EQ(canvas.at(1, 1), RGB(128, 128, 0));
    SelectObject(canvas.dc, wasBrush);
    SelectPalette(canvas.dc, was, FALSE);
    DeleteObject(brush);
    DeleteObject(palette);
}

TEST(Fonts, CreateFontWIsTheLogicalFontOfItsFields) {
    installFonts();
    Canvas canvas(4, 4);
    ASSERT_TRUE(canvas.ready());
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    const WCHAR face[] = WTEXT("DejaVu Sans");
    std::memcpy(lf.lfFaceName, face, sizeof(face));
    HFONT indirect = CreateFontIndirectW(&lf);
    HFONT direct = CreateFontW(-20, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, 0, face);
    HFONT plain = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, 0, face);
    ASSERT_TRUE(indirect && direct && plain);
    auto extent = [&](HFONT f) {
        HGDIOBJ was = SelectObject(canvas.dc, f);
        SIZE s{};
        EXPECT_TRUE(GetTextExtentPoint32W(canvas.dc, WTEXT("Bold words"), 10, &s));
        SelectObject(canvas.dc, was);
        return s;
    };
    const SIZE a = extent(indirect), b = extent(direct), c = extent(plain);
    EXPECT_EQ(a.cx, b.cx);
    EXPECT_EQ(a.cy, b.cy);
    EXPECT_NE(a.cx, c.cx);  // the weight and slant were taken
    // A face longer than the record holds is cut short, not overrun.
    const WCHAR longFace[] = WTEXT("A face name of more than thirty-one characters");
    HFONT cut = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, longFace);
    EXPECT_NE(cut, nullptr);
    DeleteObject(cut);
    DeleteObject(indirect);
    DeleteObject(direct);
    DeleteObject(plain);
}

// ---- Text alignment, measured by PIL ----

struct Alignment {
    const char* name;
    UINT align;
};

constexpr Alignment kAlignments[] = {
    {"CentreBaseline", TA_CENTER | TA_BASELINE}, {"LeftBaseline", TA_LEFT | TA_BASELINE},
    {"RightBaseline", TA_RIGHT | TA_BASELINE},   {"CentreTop", TA_CENTER | TA_TOP},
    {"CentreBottom", TA_CENTER | TA_BOTTOM},
};

class TextAlign : public ::testing::Test {
protected:
    void SetUp() override { installFonts(); }
    static constexpr int kX = 100, kY = 60;
    // The ink of "HHH" drawn at (kX, kY) with the alignment, as PIL finds it in the picture:
    // {left, top, right, bottom}, right and bottom outside.
    RECT inkOf(const Alignment& a, SIZE* extent) {
        Canvas canvas(200, 120);
        EXPECT_TRUE(canvas.ready());
        HFONT font = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, WTEXT("DejaVu Sans"));
        HGDIOBJ was = SelectObject(canvas.dc, font);
        SetBkMode(canvas.dc, TRANSPARENT);
        EXPECT_EQ(SetTextAlign(canvas.dc, a.align), UINT(TA_LEFT | TA_TOP));
        EXPECT_TRUE(TextOutW(canvas.dc, kX, kY, WTEXT("HHH"), 3));
        if (extent) {
            EXPECT_TRUE(GetTextExtentPoint32W(canvas.dc, WTEXT("HHH"), 3, extent));
        }
        SelectObject(canvas.dc, was);
        DeleteObject(font);
        const char* root = std::getenv("M714E_HOST_ROOT");
        const fs::path folder = fs::path(root ? root : fs::temp_directory_path().string()) / "pictures";
        fs::create_directories(folder);
        const fs::path picture = folder / (std::string("align-") + a.name + ".bmp");
        EXPECT_TRUE(canvas.writeBmp(picture));
        const auto said = m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_INK_BOX + " " +
                                               picture.string() + " 2>&1");
        fs::remove(picture);
        RECT r{};
        std::istringstream in(said.out);
        if (!(in >> r.left >> r.top >> r.right >> r.bottom)) ADD_FAILURE() << "PIL said: " << said.out;
        return r;
    }
};

TEST_F(TextAlign, CentreBaselineCentresTheTextOnItsPoint) {
    const RECT ink = inkOf(kAlignments[0], nullptr);
    // H's side bearings are alike: its ink centre is its cell's, to the rounding of a pixel.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, kX, 1.0) << show(ink);
    // H stands on the baseline: its last row of ink is the one above it.
    EXPECT_EQ(ink.bottom, kY) << show(ink);
}

TEST_F(TextAlign, EachAlignmentAgainstThePoint) {
    SIZE extent{};
    const RECT centre = inkOf(kAlignments[0], &extent), left = inkOf(kAlignments[1], nullptr),
               right = inkOf(kAlignments[2], nullptr), top = inkOf(kAlignments[3], nullptr),
               bottom = inkOf(kAlignments[4], nullptr);
    // Left begins at the point and right ends there, each but for the side bearing.
    EXPECT_GE(left.left, kX);
    EXPECT_LE(left.left, kX + 4) << show(left);
    EXPECT_LE(right.right, kX);
    EXPECT_GE(right.right, kX - 4) << show(right);
    EXPECT_EQ(left.bottom, kY);
    EXPECT_EQ(right.bottom, kY);
    // The same text, moved along: the baseline's rows at each place.
    EXPECT_EQ(right.right - right.left, left.right - left.left);
    EXPECT_EQ(centre.top, left.top);
    // From the top of the cell to its bottom is the cell's height.
    EXPECT_EQ(top.top - bottom.top, extent.cy) << show(top) << show(bottom);
    EXPECT_GT(top.top, kY);
    EXPECT_LT(bottom.bottom, kY);
}

TEST_F(TextAlign, UpdateCpDrawsAtTheCurrentPositionAndMovesIt) {
    Canvas canvas(200, 60);
    ASSERT_TRUE(canvas.ready());
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, 0, WTEXT("DejaVu Sans"));
    HGDIOBJ was = SelectObject(canvas.dc, font);
    SIZE one{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, WTEXT("HH"), 2, &one));
    SetTextAlign(canvas.dc, TA_UPDATECP);
    MoveToEx(canvas.dc, 10, 5, nullptr);
    EXPECT_TRUE(TextOutW(canvas.dc, 150, 40, WTEXT("HH"), 2));  // the point given is not used
    POINT now{};
    MoveToEx(canvas.dc, 0, 0, &now);
    EXPECT_EQ(now.x, 10 + one.cx);
    EXPECT_EQ(now.y, 5);
    EXPECT_LT(canvas.ink().right, 10 + one.cx + 1);
    EXPECT_LT(canvas.ink().bottom, 5 + one.cy + 1);
    SelectObject(canvas.dc, was);
    DeleteObject(font);
}

}  // namespace
