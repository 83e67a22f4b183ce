// The matrix transformers (fixed point for 8 bits, double otherwise), their factories, inverse
// and clone, and the matrix stage's checks.
#include <gtest/gtest.h>

#include <memory>

#include "CtMatrix.h"
#include "RstColorType.h"
#include "RstStatus.h"
#include "RstTransformColorMatrix.h"
#include "color_fixtures.h"

namespace {

using T8 = UIntNBit<8>;
using T16 = UIntNBit<16>;

std::unique_ptr<ColorTransformer> make(int bits, const RstMatrixD& m, bool to8 = false) {
    RstColorAttributes in(bits, static_cast<int32_t>(m.columns - (m.affine ? 1 : 0)), 0);
    return std::unique_ptr<ColorTransformer>(to8 ? rst_create_matrix_transformer_to_8bit(in, m)
                                                 : rst_create_matrix_transformer(in, m));
}

std::vector<uint8_t> run8(const ColorTransformer& t, std::vector<uint8_t> in) {
    const uint32_t count = static_cast<uint32_t>(in.size() / t.input_channels());
    std::vector<uint8_t> out(count * t.output_channels() * t.output_bits() / 8);
    t.transform_buffers(in.data(), out.data(), count);
    return out;
}
std::vector<uint16_t> run16(const ColorTransformer& t, const void* in, uint32_t count) {
    std::vector<uint16_t> out(count * t.output_channels());
    t.transform_buffers(in, out.data(), count);
    return out;
}

RstMatrixD gray_row() {
    const double w[3] = {0.298819, 0.586814, 0.114367};
    return RstMatrixD(1, 3, w, false);
}

TEST(CtMatrix, EightBitWeightsAreTruncatedFixedPoint) {
    auto t = make(8, gray_row());
    auto* lin = dynamic_cast<CtMatrixLinear<T8, T8>*>(t.get());
    ASSERT_TRUE(lin);
    EXPECT_EQ(lin->weights().values[0].raw, 1223);
    EXPECT_EQ(lin->weights().values[1].raw, 2403);
    EXPECT_EQ(lin->weights().values[2].raw, 468);
    // (255 × 4094 + 2048) >> 12
    EXPECT_EQ(run8(*t, {255, 255, 255, 0, 0, 0, 10, 20, 30}), (std::vector<uint8_t>{255, 0, 18}));
    const double cb[4] = {-0.1687036278, 0, 0, 0};
    auto u = make(8, RstMatrixD(1, 4, cb, false));
    auto* ul = dynamic_cast<CtMatrixLinear<T8, T8>*>(u.get());
    ASSERT_TRUE(ul);
    EXPECT_EQ(ul->weights().values[0].raw, -691);
}

TEST(CtMatrix, AffineHalfOffsetGivesMidRange) {
    RstMatrixD m(4, 4, true);
    for (uint32_t j = 0; j < 3; ++j) m.at(j, 3) = 0.5;
    m.at(3, 3) = 1;
    auto t8 = make(8, m);
    EXPECT_EQ(run8(*t8, {0, 0, 0, 255, 255, 255}), (std::vector<uint8_t>{128, 128, 128, 128, 128, 128}));
    auto t16 = make(16, m);
    const uint16_t in[6] = {0, 0, 0, 65535, 65535, 65535};
    EXPECT_EQ(run16(*t16, in, 2), (std::vector<uint16_t>{32768, 32768, 32768, 32768, 32768, 32768}));
}

TEST(CtMatrix, ResultsOutsideTheRangeClampInsteadOfWrapping) {
    const double w[3] = {2.0, -1.0, 0.0};
    auto t = make(8, RstMatrixD(1, 3, w, false));
    EXPECT_EQ(run8(*t, {200, 0, 0, 0, 200, 0, 100, 50, 0}), (std::vector<uint8_t>{255, 0, 150}));
    auto t16 = make(16, RstMatrixD(1, 3, w, false));
    const uint16_t in[6] = {60000, 0, 0, 0, 60000, 0};
    EXPECT_EQ(run16(*t16, in, 2), (std::vector<uint16_t>{65535, 0}));
}

TEST(CtMatrix, SixteenToEightRescalesTheWeights) {
    const double one[1] = {1.0};
    auto t = make(16, RstMatrixD(1, 1, one, false), true);
    EXPECT_EQ(t->output_bits(), 8);
    const uint16_t in[3] = {32896, 65535, 128};
    std::vector<uint8_t> out(3);
    t->transform_buffers(in, out.data(), 3);
    EXPECT_EQ(out, (std::vector<uint8_t>{128, 255, 0}));
}

TEST(CtMatrix, FactoryPicksTheFamily) {
    auto reduce = make(8, RstMatrixD(1, 3, std::vector<double>{0.299, 0.587, 0.114}.data(), false));
    EXPECT_TRUE((dynamic_cast<CtReduceMatrixLinearMToN<T8, T8, 3, 1>*>(reduce.get())));
    auto plain = make(8, gray_row() * RstMatrixD(3, 3, std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, -1}.data(), false));
    EXPECT_FALSE((dynamic_cast<CtReduceMatrixLinearMToN<T8, T8, 3, 1>*>(plain.get())));
    EXPECT_TRUE((dynamic_cast<CtMatrixLinearMToN<T8, T8, 3, 1>*>(plain.get())));
    const double over[3] = {0.5, 0.5, 0.1};
    EXPECT_FALSE(rst_matrix_is_reducing(RstMatrixD(1, 3, over, false)));
    // The reducing class computes exactly what the plain class computes.
    CtMatrixLinearMToN<T8, T8, 3, 1> same(rst_matrix_to_fixed(
        RstMatrixD(1, 3, std::vector<double>{0.299, 0.587, 0.114}.data(), false)));
    std::vector<uint8_t> all;
    for (int v = 0; v < 256; ++v) all.insert(all.end(), {uint8_t(v), uint8_t(255 - v), uint8_t(v * 7)});
    EXPECT_EQ(run8(*reduce, all), run8(same, all));
    // Generic shapes: 4 → 4 affine and 4 → 3 linear.
    EXPECT_TRUE((dynamic_cast<CtMatrixAffine<T16, T16>*>(make(16, RstMatrixD(5, 5, true)).get())));
    EXPECT_TRUE((dynamic_cast<CtMatrixLinear<T8, T8>*>(make(8, RstMatrixD(3, 4)).get())));
}

