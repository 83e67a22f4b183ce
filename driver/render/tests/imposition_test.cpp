// Page placement: the matrix products, the page state in dots, the cell of pages per sheet with
// its order, turn, fit, alignment and gutter, the drawing-origin axes, booklet half-sheets and
// the walk over a poster's tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "held_replay.h"
#include "imposition.h"
#include "page_transform.h"

namespace {

constexpr WORD kDpi = 600;

struct Point {
    float x, y;
};

Point apply(const PageMatrix& m, float x, float y) {
    return {x * m.m[0] + y * m.m[2] + m.m[4], x * m.m[1] + y * m.m[3] + m.m[5]};
}

// The box a rectangle of the page covers once placed: left, top, right, bottom.
struct Box {
    float left, top, right, bottom;
};
Box image(const PageMatrix& m, float width, float height) {
    const Point p[4] = {apply(m, 0, 0), apply(m, width, 0), apply(m, 0, height), apply(m, width, height)};
    Box b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const Point& q : p) {
        b.left = std::min(b.left, q.x), b.right = std::max(b.right, q.x);
        b.top = std::min(b.top, q.y), b.bottom = std::max(b.bottom, q.y);
    }
    return b;
}

float dots(int tenths) { return float(tenths) * kDpi / 254.0f; }

// A sheet of `w` by `h` tenths with a printable area `margin` tenths in from each edge.
SheetLayout paper(WORD w, WORD h, WORD margin) {
    SheetLayout s{};
    s.paperCode = 9;
    s.paperWidth = w, s.paperHeight = h;
    s.printWidth = WORD(w - 2 * margin), s.printHeight = WORD(h - 2 * margin);
    s.offsetX = s.offsetY = margin;
    s.marginLeft = s.marginRight = s.marginTop = s.marginBottom = margin;
    s.trayFits = 1;
    return s;
}

// A4 on A4, one page a side, portrait, as the job setup leaves it.
PageState a4() {
    PageState s{};
    s.document = s.output = paper(2100, 2970, 50);
    s.scalePercent = 100;
    s.pagesPerSheet = 1;
    s.nupColumns = s.nupRows = 1;
    s.posterAcross = s.posterDown = 1;
    return s;
}

// `n` pages a side with their grid, as the job setup makes it for portrait pages.
PageState nup(WORD n, WORD columns, WORD rows, DWORD order) {
    PageState s = a4();
    s.pagesPerSheet = n;
    s.nupColumns = columns, s.nupRows = rows;
    s.nupOrder = order;
    s.nupTurned = n == 2 || n == 8 || n == 32;
    s.cellLandscape = s.layoutLandscape ^ s.nupTurned;
    return s;
}

TEST(PageMatrix, ConventionAndProducts) {
    PageMatrix m{{1, 0, 0, 1, 0, 0}};
    Matrix_Translate(&m, 10, 20);
    Point p = apply(m, 0, 0);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    Matrix_FlipY(&m);
    p = apply(m, 0, 5);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 15);

    // A then B: a point goes through A first. A quarter turn then a shift is not the shift then
    // the turn.
    const PageMatrix turn{{0, 1, -1, 0, 0, 0}}, shift{{1, 0, 0, 1, 100, 0}};
    PageMatrix ab{}, ba{};
    ASSERT_EQ(Matrix_Multiply(&ab, &turn, &shift), 0);
    ASSERT_EQ(Matrix_Multiply(&ba, &shift, &turn), 0);
    p = apply(ab, 1, 0);  // (1, 0) turns to (0, 1), then moves to (100, 1)
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 1);
    p = apply(ba, 1, 0);  // (1, 0) moves to (101, 0), then turns to (0, 101)
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 101);
    // The product may be written over either factor.
    PageMatrix in = turn;
    ASSERT_EQ(Matrix_Multiply(&in, &in, &shift), 0);
    EXPECT_EQ(std::vector<float>(in.m, in.m + 6), std::vector<float>(ab.m, ab.m + 6));
    EXPECT_EQ(Matrix_Multiply(nullptr, &turn, &shift), -1);

    // A half turn about a 200 by 100 sheet takes its corners to the opposite ones.
    PageMatrix half{{1, 0, 0, 1, 0, 0}};
    Matrix_Turn180(&half, 200, 100);
    p = apply(half, 0, 0);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 100);

    // Placement: (q, r) moved, flipped within p, the source, flipped within s.
    const PageMatrix none{{1, 0, 0, 1, 0, 0}};
    PageMatrix placed{};
    ASSERT_EQ(Matrix_ForPlacement(&none, &placed, nullptr, nullptr, 50, 3, 4, 80), 0);
    p = apply(placed, 0, 0);  // (3, 4), up within 50 to (3, 46), down within 80 to (3, 34)
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 34);
    EXPECT_EQ(Matrix_ForPlacement(nullptr, &placed, nullptr, nullptr, 0, 0, 0, 0), -1);
}

