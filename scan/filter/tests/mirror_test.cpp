// The horizontal mirror: worked lines of every form, packed bits against a pixel-by-pixel
// reference (fill bits 0 whatever the source's), mirroring twice, the form chosen for each
// layout and the refusals.
#include <gtest/gtest.h>

#include <random>

#include "RstContext.h"
#include "RstMirrorX.h"
#include "RstMirrorXRLE.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

std::vector<Bytes> mirrored(const RstHeader& h, const std::vector<Bytes>& lines, int times = 1) {
    RstRead* r = LineSource::create(h, lines);
    for (int i = 0; i < times; ++i) r = RstMirrorX::create(r);
    std::vector<Bytes> out = drain(r);
    r->release();
    return out;
}

bool pixel(const Bytes& line, uint32_t x) { return line[x / 8] & (0x80 >> (x % 8)); }

TEST(Mirror, WorkedLinesOfEveryForm) {
    const struct {
        uint32_t width;
        int bits, samples;
        Bytes in, want;
    } cases[] = {
        {8, 1, 1, {0x80}, {0x01}},
        {10, 1, 1, {0xC0, 0x40}, {0x80, 0xC0}},  // pixels 0, 1 and 9 become 0, 8 and 9
        {1, 1, 1, {0x80}, {0x80}},               // reversed to bit 0, shifted back to bit 7
        {3, 8, 1, {1, 2, 3}, {3, 2, 1}},
        {2, 8, 3, {1, 2, 3, 4, 5, 6}, {4, 5, 6, 1, 2, 3}},
        {3, 8, 2, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
        {2, 8, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 7, 8, 1, 2, 3, 4}},
        {1, 8, 5, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mirrored(image_header(c.width, 1, c.bits, c.samples), {c.in}), std::vector<Bytes>{c.want})
            << c.width << " x " << c.bits << " x " << c.samples;
}

TEST(Mirror, PackedBitsMatchAReferenceAndTwiceGivesTheSource) {
    std::mt19937 rng(6);
    for (uint32_t width = 1; width <= 17; ++width) {
        const RstHeader h = image_header(width, 4, 1, 1);
        std::vector<Bytes> lines = random_lines(h, rng());  // fill bits random
        const std::vector<Bytes> once = mirrored(h, lines);
        ASSERT_EQ(once.size(), 4u);
        for (size_t y = 0; y < 4; ++y) {
            Bytes want(lines[y].size());
            for (uint32_t x = 0; x < width; ++x)
                if (pixel(lines[y], width - 1 - x)) want[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            EXPECT_EQ(once[y], want) << "width " << width;
        }
        clean_padding(lines, width);
        EXPECT_EQ(mirrored(h, lines, 2), lines) << "width " << width;
    }
    for (int samples = 1; samples <= 5; ++samples) {
        const RstHeader h = image_header(7, 3, 8, samples);
        const std::vector<Bytes> lines = random_lines(h, rng());
        EXPECT_EQ(mirrored(h, lines, 2), lines) << samples;
    }
}

TEST(Mirror, EachLayoutGetsItsFormAndPassesSkipsOn) {
    const struct {
        RstHeader h;
        std::function<bool(RstRead*)> is;
    } cases[] = {
        {image_header(9, 3, 1, 1), [](RstRead* r) { return dynamic_cast<RstMirrorX1*>(r) != nullptr; }},
        {image_header(9, 3, 1, 1, RST_ENCODE_RUN_LIST), [](RstRead* r) { return dynamic_cast<RstMirrorXRLE*>(r) != nullptr; }},
        {image_header(9, 3, 8, 1), [](RstRead* r) { return dynamic_cast<RstMirrorX8*>(r) != nullptr; }},
        {image_header(9, 3, 8, 3), [](RstRead* r) { return dynamic_cast<RstMirrorX24*>(r) != nullptr; }},
        {image_header(9, 3, 8, 4), [](RstRead* r) { return dynamic_cast<RstMirrorX32*>(r) != nullptr; }},
        {image_header(9, 3, 8, 2), [](RstRead* r) { return dynamic_cast<RstMirrorXany*>(r) != nullptr; }},
    };
    for (const auto& c : cases) {
        LineSource* src = LineSource::create(c.h, random_lines(c.h, 1));
        RstRead* r = RstMirrorX::create(src);
        EXPECT_TRUE(c.is(r)) << c.h.bits_per_sample << " " << c.h.samples_per_pixel << " " << c.h.encode_type;
        EXPECT_EQ(RstHeader(r).width, 9u);
        EXPECT_EQ(r->skip(0), 0);
        EXPECT_EQ(src->skips, 0);
        EXPECT_EQ(r->skip(2), 2);
        EXPECT_EQ(src->skips, 1);
        r->reset();
        EXPECT_EQ(src->resets, 1);
        r->release();
    }
    // A short line ends the output without an error.
    LineSource* src = LineSource::create(image_header(9, 2, 8, 1), {Bytes(9), Bytes(8)});
    RstRead* r = RstMirrorX::create(src);
    EXPECT_EQ(drain(r).size(), 1u);
    r->release();
}

TEST(Mirror, CreatesRefuseLayoutsTheyCannotReverse) {
    using Create = RstRead* (*)(RstRead*);
    const struct {
        Create create;
        const char* text;
        RstHeader h;
        int status;
    } cases[] = {
        {RstMirrorX::create, "RstMirrorX::create()", image_header(4, 1, 16, 1), RST_ERROR_COMBINATION},
        {RstMirrorX::create, "RstMirrorX::create()", image_header(4, 1, 1, 2), RST_ERROR_COMBINATION},
        {RstMirrorX::create, "RstMirrorX::create()", image_header(4, 1, 4, 1), RST_ERROR_COMBINATION},
        {RstMirrorX::create, "RstMirrorX::create()", image_header(4, 1, 1, 1, RST_ENCODE_MMR), RST_ERROR_COMBINATION},
        {RstMirrorX::create, "RstMirrorX::create()", image_header(4, 1, 1, 1, RST_ENCODE_LABELED_RUN_LIST), RST_ERROR_COMBINATION},
        {RstMirrorX1::create, "RstMirrorX1::create()", image_header(4, 1, 8, 1), RST_ERROR_UNSUITABLE},
        {RstMirrorX8::create, "RstMirrorX8::create()", image_header(4, 1, 1, 1), RST_ERROR_UNSUITABLE},
        {RstMirrorX24::create, "RstMirrorX24::create()", image_header(4, 1, 8, 4), RST_ERROR_UNSUITABLE},
        {RstMirrorX32::create, "RstMirrorX32::create()", image_header(4, 1, 8, 3), RST_ERROR_UNSUITABLE},
        {RstMirrorXany::create, "RstMirrorXany::create()", image_header(4, 1, 16, 2), RST_ERROR_UNSUITABLE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thrown_status([&] { c.create(nullptr); }), RST_ERROR_ARGUMENT) << c.text;
        EXPECT_EQ(rst_context()->last_text(), c.text);
        LineSource* src = LineSource::create(c.h, {});
        EXPECT_EQ(thrown_status([&] { c.create(src); }), c.status) << c.text;
        EXPECT_EQ(rst_context()->last_text(), c.text);
        src->release();
    }
}

}  // namespace
