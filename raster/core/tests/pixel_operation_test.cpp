// Pixel binary operations: one-bit AND, OR, subtraction and paste at every column class and
// overlay width against a per-pixel reference, eight-bit samples, the command path's clip,
// depth and colour unification and colour maps, row stepping, and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "RstClip.h"
#include "RstContext.h"
#include "RstPixelBinaryOperation.h"
#include "RstPixelOperationRLE.h"
#include "pixel_fixtures.h"

namespace {

enum Op { kAnd, kOr, kSub, kPaste };
const char* const kOpNames[] = {"and", "or", "sub", "paste"};

RstPixelBinaryOperationCommand* command(Op op) {
    static RstPixelAndCommand and_command;
    static RstPixelOrCommand or_command;
    static RstPixelSubCommand sub_command;
    static RstPixelOpaqueCommand opaque_command;
    RstPixelBinaryOperationCommand* const all[] = {&and_command, &or_command, &sub_command, &opaque_command};
    return all[op];
}

bool combine_bit(Op op, bool b, bool v) {
    switch (op) {
    case kAnd: return b && v;
    case kOr: return b || v;
    case kSub: return b && !v;
    default: return v;
    }
}

unsigned char combine_sample(Op op, unsigned char b, unsigned char v) {
    switch (op) {
    case kAnd: return b & v;
    case kOr: return b | v;
    case kSub: return b > v ? static_cast<unsigned char>(b - v) : 0;
    default: return v;
    }
}

RstRead* stage_of(const Released& r) { return static_cast<RstRead*>(r.stage); }

class OneBitOperation : public testing::TestWithParam<Op> {};

// Every overlay width from 1 to 20 at every column from left of the base to past its right
// edge: exactly the covered base bits change, padding bits included in "not covered".
TEST_P(OneBitOperation, OnlyTheCoveredBitsChange) {
    const Op op = GetParam();
    const uint32_t w1 = 45, h1 = 5, h2 = 3;
    const Image base = random_image(h1, (w1 + 7) / 8, 1);
    for (int32_t x = -10; x <= 44; ++x)
        for (uint32_t w2 = 1; w2 <= 20; ++w2) {
            const int32_t y = x % 3 - 1;
            SCOPED_TRACE(testing::Message() << "x " << x << " y " << y << " width " << w2);
            const Image overlay = random_image(h2, (w2 + 7) / 8, static_cast<uint32_t>(x * 64 + int32_t(w2) + 1000));
            Released result(RstPixelBinaryOperation::create(image_source(one_bit_header(w1, h1), base),
                                                            image_source(one_bit_header(w2, h2), overlay),
                                                            command(op), x, y));
            Image want = base;
            for (uint32_t by = 0; by < h1; ++by)
                for (uint32_t bx = 0; bx < w1; ++bx) {
                    const int64_t ox = int64_t{bx} - x, oy = int64_t{by} - y;
                    if (ox < 0 || oy < 0 || ox >= w2 || oy >= h2) continue;
                    set_bit(want[by], bx, combine_bit(op, bit_at(base[by], bx), bit_at(overlay[size_t(oy)], uint32_t(ox))));
                }
            EXPECT_EQ(read_lines(stage_of(result)), want);
        }
}

INSTANTIATE_TEST_SUITE_P(Ops, OneBitOperation, testing::Values(kAnd, kOr, kSub, kPaste),
                         [](const testing::TestParamInfo<Op>& i) { return std::string(kOpNames[i.param]); });

class EightBitOperation : public testing::TestWithParam<Op> {};

TEST_P(EightBitOperation, SamplesInsideTheOverlayCombine) {
    const Op op = GetParam();
    const uint32_t w1 = 9, h1 = 4, w2 = 4, h2 = 2;
    const Image base = random_image(h1, w1 * 3, 2), overlay = random_image(h2, w2 * 3, 3);
    for (int32_t x : {-2, 0, 3, 7})
        for (int32_t y : {-1, 0, 2}) {
            SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
            Released result(RstPixelBinaryOperation::create(image_source(make_header(w1, h1, 8, 3), base),
                                                            image_source(make_header(w2, h2, 8, 3), overlay),
                                                            command(op), x, y));
            Image want = base;
            for (uint32_t by = 0; by < h1; ++by)
                for (uint32_t i = 0; i < w1 * 3; ++i) {
                    const int64_t ox = int64_t{i / 3} - x, oy = int64_t{by} - y;
                    if (ox < 0 || oy < 0 || ox >= w2 || oy >= h2) continue;
                    want[by][i] = combine_sample(op, base[by][i], overlay[size_t(oy)][size_t(ox) * 3 + i % 3]);
                }
            EXPECT_EQ(read_lines(stage_of(result)), want);
        }
}

INSTANTIATE_TEST_SUITE_P(Ops, EightBitOperation, testing::Values(kAnd, kOr, kSub, kPaste),
                         [](const testing::TestParamInfo<Op>& i) { return std::string(kOpNames[i.param]); });

TEST(PixelOperation, EightBitSubtractionClampsAtZero) {
    // 10 - 20 gives 0, 200 - 20 gives 180, same size and at an offset.
    const Image base{{10, 200, 10, 200}}, overlay{{20, 20, 20, 20}};
    Released same(RstPixelBinaryOperation::create(image_source(make_header(4, 1, 8, 1), base),
                                                  image_source(make_header(4, 1, 8, 1), overlay), command(kSub), 0, 0));
    EXPECT_EQ(read_lines(stage_of(same)), (Image{{0, 180, 0, 180}}));
    Released offset(RstPixelBinaryOperation::create(image_source(make_header(4, 1, 8, 1), base),
                                                    image_source(make_header(2, 1, 8, 1), Image{{20, 20}}),
                                                    command(kSub), 1, 0));
    EXPECT_EQ(read_lines(stage_of(offset)), (Image{{10, 180, 0, 200}}));
}

TEST(PixelOperation, NegativeOffsetsClipTheOverlay) {
    // A 10 x 10 overlay at (-3, -2) on a 100 x 100 base: its 7 x 8 part from column 3, row 2 at (0, 0).
    Image base(100, Line(100, 1)), overlay(10, Line(10));
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 10; ++x) overlay[y][x] = static_cast<unsigned char>(100 + y * 10 + x);
    Released result(RstPixelBinaryOperation::create(image_source(make_header(100, 100, 8, 1), base),
                                                    image_source(make_header(10, 10, 8, 1), overlay),
                                                    command(kPaste), -3, -2));
    const Image got = read_lines(stage_of(result));
    ASSERT_EQ(got.size(), 100u);
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const unsigned char want = y < 8 && x < 7 ? overlay[y + 2][x + 3] : 1;
            EXPECT_EQ(got[y][x], want) << x << "," << y;
        }
}

