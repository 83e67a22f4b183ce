// Fixed-point values, the matrix value type and the white-point adaptation matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ColorTransformer.h"
#include "RstMatrix.h"
#include "RstWhiteAdaptation.h"

namespace {

TEST(FixedReal, ProductsMatchTheWideFloor) {
    struct Case {
        LONG a, b, expected;
    } cases[] = {
        {6144, 6144, 9216},    // 1.5 × 1.5 = 2.25
        {-4096, 2048, -2048},  // −1 × 0.5
        {-1, 1, -1},           // floor, not truncation toward zero
        {4095, 4095, 4094},
    };
    for (const Case& c : cases)
        EXPECT_EQ((Fixed12::from_raw(c.a) * Fixed12::from_raw(c.b)).raw, c.expected) << c.a << " " << c.b;
    EXPECT_EQ(Fixed12::from_int(3).raw, 12288);
    // The 16-bit-halves form equals floor(a·b / 4096) modulo 2^32 for any pair, large ones
    // included: the wrap is part of the arithmetic.
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const LONG a = static_cast<LONG>(seed);
        seed = seed * 1103515245u + 12345u;
        const LONG b = static_cast<LONG>(seed) >> (i % 20);
        const int64_t wide = static_cast<int64_t>(a) * b;
        const LONG expected = static_cast<LONG>(static_cast<uint32_t>(static_cast<uint64_t>(wide >> 12)));
        ASSERT_EQ((Fixed12::from_raw(a) * Fixed12::from_raw(b)).raw, expected) << a << " " << b;
    }
}

TEST(FixedReal, DoublesTruncateTowardZero) {
    EXPECT_EQ(Fixed12::from_double(-0.1687036278).raw, -691);
    EXPECT_EQ(Fixed12::from_double(0.298819).raw, 1223);
    EXPECT_EQ(Fixed12::from_double(0.586814).raw, 2403);
    EXPECT_EQ(Fixed12::from_double(0.114367).raw, 468);
}

TEST(Rounding, ClampsBeforeItRounds) {
    using R8 = UnaryFunctionComposer2<Clipper<Fixed12, UIntNBit<8>>, NearestRounder<Fixed12, UIntNBit<8>>>;
    EXPECT_EQ(R8::apply(2047), 0);
    EXPECT_EQ(R8::apply(2048), 1);
    EXPECT_EQ(R8::apply(-1), 0);
    EXPECT_EQ(R8::apply(256 * 4096), 255);  // rounding first would wrap to 0
    using R16 = UnaryFunctionComposer2<Clipper<double, UIntNBit<16>>, NearestRounder<double, UIntNBit<16>>>;
    EXPECT_EQ(R16::apply(32767.5), 32768);
    EXPECT_EQ(R16::apply(70000.0), 65535);
    EXPECT_EQ(R16::apply(-3.0), 0);
}

