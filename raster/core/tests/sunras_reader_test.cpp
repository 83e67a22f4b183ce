// The Sun raster reader: files written by netpbm's pnmtorast and ImageMagick (some patched to
// the old type or to no map), their lines compared with python3-pil's decode, and hand-made
// headers for every refusal, hostile sizes and short data.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ByteArrayInputStorage.h"
#include "RstColorType.h"
#include "RstHeader.h"
#include "RstReadSunras.h"
#include "RstStatus.h"
#include "message_capture.h"
#include "tool_fixtures.h"

namespace {

const std::string kIM = "/usr/bin/convert ";
const std::string kRgb300 =
    kIM + "-size 17x300 gradient:red-blue -type truecolor -depth 8 ppm:- | pnmtorast -standard 2>/dev/null > \"$OUT\"";

struct SunFile {
    const char* name;
    std::string command;
    int type, depth;
    int bits, samples;
    const RstColorType* (*color)();
    uint32_t map_entries;
    int encode;
};

const SunFile kFiles[] = {
    {"Bilevel17", kIM + "-size 17x5 pattern:checkerboard -monochrome pbm:- | pnmtorast -standard > \"$OUT\"", 1, 1, 1,
     1, &RstColorType::gray_reverse, 0, 0},
    {"Rgb24Standard", kRgb300, 1, 24, 8, 3, &RstColorType::rgb, 0, 0},
    // The old type: the same rows, with the length left 0 (the reader computes it).
    {"Rgb24Old", kRgb300 + python_patch("d[16:24]=struct.pack('>ii',0,0)"), 0, 24, 8, 3, &RstColorType::rgb, 0, 0},
    {"Rgb24RgbOrder", kIM + "-size 17x5 gradient:red-blue -type truecolor SUN:\"$OUT\"", 3, 24, 8, 3,
     &RstColorType::rgb, 0, 0},
    {"Rgbx32RgbOrder", kIM + "-size 17x5 gradient:red-blue -alpha set SUN:\"$OUT\"", 3, 32, 8, 4, &RstColorType::rgb, 0,
     0},
    {"Palette8", kIM + "-size 17x5 gradient:red-blue -colors 7 -type palette SUN:\"$OUT\"", 1, 8, 8, 1,
     &RstColorType::rgb, 5, 0},
    // Even width: python3-pil's decoder of the byte encoding drops the pad byte of odd rows.
    {"Palette8ByteEncoded", kIM + "-size 16x5 gradient: -depth 8 pgm:- | pnmtorast 2>/dev/null > \"$OUT\"", 2, 8, 8, 1,
     &RstColorType::rgb, 256, 9},
    {"Gray8NoMap",
     kIM + "-size 17x5 gradient: -depth 8 pgm:- | pnmtorast -standard 2>/dev/null > \"$OUT\"" +
         python_patch("del d[32:32+768]; d[24:32]=struct.pack('>ii',0,0)"),
     1, 8, 8, 1, &RstColorType::gray, 0, 0},
};

// The lines python3-pil decodes, in the reader's layout: 1-bit lines with 1 for black, and
// the pad byte kept after each 32-bit pixel.
FileBytes pil_lines(const PilView& pil, const RstHeader& h) {
    if (h.bits_per_sample == 1) {
        FileBytes out = pil.pixels;
        for (unsigned char& b : out) b = static_cast<unsigned char>(~b);
        return out;
    }
    if (h.samples_per_pixel == 4) {
        FileBytes out;
        for (size_t i = 0; i < pil.pixels.size(); i += 3) {
            out.insert(out.end(), pil.pixels.begin() + i, pil.pixels.begin() + i + 3);
            out.push_back(0);
        }
        return out;
    }
    return pil.pixels;
}

class SunToolFile : public ::testing::TestWithParam<SunFile> {};

TEST_P(SunToolFile, LinesAsPilDecodesThem) {
    const SunFile& c = GetParam();
    const FileBytes file = make_fixture("in.ras", c.command);
    ASSERT_GT(file.size(), 32u);
    ByteArrayInputStorage storage(file.data(), static_cast<int>(file.size()));
    RstSunrasHeader* sun = RstReadSunras::private_header(&storage);
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(storage.tell(), 32);
    EXPECT_EQ(sun->type, c.type);
    EXPECT_EQ(sun->depth, c.depth);
    const int row = (sun->width * c.depth + 7) / 8;
    if (c.type == 0) {
        EXPECT_EQ(sun->length, (row + (row & 1)) * sun->height);
    }
    RstRead* chain = RstReadSunras::create(&storage, sun);
    RstPrivateHeader::dispose(sun);
    ASSERT_NE(chain, nullptr);
    const RstHeader h(chain);
    EXPECT_EQ(h.bits_per_sample, c.bits);
    EXPECT_EQ(h.samples_per_pixel, c.samples);
    EXPECT_EQ(h.color_type, c.color());
    EXPECT_EQ(h.encode_type, RST_ENCODE_RAW);
    const PilView pil = pil_view(fixture_path("in.ras"));
    ASSERT_EQ(h.width, static_cast<uint32_t>(pil.width));
    ASSERT_EQ(h.height, static_cast<uint32_t>(pil.height));
    if (c.map_entries) {
        ASSERT_TRUE(h.colormap);
        EXPECT_EQ(h.colormap->entries, c.map_entries);
        ASSERT_LE(pil.palette.size(), 3u * c.map_entries);
        EXPECT_EQ(std::memcmp(h.colormap->data, pil.palette.data(), pil.palette.size()), 0);
    } else {
        EXPECT_FALSE(h.colormap);
    }
    FileBytes ours;
    FileBytes line(static_cast<size_t>(chain->read_size()));
    for (uint32_t y = 0; y < h.height; ++y) {
        ASSERT_EQ(chain->read(line.data()), h.line_size()) << "line " << y;
        ours.insert(ours.end(), line.begin(), line.begin() + h.line_size());
    }
    FileBytes theirs = pil_lines(pil, h);
    if (h.bits_per_sample == 1) {
        // Padding bits after the last pixel carry nothing.
        const unsigned char mask = static_cast<unsigned char>(0xFF << (8 - h.width % 8) % 8);
        for (size_t i = static_cast<size_t>(h.line_size()) - 1; i < ours.size();
             i += static_cast<size_t>(h.line_size())) {
            ours[i] &= mask;
            theirs[i] &= mask;
        }
    }
    if (h.samples_per_pixel == 4)
        for (size_t i = 3; i < ours.size(); i += 4) ours[i] = 0;
    EXPECT_EQ(ours, theirs);
    chain->reset();
    ASSERT_EQ(chain->read(line.data()), h.line_size());
    EXPECT_EQ(std::memcmp(line.data(), ours.data(), static_cast<size_t>(h.line_size())), 0) << "reset to line 0";
    chain->release();
}

INSTANTIATE_TEST_SUITE_P(Tools, SunToolFile, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A hand-made file: the header, `map` bytes of colour map and `data` bytes of image data.
FileBytes make_sun(int32_t width, int32_t height, int32_t depth, int32_t length, int32_t type, int32_t map_type,
                   int32_t map_length, size_t data) {
    FileBytes b;
    for (int32_t v : {int32_t(0x59A66A95), width, height, depth, length, type, map_type, map_length})
        for (int i = 3; i >= 0; --i) b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
    const size_t map = map_length > 0 ? static_cast<size_t>(map_length) : 0;
    for (size_t i = 0; i < map + data; ++i) b.push_back(static_cast<unsigned char>(i * 7 + 1));
    return b;
}

struct Refusal {
    const char* name;
    FileBytes bytes;
    int status;
};

const Refusal kRefusals[] = {
    {"LittleEndianMagic",
     [] {
         FileBytes b = make_sun(8, 2, 8, 16, 1, 0, 0, 16);
         std::reverse(b.begin(), b.begin() + 4);
         return b;
     }(),
     RST_ERROR_NOT_FORMAT},
    {"ZeroWidth", make_sun(0, 2, 8, 0, 1, 0, 0, 0), RST_ERROR_WIDTH},
    {"NegativeHeight", make_sun(8, -2, 8, 0, 1, 0, 0, 0), RST_ERROR_HEIGHT},
    {"Depth16", make_sun(8, 2, 16, 32, 1, 0, 0, 32), RST_ERROR_BIT_DEPTH},
    {"MapOn24Bits", make_sun(8, 2, 24, 48, 1, 1, 6, 48), RST_ERROR_INCONSISTENT},
    {"MapWithMapTypeRaw", make_sun(8, 2, 8, 16, 1, 2, 6, 16), RST_ERROR_INCONSISTENT},
    {"MapLength7", make_sun(8, 2, 8, 16, 1, 1, 7, 16), RST_ERROR_INCONSISTENT},
    {"Type5", make_sun(8, 2, 8, 16, 5, 0, 0, 16), RST_ERROR_UNSUPPORTED_VARIANT},
    // Sizes from a hostile header: nothing may be allocated or windowed for them.
    {"MapBeyond256Entries", make_sun(8, 2, 8, 16, 1, 1, 3 * 100000, 0), RST_ERROR_INCONSISTENT},
    {"NegativeMapLength", make_sun(8, 2, 8, 16, 1, 1, -3, 0), RST_ERROR_INCONSISTENT},
    {"RowOf8GiB", make_sun(0x7FFFFFFF, 1, 32, 0, 1, 0, 0, 0), RST_ERROR_UNSUPPORTED_VARIANT},
    {"OldTypeLengthOverflow", make_sun(1 << 20, 1 << 12, 32, 0, 0, 0, 0, 0), RST_ERROR_INCONSISTENT},
    {"NegativeLength", make_sun(8, 2, 8, -16, 1, 0, 0, 0), RST_ERROR_INCONSISTENT},
};

class SunRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SunRefusal, StatusReportedUnlessNotSun) {
    const Refusal& c = GetParam();
    MessageCapture debug;
    ByteArrayInputStorage storage(c.bytes.data(), static_cast<int>(c.bytes.size()));
    RstSunrasHeader header(&storage);
    EXPECT_EQ(header.status, c.status);
    EXPECT_EQ(header.type, RstSunrasHeader::kTypeUnread) << "nothing stored from a refused header";
    storage.rewind();
    RstSunrasHeader* result = nullptr;
    const int status = thrown_status([&] { result = RstReadSunras::private_header(&storage); });
    EXPECT_EQ(result, nullptr);
    if (c.status == RST_ERROR_NOT_FORMAT) {
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(debug.lines().empty());
    } else {
        EXPECT_EQ(status, c.status);
        ASSERT_FALSE(debug.lines().empty());
        EXPECT_EQ(debug.lines().back(), "RstReadSunras::private_header()");
    }
}

INSTANTIATE_TEST_SUITE_P(Headers, SunRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

struct Rows {
    const char* name;
    int32_t width, depth;
    int line_size;
};

// Rows of odd byte counts carry a pad byte that the reader drops; a map type other than 1
// with an empty map is accepted; a map of 6 bytes gives 2 entries.
TEST(SunReader, PaddingMapsAndSkip) {
    for (const Rows& r :
         {Rows{"1-bit 15 wide", 15, 1, 2}, Rows{"1-bit 17 wide", 17, 1, 3}, Rows{"8-bit 5 wide", 5, 8, 5}}) {
        const int stored = r.line_size + (r.line_size & 1);
        FileBytes b = make_sun(r.width, 3, r.depth, 0, 0, 2, 0, static_cast<size_t>(3 * stored));
        ByteArrayInputStorage storage(b.data(), static_cast<int>(b.size()));
        RstSunrasHeader* sun = RstReadSunras::private_header(&storage);
        ASSERT_NE(sun, nullptr) << r.name;
        EXPECT_EQ(sun->length, 3 * stored) << r.name;
        RstRead* chain = RstReadSunras::create(&storage, sun);
        RstPrivateHeader::dispose(sun);
        ASSERT_NE(chain, nullptr);
        unsigned char line[8];
        ASSERT_EQ(chain->read_size(), r.line_size) << r.name;
        ASSERT_EQ(chain->read(line), r.line_size);
        EXPECT_EQ(std::memcmp(line, b.data() + 32, static_cast<size_t>(r.line_size)), 0) << r.name;
        EXPECT_EQ(chain->skip(1), 1) << r.name;
        ASSERT_EQ(chain->read(line), r.line_size);
        EXPECT_EQ(std::memcmp(line, b.data() + 32 + 2 * stored, static_cast<size_t>(r.line_size)), 0) << r.name;
        EXPECT_EQ(chain->read(line), 0) << r.name;
        chain->release();
    }
    FileBytes b = make_sun(4, 1, 8, 4, 1, 1, 6, 4);
    ByteArrayInputStorage storage(b.data(), static_cast<int>(b.size()));
    RstRead* chain = RstReadSunras::create(&storage, nullptr);
    ASSERT_NE(chain, nullptr);
    const RstHeader h(chain);
    ASSERT_TRUE(h.colormap);
    EXPECT_EQ(h.colormap->entries, 2u);
    // Planes: red 1 8, green 15 22, blue 29 36.
    const unsigned char map[] = {1, 15, 29, 8, 22, 36};
    EXPECT_EQ(std::memcmp(h.colormap->data, map, 6), 0);
    chain->release();
}

// Data that the header length ends inside the last row: that row comes short, then 0, with no
// report; data that the file ends before the header length: -11 at the short row.
TEST(SunReader, ShortData) {
    MessageCapture debug;
    FileBytes b = make_sun(6, 2, 8, 9, 1, 0, 0, 9);
    ByteArrayInputStorage storage(b.data(), static_cast<int>(b.size()));
    RstRead* chain = RstReadSunras::create(&storage, nullptr);
    ASSERT_NE(chain, nullptr);
    unsigned char line[6];
    EXPECT_EQ(chain->read(line), 6);
    EXPECT_EQ(chain->read(line), 3);
    EXPECT_EQ(chain->read(line), 0);
    EXPECT_TRUE(debug.lines().empty());
    chain->release();

    FileBytes cut = make_sun(6, 2, 8, 12, 1, 0, 0, 9);
    ByteArrayInputStorage cut_storage(cut.data(), static_cast<int>(cut.size()));
    chain = RstReadSunras::create(&cut_storage, nullptr);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->read(line), 6);
    EXPECT_EQ(thrown_status([&] { (void)chain->read(line); }), RST_ERROR_IO);
    ASSERT_FALSE(debug.lines().empty());
    EXPECT_EQ(debug.lines().back(), "RstReadSunrasRaw::read()");
    chain->release();
}

TEST(SunReader, CreateRefusals) {
    MessageCapture debug;
    const unsigned char not_sun[32] = {1, 2, 3};
    ByteArrayInputStorage storage(not_sun, sizeof not_sun);
    EXPECT_EQ(thrown_status([&] { RstReadSunras::create(nullptr, nullptr); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { RstReadSunras::create(&storage, nullptr); }), RST_ERROR_NOT_FORMAT);
    EXPECT_EQ(debug.lines().back(), "RstReadSunras::create()");
    RstSunrasHeader encoded;
    encoded.type = RstSunrasHeader::kTypeByteEncoded;
    EXPECT_EQ(thrown_status([&] { RstReadSunrasRaw::create(&storage, &encoded); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(debug.lines().back(), "RstReadSunrasRaw::create()");
    RstSunrasHeader plain;
    plain.type = RstSunrasHeader::kTypeStandard;
    EXPECT_EQ(thrown_status([&] { RstReadSunrasEncode::create(&storage, &plain); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(debug.lines().back(), "RstReadSunrasEncode::create()");
    RstSunrasHeader unread;
    EXPECT_EQ(thrown_status([&] { RstReadSunras::create(&storage, &unread); }), RST_ERROR_ARGUMENT);
}

}  // namespace
