// Run-list rotation and mirroring: the runs each turn makes, merging, clipping of runs outside
// the line, empty lines, and the decoded turn against the packed rotation of the same image.
#include <gtest/gtest.h>

#include "RstDecodeRLE.h"
#include "RstEncodeRLE.h"
#include "RstMirrorXRLE.h"
#include "RstRotate90.h"
#include "RstRotate90RLE.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

RstHeader runs_header(uint32_t w, uint32_t h) { return image_header(w, h, 1, 1, RST_ENCODE_RUN_LIST); }

std::vector<Runs> turn(uint32_t w, const std::vector<Runs>& lines, int angle, RstHeader* out = nullptr) {
    std::vector<Bytes> bytes;
    for (const Runs& r : lines) bytes.push_back(run_line(r));
    LineSource* src = LineSource::create(runs_header(w, uint32_t(lines.size())), bytes);
    RstRead* r = RstRotate90::create(src, angle, true);
    if (out) *out = RstHeader(r);
    std::vector<Runs> result;
    for (const Bytes& l : drain(r)) {
        EXPECT_EQ(l.size(), (runs_of(l).size() + 1) * 8) << "the count ends at the terminator";
        result.push_back(runs_of(l));
    }
    r->release();
    return result;
}

TEST(RstRotate90RLE, ColumnsBecomeMaximalRuns) {
    // 100 × 50, column 5 black on lines 10 to 19.
    std::vector<Runs> lines(50);
    for (int y = 10; y < 20; ++y) lines[size_t(y)] = {{5, 5}};
    RstHeader h;
    std::vector<Runs> cw = turn(100, lines, 90, &h);
    EXPECT_EQ(h.width, 50u);
    EXPECT_EQ(h.height, 100u);
    ASSERT_EQ(cw.size(), 100u);
    EXPECT_EQ(cw[5], (Runs{{30, 39}}));
    std::vector<Runs> ccw = turn(100, lines, 270);
    ASSERT_EQ(ccw.size(), 100u);
    EXPECT_EQ(ccw[94], (Runs{{10, 19}}));
    for (size_t y = 0; y < 100; ++y) {
        EXPECT_EQ(cw[y].empty(), y != 5) << y;
        EXPECT_EQ(ccw[y].empty(), y != 94) << y;
    }
    std::vector<Runs> first_line(50);
    first_line[0] = {{0, 9}};
    std::vector<Runs> half = turn(100, first_line, 180);
    ASSERT_EQ(half.size(), 50u);
    EXPECT_EQ(half[49], (Runs{{90, 99}}));
    EXPECT_EQ(turn(100, first_line, -270), turn(100, first_line, 90));

    std::vector<Runs> touching(6);
    touching[3] = touching[4] = {{7, 7}};
    EXPECT_EQ(turn(10, touching, 90)[7], (Runs{{1, 2}}));
    // Lines without 1-pixels are the terminator alone.
    for (const Runs& r : turn(10, std::vector<Runs>(4), 90)) EXPECT_TRUE(r.empty());
}

TEST(RstRotate90RLE, RunsOutsideTheLineAreCutAndReversedRunsFollowTheTurn) {
    // Width 10: (-5, 1) and (8, 20) are cut to (0, 1) and (8, 9); (30, 40) lies outside.
    std::vector<Runs> lines = {{{-5, 1}, {8, 20}, {30, 40}}, {{6, 4}}};
    std::vector<Runs> cw = turn(10, lines, 90);
    ASSERT_EQ(cw.size(), 10u);
    for (int x : {0, 1, 8, 9}) EXPECT_EQ(cw[size_t(x)], (Runs{{1, 1}})) << x;
    for (int x : {4, 5, 6}) EXPECT_TRUE(cw[size_t(x)].empty()) << "a reversed run is skipped";
    std::vector<Runs> half = turn(10, lines, 180);
    EXPECT_EQ(half[1], (Runs{{0, 1}, {8, 9}}));
    EXPECT_EQ(half[0], (Runs{{5, 3}})) << "a reversed run is mirrored";
}