TEST(PixelOperation, OverlayOffTheBaseLeavesTheBase) {
    struct Case {
        int32_t x, y;
    };
    for (const Case c : {Case{100, 0}, Case{0, 100}, Case{-10, 0}, Case{0, -10}, Case{-20, -20}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        int overlay_deleted = 0;
        PatternSource* base = PatternSource::create(make_header(100, 100, 8, 1));
        PatternSource* overlay = PatternSource::create(make_header(10, 10, 8, 1));
        overlay->deleted = &overlay_deleted;
        EXPECT_EQ(RstPixelBinaryOperation::create(base, overlay, command(kAnd), c.x, c.y), base);
        EXPECT_EQ(overlay_deleted, 1);
        base->release();
    }
}

TEST(PixelOperation, SameSizePasteIsTheOverlayItself) {
    int base_deleted = 0;
    PatternSource* base = PatternSource::create(make_header(6, 3, 8, 1));
    PatternSource* overlay = PatternSource::create(make_header(6, 3, 8, 1));
    base->deleted = &base_deleted;
    EXPECT_EQ(RstPixelBinaryOperation::create(base, overlay, command(kPaste), 0, 0), overlay);
    EXPECT_EQ(base_deleted, 1);
    overlay->release();
}

TEST(PixelOperation, OneBitBaseAndRgbOverlayBecomeRgb) {
    // Base bits 1 0 1 1: widened to 255 / 0, then RGB; the overlay pastes over pixel 1 and 2.
    const Image base{{0xB0}};
    Released result(RstPixelBinaryOperation::create(image_source(one_bit_header(4, 1), base),
                                                    image_source(make_header(2, 1, 8, 3), Image{{1, 2, 3, 4, 5, 6}}),
                                                    command(kPaste), 1, 0));
    const RstHeader h(stage_of(result));
    EXPECT_EQ(h.bits_per_sample, 8);
    EXPECT_EQ(h.samples_per_pixel, 3);
    EXPECT_EQ(h.color_type, RstColorType::rgb());
    EXPECT_EQ(read_lines(stage_of(result)), (Image{{255, 255, 255, 1, 2, 3, 4, 5, 6, 255, 255, 255}}));
}

TEST(PixelOperation, GrayBaseTakesTheOverlaysChannels) {
    // Fewer channels on the base: the base is converted (gray 100 to RGB 100, 100, 100).
    Released result(RstPixelBinaryOperation::create(image_source(make_header(2, 1, 8, 1), Image{{100, 100}}),
                                                    image_source(make_header(1, 1, 8, 3), Image{{7, 8, 9}}),
                                                    command(kPaste), 1, 0));
    EXPECT_EQ(RstHeader(stage_of(result)).color_type, RstColorType::rgb());
    EXPECT_EQ(read_lines(stage_of(result)), (Image{{100, 100, 100, 7, 8, 9}}));
}

TEST(PixelOperation, ReversedGrayOverlayIsInvertedOntoGray) {
    Released result(RstPixelBinaryOperation::create(
        image_source(one_bit_header(16, 1), Image{{0x00, 0x00}}),
        image_source(one_bit_header(8, 1, RstColorType::gray_reverse()), Image{{0xF0}}), command(kOr), 4, 0));
    EXPECT_EQ(RstHeader(stage_of(result)).color_type, RstColorType::gray());
    EXPECT_EQ(read_lines(stage_of(result)), (Image{{0x00, 0xF0}}));
}

TEST(PixelOperation, ColormapsStayOnlyWhenEqual) {
    const unsigned char palette[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    const auto mapped = [&](uint32_t width) {
        RstHeader h = make_header(width, 1, 8, 1);
        h.color_type = RstColorType::rgb();
        h.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 4, palette));
        return h;
    };
    // Equal maps: the paste copies indexes and keeps the map.
    Released kept(RstPixelBinaryOperation::create(image_source(mapped(3), Image{{0, 0, 0}}),
                                                  image_source(mapped(1), Image{{2}}), command(kPaste), 1, 0));
    EXPECT_TRUE(RstHeader(stage_of(kept)).colormap);
    EXPECT_EQ(read_lines(stage_of(kept)), (Image{{0, 2, 0}}));
    // One map only: both are expanded to direct colour first.
    Released expanded(RstPixelBinaryOperation::create(image_source(mapped(2), Image{{1, 1}}),
                                                      image_source(make_header(1, 1, 8, 3), Image{{9, 9, 9}}),
                                                      command(kPaste), 1, 0));
    EXPECT_FALSE(RstHeader(stage_of(expanded)).colormap);
    EXPECT_EQ(read_lines(stage_of(expanded)), (Image{{255, 0, 0, 9, 9, 9}}));
}

