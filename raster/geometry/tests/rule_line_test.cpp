// The pattern matcher and the rule-line chain on hand-drawn gray pages: lines found where they
// are and nowhere else, the output's timing and size, and the refusals of kernels the matcher
// cannot divide over.
#include <gtest/gtest.h>

#include "RstExtractLine.h"
#include "RstNimbraPatternMatch.h"
#include "RstStatus.h"
#include "mask_fixtures.h"
#include "thrown_status.h"

namespace {

using Gray = std::vector<Bytes>;

constexpr int32_t kThin[25] = {0, 0, -1, 0, 0, 0, 0, 1, 0, 0, -3, 3, 255, 4, -4, 0, 0, 2, 0, 0, 0, 0, -2, 0, 0};
constexpr RstNimbraPatternParam kThinParam{1, 70, 10, 100, 1};

Gray flat(uint32_t w, uint32_t h, unsigned char v) { return Gray(h, Bytes(w, v)); }

LineSource* gray_source(const Gray& g) {
    return LineSource::create(image_header(uint32_t(g[0].size()), uint32_t(g.size()), 8, 1), g);
}

RstKernel thin_kernel() {
    RstKernel k;
    k.set(5, 5, 2, 2, kThin);
    return k;
}

Gray match(const Gray& g, const RstNimbraPatternParam& param = kThinParam, unsigned char border = 0) {
    const RstKernel k = thin_kernel();
    RstNimbraPatternMatch* s = RstNimbraPatternMatch::create(gray_source(g), &k, &border, &param);
    Gray out = drain(s);
    s->release();
    return out;
}

TEST(RstNimbraPatternMatch, BrightLineAndUniformPage) {
    Gray g = flat(40, 60, 50);
    for (uint32_t y = 10; y < 50; ++y) g[y][20] = 200;
    const Gray out = match(g);
    ASSERT_EQ(out.size(), 60u);
    for (uint32_t y = 0; y < 60; ++y)
        for (uint32_t x = 0; x < 40; ++x) {
            if (x == 20 && y >= 12 && y < 48) { EXPECT_EQ(out[y][x], 255) << x << "," << y; }
            if (x < 18 || x > 22 || y < 7 || y > 52) { EXPECT_EQ(out[y][x], 0) << x << "," << y; }
        }
    for (unsigned char v : {0, 50, 255}) EXPECT_EQ(match(flat(30, 20, v)), flat(30, 20, 0)) << int(v);
}

TEST(RstNimbraPatternMatch, TimingSkipResetAndTheTopEdge) {
    // b = 1: each read is one step after the first two; the source is read H lines, no more.
    Gray g = flat(32, 24, 40);
    std::mt19937 rng(3);
    for (int i = 0; i < 120; ++i) g[rng() % 24][rng() % 32] = static_cast<unsigned char>(150 + rng() % 100);
    for (uint32_t x = 0; x < 32; x += 3) g[0][x] = g[1][x] = 230;  // corners along the top row
    const RstKernel k = thin_kernel();
    const unsigned char border = 40;
    LineSource* src = gray_source(g);
    RstNimbraPatternMatch* s = RstNimbraPatternMatch::create(src, &k, &border, &kThinParam);
    // Line 0 after two steps: the window of centre row 1 reaches row 3.
    Bytes first(size_t(s->read_size()));
    ASSERT_EQ(s->read(first.data()), 32);
    EXPECT_EQ(src->read_lines, (std::vector<int>{0, 1, 2, 3}));
    s->reset();
    src->read_lines.clear();
    const Gray whole = drain(s);
    EXPECT_EQ(whole[0], first);
    EXPECT_EQ(whole.size(), 24u);
    EXPECT_EQ(src->read_lines.size(), 24u);
    s->reset();
    EXPECT_EQ(s->skip(5), 5);
    Gray rest = drain(s);
    ASSERT_EQ(rest.size(), 19u);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), whole.begin() + 5));
    s->release();
    // A page under three rows of the border value gives the same rows three lower: no mark
    // made above the page turns up further down. Random pages meet every corner kind.
    for (uint32_t seed = 0; seed < 60; ++seed) {
        std::mt19937 r(seed);
        Gray page = flat(16, 10, 0);
        for (Bytes& row : page)
            for (unsigned char& v : row) v = static_cast<unsigned char>(r() % 2 ? 30 + r() % 40 : 160 + r() % 90);
        for (unsigned char edge : {0, 40, 255}) {
            Gray shifted = flat(16, 3, edge);
            shifted.insert(shifted.end(), page.begin(), page.end());
            const Gray plain = match(page, kThinParam, edge), lower = match(shifted, kThinParam, edge);
            ASSERT_TRUE(std::equal(plain.begin(), plain.end(), lower.begin() + 3)) << seed << " " << int(edge);
        }
    }
    size_t marks = 0;
    for (const Bytes& row : whole) marks += size_t(std::count(row.begin(), row.end(), 255));
    EXPECT_GT(marks, 0u);
}

