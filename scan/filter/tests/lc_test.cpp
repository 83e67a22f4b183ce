// LC doubling and its front-end: replication of flat images, the matching passes and their
// coverage, the two slope ranges, the choice among flat candidates, emission's clamping and
// truncation, the RGB deciding channel, a short source, the refusals, a float32 numpy model of
// both forms within one level, and the roads the front-end and method 12 build.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <typeinfo>

#include "RstContext.h"
#include "RstLCAI.h"
#include "RstLCCA.h"
#include "RstMirrorX.h"
#include "RstScale.h"
#include "RstScaleCC.h"
#include "RstScaleLC.h"
#include "RstScaleLCTypex2n.h"
#include "RstScaleLI.h"
#include "RstScalePP.h"
#include "RstRieFrontEnd.h"
#include "RstScaleRIELC.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "filter_model.h"
#include "geometry_fixtures.h"
#include "stage_walk.h"
#include "thrown_status.h"

namespace {

using filter_test::is;
using filter_test::ModelBatch;
using Make = std::function<RstRead*(RstRead*)>;

constexpr LcOptions kCommand = {5000, true};

struct Image {
    uint32_t w, h;
    int samples;
    Bytes px;
    unsigned char& at(uint32_t x, uint32_t y, int s = 0) { return px[(size_t(y) * w + x) * samples + s]; }
    unsigned char at(uint32_t x, uint32_t y, int s = 0) const { return px[(size_t(y) * w + x) * samples + s]; }
};

Image blank(uint32_t w, uint32_t h, int samples, unsigned char v) { return {w, h, samples, Bytes(size_t(w) * h * samples, v)}; }

Image noise(uint32_t w, uint32_t h, int samples, uint32_t seed, int lo = 0, int hi = 255) {
    std::mt19937 rng(seed);
    Image im = blank(w, h, samples, 0);
    for (unsigned char& v : im.px) v = static_cast<unsigned char>(lo + int(rng() % uint32_t(hi - lo + 1)));
    return im;
}

// Smooth shapes with edges of every direction and some noise: what the doubling predicts from.
Image shapes(uint32_t w, uint32_t h, int samples, uint32_t seed) {
    std::mt19937 rng(seed);
    Image im = blank(w, h, samples, 0);
    const double cx = w * 0.4, cy = h * 0.6, r = std::min(w, h) * 0.35;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int s = 0; s < samples; ++s) {
                const double d = std::hypot(x - cx, y - cy);
                const double v = (d < r ? 200 : 40) + 30 * std::sin((x + 2.0 * s) * 0.7) + (x + y > w ? 20 : 0);
                im.at(x, y, s) = static_cast<unsigned char>(std::clamp(v + int(rng() % 9) - 4, 0.0, 255.0));
            }
    return im;
}

RstRead* source_of(const Image& in, int lines_given = -1) {
    const RstHeader h = image_header(in.w, in.h, 8, in.samples);
    std::vector<Bytes> lines;
    const size_t row = size_t(in.w) * in.samples;
    for (uint32_t y = 0; y < in.h; ++y) lines.emplace_back(in.px.begin() + y * row, in.px.begin() + (y + 1) * row);
    return LineSource::create(h, lines, 0, lines_given);
}

// Every line of the stage made on the image's source; the size from the stage's header.
Image through(const Image& in, const Make& make, int lines_given = -1) {
    RstRead* r = make(source_of(in, lines_given));
    const RstHeader h(r);
    Image out{h.width, h.height, h.samples_per_pixel, {}};
    for (const Bytes& l : drain(r)) out.px.insert(out.px.end(), l.begin(), l.end());
    r->release();
    return out;
}

Make doubling(bool other, int32_t threshold) {
    return [other, threshold](RstRead* s) {
        const LcOptions o = {threshold, false};
        return RstScaleLC::create(s, other, &o);
    };
}

// Replicated: every pixel a 2 x 2 block of its own value.
Image replicated(const Image& in) {
    Image out = blank(2 * in.w, 2 * in.h, in.samples, 0);
    for (uint32_t y = 0; y < out.h; ++y)
        for (uint32_t x = 0; x < out.w; ++x)
            for (int s = 0; s < in.samples; ++s) out.at(x, y, s) = in.at(x / 2, y / 2, s);
    return out;
}

