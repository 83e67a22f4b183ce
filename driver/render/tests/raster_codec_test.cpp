// Raster compression checked by outside decoders: PackBits rows through libtiff, JPEG blocks
// through djpeg; delta rows through a decoder written here from the stream format. Then the
// method choice and the image colour checks.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "drvpdev.h"
#include "raster_codec.h"
#include "render_fixture.h"
#include "tempfile.h"
#include "test_files.h"
#include "test_python.h"

// As the coder includes it: the platform types define INT32, and boolean goes by another name.
#define XMD_H
#define boolean jpeg_boolean
#include <jpeglib.h>

namespace fs = std::filesystem;
using rendertest::hex;
using Row = std::vector<BYTE>;

namespace {

Row encodeRle(const Row& row) {
    Row out(row.size() * 3 / 2 + 2);
    DWORD n = Raster_RleEncode(out.data(), row.data(), DWORD(row.size()));
    EXPECT_EQ(Raster_RleEncode(nullptr, row.data(), DWORD(row.size())), n);  // the size pass agrees
    out.resize(n);
    return out;
}

fs::path hostFile(const std::string& name) { return fs::path(std::getenv("M714E_HOST_ROOT")) / name; }

// Rows of one width as raw PackBits strips of a grey TIFF, decoded back by libtiff.
std::vector<Row> throughLibtiff(const std::vector<Row>& rows) {
    const std::string path = hostFile("rows.tif").string();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    const uint32_t width = static_cast<uint32_t>(rows[0].size());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rows.size()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    for (size_t y = 0; y < rows.size(); ++y) {
        Row enc = encodeRle(rows[y]);
        EXPECT_EQ(TIFFWriteRawStrip(tif, static_cast<uint32_t>(y), enc.data(), static_cast<tmsize_t>(enc.size())),
                  static_cast<tmsize_t>(enc.size()));
    }
    TIFFClose(tif);
    std::vector<Row> back;
    tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    uint16_t compression = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    EXPECT_EQ(compression, 32773);
    for (size_t y = 0; y < rows.size(); ++y) {
        Row r(width);
        EXPECT_EQ(TIFFReadEncodedStrip(tif, static_cast<uint32_t>(y), r.data(), width), static_cast<tmsize_t>(width));
        back.push_back(r);
    }
    TIFFClose(tif);
    return back;
}

// Applies one delta-row encoded row to the seed, as a printer reads the stream: a 16-bit byte
// count, then commands of 3 bits count - 1 and 5 bits offset (31: more offset bytes follow
// while they are 255), each followed by its replacement bytes.
bool applyDelta(const BYTE* data, size_t available, Row& seed, size_t* used) {
    if (available < 2) return false;
    const size_t count = data[0] | data[1] << 8;
    if (count + 2 > available) return false;
    size_t at = 2, end = 2 + count, pos = 0;
    while (at < end) {
        const BYTE cmd = data[at++];
        const size_t n = (cmd >> 5) + 1;
        size_t offset = cmd & 31;
        if (offset == 31) {
            BYTE more;
            do {
                if (at >= end) return false;
                more = data[at++];
                offset += more;
            } while (more == 255);
        }
        pos += offset;
        if (at + n > end || pos + n > seed.size()) return false;
        std::copy(data + at, data + at + n, seed.begin() + long(pos));
        at += n;
        pos += n;
    }
    *used = end;
    return true;
}

class TempStream : public ::testing::Test {
protected:
    void SetUp() override { TempFile_Init(&stream, 0, nullptr); }
    void TearDown() override { (void)TempFile_Delete(&stream); }  // cleanup
    TempFile stream;
};

// A smooth picture that JPEG keeps well.
std::vector<BYTE> picture(int w, int h, int channels) {
    std::vector<BYTE> p(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                p[(size_t(y) * w + x) * channels + c] =
                    BYTE(128 + 100 * std::sin((x + 17 * c) / 23.0) * std::cos((y + 5 * c) / 31.0));
    return p;
}

// The PNM body djpeg writes for a JPEG.
std::vector<BYTE> throughDjpeg(const BYTE* jpeg, DWORD length, int* channels) {
    const fs::path in = hostFile("block.jpg"), out = hostFile("block.pnm");
    m714e::test::put(in, std::string(jpeg, jpeg + length));
    std::string cmd = "djpeg -pnm -outfile '" + out.string() + "' '" + in.string() + "'";
    EXPECT_EQ(m714e::test::shell(cmd), 0);
    std::string pnm = m714e::test::slurp(out);
    int w = 0, h = 0, max = 0, consumed = 0;
    char kind[3] = {};
    EXPECT_EQ(std::sscanf(pnm.c_str(), "%2s %d %d %d%n", kind, &w, &h, &max, &consumed), 4);
    *channels = std::string(kind) == "P6" ? 3 : 1;
    return std::vector<BYTE>(pnm.begin() + consumed + 1, pnm.end());
}

double psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i) se += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return 10 * std::log10(255.0 * 255.0 / (se / a.size()));
}

