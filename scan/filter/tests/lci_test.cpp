// LCI doubling: the refinement base (coverage divisors, the contrast curve, emission's clamping
// and rounding), the 5:6 template classes, each refinement stage against a float32 numpy model
// within one level (both forms, gray and RGB, wide patches of exact 64-bit variance, a W x 5
// source), the stages' own edge cases, short inputs, refusals, and the chain the front-end and
// method 13 build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "RstContext.h"
#include "RstLCAI.h"
#include "RstLCCA.h"
#include "RstMirrorX.h"
#include "RstScale.h"
#include "RstScaleCC.h"
#include "RstScaleLC.h"
#include "RstScaleLCI.h"
#include "RstScaleLI.h"
#include "RstScalePP.h"
#include "RstScaleRIELCI.h"
#include "RstStatus.h"
#include "filter_model.h"
#include "geometry_fixtures.h"
#include "stage_walk.h"
#include "thrown_status.h"

namespace {

using filter_test::is;
using filter_test::ModelBatch;
using filter_test::upstream;
using Stage = RstRead* (*)(const std::vector<RstRead*>&, bool, const LciOptions*);

constexpr LciOptions kCommand = {0.3f, true};

struct Image {
    uint32_t w, h;
    int s;
    Bytes px;
};

Image random_image(uint32_t w, uint32_t h, int s, uint32_t seed, int lo = 0, int hi = 255) {
    std::mt19937 rng(seed);
    Image im{w, h, s, Bytes(size_t(w) * h * s)};
    for (unsigned char& v : im.px) v = static_cast<unsigned char>(lo + int(rng() % uint32_t(hi - lo + 1)));
    return im;
}

// Smooth shapes with edges and a little noise, each channel its own.
Image shapes(uint32_t w, uint32_t h, int s, uint32_t seed) {
    std::mt19937 rng(seed);
    Image im{w, h, s, Bytes(size_t(w) * h * s)};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < s; ++c) {
                const double d = std::hypot(x - w * 0.45, y - h * 0.55);
                const double v = (d < std::min(w, h) * 0.3 ? 210 : 35) + 25 * std::sin((x + 3.0 * c) * 0.8) + int(rng() % 7);
                im.px[(size_t(y) * w + x) * s + c] = static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
            }
    return im;
}

RstRead* source_of(const Image& im, int lines_given = -1) {
    std::vector<Bytes> lines;
    const size_t n = size_t(im.w) * im.s;
    for (uint32_t y = 0; y < im.h; ++y) lines.emplace_back(im.px.begin() + y * n, im.px.begin() + (y + 1) * n);
    return LineSource::create(image_header(im.w, im.h, 8, im.s), lines, 0, lines_given);
}

Bytes pixels_of(RstRead* r) {
    Bytes out;
    for (const Bytes& l : drain(r)) out.insert(out.end(), l.begin(), l.end());
    r->release();
    return out;
}

// A refinement stage over the source and an estimate of it.
Bytes refined(Stage stage, const Image& src, const Image& est, const LciOptions& o = kCommand, int src_lines = -1, int est_lines = -1) {
    return pixels_of(stage({source_of(src, src_lines), source_of(est, est_lines)}, false, &o));
}

// [rgb][mean][stage 0 = 5:6, 1 = first 6:6, 2 = second 6:6]
const Stage kStages[2][2][3] = {
    {{RstScaleLCI8_5To6::create, RstScaleLCI8_6To6_1::create, RstScaleLCI8_6To6_2::create},
     {RstScaleLCI8_5To6_other::create, RstScaleLCI8_6To6_1_other::create, RstScaleLCI8_6To6_2_other::create}},
    {{RstScaleLCI8x3_5To6::create, RstScaleLCI8x3_6To6_1::create, RstScaleLCI8x3_6To6_2::create},
     {RstScaleLCI8x3_5To6_other::create, RstScaleLCI8x3_6To6_1_other::create, RstScaleLCI8x3_6To6_2_other::create}},
};
const int kModelStage[3] = {56, 661, 662};

