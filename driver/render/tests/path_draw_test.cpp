// Drawing through the engine: a page of rules and shapes drawn by an application on the
// printer's DC reaches the spooled job as PCL XL shapes and paths, read back whole by the
// independent reader.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddi.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "brush.h"
#include "module_fixture.h"
#include "rd_settings.h"
#include "render_fixture.h"

namespace {

using rendertest::Decoded;

class Drawing : public rendertest::Module {
protected:
    void SetUp() override {
        Module::SetUp();
        dc = CreateDCW(nullptr, m714e::hosts::kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(&spooled));
        ASSERT_NE(dc, nullptr) << GetLastError();
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = u"shapes";
        job = StartDocW(dc, &doc);
        ASSERT_GT(job, 0);
        ASSERT_GT(StartPage(dc), 0);
    }
    void TearDown() override {
        if (dc) DeleteDC(dc);
        Module::TearDown();
    }
    // Ends the page and the document and reads the spooled job back.
    Decoded finish() {
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        char name[64];
        std::snprintf(name, sizeof(name), "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
        std::ifstream in(plat::hostPath(plat::fromUtf8(name)), std::ios::binary);
        return rendertest::decodeStream(std::vector<BYTE>(std::istreambuf_iterator<char>(in), {}));
    }
    static std::vector<std::string> operators(const Decoded& d) {
        std::vector<std::string> out;
        bool inPage = false;
        for (const auto& l : d.lines) {
            const std::string op = l.substr(0, l.find(' '));
            if (op == "BeginPage") inPage = true;
            if (op == "EndPage") inPage = false;
            if (inPage && op != "BeginPage") out.push_back(op);
        }
        return out;
    }
    static size_t count(const std::vector<std::string>& ops, const std::string& op) {
        return size_t(std::count(ops.begin(), ops.end(), op));
    }
    HDC dc = nullptr;
    int job = 0;
};

TEST_F(Drawing, ATestPageOfRulesAndShapes) {
    const POINT thin[2] = {{100, 100}, {1000, 100}};
    EXPECT_TRUE(Polyline(dc, thin, 2));
    HPEN thick = CreatePen(PS_SOLID, 12, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, thick);
    const POINT rule[2] = {{100, 200}, {1000, 200}};
    EXPECT_TRUE(Polyline(dc, rule, 2));
    HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
    SelectObject(dc, dashed);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(Rectangle(dc, 50, 50, 2000, 2000));  // a dashed frame
    EXPECT_TRUE(Ellipse(dc, 300, 300, 600, 500));     // a dashed ellipse is a path
    SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, red);
    EXPECT_TRUE(Rectangle(dc, 100, 600, 400, 800));
    EXPECT_TRUE(Ellipse(dc, 500, 600, 800, 800));
    SelectObject(dc, thick);
    const POINT curve[4] = {{100, 900}, {300, 1100}, {500, 700}, {700, 900}};
    EXPECT_TRUE(PolyBezier(dc, curve, 4));
    SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
    SelectObject(dc, hatch);
    EXPECT_TRUE(Rectangle(dc, 100, 1200, 400, 1400));
    const BYTE checker[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, checker);
    HBRUSH pattern = CreatePatternBrush(bits);
    SelectObject(dc, pattern);
    EXPECT_TRUE(Rectangle(dc, 500, 1200, 800, 1400));
    // Two drawings under one complex clip: the clip path goes out once.
    HRGN a = CreateRectRgn(1000, 1000, 1200, 1200), b = CreateRectRgn(1300, 1300, 1500, 1500);
    CombineRgn(a, a, b, RGN_OR);
    SelectClipRgn(dc, a);
    SelectObject(dc, red);
    EXPECT_TRUE(Ellipse(dc, 900, 900, 1600, 1600));
    EXPECT_TRUE(Ellipse(dc, 950, 950, 1550, 1550));
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, oldPen);

    const Decoded d = finish();
    ASSERT_EQ(d.status, 0) << d.error;
    const auto ops = operators(d);
    EXPECT_EQ(count(ops, "Ellipse"), 3u) << ::testing::PrintToString(ops);
    EXPECT_GE(count(ops, "Rectangle"), 3u);
    EXPECT_EQ(count(ops, "BezierPath") + count(ops, "BezierRelPath"), 2u) << ::testing::PrintToString(ops);  // the curve and the dashed ellipse
    EXPECT_GE(count(ops, "PaintPath"), 5u);
    EXPECT_GE(count(ops, "SetLineDash"), 1u);
    EXPECT_EQ(count(ops, "BeginRastPattern"), 2u);
    EXPECT_EQ(count(ops, "SetClipReplace"), 1u);
    EXPECT_EQ(count(ops, "SetClipMode"), 1u);
    // The pattern brush reaches the device top row first, one 4-byte row a bitmap row.
    EXPECT_TRUE(std::any_of(d.lines.begin(), d.lines.end(), [](const std::string& l) {
        return l.find("data=32:aa00000055000000aa000000") != std::string::npos;
    })) << ::testing::PrintToString(d.lines);

    DeleteObject(a), DeleteObject(b), DeleteObject(pattern), DeleteObject(bits), DeleteObject(hatch);
    DeleteObject(red), DeleteObject(dashed), DeleteObject(thick);
}

// Dots per pattern pixel: the resolution's when patterns follow it, else the pattern
// resolution's (hatches at half of it); kind 2 always 48.
class PatternSettings : public rendertest::Module {
protected:
    // A setting at whatever width its table keeps it.
    void set(WORD id, INT32 value) {
        for (WORD kind : {WORD(2), WORD(1), WORD(8), WORD(3), WORD(5)})
            for (INT32 size : {2, 1, 4})
                if (DrvDmaSetValue(id, &spooled.dm, nullptr, kind, size, &value) == 0) return;
        ADD_FAILURE() << "setting " << id << " refuses " << value;
    }
};
TEST_F(PatternSettings, PixelsFollowTheirSettings) {
    struct {
        SHORT atResolution, patternDpi;
        DWORD kind0, kind1;
    } const cases[] = {{1, 300, 2, 2}, {0, 300, 2, 4}, {0, 150, 4, 8}};
    for (const auto& c : cases) {
        set(kSetPatternAtResolution, c.atResolution);
        set(kSetPatternResolution, c.patternDpi);
        DrvPdev* p = enable();
        ASSERT_NE(p, nullptr);
        p->resolutionX = 600;
        EXPECT_EQ(Pattern_DotsPerPixel(p, 0), c.kind0) << c.atResolution << "/" << c.patternDpi;
        EXPECT_EQ(Pattern_DotsPerPixel(p, 1), c.kind1) << c.atResolution << "/" << c.patternDpi;
        EXPECT_EQ(Pattern_DotsPerPixel(p, 2), 48u);
        disablePdev(reinterpret_cast<DHPDEV>(p));
    }
}

}  // namespace
