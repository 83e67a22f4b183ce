// RstSmoothLUT: the smoothing and spreading against the numpy model, the dithered look-up under
// a fixed clock, the ends of the table, the refusals, and the host's rand sequence.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstSmoothLUT.h"
#include "RstStatus.h"
#include "RstTransformColorLUT.h"
#include "color_fixtures.h"
#include "filter_model.h"
#include "win/crt.h"
#include "win/plat_clock.h"

namespace {

using filter_test::ModelBatch;

// The manual clock's start, 2024-01-01 00:00:00 UTC, in seconds since 1970.
constexpr uint32_t kClockSeconds = 1704067200;

class FixedClock : public ::testing::Test {
protected:
    void SetUp() override { plat::setClock(std::make_shared<plat::ManualClock>()); }
    void TearDown() override { plat::setClock(nullptr); }
};

std::vector<unsigned char> identity_table(int channels) {
    std::vector<unsigned char> t(256 * size_t(channels));
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<unsigned char>(i & 255);
    return t;
}

std::vector<unsigned char> step_table() {
    std::vector<unsigned char> t(256);
    for (int i = 0; i < 256; ++i) t[i] = i < 128 ? 0 : 255;
    return t;
}

RstSmoothLUTInternal* smooth_over(LineSource* src, const std::vector<unsigned char>& table) {
    return static_cast<RstSmoothLUTInternal*>(RstSmoothLUT::create(src, table.data()));
}

TEST_F(FixedClock, IdentityTableReturnsEverySampleWhateverTheDraws) {
    std::vector<std::vector<unsigned char>> lines;
    for (int y = 0; y < 8; ++y) {
        std::vector<unsigned char> l(256 * 3);
        for (size_t i = 0; i < l.size(); ++i) l[i] = static_cast<unsigned char>(i / 3 + y * 31);
        lines.push_back(l);
    }
    std::vector<unsigned char> all;
    for (const auto& l : lines) all.insert(all.end(), l.begin(), l.end());
    auto* src = new LineSource(make_header(256, 8, 3, RstColorType::rgb(), RST_COMPONENT_UINT, 8), lines);
    RstSmoothLUTInternal* s = smooth_over(src, identity_table(3));
    StageRelease r(s);
    for (int k = 0; k < 4096; ++k) ASSERT_EQ(s->spread_table()[k], (k + 8) / 16 > 255 ? 255 : (k + 8) / 16) << k;
    EXPECT_EQ(read_all(s), all);
}

TEST(SmoothLUT, SmoothingAndSpreadingEqualTheModel) {
    std::vector<std::vector<unsigned char>> tables = {identity_table(1), step_table()};
    std::vector<unsigned char> falling(256), saw(256), random(256), steep(256);
    for (int i = 0; i < 256; ++i) {
        falling[i] = static_cast<unsigned char>(255 - i);
        saw[i] = static_cast<unsigned char>((i * 37) & 255);
        random[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
        steep[i] = static_cast<unsigned char>(i < 100 ? 0 : i > 110 ? 255 : (i - 100) * 25);
    }
    tables.insert(tables.end(), {falling, saw, random, steep});
    ModelBatch model("smooth");
    std::vector<std::vector<unsigned char>> got;
    for (size_t i = 0; i < tables.size(); ++i) {
        RstSmoothLUTInternal* s = smooth_over(make_source(make_header(4, 8, 1, RstColorType::gray()), {1, 2, 3, 4}),
                                              tables[i]);
        StageRelease r(s);
        got.emplace_back(s->spread_table(), s->spread_table() + kSmoothLUTEntries);
        model.add("table" + std::to_string(i), "smooth", "1", tables[i]);
    }
    ASSERT_TRUE(model.run());
    for (size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(got[i], model.out("table" + std::to_string(i))) << i;
}

TEST_F(FixedClock, DitheredLookUpEqualsTheModelAtTheClockSeed) {
    const uint32_t w = 29, h = 5;
    for (int channels : {1, 3}) {
        std::vector<unsigned char> table(256 * size_t(channels));
        for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<unsigned char>(i < 256 ? (i < 90 ? 0 : 255) : (i * 7) & 255);
        std::vector<std::vector<unsigned char>> lines;
        std::vector<unsigned char> input = table;
        for (uint32_t y = 0; y < h; ++y) {
            std::vector<unsigned char> l(w * size_t(channels));
            for (size_t i = 0; i < l.size(); ++i) l[i] = static_cast<unsigned char>((i * 53 + y * 101) & 255);
            l[0] = 0;
            l[1] = 255;
            lines.push_back(l);
            input.insert(input.end(), l.begin(), l.end());
        }
        const RstColorType* type = channels == 3 ? RstColorType::rgb() : RstColorType::gray();
        auto* src = new LineSource(make_header(w, 8, channels, type, RST_COMPONENT_UINT, h), lines);
        RstSmoothLUTInternal* s = smooth_over(src, table);
        StageRelease r(s);
        const std::vector<unsigned char> got = read_all(s);
        ModelBatch model("smoothread" + std::to_string(channels));
        model.add("band", "smoothread",
                  std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(channels) + " " +
                      std::to_string(kClockSeconds),
                  input);
        ASSERT_TRUE(model.run());
        EXPECT_EQ(got, model.out("band")) << channels << " channels";
    }
}

TEST_F(FixedClock, StepBecomesARampAndTheEndsReadOnlyTheirEntries) {
    std::vector<unsigned char> table = step_table();
    // Distinct entries at both ends: a steep start and a falling last step.
    table[1] = 200;
    table[254] = 60;
    std::vector<std::vector<unsigned char>> lines;
    for (int y = 0; y < 64; ++y) {
        std::vector<unsigned char> l(256);
        for (int x = 0; x < 256; ++x) l[x] = static_cast<unsigned char>(x % 2 ? 255 : 0);
        lines.push_back(l);
    }
    auto* src = new LineSource(make_header(256, 8, 1, RstColorType::gray(), RST_COMPONENT_UINT, 64), lines);
    RstSmoothLUTInternal* s = smooth_over(src, table);
    StageRelease r(s);
    const unsigned char* t = s->spread_table();
    const std::set<int> low(t, t + 8), high(t + 4072, t + 4088);
    std::set<int> seenLow, seenHigh;
    const std::vector<unsigned char> out = read_all(s);
    for (size_t i = 0; i < out.size(); ++i) (i % 2 ? seenHigh : seenLow).insert(out[i]);
    EXPECT_EQ(seenLow, low);
    EXPECT_EQ(seenHigh, high);

    // The plain step spreads into a ramp through the middle.
    RstSmoothLUTInternal* ramp = smooth_over(make_source(make_header(1, 8, 1, RstColorType::gray()), {0}), step_table());
    StageRelease rr(ramp);
    const unsigned char* u = ramp->spread_table();
    for (int k = 1; k < kSmoothLUTEntries; ++k) EXPECT_GE(u[k], u[k - 1]) << k;
    for (int v : {120, 127, 128, 135}) {
        EXPECT_GT(u[16 * v], 10) << v;
        EXPECT_LT(u[16 * v], 245) << v;
    }
}

TEST(SmoothLUT, RefusesOneBitSourcesAndNullTables) {
    RstRead* one = make_source(make_header(8, 1, 1, RstColorType::gray()), {0xA5});
    EXPECT_EQ(thrown_status([&] { RstSmoothLUT::create(one, identity_table(1).data()); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(rst_context()->last_text(), "RstSmoothLUT::create() - invalid data");
    one->release();
    RstRead* gray = make_source(make_header(4, 8, 1, RstColorType::gray()), {1, 2, 3, 4});
    EXPECT_EQ(thrown_status([&] { RstSmoothLUT::create(gray, nullptr); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstSmoothLUT::create() - invalid param");
    EXPECT_EQ(thrown_status([&] { RstTransformColorLUT::create(gray, nullptr, nullptr); }), RST_ERROR_ARGUMENT);
    gray->release();
    EXPECT_EQ(thrown_status([&] { RstSmoothLUT::create(nullptr, identity_table(1).data()); }), RST_ERROR_ARGUMENT);
}

TEST(SmoothLUT, LeavesTheHostRandSequenceAlone) {
    auto draws = [] {
        std::vector<int> v;
        for (int i = 0; i < 16; ++i) v.push_back(rand());
        return v;
    };
    srand(77);
    const std::vector<int> plain = draws();
    srand(77);
    RstSmoothLUTInternal* s = smooth_over(make_source(make_header(64, 8, 1, RstColorType::gray()),
                                                      std::vector<unsigned char>(64, 100)),
                                          step_table());
    EXPECT_EQ(read_all(s).size(), 64u);
    s->release();
    EXPECT_EQ(draws(), plain);
}

}  // namespace
