// The application escapes through the module as an application reaches them: layout overrides
// that hold for one job and leave the device mode as it was, and a JPEG band sent in pieces
// through ExtEscape on the printer's DC, read back from the spooled job by the independent
// reader and decoded beside djpeg.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddi.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app_band_fixture.h"
#include "app_escape.h"
#include "image_fixture.h"
#include "module_fixture.h"
#include "render_fixture.h"

namespace {

using bandtest::Band;
using bandtest::Bytes;

constexpr ULONG kControl = 4209, kBand = 4210, kLayout = 4212;

Bytes control(WORD function, WORD argument) {
    Bytes in(8);
    bandtest::put32(in, 0, 8);
    bandtest::put16(in, 4, function);
    bandtest::put16(in, 6, argument);
    return in;
}

size_t count(const rendertest::Decoded& d, const std::string& prefix) {
    return size_t(std::count_if(d.lines.begin(), d.lines.end(),
                                [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// A PDEV of the module driven through its entries, as in the job pipeline's own tests.
class AppLayoutJob : public rendertest::DirectJob {
protected:
    ULONG esc(ULONG code, const Bytes& in, ULONG outSize = 0, void* out = nullptr) {
        return escape(&surface, code, ULONG(in.size()), const_cast<BYTE*>(in.data()), outSize, out);
    }
    // A setting at whatever width its table keeps it.
    WORD setting(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        EXPECT_EQ(DrvDmaGetValue(id, &pdev->devmode, nullptr, &kind, &size, &value), 0) << id;
        return WORD(value);
    }
    void spool() { DirectJob::spool(u"layout"); }
};

TEST_F(AppLayoutJob, FourPagesASideForTheNextJobOnly) {
    pdev = enable();
    ASSERT_NE(pdev, nullptr);
    surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    const WORD ids[] = {kSetPagesPerSheet, kSetNupOrder, kSetLayoutOrientation, kSetPosterTiles, kSetDuplex};
    std::vector<WORD> own;
    for (WORD id : ids) own.push_back(setting(id));
    ASSERT_LE(own[0], 1);  // the printer's default: one page a side (0 is not set, one page)
    // Off, the layout escape is not there; on, it takes 0x1304 with 4.
    Bytes nup(8);
    bandtest::put32(nup, 0, 8);
    bandtest::put16(nup, 4, kLayoutSetNup);
    bandtest::put16(nup, 6, 4);
    EXPECT_EQ(esc(kLayout, nup), 0u);
    ASSERT_EQ(esc(kControl, control(kAppEnable, 0)), 1u);
    ASSERT_EQ(esc(kLayout, nup), 1u);
    // The device mode's own answers: one side, one page a side.
    WORD answer = 0;
    bandtest::put16(nup, 4, kLayoutGetDuplex);
    ASSERT_EQ(esc(kLayout, nup, 2, &answer), 1u);
    EXPECT_EQ(answer, kDuplexOff);
    bandtest::put16(nup, 4, kLayoutGetNup);
    ASSERT_EQ(esc(kLayout, nup, 2, &answer), 1u);
    EXPECT_EQ(answer, 1);
    bandtest::put16(nup, 4, kLayoutSetNup);
    // Nothing changes before the job begins.
    EXPECT_EQ(setting(kSetPagesPerSheet), own[0]);

    spool();
    ASSERT_TRUE(startDoc(&surface, const_cast<LPWSTR>(u"layout"), jobId));
    ASSERT_TRUE(startPage(&surface));
    // The first drawing begins the job; the drawing origin escape is one.
    ASSERT_EQ(esc(0x5004, Bytes(8, 0)), 1u);
    EXPECT_EQ(setting(kSetPagesPerSheet), 4);
    EXPECT_EQ(setting(kSetNupOrder), 3);
    EXPECT_EQ(setting(kSetLayoutOrientation), 1);
    EXPECT_EQ(setting(kSetPosterTiles), 0);
    EXPECT_EQ(setting(kSetDuplex), own[4]);  // no duplex override
    EXPECT_EQ(pdev->pageState.pagesPerSheet, 4);
    ASSERT_TRUE(sendPage(&surface));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(startPage(&surface) && sendPage(&surface));
    ASSERT_TRUE(endDoc(&surface, 0));
    // The document's end gives the device mode its own values back.
    for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(setting(ids[i]), own[i]) << ids[i];
    EXPECT_EQ(pdev->extState.saved, 0u);
    const auto d = rendertest::decodeStream(jobBytes());
    ASSERT_EQ(d.status, 0) << d.error;
    EXPECT_EQ(count(d, "BeginPage"), 1u);  // four pages on one side
}

// The band job: the application's escapes through the engine's ExtEscape on the printer's DC.
class BandJob : public rendertest::PrinterDoc {
protected:
    void SetUp() override {
        PrinterDoc::SetUp();
        beginDoc(u"bands");
    }
    int ext(ULONG code, const Bytes& in, int outSize = 0, void* out = nullptr) {
        return ExtEscape(dc, int(code), int(in.size()), reinterpret_cast<LPCSTR>(in.data()), outSize,
                         static_cast<LPSTR>(out));
    }
};

TEST_F(BandJob, AJpegBandInThreePiecesIsOneImage) {
    ASSERT_EQ(ext(kControl, control(kAppEnable, 0)), 1);
    const DWORD query = kBand;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&query), 0, nullptr), 1);
    const Bytes jpeg = bandtest::jpeg(64, 40, 3);
    ASSERT_GT(jpeg.size(), 300u);
    // Three pieces of one group: the first carries the records and the frame header, the
    // others follow on.
    const size_t cut[4] = {0, jpeg.size() / 2, jpeg.size() * 3 / 4, jpeg.size()};
    WORD group = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Band s;
        s.piece = Bytes(jpeg.begin() + std::ptrdiff_t(cut[i]), jpeg.begin() + std::ptrdiff_t(cut[i + 1]));
        s.total = DWORD(jpeg.size());
        s.pieceOffset = DWORD(cut[i]);
        s.group = group;
        s.x = 600, s.y = 900;
        s.sourceWidth = 64, s.sourceHeight = 40, s.destWidth = 640, s.destHeight = 400;
        const int got = ext(kBand, bandtest::input(s));
        ASSERT_GT(got, 0);
        if (i == 0) group = WORD(got);
        EXPECT_EQ(got, group);
    }
    // A piece of a group already complete is refused.
    Band late;
    late.piece = Bytes(4, 0);
    late.total = DWORD(jpeg.size());
    late.pieceOffset = DWORD(jpeg.size());
    late.group = group;
    EXPECT_EQ(ext(kBand, bandtest::input(late)), kAppBadSize);
    // A band whose raster record lies outside its input is refused.
    Band s;
    s.piece = jpeg;
    Bytes outside = bandtest::input(s);
    bandtest::put32(outside, 4, DWORD(outside.size()) + 8);
    EXPECT_EQ(ext(kBand, outside), kAppBadSize);

    const auto stream = finish();
    const auto d = rendertest::decodeStream(stream);
    ASSERT_EQ(d.status, 0) << d.error;
    EXPECT_EQ(count(d, "BeginImage"), 1u);
    EXPECT_EQ(count(d, "ReadImage"), 1u);
    EXPECT_EQ(count(d, "EndImage"), 1u);
    bool placed = false, sized = false;
    for (const auto& l : d.lines) {
        if (l.rfind("BeginImage", 0) == 0) sized = l.find("DestinationSize=uint16_xy:640,400") != std::string::npos;
        if (l.rfind("SetCursor", 0) == 0) placed = l.find(":600,900") != std::string::npos;
    }
    EXPECT_TRUE(sized);
    EXPECT_TRUE(placed);
    const auto images = rendertest::decodeImages(stream, "");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 64u);
    EXPECT_EQ(images[0].components, 3u);
    EXPECT_EQ(images[0].pixels, bandtest::djpeg(jpeg));
}

