// imgfilter's seven exports bound by name and by ordinal, and nothing else of its own exported;
// the names the TWAIN data source binds; fgf_ZoomAndDelBack's copy and 1-bit sizes;
// fgf_Create and fgf_Release; the modes fgf_Run refuses or passes untouched; the bilevel
// previews at the ends of the threshold; fgf_FullToGray's refusal; the noise-reduction export
// on a 1-bit band.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "filter_fixture.h"
#include "test_exports.h"

namespace {

using filter_test::band_params;
using filter_test::Filter;
using filter_test::random_bytes;

TEST_F(Filter, ExportsBindByNameAndOrdinal) {
    const struct {
        WORD ordinal;
        const char* name;
    } exports[] = {{1, "fgf_Create"}, {2, "fgf_Run"}, {3, "fgf_ZoomAndDelBack"}, {4, "fgf_FullToGray"},
                   {5, "fgf_Release"}, {10, "MonocromeNoiseReduction"}, {11, "ProcessClarix"}};
    for (const auto& e : exports) {
        FARPROC byName = GetProcAddress(module, e.name);
        ASSERT_NE(byName, nullptr) << e.name;
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(e.ordinal)), byName) << e.ordinal;
    }
    // Nothing internal is exported.
    for (WORD unassigned : {6, 7, 8, 9, 12}) EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(unassigned)), nullptr);
    EXPECT_EQ(GetProcAddress(module, "fgf_run"), nullptr);
    EXPECT_EQ(create(nullptr), 1);
    char text[16] = "not read";
    EXPECT_EQ(create(text), 1);
    EXPECT_EQ(releaseAll(), 1);
}

// The data source takes seven names and needs all but ProcessClarix.
TEST_F(Filter, BindsTheWayTheDataSourceDoes) {
    for (const char* name : {"fgf_Create", "fgf_Run", "fgf_Release", "fgf_ZoomAndDelBack", "MonocromeNoiseReduction",
                             "fgf_FullToGray", "ProcessClarix"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
}

TEST_F(Filter, ZoomCopiesOrScalesIntoTheBandsSize) {
    PFN_fgf_ZoomAndDelBack zoom = nullptr;
    ASSERT_NO_FATAL_FAILURE(bind(zoom, "fgf_ZoomAndDelBack"));
    EXPECT_EQ(zoom(nullptr), 0);
    const struct {
        DWORD mode, width, lines, destWidth, destLines;
        size_t written;
    } cases[] = {
        {kFgfBilevelThreshold, 21, 5, 21, 5, 3 * 5},  // equal sizes: a copy of the band
        {kFgfGray, 21, 5, 21, 5, 21 * 5},
        {kFgfColor, 21, 5, 21, 5, 63 * 5},
        {kFgfBilevelThreshold, 21, 5, 42, 10, 6 * 10},  // a new size of a bilevel band stays bits
        {kFgfGray, 21, 5, 10, 3, 10 * 3},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> band = random_bytes(size_t(c.width) * 3 * c.lines, c.width + c.mode);
        std::vector<BYTE> out(size_t(c.destWidth) * 3 * c.destLines + 64, 0xA5);
        FgfParams p = band_params(band, c.mode, c.width, c.lines);
        p.destination = out.data();
        p.destWidth = c.destWidth;
        p.destLines = c.destLines;
        ASSERT_EQ(zoom(&p), 1) << c.mode;
        size_t last = out.size();
        while (last > 0 && out[last - 1] == 0xA5) --last;
        EXPECT_LE(last, c.written) << c.mode << " " << c.destWidth;
        for (size_t i = c.written; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << c.mode << " " << i;
        if (c.width == c.destWidth) { EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.written, band.begin())); }
    }
}

TEST_F(Filter, ExportsNothingButItsInterface) {
    const std::string so =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "imgfilter.so").string();
    std::set<std::string> names = m714e::test::definedExports(so);
    // The entry routine and the ordinal table are dynamic symbols only because this platform's
    // loader finds them by name.
    EXPECT_EQ(names.erase("DllMain"), 1u);
    EXPECT_EQ(names.erase("m714e_module_ordinals"), 1u);
    EXPECT_EQ(names, (std::set<std::string>{"fgf_Create", "fgf_Run", "fgf_ZoomAndDelBack", "fgf_FullToGray",
                                            "fgf_Release", "MonocromeNoiseReduction", "ProcessClarix"}));
}