TEST(PageGeometry, DotsFromTenthsAndAZeroResolution) {
    PageState s = a4();
    s.gutterFront = 127;
    s.shiftX = -254;
    CellGeometry g{};
    Geometry_FromPageState(&g, &s, kDpi, kDpi);
    EXPECT_FLOAT_EQ(g.docWidth, dots(2100));
    EXPECT_FLOAT_EQ(g.docBottom, dots(50 + 2870));
    EXPECT_FLOAT_EQ(g.outRight, dots(50 + 2000));
    EXPECT_FLOAT_EQ(g.gutterFront, 300);
    EXPECT_FLOAT_EQ(g.shiftX, -600);

    // Without a resolution across, the lengths across keep what the caller had there; the
    // lengths down are converted all the same.
    CellGeometry kept{};
    kept.docWidth = kept.outLeft = kept.gutterFront = 7;
    Geometry_FromPageState(&kept, &s, 0, kDpi);
    EXPECT_EQ(kept.docWidth, 7);
    EXPECT_EQ(kept.outLeft, 7);
    EXPECT_EQ(kept.gutterFront, 7);
    EXPECT_FLOAT_EQ(kept.docHeight, dots(2970));

    // A landscape document lies across: its width and height, and its offsets, exchange.
    s.landscape = 1;
    s.document = paper(2970, 2100, 50);
    s.document.offsetX = 40;
    Geometry_FromPageState(&g, &s, kDpi, kDpi);
    EXPECT_FLOAT_EQ(g.docWidth, dots(2100));
    EXPECT_FLOAT_EQ(g.docHeight, dots(2970));
    EXPECT_FLOAT_EQ(g.docTop, dots(40));
    EXPECT_FLOAT_EQ(g.docLeft, dots(50));
    EXPECT_EQ(g.landscapeSheet, 1u);
}

TEST(PageGeometry, CellsAndSidesOutOfRangeAreRefused) {
    const PageState s = nup(4, 2, 2, 3);
    struct Case {
        int cell, side, result;
    } cases[] = {{0, 0, 0}, {31, 1, 0}, {32, 0, -1}, {-1, 0, -1}, {0, 2, -1}, {0, -1, -1}, {3, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell << " " << c.side);
        PageMatrix m{};
        EXPECT_EQ(Matrix_ForCell(&m, &s, kDpi, kDpi, c.cell, c.side), c.result);
        LONG rect[4];
        EXPECT_EQ(Cell_GetRect(rect, &s, kDpi, kDpi, c.cell, c.side), c.result);
    }
    // A grid without cells has nowhere to put a page.
    PageState empty = nup(4, 0, 2, 3);
    PageMatrix m{};
    EXPECT_EQ(Matrix_ForCell(&m, &empty, kDpi, kDpi, 0, 0), -1);
}

TEST(Imposition, OnePageOnTheSamePaperOnlyTranslates) {
    const PageState s = a4();
    PageMatrix m{};
    ASSERT_EQ(Matrix_ForCell(&m, &s, kDpi, kDpi, 0, 0), 0);
    EXPECT_NEAR(m.m[0], 1, 1e-6);
    EXPECT_NEAR(m.m[1], 0, 1e-6);
    EXPECT_NEAR(m.m[2], 0, 1e-6);
    EXPECT_NEAR(m.m[3], 1, 1e-6);
    // The page's origin is the printable area's corner on the sheet.
    EXPECT_NEAR(m.m[4], dots(50), 1e-3);
    EXPECT_NEAR(m.m[5], dots(50), 1e-3);
}

