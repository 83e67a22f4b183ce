// fgf_Run's pipelines against the numpy model: the sharpness kernels by resolution class and
// level, the highlight tables, the 16-bit table, the tone step's switches, the preview gray
// band's 24-bit delivery and the host's allocation-failure handler around each call.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "filter_fixture.h"
#include "filter_model.h"

namespace {

using filter_test::band_params;
using filter_test::Filter;
using filter_test::ModelBatch;
using filter_test::random_bytes;

// The tables as listed, written out here on their own.
const BYTE kPreviewTop[] = {197, 198, 199, 200, 201, 203, 204, 205, 206, 208, 209, 210, 212, 213, 215, 216, 217,
                            219, 220, 222, 223, 225, 226, 228, 229, 231, 232, 234, 236, 237, 239, 241, 244, 249};
const BYTE kScanTail[] = {242, 244, 246, 248, 250, 251, 253};

int preview_entry(int v) { return v < 196 ? v : v <= 229 ? kPreviewTop[v - 196] : 255; }
int scan_entry(int v) { return v < 196 ? v : v < 228 ? kPreviewTop[v - 196] : v <= 234 ? kScanTail[v - 228] : 255; }

std::vector<BYTE> ramp_band() {
    std::vector<BYTE> band;
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c) band.push_back(BYTE(v));
    return band;
}

struct SharpCase {
    DWORD mode;
    DWORD hardwareGray;
    DWORD resolution;
    SHORT sharpness;
    DWORD preview;
    int modelClass;      // -1: no kernel
    int modelSharpness;
};

TEST_F(Filter, SharpnessFollowsResolutionClassAndLevelAsTheModel) {
    const SharpCase cases[] = {
        {kFgfColor, 0, 200, 1, 0, 0, 1}, {kFgfColor, 0, 201, 1, 0, 1, 1}, {kFgfColor, 0, 400, 2, 0, 1, 2},
        {kFgfColor, 0, 401, 2, 0, 2, 2}, {kFgfColor, 0, 75, 3, 0, 0, 3},  {kFgfColor, 0, 1200, 3, 0, 2, 3},
        {kFgfColor, 0, 300, 2, 0, 1, 2}, {kFgfColor, 0, 600, 1, 0, 2, 1}, {kFgfGray, 1, 300, 2, 0, 1, 2},
        {kFgfGray, 1, 150, 1, 0, 0, 1},  {kFgfGray, 0, 600, 3, 0, 2, 3},  {kFgfColor, 0, 300, 0, 0, -1, 0},
        {kFgfColor, 0, 300, 4, 0, -1, 0}, {kFgfColor, 0, 300, -1, 0, -1, 0}, {kFgfGray, 1, 300, 4, 0, -1, 0},
        {kFgfColor, 0, 300, 2, 1, -1, 0},
    };
    // Odd sizes, so the edges of both axes are seen.
    const DWORD w = 23, h = 9;
    ModelBatch model("sharpen");
    std::vector<std::vector<BYTE>> got;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SharpCase& c = cases[i];
        const int channels = c.hardwareGray ? 1 : 3;
        std::vector<BYTE> band = random_bytes(size_t(w) * h * channels, unsigned(100 + i));
        const std::vector<BYTE> input = band;
        FgfParams p = band_params(band, c.mode, w, h);
        p.hardwareGray = c.hardwareGray;
        p.resolutionX = c.resolution;
        p.tone.sharpness = c.sharpness;
        p.preview = c.preview;
        p.skipTone = 1;
        EXPECT_EQ(run(&p), 1) << i;
        got.push_back(band);
        const std::string hl = c.preview ? "preview" : "scan";
        // No kernel: sharpness 0, the model's identity.
        const std::string args = std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(channels) + " " +
                                 std::to_string(c.modelClass < 0 ? 0 : c.modelClass) + " " +
                                 std::to_string(c.modelClass < 0 ? 0 : c.modelSharpness) + " " + hl;
        model.add("case" + std::to_string(i), "sharpen", args, input);
    }
    ASSERT_TRUE(model.run());
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(got[i], model.out("case" + std::to_string(i))) << "case " << i;
}

TEST_F(Filter, HighlightTablesAsListed) {
    for (DWORD preview : {0u, 1u}) {
        std::vector<BYTE> band = ramp_band();
        FgfParams p = band_params(band, kFgfColor, 256, 1);
        p.preview = preview;
        p.skipTone = 1;
        ASSERT_EQ(run(&p), 1);
        for (int v = 0; v < 256; ++v) {
            const int want = preview ? preview_entry(v) : scan_entry(v);
            for (int c = 0; c < 3; ++c) ASSERT_EQ(band[3 * v + c], want) << "preview " << preview << " value " << v;
        }
    }
}

