// Applying a colour map to an indexed image (with indexes past the map's end) and the 1-to-8-bit
// expansion.
#include <gtest/gtest.h>

#include "RstApplyColormap.h"
#include "RstColorType.h"
#include "RstReadColormap.h"
#include "RstWriteColormap.h"
#include "RstStatus.h"
#include "color_fixtures.h"

namespace {

RstHeader indexed(uint32_t width, int index_bits, RstColormap* map) {
    RstHeader h = make_header(width, index_bits, 1, RstColorType::rgb());
    h.colormap = RstCountedPtr<RstColormap>(map);
    return h;
}

TEST(ApplyColormap, EightBitIndexesToRgb) {
    auto* map = new RstColormap(8, 3, 256);
    for (int e = 0; e < 256; ++e)
        for (int c = 0; c < 3; ++c) map->data[e * 3 + c] = static_cast<unsigned char>(e + c);
    RstRead* src = make_source(indexed(3, 8, map), {0, 7, 255});
    RstRead* s = RstApplyColormap::create(src);
    StageRelease r(s);
    RstHeader h(s);
    EXPECT_FALSE(h.colormap);
    EXPECT_EQ(h.samples_per_pixel, 3);
    EXPECT_EQ(h.bits_per_sample, 8);
    EXPECT_EQ(s->read_size(), 9);
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{0, 1, 2, 7, 8, 9, 255, 0, 1}));
}

TEST(ApplyColormap, IndexesPastTheMapGiveZero) {
    // A 4-entry palette on 8-bit indexes: 3 is the last entry, 4 and 255 have none.
    const unsigned char entries[12] = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42};
    RstRead* src = make_source(indexed(4, 8, new RstColormap(8, 3, 4, entries)), {3, 4, 255, 0});
    RstRead* s = RstApplyColormap::create(src);
    StageRelease r(s);
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{40, 41, 42, 0, 0, 0, 0, 0, 0, 10, 11, 12}));
    // 16-bit indexes over a 2-entry map of 16-bit entries: read_size is exactly 2 × width × c.
    const uint16_t words[2] = {0x1234, 0xFFFF};
    RstRead* src16 = make_source16(indexed(3, 16, new RstColormap(16, 1, 2, reinterpret_cast<const unsigned char*>(words))),
                                   {1, 60000, 0});
    RstRead* s16 = RstApplyColormap::create(src16);
    StageRelease r16(s16);
    EXPECT_EQ(s16->read_size(), 6);
    EXPECT_EQ(as_words(read_all(s16)), (std::vector<uint16_t>{0xFFFF, 0, 0x1234}));
}

TEST(ApplyColormap, OneBitMapLeavesTheRestOfTheLastByte) {
    // 1-bit indexes, a 1-bit 1-component map {1, 0}: every bit inverted; 10 pixels → 2 bytes.
    auto* map = new RstColormap(1, 1, 2);
    map->data[0] = 0x80;
    RstRead* src = make_source(indexed(10, 1, map), {0xF0, 0x40});
    RstRead* s = RstApplyColormap::create(src);
    StageRelease r(s);
    EXPECT_EQ(s->read_size(), 2);
    unsigned char out[2] = {0x00, 0x2B};
    ASSERT_EQ(s->read(out), 2);
    EXPECT_EQ(out[0], 0x0F);
    EXPECT_EQ(out[1], 0x80 | 0x2B);  // bits 0,1 written (1, 0); the low six kept
}