// A refinement stage whose passes only put a fixed value into every accumulated sample, so
// that emission shows alone.
class Probe : public RstScaleLCI {
public:
    static Probe* create(RstRead* a, RstRead* b, float value, float bias) {
        RstCreateGuard guard(a, b);
        return rst_create_end(new Probe({a, b}, value, bias), guard);
    }

private:
    Probe(const std::vector<RstRead*>& in, float value, float bias)
        : RstScaleLCI(in, kCommand, 1, false, 1, "Probe::initiate()"), value_(value), bias_(bias) {}
    bool advance(uint32_t k) override {
        // Each footprint adds the value once to every sample it covers.
        for (uint32_t y = 0; y < 6; ++y)
            for (uint32_t x = 0; x < 2 * width_; ++x) acc_[y][x] = value_ * float(coverage(2 * k + y, height_) * coverage(x, width_));
        return true;
    }
    void emit(unsigned char* line) const override { normalise(line, bias_); }
    float value_, bias_;
};

TEST(LciBase, CoverageDivisors) {
    const int want[10] = {1, 1, 2, 2, 3, 3, 2, 2, 1, 1};
    for (uint32_t x = 0; x < 10; ++x) EXPECT_EQ(RstScaleLCI::coverage(x, 5), want[x]) << x;
    EXPECT_EQ(RstScaleLCI::coverage(0, 5) * RstScaleLCI::coverage(9, 5), 1);
    EXPECT_EQ(RstScaleLCI::coverage(4, 5) * RstScaleLCI::coverage(5, 5), 9);
    // Every footprint of a 7 x 6 image, counted over its output: the divisors are exact.
    for (uint32_t x = 0; x < 14; ++x) {
        int n = 0;
        for (uint32_t i = 0; i + 3 <= 7; ++i) n += x >= 2 * i && x < 2 * i + 6;
        EXPECT_EQ(RstScaleLCI::coverage(x, 7), n) << x;
    }
}

TEST(LciBase, ContrastAccumulation) {
    float window[36];
    for (int i = 0; i < 36; ++i) window[i] = 50;
    window[0] = 0, window[1] = 100, window[2] = 75, window[3] = 25;
    std::vector<float> rows(6 * 6, 0.0f);
    float* into[6];
    for (int u = 0; u < 6; ++u) into[u] = rows.data() + u * 6;
    RstScaleLCI::add_window_contrast(window, 0.3f, into, 0, 1);
    EXPECT_EQ(rows[0], 0.0f);
    EXPECT_EQ(rows[1], 100.0f);
    EXPECT_FLOAT_EQ(rows[2], 80.625f);
    EXPECT_FLOAT_EQ(rows[3], 19.375f);
    EXPECT_EQ(rows[4], 50.0f);
    // 36 equal values are added plainly.
    for (float& v : window) v = 77;
    std::fill(rows.begin(), rows.end(), 1.0f);
    RstScaleLCI::add_window_contrast(window, 0.3f, into, 0, 1);
    for (float v : rows) EXPECT_EQ(v, 78.0f);
}

TEST(LciBase, EmissionTruncatesOrRoundsAndClamps) {
    const struct {
        float value, bias;
        unsigned char want;
    } cases[] = {{100.9f, 0.0f, 100}, {100.9f, 0.6f, 101}, {100.4f, 0.6f, 101}, {100.39f, 0.6f, 100}, {0.0f, 0.6f, 0},
                 {-2.0f, 0.0f, 0},    {255.0f, 0.0f, 255}, {254.99f, 0.0f, 254}, {300.0f, 0.6f, 255}};
    const Image src = random_image(5, 5, 1, 1), est = random_image(10, 10, 1, 2);
    for (const auto& c : cases) {
        const Bytes got = pixels_of(Probe::create(source_of(src), source_of(est), c.value, c.bias));
        ASSERT_EQ(got.size(), 100u);
        // Divided by 1 at the corners, by 9 in the centre: the same value everywhere.
        for (unsigned char v : got) ASSERT_EQ(v, c.want) << c.value << " " << c.bias;
    }
}

