// The rounded window mean by reciprocal: equal to the formula it replaces for every sum a
// window can have, at the lengths the scaling stages meet and at the edges of the multiply;
// and the line kernels that use it, the AVX2 ones against the portable ones.
#include <gtest/gtest.h>

#include <random>

#include "RstAreaKernels.h"
#include "RstAreaMean.h"
#include "RstSimd.h"

namespace {

// Every sum for short windows; for long ones the sums where the rounding turns (odd multiples
// of half the length, and one either side), both ends, and random ones.
std::vector<uint64_t> sums_of(uint64_t length, std::mt19937_64& rng) {
    std::vector<uint64_t> sums;
    if (length <= 512) {
        for (uint64_t s = 0; s <= 255 * length; ++s) sums.push_back(s);
        return sums;
    }
    for (uint64_t k = 1; k < 511; k += 2)
        for (int64_t e : {-1, 0, 1}) sums.push_back(uint64_t(int64_t(k * length / 2) + e));
    sums.push_back(0);
    sums.push_back(255 * length);
    std::uniform_int_distribution<uint64_t> any(0, 255 * length);
    for (int i = 0; i < 4000; ++i) sums.push_back(any(rng));
    return sums;
}

TEST(RstAreaMean, EqualsTheDividedFormula) {
    std::mt19937_64 rng(61);
    std::vector<uint64_t> lengths;
    for (uint64_t l = 1; l <= 512; ++l) lengths.push_back(l);
    // Steps S × 4096 / n of reductions by no whole factor (70 %, 2/3, 1/3, 0.9, 0.1 %).
    for (uint64_t l : {5851u, 6144u, 12288u, 4551u, 4096000u, 4095u, 4097u, 8191u}) lengths.push_back(l);
    // The longest multiplied window, and the first that divides.
    for (uint64_t l : {RstAreaMean::kLongestMultiplied - 1, RstAreaMean::kLongestMultiplied,
                       RstAreaMean::kLongestMultiplied + 1, uint64_t(INT32_MAX)})
        lengths.push_back(l);
    for (uint64_t length : lengths) {
        const RstAreaMean mean(length);
        for (uint64_t s : sums_of(length, rng))
            ASSERT_EQ(int(mean(s)), int(RstAreaMean::divided(s, length))) << "sum " << s << " of length " << length;
    }
}

TEST(RstAreaKernels, VectorKernelsGiveThePortableSums) {
    if (rst_cpu_simd_level() < kRstSimdAvx2) GTEST_SKIP() << "no AVX2 on this processor";
    const RstAreaKernels& p = kRstAreaKernelsPortable;
    const RstAreaKernels& v = kRstAreaKernelsAvx2;
    std::mt19937 rng(62);
    // Lengths around the vector widths (8 sums, 16 means a step) and a line of a page.
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(15), size_t(16), size_t(17), size_t(33), size_t(7441)}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        std::vector<unsigned char> a(n), b(n);
        for (size_t i = 0; i < n; ++i) a[i] = static_cast<unsigned char>(rng()), b[i] = static_cast<unsigned char>(rng());
        std::vector<uint32_t> ours(n), want(n);
        v.start(ours.data(), a.data(), n, 1755);
        p.start(want.data(), a.data(), n, 1755);
        EXPECT_EQ(ours, want);
        v.add(ours.data(), b.data(), n, 4096);
        p.add(want.data(), b.data(), n, 4096);
        EXPECT_EQ(ours, want);
        // Halving both ways: n pixels from two lines of 2 n, their bytes at random and at the
        // ends (four 255s, four 0s, the half-way sums that round up).
        for (const size_t bytes : {size_t(1), size_t(3)}) {
            std::vector<unsigned char> up(2 * n * bytes), down(2 * n * bytes);
            for (size_t i = 0; i < up.size(); ++i) {
                const unsigned r = rng() % 4;
                up[i] = r == 0 ? 255 : r == 1 ? 0 : static_cast<unsigned char>(rng());
                down[i] = r == 0 ? 255 : r == 1 ? 0 : static_cast<unsigned char>(rng() | 1);
            }
            std::vector<unsigned char> got(n * bytes + 1, 7), expected(n * bytes + 1, 7);
            (bytes == 1 ? v.quarter1 : v.quarter3)(up.data(), down.data(), n, got.data());
            (bytes == 1 ? p.quarter1 : p.quarter3)(up.data(), down.data(), n, expected.data());
            EXPECT_EQ(got, expected) << bytes << " bytes a pixel";
            for (size_t i = 0; i < n * bytes; ++i) {
                const size_t j = 2 * bytes * (i / bytes) + i % bytes;
                ASSERT_EQ(int(expected[i]), (up[j] + up[j + bytes] + down[j] + down[j + bytes] + 2) / 4) << i;
            }
        }
        // Sums anywhere in a window's range, its ends included.
        for (uint64_t length : {uint64_t(4097), uint64_t(5851), uint64_t(12288), RstAreaMean::kLongestMultiplied}) {
            const RstAreaMean mean(length);
            std::uniform_int_distribution<uint64_t> any(0, 255 * length);
            std::vector<uint32_t> sums(n);
            for (size_t i = 0; i < n; ++i) sums[i] = uint32_t(i % 5 == 0 ? 255 * length : i % 5 == 1 ? 0 : any(rng));
            std::vector<unsigned char> got(n), expected(n);
            v.means(sums.data(), got.data(), n, mean);
            p.means(sums.data(), expected.data(), n, mean);
            EXPECT_EQ(got, expected) << "length " << length;
        }
    }
}

}  // namespace