TEST(CtMatrix, GenericAndWrittenOutKernelsAgree) {
    // A 3 × 3 matrix through the generic class against the written-out one, 8 and 16 bits.
    const double v[9] = {0.9, -0.2, 0.3, 0.1, 0.7, -0.4, -0.3, 0.2, 1.1};
    const RstMatrixD m(3, 3, v, false);
    CtMatrixLinear<T8, T8> g8(rst_matrix_to_fixed(m));
    std::unique_ptr<ColorTransformer> w8 = make(8, m);
    std::vector<uint8_t> in;
    for (int i = 0; i < 3 * 500; ++i) in.push_back(static_cast<uint8_t>(i * 37 + i / 3));
    EXPECT_EQ(run8(g8, in), run8(*w8, in));
    CtMatrixLinear<T16, T16> g16(m);
    std::unique_ptr<ColorTransformer> w16 = make(16, m);
    std::vector<uint16_t> in16;
    for (int i = 0; i < 3 * 500; ++i) in16.push_back(static_cast<uint16_t>(i * 9973));
    EXPECT_EQ(run16(g16, in16.data(), 500), run16(*w16, in16.data(), 500));
}

TEST(CtMatrix, InverseOfInverseKeepsTheCoefficients) {
    // 16 → 8 affine YCbCr-like matrix; its inverse is 8 → 16 and reaches 65535.
    const double v[16] = {0.299, 0.587, 0.114, 0, -0.1687, -0.3313, 0.5, 0.5, 0.5, -0.4187, -0.0813, 0.5, 0, 0, 0, 1};
    auto t = make(16, RstMatrixD(4, 4, v, true), true);
    ColorTransformerInverse inv = t->inverse();
    ASSERT_EQ(inv.reason, 0);
    std::unique_ptr<ColorTransformer> i1(inv.transformer);
    EXPECT_EQ(i1->input_bits(), 8);
    EXPECT_EQ(i1->output_bits(), 16);
    const uint8_t white[3] = {255, 128, 128};
    // 128 is a hair above the mid code, so green falls slightly short of the top.
    const std::vector<uint16_t> top = run16(*i1, white, 1);
    EXPECT_EQ(top[0], 65535);
    EXPECT_GT(top[1], 65300);
    EXPECT_EQ(top[2], 65535);
    std::unique_ptr<ColorTransformer> i2(i1->inverse().transformer);
    auto* a = dynamic_cast<CtMatrixAffineMToN<T16, T8, 3, 3>*>(t.get());
    auto* b = dynamic_cast<CtMatrixAffineMToN<T16, T8, 3, 3>*>(i2.get());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->weights().values, b->weights().values);
    EXPECT_EQ(a->offsets(), b->offsets());
    // Shapes without an inverse.
    EXPECT_EQ(make(8, gray_row())->inverse().reason, 2);
    EXPECT_EQ(make(8, gray_row())->inverse().transformer, nullptr);
}