TEST(PixelOperation, SkipKeepsBaseAndOverlayInStep) {
    const Image base = random_image(10, 4, 5), overlay = random_image(4, 2, 6);
    const auto make = [&] {
        return RstPixelBinaryOperation::create(image_source(make_header(4, 10, 8, 1), base),
                                               image_source(make_header(2, 4, 8, 1), overlay), command(kPaste), 1, 3);
    };
    Released whole(make());
    const Image all = read_lines(stage_of(whole));
    for (int first : {1, 3, 4, 6, 8}) {
        SCOPED_TRACE(first);
        Released r(make());
        EXPECT_EQ(stage_of(r)->skip(first), first);
        EXPECT_EQ(read_lines(stage_of(r)), Image(all.begin() + first, all.end()));
        stage_of(r)->reset();
        EXPECT_EQ(read_lines(stage_of(r)), all);
    }
}

TEST(PixelOperation, RunListsOfOneSizeUseTheRunListStages) {
    std::vector<RstRead*> pair{PatternSource::create(make_header(8, 2, 1, 1, RST_ENCODE_RUN_LIST)),
                               PatternSource::create(make_header(8, 2, 1, 1, RST_ENCODE_RUN_LIST))};
    Released r(RstPixelAnd::create(&pair, 0, 0));
    EXPECT_NE(dynamic_cast<RstPixelAndSameSizeRLE1*>(r.stage), nullptr);
    // Subtraction inverts the overlay's runs, then ANDs the run lists.
    std::vector<RstRead*> sub{PatternSource::create(make_header(8, 2, 1, 1, RST_ENCODE_RUN_LIST)),
                              PatternSource::create(make_header(8, 2, 1, 1, RST_ENCODE_RUN_LIST))};
    Released d(RstPixelSubSameSize::create(&sub));
    ASSERT_NE(dynamic_cast<RstPixelAndSameSizeRLE1*>(d.stage), nullptr);
    EXPECT_NE(dynamic_cast<RstPixelNotRLE*>(d.stage->inputs()[1]), nullptr);
}

