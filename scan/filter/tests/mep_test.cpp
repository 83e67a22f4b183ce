// MEP enlargement: the angle table against numpy, the block measures and the combining rule on
// edges, corners and checkerboards of known codes, the detector's line schedule against a scalar reference,
// the 24 kernels' stated properties, the block merge against a scalar reference (clamping,
// averaging, RGB, a 2 x 2 source, short sources), the pre-stages, and the chain the front-end
// and method 11 build.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "RstContext.h"
#include "RstDetectAngleForMEP.h"
#include "RstEnlargeBlockForMEP.h"
#include "RstLCAI.h"
#include "RstLCCA.h"
#include "RstMepKernels.h"
#include "RstMepPreStages.h"
#include "RstMirrorX.h"
#include "RstScale.h"
#include "RstScaleLI.h"
#include "RstScaleNN.h"
#include "RstScalePP.h"
#include "RstScaleRIEMEP.h"
#include "RstStatus.h"
#include "filter_model.h"
#include "geometry_fixtures.h"
#include "stage_walk.h"
#include "thrown_status.h"

namespace {

using filter_test::is;
using filter_test::ModelBatch;
using filter_test::upstream;

constexpr MepOptions kCommand = {1.6f, 30, true, false};
constexpr uint8_t kFlat = 255;

// A W x H image of S 8-bit samples, row-major.
struct Image {
    uint32_t w, h;
    int s;
    Bytes px;
    int at(int x, int y, int c = 0) const {  // clamped into the image, as the stages read
        x = std::clamp(x, 0, int(w) - 1), y = std::clamp(y, 0, int(h) - 1);
        return px[(size_t(y) * w + size_t(x)) * s + c];
    }
};

Image random_image(uint32_t w, uint32_t h, int s, uint32_t seed, int levels = 256) {
    std::mt19937 rng(seed);
    Image im{w, h, s, Bytes(size_t(w) * h * s)};
    for (unsigned char& v : im.px) v = static_cast<unsigned char>(rng() % uint32_t(levels) * (255 / std::max(levels - 1, 1)));
    return im;
}

// Rows of gray values.
Image rows(const std::vector<std::vector<int>>& r) {
    Image im{uint32_t(r[0].size()), uint32_t(r.size()), 1, {}};
    for (const auto& row : r)
        for (int v : row) im.px.push_back(static_cast<unsigned char>(v));
    return im;
}

RstRead* source_of(const Image& im, int lines_given = -1) {
    std::vector<Bytes> lines;
    const size_t n = size_t(im.w) * im.s;
    for (uint32_t y = 0; y < im.h; ++y) lines.emplace_back(im.px.begin() + y * n, im.px.begin() + (y + 1) * n);
    return LineSource::create(image_header(im.w, im.h, 8, im.s), lines, 0, lines_given);
}

std::vector<Bytes> lines_of(RstRead* r) {
    std::vector<Bytes> out = drain(r);
    r->release();
    return out;
}

// The code lines of the detector over the image.
std::vector<Bytes> codes(const Image& im, int32_t angle_threshold = 30) {
    return lines_of(RstDetectAngleForMEP::create(source_of(im), angle_threshold, 8));
}

AngleBlock measured(int a, int b, int c, int d, int32_t threshold = 1500, uint8_t shape = 0) {
    AngleBlock blk{};
    blk.shape = shape;
    rst_mep_measure(a, b, c, d, threshold, blk);
    return blk;
}

const bool kModelCases = filter_test::SharedModel::of("enlarge_model.py").enroll([](ModelBatch& m) { m.add("angles", "angles", "", {}); });

TEST(MepAngles, TableMatchesNumpy) {
    filter_test::SharedModel& model = filter_test::SharedModel::of("enlarge_model.py");
    ASSERT_TRUE(model.run());
    const Bytes want = model.out("angles");
    ASSERT_EQ(want.size(), sizeof(int32_t) * 256 * 511);
    EXPECT_EQ(std::memcmp(want.data(), rst_mep_angle_table(), want.size()), 0);
    const auto& t = rst_mep_angle_table();
    // x < 0 on the axis is pi, not 0; the diagonals are pi / 4 and 3 pi / 4.
    EXPECT_EQ(t[255][255 - 1], 8192);
    EXPECT_EQ(t[255][255 + 1], 0);
    EXPECT_EQ(t[255 - 1][255], 4096);
    EXPECT_EQ(t[255 - 1][255 - 1], 2048);
    EXPECT_EQ(t[255 - 1][255 + 1], 6144);
}

TEST(MepAngles, EdgesCornersAndCheckerboards) {
    const AngleBlock flat = measured(10, 10, 10, 10);
    EXPECT_EQ(flat.kind, 100);
    EXPECT_EQ(flat.angle, 102400);
    const AngleBlock horizontal = measured(0, 0, 40, 40);
    EXPECT_EQ(horizontal.angle, 4096);
    EXPECT_EQ(horizontal.kind, 4);
    EXPECT_EQ(horizontal.shape, 4);
    EXPECT_EQ(rst_mep_combine(horizontal, flat, horizontal, flat, horizontal), 0x44);
    const AngleBlock vertical = measured(0, 200, 0, 200);
    EXPECT_EQ(vertical.angle, 8192);
    EXPECT_EQ(vertical.kind, 8);
    EXPECT_EQ(vertical.cross_angle, 4096);
    EXPECT_EQ(vertical.shape, 1);
    EXPECT_EQ(rst_mep_combine(vertical, vertical, flat, vertical, flat), 0x10);
    // The checkerboard's direction comes from its left neighbour's shape.
    const AngleBlock checker = measured(200, 0, 0, 200);
    EXPECT_EQ(checker.shape, 3);
    EXPECT_EQ(checker.kind, 9);
    const struct {
        AngleBlock left;
        uint8_t code;
    } lefts[] = {{measured(0, 200, 0, 0), 0x32}, {measured(200, 200, 200, 0), 0x36}, {checker, 0x30}, {flat, 0x30}};
    EXPECT_EQ(lefts[0].left.shape, 6);
    EXPECT_EQ(lefts[1].left.shape, 2);
    for (const auto& l : lefts) EXPECT_EQ(rst_mep_combine(checker, flat, l.left, flat, flat), l.code);
}

TEST(MepAngles, ShapesByPattern) {
    // One block per pattern (8 a, 4 b, 2 c, 1 d at or above the mean), strong enough to count.
    const struct {
        int a, b, c, d;
        uint8_t shape;
    } cases[] = {
        {200, 0, 0, 0, 0}, {0, 200, 200, 200, 0}, {200, 0, 200, 0, 1}, {0, 200, 0, 200, 1},
        {200, 200, 200, 0, 2}, {0, 0, 0, 200, 2}, {200, 0, 0, 200, 3}, {0, 200, 200, 0, 3},
        {200, 200, 0, 0, 4}, {0, 0, 200, 200, 4}, {200, 200, 0, 200, 5}, {0, 0, 200, 0, 5},
        {200, 0, 200, 200, 6}, {0, 200, 0, 0, 6},
    };
    for (const auto& c : cases) EXPECT_EQ(measured(c.a, c.b, c.c, c.d).shape, c.shape) << c.a << c.b << c.c << c.d;
    // All four at or above the mean keeps the shape the record held (only below a threshold of 18).
    EXPECT_EQ(measured(10, 11, 10, 11, 0, 5).shape, 5);
}

TEST(MepAngles, BothFlatnessTestsAreStrict) {
    // With the integer components no block has an energy of exactly 1500; the tests' strictness
    // shows at thresholds that are reachable: h = v = 5 gives 50, s = 10 gives 2 s^2 = 200.
    const struct {
        int a, b, c, d;
        int32_t threshold;
        bool flat;
    } cases[] = {
        {10, 7, 7, 5, 50, true},  {11, 7, 7, 5, 50, false},  {5, 0, 0, 5, 200, true},
        {6, 0, 0, 6, 200, false}, {30, 20, 20, 30, 1500, true}, {0, 0, 40, 40, 1500, false},
    };
    for (const auto& c : cases) EXPECT_EQ(measured(c.a, c.b, c.c, c.d, c.threshold).kind == 100, c.flat) << c.a << "," << c.threshold;
    // The detector multiplies its threshold by 50.
    EXPECT_EQ(codes(rows({{10, 7, 7}, {7, 5, 5}, {7, 5, 5}}), 1)[0][0], kFlat);
    EXPECT_NE(codes(rows({{11, 7, 7}, {7, 5, 5}, {7, 5, 5}}), 1)[0][0], kFlat);
}

TEST(MepAngles, NeighboursTooFarAwayTakeNoPart) {
    // A centre of kind 2 (angle 2600) with four neighbours at an offset: within 2048 they pull
    // the mean (to direction 3 from 2 at +2047), at 2048 or beyond they are left out.
    AngleBlock centre{2600, 1000, 0, 0, 2, 0};
    const struct {
        int32_t offset;
        uint8_t direction;
    } cases[] = {{0, 3}, {2047, 4}, {2048, 3}, {-2047, 1}, {-2048, 3}, {-3000, 3}};
    for (const auto& c : cases) {
        AngleBlock n = centre;
        n.angle = centre.angle + c.offset;
        EXPECT_EQ(rst_mep_combine(centre, n, n, n, n) & 15, c.direction) << c.offset;
        AngleBlock excluded = n;
        excluded.no_angle = 1;
        EXPECT_EQ(rst_mep_combine(centre, excluded, excluded, excluded, excluded) & 15, 3) << c.offset;
    }
}

TEST(MepAngles, RgbDecidesOnTheLargestEnergy) {
    const struct {
        int32_t e[3];
        int ch;
    } cases[] = {{{5, 5, 5}, 2}, {{9, 5, 5}, 0}, {{5, 9, 5}, 1}, {{5, 9, 9}, 2}, {{9, 9, 5}, 1}, {{9, 5, 9}, 2}};
    for (const auto& c : cases) EXPECT_EQ(rst_mep_deciding_channel(c.e), c.ch);
}

// The detector by its rules, whole-image: blocks of (clamped) source lines t-1 .. t+2
// around each code, no ring of rows.
std::vector<Bytes> reference_codes(const Image& im, int32_t angle_threshold) {
    const int w = int(im.w), h = int(im.h);
    auto block = [&](int x, int t) {  // the block of columns x-1, x and lines t, t+1
        AngleBlock b{};
        int ch = 0;
        if (im.s == 3) {
            int32_t e[3];
            for (int c = 0; c < 3; ++c) {
                const int a = im.at(x - 1, t, c), bb = im.at(x, t, c), cc = im.at(x - 1, t + 1, c), d = im.at(x, t + 1, c);
                e[c] = (a + cc - bb - d) * (a + cc - bb - d) + (a + bb - cc - d) * (a + bb - cc - d);
            }
            ch = rst_mep_deciding_channel(e);
        }
        rst_mep_measure(im.at(x - 1, t, ch), im.at(x, t, ch), im.at(x - 1, t + 1, ch), im.at(x, t + 1, ch), angle_threshold * 50, b);
        return b;
    };
    std::vector<Bytes> out;
    for (int t = 0; t < h + 2; ++t) {
        Bytes line(size_t(w) + 2, kFlat);
        for (int i = 0; i + 1 < w; ++i)
            line[size_t(i)] = rst_mep_combine(block(i + 1, t), block(i + 1, t - 1), block(i, t), block(i + 1, t + 1), block(i + 2, t));
        out.push_back(line);
    }
    return out;
}

TEST(MepAngles, DetectorReadsEdgesRepeatedAsTheReference) {
    const struct {
        uint32_t w, h;
        int s, levels;
    } cases[] = {{9, 7, 1, 3}, {9, 7, 3, 3}, {2, 2, 1, 2}, {5, 1, 1, 256}, {16, 12, 1, 256}, {13, 11, 3, 256}};
    for (const auto& c : cases) {
        const Image im = random_image(c.w, c.h, c.s, c.w * 7 + c.h, c.levels);
        EXPECT_EQ(codes(im), reference_codes(im, 30)) << c.w << "x" << c.h << "x" << c.s;
    }
    // The top code line reads line 0 above itself: a horizontal edge between lines 0 and 1
    // codes 0x44 on line 0 (its upper blocks are flat, its left and right agree).
    const Image edge = rows({{0, 0, 0, 0, 0}, {40, 40, 40, 40, 40}, {40, 40, 40, 40, 40}});
    const std::vector<Bytes> got = codes(edge);
    ASSERT_EQ(got.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[0][size_t(i)], 0x44) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[1][size_t(i)], kFlat) << i;
}

