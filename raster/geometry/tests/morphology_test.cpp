// Expansion and shrink of bilevel masks (packed lines through shifted pixel operations, run
// lists through the ring of widened lines) and the 8-bit value-growing window filter, on worked
// masks and on random masks against scipy.ndimage's binary dilation and erosion.
#include <gtest/gtest.h>

#include "RstExpansionFilter.h"
#include "RstFilter1RLE.h"
#include "RstStatus.h"
#include "mask_fixtures.h"
#include "thrown_status.h"

namespace {

enum Form { kPacked, kRuns };

Mask morph(const Mask& m, uint32_t radius, bool expand, Form form) {
    const uint32_t w = uint32_t(m[0].size());
    RstRead* src = form == kPacked ? static_cast<RstRead*>(packed_source(m)) : run_source(m);
    RstRead* r = expand ? RstExpansionFilter1::create(src, radius) : RstShrinkFilter1::create(src, radius);
    const RstHeader h(r);
    EXPECT_EQ(h.width, w);
    EXPECT_EQ(h.height, m.size());
    EXPECT_EQ(h.encode_type, form == kPacked ? RST_ENCODE_RAW : RST_ENCODE_RUN_LIST);
    const std::vector<Bytes> lines = drain(r);
    r->release();
    return form == kPacked ? unpack(lines, w) : unrun(lines, w);
}

Mask with_pixels(uint32_t w, uint32_t h, std::initializer_list<std::pair<int, int>> pixels) {
    Mask m = blank(w, h);
    for (auto [x, y] : pixels) m[size_t(y)][size_t(x)] = 1;
    return m;
}

Mask block(uint32_t w, uint32_t h, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    Mask m = blank(w, h);
    for (uint32_t y = y0; y <= y1; ++y)
        for (uint32_t x = x0; x <= x1; ++x) m[y][x] = 1;
    return m;
}

TEST(RstExpansionFilter1, PackedSquaresAndBorders) {
    const Mask dot = with_pixels(9, 7, {{4, 3}});
    const Mask square = block(9, 7, 3, 2, 5, 4);
    EXPECT_EQ(morph(dot, 1, true, kPacked), square);
    EXPECT_EQ(morph(square, 1, false, kPacked), dot);
    // Outside the image is neutral: nothing is cleared at the border.
    const Mask full = block(10, 5, 0, 0, 9, 4);
    EXPECT_EQ(morph(full, 1, false, kPacked), full);
    EXPECT_EQ(morph(with_pixels(8, 8, {{0, 0}}), 2, true, kPacked), block(8, 8, 0, 0, 2, 2));
    // A radius as large as the image: shifts of its size change nothing.
    EXPECT_EQ(morph(with_pixels(5, 4, {{1, 2}}), 9, true, kPacked), block(5, 4, 0, 0, 4, 3));
    EXPECT_EQ(morph(with_pixels(5, 4, {{1, 2}}), 9, false, kPacked), blank(5, 4));
    EXPECT_EQ(morph(with_pixels(1, 1, {{0, 0}}), 3, true, kPacked), with_pixels(1, 1, {{0, 0}}));
}

TEST(RstExpansionFilter1, RefusalsAndTheRunListForm) {
    LineSource* src = packed_source(blank(8, 2));
    EXPECT_EQ(thrown_status([&] { RstExpansionFilter1::create(src, 0); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { RstShrinkFilter1::create(src, 0); }), RST_ERROR_ARGUMENT);
    src->release();
    EXPECT_EQ(thrown_status([] { RstExpansionFilter1::create(nullptr, 1); }), RST_ERROR_ARGUMENT);
    LineSource* gray = LineSource::create(image_header(8, 2, 8, 1), {Bytes(8), Bytes(8)});
    EXPECT_EQ(thrown_status([&] { RstExpansionFilter1::create(gray, 1); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(thrown_status([&] { RstShrinkFilter1::create(gray, 1); }), RST_ERROR_UNSUITABLE);
    gray->release();
    RstRead* r = RstExpansionFilter1::create(run_source(blank(8, 2)), 1);
    EXPECT_NE(dynamic_cast<RstFilter1RLE*>(r), nullptr);
    r->release();
    r = RstShrinkFilter1::create(run_source(blank(8, 2)), 1);
    EXPECT_NE(dynamic_cast<RstFilter1RLE*>(r), nullptr);
    r->release();
}

std::vector<Bytes> run_morph(uint32_t w, const std::vector<Runs>& lines, uint32_t radius, bool expand,
                             const RstColorType* type = nullptr) {
    std::vector<Bytes> in;
    for (const Runs& r : lines) in.push_back(run_line(r));
    RstHeader h = image_header(w, uint32_t(lines.size()), 1, 1, RST_ENCODE_RUN_LIST);
    if (type) h.color_type = type;
    LineSource* src = LineSource::create(h, in);
    RstRead* f = expand ? RstExpansionFilter1RLE::create(src, radius) : RstShrinkFilter1RLE::create(src, radius);
    std::vector<Bytes> out = drain(f);
    f->release();
    return out;
}

std::vector<Runs> runs_of_all(const std::vector<Bytes>& lines) {
    std::vector<Runs> out;
    for (const Bytes& l : lines) out.push_back(runs_of(l));
    return out;
}

TEST(RstFilter1RLE, WorkedLines) {
    struct Case {
        const char* name;
        uint32_t width, radius;
        bool expand;
        std::vector<Runs> in, want;
        const RstColorType* type;
    } cases[] = {
        {"dot widened on every line", 12, 1, true, {{}, {{5, 5}}, {}}, {{{4, 6}}, {{4, 6}}, {{4, 6}}}, nullptr},
        {"full lines shrunk", 10, 1, false, {{{0, 9}}, {{0, 9}}, {{0, 9}}, {{0, 9}}}, {{}, {{1, 8}}, {{1, 8}}, {}}, nullptr},
        {"full lines of the gray type", 10, 1, false, {{{0, 9}}, {{0, 9}}, {{0, 9}}}, {{{0, 9}}, {{0, 9}}, {{0, 9}}},
         RstColorType::gray()},
        {"narrow run shrinks away", 10, 1, false, {{{2, 3}}, {{2, 3}}, {{2, 3}}}, {{}, {}, {}}, nullptr},
        {"widened runs merge", 12, 1, true, {{{2, 3}, {6, 7}}}, {{{1, 8}}}, nullptr},
        {"height 1 expansion", 12, 2, true, {{{5, 6}}}, {{{3, 8}}}, nullptr},
        {"height 1 shrink", 12, 1, false, {{{0, 11}}}, {{}}, nullptr},
        {"radius 2 clamps to the line", 9, 2, true, {{{0, 0}}, {}, {}, {}, {{8, 8}}}, {{{0, 2}}, {{0, 2}}, {{0, 2}, {6, 8}}, {{6, 8}}, {{6, 8}}}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runs_of_all(run_morph(c.width, c.in, c.radius, c.expand, c.type)), c.want) << c.name;
}

TEST(RstFilter1RLE, RefusalsAndRadiusOfTheWidth) {
    EXPECT_EQ(thrown_status([] { RstExpansionFilter1RLE::create(nullptr, 1); }), RST_ERROR_ARGUMENT);
    LineSource* raw = packed_source(blank(8, 2));
    EXPECT_EQ(thrown_status([&] { RstExpansionFilter1RLE::create(raw, 1); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(thrown_status([&] { RstShrinkFilter1RLE::create(raw, 1); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(thrown_status([&] { RstShrinkFilter1RLE::create(raw, 0); }), RST_ERROR_ARGUMENT);
    raw->release();
    for (uint32_t radius : {8u, 20u}) {
        LineSource* src = run_source(blank(8, 3));
        EXPECT_EQ(thrown_status([&] { RstExpansionFilter1RLE::create(src, radius); }), RST_ERROR_ARGUMENT) << radius;
        src->release();
    }
}

TEST(RstFilter1RLE, SkipResetAndAFailingSource) {
    Mask m = random_mask(30, 12, 5, 40);
    const std::vector<Bytes> all = [&] {
        RstRead* f = RstExpansionFilter1RLE::create(run_source(m), 2);
        std::vector<Bytes> out = drain(f);
        f->release();
        return out;
    }();
    ASSERT_EQ(all.size(), 12u);
    // Skips inside the window, past it (surplus to the source) and to the end.
    for (int first : {0, 1, 3, 5, 6, 9}) {
        RstRead* f = RstExpansionFilter1RLE::create(run_source(m), 2);
        EXPECT_EQ(f->skip(0), 0);
        EXPECT_EQ(f->skip(first), first);
        std::vector<Bytes> rest = drain(f);
        EXPECT_EQ(rest, std::vector<Bytes>(all.begin() + first, all.end())) << first;
        f->reset();
        Bytes line(size_t(f->read_size()));
        ASSERT_GT(f->read(line.data()), 0);
        EXPECT_EQ(Bytes(line.begin(), line.begin() + int(all[0].size())), all[0]);
        // The rule: a skip passes up to and including the last line, never further.
        EXPECT_EQ(f->skip(100), 11);
        EXPECT_EQ(f->skip(5), 0);
        EXPECT_EQ(f->read(line.data()), 0);
        f->release();
    }
    // A source that runs dry ends a skip, and the count says how far it got.
    RstHeader h = image_header(30, 12, 1, 1, RST_ENCODE_RUN_LIST);
    LineSource* short_source = LineSource::create(h, run_lines(m), 0, 6);
    RstRead* f = RstExpansionFilter1RLE::create(short_source, 1);
    EXPECT_EQ(f->skip(3), 3);  // source lines 0 … 3 read
    EXPECT_EQ(f->skip(9), 2);  // output lines 3 and 4 still had their source lines
    f->release();
}

TEST(RstExpansionFilter, GrowsTheMatchingValue) {
    // A window at (0, 0) (or off its corner), fill 0: a pixel becomes 255 when any pixel of its
    // window is 255; windows up to 16 wide and wider ones take different loops.
    struct Case {
        uint32_t w, h;
        RstFilterWindow window;
    } cases[] = {{7, 6, {2, 2, 0, 0}}, {41, 9, {5, 3, 2, 1}}, {70, 5, {16, 2, 3, 0}}, {70, 5, {17, 2, 16, 1}},
                 {70, 4, {24, 3, 5, 2}}};
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        std::vector<Bytes> lines(c.h, Bytes(c.w));
        for (Bytes& l : lines)
            for (unsigned char& v : l) v = rng() % (c.window.width * 2) == 0 ? 255 : static_cast<unsigned char>(rng() % 200);
        const unsigned char zero = 0;
        LineSource* src = LineSource::create(image_header(c.w, c.h, 8, 1), lines);
        RstRead* f = RstExpansionFilter::create(src, c.window, &zero, 255, 255);
        const std::vector<Bytes> out = drain(f);
        f->release();
        ASSERT_EQ(out.size(), c.h);
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x) {
                bool want = false;
                for (uint32_t j = 0; j < c.window.height; ++j)
                    for (uint32_t i = 0; i < c.window.width; ++i) {
                        const int64_t xx = int64_t(x) + i - c.window.origin_x, yy = int64_t(y) + j - c.window.origin_y;
                        want = want || (xx >= 0 && yy >= 0 && xx < c.w && yy < c.h && lines[size_t(yy)][size_t(xx)] == 255);
                    }
                EXPECT_EQ(out[y][x], want ? 255 : lines[y][x]) << c.window.width << " wide at " << x << "," << y;
            }
    }
    // Outline copy never finds 0 in an image without it; a fill of 0 sets every pixel whose
    // window leaves the image.
    std::vector<Bytes> bright(5, Bytes(6, 200));
    for (auto [fill, origin] : {std::pair<int, uint32_t>{-1, 1u}, {0, 1u}, {0, 0u}}) {
        const unsigned char value = uint8_t(std::max(fill, 0));
        LineSource* s = LineSource::create(image_header(6, 5, 8, 1), bright);
        RstRead* g = RstExpansionFilter::create(s, {3, 3, origin, origin}, fill < 0 ? nullptr : &value, 0, 128);
        const std::vector<Bytes> got = drain(g);
        g->release();
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 6; ++x) {
                const bool leaves = fill >= 0 && (x < origin || y < origin || x + 2 - origin >= 6 || y + 2 - origin >= 5);
                EXPECT_EQ(got[y][x], leaves ? 128 : 200) << fill << " origin " << origin << " at " << x << "," << y;
            }
    }
}

TEST(RstExpansionFilter, Refusals) {
    struct Case {
        RstFilterWindow window;
        int bits;
        int status;
    } cases[] = {
        {{1, 3, 0, 0}, 8, RST_ERROR_ARGUMENT},
        {{3, 1, 0, 0}, 8, RST_ERROR_ARGUMENT},
        {{2, 2, 2, 0}, 8, RST_ERROR_ARGUMENT},  // origin outside the window
        {{2, 2, 0, 5}, 8, RST_ERROR_ARGUMENT},
        {{2, 2, 0, 0}, 1, RST_ERROR_UNSUITABLE},
    };
    for (const Case& c : cases) {
        LineSource* src = LineSource::create(image_header(4, 4, c.bits, 1), {});
        EXPECT_EQ(thrown_status([&] { RstExpansionFilter::create(src, c.window, nullptr, 0, 1); }), c.status)
            << c.window.width << "x" << c.window.height << " origin " << c.window.origin_x << "," << c.window.origin_y;
        src->release();
    }
    EXPECT_EQ(thrown_status([] { RstExpansionFilter::create(nullptr, {2, 2, 0, 0}, nullptr, 0, 1); }), RST_ERROR_ARGUMENT);
}

TEST(RstMorphology, RandomMasksAgainstScipy) {
    struct Case {
        uint32_t w, h, radius, percent;
    } cases[] = {{37, 23, 1, 20}, {64, 9, 2, 10}, {13, 40, 3, 50}, {70, 31, 2, 70}, {9, 3, 1, 60}};
    uint32_t seed = 40;
    for (const Case& c : cases) {
        const Mask m = random_mask(c.w, c.h, ++seed, c.percent);
        const std::string square = "s = np.ones((" + std::to_string(2 * c.radius + 1) + ", " + std::to_string(2 * c.radius + 1) + "), bool)\n";
        const std::vector<uint32_t> dilated = scipy_on_mask(m, square + "out = ndimage.binary_dilation(m, s, border_value=0)");
        const std::vector<uint32_t> eroded1 = scipy_on_mask(m, square + "out = ndimage.binary_erosion(m, s, border_value=1)");
        const std::vector<uint32_t> eroded0 = scipy_on_mask(m, square + "out = ndimage.binary_erosion(m, s, border_value=0)");
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + " radius " + std::to_string(c.radius);
        ASSERT_EQ(dilated.size(), size_t(c.w) * c.h) << name;
        EXPECT_EQ(flat(morph(m, c.radius, true, kPacked)), dilated) << name;
        EXPECT_EQ(flat(morph(m, c.radius, true, kRuns)), dilated) << name;
        EXPECT_EQ(flat(morph(m, c.radius, false, kPacked)), eroded1) << name;
        EXPECT_EQ(flat(morph(m, c.radius, false, kRuns)), eroded0) << name;
    }
}

}  // namespace