// Column and row of each page, rows counted from the output's printable top.
std::vector<std::pair<int, int>> places(const PageState& s, int pages) {
    CellGeometry g{};
    Geometry_FromPageState(&g, &s, kDpi, kDpi);
    std::vector<std::pair<int, int>> out;
    for (int cell = 1; cell <= pages; ++cell) {
        PageMatrix m{};
        CellRect r{};
        NupInfo info{};
        EXPECT_EQ(Nup_CellTransform(&m, &g, cell, 1, &r, &info), 0);
        const float w = (g.outRight - g.outLeft) / g.nupColumns, h = (g.outBottom - g.outTop) / g.nupRows;
        out.emplace_back(int(std::lround((r.left - g.outLeft) / w)), int(std::lround((r.top - g.outTop) / h)));
    }
    return out;
}

TEST(Imposition, CellOrderOfFourPagesASide) {
    using Places = std::vector<std::pair<int, int>>;
    EXPECT_EQ(places(nup(4, 2, 2, 3), 4), (Places{{0, 1}, {1, 1}, {0, 0}, {1, 0}}));
    EXPECT_EQ(places(nup(4, 2, 2, 4), 4), (Places{{0, 1}, {0, 0}, {1, 1}, {1, 0}}));
    EXPECT_EQ(places(nup(4, 2, 2, 5), 4), (Places{{1, 1}, {0, 1}, {1, 0}, {0, 0}}));
    // An order no dialog offers with four pages is the reading order's.
    EXPECT_EQ(places(nup(4, 2, 2, 1), 4), places(nup(4, 2, 2, 3), 4));
    EXPECT_EQ(places(nup(4, 2, 2, 0), 4), places(nup(4, 2, 2, 3), 4));
    // The fifth page of a four-page side starts the grid again.
    EXPECT_EQ(places(nup(4, 2, 2, 3), 5).back(), (std::pair<int, int>{0, 1}));

    struct Case {
        SHORT pages;
        DWORD order, turned, state;
    } states[] = {{1, 3, 0, 4}, {2, 1, 1, 1}, {2, 2, 1, 5}, {2, 2, 0, 1}, {2, 3, 0, 5}, {4, 3, 1, 1},
                  {4, 4, 1, 0}, {4, 5, 1, 5}, {4, 6, 1, 4}, {4, 6, 0, 7}, {16, 0, 0, 4}, {16, 2, 1, 1},
                  {2, 0, 1, 1}, {2, 0, 0, 5}};
    for (const Case& c : states)
        EXPECT_EQ(Nup_OrderState(c.pages, c.order, c.turned), c.state) << c.pages << " " << c.order << " " << c.turned;
}

TEST(Imposition, TwoPagesOnPortraitPaperTurnTheirCells) {
    const PageState s = nup(2, 1, 2, 1);
    ASSERT_EQ(s.cellLandscape, 1u);
    CellGeometry g{};
    Geometry_FromPageState(&g, &s, kDpi, kDpi);
    PageMatrix m{};
    CellRect r{};
    NupInfo info{};
    ASSERT_EQ(Nup_CellTransform(&m, &g, 1, 1, &r, &info), 0);
    const float d = Nup_FitScale(&g, &info, &r);
    // An A4 page turned into half an A4 sheet: its height runs across the sheet's width, which
    // is tighter than its width down half the sheet's height.
    EXPECT_NEAR(d, std::min(dots(2000) / dots(2870), dots(1435) / dots(2000)), 1e-4);
    EXPECT_NEAR(d, 2000.0 / 2870.0, 1e-4);
    EXPECT_NEAR(m.m[0], 0, 1e-6);
    EXPECT_NEAR(m.m[1], d, 1e-6);
    EXPECT_NEAR(m.m[2], -d, 1e-6);
    EXPECT_NEAR(m.m[3], 0, 1e-6);

    // On the sheet, both pages lie inside the printable area, one above the other.
    const float pw = dots(2000), ph = dots(2870);
    PageMatrix first{}, second{};
    ASSERT_EQ(Matrix_ForCell(&first, &s, kDpi, kDpi, 0, 0), 0);
    ASSERT_EQ(Matrix_ForCell(&second, &s, kDpi, kDpi, 1, 0), 0);
    const Box a = image(first, pw, ph), b = image(second, pw, ph);
    for (const Box& x : {a, b}) {
        EXPECT_GE(x.left, dots(50) - 0.5f);
        EXPECT_LE(x.right, dots(2050) + 0.5f);
        EXPECT_GE(x.top, dots(50) - 0.5f);
        EXPECT_LE(x.bottom, dots(2920) + 0.5f);
    }
    EXPECT_LE(std::min(a.bottom, b.bottom), std::max(a.top, b.top) + 0.5f);
}

