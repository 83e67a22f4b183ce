// The mask-based layer stages: the gap marks, the mask shrink and widening, the foreground's
// block colours, the two background forms, and the histogram statistics (checked against
// numpy). Pages are small tables of pixels; each expectation is worked out from the rule it
// names.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "RstExpandMask.h"
#include "RstGenerateBackFromMask.h"
#include "RstGenerateBlockBackFromMask.h"
#include "RstGenerateForeFromMask.h"
#include "RstHistogram.h"
#include "RstMoveMid.h"
#include "RstShrinkMask.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "message_capture.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

constexpr unsigned char On = 255;

struct Released {
    void operator()(RstRead* r) const {
        if (r) r->release();
    }
};
using Stage = std::unique_ptr<RstRead, Released>;

RstHeader gray_header(uint32_t w, uint32_t h) { return image_header(w, h, 8, 1); }

RstHeader colour_header(uint32_t w, uint32_t h, const RstColorType* type) {
    RstHeader hd = image_header(w, h, 8, 3);
    hd.color_type = type;
    return hd;
}

const RstColorType* itu() { return RstLABColorType::itu_instance(); }

LineSource* mask_source(const std::vector<Bytes>& rows) {
    return LineSource::create(gray_header(uint32_t(rows.front().size()), uint32_t(rows.size())), rows);
}

// A mask of 0/255 from rows of '.' and '#'.
std::vector<Bytes> picture(const std::vector<std::string>& rows) {
    std::vector<Bytes> out;
    for (const std::string& r : rows) {
        Bytes l;
        for (char c : r) l.push_back(c == '#' ? On : 0);
        out.push_back(l);
    }
    return out;
}

// One colour everywhere on a page of w × h pixels of `samples` channels.
std::vector<Bytes> flat(uint32_t w, uint32_t h, const Bytes& colour) {
    Bytes row;
    for (uint32_t x = 0; x < w; ++x) row.insert(row.end(), colour.begin(), colour.end());
    return std::vector<Bytes>(h, row);
}

Bytes pixel(const Bytes& row, uint32_t x, int samples = 3) {
    return Bytes(row.begin() + x * samples, row.begin() + (x + 1) * samples);
}

// --- RstMoveMid ---

TEST(MoveMid, MarksTheMiddleOfEveryGapBeforeARun) {
    const struct {
        std::string in, marks;
    } cases[] = {
        {"...##..#", "..#...#."},
        {"#....#", "...#.."},  // gap of 4 ends at 5: 5 − 2
        {"##.##", "...#."},    // gap of 1 marks the run start itself
        {".....", "....."},    // no run after the gap
        {"#.#.#", "..#.#"},    // gaps of 1 mark the run starts
    };
    for (const auto& c : cases) {
        Stage s(RstMoveMid::create(mask_source(picture({c.in}))));
        EXPECT_EQ(drain(s.get()), picture({c.marks})) << c.in;
    }
}

// --- RstShrinkMask ---

// The run of `length` pixels at 3 in a line of length + 6, as the shrink leaves it.
std::string shrunk(int length, bool vertical) {
    const std::string line = "..." + std::string(size_t(length), '#') + "...";
    std::vector<std::string> rows(vertical ? 1 : 5, std::string(line.size(), '.'));
    rows[vertical ? 0 : 2] = line;
    if (vertical) rows = std::vector<std::string>(5, line);  // a band of five equal rows
    Stage s(RstShrinkMask::create(mask_source(picture(rows)), false));
    const std::vector<Bytes> out = drain(s.get());
    std::string r;
    for (unsigned char v : out[vertical ? 2 : 2]) r += v == On ? '#' : '.';
    return r;
}