TEST(PixelOperation, RefusalsCarryTheirStatus) {
    RstHeader mapped = make_header(8, 2, 8, 1);
    const unsigned char palette[] = {0, 255};
    mapped.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 1, 2, palette));
    RstHeader rgb4 = make_header(4, 2, 8, 4);
    rgb4.color_type = RstColorType::rgb();
    RstHeader fixed = make_header(4, 2, 8, 1);
    fixed.component_kind = RST_COMPONENT_FIXED;
    using Create = RstRead* (*)(std::vector<RstRead*>*, uint32_t, uint32_t);
    struct Case {
        const char* name;
        Create create;  // none: the command path with the AND command
        RstHeader base, overlay;
        int32_t x, y;
        int status;
    };
    const Case cases[] = {
        {"outside", &RstPixelAnd::create, make_header(8, 2, 8, 1), make_header(4, 2, 8, 1), 5, 0, RST_ERROR_ARGUMENT},
        {"depths differ", &RstPixelOr::create, make_header(8, 2, 8, 1), make_header(8, 2, 1, 1), 0, 0,
         RST_ERROR_UNSUITABLE},
        {"colour map", &RstPixelAnd::create, mapped, mapped, 1, 0, RST_ERROR_UNSUITABLE},
        {"one map", &RstPaste::create, mapped, make_header(4, 2, 8, 1), 1, 0, RST_ERROR_UNSUITABLE},
        {"16 bits", &RstPixelAnd::create, make_header(8, 2, 16, 1), make_header(4, 2, 16, 1), 1, 0,
         RST_ERROR_ARGUMENT},
        {"aligned at 3", &RstPixelAnd1xoff8::create, make_header(16, 2, 1, 1), make_header(4, 2, 1, 1), 3, 0,
         RST_ERROR_ARGUMENT},
        {"shifted at 8", &RstPaste1xoffnon8::create, make_header(16, 2, 1, 1), make_header(4, 2, 1, 1), 8, 0,
         RST_ERROR_ARGUMENT},
        {"bytes of 1 bit", &RstPixelOrN::create, make_header(16, 2, 1, 1), make_header(4, 2, 1, 1), 8, 0,
         RST_ERROR_UNSUITABLE},
        {"run lists off the origin", &RstPixelAnd::create, make_header(16, 2, 1, 1, RST_ENCODE_RUN_LIST),
         make_header(4, 2, 1, 1, RST_ENCODE_RUN_LIST), 3, 0, RST_ERROR_COMBINATION},
        // Refused after the overlay was clipped: releasing the sources frees the clip too.
        {"one type, other channels", nullptr, make_header(8, 2, 8, 3), rgb4, -1, 1, RST_ERROR_COMBINATION},
        {"fixed point", nullptr, make_header(8, 2, 8, 1), fixed, 1, 0, RST_ERROR_UNSUITABLE},
        {"coded", nullptr, make_header(8, 2, 1, 1), make_header(8, 2, 1, 1, RST_ENCODE_MMR), 1, 0,
         RST_ERROR_UNSUITABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RstRead*> pair{PatternSource::create(c.base), PatternSource::create(c.overlay)};
        EXPECT_EQ(thrown_status([&] {
                      if (c.create) c.create(&pair, uint32_t(c.x), uint32_t(c.y));
                      else RstPixelBinaryOperation::create(pair[0], pair[1], command(kAnd), c.x, c.y);
                  }),
                  c.status);
        for (RstRead* s : pair) s->release();
    }
    std::vector<RstRead*> one{PatternSource::create(make_header(8, 2, 8, 1))};
    EXPECT_EQ(thrown_status([&] { RstPixelAnd::create(&one, 0, 0); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { RstPixelBinaryOperation::create(one[0], nullptr, command(kOr), 0, 0); }),
              RST_ERROR_ARGUMENT);
    one[0]->release();
}

// Each leaf stage refuses a column or depth of another walk under its own name, which is what
// the caller of the failed create reads back.
TEST(PixelOperation, EachLeafReportsUnderItsOwnName) {
    using Create = RstRead* (*)(std::vector<RstRead*>*, uint32_t, uint32_t);
    struct Case {
        Create create;
        uint32_t x;
        int status;
        const char* text;
    };
    // One-bit sources: the byte-wise leaves refuse the depth, the bit leaves a column of the
    // other class.
    const Case cases[] = {
        {&RstPixelAndN::create, 8, RST_ERROR_UNSUITABLE, "RstPixelAndN::create()"},
        {&RstPixelAnd1xoff8::create, 3, RST_ERROR_ARGUMENT, "RstPixelAnd1xoff8::create()"},
        {&RstPixelAnd1xoffnon8::create, 8, RST_ERROR_ARGUMENT, "RstPixelAnd1xoffnon8::create()"},
        {&RstPixelOrN::create, 8, RST_ERROR_UNSUITABLE, "RstPixelOrN::create()"},
        {&RstPixelOr1xoff8::create, 3, RST_ERROR_ARGUMENT, "RstPixelOr1xoff8::create()"},
        {&RstPixelOr1xoffnon8::create, 8, RST_ERROR_ARGUMENT, "RstPixelOr1xoffnon8::create()"},
        {&RstPasteN::create, 8, RST_ERROR_UNSUITABLE, "RstPasteN::create()"},
        {&RstPaste1xoff8::create, 3, RST_ERROR_ARGUMENT, "RstPaste1xoff8::create()"},
        {&RstPaste1xoffnon8::create, 8, RST_ERROR_ARGUMENT, "RstPaste1xoffnon8::create()"},
        {&RstPixelSubN::create, 8, RST_ERROR_UNSUITABLE, "RstPixelSub::create()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<RstRead*> pair{PatternSource::create(make_header(16, 2, 1, 1)),
                                   PatternSource::create(make_header(4, 2, 1, 1))};
        EXPECT_EQ(thrown_status([&] { c.create(&pair, c.x, 0); }), c.status);
        EXPECT_EQ(rst_context()->last_text(), c.text);
        for (RstRead* s : pair) s->release();
    }
}

}  // namespace