// A gray detail-form stage that records every prediction it is asked for; with a fixed value
// it adds that value to all 36 positions instead of predicting.
struct Prediction {
    int pass, p, ch, wcol, wrow;
    float slope;
};

class Probe : public RstScaleLC8 {
public:
    static Probe* create(RstRead* source, const LcOptions& o, int samples = 1, const float* fixed = nullptr) {
        RstCreateGuard guard(source);
        return rst_create_end(new Probe(source, o, samples, fixed), guard);
    }
    std::vector<Prediction> seen;

private:
    Probe(RstRead* s, const LcOptions& o, int samples, const float* fixed)
        : RstScaleLC8(s, o, samples), fixed_(fixed ? *fixed : 0), use_fixed_(fixed != nullptr) {}
    void add_prediction(int p, int ch, int wcol, int wrow, float slope, const RstLcBlock& block, const int32_t* t,
                        int32_t st) override {
        // Each pass adds to the accumulation ring in a new position.
        if (acc_[0] != last_) ++pass_, last_ = acc_[0];
        seen.push_back({pass_, p, ch, wcol, wrow, slope});
        if (!use_fixed_) return RstScaleLC8::add_prediction(p, ch, wcol, wrow, slope, block, t, st);
        const size_t s = size_t(samples_);
        for (int u = 0; u < 6; ++u)
            for (int v = 0; v < 6; ++v) acc_[u][(2 * size_t(p) + v) * s + ch] += fixed_;
    }
    float fixed_;
    bool use_fixed_;
    int pass_ = 0;
    const float* last_ = nullptr;
};

// The recorded predictions of a probe over the image, and the output.
std::vector<Prediction> probe(const Image& in, int32_t threshold, Image* out = nullptr, const float* fixed = nullptr) {
    Probe* p = Probe::create(source_of(in), {threshold, false}, in.samples, fixed);
    const RstHeader h(p);
    Image got{h.width, h.height, h.samples_per_pixel, {}};
    for (const Bytes& l : drain(p)) got.px.insert(got.px.end(), l.begin(), l.end());
    std::vector<Prediction> seen = p->seen;
    p->release();
    if (out) *out = got;
    return seen;
}

TEST(LcDoubling, FlatSourcesReplicate) {
    for (int samples : {1, 3})
        for (bool other : {false, true})
            for (unsigned char v : {0, 90, 255}) {
                const Image flat = blank(9, 7, samples, v);
                EXPECT_EQ(through(flat, doubling(other, 5000)).px, replicated(flat).px) << samples << other << int(v);
                // Predicting everywhere (threshold 0) from flat windows gives the same.
                EXPECT_EQ(through(flat, doubling(other, 0)).px, replicated(flat).px) << samples << other << int(v);
            }
    // Activities below the threshold everywhere: replication however the values vary.
    const Image faint = noise(12, 8, 1, 4, 100, 101);
    EXPECT_EQ(through(faint, doubling(false, 5000)).px, replicated(faint).px);
}

TEST(LcDoubling, FiveByFiveMakesThreePassesAndCoversTheCentreNineTimes) {
    const Image in = shapes(5, 5, 1, 3);
    Image out;
    const std::vector<Prediction> seen = probe(in, 0, &out);
    EXPECT_EQ(out.w, 10u);
    EXPECT_EQ(out.h, 10u);
    ASSERT_EQ(seen.size(), 9u);
    int cover[5][5] = {};
    for (const Prediction& s : seen) {
        EXPECT_GE(s.pass, 1);
        EXPECT_LE(s.pass, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) ++cover[s.pass - 1 + y][s.p + x];
    }
    EXPECT_EQ(seen.back().pass, 3);
    for (int corner : {0, 4}) EXPECT_EQ(cover[corner][corner], 1);
    EXPECT_EQ(cover[0][4], 1);
    EXPECT_EQ(cover[2][2], 9);
    // The counts divide: a fixed 100.9 at every prediction emits 100 whatever the coverage.
    const float fixed = 100.9f;
    probe(in, 0, &out, &fixed);
    for (unsigned char v : out.px) EXPECT_EQ(v, 100);
}

