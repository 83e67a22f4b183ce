// The doubling and edge-repair stage: its ramp tables (and their one build across threads),
// images without corners doubled exactly, the single step seen by each tracer, ramp values
// along straight steps, the run limit, the thin crossing, the size limits, changes only near
// edges down to the last line, and reset and short sources.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <thread>

#include "RstContext.h"
#include "RstLCAI_Repair.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

using Image = std::vector<Bytes>;  // one byte a pixel, line by line

Image filled(uint32_t w, uint32_t h, unsigned char v) { return Image(h, Bytes(w, v)); }

Image doubled(const Image& im) {
    Image out;
    for (const Bytes& l : im) {
        Bytes d;
        for (unsigned char v : l) d.push_back(v), d.push_back(v);
        out.push_back(d);
        out.push_back(d);
    }
    return out;
}

Image repaired(const Image& im) {
    RstRead* r = RstLCAI_Repair::create(LineSource::create(image_header(uint32_t(im[0].size()), uint32_t(im.size()), 8, 1), im));
    Image out = drain(r);
    r->release();
    return out;
}

std::vector<int> row(const RstLcaiRampTables& t, const unsigned char (RstLcaiRampTables::*table)[17][17], int n, int count) {
    return std::vector<int>(&(t.*table)[n][0], &(t.*table)[n][0] + count);
}

TEST(EdgeRepair, RampTables) {
    const RstLcaiRampTables& t = rst_lcai_ramp_tables();
    using V = std::vector<int>;
    EXPECT_EQ(row(t, &RstLcaiRampTables::ramp_up, 2, 3), (V{0, 127, 255}));
    EXPECT_EQ(row(t, &RstLcaiRampTables::ramp_down, 5, 6), (V{255, 204, 153, 102, 51, 0}));
    EXPECT_EQ(row(t, &RstLcaiRampTables::ramp_up, 7, 8), (V{0, 36, 72, 109, 145, 182, 218, 254}));
    EXPECT_EQ(row(t, &RstLcaiRampTables::quad_up, 2, 2), (V{85, 21}));
    EXPECT_EQ(row(t, &RstLcaiRampTables::quad_down, 2, 2), (V{170, 233}));
    EXPECT_EQ(row(t, &RstLcaiRampTables::quad_up, 3, 3), (V{95, 42, 10}));
    // Row 0 and the entries past each ramp stay 0.
    for (int k = 0; k < 17; ++k) EXPECT_EQ(t.ramp_up[0][k] | t.ramp_down[0][k] | t.quad_up[0][k], 0) << k;
    EXPECT_EQ(t.ramp_down[3][4] | t.quad_down[3][3], 0);
}

TEST(EdgeRepair, TablesAreWholeForTwoFirstStagesAtOnce) {
    // Two threads initiate their stages together; each sees the same, complete tables.
    const Image im = filled(32, 32, 0);
    std::array<Image, 2> got;
    std::array<const RstLcaiRampTables*, 2> seen{};
    std::array<std::thread, 2> threads;
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] {
            got[i] = repaired(im);
            seen[i] = &rst_lcai_ramp_tables();
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->ramp_up[7][7], 254);
    EXPECT_EQ(got[0], doubled(im));
    EXPECT_EQ(got[1], got[0]);
}

TEST(EdgeRepair, ImagesWithoutCornersDoubleExactly) {
    std::mt19937 rng(7);
    std::vector<Image> cases = {filled(32, 32, 0), filled(40, 33, 255)};
    // Stripes at least two pixels wide with straight edges, across and down.
    Bytes profile;
    for (unsigned char v = 0; profile.size() < 45; v = 255 - v) profile.insert(profile.end(), 2 + rng() % 4, v);
    Image across = filled(45, 38, 0), down = filled(45, 38, 0);
    for (uint32_t y = 0; y < 38; ++y)
        for (uint32_t x = 0; x < 45; ++x) across[y][x] = profile[x], down[y][x] = profile[y];
    cases.push_back(across);
    cases.push_back(down);
    for (const Image& im : cases) EXPECT_EQ(repaired(im), doubled(im));
}

// The three-pixel step of a black pixel above two: both tracers of one b-corner see runs of 2.
Image single_step(uint32_t x, uint32_t y) {
    Image im = filled(40, 40, 255);
    im[y][x] = 0;
    im[y + 1][x] = im[y + 1][x + 1] = 0;
    return im;
}

TEST(EdgeRepair, SingleStepGetsHalfToneBesideIt) {
    const uint32_t x = 10, y = 12;
    const Image im = single_step(x, y);
    Image want = doubled(im);
    // HR: the right half of the upper pixel's upper line and the left half of the step's
    // lower line; VR then finds its check pixel changed and writes nothing.
    want[2 * y][2 * x + 1] = 127;
    want[2 * y + 1][2 * x + 2] = 127;
    EXPECT_EQ(repaired(im), want);
}