// The rules written out a byte at a time, the reference the word-wide coders must equal:
// PackBits runs of at most 127 and literals ending before a pair (128 only at the row's end);
// delta stretches of at most 8 differing bytes after a run of equal ones.
Row referenceRle(const Row& row) {
    Row out;
    size_t pos = 0;
    const size_t count = row.size();
    while (pos < count) {
        if (pos + 1 < count && row[pos] == row[pos + 1]) {
            size_t n = 2;
            while (pos + n < count && n < 127 && row[pos + n] == row[pos]) ++n;
            out.push_back(BYTE(1 - int(n)));
            out.push_back(row[pos]);
            pos += n;
            continue;
        }
        size_t n = 0;
        while (pos + n < count && n < 128 && !(pos + n + 1 < count && row[pos + n] == row[pos + n + 1])) ++n;
        if (n == 128 && pos + n != count) n = 127;
        out.push_back(BYTE(n - 1));
        out.insert(out.end(), row.begin() + long(pos), row.begin() + long(pos + n));
        pos += n;
    }
    return out;
}

Row referenceDelta(const Row& row, const Row& seed) {
    Row commands;
    size_t last = 0, i = 0;
    while (i < row.size()) {
        while (i < row.size() && row[i] == seed[i]) ++i;
        if (i == row.size()) break;
        const size_t start = i;
        while (i < row.size() && i < start + 8 && row[i] != seed[i]) ++i;
        size_t offset = start - last;
        const size_t n = i - start;
        commands.push_back(BYTE((n - 1) * 32 + std::min<size_t>(offset, 31)));
        if (offset >= 31) {
            for (offset -= 31; offset >= 255; offset -= 255) commands.push_back(255);
            commands.push_back(BYTE(offset));
        }
        commands.insert(commands.end(), row.begin() + long(start), row.begin() + long(i));
        last = i;
    }
    Row out = {BYTE(commands.size()), BYTE(commands.size() >> 8)};
    out.insert(out.end(), commands.begin(), commands.end());
    return out;
}

// Rows of every width around the word size, from flat to noise, and rows that differ from a
// seed in stretches of every length at every alignment.
struct RowKind {
    const char* name;
    int noiseOneIn;  // a random byte one position in this many, else the row's run pattern
    int runLength;
};
constexpr RowKind kRowKinds[] = {
    {"noise", 1, 1}, {"pairs in noise", 3, 2}, {"short runs", 6, 3}, {"long runs", 40, 200}, {"flat", 0, 1 << 30},
};

Row makeRow(const RowKind& k, size_t width, std::mt19937& random) {
    Row r(width);
    for (size_t i = 0; i < width; ++i)
        r[i] = k.noiseOneIn && random() % k.noiseOneIn == 0 ? BYTE(random() % 4) : BYTE(i / k.runLength % 2 * 0xA5);
    return r;
}

}  // namespace

TEST(Rle, WordWideCoderEqualsTheByteRule) {
    std::mt19937 random(61);
    for (const RowKind& k : kRowKinds)
        for (size_t width = 1; width <= 40; ++width)
            for (const size_t extra : {size_t(0), size_t(120), size_t(250), size_t(4921)}) {
                const Row row = makeRow(k, width + extra, random);
                EXPECT_EQ(hex(encodeRle(row)), hex(referenceRle(row))) << k.name << " " << row.size();
            }
}

TEST(DeltaRow, WordWideCoderEqualsTheByteRule) {
    std::mt19937 random(62);
    for (const RowKind& k : kRowKinds)
        for (size_t width = 1; width <= 40; ++width)
            for (const size_t extra : {size_t(0), size_t(300), size_t(4921)}) {
                const Row seed = makeRow(k, width + extra, random);
                for (const int changeOneIn : {1, 2, 5, 30}) {
                    Row row = seed;
                    for (BYTE& b : row)
                        if (random() % changeOneIn == 0) b = BYTE(b + 1 + random() % 3);
                    Row out(row.size() * 2 + 8);
                    Row portable = out;
                    out.resize(Raster_DeltaRow(out.data(), row.data(), seed.data(), DWORD(row.size())));
                    EXPECT_EQ(hex(out), hex(referenceDelta(row, seed))) << k.name << " " << row.size() << " " << changeOneIn;
                    portable.resize(Raster_DeltaRowPortable(portable.data(), row.data(), seed.data(), DWORD(row.size())));
                    EXPECT_EQ(portable, out) << k.name << " " << row.size() << " " << changeOneIn;
                }
            }
}

