// Dependency removal on synthetic gray pages: the contour test against a brute-force count of
// the share of contour pixels near the component's mean, and the option stages (specks,
// solid and framed large components, elongated ones) on hand-drawn pages.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "RstRemoveDependency.h"
#include "RstStatus.h"
#include "mask_fixtures.h"
#include "thrown_status.h"

namespace {

using Gray = std::vector<Bytes>;

void fill_box(Mask& m, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    for (uint32_t y = y0; y < y0 + h; ++y)
        for (uint32_t x = x0; x < x0 + w; ++x) m[y][x] = 1;
}

void frame_box(Mask& m, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    for (uint32_t x = x0; x < x0 + w; ++x) m[y0][x] = m[y0 + h - 1][x] = 1;
    for (uint32_t y = y0; y < y0 + h; ++y) m[y][x0] = m[y][x0 + w - 1] = 1;
}

// The page: 255 where the mask is 0, 0 under it, unless given.
Gray page_of(const Mask& m) {
    Gray g;
    for (const Bytes& row : m) {
        Bytes r(row.size());
        for (size_t x = 0; x < row.size(); ++x) r[x] = row[x] ? 0 : 255;
        g.push_back(r);
    }
    return g;
}

struct Result {
    Mask mask;
    bool any_left = true;
};

Result run(const Gray& page, const Mask& m, const RstSegmentationOptions* options) {
    const uint32_t w = uint32_t(m[0].size()), h = uint32_t(m.size());
    Result r;
    RstRead* s = RstRemoveDependency::create(LineSource::create(image_header(w, h, 8, 1), page), packed_source(m),
                                             options != nullptr, options, &r.any_left);
    r.mask = unpack(drain(s), w);
    s->release();
    return r;
}

// Components as 8-connected pixel sets.
std::vector<std::vector<std::pair<int, int>>> components(const Mask& m) {
    const int h = int(m.size()), w = int(m[0].size());
    std::vector<std::vector<int>> seen(size_t(h), std::vector<int>(size_t(w), 0));
    std::vector<std::vector<std::pair<int, int>>> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!m[size_t(y)][size_t(x)] || seen[size_t(y)][size_t(x)]) continue;
            std::vector<std::pair<int, int>> c{{x, y}};
            seen[size_t(y)][size_t(x)] = 1;
            for (size_t i = 0; i < c.size(); ++i)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = c[i].first + dx, yy = c[i].second + dy;
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h || !m[size_t(yy)][size_t(xx)] ||
                            seen[size_t(yy)][size_t(xx)])
                            continue;
                        seen[size_t(yy)][size_t(xx)] = 1;
                        c.emplace_back(xx, yy);
                    }
            out.push_back(c);
        }
    return out;
}

// The contour test as worded: the rounded mean under the component, and the share of the
// background pixels 8-touching it whose gray lies within the range of that mean.
bool contour_removes(const Mask& m, const Gray& g, const std::vector<std::pair<int, int>>& c, int range, int percent) {
    const int h = int(m.size()), w = int(m[0].size());
    double sum = 0;
    for (auto [x, y] : c) sum += g[size_t(y)][size_t(x)];
    const int mean = int(std::floor(sum / double(c.size()) + 0.5));
    std::vector<std::vector<int>> contour(size_t(h), std::vector<int>(size_t(w), 0));
    for (auto [x, y] : c)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int xx = x + dx, yy = y + dy;
                if (xx >= 0 && yy >= 0 && xx < w && yy < h && !m[size_t(yy)][size_t(xx)]) contour[size_t(yy)][size_t(xx)] = 1;
            }
    long total = 0, near = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (contour[size_t(y)][size_t(x)]) {
                ++total;
                near += std::abs(int(g[size_t(y)][size_t(x)]) - mean) <= range;
            }
    return near > 0 && near * 100 / total > percent;
}

