// Segmentation measures (projections, row ranges, histogram sets) and the thin-line and area
// removal over label images, against brute-force counts written from the stages' rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "RstHistogramSet.h"
#include "RstLabelRect.h"
#include "RstProjection.h"
#include "RstRemoveThinLine.h"
#include "RstStatus.h"
#include "mask_fixtures.h"
#include "thrown_status.h"

namespace {

using Rows = std::vector<std::vector<uint32_t>>;

void fill_box(Mask& m, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    for (uint32_t y = y0; y < y0 + h; ++y)
        for (uint32_t x = x0; x < x0 + w; ++x) m[y][x] = 1;
}

Rows label_rows(const std::vector<Bytes>& lines) {
    Rows rows;
    for (const Bytes& line : lines) {
        std::vector<uint32_t> row(line.size() / 4);
        std::memcpy(row.data(), line.data(), row.size() * 4);
        rows.push_back(row);
    }
    return rows;
}

// A labelled mask: the label image's rows and its records, and a fresh label-image stage.
struct Labels {
    explicit Labels(const Mask& m) : mask(m) {
        RstRead* s = stage();
        rows = label_rows(drain(s));
        s->release();
        records_copy = std::move(records);
    }
    RstRead* stage() {
        records.clear();
        return RstGetLabelRectInfo::create(packed_source(mask), 255, &n, &records);
    }
    uint32_t at(uint32_t x, uint32_t y) const { return rows[y][x]; }
    Mask mask;
    uint32_t n = 0;
    Rows rows;
    RstLabelRectList records;
    RstLabelRectList records_copy;
};

// ---- Projections, ranges, histogram sets

TEST(RstProjectionDistribution, CountsBothFormsAndPassesTheImageOn) {
    const Mask m = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 1, 1, 0}};
    for (bool runs : {false, true}) {
        RstProjectionData data;
        RstProjectionDistribution* s = RstProjectionDistribution::create(runs ? run_source(m) : packed_source(m), &data);
        EXPECT_EQ(data.columns, (std::vector<uint32_t>{1, 2, 2, 1}));
        EXPECT_EQ(data.rows, (std::vector<uint32_t>{4, 0, 2}));
        std::vector<Bytes> lines = drain(s);
        if (runs) {
            EXPECT_EQ(unrun(lines, 4), m);
        } else {
            EXPECT_EQ(lines, packed_lines(m));
        }
        s->release();
    }
}

TEST(RstProjectionDistribution, AgainstBruteForceAndEmpty) {
    for (const Mask& m : {random_mask(77, 31, 3, 40), text_mask(120, 40, 2), blank(37, 5)}) {
        const uint32_t w = uint32_t(m[0].size()), h = uint32_t(m.size());
        std::vector<uint32_t> columns(w, 0), rows(h, 0);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) columns[x] += m[y][x], rows[y] += m[y][x];
        for (bool runs : {false, true}) {
            RstProjectionData data;
            RstProjectionDistribution* s =
                RstProjectionDistribution::create(runs ? run_source(m) : packed_source(m), &data);
            EXPECT_EQ(data.columns, columns);
            EXPECT_EQ(data.rows, rows);
            s->release();
        }
        std::vector<uint32_t> both = columns;
        both.insert(both.end(), rows.begin(), rows.end());
        EXPECT_EQ(scipy_on_mask(m, "out = np.concatenate([m.sum(0), m.sum(1)])"), both);
    }
}

TEST(RstProjectionDistribution, Refusals) {
    RstProjectionData data;
    EXPECT_EQ(thrown_status([&] { RstProjectionDistribution::create(nullptr, &data); }), RST_ERROR_ARGUMENT);
    RstRead* gray = LineSource::create(image_header(4, 2, 8, 1), {Bytes(4), Bytes(4)});
    EXPECT_EQ(thrown_status([&] { RstProjectionDistribution::create(gray, &data); }), RST_ERROR_UNSUITABLE);
    gray->release();
    // A source that ends early: the projections are zeroed, not left half counted.
    const Mask m = random_mask(20, 6, 1, 50);
    RstRead* early = LineSource::create(image_header(20, 6, 1, 1), packed_lines(m), 0, 4);
    EXPECT_EQ(thrown_status([&] { RstProjectionDistribution::create(early, &data); }), RST_ERROR_UNSUITABLE);
    early->release();
    EXPECT_TRUE(std::all_of(data.columns.begin(), data.columns.end(), [](uint32_t c) { return c == 0; }));
    EXPECT_TRUE(std::all_of(data.rows.begin(), data.rows.end(), [](uint32_t c) { return c == 0; }));
}