TEST(Rle, PackBitsCases) {
    struct Case {
        Row row;
        const char* bytes;
    } cases[] = {
        {{'A', 'A', 'B'}, "FF 41 00 42"},
        {{'A', 'A', 'A', 'A'}, "FD 41"},
        {{'A', 'B', 'C'}, "02 41 42 43"},
        {{'Z'}, "00 5A"},
        {{'A', 'B', 'B'}, "00 41 FF 42"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(encodeRle(c.row)), c.bytes);
    EXPECT_EQ(hex(encodeRle(Row(300, 7))), "82 07 82 07 D3 07");
    EXPECT_EQ(Raster_RleEncode(nullptr, nullptr, 0), 0u);
    // A literal may take 128 bytes only at the end of the row.
    Row distinct(128);
    for (int i = 0; i < 128; ++i) distinct[i] = BYTE(i);
    EXPECT_EQ(encodeRle(distinct)[0], 127);
    distinct.push_back(200);
    Row enc = encodeRle(distinct);
    EXPECT_EQ(enc[0], 126);
    EXPECT_EQ(enc[128], 1);
}

TEST(Rle, RowsDecodeWithLibtiffToTheSource) {
    std::mt19937 random(714);
    for (int width : {1, 2, 127, 128, 129, 255, 1000, 4961}) {
        SCOPED_TRACE(width);
        std::vector<Row> rows;
        for (int k = 0; k < 6; ++k) {
            Row r(width);
            for (int i = 0; i < width; ++i) {
                // Mixed content: runs, noise, alternation and long flats.
                switch (k) {
                case 0: r[i] = BYTE(random() % 256); break;
                case 1: r[i] = BYTE((i / 5) % 3 * 100); break;
                case 2: r[i] = BYTE(i % 2 ? 0xAA : 0x55); break;
                case 3: r[i] = 0xFF; break;
                case 4: r[i] = BYTE(random() % 4 == 0 ? random() % 256 : 0); break;
                default: r[i] = BYTE(i < width / 2 ? random() % 256 : 9); break;
                }
            }
            rows.push_back(r);
        }
        EXPECT_EQ(throughLibtiff(rows), rows);
    }
}

TEST(Rle, PaddedRowsAddOnlyTheRowToTheTotal) {
    const Row row = {1, 1, 1, 2};
    const BYTE pad[2] = {0xFF, 0x00};
    Row out(16);
    DWORD total = 5;
    BYTE* end = Raster_RleRowPad(out.data(), row.data(), 4, pad, 2, &total);
    EXPECT_EQ(end - out.data(), 6);
    EXPECT_EQ(total, 5u + 4u);
    EXPECT_EQ(hex(Row(out.begin(), out.begin() + 6)), "FE 01 00 02 FF 00");
    end = Raster_CopyRowPad(out.data(), row.data(), 4, pad, 0);
    EXPECT_EQ(end - out.data(), 4);
}

TEST(DeltaRow, CommandsAndOffsets) {
    Row seed(600, 0), row(600, 0);
    Row out(800);
    EXPECT_EQ(hex(Row(out.begin(), out.begin() + Raster_DeltaRow(out.data(), row.data(), seed.data(), 600))),
              "00 00");
    row[40] = 0x77;
    EXPECT_EQ(hex(Row(out.begin(), out.begin() + Raster_DeltaRow(out.data(), row.data(), seed.data(), 600))),
              "03 00 1F 09 77");
    row = seed;
    row[31 + 255 + 3] = 1;  // an offset needing one 255 byte and then 3
    EXPECT_EQ(hex(Row(out.begin(), out.begin() + Raster_DeltaRow(out.data(), row.data(), seed.data(), 600))),
              "04 00 1F FF 03 01");
    row = seed;
    for (int i = 0; i < 10; ++i) row[i] = BYTE(i + 1);  // a stretch of 10: 8 and then 2
    EXPECT_EQ(hex(Row(out.begin(), out.begin() + Raster_DeltaRow(out.data(), row.data(), seed.data(), 600))),
              "0C 00 E0 01 02 03 04 05 06 07 08 20 09 0A");
    row = seed;
    row[31] = 5;  // offset exactly 31: the extra byte is 0
    EXPECT_EQ(hex(Row(out.begin(), out.begin() + Raster_DeltaRow(out.data(), row.data(), seed.data(), 600))),
              "03 00 1F 00 05");
}

TEST(DeltaRow, BlocksDecodeWithAnIndependentReader) {
    std::mt19937 random(18432);
    for (DWORD width : {1u, 9u, 300u, 2000u}) {
        SCOPED_TRACE(width);
        Row encoderSeed(width, 0), decoderSeed(width, 0);
        std::vector<Row> rows;
        Row current(width, 0);
        for (int y = 0; y < 40; ++y) {
            for (DWORD i = 0; i < width; ++i)
                if (random() % (y % 4 == 0 ? 2 : 50) == 0) current[i] = BYTE(random());
            rows.push_back(current);
        }
        Row block(size_t(width) * 40 * 12 / 10 + 3 * 40);
        BYTE* at = block.data();
        DWORD total = 0;
        for (const Row& r : rows) {
            at = Raster_DeltaRowUpdate(at, r.data(), encoderSeed.data(), width, &total);
            ASSERT_NE(at, nullptr);
        }
        ASSERT_EQ(DWORD(at - block.data()), total);
        size_t pos = 0;
        for (const Row& r : rows) {
            size_t used = 0;
            ASSERT_TRUE(applyDelta(block.data() + pos, total - pos, decoderSeed, &used));
            pos += used;
            EXPECT_EQ(decoderSeed, r);
        }
        EXPECT_EQ(pos, total);
    }
    // A row whose commands would pass the 16-bit count is refused, not announced short.
    Row wide(65000), seed(65000, 0);
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = BYTE(i % 255 + 1);
    Row out(wide.size() * 12 / 10 + 3);
    EXPECT_EQ(Raster_DeltaRow(out.data(), wide.data(), seed.data(), DWORD(wide.size())), 0u);
    EXPECT_EQ(Raster_DeltaRowUpdate(out.data(), wide.data(), seed.data(), DWORD(wide.size()), nullptr), nullptr);
}

// The vector kernels follow M714E_SIMD as the process has it (the test scripts run this
// program once more with it set to none), not the variables of the machine the platform
// stands in for.
TEST(PixelLayout, PortableKernelsAloneUnderSimdNone) {
    const char* cap = std::getenv("M714E_SIMD");
    if (!cap || std::strcmp(cap, "none") != 0) GTEST_SKIP() << "only under M714E_SIMD=none";
    EXPECT_EQ(Raster_SimdCap(), 0);
    EXPECT_FALSE(Raster_SwapCopyVectorUsed());
    EXPECT_FALSE(Raster_JpegPlanesVectorUsed());
}

TEST(PixelLayout, ChannelsAndSwaps) {
    BYTE px[6] = {1, 2, 3, 4, 5, 6};
    BYTE first[2];
    Raster_TakeFirstChannel(first, px, 2, 1);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], 4);
    Raster_SwapRedBlue(px, 1, 2);
    EXPECT_EQ(hex(Row(px, px + 6)), "03 02 01 06 05 04");
}

