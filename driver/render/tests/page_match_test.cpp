// The printed page against the engine's own drawing: the same calls made on the printer's DC
// and on a memory DC, the job read back by the independent reader and set beside the memory
// bitmap: pattern fills, dashed lines, the printable area, images and greyscale jobs.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddi.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "image_fixture.h"
#include "module_fixture.h"
#include "render_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A 24-bit top-down bitmap on a memory DC, white, for the engine's drawing of the same calls.
struct MemoryPage {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    LONG width = 0, height = 0, stride = 0;
    MemoryPage(LONG w, LONG h) : width(w), height(h), stride((w * 3 + 3) / 4 * 4) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* raw = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
        bits = static_cast<BYTE*>(raw);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        if (bits) std::fill(bits, bits + size_t(stride) * size_t(h), BYTE(0xFF));
    }
    ~MemoryPage() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Red, green and blue of a pixel.
    COLORREF at(LONG x, LONG y) const {
        const BYTE* p = bits + size_t(y) * size_t(stride) + size_t(x) * 3;
        return RGB(p[2], p[1], p[0]);
    }
    bool black(LONG x, LONG y) const { return at(x, y) == RGB(0, 0, 0); }
};

// An attribute's values on a reader line ("Name=type:1,2", arrays as "[1,2]"), or none.
std::vector<long> attr(const std::string& line, const std::string& name) {
    std::vector<long> out;
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return out;
    const size_t colon = line.find(':', at);
    std::string values = line.substr(colon + 1, line.find(' ', colon) - colon - 1);
    values.erase(std::remove_if(values.begin(), values.end(), [](char c) { return c == '[' || c == ']'; }),
                 values.end());
    std::istringstream in(values);
    std::string v;
    while (std::getline(in, v, ',')) out.push_back(std::strtol(v.c_str(), nullptr, 10));
    return out;
}
std::string op(const std::string& line) { return line.substr(0, line.find(' ')); }
// The bytes of an operator's data as the reader shows them (the first 32).
std::vector<BYTE> data(const std::string& line) {
    std::vector<BYTE> out;
    const size_t at = line.find(" data=");
    if (at == std::string::npos) return out;
    const std::string hex = line.substr(line.find(':', at) + 1);
    for (size_t i = 0; i + 1 < hex.size() && std::isxdigit(BYTE(hex[i])); i += 2)
        out.push_back(BYTE(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

// A job on the printer's DC at a resolution, its pages drawn by the caller, read back whole once.
class PageMatch : public rendertest::PrinterDoc {
protected:
    void at(SHORT dpi) {
        set16(kSetResolution, dpi);
        set16(kSetResolutionY, dpi);
    }
    rendertest::Decoded printed(const std::vector<BYTE>& job, bool pages = false) {
        auto d = rendertest::decodeStream(job, "", false, pages);
        EXPECT_EQ(d.status, 0) << d.error;
        return d;
    }
    static std::vector<std::string> named(const rendertest::Decoded& d, const std::string& name) {
        std::vector<std::string> out;
        for (const auto& l : d.lines)
            if (op(l) == name) out.push_back(l);
        return out;
    }
};

// --- pattern brushes: one device dot a pattern pixel, as the engine paints them ---

// The main job's checker: an 8 x 8 one-bit pattern whose rows alternate 0xAA and 0x55.
HBRUSH checkerBrush(HBITMAP* bits) {
    static const BYTE kChecker[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    *bits = CreateBitmap(8, 8, 1, 1, kChecker);
    return CreatePatternBrush(*bits);
}

TEST_F(PageMatch, APatternPixelIsOneDeviceDotAtEveryResolution) {
    const RECT box{40, 40, 120, 104};
    MemoryPage memory(160, 160);
    HBITMAP bits = nullptr;
    HBRUSH brush = checkerBrush(&bits);
    HGDIOBJ oldPen = SelectObject(memory.dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(memory.dc, brush);
    ASSERT_TRUE(Rectangle(memory.dc, box.left, box.top, box.right, box.bottom));
    SelectObject(memory.dc, oldBrush);
    SelectObject(memory.dc, oldPen);
    for (SHORT dpi : {300, 600, 1200}) {
        SCOPED_TRACE(dpi);
        at(dpi);
        beginDoc(u"checker");
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, brush);
        ASSERT_TRUE(Rectangle(dc, box.left, box.top, box.right, box.bottom));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        const auto d = printed(finish());
        DeleteDC(dc);
        dc = nullptr;
        const auto patterns = named(d, "BeginRastPattern");
        const auto rows = named(d, "ReadRastPattern");
        ASSERT_EQ(patterns.size(), 1u);
        ASSERT_EQ(rows.size(), 1u);
        const std::vector<long> size = attr(patterns[0], "DestinationSize");
        ASSERT_EQ(size, (std::vector<long>{8, 8}));
        ASSERT_EQ(attr(patterns[0], "SourceWidth"), std::vector<long>{8});
        // The pattern as the device lays it from the page origin, beside the engine's pixels in
        // the box: the same dots, black where the pattern's bit is 0. (The box's last column and
        // row are the engine's to leave out, as a rectangle without a pen does.)
        const std::vector<BYTE> pattern = data(rows[0]);
        ASSERT_EQ(pattern.size(), 32u);
        int differ = 0;
        for (LONG y = box.top; y < box.bottom - 1; ++y)
            for (LONG x = box.left; x < box.right - 1; ++x) {
                const LONG px = x % size[0] * 8 / size[0], py = y % size[1] * 8 / size[1];
                const bool ink = !((pattern[size_t(py) * 4] >> (7 - px)) & 1);
                differ += ink != memory.black(x, y);
            }
        EXPECT_EQ(differ, 0);
    }
    DeleteObject(brush);
    DeleteObject(bits);
}

// A hatch: its lines are whole dots wide and cover as much of the box as the engine's hatch.
TEST_F(PageMatch, HatchLinesAreWholeDotsAndInkTheBoxAsTheEngineDoes) {
    for (int style : {HS_HORIZONTAL, HS_CROSS, HS_DIAGCROSS}) {
        SCOPED_TRACE(style);
        MemoryPage memory(160, 160);
        HBRUSH hatch = CreateHatchBrush(style, RGB(0, 0, 0));
        SelectObject(memory.dc, GetStockObject(NULL_PEN));
        HGDIOBJ oldBrush = SelectObject(memory.dc, hatch);
        ASSERT_TRUE(Rectangle(memory.dc, 16, 16, 144, 144));
        SelectObject(memory.dc, oldBrush);
        int engineInk = 0;
        for (LONG y = 16; y < 144; ++y)
            for (LONG x = 16; x < 144; ++x) engineInk += memory.black(x, y);
        beginDoc(u"hatch");
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, hatch);
        ASSERT_TRUE(Rectangle(dc, 16, 16, 144, 144));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        const auto d = printed(finish());
        DeleteDC(dc);
        dc = nullptr;
        DeleteObject(hatch);
        const auto patterns = named(d, "BeginRastPattern");
        ASSERT_EQ(patterns.size(), 1u);
        const long source = attr(patterns[0], "SourceWidth").at(0);
        const std::vector<long> size = attr(patterns[0], "DestinationSize");
        ASSERT_EQ(size.size(), 2u);
        EXPECT_EQ(size[0] % source, 0) << "a hatch pixel is " << size[0] << "/" << source << " dots";
        EXPECT_EQ(size[1] % attr(patterns[0], "SourceHeight").at(0), 0);
        // The pattern's share of ink (bit 0 is the line) against the engine's in the box.
        const auto rows = named(d, "ReadRastPattern");
        ASSERT_EQ(rows.size(), 1u);
        const std::vector<BYTE> bitsOf = data(rows[0]);
        ASSERT_EQ(bitsOf.size(), 32u) << "only the first 32 bytes of a 16 x 16 pattern are shown";
        int lines = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) lines += !((bitsOf[size_t(y) * 4 + size_t(x / 8)] >> (7 - x % 8)) & 1);
        EXPECT_NEAR(lines / 128.0, engineInk / (128.0 * 128.0), 0.02);
    }
}

// --- dashed cosmetic lines: style units, each side at its own style step ---

// The runs of a horizontal line on a memory page: lengths of ink and of gaps, alternating,
// from its first dot; the last, cut by the line's end, left out.
std::vector<long> runs(const MemoryPage& page, LONG y, LONG from, LONG to) {
    std::vector<long> out;
    bool ink = true;
    long n = 0;
    for (LONG x = from; x < to; ++x) {
        if (page.black(x, y) == ink) {
            ++n;
            continue;
        }
        out.push_back(n);
        ink = !ink;
        n = 1;
    }
    return out;
}

TEST_F(PageMatch, DashedLinesKeepTheirStyleInStyleUnits) {
    // The screen's style unit is 3 pixels (1/25 inch at 96 dpi); the printer's is 1/25 inch of
    // its own dots, as its GDIINFO's style step gives.
    constexpr long kScreenUnit = 3;
    for (DWORD style : {DWORD(PS_DASH), DWORD(PS_DOT)}) {
        SCOPED_TRACE(style);
        HPEN pen = CreatePen(int(style), 1, RGB(0, 0, 0));
        MemoryPage memory(400, 20);
        HGDIOBJ old = SelectObject(memory.dc, pen);
        const POINT line[2] = {{0, 10}, {400, 10}};
        ASSERT_TRUE(Polyline(memory.dc, line, 2));
        SelectObject(memory.dc, old);
        const std::vector<long> engine = runs(memory, 10, 0, 400);
        ASSERT_GE(engine.size(), 4u);
        for (SHORT dpi : {600, 1200}) {
            SCOPED_TRACE(dpi);
            at(dpi);
            beginDoc(u"dashes");
            SelectObject(dc, pen);
            ASSERT_TRUE(Polyline(dc, line, 2));
            SelectObject(dc, GetStockObject(BLACK_PEN));
            const auto d = printed(finish());
            DeleteDC(dc);
            dc = nullptr;
            const auto dashes = named(d, "SetLineDash");
            ASSERT_EQ(dashes.size(), 1u);
            const std::vector<long> printedDash = attr(dashes[0], "LineDashStyle");
            ASSERT_EQ(printedDash.size(), 2u);
            const long unit = dpi / 25;
            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ(printedDash[i % 2] / unit, engine[i] / kScreenUnit) << "element " << i;
            EXPECT_EQ(printedDash[0] % unit, 0);
            EXPECT_EQ(printedDash[1] % unit, 0);
        }
        DeleteObject(pen);
    }
}

// --- the printable area: what the application may draw on lies on the paper ---

TEST_F(PageMatch, ARectangleOfTheWholePrintableAreaPrintsWhole) {
    struct Case {
        SHORT dpi;
        int margin;  // the A4 record's margins of 4.2 mm, in dots
    } const cases[] = {{600, 99}, {1200, 198}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        at(c.dpi);
        beginDoc(u"printable area");
        const int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
        const int pw = GetDeviceCaps(dc, PHYSICALWIDTH), ph = GetDeviceCaps(dc, PHYSICALHEIGHT);
        const int ox = GetDeviceCaps(dc, PHYSICALOFFSETX), oy = GetDeviceCaps(dc, PHYSICALOFFSETY);
        EXPECT_EQ(ox, c.margin);
        EXPECT_EQ(oy, c.margin);
        // The sheet less its two margins (201.6 x 288.6 mm, rounded to whole dots).
        EXPECT_EQ(w, (2016 * c.dpi + 127) / 254);
        EXPECT_EQ(h, (2886 * c.dpi + 127) / 254);
        EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 202);
        EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 289);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        ASSERT_TRUE(Rectangle(dc, 0, 0, w, h));
        const auto d = printed(finish(), true);
        DeleteDC(dc);
        dc = nullptr;
        // The frame as the page carries it: inside the sheet, its far edges within the paper.
        std::vector<long> box;
        for (const auto& l : d.lines) {
            const size_t at = l.find(" mark=Rectangle:");
            if (at == std::string::npos) continue;
            std::string onPage = l.substr(l.find('>', at) + 1);
            onPage = onPage.substr(0, onPage.find('@'));
            std::replace(onPage.begin(), onPage.end(), ',', ' ');
            std::istringstream in(onPage);
            for (long v; in >> v;) box.push_back(v);
        }
        ASSERT_EQ(box.size(), 4u);
        EXPECT_EQ(box, (std::vector<long>{ox, oy, ox + w, oy + h}));
        EXPECT_LT(box[2], pw);
        EXPECT_LT(box[3], ph);
    }
}

}  // namespace