TEST(Imposition, AlignmentFourCentresThePageInItsCell) {
    // Half size on a sheet of its own: the page leaves free space on every side.
    PageState s = a4();
    s.scaleOn = 1;
    s.scalePercent = 50;
    const float pw = dots(2000), ph = dots(2870);
    const float left = dots(50), top = dots(50), right = dots(2050), bottom = dots(2920);
    s.nupAlign = 4;
    PageMatrix m{};
    ASSERT_EQ(Matrix_ForCell(&m, &s, kDpi, kDpi, 0, 0), 0);
    Box b = image(m, pw, ph);
    EXPECT_NEAR(b.right - b.left, pw / 2, 0.01);
    EXPECT_NEAR(b.left - left, right - b.right, 0.01);
    EXPECT_NEAR(b.top - top, bottom - b.bottom, 0.01);
    EXPECT_GT(b.left - left, pw / 5);
    // Alignment 0 keeps the page in one corner of the printable area.
    s.nupAlign = 0;
    ASSERT_EQ(Matrix_ForCell(&m, &s, kDpi, kDpi, 0, 0), 0);
    b = image(m, pw, ph);
    EXPECT_NEAR(b.left, left, 0.01);
    EXPECT_NEAR(b.top, top, 0.01);
}

TEST(Imposition, TheGutterEdgeOfEachSide) {
    struct Case {
        const char* what;
        DWORD duplexMode;
        INT32 edge;
        int side;
        float left, right, top, bottom;  // the output rectangle after the gutter
    } cases[] = {
        {"front, edge 1", 2, 1, 1, 200, 1100, 30, 1400},
        {"back of a long-edge job, edge 1: the right", 2, 1, 2, -150, 750, 30, 1400},
        {"back of a short-edge job, edge 1: still the left", 1, 1, 2, 250, 1150, 30, 1400},
        {"one-sided back, edge 2", 0, 2, 2, -100, 800, 30, 1400},
        {"back of a short-edge job, edge 3: the top", 1, 3, 2, 30, 930, 250, 1620},
        {"no binding edge", 2, 0, 2, 30, 930, 30, 1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CellGeometry g{};
        g.outWidth = 1000, g.outHeight = 1500;
        g.outLeft = 30, g.outRight = 930, g.outTop = 30, g.outBottom = 1400;
        g.duplexMode = c.duplexMode;
        g.bindingEdge = c.edge;
        g.gutterFront = 200, g.gutterBack = 250;
        Gutter_Apply(&g, c.side);
        EXPECT_FLOAT_EQ(g.outLeft, c.left);
        EXPECT_FLOAT_EQ(g.outRight, c.right);
        EXPECT_FLOAT_EQ(g.outTop, c.top);
        EXPECT_FLOAT_EQ(g.outBottom, c.bottom);
    }
    // A gutter that narrows the area leaves the opposite edge where it was.
    CellGeometry g{};
    g.outWidth = 1000, g.outHeight = 1500, g.outLeft = 30, g.outRight = 930;
    g.bindingEdge = 1, g.gutterFront = 200, g.gutterShrink = 1;
    Gutter_Apply(&g, 1);
    EXPECT_FLOAT_EQ(g.outLeft, 200);
    EXPECT_FLOAT_EQ(g.outRight, 930);
}

TEST(Imposition, DrawingOriginAxesOfBookletsPagesPerSheetAndLandscape) {
    struct Case {
        const char* what;
        DWORD booklet, landscape, layoutLandscape, nupTurned;
        WORD pages;
        int rotated;
    } cases[] = {
        {"portrait page", 0, 0, 0, 0, 1, 0},
        {"landscape page", 0, 1, 1, 0, 1, 1},
        {"four portrait pages a side", 0, 1, 0, 0, 4, 0},
        {"four landscape pages a side", 0, 0, 1, 0, 4, 1},
        {"two portrait pages a side lie across", 0, 0, 0, 1, 2, 1},
        {"two landscape pages a side", 0, 0, 1, 1, 2, 0},
        {"portrait booklet", 1, 1, 0, 0, 1, 1},
        {"landscape booklet", 1, 0, 1, 0, 1, 0},
    };
    auto pdev = std::make_unique<DrvPdev>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pdev->jobLayout.booklet = c.booklet;
        pdev->pageState.landscape = c.landscape;
        pdev->pageState.layoutLandscape = c.layoutLandscape;
        pdev->pageState.nupTurned = c.nupTurned;
        pdev->pageState.pagesPerSheet = c.pages;
        EXPECT_EQ(Sheet_IsRotated(pdev.get()), c.rotated);
    }
    EXPECT_EQ(Sheet_IsRotated(nullptr), 0);
}

