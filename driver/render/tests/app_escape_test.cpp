// The application escapes on a PDEV of their own: the switch and object table, the colour mode,
// the layout overrides, the private block, the band group sequence and the band inputs'
// records; the bands, poster marks and frames as the independent reader takes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app_band.h"
#include "app_band_fixture.h"
#include "app_escape.h"
#include "held_replay.h"
#include "image_fixture.h"
#include "image_rotate.h"
#include "marks.h"
#include "render_fixture.h"
#include "render_services.h"

namespace {

using bandtest::Band;
using bandtest::Bytes;

// A PDEV with the extension on at a stream version.
class AppEscape : public rendertest::PdevTest {
protected:
    void SetUp() override {
        PdevTest::SetUp();
        ASSERT_EQ(AppLayout_Init(&pdev.extState, 0x2010000, 1, 1), 0);
        pdev.extState.extEnabled = 1;
    }
    int control(WORD function, WORD argument, ULONG outSize = 0, void* out = nullptr, DWORD size = 8) {
        BYTE in[8];
        std::memcpy(in, &size, 4);
        std::memcpy(in + 4, &function, 2);
        std::memcpy(in + 6, &argument, 2);
        return AppEscape_Control(&pdev, sizeof in, in, outSize, out);
    }
    int colour(WORD code) {
        BYTE in[6] = {6, 0, 0, 0};
        std::memcpy(in + 4, &code, 2);
        return AppEscape_ColourMode(&pdev, sizeof in, in, false);
    }
    int layout(WORD function, WORD value, ULONG outSize = 0, void* out = nullptr) {
        BYTE in[8] = {8, 0, 0, 0};
        std::memcpy(in + 4, &function, 2);
        std::memcpy(in + 6, &value, 2);
        return AppEscape_Layout(&pdev, sizeof in, in, outSize, out, false);
    }
    // A 4216 input of `bytes` whose size field says `size`.
    int store(const Bytes& bytes, DWORD size, ULONG inSize = 0) {
        Bytes in(4 + bytes.size());
        std::memcpy(in.data(), &size, 4);
        if (!bytes.empty()) std::memcpy(in.data() + 4, bytes.data(), bytes.size());
        return AppEscape_StoreBlock(&pdev, inSize ? inSize : ULONG(in.size()), in.data(), false);
    }
    void TearDown() override {
        if (pdev.block5031.data) GlobalFree(pdev.block5031.data);
        PdevTest::TearDown();
    }
};

TEST_F(AppEscape, ControlFunctionsAndTheirSizes) {
    EXPECT_EQ(control(kAppEnable, 0, 0, nullptr, 9), kAppBadSize);
    EXPECT_EQ(control(kAppDisable, 0), kAppDone);
    EXPECT_EQ(pdev.extState.extEnabled, 0u);
    EXPECT_EQ(control(kAppEnable, 0), kAppDone);
    EXPECT_EQ(pdev.extState.extEnabled, 1u);
    EXPECT_EQ(control(7, 0), kAppUnknownFunction);
    EXPECT_EQ(AppEscape_Control(&pdev, 8, nullptr, 0, nullptr), kAppFailed);
    BYTE short4[4] = {8, 0, 0, 0};
    EXPECT_EQ(AppEscape_Control(&pdev, sizeof short4, short4, 0, nullptr), kAppBadSize);

    DWORD signature = 0;
    EXPECT_EQ(control(kAppSignature, 0, 4, &signature), kAppDone);
    char text[5] = {char(signature >> 24), char(signature >> 16), char(signature >> 8), char(signature), 0};
    EXPECT_STREQ(text, "TZPE");
    EXPECT_EQ(control(kAppSignature, 0), kAppFailed);
    EXPECT_EQ(control(kAppSignature, 0, 2, &signature), kAppFailed);
}

// The object answer at both stream versions: 4354 has a row of its own at 2.1.
TEST_F(AppEscape, ObjectAnswersFollowTheStreamVersion) {
    struct Case {
        DWORD version;
        WORD object;
        int result;
        WORD escape;
        INT32 flags, a, b;
    } const cases[] = {
        {0x2000000, kAppObjectBand, kAppDone, 4210, 0, 0, 0},
        {0x2010000, kAppObjectBand, kAppDone, 4210, 16, 0, 0},
        {0x2000000, kAppObjectControl, kAppDone, 4209, 15, 65280, 65280},
        {0x2010000, kAppObjectLayout, kAppDone, 4212, 799, 139, 0},
        {0x2000000, kAppObjectColour, kAppUnknownCode, 0, 0, 0, 0},
        {0x2010000, kAppObjectColour, kAppDone, 4211, 31, 0, 0},
        {0x1000000, kAppObjectBand, kAppDone, 4210, 0, 0, 0},  // below 2.0 counts as 2.0
        {0x2010000, 4400, kAppUnknownCode, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.object));
        pdev.extState.extVersion = c.version;
        BYTE out[18] = {18};
        ASSERT_EQ(control(kAppQueryObject, c.object, sizeof out, out), c.result);
        if (c.result != kAppDone) continue;
        WORD escape;
        INT32 v[3];
        std::memcpy(&escape, out + 4, 2);
        std::memcpy(v, out + 6, 12);
        EXPECT_EQ(escape, c.escape);
        EXPECT_EQ(v[0], c.flags);
        EXPECT_EQ(v[1], c.a);
        EXPECT_EQ(v[2], c.b);
    }
    // The layout object without setting 4103 offers no choice bits.
    pdev.extState.extSetting4103 = 0;
    AppObjectRow row;
    ASSERT_EQ(AppExt_QueryObject(&pdev, kAppObjectLayout, &row), 0);
    EXPECT_EQ(row.flags, 799 & ~0xC);
    // The colour object needs a colour device and a tail that does not withhold it.
    pdev.extState.extColourDevice = 0;
    EXPECT_EQ(AppExt_QueryObject(&pdev, kAppObjectColour, nullptr), -1);
    pdev.extState.extColourDevice = 1;
    pdev.tail.withholdColourEscape = 1;
    EXPECT_EQ(AppExt_QueryObject(&pdev, kAppObjectColour, nullptr), -1);
    // An answer is written only into an output that holds it.
    BYTE small[12] = {18};
    EXPECT_EQ(control(kAppQueryObject, kAppObjectBand, sizeof small, small), kAppBadSize);
    BYTE unsized[18] = {};
    EXPECT_EQ(control(kAppQueryObject, kAppObjectBand, sizeof unsized, unsized), kAppDone);
    BYTE wrong[20] = {20};
    EXPECT_EQ(control(kAppQueryObject, kAppObjectBand, sizeof wrong, wrong), kAppBadSize);
    EXPECT_EQ(control(kAppQueryObject, kAppObjectBand), kAppFailed);
}