TEST(RstRemoveDependency, ContourTestAgainstBruteForce) {
    const Mask m = text_mask(160, 60, 12);
    std::mt19937 rng(5);
    Gray g = page_of(m);
    // Components of random gray on a page whose gray varies, so that some are set off and
    // some are not.
    const auto parts = components(m);
    ASSERT_GT(parts.size(), 20u);
    for (Bytes& row : g)
        for (unsigned char& v : row) v = static_cast<unsigned char>(90 + rng() % 70);
    for (const auto& c : parts) {
        const int base = int(rng() % 256);
        for (auto [x, y] : c) g[size_t(y)][size_t(x)] = static_cast<unsigned char>(std::clamp(base + int(rng() % 9) - 4, 0, 255));
    }
    const Mask out = run(g, m, nullptr).mask;
    int removed = 0, kept = 0;
    for (const auto& c : parts) {
        const bool gone = contour_removes(m, g, c, 20, 10);
        for (auto [x, y] : c) ASSERT_EQ(out[size_t(y)][size_t(x)], gone ? 0 : 1);
        (gone ? removed : kept)++;
    }
    EXPECT_GT(removed, 0);
    EXPECT_GT(kept, 0);
    for (size_t y = 0; y < m.size(); ++y)
        for (size_t x = 0; x < m[0].size(); ++x)
            if (!m[y][x]) { ASSERT_EQ(out[y][x], 0); }
}

TEST(RstRemoveDependency, HandDrawnContours) {
    // A black square on white stays; a square of 120 whose contour has 7 of 44 pixels at 110
    // (15 %) goes, with 4 of 44 (9 %) it stays.
    Mask m = blank(60, 20);
    fill_box(m, 2, 2, 10, 10);
    fill_box(m, 22, 2, 10, 10);
    fill_box(m, 42, 2, 10, 10);
    Gray g = page_of(m);
    for (uint32_t y = 2; y < 12; ++y)
        for (uint32_t x = 20; x < 54; ++x)
            if (m[y][x]) g[y][x] = 120;
    for (uint32_t x = 21; x < 28; ++x) g[1][x] = 110;
    for (uint32_t x = 41; x < 45; ++x) g[1][x] = 110;
    const Result r = run(g, m, nullptr);
    EXPECT_EQ(r.mask[5][5], 1);
    EXPECT_EQ(r.mask[5][25], 0);
    EXPECT_EQ(r.mask[5][45], 1);
    // Nothing in the mask: nothing out, and with options nothing left.
    const Mask none = blank(30, 7);
    RstSegmentationOptions options(300);
    const Result empty = run(page_of(none), none, &options);
    EXPECT_EQ(empty.mask, none);
    EXPECT_FALSE(empty.any_left);
}

TEST(RstRemoveDependency, OptionStages) {
    RstSegmentationOptions options(300);
    ASSERT_EQ(options.small_size, 2u);
    ASSERT_EQ(RstSegmentationOptions(400).small_size, 3u);
    struct Case {
        const char* name;
        std::function<void(Mask&)> draw;
        bool stays;
    };
    const Case cases[] = {
        {"speck", [](Mask& m) { fill_box(m, 20, 20, 2, 2); }, false},
        {"3 x 3 square", [](Mask& m) { fill_box(m, 20, 20, 3, 3); }, true},
        {"solid 500 x 400", [](Mask& m) { fill_box(m, 20, 20, 500, 400); }, false},
        {"frame 500 x 400", [](Mask& m) { frame_box(m, 20, 20, 500, 400); }, true},
        {"two sides", [](Mask& m) { fill_box(m, 20, 20, 500, 1), fill_box(m, 20, 20, 1, 400); }, false},
        {"three sides", [](Mask& m) { fill_box(m, 20, 20, 500, 1), fill_box(m, 20, 20, 1, 400), fill_box(m, 519, 20, 1, 400); }, true},
        {"solid 1000 x 50", [](Mask& m) { fill_box(m, 20, 20, 1000, 50); }, true},
        {"frame at the right edge", [](Mask& m) { frame_box(m, 540, 20, 500, 400); }, true},
    };
    for (const Case& c : cases) {
        Mask m = blank(1040, 440);
        c.draw(m);
        const Result r = run(page_of(m), m, &options);
        EXPECT_EQ(r.mask == m, c.stays) << c.name;
        if (!c.stays) { EXPECT_EQ(r.mask, blank(1040, 440)) << c.name; }
        EXPECT_EQ(r.any_left, c.stays) << c.name;
    }
}