TEST(ShrinkMask, RunsKeepTheirInsideAndShortRunsOnePixel) {
    const struct {
        int length;
        std::string kept;
    } cases[] = {
        {1, "...#..."},     {2, "....#...."},     {3, ".....#....."}, {4, "......#......"} ,
        {5, "......#......."}, {6, "......##........"}, {8, "......####.........."},
    };
    for (const auto& c : cases) {
        std::string expected(size_t(c.length) + 6, '.');
        // Runs of 1 to 4 keep one pixel (the run's 1st, 2nd, 2nd, 3rd); longer runs lose two
        // at each end.
        if (c.length == 1) expected[3] = '#';
        else if (c.length == 2) expected[4] = '#';
        else if (c.length == 3) expected[4] = '#';
        else if (c.length == 4) expected[5] = '#';
        else
            for (int i = 2; i < c.length - 2; ++i) expected[size_t(3 + i)] = '#';
        EXPECT_EQ(shrunk(c.length, false), expected) << "run of " << c.length;
    }
}

TEST(ShrinkMask, RunsApartByLongPaperAsAlone) {
    // Runs of 1 to 9 after gaps of 3 to 40 pixels of paper (which the stage passes eight at a
    // time), each shrunk as it would be alone.
    std::string line(3, '.'), expected(3, '.');
    for (int k = 0; k < 40; ++k) {
        const int length = 1 + k % 9, gap = 3 + (k * 7) % 38;
        std::string kept(size_t(length), '.');
        if (length == 1) kept[0] = '#';
        else if (length <= 3) kept[1] = '#';
        else if (length == 4) kept[2] = '#';
        else
            for (int i = 2; i < length - 2; ++i) kept[size_t(i)] = '#';
        line += std::string(size_t(length), '#') + std::string(size_t(gap), '.');
        expected += kept + std::string(size_t(gap), '.');
    }
    std::vector<std::string> rows(5, std::string(line.size(), '.'));
    rows[2] = line;
    Stage s(RstShrinkMask::create(mask_source(picture(rows)), false));
    const std::vector<Bytes> out = drain(s.get());
    std::string r;
    for (unsigned char v : out[2]) r += v == On ? '#' : '.';
    EXPECT_EQ(r, expected);
}

TEST(ShrinkMask, VerticalFlagKeepsOnlyWhatBothDirectionsKeep) {
    // A 7 × 7 square: across each row keeps columns 2..4, down each column rows 2..4.
    std::vector<std::string> rows(11, std::string(11, '.'));
    for (int y = 2; y < 9; ++y) rows[size_t(y)].replace(2, 7, "#######");
    for (bool vertical : {false, true}) {
        Stage s(RstShrinkMask::create(mask_source(picture(rows)), vertical));
        const std::vector<Bytes> out = drain(s.get());
        ASSERT_EQ(out.size(), 11u);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) {
                const bool across = y >= 2 && y < 9 && x >= 4 && x < 7;
                const bool down = x >= 2 && x < 9 && y >= 4 && y < 7;
                EXPECT_EQ(out[size_t(y)][size_t(x)] == On, vertical ? across && down : across)
                    << x << "," << y << (vertical ? " vertical" : "");
            }
    }
}

TEST(ShrinkMask, JudgementOfValuesBetweenOffAndOn) {
    const struct {
        unsigned char a, b, c, d, e, s;
        unsigned char result, state;
    } cases[] = {
        {0, 0, 100, 0, 0, 1, 100, 0},      // a centre neither on nor off passes, state cleared
        {0, 0, 0, 255, 255, 1, 0, 0},      // off stays off, state cleared
        {0, 7, 255, 255, 0, 1, 255, 1},    // b between: kept, state kept
        {0, 0, 255, 9, 0, 0, 255, 0},      // d between after b off
        {9, 255, 255, 0, 0, 1, 255, 1},    // a between
        {255, 255, 255, 255, 9, 0, 255, 0},  // e between
        {255, 255, 255, 255, 0, 1, 255, 0},  // the run's second to last after a start: kept
        {255, 255, 255, 255, 0, 2, 255, 2},  // a state other than 1 stays
        {0, 255, 255, 255, 255, 0, 0, 1},  // a run's second pixel sets the state
    };
    for (const auto& c : cases) {
        unsigned char s = c.s;
        EXPECT_EQ(RstShrinkMask::judge(c.a, c.b, c.c, c.d, c.e, s), c.result)
            << int(c.a) << " " << int(c.b) << " " << int(c.c) << " " << int(c.d) << " " << int(c.e);
        EXPECT_EQ(s, c.state);
    }
}