TEST(MepAngles, FlatLeftNeighboursGiveTheCheckerboardDirectionZero) {
    // Column 0-1 holds a shape-6 block three block rows above a flat one, in the same record
    // slot of the ring; the checkerboard beside the flat one still codes 0x30.
    // Code 1 of line 0: a checkerboard (cols 1-2) beside a shape-6 block (cols 0-1). Code 1 of
    // line 3: a weaker checkerboard beside a flat block (energy 1090, 2 s^2 1458) whose record
    // slot held that shape-6 block three block rows before.
    const Image im = rows({
        {0, 200, 0, 0},
        {0, 0, 200, 0},
        {0, 0, 0, 0},
        {17, 30, 0, 0},
        {14, 0, 30, 0},
        {0, 0, 0, 0},
    });
    const std::vector<Bytes> got = codes(im);
    EXPECT_EQ(measured(0, 200, 0, 0).shape, 6);
    EXPECT_EQ(measured(17, 30, 14, 0).kind, 100);
    EXPECT_EQ(measured(30, 0, 0, 30).shape, 3);
    EXPECT_EQ(got[0][1], 0x32);  // beside a shape-6 block
    EXPECT_EQ(got[3][1], 0x30);  // beside a flat block
    EXPECT_EQ(got, reference_codes(im, 30));
}