TEST(LcDoubling, EmissionClampsAndTruncates) {
    const struct {
        float value;
        unsigned char want;
    } cases[] = {{100.9f, 100}, {0.0f, 0}, {-3.5f, 0}, {0.99f, 0}, {254.99f, 254}, {255.0f, 255}, {400.0f, 255}};
    const Image in = shapes(7, 6, 1, 8);
    for (const auto& c : cases) {
        Image out;
        probe(in, 0, &out, &c.value);
        for (unsigned char v : out.px) ASSERT_EQ(v, c.want) << c.value;
    }
}

TEST(LcDoubling, ActivityChoosesTheSlopeRange) {
    // One bright pixel on black: templates holding it have activity 8 v^2 (80000 from v = 100 on).
    const struct {
        unsigned char v;
        float limit;
    } cases[] = {{100, 0.625f}, {255, 0.625f}, {99, 0.075f}, {40, 0.075f}};
    for (const auto& c : cases) {
        Image in = blank(7, 7, 1, 0);
        in.at(3, 3) = c.v;
        const std::vector<Prediction> seen = probe(in, 1);
        ASSERT_EQ(seen.size(), 9u) << int(c.v);
        bool beyond_narrow = false;
        for (const Prediction& s : seen) {
            EXPECT_GT(s.slope, -c.limit) << int(c.v);
            EXPECT_LE(s.slope, c.limit) << int(c.v);
            beyond_narrow |= std::fabs(s.slope) > 0.075f;
        }
        // The wide range is used, not just allowed.
        EXPECT_EQ(beyond_narrow, c.limit > 0.1f) << int(c.v);
    }
}

TEST(LcDoubling, FlatCandidatesGiveTheFirstWithSlopeZero) {
    const std::vector<Prediction> seen = probe(blank(6, 5, 1, 50), 0);
    ASSERT_EQ(seen.size(), 12u);
    for (const Prediction& s : seen) {
        const int d = s.p == 0 ? 1 : s.p == 3 ? 2 : s.p;
        EXPECT_EQ(s.slope, 0.0f);
        EXPECT_EQ(s.wrow, 0);
        EXPECT_EQ(s.wcol, d - 1) << s.p;
    }
}

TEST(LcDoubling, RgbTheLargestActivityDecides) {
    // Templates of activity 98 and 50 at the top-left; the first prediction is the deciding
    // channel's.
    const int strong[9] = {0, 0, 0, 0, 0, 1, 2, 2, 3}, weak[9] = {0, 0, 0, 0, 1, 1, 1, 2, 2};
    const struct {
        int which[3];  // 1 strong, 0 weak
        int decides;
    } cases[] = {{{1, 1, 0}, 1}, {{0, 1, 1}, 2}, {{1, 0, 0}, 0}, {{1, 1, 1}, 2}, {{0, 0, 1}, 2}};
    for (const auto& c : cases) {
        Image in = blank(5, 5, 3, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                for (int s = 0; s < 3; ++s) in.at(x, y, s) = static_cast<unsigned char>((c.which[s] ? strong : weak)[y * 3 + x]);
        const std::vector<Prediction> seen = probe(in, 1);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().ch, c.decides) << c.which[0] << c.which[1] << c.which[2];
        EXPECT_EQ(seen.front().p, 0);
        // The other channels follow in ascending order with the decider's window.
        std::vector<int> order;
        for (const Prediction& s : seen)
            if (s.pass == 1 && s.p == 0) order.push_back(s.ch);
        ASSERT_EQ(order.size(), 3u);
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 3u);
        if (order[1] > order[2]) ADD_FAILURE() << "not ascending";
    }
}

TEST(LcDoubling, RgbChannelsBelowTheThresholdReplicate) {
    Image in = noise(11, 9, 3, 12);
    for (uint32_t y = 0; y < in.h; ++y)
        for (uint32_t x = 0; x < in.w; ++x) in.at(x, y, 1) = static_cast<unsigned char>(60 + (x + y) % 2), in.at(x, y, 2) = 200;
    for (bool other : {false, true}) {
        const Image out = through(in, doubling(other, 5000)), rep = replicated(in);
        bool red_changed = false;
        for (uint32_t y = 0; y < out.h; ++y)
            for (uint32_t x = 0; x < out.w; ++x) {
                EXPECT_EQ(out.at(x, y, 1), rep.at(x, y, 1)) << x << "," << y;
                EXPECT_EQ(out.at(x, y, 2), rep.at(x, y, 2)) << x << "," << y;
                red_changed |= out.at(x, y, 0) != rep.at(x, y, 0);
            }
        EXPECT_TRUE(red_changed) << other;
    }
}

