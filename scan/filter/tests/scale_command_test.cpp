// The scale commands: the method table (numbers past the table and negative ones), the chain
// each command builds compared with its stage's own output, the selection's refusals, the
// enlargement rows not yet built, the wrapper's release on a failure, clone and the preparation
// for the enlargement families.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <typeinfo>

#include "RSTWrapper.h"
#include "RstContext.h"
#include "RstScale.h"
#include "RstScaleCC.h"
#include "RstScaleNN.h"
#include "RstScalePP.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

using Make = std::function<RstRead*(RstRead*)>;

std::vector<Bytes> through(const RstHeader& h, const std::vector<Bytes>& lines, const Make& make, RstHeader* out = nullptr) {
    RstRead* r = make(LineSource::create(h, lines));
    if (out) *out = RstHeader(r);
    std::vector<Bytes> result = drain(r);
    r->release();
    return result;
}

Make by_method(int32_t method, int32_t w, uint32_t h) {
    return [=](RstRead* s) { return RstScale::create(s, w, h, *RstScale::command(method)); };
}

TEST(ScaleCommands, NumbersPastTheTableScaleByNearestNeighbour) {
    const RstHeader h = image_header(9, 5, 8, 3);
    const std::vector<Bytes> lines = random_lines(h, 3);
    const std::vector<Bytes> want = through(h, lines, [](RstRead* s) { return RstScaleNN::create(s, 4, 11); });
    for (int32_t method : {6, 15, 99, -1, INT32_MIN}) {
        EXPECT_EQ(through(h, lines, by_method(method, 4, 11)), want) << method;
        const std::unique_ptr<RstScale::ScaleCommand> command = RstScale::command(method);
        const RstScale::ScaleCommand& picked = *command;
        EXPECT_EQ(typeid(picked), typeid(RstScale::NearestNeighbor)) << method;
    }
}

TEST(ScaleCommands, ChainsMatchTheirStages) {
    const RstHeader rgb = image_header(12, 7, 8, 3);
    const std::vector<Bytes> lines = random_lines(rgb, 4);
    // Rescon takes one channel only: a 24-bit band gets the projection chain.
    EXPECT_EQ(through(rgb, lines, by_method(RstScale::kRescon, 5, 9)),
              through(rgb, lines, [](RstRead* s) { return RstScalePP::create(s, 5, 9); }));
    EXPECT_EQ(through(rgb, lines, by_method(RstScale::kCubicConvolution, 20, 3)),
              through(rgb, lines, [](RstRead* s) { return RstScaleCC::create(s, 20, 3); }));
    // A bilevel band goes to 8 bits (0 and 255) before the kernel scalers.
    const RstHeader bits = image_header(16, 4, 1, 1);
    std::vector<Bytes> packed = random_lines(bits, 5);
    for (uint32_t method : {RstScale::kCubicConvolution, RstScale::kLinear, RstScale::kProjection, RstScale::kTwoDimension,
                            RstScale::kBSpline}) {
        RstHeader out;
        const std::vector<Bytes> got = through(bits, packed, by_method(int32_t(method), 24, 6), &out);
        EXPECT_EQ(out.bits_per_sample, 8) << method;
        EXPECT_EQ(got.size(), 6u) << method;
    }
    // The bilevel commands keep bits.
    for (uint32_t method : {RstScale::kBinaryAnd, RstScale::kBinaryOr, RstScale::kMaxLightness, RstScale::kMinLightness,
                            RstScale::kRescon, RstScale::kNearestNeighbor}) {
        RstHeader out;
        EXPECT_EQ(through(bits, packed, by_method(int32_t(method), 8, 2), &out).size(), 2u) << method;
        EXPECT_EQ(out.bits_per_sample, 1) << method;
    }
}

TEST(ScaleCommands, RefusalsReleaseTheWrappersPipeline) {
    std::vector<BYTE> band(8 * 4, 100);
    const struct {
        int32_t method;
        DWORD bits;
        int32_t width;
        uint32_t lines;
        int status;
    } cases[] = {
        {RstScale::kBinaryAnd, 8, 4, 2, RST_ERROR_UNSUITABLE},
        {RstScale::kBinaryOr, 8, 4, 2, RST_ERROR_UNSUITABLE},
        {RstScale::kCubicConvolution, 8, 0, 2, RST_ERROR_ARGUMENT},
        {RstScale::kNearestNeighbor, 8, 4, 0, RST_ERROR_ARGUMENT},
        // The bilevel enlargement takes bits only.
        {RstScale::kRieLCAI, 8, 16, 8, RST_ERROR_UNSUITABLE},
    };
    for (const auto& c : cases) {
        RSTWrapper wrapper(band.data(), 4, c.bits == 8 ? 8 : 64, c.bits, 1);
        EXPECT_EQ(wrapper.scale(c.width, c.lines, c.method), c.status) << c.method;
        EXPECT_EQ(wrapper.last(), nullptr) << c.method;
    }
    RSTWrapper wrapper(band.data(), 4, 8, 8, 1);
    EXPECT_EQ(wrapper.scale(4, 2, RstScale::kCubicConvolution), 1);
    EXPECT_EQ(RstHeader(wrapper.last()).width, 4u);
    EXPECT_EQ(thrown_status([] { RstScale::create(nullptr, 4, 4, *RstScale::command(2)); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstScale::create()");
}

TEST(ScaleCommands, CloneMakesItsOwnClass) {
    for (int32_t method = 0; method <= 14; ++method) {
        std::unique_ptr<RstScale::ScaleCommand> c = RstScale::command(method);
        std::unique_ptr<RstScale::ScaleCommand> copy(c->clone());
        const RstScale::ScaleCommand& original = *c;
        const RstScale::ScaleCommand& cloned = *copy;
        EXPECT_EQ(typeid(cloned), typeid(original)) << method;
    }
}

TEST(ScaleCommands, ConvertToRie) {
    RstHeader ycc = image_header(2, 1, 8, 3);
    ycc.color_type = RstColorType::ycbcr();
    const std::vector<Bytes> lines = {{128, 128, 128, 255, 128, 128}};
    RstHeader out;
    const std::vector<Bytes> got = through(ycc, lines, [](RstRead* s) { return RstScale::ScaleCommand::convert_to_rie(s); }, &out);
    EXPECT_TRUE(out.color_type->is_rgb());
    EXPECT_EQ(got, through(ycc, lines, [](RstRead* s) { return RstTransformColorTo::create(s, RstColorType::rgb()); }));
    // Bits and one-channel bytes pass as they are.
    for (const RstHeader& h : {image_header(8, 1, 1, 1), image_header(8, 1, 8, 1)}) {
        LineSource* src = LineSource::create(h, {});
        EXPECT_EQ(RstScale::ScaleCommand::convert_to_rie(src), src);
        src->release();
    }
    EXPECT_EQ(thrown_status([] { RstScale::ScaleCommand::convert_to_rie(nullptr); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstScale::ScaleCommand::convert_to_rie()");
    RstHeader untyped = image_header(8, 1, 8, 3);
    untyped.color_type = nullptr;
    LineSource* src = LineSource::create(untyped, {});
    EXPECT_EQ(thrown_status([&] { RstScale::ScaleCommand::convert_to_rie(src); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(rst_context()->last_text(), "RstScale::ScaleCommand::convert_to_rie()");
    src->release();
}

}  // namespace
