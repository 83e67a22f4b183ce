// Per-label histograms (under the components, per channel, and on their outer contours) and
// label removal and extraction by renumber tables, against brute-force counts over the label
// image, with the refusals that keep hostile labels from indexing past a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "RstLabelHistogram.h"
#include "RstLabelRect.h"
#include "RstModifyLabel.h"
#include "RstStatus.h"
#include "mask_fixtures.h"
#include "thrown_status.h"

namespace {

Mask from_pixels(uint32_t w, uint32_t h, std::initializer_list<std::pair<int, int>> pixels) {
    Mask m = blank(w, h);
    for (auto [x, y] : pixels) m[size_t(y)][size_t(x)] = 1;
    return m;
}

Mask from_square(uint32_t w, uint32_t h, uint32_t x0, uint32_t y0, uint32_t size) {
    Mask m = blank(w, h);
    for (uint32_t y = y0; y < y0 + size; ++y)
        for (uint32_t x = x0; x < x0 + size; ++x) m[y][x] = 1;
    return m;
}

// A 3 × 3 square at (x0, y0) without its centre.
Mask from_ring(uint32_t w, uint32_t h, uint32_t x0, uint32_t y0) {
    Mask m = from_square(w, h, x0, y0, 3);
    m[y0 + 1][x0 + 1] = 0;
    return m;
}

// The mask's labels: the label image as rows and the count, from the label-image form.
struct Labelled {
    uint32_t n = 0;
    std::vector<std::vector<uint32_t>> rows;
};

Labelled label(const Mask& m) {
    Labelled l;
    std::vector<RstLabelRect> records;
    RstGetLabelRectInfo* stage = RstGetLabelRectInfo::create(packed_source(m), 255, &l.n, &records);
    for (const Bytes& line : drain(stage)) {
        std::vector<uint32_t> row(line.size() / 4);
        std::memcpy(row.data(), line.data(), line.size());
        l.rows.push_back(row);
    }
    stage->release();
    return l;
}

RstRead* label_image_stage(const Mask& m) {
    uint32_t n = 0;
    std::vector<RstLabelRect> records;
    return RstGetLabelRectInfo::create(packed_source(m), 255, &n, &records);
}

RstRead* label_runs_stage(const Mask& m, uint32_t* n = nullptr) {
    uint32_t count = 0;
    return RstLabelingRLE::create(run_source(m), n ? n : &count);
}

std::vector<Bytes> image_lines(uint32_t w, uint32_t h, int samples, uint32_t seed) {
    return random_lines(image_header(w, h, 8, samples), seed);
}

// Brute force: per label, per channel, the bins of the values under the label.
using Counts = std::vector<std::vector<std::vector<uint32_t>>>;  // [label][channel][value]
Counts under_labels(const Labelled& l, const std::vector<Bytes>& image, int samples) {
    Counts c(l.n + 1, std::vector<std::vector<uint32_t>>(size_t(samples), std::vector<uint32_t>(256, 0)));
    for (size_t y = 0; y < l.rows.size(); ++y)
        for (size_t x = 0; x < l.rows[y].size(); ++x)
            if (const uint32_t v = l.rows[y][x])
                for (int k = 0; k < samples; ++k) ++c[v][size_t(k)][image[y][x * size_t(samples) + size_t(k)]];
    return c;
}

// Brute force: per label, the values of the pixels not of the label with a neighbour of it.
std::vector<std::vector<uint32_t>> contours(const Labelled& l, const std::vector<Bytes>& image) {
    std::vector<std::vector<uint32_t>> c(l.n + 1, std::vector<uint32_t>(256, 0));
    const int h = int(l.rows.size()), w = int(l.rows[0].size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::vector<uint32_t> seen;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    const uint32_t v = l.rows[size_t(yy)][size_t(xx)];
                    if (v && v != l.rows[size_t(y)][size_t(x)] && std::find(seen.begin(), seen.end(), v) == seen.end()) {
                        seen.push_back(v);
                        ++c[v][image[size_t(y)][size_t(x)]];
                    }
                }
        }
    return c;
}

std::vector<uint32_t> bins_of(const RstHistogramData& h) { return std::vector<uint32_t>(h.bins(), h.bins() + h.bin_count()); }