// Rows turned on their way out: every length around the vector step, at odd offsets, with a
// byte past the last whole pixel and the pad; the vector kernel gives the portable one's bytes.
TEST(PixelLayout, RowsCopiedAndTurnedGiveTheSwappedRowAndItsPad) {
    std::mt19937 random(5);
    const BYTE pad[3] = {0xA1, 0xA2, 0xA3};
    for (DWORD pixels = 0; pixels <= 70; ++pixels)
        for (DWORD offset : {0u, 1u, 5u})
            for (DWORD extra : {0u, 1u, 2u}) {
                SCOPED_TRACE(testing::Message() << pixels << " pixels at " << offset << ", " << extra << " more");
                const DWORD count = 3 * pixels + extra;
                Row source(offset + count);
                for (BYTE& b : source) b = BYTE(random());
                const BYTE* row = source.data() + offset;
                Row expected(row, row + count);
                Raster_SwapRedBlue(expected.data(), pixels, 1);
                expected.insert(expected.end(), pad, pad + 3);
                Row out(offset + count + 3 + 4, 0x55);
                BYTE* end = Raster_CopyRowSwapPad(out.data() + offset, row, count, pad, 3);
                EXPECT_EQ(end, out.data() + offset + count + 3);
                EXPECT_EQ(Row(out.begin() + offset, out.begin() + offset + count + 3), expected);
                EXPECT_EQ(Row(out.end() - 4, out.end()), Row(4, 0x55));  // nothing past the pad
                Row portable(3 * pixels + 1, 0x55), vector(3 * pixels + 1, 0x55);
                Raster_SwapCopyPortable(portable.data(), row, pixels);
                EXPECT_EQ(Row(portable.begin(), portable.end() - 1), Row(expected.begin(), expected.begin() + 3 * pixels));
#if RASTER_SIMD_X86
                if (!__builtin_cpu_supports("ssse3")) continue;
#endif
                Raster_SwapCopySsse3(vector.data(), row, pixels);
                EXPECT_EQ(vector, portable);
            }
}