// A window of a test's own over an image, its output lines the doubling.
struct TestWindow {
    explicit TestWindow(const Image& image) : im(image), out(doubled(image)), w(uint32_t(image[0].size()), uint32_t(image.size())) {
        for (int k = 0; k < 32; ++k) w.in[k] = im[k].data();
        for (int r = 0; r < 64; ++r) w.out[r] = out[r].data();
    }
    Image im, out;
    RstLcaiRepairWindow w;
};

TEST(EdgeRepair, VerticalTracerLeavesTheSingleStepToItsCheckPixel) {
    const uint32_t x = 10, y = 12;
    TestWindow t(single_step(x, y));
    t.w.trace(RstLcaiRepairWindow::kVR, x, y, x, y, 0, 255);
    EXPECT_EQ(t.out, doubled(t.im));
    // The same runs under HR on a fresh window write the two half tones.
    t.w.trace(RstLcaiRepairWindow::kHR, x, y, x, y, 0, 255);
    EXPECT_EQ(t.out[2 * y][2 * x + 1], 127);
    EXPECT_EQ(t.out[2 * y + 1][2 * x + 2], 127);
}

// A staircase with `left` up to a boundary column that moves by `step` columns a line (or, steep,
// by one column every four lines, the move coming after line y0), `right` past it.
Image stairs(uint32_t w, uint32_t h, int step, bool steep, uint32_t x0, uint32_t y0, unsigned char left, unsigned char right) {
    Image im = filled(w, h, right);
    for (uint32_t y = 0; y < h; ++y) {
        const int64_t dy = int64_t(y) - int64_t(y0);
        const int64_t moves = steep ? (dy + 3 >= 0 ? (dy + 3) / 4 : -((-(dy + 3) + 3) / 4)) : dy;
        const int64_t edge = int64_t(x0) + moves * step;
        for (int64_t x = 0; x <= edge && x < w; ++x) im[y][size_t(x)] = left;
    }
    return im;
}

TEST(EdgeRepair, StraightStepsGetLinearRamps) {
    // Segments of four pixels on both sides of every step (p = q = 5), seen by each tracer; the
    // two ramps run from the step outward along their segments, 204 to 51 or 51 to 204.
    struct Ramp {
        int row, column, drow, dcolumn;  // first output pixel (relative to 2y, 2x) and direction
        std::vector<int> values;
    };
    const std::vector<int> falling = {204, 153, 102, 51}, rising = {51, 102, 153, 204};
    const struct {
        const char* tracer;
        int step;
        bool steep;
        unsigned char left, right;
        Ramp upper, lower;
    } cases[] = {
        {"HR", 4, false, 0, 255, {0, 1, 0, -1, falling}, {1, 2, 0, 1, rising}},
        {"HL", -4, false, 255, 0, {0, 2, 0, 1, falling}, {1, 1, 0, -1, rising}},
        {"VR", 1, true, 0, 255, {1, 2, -1, 0, rising}, {2, 3, 1, 0, falling}},
        {"VL", -1, true, 255, 0, {1, 1, -1, 0, rising}, {2, 0, 1, 0, falling}},
    };
    const uint32_t x = 30, y = 20;
    for (const auto& c : cases) {
        const Image im = stairs(64, 44, c.step, c.steep, x, y, c.left, c.right);
        const Image got = repaired(im), plain = doubled(im);
        for (const Ramp* r : {&c.upper, &c.lower}) {
            std::vector<int> seen;
            int row = int(2 * y) + r->row, column = int(2 * x) + r->column;
            for (size_t i = 0; i < r->values.size(); ++i, row += r->drow, column += r->dcolumn) seen.push_back(got[row][column]);
            EXPECT_EQ(seen, r->values) << c.tracer << (r == &c.upper ? " upper" : " lower");
            // Past each ramp the doubling stands.
            EXPECT_EQ(got[row][column], plain[row][column]) << c.tracer << (r == &c.upper ? " upper" : " lower");
        }
    }
}