TEST(ShrinkMask, SkipKeepsTheColumnStates) {
    std::vector<std::string> rows(12, std::string(9, '.'));
    for (int y = 1; y < 10; ++y) rows[size_t(y)] = "..#####..";
    for (bool vertical : {false, true}) {
        Stage whole(RstShrinkMask::create(mask_source(picture(rows)), vertical));
        const std::vector<Bytes> all = drain(whole.get());
        for (int n : {1, 3, 5}) {
            Stage s(RstShrinkMask::create(mask_source(picture(rows)), vertical));
            EXPECT_EQ(s->skip(n), n);
            EXPECT_EQ(drain(s.get()), std::vector<Bytes>(all.begin() + n, all.end())) << n;
        }
    }
}

// --- RstExpandMask ---

std::vector<Bytes> expanded(const std::vector<std::string>& rows) {
    Stage s(RstExpandMask::create(mask_source(picture(rows))));
    return drain(s.get());
}

TEST(ExpandMask, IsolatedPixelStaysAndTouchingPixelsBecomeSquares) {
    std::vector<std::string> lone(13, std::string(13, '.'));
    lone[6][6] = '#';
    EXPECT_EQ(expanded(lone), picture(lone)) << "no other mask pixel within 4";

    std::vector<std::string> pair(13, std::string(14, '.'));
    pair[6][6] = pair[6][7] = '#';
    std::vector<std::string> squares(13, std::string(14, '.'));
    for (int y = 4; y <= 8; ++y)
        for (int x = 4; x <= 9; ++x) squares[size_t(y)][size_t(x)] = '#';
    EXPECT_EQ(expanded(pair), picture(squares)) << "two 5 × 5 squares";

    // Diagonal neighbours count, and squares are cut at the page's edges.
    std::vector<std::string> corner(6, std::string(6, '.'));
    corner[0][0] = corner[1][1] = '#';
    std::vector<std::string> cut(6, std::string(6, '.'));
    for (int y = 0; y <= 3; ++y)
        for (int x = 0; x <= 3; ++x) cut[size_t(y)][size_t(x)] = '#';
    EXPECT_EQ(expanded(corner), picture(cut));
}

TEST(ExpandMask, SkipGivesTheLinesReadingWould) {
    std::vector<std::string> rows(16, std::string(12, '.'));
    rows[3][3] = rows[4][3] = rows[9][8] = rows[9][9] = rows[15][0] = '#';
    const std::vector<Bytes> all = expanded(rows);
    for (int n : {1, 2, 6, 15}) {
        Stage s(RstExpandMask::create(mask_source(picture(rows))));
        EXPECT_EQ(s->skip(n), n);
        EXPECT_EQ(drain(s.get()), std::vector<Bytes>(all.begin() + n, all.end())) << n;
    }
}

// --- RstGenerateForeFromMask ---

struct ForePage {
    uint32_t w, h;
    const RstColorType* type;
    std::vector<Bytes> image, mask, gaps;
};

Stage fore(const ForePage& p, uint32_t bw, uint32_t bh) {
    return Stage(RstGenerateForeFromMask::create({LineSource::create(colour_header(p.w, p.h, p.type), p.image),
                                                  LineSource::create(gray_header(p.w, p.h), p.mask),
                                                  LineSource::create(gray_header(p.w, p.h), p.gaps)},
                                                 bw, bh));
}

// Pixel (x, y) of the test image: a different colour at every pixel.
Bytes image_pixel(uint32_t x, uint32_t y) { return {uint8_t(x * 2 + y), uint8_t(100 + x), uint8_t(50 + y)}; }

std::vector<Bytes> varied_image(uint32_t w, uint32_t h) {
    std::vector<Bytes> rows(h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const Bytes p = image_pixel(x, y);
            rows[y].insert(rows[y].end(), p.begin(), p.end());
        }
    return rows;
}

