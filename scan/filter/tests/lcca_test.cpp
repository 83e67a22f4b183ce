// The block-fitting conditioners: flat images, the three spread classes (smoothed, passed,
// steepened), texture, the untouched outer ring, the size limits, clamping, RGB channels on
// their own, the 2 x 2 variant's passes and strength, and a float32 numpy model of both block
// sizes within one level (the fits and curves are single precision, summed in another order).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "RstContext.h"
#include "RstLCAI_LCCA.h"
#include "RstLCCA.h"
#include "RstStatus.h"
#include "filter_model.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

using filter_test::ModelBatch;
using Make = std::function<RstRead*(RstRead*)>;

// The thresholds the scaling front-ends pass.
constexpr LccaParams kFrontEnd = {500, 54000, 500, 25, 2.0f};
constexpr int32_t kBlend = -1;

struct Image {
    uint32_t w, h;
    int samples;
    Bytes px;
    unsigned char& at(uint32_t x, uint32_t y, int s = 0) { return px[(size_t(y) * w + x) * samples + s]; }
    unsigned char at(uint32_t x, uint32_t y, int s = 0) const { return px[(size_t(y) * w + x) * samples + s]; }
};

Image blank(uint32_t w, uint32_t h, int samples, unsigned char v) { return {w, h, samples, Bytes(size_t(w) * h * samples, v)}; }

// Every line of the image through the stage made on its source; the stage's own header kept.
Image through(const Image& in, const Make& make) {
    const RstHeader h = image_header(in.w, in.h, 8, in.samples);
    std::vector<Bytes> lines;
    const size_t row = size_t(in.w) * in.samples;
    for (uint32_t y = 0; y < in.h; ++y) lines.emplace_back(in.px.begin() + y * row, in.px.begin() + (y + 1) * row);
    RstRead* r = make(LineSource::create(h, lines));
    Image out{in.w, in.h, in.samples, {}};
    for (const Bytes& l : drain(r)) out.px.insert(out.px.end(), l.begin(), l.end());
    r->release();
    return out;
}

Make lcca(const LccaParams& p = kFrontEnd) {
    return [p](RstRead* s) { return RstLCCA::create(s, &p); };
}

Make lcai(float strength) {
    return [strength](RstRead* s) { return RstLCAI_LCCA::create(s, strength); };
}

// A vertical edge: columns left of edge hold the first profile value, then the profile, then
// its last value; every line alike.
Image edge(uint32_t w, uint32_t h, const std::vector<unsigned char>& profile, uint32_t at) {
    Image im = blank(w, h, 1, profile.front());
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            im.at(x, y) = x < at ? profile.front() : x - at < profile.size() ? profile[x - at] : profile.back();
    return im;
}

// Sum of absolute differences between vertical neighbours: how jagged a vertical edge is.
int jag(const Image& im) {
    int sum = 0;
    for (uint32_t y = 1; y < im.h; ++y)
        for (uint32_t x = 0; x < im.w; ++x) sum += std::abs(im.at(x, y) - im.at(x, y - 1));
    return sum;
}

TEST(BlockFits, FlatImagesPassUnchanged) {
    for (int samples : {1, 3}) {
        const Image flat = blank(12, 9, samples, 77);
        EXPECT_EQ(through(flat, lcca()).px, flat.px) << samples;
    }
    for (unsigned char v : {0, 77, 255}) {
        const Image flat = blank(10, 7, 1, v);
        EXPECT_EQ(through(flat, lcai(0.5f)).px, flat.px) << int(v);
    }
}

TEST(BlockFits, SoftEdgesAreSmoothed) {
    // 100 | 130 with the step jumping a column from line to line: block spreads of about 18000.
    Image im = blank(16, 12, 1, 100);
    for (uint32_t y = 0; y < im.h; ++y)
        for (uint32_t x = 7 + y % 2; x < im.w; ++x) im.at(x, y) = 130;
    const Image out = through(im, lcca());
    EXPECT_NE(out.px, im.px);
    EXPECT_LT(jag(out), jag(im));
    // Fits land between the two levels; truncation toward zero may take one off a fit of 100.
    for (unsigned char v : out.px) EXPECT_TRUE(v >= 99 && v <= 130) << int(v);
}

TEST(BlockFits, MiddleSpreadsAndTexturePass) {
    std::mt19937 rng(5);
    // 100 | 150: every block spread is 45000, between the smoothing range and the steepening.
    Image middle = edge(14, 9, {100, 150}, 6);
    // A one-pixel checkerboard and noise that turns at every pixel: more than 13 turning points.
    Image checker = blank(14, 9, 1, 0), noise = blank(14, 9, 1, 0);
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 14; ++x) {
            checker.at(x, y) = (x + y) % 2 ? 255 : 0;
            noise.at(x, y) = static_cast<unsigned char>((x + y) % 2 ? 200 + rng() % 56 : rng() % 56);
        }
    for (const Image* im : {&middle, &checker, &noise}) EXPECT_EQ(through(*im, lcca()).px, im->px);
}

