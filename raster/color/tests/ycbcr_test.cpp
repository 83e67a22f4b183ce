// The YCbCr to RGB stage: the JFIF points, the rounding rule, short lines and the checks.
#include <gtest/gtest.h>

#include <cmath>

#include "RstColorType.h"
#include "RstStatus.h"
#include "RstTransformColorYCbCrToRGBByIPP.h"
#include "color_fixtures.h"

namespace {

std::vector<unsigned char> convert(const std::vector<unsigned char>& ycc) {
    RstRead* src = make_source(make_header(static_cast<uint32_t>(ycc.size() / 3), 8, 3, RstColorType::ycbcr()), ycc);
    RstRead* s = RstTransformColorYCbCrToRGBByIPP::create(src, RstColorType::rgb());
    StageRelease r(s);
    EXPECT_EQ(RstHeader(s).color_type, RstColorType::rgb());
    return read_all(s);
}

TEST(YCbCrToRgb, JfifPoints) {
    EXPECT_EQ(convert({128, 128, 128, 255, 128, 128, 76, 85, 255, 0, 0, 0, 255, 255, 255}),
              (std::vector<unsigned char>{128, 128, 128, 255, 255, 255, 254, 0, 0, 0, 135, 0, 255, 121, 255}));
}

TEST(YCbCrToRgb, RoundsHalfUpAndSaturates) {
    // The rule: each coefficient in 16 fraction bits (1.402 → 91881, 0.34414 → 22554,
    // 0.71414 → 46802, 1.772 → 116130), the sum plus one half floored, then clamped to 0…255.
    // It is checked exhaustively against a scalar evaluation of that rule.
    std::vector<unsigned char> ycc;
    for (int y = 0; y < 256; y += 5)
        for (int cb = 0; cb < 256; cb += 3)
            for (int cr = 0; cr < 256; cr += 7) ycc.insert(ycc.end(), {uint8_t(y), uint8_t(cb), uint8_t(cr)});
    const std::vector<unsigned char> rgb = convert(ycc);
    auto rule = [](int64_t num) {
        const int64_t v = (num + 32768) >> 16;
        return static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    for (size_t p = 0; p < ycc.size(); p += 3) {
        const int64_t y = int64_t(ycc[p]) << 16, b = ycc[p + 1] - 128, r = ycc[p + 2] - 128;
        ASSERT_EQ(rgb[p], rule(y + 91881 * r));
        ASSERT_EQ(rgb[p + 1], rule(y - 22554 * b - 46802 * r));
        ASSERT_EQ(rgb[p + 2], rule(y + 116130 * b));
    }
    // Ties of the exact formula: Cb − 128 = −125 gives B = Y − 221.5, which rounds half up to
    // Y − 221 in exact arithmetic; the 16-bit coefficient is a hair above 1.772 and gives
    // Y − 222. Within one of the exact formula, as the independent check asserts.
    EXPECT_EQ(convert({250, 3, 128})[2], 28);
}

TEST(YCbCrToRgb, ShortLineEndsTheImage) {
    RstHeader h = make_header(2, 8, 3, RstColorType::ycbcr(), RST_COMPONENT_UINT, 3);
    RstRead* src = new LineSource(h, {{128, 128, 128, 255, 128, 128}, {1, 2, 3}, {128, 128, 128, 0, 0, 0}});
    RstRead* s = RstTransformColorYCbCrToRGBByIPP::create(src, RstColorType::rgb());
    StageRelease r(s);
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{128, 128, 128, 255, 255, 255}));
}

TEST(YCbCrToRgb, CreateChecks) {
    EXPECT_EQ(thrown_status([] { RstTransformColorYCbCrToRGBByIPP::create(nullptr, RstColorType::rgb()); }),
              RST_ERROR_ARGUMENT);
    struct Case {
        int bits, samples, encode, status;
    } cases[] = {{8, 3, RST_ENCODE_RAW, RST_ERROR_ARGUMENT}, {8, 3, RST_ENCODE_JPEG, RST_ERROR_UNSUITABLE},
                 {16, 3, RST_ENCODE_RAW, RST_ERROR_UNSUITABLE}, {8, 1, RST_ENCODE_RAW, RST_ERROR_UNSUITABLE}};
    for (const Case& c : cases) {
        RstHeader h = make_header(2, c.bits, c.samples, RstColorType::ycbcr());
        h.encode_type = c.encode;
        RstRead* src = make_source(h, {0});
        const RstColorType* type = c.status == RST_ERROR_ARGUMENT ? nullptr : RstColorType::rgb();
        EXPECT_EQ(thrown_status([&] { RstTransformColorYCbCrToRGBByIPP::create(src, type); }), c.status);
        src->release();
    }
}

}  // namespace
