// The vector kernels beside their portable references: the same bytes for every length around
// the vector step and for lines that start off alignment. Kernels the CPU cannot run are
// skipped; the stages' own tests run them through the pipelines both ways (M714E_SIMD=none).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "RstSimd.h"
#include "RstSwap3Kernels.h"

namespace {

std::vector<unsigned char> noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(n);
    for (auto& b : v) b = static_cast<unsigned char>(rng());
    return v;
}

TEST(VectorKernels, Swap3MatchesPortable) {
    if (rst_cpu_simd_level() < kRstSimdAvx2) GTEST_SKIP() << "no AVX2 here";
    for (int pixels = 0; pixels <= 70; ++pixels)
        for (int offset : {0, 1, 7}) {
            // One guard byte after the line: neither kernel may touch it.
            std::vector<unsigned char> a = noise(size_t(offset + 3 * pixels + 1), unsigned(pixels * 8 + offset));
            std::vector<unsigned char> b = a;
            rst_swap3_portable(a.data() + offset, pixels);
            rst_swap3_avx2(b.data() + offset, pixels);
            ASSERT_EQ(a, b) << pixels << " pixels at offset " << offset;
        }
    std::vector<unsigned char> line = noise(3 * 2480, 3), swapped = line;
    rst_swap3_avx2(swapped.data(), 2480);
    for (int i = 0; i < 2480; ++i) {
        ASSERT_EQ(swapped[3 * i], line[3 * i + 2]);
        ASSERT_EQ(swapped[3 * i + 1], line[3 * i + 1]);
        ASSERT_EQ(swapped[3 * i + 2], line[3 * i]);
    }
}

}  // namespace