TEST(RstRotate90RLE, DecodedTurnsEqualThePackedTurns) {
    const RstHeader raw = image_header(45, 29, 1, 1);
    std::vector<Bytes> lines = random_lines(raw, 21);
    // Mostly long runs, some single pixels.
    for (Bytes& l : lines)
        for (unsigned char& b : l) b = (b & 0x0F) < 5 ? 0xFF : (b & 0x0F) < 9 ? 0x00 : b;
    clean_padding(lines, 45);
    for (int angle : {90, 180, 270}) {
        LineSource* packed_src = LineSource::create(raw, lines);
        RstRead* packed = RstRotate90::create(packed_src, angle, false);
        const std::vector<Bytes> want = drain(packed);
        packed->release();
        LineSource* src = LineSource::create(raw, lines);
        RstRead* runs = RstRotate90::create(RstEncodeRLE::create(src), angle, false);
        RstRead* decoded = RstDecodeRLE::create(runs);
        EXPECT_EQ(drain(decoded), want) << angle;
        decoded->release();
    }
}

TEST(RstRotate90RLE, CreateRefusals) {
    EXPECT_EQ(RstRotate90RLE::create(nullptr, 0), nullptr) << "angle 0 returns even a null source";
    EXPECT_EQ(thrown_status([] { RstRotate90RLE::create(nullptr, 0); }), 1);
    EXPECT_EQ(thrown_status([] { RstRotate90RLE::create(nullptr, 90); }), RST_ERROR_ARGUMENT);
    LineSource* raw = LineSource::create(image_header(8, 2, 1, 1), {});
    EXPECT_EQ(thrown_status([&] { RstRotate90RLE::create(raw, 90); }), RST_ERROR_UNSUITABLE);
    raw->release();
    LineSource* runs = LineSource::create(runs_header(8, 2), {run_line({})}, 0);
    EXPECT_EQ(thrown_status([&] { RstRotate90RLE::create(runs, 45); }), RST_ERROR_ARGUMENT);
    runs->release();
}

TEST(RstRotate90RLE, ShortSourceFailsAndSkipResetWalkTheStoredList) {
    LineSource* short_src = LineSource::create(runs_header(8, 3), {run_line({{1, 2}})});
    RstRead* failed = nullptr;
    EXPECT_EQ(thrown_status([&] { failed = RstRotate90RLE::create(short_src, 90); }), 1);
    EXPECT_EQ(failed, nullptr) << "initiate fails without a report";
    short_src->release();

    LineSource* src = LineSource::create(runs_header(4, 2), {run_line({{0, 0}}), run_line({{3, 3}})});
    RstRead* r = RstRotate90RLE::create(src, 90);
    EXPECT_TRUE(r->inputs().empty());
    EXPECT_EQ(r->skip(0), 0);
    EXPECT_EQ(r->skip(3), 3);
    EXPECT_EQ(r->skip(3), 1);
    r->reset();
    const std::vector<Bytes> again = drain(r);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(runs_of(again[0]), (Runs{{1, 1}}));
    EXPECT_EQ(runs_of(again[3]), (Runs{{0, 0}}));
    r->release();
}

TEST(RstMirrorXRLE, MirrorsEachLine) {
    struct Case {
        Runs in, out;
    } cases[] = {
        {{{0, 9}, {50, 50}}, {{49, 49}, {90, 99}}},
        {{{0, 99}}, {{0, 99}}},
        {{}, {}},
        {{{-4, 3}, {97, 140}}, {{0, 2}, {96, 99}}},  // cut to the line first
    };
    std::vector<Bytes> lines;
    for (const Case& c : cases) lines.push_back(run_line(c.in));
    LineSource* src = LineSource::create(runs_header(100, uint32_t(lines.size())), lines);
    RstRead* m = RstMirrorXRLE::create(src);
    const std::vector<Bytes> out = drain(m);
    ASSERT_EQ(out.size(), std::size(cases));
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(runs_of(out[i]), cases[i].out) << i;
    EXPECT_EQ(out[2].size(), 8u);

    // Skip and reset act on the source.
    m->reset();
    EXPECT_EQ(src->resets, 1);
    EXPECT_EQ(m->skip(0), 0);
    EXPECT_EQ(m->skip(1), 1);
    Bytes line(size_t(m->read_size()));
    ASSERT_GT(m->read(line.data()), 0);
    line.resize(16);
    EXPECT_EQ(runs_of(line), cases[1].out);
    m->release();
}

TEST(RstMirrorXRLE, CreateRefusals) {
    EXPECT_EQ(thrown_status([] { RstMirrorXRLE::create(nullptr); }), RST_ERROR_ARGUMENT);
    LineSource* raw = LineSource::create(image_header(8, 2, 1, 1), {});
    EXPECT_EQ(thrown_status([&] { RstMirrorXRLE::create(raw); }), RST_ERROR_UNSUITABLE);
    raw->release();
}

}  // namespace