TEST(RstRectangleRange, FullRange) {
    const RstRectangleRange r(10, 3);
    ASSERT_TRUE(r.valid());
    for (uint32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(r.row_start(y), 0u);
        EXPECT_EQ(r.row_end(y), 9u);
    }
    EXPECT_EQ(r.first_row, 0u);
    EXPECT_EQ(r.last_row, 2u);
}

TEST(RstHistogramSet, MeanOfALabel) {
    RstHistogramSet set(3, 8);
    for (uint32_t l = 1; l <= 3; ++l) {
        EXPECT_EQ(set.histogram(l).bin_count(), 256u);
        EXPECT_EQ(set.total(l), 0u);
        EXPECT_EQ(set.mean(l), 0);
    }
    set.add(2, 7);
    EXPECT_EQ(set.total(2), 1u);
    EXPECT_EQ(set.mean(2), 7);
    set.add(2, 10);
    set.add(2, 10);
    EXPECT_EQ(set.mean(2), 9);
    EXPECT_EQ(set.total(1) + set.total(3), 0u);
}

// ---- Thin lines

// Brute force, as the rule is worded: centres (x, y) from (x_min + h, y_min + h) to
// (x_max - h, y_max - h), the box at least 2h + 2 each way, and a block of rows y - h … y + h
// and columns x - h … x + h - 1 all of the label, tried at every centre.
bool block_anywhere(const Labels& l, uint32_t label, uint32_t h) {
    const RstLabelRect& r = *l.records_copy[label];
    const int64_t ys = int64_t(r.y_min) + h, ye = int64_t(r.y_max) - h, xs = int64_t(r.x_min) + h,
                  xe = int64_t(r.x_max) - h;
    if (ys >= ye || xs >= xe) return false;
    for (int64_t y = ys; y <= ye; ++y)
        for (int64_t x = xs; x <= xe; ++x) {
            bool all = true;
            for (int64_t yy = y - h; yy <= y + int64_t(h) && all; ++yy)
                for (int64_t xx = x - h; xx < x + int64_t(h) && all; ++xx) all = l.at(uint32_t(xx), uint32_t(yy)) == label;
            if (all) return true;
        }
    return false;
}

TEST(RstRemoveThinLine, ShapesOfTheBlockRule) {
    Mask m = blank(260, 80);
    fill_box(m, 2, 2, 100, 3);   // a line 3 thick: goes
    fill_box(m, 120, 2, 6, 6);   // 6 × 6: stays
    fill_box(m, 140, 2, 5, 5);   // 5 × 5: goes, the search needs 2h + 2 each way
    fill_box(m, 160, 2, 50, 50);  // a ring of band 2: goes although its box is large
    fill_box(m, 162, 4, 46, 46);
    for (uint32_t y = 4; y < 50; ++y)
        for (uint32_t x = 162; x < 208; ++x) m[y][x] = 0;
    Labels l(m);
    ASSERT_EQ(l.n, 4u);
    RstRemoveThinLine* s = RstRemoveThinLine::create(l.stage(), &l.records, 5, false);
    const Rows out = label_rows(drain(s));
    s->release();
    const uint32_t line = l.at(2, 2), square = l.at(120, 2), small = l.at(140, 2), ring = l.at(160, 2);
    for (uint32_t y = 0; y < 80; ++y)
        for (uint32_t x = 0; x < 260; ++x) {
            const uint32_t v = l.at(x, y);
            EXPECT_EQ(out[y][x], v == square ? square : 0u) << x << "," << y;
        }
    for (uint32_t gone : {line, small, ring}) EXPECT_EQ(l.records[gone]->pixels, 0u);
    EXPECT_EQ(l.records[square]->pixels, 36u);
}

