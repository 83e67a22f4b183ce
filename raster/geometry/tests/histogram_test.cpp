// Histograms: counts against a naive count, the pass-through from the first line, refusals.
#include <gtest/gtest.h>

#include <random>

#include "RstColorType.h"
#include "RstHistogram.h"
#include "RstStatus.h"
#include "color_fixtures.h"

namespace {

TEST(HistogramData, BinsFromBits) {
    EXPECT_EQ(RstHistogramData(1).bin_count(), 2u);
    RstHistogramData h(8);
    EXPECT_EQ(h.bin_count(), 256u);
    h.add(7, 3);
    h.add(300);  // past the last bin: ignored, never written
    EXPECT_EQ(h.get(7), 3u);
    EXPECT_EQ(h.total(), 3u);
    EXPECT_EQ(thrown_status([] { RstHistogramData bad(0); }), RST_ERROR_ARGUMENT);
}

TEST(Histogram, CountsLikeANaiveCountAndPassesLinesOn) {
    struct Case {
        uint32_t width, height;
        int samples;
    } cases[] = {{2, 2, 1}, {7, 5, 1}, {10, 10, 3}, {33, 7, 4}};  // one channel counts its own way
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        std::vector<std::vector<unsigned char>> lines(c.height);
        std::vector<std::vector<uint32_t>> naive(static_cast<size_t>(c.samples), std::vector<uint32_t>(256));
        for (auto& l : lines) {
            l.resize(c.width * static_cast<uint32_t>(c.samples));
            for (size_t i = 0; i < l.size(); ++i) {
                l[i] = static_cast<unsigned char>(rng() % 4 == 0 ? 255 : rng() & 0xFF);
                ++naive[i % static_cast<size_t>(c.samples)][l[i]];
            }
        }
        auto* src = new LineSource(make_header(c.width, 8, c.samples, RstColorType::none(), RST_COMPONENT_UINT, c.height),
                                   lines);
        std::vector<RstHistogramData> hist(5, RstHistogramData(1));  // emptied and refilled
        RstHistogram* s = RstHistogram::create(src, &hist);
        StageRelease r(s);
        ASSERT_EQ(hist.size(), static_cast<size_t>(c.samples));
        for (int ch = 0; ch < c.samples; ++ch) {
            EXPECT_EQ(hist[ch].bin_count(), 256u);
            EXPECT_EQ(hist[ch].total(), c.width * c.height);
            for (uint32_t v = 0; v < 256; ++v) ASSERT_EQ(hist[ch].get(v), naive[ch][v]) << "channel " << ch << " bin " << v;
        }
        std::vector<unsigned char> all;
        for (auto& l : lines) all.insert(all.end(), l.begin(), l.end());
        EXPECT_EQ(read_all(s), all);
    }
}

TEST(Histogram, SmallImageAndPureRed) {
    std::vector<RstHistogramData> hist;
    RstHistogram* s = RstHistogram::create(
        new LineSource(make_header(2, 8, 1, RstColorType::gray(), RST_COMPONENT_UINT, 2), {{0, 0}, {7, 255}}), &hist);
    StageRelease r(s);
    ASSERT_EQ(hist.size(), 1u);
    EXPECT_EQ(hist[0].get(0), 2u);
    EXPECT_EQ(hist[0].get(7), 1u);
    EXPECT_EQ(hist[0].get(255), 1u);
    EXPECT_EQ(hist[0].total(), 4u);
    std::vector<unsigned char> red;
    for (int i = 0; i < 10; ++i) red.insert(red.end(), {255, 0, 0});
    std::vector<RstHistogramData> rgb;
    RstHistogram* s2 = RstHistogram::create(
        new LineSource(make_header(10, 8, 3, RstColorType::rgb(), RST_COMPONENT_UINT, 10),
                       std::vector<std::vector<unsigned char>>(10, red)),
        &rgb);
    StageRelease r2(s2);
    EXPECT_EQ(rgb[0].get(255), 100u);
    EXPECT_EQ(rgb[1].get(0), 100u);
    EXPECT_EQ(rgb[2].get(0), 100u);
}

TEST(Histogram, Refusals) {
    std::vector<RstHistogramData> hist;
    EXPECT_EQ(thrown_status([&] { RstHistogram::create(nullptr, &hist); }), RST_ERROR_ARGUMENT);
    for (int bits : {1, 16}) {
        RstRead* src = make_source(make_header(8, bits, 1, RstColorType::gray()), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(thrown_status([&] { RstHistogram::create(src, &hist); }), RST_ERROR_UNSUITABLE) << bits;
        src->release();
    }
    // A line shorter than the header promised: the vector is left empty.
    auto* shortsrc = new LineSource(make_header(4, 8, 1, RstColorType::gray(), RST_COMPONENT_UINT, 3),
                                    {{1, 2, 3, 4}, {1, 2}});
    hist.assign(2, RstHistogramData(8));
    EXPECT_EQ(thrown_status([&] { RstHistogram::create(shortsrc, &hist); }), RST_ERROR_UNSUITABLE);
    EXPECT_TRUE(hist.empty());
    shortsrc->release();
}

}  // namespace
