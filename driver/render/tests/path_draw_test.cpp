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
#include "doc_control.h"
#include "draw_modes.h"
#include "draw_fixture.h"
#include "path_draw.h"
#include "module_fixture.h"
#include "rd_settings.h"
#include "render_fixture.h"

namespace {

using rendertest::Decoded;

class Drawing : public rendertest::PrinterDoc {
protected:
    void SetUp() override {
        PrinterDoc::SetUp();
        beginDoc(u"shapes");
    }
    // Ends the page and the document and reads the spooled job back.
    Decoded finish() { return rendertest::decodeStream(PrinterDoc::finish()); }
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

// Dots per pattern pixel: the resolution's when patterns follow it or have no resolution of
// their own (0), else the pattern resolution's; kind 2 always 48.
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
        DWORD kind1;
    } const cases[] = {{1, 300, 2}, {0, 300, 4}, {0, 150, 8}, {0, 0, 2}};
    for (const auto& c : cases) {
        set(kSetPatternAtResolution, c.atResolution);
        set(kSetPatternResolution, c.patternDpi);
        DrvPdev* p = enable();
        ASSERT_NE(p, nullptr);
        p->resolutionX = 600;
        EXPECT_EQ(Pattern_DotsPerPixel(p, 1), c.kind1) << c.atResolution << "/" << c.patternDpi;
        EXPECT_EQ(Pattern_DotsPerPixel(p, 2), 48u);
        disablePdev(reinterpret_cast<DHPDEV>(p));
    }
}

// The drawing calls made directly on a PDEV with an open page, each read back by the reader.
class Paths : public rendertest::DrawCalls {
protected:
    using Lines = std::vector<std::string>;
    static size_t count(const Lines& l, const std::string& prefix) {
        return size_t(std::count_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(prefix, 0) == 0; }));
    }
    static bool has(const Lines& l, const std::string& line) { return std::find(l.begin(), l.end(), line) != l.end(); }
    static size_t at(const Lines& l, const std::string& prefix, size_t from = 0) {
        for (size_t i = from; i < l.size(); ++i)
            if (l[i].rfind(prefix, 0) == 0) return i;
        return l.size();
    }
    BOOL fill(PATHOBJ* path, BRUSHOBJ* brush, FLONG options = FP_ALTERNATEMODE, CLIPOBJ* clip = nullptr) {
        return Drv_FillPath(&surface, path, clip, brush, nullptr, kCopyPen, options);
    }
    BOOL stroke(PATHOBJ* path, LINEATTRS* line, XFORMOBJ* xform = nullptr) {
        BRUSHOBJ pen = solid(0);
        XFORMOBJ* x = xform ? xform : eng.xform(XFORML{1, 0, 0, 1, 0, 0});
        return Drv_StrokePath(&surface, path, nullptr, x, &pen, nullptr, line, kCopyPen);
    }
    PATHOBJ* triangle() {
        return eng.path({{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE,
                          {{1600, 1600}, {8000, 1600}, {4800, 6400}}}});
    }
};

TEST_F(Paths, AFilledEllipseIsOneEllipseOverThePathsBounds) {
    BRUSHOBJ red = solid(0x0000FF);
    ASSERT_TRUE(fill(eng.ellipse(100, 200, 400, 350), &red));
    const Lines l = ops();
    EXPECT_EQ(l.back(), "Ellipse BoundingBox=sint16_box:100,200,400,350") << ::testing::PrintToString(l);
    EXPECT_EQ(count(l, "NewPath"), 0u);
    EXPECT_EQ(l[l.size() - 2], "SetPenSource NullPen=ubyte:0");

    // Dashed, the same ellipse is a path of its four arcs.
    FLOAT_LONG dash[2];
    dash[0].l = 2, dash[1].l = 1;
    LINEATTRS dashed = cosmeticPen();
    dashed.fl = LA_STYLED, dashed.cstyle = 2, dashed.pstyle = dash;
    ASSERT_TRUE(stroke(eng.ellipse(100, 200, 400, 350), &dashed));
    const Lines d = ops();
    EXPECT_EQ(count(d, "Ellipse"), 0u) << ::testing::PrintToString(d);
    const size_t path = at(d, "NewPath");
    ASSERT_LT(path + 4, d.size()) << ::testing::PrintToString(d);
    EXPECT_EQ(d[path + 1], "SetCursor Point=sint16_xy:400,275");
    EXPECT_EQ(d[path + 2].rfind("Bezier", 0), 0u) << d[path + 2];
    EXPECT_EQ(d[path + 3], "CloseSubPath");
    EXPECT_EQ(d[path + 4], "PaintPath");
    EXPECT_TRUE(has(d, "SetLineDash LineDashStyle=uint16_array:[48,24]"));
    // The fill's red brush is not left to fill the stroked path.
    EXPECT_LT(at(d, "SetBrushSource NullBrush=ubyte:0"), path) << ::testing::PrintToString(d);
}