TEST(Imposition, DrawingOriginMovesThePageOrigin) {
    auto pdev = std::make_unique<DrvPdev>();
    pdev->pageState = a4();
    pdev->resolutionX = pdev->resolutionY = kDpi;
    PageMatrix at0{}, moved{};
    ASSERT_EQ(Matrix_ForOrigin(pdev.get(), &at0, 0, 0, 0), 0);
    ASSERT_EQ(Matrix_ForOrigin(pdev.get(), &moved, 120, 300, 0), 0);
    EXPECT_NEAR(at0.m[0], 1, 1e-6);
    EXPECT_NEAR(at0.m[3], 1, 1e-6);
    EXPECT_NEAR(moved.m[4] - at0.m[4], 120, 1e-3);
    EXPECT_NEAR(moved.m[5] - at0.m[5], 300, 1e-3);
    // A page turned by its own setting turns its drawing with it.
    pdev->pageState.rotate180 = 2;
    ASSERT_EQ(Matrix_ForOrigin(pdev.get(), &moved, 0, 0, 0), 0);
    EXPECT_NEAR(moved.m[0], -1, 1e-6);
    EXPECT_NEAR(moved.m[3], -1, 1e-6);
}

TEST(Imposition, TheWholeSheetIsDrawnInItsOwnDots) {
    // Frames and marks of a side of four pages are drawn over the whole sheet, not a cell.
    auto pdev = std::make_unique<DrvPdev>();
    pdev->pageState = nup(4, 2, 2, 3);
    pdev->pageState.rotate180 = 3;
    pdev->pageState.bindingEdge = 1;
    pdev->pageState.gutterFront = 300;
    pdev->resolutionX = pdev->resolutionY = kDpi;
    PageMatrix m{};
    ASSERT_EQ(Matrix_ForWholeSheet(pdev.get(), &m), 0);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(m.m[i], identity[i], 1e-3) << i;
    EXPECT_EQ(Matrix_ForWholeSheet(nullptr, &m), -1);
}