TEST(CtMatrix, FixedPointInverseStartsFromTheTruncatedIntegers) {
    const double v[9] = {0.5, 0.25, 0, 0, 0.5, 0, 0, 0, 1};
    auto t = make(8, RstMatrixD(3, 3, v, false));
    std::unique_ptr<ColorTransformer> inv(t->inverse().transformer);
    auto* lin = dynamic_cast<CtMatrixLinearMToN<T8, T8, 3, 3>*>(inv.get());
    ASSERT_TRUE(lin);
    // 1/0.5 = 2, −0.25/(0.5 × 0.5) = −1 exactly in 12 fraction bits.
    EXPECT_EQ(lin->weights().values[0].raw, 8192);
    EXPECT_EQ(lin->weights().values[1].raw, -4096);
    EXPECT_EQ(run8(*inv, run8(*t, {200, 100, 50})), (std::vector<uint8_t>{200, 100, 50}));
}

TEST(CtMatrix, CloneOutlivesItsOriginal) {
    const double v[16] = {0.299, 0.587, 0.114, 0, -0.1687, -0.3313, 0.5, 0.5, 0.5, -0.4187, -0.0813, 0.5, 0, 0, 0, 1};
    for (int bits : {8, 16}) {
        auto t = make(bits, RstMatrixD(4, 4, v, true));
        std::vector<uint8_t> in(3 * 64 * 2);
        for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 13);
        std::vector<uint8_t> a(in.size()), b(in.size());
        const uint32_t count = static_cast<uint32_t>(in.size() * 8 / (3 * bits));
        t->transform_buffers(in.data(), a.data(), count);
        std::unique_ptr<ColorTransformer> c(t->clone());
        t.reset();
        c->transform_buffers(in.data(), b.data(), count);
        EXPECT_EQ(a, b) << bits;
    }
}

TEST(RstTransformColorMatrix, CreateChecks) {
    RstMatrixD id3(3, 3), id4(4, 4, true), one(1, 1);
    for (uint32_t i = 0; i < 3; ++i) id3.at(i, i) = 1;
    for (uint32_t i = 0; i < 4; ++i) id4.at(i, i) = 1;
    one.at(0, 0) = 2;
    struct Case {
        int bits, samples, kind;
        const RstMatrixD* m;
        int status;  // 0: the source itself comes back
    } cases[] = {
        {8, 3, 0, &id3, 0},
        {8, 3, 0, &id4, 0},
        {8, 1, 0, &id4, RST_ERROR_ARGUMENT},
        {1, 1, 0, &one, RST_ERROR_UNSUITABLE},
        {32, 1, 3, &one, RST_ERROR_COMBINATION},
        {12, 1, 0, &one, RST_ERROR_COMBINATION},
    };
    for (const Case& c : cases) {
        RstRead* src = make_source(make_header(4, c.bits, c.samples, RstColorType::rgb(), c.kind), {0, 0, 0, 0});
        RstRead* result = nullptr;
        const int status = thrown_status([&] { result = RstTransformColorMatrix::create(src, *c.m, nullptr); });
        if (c.status == 0) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(result, src);
        } else {
            EXPECT_EQ(status, c.status) << c.bits << " " << c.samples;
        }
        src->release();
    }
    EXPECT_EQ(thrown_status([] { RstTransformColorMatrix::create(nullptr, RstMatrixD(1, 1), nullptr); }),
              RST_ERROR_ARGUMENT);
}

TEST(RstTransformColorMatrix, GrayToRgbColumnOfOnes) {
    RstMatrixD ones(3, 1);
    for (uint32_t i = 0; i < 3; ++i) ones.at(i, 0) = 1;
    RstRead* src = make_source(make_header(3, 8, 1, RstColorType::gray()), {0, 77, 255});
    RstRead* s = RstTransformColorMatrix::create(src, ones, RstColorType::rgb());
    StageRelease r(s);
    RstHeader h(s);
    EXPECT_EQ(h.samples_per_pixel, 3);
    EXPECT_EQ(h.color_type, RstColorType::rgb());
    EXPECT_EQ(s->read_size(), 9);
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{0, 0, 0, 77, 77, 77, 255, 255, 255}));
}

}  // namespace