TEST(EdgeRepair, DiagonalsAboveAStepGetQuadraticRamps) {
    // Black left of a boundary that runs 45 degrees up-left from the block (x, y) for `length`
    // lines, straight down two columns right of it below. HR sees p = 2, q = 3 and hands over to
    // its up-left diagonal. Where the diagonal ends in white the case writes two quadratic pixels
    // a line for d = length + 1 lines; where it turns into a straight edge the case declines and
    // HR's balanced linear ramps follow.
    const RstLcaiRampTables& t = rst_lcai_ramp_tables();
    const uint32_t x = 30, y = 20;
    for (const bool ends_in_white : {true, false}) {
        const int length = ends_in_white ? 8 : 5;
        Image im = filled(64, 40, 255);
        for (uint32_t r = 0; r < im.size(); ++r) {
            const int up = int(y) - int(r);
            const int edge = up < 0 ? int(x) + 2 : up <= length ? int(x) - up : ends_in_white ? -1 : int(x) - length;
            for (int c = 0; c <= edge; ++c) im[r][size_t(c)] = 0;
        }
        const Image got = repaired(im);
        const int r1 = int(2 * y + 1), c0 = int(2 * x);
        if (ends_in_white) {
            const int d = length + 1;
            for (int m = 0; m < d; ++m) {
                EXPECT_EQ(got[r1 - m][c0 + 2 - m], t.quad_up[d][d - 1 - m]) << m;
                EXPECT_EQ(got[r1 - m][c0 + 3 - m], t.quad_down[d][m]) << m;
            }
        } else {
            EXPECT_EQ((std::vector<int>{got[r1 - 1][c0 + 2], got[r1 - 1][c0 + 1]}), (std::vector<int>{170, 85}));
            EXPECT_EQ((std::vector<int>{got[r1][c0 + 2], got[r1][c0 + 3], got[r1][c0 + 4]}), (std::vector<int>{63, 127, 191}));
        }
    }
}

TEST(EdgeRepair, ShallowEdgesStopAtRunFifteen) {
    const RstLcaiRampTables& t = rst_lcai_ramp_tables();
    for (uint32_t step : {14u, 20u}) {
        const uint32_t x = 60, y = 18;
        const Image im = stairs(128, 36, int(step), false, x, y, 0, 255);
        const Image got = repaired(im), plain = doubled(im);
        const uint32_t c0 = 2 * x;
        // Upper segment: 14 ramp pixels of row 15 leftward from c0 + 1 (a = 0: toward a falls).
        for (int m = 1; m <= 14; ++m) EXPECT_EQ(got[2 * y][c0 + 2 - m], t.ramp_down[15][m]) << step << " " << m;
        EXPECT_EQ(got[2 * y][c0 + 2 - 15], plain[2 * y][c0 + 2 - 15]) << step;
        // Lower segment: 14 pixels of row 15 rightward from c0 + 2.
        for (int e = 2; e <= 15; ++e) EXPECT_EQ(got[2 * y + 1][c0 + e], t.ramp_up[15][e - 1]) << step << " " << e;
        EXPECT_EQ(got[2 * y + 1][c0 + 16], plain[2 * y + 1][c0 + 16]) << step;
    }
}

TEST(EdgeRepair, ThinCrossingIsJoined) {
    // White diagonal through the crossing on black; four white pixels in its ring of twelve.
    const uint32_t x = 12, y = 14;
    Image im = filled(36, 36, 0);
    im[y][x] = im[y + 1][x + 1] = 255;
    im[y - 1][x - 1] = im[y + 2][x + 2] = 255;
    im[y - 1][x + 2] = im[y + 2][x - 1] = 255;
    const Image got = repaired(im);
    EXPECT_EQ(got[2 * y + 1][2 * x + 2], 255);
    EXPECT_EQ(got[2 * y + 2][2 * x + 1], 255);
    // Through the window alone: exactly those two quarter-pixels change.
    TestWindow t(im);
    t.w.resolve_crossing(x, y);
    Image want = doubled(im);
    want[2 * y + 1][2 * x + 2] = want[2 * y + 2][2 * x + 1] = 255;
    EXPECT_EQ(t.out, want);
}

TEST(EdgeRepair, SizesAndLayouts) {
    EXPECT_EQ(repaired(filled(32, 32, 255)).size(), 64u);
    const struct {
        uint32_t w, h;
        int bits;
        int status;
    } cases[] = {{31, 40, 8, RST_ERROR_UNSUITABLE}, {40, 31, 8, RST_ERROR_UNSUITABLE}, {40, 40, 1, RST_ERROR_UNSUITABLE}};
    for (const auto& c : cases) {
        const RstHeader h = image_header(c.w, c.h, c.bits, 1);
        RstRead* source = LineSource::create(h, random_lines(h, 1));
        source->reference(RstRoot::kAdd);
        EXPECT_EQ(thrown_status([&] { RstLCAI_Repair::create(source); }), c.status) << c.w << "x" << c.h;
        EXPECT_EQ(rst_context()->last_text(), "RstLCAI_Repair::create()");
        source->reference(RstRoot::kDrop);
        source->release();
    }
    EXPECT_EQ(thrown_status([] { RstLCAI_Repair::create(nullptr); }), RST_ERROR_ARGUMENT);
    RstRead* r = RstLCAI_Repair::create(LineSource::create(image_header(33, 35, 8, 1), filled(33, 35, 0)));
    const RstHeader h(r);
    EXPECT_EQ(h.width, 66u);
    EXPECT_EQ(h.height, 70u);
    EXPECT_EQ(r->read_size(), 66);
    r->release();
}