TEST(RstRemoveThinLine, AgainstBruteForceWithRenumbering) {
    // Strokes, and overlapping rectangles whose unions hold blocks in some places only.
    Mask m = text_mask(200, 60, 4);
    std::mt19937 rng(8);
    for (int i = 0; i < 40; ++i) {
        const uint32_t w = 1 + rng() % 12, h = 1 + rng() % 12;
        fill_box(m, rng() % (200 - w), rng() % (60 - h), w, h);
    }
    for (uint32_t width : {1u, 3u, 5u, 6u}) {
        Labels l(m);
        const uint32_t h = width / 2;
        std::vector<uint32_t> want(l.n + 1, 0);
        uint32_t k = 0;
        for (uint32_t v = 1; v <= l.n; ++v)
            if (block_anywhere(l, v, h))
                want[v] = ++k;
        RstRemoveThinLine* s = RstRemoveThinLine::create(l.stage(), &l.records, width, true);
        const Rows first = label_rows(drain(s));
        s->reset();
        EXPECT_EQ(label_rows(drain(s)), first);
        s->release();
        ASSERT_EQ(l.records.size(), size_t(k) + 1) << width;
        for (uint32_t y = 0; y < 60; ++y)
            for (uint32_t x = 0; x < 200; ++x) ASSERT_EQ(first[y][x], want[l.at(x, y)]) << width;
        for (uint32_t v = 1; v <= l.n; ++v)
            if (want[v]) { EXPECT_EQ(l.records[want[v]]->pixels, l.records_copy[v]->pixels); }
        EXPECT_GT(k, 0u);
        EXPECT_LT(k, l.n);
    }
}