// Bands of either kind, one piece each, turned: gray stays gray and colour is sRGB, each
// decoded as djpeg decodes its stream.
TEST_F(BandJob, GrayAndColourBandsTurned) {
    ASSERT_EQ(ext(kControl, control(kAppEnable, 0)), 1);
    struct Case {
        int components;
        WORD rotation;
        const char* space;
    } const cases[] = {{1, 90, "ColorSpace=ubyte:1"}, {3, 270, "ColorSpace=ubyte:6"}, {1, 180, "ColorSpace=ubyte:1"}};
    std::vector<Bytes> streams;
    for (const Case& c : cases) {
        Band s;
        s.piece = bandtest::jpeg(24, 16, c.components);
        ASSERT_FALSE(s.piece.empty());
        s.rotation = c.rotation;
        s.x = 1200, s.y = 1500;
        s.sourceWidth = 24, s.sourceHeight = 16, s.destWidth = 240, s.destHeight = 160;
        EXPECT_GT(ext(kBand, bandtest::input(s)), 0) << c.rotation;
        streams.push_back(s.piece);
    }
    const auto stream = finish();
    const auto d = rendertest::decodeStream(stream);
    ASSERT_EQ(d.status, 0) << d.error;
    std::vector<std::string> spaces;
    for (const auto& l : d.lines)
        if (l.rfind("SetColorSpace", 0) == 0) spaces.push_back(l.substr(l.find(' ') + 1));
    // Each band sets its own space before its image.
    for (const Case& c : cases) EXPECT_NE(std::find(spaces.begin(), spaces.end(), c.space), spaces.end());
    // Turned for each band and back; the page's own transform turns by 0.
    const size_t turns = size_t(std::count_if(d.lines.begin(), d.lines.end(), [](const std::string& l) {
        return l.rfind("SetPageRotation", 0) == 0 && l.substr(l.size() - 2) != ":0";
    }));
    EXPECT_EQ(turns, 6u);
    const auto images = rendertest::decodeImages(stream, "");
    ASSERT_EQ(images.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(images[i].components, DWORD(cases[i].components)) << i;
        EXPECT_EQ(images[i].pixels, bandtest::djpeg(streams[i])) << i;
    }
}

}  // namespace