TEST_F(AppEscape, QueryModeAnswersWhileTheExtensionIsOn) {
    for (DWORD on : {1u, 0u}) {
        pdev.extState.extEnabled = on;
        EXPECT_EQ(AppEscape_Band(&pdev, 0, nullptr, true), int(on));
        EXPECT_EQ(AppEscape_ColourMode(&pdev, 0, nullptr, true), int(on));
        EXPECT_EQ(AppEscape_Layout(&pdev, 0, nullptr, 0, nullptr, true), int(on));
        EXPECT_EQ(AppEscape_StoreBlock(&pdev, 0, nullptr, true), int(on));
    }
}

TEST_F(AppEscape, ColourModeSteps) {
    struct Step {
        WORD code;
        int result;
        DWORD active;
        SHORT mode;
    } const steps[] = {
        {kColourMono, kAppNotNow, 0, -1},  // before the application takes the choice
        {0x1200, kAppUnknownCode, 0, -1},   {0x1206, kAppUnknownCode, 0, -1},
        {kColourChoose, kAppDone, 1, 0},    {kColourMono, kAppDone, 1, 1},
        {kColourFull, kAppDone, 1, 2},      {kColourAuto, kAppDone, 1, 0},
        {kColourLeave, kAppDone, 0, 0},     {kColourFull, kAppNotNow, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        EXPECT_EQ(colour(s.code), s.result);
        EXPECT_EQ(pdev.extState.colourModeActive, s.active);
        EXPECT_EQ(pdev.extState.colourMode, s.mode);
    }
    // Once the document has started the choice cannot be taken or left.
    pdev.ddiFlags |= kDdiDocStarted;
    EXPECT_EQ(colour(kColourChoose), kAppNotNow);
    EXPECT_EQ(colour(kColourLeave), kAppNotNow);
    pdev.ddiFlags = 0;
    pdev.extState.extEnabled = 0;
    EXPECT_EQ(colour(kColourChoose), kAppUnavailable);
}

TEST_F(AppEscape, LayoutOverrides) {
    const EscapeExtState& e = pdev.extState;
    EXPECT_EQ(layout(kLayoutSetNup, 4), kAppDone);
    EXPECT_EQ(e.overrideNup, 4);
    EXPECT_EQ(e.overrideNupOrder, 3);
    EXPECT_EQ(e.overrideOrientation, 1);
    EXPECT_EQ(e.overrideLayoutMode, kNoOverride);
    EXPECT_EQ(e.overridePosterTiles, 0);
    struct Case {
        WORD value;
        int result;
        WORD order;
    } const nups[] = {{1, kAppDone, 0}, {2, kAppDone, 1}, {8, kAppDone, 3}, {32, kAppDone, 3},
                      {3, kAppBadValue, 3}, {64, kAppBadValue, 3}};
    for (const Case& c : nups) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(layout(kLayoutSetNup, c.value), c.result);
        EXPECT_EQ(e.overrideNupOrder, c.order);
    }
    EXPECT_EQ(layout(kLayoutSetNup, 0), kAppDone);
    for (WORD v : {e.overrideNup, e.overrideNupOrder, e.overrideOrientation, e.overrideLayoutMode, e.overridePosterTiles})
        EXPECT_EQ(v, kNoOverride);
    // Two sides need the device mode's duplex field; one side and "as set" need nothing.
    EXPECT_EQ(layout(kLayoutSetDuplex, kDuplexOff), kAppDone);
    EXPECT_EQ(e.overrideDuplex, 1);
    EXPECT_EQ(layout(kLayoutSetDuplex, kDuplexLongEdge), kAppNotNow);
    EXPECT_EQ(layout(kLayoutSetDuplex, 0x1399), kAppBadValue);
    EXPECT_EQ(layout(kLayoutSetDuplex, kDuplexAsDevmode), kAppDone);
    EXPECT_EQ(e.overrideDuplex, kNoOverride);
    EXPECT_EQ(layout(0x1305, 0), kAppUnknownCode);
    EXPECT_EQ(layout(kLayoutGetDuplex, 0), kAppBadSize);
    EXPECT_EQ(layout(kLayoutGetNup, 0), kAppBadSize);
    BYTE nine[9] = {9};
    EXPECT_EQ(AppEscape_Layout(&pdev, sizeof nine, nine, 0, nullptr, false), kAppBadSize);
    EXPECT_EQ(AppEscape_Layout(&pdev, 8, nullptr, 0, nullptr, false), kAppFailed);
}