TEST(LciScaleMatch, TemplateClasses) {
    const struct {
        int32_t t[9];
        bool narrow;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        // A vertical step of 120: strong line, diagonals alike -> narrow despite its activity.
        {{0, 120, 120, 0, 120, 120, 0, 120, 120}, true},
        // Diagonals within 60 but no strong line -> wide.
        {{0, 100, 200, 100, 150, 100, 200, 100, 0}, false},
        {{0, 0, 200, 0, 0, 200, 0, 0, 200}, true},
        // A corner: the two diagonals differ by more than 60 -> wide.
        {{200, 200, 200, 200, 0, 0, 200, 0, 0}, false},
    };
    for (const auto& c : cases) {
        int32_t st = 0, sq = 0;
        for (int32_t v : c.t) st += v, sq += v * v;
        EXPECT_EQ(rst_lci_narrow(c.t, 9 * sq - st * st), c.narrow) << c.t[0] << c.t[1] << c.t[2];
    }
    // The activity bound alone: 79999 is narrow whatever the shape.
    const int32_t corner[9] = {200, 200, 200, 200, 0, 0, 200, 0, 0};
    EXPECT_TRUE(rst_lci_narrow(corner, 79999));
    EXPECT_FALSE(rst_lci_narrow(corner, 80000));
}

TEST(LciScaleMatch, CandidateChoice) {
    const struct {
        int32_t y[4];
        int64_t vd[4];
        int candidate;
        float slope;
    } cases[] = {
        // All flat: candidate 0 with slope 0.
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0.0f},
        // 0.4 is in range, -0.4 is not (score 0.8 beats the flat candidate's 0).
        {{2, 0, 0, 0}, {5, 0, 0, 0}, 0, 0.4f},
        {{-2, 0, 0, 0}, {5, 0, 0, 0}, 1, 0.0f},
        // Equal scores keep the earlier; a greater later one wins.
        {{1, 1, 3, 3}, {5, 5, 25, 25}, 2, 0.12f},
        // Out of range everywhere: candidate 0, slope 0.
        {{9, 9, -9, 9}, {10, 10, 10, 10}, 0, 0.0f},
        // A variance past 2^31 is taken whole: Y / VD = 0.25.
        {{0, 1000000000, 0, 0}, {0, 4000000000LL, 0, 0}, 1, 0.25f},
    };
    for (const auto& c : cases) {
        const RstLciChoice got = rst_lci_choose(c.y, c.vd);
        EXPECT_EQ(got.candidate, c.candidate) << c.y[0] << " " << c.vd[0];
        EXPECT_FLOAT_EQ(got.slope, c.slope) << c.y[0] << " " << c.vd[0];
    }
}

TEST(LciScaleMatch, WidePatchColumns) {
    // W = 8: footprints start at 0, 2, ... 10; the wide patches one column before, inside 0 .. 15.
    const struct {
        uint32_t x0, column;
    } cases[] = {{0, 0}, {2, 1}, {4, 3}, {8, 7}, {10, 8}};
    for (const auto& c : cases) EXPECT_EQ(rst_lci_wide_column(c.x0, 8), c.column) << c.x0;
    // Its two candidates: 2W - 8 and 2W - 7 for the last template.
    EXPECT_EQ(rst_lci_wide_column(10, 8) + 1 + 6, 15u);
}

TEST(LciStages, FlatSourcesWithFlatEstimatesStayFlat) {
    for (int rgb : {0, 1})
        for (int mean : {0, 1})
            for (int stage = 0; stage < 3; ++stage)
                for (int v : {0, 200, 255}) {
                    const int s = rgb ? 3 : 1;
                    const Image src{7, 6, s, Bytes(size_t(42) * s, static_cast<unsigned char>(v))};
                    const Image est{14, 12, s, Bytes(size_t(168) * s, static_cast<unsigned char>(v))};
                    for (unsigned char x : refined(kStages[rgb][mean][stage], src, est)) ASSERT_EQ(x, v) << rgb << mean << stage;
                }
}