TEST_F(Filter, BilevelBandsWithoutPreviewComeBackUntouched) {
    for (DWORD mode : {kFgfBilevelThreshold, kFgfBilevelDiffusion}) {
        std::vector<BYTE> band = random_bytes(4 * 9, mode);
        const std::vector<BYTE> before = band;
        FgfParams p = band_params(band, mode, 32, 9);
        EXPECT_EQ(run(&p), 1) << mode;
        EXPECT_EQ(band, before) << mode;
    }
}

TEST_F(Filter, RefusedModesAndRecordsReturnZeroAndWriteNothing) {
    for (DWORD mode : {3u, 6u, 100u}) {
        std::vector<BYTE> band = random_bytes(8 * 3 * 4, 7);
        const std::vector<BYTE> before = band;
        FgfParams p = band_params(band, mode, 8, 4);
        EXPECT_EQ(run(&p), 0) << mode;
        EXPECT_EQ(band, before);
    }
    EXPECT_EQ(run(nullptr), 0);
    EXPECT_EQ(fullToGray(nullptr), 0);
    // A colour band without a source.
    std::vector<BYTE> band(8 * 3 * 4);
    FgfParams p = band_params(band, kFgfColor, 8, 4);
    p.source = p.destination = nullptr;
    EXPECT_EQ(run(&p), 0);
}

TEST_F(Filter, BilevelPreviewAtTheEndsOfTheThreshold) {
    struct Case {
        DWORD mode;
        SHORT threshold;
        BYTE every;  // every output byte
    } cases[] = {{kFgfBilevelThreshold, 255, 0},   {kFgfBilevelThreshold, 0, 255}, {kFgfBilevelThreshold, 300, 0},
                 {kFgfBilevelThreshold, -5, 255},  {kFgfBilevelDiffusion, 255, 0}, {kFgfBilevelDiffusion, 0, 255}};
    for (const Case& c : cases) {
        std::vector<BYTE> band = random_bytes(13 * 5 * 3, 11);
        FgfParams p = band_params(band, c.mode, 13, 5);
        p.preview = 1;
        p.tone.threshold = c.threshold;
        EXPECT_EQ(run(&p), 1);
        EXPECT_EQ(band, std::vector<BYTE>(band.size(), c.every)) << c.mode << " " << c.threshold;
    }
}

TEST_F(Filter, BilevelPreviewThresholdsTheGrayAtOrAbove) {
    // Equal channels are their own gray.
    const DWORD w = 6;
    std::vector<BYTE> band;
    for (BYTE v : {0, 99, 100, 101, 254, 255})
        for (int c = 0; c < 3; ++c) band.push_back(v);
    FgfParams p = band_params(band, kFgfBilevelThreshold, w, 1);
    p.preview = 1;
    p.tone.threshold = 100;
    ASSERT_EQ(run(&p), 1);
    std::vector<BYTE> want;
    for (BYTE v : {0, 0, 255, 255, 255, 255})
        for (int c = 0; c < 3; ++c) want.push_back(v);
    EXPECT_EQ(band, want);
}

TEST_F(Filter, FullToGrayRefusesEveryModeButGray) {
    for (DWORD mode : {0u, 2u, 3u, 4u, 5u}) {
        std::vector<BYTE> band = random_bytes(10 * 3 * 2, mode), out(band.size(), 0x5A);
        const std::vector<BYTE> before = band;
        FgfParams p = band_params(band, mode, 10, 2);
        p.destination = out.data();
        EXPECT_EQ(fullToGray(&p), 0) << mode;
        EXPECT_EQ(band, before);
        EXPECT_EQ(out, std::vector<BYTE>(band.size(), 0x5A));
    }
}