TEST_F(TempStream, JpegBlocksDecodeWithDjpegWithinTheQuality) {
    struct Case {
        BYTE format;
        int channels;
    } cases[] = {{kRasterRgb24, 3}, {kRasterGray8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        const int w = 173, h = 61;  // not multiples of the MCU
        std::vector<BYTE> source = picture(w, h, c.channels);
        std::vector<BYTE> data = source;
        BYTE format = c.format, method = 0;
        DWORD length = DWORD(data.size());
        ASSERT_EQ(Raster_JpegCompress(&stream, &format, w, h, &method, &length, data.data()), kJpegDone);
        EXPECT_EQ(format, kRasterJpeg);
        EXPECT_EQ(method, 4);
        EXPECT_LT(length, source.size());
        EXPECT_EQ(data[0], 0xFF);
        EXPECT_EQ(data[1], 0xD8);
        int channels = 0;
        std::vector<BYTE> decoded = throughDjpeg(data.data(), length, &channels);
        ASSERT_EQ(channels, c.channels);
        ASSERT_EQ(decoded.size(), source.size());
        // Quality 83 on a smooth picture: well above 35 dB.
        EXPECT_GT(psnr(decoded, source), 35.0);
    }
}

// Rows coded as they lie (blue first, or grey palette indices, padded as a surface's rows may
// be) give the bytes the same rows turned beforehand give, and stay as they were; the stream may
// be kept in memory.
TEST_F(TempStream, JpegRowsTurnedOnTheWayCodeAsRowsTurnedBefore) {
    const int w = 173, h = 61;
    const std::vector<BYTE> redFirst = picture(w, h, 3);
    std::vector<BYTE> blueFirst = redFirst;
    Raster_SwapRedBlue(blueFirst.data(), w, h);
    const std::vector<BYTE> grey = picture(w, h, 1);
    BYTE palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = BYTE(255 - i);
    std::vector<BYTE> indices(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) indices[i] = BYTE(255 - grey[i]);
    struct Case {
        BYTE format;
        const std::vector<BYTE>* turned;  // what Raster_JpegCompress is given
        const std::vector<BYTE>* asTheyLie;
        BOOL blueFirst;
        const BYTE* palette;
        bool inMemory;
        DWORD pad;  // bytes after each row, as a surface's rows have them (given with the rows' stride)
    } cases[] = {{kRasterRgb24, &redFirst, &blueFirst, TRUE, nullptr, false, 0},
                 {kRasterGray8, &grey, &indices, FALSE, palette, true, 0},
                 {kRasterRgb24, &redFirst, &redFirst, FALSE, nullptr, true, 0},
                 {kRasterRgb24, &redFirst, &blueFirst, TRUE, nullptr, true, 5},
                 {kRasterGray8, &grey, &indices, FALSE, palette, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.format) << " pad " << c.pad);
        std::vector<BYTE> before = *c.turned;
        BYTE format = c.format, method = 0;
        DWORD length = DWORD(before.size());
        ASSERT_EQ(Raster_JpegCompress(&stream, &format, w, h, &method, &length, before.data()), kJpegDone);
        before.resize(length);
        ASSERT_EQ(TempFile_Delete(&stream), 0);
        if (c.inMemory) {
            ASSERT_EQ(TempFile_CreateInMemory(&stream, DWORD(c.turned->size())), 0);
        }
        std::vector<BYTE> coded;
        BYTE format2 = c.format, method2 = 0;
        DWORD length2 = DWORD(c.turned->size());
        const size_t rowBytes = c.asTheyLie->size() / h, stride = rowBytes + c.pad;
        std::vector<BYTE> lying(stride * h, 0xA5);
        for (int y = 0; y < h; ++y)
            std::memcpy(&lying[stride * y], c.asTheyLie->data() + rowBytes * y, rowBytes);
        const std::vector<BYTE> given = lying;
        const WORD status = c.pad ? Raster_JpegCompressRowsAt(&stream, &format2, w, h, &method2, &length2, lying.data(),
                                                              INT64(stride), c.blueFirst, c.palette, &coded)
                                  : Raster_JpegCompressRows(&stream, &format2, w, h, &method2, &length2, lying.data(),
                                                            c.blueFirst, c.palette, &coded);
        ASSERT_EQ(status, kJpegDone);
        EXPECT_EQ(format2, kRasterJpeg);
        EXPECT_EQ(method2, 4);
        EXPECT_EQ(length2, length);
        EXPECT_TRUE(coded == before);
        EXPECT_TRUE(lying == given);
        EXPECT_EQ(stream.name[0] == 0, c.inMemory);
        ASSERT_EQ(TempFile_Delete(&stream), 0);
    }
    BYTE format = kRasterRgb24, method = 0;
    DWORD length = 100;
    std::vector<BYTE> coded;
    EXPECT_EQ(Raster_JpegCompressRows(&stream, &format, w, h, &method, &length, redFirst.data(), FALSE, palette, &coded),
              kJpegBadArgument);  // a palette is for grey
    EXPECT_EQ(Raster_JpegCompressRows(&stream, &format, w, h, &method, &length, redFirst.data(), FALSE, nullptr, nullptr),
              kJpegBadArgument);
}