TEST(GenerateFore, AFullyCoveredBlockTakesItsMean) {
    for (uint32_t b : {8u, 16u, 32u}) {
        ForePage p{b, b, itu(), varied_image(b, b), flat(b, b, {On}), flat(b, b, {0})};
        Stage s = fore(p, b, b);
        const std::vector<Bytes> out = drain(s.get());
        ASSERT_EQ(out.size(), b);
        uint64_t sum[3] = {0, 0, 0};
        for (uint32_t y = 0; y < b; ++y)
            for (uint32_t x = 0; x < b; ++x)
                for (int c = 0; c < 3; ++c) sum[c] += image_pixel(x, y)[size_t(c)];
        Bytes mean;
        for (int c = 0; c < 3; ++c) mean.push_back(uint8_t((sum[c] * 4096 / (b * b) + 2048) >> 12));
        for (const Bytes& row : out) EXPECT_EQ(row, flat(b, 1, mean)[0]) << b << " × " << b;
    }
}

TEST(GenerateFore, ABlockRowWithoutMaskIsWhite) {
    const struct {
        const RstColorType* type;
        Bytes white;
    } cases[] = {{itu(), {255, 128, 96}}, {RstColorType::ycbcr(), {255, 128, 128}}, {RstLABColorType::instance(), {255, 128, 96}}};
    for (const auto& c : cases) {
        ForePage p{32, 16, c.type, varied_image(32, 16), flat(32, 16, {0}), flat(32, 16, {0})};
        Stage s = fore(p, 16, 16);
        EXPECT_EQ(drain(s.get()), flat(32, 16, c.white));
    }
}

TEST(GenerateFore, TailColumnsAndRowsBelowTheLastBlock) {
    // W = H = 100 with 16 × 16 blocks: six blocks across and down; block 5 of every row has
    // mask pixels, so columns 96..99 repeat pixel 95 and lines 96..99 repeat image line 96.
    ForePage p{100, 100, itu(), varied_image(100, 100), flat(100, 100, {0}), flat(100, 100, {0})};
    for (uint32_t y = 0; y < 100; ++y) p.mask[y][85] = On;
    Stage s = fore(p, 16, 16);
    const std::vector<Bytes> out = drain(s.get());
    ASSERT_EQ(out.size(), 100u);
    for (uint32_t y = 0; y < 96; ++y) {
        const Bytes colour = pixel(out[y], 95);
        for (uint32_t x = 0; x < 100; ++x) EXPECT_EQ(pixel(out[y], x), colour) << x << "," << y;
    }
    for (uint32_t y = 96; y < 100; ++y) EXPECT_EQ(out[y], p.image[96]) << y;
    // Block 5 of block row 0 has mask pixels at column 85, lines 0..15: their mean.
    uint64_t sum[3] = {0, 0, 0};
    for (uint32_t y = 0; y < 16; ++y)
        for (int c = 0; c < 3; ++c) sum[c] += image_pixel(85, y)[size_t(c)];
    Bytes mean;
    for (int c = 0; c < 3; ++c) mean.push_back(uint8_t((sum[c] * 4096 / 16 + 2048) >> 12));
    EXPECT_EQ(pixel(out[0], 0), mean) << "blocks before the first colour are reached back by its fill";
}

TEST(GenerateFore, ColoursSpreadAlongTheRowUpToAGapMark) {
    // Eight 4 × 4 blocks across; own colours in blocks 1 and 5, a gap mark in block 3.
    ForePage p{32, 4, itu(), flat(32, 4, {10, 20, 30}), flat(32, 4, {0}), flat(32, 4, {0})};
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 4; x < 8; ++x) {
            p.mask[y][x] = On;
            p.image[y][x * 3] = 200;  // block 1 colour (200, 20, 30)
        }
        for (uint32_t x = 20; x < 24; ++x) {
            p.mask[y][x] = On;
            p.image[y][x * 3] = 90;  // block 5 colour (90, 20, 30)
        }
    }
    p.gaps[0][13] = On;
    Stage s = fore(p, 4, 4);
    const std::vector<Bytes> out = drain(s.get());
    // Blocks 0 and 1: block 1's colour (the fill reaches back to pixel 0); block 2 inherits it;
    // block 3 holds the mark and block 4 follows it: both left to block 5's fill; blocks 6, 7
    // inherit block 5's colour.
    const Bytes one = {200, 20, 30}, five = {90, 20, 30};
    const Bytes expected[8] = {one, one, one, five, five, five, five, five};
    for (uint32_t x = 0; x < 32; ++x) EXPECT_EQ(pixel(out[0], x), expected[x / 4]) << x;
}

