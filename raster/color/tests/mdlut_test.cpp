// Multi-dimensional tables: the reorder, the floating-point transformer, the exact fixed-point
// interpolation against a telescoped rational reference, the path choice and the grid sampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "CtMDLUT.h"
#include "RstColorType.h"
#include "RstReadKestrin.h"
#include "RstSimd.h"
#include "RstStatus.h"
#include "RstTransformColorMDLUTLinear.h"
#include "color_fixtures.h"
#include "mdlut_codec.h"

namespace {

using U8 = UIntNBit<8>;
using U16 = UIntNBit<16>;

std::vector<uint8_t> random_table(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> t(n);
    for (auto& v : t) v = static_cast<uint8_t>(rng());
    return t;
}

TEST(MDLUTReorder, TwiceIsTheIdentity) {
    for (uint32_t n : {3u, 4u}) {
        const uint32_t g = 5, m = 3;
        size_t entries = 1;
        for (uint32_t a = 0; a < n; ++a) entries *= g;
        const std::vector<uint8_t> t = random_table(entries * m, n);
        auto once = rst_mdlut_reorder(8, m, g, n, t.data());
        ASSERT_TRUE(once);
        EXPECT_NE(std::memcmp(once.get(), t.data(), t.size()), 0);
        // Entry (i0, i1, i2) at i0 + G i1 + G² i2 moves to i2 + G i1 + G² i0.
        if (n == 3) {
            EXPECT_EQ(once[(2 + g * 1 + g * g * 4) * m], t[(4 + g * 1 + g * g * 2) * m]);
        }
        auto twice = rst_mdlut_reorder(8, m, g, n, once.get());
        EXPECT_EQ(std::memcmp(twice.get(), t.data(), t.size()), 0) << n;
    }
    const uint8_t t[12] = {};
    EXPECT_FALSE(rst_mdlut_reorder(8, 3, 2, 2, t));
    // The create asks for a reorder of two inputs on the fixed-point path and reports -1.
    RstRead* two = make_source(make_header(1, 8, 2, RstColorType::none()), {0, 0});
    EXPECT_EQ(thrown_status([&] { RstTransformColorMDLUTLinear::create(two, 3, 3, t, nullptr, false); }),
              RST_ERROR_MEMORY);
    two->release();
}

TEST(MDLUTLinear, GridPointsInterpolationAndRounding) {
    // G = 3 over RGB, entry value = a function of the grid point, transformer order.
    const uint32_t g = 3;
    std::vector<uint8_t> t(27 * 3);
    for (uint32_t e = 0; e < 27; ++e)
        for (uint32_t k = 0; k < 3; ++k) t[e * 3 + k] = static_cast<uint8_t>(10 * (e % 3) + 40 * (e / 3 % 3) + k);
    CtMDLUTLinear<U8, U8, 3> lut(3, g, t.data());
    const uint8_t in[] = {0, 0, 0, 255, 255, 255, 255, 0, 0, 64, 0, 0};
    uint8_t out[12];
    lut.transform(in, out, 4);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 3)), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(out[3], t[26 * 3]);
    EXPECT_EQ(out[6], 20);
    // 64 / 127.5 of the way from 0 to 10 along channel 0 only: 5.02 → 5.
    EXPECT_EQ(out[9], 5);
    EXPECT_EQ(out[10], 6);
    EXPECT_EQ((CtMDLUTLinear<U8, U8, 3>::round_output(127.5)), 128);
    EXPECT_EQ((CtMDLUTLinear<U8, U8, 3>::round_output(127.49)), 127);
    // A one-axis table just below and above one half: 127 + 127/255 and 127 + 128/255.
    const uint8_t line[2] = {127, 128};
    CtMDLUTLinear<U8, U8, 1> one(1, 2, line);
    const uint8_t v[2] = {127, 128};
    uint8_t o[2];
    one.transform(v, o, 2);
    EXPECT_EQ(o[0], 127);
    EXPECT_EQ(o[1], 128);
}