TEST(LcDoubling, ShortSourceStopsAtTheFirstLineItCannotFill) {
    // The stage reads five lines first, then one line every second output line from line 4 on.
    const struct {
        int given;
        size_t lines;
    } cases[] = {{4, 0}, {5, 4}, {6, 6}, {8, 10}, {9, 12}, {10, 20}};
    for (const auto& c : cases)
        for (int samples : {1, 3}) {
            const Image in = shapes(8, 10, samples, 2);
            RstRead* r = doubling(false, 5000)(source_of(in, c.given));
            EXPECT_EQ(drain(r).size(), c.lines) << c.given;
            Bytes line(size_t(r->read_size()));
            EXPECT_EQ(r->read(line.data()), 0);
            r->release();
        }
}

TEST(LcDoubling, ResetStartsAgain) {
    const Image in = shapes(9, 8, 3, 6);
    RstRead* r = doubling(true, 0)(source_of(in));
    const std::vector<Bytes> first = drain(r);
    r->reset();
    EXPECT_EQ(drain(r), first);
    r->release();
}

TEST(LcDoubling, Refusals) {
    RstHeader ycc = image_header(8, 8, 8, 3), mapped = image_header(8, 8, 8, 1), signed8 = image_header(8, 8, 8, 1);
    ycc.color_type = RstColorType::ycbcr();
    mapped.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
    signed8.component_kind = RST_COMPONENT_FIXED;
    const struct {
        RstHeader h;
        std::function<RstRead*(RstRead*, const LcOptions*)> make;
        int status;
        const char* text;
    } cases[] = {
        {image_header(4, 8, 8, 1), [](RstRead* s, const LcOptions* o) { return RstScaleLC8::create(s, false, o); }, RST_ERROR_UNSUITABLE, "RstScaleLC8::create()"},
        {image_header(8, 4, 8, 1), [](RstRead* s, const LcOptions* o) { return RstScaleLC::create(s, true, o); }, RST_ERROR_UNSUITABLE, "RstScaleLC8_other::create()"},
        {image_header(8, 8, 16, 1), [](RstRead* s, const LcOptions* o) { return RstScaleLC::create(s, false, o); }, RST_ERROR_UNSUITABLE, "RstScaleLC8::create()"},
        {mapped, [](RstRead* s, const LcOptions* o) { return RstScaleLC::create(s, false, o); }, RST_ERROR_UNSUITABLE, "RstScaleLC8::create()"},
        {signed8, [](RstRead* s, const LcOptions* o) { return RstScaleLC::create(s, false, o); }, RST_ERROR_UNSUITABLE, "RstScaleLC8::create()"},
        {ycc, [](RstRead* s, const LcOptions* o) { return RstScaleLC::create(s, false, o); }, RST_ERROR_UNSUITABLE, "RstScaleLC8x3::create()"},
        {image_header(8, 8, 8, 4), [](RstRead* s, const LcOptions* o) { return RstScaleLC::create(s, true, o); }, RST_ERROR_UNSUITABLE, "RstScaleLC8x3_other::create()"},
        {image_header(8, 8, 8, 1), [](RstRead* s, const LcOptions*) { return RstScaleLC::create(s, true, nullptr); }, RST_ERROR_ARGUMENT, "RstScaleLC::create()"},
        {image_header(8, 8, 8, 1), [](RstRead*, const LcOptions* o) { return RstScaleLC::create(nullptr, true, o); }, RST_ERROR_ARGUMENT, "RstScaleLC::create()"},
        {image_header(8, 8, 8, 3), [](RstRead*, const LcOptions* o) { return RstScaleLC8x3::create(nullptr, true, o); }, RST_ERROR_ARGUMENT, "RstScaleLC8x3::create()"},
        {image_header(8, 8, 8, 1), [](RstRead*, const LcOptions* o) { return RstScaleLCTypex2n_8<RstScaleLC>::create(nullptr, 1, o); }, RST_ERROR_ARGUMENT, "RstScaleLCTypex2n_8<LcType>::create()"},
        {ycc, [](RstRead* s, const LcOptions* o) { return RstScaleLCTypex2n_8<RstScaleLC>::create(s, 1, o); }, RST_ERROR_UNSUITABLE, "RstScaleLCTypex2n_8<LcType>::create()"},
        {image_header(8, 8, 8, 1), [](RstRead*, const LcOptions* o) { return RstScaleRIELC::create(nullptr, 16, 16, o); }, RST_ERROR_ARGUMENT, "RstScaleRIELC::create()"},
        {image_header(8, 8, 8, 1), [](RstRead* s, const LcOptions* o) { return RstScaleRIELC::create(s, 0, 16, o); }, RST_ERROR_ARGUMENT, "RstScaleRIELC::create()"},
        {image_header(8, 8, 8, 1), [](RstRead* s, const LcOptions* o) { return RstScaleRIELC::create(s, 16, 0, o); }, RST_ERROR_ARGUMENT, "RstScaleRIELC::create()"},
        {image_header(8, 1000, 8, 1), [](RstRead* s, const LcOptions* o) { return RstScaleRIELC::create(s, INT32_MAX, 16, o); }, RST_ERROR_ARGUMENT, "RstScaleRIELC::create()"},
        {mapped, [](RstRead* s, const LcOptions* o) { return RstScaleRIELC::create(s, 16, 16, o); }, RST_ERROR_UNSUITABLE, "RstScaleRIELC::create()"},
        {ycc, [](RstRead* s, const LcOptions* o) { return RstScaleRIELC::create(s, 16, 16, o); }, RST_ERROR_UNSUITABLE, "RstScaleRIELC::create()"},
        {image_header(8, 8, 4, 1), [](RstRead* s, const LcOptions* o) { return RstScaleRIELC::create(s, 16, 16, o); }, RST_ERROR_UNSUITABLE, "RstScaleRIELC::create()"},
    };
    for (const auto& c : cases) {
        RstRead* source = LineSource::create(c.h, random_lines(c.h, 2));
        const LcOptions o = {0, true};
        EXPECT_EQ(thrown_status([&] { c.make(source, &o); }), c.status) << c.text;
        EXPECT_EQ(rst_context()->last_text(), c.text);
        source->release();
    }
}