TEST(LciStages, FirstSameScaleStageKeepsUntexturedEstimates) {
    // Activities of 20000 or less everywhere: the estimate comes through exactly.
    const Image quiet = random_image(9, 7, 1, 4, 100, 130), est = random_image(18, 14, 1, 5);
    for (int mean : {0, 1}) EXPECT_EQ(refined(kStages[0][mean][1], quiet, est), est.px);
    // In RGB only the untextured channel keeps it: channel 1 is 100 with lone pixels of 150
    // three apart, so each of its templates holds at most one, an activity of 8 x 50^2 = 20000.
    Image src = random_image(9, 7, 3, 6);
    for (uint32_t y = 0; y < 7; ++y)
        for (uint32_t x = 0; x < 9; ++x) src.px[(y * 9 + x) * 3 + 1] = x % 3 == 1 && y % 3 == 1 ? 150 : 100;
    const Image rgb_est = random_image(18, 14, 3, 7);
    const Bytes got = refined(kStages[1][0][1], src, rgb_est);
    int changed = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (i % 3 == 1) {
            EXPECT_EQ(got[i], rgb_est.px[i]) << i;
        } else {
            changed += got[i] != rgb_est.px[i];
        }
    }
    EXPECT_GT(changed, 0);
}

TEST(LciStages, SecondSameScaleStageKeepsEachPixelsMeanInTheDetailForm) {
    // Each prediction's 2 x 2 block sums to 4 t whatever its slope, so after averaging and
    // rounding each block's mean stays within 0.6 of its source pixel (nothing clamps here).
    for (int s : {1, 3}) {
        const Image src = random_image(11, 9, s, 21, 80, 170);
        const LcOptions lc = {5000, true};
        const Image est{22, 18, s, pixels_of(RstScaleLC::create(source_of(src), false, &lc))};
        const Bytes got = refined(kStages[s == 3][0][2], src, est);
        for (uint32_t y = 0; y < 9; ++y)
            for (uint32_t x = 0; x < 11; ++x)
                for (int c = 0; c < s; ++c) {
                    int sum = 0;
                    for (uint32_t dy = 0; dy < 2; ++dy)
                        for (uint32_t dx = 0; dx < 2; ++dx) sum += got[((2 * y + dy) * 22 + 2 * x + dx) * s + c];
                    EXPECT_LE(std::abs(sum - 4 * int(src.px[(y * 11 + x) * s + c])), 2) << x << "," << y << "," << c;
                }
    }
}

TEST(LciStages, LimitedClearingGivesTheSumsOfWholeRows) {
    // The 5:6 and second 6:6 stages write the corner of each footprint that comes first there
    // and clear only a row's first four pixels; stale sums left anywhere else would show here,
    // on random images (both curves in play) and again after a reset.
    for (int rgb = 0; rgb < 2; ++rgb)
        for (int mean = 0; mean < 2; ++mean)
            for (int stage : {0, 2})
                for (const auto& [w, h] : {std::pair{5u, 5u}, {9u, 7u}, {14u, 11u}}) {
                    const int s = rgb ? 3 : 1;
                    const Image src = random_image(w, h, s, w * 7 + h), est = random_image(2 * w, 2 * h, s, w + h * 5);
                    auto run = [&](bool whole) {
                        RstRead* r = kStages[rgb][mean][stage]({source_of(src), source_of(est)}, false, &kCommand);
                        auto* lci = dynamic_cast<RstScaleLCI*>(r);
                        if (!lci) {
                            ADD_FAILURE() << "no refinement stage";
                            if (r) r->release();
                            return std::pair{Bytes(), Bytes()};
                        }
                        if (whole) lci->clear_whole_rows();
                        Bytes first;
                        for (const Bytes& l : drain(r)) first.insert(first.end(), l.begin(), l.end());
                        r->reset();
                        return std::pair{first, pixels_of(r)};
                    };
                    const auto limited = run(false), whole = run(true);
                    ASSERT_EQ(limited.first.size(), size_t(4) * w * h * s);
                    EXPECT_EQ(limited.first, whole.first) << rgb << mean << stage << " " << w << "x" << h;
                    EXPECT_EQ(limited.second, whole.second) << rgb << mean << stage << " " << w << "x" << h << " after reset";
                }
}

