// Integer replication: packed bits against a pixel-by-pixel reference for every width across a
// byte and several factors, whole pixels of 8, 24 and 32 bits, lines and run lists repeated
// down, the pass-through of factor 1, the end, reset and the creates' refusals.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "RstColormap.h"
#include "RstContext.h"
#include "RstScaleIRE.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

using Create = std::function<RstRead*(RstRead*)>;

std::vector<Bytes> through(const RstHeader& h, const std::vector<Bytes>& lines, const Create& create) {
    RstRead* r = create(LineSource::create(h, lines));
    std::vector<Bytes> out = drain(r);
    // Past the last line nothing more comes.
    Bytes spare(size_t(r->read_size()) + 1);
    EXPECT_EQ(r->read(spare.data()), 0);
    r->release();
    return out;
}

// Every pixel of a packed line `factor` times, bit by bit; the fill bits stay 0.
Bytes widened_bits(const Bytes& line, uint32_t width, uint32_t factor) {
    Bytes out((size_t(width) * factor + 7) / 8);
    for (uint32_t x = 0; x < width * factor; ++x)
        if (line[(x / factor) / 8] & (0x80 >> ((x / factor) % 8))) out[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    return out;
}

TEST(Replication, BitsAcrossMatchAPixelByPixelReference) {
    EXPECT_EQ(through(image_header(8, 1, 1, 1), {{0xA0}}, [](RstRead* s) { return RstScaleWidthIRE::create(s, 3); }),
              std::vector<Bytes>{Bytes({0xE3, 0x80, 0x00})});
    // Ten pixels, the source's six stray low bits set: 30 pixels in 4 bytes, the last two bits 0.
    EXPECT_EQ(through(image_header(10, 1, 1, 1), {{0xC0, 0x7F}}, [](RstRead* s) { return RstScaleWidthIRE::create(s, 3); }),
              std::vector<Bytes>{Bytes({0xFC, 0x00, 0x00, 0x1C})});
    std::mt19937 rng(17);
    for (uint32_t width = 1; width <= 17; ++width)
        for (int32_t factor : {2, 3, 5, 8, 11}) {
            const RstHeader h = image_header(width, 3, 1, 1);
            const std::vector<Bytes> lines = random_lines(h, rng());  // padding bits random too
            const std::vector<Bytes> out = through(h, lines, [&](RstRead* s) { return RstScaleWidthIRE1::create(s, factor); });
            ASSERT_EQ(out.size(), 3u);
            for (size_t y = 0; y < 3; ++y)
                EXPECT_EQ(out[y], widened_bits(lines[y], width, uint32_t(factor))) << width << " x " << factor;
        }
}

TEST(Replication, WholePixelsAcrossAndLinesDown) {
    EXPECT_EQ(through(image_header(2, 1, 8, 3), {{1, 2, 3, 4, 5, 6}}, [](RstRead* s) { return RstScaleWidthIRE::create(s, 2); }),
              std::vector<Bytes>{Bytes({1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6})});
    std::mt19937 rng(2);
    for (int samples : {1, 3, 4})
        for (int32_t factor : {2, 4, 7}) {
            const RstHeader h = image_header(9, 2, 8, samples);
            const std::vector<Bytes> lines = random_lines(h, rng());
            const std::vector<Bytes> out = through(h, lines, [&](RstRead* s) { return RstScaleWidthIRE::create(s, factor); });
            ASSERT_EQ(out.size(), 2u);
            for (size_t y = 0; y < 2; ++y) {
                ASSERT_EQ(out[y].size(), size_t(9 * factor * samples));
                for (size_t x = 0; x < size_t(9 * factor); ++x)
                    for (int k = 0; k < samples; ++k)
                        EXPECT_EQ(out[y][x * samples + k], lines[y][(x / factor) * samples + k]) << samples << " x " << factor;
            }
        }
    // Down: raw lines and run lists of their own sizes, each line factor times.
    const RstHeader gray = image_header(5, 3, 8, 2);
    const std::vector<Bytes> lines = random_lines(gray, 4);
    std::vector<Bytes> want;
    for (const Bytes& l : lines) want.insert(want.end(), 3, l);
    EXPECT_EQ(through(gray, lines, [](RstRead* s) { return RstScaleHeightIRE::create(s, 3); }), want);
    const std::vector<Bytes> runs = {run_line({{0, 3}, {7, 9}}), run_line({}), run_line({{2, 2}, {4, 5}, {8, 11}})};
    want.clear();
    for (const Bytes& l : runs) want.insert(want.end(), 4, l);
    RstRead* r = RstScaleHeightIRE::create(LineSource::create(image_header(12, 3, 1, 1, RST_ENCODE_RUN_LIST), runs), 4);
    EXPECT_EQ(RstHeader(r).height, 12u);
    EXPECT_EQ(drain(r), want);
    r->reset();
    EXPECT_EQ(drain(r), want);
    r->release();
}

TEST(Replication, FactorOneHandsBackTheSource) {
    const struct {
        RstHeader h;
        bool height;  // the height create passes it on rather than refusing its encoding
    } cases[] = {
        {image_header(4, 2, 16, 1), true},
        {image_header(4, 2, 1, 3), true},
        {image_header(4, 2, 1, 1, RST_ENCODE_RUN_LIST), true},
        {image_header(4, 2, 1, 1, RST_ENCODE_LABELED_RUN_LIST), true},
        {image_header(4, 2, 1, 1, RST_ENCODE_MMR), false},
    };
    for (const auto& c : cases) {
        LineSource* src = LineSource::create(c.h, {});
        EXPECT_EQ(RstScaleWidthIRE::create(src, 1), src);
        if (c.h.encode_type == RST_ENCODE_RAW && c.h.bits_per_sample == 1) {
            EXPECT_EQ(RstScaleWidthIRE1::create(src, 1), src);
        }
        if (c.height) {
            EXPECT_EQ(RstScaleHeightIRE::create(src, 1), src) << c.h.encode_type;
        } else {
            EXPECT_EQ(thrown_status([&] { RstScaleHeightIRE::create(src, 1); }), RST_ERROR_UNSUITABLE);
            EXPECT_EQ(rst_context()->last_text(), "RstScaleHeightIRE::create()");
        }
        src->release();
    }
}

TEST(Replication, CreatesRefuseWhatTheyCannotRepeat) {
    using IreCreate = RstRead* (*)(RstRead*, int32_t);
    RstHeader mapped = image_header(4, 2, 8, 1);
    mapped.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
    const struct {
        IreCreate create;
        const char* text;
        RstHeader h;
        int status;
    } cases[] = {
        {RstScaleWidthIRE::create, "RstScaleWidthIRE::create()", image_header(4, 2, 16, 1), RST_ERROR_UNSUITABLE},
        {RstScaleWidthIRE::create, "RstScaleWidthIRE::create()", image_header(4, 2, 8, 2), RST_ERROR_UNSUITABLE},
        {RstScaleWidthIRE::create, "RstScaleWidthIRE::create()", image_header(4, 2, 1, 1, RST_ENCODE_RUN_LIST), RST_ERROR_UNSUITABLE},
        {RstScaleWidthIRE::create, "RstScaleWidthIRE::create()", mapped, 1},  // a colour map is kept
        {RstScaleWidthIRE1::create, "RstScaleWidthIRE1::create()", image_header(4, 2, 8, 1), RST_ERROR_UNSUITABLE},
        {RstScaleWidthIRE8::create, "RstScaleWidthIRE8::create()", image_header(4, 2, 8, 3), RST_ERROR_UNSUITABLE},
        {RstScaleWidthIRE24::create, "RstScaleWidthIRE24::create()", image_header(4, 2, 1, 1), RST_ERROR_UNSUITABLE},
        {RstScaleWidthIRE32::create, "RstScaleWidthIRE32::create()", image_header(4, 2, 8, 3), RST_ERROR_UNSUITABLE},
        {RstScaleHeightIRE::create, "RstScaleHeightIRE::create()", image_header(4, 2, 1, 1, RST_ENCODE_JBIG_T85), RST_ERROR_UNSUITABLE},
        // An output of 2^19 pixels or lines is refused before anything wraps.
        {RstScaleWidthIRE8::create, "RstScaleWidthIRE8::create()", image_header(1 << 16, 2, 8, 1), RST_ERROR_ARGUMENT},
        {RstScaleHeightIRE::create, "RstScaleHeightIRE::create()", image_header(4, 1 << 16, 8, 1), RST_ERROR_ARGUMENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thrown_status([&] { c.create(nullptr, 2); }), RST_ERROR_ARGUMENT) << c.text;
        EXPECT_EQ(rst_context()->last_text(), c.text);
        for (int32_t bad : {0, -3}) {
            LineSource* src = LineSource::create(c.h, {});
            EXPECT_EQ(thrown_status([&] { c.create(src, bad); }), RST_ERROR_ARGUMENT) << c.text;
            src->release();
        }
        LineSource* src = LineSource::create(c.h, {});
        RstRead* r = nullptr;
        EXPECT_EQ(thrown_status([&] { r = c.create(src, 8); }), c.status) << c.text;
        if (c.status != 1) {
            EXPECT_EQ(rst_context()->last_text(), c.text);
        }
        (r ? r : static_cast<RstRead*>(src))->release();
    }
}

}  // namespace
