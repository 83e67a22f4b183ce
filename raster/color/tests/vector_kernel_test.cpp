// The vector kernels beside their portable references: the same bytes for every length around
// the vector step and for lines that start off alignment. Kernels the CPU cannot run are
// skipped; the stages' own tests run them through the pipelines both ways (M714E_SIMD=none).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "RstColorKernels.h"
#include "RstSimd.h"
#include "RstSwap3Kernels.h"
#include "RstTransformColorYCbCrToRGBByIPP.h"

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

// The 12-bit fixed-point rule the portable matrix run follows: 32-bit wrapping sums, clipped
// as signed values to 0 ... 255 x 4096, rounded half up.
void reference_matrix(const unsigned char* in, unsigned char* out, uint32_t count, const int32_t* w,
                      const int32_t* off, int n) {
    for (uint32_t p = 0; p < count; ++p)
        for (int j = 0; j < n; ++j) {
            uint32_t acc = off ? uint32_t(off[j]) : 0u;
            for (int k = 0; k < 3; ++k) acc += uint32_t(in[3 * p + k]) * uint32_t(w[3 * j + k]);
            int32_t v = int32_t(acc);
            v = v < 0 ? 0 : (v > (255 << 12) ? 255 << 12 : v);
            out[size_t(n) * p + j] = static_cast<unsigned char>((v + 2048) >> 12);
        }
}