TEST(Poster, TileOrderForEachTurnOfThePage) {
    struct Case {
        const char* what;
        PageMatrix base;
        int result;
        INT32 acrossFirst;
        SHORT rowStep, firstRow, lastRow;
    } cases[] = {
        {"upright", {{2, 0, 0, 2, 0, 0}}, 0, 1, 1, 0, 2},
        {"half turn", {{-2, 0, 0, -2, 0, 0}}, 0, 1, 1, 0, 2},
        {"quarter turn", {{0, 2, -2, 0, 0, 0}}, 0, 0, -1, 2, 0},
        {"other quarter turn", {{0, -2, 2, 0, 0, 0}}, 0, 0, -1, 2, 0},
        {"mirrored across", {{2, 0, 0, -2, 0, 0}}, 0, 1, 1, 0, 2},
        {"mirrored turn", {{0, 2, 2, 0, 0, 0}}, 0, 1, 1, 0, 2},
        {"sheared", {{2, 1, 0, 2, 0, 0}}, -1, 0, 0, 0, 0},
        {"flat", {{0, 0, 0, 2, 0, 0}}, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PosterTiles t{};
        t.base = c.base;
        t.across = 2, t.down = 3;
        ASSERT_EQ(Poster_TileOrder(&t), c.result);
        if (c.result) continue;
        EXPECT_EQ(t.acrossFirst, c.acrossFirst);
        EXPECT_EQ(t.rowStep, c.rowStep);
        EXPECT_EQ(t.columnStep, 1);
        EXPECT_EQ(t.firstRow, c.firstRow);
        EXPECT_EQ(t.lastRow, c.lastRow);
        EXPECT_EQ(t.firstColumn, 0);
        EXPECT_EQ(t.lastColumn, 1);
    }
}

TEST(Poster, TilesOfTwoByTwo) {
    PageState s = a4();
    s.posterAcross = s.posterDown = 2;
    PosterTiles t{};
    ASSERT_EQ(Poster_Geometry(&s, kDpi, kDpi, &t), 0);
    EXPECT_FLOAT_EQ(t.tileWidth, dots(2000));
    EXPECT_FLOAT_EQ(t.tileHeight, dots(2870));
    // The page on the whole poster is twice its size.
    EXPECT_NEAR(t.base.m[0], 2, 1e-3);
    EXPECT_NEAR(t.base.m[3], 2, 1e-3);
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        PageMatrix m{};
        ASSERT_EQ(Poster_TileTransform(&m, &t, n), 0);
        EXPECT_FLOAT_EQ(m.m[4], t.base.m[4] - float(n % 2) * t.tileWidth);
        EXPECT_FLOAT_EQ(m.m[5], t.base.m[5] - float(n / 2) * t.tileHeight);
    }
    PageMatrix m{};
    EXPECT_EQ(Poster_TileTransform(&m, &t, 4), -1);
    EXPECT_EQ(Poster_TileTransform(&m, &t, -1), -1);
    // An order whose walk does not come back to the tile is refused.
    PosterTiles wrong = t;
    wrong.lastColumn = 0;
    EXPECT_EQ(Poster_TileTransform(&m, &wrong, 1), -1);
    s.posterAcross = 0;
    EXPECT_EQ(Poster_Geometry(&s, kDpi, kDpi, &t), -1);
}

TEST(Booklet, EachPageTakesItsHalfOfTheSheet) {
    // A5 pages on an A4 sheet: the sheet lies across, a page on each side of the fold.
    PageState s{};
    s.document = paper(1480, 2100, 50);
    s.output = paper(2100, 2970, 50);
    s.scalePercent = 100;
    s.pagesPerSheet = 1;
    s.nupAlign = 4;
    JobLayout layout{};
    const float pw = dots(1380), ph = dots(2000);
    Box halves[2];
    for (DWORD right = 0; right < 2; ++right) {
        SCOPED_TRACE(right);
        BookletGeometry g{};
        ASSERT_EQ(Booklet_Placement(&g, &layout, &s, kDpi, kDpi, right, 0, WORD(right)), 0);
        EXPECT_EQ(g.alignment, 4);
        PageMatrix m{};
        ASSERT_EQ(Booklet_PageTransform(&m, &g), 0);
        // A quarter turn and the sizes as they are: A5 fits half of A4 as it is.
        EXPECT_NEAR(std::fabs(m.m[1]), 1, 0.05);
        EXPECT_NEAR(m.m[0], 0, 1e-5);
        const Box b = image(m, pw, ph);
        EXPECT_GE(b.left, -0.5f);
        EXPECT_LE(b.right, dots(2100) + 0.5f);
        EXPECT_GE(b.top, -0.5f);
        EXPECT_LE(b.bottom, dots(2970) + 0.5f);
        halves[right] = b;
    }
    // The two pages do not overlap: one above the fold, one below.
    EXPECT_LE(std::min(halves[0].bottom, halves[1].bottom), std::max(halves[0].top, halves[1].top) + 0.5f);

    // An odd page mirrors the alignment about the fold.
    s.nupAlign = 1;
    BookletGeometry g{};
    ASSERT_EQ(Booklet_Placement(&g, &layout, &s, kDpi, kDpi, 0, 0, 3), 0);
    EXPECT_EQ(g.alignment, 0);
    s.layoutLandscape = 1;
    ASSERT_EQ(Booklet_Placement(&g, &layout, &s, kDpi, kDpi, 0, 0, 3), 0);
    EXPECT_EQ(g.alignment, 2);
    ASSERT_EQ(Booklet_Placement(&g, &layout, &s, kDpi, kDpi, 0, 0, 2), 0);
    EXPECT_EQ(g.alignment, 1);
}