TEST(MDLUTLinear, LastGridPointForEveryGridAndSharedClone) {
    for (uint32_t g = 2; g <= 40; ++g) {
        std::vector<uint8_t> t(static_cast<size_t>(g) * g * g, 0);
        t.back() = 200;
        CtMDLUTLinear<U8, U8, 3> lut(1, g, t.data());
        const uint8_t in[3] = {255, 255, 255};
        uint8_t out = 0;
        lut.transform(in, &out, 1);
        EXPECT_EQ(out, 200) << "G " << g;
    }
    auto* original = new CtMDLUTLinear<U16, U16, 1>(1, 2, std::vector<uint16_t>{0, 65535}.data());
    std::unique_ptr<ColorTransformer> copy(original->clone());
    using Lut16 = CtMDLUTLinear<U16, U16, 1>;
    EXPECT_EQ(static_cast<Lut16*>(copy.get())->table(), original->table());
    delete original;
    const uint16_t in = 1000;
    uint16_t out = 0;
    copy->transform_buffers(&in, &out, 1);
    EXPECT_EQ(out, 1000);
}

// The exact value by telescoping: e0 + Σ u_j (e_j − e_{j−1}) over a common denominator, floored.
template <class T, int N>
int64_t reference(const T* in, const std::vector<T>& table, uint32_t g, uint32_t q, int m, int k) {
    __int128 d = 1, sum = 0;
    int64_t f[N], s[N];
    uint64_t stride[N], base = 0, st = static_cast<uint64_t>(m);
    for (int a = N - 1; a >= 0; --a, st *= g) stride[a] = st;
    for (int a = 0; a < N; ++a) {
        const uint32_t i = in[a] >> q;
        f[a] = in[a] & ((1u << q) - 1);
        s[a] = i < g - 2 ? (int64_t{1} << q) : (int64_t{1} << q) - 1;
        base += i * stride[a];
        d *= s[a];
    }
    int order[N];
    for (int a = 0; a < N; ++a) order[a] = a;
    std::stable_sort(order, order + N, [&](int x, int y) { return f[x] * s[y] > f[y] * s[x]; });
    uint64_t at = base;
    sum = static_cast<__int128>(table[at + k]) * d;
    for (int j = 0; j < N; ++j) {
        const int a = order[j];
        const __int128 diff = static_cast<__int128>(table[at + stride[a] + k]) - table[at + k];
        sum += diff * f[a] * (d / s[a]);
        at += stride[a];
    }
    return static_cast<int64_t>(sum / d);
}

template <class T, int N, int M>
void check_random(uint32_t g, int samples, uint32_t seed) {
    const uint32_t bits = sizeof(T) * 8;
    uint32_t k = 0;
    while ((1u << k) < g - 1) ++k;
    const uint32_t q = bits - k;
    size_t entries = 1;
    for (int a = 0; a < N; ++a) entries *= g;
    std::mt19937 rng(seed);
    std::vector<T> table(entries * M);
    for (auto& v : table) v = static_cast<T>(rng());
    for (int i = 0; i < samples; ++i) {
        T in[N], out[M];
        for (auto& v : in) v = static_cast<T>(rng() % 5 == 0 ? (rng() & 1 ? 0 : ~T{0}) : rng());
        mdlut_interpolate<T, N, M>(in, out, table.data(), g, q);
        for (int c = 0; c < M; ++c) ASSERT_EQ(out[c], (reference<T, N>(in, table, g, q, M, c))) << "pixel " << i;
    }
}

