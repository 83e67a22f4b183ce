// Connected-component labelling into label images and labelled run lists, and the label
// rectangles, on worked masks, malformed sources, and random and text-like masks against
// scipy.ndimage.label (3 × 3 structure), find_objects and a bincount of the labels.
#include <gtest/gtest.h>

#include "RstLabelRect.h"
#include "RstLabeling.h"
#include "RstStatus.h"
#include "mask_fixtures.h"
#include "thrown_status.h"

namespace {

using Labels = std::vector<uint32_t>;

// The labelled run lists as a label image.
Labels image_of_runs(const std::vector<Bytes>& lines, uint32_t w) {
    Labels out;
    for (const Bytes& l : lines) {
        Labels row(w, 0);
        const std::vector<LabelledRun> runs = labelled_runs(l);
        EXPECT_EQ((runs.size() + 1) * 12, l.size()) << "the terminator ends the line";
        for (const LabelledRun& r : runs)
            for (int32_t x = r.start; x <= r.end; ++x) row[size_t(x)] = r.label;
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Labels image_of_labels(const std::vector<Bytes>& lines) {
    Labels out;
    for (const Bytes& l : lines) {
        const size_t at = out.size();
        out.resize(at + l.size() / 4);
        std::memcpy(out.data() + at, l.data(), l.size());
    }
    return out;
}

LineSource* gray_source(const Mask& m) {
    std::vector<Bytes> lines;
    for (const Bytes& row : m) {
        Bytes l(row.size());
        for (size_t x = 0; x < row.size(); ++x) l[x] = row[x] ? 255 : uint8_t(x % 255);
        lines.push_back(l);
    }
    return LineSource::create(image_header(uint32_t(m[0].size()), uint32_t(m.size()), 8, 1), lines);
}

enum Source { kGray, kPacked, kRuns };

RstRead* source_of(const Mask& m, Source s) {
    return s == kGray ? static_cast<RstRead*>(gray_source(m)) : s == kPacked ? packed_source(m) : run_source(m);
}

struct Result {
    uint32_t n = 0;
    Labels labels;
    std::vector<RstLabelRect> records;
};

// The label-image form with records.
Result rect_info(const Mask& m, Source s) {
    Result r;
    r.n = 12345;
    RstGetLabelRectInfo* stage = RstGetLabelRectInfo::create(source_of(m, s), 255, &r.n, &r.records);
    r.labels = image_of_labels(drain(stage));
    stage->release();
    return r;
}

// The run-list form with records.
Result rect_info_rle(const Mask& m, Source s) {
    Result r;
    RstLabelingRLE* stage = RstGetLabelRectInfoRLE::create(source_of(m, s), &r.n, &r.records);
    r.labels = image_of_runs(drain(stage), uint32_t(m[0].size()));
    stage->release();
    return r;
}

Labels labeling_rle(const Mask& m, Source s, uint32_t* n) {
    RstLabelingRLE* stage = RstLabelingRLE::create(source_of(m, s), n);
    const Labels l = image_of_runs(drain(stage), uint32_t(m[0].size()));
    stage->release();
    return l;
}

Mask from_text(std::initializer_list<const char*> rows) {
    Mask m;
    for (const char* r : rows) {
        Bytes row;
        for (const char* c = r; *c; ++c) row.push_back(*c == '#');
        m.push_back(row);
    }
    return m;
}

Labels from_digits(std::initializer_list<const char*> rows) {
    Labels l;
    for (const char* r : rows)
        for (const char* c = r; *c; ++c) l.push_back(*c == '.' ? 0 : uint32_t(*c - '0'));
    return l;
}

TEST(RstLabeling, WorkedShapesInEveryForm) {
    struct Case {
        const char* name;
        Mask mask;
        uint32_t n;
        Labels want;
    } cases[] = {
        {"no foreground", from_text({"....", "...."}), 0, from_digits({"....", "...."})},
        {"corner", from_text({"#...", ".#..", "...#"}), 2, from_digits({"1...", ".1..", "...2"})},
        {"runs meeting at a corner", from_text({"###.....", "...###..", "........", "#......#"}), 3,
         from_digits({"111.....", "...111..", "........", "2......3"})},
        {"U shape, then one more", from_text({"#...#.#", "#...#.#", "#####.#"}), 2,
         from_digits({"1...1.2", "1...1.2", "11111.2"})},
        {"first pixel decides the order", from_text({".....#", "......", "#.....", "#....."}), 2,
         from_digits({".....1", "......", "2.....", "2....."})},
        {"W shape merging three arms", from_text({"#.#.#", "#.#.#", "#####", "....#", "##..."}), 2,
         from_digits({"1.1.1", "1.1.1", "11111", "....1", "22..."})},
        {"width 1", from_text({"#", "#", ".", "#"}), 2, from_digits({"1", "1", ".", "2"})},
        {"height 1", from_text({"##.#..#"}), 3, from_digits({"11.2..3"})},
    };
    for (const Case& c : cases) {
        for (Source s : {kGray, kPacked, kRuns}) {
            const Result r = rect_info(c.mask, s);
            EXPECT_EQ(r.n, c.n) << c.name << " source " << s;
            EXPECT_EQ(r.labels, c.want) << c.name << " source " << s;
            if (s == kGray) continue;
            uint32_t n = 999;
            EXPECT_EQ(labeling_rle(c.mask, s, &n), c.want) << c.name << " run lists, source " << s;
            EXPECT_EQ(n, c.n) << c.name;
            EXPECT_EQ(rect_info_rle(c.mask, s).labels, c.want) << c.name;
        }
    }
}

TEST(RstLabelingRLE, ReadSkipResetAndEmptyLines) {
    // The U's arms get different provisional labels; lines skipped before a read are resolved
    // when a later line is read.
    const Mask m = from_text({"#...#..#", "#...#...", "#####...", "........", "..#....."});
    uint32_t n = 0;
    RstLabelingRLE* stage = RstLabelingRLE::create(run_source(m), &n);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(stage->read_size(), 12 * 8 + 12);
    const RstHeader h(stage);
    EXPECT_EQ(h.bits_per_sample, 32);
    EXPECT_EQ(h.encode_type, RST_ENCODE_LABELED_RUN_LIST);
    EXPECT_EQ(h.color_type, RstColorType::none());
    EXPECT_EQ(stage->skip(0), 0);
    EXPECT_EQ(stage->skip(3), 3);
    std::vector<Bytes> tail = drain(stage);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0].size(), 12u);  // terminator only
    EXPECT_EQ(stage->skip(4), 0);
    stage->reset();
    EXPECT_EQ(image_of_runs(drain(stage), 8), from_digits({"1...1..2", "1...1...", "11111...", "........", "..3....."}));
    Bytes line(size_t(stage->read_size()));
    EXPECT_EQ(stage->read(line.data()), 0);
    stage->reset();
    EXPECT_EQ(stage->skip(9), 5);
    stage->release();
}

TEST(RstLabeling, PagesOfManyRuns) {
    // Enough runs to fill several blocks of the run store: stripes on every other column, one
    // component each, and below them a row that joins them all into the first.
    const uint32_t w = 301, h = 900;
    Mask m = blank(w, h + 1);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; x += 2) m[y][x] = 1;
    Labels want;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) want.push_back(x % 2 ? 0 : x / 2 + 1);
    want.insert(want.end(), w, 0);
    for (Source s : {kGray, kRuns}) {
        const Result r = rect_info(m, s);
        EXPECT_EQ(r.n, (w + 1) / 2);
        EXPECT_EQ(r.labels, want);
    }
    for (Bytes& row : m) row[w - 1] = 0;
    m[h] = Bytes(w, 1);
    uint32_t n = 0;
    const Labels joined = labeling_rle(m, kRuns, &n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(joined, flat(m));
}