// libjpeg coding the rows itself, set as the blocks are (red first, or blue first by its
// extension).
std::vector<BYTE> libjpegCodes(const BYTE* data, int w, int h, size_t stride, bool blueFirst) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w), c.image_height = JDIMENSION(h), c.input_components = 3;
    c.in_color_space = blueFirst ? JCS_EXT_BGR : JCS_RGB;
    jpeg_set_defaults(&c);
    c.optimize_coding = TRUE;
    jpeg_set_quality(&c, kJpegQuality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = const_cast<BYTE*>(data + stride * c.next_scanline);
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<BYTE> coded(out, out + size);
    std::free(out);
    return coded;
}

// Colour rows made into the coder's planes here code to the bytes libjpeg makes from the rows
// itself: every edge of the blocks and of the 2x2 chroma (odd widths and heights, one pixel,
// less than a vector step), noise, smooth pictures and the channels' extremes, both byte
// orders, rows apart as a surface's are, with each kernel.
TEST_F(TempStream, JpegColourPlanesMadeHereCodeAsLibjpegCodesTheRows) {
    ASSERT_EQ(TempFile_CreateInMemory(&stream, 1 << 20), 0);
    struct Kernel {
        const char* name;
        RasterPlanesKernel kernel;
    } kernels[] = {{"portable", Raster_JpegPlanesPortable}, {"avx2", Raster_JpegPlanesAvx2}};
#if RASTER_SIMD_X86
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("sse4.1");
#else
    const bool avx2 = false;
#endif
    enum Content { kNoise, kSmooth, kExtremes };
    std::mt19937 random(61);
    const int widths[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 18, 19, 24, 31, 32, 33, 34, 35, 40, 50, 64, 173};
    const int heights[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 18, 31, 32, 33, 40};
    for (int w : widths)
        for (int h : heights)
            for (Content content : {kNoise, kSmooth, kExtremes})
                for (bool blueFirst : {false, true}) {
                    const size_t pad = (w + h) % 3 == 0 ? 5 : 0, stride = size_t(w) * 3 + pad;
                    std::vector<BYTE> rows(stride * h, 0xA5);
                    const std::vector<BYTE> smooth = picture(w, h, 3);
                    for (int y = 0; y < h; ++y)
                        for (int i = 0; i < 3 * w; ++i) {
                            BYTE& b = rows[stride * y + i];
                            b = content == kSmooth ? smooth[size_t(y) * w * 3 + i]
                                : content == kNoise ? BYTE(random())
                                                    : BYTE(random() & 1 ? 255 : 0);
                        }
                    const std::vector<BYTE> expected = libjpegCodes(rows.data(), w, h, stride, blueFirst);
                    for (const Kernel& k : kernels) {
                        if (k.kernel == Raster_JpegPlanesAvx2 && !avx2) continue;
                        SCOPED_TRACE(testing::Message() << w << "x" << h << " content " << content << " blue first "
                                                        << blueFirst << " " << k.name);
                        BYTE format = kRasterRgb24, method = 0;
                        DWORD length = 1u << 30;  // any size is kept
                        std::vector<BYTE> coded;
                        ASSERT_EQ(Raster_JpegCompressRowsWith(k.kernel, &stream, &format, WORD(w), WORD(h), &method,
                                                              &length, rows.data(), INT64(stride), blueFirst, nullptr,
                                                              &coded),
                                  kJpegDone);
                        ASSERT_TRUE(coded == expected);
                    }
                }
}