TEST(GenerateFore, SkipFromAnyLineLandsWhereReadingWould) {
    ForePage p{40, 50, itu(), varied_image(40, 50), flat(40, 50, {0}), flat(40, 50, {0})};
    std::mt19937 rng(7);
    for (auto& row : p.mask)
        for (auto& v : row) v = rng() % 5 == 0 ? On : 0;
    Stage whole = fore(p, 8, 8);
    const std::vector<Bytes> all = drain(whole.get());
    ASSERT_EQ(all.size(), 50u);
    const struct {
        int first, then;
    } cases[] = {{0, 3}, {0, 8}, {5, 11}, {9, 7}, {16, 30}, {20, 1}};
    for (const auto& c : cases) {
        Stage s = fore(p, 8, 8);
        std::vector<Bytes> got;
        Bytes line(size_t(s->read_size()));
        for (int i = 0; i < c.first; ++i) {
            ASSERT_GT(s->read(line.data()), 0);
        }
        EXPECT_EQ(s->skip(c.then), c.then);
        const std::vector<Bytes> rest = drain(s.get());
        EXPECT_EQ(rest, std::vector<Bytes>(all.begin() + c.first + c.then, all.end()))
            << "read " << c.first << ", skip " << c.then;
    }
}

// --- RstGenerateBackFromMask ---

const RstFilterWindow k5x5 = {5, 5, 2, 2};

Stage back(uint32_t w, uint32_t h, const std::vector<Bytes>& image, const std::vector<Bytes>& widened,
           const std::vector<Bytes>& mask) {
    return Stage(RstGenerateBackFromMask::create(LineSource::create(colour_header(w, h, itu()), image),
                                                 LineSource::create(gray_header(w, h), widened),
                                                 LineSource::create(gray_header(w, h), mask), k5x5));
}

TEST(GenerateBack, CoveredPixelsTakeTheMeanAroundThem) {
    const std::vector<Bytes> image = varied_image(9, 9);
    std::vector<Bytes> widened = flat(9, 9, {0}), mask = flat(9, 9, {0});
    widened[4][4] = On;  // one pixel to replace; its window cells free except itself
    Stage s = back(9, 9, image, widened, mask);
    const std::vector<Bytes> out = drain(s.get());
    uint64_t sum[3] = {0, 0, 0};
    for (uint32_t y = 2; y <= 6; ++y)
        for (uint32_t x = 2; x <= 6; ++x)
            if (!(x == 4 && y == 4))
                for (int c = 0; c < 3; ++c) sum[c] += image_pixel(x, y)[size_t(c)];
    Bytes mean;
    for (int c = 0; c < 3; ++c) mean.push_back(uint8_t((sum[c] * 4096 / 24 + 2048) >> 12));
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 9; ++x)
            EXPECT_EQ(pixel(out[y], x), x == 4 && y == 4 ? mean : image_pixel(x, y)) << x << "," << y;
}

