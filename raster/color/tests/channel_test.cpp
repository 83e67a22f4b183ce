// The transform stage's line loop, and the channel operations: select, extend, reverse, append
// maximum, bit inversion and the RGB ↔ CMY and gray ↔ reversed-gray reversals.
#include <gtest/gtest.h>

#include <memory>

#include "CtLUT.h"
#include "RstColorType.h"
#include "RstPixelNot.h"
#include "RstReverseChannel.h"
#include "RstSelectChannel.h"
#include "RstStatus.h"
#include "RstTransformColor.h"
#include "color_fixtures.h"

namespace {

using T1 = UIntNBit<1>;
using T8 = UIntNBit<8>;
using T16 = UIntNBit<16>;

TEST(Transformer, ComponentBitsAndKinds) {
    const ColorTransformer* ts[] = {new CtSelectChannel<T1>(1, 1, 0), new CtSelectChannel<T8>(1, 1, 0),
                                    new CtSelectChannel<T16>(1, 1, 0), new CtSelectChannel<Fixed12>(1, 1, 0),
                                    new CtSelectChannel<float>(1, 1, 0), new CtSelectChannel<double>(1, 1, 0)};
    const int bits[] = {1, 8, 16, 32, 32, 64}, kinds[] = {0, 0, 0, 2, 3, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ts[i]->input_bits(), bits[i]);
        EXPECT_EQ(ts[i]->output_bits(), bits[i]);
        EXPECT_EQ(ts[i]->input_kind(), kinds[i]);
        EXPECT_EQ(ts[i]->output_kind(), kinds[i]);
        delete ts[i];
    }
    CtGamma<T8, T16> curve(3, 1.0);
    EXPECT_EQ(curve.input_channels(), 3);
    EXPECT_EQ(curve.output_channels(), 3);
    EXPECT_EQ(CtSelectChannel<T8>(4, 3, 0).input_channels(), 4);
    EXPECT_EQ(CtSelectChannel<T8>(4, 3, 0).output_channels(), 3);
}

TEST(Transformer, OneBitViewsWriteOnlyTheirBits) {
    // 10 one-bit pixels: the whole first byte and the two high bits of the second.
    CtSelectChannel<T1> copy(1, 1, 0);
    const unsigned char in[2] = {0x5A, 0xFF};
    unsigned char out[2] = {0x00, 0x15};
    copy.transform_buffers(in, out, 10);
    EXPECT_EQ(out[0], 0x5A);
    EXPECT_EQ(out[1], 0xD5);
}

TEST(TransformStage, OneBitLineConvertsItsFillBitsToo) {
    // 10 pixels arrive as 2 bytes; the stage converts 16 pixels and writes 2 bytes.
    RstRead* src = make_source(make_header(10, 1, 1, RstColorType::gray()), {0xA5, 0xC0});
    RstRead* s = RstTransformColor::create(src, new CtExtendChannel<T1>(1, 0, 2, 1), nullptr);
    StageRelease r(s);
    EXPECT_EQ(s->read_size(), 4);
    // Each bit b becomes the pair (b, 1).
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{0xDD, 0x77, 0xF5, 0x55}));
}

TEST(TransformStage, ListBuildsOneStagePerElement) {
    ColorTransformerList list;
    for (int i = 0; i < 3; ++i) list.append(new CtReverseChannel<T8>(3));
    RstRead* src = make_source(make_header(1, 8, 3, RstColorType::rgb()), {1, 2, 3});
    RstRead* last = RstTransformColor::create_previous(src, list);
    ASSERT_NE(last, src);
    RstRead* s = RstTransformColor::create(last, list.back()->clone(), nullptr);
    StageRelease r(s);
    int depth = 0;
    for (RstRoot* st = s; st != src; st = st->inputs().front()) ++depth;
    EXPECT_EQ(depth, 3);
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{3, 2, 1}));  // reversed three times
    ColorTransformerList one;
    one.append(new CtReverseChannel<T8>(3));
    EXPECT_EQ(RstTransformColor::create_previous(src, one), src);
}

TEST(TransformStage, CreateChecks) {
    EXPECT_EQ(thrown_status([] { RstTransformColor::create(nullptr, new CtReverseChannel<T8>(3), nullptr); }),
              RST_ERROR_ARGUMENT);
    RstHeader coded = make_header(1, 8, 3, RstColorType::rgb());
    coded.encode_type = RST_ENCODE_PACKBITS;
    RstRead* src = make_source(coded, {0});
    EXPECT_EQ(thrown_status([&] { RstTransformColor::create(src, new CtReverseChannel<T8>(3), nullptr); }),
              RST_ERROR_UNSUITABLE);
    src->release();
    // An empty list leaves the stage without a transformer: initiate refuses it.
    RstRead* raw = make_source(make_header(1, 8, 3, RstColorType::rgb()), {0, 0, 0});
    EXPECT_EQ(thrown_status([&] { RstTransformColor::create(raw, nullptr, nullptr); }), RST_ERROR_ARGUMENT);
    raw->release();
}