TEST(ApplyColormap, CreateChecks) {
    RstRead* plain = make_source(make_header(2, 8, 1, RstColorType::gray()), {1, 2});
    EXPECT_EQ(RstApplyColormap::create(plain), plain);
    plain->release();
    EXPECT_EQ(thrown_status([] { RstApplyColormap::create(nullptr); }), RST_ERROR_ARGUMENT);
    RstHeader two = indexed(2, 8, new RstColormap(8, 3, 2));
    two.samples_per_pixel = 2;
    RstRead* bad = make_source(two, {0});
    EXPECT_EQ(thrown_status([&] { RstApplyColormap::create(bad); }), RST_ERROR_UNSUITABLE);
    bad->release();
    RstRead* four = make_source(indexed(2, 4, new RstColormap(8, 3, 16)), {0});
    EXPECT_EQ(thrown_status([&] { RstApplyColormap::create(four); }), RST_ERROR_COMBINATION);
    EXPECT_EQ(thrown_status([&] { RstApplyColormapNBit<8, 8>::create(four); }), RST_ERROR_UNSUITABLE);
    four->release();
}

TEST(ConvertBits1To8, ExpandsEachBit) {
    RstRead* src = make_source(make_header(10, 1, 1, RstColorType::gray()), {0xA0, 0x40});
    RstRead* s = RstConvertBits1To8::create(src, 0, 255);
    StageRelease r(s);
    EXPECT_EQ(RstHeader(s).bits_per_sample, 8);
    EXPECT_EQ(s->read_size(), 10);
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{255, 0, 255, 0, 0, 0, 0, 0, 0, 255}));
}

TEST(ConvertBits1To8, CreateChecks) {
    RstRead* eight = make_source(make_header(2, 8, 1, RstColorType::gray()), {1, 2});
    EXPECT_EQ(RstConvertBits1To8::create(eight, 0, 255), eight);
    eight->release();
    RstRead* pal = make_source(indexed(8, 1, new RstColormap(8, 3, 2)), {0});
    EXPECT_EQ(thrown_status([&] { RstConvertBits1To8::create(pal, 0, 255); }), RST_ERROR_ARGUMENT);
    RstRead* idx = RstConvertBits1To8::create(pal, 0, 1);  // entry numbers of the 2-entry map
    StageRelease r(idx);
    EXPECT_TRUE(RstHeader(idx).colormap);
    RstRead* four = make_source(make_header(2, 4, 1, RstColorType::gray()), {0});
    EXPECT_EQ(thrown_status([&] { RstConvertBits1To8::create(four, 0, 255); }), RST_ERROR_UNSUITABLE);
    four->release();
}

TEST(ReadColormap, MapAsOneLine) {
    auto* map = new RstColormap(8, 3, 256);
    for (int i = 0; i < 768; ++i) map->data[i] = static_cast<unsigned char>(i * 5);
    const RstHeader h = indexed(10, 8, map);
    RstRead* reader = RstReadColormap::create(h);
    StageRelease r(reader);
    RstHeader line(reader);
    EXPECT_EQ(line.width, 256u);
    EXPECT_EQ(line.height, 1u);
    EXPECT_EQ(line.samples_per_pixel, 3);
    EXPECT_EQ(line.color_type, RstColorType::rgb());
    EXPECT_FALSE(line.colormap);
    EXPECT_EQ(reader->read_size(), 768);
    EXPECT_EQ(read_all(reader), std::vector<unsigned char>(map->data, map->data + 768));
    EXPECT_EQ(thrown_status([] { RstReadColormap::create(make_header(1, 8, 1, RstColorType::gray())); }),
              RST_ERROR_ARGUMENT);
}

TEST(WriteColormap, LineBecomesTheMap) {
    RstCountedPtr<RstColormap> map;
    RstRead* src = make_source(make_header(3, 8, 3, RstColorType::rgb()), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    RstWrite* w = RstWriteColormap::create(src, map);
    ASSERT_TRUE(w);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->entries, 3u);
    while (w->write() != 0) {
    }
    w->release();
    EXPECT_EQ(std::vector<unsigned char>(map->data, map->data + 9),
              (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    RstRead* tall = make_source(make_header(3, 8, 3, RstColorType::rgb(), RST_COMPONENT_UINT, 2), {0});
    EXPECT_EQ(thrown_status([&] { RstWriteColormap::create(tall, map); }), RST_ERROR_UNSUITABLE);
    tall->release();
}

}  // namespace