TEST(RstLabelHistogram, PerLabelAndChannelAgainstBruteForce) {
    const Mask m = text_mask(70, 40, 6);
    const Labelled l = label(m);
    ASSERT_GT(l.n, 10u);
    for (int samples : {1, 3}) {
        const std::vector<Bytes> image = image_lines(70, 40, samples, 9);
        const Counts want = under_labels(l, image, samples);
        // Over the label image.
        RstLabelHistogramForAllLabel::Output out;
        LineSource* src = LineSource::create(image_header(70, 40, 8, samples), image);
        RstRead* stage = RstLabelHistogramForAllLabel::create(src, label_image_stage(m), &out, l.n);
        ASSERT_EQ(out.size(), size_t(l.n) + 1);
        EXPECT_EQ(out[0], nullptr);
        for (uint32_t v = 1; v <= l.n; ++v) {
            ASSERT_EQ(out[v]->size(), size_t(samples));
            for (int k = 0; k < samples; ++k) EXPECT_EQ(bins_of((*out[v])[size_t(k)]), want[v][size_t(k)]) << v << "/" << k;
        }
        // The image comes back whole from its first line.
        EXPECT_EQ(drain(stage), image);
        stage->release();
        // Over labelled run lists; empty label lines pass the image lines by unread.
        std::vector<RstHistogramSet> sets;
        src = LineSource::create(image_header(70, 40, 8, samples), image);
        stage = RstLabelHistogramForAllLabelRLE::create(src, label_runs_stage(m), &sets, l.n);
        ASSERT_EQ(sets.size(), size_t(samples));
        for (uint32_t v = 1; v <= l.n; ++v)
            for (int k = 0; k < samples; ++k) EXPECT_EQ(bins_of(sets[size_t(k)].histogram(v)), want[v][size_t(k)]) << v;
        for (int y : src->read_lines) EXPECT_FALSE(row_runs(m[size_t(y)]).empty()) << "read the empty line " << y;
        EXPECT_LT(src->read_lines.size(), 40u);
        EXPECT_EQ(drain(stage), image);
        stage->release();
    }
}

TEST(RstLabelHistogram, NoLabelsAndTotals) {
    // n = 0: one null entry, nothing counted.
    RstLabelHistogramForAllLabel::Output out;
    out.push_back(std::make_unique<std::vector<RstHistogramData>>(1, RstHistogramData(8)));
    LineSource* src = LineSource::create(image_header(5, 3, 8, 1), image_lines(5, 3, 1, 1));
    RstRead* stage = RstLabelHistogramForAllLabel::create(src, label_image_stage(blank(5, 3)), &out, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], nullptr);
    stage->release();
    // Three channels: every histogram of a label totals its pixels; background is not counted.
    Mask m = blank(6, 4);
    m[1][1] = m[1][2] = m[2][2] = 1;
    m[3][5] = 1;
    src = LineSource::create(image_header(6, 4, 8, 3), image_lines(6, 4, 3, 2));
    std::vector<RstHistogramSet> sets;
    stage = RstLabelHistogramForAllLabelRLE::create(src, label_runs_stage(m), &sets, 2);
    for (const RstHistogramSet& s : sets) {
        EXPECT_EQ(s.total(1), 3u);
        EXPECT_EQ(s.total(2), 1u);
    }
    stage->release();
}