TEST(Imposition, SideSelection) {
    struct Case {
        DWORD kind, parity;
        int result;
    } cases[] = {{1, 1, 1}, {1, 0, 0}, {2, 0, 1}, {2, 1, 0}, {3, 0, 1}, {3, 1, 1}, {0, 1, 0}, {4, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(Side_IsSelected(c.kind, c.parity), c.result) << c.kind << c.parity;
}

// The pages of each side of a booklet: left and right place.
std::vector<std::pair<int, int>> sides(int first, int last, DWORD binding, int fromOutside, DWORD coverAlone) {
    std::vector<std::pair<int, int>> out;
    const int n = Booklet_SideCount(first, last, coverAlone);
    for (int i = 0; i < n; ++i)
        out.emplace_back(Booklet_PageAt(first, last, i, binding, 0, fromOutside, coverAlone),
                         Booklet_PageAt(first, last, i, binding, 1, fromOutside, coverAlone));
    return out;
}

TEST(BookletOrder, SidesOfEightAndSixPages) {
    using Sides = std::vector<std::pair<int, int>>;
    constexpr int b = kBookletBlank;
    EXPECT_EQ(sides(0, 7, 1, 1, 0), (Sides{{7, 0}, {1, 6}, {5, 2}, {3, 4}}));
    // From the inside the same sheets come innermost first.
    EXPECT_EQ(sides(0, 7, 1, 0, 0), (Sides{{3, 4}, {5, 2}, {1, 6}, {7, 0}}));
    // Bound on the other edge, each side's pages change places.
    EXPECT_EQ(sides(0, 7, 2, 1, 0), (Sides{{0, 7}, {6, 1}, {2, 5}, {4, 3}}));
    // Six pages still take four sides: pages 6 and 7 are blank places.
    EXPECT_EQ(sides(0, 5, 1, 1, 0), (Sides{{b, 0}, {1, b}, {5, 2}, {3, 4}}));
    // A signature further on counts from its own first page.
    EXPECT_EQ(sides(16, 19, 1, 1, 0), (Sides{{19, 16}, {17, 18}}));
    // A cover alone on its sheet: its back left blank, the rest one side fewer.
    EXPECT_EQ(Booklet_SideCount(0, 7, 1), 5);
    EXPECT_EQ(Booklet_SideCount(0, 7, 0), 4);
    EXPECT_EQ(Booklet_SideCount(0, 0, 0), 2);
}

TEST(BookletOrder, SignaturesOfAFixedSize) {
    PageRange r[4] = {};
    ASSERT_EQ(Booklet_SplitSignatures(40, 0, 3, nullptr), 4);
    ASSERT_EQ(Booklet_SplitSignatures(40, 0, 3, r), 4);
    const std::vector<std::pair<int, int>> want{{0, 11}, {12, 23}, {24, 31}, {32, 39}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ((std::pair<int, int>{r[i].first, r[i].last}), want[size_t(i)]) << i;
    // In reverse order the same ranges are stored from the last slot.
    ASSERT_EQ(Booklet_SplitSignatures(40, 1, 3, r), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ((std::pair<int, int>{r[i].first, r[i].last}), want[size_t(3 - i)]) << i;
    // Three sheets in signatures of two: the first takes the extra sheet, the last stops at
    // the last page.
    PageRange two[2] = {};
    ASSERT_EQ(Booklet_SplitSignatures(10, 0, 2, two), 2);
    EXPECT_EQ(two[0].last, 7);
    EXPECT_EQ(two[1].first, 8);
    EXPECT_EQ(two[1].last, 9);
    EXPECT_EQ(Booklet_SplitSignatures(10, 0, 0, two), 0);
    EXPECT_EQ(Booklet_SplitSignatures(0, 0, 2, two), 0);

    struct Case {
        int first, last;
        WORD sheets;
        DWORD coverAlone;
        int result;
    } cases[] = {{0, 14, 4, 0, 2}, {0, 15, 4, 0, 1}, {16, 31, 4, 0, 1}, {0, 13, 4, 1, 1},
                 {0, 12, 4, 1, 2}, {14, 29, 4, 1, 1}, {0, 99, 0, 0, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(Booklet_SignatureComplete(c.first, c.last, c.sheets, c.coverAlone), c.result)
            << c.first << ".." << c.last << " of " << c.sheets;
}

}  // namespace
