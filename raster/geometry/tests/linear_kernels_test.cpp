// The linear interpolation kernels: the AVX2 ones against the portable ones over line lengths
// around their steps, every weight's edge (0, 2048, 4095) and random ones, pairs that go
// forwards, backwards (a mirrored width) and repeat, each line exactly as long as it is read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RstLinearKernels.h"
#include "RstSimd.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes noise(size_t n, std::mt19937& rng) {
    Bytes b(n);
    for (unsigned char& v : b) v = static_cast<unsigned char>(rng() % 5 == 0 ? 255 * (rng() % 2) : rng());
    return b;
}

TEST(RstLinearKernels, BlendGivesThePortableBytes) {
    if (rst_cpu_simd_level() < kRstSimdAvx2) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(141);
    for (size_t n : {size_t(0), size_t(1), size_t(31), size_t(32), size_t(33), size_t(7440)})
        for (uint32_t f : {0u, 1u, 2048u, 4095u, 1234u}) {
            const Bytes up = noise(n, rng), low = noise(n, rng);
            Bytes got(n + 1, 0xA5), want(n + 1, 0xA5);
            kRstLinearKernelsAvx2.blend(up.data(), low.data(), f, n, got.data());
            kRstLinearKernelsPortable.blend(up.data(), low.data(), f, n, want.data());
            EXPECT_EQ(got, want) << n << " bytes, f " << f;
        }
}

TEST(RstLinearKernels, WidthAndHalvesGiveThePortableBytes) {
    if (rst_cpu_simd_level() < kRstSimdAvx2) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(50);
    for (int bytes : {1, 3, 4})
        for (size_t n : {size_t(0), size_t(1), size_t(5), size_t(7), size_t(8), size_t(9), size_t(33), size_t(1240)})
            for (int order = 0; order < 3; ++order) {
                SCOPED_TRACE(std::to_string(bytes) + " bytes, " + std::to_string(n) + " pixels, order " +
                             std::to_string(order));
                // A source line of n + 2 pixels and the sixteen bytes the kernels may read past it.
                const size_t source = n + 2;
                const Bytes line = noise(source * size_t(bytes) + 16, rng);
                std::vector<RstLinearTap> taps(n);
                for (size_t i = 0; i < n; ++i) {
                    const size_t pixel = order == 0 ? i : order == 1 ? n - i : rng() % (n + 1);
                    const uint32_t f = i % 4 == 0 ? 0 : i % 4 == 1 ? 4095 : i % 4 == 2 ? 2048 : rng() % 4096;
                    taps[i] = {uint32_t(pixel * size_t(bytes)), rst_linear_weights(f)};
                }
                Bytes got(n * size_t(bytes) + 1, 0xA5), want(n * size_t(bytes) + 1, 0xA5);
                const auto pick = [bytes](const RstLinearKernels& k) {
                    return bytes == 1 ? k.width1 : bytes == 3 ? k.width3 : k.width4;
                };
                pick(kRstLinearKernelsAvx2)(line.data(), taps.data(), n, got.data());
                pick(kRstLinearKernelsPortable)(line.data(), taps.data(), n, want.data());
                EXPECT_EQ(got, want);
                if (bytes == 4) continue;
                // Halving reads 2n pixels from the line's start.
                const Bytes wide = noise(2 * n * size_t(bytes) + 16, rng);
                Bytes halves(n * size_t(bytes) + 1, 0xA5), reference(n * size_t(bytes) + 1, 0xA5);
                (bytes == 1 ? kRstLinearKernelsAvx2.halve1 : kRstLinearKernelsAvx2.halve3)(wide.data(), n, halves.data());
                (bytes == 1 ? kRstLinearKernelsPortable.halve1 : kRstLinearKernelsPortable.halve3)(wide.data(), n,
                                                                                                   reference.data());
                EXPECT_EQ(halves, reference);
                // A halving step is the general kernel with every weight 2048.
                for (size_t i = 0; i < n; ++i) taps[i] = {uint32_t(2 * i * size_t(bytes)), rst_linear_weights(2048)};
                Bytes general(n * size_t(bytes) + 1, 0xA5);
                pick(kRstLinearKernelsPortable)(wide.data(), taps.data(), n, general.data());
                EXPECT_EQ(halves, general);
            }
}

}  // namespace
