// OR and AND scaling of packed lines and of run lists: the boundary tables and windows of the
// worked sizes, packed lines against a pixel-by-pixel reference, the line windows down, the
// stages the creates pick, the run mapping and merging of the worked lines, the run-list
// stages against the packed ones on random images, and the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "RstContext.h"
#include "RstDecodeRLE.h"
#include "RstEncodeRLE.h"
#include "RstScaleNN.h"
#include "RstScaleOR.h"
#include "RstScaleRLEOR.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

using Create = std::function<RstRead*(RstRead*)>;

std::vector<Bytes> through(const RstHeader& h, const std::vector<Bytes>& lines, const Create& create) {
    RstRead* r = create(LineSource::create(h, lines));
    std::vector<Bytes> out = drain(r);
    Bytes spare(size_t(r->read_size()) + 8);
    EXPECT_EQ(r->read(spare.data()), 0);
    r->release();
    return out;
}

bool pixel(const Bytes& line, uint32_t x) { return line[x / 8] & (0x80 >> (x % 8)); }

// Pixels of a line given as a string of '0' and '1'.
Bytes bits(const std::string& s) {
    Bytes out((s.size() + 7) / 8);
    for (size_t x = 0; x < s.size(); ++x)
        if (s[x] == '1') out[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    return out;
}

// The reference windows: edge i is the source boundary nearest to i W / w in 4096ths (from the
// right end, W, when mirrored), the window the pixels between two edges, combined one by one.
Bytes reference_width(const Bytes& in, uint32_t W, int32_t w, bool any) {
    const uint32_t n = uint32_t(std::abs(w));
    Bytes out((n + 7) / 8);
    const int64_t step = int64_t(W) * 4096 / w;
    auto edge = [&](uint32_t i) { return int32_t((2048 + (w < 0 ? int64_t(W) * 4096 : 0) + i * step) / 4096); };
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t from = std::min(edge(i), edge(i + 1)), to = std::max(edge(i), edge(i + 1));
        bool set = !any;
        for (int32_t x = from; x < to; ++x) set = any ? set || pixel(in, uint32_t(x)) : set && pixel(in, uint32_t(x));
        if (set) out[i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
    }
    return out;
}

TEST(LogicScale, BoundaryTablesOfTheWorkedWidths) {
    const struct {
        uint32_t source;
        int32_t width;
        std::vector<int32_t> table;
    } cases[] = {
        {10, 5, {0, 2, 4, 6, 8, 10}},
        {10, -10, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {8, 3, {0, 3, 5, 8}},
    };
    for (const auto& c : cases) {
        RstRead* r = RstScaleWidthOR::create(LineSource::create(image_header(c.source, 1, 1, 1), {}), c.width);
        auto* stage = dynamic_cast<RstScaleWidthOR*>(r);
        ASSERT_NE(stage, nullptr) << c.width;
        EXPECT_EQ(std::vector<int32_t>(stage->table(), stage->table() + c.table.size()), c.table) << c.width;
        r->release();
    }
}

TEST(LogicScale, WorkedLinesAcross) {
    const struct {
        uint32_t source;
        int32_t width;
        std::string in, any, all;
    } cases[] = {
        {10, 5, "1000000111", "10011", "00001"},
        {10, -10, "1100000001", "1000000011", "1000000011"},
        {8, 3, "11101011", "111", "100"},  // windows of 3, 2 and 3 pixels
        {8, 3, "00011000", "010", "010"},
        {8, 3, "11111000", "110", "110"},
    };
    for (const auto& c : cases) {
        const RstHeader h = image_header(c.source, 1, 1, 1);
        EXPECT_EQ(through(h, {bits(c.in)}, [&](RstRead* s) { return RstScaleWidthOR::create(s, c.width); }),
                  std::vector<Bytes>{bits(c.any)}) << c.in << " OR " << c.width;
        EXPECT_EQ(through(h, {bits(c.in)}, [&](RstRead* s) { return RstScaleWidthAND::create(s, c.width); }),
                  std::vector<Bytes>{bits(c.all)}) << c.in << " AND " << c.width;
    }
    // Width 12 of 24 set pixels: two bytes, the second with four pixels and four clear bits.
    const RstHeader wide = image_header(24, 1, 1, 1);
    EXPECT_EQ(through(wide, {Bytes(3, 0xFF)}, [](RstRead* s) { return RstScaleWidthAND::create(s, 12); }),
              std::vector<Bytes>{Bytes({0xFF, 0xF0})});
}

TEST(LogicScale, PackedLinesMatchTheReference) {
    std::mt19937 rng(17);
    for (uint32_t W = 1; W <= 40; ++W) {
        const RstHeader h = image_header(W, 3, 1, 1);
        std::vector<Bytes> lines = random_lines(h, rng());
        for (int32_t w : {1, 2, 3, 5, 7, 8, 9, 13, 20, 33}) {
            if (uint32_t(w) > W) continue;
            for (int32_t signed_w : {w, -w}) {
                if (signed_w == int32_t(W)) continue;
                for (bool any : {true, false}) {
                    const std::vector<Bytes> got = through(h, lines, [&](RstRead* s) {
                        return any ? RstScaleWidthOR::create(s, signed_w) : RstScaleWidthAND::create(s, signed_w);
                    });
                    ASSERT_EQ(got.size(), lines.size());
                    for (size_t y = 0; y < lines.size(); ++y)
                        EXPECT_EQ(got[y], reference_width(lines[y], W, signed_w, any))
                            << W << " to " << signed_w << (any ? " OR" : " AND");
                }
            }
        }
    }
}

TEST(LogicScale, WindowsDownCombineTheirLines) {
    // Line k holds pixel k only (OR), or every pixel but k (AND), so the output shows which
    // lines each window combined.
    const struct {
        uint32_t source, height;
        std::vector<std::string> windows;
    } cases[] = {
        {4, 1, {"1111"}},
        {4, 3, {"1000", "0110", "0001"}},  // step 5461
        {6, 4, {"110000", "001000", "000110", "000001"}},  // step 6144
    };
    for (const auto& c : cases) {
        const RstHeader h = image_header(8, c.source, 1, 1);
        std::vector<Bytes> single, others;
        for (uint32_t k = 0; k < c.source; ++k) {
            single.push_back(Bytes{static_cast<unsigned char>(0x80 >> k)});
            others.push_back(Bytes{static_cast<unsigned char>(~(0x80 >> k))});
        }
        std::vector<Bytes> any, all;
        for (const std::string& w : c.windows) {
            Bytes b = bits(w);
            any.push_back(b);
            all.push_back(Bytes{static_cast<unsigned char>(~b[0])});
        }
        EXPECT_EQ(through(h, single, [&](RstRead* s) { return RstScaleHeightOR::create(s, c.height); }), any) << c.height;
        EXPECT_EQ(through(h, others, [&](RstRead* s) { return RstScaleHeightAND::create(s, c.height); }), all) << c.height;
    }
    RstRead* r = RstScaleHeightOR::create(LineSource::create(image_header(8, 4, 1, 1), {}), 3);
    EXPECT_EQ(dynamic_cast<RstScaleHeightOR*>(r)->step(), 5461);
    r->release();
}

TEST(LogicScale, HeightResetsAndShortSourcesEnd) {
    const RstHeader h = image_header(8, 4, 1, 1);
    const std::vector<Bytes> lines = {{0x80}, {0x40}, {0x20}, {0x10}};
    LineSource* src = LineSource::create(h, lines);
    RstRead* r = RstScaleHeightOR::create(src, 2);
    const std::vector<Bytes> first = drain(r);
    r->reset();
    EXPECT_EQ(drain(r), first);
    EXPECT_EQ(first, (std::vector<Bytes>{{0xC0}, {0x30}}));
    r->release();
    // A window whose second line is missing ends the image.
    EXPECT_EQ(through(h, {lines[0], lines[1], lines[2]}, [](RstRead* s) { return RstScaleHeightOR::create(s, 2); }),
              std::vector<Bytes>{{0xC0}});
    // And a short line inside a window ends it for good: nothing of the windows after it.
    EXPECT_TRUE(through(image_header(8, 6, 1, 1), {{0x80}, {}, {0x20}, {0x10}, {0x08}, {0x04}},
                        [](RstRead* s) { return RstScaleHeightOR::create(s, 3); })
                    .empty());
}

TEST(LogicScale, CreatesPickTheirStages) {
    const RstHeader h = image_header(8, 4, 1, 1);
    auto kind = [&](const std::function<RstRead*(RstRead*)>& create, auto* probe) {
        LineSource* src = LineSource::create(h, {});
        RstRead* r = create(src);
        const bool same = r == src;
        const bool is = dynamic_cast<decltype(probe)>(r) != nullptr;
        r->release();
        return same ? 0 : is ? 1 : 2;
    };
    EXPECT_EQ(kind([](RstRead* s) { return RstScaleOR::create(s, 8, 4); }, (RstRead*)nullptr), 0);
    EXPECT_EQ(kind([](RstRead* s) { return RstScaleAND::create(s, 16, 4); }, (RstScaleWidthNN*)nullptr), 1);
    EXPECT_EQ(kind([](RstRead* s) { return RstScaleWidthOR::create(s, -8); }, (RstScaleWidthOR*)nullptr), 1);
    EXPECT_EQ(kind([](RstRead* s) { return RstScaleWidthAND::create(s, 9); }, (RstScaleWidthNN*)nullptr), 1);
    EXPECT_EQ(kind([](RstRead* s) { return RstScaleHeightOR::create(s, 5); }, (RstScaleHeight0D*)nullptr), 1);
    EXPECT_EQ(kind([](RstRead* s) { return RstScaleHeightAND::create(s, 3); }, (RstScaleHeightAND*)nullptr), 1);
    // Shrinking height: the height stage reads the source and the width stage sits on it.
    EXPECT_EQ(kind([](RstRead* s) { return RstScaleOR::create(s, 4, 2); }, (RstScaleWidthOR*)nullptr), 1);
    EXPECT_EQ(kind([](RstRead* s) { return RstScaleOR::create(s, 4, 6); }, (RstScaleHeight0D*)nullptr), 1);
    // Run lists go to the run-list twins.
    const RstHeader runs = image_header(8, 4, 1, 1, RST_ENCODE_RUN_LIST);
    LineSource* src = LineSource::create(runs, {});
    RstRead* r = RstScaleAND::create(src, 4, 4);
    EXPECT_NE(dynamic_cast<RstScaleWidthRLEAND*>(r), nullptr);
    r->release();
}

TEST(LogicScale, EmptyWindowValuesOfTheRules) {
    // Reductions never make an empty window (every table step is at least one pixel); the
    // rules still say what one gives.
    EXPECT_FALSE(RstLogicOr::kEmpty);
    EXPECT_TRUE(RstLogicAnd::kEmpty);
    for (uint32_t W = 1; W <= 64; ++W)
        for (uint32_t n = 1; n < W; ++n) {
            RstRead* r = RstScaleWidthOR::create(LineSource::create(image_header(W, 1, 1, 1), {}), int32_t(n));
            const int32_t* t = dynamic_cast<RstScaleWidthOR*>(r)->table();
            for (uint32_t i = 0; i < n; ++i) ASSERT_LT(t[i], t[i + 1]) << W << " to " << n;
            r->release();
        }
}

TEST(LogicScale, RefusalsCarryTheirTexts) {
    using Make = std::function<RstRead*(RstRead*)>;
    const struct {
        Make make;
        const char* text;
        RstHeader h;  // a layout the create refuses with -3
    } cases[] = {
        {[](RstRead* s) { return RstScaleOR::create(s, 4, 2); }, "RstScaleOR::create()", image_header(8, 4, 1, 1, RST_ENCODE_MMR)},
        {[](RstRead* s) { return RstScaleAND::create(s, 4, 2); }, "RstScaleAND::create()", image_header(8, 4, 1, 1, RST_ENCODE_MMR)},
        {[](RstRead* s) { return RstScaleWidthOR::create(s, 4); }, "RstScaleWidthOR::create()", image_header(8, 4, 8, 1)},
        {[](RstRead* s) { return RstScaleWidthAND::create(s, 4); }, "RstScaleWidthAND::create()", image_header(8, 4, 1, 2)},
        {[](RstRead* s) { return RstScaleHeightOR::create(s, 2); }, "RstScaleHeightOR::create()", image_header(8, 4, 8, 1)},
        {[](RstRead* s) { return RstScaleHeightAND::create(s, 2); }, "RstScaleHeightAND::create()", image_header(8, 4, 1, 1, RST_ENCODE_RUN_LIST)},
        {[](RstRead* s) { return RstScaleWidthRLEOR::create(s, 4); }, "RstScaleWidthRLEOR::create()", image_header(8, 4, 1, 1)},
        {[](RstRead* s) { return RstScaleWidthRLEAND::create(s, 4); }, "RstScaleWidthRLEAND::create()", image_header(8, 4, 8, 1)},
        {[](RstRead* s) { return RstScaleHeightRLEOR::create(s, 2); }, "RstScaleHeightRLEOR::create()", image_header(8, 4, 1, 1)},
        {[](RstRead* s) { return RstScaleHeightRLEAND::create(s, 2); }, "RstScaleHeightRLEAND::create()", image_header(8, 4, 1, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thrown_status([&] { c.make(nullptr); }), RST_ERROR_ARGUMENT) << c.text;
        EXPECT_EQ(rst_context()->last_text(), c.text);
        LineSource* src = LineSource::create(c.h, {});
        EXPECT_EQ(thrown_status([&] { c.make(src); }), RST_ERROR_UNSUITABLE) << c.text;
        EXPECT_EQ(rst_context()->last_text(), c.text);
        src->release();
    }
    // Zero sizes on a good source.
    const struct {
        Make make;
        const char* text;
    } zeros[] = {
        {[](RstRead* s) { return RstScaleOR::create(s, 0, 2); }, "RstScaleOR::create()"},
        {[](RstRead* s) { return RstScaleAND::create(s, 4, 0); }, "RstScaleAND::create()"},
        {[](RstRead* s) { return RstScaleRLEOR::create(s, 0, 2); }, "RstScaleRLEOR::create()"},
        {[](RstRead* s) { return RstScaleRLEAND::create(s, 4, 0); }, "RstScaleRLEAND::create()"},
        {[](RstRead* s) { return RstScaleHeightOR::create(s, 0); }, "RstScaleHeightOR::create()"},
    };
    for (const auto& z : zeros) {
        LineSource* src = LineSource::create(image_header(8, 4, 1, 1), {});
        EXPECT_EQ(thrown_status([&] { z.make(src); }), RST_ERROR_ARGUMENT) << z.text;
        EXPECT_EQ(rst_context()->last_text(), z.text);
        src->release();
    }
    // An 8-bit source at its own width is handed back.
    LineSource* gray = LineSource::create(image_header(8, 4, 8, 1), {});
    EXPECT_EQ(RstScaleWidthOR::create(gray, 8), gray);
    EXPECT_EQ(RstScaleWidthAND::create(gray, 8), gray);
    gray->release();
}

// ---- run lists

std::vector<Runs> run_through(uint32_t width, const std::vector<Runs>& lines, const Create& create) {
    std::vector<Bytes> in;
    for (const Runs& r : lines) in.push_back(run_line(r));
    std::vector<Runs> out;
    for (const Bytes& l : through(image_header(width, uint32_t(lines.size()), 1, 1, RST_ENCODE_RUN_LIST), in, create))
        out.push_back(runs_of(l));
    return out;
}

TEST(LogicScaleRuns, WorkedLinesAcross) {
    const struct {
        uint32_t source;
        int32_t width;
        Runs in, any, all;
    } cases[] = {
        {8, 4, {{0, 3}, {4, 4}, {6, 7}}, {{0, 3}}, {{0, 0}}},
        {8, 16, {{2, 3}}, {{4, 7}}, {{4, 7}}},
        {8, -8, {{0, 1}, {5, 5}}, {{2, 2}, {6, 7}}, {{2, 2}, {6, 7}}},  // mirrored, then R = 4096
        {8, 4, {}, {}, {}},
        {8, 4, {{0, 2}}, {{0, 1}}, {{0, 0}}},  // pixel 2 reaches output pixel 1 under OR
        {8, -8, {{0, 7}}, {{0, 7}}, {{0, 7}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_through(c.source, {c.in}, [&](RstRead* s) { return RstScaleWidthRLEOR::create(s, c.width); }),
                  std::vector<Runs>{c.any}) << "OR " << c.width;
        EXPECT_EQ(run_through(c.source, {c.in}, [&](RstRead* s) { return RstScaleWidthRLEAND::create(s, c.width); }),
                  std::vector<Runs>{c.all}) << "AND " << c.width;
    }
    // An empty line is the terminator alone.
    const RstHeader h = image_header(8, 1, 1, 1, RST_ENCODE_RUN_LIST);
    EXPECT_EQ(through(h, {run_line({})}, [](RstRead* s) { return RstScaleWidthRLEOR::create(s, 3); }),
              std::vector<Bytes>{run_line({})});
    EXPECT_EQ(run_line({}).size(), 8u);
}

TEST(LogicScaleRuns, LinesRepeatToEnlarge) {
    const RstHeader h = image_header(8, 2, 1, 1, RST_ENCODE_RUN_LIST);
    LineSource* src = LineSource::create(h, {run_line({{0, 0}}), run_line({{1, 2}})});
    RstRead* r = RstScaleHeightRLEOR::create(src, 4);
    std::vector<Runs> got;
    for (const Bytes& l : drain(r)) got.push_back(runs_of(l));
    EXPECT_EQ(got, (std::vector<Runs>{{{0, 0}}, {{0, 0}}, {{1, 2}}, {{1, 2}}}));
    EXPECT_EQ(src->read_lines, (std::vector<int>{0, 1}));  // each source line read once
    r->reset();
    EXPECT_EQ(drain(r).size(), 4u);
    r->release();
}

TEST(LogicScaleRuns, WindowsDownMergeTheirLists) {
    const struct {
        std::vector<Runs> in;
        uint32_t height;
        std::vector<Runs> any, all;
    } cases[] = {
        {{{{0, 2}}, {{3, 5}}}, 1, {{{0, 5}}}, {{}}},
        {{{{0, 2}}, {{4, 5}}}, 1, {{{0, 2}, {4, 5}}}, {{}}},
        {{{{0, 5}}, {{2, 3}, {5, 7}}}, 1, {{{0, 7}}}, {{{2, 3}, {5, 5}}}},
        {{{{0, 1}}, {{1, 3}}, {{6, 7}}, {{7, 7}}}, 2, {{{0, 3}}, {{6, 7}}}, {{{1, 1}}, {{7, 7}}}},
        {{{{0, 2}, {6, 7}}, {{1, 6}}}, 1, {{{0, 7}}}, {{{1, 2}, {6, 6}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_through(8, c.in, [&](RstRead* s) { return RstScaleHeightRLEOR::create(s, c.height); }), c.any);
        EXPECT_EQ(run_through(8, c.in, [&](RstRead* s) { return RstScaleHeightRLEAND::create(s, c.height); }), c.all);
    }
    // A window whose second line is missing ends the image.
    const RstHeader h = image_header(8, 4, 1, 1, RST_ENCODE_RUN_LIST);
    EXPECT_TRUE(through(h, {run_line({{0, 1}})}, [](RstRead* s) { return RstScaleHeightRLEOR::create(s, 2); }).empty());
    // So does one shorter than its terminator.
    EXPECT_TRUE(through(h, {run_line({{0, 1}}), Bytes(4, 0xFF), run_line({}), run_line({})},
                        [](RstRead* s) { return RstScaleHeightRLEAND::create(s, 2); })
                    .empty());
}

// Packed lines to run lists and back around a stage.
std::vector<Bytes> via_runs(const RstHeader& h, const std::vector<Bytes>& lines, const Create& create) {
    return through(h, lines, [&](RstRead* s) { return RstDecodeRLE::create(create(RstEncodeRLE::create(s))); });
}

TEST(LogicScaleRuns, RunListsAgreeWithPackedLines) {
    // Down the image both forms use the same windows at any ratio; across, OR where the ratio
    // is exact in 4096ths (AND across runs keeps its narrower rule: see WorkedLinesAcross).
    std::mt19937 rng(23);
    for (int round = 0; round < 20; ++round) {
        const uint32_t W = 8 + rng() % 60, H = 2 + rng() % 30;
        const RstHeader h = image_header(W, H, 1, 1);
        std::vector<Bytes> lines = random_lines(h, rng());
        clean_padding(lines, W);
        for (uint32_t height : {1u, H / 2 + 1, H - 1, H + 3}) {
            if (height == 0 || height == H) continue;
            EXPECT_EQ(via_runs(h, lines, [&](RstRead* s) { return RstScaleRLEOR::create(s, int32_t(W), height); }),
                      through(h, lines, [&](RstRead* s) { return RstScaleOR::create(s, int32_t(W), height); }))
                << W << " x " << H << " to " << height;
            if (height < H) {
                EXPECT_EQ(via_runs(h, lines, [&](RstRead* s) { return RstScaleRLEAND::create(s, int32_t(W), height); }),
                          through(h, lines, [&](RstRead* s) { return RstScaleAND::create(s, int32_t(W), height); }))
                    << W << " x " << H << " to " << height; }
        }
        for (uint32_t factor : {2u, 4u, 8u}) {
            const uint32_t Wf = W - W % factor;
            const RstHeader hf = image_header(Wf, H, 1, 1);
            std::vector<Bytes> cut = lines;
            for (Bytes& l : cut) l.resize(size_t(hf.line_size()));
            clean_padding(cut, Wf);
            EXPECT_EQ(via_runs(hf, cut, [&](RstRead* s) { return RstScaleRLEOR::create(s, int32_t(Wf / factor), H / 2); }),
                      through(hf, cut, [&](RstRead* s) { return RstScaleOR::create(s, int32_t(Wf / factor), H / 2); }))
                << Wf << " / " << factor;
        }
    }
}

}  // namespace