TEST(SelectChannel, KeepsOneChannel) {
    RstRead* gray = make_source(make_header(2, 8, 1, RstColorType::gray()), {5, 6});
    EXPECT_EQ(RstSelectChannel::create(gray, 0, RstColorType::lstar()), gray);
    EXPECT_EQ(RstHeader(gray).color_type, RstColorType::gray());
    gray->release();

    // Each channel of three.
    for (uint32_t first = 0; first < 3; ++first) {
        RstRead* ycc = make_source(make_header(2, 8, 3, RstColorType::ycbcr()), {1, 2, 3, 4, 5, 6});
        RstRead* s = RstSelectChannel::create(ycc, first, RstColorType::gray());
        StageRelease r(s);
        EXPECT_EQ(RstHeader(s).samples_per_pixel, 1);
        EXPECT_EQ(read_all(s), (std::vector<unsigned char>{static_cast<unsigned char>(1 + first),
                                                           static_cast<unsigned char>(4 + first)}))
            << "channel " << first;
    }

    RstRead* other = make_source(make_header(2, 8, 3, RstColorType::ycbcr()), {0});
    EXPECT_EQ(thrown_status([&] { RstSelectChannel::create(other, 3, nullptr); }), RST_ERROR_ARGUMENT);
    other->release();
    RstRead* flt = make_source(make_header(2, 32, 3, RstColorType::rgb(), RST_COMPONENT_FLOAT), {0});
    EXPECT_EQ(thrown_status([&] { RstSelectChannel::create(flt, 0, nullptr); }), RST_ERROR_COMBINATION);
    flt->release();
}

TEST(ExtendChannel, PlacesChannelsAtTheOffset) {
    RstRead* gray = make_source(make_header(2, 8, 1, RstColorType::gray_reverse()), {200, 7});
    RstRead* s = RstExtendChannel::create(gray, 3, 4, RstColorType::cmyk());
    StageRelease r(s);
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{0, 0, 0, 200, 0, 0, 0, 7}));
    EXPECT_EQ(RstHeader(s).color_type, RstColorType::cmyk());

    RstRead* rgb = make_source(make_header(1, 8, 3, RstColorType::rgb()), {0, 0, 0});
    EXPECT_EQ(RstExtendChannel::create(rgb, 0, 3, nullptr), rgb);
    EXPECT_EQ(thrown_status([&] { RstExtendChannel::create(rgb, 2, 4, nullptr); }), RST_ERROR_ARGUMENT);
    rgb->release();

    RstRead* w16 = make_source16(make_header(1, 16, 1, RstColorType::gray()), {0xBEEF});
    RstRead* s16 = RstExtendChannel::create(w16, 1, 2, nullptr);
    StageRelease r16(s16);
    EXPECT_EQ(as_words(read_all(s16)), (std::vector<uint16_t>{0, 0xBEEF}));
}

TEST(ExtendChannel, InverseSelectsTheChannelBack) {
    CtExtendChannel<T8> ext(1, 3, 4, 0);
    std::unique_ptr<ColorTransformer> inv(ext.inverse().transformer);
    auto* sel = dynamic_cast<CtSelectChannel<T8>*>(inv.get());
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->input_channels(), 4);
    EXPECT_EQ(sel->output_channels(), 1);
    EXPECT_EQ(sel->first(), 3u);
    EXPECT_EQ(CtSelectChannel<T8>(3, 1, 0).inverse().reason, 2);
}

TEST(ReverseChannel, ChoosesTheStageByLayout) {
    RstRead* gray = make_source(make_header(2, 8, 1, RstColorType::gray()), {1, 2});
    EXPECT_EQ(RstReverseChannel::create(gray, nullptr), gray);
    gray->release();

    RstRead* rgb = make_source(make_header(2, 8, 3, RstColorType::rgb()), {1, 2, 3, 4, 5, 6});
    RstRead* fast = RstReverseChannel::create(rgb, nullptr);
    StageRelease r(fast);
    EXPECT_TRUE(dynamic_cast<RstReverseChannel3UInt8*>(fast));
    EXPECT_EQ(read_all(fast), (std::vector<unsigned char>{3, 2, 1, 6, 5, 4}));

    RstRead* w = make_source16(make_header(1, 16, 4, RstColorType::cmyk()), {10, 20, 30, 40});
    RstRead* s = RstReverseChannel::create(w, nullptr);
    StageRelease r16(s);
    EXPECT_EQ(as_words(read_all(s)), (std::vector<uint16_t>{40, 30, 20, 10}));

    RstRead* bits = make_source(make_header(8, 1, 3, RstColorType::rgb()), {0, 0, 0});
    EXPECT_EQ(thrown_status([&] { RstReverseChannel::create(bits, nullptr); }), RST_ERROR_COMBINATION);
    bits->release();
}