TEST_F(AppEscape, StoredBlockReplacedDroppedAndChecked) {
    EXPECT_EQ(store({1, 2, 3, 4, 5}, 5), kAppDone);
    ASSERT_NE(pdev.block5031.data, nullptr);
    EXPECT_EQ(Bytes(pdev.block5031.data, pdev.block5031.data + pdev.block5031.size), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(store({9, 8, 7, 6, 5, 4}, 6), kAppDone);
    EXPECT_EQ(Bytes(pdev.block5031.data, pdev.block5031.data + pdev.block5031.size), (Bytes{9, 8, 7, 6, 5, 4}));
    // A size that runs past the input is refused and the block stays.
    EXPECT_EQ(store({1, 2, 3, 4}, 400), kAppBadSize);
    EXPECT_EQ(pdev.block5031.size, 6u);
    EXPECT_EQ(store({}, 0x10000), kAppBadSize);
    EXPECT_EQ(store({1, 2}, 2), kAppFailed);
    EXPECT_EQ(pdev.block5031.data, nullptr);
    EXPECT_EQ(pdev.block5031.size, 0u);
    EXPECT_EQ(AppEscape_StoreBlock(&pdev, 4, nullptr, false), kAppFailed);
}

// A band header of one piece for the sequence.
Bytes header(DWORD total, DWORD offset, DWORD length, WORD group) {
    Bytes h(kBandHeaderSize);
    bandtest::put32(h, 8, total);
    bandtest::put32(h, 12, offset);
    bandtest::put32(h, 16, length);
    bandtest::put16(h, 20, group);
    return h;
}

TEST_F(AppEscape, BandPiecesShareTheirGroupNumber) {
    const WORD g = AppLayout_BandSequence(&pdev, header(256, 0, 100, 0).data());
    ASSERT_NE(g, 0);
    EXPECT_EQ(pdev.extState.bandGroup, g);
    // A piece that does not follow on is refused and the group waits for the right one.
    EXPECT_EQ(AppLayout_BandSequence(&pdev, header(256, 150, 100, g).data()), 0);
    EXPECT_EQ(pdev.extState.bandGroup, g);
    EXPECT_EQ(AppLayout_BandSequence(&pdev, header(256, 100, 100, g).data()), g);
    // One that would run past the group's length is refused and not counted.
    EXPECT_EQ(AppLayout_BandSequence(&pdev, header(256, 200, 57, g).data()), 0);
    EXPECT_EQ(pdev.extState.bandReceived, 200u);
    EXPECT_EQ(AppLayout_BandSequence(&pdev, header(256, 200, 56, g).data()), g);
    EXPECT_EQ(pdev.extState.bandGroup, 0);
    EXPECT_EQ(pdev.extState.bandReceived, 0u);
    // The next group has the next number; a piece naming another group drops the one open.
    const WORD next = AppLayout_BandSequence(&pdev, header(10, 0, 4, 0).data());
    EXPECT_EQ(next, g + 1);
    EXPECT_EQ(AppLayout_BandSequence(&pdev, header(10, 4, 6, WORD(next + 1)).data()), 0);
    EXPECT_EQ(pdev.extState.bandGroup, 0);
    // With no group open only a first piece of group 0 opens one.
    EXPECT_EQ(AppLayout_BandSequence(&pdev, header(10, 4, 6, next).data()), 0);
    EXPECT_EQ(AppLayout_BandSequence(&pdev, header(10, 0, 6, next).data()), 0);
}

TEST_F(AppEscape, GroupNumbersWrapAfter3FFF) {
    pdev.extState.bandSequence = 0x3FFE;
    EXPECT_EQ(AppLayout_BandSequence(&pdev, header(1, 0, 1, 0).data()), 0x3FFF);
    EXPECT_EQ(AppLayout_BandSequence(&pdev, header(1, 0, 1, 0).data()), 1);
}

// Every record, the rectangle and the piece must lie inside the input.
TEST_F(AppEscape, BandInputsWithOutsideOffsetsAreRefused) {
    Band s;
    s.piece = Bytes(20, 0xAB);
    s.rect = true;
    const Bytes good = bandtest::input(s);
    BandInput b;
    ASSERT_TRUE(Band_Parse(good.data(), DWORD(good.size()), &b));
    EXPECT_EQ(b.pieceLength, 20u);
    EXPECT_EQ(b.data, good.data() + bandtest::kDataAt);
    struct Case {
        const char* what;
        DWORD at;
        DWORD value;
    } const cases[] = {
        {"raster record beyond the input", 4, DWORD(good.size())},
        {"raster record running past the end", 4, DWORD(good.size()) - 31},
        {"no raster record", 4, 0},
        {"rectangle beyond", 24, DWORD(good.size()) - 7},
        {"format record beyond", bandtest::kRasterAt + 24, 0xFFFFFFF0u},
        {"data beyond", bandtest::kRasterAt + 20, DWORD(good.size()) - 19},
        {"data offset and length wrapping", bandtest::kRasterAt + 20, 0xFFFFFFFFu},
        {"a size above the buffer", 0, DWORD(good.size()) + 1},
        {"a size below the header", 0, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        bandtest::put32(bad, c.at, c.value);
        EXPECT_FALSE(Band_Parse(bad.data(), DWORD(bad.size()), &b));
        // The escape refuses such an input before it reads anything from it.
        EXPECT_EQ(AppEscape_Band(&pdev, ULONG(bad.size()), bad.data(), false), kAppBadSize);
    }
    // The size field is the input's: a shorter one hides the bytes after it.
    Bytes cut = good;
    bandtest::put32(cut, 0, DWORD(good.size()) - 1);
    EXPECT_FALSE(Band_Parse(cut.data(), DWORD(cut.size()), &b));
    for (ULONG n : {0u, 3u, 27u}) EXPECT_EQ(AppEscape_Band(&pdev, n, good.data(), false), kAppBadSize);
    EXPECT_EQ(AppEscape_Band(&pdev, 40, nullptr, false), kAppBadSize);
    EXPECT_EQ(AppEscape_Field(good.data(), 0, 100, 1), nullptr);
    EXPECT_EQ(AppEscape_Field(good.data(), 99, 100, 1), good.data() + 99);
    EXPECT_EQ(AppEscape_Field(good.data(), 99, 100, 2), nullptr);
}

TEST_F(AppEscape, OnlyCopiedBandsOfAnOpenExtensionAreTaken) {
    Band s;
    s.piece = Bytes(8, 0);
    s.rop = 0x00EE0086;  // SRCPAINT
    Bytes in = bandtest::input(s);
    EXPECT_EQ(AppEscape_Band(&pdev, ULONG(in.size()), in.data(), false), kAppUnavailable);
    pdev.extState.extEnabled = 0;
    s.rop = kBandRopSrcCopy;
    in = bandtest::input(s);
    EXPECT_EQ(AppEscape_Band(&pdev, ULONG(in.size()), in.data(), false), kAppUnavailable);
    EXPECT_EQ(pdev.extState.bandGroup, 0);
}

// The marker walk over streams cjpeg made, and over the faults a band may carry.
TEST(JpegMarkers, ComponentsAndFlags) {
    const Bytes gray = bandtest::jpeg(16, 8, 1), colour = bandtest::jpeg(16, 8, 3);
    ASSERT_FALSE(gray.empty());
    ASSERT_FALSE(colour.empty());
    Bytes late(5, 0x11);
    late.insert(late.end(), colour.begin(), colour.end());
    Bytes twice = {0xFF, 0xD8, 0xFF, 0xD8};
    twice.insert(twice.end(), colour.begin() + 2, colour.end());
    struct Case {
        const char* what;
        Bytes data;
        int result;
        DWORD components;
    } const cases[] = {
        {"gray", gray, 0, 1},
        {"colour", colour, 0, 3},
        {"start of image late", late, 0, 0},
        {"a second start of image", twice, 1, 0},
        {"start and end only", {0xFF, 0xD8, 0xFF, 0xD9}, 3, 0},
        {"no start of image first", {0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 16, 3, 0}, 0, 0},
        {"frame cut before its count", Bytes(colour.begin(), colour.begin() + 160), -1, 0},
        {"segment length past the end", {0xFF, 0xD8, 0xFF, 0xE0, 0x7F, 0xFF, 0, 0}, -1, 0},
        {"nothing", {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD n = 99;
        EXPECT_EQ(Jpeg_CountComponents(c.data.data(), &n, DWORD(c.data.size())), c.result);
        EXPECT_EQ(n, c.components);
    }
    const BYTE run[] = {0, 0xFF, 0, 0xFF, 0xD9, 0xFF};
    EXPECT_EQ(Jpeg_FindFF(run, 0, sizeof run), 3);
    EXPECT_EQ(Jpeg_FindFF(run, 4, sizeof run), -1);
    EXPECT_EQ(Jpeg_FindFF(run, 0, 4), -1);
}

TEST(Rotation, BytesOfThreeRowsOfTwoPixelsAtAlignmentFour) {
    ImageBuffer* buffer = ImageBuffer_New();
    ASSERT_NE(buffer, nullptr);
    struct Case {
        DWORD bytesPerPixel, alignment, stride;
    } const cases[] = {{1, 4, 4}, {1, 1, 3}, {2, 4, 8}, {3, 4, 12}, {4, 2, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytesPerPixel * 10 + c.alignment);
        const DWORD p = c.bytesPerPixel;
        // 3 rows of 2 pixels, each byte naming its row, pixel and byte.
        Bytes source(3 * 2 * p);
        for (DWORD j = 0; j < 3; ++j)
            for (DWORD i = 0; i < 2; ++i)
                for (DWORD k = 0; k < p; ++k) source[(j * 2 + i) * p + k] = BYTE(j * 16 + i * 4 + k + 1);
        BYTE* out = nullptr;
        ASSERT_EQ(Image_RotateBytes(buffer, 2, 3, 2 * p, p, source.data(), c.alignment, &out), 0);
        ASSERT_EQ(out, buffer->data);
        ASSERT_GE(buffer->size, c.stride * 2);
        for (DWORD i = 0; i < 2; ++i) {
            Bytes want(c.stride, 0);
            for (DWORD j = 0; j < 3; ++j)
                std::memcpy(&want[(2 - j) * p], &source[(j * 2 + i) * p], p);
            EXPECT_EQ(Bytes(out + i * c.stride, out + (i + 1) * c.stride), want) << "row " << i;
        }
    }
    BYTE* out = nullptr;
    const BYTE one[1] = {1};
    EXPECT_EQ(Image_RotateBytes(nullptr, 1, 1, 1, 1, one, 4, &out), 1);
    EXPECT_EQ(ImageBuffer_Free(buffer), 0);
}

// Bands, marks and frames as the reader takes them, on a page with a colour space set.
class Drawn : public rendertest::XlPiece {
protected:
    void SetUp() override {
        XlPiece::SetUp();
        ASSERT_EQ(AppLayout_Init(&pdev.extState, 0x2010000, 1, 1), 0);
        pdev.extState.extEnabled = 1;
        pdev.resolutionX = pdev.resolutionY = 600;
        pdev.pageState.document.printWidth = pdev.pageState.output.printWidth = 2000;
        pdev.pageState.document.printHeight = pdev.pageState.output.printHeight = 2870;
        pdev.drawState = GState_Create(&pdev);
        ASSERT_NE(pdev.drawState, nullptr);
    }
    void TearDown() override {
        (void)GState_Destroy(pdev.drawState);
        XlPiece::TearDown();
    }
    static std::vector<std::string> named(const std::vector<std::string>& lines, const std::string& op) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(op + " ", 0) == 0 || l == op) out.push_back(l);
        return out;
    }
    // The two numbers after the last ':' of a line's attribute `attr`.
    static std::pair<long, long> pair(const std::string& line, const std::string& attr) {
        const size_t at = line.find(attr + "=");
        if (at == std::string::npos) return {-99999, -99999};
        const size_t colon = line.find(':', at);
        long a = 0, b = 0;
        std::sscanf(line.c_str() + colon + 1, "%ld,%ld", &a, &b);
        return {a, b};
    }
    // Each line drawn as (x1, y1, x2, y2), from its cursor and end point.
    static std::vector<std::vector<long>> segments(const std::vector<std::string>& lines) {
        std::vector<std::vector<long>> out;
        std::pair<long, long> from{0, 0};
        for (const auto& l : lines) {
            if (l.rfind("SetCursor ", 0) == 0) from = pair(l, "Point");
            if (l.rfind("LinePath ", 0) == 0) {
                const auto to = pair(l, "EndPoint");
                out.push_back({from.first, from.second, to.first, to.second});
            }
        }
        return out;
    }
};

TEST_F(Drawn, PosterMarksAreTwelveDashedLinesOfAQuarterPoint) {
    struct Case {
        DWORD landscape;
        long W, H;
    } const cases[] = {{0, 2000 * 600 / 254, 2870 * 600 / 254}, {1, 2870 * 600 / 254, 2000 * 600 / 254}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.landscape);
        pdev.pageState.landscape = c.landscape;
        ASSERT_EQ(Marks_DrawPoster(&pdev), 0);
        const auto lines = ops();
        // 600 dots per inch: a quarter point is 2 dots, its half 1; 10 mm are 236 dots.
        EXPECT_EQ(named(lines, "SetPenWidth"), std::vector<std::string>{"SetPenWidth PenWidth=uint16:2"});
        // Dashes of resolution / 15 and resolution / 60.
        EXPECT_EQ(named(lines, "SetLineDash"), std::vector<std::string>{"SetLineDash LineDashStyle=uint16_array:[40,10]"});
        EXPECT_EQ(named(lines, "SetLineJoin"), std::vector<std::string>{"SetLineJoin LineJoinStyle=ubyte:1"});
        EXPECT_EQ(named(lines, "SetLineCap"), std::vector<std::string>{"SetLineCap LineCapStyle=ubyte:1"});
        EXPECT_EQ(named(lines, "SetROP"), std::vector<std::string>{"SetROP ROP3=ubyte:240"});
        EXPECT_EQ(named(lines, "SetClipToPage").size(), 1u);
        EXPECT_EQ(named(lines, "PaintPath").size(), 12u);
        const long g = 236, h = 236, x = 1, y = 1, r = c.W - 1, b = c.H - 1;
        const std::vector<std::vector<long>> want = {
            {x, y, x + g, y}, {x, y, x, y + h}, {r, y, r - g, y}, {r, y, r, y + h},
            {x, b, x + g, b}, {x, b, x, b - h}, {r, b, r - g, b}, {r, b, r, b - h},
            {c.W / 2 - g / 2, y, c.W / 2 + g / 2, y}, {c.W / 2 - g / 2, b, c.W / 2 + g / 2, b},
            {x, c.H / 2 + h / 2, x, c.H / 2 - h / 2}, {r, c.H / 2 + h / 2, r, c.H / 2 - h / 2},
        };
        EXPECT_EQ(segments(lines), want);
        // The cache is back on once the marks are done.
        EXPECT_EQ(pdev.drawState->cell.valid, 1u);
    }
    pdev.drawState->cell.valid = 0;
    ASSERT_EQ(Marks_DrawPoster(&pdev), 0);
    EXPECT_EQ(pdev.drawState->cell.valid, 0u);
}

TEST_F(Drawn, APosterPageGoingOutAsItIsTakesItsMarksAtOnce) {
    struct Case {
        DWORD poster, overlap;
        size_t lines;
    } const cases[] = {{1, 1, 12}, {1, 0, 0}, {0, 1, 0}};
    pdev.pageState.pagesPerSheet = pdev.pageState.nupColumns = pdev.pageState.nupRows = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poster * 10 + c.overlap);
        pdev.jobLayout.poster = c.poster;
        pdev.jobLayout.posterOverlap = c.overlap;
        ASSERT_EQ(Poster_FinishSheet(&pdev), 0);
        const auto lines = ops();
        EXPECT_EQ(named(lines, "PaintPath").size(), c.lines);
        // The marks' own transform, written whole, comes first.
        if (c.lines) {
            EXPECT_EQ(lines.front(), "SetPageDefaultCTM");
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST_F(Drawn, FramesAroundEachCellInASolidPen) {
    pdev.resolutionX = pdev.resolutionY = 1200;  // a quarter point is 4 dots, its half 2
    // left, bottom, right, top
    const LONG cells[2][4] = {{100, 1700, 1100, 200}, {1300, 1700, 2300, 200}};
    ASSERT_EQ(Frames_Draw(&pdev, 2, cells), 0);
    const auto lines = ops();
    EXPECT_EQ(named(lines, "SetPenWidth"), std::vector<std::string>{"SetPenWidth PenWidth=uint16:4"});
    EXPECT_EQ(named(lines, "SetLineDash"), std::vector<std::string>{"SetLineDash SolidLine=ubyte:0"});
    const std::vector<std::vector<long>> want = {
        {102, 202, 102, 1698},   {102, 1698, 1098, 1698}, {1098, 1698, 1098, 202},  {1098, 202, 102, 202},
        {1302, 202, 1302, 1698}, {1302, 1698, 2298, 1698}, {2298, 1698, 2298, 202}, {2298, 202, 1302, 202},
    };
    EXPECT_EQ(segments(lines), want);
    EXPECT_EQ(Frames_Draw(&pdev, 1, nullptr), -1);
}

TEST(Frames, OneFewerAfterAStampPage) {
    struct Case {
        WORD pages;
        DWORD stamp;
        DWORD frames;
    } const cases[] = {{4, 0, 4}, {4, 1, 3}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        DrvPdev p{};
        p.counters.pagesOnSide = c.pages;
        p.sideStampFlag = c.stamp;
        EXPECT_EQ(Frames_SideCount(&p), c.frames) << c.pages << " " << c.stamp;
    }
}

// A band written piece by piece: the colour space its components ask for, the position its
// rotation gives, the data whole and the image ended with the group.
TEST_F(Drawn, BandColourSpaceByComponents) {
    struct Case {
        int components;
        const char* space;
    } const cases[] = {{1, "SetColorSpace ColorSpace=ubyte:1"}, {3, "SetColorSpace ColorSpace=ubyte:6"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        Band s;
        s.piece = bandtest::jpeg(16, 8, c.components);
        ASSERT_FALSE(s.piece.empty());
        const Bytes in = bandtest::input(s);
        EXPECT_EQ(Band_JpegAllowed(&pdev, in.data(), DWORD(in.size())), c.components == 3 ? 1 : 0);
        pdev.pageColourMode = 0;
        ASSERT_EQ(Band_Write(&pdev, in.data(), DWORD(in.size()), true), 1);
        EXPECT_EQ(pdev.pageColourMode, c.components == 3 ? 2u : 0u);
        const auto lines = ops();
        EXPECT_EQ(named(lines, "SetColorSpace"), std::vector<std::string>{c.space});
        EXPECT_EQ(named(lines, "BeginImage").size(), 1u);
        EXPECT_EQ(named(lines, "EndImage").size(), 1u);
    }
}

TEST_F(Drawn, BandPositionsByRotation) {
    struct Case {
        WORD rotation;
        long x, y;
        const char* turn;
        const char* back;
    } const cases[] = {
        {0, 300, 500, nullptr, nullptr},
        {90, 500, -300 - 8, "SetPageRotation PageAngle=sint16:270", "SetPageRotation PageAngle=sint16:90"},
        {180, -300 - 16, -500 - 8, "SetPageRotation PageAngle=sint16:180", "SetPageRotation PageAngle=sint16:180"},
        {270, -500 - 16, 300, "SetPageRotation PageAngle=sint16:90", "SetPageRotation PageAngle=sint16:270"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        Band s;
        s.piece = bandtest::jpeg(16, 8, 3);
        s.rotation = c.rotation;
        s.x = 300, s.y = 500;
        const Bytes in = bandtest::input(s);
        ASSERT_EQ(Band_Write(&pdev, in.data(), DWORD(in.size()), true), 1);
        const auto lines = ops();
        const auto turns = named(lines, "SetPageRotation");
        if (!c.turn) {
            EXPECT_TRUE(turns.empty());
        } else {
            ASSERT_EQ(turns.size(), 2u);
            EXPECT_EQ(turns[0], c.turn);
            EXPECT_EQ(turns[1], c.back);
        }
        // The cursor just before the image is the band's position.
        const auto begin = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.rfind("BeginImage", 0) == 0; });
        ASSERT_NE(begin, lines.end());
        const auto cursor = std::find_if(std::make_reverse_iterator(begin), lines.rend(),
                                         [](const std::string& l) { return l.rfind("SetCursor", 0) == 0; });
        ASSERT_NE(cursor, lines.rend());
        EXPECT_EQ(pair(*cursor, "Point"), std::make_pair(c.x, c.y)) << *cursor;
    }
    Band s;
    s.piece = bandtest::jpeg(16, 8, 3);
    s.rotation = 45;
    const Bytes in = bandtest::input(s);
    EXPECT_EQ(Band_Write(&pdev, in.data(), DWORD(in.size()), true), kBandUnusable);
    EXPECT_TRUE(ops().empty());
}

TEST_F(Drawn, BandRecordsAndStreamsThatAreRefused) {
    const Bytes jpeg = bandtest::jpeg(16, 8, 3);
    Bytes late(3, 0);
    late.insert(late.end(), jpeg.begin(), jpeg.end());
    struct Case {
        const char* what;
        Band band;
        int result;
    };
    std::vector<Case> cases(5);
    cases[0] = {"reserved field set", Band{}, kBandUnusable};
    cases[0].band.reserved = 1;
    cases[1] = {"format size not the source's", Band{}, kBandUnusable};
    cases[1].band.sourceWidth = 17;
    cases[2] = {"not JPEG", Band{}, -1};
    cases[2].band.format = 3;
    cases[3] = {"start of image late", Band{}, -1};
    cases[3].band.piece = late;
    cases[4] = {"no frame", Band{}, -1};
    cases[4].band.piece = {0xFF, 0xD8, 0xFF, 0xD9};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.band.piece.empty()) c.band.piece = jpeg;
        Bytes in = bandtest::input(c.band);
        if (c.band.sourceWidth == 17) bandtest::put32(in, bandtest::kFormatAt, 16);
        EXPECT_EQ(Band_Write(&pdev, in.data(), DWORD(in.size()), true), c.result);
        EXPECT_EQ(Band_JpegAllowed(&pdev, in.data(), DWORD(in.size())), 0);
        EXPECT_TRUE(ops().empty());
    }
}