TEST(MDLUTFixed, EdgeCases) {
    // G = 17, N = 3, M = 4: ends and the first step of axis 0 (the slowest in codec order).
    std::vector<uint8_t> t = random_table(17 * 17 * 17 * 4, 1);
    const uint8_t zero[3] = {0, 0, 0}, full[3] = {255, 255, 255}, step[3] = {16, 0, 0};
    uint8_t out[4];
    mdlut_interpolate<uint8_t, 3, 4>(zero, out, t.data(), 17, 4);
    EXPECT_EQ(0, std::memcmp(out, t.data(), 4));
    mdlut_interpolate<uint8_t, 3, 4>(full, out, t.data(), 17, 4);
    EXPECT_EQ(0, std::memcmp(out, t.data() + t.size() - 4, 4));
    mdlut_interpolate<uint8_t, 3, 4>(step, out, t.data(), 17, 4);
    EXPECT_EQ(0, std::memcmp(out, t.data() + 17 * 17 * 4, 4));
    // Halfway between 10 and 21: 15.5 rounds down.
    std::vector<uint8_t> t3(17 * 17 * 17 * 3, 0);
    t3[0] = 10;
    t3[17 * 17 * 3] = 21;
    const uint8_t half[3] = {8, 0, 0};
    mdlut_interpolate<uint8_t, 3, 3>(half, out, t3.data(), 17, 4);
    EXPECT_EQ(out[0], 15);
    // G = 2: one cell of 255; (128, 0, 0) gives ⌊(127 e0 + 128 e1) / 255⌋.
    std::vector<uint8_t> t2(8 * 3, 0);
    t2[0] = 200;
    t2[4 * 3] = 7;
    const uint8_t mid[3] = {128, 0, 0}, end[3] = {255, 0, 0};
    mdlut_interpolate<uint8_t, 3, 3>(mid, out, t2.data(), 2, 8);
    EXPECT_EQ(out[0], (127 * 200 + 128 * 7) / 255);
    mdlut_interpolate<uint8_t, 3, 3>(end, out, t2.data(), 2, 8);
    EXPECT_EQ(out[0], 7);
    // N = 4, G = 3 (cells 128 and 127): the diagonal halfway point is the mean of its corners.
    std::vector<uint8_t> t4 = random_table(81 * 3, 4);
    const uint8_t diag[4] = {64, 64, 64, 64};
    mdlut_interpolate<uint8_t, 4, 3>(diag, out, t4.data(), 3, 7);
    const size_t far = (27 + 9 + 3 + 1) * 3;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out[c], (t4[c] + t4[far + c]) / 2) << c;
}

TEST(MDLUTFixed, ExactAgainstTheRationalReference) {
    check_random<uint8_t, 3, 3>(17, 3000, 1);
    check_random<uint8_t, 4, 4>(3, 3000, 2);
    check_random<uint16_t, 3, 3>(17, 3000, 3);  // cells of 4096 and 4095
    check_random<uint16_t, 4, 4>(2, 3000, 4);   // an 80-bit numerator
    check_random<uint16_t, 4, 3>(5, 3000, 5);
}