TEST(AppendMax, AddsTheLargestComponent) {
    RstRead* rgb = make_source(make_header(1, 8, 3, RstColorType::rgb()), {10, 200, 30});
    RstRead* s = RstAppendChannelMaxValue::create(rgb, nullptr);
    StageRelease r(s);
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{10, 200, 30, 200}));

    RstRead* gray = make_source(make_header(2, 8, 1, RstColorType::gray()), {9, 4});
    RstRead* g = RstAppendChannelMaxValue::create(gray, nullptr);
    StageRelease rg(g);
    EXPECT_EQ(read_all(g), (std::vector<unsigned char>{9, 9, 4, 4}));

    // Two 1-bit channels per pixel: (0,1) (0,0) (1,0) (1,1) → 011 000 101 111, 12 bits.
    CtAppendChannelOperation<T1> bits(2);
    const unsigned char in[1] = {0x4B};
    unsigned char out[2] = {0x00, 0x0A};
    bits.transform_buffers(in, out, 4);
    EXPECT_EQ(out[0], 0x62);
    EXPECT_EQ(out[1], 0xFA);  // the four bits past the last pixel keep what they held

    std::unique_ptr<ColorTransformer> inv(CtAppendChannelOperation<T8>(3).inverse().transformer);
    auto* sel = dynamic_cast<CtSelectChannel<T8>*>(inv.get());
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->input_channels(), 4);
    EXPECT_EQ(sel->output_channels(), 3);
    EXPECT_EQ(sel->first(), 0u);
}

TEST(PixelNot, InvertsEveryBit) {
    RstRead* gray = make_source(make_header(3, 8, 1, RstColorType::gray()), {0, 255, 15});
    RstRead* s = RstPixelNot::create(gray);
    StageRelease r(s);
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{255, 0, 240}));

    RstHeader indexed = make_header(3, 8, 1, RstColorType::rgb());
    indexed.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
    RstRead* pal = make_source(indexed, {0, 1, 0});
    EXPECT_EQ(thrown_status([&] { RstPixelNot::create(pal); }), RST_ERROR_COMBINATION);
    pal->release();
}

TEST(ReverseRgb, RgbBecomesCmy) {
    RstRead* rgb = make_source(make_header(1, 8, 3, RstColorType::rgb()), {10, 20, 250});
    RstRead* s = RstReverseRGB::create(rgb, nullptr);
    StageRelease r(s);
    EXPECT_EQ(RstHeader(s).color_type, RstColorType::cmy());
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{245, 235, 5}));

    RstRead* gray = make_source(make_header(3, 8, 1, RstColorType::gray()), {0});
    EXPECT_EQ(thrown_status([&] { RstReverseRGB::create(gray, nullptr); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(thrown_status([&] { RstReverseRGB::create(gray, RstColorType::gray()); }), RST_ERROR_ARGUMENT);
    gray->release();
}

TEST(ReverseGray, ChoosesTheOppositeType) {
    struct Case {
        const RstColorType* type;
        int bits;
        const RstColorType* result;  // none: a failure with status
        int status;
    } cases[] = {
        {RstColorType::gray(), 8, RstColorType::gray_reverse(), 0},
        {RstColorType::gray_reverse(), 16, RstColorType::gray(), 0},
        {RstColorType::lstar(), 1, RstColorType::gray_reverse(), 0},
        {RstColorType::lstar(), 8, nullptr, RST_ERROR_UNSUITABLE},
    };
    for (const Case& c : cases) {
        const RstHeader h = make_header(8, c.bits, 1, c.type);
        RstRead* src = make_source(h, std::vector<unsigned char>(static_cast<size_t>(h.line_size()), 0x0F));
        if (!c.result) {
            EXPECT_EQ(thrown_status([&] { RstReverseGray::create(src, nullptr); }), c.status);
            src->release();
            continue;
        }
        RstRead* s = RstReverseGray::create(src, nullptr);
        StageRelease r(s);
        EXPECT_EQ(RstHeader(s).color_type, c.result);
        const auto out = read_all(s);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], 0xF0);
    }
}

}  // namespace
