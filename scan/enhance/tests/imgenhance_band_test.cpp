// A whole A4 page at 300 dpi corrected band by band, in place as the TWAIN source corrects it,
// equals the page corrected in one band: the correction has no state across bands or rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "enhance_fixture.h"

namespace {

using enhance_test::Enhance;

constexpr WORD kPageWidth = 2480, kPageLines = 3508;

// A photo-like page: a lightness gradient with moderate colour, a shadowed corner and a
// little hashed noise, so that the preview is judged natural.
std::vector<BYTE> make_page(int lo) {
    std::vector<BYTE> px(size_t{kPageWidth} * kPageLines * 3);
    for (int y = 0; y < kPageLines; ++y) {
        for (int x = 0; x < kPageWidth; ++x) {
            const double u = double(x) / kPageWidth, v = double(y) / kPageLines;
            const double lum = (255 - lo) * (0.65 * u + 0.35 * v);
            const double cr = 60 * (u - 0.5), cb = 60 * (0.5 - v);
            const double shade = std::min(1.0, (u * u + v * v) / 0.15);
            const double rgb[3] = {lum + cr, lum - 0.5 * cr - 0.3 * cb, lum + cb};
            const unsigned hash = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
            BYTE* p = &px[(size_t{kPageWidth} * y + x) * 3];
            for (int c = 0; c < 3; ++c) {
                const int noise = int((hash >> (8 * c)) % 9) - 4;
                const int value = lo + int(shade * std::clamp(rgb[c], 0.0, 255.0 - lo)) + noise;
                p[2 - c] = static_cast<BYTE>(std::clamp(value, lo, 255));  // blue, green, red in memory
            }
        }
    }
    return px;
}

// Every step-th pixel of every step-th line: a preview of the page at a lower resolution.
std::vector<BYTE> preview_of(const std::vector<BYTE>& page, int step, WORD* width, WORD* lines) {
    *width = static_cast<WORD>((kPageWidth + step - 1) / step);
    *lines = static_cast<WORD>((kPageLines + step - 1) / step);
    std::vector<BYTE> out;
    for (int y = 0; y < kPageLines; y += step)
        for (int x = 0; x < kPageWidth; x += step) out.insert(out.end(), &page[(size_t{kPageWidth} * y + x) * 3],
                                                              &page[(size_t{kPageWidth} * y + x) * 3] + 3);
    return out;
}

struct BandCase {
    const char* name;
    int lo;           // darkest level of the page
    int previewStep;  // 4: more than 4096 samples (saturation table); 16: fewer (per pixel)
    int colourFlag;
    bool table;
};

class PageBands : public Enhance, public ::testing::WithParamInterface<BandCase> {};

TEST_P(PageBands, BandByBandEqualsOneBand) {
    const BandCase& c = GetParam();
    const std::vector<BYTE> page = make_page(c.lo);
    WORD pw = 0, pl = 0;
    const std::vector<BYTE> preview = preview_of(page, c.previewStep, &pw, &pl);
    ClarixHandle* h = fresh(3);
    ASSERT_EQ(param(h, preview.data(), pw, pl), 0);
    ASSERT_EQ(finish(h), 0);
    ASSERT_EQ(h->colourFlag, c.colourFlag);
    ASSERT_EQ(h->satTable != nullptr, c.table);

    std::vector<BYTE> whole(page.size());
    ASSERT_EQ(correct(h, page.data(), whole.data(), kPageWidth, kPageLines), 0);
    EXPECT_NE(whole, page);

    std::vector<BYTE> banded = page;
    const WORD heights[] = {1, 3, 64, 255, 17, 128};
    WORD y = 0;
    for (size_t i = 0; y < kPageLines; ++i) {
        const WORD n = std::min<WORD>(heights[i % std::size(heights)], static_cast<WORD>(kPageLines - y));
        BYTE* band = &banded[size_t{kPageWidth} * y * 3];
        ASSERT_EQ(correct(h, band, band, kPageWidth, n), 0);
        y = static_cast<WORD>(y + n);
    }
    EXPECT_TRUE(banded == whole);
}

INSTANTIATE_TEST_SUITE_P(A4, PageBands,
                         ::testing::Values(BandCase{"FullWithTable", 0, 4, kClarixFullSaturation, true},
                                           BandCase{"FullPerPixel", 0, 16, kClarixFullSaturation, false},
                                           BandCase{"Partial", 18, 4, kClarixPartialSaturation, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
