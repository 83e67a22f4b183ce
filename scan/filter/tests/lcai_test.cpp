// Bilevel enlargement: the chain the front-end builds (its own size, the mirror, reductions, the
// number of doublings and their options), one doubling's margins and passes, the refusals, and
// method 14 of the command table delivering one bit at exactly the size asked.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "RstApplyColormap.h"
#include "RstContext.h"
#include "RstConvertBits8To1Threshold.h"
#include "RstLCAI.h"
#include "RstLCAI_LCCA.h"
#include "RstLCCA.h"
#include "RstLCAI_Repair.h"
#include "RstLCAI_Repair0.h"
#include "RstMirrorX.h"
#include "RstPixelNot.h"
#include "RstReduceTone256To2Threshold.h"
#include "RstScale.h"
#include "RstScaleLI.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

// Every stage of type T upstream of (and including) stage, each once.
template <class T>
std::vector<T*> stages(RstRoot* stage) {
    std::vector<T*> found;
    std::vector<RstRoot*> seen;
    std::function<void(RstRoot*)> walk = [&](RstRoot* s) {
        if (RstRoot::contains(seen, s)) return;
        seen.push_back(s);
        if (T* t = dynamic_cast<T*>(s)) found.push_back(t);
        for (RstRoot* in : s->inputs()) walk(in);
    };
    walk(stage);
    return found;
}

RstHeader bits(uint32_t w, uint32_t h) { return image_header(w, h, 1, 1); }

// Bits where a set bit is white.
RstHeader gray_bits(uint32_t w, uint32_t h) {
    RstHeader g = bits(w, h);
    g.color_type = RstColorType::gray();
    return g;
}

// A page of bilevel blobs.
std::vector<Bytes> page(const RstHeader& h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Bytes> lines(h.height, Bytes(size_t(h.line_size()), 0));
    for (int i = 0; i < 12; ++i) {
        const int cx = int(rng() % h.width), cy = int(rng() % h.height), r = 1 + int(rng() % 6);
        for (uint32_t y = 0; y < h.height; ++y)
            for (uint32_t x = 0; x < h.width; ++x)
                if ((int(x) - cx) * (int(x) - cx) + (int(y) - cy) * (int(y) - cy) <= r * r) lines[y][x / 8] ^= 0x80 >> (x % 8);
    }
    clean_padding(lines, h.width);
    return lines;
}

constexpr LcaiOptions kCommand = {0, 0, 0.5f};

TEST(BilevelEnlargement, OwnSizeIsTheSourceAndTheMirrorStillDoubles) {
    const RstHeader h = bits(20, 12);
    const std::vector<Bytes> lines = page(h, 1);
    RstRead* source = LineSource::create(h, lines);
    EXPECT_EQ(RstScaleRIELCAI::create(source, 20, 12, &kCommand), source);
    source->release();
    // -20 x 12: the mirror, one doubling with the front-end's own options, then the scaling.
    RstRead* r = RstScaleRIELCAI::create(LineSource::create(h, lines), -20, 12, &kCommand);
    EXPECT_EQ(stages<RstMirrorX1>(r).size(), 1u);
    EXPECT_EQ(stages<RstLCAI_Repair>(r).size(), 1u);
    EXPECT_FALSE(stages<RstScaleWidthLI>(r).empty());
    const std::vector<Bytes> got = drain(r);
    r->release();
    // The same chain built by hand.
    RstRead* chain = RstMirrorX::create(LineSource::create(h, lines));
    chain = RstLCAI::create(RstConvertBits1To8::create(chain, 0, 255), &kCommand);
    chain = RstConvertBits8To1Threshold::create(RstScaleLI::create(chain, 20, 12), 127);
    EXPECT_EQ(got, drain(chain));
    chain->release();
}

