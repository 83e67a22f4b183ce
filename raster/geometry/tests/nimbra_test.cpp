// The Nimbra text detection: its parameters by resolution, the clipped local mean against a
// direct sum, the strips of both entry points, what a uniform page and a thin line give, the
// choice of a strip between its masks, and the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "RstAverageFilterForNimbra.h"
#include "RstContext.h"
#include "RstNimbra.h"
#include "RstStatus.h"
#include "mask_fixtures.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

struct Released {
    void operator()(RstRead* r) const {
        if (r) r->release();
    }
};
using Stage = std::unique_ptr<RstRead, Released>;

RstNimbraParam param(uint32_t resolution, uint32_t strip = 0, uint32_t overlap = 0) {
    return RstNimbraParam(resolution, strip, overlap, 30, 30, 10, 2, 1);
}

TEST(NimbraParam, WindowLabelSizeAndOverlapByResolution) {
    const struct {
        uint32_t resolution, window, label, overlap_of_75;
    } cases[] = {{400, 151, 3, 75}, {399, 150, 3, 75}, {300, 113, 2, 56}, {200, 76, 2, 38}, {600, 226, 5, 113}};
    for (const auto& c : cases) {
        const RstNimbraParam p = param(c.resolution, 300, 75);
        EXPECT_EQ(p.window, c.window) << c.resolution;
        EXPECT_EQ(p.min_label_size, c.label) << c.resolution;
        EXPECT_EQ(p.overlap, c.overlap_of_75) << c.resolution;
        EXPECT_EQ(param(c.resolution, 300, 74).overlap, 74u) << "only an overlap of 75 is replaced";
        EXPECT_EQ(p.bright_threshold, 20u);
    }
    EXPECT_EQ(param(399, 300, 75).overlap, 75u) << "399 dpi: 150 >> 1 is 75 again";
}

// The mean over the window's rows and columns inside the page, from a summed-area table.
std::vector<Bytes> direct_mean(const std::vector<Bytes>& page, uint32_t side_x, uint32_t side_y) {
    const int64_t h = int64_t(page.size()), w = int64_t(page[0].size());
    const int64_t before_y = side_y / 2, after_y = (side_y - 1) / 2, before_x = side_x / 2, after_x = (side_x - 1) / 2;
    std::vector<std::vector<uint64_t>> area(static_cast<size_t>(h + 1), std::vector<uint64_t>(static_cast<size_t>(w + 1), 0));
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            area[size_t(y + 1)][size_t(x + 1)] =
                page[size_t(y)][size_t(x)] + area[size_t(y)][size_t(x + 1)] + area[size_t(y + 1)][size_t(x)] - area[size_t(y)][size_t(x)];
    std::vector<Bytes> out(static_cast<size_t>(h), Bytes(static_cast<size_t>(w)));
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const int64_t y0 = std::max<int64_t>(0, y - before_y), y1 = std::min(h - 1, y + after_y) + 1;
            const int64_t x0 = std::max<int64_t>(0, x - before_x), x1 = std::min(w - 1, x + after_x) + 1;
            const uint64_t s = area[size_t(y1)][size_t(x1)] - area[size_t(y0)][size_t(x1)] - area[size_t(y1)][size_t(x0)] +
                               area[size_t(y0)][size_t(x0)];
            const uint64_t d = uint64_t((y1 - y0) * (x1 - x0));
            out[size_t(y)][size_t(x)] = uint8_t((s + d / 2) / d);
        }
    return out;
}

TEST(AverageFilterForNimbra, MeanOfTheWindowInsideThePage) {
    const struct {
        uint32_t w, h, side_x, side_y;
    } cases[] = {
        {200, 320, 151, 151},  // the 400-dpi window: line 0 over 76 rows, 75 … H − 76 over 151
        {60, 40, 151, 151},    // a page smaller than the window averages what it has
        {120, 100, 76, 76},    // the even 200-dpi window: rows y − 38 … y + 37
        {9, 7, 3, 3},
        {17, 11, 4, 5},
    };
    for (const auto& c : cases) {
        std::mt19937 rng(c.w * 7 + c.h);
        std::vector<Bytes> page(c.h, Bytes(c.w));
        for (auto& row : page)
            for (auto& v : row) v = uint8_t(rng());
        Stage s(RstAverageFilterForNimbra::create(LineSource::create(image_header(c.w, c.h, 8, 1), page),
                                                  RstFilterWindow{c.side_x, c.side_y, c.side_x / 2, c.side_y / 2}));
        ASSERT_TRUE(s);
        EXPECT_EQ(drain(s.get()), direct_mean(page, c.side_x, c.side_y)) << c.w << " x " << c.h << ", " << c.side_x;
    }
}