TEST(VectorKernels, MatrixMatchesTheFixedPointRule) {
    if (rst_cpu_simd_level() < kRstSimdAvx2) GTEST_SKIP() << "no AVX2 here";
    struct Case {
        const char* name;
        int32_t w[9];
        int32_t off[3];
        bool offsets;
    };
    const Case cases[] = {
        {"JFIF YCbCr", {1225, 2404, 467, -691, -1357, 2048, 2048, -1715, -333}, {0, 522240, 522240}, true},
        {"gray weights", {1225, 2404, 467, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, false},
        // Beyond 16 bits and near the wrap: the 32-bit multiply path, and sums that overflow.
        {"wide", {70000, -40000, 123456, 8388607, 8388607, 8388607, -2000000, 5000, 1}, {-1, 1 << 30, 0}, true},
        {"at 16-bit edges", {32767, -32768, 32767, -32768, 32767, -32768, 1, -1, 0}, {2047, -2048, 4096 * 255}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t count : {0u, 1u, 15u, 16u, 17u, 33u, 2480u}) {
            std::vector<unsigned char> in = noise(3 * size_t(count), count + 1);
            for (int n : {3, 1}) {
                std::vector<unsigned char> want(size_t(n) * count), got(size_t(n) * count, 0xAA);
                reference_matrix(in.data(), want.data(), count, c.w, c.offsets ? c.off : nullptr, n);
                RstMatrixU8Kernel k = n == 3 ? rst_matrix_3to3_u8_avx2 : rst_matrix_3to1_u8_avx2;
                const uint32_t done = k(in.data(), got.data(), count, c.w, c.offsets ? c.off : nullptr);
                ASSERT_EQ(done, count / 16 * 16);
                // The kernel leaves the last pixels to its caller.
                reference_matrix(in.data() + 3 * size_t(done), got.data() + size_t(n) * done, count - done, c.w,
                                 c.offsets ? c.off : nullptr, n);
                ASSERT_EQ(got, want) << count << " pixels to " << n;
            }
        }
    }
}

// The double rule of the 16-bit matrices: separate multiplies and adds in order, clipped, half up.
template <class Out>
void reference_matrix16(const uint16_t* in, Out* out, uint32_t count, const double* w, const double* off, double high) {
    for (uint32_t p = 0; p < count; ++p)
        for (int j = 0; j < 3; ++j) {
            double acc = off ? off[j] : 0.0;
            for (int k = 0; k < 3; ++k) acc += static_cast<double>(in[3 * p + k]) * w[3 * j + k];
            acc = acc < 0.0 ? 0.0 : (acc > high ? high : acc);
            out[3 * p + j] = static_cast<Out>(acc + 0.5);
        }
}

TEST(VectorKernels, DoubleMatricesMatchTheirRule) {
    if (rst_cpu_simd_level() < kRstSimdAvx2) GTEST_SKIP() << "no AVX2 here";
    // An XYZ-like matrix, one with negative and large weights, and values on the half steps.
    const double xyz[9] = {0.4360747, 0.3850649, 0.1430804, 0.2225045, 0.7168786, 0.0606169, 0.0139322, 0.0971045, 0.7141733};
    const double wild[9] = {1.5, -0.25, 3.0, -2.0, 0.5, 0.5, 0.0039215686, 100.0, -100.0};
    const double off[3] = {0.5, -1000.25, 65535.0 * 0.5};
    for (const double* w : {xyz, wild})
        for (const double* o : {static_cast<const double*>(nullptr), off})
            for (uint32_t count : {0u, 7u, 8u, 9u, 17u, 2480u})
                // Random pixels; and runs of one colour, of lengths that start and end inside and
                // on the eight-pixel steps, which the kernels take from the pixel before.
                for (const bool runs : {false, true}) {
                std::vector<uint16_t> in(3 * size_t(count));
                std::mt19937 rng(count);
                for (auto& v : in) v = static_cast<uint16_t>(rng() % 3 == 0 ? (rng() % 2 ? 65535 : 0) : rng());
                for (uint32_t p = 1; runs && p < count; ++p) {
                    static const uint32_t kRuns[] = {1, 7, 8, 9, 16, 23, 40, 2};
                    uint32_t run = kRuns[rng() % 8];
                    for (; run && p < count; --run, ++p)
                        for (int c = 0; c < 3; ++c) in[3 * size_t(p) + size_t(c)] = in[3 * size_t(p - 1) + size_t(c)];
                }
                std::vector<uint16_t> want16(in.size()), got16(in.size());
                std::vector<uint8_t> want8(in.size()), got8(in.size());
                reference_matrix16(in.data(), want16.data(), count, w, o, 65535.0);
                reference_matrix16(in.data(), want8.data(), count, w, o, 255.0);
                uint32_t done = rst_matrix_3to3_u16_to_u16_avx2(in.data(), got16.data(), count, w, o);
                ASSERT_EQ(done, count / 8 * 8);
                reference_matrix16(in.data() + 3 * size_t(done), got16.data() + 3 * size_t(done), count - done, w, o, 65535.0);
                done = rst_matrix_3to3_u16_to_u8_avx2(in.data(), got8.data(), count, w, o);
                ASSERT_EQ(done, count / 8 * 8);
                reference_matrix16(in.data() + 3 * size_t(done), got8.data() + 3 * size_t(done), count - done, w, o, 255.0);
                ASSERT_EQ(got16, want16) << count << " pixels, runs " << runs;
                ASSERT_EQ(got8, want8) << count << " pixels, runs " << runs;
                }
}

TEST(VectorKernels, YCbCrAndSplitMatchPortable) {
    if (rst_cpu_simd_level() < kRstSimdAvx2) GTEST_SKIP() << "no AVX2 here";
    // Every (Cb, Cr) pair once, with Y sweeping: the saturating corners included.
    const uint32_t n = 256 * 256;
    std::vector<unsigned char> y(n), cb(n), cr(n);
    for (uint32_t i = 0; i < n; ++i) {
        cb[i] = static_cast<unsigned char>(i >> 8);
        cr[i] = static_cast<unsigned char>(i);
        y[i] = static_cast<unsigned char>(i * 7 + (i >> 8));
    }
    for (uint32_t count : {0u, 5u, 16u, 31u, n}) {
        std::vector<unsigned char> want(3 * size_t(count)), got(3 * size_t(count));
        rst_ycbcr_to_rgb_planes_portable(y.data(), cb.data(), cr.data(), want.data(), count);
        rst_ycbcr_to_rgb_planes_avx2(y.data(), cb.data(), cr.data(), got.data(), count);
        ASSERT_EQ(got, want) << count << " pixels";

        std::vector<unsigned char> a(size_t(count) * 3), b(a.size());
        rst_split3_portable(want.data(), a.data(), a.data() + count, a.data() + 2 * size_t(count), count);
        rst_split3_avx2(want.data(), b.data(), b.data() + count, b.data() + 2 * size_t(count), count);
        ASSERT_EQ(a, b) << count << " pixels split";
    }
}

}  // namespace