TEST(BlockFits, HardSimpleEdgesAreSteepenedAndClamped) {
    // A two-pixel ramp between 0 and 255: spreads far above 54000, no turning points. The curve
    // pushes the dark side below 0 and the bright side past 255; wrapping would turn them over.
    const Image im = edge(16, 9, {0, 60, 195, 255}, 6);
    const Image out = through(im, lcca());
    EXPECT_NE(out.px, im.px);
    for (uint32_t y = 1; y + 1 < im.h; ++y) {
        EXPECT_LT(out.at(7, y), 60) << y;
        EXPECT_GT(out.at(8, y), 195) << y;
        for (uint32_t x = 0; x < im.w; ++x) {
            if (x <= 7) {
                EXPECT_LE(out.at(x, y), im.at(x, y)) << x << "," << y;
            } else {
                EXPECT_GE(out.at(x, y), im.at(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(BlockFits, OnlyInnerBlocksChange) {
    // In 5 x 5 only the centre block is processed: the outer ring is covered by passing blocks.
    const Image im = edge(5, 5, {0, 60, 195, 255}, 1);
    const Image out = through(im, lcca());
    EXPECT_NE(out.px, im.px);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            if (x == 0 || y == 0 || x == 4 || y == 4) {
                EXPECT_EQ(out.at(x, y), im.at(x, y)) << x << "," << y;
            }
    // Too small for any processed block: create hands back the source.
    const struct {
        uint32_t w, h;
        int samples;
    } small[] = {{4, 4, 1}, {4, 9, 3}, {9, 4, 1}};
    for (const auto& s : small) {
        RstRead* source = LineSource::create(image_header(s.w, s.h, 8, s.samples), random_lines(image_header(s.w, s.h, 8, s.samples), 1));
        EXPECT_EQ(RstLCCA::create(source, &kFrontEnd), source) << s.w << "x" << s.h;
        source->release();
    }
    for (uint32_t w : {3u, 2u, 9u}) {
        const uint32_t h = w == 9 ? 3 : 9;
        RstRead* source = LineSource::create(image_header(w, h, 8, 1), random_lines(image_header(w, h, 8, 1), 1));
        EXPECT_EQ(RstLCAI_LCCA::create(source, 0.5f), source) << w << "x" << h;
        source->release();
    }
}

TEST(BlockFits, RgbChannelsChangeOnTheirOwn) {
    Image im = blank(16, 9, 3, 0);
    const Image green = edge(16, 9, {0, 60, 195, 255}, 6);
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 16; ++x) im.at(x, y, 0) = 100, im.at(x, y, 1) = green.at(x, y), im.at(x, y, 2) = 50;
    const Image out = through(im, lcca());
    bool green_changed = false;
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            EXPECT_EQ(out.at(x, y, 0), 100);
            EXPECT_EQ(out.at(x, y, 2), 50);
            green_changed |= out.at(x, y, 1) != green.at(x, y);
        }
    EXPECT_TRUE(green_changed);
}

TEST(BlockFits, TwoByTwoPassesWhiteAndFitsAtStrengthZero) {
    // 4 x 4: one processed block, the centre. White there passes whatever the ring holds.
    Image im = blank(4, 4, 1, 0);
    std::mt19937 rng(3);
    for (unsigned char& v : im.px) v = static_cast<unsigned char>(rng());
    for (uint32_t y : {1u, 2u})
        for (uint32_t x : {1u, 2u}) im.at(x, y) = 255;
    EXPECT_EQ(through(im, lcai(0.0f)).px, im.px);
    EXPECT_EQ(through(im, lcai(2.0f)).px, im.px);
    // One black pixel in it makes it active: strength 0 still replaces it by its fit.
    im.at(2, 2) = 0;
    EXPECT_NE(through(im, lcai(0.0f)).px, im.px);
}

TEST(BlockFits, Refusals) {
    const RstHeader gray = image_header(8, 8, 8, 1), bits = image_header(8, 8, 1, 1), rgb = image_header(8, 8, 8, 3);
    RstHeader ycc = rgb;
    ycc.color_type = RstColorType::ycbcr();
    const struct {
        const char* what;
        RstHeader h;
        std::function<RstRead*(RstRead*)> make;
        int status;
        const char* text;
    } cases[] = {
        {"strength 2.5", gray, lcai(2.5f), RST_ERROR_ARGUMENT, "RstLCAI_LCCA::create()"},
        {"bilevel to 2 x 2", bits, lcai(0.5f), RST_ERROR_UNSUITABLE, "RstLCAI_LCCA::create()"},
        {"bilevel", bits, lcca(), RST_ERROR_UNSUITABLE, "RstLCCA_8::create()"},
        {"YCbCr", ycc, lcca(), RST_ERROR_UNSUITABLE, "RstLCCA_24::create()"},
        {"no parameters", gray, [](RstRead* s) { return RstLCCA::create(s, nullptr); }, RST_ERROR_ARGUMENT, "RstLCCA::create()"},
    };
    for (const auto& c : cases) {
        RstRead* source = LineSource::create(c.h, random_lines(c.h, 2));
        source->reference(RstRoot::kAdd);
        EXPECT_EQ(thrown_status([&] { c.make(source); }), c.status) << c.what;
        EXPECT_EQ(rst_context()->last_text(), c.text) << c.what;
        source->reference(RstRoot::kDrop);
        source->release();
    }
    for (const auto& make : {lcca(), lcai(0.5f)}) EXPECT_EQ(thrown_status([&] { make(nullptr); }), RST_ERROR_ARGUMENT);
}

// Shapes of random contrast, hard or with ramps up to softest pixels, over a gradient with a
// little noise: every block class occurs.
Image shapes(uint32_t w, uint32_t h, int samples, uint32_t seed, int softest) {
    std::mt19937 rng(seed);
    Image im = blank(w, h, samples, 0);
    for (int s = 0; s < samples; ++s) {
        const int cx = int(rng() % w), cy = int(rng() % h), r = 3 + int(rng() % 6), lo = int(rng() % 80), hi = 120 + int(rng() % 136);
        const int soft = int(rng() % uint32_t(softest + 1));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const double d = std::hypot(double(int(x) - cx), double(int(y) - cy)) - r;
                const double t = soft == 0 ? (d < 0) : std::clamp(0.5 - d / (2.0 * soft), 0.0, 1.0);
                int v = int(lo + (hi - lo) * t + int(x + y) % 4 + int(rng() % 3));
                im.at(x, y, s) = static_cast<unsigned char>(std::clamp(v, 0, 255));
            }
    }
    return im;
}

// One hard disc in all three channels: red and green two-level, blue full range with sparse
// noise, so that blue decides, turns a few times, and the two-level channels are blended back.
Image blended_disc(uint32_t w, uint32_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    Image im = blank(w, h, 3, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const bool in = std::hypot(double(x) - w / 2.0, double(y) - h / 2.0) < 6.0;
            im.at(x, y, 0) = in ? 215 : 40;
            im.at(x, y, 1) = in ? 200 : 60;
            const int noise = rng() % 4 == 0 ? int(rng() % 13) : 0;
            im.at(x, y, 2) = static_cast<unsigned char>(in ? 255 - noise : noise);
        }
    return im;
}

TEST(BlockFits, MatchTheFloatModelWithinOneLevel) {
    struct Case {
        int block;
        uint32_t w, h;
        int samples;
        LccaParams p;
    };
    std::vector<Case> cases;
    for (int samples : {1, 3}) {
        cases.push_back({3, 23, 19, samples, kFrontEnd});
        cases.push_back({3, 5, 7, samples, kFrontEnd});
        cases.push_back({3, 17, 9, samples, {0, 20000, 100, 10, 0.7f}});
    }
    // The reserved field (which the stages do not read) marks the blended disc.
    cases.push_back({3, 23, 19, 3, {kBlend, 54000, 500, 25, 2.0f}});
    for (float s : {0.0f, 0.5f, 2.0f}) cases.push_back({2, 21, 17, 1, {0, 0, 0, 0, s}});
    cases.push_back({2, 4, 6, 1, {0, 0, 0, 0, 1.0f}});
    ModelBatch model("blockfit");
    std::vector<Image> inputs, got;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The 2 x 2 blocks act only on steps above 50 levels.
        inputs.push_back(c.p.reserved == kBlend ? blended_disc(c.w, c.h, uint32_t(40 + i))
                                                : shapes(c.w, c.h, c.samples, uint32_t(40 + i), c.block == 3 ? 2 : 0));
        got.push_back(through(inputs.back(), c.block == 3 ? lcca(c.p) : lcai(c.p.strength)));
        model.add("b" + std::to_string(i), "blockfit",
                  std::to_string(c.block) + " " + std::to_string(c.w) + " " + std::to_string(c.h) + " " + std::to_string(c.samples) +
                      " " + std::to_string(c.p.enhance_min) + " " + std::to_string(c.p.smooth_min) + " " +
                      std::to_string(c.p.smooth_max_units) + " " + std::to_string(c.p.strength),
                  inputs.back().px);
    }
    ASSERT_TRUE(model.run());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Bytes want = model.out("b" + std::to_string(i));
        ASSERT_EQ(want.size(), got[i].px.size()) << i;
        int changed = 0;
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_LE(std::abs(int(got[i].px[k]) - int(want[k])), 1) << "case " << i << " sample " << k;
            changed += got[i].px[k] != inputs[i].px[k];
        }
        if (cases[i].w > 5) {
            EXPECT_GT(changed, 0) << "case " << i << " exercises no fit";
        }
    }
}

}  // namespace