TEST(RstNimbraPatternMatch, Refusals) {
    const unsigned char border = 0;
    // The status of a create over a fresh page, the page (and any stage) released after.
    auto status = [&](const RstKernel* k, const unsigned char* fill, bool gray = true) {
        RstRead* src = gray ? static_cast<RstRead*>(gray_source(flat(8, 8, 9)))
                            : LineSource::create(image_header(8, 2, 8, 3), Gray(2, Bytes(24)));
        RstRead* made = nullptr;
        const int s = thrown_status([&] { made = RstNimbraPatternMatch::create(src, k, fill, &kThinParam); });
        (made ? made : src)->release();
        return s;
    };
    auto kernel_status = [&](uint32_t w, uint32_t h, std::vector<int32_t> weights) {
        RstKernel k;
        k.set(w, h, w / 2, h / 2, weights.data());
        return status(&k, &border);
    };
    std::vector<int32_t> thin(kThin, kThin + 25);
    EXPECT_EQ(kernel_status(5, 5, thin), 1);
    EXPECT_EQ(kernel_status(5, 3, std::vector<int32_t>(kThin + 5, kThin + 20)), RST_ERROR_ARGUMENT);  // not square
    std::vector<int32_t> other = thin;
    other[0] = 5;  // a code outside the nine
    EXPECT_EQ(kernel_status(5, 5, other), RST_ERROR_ARGUMENT);
    std::vector<int32_t> lacking = thin;
    lacking[14] = 0;  // no far right cell
    EXPECT_EQ(kernel_status(5, 5, lacking), RST_ERROR_ARGUMENT);
    const RstKernel k = thin_kernel();
    const RstKernel empty;
    EXPECT_EQ(status(&k, nullptr), RST_ERROR_ARGUMENT);
    EXPECT_EQ(status(&empty, &border), RST_ERROR_ARGUMENT);
    EXPECT_EQ(status(&k, &border, false), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(thrown_status([&] { RstNimbraPatternMatch::create(nullptr, &k, &border, &kThinParam); }), RST_ERROR_ARGUMENT);
}

TEST(RstExtractLine, SizesForEveryFactor) {
    for (uint32_t factor : {1u, 2u, 3u})
        for (uint32_t kind : {1u, 2u}) {
            RstRead* s = RstExtractLine::create(gray_source(flat(101, 37, 128)), factor, kind, true);
            const RstHeader h(s);
            EXPECT_EQ(h.width, 101u);
            EXPECT_EQ(h.height, 37u);
            const Gray out = drain(s);
            s->release();
            ASSERT_EQ(out.size(), 37u) << factor;
            for (const Bytes& row : out) {
                ASSERT_EQ(row.size(), 101u);
                EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](unsigned char v) { return v == 0; }));
            }
        }
}

TEST(RstExtractLine, LinesOfBothKindsAreMarkedAndWidened) {
    // Kind 1 finds a line one pixel thick, kind 2 one of three; the 5 × 5 expansion widens
    // each mark by two pixels every way.
    for (uint32_t kind : {1u, 2u}) {
        Gray g = flat(120, 60, 40);
        const uint32_t thick = kind == 1 ? 1 : 3;
        for (uint32_t y = 30; y < 30 + thick; ++y)
            for (uint32_t x = 10; x < 110; ++x) g[y][x] = 220;
        RstRead* s = RstExtractLine::create(gray_source(g), 1, kind, false);
        const Gray out = drain(s);
        s->release();
        for (uint32_t x = 20; x < 100; ++x) {
            for (uint32_t y = 28; y < 32 + thick; ++y) EXPECT_EQ(out[y][x], 255) << kind << ": " << x << "," << y;
            for (uint32_t y : {0u, 20u, 26u + 0u * kind, 38u, 59u}) EXPECT_EQ(out[y][x], 0) << kind << ": " << x << "," << y;
        }
    }
}

TEST(RstExtractLine, Refusals) {
    struct Case {
        const char* name;
        bool bilevel;
        uint32_t factor, kind;
        int status;
    };
    const Case cases[] = {
        {"kind 3", false, 1, 3, RST_ERROR_ARGUMENT},
        {"factor 0", false, 0, 1, RST_ERROR_ARGUMENT},
        {"bilevel page", true, 1, 1, RST_ERROR_UNSUITABLE},
    };
    for (const Case& c : cases) {
        RstRead* src = c.bilevel ? static_cast<RstRead*>(packed_source(blank(8, 8))) : gray_source(flat(8, 8, 0));
        EXPECT_EQ(thrown_status([&] { RstExtractLine::create(src, c.factor, c.kind, false); }), c.status) << c.name;
        // Refused before any stage was built on the page.
        EXPECT_TRUE(src->outputs().empty()) << c.name;
        src->release();
    }
    EXPECT_EQ(thrown_status([&] { RstExtractLine::create(nullptr, 1, 1, false); }), RST_ERROR_ARGUMENT);
}

}  // namespace