TEST(RstRemoveDependency, FrameTestSides) {
    // Projections of a 100 × 100 box (K = 4): sides are bands of 8 columns over 100.
    auto test = [](std::vector<uint32_t> columns, std::vector<uint32_t> rows) {
        RstProjectionData p;
        p.set_dimension(uint32_t(columns.size()), uint32_t(rows.size()));
        p.columns = std::move(columns);
        p.rows = std::move(rows);
        return RstRemoveDependency::frame_test(p);
    };
    std::vector<uint32_t> line_at_both(100, 2), line_at_start(100, 2), nothing(100, 2);
    line_at_both[1] = line_at_both[98] = 100;
    line_at_start[1] = 100;
    EXPECT_TRUE(test(line_at_both, line_at_start));
    EXPECT_TRUE(test(line_at_start, line_at_both));
    EXPECT_FALSE(test(line_at_start, line_at_start));
    EXPECT_FALSE(test(line_at_both, nothing));
    // A line slanted across 6 columns still fills one window; across 12 it does not.
    std::vector<uint32_t> slanted = line_at_both;
    slanted[1] = 0;
    for (int i = 0; i < 6; ++i) slanted[size_t(i)] = 17;
    EXPECT_TRUE(test(slanted, line_at_both));
    for (int i = 0; i < 12; ++i) slanted[size_t(i)] = 9;
    EXPECT_FALSE(test(slanted, line_at_start));
}

// A page of one solid component, made line by line instead of held.
class SolidPage : public RstRead {
public:
    static SolidPage* create(const RstHeader& h, uint32_t x0, uint32_t y0, uint32_t side) {
        RstOwnerPtr<SolidPage> s(new SolidPage(h, x0, y0, side));
        return rst_create_end(s);
    }
    void header(RstHeader& out) override { out = h_; }
    int read(unsigned char* line) override {
        if (y_ >= h_.height) return 0;
        const bool in = y_ >= y0_ && y_ < y0_ + side_;
        const int bytes = h_.line_size();
        if (h_.bits_per_sample == 8) {
            std::memset(line, 255, size_t(bytes));
            if (in) std::memset(line + x0_, 0, side_);
        } else {
            std::memset(line, 0, size_t(bytes));
            for (uint32_t x = x0_; in && x < x0_ + side_; ++x) line[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
        ++y_;
        return bytes;
    }
    void reset() override { y_ = 0; }

private:
    SolidPage(const RstHeader& h, uint32_t x0, uint32_t y0, uint32_t side) : h_(h), x0_(x0), y0_(y0), side_(side) {}
    RstHeader h_;
    uint32_t x0_, y0_, side_;
    uint32_t y_ = 0;
};

TEST(RstRemoveDependency, FullPageComponentAt600Dpi) {
    // A3 at 600 dpi; the component's pixels × 100 do not fit 32 bits.
    const uint32_t w = 7016, h = 9921, side = 6600;
    RstSegmentationOptions options(600);
    bool any_left = true;
    RstRead* s = RstRemoveDependency::create(SolidPage::create(image_header(w, h, 8, 1), 100, 100, side),
                                             SolidPage::create(image_header(w, h, 1, 1), 100, 100, side), true,
                                             &options, &any_left);
    EXPECT_FALSE(any_left);
    Bytes line(size_t(s->read_size()));
    for (uint32_t y = 0; y < h; y += 1000) {
        ASSERT_GT(s->read(line.data()), 0);
        ASSERT_TRUE(std::all_of(line.begin(), line.end(), [](unsigned char b) { return b == 0; }));
        EXPECT_EQ(s->skip(999), int(std::min<uint32_t>(999, h - y - 1)));
    }
    s->release();
}

TEST(RstRemoveDependency, Refusals) {
    bool any = false;
    RstSegmentationOptions options;
    struct Case {
        const char* name;
        int status;
        uint32_t mask_width;
        bool gray_mask, with_options, give_options, give_flag, give_image;
    };
    const Case cases[] = {
        {"no image", RST_ERROR_ARGUMENT, 8, false, false, false, false, false},
        {"options without record", RST_ERROR_ARGUMENT, 8, false, true, false, true, true},
        {"options without flag", RST_ERROR_ARGUMENT, 8, false, true, true, false, true},
        {"sizes differ", RST_ERROR_UNSUITABLE, 9, false, false, false, false, true},
        {"gray mask", RST_ERROR_UNSUITABLE, 8, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        RstRead* image = LineSource::create(image_header(8, 4, 8, 1), Gray(4, Bytes(8, 255)));
        RstRead* mask = c.gray_mask ? LineSource::create(image_header(8, 4, 8, 1), Gray(4, Bytes(8, 255)))
                                    : packed_source(blank(c.mask_width, 4));
        EXPECT_EQ(thrown_status([&] {
                      RstRemoveDependency::create(c.give_image ? image : nullptr, mask, c.with_options,
                                                  c.give_options ? &options : nullptr, c.give_flag ? &any : nullptr);
                  }),
                  c.status)
            << c.name;
        image->release();
        mask->release();
    }
}

}  // namespace