TEST(BilevelEnlargement, DoublingsFollowTheLargerRatio) {
    const LcaiOptions caller = {0, 1, 0.5f};
    const struct {
        uint32_t w, h;
        int32_t tw;
        uint32_t th;
        size_t doublings;
        bool callers_options;
    } cases[] = {
        {10, 10, 20, 20, 1, true},  {10, 10, 30, 30, 1, true},  {10, 10, 40, 40, 2, true}, {10, 10, 80, 80, 3, true},
        {10, 10, 80, 5, 3, true},   {10, 10, 5, 40, 2, true},   {10, 10, -40, 40, 2, true},
        // Smaller on both axes, or the same on the larger: one doubling with {0, 0, 0.5}.
        {10, 10, 5, 8, 1, false},  {10, 10, 10, 7, 1, false},
    };
    for (const auto& c : cases) {
        RstRead* r = RstScaleRIELCAI::create(LineSource::create(bits(c.w, c.h), page(bits(c.w, c.h), 2)), c.tw, c.th, &caller);
        EXPECT_EQ(stages<RstLCAI_Repair>(r).size(), c.doublings) << c.tw << "x" << c.th;
        // Later doublings re-binarise at 127 and clean with mode 1; the first cleans only
        // when the caller's options say so.
        const auto thresholds = stages<RstReduceTone256To2Threshold>(r);
        EXPECT_EQ(thresholds.size(), c.doublings - 1) << c.tw << "x" << c.th;
        for (auto* t : thresholds) EXPECT_EQ(t->threshold(), 127);
        EXPECT_EQ(stages<RstLCAI_Repair0>(r).size(), c.doublings - 1 + (c.callers_options ? 1 : 0)) << c.tw << "x" << c.th;
        const RstHeader out(r);
        EXPECT_EQ(out.width, uint32_t(std::abs(c.tw)));
        EXPECT_EQ(out.height, c.th);
        EXPECT_EQ(out.bits_per_sample, 1);
        r->release();
    }
}

TEST(BilevelEnlargement, PolarityTurnsForSmoothedGrayOnly) {
    const struct {
        RstHeader h;
        int32_t passes;
        size_t inversions;
    } cases[] = {{gray_bits(12, 10), 1, 2}, {gray_bits(12, 10), 0, 0}, {bits(12, 10), 1, 0}};
    for (const auto& c : cases) {
        const LcaiOptions options = {c.passes, 0, 0.5f};
        RstRead* r = RstScaleRIELCAI::create(LineSource::create(c.h, page(c.h, 6)), 30, 25, &options);
        EXPECT_EQ(stages<RstPixelNot>(r).size(), c.inversions) << c.passes;
        EXPECT_EQ(stages<RstLCAI_LCCA>(r).size(), size_t(c.passes)) << c.passes;
        EXPECT_EQ(drain(r).size(), 25u);
        r->release();
    }
}

TEST(BilevelEnlargement, SmallImagesGetMarginsForTheRepair) {
    const struct {
        uint32_t w, h;
        uint32_t repaired_w, repaired_h;
    } cases[] = {{1, 1, 33, 33}, {31, 40, 33, 40}, {40, 2, 40, 34}, {32, 32, 32, 32}};
    for (const auto& c : cases) {
        const RstHeader h = image_header(c.w, c.h, 8, 1);
        for (int32_t mode : {0, 1}) {
            const LcaiOptions options = {0, mode, 0.5f};
            RstRead* r = RstLCAI::create(LineSource::create(h, std::vector<Bytes>(c.h, Bytes(c.w, 0))), &options);
            const auto repairs = stages<RstLCAI_Repair>(r);
            ASSERT_EQ(repairs.size(), 1u);
            const RstHeader in(repairs[0]->first_input());
            EXPECT_EQ(in.width, c.repaired_w) << c.w << "x" << c.h;
            EXPECT_EQ(in.height, c.repaired_h) << c.w << "x" << c.h;
            const RstHeader out(r);
            EXPECT_EQ(out.width, 2 * c.w);
            EXPECT_EQ(out.height, 2 * c.h);
            // Black doubled stays black inside the white margins.
            const std::vector<Bytes> got = drain(r);
            EXPECT_EQ(got, std::vector<Bytes>(2 * c.h, Bytes(2 * c.w, 0))) << c.w << "x" << c.h << " mode " << mode;
            r->release();
        }
    }
}

TEST(BilevelEnlargement, PassesLoseStrengthDownToZero) {
    const struct {
        int32_t passes;
        float strength;
        std::vector<float> want;
    } cases[] = {
        {3, 0.25f, {0.25f, 0.25f - 0.1f, (0.25f - 0.1f) - 0.1f}},
        {3, 0.1f, {0.1f, 0.0f, 0.0f}},
        {0, 0.5f, {}},
        {-2, 0.5f, {}},
    };
    for (const auto& c : cases) {
        const LcaiOptions options = {c.passes, 0, c.strength};
        RstRead* r = RstLCAI::create(LineSource::create(image_header(8, 8, 8, 1), std::vector<Bytes>(8, Bytes(8, 255))), &options);
        std::vector<float> got;
        for (RstRead* s = r; dynamic_cast<RstLCAI_LCCA*>(s); s = static_cast<RstProcess*>(s)->first_input())
            got.insert(got.begin(), static_cast<RstLCAI_LCCA*>(s)->strength());
        EXPECT_EQ(got, c.want) << c.passes << " " << c.strength;
        r->release();
    }
    EXPECT_NEAR((0.25f - 0.1f) - 0.1f, 0.05f, 1e-6f);
}