TEST(RstMatrix, ProductShapesAndInPlaceSquare) {
    const double row[3] = {1, 2, 3};
    const double m34[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
    RstMatrixD p = RstMatrixD(1, 3, row, false) * RstMatrixD(3, 4, m34, false);
    ASSERT_EQ(p.rows, 1u);
    ASSERT_EQ(p.columns, 4u);
    EXPECT_EQ(p.values, (std::vector<double>{1, 2, 3, 14}));
    const double a[4] = {1, 2, 3, 4};
    RstMatrixD sq(2, 2, a, false);
    sq *= sq;
    EXPECT_EQ(sq.values, (std::vector<double>{7, 10, 15, 22}));
}

TEST(RstMatrix, ProductAddsSmallestMagnitudesFirst) {
    // 1e16 + 1 + 1 − 1e16 in element order loses both ones; sorted it keeps them.
    const double row[4] = {1e16, 1, 1, -1e16};
    const double ones[4] = {1, 1, 1, 1};
    RstMatrixD p = RstMatrixD(1, 4, row, false) * RstMatrixD(4, 1, ones, false);
    EXPECT_EQ(p.values[0], 2.0);
}

TEST(RstMatrix, IdentityIsExact) {
    RstMatrixD id(4, 4, true);
    for (uint32_t i = 0; i < 4; ++i) id.at(i, i) = 1;
    EXPECT_TRUE(id.is_identity());
    id.affine = false;
    EXPECT_TRUE(id.is_identity());
    id.at(2, 2) = 0.9999999999;
    EXPECT_FALSE(id.is_identity());
    EXPECT_FALSE(RstMatrixD(3, 4).is_identity());
}

TEST(RstMatrix, AffineDeterminantAndInverse) {
    const double v[16] = {2, 0, 0, 5, 0, 3, 0, 6, 0, 0, 4, 7, 0, 0, 0, 1};
    RstMatrixD m(4, 4, v, true);
    EXPECT_EQ(m.determinant(), 24.0);
    auto inv = m.inverse();
    ASSERT_TRUE(inv);
    EXPECT_DOUBLE_EQ(inv->at(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(inv->at(1, 1), 1.0 / 3);
    EXPECT_DOUBLE_EQ(inv->at(2, 2), 0.25);
    EXPECT_DOUBLE_EQ(inv->at(0, 3), -2.5);
    EXPECT_DOUBLE_EQ(inv->at(1, 3), -2.0);
    EXPECT_DOUBLE_EQ(inv->at(2, 3), -1.75);
    EXPECT_EQ(inv->at(3, 3), 1.0);
    EXPECT_TRUE(inv->affine);
}

TEST(RstMatrix, SingularOrNonSquareHasNoInverse) {
    const double zero_row[9] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
    EXPECT_FALSE(RstMatrixD(3, 3, zero_row, false).inverse());
    EXPECT_FALSE(RstMatrixD(2, 3).inverse());
    // In fixed point the products of small elements drop to 0, so the determinant is 0 even
    // though the same matrix in double is invertible.
    const double tiny[9] = {0.01, 0, 0, 0, 0.01, 0, 0, 0, 0.01};
    EXPECT_TRUE(RstMatrixD(3, 3, tiny, false).inverse());
    EXPECT_FALSE(rst_matrix_to_fixed(RstMatrixD(3, 3, tiny, false)).inverse());
}

TEST(RstMatrix, InverseOfInverseIsTheRememberedOriginal) {
    const double v[9] = {0.299, 0.587, 0.114, -0.1687, -0.3313, 0.5, 0.5, -0.4187, -0.0813};
    RstMatrixD x(3, 3, v, false);
    auto inv = x.inverse();
    ASSERT_TRUE(inv);
    auto back = inv->inverse();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->values, x.values);  // exactly, not within rounding
    auto again = back->inverse();
    EXPECT_EQ(again->values, inv->values);
    // After scale the memory is gone and a fresh inversion runs, which rounds.
    inv->scale(1.0);
    EXPECT_FALSE(inv->has_remembered_inverse());
    auto fresh = inv->inverse();
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(fresh->values[i], v[i], 1e-12);
}

TEST(RstMatrix, DeterminantSortsItsSixProducts) {
    // Products in Sarrus order: 1, 1e16, 0, −1e16·(−1)... the sum depends on the order; the
    // expected value adds them sorted by magnitude.
    const double w[9] = {1, 1e16, 0, 0, 1, 1, 1, -1e16, 1};
    RstMatrixD n(3, 3, w, false);
    double t[6] = {w[0] * w[4] * w[8], w[1] * w[5] * w[6], w[2] * w[3] * w[7],
                   -w[0] * w[5] * w[7], -w[1] * w[3] * w[8], -w[2] * w[4] * w[6]};
    std::sort(t, t + 6, [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    double s = 0;
    for (double e : t) s += e;
    EXPECT_EQ(n.determinant(), s);
    // Sorted: 0, 0, 1, 1e16, 1e16 → 1 is absorbed only after being added to the small ones.
    EXPECT_EQ(n.determinant(), 2e16);
    // The fixed-point form drops low bits at each of the three factors, left to right.
    const double f[9] = {0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5};
    EXPECT_EQ(rst_matrix_to_fixed(RstMatrixD(3, 3, f, false)).determinant().raw, 512);
}

TEST(RstMatrix, HomogeneousAndLinearPart) {
    const double abc[3] = {1, 2, 3};
    RstMatrixD h = RstMatrixD(1, 3, abc, false).homogeneous();
    EXPECT_EQ(h.rows, 2u);
    EXPECT_EQ(h.columns, 4u);
    EXPECT_EQ(h.values, (std::vector<double>{1, 2, 3, 0, 0, 0, 0, 1}));
    EXPECT_FALSE(h.affine);
    const double v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(RstMatrixD(4, 4, v, true).linear_part().values, (std::vector<double>{1, 2, 3, 5, 6, 7, 9, 10, 11}));
}

TEST(WhiteAdaptation, NormalizedMatrixMapsWhiteToOnes) {
    const RstXYZ whites[] = {{0.95045, 1.0, 1.08892}, {0.9642, 1.0, 0.8249}, {2, 3, 4}};
    for (const RstXYZ& w : whites) {
        RstMatrixD m = RstWhiteAdaptation::normalized_matrix(w, RstWhiteAdaptation::default_primaries());
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(m.at(i, 0) * w.X + m.at(i, 1) * w.Y + m.at(i, 2) * w.Z, 1.0, 1e-12);
    }
    auto [x, y] = chromaticity(1, 1, 1);
    EXPECT_DOUBLE_EQ(x, 1.0 / 3);
    EXPECT_DOUBLE_EQ(y, 1.0 / 3);
}

TEST(WhiteAdaptation, D65ToD50) {
    const RstXYZ d65 = {0.95045, 1, 1.08892}, d50 = {0.9642, 1, 0.8249};
    RstWhiteAdaptation a{RstWhitePoint{d65}, RstWhitePoint{d50}, RstWhiteAdaptation::default_primaries()};
    RstMatrixD m = a.matrix();
    ASSERT_EQ(m.rows, 3u);
    const double expected[9] = {1.028218, 0.050102, -0.058014, 0.019715, 0.987177,
                                -0.005432, -0.000233, 0.000687, 0.757112};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.values[i], expected[i], 5e-7) << i;
    const double in[3] = {d65.X, d65.Y, d65.Z}, out[3] = {d50.X, d50.Y, d50.Z};
    for (uint32_t j = 0; j < 3; ++j)
        EXPECT_NEAR(m.at(j, 0) * in[0] + m.at(j, 1) * in[1] + m.at(j, 2) * in[2], out[j], 1e-12);
    RstWhiteAdaptation same{RstWhitePoint{d65}, RstWhitePoint{d65}, RstWhiteAdaptation::default_primaries()};
    RstMatrixD id = same.matrix();
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 3; ++j) EXPECT_NEAR(id.at(i, j), i == j ? 1.0 : 0.0, 1e-12);
}

TEST(WhiteAdaptation, BlacksGiveAnAffineMatrixMappingBlackToBlack) {
    const RstXYZ b1 = {0.01, 0.01, 0.012}, b2 = {0.002, 0.002, 0.003};
    RstWhiteAdaptation a(RstWhitePoint({0.95045, 1, 1.08892}, b1), RstWhitePoint({0.9642, 1, 0.8249}, b2),
                         RstWhiteAdaptation::default_primaries());
    RstMatrixD m = a.matrix();
    ASSERT_EQ(m.rows, 4u);
    EXPECT_TRUE(m.affine);
    const double in[3] = {b1.X, b1.Y, b1.Z}, out[3] = {b2.X, b2.Y, b2.Z};
    for (uint32_t j = 0; j < 3; ++j)
        EXPECT_NEAR(m.at(j, 0) * in[0] + m.at(j, 1) * in[1] + m.at(j, 2) * in[2] + m.at(j, 3), out[j], 1e-12);
}

}  // namespace
