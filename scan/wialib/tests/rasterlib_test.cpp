// rasterlib bound by ordinal as the WIA driver binds it, checked against the numpy model of
// rasterlib_model.py (run once a test over a batch of cases) and against the fixed values of
// the tables: the brightness and contrast line, the two highlight tables, the gray conversion,
// the refused depths and the rows' padding, which no step may write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "rasterlib.h"
#include "wtext.h"
#include "test_model_batch.h"
#include "test_modules.h"

#ifndef M714E_WIALIB_TEST_DIR
#error "M714E_WIALIB_TEST_DIR names the test folder"
#endif

namespace {

constexpr BYTE kPadding = 0xA5;

size_t stride(int width, int channels) { return (size_t(width) * channels + 3) & ~size_t(3); }

// Rows of random samples whose padding bytes hold kPadding.
std::vector<BYTE> rows(int width, int lines, int channels, unsigned seed) {
    std::mt19937 rng(seed);
    const size_t s = stride(width, channels);
    std::vector<BYTE> v(s * lines, kPadding);
    for (int y = 0; y < lines; ++y)
        for (size_t x = 0; x < size_t(width) * channels; ++x) v[y * s + x] = BYTE(rng());
    return v;
}

// Every sample value in turn, one row of width 256 (a gray row needs no padding then).
std::vector<BYTE> ramp() {
    std::vector<BYTE> v(256);
    for (int i = 0; i < 256; ++i) v[i] = BYTE(i);
    return v;
}

// The batch of rasterlib_model.py.
class ModelBatch : public m714e::test::ModelBatch {
public:
    explicit ModelBatch(const std::string& name)
        : m714e::test::ModelBatch(name, M714E_WIALIB_TEST_DIR "/rasterlib_model.py") {}
};

class Rasterlib : public m714e::test::BoundModule {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(load(WTEXT("rasterlib.dll")));
        // The driver keeps the library for its life: the raster library's context inside lives
        // with the module.
        HMODULE pinned = nullptr;
        ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, WTEXT("rasterlib.dll"), &pinned));
        call = reinterpret_cast<PFN_rst_Call>(GetProcAddress(module, MAKEINTRESOURCEA(kRstCallOrdinal)));
        gray = reinterpret_cast<PFN_rst_RGB24toGrayscale>(
            GetProcAddress(module, MAKEINTRESOURCEA(kRstRGB24toGrayscaleOrdinal)));
        lut = reinterpret_cast<PFN_rst_lut>(GetProcAddress(module, MAKEINTRESOURCEA(kRstLutOrdinal)));
        ASSERT_TRUE(call && gray && lut);
    }
    PFN_rst_Call call = nullptr;
    PFN_rst_RGB24toGrayscale gray = nullptr;
    PFN_rst_lut lut = nullptr;
};

TEST_F(Rasterlib, ExportsByNameAndOrdinal) {
    const struct {
        WORD ordinal;
        const char* name;
    } exports[] = {{kRstCallOrdinal, "rst_Call"}, {kRstRGB24toGrayscaleOrdinal, "rst_RGB24toGrayscale"},
                   {kRstLutOrdinal, "rst_lut"}};
    for (const auto& e : exports)
        EXPECT_EQ(GetProcAddress(module, e.name), GetProcAddress(module, MAKEINTRESOURCEA(e.ordinal))) << e.name;
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(4)), nullptr);
    EXPECT_EQ(GetProcAddress(module, "fgf_preview_highlight_table"), nullptr);
}

TEST_F(Rasterlib, BrightnessAndContrastFollowTheModel) {
    const struct {
        int width, lines, channels, brightness, contrast;
    } cases[] = {
        {7, 5, 1, 0, 0},          {7, 5, 3, 0, 0},      {13, 4, 3, 40, 0},    {13, 4, 1, -100, 0},
        {9, 6, 3, 0, 100},        {9, 6, 1, 20, -90},   {11, 3, 3, -60, -54}, {11, 3, 3, 100, 60},
        {5, 2, 1, -20, 20},       {33, 7, 3, 80, -18},  {6, 3, 3, 0, -100},   {6, 3, 1, 0, 250},
    };
    ModelBatch batch("call");
    std::vector<std::vector<BYTE>> got;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        std::vector<BYTE> data = rows(c.width, c.lines, c.channels, unsigned(i));
        batch.add("c" + std::to_string(i), "call",
                  std::to_string(c.width) + " " + std::to_string(c.lines) + " " + std::to_string(c.channels) + " " +
                      std::to_string(c.brightness) + " " + std::to_string(c.contrast),
                  data);
        EXPECT_EQ(call(data.data(), c.width, c.lines, 8, c.channels, c.brightness, c.contrast), 1) << i;
        got.push_back(data);
    }
    ASSERT_TRUE(batch.run());
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(got[i], batch.out("c" + std::to_string(i))) << i;
}