TEST(RstLabelHistogram, OuterContours) {
    struct Case {
        const char* name;
        Mask mask;
        uint32_t label, total;
    } cases[] = {
        {"pixel inside", from_pixels(7, 6, {{3, 2}}), 1, 8},
        {"pixel in a corner", from_pixels(7, 6, {{6, 5}}), 1, 3},
        {"square", from_square(8, 8, 2, 2, 3), 1, 16},
        {"ring with a one-pixel hole", from_ring(7, 7, 1, 1), 1, 16 + 1},
    };
    for (const Case& c : cases) {
        const uint32_t w = uint32_t(c.mask[0].size()), h = uint32_t(c.mask.size());
        RstHistogramSet set(1, 8);
        LineSource* src = LineSource::create(image_header(w, h, 8, 1), image_lines(w, h, 1, 3));
        RstRead* stage = RstLabelHistogramForAllLabelOuterContourRLE::create(src, label_runs_stage(c.mask), &set, 1);
        EXPECT_EQ(set.total(c.label), c.total) << c.name;
        stage->release();
    }
    // Many components, some close together, against the brute-force count.
    for (uint32_t seed : {1u, 2u}) {
        const Mask m = seed == 1 ? text_mask(80, 45, 3) : random_mask(40, 30, 5, 30);
        const uint32_t w = uint32_t(m[0].size()), h = uint32_t(m.size());
        const Labelled l = label(m);
        const std::vector<Bytes> image = image_lines(w, h, 1, seed);
        const auto want = contours(l, image);
        RstHistogramSet set(l.n, 8);
        LineSource* src = LineSource::create(image_header(w, h, 8, 1), image);
        RstRead* stage = RstLabelHistogramForAllLabelOuterContourRLE::create(src, label_runs_stage(m), &set, l.n);
        for (uint32_t v = 1; v <= l.n; ++v) EXPECT_EQ(bins_of(set.histogram(v)), want[v]) << "seed " << seed << " label " << v;
        EXPECT_EQ(drain(stage), image);
        stage->release();
    }
}

TEST(RstLabelHistogram, Refusals) {
    const Mask m = from_pixels(6, 4, {{1, 1}, {4, 2}});  // two labels
    auto image = [] { return LineSource::create(image_header(6, 4, 8, 1), image_lines(6, 4, 1, 4)); };
    RstLabelHistogramForAllLabel::Output out;
    std::vector<RstHistogramSet> sets;
    RstHistogramSet set(1, 8);
    const Mask taller = blank(6, 5);
    // Sources that a refused create leaves are released by the test, as a caller would.
    struct Case {
        const char* name;
        int status;
        std::function<void(RstRead*, RstRead*)> create;
        bool runs;
        const Mask* labelled;
    } cases[] = {
        {"label above n, label image", RST_ERROR_UNSUITABLE,
         [&](RstRead* s, RstRead* l) { RstLabelHistogramForAllLabel::create(s, l, &out, 1); }, false, &m},
        {"label above n, run lists", RST_ERROR_UNSUITABLE,
         [&](RstRead* s, RstRead* l) { RstLabelHistogramForAllLabelRLE::create(s, l, &sets, 1); }, true, &m},
        {"label above n, contours", RST_ERROR_UNSUITABLE,
         [&](RstRead* s, RstRead* l) { RstLabelHistogramForAllLabelOuterContourRLE::create(s, l, &set, 1); }, true, &m},
        {"label image for the run-list form", RST_ERROR_UNSUITABLE,
         [&](RstRead* s, RstRead* l) { RstLabelHistogramForAllLabelRLE::create(s, l, &sets, 2); }, false, &m},
        {"run lists for the label-image form", RST_ERROR_UNSUITABLE,
         [&](RstRead* s, RstRead* l) { RstLabelHistogramForAllLabel::create(s, l, &out, 2); }, true, &m},
        {"contours with n = 0", RST_ERROR_ARGUMENT,
         [&](RstRead* s, RstRead* l) { RstLabelHistogramForAllLabelOuterContourRLE::create(s, l, &set, 0); }, true, &m},
        {"no label stage", RST_ERROR_ARGUMENT,
         [&](RstRead* s, RstRead*) { RstLabelHistogramForAllLabelRLE::create(s, nullptr, &sets, 2); }, true, &m},
        {"labels of another size", RST_ERROR_UNSUITABLE,
         [&](RstRead* s, RstRead* l) { RstLabelHistogramForAllLabelRLE::create(s, l, &sets, 2); }, true, &taller},
    };
    for (const Case& c : cases) {
        LineSource* s = image();
        RstRead* l = c.runs ? label_runs_stage(*c.labelled) : label_image_stage(*c.labelled);
        EXPECT_EQ(thrown_status([&] { c.create(s, l); }), c.status) << c.name;
        s->release();
        l->release();
    }
    // The contour pass reads one byte per pixel: more samples are refused.
    LineSource* rgb = LineSource::create(image_header(6, 4, 8, 3), image_lines(6, 4, 3, 4));
    RstRead* labels = label_runs_stage(m);
    EXPECT_EQ(thrown_status([&] { RstLabelHistogramForAllLabelOuterContourRLE::create(rgb, labels, &set, 2); }),
              RST_ERROR_UNSUITABLE);
    rgb->release();
    labels->release();
}