TEST(AverageFilterForNimbra, SkipAndResetGiveTheLinesReadingWould) {
    std::mt19937 rng(3);
    std::vector<Bytes> page(40, Bytes(30));
    for (auto& row : page)
        for (auto& v : row) v = uint8_t(rng());
    const std::vector<Bytes> all = direct_mean(page, 9, 9);
    Stage s(RstAverageFilterForNimbra::create(LineSource::create(image_header(30, 40, 8, 1), page), {9, 9, 4, 4}));
    EXPECT_EQ(s->skip(13), 13);
    EXPECT_EQ(drain(s.get()), std::vector<Bytes>(all.begin() + 13, all.end()));
    s->reset();
    EXPECT_EQ(drain(s.get()), all);
}

// Every row of the strips' masks, top to bottom, with the strips' heights.
struct Strips {
    std::vector<uint32_t> heights;
    Mask rows;
};

Strips read_strips(std::vector<RstRead*> strips) {
    Strips out;
    for (RstRead* s : strips) {
        const RstHeader h(s);
        const std::vector<Bytes> lines = drain(s);
        const Mask m = h.encode_type == RST_ENCODE_RUN_LIST ? unrun(lines, h.width) : unpack(lines, h.width);
        out.heights.push_back(uint32_t(m.size()));
        out.rows.insert(out.rows.end(), m.begin(), m.end());
        s->release();
    }
    return out;
}

size_t set_pixels(const Mask& m) {
    size_t n = 0;
    for (const Bytes& row : m)
        for (unsigned char v : row) n += v;
    return n;
}

TEST(NimbraForVORNT, StripsOfTheStripHeight) {
    const struct {
        uint32_t height, strip;
        std::vector<uint32_t> heights;
    } cases[] = {{1000, 300, {300, 300, 300, 100}}, {1000, 0, {1000}}, {1000, 2000, {1000}}, {600, 300, {300, 300}}};
    for (const auto& c : cases) {
        RstRead* page = LineSource::create(image_header(64, c.height, 8, 1), std::vector<Bytes>(c.height, Bytes(64, 230)));
        const Strips s = read_strips(RstNimbraForVORNT::create(page, c.strip, 1));
        EXPECT_EQ(s.heights, c.heights) << c.height << " / " << c.strip;
        EXPECT_EQ(set_pixels(s.rows), 0u) << "a uniform page has no text";
    }
}

TEST(NimbraCore, AUniformPageGivesEmptyStrips) {
    // 370 rows in stripes of 100 overlapping by 10: starts 0, 90, 180, 270, four stripes.
    for (uint32_t extra : {0u, 3u}) {
        RstRead* page = LineSource::create(image_header(80, 370, 8, 1), std::vector<Bytes>(370, Bytes(80, 180)));
        const RstNimbraParam p = param(300, extra ? 100 : 370, extra ? 10 : 0);
        Strips s;
        try {
            s = read_strips(RstNimbraCore::create(page, p, extra));
        } catch (const RstStatus& e) {
            ADD_FAILURE() << e.status() << " " << rst_context()->last_text();
        }
        EXPECT_EQ(s.heights.size(), size_t(extra) + 1);
        EXPECT_EQ(set_pixels(s.rows), 0u) << extra;
    }
}

TEST(NimbraCore, SmoothingFrom400Dpi) {
    // A dark line one pixel high on white paper: the 3 × 2 smoothing at 400 dpi spreads it over
    // two rows, at 399 dpi it stays one row high.
    for (uint32_t resolution : {399u, 400u}) {
        std::vector<Bytes> rows(60, Bytes(120, 255));
        for (uint32_t x = 20; x < 100; ++x) rows[30][x] = 0;
        RstRead* page = LineSource::create(image_header(120, 60, 8, 1), rows);
        const Strips s = read_strips(RstNimbraCore::create(page, param(resolution), 0));
        std::vector<uint32_t> marked;
        for (uint32_t y = 0; y < s.rows.size(); ++y)
            if (set_pixels({s.rows[y]}) > 0) marked.push_back(y);
        const std::vector<uint32_t> expected = resolution >= 400 ? std::vector<uint32_t>{29, 30} : std::vector<uint32_t>{30};
        EXPECT_EQ(marked, expected) << resolution;
    }
}