namespace {

// Turned bands as the reader places them on the page: each covers the rectangle that begins at
// its position, its sides exchanged by a quarter turn, whichever way it was turned.
TEST_F(BandJob, TurnedBandsCoverThePlaceTheyAreGiven) {
    ASSERT_EQ(ext(kControl, control(kAppEnable, 0)), 1);
    const WORD rotations[] = {0, 90, 180, 270};
    for (WORD r : rotations) {
        Band s;
        s.piece = bandtest::jpeg(24, 16, 3);
        ASSERT_FALSE(s.piece.empty());
        s.rotation = r;
        s.x = 1200, s.y = 1500;
        s.sourceWidth = 24, s.sourceHeight = 16, s.destWidth = 240, s.destHeight = 160;
        EXPECT_GT(ext(kBand, bandtest::input(s)), 0) << r;
    }
    const auto d = rendertest::decodeStream(finish(), "", false, true);
    ASSERT_EQ(d.status, 0) << d.error;
    std::vector<std::vector<long>> boxes;
    for (const auto& line : d.lines)
        for (size_t at = line.find(" mark=BeginImage:"); at != std::string::npos;
             at = line.find(" mark=BeginImage:", at + 1)) {
            long b[4];
            ASSERT_EQ(std::sscanf(line.c_str() + line.find('>', at) + 1, "%ld,%ld,%ld,%ld", &b[0], &b[1], &b[2], &b[3]),
                      4);
            boxes.push_back({b[0], b[1], b[2], b[3]});
        }
    ASSERT_EQ(boxes.size(), 4u);
    const long x = boxes[0][0], y = boxes[0][1];
    EXPECT_GE(x, 1200);  // on the page, the page's own origin added
    EXPECT_GE(y, 1500);
    for (size_t i = 0; i < 4; ++i) {
        const bool quarter = rotations[i] % 180 != 0;
        EXPECT_EQ(boxes[i], (std::vector<long>{x, y, x + (quarter ? 160 : 240), y + (quarter ? 240 : 160)}))
            << rotations[i];
    }
}

}  // namespace