TEST(RstHistogramSet, AddsOutsideItsRangeAreIgnored) {
    RstHistogramSet set(3, 8);
    set.add(2, 7);
    set.add(0, 7);
    set.add(4, 7);
    set.add(UINT32_MAX, 1);
    EXPECT_EQ(set.total(2), 1u);
    EXPECT_EQ(set.histogram(2).get(7), 1u);
    EXPECT_EQ(set.total(1) + set.total(3), 0u);
    EXPECT_EQ(set.total(0) + set.total(4), 0u);
}

// Labelled run lists as (label, start, end) per line.
using LabelRuns = std::vector<std::vector<std::array<int64_t, 3>>>;
LabelRuns label_runs(const std::vector<Bytes>& lines) {
    LabelRuns out;
    for (const Bytes& l : lines) {
        std::vector<std::array<int64_t, 3>> row;
        for (const LabelledRun& r : labelled_runs(l)) row.push_back({r.label, r.start, r.end});
        out.push_back(row);
    }
    return out;
}

// Eight components: one dot every third column of line 1; line 0 and 2 empty.
const Mask kDots = [] {
    Mask m = blank(24, 3);
    for (int i = 0; i < 8; ++i) m[1][size_t(3 * i)] = 1;
    return m;
}();

TEST(RstRemoveLabelRLE, KeepAndRenumber) {
    const Mask m = from_pixels(12, 4, {{0, 0}, {3, 0}, {6, 1}, {9, 1}, {11, 3}});  // five components
    for (bool renumber : {false, true}) {
        uint32_t n = 0;
        std::vector<RstLabelRect> records;
        RstRead* labels = RstGetLabelRectInfoRLE::create(run_source(m), &n, &records);
        ASSERT_EQ(n, 5u);
        const RstLabelRect two = records[2], five = records[5];
        for (uint32_t v : {1, 3, 4}) records[v].pixels = 0;
        RstRead* stage = RstRemoveLabelRLE::create(labels, &records, renumber);
        const std::vector<Bytes> lines = drain(stage);
        stage->release();
        const uint32_t a = renumber ? 1 : 2, b = renumber ? 2 : 5;
        EXPECT_EQ(label_runs(lines), LabelRuns({{{a, 3, 3}}, {}, {}, {{b, 11, 11}}})) << renumber;
        EXPECT_EQ(lines[1].size(), 12u);  // lost all its runs
        if (renumber) {
            ASSERT_EQ(records.size(), 3u);
            EXPECT_EQ(records[0].pixels, 0u);
            EXPECT_EQ(std::memcmp(&records[1], &two, sizeof two), 0);
            EXPECT_EQ(std::memcmp(&records[2], &five, sizeof five), 0);
        } else {
            EXPECT_EQ(records.size(), 6u);
        }
    }
}

TEST(RstExtractLabelRLE, KeepsTheListedLabels) {
    for (bool renumber : {true, false}) {
        const std::vector<uint32_t> keep = {7, 3};
        RstRead* stage = RstExtractLabelRLE::create(label_runs_stage(kDots), &keep, 8, renumber);
        const LabelRuns got = label_runs(drain(stage));
        stage->release();
        const int64_t seven = renumber ? 1 : 7, three = renumber ? 2 : 3;
        EXPECT_EQ(got, LabelRuns({{}, {{three, 6, 6}, {seven, 18, 18}}, {}})) << renumber;
    }
}