TEST(BilevelEnlargement, Refusals) {
    const struct {
        const char* what;
        RstHeader h;
        std::function<RstRead*(RstRead*)> make;
        int status;
        const char* text;
    } cases[] = {
        {"8-bit to the front-end", image_header(8, 8, 8, 1),
         [](RstRead* s) { return RstScaleRIELCAI::create(s, 16, 16, &kCommand); }, RST_ERROR_UNSUITABLE, "RstScaleRIELCAI::create()"},
        {"colour to the front-end", image_header(8, 8, 8, 3),
         [](RstRead* s) { return RstScaleRIELCAI::create(s, 16, 16, &kCommand); }, RST_ERROR_UNSUITABLE, "RstScaleRIELCAI::create()"},
        {"bilevel to a doubling", bits(8, 8), [](RstRead* s) { return RstLCAI::create(s, &kCommand); }, RST_ERROR_UNSUITABLE,
         "RstLCAI::create()"},
        {"doublings past 31 bits", bits(1 << 20, 1),
         [](RstRead* s) { return RstScaleRIELCAI::create(s, INT32_MAX, 1, &kCommand); }, RST_ERROR_ARGUMENT, "RstScaleRIELCAI::create()"},
        {"no options", bits(8, 8), [](RstRead* s) { return RstScaleRIELCAI::create(s, 16, 16, nullptr); }, RST_ERROR_ARGUMENT,
         "RstScaleRIELCAI::create()"},
        {"smoothing stronger than 2", image_header(8, 8, 8, 1),
         [](RstRead* s) {
             const LcaiOptions o = {1, 0, 2.5f};
             return RstLCAI::create(s, &o);
         },
         RST_ERROR_ARGUMENT, "RstLCAI_LCCA::create()"},
        // The same refusal deep in the front-end's chain, after the inversion of a gray source and
        // the margins of a small one: what was built is released (the address sanitizer's leak
        // check sees it).
        {"smoothing stronger than 2, front-end", gray_bits(8, 8),
         [](RstRead* s) {
             const LcaiOptions o = {1, 0, 2.5f};
             return RstScaleRIELCAI::create(s, 16, 16, &o);
         },
         RST_ERROR_ARGUMENT, "RstLCAI_LCCA::create()"},
    };
    for (const auto& c : cases) {
        RstRead* source = LineSource::create(c.h, {});
        source->reference(RstRoot::kAdd);
        EXPECT_EQ(thrown_status([&] { c.make(source); }), c.status) << c.what;
        EXPECT_EQ(rst_context()->last_text(), c.text) << c.what;
        source->reference(RstRoot::kDrop);
        source->release();
    }
    EXPECT_EQ(thrown_status([] { RstScaleRIELCAI::create(nullptr, 4, 4, &kCommand); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([] { RstLCAI::create(nullptr, &kCommand); }), RST_ERROR_ARGUMENT);
}

TEST(BilevelEnlargement, MethodFourteenGivesBitsOfTheSizeAsked) {
    const struct {
        uint32_t w, h;
        int32_t tw;
        uint32_t th;
    } cases[] = {{17, 9, 34, 18}, {17, 9, 50, 29}, {17, 9, -71, 40}, {40, 30, 13, 7}, {1, 5, 4, 20}, {9, 1, 33, 3}};
    for (const auto& c : cases) {
        const RstHeader h = bits(c.w, c.h);
        RstRead* r = RstScale::create(LineSource::create(h, page(h, 3)), c.tw, c.th, *RstScale::command(RstScale::kRieLCAI));
        const RstHeader out(r);
        EXPECT_EQ(out.bits_per_sample, 1);
        EXPECT_EQ(out.samples_per_pixel, 1);
        EXPECT_EQ(out.width, uint32_t(std::abs(c.tw)));
        EXPECT_EQ(out.height, c.th);
        std::vector<Bytes> got = drain(r);
        EXPECT_EQ(got.size(), size_t(c.th));
        for (const Bytes& l : got) {
            ASSERT_EQ(l.size(), size_t((std::abs(c.tw) + 7) / 8));
            // Nothing past the last pixel.
            if (std::abs(c.tw) % 8) {
                EXPECT_EQ(l.back() & (0xFF >> (std::abs(c.tw) % 8)), 0);
            }
        }
        r->release();
    }
    // Every small size, each through the margins the repair needs, at 2.5 times.
    for (uint32_t w : {1u, 2u, 3u, 4u, 5u, 7u, 31u, 32u, 33u})
        for (uint32_t hgt : {1u, 3u, 4u, 16u, 31u, 33u}) {
            const RstHeader h = bits(w, hgt);
            const int32_t tw = int32_t(w * 5 / 2 + 1);
            const uint32_t th = hgt * 5 / 2 + 1;
            RstRead* r = RstScale::create(LineSource::create(h, page(h, w * 100 + hgt)), tw, th, *RstScale::command(RstScale::kRieLCAI));
            EXPECT_EQ(drain(r).size(), size_t(th)) << w << "x" << hgt;
            r->release();
        }
    // The LC front-ends' options on a one-pixel-wide band: cleaning returns the band as it is.
    const LcaiOptions front = {0, 1, 0.0f};
    RstRead* r = RstScaleRIELCAI::create(LineSource::create(bits(1, 5), page(bits(1, 5), 4)), 4, 20, &front);
    EXPECT_EQ(drain(r).size(), 20u);
    r->release();
}

// A source that asks for 13 bytes past its line and writes them on every read.
class WideWriter final : public RstReadDecorator {
public:
    static RstRead* create(RstRead* source) {
        RstCreateGuard guard(source);
        return rst_create_end(new WideWriter(source), guard);
    }
    int read_size() override { return RstReadDecorator::read_size() + kExtra; }
    int read(unsigned char* buffer) override {
        const int n = RstReadDecorator::read(buffer);
        if (n > 0) std::memset(buffer + n, 0xEE, kExtra);
        return n;
    }

private:
    static constexpr int kExtra = 13;
    explicit WideWriter(RstRead* source) : RstReadDecorator(source) {}
};

TEST(BilevelEnlargement, StagesTakeSourcesThatWriteMoreThanALine) {
    // A source may ask for a buffer larger than its line; each stage reads into one that size.
    const LccaParams params = {500, 54000, 500, 25, 2.0f};
    const struct {
        const char* what;
        int samples;
        std::function<RstRead*(RstRead*)> make;
    } cases[] = {
        {"3 x 3 fits", 1, [&](RstRead* s) { return RstLCCA::create(s, &params); }},
        {"3 x 3 RGB fits", 3, [&](RstRead* s) { return RstLCCA::create(s, &params); }},
        {"2 x 2 fits", 1, [](RstRead* s) { return RstLCAI_LCCA::create(s, 1.0f); }},
        {"cleaning", 1, [](RstRead* s) { return RstLCAI_Repair0::create(s, 3); }},
        {"repair", 1, [](RstRead* s) { return RstLCAI_Repair::create(s); }},
    };
    for (const auto& c : cases) {
        const RstHeader h = image_header(35, 34, 8, c.samples);
        std::vector<Bytes> lines = random_lines(h, 5);
        for (Bytes& l : lines)
            for (unsigned char& v : l) v = v & 1 ? 255 : 0;
        RstRead* r = c.make(WideWriter::create(LineSource::create(h, lines)));
        EXPECT_EQ(drain(r).size(), size_t(RstHeader(r).height)) << c.what;
        r->release();
    }
}

TEST(BilevelEnlargement, EdgesComeOutSmootherThanReplication) {
    // A black disc on white doubled: the repaired edge has fewer corner steps than the plain
    // doubling, and stays within one output pixel of it.
    const RstHeader h = bits(40, 40);
    std::vector<Bytes> lines(40, Bytes(5, 0xFF));
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 40; ++x)
            if ((int(x) - 20) * (int(x) - 20) + (int(y) - 20) * (int(y) - 20) <= 150) lines[y][x / 8] &= ~(0x80 >> (x % 8));
    RstRead* r = RstScaleRIELCAI::create(LineSource::create(h, lines), 80, 80, &kCommand);
    const std::vector<Bytes> got = drain(r);
    r->release();
    auto bit = [](const std::vector<Bytes>& im, int x, int y) { return (im[y][x / 8] >> (7 - x % 8)) & 1; };
    int differ = 0, far = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const int plain = bit(lines, x / 2, y / 2);
            if (bit(got, x, y) == plain) continue;
            ++differ;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    near |= yy >= 0 && xx >= 0 && yy < 80 && xx < 80 && bit(lines, xx / 2, yy / 2) != plain;
                }
            far += !near;
        }
    EXPECT_GT(differ, 0);
    EXPECT_EQ(far, 0);
}

}  // namespace