TEST(RstLabeling, RefusalsAndMalformedSources) {
    uint32_t n = 0;
    std::vector<RstLabelRect> records;
    EXPECT_EQ(thrown_status([&] { RstLabelingRLE::create(nullptr, &n); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { RstGetLabelRectInfo::create(nullptr, 255, &n, &records); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { RstGetLabelRectInfoRLE::create(nullptr, &n, &records); }), RST_ERROR_ARGUMENT);
    struct Refused {
        int bits, samples, encode;
    } refused[] = {{8, 3, RST_ENCODE_RAW}, {4, 1, RST_ENCODE_RAW}, {1, 1, RST_ENCODE_MMR}, {8, 1, RST_ENCODE_RUN_LIST}};
    for (const Refused& c : refused) {
        LineSource* src = LineSource::create(image_header(4, 2, c.bits, c.samples, c.encode), {});
        EXPECT_EQ(thrown_status([&] { RstGetLabelRectInfo::create(src, 255, &n, &records); }), RST_ERROR_UNSUITABLE);
        EXPECT_EQ(thrown_status([&] { RstLabelingRLE::create(src, &n); }), RST_ERROR_UNSUITABLE);
        EXPECT_EQ(thrown_status([&] { RstGetLabelRectInfoRLE::create(src, &n, &records); }), RST_ERROR_UNSUITABLE);
        src->release();
    }
    // Run lists whose runs leave the line or come out of order would write past a label row.
    for (const Runs& bad : {Runs{{2, 9}}, Runs{{-3, 2}}, Runs{{5, 6}, {1, 2}}, Runs{{4, 3}}}) {
        const RstHeader h = image_header(8, 2, 1, 1, RST_ENCODE_RUN_LIST);
        LineSource* src = LineSource::create(h, {run_line({{0, 1}}), run_line(bad)});
        EXPECT_EQ(thrown_status([&] { RstGetLabelRectInfo::create(src, 255, &n, &records); }), RST_ERROR_UNSUITABLE);
        src->release();
        src = LineSource::create(h, {run_line({{0, 1}}), run_line(bad)});
        EXPECT_EQ(thrown_status([&] { RstLabelingRLE::create(src, &n); }), RST_ERROR_UNSUITABLE);
        src->release();
    }
    // Touching and overlapping runs are one run.
    {
        LineSource* src = LineSource::create(image_header(8, 1, 1, 1, RST_ENCODE_RUN_LIST), {run_line({{0, 2}, {3, 3}, {3, 5}})});
        RstLabelingRLE* stage = RstLabelingRLE::create(src, &n);
        EXPECT_EQ(n, 1u);
        const std::vector<Bytes> lines = drain(stage);
        EXPECT_EQ(lines[0].size(), 24u);
        stage->release();
    }
    // A short 8-bit line is refused; a one-bit source that ends early gives no stage.
    LineSource* shortline = LineSource::create(image_header(8, 2, 8, 1), {Bytes(8), Bytes(5)});
    EXPECT_EQ(thrown_status([&] { RstGetLabelRectInfo::create(shortline, 255, &n, &records); }), RST_ERROR_UNSUITABLE);
    shortline->release();
    LineSource* dry = LineSource::create(image_header(8, 3, 1, 1, RST_ENCODE_RUN_LIST), run_lines(blank(8, 3)), 0, 2);
    EXPECT_EQ(RstLabelingRLE::create(dry, &n), nullptr);
    dry->release();
}

TEST(RstGetLabelRectInfo, Records) {
    // No foreground: the background record alone.
    Result r = rect_info(blank(6, 4), kPacked);
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(std::vector<uint32_t>({r.records[0].x_min, r.records[0].x_max, r.records[0].y_min, r.records[0].y_max,
                                     r.records[0].pixels}),
              std::vector<uint32_t>({6, 0, 4, 0, 0}));
    // One pixel; a component in the bay of another keeps its own record.
    Mask dot = blank(7, 5);
    dot[3][5] = 1;
    r = rect_info(dot, kRuns);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[1].x_min, 5u);
    EXPECT_EQ(r.records[1].x_max, 5u);
    EXPECT_EQ(r.records[1].y_min, 3u);
    EXPECT_EQ(r.records[1].y_max, 3u);
    EXPECT_EQ(r.records[1].pixels, 1u);
    // The label lines come out the same into a buffer that is not 4-byte aligned.
    {
        std::vector<RstLabelRect> rects;
        uint32_t n = 0;
        RstGetLabelRectInfo* stage = RstGetLabelRectInfo::create(packed_source(dot), 255, &n, &rects);
        Bytes buffer(size_t(stage->read_size()) + 1);
        Labels got;
        while (stage->read(buffer.data() + 1) > 0) {
            Labels row(7);
            std::memcpy(row.data(), buffer.data() + 1, 28);
            got.insert(got.end(), row.begin(), row.end());
        }
        stage->release();
        EXPECT_EQ(got, r.labels);
    }
    const Mask bay = from_text({"######", "#.....", "#..#..", "#.....", "######"});
    for (Source s : {kGray, kPacked, kRuns}) {
        r = rect_info(bay, s);
        ASSERT_EQ(r.records.size(), 3u);
        EXPECT_EQ(r.records[1].pixels, 15u);
        EXPECT_EQ(r.records[1].x_max, 5u);
        EXPECT_EQ(r.records[2].pixels, 1u);
        EXPECT_EQ(r.records[2].x_min, 3u);
        EXPECT_EQ(r.records[2].y_min, 2u);
    }
}

TEST(RstGetLabelRectInfo, RecordPointersAreReplacedOnce) {
    // The vector owns the records: calling again replaces them, each freed exactly once.
    std::vector<std::unique_ptr<RstLabelRect>> records;
    uint32_t n = 0;
    for (const Mask& m : {from_text({"#.#", "...", "#.."}), from_text({"..#", "..."}), blank(3, 3)}) {
        RstGetLabelRectInfo* stage = RstGetLabelRectInfo::create(packed_source(m), 255, &n, &records);
        ASSERT_NE(stage, nullptr);
        ASSERT_EQ(records.size(), size_t(n) + 1);
        for (const auto& r : records) ASSERT_NE(r, nullptr);
        if (n) {
            EXPECT_EQ(records[n]->pixels, 1u);
        }
        stage->release();
    }
    EXPECT_EQ(n, 0u);
}

TEST(RstGetLabelRectInfoRLE, ReturnedStageIndexesTheRecords) {
    const Mask m = text_mask(60, 30, 2);
    uint32_t n = 0;
    std::vector<RstLabelRect> records;
    RstLabelingRLE* stage = RstGetLabelRectInfoRLE::create(packed_source(m), &n, &records);
    ASSERT_EQ(records.size(), size_t(n) + 1);
    std::vector<uint32_t> pixels(n + 1, 0);
    uint32_t y = 0;
    for (const Bytes& l : drain(stage)) {
        for (const auto& [v, s, e] : labelled_runs(l)) {
            ASSERT_GE(v, 1u);
            ASSERT_LE(v, n);
            EXPECT_LE(records[v].x_min, uint32_t(s));
            EXPECT_GE(records[v].x_max, uint32_t(e));
            EXPECT_LE(records[v].y_min, y);
            EXPECT_GE(records[v].y_max, y);
            pixels[v] += uint32_t(e - s + 1);
        }
        ++y;
    }
    EXPECT_EQ(y, 30u);
    for (uint32_t v = 1; v <= n; ++v) EXPECT_EQ(pixels[v], records[v].pixels) << v;
    stage->release();
    const Result first = rect_info(m, kPacked);
    ASSERT_EQ(first.records.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(std::memcmp(&first.records[i], &records[i], sizeof(RstLabelRect)), 0) << i;
}

std::vector<uint32_t> flat_records(const std::vector<RstLabelRect>& records) {
    std::vector<uint32_t> v;
    for (const RstLabelRect& r : records) v.insert(v.end(), {r.x_min, r.x_max, r.y_min, r.y_max, r.pixels});
    return v;
}

TEST(RstLabeling, MasksAgainstScipy) {
    const char* program =
        "l, n = ndimage.label(m, structure=np.ones((3, 3), int))\n"
        "c = np.bincount(l.ravel(), minlength=n + 1)\n"
        "r = [W, 0, H, 0, 0]\n"
        "for i, s in enumerate(ndimage.find_objects(l)):\n"
        "    r += [s[1].start, s[1].stop - 1, s[0].start, s[0].stop - 1, c[i + 1]]\n"
        "out = np.concatenate([[n], l.ravel(), r])\n";
    struct Case {
        const char* name;
        Mask mask;
    } cases[] = {
        {"random 10 %", random_mask(61, 37, 7, 10)},
        {"random 45 %", random_mask(40, 50, 8, 45)},
        {"random 60 %, width 33", random_mask(33, 20, 9, 60)},
        {"text", text_mask(150, 70, 4)},
    };
    for (const Case& c : cases) {
        const uint32_t w = uint32_t(c.mask[0].size()), h = uint32_t(c.mask.size());
        const std::vector<uint32_t> want = scipy_on_mask(c.mask, program);
        ASSERT_GT(want.size(), size_t(w) * h) << c.name;
        const uint32_t n = want[0];
        const Labels labels(want.begin() + 1, want.begin() + 1 + w * h);
        const std::vector<uint32_t> records(want.begin() + 1 + w * h, want.end());
        ASSERT_EQ(records.size(), 5 * (size_t(n) + 1)) << c.name;
        for (Source s : {kGray, kPacked, kRuns}) {
            const Result r = rect_info(c.mask, s);
            EXPECT_EQ(r.n, n) << c.name;
            EXPECT_EQ(r.labels, labels) << c.name << " source " << s;
            EXPECT_EQ(flat_records(r.records), records) << c.name << " source " << s;
        }
        const Result rle = rect_info_rle(c.mask, kRuns);
        EXPECT_EQ(rle.n, n) << c.name;
        EXPECT_EQ(rle.labels, labels) << c.name;
        EXPECT_EQ(flat_records(rle.records), records) << c.name;
    }
}

}  // namespace