TEST(RstModifyLabelRLE, Refusals) {
    std::vector<RstLabelRect> one(1), records(3);
    const std::vector<uint32_t> empty, keep = {2}, too_big = {9};
    struct Case {
        const char* name;
        int status;
        std::function<RstRead*(RstRead*)> create;
    } cases[] = {
        {"fewer than 2 records", RST_ERROR_ARGUMENT, [&](RstRead* s) { return RstRemoveLabelRLE::create(s, &one, false); }},
        {"no records", RST_ERROR_ARGUMENT, [&](RstRead* s) { return RstRemoveLabelRLE::create(s, nullptr, false); }},
        {"empty list", RST_ERROR_ARGUMENT, [&](RstRead* s) { return RstExtractLabelRLE::create(s, &empty, 8, false); }},
        {"n = 0", RST_ERROR_ARGUMENT, [&](RstRead* s) { return RstExtractLabelRLE::create(s, &keep, 0, false); }},
        {"listed label above n", RST_ERROR_ARGUMENT, [&](RstRead* s) { return RstExtractLabelRLE::create(s, &too_big, 8, true); }},
    };
    for (const Case& c : cases) {
        RstRead* labels = label_runs_stage(kDots);
        EXPECT_EQ(thrown_status([&] { c.create(labels); }), c.status) << c.name;
        labels->release();
    }
    EXPECT_EQ(thrown_status([&] { RstRemoveLabelRLE::create(nullptr, &records, false); }), RST_ERROR_ARGUMENT);
    RstRead* image = label_image_stage(kDots);
    EXPECT_EQ(thrown_status([&] { RstRemoveLabelRLE::create(image, &records, false); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(thrown_status([&] { RstExtractLabelRLE::create(image, &keep, 8, false); }), RST_ERROR_UNSUITABLE);
    image->release();
    // Records of another labelling: a label above their count fails the line instead of
    // indexing past the table.
    RstRead* stage = RstRemoveLabelRLE::create(label_runs_stage(kDots), &records, false);
    Bytes line(size_t(stage->read_size()));
    EXPECT_GT(stage->read(line.data()), 0);
    EXPECT_EQ(thrown_status([&] { (void)stage->read(line.data()); }), RST_ERROR_UNSUITABLE);
    stage->release();
}

// The label-image base's table builders, reached through a stage that delivers nothing.
class TableProbe final : public RstRemoveLabel {
public:
    static TableProbe* create(RstRead* source, size_t length) {
        RstCreateGuard guard(source);
        return rst_create_end(new TableProbe(source, length), guard);
    }
    int read(unsigned char*) override { return 0; }
    void reset() override {}
    using RstRemoveLabel::make_table_keep;
    using RstRemoveLabel::make_table_renumber;

private:
    TableProbe(RstRead* source, size_t length) : RstRemoveLabel(source, length, false) {}
};

TEST(RstRemoveLabel, TableBuilders) {
    TableProbe* probe = TableProbe::create(label_image_stage(kDots), 6);
    const RstHeader h(probe);
    EXPECT_EQ(h.bits_per_sample, 32);
    EXPECT_TRUE(RstRemoveLabel::accepts(h));
    std::vector<uint32_t> counts = {0, 4, 0, 2, 0, 7};
    const uint32_t* t = probe->make_table_keep(counts);
    EXPECT_EQ(std::vector<uint32_t>(t, t + 6), std::vector<uint32_t>({0, 1, 0, 3, 0, 5}));
    t = probe->make_table_renumber(counts);
    EXPECT_EQ(std::vector<uint32_t>(t, t + 6), std::vector<uint32_t>({0, 1, 0, 2, 0, 3}));
    EXPECT_EQ(counts, std::vector<uint32_t>({0, 4, 2, 7}));
    std::vector<std::unique_ptr<RstLabelRect>> records;
    for (uint32_t p : {0u, 0u, 5u, 0u, 1u}) records.push_back(std::make_unique<RstLabelRect>(RstLabelRect{p, p, p, p, p}));
    records.insert(records.begin() + 3, nullptr);
    t = probe->make_table_keep(records);
    EXPECT_EQ(std::vector<uint32_t>(t, t + 6), std::vector<uint32_t>({0, 0, 2, 0, 0, 5}));
    t = probe->make_table_renumber(records);
    EXPECT_EQ(std::vector<uint32_t>(t, t + 6), std::vector<uint32_t>({0, 0, 1, 0, 0, 2}));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1]->pixels, 5u);
    EXPECT_EQ(records[2]->pixels, 1u);
    // A vector longer than the table is refused.
    std::vector<uint32_t> long_counts(7, 1);
    EXPECT_EQ(thrown_status([&] { probe->make_table_keep(long_counts); }), RST_ERROR_ARGUMENT);
    probe->release();
}

}  // namespace