TEST_F(Filter, SkipToneLeavesOutTablesAndCurvesButKeepsTheHighlight) {
    // A caller table and a tone curve that would both move every value.
    std::vector<BYTE> band = ramp_band();
    FgfParams p = band_params(band, kFgfColor, 256, 1);
    p.useTables = 1;
    // Table 0 inverts over identity channel tables.
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 256; ++i) p.tables[t][i] = BYTE(t == 0 ? 255 - i : i);
    for (SHORT& g : p.tone.gamma) g = 300;
    p.skipTone = 1;
    ASSERT_EQ(run(&p), 1);
    std::vector<BYTE> highlightOnly = ramp_band();
    FgfParams q = band_params(highlightOnly, kFgfColor, 256, 1);
    q.skipTone = 1;
    ASSERT_EQ(run(&q), 1);
    EXPECT_EQ(band, highlightOnly);
    EXPECT_EQ(band[3 * 240], 255);  // the highlight table did run
    // Without skipTone the inverting tables turn the ramp around.
    std::vector<BYTE> toned = ramp_band();
    FgfParams r = p;
    r.source = r.destination = toned.data();
    r.skipTone = 0;
    for (SHORT& g : r.tone.gamma) g = 100;
    ASSERT_EQ(run(&r), 1);
    EXPECT_GT(toned[0], 240);
    EXPECT_LT(toned[3 * 255], 15);
}