TEST_F(Paths, ALineDrawnAsARectangleIsStrokedWithRoundJoins) {
    LINEATTRS mitred = geometricPen(6, JOIN_MITER);
    // A rectangle of no height from (100,100) to (500,100), as a horizontal rule comes.
    PATHOBJ* rule = eng.rectangle(100, 100, 500, 100);
    ASSERT_TRUE(stroke(rule, &mitred));
    const Lines l = ops();
    EXPECT_TRUE(has(l, "SetLineJoin LineJoinStyle=ubyte:1")) << ::testing::PrintToString(l);
    EXPECT_EQ(l.back(), "Rectangle BoundingBox=sint16_box:100,100,500,100");
    // A rectangle with area keeps the pen's own join.
    ASSERT_TRUE(stroke(eng.rectangle(100, 100, 500, 300), &mitred));
    EXPECT_EQ(ops(), (Lines{"SetLineJoin LineJoinStyle=ubyte:0", "Rectangle BoundingBox=sint16_box:100,100,500,300"}));
}

TEST_F(Paths, ARotatedGeometricPenStrokesAPathUnderTheTurnedTransform) {
    LINEATTRS wide = geometricPen(8, JOIN_MITER);
    XFORMOBJ* quarter = eng.xform(XFORML{0, 1, -1, 0, 0, 0});
    ASSERT_TRUE(stroke(eng.rectangle(100, 100, 500, 300), &wide, quarter));
    const Lines l = ops();
    EXPECT_EQ(count(l, "Rectangle"), 0u) << ::testing::PrintToString(l);
    const size_t path = at(l, "NewPath"), paint = at(l, "PaintPath");
    ASSERT_LT(paint, l.size()) << ::testing::PrintToString(l);
    // The path in page coordinates, then the turn for the pen, the paint and the turn back;
    // each transform is whole, from the page's default.
    EXPECT_LT(path, paint);
    const Lines around(l.begin() + std::ptrdiff_t(paint) - 3, l.end());
    EXPECT_EQ(around, (Lines{"SetPageDefaultCTM", "SetPageRotation PageAngle=sint16:270",
                             "SetPageScale PageScale=real32_xy:1,1", "PaintPath", "SetPageDefaultCTM",
                             "SetPageRotation PageAngle=sint16:0", "SetPageScale PageScale=real32_xy:1,1"}));
    // Under the identity the rectangle is one operator and the transform is not touched.
    ASSERT_TRUE(stroke(eng.rectangle(100, 100, 500, 300), &wide));
    EXPECT_EQ(ops(), (Lines{"Rectangle BoundingBox=sint16_box:100,100,500,300"}));
}

TEST_F(Paths, WhatADrawingCannotBeFailsIt) {
    BRUSHOBJ black = solid(0);
    // Fill options that are neither mode.
    EXPECT_FALSE(fill(triangle(), &black, 0));
    // A Bézier record of 4 points: no whole number of curves.
    SetLastError(0);
    const POINTFIX four[4] = {{160, 0}, {320, 160}, {480, 0}, {640, 160}};
    PATHOBJ* odd = eng.path({{PD_BEGINSUBPATH, {{0, 0}}}, {PD_BEZIERS | PD_ENDSUBPATH, {four, four + 4}}}, PO_BEZIERS);
    EXPECT_FALSE(fill(odd, &black));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Neither fails the job: the next drawing is made.
    EXPECT_EQ(pdev.ddiFlags & kDdiJobFailed, 0u);
    ASSERT_TRUE(fill(triangle(), &black));
    EXPECT_EQ(ops().back(), "PaintPath");
}