// The doublings the numpy model checks: both forms, gray and RGB, shapes and noise.
struct ModelCase {
    uint32_t w, h;
    int samples;
    int32_t threshold;
    bool other;
    Image in;
    std::string name;
};

std::vector<ModelCase> model_cases() {
    std::vector<ModelCase> cases;
    for (int samples : {1, 3})
        for (bool other : {false, true})
            for (int kind = 0; kind < 4; ++kind) {
                const uint32_t sizes[4][2] = {{23, 19}, {5, 5}, {12, 9}, {6, 11}};
                const int32_t thresholds[4] = {5000, 0, 0, 20000};
                const uint32_t w = sizes[kind][0], h = sizes[kind][1], seed = uint32_t(70 + cases.size());
                const Image in = kind < 2 ? shapes(w, h, samples, seed) : noise(w, h, samples, seed);
                cases.push_back({w, h, samples, thresholds[kind], other, in, "lc" + std::to_string(cases.size())});
            }
    return cases;
}

void add_model_cases(ModelBatch& model) {
    for (const ModelCase& c : model_cases())
        model.add(c.name, "lc",
                  std::to_string(c.w) + " " + std::to_string(c.h) + " " + std::to_string(c.samples) + " " + std::to_string(c.threshold) +
                      " " + std::to_string(int(c.other)),
                  c.in.px);
}

const bool kModelCases = filter_test::SharedModel::of("enlarge_model.py").enroll(add_model_cases);