TEST_F(Filter, SixteenBitBandsRemapInPlaceOnly) {
    struct Case {
        uint16_t in, out;
    } cases[] = {{0, 0}, {49920, 49920}, {49921, 49922}, {50175, 50430}, {60287, 65534}, {60288, 65535}, {65535, 65535}};
    std::vector<BYTE> band;
    for (const Case& c : cases)
        for (int s = 0; s < 3; ++s) {
            band.push_back(BYTE(c.in));
            band.push_back(BYTE(c.in >> 8));
        }
    const std::vector<BYTE> before = band;
    std::vector<BYTE> other(band.size(), 0x33);
    FgfParams p = band_params(band, kFgfColor48, DWORD(std::size(cases)), 1);
    p.destination = other.data();
    EXPECT_EQ(run(&p), 0);
    EXPECT_EQ(band, before);
    EXPECT_EQ(other, std::vector<BYTE>(band.size(), 0x33));
    p.destination = band.data();
    p.preview = 1;
    EXPECT_EQ(run(&p), 1);
    EXPECT_EQ(band, before);
    p.preview = 0;
    ASSERT_EQ(run(&p), 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        for (int s = 0; s < 3; ++s) {
            const size_t at = (3 * i + s) * 2;
            EXPECT_EQ(band[at] | band[at + 1] << 8, cases[i].out) << cases[i].in;
        }
}

TEST_F(Filter, SixteenBitTableFollowsTheScanTableBetweenSteps) {
    // Every input, one pixel of three samples each.
    std::vector<BYTE> band(65536 * 2);
    for (uint32_t v = 0; v < 65536; ++v) {
        band[2 * v] = BYTE(v);
        band[2 * v + 1] = BYTE(v >> 8);
    }
    // 65536 samples are not a whole number of pixels of three: take 21845 pixels and the rest.
    FgfParams p = band_params(band, kFgfColor48, 65535 / 3, 1);
    ASSERT_EQ(run(&p), 1);
    std::vector<int> T(257);
    for (int k = 0; k < 257; ++k) T[k] = k <= 234 ? scan_entry(k) : 255 + 2 * (k - 235);
    for (uint32_t v = 0; v < 65535; ++v) {
        const int k = int(v >> 8), f = int(v & 255);
        const int want = std::min(65535, 256 * T[k] + f * (T[k + 1] - T[k]));
        ASSERT_EQ(band[2 * v] | band[2 * v + 1] << 8, want) << v;
    }
}

TEST_F(Filter, PreviewGrayBandsReturnAsEqualChannels) {
    const DWORD w = 31, h = 4;
    std::vector<BYTE> band = random_bytes(size_t(w) * h * 3, 9);
    FgfParams p = band_params(band, kFgfGray, w, h);
    p.preview = 1;
    ASSERT_EQ(run(&p), 1);
    for (size_t i = 0; i < band.size(); i += 3) {
        EXPECT_EQ(band[i], band[i + 1]) << i;
        EXPECT_EQ(band[i], band[i + 2]) << i;
    }
    // Without the smoothed curves: the gray of fgf_FullToGray through the preview table.
    std::vector<BYTE> again = random_bytes(size_t(w) * h * 3, 9);
    FgfParams q = band_params(again, kFgfGray, w, h);
    q.preview = 1;
    q.skipTone = 1;
    ASSERT_EQ(run(&q), 1);
    std::vector<BYTE> gray = random_bytes(size_t(w) * h * 3, 9);
    FgfParams g = band_params(gray, kFgfGray, w, h);
    ASSERT_EQ(fullToGray(&g), 1);
    for (size_t i = 0; i < gray.size(); ++i) {
        EXPECT_EQ(again[i], preview_entry(gray[i])) << i;
    }
}

// The data source's pixels are blue, green, red: each is weighed as its own channel by the gray
// row (about 0.2127 red, 0.7152 green, 0.0722 blue), in the gray conversion of fgf_FullToGray,
// the preview gray and the preview's bilevel by threshold (40: red stays light, blue goes dark).
TEST_F(Filter, GrayWeighsTheBandsBlueGreenAndRedEachByItsOwnWeight) {
    const BYTE bgr[][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {40, 120, 200}};
    const int gray[] = {54, 182, 18, int(0.212656 * 200 + 0.715158 * 120 + 0.072186 * 40 + 0.5)};
    auto band = [&] {
        std::vector<BYTE> b;
        for (const auto& px : bgr) b.insert(b.end(), px, px + 3);
        return b;
    };
    const struct {
        const char* what;
        DWORD mode;
        bool preview, full;
        SHORT threshold;
    } cases[] = {{"full to gray", kFgfGray, false, true, 128},
                 {"preview gray", kFgfGray, true, false, 128},
                 {"preview bilevel", kFgfBilevelThreshold, true, false, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> b = band();
        FgfParams p = band_params(b, c.mode, 4, 1);
        p.preview = c.preview;
        p.skipTone = 1;
        p.tone.threshold = c.threshold;
        ASSERT_EQ(c.full ? fullToGray(&p) : run(&p), 1);
        for (int i = 0; i < 4; ++i) {
            const int want = c.mode == kFgfBilevelThreshold ? (gray[i] < c.threshold ? 0 : 255) : gray[i];
            EXPECT_NEAR(b[3 * i], want, c.mode == kFgfBilevelThreshold ? 0 : 1) << i;
            EXPECT_EQ(b[3 * i], b[3 * i + 1]) << i;
            EXPECT_EQ(b[3 * i], b[3 * i + 2]) << i;
        }
    }
}

// The host's own handler, in place for one case: the pipelines put theirs in only for a run.
[[noreturn]] void host_out_of_memory() { throw std::bad_alloc(); }

class HostNewHandler {
public:
    HostNewHandler() : original_(std::set_new_handler(host_out_of_memory)) {}
    ~HostNewHandler() { std::set_new_handler(original_); }
    HostNewHandler(const HostNewHandler&) = delete;
    HostNewHandler& operator=(const HostNewHandler&) = delete;

private:
    std::new_handler original_;
};

TEST_F(Filter, TheHostsAllocationFailureHandlerIsBackAfterEachCall) {
    const HostNewHandler host;
    const struct {
        const char* what;
        DWORD mode;
        SHORT sharpness;
        bool fullToGray;
    } calls[] = {{"sharpened run", kFgfColor, 2, false}, {"plain run", kFgfColor, 0, false},
                 {"full to gray", kFgfGray, 0, true}};
    const DWORD w = 23, h = 9;
    std::vector<std::vector<BYTE>> bands;
    for (const auto& c : calls) {
        std::vector<BYTE> band = random_bytes(size_t(w) * h * 3, 40);
        FgfParams p = band_params(band, c.mode, w, h);
        p.tone.sharpness = c.sharpness;
        p.skipTone = 1;
        ASSERT_EQ(c.fullToGray ? fullToGray(&p) : run(&p), 1) << c.what;
        EXPECT_EQ(std::get_new_handler(), &host_out_of_memory) << c.what;
        bands.push_back(band);
    }
    // The same band with and without sharpness: the first call did go through the convolution.
    EXPECT_NE(bands[0], bands[1]);
}

}  // namespace
