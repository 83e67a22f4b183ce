// Imposed and held jobs through the module as the engine drives it, read back page by page by
// the independent reader: pages per sheet, a booklet, a poster, reverse order and copies the
// driver collates with their cover. Every page carries a mark of its own, a black box whose
// place in user units names the page, so the order of what comes back is read, not assumed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "held_replay.h"
#include "imposition.h"
#include "module_fixture.h"
#include "page_setup.h"
#include "page_store.h"
#include "page_transform.h"
#include "rd_settings.h"
#include "render_fixture.h"

namespace {

// A mark as the reader lists it: the page it names, its box on the sheet and its transform.
struct Mark {
    int page;
    long box[4];
    double ctm[6];
    long user[4];  // the box in user units
    int at;        // its place among the page's painting operators
};
struct Page {
    std::string media, source, side;
    std::vector<Mark> marks;
    std::vector<Mark> strokes;  // painted paths: where each ends, page -1
};

// The reader's page lines: "page N media=... source=... side=... mark=Op:ux1,uy1,ux2,uy2>x1,y1,x2,y2@a,...".
constexpr LONG kMarkX = 100, kMarkStep = 50, kMarkY = 200, kMarkSize = 30;

std::vector<Page> pagesOf(const rendertest::Decoded& d) {
    std::vector<Page> out;
    for (const std::string& line : d.lines) {
        if (line.rfind("page ", 0) != 0) continue;
        Page p;
        int at = 0;
        std::istringstream in(line);
        for (std::string word; in >> word;) {
            const auto value = [&](const char* key) { return word.substr(std::char_traits<char>::length(key)); };
            if (word.rfind("media=", 0) == 0) p.media = value("media=");
            else if (word.rfind("source=", 0) == 0) p.source = value("source=");
            else if (word.rfind("side=", 0) == 0) p.side = value("side=");
            else if (word.rfind("mark=Rectangle:", 0) == 0) {
                long u[4];
                Mark m{};
                if (std::sscanf(word.c_str(), "mark=Rectangle:%ld,%ld,%ld,%ld>%ld,%ld,%ld,%ld@%lf,%lf,%lf,%lf,%lf,%lf",
                                &u[0], &u[1], &u[2], &u[3], &m.box[0], &m.box[1], &m.box[2], &m.box[3], &m.ctm[0],
                                &m.ctm[1], &m.ctm[2], &m.ctm[3], &m.ctm[4], &m.ctm[5]) != 14) {
                    ADD_FAILURE() << word;
                    continue;
                }
                m.page = int((u[0] - kMarkX) / kMarkStep);
                m.at = at++;
                p.marks.push_back(m);
            } else if (word.rfind("mark=PaintPath:", 0) == 0) {
                long u[4];
                Mark m{};
                m.page = -1;
                if (std::sscanf(word.c_str(), "mark=PaintPath:%ld,%ld,%ld,%ld>%ld,%ld,%ld,%ld@%lf,%lf,%lf,%lf,%lf,%lf",
                                &u[0], &u[1], &u[2], &u[3], &m.box[0], &m.box[1], &m.box[2], &m.box[3], &m.ctm[0],
                                &m.ctm[1], &m.ctm[2], &m.ctm[3], &m.ctm[4], &m.ctm[5]) == 14) {
                    std::copy(std::begin(u), std::end(u), std::begin(m.user));
                    m.at = at++;
                    p.strokes.push_back(m);
                } else
                    ADD_FAILURE() << word;
            }
        }
        out.push_back(p);
    }
    return out;
}

std::vector<int> order(const Page& p) {
    std::vector<int> out;
    for (const Mark& m : p.marks) out.push_back(m.page);
    return out;
}

// The transform the stream carries for a matrix: the origin goes in whole units (truncated),
// the rest as it is.
void expectPlaced(const Mark& m, const PageMatrix& want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(m.ctm[i], want.m[i], 1e-5 * (1 + std::fabs(want.m[i]))) << i;
    for (int i = 4; i < 6; ++i) EXPECT_NEAR(m.ctm[i], std::trunc(want.m[i]), 1e-3) << i;
}

class HeldJob : public rendertest::DirectJob {
protected:
    // The spooler's job, a PDEV for it and the document begun.
    void begin() {
        spool(u"held");
        pdev = enable();
        ASSERT_NE(pdev, nullptr);
        for (auto [id, value] : printerSettings)
            ASSERT_EQ(DrvDmaSetValue(id, &pdev->devmode, pdev->printerData, rendertest::kKindWord, 2, &value), 0) << id;
        surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
        ASSERT_TRUE(startDoc(&surface, const_cast<LPWSTR>(u"held"), jobId));
    }
    // Page `n` with its mark.
    void page(int n) {
        ASSERT_TRUE(startPage(&surface));
        RECTL box{kMarkX + kMarkStep * n, kMarkY, kMarkX + kMarkStep * n + kMarkSize, kMarkY + kMarkSize};
        ASSERT_TRUE(bitBlt(&surface, nullptr, nullptr, nullptr, nullptr, &box, nullptr, nullptr, nullptr, nullptr, 0));
        ASSERT_TRUE(sendPage(&surface));
    }
    void pages(int n) {
        for (int i = 0; i < n; ++i) page(i);
    }
    // The document ended and the spooled job read back page by page.
    std::vector<Page> finish() {
        EXPECT_TRUE(endDoc(&surface, 0));
        job = jobBytes();
        decoded = rendertest::decodeStream(job, "", false, true);
        EXPECT_EQ(decoded.status, 0) << decoded.error;
        return pagesOf(decoded);
    }
    // Each sheet of a poster with overlap: after the page, twelve dashed lines of a quarter
    // point at the corners and edge middles of the sheet's printable area, under the marks' own
    // transform, not the tile's.
    // The dashes are in `dashUnit` dots an inch, the page's resolution when it is 0.
    void expectPosterMarks(const std::vector<Page>& sheets, long dashUnit = 0) {
        const WORD rx = pdev->resolutionX, ry = pdev->resolutionY;
        if (!dashUnit) dashUnit = rx;
        const SheetLayout& out = pdev->pageState.output;
        // A landscape page draws its marks turned with it, across its own width.
        const int turned = pdev->pageState.landscape ? 1 : 0;
        const long W = long(turned ? out.printHeight : out.printWidth) * rx / 254;
        const long H = long(turned ? out.printWidth : out.printHeight) * ry / 254;
        const long g = 100L * rx / 254, h = 100L * ry / 254;
        const long wx = long(rx * 0.25f / 72), wy = long(ry * 0.25f / 72);
        const long hx = long((wx + 1.999f) * 0.5f), hy = long((wy + 1.999f) * 0.5f);
        const long right = W - hx, bottom = H - hy;
        // Where each line ends: the reader takes a path's box as its current point.
        const long ends[12][2] = {{hx + g, hy},          {hx, hy + h},          {right - g, hy},
                                  {right, hy + h},       {hx + g, bottom},      {hx, bottom - h},
                                  {right - g, bottom},   {right, bottom - h},   {W / 2 + g / 2, hy},
                                  {W / 2 + g / 2, bottom}, {hx, H / 2 - h / 2}, {right, H / 2 - h / 2}};
        PageMatrix marks{};
        ASSERT_EQ(Matrix_ForPosterMarks(pdev, &marks, 0, 0, turned), 0);
        // Either way the marks lie at the edges of the sheet's printable area.
        const long left = long(out.offsetX) * rx / 254, top = long(out.offsetY) * ry / 254;
        const long across = long(out.printWidth) * rx / 254, down = long(out.printHeight) * ry / 254;
        for (size_t n = 0; n < sheets.size(); ++n) {
            SCOPED_TRACE(n);
            const auto& lines = sheets[n].strokes;
            ASSERT_EQ(lines.size(), 12u);
            for (size_t i = 0; i < lines.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_GT(lines[i].at, sheets[n].marks.back().at);
                EXPECT_EQ(lines[i].user[0], ends[i][0]);
                EXPECT_EQ(lines[i].user[1], ends[i][1]);
                expectPlaced(lines[i], marks);
                EXPECT_GE(lines[i].box[0], left);
                EXPECT_GE(lines[i].box[1], top);
                EXPECT_LE(lines[i].box[0], left + across);
                EXPECT_LE(lines[i].box[1], top + down);
            }
        }
        // The pen of each sheet's marks, from the operators between its BeginPage and EndPage.
        const rendertest::Decoded ops = rendertest::decodeStream(job);
        ASSERT_EQ(ops.status, 0) << ops.error;
        std::vector<std::vector<std::string>> pens;
        for (const std::string& l : ops.lines) {
            if (l.rfind("BeginPage", 0) == 0) pens.emplace_back();
            else if (!pens.empty() && (l.rfind("SetPenWidth", 0) == 0 || l.rfind("SetLineDash", 0) == 0))
                pens.back().push_back(l);
        }
        const std::vector<std::string> pen = {
            "SetPenWidth PenWidth=uint16:" + std::to_string((wx + wy + 1) / 2),
            "SetLineDash LineDashStyle=uint16_array:[" + std::to_string(dashUnit / 15) + "," +
                std::to_string(dashUnit / 60) + "]"};
        ASSERT_EQ(pens.size(), sheets.size());
        for (const auto& p : pens) EXPECT_EQ(p, pen);
    }
    bool hasLine(const std::string& text) const {
        for (const std::string& l : decoded.lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    // Settings of the printer's data block, put in place once the PDEV has it.
    std::vector<std::pair<WORD, WORD>> printerSettings;
    std::vector<BYTE> job;
    rendertest::Decoded decoded;
};

TEST_F(HeldJob, FourPagesASideInOrderAcrossThenDown) {
    BYTE* perSheet = settingByte(kSetPagesPerSheet);
    ASSERT_NE(perSheet, nullptr);
    *perSheet = 4;
    set(kSetNupOrder, 3);
    begin();
    pages(4);
    const std::vector<Page> sheets = finish();
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(order(sheets[0]), (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(pdev->pageState.pagesPerSheet, 4);
    ASSERT_EQ(pdev->pageState.nupOrder, 3u);
    // Each page under its cell's transform; on the sheet: top left, top right, bottom left,
    // bottom right.
    const long width = long(pdev->pageState.output.paperWidth) * pdev->resolutionX / 254;
    const long height = long(pdev->pageState.output.paperHeight) * pdev->resolutionY / 254;
    for (const Mark& m : sheets[0].marks) {
        SCOPED_TRACE(m.page);
        PageMatrix want{};
        ASSERT_EQ(Matrix_ForCell(&want, &pdev->pageState, pdev->resolutionX, pdev->resolutionY, m.page, 0), 0);
        expectPlaced(m, want);
        EXPECT_NEAR(m.ctm[0], 0.5, 0.02);  // a quarter of the sheet, upright
        EXPECT_EQ(m.box[0] < width / 2, m.page % 2 == 0);
        EXPECT_EQ(m.box[1] < height / 2, m.page < 2);
    }
}

// Pages per sheet lie in the order their setting names, as a person reads the sheet turned so
// that its pages stand upright: left to right and then down for order 3 (and for a device mode
// that never chose an order), down and then across for 4, from the right for 5 and 6; with two
// pages, left to right for 1 (and none chosen), from the right for 2. Portrait and landscape
// pages alike. Each page's place is where its transform carries one point of the page.
TEST_F(HeldJob, PagesPerSheetLieInTheOrderTheSettingNames) {
    struct Place {
        double across, down;  // in the reading frame: along the pages' width and their height
    };
    enum Walk { kRows, kColumns, kRowsFromRight, kColumnsFromRight };
    struct Case {
        BYTE pages;
        WORD order;
        Walk walk;
    } const cases[] = {{2, 0, kRows},  {2, 1, kRows},     {2, 2, kRowsFromRight}, {4, 0, kRows},
                       {4, 3, kRows},  {4, 4, kColumns},  {4, 5, kRowsFromRight}, {4, 6, kColumnsFromRight},
                       {8, 0, kRows},  {8, 3, kRows},     {8, 4, kColumns},       {8, 5, kRowsFromRight},
                       {8, 6, kColumnsFromRight},         {16, 0, kRows},         {16, 3, kRows},
                       {16, 4, kColumns},                 {16, 5, kRowsFromRight}, {16, 6, kColumnsFromRight}};
    constexpr SHORT kPortrait = 1, kLandscape = 2;  // dmOrientation
    BYTE* perSheet = settingByte(kSetPagesPerSheet);
    ASSERT_NE(perSheet, nullptr);
    for (SHORT orientation : {kPortrait, kLandscape})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << int(c.pages) << " pages, order " << c.order << ", orientation "
                                            << orientation);
            spooled.dm.pub.dmOrientation = orientation;
            *perSheet = c.pages;
            set(kSetNupOrder, c.order);
            begin();
            pages(c.pages);
            const std::vector<Page> sheets = finish();
            disablePdev(reinterpret_cast<DHPDEV>(pdev));
            pdev = nullptr;
            ASSERT_EQ(sheets.size(), 1u);
            ASSERT_EQ(order(sheets[0]), [&] {
                std::vector<int> all(c.pages);
                for (int i = 0; i < c.pages; ++i) all[size_t(i)] = i;
                return all;
            }());
            // The reading frame: the pages' own across and down directions on the sheet.
            const double* t = sheets[0].marks[0].ctm;
            const double ax = t[0], ay = t[1], dx = t[2], dy = t[3];
            std::vector<Place> places;
            for (const Mark& m : sheets[0].marks) {
                const double* k = m.ctm;
                EXPECT_NEAR(k[0] * ax + k[1] * ay, ax * ax + ay * ay, 1e-3 * (ax * ax + ay * ay)) << "one turn for all";
                const double x = 1000 * k[0] + 1000 * k[2] + k[4], y = 1000 * k[1] + 1000 * k[3] + k[5];
                places.push_back({(x * ax + y * ay) / std::hypot(ax, ay), (x * dx + y * dy) / std::hypot(dx, dy)});
            }
            // Cells in a line share their coordinate; a cell is far larger than the tolerance.
            const auto line = [](double a, double b) { return std::fabs(a - b) < 20; };
            if (c.pages == 2) {
                // Two cells side by side or one above the other: the first page is read first,
                // or, from the right, second.
                const auto before = [&](const Place& a, const Place& b) {
                    return line(a.down, b.down) ? a.across < b.across : a.down < b.down;
                };
                EXPECT_EQ(before(places[0], places[1]), c.walk == kRows)
                    << places[0].across << "," << places[0].down << " " << places[1].across << "," << places[1].down;
                continue;
            }
            for (size_t i = 1; i < places.size(); ++i) {
                SCOPED_TRACE(i);
                const Place& a = places[i - 1];
                const Place& b = places[i];
                const bool rows = c.walk == kRows || c.walk == kRowsFromRight;
                const bool fromRight = c.walk == kRowsFromRight || c.walk == kColumnsFromRight;
                const double first = rows ? a.down : a.across, firstNext = rows ? b.down : b.across;
                const double along = rows ? a.across : a.down, alongNext = rows ? b.across : b.down;
                const bool forward = rows && fromRight ? alongNext < along : alongNext > along;
                const bool nextLine = !rows && fromRight ? firstNext < first : firstNext > first;
                // The next page follows in its line, or starts the next line at its beginning.
                EXPECT_TRUE((line(first, firstNext) && forward) || (nextLine && !forward))
                    << "page " << i << " at " << b.across << "," << b.down << " after " << a.across << "," << a.down;
            }
            const Place& start = places.front();
            // The first page is at the start of the first line: top left, or top right from the
            // right.
            for (const Place& p : places) {
                const bool fromRight = c.walk == kRowsFromRight || c.walk == kColumnsFromRight;
                EXPECT_GE(p.down, start.down - 20);
                EXPECT_TRUE(fromRight ? p.across <= start.across + 20 : p.across >= start.across - 20);
            }
        }
}

TEST_F(HeldJob, FramesGoAroundTheCellsOfTheSide) {
    BYTE* perSheet = settingByte(kSetPagesPerSheet);
    ASSERT_NE(perSheet, nullptr);
    *perSheet = 4;
    set(kSetNupOrder, 3);
    set(kSetFrames, 1);
    begin();
    pages(3);
    const std::vector<Page> sheets = finish();
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(order(sheets[0]), (std::vector<int>{0, 1, 2}));
    // Four lines around each of the three cells, drawn in the sheet's own dots.
    ASSERT_EQ(sheets[0].strokes.size(), 12u);
    for (const Mark& line : sheets[0].strokes) {
        const double identity[6] = {1, 0, 0, 1, 0, 0};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(line.ctm[i], identity[i], 1e-6);
    }
    // Frame i, the corners its four lines end at, holds the mark of page i and no other.
    const auto& lines = sheets[0].strokes;
    for (size_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        long box[4] = {lines[frame * 4].box[0], lines[frame * 4].box[1], lines[frame * 4].box[0], lines[frame * 4].box[1]};
        for (size_t k = frame * 4; k < frame * 4 + 4; ++k) {
            box[0] = std::min(box[0], lines[k].box[0]), box[1] = std::min(box[1], lines[k].box[1]);
            box[2] = std::max(box[2], lines[k].box[0]), box[3] = std::max(box[3], lines[k].box[1]);
        }
        for (const Mark& m : sheets[0].marks) {
            const bool inside = m.box[0] >= box[0] && m.box[1] >= box[1] && m.box[2] <= box[2] && m.box[3] <= box[3];
            EXPECT_EQ(inside, size_t(m.page) == frame) << m.page;
        }
    }
}

TEST_F(HeldJob, AFourPageBookletIsOneSheetInBookletOrder) {
    set(kSetPosterBooklet, 2);
    set(kSetBookletMode, 1);
    set(kSetBookletCount, 1);
    printerSettings = {{kSetBookletSheetsAuto, 1}};
    begin();
    ASSERT_TRUE(pdev->jobLayout.bookletCountInHeader);
    pages(4);
    // All four are held; nothing but the stream's beginning is out yet.
    EXPECT_EQ(pdev->heldPageCount, 4u);
    const std::vector<Page> sides = finish();
    ASSERT_EQ(sides.size(), 2u);
    // The outside of the sheet carries the last and the first page, the inside the middle two;
    // the lower-numbered page of a side goes first.
    EXPECT_EQ(order(sides[0]), (std::vector<int>{0, 3}));
    EXPECT_EQ(order(sides[1]), (std::vector<int>{1, 2}));
    // The header counts the sheet sides of the held pages.
    EXPECT_TRUE(hasLine("@BKTP=" + std::to_string(Booklet_SideCount(0, 3, 0))));
    EXPECT_EQ(Booklet_SideCount(0, 3, 0), 2);
    // Each page under the transform of its half; the right-hand place is the second page of
    // the first side and the first of the second.
    const DWORD bindRight = pdev->pageState.bookletBinding == 2;
    for (size_t s = 0; s < sides.size(); ++s)
        for (const Mark& m : sides[s].marks) {
            SCOPED_TRACE(m.page);
            const int right = Booklet_PageAt(0, 3, int(s), pdev->pageState.bookletBinding, 1,
                                             int(pdev->jobLayout.bookletSideOrder), 0);
            BookletGeometry g{};
            PageMatrix want{};
            ASSERT_EQ(Booklet_Placement(&g, &pdev->jobLayout, &pdev->pageState, pdev->resolutionX,
                                        pdev->resolutionY, right == m.page, bindRight, WORD(m.page)),
                      0);
            ASSERT_EQ(Booklet_PageTransform(&want, &g), 0);
            expectPlaced(m, want);
            EXPECT_NEAR(std::fabs(m.ctm[1]), std::fabs(want.m[1]), 1e-5);
            EXPECT_NE(m.ctm[1], 0);  // turned a quarter
        }
    // The two pages of a side lie on either side of the fold.
    for (const Page& s : sides) {
        ASSERT_EQ(s.marks.size(), 2u);
        EXPECT_NE(s.marks[0].box[1] < long(pdev->pageState.output.paperHeight) * pdev->resolutionY / 254 / 2,
                  s.marks[1].box[1] < long(pdev->pageState.output.paperHeight) * pdev->resolutionY / 254 / 2);
    }
}

TEST_F(HeldJob, APosterPageComesBackOncePerTile) {
    struct Case {
        const char* what;
        int reverse;
        WORD marks;
        WORD orientation;
        std::vector<int> tiles;
    } cases[] = {{"in order", 0, 0, 1, {0, 1, 2, 3}},
                 {"reverse order", 1, 0, 1, {3, 2, 1, 0}},
                 {"with marks", 0, 1, 1, {0, 1, 2, 3}},
                 {"reverse order with marks", 1, 1, 1, {3, 2, 1, 0}},
                 {"landscape with marks", 0, 1, 2, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(kSetPosterBooklet, 1);
        set(kSetPosterTiles, 0x202);
        set(kSetPosterMarks, c.marks);
        set(kSetReverseOrder, c.reverse);
        set(kSetOrientation, c.orientation);
        begin();
        ASSERT_EQ(pdev->jobLayout.posterOverlap, DWORD(c.marks));
        page(0);
        const std::vector<Page> sheets = finish();
        ASSERT_EQ(sheets.size(), 4u);
        PosterTiles tiles{};
        ASSERT_EQ(Poster_Geometry(&pdev->pageState, pdev->resolutionX, pdev->resolutionY, &tiles), 0);
        for (size_t n = 0; n < sheets.size(); ++n) {
            SCOPED_TRACE(n);
            ASSERT_EQ(order(sheets[n]), std::vector<int>{0});
            PageMatrix want{};
            ASSERT_EQ(Poster_TileTransform(&want, &tiles, c.tiles[n]), 0);
            expectPlaced(sheets[n].marks[0], want);
            EXPECT_NEAR(std::hypot(sheets[n].marks[0].ctm[0], sheets[n].marks[0].ctm[1]), 2, 0.01);  // twice its size
            EXPECT_EQ(sheets[n].strokes.size(), c.marks ? 12u : 0u);
        }
        if (c.marks) expectPosterMarks(sheets);
        disablePdev(reinterpret_cast<DHPDEV>(pdev));
        pdev = nullptr;
    }
}

// A 2 x 2 poster, asked one- or two-sided, prints its four tiles one-sided, each on a sheet of
// its own, in reading order: the page's top left quarter first, then top right, bottom left and
// bottom right. The job header says nothing of two sides, and its information says SIMPLEX.
TEST_F(HeldJob, APosterPrintsItsQuartersInReadingOrderOneSided) {
    for (WORD duplex : {1, 2}) {
        SCOPED_TRACE(duplex);
        set(kSetPosterBooklet, 1);
        set(kSetPosterTiles, 0x202);
        set(kSetDuplex, duplex);
        begin();
        page(0);
        const std::vector<Page> sheets = finish();
        ASSERT_EQ(sheets.size(), 4u);
        EXPECT_FALSE(hasLine("@PJL SET DUPLEX=ON"));
        EXPECT_TRUE(hasLine("@PJL COMMENT TZJOBINFO DUPLEXTYPE=SIMPLEX"));
        const SheetLayout& doc = pdev->pageState.document;
        const SheetLayout& out = pdev->pageState.output;
        const double pw = double(doc.printWidth) * pdev->resolutionX / 254, ph = double(doc.printHeight) * pdev->resolutionY / 254;
        const double cx = double(out.paperWidth) * pdev->resolutionX / 508, cy = double(out.paperHeight) * pdev->resolutionY / 508;
        const char* want[4] = {"top left", "top right", "bottom left", "bottom right"};
        for (size_t n = 0; n < sheets.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_NE(sheets[n].side, "front");
            EXPECT_NE(sheets[n].side, "back");
            // The sheet's middle carried back onto the page.
            const double* t = sheets[n].marks.at(0).ctm;
            const double det = t[0] * t[3] - t[1] * t[2];
            const double x = ((cx - t[4]) * t[3] - (cy - t[5]) * t[2]) / det;
            const double y = ((cy - t[5]) * t[0] - (cx - t[4]) * t[1]) / det;
            const std::string quarter = std::string(y < ph / 2 ? "top" : "bottom") + (x < pw / 2 ? " left" : " right");
            EXPECT_EQ(quarter, want[n]) << x << "," << y << " of " << pw << " x " << ph;
        }
        disablePdev(reinterpret_cast<DHPDEV>(pdev));
        pdev = nullptr;
    }
}

// The poster marks' dashes are in the job's resolution setting, their places and pen in the
// page's resolution: a device mode whose setting says otherwise than the page the job laid out
// changes the dashes alone; an unset one gives 600.
TEST_F(HeldJob, PosterMarksDashInTheResolutionSetting) {
    struct Case {
        SHORT setting;  // 20, as the device mode holds it when the marks are drawn
        long unit;      // the dashes' dots an inch
    } const cases[] = {{300, 300}, {1200, 1200}, {0, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        set(kSetPosterBooklet, 1);
        set(kSetPosterTiles, 0x202);
        set(kSetPosterMarks, 1);
        begin();
        // The page laid out and drawn; its tiles, with their marks, go out as it ends.
        ASSERT_TRUE(startPage(&surface));
        RECTL box{kMarkX, kMarkY, kMarkX + kMarkSize, kMarkY + kMarkSize};
        ASSERT_TRUE(bitBlt(&surface, nullptr, nullptr, nullptr, nullptr, &box, nullptr, nullptr, nullptr, nullptr, 0));
        ASSERT_EQ(pdev->resolutionX, 600);
        ASSERT_EQ(Pdev_SetSetting16(pdev, kSetResolution, c.setting), 0);
        ASSERT_TRUE(sendPage(&surface));
        const std::vector<Page> sheets = finish();
        ASSERT_EQ(sheets.size(), 4u);
        EXPECT_EQ(pdev->resolutionX, 600) << "the page keeps the resolution it was laid out in";
        expectPosterMarks(sheets, c.unit);
        disablePdev(reinterpret_cast<DHPDEV>(pdev));
        pdev = nullptr;
    }
}

TEST_F(HeldJob, ReverseOrderReplaysTheDocumentLastPageFirst) {
    set(kSetReverseOrder, 1);
    begin();
    pages(3);
    const std::vector<Page> sheets = finish();
    ASSERT_EQ(sheets.size(), 3u);
    for (size_t i = 0; i < sheets.size(); ++i) EXPECT_EQ(order(sheets[i]), std::vector<int>{int(2 - i)}) << i;
}

TEST_F(HeldJob, SignaturesPrintAsEachFills) {
    set(kSetPosterBooklet, 2);
    set(kSetBookletMode, 2);
    set(kSetBookletSheets, 4);
    begin();
    ASSERT_EQ(pdev->jobLayout.bookletValue, 4u);
    for (int i = 0; i < 15; ++i) page(i);
    EXPECT_TRUE(pdev->heldState & kHeldOpen);
    EXPECT_EQ(pdev->heldPageCount, 15u);
    // The sixteenth page's side fills the signature of four sheets: it is printed and the
    // store closed.
    page(15);
    EXPECT_EQ(pdev->heldState, 0u);
    page(16);
    EXPECT_TRUE(pdev->heldState & kHeldOpen);
    EXPECT_EQ(pdev->firstHeldPage, 16u);
    const std::vector<Page> sides = finish();
    // Eight sides of the first signature, from the outside in, then the lone page of the second.
    ASSERT_EQ(sides.size(), 9u);
    EXPECT_EQ(order(sides[0]), (std::vector<int>{0, 15}));
    EXPECT_EQ(order(sides[1]), (std::vector<int>{1, 14}));
    EXPECT_EQ(order(sides[7]), (std::vector<int>{7, 8}));
    EXPECT_EQ(order(sides[8]), std::vector<int>{16});
}

TEST_F(HeldJob, InReverseOrderSignaturesWaitForTheEndAndComeLastFirst) {
    set(kSetPosterBooklet, 2);
    set(kSetBookletMode, 2);
    set(kSetBookletSheets, 4);
    set(kSetReverseOrder, 1);
    begin();
    pages(16);
    // Nothing is printed before the end: every page stays held.
    EXPECT_EQ(pdev->heldPageCount, 16u);
    page(16);
    const std::vector<Page> sides = finish();
    // The second signature first, folded from the inside: an empty side and the lone page;
    // then the first, from its innermost sheet out.
    ASSERT_EQ(sides.size(), 10u);
    EXPECT_TRUE(sides[0].marks.empty());
    EXPECT_EQ(order(sides[1]), std::vector<int>{16});
    EXPECT_EQ(order(sides[2]), (std::vector<int>{7, 8}));
    EXPECT_EQ(order(sides[9]), (std::vector<int>{0, 15}));
}

// A model of the family whose driver collates copies itself.
class CollatingJob : public HeldJob {
protected:
    void SetUp() override {
        model = M714E_COLLATING_DDD;
        HeldJob::SetUp();
    }
};

TEST_F(CollatingJob, EachCollatedCopyBeginsWithItsCover) {
    constexpr WORD kCoverTray = 2;
    set(kSetCopies, 3);
    set(kSetCollate, 1);
    set(kSetCollateByDevice, 0);
    set(kSetCoverMode, 2);
    set(kSetCoverTray, kCoverTray);
    begin();
    ASSERT_TRUE(pdev->jobLayout.collateCopies);
    ASSERT_EQ(pdev->jobLayout.coverMode, 2u);
    pages(2);
    const std::vector<Page> sheets = finish();
    BYTE coverSource = 0;
    ASSERT_EQ(BeginPage_MediaSource(pdev, kCoverTray, &coverSource), 0);
    ASSERT_EQ(sheets.size(), 9u);
    for (int copy = 0; copy < 3; ++copy) {
        SCOPED_TRACE(copy);
        const Page& cover = sheets[size_t(copy) * 3];
        EXPECT_TRUE(cover.marks.empty());
        EXPECT_EQ(cover.source, std::to_string(coverSource));
        EXPECT_EQ(order(sheets[size_t(copy) * 3 + 1]), std::vector<int>{0});
        EXPECT_EQ(order(sheets[size_t(copy) * 3 + 2]), std::vector<int>{1});
        EXPECT_NE(sheets[size_t(copy) * 3 + 1].source, cover.source);
    }
}

}  // namespace