TEST(MepAngles, Refusals) {
    RstHeader rgba = image_header(8, 8, 8, 4), wide = image_header(8, 8, 16, 1);
    const struct {
        RstHeader h;
        std::function<RstRead*(RstRead*)> make;
        int status;
        const char* text;
    } cases[] = {
        {image_header(8, 8, 8, 1), [](RstRead* s) { return RstDetectAngleForMEP::create(s, 30, 4); }, RST_ERROR_ARGUMENT, "RstDetectAngleForMEP::create()"},
        {image_header(8, 8, 8, 1), [](RstRead*) { return RstDetectAngleForMEP::create(nullptr, 30, 8); }, RST_ERROR_ARGUMENT, "RstDetectAngleForMEP::create()"},
        {rgba, [](RstRead* s) { return RstDetectAngleForMEP::create(s, 30, 8); }, RST_ERROR_UNSUITABLE, "RstDetectAngleForMEP::create()"},
        {wide, [](RstRead* s) { return RstDetectAngleForMEP::create(s, 30, 1); }, RST_ERROR_UNSUITABLE, "RstDetectAngleForMEP::create()"},
        {image_header(8, 8, 8, 3), [](RstRead* s) { return RstDetectAngleForMEP8::create(s, 30); }, RST_ERROR_UNSUITABLE, "RstDetectAngleForMEP8::create()"},
        {image_header(8, 8, 8, 1), [](RstRead* s) { return RstDetectAngleForMEP8x3::create(s, 30); }, RST_ERROR_UNSUITABLE, "RstDetectAngleForMEP8x3::create()"},
        {image_header(8, 8, 8, 1), [](RstRead* s) { return RstEdgeEnhanceForMEP::create(s, 0, 1, 4096); }, RST_ERROR_ARGUMENT, "RstEdgeEnhanceForMEP::create()"},
        {image_header(8, 8, 8, 1), [](RstRead* s) { return RstEdgeEnhanceForMEP::create(s, 2, 0, 4096); }, RST_ERROR_ARGUMENT, "RstEdgeEnhanceForMEP::create()"},
        {wide, [](RstRead* s) { return RstEdgeEnhanceForMEP::create(s, 2, 1, 4096); }, RST_ERROR_UNSUITABLE, "RstEdgeEnhanceForMEP::create()"},
        {wide, [](RstRead* s) { return RstByteToIntForMEP::create(s, 1); }, RST_ERROR_UNSUITABLE, "RstByteToIntForMEP::create()"},
        {image_header(8, 8, 8, 1), [](RstRead*) { return RstByteToIntForMEP::create(nullptr, 1); }, RST_ERROR_ARGUMENT, "RstByteToIntForMEP::create()"},
        {image_header(8, 8, 8, 1), [](RstRead* s) { return RstScaleMEPx2<RstScaleNN>::create(s, 0, 4096, 30, 8); }, RST_ERROR_ARGUMENT, "RstScaleMEPx2<BG>::create()"},
        {rgba, [](RstRead* s) { return RstScaleMEPx2<RstScaleLI>::create(s, 1, 4096, 30, 8); }, RST_ERROR_UNSUITABLE, "RstScaleMEPx2<BG>::create()"},
        {image_header(8, 8, 8, 1), [](RstRead* s) { return RstScaleMEPx2PowN<RstScaleNN>::create(s, 2, 4096, 30, 0); }, RST_ERROR_ARGUMENT, "RstScaleMEPx2PowN<BG>::create()"},
        {rgba, [](RstRead* s) { return RstScaleMEPx2PowN<RstScaleNN>::create(s, 2, 4096, 30, 8); }, RST_ERROR_UNSUITABLE, "RstScaleMEPx2PowN<BG>::create()"},
        {image_header(8, 8, 8, 1), [](RstRead* s) { return RstScaleRIEMEP::create(s, 0, 16, &kCommand); }, RST_ERROR_ARGUMENT, "RstScaleRIEMEP::create()"},
        {image_header(8, 8, 8, 1), [](RstRead* s) { return RstScaleRIEMEP::create(s, 16, 16, nullptr); }, RST_ERROR_ARGUMENT, "RstScaleRIEMEP::create()"},
        {rgba, [](RstRead* s) { return RstScaleRIEMEP::create(s, 16, 16, &kCommand); }, RST_ERROR_UNSUITABLE, "RstScaleRIEMEP::create()"},
    };
    for (const auto& c : cases) {
        RstRead* source = LineSource::create(c.h, random_lines(c.h, 2));
        EXPECT_EQ(thrown_status([&] { c.make(source); }), c.status) << c.text;
        EXPECT_EQ(rst_context()->last_text(), c.text);
        source->release();
    }
    // The merge: three sources of its layouts, or it refuses.
    const RstHeader gray = image_header(8, 8, 8, 1);
    const struct {
        size_t count;
        int status;
    } lists[] = {{2, RST_ERROR_ARGUMENT}, {3, RST_ERROR_UNSUITABLE}, {4, RST_ERROR_ARGUMENT}};
    for (const auto& l : lists) {
        std::vector<RstRead*> sources;
        for (size_t i = 0; i < l.count; ++i) sources.push_back(LineSource::create(gray, random_lines(gray, 1)));
        EXPECT_EQ(thrown_status([&] { RstEnlargeBlockForMEP::create(sources); }), l.status) << l.count;
        EXPECT_EQ(rst_context()->last_text(), "RstEnlargeBlockForMEP::create()");
        for (RstRead* s : sources) s->release();
    }
}

