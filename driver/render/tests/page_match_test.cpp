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
#include <sstream>
#include <string>
#include <vector>

#include "feature_defaults.h"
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

// The device's pixels of a box filled with a one-bit raster pattern, read from the job as the
// device lays the tile: anchored at the pattern origin, each dot taking the source pixel under
// its centre. True where the pattern's bit is 0 (the hatch's line).
struct LaidPattern {
    long sourceWidth = 0, sourceHeight = 0, destWidth = 0, destHeight = 0, originX = 0, originY = 0;
    std::vector<std::vector<BYTE>> rows;
    bool ink(LONG x, LONG y) const {
        const long dx = ((x - originX) % destWidth + destWidth) % destWidth;
        const long dy = ((y - originY) % destHeight + destHeight) % destHeight;
        const long px = (2 * dx + 1) * sourceWidth / (2 * destWidth), py = (2 * dy + 1) * sourceHeight / (2 * destHeight);
        return !((rows.at(size_t(py)).at(size_t(px / 8)) >> (7 - px % 8)) & 1);
    }
};

// Every pattern-filled rectangle of a job in order: its box and the pattern in force.
std::vector<std::pair<std::vector<long>, LaidPattern>> patternFills(const rendertest::Decoded& d) {
    std::vector<std::pair<std::vector<long>, LaidPattern>> out;
    LaidPattern defining, current;
    for (const auto& l : d.lines) {
        if (op(l) == "BeginRastPattern") {
            defining = LaidPattern{};
            defining.sourceWidth = attr(l, "SourceWidth").at(0);
            defining.sourceHeight = attr(l, "SourceHeight").at(0);
            defining.destWidth = attr(l, "DestinationSize").at(0);
            defining.destHeight = attr(l, "DestinationSize").at(1);
        } else if (l.rfind("  pattern row ", 0) == 0) {
            const std::string hex = l.substr(l.find(": ") + 2);
            std::vector<BYTE> row;
            for (size_t i = 0; i + 1 < hex.size(); i += 2) row.push_back(BYTE(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
            defining.rows.push_back(row);
        } else if (op(l) == "SetBrushSource" && l.find("PatternSelectID") != std::string::npos) {
            current = defining;
            const std::vector<long> origin = attr(l, "PatternOrigin");
            if (origin.size() == 2) current.originX = origin[0], current.originY = origin[1];
        } else if (op(l) == "Rectangle") {
            out.emplace_back(attr(l, "BoundingBox"), current);
        }
    }
    return out;
}

// The six hatches at every resolution print the engine's pixels: lines a dot wide, eight dots
// apart, where the memory DC has them.
TEST_F(PageMatch, HatchesPrintTheEnginesPixelsAtEveryResolution) {
    constexpr LONG kSide = 96, kStep = 112, kTop = 16;
    auto box = [&](int style) { return RECT{16 + style * kStep, kTop, 16 + style * kStep + kSide, kTop + kSide}; };
    MemoryPage memory(16 + 6 * kStep, kTop + kSide + 16);
    HBRUSH hatches[6];
    SelectObject(memory.dc, GetStockObject(NULL_PEN));
    for (int style = 0; style < 6; ++style) {
        hatches[style] = CreateHatchBrush(style, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(memory.dc, hatches[style]);
        const RECT r = box(style);
        ASSERT_TRUE(Rectangle(memory.dc, r.left, r.top, r.right, r.bottom));
        SelectObject(memory.dc, old);
    }
    // The pattern settings scale the application's pattern brushes, never a hatch.
    struct {
        SHORT dpi, atResolution, patternDpi;
    } const jobs[] = {{300, 0, 0}, {600, 0, 0}, {1200, 0, 0}, {600, 1, 0}, {1200, 0, 300}};
    for (const auto& job : jobs) {
        SCOPED_TRACE(testing::Message() << job.dpi << " dpi, " << job.atResolution << "/" << job.patternDpi);
        at(job.dpi);
        set(kSetPatternAtResolution, job.atResolution);
        set(kSetPatternResolution, job.patternDpi);
        beginDoc(u"hatches");
        SelectObject(dc, GetStockObject(NULL_PEN));
        for (int style = 0; style < 6; ++style) {
            SelectObject(dc, hatches[style]);
            const RECT r = box(style);
            ASSERT_TRUE(Rectangle(dc, r.left, r.top, r.right, r.bottom));
        }
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        const auto d = rendertest::decodeStream(finish(), "", true);
        ASSERT_EQ(d.status, 0) << d.error;
        DeleteDC(dc);
        dc = nullptr;
        const auto fills = patternFills(d);
        ASSERT_EQ(fills.size(), 6u);
        for (int style = 0; style < 6; ++style) {
            SCOPED_TRACE(style);
            const RECT r = box(style);
            const LaidPattern& p = fills[size_t(style)].second;
            ASSERT_EQ(p.rows.size(), size_t(p.sourceHeight));
            // The box's last column and row are the engine's to leave out, as a rectangle without
            // a pen does.
            long differ = 0, pixels = 0;
            for (LONG y = r.top; y < r.bottom - 1; ++y)
                for (LONG x = r.left; x < r.right - 1; ++x, ++pixels) differ += p.ink(x, y) != memory.black(x, y);
            EXPECT_LE(double(differ), 0.005 * double(pixels))
                << differ << " of " << pixels << " dots differ; the tile is " << p.destWidth << " dots";
        }
    }
    for (HBRUSH h : hatches) DeleteObject(h);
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

// --- images under the JPEG setting: what cannot take JPEG takes the lossless coding ---

// A memory DC's picture of two colours in bands, `w` x `h`: what BitBlt copies to the page.
void twoColours(MemoryPage& m) {
    HBRUSH navy = CreateSolidBrush(RGB(0, 0, 128));
    for (LONG y = 0; y < m.height; y += 16) {
        RECT band{0, y, m.width, std::min<LONG>(y + 8, m.height)};
        HGDIOBJ old = SelectObject(m.dc, navy);
        SelectObject(m.dc, GetStockObject(NULL_PEN));
        Rectangle(m.dc, band.left, band.top, band.right + 1, band.bottom + 1);
        SelectObject(m.dc, old);
    }
    DeleteObject(navy);
}

TEST_F(PageMatch, ImagesThatCannotTakeJpegGoOutLosslessAndAsTheEngineHasThem) {
    set(kSetRasterTemp, 2);
    MemoryPage picture(180, 240);
    twoColours(picture);
    // The same picture as a two-colour DIB: indexed pixels, which JPEG does not take.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } mono{{sizeof(BITMAPINFOHEADER), 180, -240, 1, 1, BI_RGB, 0, 0, 0, 2, 0},
           {{0xFF, 0xFF, 0xFF, 0}, {0x80, 0, 0, 0}}};
    const LONG monoStride = (180 + 31) / 32 * 4;
    std::vector<BYTE> monoBits(size_t(monoStride) * 240, 0);
    for (LONG y = 0; y < 240; ++y)
        for (LONG x = 0; x < 180; ++x)
            if (picture.at(x, y) != RGB(0xFF, 0xFF, 0xFF)) monoBits[size_t(y) * monoStride + size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
    beginDoc(u"blits");
    // A source copy JPEG takes; then what it cannot: ROPs with the page and indexed pixels.
    ASSERT_TRUE(BitBlt(dc, 100, 100, 180, 240, picture.dc, 0, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(dc, 300, 100, 180, 240, picture.dc, 0, 0, SRCAND));
    ASSERT_TRUE(BitBlt(dc, 500, 100, 180, 240, picture.dc, 0, 0, SRCPAINT));
    ASSERT_EQ(StretchDIBits(dc, 700, 100, 180, 240, 0, 0, 180, 240, monoBits.data(),
                            reinterpret_cast<BITMAPINFO*>(&mono), DIB_RGB_COLORS, SRCCOPY), 240);
    const auto job = finish();
    const auto images = rendertest::decodeImages(job, "");
    ASSERT_EQ(images.size(), 4u);
    std::vector<BYTE> engine;
    for (LONG y = 0; y < 240; ++y)
        for (LONG x = 0; x < 180; ++x) {
            const COLORREF c = picture.at(x, y);
            engine.insert(engine.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    EXPECT_EQ(images[0].modes, "2");
    for (size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(images[i].modes.find_first_of('0'), std::string::npos) << "blocks " << images[i].modes;
        EXPECT_EQ(images[i].modes.find_first_of('2'), std::string::npos) << "blocks " << images[i].modes;
        EXPECT_EQ(images[i].pixels, engine);
    }
    // The indexed picture: its indices, coded, with the two colours as its palette.
    EXPECT_EQ(images[3].modes.find_first_of("02"), std::string::npos) << "blocks " << images[3].modes;
    std::vector<BYTE> indices;
    for (LONG y = 0; y < 240; ++y)
        indices.insert(indices.end(), monoBits.begin() + y * monoStride, monoBits.begin() + y * monoStride + (180 + 7) / 8);
    EXPECT_EQ(images[3].pixels, indices);
    EXPECT_EQ(images[3].palette, "ffffff000080");
    // Far smaller than the raw rows of the four (each raw the JPEG setting sent them so).
    EXPECT_LT(job.size(), (3 * size_t(180) * 240 * 3 + size_t(monoStride) * 240) / 8) << "bytes in the job";
}

// The model leaves image compression lossless unless the user asks otherwise.
TEST_F(PageMatch, TheModelsDefaultSendsImagesLossless) {
    const FeatureEntry* entry = FeatureHandler_Find(kSetRasterTemp);
    ASSERT_NE(entry, nullptr);
    void* value = nullptr;
    WORD type = 0;
    INT32 size = 0;
    int err = 0;
    ASSERT_EQ(Setting_GetDefault(description, nullptr, u"M714e", entry, &value, &type, &size, &err), 1);
    const INT32 byDefault = INT32(*static_cast<BYTE*>(value));
    Setting_FreeHandlerValue(entry, value, type);
    EXPECT_NE(byDefault, 0);
    EXPECT_NE(byDefault, 2);
    set(kSetRasterTemp, byDefault);
    MemoryPage picture(180, 240);
    twoColours(picture);
    beginDoc(u"default");
    ASSERT_TRUE(BitBlt(dc, 100, 100, 180, 240, picture.dc, 0, 0, SRCCOPY));
    const auto images = rendertest::decodeImages(finish(), "");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].modes, "3");  // delta row, the lossless coding of RGB rows
}

// Large images one after another (the later ones in the memory the earlier gave back, a smaller
// one in a larger block) each print their own pixels, as the engine draws the same calls.
TEST_F(PageMatch, LargeImagesInARowEachPrintTheirOwnPixels) {
    set(kSetRasterTemp, 1);
    struct Picture {
        LONG w, h;
        BYTE seed;
    } pictures[] = {{700, 600, 1}, {640, 560, 2}, {700, 600, 3}};
    auto pixels = [](const Picture& p) {
        const LONG stride = (p.w * 3 + 3) / 4 * 4;
        std::vector<BYTE> dib(size_t(stride) * size_t(p.h));
        for (LONG y = 0; y < p.h; ++y)
            for (LONG x = 0; x < p.w * 3; ++x) dib[size_t(y) * stride + size_t(x)] = BYTE(x * p.seed + y * 7 + p.seed * 40);
        return dib;
    };
    beginDoc(u"large images");
    std::vector<std::vector<BYTE>> engine;
    for (const Picture& p : pictures) {
        const std::vector<BYTE> dib = pixels(p);
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), p.w, -p.h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        ASSERT_EQ(StretchDIBits(dc, 100, 100, p.w, p.h, 0, 0, p.w, p.h, dib.data(), &info, DIB_RGB_COLORS, SRCCOPY), p.h);
        MemoryPage m(p.w, p.h);
        ASSERT_EQ(StretchDIBits(m.dc, 0, 0, p.w, p.h, 0, 0, p.w, p.h, dib.data(), &info, DIB_RGB_COLORS, SRCCOPY), p.h);
        std::vector<BYTE> rgb;
        for (LONG y = 0; y < p.h; ++y)
            for (LONG x = 0; x < p.w; ++x) {
                const COLORREF c = m.at(x, y);
                rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
            }
        engine.push_back(std::move(rgb));
    }
    const auto images = rendertest::decodeImages(finish(), "");
    ASSERT_EQ(images.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(images[i].pixels == engine[i]);
    }
}

// --- greyscale jobs: grey colour space, one byte a pixel, brushes grey too ---

BYTE greyOf(COLORREF c) { return BYTE((GetBValue(c) * 28 + GetGValue(c) * 151 + GetRValue(c) * 77) >> 8); }

TEST_F(PageMatch, AGreyscaleJobPrintsEveryColourGrey) {
    set(kSetColourMode, 1);
    set(kSetColourSelect, 1);
    set(kSetRasterTemp, 1);
    // A colour field, as the main job's photograph.
    constexpr LONG w = 64, h = 48;
    std::vector<BYTE> photo(size_t(w) * h * 3);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            BYTE* p = &photo[(size_t(y) * w + size_t(x)) * 3];
            p[0] = BYTE(x * 4), p[1] = BYTE(255 - y * 5), p[2] = BYTE((x + y) * 2);
        }
    const COLORREF blue = RGB(0, 64, 192);
    MemoryPage memory(w, h);
    rendertest::drawPicture(memory.dc, photo, w, h, 0, 0);
    beginDoc(u"grey");
    rendertest::drawPicture(dc, photo, w, h, 100, 100);
    HBRUSH brush = CreateSolidBrush(blue);
    HGDIOBJ old = SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Rectangle(dc, 300, 100, 400, 200));
    // A one-bit logo through the brush, with the ROP that paints the brush where it is black.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } mono{{sizeof(BITMAPINFOHEADER), 32, 32, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    std::vector<BYTE> ring(4 * 32, 0x0F);
    ASSERT_EQ(StretchDIBits(dc, 500, 100, 32, 32, 0, 0, 32, 32, ring.data(), reinterpret_cast<BITMAPINFO*>(&mono),
                            DIB_RGB_COLORS, 0x00B8074A), 32);
    SelectObject(dc, old);
    DeleteObject(brush);
    const auto job = finish();
    const auto d = printed(job);
    // No colour space but grey on the page, and the brush at the grey of its colour.
    bool inPage = false;
    for (const auto& l : d.lines) {
        if (op(l) == "BeginPage") inPage = true;
        if (!inPage) continue;
        if (op(l) == "SetColorSpace") {
            EXPECT_EQ(attr(l, "ColorSpace"), std::vector<long>{1}) << l;
        }
        if (op(l) == "SetBrushSource" && l.find("GrayLevel") != std::string::npos) {
            EXPECT_EQ(attr(l, "GrayLevel"), std::vector<long>{greyOf(blue)}) << l;
        }
        EXPECT_EQ(l.find("RGBColor"), std::string::npos) << l;
    }
    const auto images = rendertest::decodeImages(job, "");
    ASSERT_EQ(images.size(), 2u);
    ASSERT_EQ(images[0].components, 1u);
    std::vector<BYTE> engine;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) engine.push_back(greyOf(memory.at(x, y)));
    EXPECT_EQ(images[0].pixels, engine);
    EXPECT_EQ(images[1].components, 1u);  // the logo's two levels
    EXPECT_EQ(images[1].palette, "00ff");
}

// An application's black and white (dmColor DMCOLOR_MONOCHROME with DM_COLOR, in the device mode
// it hands CreateDCW) prints as the driver's own greyscale mode does: the header says
// GRAYSCALE, the pages hold grey colour spaces only, and the job is the same size; its colour
// (DMCOLOR_COLOR) on the greyscale mode prints colour.
TEST_F(PageMatch, AnApplicationsBlackAndWhitePrintsAsTheGreyscaleMode) {
    constexpr LONG w = 64, h = 48;
    std::vector<BYTE> photo(size_t(w) * h * 3);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            BYTE* p = &photo[(size_t(y) * w + size_t(x)) * 3];
            p[0] = BYTE(x * 4), p[1] = BYTE(255 - y * 5), p[2] = BYTE((x + y) * 2);
        }
    // The application's device mode is the short one DocumentPropertiesW hands out.
    const auto print = [&](const char16_t* name) {
        DrvDevmode application = spooled.dm;
        application.pub.dmDriverExtra = WORD(kDrvShortSize - kDrvPublicSize);
        EXPECT_EQ(PrivBlocks_Save(printer, description, nullptr, kUserSettingsStore, nullptr, 0, spooled.dm.ndev,
                                  nullptr, 0),
                  1);
        dc = CreateDCW(nullptr, m714e::hosts::kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(&application));
        EXPECT_NE(dc, nullptr);
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = name;
        job = StartDocW(dc, &doc);
        EXPECT_GT(job, 0);
        EXPECT_GT(StartPage(dc), 0);
        rendertest::drawPicture(dc, photo, w, h, 100, 100);
        HBRUSH brush = CreateSolidBrush(RGB(0, 64, 192));
        HGDIOBJ old = SelectObject(dc, brush);
        SelectObject(dc, GetStockObject(NULL_PEN));
        EXPECT_TRUE(Rectangle(dc, 300, 100, 400, 200));
        SelectObject(dc, old);
        DeleteObject(brush);
        const auto job = finish();
        DeleteDC(dc);
        dc = nullptr;
        return job;
    };
    const DrvDevmode colour = spooled.dm;
    spooled.dm.pub.dmColor = 1;  // DMCOLOR_MONOCHROME
    spooled.dm.pub.dmFields |= DM_COLOR;
    const std::vector<BYTE> asked = print(u"black and white");
    spooled.dm = colour;
    // The greyscale mode as the driver's pages leave it: dmColor follows the colour mode and its
    // pair (setting 345, black only by the model's default), so it is no request of its own.
    set(kSetColourSelect, 1);
    UINT64 pair = 0;
    WORD kind = 0;
    INT32 size = 0;
    ASSERT_EQ(DrvDmaGetValue(345, &spooled.dm, nullptr, &kind, &size, &pair), 0);
    spooled.dm.pub.dmColor = (pair & 0xFF) == 1 ? 1 : 2;
    const std::vector<BYTE> greyscale = print(u"greyscale");
    for (const auto* job : {&asked, &greyscale}) {
        const auto d = printed(*job);
        int render = 0, spaces = 0;
        for (const auto& l : d.lines) {
            if (l.rfind("@PJL SET RENDERMODE=", 0) == 0) {
                EXPECT_EQ(l, "@PJL SET RENDERMODE=GRAYSCALE");
                ++render;
            }
            if (op(l) == "SetColorSpace") {
                EXPECT_EQ(attr(l, "ColorSpace"), std::vector<long>{1}) << l;
                ++spaces;
            }
            if (op(l) == "BeginPage") {
                EXPECT_EQ(l.find("ColorSpace"), std::string::npos) << l;
            }
        }
        EXPECT_EQ(render, 1);
        EXPECT_GT(spaces, 0);
    }
    // The document names differ by a few bytes; the pages must not.
    EXPECT_NEAR(double(asked.size()), double(greyscale.size()), 0.01 * double(greyscale.size()));

    // The application's colour (DMCOLOR_COLOR) on the greyscale mode prints colour.
    spooled.dm.pub.dmColor = 2;
    spooled.dm.pub.dmFields |= DM_COLOR;
    const auto d = printed(print(u"colour"));
    int colourSpaces = 0;
    for (const auto& l : d.lines) {
        if (l.rfind("@PJL SET RENDERMODE=", 0) == 0) {
            EXPECT_EQ(l, "@PJL SET RENDERMODE=COLOR");
        }
        if (op(l) == "SetColorSpace" && attr(l, "ColorSpace") == std::vector<long>{2}) ++colourSpaces;
    }
    EXPECT_GT(colourSpaces, 0);
}