TEST(MDLUTLinearCreate, PathChoiceAndStageOutput) {
    struct Case {
        uint32_t g;
        int samples;
        bool fixed;
    } cases[] = {{17, 3, true}, {16, 3, false}, {2, 3, true}, {5, 1, false}, {3, 4, true}, {6, 4, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(RstTransformColorMDLUTLinear::fixed_point_path(c.g, static_cast<uint32_t>(c.samples)), c.fixed);
        size_t entries = 1;
        for (int a = 0; a < c.samples; ++a) entries *= c.g;
        std::vector<uint8_t> table = random_table(entries * 3, c.g);
        std::vector<unsigned char> pixels = random_table(static_cast<size_t>(c.samples) * 7, 9);
        const RstColorType* in_type = c.samples == 3 ? RstColorType::rgb() : c.samples == 4 ? RstColorType::cmyk() : RstColorType::gray();
        auto* src = new LineSource(make_header(7, 8, c.samples, in_type, RST_COMPONENT_UINT, 2), {pixels, pixels});
        RstRead* s = RstTransformColorMDLUTLinear::create(src, 3, c.g, table.data(), RstColorType::rgb(), false);
        StageRelease r(s);
        EXPECT_EQ(dynamic_cast<RstReadKestrin*>(s) != nullptr, c.fixed) << c.g << " × " << c.samples;
        RstHeader h(s);
        EXPECT_EQ(h.color_type, RstColorType::rgb());
        EXPECT_EQ(h.samples_per_pixel, 3);
        EXPECT_EQ(h.bits_per_sample, 8);
        const std::vector<unsigned char> first = read_all(s);
        ASSERT_EQ(first.size(), 7u * 3 * 2);
        if (c.fixed && c.samples == 3) {
            auto codec = rst_mdlut_reorder(8, 3, c.g, 3, table.data());
            uint32_t k = 0;
            while ((1u << k) < c.g - 1) ++k;
            uint8_t expect[3];
            mdlut_interpolate<uint8_t, 3, 3>(pixels.data() + 6, expect, codec.get(), c.g, 8 - k);
            EXPECT_EQ(0, std::memcmp(expect, first.data() + 6, 3));
        }
        s->reset();
        EXPECT_EQ(read_all(s), first) << "after reset";
    }
}

// The stage's own kernel for 8-bit pixels of three channels gives mdlut_interpolate's bits on
// every grid the fixed-point path takes, for cells of every width and both output counts.
TEST(MDLUTLinearCreate, EightBitKernelMatchesTheInterpolation) {
    for (uint32_t g : {2u, 3u, 5u, 9u, 17u, 33u, 65u, 129u})
        for (uint32_t m : {3u, 4u}) {
            const std::vector<uint8_t> table = random_table(size_t(g) * g * g * m, g * m);
            std::vector<unsigned char> pixels = random_table(3 * 4000, g + m);
            // Ends and cell edges, where the last (narrower) cell and the ties of the order start.
            const unsigned char edges[] = {0, 1, 127, 128, 254, 255};
            for (size_t i = 0; i < 216; ++i)
                for (size_t a = 0, k = i; a < 3; ++a, k /= 6) pixels[3 * i + a] = edges[k % 6];
            // Runs of one colour, as flat paper and block colours give, each ended by a pixel
            // that differs from the run in one channel only.
            for (size_t i = 300; i < 1300; ++i) {
                const size_t first = i - (i - 300) % 10;
                for (size_t a = 0; a < 3; ++a) pixels[3 * i + a] = pixels[3 * first + a];
                if ((i - 300) % 10 == 9) pixels[3 * i + (i / 10) % 3] ^= 1;
            }
            auto* src = new LineSource(make_header(4000, 8, 3, RstColorType::rgb()), {pixels});
            RstRead* s = RstTransformColorMDLUTLinear::create(src, m, g, table.data(),
                                                             m == 3 ? RstColorType::rgb() : RstColorType::cmyk(), true);
            StageRelease r(s);
            const std::vector<unsigned char> got = read_all(s);
            ASSERT_EQ(got.size(), 4000u * m);
            uint32_t k = 0;
            while ((1u << k) < g - 1) ++k;
            for (size_t i = 0; i < 4000; ++i) {
                uint8_t expect[4];
                if (m == 3)
                    mdlut_interpolate<uint8_t, 3, 3>(pixels.data() + 3 * i, expect, table.data(), g, 8 - k);
                else
                    mdlut_interpolate<uint8_t, 3, 4>(pixels.data() + 3 * i, expect, table.data(), g, 8 - k);
                ASSERT_EQ(0, std::memcmp(expect, got.data() + m * i, m)) << "G " << g << " M " << m << " pixel " << i;
            }
        }
}

// Both line kernels of three outputs, the portable and the AVX2 one, give mdlut_interpolate's
// bits for every line length around the vector step, on every grid.
TEST(MDLUTLinearCreate, PortableAndVectorKernelsMatchTheInterpolation) {
    const bool vector = rst_cpu_simd_level() >= kRstSimdAvx2;
    for (uint32_t g : {2u, 3u, 5u, 9u, 17u, 33u, 65u, 129u}) {
        const std::vector<uint8_t> table = random_table(size_t(g) * g * g * 3, g + 7);
        uint32_t k = 0;
        while ((1u << k) < g - 1) ++k;
        for (uint32_t width : {0u, 1u, 7u, 8u, 9u, 17u, 1000u}) {
            std::vector<unsigned char> pixels = random_table(3 * size_t(width), g * 31 + width);
            const unsigned char edges[] = {0, 1, 127, 128, 254, 255};
            for (size_t i = 0; i < width && i < 216; ++i)
                for (size_t a = 0, e = i; a < 3; ++a, e /= 6) pixels[3 * i + a] = edges[e % 6];
            // A run of one colour over whole vector steps and into the next, then one channel off.
            for (size_t i = 397; i < 470 && i < width; ++i)
                for (size_t a = 0; a < 3; ++a) pixels[3 * i + a] = i == 469 && a == 1 ? pixels[3 * 396 + a] ^ 1 : pixels[3 * 396 + a];
            std::vector<unsigned char> want(3 * size_t(width) + 1, 0xA5);
            for (size_t i = 0; i < width; ++i)
                mdlut_interpolate<uint8_t, 3, 3>(pixels.data() + 3 * i, want.data() + 3 * i, table.data(), g, 8 - k);
            for (bool v : {false, true}) {
                if (v && !vector) continue;
                std::vector<unsigned char> got(3 * size_t(width) + 1, 0xA5);
                ASSERT_TRUE(mdlut_kernel_8bit_3x3(table.data(), g, pixels.data(), got.data(), width, v));
                ASSERT_EQ(got, want) << "G " << g << ", " << width << " pixels, " << (v ? "AVX2" : "portable");
            }
        }
    }
    const uint8_t t[4 * 4 * 4 * 3] = {};
    unsigned char out[3];
    EXPECT_FALSE(mdlut_kernel_8bit_3x3(t, 4, t, out, 1, false));  // G - 1 not a power of two
}

TEST(MDLUTLinearCreate, Refusals) {
    const uint8_t t[27 * 3] = {};
    EXPECT_EQ(thrown_status([&] { RstTransformColorMDLUTLinear::create(nullptr, 3, 3, t, nullptr, false); }),
              RST_ERROR_ARGUMENT);
    RstRead* one = make_source(make_header(8, 1, 1, RstColorType::gray()), {0});
    EXPECT_EQ(thrown_status([&] { RstTransformColorMDLUTLinear::create(one, 1, 3, t, nullptr, false); }),
              RST_ERROR_UNSUITABLE);
    one->release();
    RstRead* two = make_source(make_header(1, 8, 2, RstColorType::none()), {0, 0});
    EXPECT_EQ(thrown_status([&] { RstTransformColorMDLUTLinear::create(two, 3, 4, t, nullptr, false); }),
              RST_ERROR_COMBINATION);
    two->release();
    // The interpolation object refuses two outputs: an error record, reported on the first read.
    RstRead* rgb = make_source(make_header(1, 8, 3, RstColorType::rgb()), {0, 0, 0});
    RstRead* s = RstTransformColorMDLUTLinear::create(rgb, 2, 3, t, nullptr, false);
    StageRelease r(s);
    unsigned char line[16];
    EXPECT_EQ(thrown_status([&] { (void)s->read(line); }), RST_ERROR_ARGUMENT);
}

TEST(TransformColorByMDLUT, GridColormap) {
    using By = RstTransformColorByMDLUT<RstTransformColorITULABToSRGB, RstTransformColorMDLUTLinear>;
    std::unique_ptr<RstColormap> map(By::grid_colormap(17));
    ASSERT_EQ(map->entries, 4913u);
    const auto entry = [&](uint32_t e) { return std::vector<unsigned char>(map->data + 3 * e, map->data + 3 * e + 3); };
    EXPECT_EQ(entry(0), (std::vector<unsigned char>{0, 0, 0}));
    EXPECT_EQ(entry(1), (std::vector<unsigned char>{16, 0, 0}));
    EXPECT_EQ(entry(17), (std::vector<unsigned char>{0, 16, 0}));
    EXPECT_EQ(entry(16), (std::vector<unsigned char>{255, 0, 0}));
    EXPECT_EQ(entry(4912), (std::vector<unsigned char>{255, 255, 255}));
    const RstITULabToSRGBParameters p{rst_itu_lab_default_range, rst_d50_white, RstColorType::rgb()};
    RstRead* deep = make_source16(make_header(1, 16, 3, RstLABColorType::itu_instance()), {0, 0, 0});
    EXPECT_EQ(thrown_status([&] { By::create(deep, &p, 17); }), RST_ERROR_COMBINATION);
    deep->release();
}

}  // namespace
