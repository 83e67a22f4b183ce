// The cleaning stage before a doubling: isolated pixels by position (mode 2), thin ends
// (mode 4), bumps on straight edges (modes 1 and 3), straight edges left alone by every mode,
// the last two lines as read, passing modes, the size limit, the refusals and reset.
#include <gtest/gtest.h>

#include <random>

#include "RstContext.h"
#include "RstLCAI_Repair0.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

using Image = std::vector<Bytes>;

Image filled(uint32_t w, uint32_t h, unsigned char v) { return Image(h, Bytes(w, v)); }

Image cleaned(const Image& im, int32_t mode) {
    RstRead* r = RstLCAI_Repair0::create(LineSource::create(image_header(uint32_t(im[0].size()), uint32_t(im.size()), 8, 1), im), mode);
    Image out = drain(r);
    r->release();
    return out;
}

TEST(PatternCleaning, IsolatedPixelsByPosition) {
    const uint32_t w = 12, h = 10;
    const struct {
        uint32_t x, y;
        bool removed;
    } cases[] = {
        {5, 5, true},  {1, 4, true},  {w - 3, 4, true}, {5, 2, true},   {5, h - 3, true}, {5, 0, false},
        {5, 1, false}, {5, h - 2, false}, {5, h - 1, false}, {0, 5, false}, {w - 2, 5, false}, {w - 1, 5, false},
    };
    for (const auto& c : cases) {
        Image im = filled(w, h, 0);
        im[c.y][c.x] = 255;
        const Image want = c.removed ? filled(w, h, 0) : im;
        EXPECT_EQ(cleaned(im, 2), want) << c.x << "," << c.y;
        EXPECT_EQ(cleaned(im, 3), want) << c.x << "," << c.y;
    }
}

TEST(PatternCleaning, ThinEndsTrimmed) {
    const uint32_t w = 14, h = 10;
    // An isolated pixel goes; a one-pixel line loses its two ends and keeps its middle; a line
    // two pixels thick stays whole. The line at H-2 is not touched at all.
    Image isolated = filled(w, h, 0);
    isolated[4][6] = 255;
    EXPECT_EQ(cleaned(isolated, 4), filled(w, h, 0));
    Image thin = filled(w, h, 0), thick = filled(w, h, 0), low = filled(w, h, 0), upright = filled(w, h, 0);
    for (uint32_t x = 3; x <= 8; ++x) thin[5][x] = thick[5][x] = thick[6][x] = low[h - 2][x] = 255;
    Image want = thin;
    want[5][3] = want[5][8] = 0;
    EXPECT_EQ(cleaned(thin, 4), want);
    // The same for a vertical line: only its ends go, the trim of the top end does not make the
    // pixel below it an end.
    for (uint32_t y = 2; y <= 6; ++y) upright[y][5] = 255;
    Image upright_want = upright;
    upright_want[2][5] = upright_want[6][5] = 0;
    EXPECT_EQ(cleaned(upright, 4), upright_want);
    EXPECT_EQ(cleaned(thick, 4), thick);
    EXPECT_EQ(cleaned(low, 4), low);
}

TEST(PatternCleaning, BumpsOnStraightEdgesGo) {
    // White above black with a black pixel bulging into the white line above the edge, and a
    // white one into the black line below it.
    const uint32_t w = 16, h = 12;
    Image im = filled(w, h, 0);
    for (uint32_t y = 0; y < 6; ++y) im[y].assign(w, 255);
    const Image straight = im;
    im[5][7] = 0;
    im[6][11] = 255;
    for (int32_t mode : {1, 3}) EXPECT_EQ(cleaned(im, mode), straight) << mode;
}

TEST(PatternCleaning, StraightEdgesStayInEveryMode) {
    const uint32_t w = 17, h = 13;
    Image across = filled(w, h, 0), down = filled(w, h, 0), box = filled(w, h, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            across[y][x] = y < 6 ? 255 : 0;
            down[y][x] = x < 8 ? 0 : 255;
            box[y][x] = x >= 4 && x < 12 && y >= 3 && y < 10 ? 255 : 0;
        }
    for (int32_t mode = -1; mode <= 4; ++mode)
        for (const Image* im : {&across, &down, &box}) EXPECT_EQ(cleaned(*im, mode), *im) << mode;
}

TEST(PatternCleaning, PassingModesAndSmallImages) {
    const RstHeader h = image_header(9, 8, 8, 1);
    const Image noise = random_lines(h, 4);
    for (int32_t mode : {0, -1, INT32_MIN}) EXPECT_EQ(cleaned(noise, mode), noise) << mode;
    // Below four lines or columns the window does not fit: the source itself.
    const struct {
        uint32_t w, h;
    } small[] = {{3, 10}, {10, 3}, {1, 40}, {40, 1}};
    for (const auto& s : small) {
        RstRead* source = LineSource::create(image_header(s.w, s.h, 8, 1), filled(s.w, s.h, 0));
        EXPECT_EQ(RstLCAI_Repair0::create(source, 2), source) << s.w << "x" << s.h;
        source->release();
    }
}

TEST(PatternCleaning, Refusals) {
    const struct {
        int bits;
        int32_t mode;
        int status;
        const char* text;
    } cases[] = {
        {8, 5, RST_ERROR_ARGUMENT, "RstLCAI_Repai0r::create()"},
        {8, INT32_MAX, RST_ERROR_ARGUMENT, "RstLCAI_Repai0r::create()"},
        {1, 2, RST_ERROR_UNSUITABLE, "RstLCAI_Repair0::create()"},
    };
    for (const auto& c : cases) {
        const RstHeader h = image_header(8, 8, c.bits, 1);
        RstRead* source = LineSource::create(h, random_lines(h, 1));
        source->reference(RstRoot::kAdd);
        EXPECT_EQ(thrown_status([&] { RstLCAI_Repair0::create(source, c.mode); }), c.status) << c.mode;
        EXPECT_EQ(rst_context()->last_text(), c.text) << c.mode;
        source->reference(RstRoot::kDrop);
        source->release();
    }
    EXPECT_EQ(thrown_status([] { RstLCAI_Repair0::create(nullptr, 1); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstLCAI_Repai0r::create()");
}

TEST(PatternCleaning, ResetRepeatsAndShortSourcesEnd) {
    std::mt19937 rng(8);
    Image im = filled(20, 15, 0);
    for (Bytes& l : im)
        for (unsigned char& v : l) v = rng() % 5 == 0 ? 255 : 0;
    for (int32_t mode = 1; mode <= 4; ++mode) {
        LineSource* source = LineSource::create(image_header(20, 15, 8, 1), im);
        RstRead* r = RstLCAI_Repair0::create(source, mode);
        const Image first = drain(r);
        EXPECT_EQ(source->read_lines.size(), 15u) << mode;
        r->reset();
        EXPECT_EQ(drain(r), first) << mode;
        r->release();
        EXPECT_EQ(first.size(), 15u);
    }
    RstRead* r = RstLCAI_Repair0::create(LineSource::create(image_header(20, 15, 8, 1), im, 0, 9), 2);
    // Four lines are read ahead of the first; line c + 2 comes with line c.
    EXPECT_EQ(drain(r).size(), 7u);
    r->release();
}

}  // namespace