TEST(RstRemoveThinLine, SkipAndRefusals) {
    Mask m = blank(20, 10);
    fill_box(m, 2, 2, 8, 7);
    Labels l(m);
    RstRemoveThinLine* s = RstRemoveThinLine::create(l.stage(), &l.records, 3, false);
    EXPECT_EQ(s->skip(8), 8);
    EXPECT_EQ(s->skip(5), 2);
    Bytes line(size_t(s->read_size()));
    EXPECT_EQ(s->read(line.data()), 0);
    s->release();
    RstLabelRectList one;
    one.push_back(std::make_unique<RstLabelRect>());
    RstRead* labels = l.stage();
    RstRead* bits = packed_source(m);
    EXPECT_EQ(thrown_status([&] { RstRemoveThinLine::create(labels, &l.records, 0, false); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { RstRemoveThinLine::create(labels, &one, 3, false); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { RstRemoveThinLine::create(bits, &l.records, 3, false); }), RST_ERROR_UNSUITABLE);
    labels->release();
    bits->release();
}

// ---- Areas

TEST(RstRemoveArea, Thresholds) {
    Mask m = blank(260, 40);
    m[1][1] = 1;  // 9 pixels along a diagonal, in a 9 × 9 box
    for (uint32_t i = 1; i < 9; ++i) m[1 + i][1 + i] = 1;
    fill_box(m, 20, 20, 200, 2);   // two rows high: goes by its height
    fill_box(m, 230, 2, 3, 3);     // nine pixels: goes by its count
    fill_box(m, 240, 20, 4, 3);    // twelve: stays
    Labels l(m);
    ASSERT_EQ(l.n, 4u);
    const uint32_t thresholds[3] = {10, 3, 3};
    RstRemoveArea* s = RstRemoveArea::create(l.stage(), &l.records, thresholds, false, nullptr);
    const Rows out = label_rows(drain(s));
    s->release();
    const uint32_t keep = l.at(240, 20);
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 260; ++x) EXPECT_EQ(out[y][x], l.at(x, y) == keep ? keep : 0u);
    EXPECT_EQ(l.records[0]->pixels, 0u);
}

TEST(RstRemoveArea, ThresholdsAgainstScipy) {
    Mask m = text_mask(180, 70, 21);
    std::mt19937 rng(2);
    for (int i = 0; i < 30; ++i) {
        const uint32_t w = 1 + rng() % 9, h = 1 + rng() % 9;
        fill_box(m, rng() % (180 - w), rng() % (70 - h), w, h);
    }
    Labels l(m);
    const uint32_t thresholds[3] = {12, 4, 5};
    RstRemoveArea* s = RstRemoveArea::create(l.stage(), &l.records, thresholds, false, nullptr);
    const Rows out = label_rows(drain(s));
    s->release();
    const std::vector<uint32_t> want = scipy_on_mask(
        m, "lab, n = ndimage.label(m, structure=np.ones((3, 3), int))\n"
           "count = np.bincount(lab.ravel(), minlength=n + 1)\n"
           "keep = np.zeros(n + 1, np.uint32)\n"
           "for i, sl in enumerate(ndimage.find_objects(lab)):\n"
           "    keep[i + 1] = count[i + 1] >= 12 and sl[1].stop - sl[1].start >= 4 and sl[0].stop - sl[0].start >= 5\n"
           "out = keep[lab]");
    ASSERT_EQ(want.size(), size_t(180) * 70);
    size_t kept = 0;
    for (uint32_t y = 0; y < 70; ++y)
        for (uint32_t x = 0; x < 180; ++x) {
            ASSERT_EQ(out[y][x] != 0, want[size_t(y) * 180 + x] != 0) << x << "," << y;
            if (out[y][x]) { EXPECT_EQ(out[y][x], l.at(x, y)); }
            kept += out[y][x] != 0;
        }
    EXPECT_GT(kept, 0u);
}

TEST(RstRemoveArea, WithoutThresholdsAndRenumbering) {
    const Mask m = text_mask(150, 50, 9);
    Labels l(m);
    for (bool renumber : {false, true}) {
        RstRemoveArea* s = RstRemoveArea::create(l.stage(), &l.records, renumber, nullptr);
        EXPECT_EQ(label_rows(drain(s)), l.rows);
        s->release();
    }
    // Clearing records removes exactly those; renumbering closes the gaps in order.
    RstRead* stage = l.stage();
    for (uint32_t v = 1; v <= l.n; v += 3) *l.records[v] = RstLabelRect{0, 0, 0, 0, 0};
    RstRemoveArea* s = RstRemoveArea::create(stage, &l.records, true, nullptr);
    const Rows out = label_rows(drain(s));
    s->release();
    std::vector<uint32_t> want(l.n + 1, 0);
    uint32_t k = 0;
    for (uint32_t v = 1; v <= l.n; ++v) want[v] = (v - 1) % 3 ? ++k : 0;
    EXPECT_EQ(l.records.size(), size_t(k) + 1);
    for (uint32_t y = 0; y < 50; ++y)
        for (uint32_t x = 0; x < 150; ++x) ASSERT_EQ(out[y][x], want[l.at(x, y)]);
}

TEST(RstRemoveArea, RangeSkipAndRefusals) {
    Mask m = blank(40, 6);
    fill_box(m, 0, 1, 40, 1);  // one row across: removed by its height where the range allows
    Labels l(m);
    RstRectangleRange range(40, 6);
    range.set_row(1, 10, 20);
    const uint32_t thresholds[3] = {1, 1, 2};
    RstRemoveArea* s = RstRemoveArea::create(l.stage(), &l.records, thresholds, false, &range);
    const Rows out = label_rows(drain(s));
    for (uint32_t x = 0; x < 40; ++x) EXPECT_EQ(out[1][x], x >= 10 && x <= 20 ? 0u : l.at(x, 1)) << x;
    s->reset();
    EXPECT_EQ(s->skip(4), 4);
    EXPECT_EQ(s->skip(9), 2);
    Bytes line(size_t(s->read_size()));
    EXPECT_EQ(s->read(line.data()), 0);
    s->release();
    RstLabelRectList one;
    one.push_back(std::make_unique<RstLabelRect>());
    RstRead* labels = l.stage();
    RstRead* bits = packed_source(m);
    EXPECT_EQ(thrown_status([&] { RstRemoveArea::create(labels, &one, false, nullptr); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { RstRemoveArea::create(labels, &l.records, nullptr, false, nullptr); }),
              RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { RstRemoveArea::create(bits, &l.records, false, nullptr); }), RST_ERROR_UNSUITABLE);
    labels->release();
    bits->release();
}

}  // namespace