TEST_F(Paths, TheDottedOverlayDrawsEveryPathTwice) {
    pdev.stampDrawing = 1;
    pdev.jobLayout.stampOnPages = 1;
    pdev.jobLayout.stampExtra = 1;
    ASSERT_TRUE(Overlay_IsTwoPass(&pdev));
    BRUSHOBJ red = solid(0x0000FF);
    ASSERT_TRUE(fill(triangle(), &red));
    const Lines l = ops();
    ASSERT_EQ(count(l, "NewPath"), 2u) << ::testing::PrintToString(l);
    ASSERT_EQ(count(l, "PaintPath"), 2u);
    const size_t first = at(l, "NewPath"), second = at(l, "NewPath", first + 1);
    const size_t dots = at(l, "SetROP ROP3=ubyte:160"), colour = at(l, "SetROP ROP3=ubyte:250");
    EXPECT_LT(dots, first) << ::testing::PrintToString(l);
    EXPECT_LT(first, colour);
    EXPECT_LT(colour, second);
    EXPECT_EQ(l[at(l, "SetBrushSource", dots)].rfind("SetBrushSource PatternSelectID", 0), 0u);
}

TEST_F(Paths, RepeatedFillsWithOnePatternBrushSendItOnce) {
    SURFOBJ* bits = eng.bitmap(8, 8, BMF_1BPP, true);
    for (LONG y = 0; y < 8; ++y) static_cast<BYTE*>(bits->pvScan0)[y * bits->lDelta] = y % 2 ? 0xAA : 0x55;
    BRUSHOBJ* brush = eng.brush();
    ASSERT_TRUE(Drv_RealizeBrush(brush, &surface, bits, nullptr, eng.xlate(BMF_1BPP), HS_DDI_MAX));
    ASSERT_TRUE(fill(eng.rectangle(100, 100, 300, 300), brush));
    const Lines first = ops();
    EXPECT_EQ(count(first, "BeginRastPattern"), 1u) << ::testing::PrintToString(first);
    EXPECT_EQ(count(first, "SetBrushSource"), 1u);
    ASSERT_TRUE(fill(eng.rectangle(400, 100, 600, 300), brush));
    EXPECT_EQ(ops(), (Lines{"Rectangle BoundingBox=sint16_box:400,100,600,300"}));
}

// The stream writer failing inside a drawing: the call answers FALSE, the job is failed and
// nothing more is drawn.
TEST_F(Paths, AWriterThatFailsInsideADrawingFailsTheJob) {
    std::vector<POINTFIX> many;
    for (LONG i = 0; i < 1000; ++i) many.push_back(POINTFIX{(100 + (i % 2) * 400) * 16, (100 + i) * 16});
    PATHOBJ* long_ = eng.path({{PD_BEGINSUBPATH | PD_ENDSUBPATH, many}});
    LINEATTRS pen = cosmeticPen();
    ASSERT_TRUE(stroke(long_, &pen));
    take();
    all.clear(), seen = 0;
    failWrite();  // the buffer going out before the points
    EXPECT_FALSE(stroke(long_, &pen));
    EXPECT_NE(pdev.ddiFlags & kDdiJobFailed, 0u);
    take();
    BRUSHOBJ black = solid(0);
    EXPECT_FALSE(fill(triangle(), &black));
    EXPECT_FALSE(Brush_Select(&pdev, kRoleBrush, nullptr, &black, kNoRop4));
    CLIPOBJ* twoSquares = eng.clip({{0, 0, 10, 10}, {20, 20, 30, 30}});
    EXPECT_FALSE(Clip_Select(&pdev, twoSquares, nullptr));
    EXPECT_TRUE(take().empty());
}

// Failures counted, each where it is the last write of its drawing.
TEST_F(Paths, AFillWhosePaintFailsHasNotDrawn) {
    BRUSHOBJ black = solid(0);
    EXPECT_FALSE(failingLastByte([&] { return fill(triangle(), &black); }));
    EXPECT_NE(pdev.ddiFlags & kDdiJobFailed, 0u);
}

TEST_F(Paths, ARectangleWhoseOperatorFailsHasNotDrawn) {
    BRUSHOBJ black = solid(0);
    EXPECT_FALSE(failingLastByte([&] { return fill(eng.rectangle(100, 100, 300, 300), &black); }));
    EXPECT_NE(pdev.ddiFlags & kDdiJobFailed, 0u);
}

}  // namespace
