// The Rescon chain: the ratio rule, the stage classes each request builds, its output against
// the numpy model where no exact-size step is needed and against the same stages put together
// by hand where one is, and the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "RstApplyColormap.h"
#include "RstColormap.h"
#include "RstContext.h"
#include "RstConvertBits8To1ED.h"
#include "RstMirrorX.h"
#include "RstScaleIAR.h"
#include "RstScaleIRE.h"
#include "RstScalePP.h"
#include "RstScaleRescon.h"
#include "RstStatus.h"
#include "filter_model.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

using filter_test::ModelBatch;

// The stages between the result and the source, last first, by class.
std::vector<std::string> chain_of(RstRead* r, RstRead* source) {
    const std::pair<const char*, std::function<bool(RstRead*)>> kinds[] = {
        {"mirror", [](RstRead* s) { return dynamic_cast<RstMirrorX*>(s) != nullptr; }},
        {"replicate across", [](RstRead* s) { return dynamic_cast<RstScaleWidthIRE*>(s) != nullptr; }},
        {"replicate down", [](RstRead* s) { return dynamic_cast<RstScaleHeightIRE*>(s) != nullptr; }},
        {"to 8 bits", [](RstRead* s) { return dynamic_cast<RstConvertBits1To8*>(s) != nullptr; }},
        {"average across", [](RstRead* s) { return dynamic_cast<RstScaleWidthIAR*>(s) != nullptr; }},
        {"average down", [](RstRead* s) { return dynamic_cast<RstScaleHeightIAR*>(s) != nullptr; }},
        {"exact across", [](RstRead* s) { return dynamic_cast<RstScaleWidthPP*>(s) != nullptr; }},
        {"exact down", [](RstRead* s) { return dynamic_cast<RstScaleHeightPP*>(s) != nullptr; }},
        {"diffuse", [](RstRead* s) { return dynamic_cast<RstConvertBits8To1EDType1*>(s) != nullptr; }},
    };
    std::vector<std::string> names;
    for (RstRead* s = r; s && s != source; s = s->inputs().empty() ? nullptr : static_cast<RstRead*>(s->inputs().front())) {
        std::string name = "?";
        for (const auto& k : kinds)
            if (k.second(s)) name = k.first;
        names.push_back(name + " " + std::to_string(RstHeader(s).width) + "x" + std::to_string(RstHeader(s).height) + "x" +
                        std::to_string(RstHeader(s).bits_per_sample));
    }
    return names;
}

TEST(Rescon, TheRatioRule) {
    const struct {
        uint32_t s, t;
        int kind;
        int32_t p, q;
    } cases[] = {
        {300, 200, 3, 2, 3},   {100, 300, 1, 3, 1},   {200, 300, 2, 3, 2},   {1000, 850, 3, 7, 8},  {200, 100, 3, 1, 2},
        {12, 132, 1, 11, 1},   {10, 130, 2, 13, 1},   {7, 5, 3, 5, 7},       {1000, 841, 3, 7, 8},  {1000, 840, 3, 4, 5},
        {1000, 776, 3, 4, 5},  {1000, 775, 3, 3, 4}, {1000, 701, 3, 3, 4}, {1000, 581, 3, 2, 3},  {1000, 421, 3, 1, 2},
        {1000, 420, 3, 1, 4},  {1000, 99, 3, 1, 4},   {13, 1000, 2, 1000, 13},
    };
    for (const auto& c : cases) {
        const RstScaleRescon::Steps s = RstScaleRescon::steps(c.s, c.t);
        EXPECT_EQ(s.kind, c.kind) << c.s << " to " << c.t;
        EXPECT_EQ(s.p, c.p) << c.s << " to " << c.t;
        EXPECT_EQ(s.q, c.q) << c.s << " to " << c.t;
    }
}

TEST(Rescon, EachRequestBuildsItsChain) {
    const struct {
        uint32_t w, h;
        int bits;
        int32_t tw;
        uint32_t th;
        std::vector<std::string> want;  // last stage first
    } cases[] = {
        // 2/3: twice, 8 bits, three into one, already the exact size, back to bits.
        {300, 2, 1, 200, 2, {"diffuse 200x2x1", "average across 200x2x8", "to 8 bits 600x2x8", "replicate across 600x2x1"}},
        {2, 300, 1, 2, 200, {"diffuse 2x200x1", "average down 2x200x8", "to 8 bits 2x600x8", "replicate down 2x600x1"}},
        {100, 100, 1, 300, 300, {"replicate down 300x300x1", "replicate across 300x100x1"}},
        {200, 2, 1, 300, 2, {"diffuse 300x2x1", "exact across 300x2x8", "to 8 bits 200x2x8"}},
        {1000, 2, 1, 850, 2, {"diffuse 850x2x1", "exact across 850x2x8", "average across 875x2x8", "to 8 bits 7000x2x8",
                              "replicate across 7000x2x1"}},
        {200, 2, 1, 100, 2, {"diffuse 100x2x1", "average across 100x2x8", "to 8 bits 200x2x8"}},
        {300, 2, 8, 200, 2, {"average across 200x2x8", "replicate across 600x2x8"}},
        {20, 30, 8, 30, 45, {"exact down 30x45x8", "exact across 30x30x8"}},
        {9, 4, 1, -9, 4, {"mirror 9x4x1"}},
        {9, 4, 8, -9, 4, {"mirror 9x4x8"}},
        {9, 4, 1, -18, 4, {"replicate across 18x4x1", "mirror 9x4x1"}},
        {9, 4, 1, 9, 4, {}},
        {9, 4, 8, 9, 4, {}},
    };
    for (const auto& c : cases) {
        const RstHeader h = image_header(c.w, c.h, c.bits, 1);
        LineSource* src = LineSource::create(h, random_lines(h, 3));
        RstRead* r = RstScaleRescon::create(src, c.tw, c.th);
        EXPECT_EQ(chain_of(r, src), c.want) << c.w << "x" << c.h << "x" << c.bits << " to " << c.tw << "x" << c.th;
        if (c.want.empty()) {
            EXPECT_EQ(r, src);
        }
        EXPECT_EQ(drain(r).size(), c.th);
        r->release();
    }
}