TEST(GenerateBack, FullyCoveredWindowsKeepTheLastReplacement) {
    // Line 4 of a 12 × 9 page: columns 0..11 under the widened mask; the widened mask leaves
    // free cells only right of column 8, the mask itself none left of it.
    const std::vector<Bytes> image = varied_image(12, 9);
    std::vector<Bytes> widened = flat(12, 9, {On}), mask = flat(12, 9, {On});
    for (auto& row : widened)
        for (uint32_t x = 11; x < 12; ++x) row[x] = 0;
    widened[4][11] = On;
    Stage s = back(12, 9, image, widened, mask);
    const std::vector<Bytes> out = drain(s.get());
    // Columns 0..8: no free cell in either mask: the start colour.
    for (uint32_t x = 0; x <= 8; ++x) EXPECT_EQ(pixel(out[4], x), (Bytes{255, 128, 96})) << x;
    // Columns 9..11 see column 11 free (rows 2..6, but row 4 is covered): its mean.
    uint64_t sum[3] = {0, 0, 0};
    for (uint32_t y : {2u, 3u, 5u, 6u})
        for (int c = 0; c < 3; ++c) sum[c] += image_pixel(11, y)[size_t(c)];
    Bytes mean;
    for (int c = 0; c < 3; ++c) mean.push_back(uint8_t((sum[c] * 4096 / 4 + 2048) >> 12));
    for (uint32_t x = 9; x <= 11; ++x) EXPECT_EQ(pixel(out[4], x), mean) << x;
}

// --- RstGenerateBlockBackFromMask ---

Stage block_back(uint32_t w, uint32_t h, const RstHeader& ih, const std::vector<Bytes>& image,
                 const std::vector<Bytes>& mask, uint32_t b) {
    (void)w;
    return Stage(RstGenerateBlockBackFromMask::create(LineSource::create(ih, image),
                                                      LineSource::create(gray_header(ih.width, h), mask), b, b));
}

TEST(GenerateBlockBack, PartlyCoveredBlocksTakeTheirMostTypicalPixel) {
    // One 4 × 4 gray block: uncovered values 10, 20, 30, 100 (mean 40): 30 is nearest.
    RstHeader ih = gray_header(4, 4);
    std::vector<Bytes> image = flat(4, 4, {77}), mask = flat(4, 4, {On});
    image[0][0] = 10, image[0][1] = 20, image[1][0] = 30, image[3][3] = 100;
    mask[0][0] = mask[0][1] = mask[1][0] = mask[3][3] = 0;
    Stage s = block_back(4, 4, ih, image, mask, 4);
    std::vector<Bytes> expected = flat(4, 4, {30});
    expected[0][0] = 10, expected[0][1] = 20, expected[1][0] = 30, expected[3][3] = 100;
    EXPECT_EQ(drain(s.get()), expected);
}

TEST(GenerateBlockBack, CoveredBlocksTakeANeighbourInTheirOrder) {
    // 3 × 3 blocks of 2 × 2 gray pixels. Letters: M mixed (one pixel free, of the letter's
    // value), C covered, B background.
    const struct {
        const char* name;
        std::vector<std::string> blocks;  // 3 rows of 3 block kinds, then values
        std::vector<int> values;          // per block: the free pixel's value (M) or the page's
        int block, expected;              // the covered block and the value it takes
    } cases[] = {
        {"left before above", {"MMB", "MCB", "BBB"}, {40, 50, 0, 60, 0, 0, 0, 0, 0}, 4, 60},
        {"right before above", {"BMB", "CCM", "BBB"}, {0, 50, 0, 0, 0, 70, 0, 0, 0}, 4, 70},
        {"above before below", {"BMB", "BCB", "BMB"}, {0, 50, 0, 0, 0, 0, 0, 80, 0}, 4, 50},
        {"below before corners", {"MBM", "BCB", "BMB"}, {20, 0, 30, 0, 0, 0, 0, 80, 0}, 4, 80},
        {"upper left first corner", {"MBM", "BCB", "MBM"}, {20, 0, 30, 0, 0, 0, 40, 0, 50}, 4, 20},
        {"lower right last", {"BBB", "BCB", "BBM"}, {0, 0, 0, 0, 0, 0, 0, 0, 90}, 4, 90},
        // In the first block row the row above is the border: a mixed block below is taken.
        {"first row: no block above", {"BCB", "BMB", "BBB"}, {0, 0, 0, 0, 60, 0, 0, 0, 0}, 1, 60},
    };
    for (const auto& c : cases) {
        RstHeader ih = gray_header(6, 6);
        std::vector<Bytes> image = flat(6, 6, {200}), mask = flat(6, 6, {0});
        for (int by = 0; by < 3; ++by)
            for (int bx = 0; bx < 3; ++bx) {
                const char kind = c.blocks[size_t(by)][size_t(bx)];
                if (kind == 'B') continue;
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 2; ++x) mask[size_t(by * 2 + y)][size_t(bx * 2 + x)] = On;
                if (kind == 'M') {
                    mask[size_t(by * 2)][size_t(bx * 2)] = 0;
                    image[size_t(by * 2)][size_t(bx * 2)] = uint8_t(c.values[size_t(by * 3 + bx)]);
                }
            }
        Stage s = block_back(6, 6, ih, image, mask, 2);
        const std::vector<Bytes> out = drain(s.get());
        ASSERT_EQ(out.size(), 6u) << c.name;
        const int bx = c.block % 3, by = c.block / 3;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(out[size_t(by * 2 + y)][size_t(bx * 2 + x)], c.expected) << c.name;
        // Background blocks keep their pixels.
        for (int b = 0; b < 9; ++b)
            if (c.blocks[size_t(b / 3)][size_t(b % 3)] == 'B') {
                EXPECT_EQ(out[size_t(b / 3 * 2)][size_t(b % 3 * 2)], 200) << c.name << " block " << b;
            }
    }
}