TEST(LcDoubling, MatchesTheFloatModelWithinOneLevel) {
    filter_test::SharedModel& model = filter_test::SharedModel::of("enlarge_model.py");
    ASSERT_TRUE(model.run());
    for (const ModelCase& c : model_cases()) {
        const Bytes got = through(c.in, doubling(c.other, c.threshold)).px;
        const Bytes want = model.out(c.name);
        ASSERT_EQ(want.size(), got.size()) << c.name;
        int exact = 0;
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_LE(std::abs(int(got[k]) - int(want[k])), 1) << c.name << " sample " << k;
            exact += got[k] == want[k];
        }
        // Off by one only where a float sum lands on a whole number in another order.
        EXPECT_GT(exact * 100, int(want.size()) * 95) << c.name;
    }
}

// --- the front-end ---

TEST(LcFrontEnd, DoublingsFollowTheLargerRatio) {
    const struct {
        double ratio;
        int32_t n;
    } cases[] = {{1.5, 1}, {2, 1}, {3, 1}, {3.9, 1}, {4, 2}, {8, 3}, {16, 4}, {1.2, 1}};
    for (const auto& c : cases) {
        const uint32_t w = 10, h = 20;
        const uint64_t tw = uint64_t(std::llround(w * c.ratio));
        EXPECT_EQ(rst_rie_doublings(w, h, tw, h / 2), c.n) << c.ratio;
        EXPECT_EQ(rst_rie_doublings(w, h, w, uint64_t(std::llround(h * c.ratio))), c.n) << c.ratio;
    }
    // The built chain: linear stages over n doublings, the first in the detail form, over the
    // conditioner.
    for (const auto& c : cases) {
        const Image in = shapes(10, 10, 1, 1);
        RstRead* r = RstScaleRIELC::create(source_of(in), int32_t(std::llround(10 * c.ratio)), 10, &kCommand);
        std::vector<RstRoot*> chain;
        for (RstRoot* s = r; !is<LineSource>(s); s = s->inputs().front()) chain.push_back(s);
        ASSERT_GE(chain.size(), size_t(c.n) + 2) << c.ratio;
        EXPECT_TRUE(is<RstLCCA>(chain.back())) << c.ratio;
        EXPECT_FALSE(is<RstScaleLC>(chain.front())) << c.ratio;
        std::vector<RstRoot*> doublings;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (is<RstScaleLC>(*it)) doublings.push_back(*it);
        ASSERT_EQ(doublings.size(), size_t(c.n)) << c.ratio;
        EXPECT_TRUE(is<RstScaleLC8>(doublings[0]) && !is<RstScaleLC8_other>(doublings[0])) << c.ratio;
        for (size_t k = 1; k < doublings.size(); ++k) EXPECT_TRUE(is<RstScaleLC8_other>(doublings[k])) << c.ratio;
        const RstHeader out(r);
        EXPECT_EQ(out.width, uint32_t(std::llround(10 * c.ratio)));
        EXPECT_EQ(out.height, 10u);
        EXPECT_EQ(drain(r).size(), 10u);
        r->release();
    }
}

// The bytes of a chain built over the image's source by make.
Bytes bytes_of(const Image& in, const Make& make) { return through(in, make).px; }

LccaParams conditioning() { return {500, 54000, 500, 25, 2.0f}; }

TEST(LcFrontEnd, TargetsNotLargerGoThroughProjectionAfterTheConditioner) {
    const Image in = shapes(12, 10, 3, 5);
    const struct {
        int32_t w;
        uint32_t h;
    } cases[] = {{12, 10}, {-12, 10}, {6, 5}, {-7, 10}, {12, 3}};
    for (const auto& c : cases)
        for (bool lcca : {true, false}) {
            const LcOptions o = {5000, lcca};
            const LccaParams p = conditioning();
            const Bytes want = bytes_of(in, [&](RstRead* s) {
                RstRead* l = lcca ? RstLCCA::create(s, &p) : s;
                return RstScalePP::create(l, c.w, c.h);
            });
            RstRead* r = RstScaleRIELC::create(source_of(in), c.w, c.h, &o);
            bool has_doubling = false, has_lcca = false;
            for (RstRoot* s = r; !is<LineSource>(s); s = s->inputs().front())
                has_doubling |= is<RstScaleLC>(s), has_lcca |= is<RstLCCA>(s);
            EXPECT_FALSE(has_doubling);
            EXPECT_EQ(has_lcca, lcca);
            r->release();
            EXPECT_EQ(bytes_of(in, [&](RstRead* s) { return RstScaleRIELC::create(s, c.w, c.h, &o); }), want) << c.w << "x" << c.h;
        }
}

