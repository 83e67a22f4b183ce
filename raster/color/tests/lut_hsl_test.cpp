// One-dimensional tables and curves (gamma, CIE lightness, gray ↔ L*), and RGB ↔ HSL.
#include <gtest/gtest.h>

#include <memory>

#include "CtGammaToLstar.h"
#include "CtHSL.h"
#include "CtLUT.h"
#include "RstColorType.h"
#include "RstStatus.h"
#include "color_fixtures.h"

namespace {

using T8 = UIntNBit<8>;
using T16 = UIntNBit<16>;

template <class OutS, class InS>
std::vector<OutS> apply(const ColorTransformer& t, const std::vector<InS>& in) {
    std::vector<OutS> out(in.size() / t.input_channels() * t.output_channels());
    t.transform_buffers(in.data(), out.data(), static_cast<uint32_t>(in.size() / t.input_channels()));
    return out;
}

TEST(Gamma, EightBitTableEnds) {
    std::unique_ptr<ColorTransformer> g(RstTransformColorGamma::create(RstColorAttributes(8, 3, 0), 1.0));
    auto* table = dynamic_cast<CtTablizedLUT<T8, T16>*>(g.get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->table().size(), 768u);
    EXPECT_EQ((apply<uint16_t, uint8_t>(*g, {0, 1, 255})), (std::vector<uint16_t>{0, 257, 65535}));
    std::unique_ptr<ColorTransformer> g22(RstTransformColorGamma::create(RstColorAttributes(8, 1, 0), 2.2));
    EXPECT_EQ((apply<uint16_t, uint8_t>(*g22, {0, 128, 255})),
              (std::vector<uint16_t>{0, static_cast<uint16_t>(std::pow(128 / 255.0, 2.2) * 65535 + 0.5), 65535}));
}

TEST(Gamma, InverseIsASixteenToEightTable) {
    std::unique_ptr<ColorTransformer> g(RstTransformColorGamma::create(RstColorAttributes(8, 1, 0), 2.2));
    std::unique_ptr<ColorTransformer> inv(g->inverse().transformer);
    auto* table = dynamic_cast<CtTablizedLUT<T16, T8>*>(inv.get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->upper_bound(), 65536u);
    auto* curve = dynamic_cast<const CtGamma<T16, T8>*>(table->source());
    ASSERT_TRUE(curve);
    EXPECT_DOUBLE_EQ(curve->gamma(), 1 / 2.2);
    std::vector<uint8_t> all(256);
    for (int v = 0; v < 256; ++v) all[v] = static_cast<uint8_t>(v);
    // Codes 1 and below vanish in the dark end of 16-bit linear light; everything else returns.
    const auto back = apply<uint8_t, uint16_t>(*inv, apply<uint16_t, uint8_t>(*g, all));
    for (int v = 0; v < 256; ++v) EXPECT_NEAR(back[v], v, v <= 1 ? 1 : 0) << v;
}

TEST(Lightness, CurveEnds) {
    CtLightnessToBrightness<T8> to_b(1);
    CtBrightnessToLightness<T8> to_l(1);
    EXPECT_EQ((apply<uint8_t, uint8_t>(to_b, {0, 255})), (std::vector<uint8_t>{0, 255}));
    EXPECT_EQ((apply<uint8_t, uint8_t>(to_l, {0, 255})), (std::vector<uint8_t>{35, 255}));
    std::unique_ptr<ColorTransformer> f(RstTransformColorLightness::create(RstColorAttributes(16, 3, 0), false));
    EXPECT_EQ((apply<uint16_t, uint16_t>(*f, {0, 65535, 0})), (std::vector<uint16_t>{9039, 65535, 9039}));
    std::unique_ptr<ColorTransformer> back(f->inverse().transformer);
    ASSERT_TRUE(back);
    EXPECT_TRUE((dynamic_cast<const CtLightnessToBrightness<T16>*>(
        dynamic_cast<CtTablizedLUT<T16, T16>*>(back.get())->source())));
}

TEST(Lut, BareTableHasNoInverseAndClonesOwnTheirTable) {
    std::vector<uint8_t> t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(255 - i);
    CtLUT<T8, T8> lut(256, 1, t.data());
    ColorTransformerInverse inv = lut.inverse();
    EXPECT_EQ(inv.transformer, nullptr);
    EXPECT_EQ(inv.reason, 3);
    auto g = std::make_unique<CtTablizedLUT<T8, T8>>(CtGammaToLstar(1, 2.2));
    std::unique_ptr<ColorTransformer> copy(g->clone());
    const std::vector<uint8_t> expected = apply<uint8_t, uint8_t>(*g, t);
    g.reset();
    EXPECT_EQ((apply<uint8_t, uint8_t>(*copy, t)), expected);
}

TEST(Lut, ShortTableIsContinuedWithItsLastEntry) {
    // Two channels of a 4-entry table over 8-bit input: values past 3 take entry 3 of their
    // channel instead of reading past the table.
    const uint8_t t[8] = {1, 2, 3, 4, 11, 12, 13, 14};
    CtLUT<T8, T8> lut(4, 2, t);
    EXPECT_EQ(lut.upper_bound(), 256u);
    EXPECT_EQ((apply<uint8_t, uint8_t>(lut, {0, 3, 4, 255, 2, 200})), (std::vector<uint8_t>{1, 14, 4, 14, 3, 14}));
}

TEST(Lut, FactoriesRefuseOtherComponents) {
    const RstColorAttributes bad[] = {{1, 1, 0}, {32, 1, 0}, {8, 1, 3}, {32, 1, 2}};
    for (const auto& a : bad) {
        EXPECT_EQ(thrown_status([&] { RstTransformColorGamma::create(a, 2.2); }), RST_ERROR_COMBINATION);
        EXPECT_EQ(thrown_status([&] { RstTransformColorLightness::create(a, true); }), RST_ERROR_COMBINATION);
        EXPECT_EQ(thrown_status([&] { RstTransformColorRGBToHSL::create_color_transformer(a); }),
                  RST_ERROR_COMBINATION);
        EXPECT_EQ(thrown_status([&] { RstTransformColorHSLToRGB::create_color_transformer(a); }),
                  RST_ERROR_COMBINATION);
    }
}

TEST(GammaLstar, EndsAndInverseFields) {
    CtGammaToLstar to(1, 2.2);
    CtLstarToGamma from(1, 2.2);
    EXPECT_EQ((apply<uint8_t, uint8_t>(to, {0, 255})), (std::vector<uint8_t>{0, 255}));
    EXPECT_EQ((apply<uint8_t, uint8_t>(from, {0, 255})), (std::vector<uint8_t>{0, 255}));
    std::unique_ptr<ColorTransformer> inv(to.inverse().transformer);
    auto* l = dynamic_cast<CtLstarToGamma*>(inv.get());
    ASSERT_TRUE(l);
    EXPECT_DOUBLE_EQ(l->inverse_gamma, 1 / 2.2);
    EXPECT_DOUBLE_EQ(l->three_over, 3 / 2.2);
    EXPECT_DOUBLE_EQ(l->threshold, 0.08);
    // Mid-gray: 128 is Y = 0.2195, L* = 53.98 → 137.6 → 138; and back within one code.
    const std::vector<uint8_t> mid = apply<uint8_t, uint8_t>(to, {128});
    EXPECT_EQ(mid[0], 138);
    EXPECT_NEAR((apply<uint8_t, uint8_t>(from, mid))[0], 128, 1);
}

struct HslCase {
    uint8_t rgb[3];
    uint8_t hsl[3];
};

TEST(Hsl, EightBitRgbToHsl) {
    const HslCase cases[] = {
        {{255, 0, 0}, {0, 255, 128}},     {{0, 255, 0}, {85, 255, 128}},  {{0, 0, 255}, {171, 255, 128}},
        {{255, 255, 255}, {0, 0, 255}},   {{128, 128, 128}, {0, 0, 128}}, {{255, 0, 1}, {0, 255, 128}},  // wraps
        {{255, 255, 0}, {43, 255, 128}},  {{0, 0, 0}, {0, 0, 0}},
    };
    CtRGBToHSL<T8> t;
    for (const HslCase& c : cases) {
        const auto out = apply<uint8_t, uint8_t>(t, std::vector<uint8_t>(c.rgb, c.rgb + 3));
        EXPECT_EQ(out, std::vector<uint8_t>(c.hsl, c.hsl + 3)) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    }
}

TEST(Hsl, EightBitHslToRgb) {
    const HslCase cases[] = {
        {{255, 1, 1}, {0, 255, 128}},  // L = 128 is a little above one half
        {{3, 255, 1}, {85, 255, 128}},
        {{77, 77, 77}, {0, 0, 77}},
        {{252, 0, 254}, {213, 255, 127}},  // sector 4, L just under one half: m1 0, m2 254
        {{255, 1, 7}, {255, 255, 128}},    // hue at the very top of the last sector
    };
    CtHSLToRGB<T8> t;
    for (const HslCase& c : cases) {
        const auto out = apply<uint8_t, uint8_t>(t, std::vector<uint8_t>(c.hsl, c.hsl + 3));
        EXPECT_EQ(out, std::vector<uint8_t>(c.rgb, c.rgb + 3)) << int(c.hsl[0]) << "," << int(c.hsl[1]) << "," << int(c.hsl[2]);
    }
}

TEST(Hsl, SixteenBitWithoutOverflow) {
    CtRGBToHSL<T16> to;
    EXPECT_EQ((apply<uint16_t, uint16_t>(to, {65535, 0, 0})), (std::vector<uint16_t>{0, 65535, 32768}));
    EXPECT_EQ((apply<uint16_t, uint16_t>(to, {0, 0, 65535})), (std::vector<uint16_t>{43691, 65535, 32768}));
    EXPECT_EQ((apply<uint16_t, uint16_t>(to, {65535, 0, 1})), (std::vector<uint16_t>{0, 65535, 32768}));
    CtHSLToRGB<T16> from;
    const auto back = apply<uint16_t, uint16_t>(from, {43691, 65535, 32768});
    // L = 32768 is a hair above one half, so m1 is 1 and the ramp adds the hue's rounding.
    EXPECT_LE(back[0], 4);
    EXPECT_LE(back[1], 4);
    EXPECT_EQ(back[2], 65535);
}

TEST(Hsl, RoundTripStaysClose) {
    // Integer HSL quantises hue, so a round trip is exact only up to a few codes on saturated
    // dark colours; the bound is what the formulas allow at 8 bits.
    CtRGBToHSL<T8> to;
    CtHSLToRGB<T8> from;
    std::vector<uint8_t> rgb;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) rgb.insert(rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    const auto back = apply<uint8_t, uint8_t>(from, apply<uint8_t, uint8_t>(to, rgb));
    int worst = 0;
    for (size_t i = 0; i < rgb.size(); ++i) worst = std::max(worst, std::abs(int(back[i]) - int(rgb[i])));
    EXPECT_LE(worst, 4);
}

TEST(Hsl, StagesRunBothWays) {
    RstRead* src = make_source(make_header(2, 8, 3, RstColorType::rgb()), {255, 0, 0, 0, 0, 255});
    RstRead* hsl = RstTransformColorRGBToHSL::create(src, RstHSLColorType::instance());
    RstRead* rgb = RstTransformColorHSLToRGB::create(hsl, RstColorType::rgb());
    StageRelease r(rgb);
    EXPECT_EQ(RstHeader(hsl).color_type, RstHSLColorType::instance());
    EXPECT_EQ(read_all(rgb), (std::vector<unsigned char>{255, 1, 1, 3, 1, 255}));
}

}  // namespace