TEST(GenerateBlockBack, PaddedEdgesAndResetGiveTheSameLinesAgain) {
    // 10 × 7 ITU L*a*b* with 4 × 4 blocks: a partial block column and row, padded with white.
    const std::vector<Bytes> image = varied_image(10, 7);
    std::vector<Bytes> mask = flat(10, 7, {0});
    mask[1][9] = mask[5][2] = mask[6][8] = On;
    RstHeader ih = colour_header(10, 7, itu());
    Stage s(RstGenerateBlockBackFromMask::create(LineSource::create(ih, image), LineSource::create(gray_header(10, 7), mask), 4, 4));
    const std::vector<Bytes> first = drain(s.get());
    ASSERT_EQ(first.size(), 7u);
    s->reset();
    EXPECT_EQ(drain(s.get()), first);
    // Uncovered pixels are the image's.
    for (uint32_t y = 0; y < 7; ++y)
        for (uint32_t x = 0; x < 10; ++x)
            if (mask[y][x] == 0) {
                EXPECT_EQ(pixel(first[y], x), image_pixel(x, y)) << x << "," << y;
            }
}

// --- refusals ---

TEST(MaskStages, CreateRefusals) {
    const RstHeader rgb = image_header(8, 8, 8, 3);
    const RstHeader lab = colour_header(8, 8, itu());
    const RstHeader g = gray_header(8, 8);
    const RstHeader bits1 = image_header(8, 8, 1, 1);
    // A refused create leaves its sources to the caller, who lets them go after each case.
    std::vector<RstRead*> given;
    auto src = [&given](const RstHeader& h) {
        RstRead* s = LineSource::create(h, std::vector<Bytes>(h.height, Bytes(size_t(h.line_size()))));
        given.push_back(s);
        return s;
    };
    const struct {
        const char* text;
        int status;
        std::function<RstRead*()> make;
    } cases[] = {
        {"RstMoveMid::create()", -2, [] { return RstMoveMid::create(nullptr); }},
        {"RstMoveMid::create()", -3, [&] { return RstMoveMid::create(src(bits1)); }},
        {"RstShrinkMask::create()", -2, [] { return RstShrinkMask::create(nullptr, false); }},
        {"RstShrinkMask::create()", -3, [&] { return RstShrinkMask::create(src(rgb), true); }},
        {"RstExpandMask::create()", -2, [] { return RstExpandMask::create(nullptr); }},
        {"RstExpandMask::create()", -3, [&] { return RstExpandMask::create(src(bits1)); }},
        {"RstGenerateForeFromMask::create()", -2, [&] { return RstGenerateForeFromMask::create({src(lab), src(g)}, 8, 8); }},
        {"RstGenerateForeFromMask::create()", -2, [&] { return RstGenerateForeFromMask::create({src(lab), src(g), src(g)}, 0, 8); }},
        {"RstGenerateForeFromMask::create()", -3, [&] { return RstGenerateForeFromMask::create({src(rgb), src(g), src(g)}, 8, 8); }},
        {"RstGenerateForeFromMask::create()", -3,
         [&] { return RstGenerateForeFromMask::create({src(lab), src(gray_header(8, 9)), src(g)}, 8, 8); }},
        {"RstGenerateBackFromMask::create()", -2, [&] { return RstGenerateBackFromMask::create(src(lab), nullptr, src(g), k5x5); }},
        {"RstGenerateBackFromMask::create()", -3, [&] { return RstGenerateBackFromMask::create(src(rgb), src(g), src(g), k5x5); }},
        {"RstGenerateBlockBackFromMask::create()", -2, [&] { return RstGenerateBlockBackFromMask::create(src(lab), src(g), 0, 16); }},
        {"RstGenerateBlockBackFromMask::create()", -3, [&] { return RstGenerateBlockBackFromMask::create(src(rgb), src(g), 16, 16); }},
        {"RstGenerateBlockBackFromMask::create()", -3,
         [&] { return RstGenerateBlockBackFromMask::create(src(colour_header(8, 8, RstLABColorType::instance())), src(g), 16, 16); }},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        RstRead* made = nullptr;
        EXPECT_EQ(thrown_status([&] { made = c.make(); }), c.status) << c.text;
        EXPECT_EQ(made, nullptr);
        ASSERT_FALSE(messages.lines().empty());
        EXPECT_EQ(messages.lines().back(), c.text);
        for (RstRead* s : given) s->release();
        given.clear();
    }
}

