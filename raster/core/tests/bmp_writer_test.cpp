// The BMP and DIB writer: header fields, colour tables and row layout read back from the bytes
// (an independent reader in tests/check_bmp.py checks whole files), and every refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ByteArrayOutputStorage.h"
#include "DataOutput.h"
#include "RstColorType.h"
#include "RstReadCode.h"
#include "RstStatus.h"
#include "RstWrite.h"
#include "RstWriteBMP.h"
#include "message_capture.h"
#include "line_sources.h"
#include "tool_fixtures.h"

namespace {

uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint32_t le16(const std::vector<unsigned char>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// Writes the source as BMP into a buffer prefilled with 0xAA (so unwritten padding shows) and
// returns the bytes from `offset`, where the writer started.
std::vector<unsigned char> write_bmp(RstRead* source, uint32_t dpi = 300, int offset = 0) {
    std::vector<unsigned char> buffer(1 << 16, 0xAA);
    ByteArrayOutputStorage out(buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(out.skip(offset), offset);
    RstWrite* w = RstWriteBMP::create(source, &out, dpi, dpi, false);
    EXPECT_NE(w, nullptr);
    if (!w) return {};
    while (w->write() > 0) {
    }
    w->release();
    return std::vector<unsigned char>(buffer.begin() + offset, buffer.begin() + out.size());
}

struct Layout {
    const char* name;
    uint32_t width, height;
    int bits, samples;
    const RstColorType* type;
    uint32_t row_bytes, colors, first_entry;  // first_entry as 0x00RRGGBB
};

class BmpLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(BmpLayout, HeadersTableAndRows) {
    const Layout& c = GetParam();
    RstHeader h = make_header(c.width, c.height, c.bits, c.samples);
    h.color_type = c.type;
    PatternSource* src = PatternSource::create(h);
    std::vector<Line> lines;
    for (uint32_t y = 0; y < c.height; ++y) lines.push_back(src->line(static_cast<int>(y)));
    const std::vector<unsigned char> f = write_bmp(src);
    ASSERT_FALSE(f.empty());
    const uint32_t offset = 54 + 4 * c.colors;
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(le32(f, 2), offset + c.row_bytes * c.height);
    EXPECT_EQ(f.size(), le32(f, 2));
    EXPECT_EQ(le32(f, 6), 0u);
    EXPECT_EQ(le32(f, 10), offset);
    EXPECT_EQ(le32(f, 14), 40u);
    EXPECT_EQ(le32(f, 18), c.width);
    EXPECT_EQ(le32(f, 22), c.height);
    EXPECT_EQ(le16(f, 26), 1u);
    EXPECT_EQ(le16(f, 28), static_cast<uint32_t>(c.bits * c.samples));
    EXPECT_EQ(le32(f, 30), 0u);
    EXPECT_EQ(le32(f, 34), c.row_bytes * c.height);
    EXPECT_EQ(le32(f, 38), 11811u);
    EXPECT_EQ(le32(f, 42), 11811u);
    EXPECT_EQ(le32(f, 46), c.colors);
    if (c.colors) {
        EXPECT_EQ(le32(f, 54), c.first_entry);
    }
    const size_t line_bytes = (c.width * static_cast<uint32_t>(c.bits * c.samples) + 7) / 8;
    for (uint32_t y = 0; y < c.height; ++y) {
        const size_t row = offset + (c.height - 1 - y) * c.row_bytes;
        Line expect = lines[y];
        if (c.samples == 3)
            for (size_t i = 0; i + 2 < expect.size(); i += 3) std::swap(expect[i], expect[i + 2]);
        EXPECT_EQ(Line(f.begin() + row, f.begin() + row + line_bytes), expect) << "line " << y;
        for (size_t i = line_bytes; i < c.row_bytes; ++i) EXPECT_EQ(f[row + i], 0) << "padding of line " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writer, BmpLayout,
    ::testing::Values(Layout{"rgb_one_pixel", 1, 3, 8, 3, RstColorType::rgb(), 4, 0, 0},
                      Layout{"rgb_5", 5, 2, 8, 3, RstColorType::rgb(), 16, 0, 0},
                      Layout{"bits_33_gray", 33, 3, 1, 1, RstColorType::gray(), 8, 2, 0x000000},
                      Layout{"bits_33_reversed", 33, 3, 1, 1, RstColorType::gray_reverse(), 8, 2, 0xFFFFFF},
                      Layout{"gray8", 7, 4, 8, 1, RstColorType::gray(), 8, 256, 0x000000},
                      Layout{"gray4_reversed", 9, 2, 4, 1, RstColorType::gray_reverse(), 8, 16, 0xFFFFFF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpWriter, GrayTablesHaveThePolarityOfTheColourType) {
    struct Case {
        int bits;
        const RstColorType* type;
        std::vector<uint32_t> gray;  // the entries' gray levels in order
    } cases[] = {
        {1, RstColorType::gray(), {0, 255}},
        {1, RstColorType::gray_reverse(), {255, 0}},
        {4, RstColorType::gray(), {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240}},
        {4, RstColorType::gray_reverse(), {255, 239, 223, 207, 191, 175, 159, 143, 127, 111, 95, 79, 63, 47, 31, 15}},
    };
    for (const Case& c : cases) {
        RstHeader h = make_header(4, 1, c.bits, 1);
        h.color_type = c.type;
        const std::vector<unsigned char> f = write_bmp(PatternSource::create(h));
        ASSERT_EQ(le32(f, 46), c.gray.size());
        for (size_t k = 0; k < c.gray.size(); ++k) {
            const uint32_t g = c.gray[k];
            EXPECT_EQ(le32(f, 54 + 4 * k), g | g << 8 | g << 16) << c.bits << " bits, entry " << k;
        }
    }
    RstHeader h8 = make_header(4, 1, 8, 1);
    h8.color_type = RstColorType::gray_reverse();
    const std::vector<unsigned char> f = write_bmp(PatternSource::create(h8));
    EXPECT_EQ(le32(f, 10), 1078u);
    EXPECT_EQ(le32(f, 54 + 4 * 255), 0u);
}

TEST(BmpWriter, OwnColourMapAndResolutions) {
    RstHeader h = make_header(3, 2, 8, 1);
    h.color_type = RstColorType::rgb();
    auto* map = new RstColormap(8, 3, 16);
    for (uint32_t i = 0; i < 48; ++i) map->data[i] = static_cast<unsigned char>(i);
    h.colormap = RstCountedPtr<RstColormap>(map);
    const std::vector<unsigned char> f = write_bmp(PatternSource::create(h), 200);
    EXPECT_EQ(le32(f, 46), 16u);
    EXPECT_EQ(le32(f, 10), 118u);
    EXPECT_EQ(le32(f, 54 + 4), 0x030405u);  // entry 1 = (3, 4, 5) written 5, 4, 3, 0
    EXPECT_EQ(le32(f, 38), 7874u);
    // A one-component map is written as grays, never read past its entries.
    RstHeader g = make_header(3, 1, 4, 1);
    const unsigned char levels[4] = {9, 99, 199, 255};
    g.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 1, 4, levels));
    const std::vector<unsigned char> f1 = write_bmp(PatternSource::create(g), 72);
    EXPECT_EQ(le32(f1, 46), 4u);
    EXPECT_EQ(le32(f1, 54 + 8), 199u * 0x010101u);
    EXPECT_EQ(le32(f1, 38), 2835u);
}

TEST(BmpWriter, OffsetsAreRelativeToWhereTheFileStarts) {
    RstHeader h = make_header(5, 3, 8, 1);
    const std::vector<unsigned char> at0 = write_bmp(PatternSource::create(h));
    const std::vector<unsigned char> at100 = write_bmp(PatternSource::create(h), 300, 100);
    EXPECT_EQ(at0, at100);
}

TEST(BmpWriter, Refusals) {
    MessageCapture debug;
    std::vector<unsigned char> buffer(4096);
    ByteArrayOutputStorage out(buffer.data(), static_cast<int>(buffer.size()));
    struct Case {
        const char* name;
        RstHeader header;
        uint32_t dpi;
        bool run_length;
        int status;
        const char* text;
    } cases[] = {
        {"resolution 0", make_header(4, 2, 8, 1), 0, false, RST_ERROR_UNSUITABLE, "RstWriteBMP::create()"},
        {"rle8", make_header(4, 2, 8, 1), 300, true, RST_ERROR_COMBINATION,
         "RstWriteBMP::create() - BI_RLE8 writing is not supported."},
        {"rle4", make_header(4, 2, 4, 1), 300, true, RST_ERROR_COMBINATION,
         "RstWriteDIB::create() - BI_RLE4 writing is not supported."},
        {"rle1", make_header(4, 2, 1, 1), 300, true, RST_ERROR_UNSUITABLE, "RstWriteBMP::create()"},
        {"rle24", make_header(4, 2, 8, 3), 300, true, RST_ERROR_UNSUITABLE, "RstWriteBMP::create()"},
        {"4 bits 3 samples", make_header(4, 2, 4, 3), 300, false, RST_ERROR_UNSUITABLE, "RstWriteDIB::create()"},
        {"16 bits", make_header(4, 2, 16, 1), 300, false, RST_ERROR_UNSUITABLE, "RstWriteBMP::create()"},
        {"cmyk", [] { RstHeader x = make_header(4, 2, 8, 3); x.color_type = RstColorType::cmy(); return x; }(), 300,
         false, RST_ERROR_UNSUITABLE, "RstWriteBMP::create()"},
        {"one dot per metre", make_header(4, 2, 8, 1), 1, false, 1, nullptr},
    };
    for (const Case& c : cases) {
        PatternSource* src = PatternSource::create(c.header);
        const size_t before = debug.lines().size();
        const int status = thrown_status([&] {
            RstWrite* w = RstWriteBMP::create(src, &out, c.dpi, c.dpi, c.run_length);
            if (w) w->release();
        });
        EXPECT_EQ(status, c.status) << c.name;
        if (c.text) {
            ASSERT_GT(debug.lines().size(), before) << c.name;
            EXPECT_NE(debug.lines().back().find(c.text), std::string::npos) << c.name << ": " << debug.lines().back();
        }
        if (status != 1) src->release();
    }
    EXPECT_EQ(thrown_status([] { RstWriteBMP::create(nullptr, nullptr, 300, 300, false); }), RST_ERROR_ARGUMENT);
    // A storage too small for the headers: -11, and the storage back where it was.
    // With RGB the channel reversal built in front is freed with the source.
    for (int samples : {1, 3}) {
        unsigned char tiny[20];
        ByteArrayOutputStorage small(tiny, sizeof tiny);
        PatternSource* src = PatternSource::create(make_header(4, 2, 8, samples));
        int deleted = 0;
        src->deleted = &deleted;
        EXPECT_EQ(thrown_status([&] { RstWriteBMP::create(src, &small, 300, 300, false); }), RST_ERROR_IO);
        EXPECT_EQ(small.tell(), 0);
        src->release();
        EXPECT_EQ(deleted, 1);
    }
}

}  // namespace