TEST_F(Filter, FullToGrayWritesThreeEqualChannels) {
    std::vector<BYTE> band = random_bytes(17 * 3 * 3, 5);
    FgfParams p = band_params(band, kFgfGray, 17, 3);
    ASSERT_EQ(fullToGray(&p), 1);
    for (size_t i = 0; i < band.size(); i += 3) {
        EXPECT_EQ(band[i], band[i + 1]);
        EXPECT_EQ(band[i], band[i + 2]);
    }
    // Gray pixels stay as they are.
    std::vector<BYTE> gray;
    for (int i = 0; i < 40; ++i)
        for (int c = 0; c < 3; ++c) gray.push_back(BYTE(i * 6));
    const std::vector<BYTE> before = gray;
    FgfParams g = band_params(gray, kFgfGray, 40, 1);
    ASSERT_EQ(fullToGray(&g), 1);
    EXPECT_EQ(gray, before);
}

TEST_F(Filter, NoiseReductionExportRemovesALoneDot) {
    // 20 x 6: a lone dot at (3, 2) and a 5-pixel horizontal line on row 4 from x = 10.
    const DWORD w = 20, h = 6, stride = (w + 7) / 8;
    std::vector<BYTE> src(stride * h, 0), dst(src.size(), 0xEE);
    auto set = [&](std::vector<BYTE>& b, DWORD x, DWORD y) { b[y * stride + x / 8] |= BYTE(0x80 >> (x % 8)); };
    set(src, 3, 2);
    for (DWORD x = 10; x < 15; ++x) set(src, x, 4);
    EXPECT_EQ(noiseReduction(src.data(), dst.data(), w, h), 1);
    std::vector<BYTE> want(src.size(), 0);
    for (DWORD x = 11; x < 14; ++x) set(want, x, 4);  // the line's ends score 3 and go
    EXPECT_EQ(dst, want);
    // A null band is the reader's refusal, as a status.
    EXPECT_LT(noiseReduction(nullptr, dst.data(), w, h), 0);
    EXPECT_LT(noiseReduction(src.data(), nullptr, w, h), 0);
}

}  // namespace

TEST_F(Filter, ProcessClarixWritesExactlyItsLinesOrRefuses) {
    PFN_ProcessClarix clarix = nullptr;
    ASSERT_NO_FATAL_FAILURE(bind(clarix, "ProcessClarix"));
    const struct {
        DWORD width, lines, bits, samples;
        int result;
    } cases[] = {
        {33, 7, 8, 3, 1}, {400, 300, 8, 3, 1}, {1, 1, 8, 3, 1},
        {33, 7, 8, 1, 0}, {33, 7, 16, 3, 0}, {33, 7, 8, 4, 0}, {33, 7, 1, 1, 0}, {0, 7, 8, 3, 0},
    };
    for (const auto& c : cases) {
        const size_t line = (size_t(c.width) * c.samples * c.bits + 7) / 8;
        const std::vector<BYTE> in = random_bytes(line * c.lines, c.width);
        std::vector<BYTE> out(line * c.lines + 64, 0xA5);
        EXPECT_EQ(clarix(in.data(), out.data(), c.width, c.lines, c.bits, c.samples), c.result) << c.width << " " << c.bits;
        for (size_t i = line * c.lines; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << c.width << " " << i;
        if (c.result == 1) {
            size_t last = line * c.lines;
            while (last > 0 && out[last - 1] == 0xA5) --last;
            EXPECT_GT(last, line * (c.lines - 1)) << "the last line is written";
        }
    }
    std::vector<BYTE> out(64);
    EXPECT_EQ(clarix(nullptr, out.data(), 4, 4, 8, 3), 0);
    EXPECT_EQ(clarix(out.data(), nullptr, 4, 4, 8, 3), 0);
}
