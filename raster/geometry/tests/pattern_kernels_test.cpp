// The pattern matcher's row pass: the AVX2 kernel against the portable one, and both against
// the matcher's own centre and near-side tests written out with their divisions, so that no
// pixel those tests let through is left out (the pass may keep more; the matcher decides them).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "RstPatternKernels.h"
#include "RstSimd.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The matcher's first two tests as it states them: the centre mean above the contrast and at
// most the spread below the centre maximum; the least near-side mean r below 255 - contrast
// and the centre mean above r + contrast.
bool passes(const std::vector<Bytes>& centre, const std::vector<std::vector<Bytes>>& near, size_t x, int contrast,
            int spread) {
    int sc = 0, max_c = 0;
    for (const Bytes& l : centre) {
        sc += l[x];
        max_c = std::max(max_c, int(l[x]));
    }
    const int mean_c = sc / int(centre.size());
    if (max_c - mean_c > spread || mean_c <= contrast) return false;
    int r = 256;
    for (const auto& group : near) {
        int sum = 0;
        for (const Bytes& l : group) sum += l[x];
        r = std::min(r, sum / int(group.size()));
    }
    return r < 255 - contrast && mean_c > r + contrast;
}

TEST(RstPatternKernels, NoPixelTheTestsPassIsLeftOutAndTheKernelsAgree) {
    const bool vector = rst_cpu_simd_level() >= kRstSimdAvx2;
    std::mt19937 rng(132);
    struct Shape {
        int centre, near;
    };
    // The two kernels the rule-line chain uses (1 and 9 centre cells, 1 and 3 near ones a side),
    // a wider one and one past the 16-bit lanes, which both kernels run cell by cell.
    for (const Shape shape : {Shape{1, 1}, Shape{9, 3}, Shape{4, 16}, Shape{9, 8}}) {
        for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(33), size_t(1240)}) {
            for (const auto& [contrast, spread] : {std::pair{10, 70}, std::pair{30, 120}, std::pair{0, 0}, std::pair{255, 255}}) {
                // Dark strokes on light ground and noise, so that every test meets both outcomes.
                auto line = [&] {
                    Bytes l(n);
                    for (unsigned char& b : l) b = static_cast<unsigned char>(rng() % 3 == 0 ? 200 + rng() % 56 : rng() % 256);
                    return l;
                };
                std::vector<Bytes> centre;
                std::vector<std::vector<Bytes>> near(4);
                std::vector<const unsigned char*> centre_at, near_at;
                for (int i = 0; i < shape.centre; ++i) centre.push_back(line());
                for (auto& group : near)
                    for (int i = 0; i < shape.near; ++i) group.push_back(line());
                for (const Bytes& l : centre) centre_at.push_back(l.data());
                for (const auto& group : near)
                    for (const Bytes& l : group) near_at.push_back(l.data());
                RstPatternRows rows;
                rows.centre = centre_at.data();
                rows.sides = near_at.data();
                rows.centre_count = shape.centre;
                std::fill(std::begin(rows.group_count), std::end(rows.group_count), shape.near);
                rows.min_contrast = contrast;
                rows.max_centre_spread = spread;
                SCOPED_TRACE(std::to_string(shape.centre) + "/" + std::to_string(shape.near) + " cells, " +
                             std::to_string(n) + " pixels, contrast " + std::to_string(contrast));
                Bytes want(n + 1, 0xA5), got(n + 1, 0xA5);
                rst_pattern_candidates_portable(rows, n, want.data());
                EXPECT_EQ(want[n], 0xA5);
                size_t kept = 0;
                for (size_t x = 0; x < n; ++x) {
                    if (passes(centre, near, x, contrast, spread)) {
                        ASSERT_EQ(want[x], 1) << "pixel " << x;
                    }
                    kept += want[x];
                }
                if (n == 1240 && contrast == 10) {
                    EXPECT_LT(kept, n);
                }
                if (!vector) continue;
                rst_pattern_candidates_avx2(rows, n, got.data());
                EXPECT_EQ(got, want);
            }
        }
    }
    EXPECT_TRUE(rst_pattern_rows_fit(RstPatternRows{nullptr, nullptr, 9, {3, 3, 3, 3}, 30, 120}));
    EXPECT_FALSE(rst_pattern_rows_fit(RstPatternRows{nullptr, nullptr, 9, {8, 3, 3, 3}, 30, 120}));
}

}  // namespace