// --- histogram statistics ---

TEST(HistogramStatistics, AgreeWithNumpy) {
    std::mt19937 rng(11);
    const struct {
        uint32_t bits;
        int samples;
        int spread;  // 0: uniform over all bins; otherwise values near the middle
    } cases[] = {{8, 1000, 0}, {8, 1, 0}, {8, 5000, 10}, {16, 3000, 0}, {1, 99, 0}};
    for (const auto& c : cases) {
        RstHistogramData h(c.bits);
        std::ostringstream values;
        const uint32_t bins = 1u << c.bits;
        for (int i = 0; i < c.samples; ++i) {
            const uint32_t v = c.spread ? bins / 2 - uint32_t(c.spread) + rng() % uint32_t(2 * c.spread) : rng() % bins;
            h.add(v);
            values << v << " ";
        }
        const std::string path = fixture_path("values.txt");
        std::ofstream(path) << values.str();
        const std::string out = run_python(
            "import sys\nimport numpy as np\n"
            "v = np.loadtxt(sys.argv[1], dtype=np.float64, ndmin=1)\n"
            "print(repr(float(v.sum())), repr(float((v * v).sum())), repr(float(v.mean())), repr(float(v.var())))\n",
            path);
        std::istringstream in(out);
        double sum = 0, square_sum = 0, mean = 0, variance = 0;
        in >> sum >> square_sum >> mean >> variance;
        ASSERT_TRUE(in) << out;
        EXPECT_DOUBLE_EQ(double(h.sum()), sum) << c.bits << " bits, " << c.samples;
        EXPECT_DOUBLE_EQ(double(h.square_sum()), square_sum);
        EXPECT_DOUBLE_EQ(double(h.mean()), mean);
        // numpy sums deviations; the histogram takes square_sum / T − mean²: the two agree to
        // the rounding of the larger terms.
        EXPECT_NEAR(double(h.variance()), variance, 1e-9 * (1 + square_sum / c.samples));
    }
    RstHistogramData empty(8);
    EXPECT_EQ(empty.sum(), 0);
    EXPECT_EQ(empty.variance(), 0);
}

}  // namespace