TEST_F(Rasterlib, ContrastTurnsTheLineAboutItsPivot) {
    std::vector<BYTE> identity = ramp();
    EXPECT_EQ(call(identity.data(), 256, 1, 8, 1, 0, 0), 1);
    EXPECT_EQ(identity, ramp());

    std::vector<BYTE> steep = ramp();
    EXPECT_EQ(call(steep.data(), 256, 1, 8, 1, 0, 100), 1);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(steep[i], i < 180 ? 0 : 255) << i;

    for (int brightness : {0, 40, -60}) {
        std::vector<BYTE> flat = ramp();
        EXPECT_EQ(call(flat.data(), 256, 1, 8, 1, brightness, -90), 1);
        // tan 4.5 degrees: input 0 lies 179.5 x 0.079 = 14.1 below the pivot, one more for the
        // truncation; nothing lies further away.
        for (int i = 0; i < 256; ++i) EXPECT_NEAR(flat[i], 179.5 + brightness, 15.2) << i << " " << brightness;
    }
}

TEST_F(Rasterlib, HighlightTablesLiftOnlyTheTop) {
    const struct {
        int kind, in, out;
    } cases[] = {{kRstLutFinal, 229, 244}, {kRstLutFinal, 235, 255}, {kRstLutFinal, 234, 253},
                 {kRstLutPreview, 229, 249}, {kRstLutPreview, 230, 255}, {2, 229, 249},
                 {kRstLutFinal, 196, 197}, {kRstLutPreview, 215, 222}};
    for (const auto& c : cases) {
        std::vector<BYTE> v(4, BYTE(c.in));
        EXPECT_EQ(lut(v.data(), 4, 1, c.kind, 8), 1);
        EXPECT_EQ(v[0], c.out) << c.kind << " " << c.in;
    }
    for (int kind : {kRstLutFinal, kRstLutPreview}) {
        std::vector<BYTE> low = ramp();
        EXPECT_EQ(lut(low.data(), 196, 1, kind, 8), 1);
        EXPECT_EQ(low, ramp()) << kind;
    }
}

TEST_F(Rasterlib, HighlightTablesFollowTheModel) {
    const struct {
        int width, lines, channels, kind;
    } cases[] = {{7, 3, 1, 0}, {7, 3, 1, 1}, {5, 4, 3, 0}, {5, 4, 3, 1}, {64, 2, 3, 0}, {3, 9, 1, 5}};
    ModelBatch batch("lut");
    std::vector<std::vector<BYTE>> got;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        std::vector<BYTE> data = rows(c.width, c.lines, c.channels, 100 + unsigned(i));
        batch.add("l" + std::to_string(i), "lut",
                  std::to_string(c.width) + " " + std::to_string(c.lines) + " " + std::to_string(c.channels) + " " +
                      std::to_string(c.kind),
                  data);
        EXPECT_EQ(lut(data.data(), c.width, c.lines, c.kind, 8 * c.channels), 1) << i;
        got.push_back(data);
    }
    ASSERT_TRUE(batch.run());
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(got[i], batch.out("l" + std::to_string(i))) << i;
}

TEST_F(Rasterlib, RefusedDepthsLeaveTheData) {
    const std::vector<BYTE> before = rows(10, 3, 2, 7);
    std::vector<BYTE> data = before;
    EXPECT_EQ(lut(data.data(), 10, 3, 0, 16), 0);
    EXPECT_EQ(data, before);
    // rst_Call has nothing to do for other sample layouts, and says it is done.
    const struct {
        int bits, samples;
    } quiet[] = {{16, 1}, {8, 2}, {8, 4}, {1, 1}};
    for (const auto& q : quiet) {
        data = before;
        EXPECT_EQ(call(data.data(), 10, 3, q.bits, q.samples, 40, 40), 1) << q.bits << " " << q.samples;
        EXPECT_EQ(data, before);
    }
}

TEST_F(Rasterlib, GrayFromFirstByteAsRedLeavesTheColourRows) {
    const int width = 9, lines = 4;
    const std::vector<BYTE> colour = rows(width, lines, 3, 21);
    std::vector<BYTE> in = colour;
    std::vector<BYTE> out(stride(width, 1) * lines, kPadding);
    ASSERT_EQ(gray(in.data(), out.data(), width, lines), 1);
    EXPECT_EQ(in, colour);
    ModelBatch batch("gray");
    batch.add("g", "gray", std::to_string(width) + " " + std::to_string(lines), colour);
    ASSERT_TRUE(batch.run());
    const std::vector<BYTE> model = batch.out("g");
    ASSERT_EQ(model.size(), out.size());
    for (int y = 0; y < lines; ++y)
        for (size_t x = 0; x < stride(width, 1); ++x) {
            const size_t i = y * stride(width, 1) + x;
            // Within one level: the library and the model round the weighted sum each their way.
            if (x < size_t(width))
                EXPECT_NEAR(out[i], model[i], 1) << y << " " << x;
            else
                EXPECT_EQ(out[i], kPadding) << y << " " << x;
        }
}

}  // namespace