TEST(NimbraStrip, OneMaskWithRegionsIsChosenByMode) {
    // Dark text only: a dark block on light paper.
    const uint32_t w = 60, h = 40;
    std::vector<Bytes> gray(h, Bytes(w, 220));
    Mask dark = blank(w, h), bright = blank(w, h);
    for (uint32_t y = 10; y < 20; ++y)
        for (uint32_t x = 10; x < 30; ++x) {
            gray[y][x] = 20;
            dark[y][x] = 1;
        }
    const struct {
        uint32_t mode;
        bool dark_kept;
        int status;
    } cases[] = {{2, true, 1}, {0, true, 1}, {1, false, 1}, {5, false, RST_ERROR_ARGUMENT}};
    for (const auto& c : cases) {
        RstNimbraParam p = param(300);
        p.mode = c.mode;
        RstRead* g = LineSource::create(image_header(w, h, 8, 1), gray);
        RstRead* b = packed_source(bright);
        RstRead* d = packed_source(dark);
        RstRead* strip = nullptr;
        MessageCapture messages;
        EXPECT_EQ(thrown_status([&] { strip = RstNimbraStrip::create(g, b, d, p); }), c.status) << c.mode;
        if (c.status != 1) {
            EXPECT_EQ(messages.lines().back(), "RstNimbraStrip::create()");
            g->release();
            b->release();
            d->release();
            continue;
        }
        ASSERT_TRUE(strip);
        EXPECT_EQ(RstHeader(strip).encode_type, RST_ENCODE_RUN_LIST);
        const Strips s = read_strips({strip});
        EXPECT_EQ(s.rows, c.dark_kept ? dark : blank(w, h)) << c.mode;
    }
}

TEST(Nimbra, Refusals) {
    std::vector<RstRead*> given;
    auto keep = [&given](RstRead* s) {
        given.push_back(s);
        return s;
    };
    auto gray = [&](uint32_t w, uint32_t h) {
        return keep(LineSource::create(image_header(w, h, 8, 1), std::vector<Bytes>(h, Bytes(w, 0))));
    };
    auto mask = [&](uint32_t w, uint32_t h) { return keep(packed_source(blank(w, h))); };
    const RstNimbraParam p = param(300);
    const struct {
        const char* text;
        int status;
        std::function<void()> make;
    } cases[] = {
        {"RstNimbraCore::create()", -2, [&] { (void)RstNimbraCore::create(nullptr, p, 0); }},
        {"RstNimbraCore::create()", -3, [&] { (void)RstNimbraCore::create(mask(8, 8), p, 0); }},
        {"RstNimbraForVORNT::create()", -1, [&] { (void)RstNimbraForVORNT::create(nullptr, 0, 1); }},
        {"RstNimbraForVORNT::create()", -3,
         [&] { (void)RstNimbraForVORNT::create(keep(LineSource::create(image_header(8, 8, 8, 3), std::vector<Bytes>(8, Bytes(24)))), 0, 1); }},
        {"RstNimbraStrip::create()", -2, [&] { (void)RstNimbraStrip::create(gray(8, 8), nullptr, mask(8, 8), p); }},
        {"RstNimbraStrip::create()", -3, [&] { (void)RstNimbraStrip::create(gray(8, 8), mask(8, 9), mask(8, 8), p); }},
        {"RstAverageFilterForNimbra::create()", -2, [&] { (void)RstAverageFilterForNimbra::create(nullptr, {3, 3, 1, 1}); }},
        {"RstAverageFilterForNimbra::create()", -3, [&] { (void)RstAverageFilterForNimbra::create(mask(8, 8), {3, 3, 1, 1}); }},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        EXPECT_EQ(thrown_status(c.make), c.status) << c.text;
        ASSERT_FALSE(messages.lines().empty());
        EXPECT_EQ(messages.lines().back(), c.text);
        for (RstRead* s : given) s->release();
        given.clear();
    }
}

}  // namespace
