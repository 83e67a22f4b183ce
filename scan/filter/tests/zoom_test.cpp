// fgf_ZoomAndDelBack's pipeline: a gray band against cubic convolution, bilevel bands of a new
// size kept in bits, exact copies at equal sizes, the refusals and background deletion.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <tuple>

#include "RstScaleCC.h"
#include "fgf_exposure.h"
#include "fgf_zoom.h"
#include "geometry_fixtures.h"

namespace {

FgfParams zoom(std::vector<BYTE>& source, std::vector<BYTE>& destination, DWORD mode, DWORD width, DWORD lines,
               DWORD destWidth, DWORD destLines) {
    FgfParams p;
    std::memset(&p, 0, sizeof p);
    p.source = source.data();
    p.destination = destination.data();
    p.mode = mode;
    p.width = width;
    p.lines = lines;
    p.destWidth = destWidth;
    p.destLines = destLines;
    return p;
}

TEST(Zoom, GrayBandEqualsCubicConvolution) {
    const DWORD width = 2550, lines = 64;
    std::vector<BYTE> band(size_t(width) * lines);
    std::mt19937 rng(9);
    for (BYTE& b : band) b = BYTE(rng());
    std::vector<BYTE> out(size_t(width) * 2 * lines * 2 + 16, 0xA5);
    FgfParams p = zoom(band, out, kFgfGray, width, lines, width * 2, lines * 2);
    ASSERT_EQ(fgf_zoom_and_delete_back(p), 1);
    std::vector<Bytes> rows;
    for (DWORD y = 0; y < lines; ++y) rows.emplace_back(band.begin() + y * width, band.begin() + (y + 1) * width);
    std::vector<BYTE> want;
    RstRead* cc = RstScaleCC::create(LineSource::create(image_header(width, lines, 8, 1), rows), int32_t(width * 2), lines * 2);
    for (const Bytes& r : drain(cc)) want.insert(want.end(), r.begin(), r.end());
    cc->release();
    EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()));
    EXPECT_EQ(out[want.size()], 0xA5);  // nothing written past the band
}

TEST(Zoom, BilevelBandsOfANewSizeStayBits) {
    const DWORD width = 40, lines = 6, destWidth = 61, destLines = 9;
    std::vector<BYTE> band(size_t(width / 8) * lines, 0);
    for (DWORD y = 0; y < lines; ++y) band[y * 5] = 0xFF;  // pixels 0-7 set
    const size_t bytes = size_t((destWidth + 7) / 8) * destLines;
    std::vector<BYTE> out(bytes * 8, 0xA5);
    FgfParams p = zoom(band, out, kFgfBilevelThreshold, width, lines, destWidth, destLines);
    ASSERT_EQ(fgf_zoom_and_delete_back(p), 1);
    for (size_t i = bytes; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << i;
    EXPECT_EQ(out[0] & 0x80, 0x80);  // the set left edge stays set
    EXPECT_EQ(out[7], 0x00);          // the clear right side stays clear
}

TEST(Zoom, EqualSizesCopyTheBandExactly) {
    const struct {
        DWORD mode, preview, width;
        size_t line;
    } cases[] = {
        {kFgfBilevelThreshold, 0, 13, 2}, {kFgfBilevelDiffusion, 0, 16, 2}, {kFgfBilevelThreshold, 1, 13, 13},
        {kFgfGray, 0, 13, 13},            {kFgfColor, 0, 13, 39},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> band(c.line * 3);
        for (size_t i = 0; i < band.size(); ++i) band[i] = BYTE(i * 7 + 1);
        std::vector<BYTE> out(band.size() + 8, 0xA5);
        FgfParams p = zoom(band, out, c.mode, c.width, 3, c.width, 3);
        p.preview = c.preview;
        ASSERT_EQ(fgf_zoom_and_delete_back(p), 1) << c.mode;
        EXPECT_TRUE(std::equal(band.begin(), band.end(), out.begin())) << c.mode;
        for (size_t i = band.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 0xA5) << c.mode;
    }
}

TEST(Zoom, RefusalsAndBackgroundDeletion) {
    std::vector<BYTE> band(64, 200), out(64, 0xA5);
    for (DWORD mode : {3u, 5u, 6u}) {
        FgfParams p = zoom(band, out, mode, 8, 8, 8, 8);
        EXPECT_EQ(fgf_zoom_and_delete_back(p), 0) << mode;
    }
    FgfParams none = zoom(band, out, kFgfGray, 8, 8, 8, 8);
    none.source = nullptr;
    EXPECT_EQ(fgf_zoom_and_delete_back(none), 0);
    none = zoom(band, out, kFgfGray, 8, 8, 8, 8);
    none.destination = nullptr;
    EXPECT_EQ(fgf_zoom_and_delete_back(none), 0);
    // A bilevel band the table stage refuses: 0 and the destination untouched.
    FgfParams bits = zoom(band, out, kFgfBilevelThreshold, 64, 8, 64, 8);
    bits.deleteBackground = 1;
    EXPECT_EQ(fgf_zoom_and_delete_back(bits), 0);
    EXPECT_EQ(out, std::vector<BYTE>(64, 0xA5));
    // Gray at 200 lies past the white point, 60 below the knee. The smoothed table stage
    // spreads each level over its neighbours, so results are within a few levels.
    for (const auto& [level, low, high] : {std::tuple{200, 240, 255}, std::tuple{60, 52, 68}}) {
        std::vector<BYTE> flat(64, BYTE(level));
        FgfParams gray = zoom(flat, out, kFgfGray, 8, 8, 8, 8);
        gray.deleteBackground = 1;
        EXPECT_EQ(fgf_zoom_and_delete_back(gray), 1);
        for (BYTE v : out) {
            EXPECT_GE(v, low) << level;
            EXPECT_LE(v, high) << level;
        }
    }
    static_assert(fgf_exposure_level(0) == 0 && fgf_exposure_level(147) == 147 && fgf_exposure_level(148) == 149 &&
                  fgf_exposure_level(184) == 224 && fgf_exposure_level(185) == 229 && fgf_exposure_level(190) == 255);
    for (int v = 1; v < 256; ++v) EXPECT_GE(fgf_exposure_level(v), fgf_exposure_level(v - 1)) << v;
}

}  // namespace
