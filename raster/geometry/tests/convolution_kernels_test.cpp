// The convolution line kernel: the AVX2 kernel against the portable one over tap counts (odd
// ones leave a lone tap) and line lengths around its sixteen-sample step, with weights over the
// whole 16-bit range so that sums saturate both ways, each tap's line exactly n bytes long.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RstConvolutionKernels.h"
#include "RstSimd.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(RstConvolutionKernels, VectorKernelGivesThePortableBytes) {
    if (rst_cpu_simd_level() < kRstSimdAvx2) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(64);
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(9), size_t(25)}) {
        for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(100), size_t(7440)}) {
            for (int range : {32767, 4096}) {
                std::uniform_int_distribution<int32_t> weight(-range - (range == 32767 ? 1 : 0), range);
                std::vector<Bytes> lines(count, Bytes(n));
                std::vector<const unsigned char*> taps;
                std::vector<int32_t> weights;
                for (Bytes& l : lines) {
                    for (unsigned char& b : l) b = static_cast<unsigned char>(rng() % 4 == 0 ? 255 : rng());
                    taps.push_back(l.data());
                    weights.push_back(weight(rng));
                }
                for (bool absolute : {false, true}) {
                    SCOPED_TRACE(std::to_string(count) + " taps, " + std::to_string(n) + " samples, weights to " +
                                 std::to_string(range) + (absolute ? ", absolute" : ""));
                    Bytes got(n + 1, 0xA5), want(n + 1, 0xA5);
                    rst_convolve_avx2(taps.data(), weights.data(), count, n, absolute, got.data());
                    rst_convolve_portable(taps.data(), weights.data(), count, n, absolute, want.data());
                    EXPECT_EQ(got, want);
                }
            }
        }
    }
}

}  // namespace