TEST_F(TempStream, JpegBlocksThatDoNotShrinkStayAsTheyWere) {
    std::mt19937 random(1);
    std::vector<BYTE> noise(8 * 8 * 3);
    for (BYTE& b : noise) b = BYTE(random());
    std::vector<BYTE> data = noise;
    BYTE format = kRasterRgb24, method = 0;
    DWORD length = DWORD(data.size());
    EXPECT_EQ(Raster_JpegCompress(&stream, &format, 8, 8, &method, &length, data.data()), kJpegNotSmaller);
    EXPECT_EQ(data, noise);
    EXPECT_EQ(length, noise.size());
    EXPECT_EQ(format, kRasterRgb24);
    EXPECT_EQ(method, 0);
    EXPECT_EQ(Raster_JpegCompress(nullptr, &format, 8, 8, &method, &length, data.data()), kJpegBadArgument);
    // An error inside libjpeg (an image without rows) returns instead of ending the process.
    EXPECT_EQ(Raster_JpegCompress(&stream, &format, 0, 0, &method, &length, data.data()), kJpegLibraryFailed);
}

TEST(Method, ChoiceByRequestFormatAndSize) {
    struct Case {
        const char* name;
        INT32 sizeRule;
        BYTE requested, format;
        WORD bpp;
        DWORD length;
        INT32 c1, c2;
        BYTE method;
    } cases[] = {
        {"small block", 1, 4, kRasterRgb24, 24, 600, 2, 204, 1},
        {"no size rule", 0, 4, kRasterRgb24, 24, 60000, 2, 204, 1},
        {"jpeg allowed", 1, 4, kRasterRgb24, 24, 60000, 2, 204, 4},
        {"jpeg not allowed", 1, 4, kRasterRgb24, 24, 60000, 2, 0, 8},
        {"indexed 11 not jpeg", 1, 4, kRasterIndexedB, 8, 60000, 2, 204, 8},
        {"one bit under 4", 1, 4, kRasterIndexedA, 1, 60000, 2, 204, 7},
        {"other depth under 4", 1, 4, kRasterIndexedB, 4, 60000, 0, 0, 1},
        {"request 8", 1, 8, kRasterGray8, 8, 5000, 0, 0, 8},
        {"request 8 other", 1, 8, kRasterIndexedB, 1, 5000, 0, 0, 1},
        {"request 6", 1, 6, kRasterIndexedA, 1, 5000, 0, 0, 6},
        {"request 6 small", 1, 6, kRasterIndexedA, 1, 1000, 0, 0, 1},
        {"request 7", 1, 7, kRasterIndexedB, 1, 5000, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BYTE format = c.format;
        DWORD length = c.length;
        RasterBlockInfo info{c.sizeRule, c.bpp, 10, 10, nullptr, c.requested, &format, &length, nullptr, c.c1, c.c2};
        BYTE method = 0;
        EXPECT_EQ(Raster_ChooseMethod(&info, nullptr, &method), c.method == 1 ? 1 : 0);
        EXPECT_EQ(method, c.method);
    }
    BYTE method = 99;
    EXPECT_EQ(Raster_ChooseMethod(nullptr, nullptr, &method), 1);
    EXPECT_EQ(method, 99);
}

TEST(GreyChecks, NearAndExactGrey) {
    EXPECT_EQ(Raster_IsNearGray(100, 104, 98), 1);
    EXPECT_EQ(Raster_IsNearGray(200, 204, 198), 0);
    EXPECT_EQ(Raster_IsNearGray(200, 201, 199), 1);
    EXPECT_EQ(Raster_IsNearGray(7, 7, 7), 1);
    const BYTE grey[6] = {5, 5, 5, 9, 9, 9}, near[6] = {5, 5, 5, 100, 103, 99}, colour[6] = {5, 5, 5, 255, 0, 0};
    struct Case {
        const BYTE* px;
        int mode, result;
    } cases[] = {{grey, 1, 2}, {grey, 2, 3}, {near, 1, 1}, {near, 2, 3}, {colour, 2, 1}, {grey, 3, 4}};
    for (const Case& c : cases) EXPECT_EQ(Raster_RgbGrayLevel(c.px, 2, 1, c.mode), c.result);
    EXPECT_EQ(Raster_RgbGrayLevel(colour, 0, 0, 1), 2);

    const BYTE greyPalette[6] = {0, 0, 0, 255, 255, 255}, mixedPalette[6] = {0, 0, 0, 255, 0, 0};
    // An all-grey palette decides without the pixels (a null row would fault if read).
    EXPECT_EQ(Raster_IndexedGrayLevel(nullptr, 8, 1, greyPalette, 2, 1, 1), 2);
    const BYTE onlyZero[1] = {0x00}, withOne[1] = {0x01};
    EXPECT_EQ(Raster_IndexedGrayLevel(onlyZero, 8, 1, mixedPalette, 2, 1, 1), 2);
    EXPECT_EQ(Raster_IndexedGrayLevel(withOne, 8, 1, mixedPalette, 2, 1, 1), 1);
    const BYTE beyond[1] = {0x05};
    EXPECT_EQ(Raster_IndexedGrayLevel(beyond, 1, 1, mixedPalette, 2, 8, 1), 1);
    EXPECT_EQ(Raster_IndexedGrayLevel(onlyZero, 8, 1, mixedPalette, 2, 2, 1), 4);

    DWORD holder = 1;
    EXPECT_EQ(Raster_CachedGrayLevel(&holder, colour, 2, 1, kRasterRgb24, 24, 1), 1);
    EXPECT_EQ(Raster_CachedGrayLevel(&holder, grey, 2, 1, kRasterRgb24, 24, 0), 2);
    holder = 2;
    EXPECT_EQ(Raster_CachedGrayLevel(&holder, colour, 2, 1, kRasterRgb24, 24, 0), 2);
    holder = 4;
    EXPECT_EQ(Raster_CachedGrayLevel(&holder, grey, 2, 1, kRasterGray8, 8, 0), -1);
}

TEST(GreyChecks, ImageCheckFeedsThePageColourAndCensus) {
    DrvPdev pdev{};
    DWORD* holder = nullptr;
    ASSERT_EQ(ColorCheck_Alloc(&holder), 0);
    EXPECT_EQ(*holder, 0u);
    ColourCensus census;
    ASSERT_EQ(Census_Reset(&census, 1, 4, 1), 0);
    const BYTE colour[6] = {5, 5, 5, 255, 0, 0}, near[3] = {100, 103, 99};

    // No side open: nothing tested, the census still counts.
    EXPECT_EQ(Raster_CheckImageColor(holder, &census, &pdev, colour, 2, 1, nullptr, 0, kRasterRgb24, 24), 0);
    EXPECT_EQ(*holder, 4u);
    EXPECT_EQ(census.count, 2);

    pdev.jobFlags = kJobSheetOpen | kJobBegun | kJobSideOpen;
    // Exact test while the layout is not grey: near grey is colour.
    EXPECT_EQ(Raster_CheckImageColor(holder, &census, &pdev, near, 1, 1, nullptr, 0, kRasterRgb24, 24), 0);
    EXPECT_EQ(*holder, 1u);
    EXPECT_EQ(pdev.pageColourMode, 2u);
    pdev.pageColourMode = 0;
    pdev.jobLayout.grey = 1;
    EXPECT_EQ(Raster_CheckImageColor(holder, &census, &pdev, near, 1, 1, nullptr, 0, kRasterRgb24, 24), 0);
    EXPECT_EQ(*holder, 3u);
    EXPECT_EQ(pdev.pageColourMode, 0u);
    // An unsupported block is reported.
    EXPECT_EQ(Raster_CheckImageColor(holder, &census, &pdev, near, 1, 1, nullptr, 0, kRasterGray8, 8), -1);
    EXPECT_EQ(Raster_CheckImageColor(nullptr, &census, &pdev, near, 1, 1, nullptr, 0, kRasterRgb24, 24), -1);
    EXPECT_EQ(Raster_CheckImageColor(holder, nullptr, &pdev, near, 1, 1, nullptr, 0, kRasterRgb24, 24), -1);
    EXPECT_EQ(*holder, 4u);
    ASSERT_EQ(ColorCheck_Free(&holder), 0);
    EXPECT_EQ(holder, nullptr);
}