TEST(LciStages, ShortInputsEndTheOutput) {
    // The 5:6 stage reads 3 + 8 lines first, the 6:6 stages 3 + 6; then one source line and
    // (from the second pass on) two estimate lines every second output line.
    const Image src = shapes(8, 9, 1, 3), est = shapes(16, 18, 1, 4);
    const struct {
        int stage, src_lines, est_lines;
        size_t lines;
    } cases[] = {
        {0, 2, -1, 0}, {0, -1, 7, 0}, {0, 3, -1, 2}, {0, 5, -1, 6}, {0, -1, 8, 2}, {0, -1, 9, 4},
        {1, -1, 5, 0}, {1, 4, -1, 4}, {1, -1, 7, 2}, {2, -1, 6, 2}, {2, 6, -1, 8}, {2, -1, -1, 18},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refined(kStages[0][0][c.stage], src, est, kCommand, c.src_lines, c.est_lines).size(), c.lines * 16)
            << c.stage << " " << c.src_lines << " " << c.est_lines;
}

// The refinements the numpy model checks: every stage in both forms, gray and RGB, over an LC
// estimate of shapes, over random estimates of a W x 5 source, and over estimates of bright and
// dark halves whose wide patches' variance passes 2^31.
struct ModelCase {
    uint32_t w, h;
    int s, stage, mean;
    float strength;
    Image src, est;
    std::string name;
};

std::vector<ModelCase> model_cases() {
    std::vector<ModelCase> cases;
    const LcOptions lc = {5000, true};
    for (int s : {1, 3})
        for (int stage = 0; stage < 3; ++stage)
            for (int mean : {0, 1})
                for (int kind = 0; kind < 3; ++kind) {
                    const uint32_t sizes[3][2] = {{13, 11}, {9, 5}, {7, 8}};
                    const uint32_t w = sizes[kind][0], h = sizes[kind][1], seed = uint32_t(cases.size());
                    ModelCase c{w, h, s, stage, mean, kind == 2 ? 1.0f : 0.3f, {}, {}, "lci" + std::to_string(cases.size())};
                    if (kind == 0) {
                        c.src = shapes(w, h, s, seed);
                        c.est = {2 * w, 2 * h, s, pixels_of(RstScaleLC::create(source_of(c.src), mean != 0, &lc))};
                    } else if (kind == 1) {
                        c.src = random_image(w, h, s, seed);
                        c.est = random_image(2 * w, 2 * h, s, seed + 100);
                    } else {
                        c.src = random_image(w, h, s, seed);
                        c.est = {2 * w, 2 * h, s, Bytes(size_t(4) * w * h * s)};
                        for (uint32_t y = 0; y < 2 * h; ++y)
                            for (uint32_t x = 0; x < 2 * w; ++x)
                                for (int ch = 0; ch < s; ++ch) c.est.px[(size_t(y) * 2 * w + x) * s + ch] = (x + y / 3) % 7 < 3 ? 0 : 255;
                    }
                    cases.push_back(c);
                }
    return cases;
}

void add_model_cases(ModelBatch& model) {
    for (const ModelCase& c : model_cases()) {
        Bytes input = c.src.px;
        input.insert(input.end(), c.est.px.begin(), c.est.px.end());
        model.add(c.name, "lci",
                  std::to_string(kModelStage[c.stage]) + " " + std::to_string(c.w) + " " + std::to_string(c.h) + " " + std::to_string(c.s) +
                      " " + std::to_string(c.mean) + " " + std::to_string(c.strength),
                  input);
    }
}

const bool kModelCases = filter_test::SharedModel::of("enlarge_model.py").enroll(add_model_cases);