// --- kernels ---

using Weights = std::vector<std::pair<int, int>>;  // (r * 4 + c, weight)

// The device's own kernels, row by row (wXY as X * 4 + Y).
const Weights kOwnK0[16] = {
    {{0, 10}, {4, 8}, {5, 32}}, {{1, 10}, {5, 32}, {6, 8}}, {{2, 10}, {5, 8}, {6, 32}}, {{3, 10}, {6, 32}, {7, 8}},
    {{4, 7}, {5, 28}, {8, 3}, {9, 12}}, {{5, 28}, {6, 7}, {9, 12}, {10, 3}}, {{5, 7}, {6, 28}, {9, 3}, {10, 12}}, {{6, 28}, {7, 7}, {10, 12}, {11, 3}},
    {{4, 3}, {5, 12}, {8, 7}, {9, 28}}, {{5, 12}, {6, 3}, {9, 28}, {10, 7}}, {{5, 3}, {6, 12}, {9, 7}, {10, 28}}, {{6, 12}, {7, 3}, {10, 28}, {11, 7}},
    {{8, 8}, {9, 32}, {12, 10}}, {{9, 32}, {10, 8}, {13, 10}}, {{9, 8}, {10, 32}, {14, 10}}, {{10, 32}, {11, 8}, {15, 10}},
};
const Weights kOwn1d[16] = {
    {{0, 10}, {4, 8}, {5, 32}}, {{1, 10}, {5, 16}, {6, 12}, {9, 12}}, {{2, 10}, {6, 12}, {9, 12}, {10, 16}}, {{3, 18}, {10, 32}},
    {{4, 4}, {5, 40}, {8, 6}}, {{5, 20}, {6, 15}, {9, 15}}, {{6, 15}, {9, 15}, {10, 20}}, {{3, 4}, {7, 6}, {10, 40}},
    {{5, 24}, {6, 8}, {8, 6}, {9, 8}, {12, 4}}, {{5, 12}, {6, 13}, {9, 13}, {10, 12}}, {{6, 9}, {9, 9}, {10, 32}}, {{7, 6}, {10, 40}, {11, 4}},
    {{6, 16}, {9, 16}, {12, 18}}, {{6, 8}, {9, 8}, {10, 24}, {13, 10}}, {{10, 40}, {14, 10}}, {{10, 32}, {11, 8}, {15, 10}},
};

using Dense = std::array<std::array<int, 16>, 16>;

Dense dense(int k) {
    Dense d{};
    for (int o = 0; o < 16; ++o)
        for (int i = 0; i < 16; ++i) d[size_t(o)][size_t(i)] = rst_mep_kernel(k)[o][i];
    return d;
}

Dense listed(const Weights (&w)[16]) {
    Dense d{};
    for (int o = 0; o < 16; ++o)
        for (const auto& [i, v] : w[o]) d[size_t(o)][size_t(i)] = v;
    return d;
}

// A mapping of output and window positions: (u, v) and (r, c) both go through it.
Dense mapped(const Dense& k, const std::function<std::pair<int, int>(int, int)>& f) {
    Dense d{};
    for (int u = 0; u < 4; ++u)
        for (int v = 0; v < 4; ++v) {
            const auto [mu, mv] = f(u, v);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    const auto [mr, mc] = f(r, c);
                    d[size_t(mu * 4 + mv)][size_t(mr * 4 + mc)] = k[size_t(u * 4 + v)][size_t(r * 4 + c)];
                }
        }
    return d;
}
Dense lr(const Dense& k) { return mapped(k, [](int a, int b) { return std::pair{a, 3 - b}; }); }
Dense tb(const Dense& k) { return mapped(k, [](int a, int b) { return std::pair{3 - a, b}; }); }
Dense half_turn(const Dense& k) { return lr(tb(k)); }
Dense transposed(const Dense& k) { return mapped(k, [](int a, int b) { return std::pair{b, a}; }); }