TEST(LcFrontEnd, EnlargementsDoubleThenInterpolate) {
    const LccaParams p = conditioning();
    const struct {
        uint32_t w, h;
        int32_t tw;
        uint32_t th;
        int32_t n;
    } cases[] = {{10, 8, 30, 4, 1}, {10, 8, -30, 4, 1}, {7, 6, 28, 24, 2}, {6, 6, 13, 50, 3}};
    for (const auto& c : cases)
        for (int samples : {1, 3}) {
            const Image in = shapes(c.w, c.h, samples, 9);
            const Bytes want = bytes_of(in, [&](RstRead* s) {
                RstRead* m = RstLCCA::create(s, &p);
                if (c.tw < 0) m = RstMirrorX::create(m);
                m = RstScaleLCTypex2n_8<RstScaleLC>::create(m, c.n, &kCommand);
                return RstScaleLI::create(m, std::abs(c.tw), c.th);
            });
            const Bytes got = bytes_of(in, [&](RstRead* s) { return RstScaleRIELC::create(s, c.tw, c.th, &kCommand); });
            EXPECT_EQ(got.size(), size_t(std::abs(c.tw)) * c.th * samples);
            EXPECT_EQ(got, want) << c.tw << "x" << c.th;
        }
}

TEST(LcFrontEnd, SmallSourcesUseCubicConvolution) {
    const struct {
        uint32_t w, h;
        int32_t tw;
        uint32_t th;
    } cases[] = {{4, 100, 8, 200}, {100, 4, 150, 9}, {4, 4, 20, 20}};
    for (const auto& c : cases) {
        const Image in = shapes(c.w, c.h, 1, 2);
        const int32_t n = rst_rie_doublings(c.w, c.h, uint64_t(c.tw), c.th);
        const Bytes want = bytes_of(in, [&](RstRead* s) {
            RstRead* cc = RstScaleCC::create(s, int32_t(c.w << n), c.h << n);
            return RstScaleLI::create(cc, c.tw, c.th);
        });
        // The conditioner hands sources under 5 x 5 back.
        EXPECT_EQ(bytes_of(in, [&](RstRead* s) { return RstScaleRIELC::create(s, c.tw, c.th, &kCommand); }), want);
    }
}

TEST(LcFrontEnd, BilevelSourcesGoToTheBilevelEnlargement) {
    const RstHeader h = image_header(20, 12, 1, 1);
    const std::vector<Bytes> lines = random_lines(h, 8);
    const LcaiOptions lcai = {0, 1, 0.0f};
    RstRead* ref = RstScaleRIELCAI::create(LineSource::create(h, lines), 50, 30, &lcai);
    const std::vector<Bytes> want = drain(ref);
    ref->release();
    for (const LcOptions& o : {LcOptions{5000, true}, LcOptions{0, false}}) {
        RstRead* r = RstScaleRIELC::create(LineSource::create(h, lines), 50, 30, &o);
        EXPECT_EQ(drain(r), want);
        r->release();
    }
    // Method 12 passes a one-bit band on as it is.
    RstRead* r = RstScale::create(LineSource::create(h, lines), 50, 30, *RstScale::command(RstScale::kRieLC));
    EXPECT_EQ(RstHeader(r).bits_per_sample, 1);
    EXPECT_EQ(drain(r), want);
    r->release();
}

TEST(LcFrontEnd, MethodTwelveConvertsYCbCrToRgbFirst) {
    RstHeader ycc = image_header(9, 7, 8, 3);
    ycc.color_type = RstColorType::ycbcr();
    const std::vector<Bytes> lines = random_lines(ycc, 3);
    RstRead* ref = RstScaleRIELC::create(RstTransformColorTo::create(LineSource::create(ycc, lines), RstColorType::rgb()), 20,
                                         15, &kCommand);
    const std::vector<Bytes> want = drain(ref);
    ref->release();
    RstRead* r = RstScale::create(LineSource::create(ycc, lines), 20, 15, *RstScale::command(RstScale::kRieLC));
    EXPECT_TRUE(RstHeader(r).color_type->is_rgb());
    EXPECT_EQ(drain(r), want);
    r->release();
}

}  // namespace