TEST(Rescon, OutputEqualsTheModelAndTheStagesByHand) {
    const struct {
        uint32_t w, h;
        int bits;
        int32_t tw;
        uint32_t th;
    } modelled[] = {
        {30, 21, 1, 20, 14}, {30, 21, 1, -20, 14}, {13, 11, 1, 39, 22}, {13, 11, 1, -26, 33}, {40, 26, 1, 20, 13},
        {30, 21, 8, 20, 14}, {17, 9, 8, -34, 27},  {25, 15, 1, 15, 45}, {23, 7, 1, -23, 7},
    };
    ModelBatch model("rescon");
    std::vector<Bytes> got;
    std::mt19937 rng(12);
    for (size_t i = 0; i < std::size(modelled); ++i) {
        const auto& c = modelled[i];
        const RstHeader h = image_header(c.w, c.h, c.bits, 1);
        std::vector<Bytes> lines = random_lines(h, rng());
        if (c.bits == 1) clean_padding(lines, c.w);
        Bytes in, out;
        for (const Bytes& l : lines) in.insert(in.end(), l.begin(), l.end());
        RstRead* r = RstScaleRescon::create(LineSource::create(h, lines), c.tw, c.th);
        for (const Bytes& l : drain(r)) out.insert(out.end(), l.begin(), l.end());
        r->release();
        got.push_back(out);
        model.add("r" + std::to_string(i), "rescon",
                  std::to_string(c.w) + " " + std::to_string(c.h) + " " + std::to_string(c.bits) + " " + std::to_string(c.tw) +
                      " " + std::to_string(c.th),
                  in);
    }
    ASSERT_TRUE(model.run());
    for (size_t i = 0; i < std::size(modelled); ++i) EXPECT_EQ(got[i], model.out("r" + std::to_string(i))) << "case " << i;

    // 1000 to 850 across and 200 to 300 down need the exact-size stages: the same stages in
    // the order the rule gives them.
    const RstHeader h = image_header(1000, 20, 1, 1);
    const std::vector<Bytes> lines = random_lines(h, 8);
    RstRead* r = RstScaleRescon::create(LineSource::create(h, lines), 850, 30);
    const std::vector<Bytes> chained = drain(r);
    r->release();
    RstRead* by_hand = RstScaleWidthPP::create(
        RstScaleWidthIAR8::create(RstConvertBits1To8::create(RstScaleWidthIRE::create(LineSource::create(h, lines), 7), 0, 255), 8),
        850);
    by_hand = RstConvertBits8To1EDType1::create(RstScaleHeightPP::create(by_hand, 30));
    EXPECT_EQ(chained, drain(by_hand));
    by_hand->release();
}

TEST(Rescon, CreateRefusesWhatItCannotScale) {
    RstHeader mapped = image_header(4, 2, 8, 1);
    mapped.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
    const struct {
        RstHeader h;
        int32_t w;
        uint32_t height;
        int status;
    } cases[] = {
        {image_header(4, 2, 8, 3), 8, 2, RST_ERROR_UNSUITABLE}, {mapped, 8, 2, RST_ERROR_UNSUITABLE},
        {image_header(4, 2, 4, 1), 8, 2, RST_ERROR_UNSUITABLE}, {image_header(4, 2, 1, 1, RST_ENCODE_RUN_LIST), 8, 2, RST_ERROR_UNSUITABLE},
        {image_header(4, 2, 8, 1), 0, 2, RST_ERROR_ARGUMENT},   {image_header(4, 2, 1, 1), 8, 0, RST_ERROR_ARGUMENT},
        {image_header(4, 2, 8, 1), INT32_MIN, 2, RST_ERROR_ARGUMENT},
    };
    EXPECT_EQ(thrown_status([] { RstScaleRescon::create(nullptr, 4, 4); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstScaleRescon::create()");
    for (const auto& c : cases) {
        LineSource* src = LineSource::create(c.h, {});
        EXPECT_EQ(thrown_status([&] { RstScaleRescon::create(src, c.w, c.height); }), c.status) << c.w;
        EXPECT_EQ(rst_context()->last_text(), "RstScaleRescon::create()");
        src->release();
    }
}

}  // namespace
