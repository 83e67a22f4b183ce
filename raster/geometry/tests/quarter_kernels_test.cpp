// The quarter-turn gathers: the vector kernels against the portable one over group and batch
// sizes around their block sizes, with each row exactly as long as it is readable (so a load
// past it shows under the address sanitizer) and the bytes between output lines untouched.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RstQuarterKernels.h"
#include "RstSimd.h"

namespace {

using Bytes = std::vector<unsigned char>;

template <int PixelBytes>
void check_sizes() {
    std::mt19937 rng(63 + PixelBytes);
    for (uint32_t count : {1u, 3u, 4u, 5u, 15u, 16u}) {
        for (uint32_t columns : {0u, 1u, 3u, 4u, 5u, 6u, 15u, 16u, 17u, 31u, 32u}) {
            SCOPED_TRACE(std::to_string(PixelBytes) + "-byte pixels, " + std::to_string(count) + " rows, " +
                         std::to_string(columns) + " columns");
            std::vector<Bytes> rows(count, Bytes(size_t(columns) * PixelBytes));
            for (Bytes& r : rows)
                for (unsigned char& b : r) b = static_cast<unsigned char>(rng());
            std::vector<const unsigned char*> pointers;
            for (const Bytes& r : rows) pointers.push_back(r.data());
            const size_t stride = size_t(count) * PixelBytes + 5;
            Bytes got(stride * columns + 1, 0xA5), want(got);
            rst_quarter_vector<PixelBytes>(pointers.data(), count, columns, size_t(columns) * PixelBytes, got.data(), stride);
            rst_quarter_portable<PixelBytes>(pointers.data(), count, columns, size_t(columns) * PixelBytes, want.data(), stride);
            EXPECT_EQ(got, want);
            if (count > 0 && columns > 0) {
                // The portable copy itself: the last row's last pixel lands at the last column's line.
                EXPECT_EQ(want[(columns - 1) * stride + (count - 1) * PixelBytes], rows[count - 1][(columns - 1) * PixelBytes]);
            }
        }
    }
}

TEST(RstQuarterKernels, VectorGathersGiveThePortableBytes) {
    if (rst_cpu_simd_level() < kRstSimdAvx2) GTEST_SKIP() << "no AVX2 on this processor";
    check_sizes<1>();
    check_sizes<3>();
    check_sizes<4>();
}

}  // namespace