// A band's default clip is the printable page; a given rectangle is taken as it stands.
TEST_F(Drawn, BandClip) {
    Band s;
    s.piece = bandtest::jpeg(16, 8, 3);
    Bytes in = bandtest::input(s);
    ASSERT_EQ(Band_Write(&pdev, in.data(), DWORD(in.size()), true), 1);
    auto clips = named(ops(), "SetClipRectangle");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_NE(clips[0].find(":0,0," + std::to_string(2000 * 600 / 254 + 1) + "," + std::to_string(2870 * 600 / 254 + 1)),
              std::string::npos)
        << clips[0];
    s.rect = true;
    s.rectBox[0] = 10, s.rectBox[1] = 20, s.rectBox[2] = 300, s.rectBox[3] = 400;
    in = bandtest::input(s);
    ASSERT_EQ(Band_Write(&pdev, in.data(), DWORD(in.size()), true), 1);
    clips = named(ops(), "SetClipRectangle");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_NE(clips[0].find(":10,20,300,400"), std::string::npos) << clips[0];
}

// A piece above 0xFF00 bytes goes whole, so that the data after ReadImage is the length it
// announced: a real JPEG stream padded by a comment segment to 300,000 bytes.
TEST_F(Drawn, ALongPieceArrivesWhole) {
    const Bytes jpeg = bandtest::jpeg(16, 8, 3);
    Bytes big(jpeg.begin(), jpeg.begin() + 2);
    // Comment segments of at most 65535 bytes each, after the start of image.
    size_t pad = 300000 - jpeg.size();
    while (pad) {
        size_t n = std::min<size_t>(pad, 65537);
        if (pad - n != 0 && pad - n < 4) n -= 4;
        const size_t length = n - 2;
        big.push_back(0xFF), big.push_back(0xFE), big.push_back(BYTE(length >> 8)), big.push_back(BYTE(length));
        big.insert(big.end(), length - 2, BYTE('c'));
        pad -= n;
    }
    big.insert(big.end(), jpeg.begin() + 2, jpeg.end());
    ASSERT_EQ(big.size(), 300000u);
    Band s;
    s.piece = big;
    const Bytes in = bandtest::input(s);
    ASSERT_EQ(Band_Write(&pdev, in.data(), DWORD(in.size()), true), 1);
    const Bytes written = bytes();
    const auto at = std::search(written.begin(), written.end(), big.begin(), big.begin() + 64);
    ASSERT_NE(at, written.end());
    EXPECT_TRUE(std::equal(big.begin(), big.end(), at));
    // The length the ReadImage announced stands just before the data.
    DWORD announced = 0;
    ASSERT_GE(at - written.begin(), 5);
    EXPECT_EQ(*(at - 5), 0xFA);
    std::memcpy(&announced, &*(at - 4), 4);
    EXPECT_EQ(announced, 300000u);
    // The reader takes the image and PIL decodes the same pixels as djpeg.
    const auto images = rendertest::decodeImages(all, "page");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].pixels, bandtest::djpeg(big));
}

}  // namespace