// Random blobs: shapes of several sizes, diagonals and single pixels, up to the last line.
Image blobs(uint32_t w, uint32_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    Image im = filled(w, h, 0);
    for (int i = 0; i < 25; ++i) {
        const int cx = int(rng() % w), cy = int(rng() % h), rx = 1 + int(rng() % 8), ry = 1 + int(rng() % 8);
        const unsigned char v = (i % 2) ? 255 : 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const double dx = (int(x) - cx) / double(rx), dy = (int(y) - cy) / double(ry);
                if (dx * dx + dy * dy <= 1.0) im[y][x] = v;
            }
    }
    for (int i = 0; i < 30; ++i) im[rng() % h][rng() % w] ^= 255;
    return im;
}

TEST(EdgeRepair, ChangesStayWithinTwoPixelsOfAnEdge) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        const uint32_t w = 48 + seed * 7, h = 40 + seed * 9;
        const Image im = blobs(w, h, seed);
        const RstHeader hd = image_header(w, h, 8, 1);
        LineSource* source = LineSource::create(hd, im);
        RstRead* r = RstLCAI_Repair::create(source);
        const Image got = drain(r);
        // Each source line read once, none past the last.
        EXPECT_EQ(source->read_lines.size(), size_t(h)) << seed;
        r->reset();
        EXPECT_EQ(drain(r), got) << seed;
        r->release();
        const Image plain = doubled(im);
        ASSERT_EQ(got.size(), plain.size());
        int changed = 0;
        for (int y = 0; y < int(2 * h); ++y)
            for (int x = 0; x < int(2 * w); ++x) {
                if (got[y][x] == plain[y][x]) continue;
                ++changed;
                bool near = false;
                for (int dy = -2; dy <= 2 && !near; ++dy)
                    for (int dx = -2; dx <= 2 && !near; ++dx) {
                        const int yy = y + dy, xx = x + dx;
                        near = yy >= 0 && xx >= 0 && yy < int(2 * h) && xx < int(2 * w) && plain[yy][xx] != plain[y][x];
                    }
                EXPECT_TRUE(near) << "seed " << seed << " output " << x << "," << y;
            }
        EXPECT_GT(changed, 0) << seed;
    }
}

TEST(EdgeRepair, TheLastLineHasNoLineBelow) {
    // Line H-1 black up to column 10 under white: with a line below it that is black up to
    // column 12 (as line H-32, which the window's ring brings round, is here) its step would be a
    // corner. Past the image nothing is below, so its two output lines stay the plain doubling.
    const uint32_t h = 40;
    Image im = filled(48, h, 255);
    for (uint32_t c = 0; c <= 12; ++c) im[h - 32][c] = 0;
    for (uint32_t c = 0; c <= 10; ++c) im[h - 1][c] = 0;
    const Image got = repaired(im), plain = doubled(im);
    EXPECT_EQ(got[2 * h - 2], plain[2 * h - 2]);
    EXPECT_EQ(got[2 * h - 1], plain[2 * h - 1]);
    // The same step with a real line below it is repaired.
    Image taller = im;
    taller.push_back(im[h - 32]);
    EXPECT_NE(repaired(taller)[2 * h - 2], doubled(taller)[2 * h - 2]);
}

TEST(EdgeRepair, NoisyImagesStayInsideTheWindows) {
    // Pixel noise makes corners, crossings and diagonals everywhere, up to every border; the
    // repair's writes are checked against its window in the debug builds.
    std::mt19937 rng(12);
    const struct {
        uint32_t w, h;
        int levels;
    } cases[] = {{32, 32, 2}, {33, 47, 2}, {70, 35, 2}, {40, 40, 3}};
    for (const auto& c : cases) {
        Image im = filled(c.w, c.h, 0);
        for (Bytes& l : im)
            for (unsigned char& v : l) v = static_cast<unsigned char>(255 * (rng() % c.levels) / (c.levels - 1));
        const Image got = repaired(im);
        ASSERT_EQ(got.size(), size_t(2 * c.h));
        EXPECT_EQ(got[0].size(), size_t(2 * c.w));
    }
}

TEST(EdgeRepair, ShortSourceEndsTheImage) {
    const Image im = blobs(40, 40, 9);
    for (int given : {10, 35}) {
        RstRead* r = RstLCAI_Repair::create(LineSource::create(image_header(40, 40, 8, 1), im, 0, given));
        const Image got = drain(r);
        // The window reads 32 lines first; later lines end the image two output lines a line.
        EXPECT_EQ(got.size(), given < 32 ? 0u : size_t(2 * (given - 31))) << given;
        Bytes line(80);
        EXPECT_EQ(r->read(line.data()), 0);
        r->release();
    }
}

}  // namespace