int kernel(const char* name) {
    for (int k = 0; k < kRstMepKernelCount; ++k)
        if (std::string(rst_mep_kernel_name(k)) == name) return k;
    ADD_FAILURE() << name;
    return 0;
}

TEST(MepKernels, TheDevicesOwnKernels) {
    EXPECT_EQ(dense(kernel("K0")), listed(kOwnK0));
    EXPECT_EQ(dense(kernel("K4")), transposed(listed(kOwnK0)));
    EXPECT_EQ(dense(kernel("1d")), listed(kOwn1d));
    // K4's o[0][1]: 7 w01 + 3 w02 + 28 w11 + 12 w12.
    EXPECT_EQ(dense(kernel("K4"))[1], (std::array<int, 16>{0, 7, 3, 0, 0, 28, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(MepKernels, EveryKernelSumsToFiftyWithinItsHalves) {
    for (int k = 0; k < kRstMepKernelCount; ++k)
        for (int u = 0; u < 4; ++u)
            for (int v = 0; v < 4; ++v) {
                int sum = 0;
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c) {
                        const int w = rst_mep_kernel(k)[u * 4 + v][r * 4 + c];
                        sum += w;
                        const bool outside = (u <= 1 && r == 3) || (u >= 2 && r == 0) || (v <= 1 && c == 3) || (v >= 2 && c == 0);
                        if (outside) {
                            EXPECT_EQ(w, 0) << rst_mep_kernel_name(k) << " o" << u << v << " w" << r << c;
                        }
                    }
                EXPECT_EQ(sum, 50) << rst_mep_kernel_name(k) << " o" << u << v;
            }
}

TEST(MepKernels, MirrorAndHalfTurnRelations) {
    for (const char* n : {"K0", "K4"}) {
        const Dense k = dense(kernel(n));
        EXPECT_EQ(lr(k), k) << n;
        EXPECT_EQ(tb(k), k) << n;
        EXPECT_EQ(half_turn(k), k) << n;
    }
    EXPECT_EQ(half_turn(dense(kernel("3c"))), dense(kernel("3c")));
    EXPECT_EQ(half_turn(dense(kernel("5a"))), dense(kernel("5a")));
    EXPECT_EQ(lr(dense(kernel("3c"))), dense(kernel("5a")));
    EXPECT_EQ(tb(dense(kernel("3c"))), dense(kernel("5a")));
    EXPECT_EQ(lr(dense(kernel("2a"))), dense(kernel("6b")));
    EXPECT_EQ(tb(dense(kernel("2a"))), dense(kernel("6a")));
    EXPECT_EQ(tb(dense(kernel("7d"))), dense(kernel("1d")));
    EXPECT_EQ(half_turn(dense(kernel("6a"))), dense(kernel("6b")));
}

TEST(MepKernels, CodesSelectTheirKernels) {
    const struct {
        const char* name;
        std::vector<int> codes;  // shape * 10 + direction
    } table[] = {
        {"1a", {1}}, {"1b", {11}}, {"1c", {21}}, {"1d", {31, 41, 51, 61}}, {"2a", {2}}, {"2b", {22}},
        {"2c", {12, 32, 42, 52, 62}}, {"3a", {3}}, {"3b", {23}}, {"3c", {43}}, {"3d", {13, 33, 53, 63}},
        {"5a", {45}}, {"5b", {55}}, {"5c", {65}}, {"5d", {5, 15, 25, 35}}, {"6a", {56}}, {"6b", {66}},
        {"6c", {6, 16, 26, 36, 46}}, {"7a", {17}}, {"7b", {57}}, {"7c", {67}}, {"7d", {7, 27, 37, 47}},
    };
    for (int s = 0; s <= 6; ++s) {
        EXPECT_EQ(rst_mep_kernel_of(uint8_t(s << 4 | 0)), kernel("K0"));
        EXPECT_EQ(rst_mep_kernel_of(uint8_t(s << 4 | 8)), kernel("K0"));
        EXPECT_EQ(rst_mep_kernel_of(uint8_t(s << 4 | 4)), kernel("K4"));
    }
    for (const auto& t : table)
        for (int c : t.codes) EXPECT_EQ(rst_mep_kernel_of(uint8_t((c / 10) << 4 | c % 10)), kernel(t.name)) << c;
    EXPECT_EQ(rst_mep_kernel_of(kFlat), -1);
}

// --- block merge ---

// Lines of 32-bit signed samples with the pre-stages' header.
RstRead* int_source(uint32_t w, uint32_t h, int s, const std::vector<int32_t>& v, int lines_given = -1) {
    RstHeader hd = image_header(w, h, 32, s);
    hd.component_kind = kRstMepSignedSamples;
    std::vector<Bytes> lines;
    const size_t n = size_t(w) * s;
    for (uint32_t y = 0; y < h; ++y) {
        Bytes l(n * 4);
        std::memcpy(l.data(), v.data() + y * n, n * 4);
        lines.push_back(l);
    }
    return LineSource::create(hd, lines, 0, lines_given);
}

struct Merge {
    uint32_t w, h;  // the image, without the border
    int s;
    std::vector<int32_t> ints;  // (w + 2) x (h + 2) x s
    Bytes codes;                // (w + 2) x (h + 2)
    Image base;                 // 2w x 2h
};

Merge random_merge(uint32_t w, uint32_t h, int s, uint32_t seed, int edge_share) {
    std::mt19937 rng(seed);
    Merge m{w, h, s, {}, {}, random_image(2 * w, 2 * h, s, seed + 1)};
    for (size_t i = 0; i < size_t(w + 2) * (h + 2) * s; ++i) m.ints.push_back(int32_t(rng() % 600) - 150);
    for (size_t i = 0; i < size_t(w + 2) * (h + 2); ++i) {
        const uint8_t code = uint8_t((rng() % 7) << 4 | rng() % 9);
        m.codes.push_back(int(rng() % 100) < edge_share ? code : kFlat);
    }
    return m;
}

std::vector<Bytes> merged(const Merge& m, const int given[3] = nullptr) {
    const int all[3] = {-1, -1, -1};
    const int* g = given ? given : all;
    RstHeader ch = image_header(m.w + 2, m.h + 2, 8, 1);
    std::vector<Bytes> code_lines;
    for (uint32_t y = 0; y < m.h + 2; ++y) code_lines.emplace_back(m.codes.begin() + y * (m.w + 2), m.codes.begin() + (y + 1) * (m.w + 2));
    RstRead* r = RstEnlargeBlockForMEP::create({int_source(m.w + 2, m.h + 2, m.s, m.ints, g[0]), LineSource::create(ch, code_lines, 0, g[1]),
                                                source_of(m.base, g[2])});
    return lines_of(r);
}

// The merge by its rules, whole-image.
std::vector<Bytes> reference_merge(const Merge& m) {
    const size_t ow = 2 * size_t(m.w), iw = size_t(m.w) + 2, s = size_t(m.s);
    std::vector<int64_t> acc(ow * 2 * m.h * s, 0), cnt(acc.size(), 0);
    for (uint32_t t = 0; t < m.h; ++t)
        for (uint32_t p = 0; p + 1 < m.w; ++p) {
            const int k = rst_mep_kernel_of(m.codes[t * iw + p]);
            if (k < 0) continue;
            for (size_t c = 0; c < s; ++c)
                for (int u = 0; u < 4; ++u)
                    for (int v = 0; v < 4; ++v) {
                        const size_t y = 2 * t + u, x = 2 * p + v;
                        if (y >= 2 * m.h) continue;
                        int64_t sum = 0;
                        for (int r = 0; r < 4; ++r)
                            for (int q = 0; q < 4; ++q) {
                                // The integer line past the last is cleared.
                                const size_t line = t + r;
                                const int32_t wv = line < m.h + 2 ? m.ints[(line * iw + p + q) * s + c] : 0;
                                sum += int64_t(rst_mep_kernel(k)[u * 4 + v][r * 4 + q]) * wv;
                            }
                        acc[(y * ow + x) * s + c] += sum;
                        cnt[(y * ow + x) * s + c] += 50;
                    }
        }
    std::vector<Bytes> out;
    for (size_t y = 0; y < 2 * m.h; ++y) {
        Bytes line(m.base.px.begin() + y * ow * s, m.base.px.begin() + (y + 1) * ow * s);
        for (size_t j = 0; j < ow * s; ++j) {
            const size_t i = y * ow * s + j;
            if (cnt[i] == 0) continue;
            const int64_t q = acc[i] / cnt[i];
            line[j] = static_cast<unsigned char>(std::clamp<int64_t>(q, 0, 255));
        }
        out.push_back(line);
    }
    return out;
}

TEST(MepBlocks, FlatCodesGiveTheBaseExactly) {
    for (int s : {1, 3}) {
        const Merge m = random_merge(9, 6, s, 3, 0);
        std::vector<Bytes> base;
        for (uint32_t y = 0; y < 12; ++y) base.emplace_back(m.base.px.begin() + y * 18 * s, m.base.px.begin() + (y + 1) * 18 * s);
        EXPECT_EQ(merged(m), base) << s;
    }
}

TEST(MepBlocks, OneCodeChangesOnlyItsBlock) {
    for (int s : {1, 3})
        for (uint8_t code : {uint8_t(0x00), uint8_t(0x44), uint8_t(0x31), uint8_t(0x17), uint8_t(0x65)}) {
            Merge m = random_merge(8, 7, s, 11, 0);
            const uint32_t p = 3, t = 2;
            m.codes[t * 10 + p] = code;
            const std::vector<Bytes> got = merged(m);
            const int k = rst_mep_kernel_of(code);
            for (uint32_t y = 0; y < 14; ++y)
                for (uint32_t x = 0; x < 16; ++x)
                    for (int c = 0; c < s; ++c) {
                        const unsigned char v = got[y][x * s + c];
                        const bool inside = y >= 2 * t && y < 2 * t + 4 && x >= 2 * p && x < 2 * p + 4;
                        if (!inside) {
                            EXPECT_EQ(v, m.base.px[(y * 16 + x) * s + c]);
                            continue;
                        }
                        // Each channel by the one kernel of the block's code.
                        const int u = int(y - 2 * t), vv = int(x - 2 * p);
                        int32_t sum = 0;
                        for (int r = 0; r < 4; ++r)
                            for (int q = 0; q < 4; ++q) sum += rst_mep_kernel(k)[u * 4 + vv][r * 4 + q] * m.ints[((t + r) * 10 + p + q) * s + c];
                        EXPECT_EQ(v, std::clamp(sum / 50, 0, 255)) << int(code) << " " << x << "," << y << "," << c;
                    }
        }
}

TEST(MepBlocks, MatchTheReferenceWithClampingAndAveraging) {
    const struct {
        uint32_t w, h;
        int s, share;
    } cases[] = {{2, 2, 1, 100}, {2, 2, 3, 100}, {3, 5, 1, 60}, {12, 9, 1, 50}, {11, 8, 3, 70}, {17, 4, 1, 100}};
    for (const auto& c : cases) {
        const Merge m = random_merge(c.w, c.h, c.s, c.w * 31 + c.h, c.share);
        const std::vector<Bytes> got = merged(m);
        EXPECT_EQ(got.size(), 2 * size_t(c.h));
        EXPECT_EQ(got, reference_merge(m)) << c.w << "x" << c.h << "x" << c.s;
    }
}

TEST(MepBlocks, TwoByTwoSourceHasTwoBlockRows) {
    Merge m = random_merge(2, 2, 1, 5, 0);
    m.codes[0] = 0x44;  // block row 0
    const std::vector<Bytes> first = merged(m);
    m.codes[0] = kFlat;
    m.codes[4] = 0x10;  // block row 1, straddling the bottom border
    const std::vector<Bytes> second = merged(m);
    ASSERT_EQ(first.size(), 4u);
    for (int y = 0; y < 4; ++y) EXPECT_NE(first[size_t(y)], Bytes(m.base.px.begin() + y * 4, m.base.px.begin() + y * 4 + 4)) << y;
    for (int y = 0; y < 2; ++y) EXPECT_EQ(second[size_t(y)], Bytes(m.base.px.begin() + y * 4, m.base.px.begin() + y * 4 + 4)) << y;
    EXPECT_EQ(second, reference_merge(m));
}

TEST(MepBlocks, ShortSourcesEndTheOutput) {
    // Source 0 has H + 2 lines (three read first, then one a block row but the last), source 1
    // H + 2 code lines (one a block row), source 2 2H lines (one an output line).
    const Merge m = random_merge(6, 5, 1, 9, 50);
    const struct {
        int given[3];
        size_t lines;
    } cases[] = {
        {{-1, -1, -1}, 10}, {{2, -1, -1}, 0}, {{3, -1, -1}, 0}, {{4, -1, -1}, 2}, {{6, -1, -1}, 6}, {{7, -1, -1}, 10},
        {{-1, 0, -1}, 0},   {{-1, 2, -1}, 4}, {{-1, -1, 7}, 7},  {{-1, -1, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(merged(m, c.given).size(), c.lines) << c.given[0] << c.given[1] << c.given[2];
}

// --- pre-stages ---

std::vector<int32_t> ints_of(RstRead* r) {
    std::vector<int32_t> out;
    for (const Bytes& l : lines_of(r)) {
        const size_t n = l.size() / 4;
        const size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, l.data(), l.size());
    }
    return out;
}

TEST(MepPreStages, EnhancementAndWideningByTheFormula) {
    const struct {
        uint32_t margin, distance;
        RstMepGain gain;
        int s;
    } cases[] = {{2, 1, 6553, 1}, {2, 2, 4915, 3}, {2, 4, 4915, 1}, {3, 1, 9000, 3}, {2, 1, 100, 1}, {1, 2, 5000, 1}};
    for (const auto& c : cases) {
        const Image im = random_image(7, 6, c.s, c.distance * 5 + c.margin);
        const std::vector<int32_t> got = ints_of(RstEdgeEnhanceForMEP::create(source_of(im), c.margin, c.distance, c.gain));
        const int64_t g = std::max<int64_t>(c.gain, 4096), k = (g - 4096) / 4;
        const int m = int(c.margin), d = int(c.distance), ow = 7 + 2 * m - 2, oh = 6 + 2 * m - 2;
        ASSERT_EQ(got.size(), size_t(ow) * oh * c.s);
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x)
                for (int ch = 0; ch < c.s; ++ch) {
                    const int cx = x - (m - 1), cy = y - (m - 1);
                    const int64_t around = im.at(cx, cy - d, ch) + im.at(cx, cy + d, ch) + im.at(cx - d, cy, ch) + im.at(cx + d, cy, ch);
                    const int32_t want = int32_t((g * im.at(cx, cy, ch) - k * around + 2048) >> 12);
                    EXPECT_EQ(got[(size_t(y) * ow + x) * c.s + ch], want) << x << "," << y;
                }
    }
    for (uint32_t m : {1u, 2u}) {
        const Image im = random_image(5, 4, 3, m);
        const std::vector<int32_t> got = ints_of(RstByteToIntForMEP::create(source_of(im), m));
        const int ow = 5 + 2 * int(m), oh = 4 + 2 * int(m);
        ASSERT_EQ(got.size(), size_t(ow) * oh * 3);
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x)
                for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(got[(size_t(y) * ow + x) * 3 + ch], im.at(x - int(m), y - int(m), ch));
    }
}

TEST(MepPreStages, GainsAndFlatSources) {
    EXPECT_EQ(rst_mep_gain(1.6f), 6553);
    EXPECT_EQ(rst_mep_gain(1.2f), 4915);
    EXPECT_EQ(rst_mep_gain(0.9f), 3686);
    // Below 1 the enhancement only copies: the plain widening with the same border.
    const Image im = random_image(6, 5, 1, 4);
    EXPECT_EQ(ints_of(RstEdgeEnhanceForMEP::create(source_of(im), 2, 1, rst_mep_gain(0.9f))), ints_of(RstByteToIntForMEP::create(source_of(im), 1)));
    // 6553 - 4 x 614 = 4097: a flat 255 stays 255.
    for (int v : {0, 1, 128, 254, 255}) {
        const Image flat{6, 5, 1, Bytes(30, static_cast<unsigned char>(v))};
        for (int32_t x : ints_of(RstEdgeEnhanceForMEP::create(source_of(flat), 2, 1, 6553))) ASSERT_EQ(x, v);
    }
}

// --- the front-end ---

TEST(MepFrontEnd, SixteenTimesMakesFourDoublings) {
    const Image im = random_image(6, 5, 1, 2, 3);
    RstRead* r = RstScaleRIEMEP::create(source_of(im), 96, 80, &kCommand);
    std::vector<std::pair<int64_t, uint32_t>> enhance;
    int plain = 0, merges = 0;
    for (RstRoot* s : upstream(r)) {
        if (auto* e = dynamic_cast<RstEdgeEnhanceForMEP*>(s)) enhance.emplace_back(e->gain(), e->distance());
        plain += is<RstByteToIntForMEP>(s);
        merges += is<RstEnlargeBlockForMEP>(s);
    }
    std::sort(enhance.begin(), enhance.end(), [](auto a, auto b) { return a.second < b.second; });
    EXPECT_EQ(enhance, (std::vector<std::pair<int64_t, uint32_t>>{{6553, 1}, {4915, 2}, {4915, 4}}));
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(merges, 4);
    EXPECT_EQ(RstHeader(r).width, 96u);
    EXPECT_EQ(drain(r).size(), 80u);
    r->release();
}

TEST(MepFrontEnd, ThreeTimesIsOneDoublingThenLinear) {
    for (bool linear : {false, true})
        for (int s : {1, 3}) {
            const Image im = random_image(7, 6, s, 8, 4);
            const MepOptions o = {1.6f, 30, false, linear};
            RstRead* r = RstScaleRIEMEP::create(source_of(im), -21, 18, &o);
            int merges = 0;
            for (RstRoot* st : upstream(r)) merges += is<RstEnlargeBlockForMEP>(st);
            EXPECT_EQ(merges, 1);
            const std::vector<Bytes> got = lines_of(r);
            // The same as the pieces by hand: the mirror, one doubling, linear interpolation.
            RstRead* want = RstScaleLI::create(linear ? RstScaleMEPx2<RstScaleLI>::create(RstMirrorX::create(source_of(im)), 1, 6553, 30, 8)
                                                      : RstScaleMEPx2<RstScaleNN>::create(RstMirrorX::create(source_of(im)), 1, 6553, 30, 8),
                                               21, 18);
            EXPECT_EQ(got, lines_of(want)) << linear << s;
        }
}

TEST(MepFrontEnd, ThinSourcesGetThePlainBase) {
    for (const auto& [w, h] : {std::pair{1u, 7u}, std::pair{6u, 1u}, std::pair{1u, 1u}}) {
        const Image im = random_image(w, h, 1, w + h);
        EXPECT_EQ(lines_of(RstScaleMEPx2PowN<RstScaleNN>::create(source_of(im), 1, 6553, 30, 8)),
                  lines_of(RstScaleNN::create(source_of(im), int32_t(2 * w), 2 * h)));
        EXPECT_EQ(lines_of(RstScaleMEPx2<RstScaleLI>::create(source_of(im), 1, 6553, 30, 8)),
                  lines_of(RstScaleLI::create(source_of(im), int32_t(2 * w), 2 * h)));
        // The next doubling sees an image two pixels across and enlarges it by its blocks.
        EXPECT_EQ(lines_of(RstScaleMEPx2PowN<RstScaleNN>::create(source_of(im), 2, 6553, 30, 8)),
                  lines_of(RstScaleMEPx2<RstScaleNN>::create(RstScaleNN::create(source_of(im), int32_t(2 * w), 2 * h), 2, 6553, 30, 8)));
    }
}

TEST(MepFrontEnd, FlatSourcesStayFlat) {
    for (int v : {0, 77, 255})
        for (int s : {1, 3}) {
            const Image flat{9, 7, s, Bytes(size_t(63) * s, static_cast<unsigned char>(v))};
            for (const Bytes& l : lines_of(RstScaleRIEMEP::create(source_of(flat), 40, 29, &kCommand)))
                for (unsigned char x : l) ASSERT_EQ(x, v) << s;
        }
}

TEST(MepFrontEnd, BranchesStayWithinTheDividersLines) {
    // A tall image: if a branch fell more than 16 lines behind, the divider would reset its source.
    const Image im = random_image(8, 60, 3, 6, 3);
    LineSource* src = static_cast<LineSource*>(source_of(im));
    RstRead* r = RstScaleMEPx2PowN<RstScaleNN>::create(src, 3, 6553, 30, 8);
    EXPECT_EQ(drain(r).size(), 480u);
    EXPECT_EQ(src->resets, 0);
    EXPECT_LE(src->reads, 61);  // every line once, and at most one finding the end
    r->release();
}

TEST(MepFrontEnd, BilevelAndReductionsAndMethodEleven) {
    const RstHeader bits = image_header(20, 12, 1, 1);
    const std::vector<Bytes> lines = random_lines(bits, 8);
    const LcaiOptions lcai = {0, 1, 0.0f};
    const std::vector<Bytes> want = lines_of(RstScaleRIELCAI::create(LineSource::create(bits, lines), 50, 30, &lcai));
    EXPECT_EQ(lines_of(RstScaleRIEMEP::create(LineSource::create(bits, lines), 50, 30, &kCommand)), want);
    EXPECT_EQ(lines_of(RstScale::create(LineSource::create(bits, lines), 50, 30, *RstScale::command(RstScale::kRieMEP))), want);
    // Not larger: projection after the conditioner, also mirrored.
    const Image im = random_image(12, 10, 3, 5, 5);
    const LccaParams p = {500, 54000, 500, 25, 2.0f};
    for (const auto& [w, h] : {std::pair{12, 10u}, std::pair{-12, 10u}, std::pair{-7, 4u}}) {
        const std::vector<Bytes> ref = lines_of(RstScalePP::create(RstLCCA::create(source_of(im), &p), w, h));
        EXPECT_EQ(lines_of(RstScaleRIEMEP::create(source_of(im), w, h, &kCommand)), ref) << w;
        EXPECT_EQ(lines_of(RstScale::create(source_of(im), w, h, *RstScale::command(RstScale::kRieMEP))), ref) << w;
    }
    // Method 11 enlarges with the command's options.
    const std::vector<Bytes> big = lines_of(RstScaleRIEMEP::create(source_of(im), 30, 25, &kCommand));
    EXPECT_EQ(lines_of(RstScale::create(source_of(im), 30, 25, *RstScale::command(RstScale::kRieMEP))), big);
    EXPECT_EQ(big.size(), 25u);
}

}  // namespace