// In the printer's automatic colour mode each page says in the job's information whether it
// holds colour: a colour photograph's page COLOR, a page of black rules MONOCHROME.
TEST_F(PageMatch, TheJobInformationSaysWhichPagesHoldColour) {
    UINT64 mode = 0;
    WORD kind = 0;
    INT32 size = 0;
    ASSERT_EQ(DrvDmaGetValue(kSetColourSelect, &spooled.dm, nullptr, &kind, &size, &mode), 0);
    ASSERT_EQ(mode & 0xFF, 0u) << "the model's default: automatic";
    constexpr LONG w = 64, h = 48;
    std::vector<BYTE> photo(size_t(w) * h * 3);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            BYTE* p = &photo[(size_t(y) * w + size_t(x)) * 3];
            p[0] = BYTE(x * 4), p[1] = BYTE(255 - y * 5), p[2] = BYTE((x + y) * 2);
        }
    beginDoc(u"photo and text");
    rendertest::drawPicture(dc, photo, w, h, 100, 100);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, black);
    ASSERT_TRUE(Rectangle(dc, 100, 100, 1000, 130));
    ASSERT_TRUE(Rectangle(dc, 100, 200, 1000, 210));
    SelectObject(dc, old);
    DeleteObject(black);
    const auto d = printed(finish());
    std::vector<std::string> modes;
    for (const auto& l : d.lines)
        if (l.rfind("@PJL COMMENT TZJOBINFO PAGEINFO=", 0) == 0) {
            const size_t at = l.find("MODE[");
            modes.push_back(at == std::string::npos ? "" : l.substr(at + 5, l.find(']', at) - at - 5));
        }
    EXPECT_EQ(modes, (std::vector<std::string>{"COLOR", "MONOCHROME"}));
}

}  // namespace