TEST(LciStages, MatchTheFloatModelWithinOneLevel) {
    filter_test::SharedModel& model = filter_test::SharedModel::of("enlarge_model.py");
    ASSERT_TRUE(model.run());
    for (const ModelCase& c : model_cases()) {
        const LciOptions o = {c.strength, true};
        const Bytes got = refined(kStages[c.s == 3][c.mean][c.stage], c.src, c.est, o);
        const Bytes want = model.out(c.name);
        ASSERT_EQ(want.size(), got.size()) << c.name;
        int exact = 0;
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_LE(std::abs(int(got[k]) - int(want[k])), 1) << c.name << " sample " << k;
            exact += got[k] == want[k];
        }
        EXPECT_GT(exact * 100, int(want.size()) * 95) << c.name;
    }
}

TEST(LciStages, Refusals) {
    const RstHeader gray = image_header(6, 6, 8, 1), big = image_header(12, 12, 8, 1), rgb = image_header(6, 6, 8, 3);
    RstHeader ycc = image_header(6, 6, 8, 3);
    ycc.color_type = RstColorType::ycbcr();
    const struct {
        RstHeader a, b;
        Stage stage;
        int status;
        const char* text;
    } cases[] = {
        {gray, image_header(12, 11, 8, 1), RstScaleLCI8_5To6::create, RST_ERROR_UNSUITABLE, "RstScaleLCI8_5To6::create()"},
        {image_header(4, 6, 8, 1), image_header(8, 12, 8, 1), RstScaleLCI8_6To6_1::create, RST_ERROR_UNSUITABLE, "RstScaleLCI8_6To6_1::create()"},
        {rgb, big, RstScaleLCI8x3_6To6_2_other::create, RST_ERROR_UNSUITABLE, "RstScaleLCI8x3_6To6_2_other::create()"},
        {ycc, image_header(12, 12, 8, 3), RstScaleLCI8x3_5To6::create, RST_ERROR_UNSUITABLE, "RstScaleLCI8x3_5To6::create()"},
        {gray, big, RstScaleLCI8x3_6To6_1_other::create, RST_ERROR_UNSUITABLE, "RstScaleLCI8x3_6To6_1_other::create()"},
    };
    for (const auto& c : cases) {
        RstRead* a = LineSource::create(c.a, random_lines(c.a, 1));
        RstRead* b = LineSource::create(c.b, random_lines(c.b, 2));
        EXPECT_EQ(thrown_status([&] { c.stage({a, b}, false, &kCommand); }), c.status) << c.text;
        EXPECT_EQ(rst_context()->last_text(), c.text);
        a->release();
        b->release();
    }
    RstRead* a = LineSource::create(gray, random_lines(gray, 1));
    EXPECT_EQ(thrown_status([&] { RstScaleLCI8_6To6_2::create({a}, false, &kCommand); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstScaleLCI8_6To6_2::create()");
    // A doubling needs 5 x 5.
    for (const auto& [w, h] : {std::pair{4u, 9u}, std::pair{9u, 4u}}) {
        RstRead* small = LineSource::create(image_header(w, h, 8, 1), random_lines(image_header(w, h, 8, 1), 3));
        EXPECT_EQ(thrown_status([&] { RstScaleLCI8::create(small, false, &kCommand); }), RST_ERROR_UNSUITABLE);
        EXPECT_EQ(rst_context()->last_text(), "RstScaleLCI8::create()");
        small->release();
    }
    EXPECT_EQ(thrown_status([&] { RstScaleLCI8x3::create(a, false, &kCommand); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(rst_context()->last_text(), "RstScaleLCI8x3::create()");
    EXPECT_EQ(thrown_status([] { RstScaleLCI::create(nullptr, false, &kCommand); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstScaleLCI::create()");
    a->release();
}

// --- one doubling and the front-end ---

TEST(LciDoubling, IsTheLcEstimateRefinedThreeTimes) {
    for (int s : {1, 3})
        for (bool other : {false, true}) {
            const Image src = shapes(11, 9, s, 5);
            const Bytes got = pixels_of(RstScaleLCI::create(source_of(src), other, &kCommand));
            // By hand from the same stages, each reading its own copy of the source.
            const LcOptions lc = {5000, true};
            const Stage* family = kStages[s == 3][other];
            RstRead* e = RstScaleLC::create(source_of(src), other, &lc);
            RstRead* s1 = family[0]({source_of(src), e}, other, &kCommand);
            RstRead* s2 = family[1]({source_of(src), s1}, other, &kCommand);
            EXPECT_EQ(got, pixels_of(family[2]({source_of(src), s2}, other, &kCommand))) << s << other;
        }
}

TEST(LciDoubling, ConsumersStayWithinTheDividersLines) {
    const Image src = shapes(10, 70, 3, 2);
    LineSource* line_source = static_cast<LineSource*>(source_of(src));
    RstRead* r = RstScaleLCI::create(line_source, false, &kCommand);
    int refinements = 0, lcs = 0;
    for (RstRoot* st : upstream(r)) refinements += is<RstScaleLCI>(st), lcs += is<RstScaleLC>(st);
    EXPECT_EQ(refinements, 3);
    EXPECT_EQ(lcs, 1);
    EXPECT_EQ(drain(r).size(), 140u);
    EXPECT_EQ(line_source->resets, 0);
    r->release();
}

TEST(LciFrontEnd, Roads) {
    const LccaParams p = {500, 54000, 500, 25, 2.0f};
    // Five by five to ten by ten: one doubling and a linear stage that keeps the size.
    const Image five = shapes(5, 5, 1, 3);
    RstRead* r = RstScaleRIELCI::create(source_of(five), 10, 10, &kCommand);
    int refinements = 0;
    for (RstRoot* st : upstream(r)) refinements += is<RstScaleLCI>(st);
    EXPECT_EQ(refinements, 3);
    const Bytes want5 = pixels_of(RstScaleLCI::create(RstLCCA::create(source_of(five), &p), false, &kCommand));
    EXPECT_EQ(pixels_of(r), want5);
    // 4W x 3H: two doublings, the detail form first, then LI to the target.
    const Image src = shapes(6, 7, 3, 4);
    const Bytes want = pixels_of(RstScaleLI::create(
        RstScaleLCI::create(RstScaleLCI::create(RstLCCA::create(source_of(src), &p), false, &kCommand), true, &kCommand), 24, 21));
    EXPECT_EQ(pixels_of(RstScaleRIELCI::create(source_of(src), 24, 21, &kCommand)), want);
    // 4 x 100 to 8 x 200: cubic convolution, then linear scaling.
    const Image thin = shapes(4, 100, 1, 6);
    EXPECT_EQ(pixels_of(RstScaleRIELCI::create(source_of(thin), 8, 200, &kCommand)),
              pixels_of(RstScaleLI::create(RstScaleCC::create(source_of(thin), 8, 200), 8, 200)));
    // Not larger: projection after the conditioner, also mirrored.
    for (const auto& [w, h] : {std::pair{6, 7u}, std::pair{-6, 7u}, std::pair{-3, 5u}})
        EXPECT_EQ(pixels_of(RstScaleRIELCI::create(source_of(src), w, h, &kCommand)),
                  pixels_of(RstScalePP::create(RstLCCA::create(source_of(src), &p), w, h)))
            << w;
}

TEST(LciFrontEnd, BilevelAndMethodThirteen) {
    const RstHeader bits = image_header(20, 12, 1, 1);
    const std::vector<Bytes> lines = random_lines(bits, 8);
    const LcaiOptions lcai = {0, 1, 0.0f};
    const Bytes want = pixels_of(RstScaleRIELCAI::create(LineSource::create(bits, lines), 50, 30, &lcai));
    for (const LciOptions& o : {LciOptions{0.3f, true}, LciOptions{2.0f, false}})
        EXPECT_EQ(pixels_of(RstScaleRIELCI::create(LineSource::create(bits, lines), 50, 30, &o)), want);
    EXPECT_EQ(pixels_of(RstScale::create(LineSource::create(bits, lines), 50, 30, *RstScale::command(RstScale::kRieLCI))), want);
    const Image src = shapes(9, 8, 3, 9);
    EXPECT_EQ(pixels_of(RstScale::create(source_of(src), 20, 17, *RstScale::command(RstScale::kRieLCI))),
              pixels_of(RstScaleRIELCI::create(source_of(src), 20, 17, &kCommand)));
}

}  // namespace
