// The GIF header reader, the GIF codec stream and the LZW decoder: files written by
// python3-pil and ImageMagick decoded line by line and compared with python3-pil's decode;
// LZW code streams from libtiff and from a small encoder in this file (width changes, a full
// table with and without a clear code); damaged streams; random streams against a plain
// string-table decoder written here.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "ByteArrayInputStorage.h"
#include "RstByteStream.h"
#include "RstColorType.h"
#include "RstGifCodec.h"
#include "RstLzwDecoder.h"
#include "RstReadGIFHeader.h"
#include "RstStatus.h"
#include "tool_fixtures.h"

namespace {

std::string pil(const std::string& code) {
    return "/usr/bin/python3 -c \"import sys, random; from PIL import Image; " + code + "\" \"$OUT\"";
}
// A palette image whose pixels differ along both axes: row placement errors show.
const std::string kNoise =
    "random.seed(7); im = Image.new('P', (37, 29)); im.putpalette([random.randrange(256) for _ in range(768)]); "
    "im.putdata([random.randrange(200) if random.random() < 0.3 else (x * 5 + y * 3) % 200 for y in range(29) for x "
    "in range(37)]); ";
const std::string kIM = "/usr/bin/convert -size 37x29 radial-gradient:red-blue -colors 60 ";

struct GifFile {
    const char* name;
    std::string command;
    const char* version;
    bool interlaced;
    int bits;
    const RstColorType* (*color)();
};

const GifFile kFiles[] = {
    {"Pil87a", pil(kNoise + "im.save(sys.argv[1], interlace=False)"), "GIF87a", false, 8, &RstColorType::rgb},
    {"Pil89aExtensions", pil(kNoise + "im.save(sys.argv[1], interlace=False, transparency=3, comment=b'made here')"),
     "GIF89a", false, 8, &RstColorType::rgb},
    {"PilInterlaced", pil(kNoise + "im.save(sys.argv[1], interlace=True)"), "GIF87a", true, 8, &RstColorType::rgb},
    {"ImInterlaced", kIM + "-interlace GIF \"$OUT\"", "GIF89a", true, 8, &RstColorType::rgb},
    {"ImAnimationFirstFrame", kIM + "\\( +clone -negate \\) -delay 10 -loop 0 \"$OUT\"", "GIF89a", false, 8,
     &RstColorType::rgb},
    // The global table moved behind the image descriptor as a local one.
    {"LocalTable",
     pil(kNoise + "im.save(sys.argv[1], interlace=False)") +
         python_patch("n=3*(2<<(d[10]&7)); t=d[13:13+n]; del d[13:13+n]; i=d.index(b'\\x2c',13); "
                      "d[i+9]|=0x80|(d[10]&7); d[i+10:i+10]=t; d[10]&=0x7f"),
     "GIF87a", false, 8, &RstColorType::rgb},
    {"TwoColoursBlackFirst", "/usr/bin/convert -size 37x29 pattern:checkerboard -monochrome \"$OUT\"", "GIF89a", false,
     1, &RstColorType::gray},
    {"TwoColoursWhiteFirst",
     "/usr/bin/convert -size 37x29 pattern:checkerboard -monochrome \"$OUT\"" +
         python_patch("d[13:19]=d[16:19]+d[13:16]"),
     "GIF89a", false, 1, &RstColorType::gray_reverse},
    {"Noise256ManyClears",
     pil("random.seed(3); im=Image.new('P',(211,97)); im.putpalette(list(range(256))*3); "
         "im.putdata([random.randrange(256) for _ in range(211*97)]); im.save(sys.argv[1], optimize=False)"),
     "GIF87a", true, 8, &RstColorType::rgb},
};

CodecStream* open_gif(ByteArrayInputStorage& storage, RstByteStream*& stream, int first = 0, int count = INT_MAX) {
    stream = rstCreateStreamByDovrelInputStorage(&storage);
    return GifCodec_Open(stream, first, count);
}

class GifToolFile : public ::testing::TestWithParam<GifFile> {};

TEST_P(GifToolFile, HeaderAndPixelsAsPilDecodesThem) {
    const GifFile& c = GetParam();
    const FileBytes file = make_fixture("in.gif", c.command);
    ASSERT_GT(file.size(), 13u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), c.version);
    ByteArrayInputStorage storage(file.data(), static_cast<int>(file.size()));
    RstReadGIFHeader gif(&storage);
    ASSERT_EQ(gif.status, 1);
    const PilView view = pil_view(fixture_path("in.gif"));
    const RstHeader& h = gif.header;
    ASSERT_EQ(h.width, static_cast<uint32_t>(view.width));
    ASSERT_EQ(h.height, static_cast<uint32_t>(view.height));
    EXPECT_EQ(h.bits_per_sample, c.bits);
    EXPECT_EQ(h.samples_per_pixel, 1);
    EXPECT_EQ(h.color_type, c.color());
    EXPECT_EQ(h.encode_type, RST_ENCODE_GIF_LZW);
    ASSERT_TRUE(h.colormap);
    ASSERT_EQ(h.colormap->entries, 256u);
    if (view.mode == "P") {
        ASSERT_LE(view.palette.size(), 768u);
        EXPECT_EQ(std::memcmp(h.colormap->data, view.palette.data(), view.palette.size()), 0);
    }

    storage.rewind();
    RstByteStream* stream = rstCreateStreamByDovrelInputStorage(&storage);
    const std::unique_ptr<GifDescription> description = GifCodec_Describe(stream);
    EXPECT_EQ(description->interlace != 0, c.interlaced);
    EXPECT_FALSE(description->colour_table) << "a description keeps no table";
    EXPECT_EQ(storage.tell(), 0) << "a description leaves the stream where it was";
    CodecStream* codec = GifCodec_Open(stream, 0, INT_MAX);
    ASSERT_EQ(codec->status, 1);
    KestrinParams record{};
    EXPECT_EQ(codec->describe(codec, &record), 1);
    EXPECT_EQ(record.height, h.height);
    EXPECT_EQ(record.format, 8u << 16 | 8u);
    EXPECT_EQ(record.layout, 0u);
    FileBytes indices(static_cast<size_t>(h.width) * h.height);
    for (uint32_t y = 0; y < h.height; ++y) ASSERT_EQ(codec->row(codec, indices.data() + y * h.width), 1) << y;
    codec->close(codec);
    stream->close(stream);
    // python3-pil gives indices for palette images and the gray values of gray palettes.
    if (view.mode == "L" || view.mode == "1") {
        for (unsigned char& i : indices) i = h.colormap->data[3 * i];
        if (view.mode == "1")
            for (unsigned char& i : indices) i = i ? 1 : 0;
        FileBytes theirs = view.pixels;
        if (view.mode == "1") {
            // Packed bits: unpack to one value per pixel.
            theirs.clear();
            const size_t stride = (view.width + 7) / 8;
            for (int y = 0; y < view.height; ++y)
                for (int x = 0; x < view.width; ++x)
                    theirs.push_back(view.pixels[y * stride + x / 8] >> (7 - x % 8) & 1);
        }
        EXPECT_EQ(indices, theirs);
    } else {
        ASSERT_EQ(view.mode, "P");
        EXPECT_EQ(indices, view.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, GifToolFile, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// From a first line on, with a count: the same rows as from the top, interlaced or not.
TEST(GifCodec, FirstLineAndCount) {
    for (const bool interlace : {false, true}) {
        const FileBytes file = make_fixture("in.gif", pil(kNoise + std::string("im.save(sys.argv[1], interlace=") +
                                                          (interlace ? "True" : "False") + ")"));
        ASSERT_FALSE(file.empty());
        const PilView view = pil_view(fixture_path("in.gif"));
        ByteArrayInputStorage storage(file.data(), static_cast<int>(file.size()));
        RstByteStream* stream = nullptr;
        CodecStream* codec = open_gif(storage, stream, 5, 3);
        ASSERT_EQ(codec->status, 1);
        KestrinParams record{};
        codec->describe(codec, &record);
        EXPECT_EQ(record.height, 3u);
        unsigned char line[37];
        for (int y = 5; y < 8; ++y) {
            ASSERT_EQ(codec->row(codec, line), 1);
            EXPECT_EQ(std::memcmp(line, view.pixels.data() + y * 37, 37), 0)
                << "row " << y << " interlace " << interlace;
        }
        codec->close(codec);
        // A first line past the image becomes its last line.
        storage.rewind();
        codec = GifCodec_Open(stream, 1000, 10);
        ASSERT_EQ(codec->status, 1);
        codec->describe(codec, &record);
        EXPECT_EQ(record.height, 1u);
        ASSERT_EQ(codec->row(codec, line), 1);
        EXPECT_EQ(std::memcmp(line, view.pixels.data() + 28 * 37, 37), 0);
        codec->close(codec);
        stream->close(stream);
    }
}

struct Refusal {
    const char* name;
    FileBytes bytes;
    int status;
};

FileBytes gif_bytes(const std::string& s) { return FileBytes(s.begin(), s.end()); }
const std::string kScreen =
    std::string("GIF89a\x02\x00\x01\x00\x80\x00\x00", 13) + std::string("\x00\x00\x00\xff\xff\xff", 6);
const std::string kImage1x2 = std::string("\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00", 10);

const Refusal kRefusals[] = {
    {"Version88a", gif_bytes("GIF88a" + kScreen.substr(6)), RST_ERROR_NOT_FORMAT},
    {"ShortSignature", gif_bytes("GIF8"), RST_ERROR_NOT_FORMAT},
    {"NoColourTable", gif_bytes(std::string("GIF87a\x02\x00\x01\x00\x00\x00\x00", 13) + kImage1x2),
     RST_ERROR_UNSUITABLE},
    {"StrayByteBetweenBlocks", gif_bytes(kScreen + "\x07" + kImage1x2), RST_ERROR_UNSUITABLE},
    // No image descriptor: height 0 leaves no first line.
    {"NoImage", gif_bytes(kScreen + "\x3b"), RST_ERROR_ARGUMENT},
    // Codes wider than 12 bits would index past the tables.
    {"MinimumCodeSize12", gif_bytes(kScreen + kImage1x2 + "\x0c\x01\x00\x00"), RST_ERROR_UNSUITABLE},
};

class GifRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(GifRefusal, HeaderStatus) {
    const Refusal& c = GetParam();
    ByteArrayInputStorage storage(c.bytes.data(), static_cast<int>(c.bytes.size()));
    RstReadGIFHeader gif(&storage);
    EXPECT_EQ(gif.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Headers, GifRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A hostile interlaced header asks for a buffer of half its 65535 × 65535 pixels: refused
// at the first line instead of allocated.
TEST(GifCodec, HugeInterlaceBufferRefused) {
    const FileBytes b =
        gif_bytes(kScreen + std::string("\x2c\x00\x00\x00\x00\xff\xff\xff\xff\x40\x02\x02\x4c\x01\x00", 15));
    ByteArrayInputStorage storage(b.data(), static_cast<int>(b.size()));
    RstByteStream* stream = nullptr;
    CodecStream* codec = open_gif(storage, stream);
    ASSERT_EQ(codec->status, 1);
    std::vector<unsigned char> line(65535);
    EXPECT_EQ(codec->row(codec, line.data()), RST_ERROR_UNSUPPORTED_VARIANT);
    codec->close(codec);
    stream->close(stream);
}

// The colour code of two-entry tables, and a four-entry table.
TEST(GifHeader, ColourCodes) {
    struct Case {
        std::string table;
        int packed;
        int bits;
        const RstColorType* type;
    } cases[] = {
        {std::string("\x00\x00\x00\xff\xff\xff", 6), 0x80, 1, RstColorType::gray()},
        {std::string("\x00\x00\x01\xff\xff\xff", 6), 0x80, 1, RstColorType::gray_reverse()},
        {std::string(12, '\x10'), 0x81, 8, RstColorType::rgb()},
    };
    for (const Case& c : cases) {
        const std::string s = std::string("GIF87a\x02\x00\x01\x00", 10) + static_cast<char>(c.packed) +
                              std::string(2, '\0') + c.table + kImage1x2 + std::string("\x02\x02\x4c\x01\x00\x3b", 6);
        const FileBytes b = gif_bytes(s);
        ByteArrayInputStorage storage(b.data(), static_cast<int>(b.size()));
        RstReadGIFHeader gif(&storage);
        ASSERT_EQ(gif.status, 1);
        EXPECT_EQ(gif.header.bits_per_sample, c.bits);
        EXPECT_EQ(gif.header.color_type, c.type);
        EXPECT_EQ(gif.header.width, 2u);
    }
}

// LZW codes of a given width packed least significant bit first into GIF sub-blocks, or
// most significant bit first as plain bytes.
struct CodeWriter {
    explicit CodeWriter(bool lsb_first) : lsb(lsb_first) {}
    bool lsb;
    uint32_t bits = 0;
    int count = 0;
    FileBytes bytes;
    void put(int code, int width) {
        if (lsb) {
            bits |= static_cast<uint32_t>(code) << count;
            count += width;
            while (count >= 8) {
                bytes.push_back(static_cast<unsigned char>(bits));
                bits >>= 8;
                count -= 8;
            }
        } else {
            bits = bits << width | static_cast<uint32_t>(code);
            count += width;
            while (count >= 8) {
                bytes.push_back(static_cast<unsigned char>(bits >> (count - 8)));
                count -= 8;
            }
            bits &= (1u << count) - 1;
        }
    }
    FileBytes finish(bool sub_blocks) {
        if (count > 0) bytes.push_back(static_cast<unsigned char>(lsb ? bits : bits << (8 - count)));
        if (!sub_blocks) return bytes;
        FileBytes out;
        for (size_t i = 0; i < bytes.size(); i += 255) {
            const size_t n = std::min<size_t>(255, bytes.size() - i);
            out.push_back(static_cast<unsigned char>(n));
            out.insert(out.end(), bytes.begin() + i, bytes.begin() + i + n);
        }
        out.push_back(0);
        return out;
    }
};

// An LZW encoder that tracks the decoder's table and width; with `clear_when_full` false it
// goes on with the full table, as encoders may.
FileBytes lzw_encode(const FileBytes& data, int m, int kind, bool clear_when_full) {
    const bool tiff = kind == kLzwKindTiff;
    CodeWriter w(!tiff);
    const int clear = 1 << m, end = clear + 1;
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2, width = m + 1;
    bool first = true;  // the decoder adds no entry for the first code after a clear
    auto limit = [&] { return (1 << width) - (tiff ? 1 : 0); };
    auto emit = [&](int code) {
        w.put(code, width);
        if (first) {
            first = false;
            return;
        }
        if (next < 4096) {
            ++next;
            if (next == limit() && next != 4096 && width < 12) ++width;
        }
    };
    w.put(clear, width);
    int prefix = data[0];
    int entries = clear + 2;
    for (size_t i = 1; i < data.size(); ++i) {
        auto it = table.find({prefix, data[i]});
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        emit(prefix);
        if (entries < 4096) {
            table[{prefix, data[i]}] = entries++;
        } else if (clear_when_full) {
            w.put(clear, width);
            table.clear();
            entries = clear + 2;
            next = clear + 2;
            width = m + 1;
            first = true;
        }
        prefix = data[i];
    }
    emit(prefix);
    w.put(end, width);
    return w.finish(!tiff);
}

// Lines first_line on of an image of `lines` lines; the bytes a line read does not give keep
// `fill`.
FileBytes lzw_decode(const FileBytes& code, int m, int kind, int line_size, int lines, int* status = nullptr,
                     int first_line = 0, unsigned char fill = 0) {
    ByteArrayInputStorage storage(code.data(), static_cast<int>(code.size()));
    RstByteStream* stream = rstCreateStreamByDovrelInputStorage(&storage);
    const KestrinParams parameters{static_cast<uint32_t>(line_size), static_cast<uint32_t>(lines), 8u << 16 | 8u,
                                          0, nullptr};
    CodecStream* lzw = LzwDecoder_Open(stream, first_line, lines, &parameters, line_size, m, kind, 0);
    lines -= first_line;
    FileBytes out(static_cast<size_t>(line_size) * lines, fill);
    int result = lzw->status;
    for (int y = 0; y < lines && result == 1; ++y) result = lzw->row(lzw, out.data() + y * line_size);
    if (status) *status = result;
    lzw->close(lzw);
    stream->close(stream);
    return out;
}

// Long runs and noise: every width change up to 12 bits, then a full table.
FileBytes mixed_data(size_t n) {
    std::mt19937 random(11);
    FileBytes d;
    while (d.size() < n) {
        const size_t run = random() % 40;
        const unsigned char v = static_cast<unsigned char>(random() % 7);
        for (size_t i = 0; i < run && d.size() < n; ++i) d.push_back(v);
        for (size_t i = 0; i < 30 && d.size() < n; ++i) d.push_back(static_cast<unsigned char>(random()));
    }
    return d;
}

TEST(LzwDecoder, RoundTripsWidthChangesAndFullTables) {
    const FileBytes data = mixed_data(200 * 300);
    for (const int kind : {int(kLzwKindGif), int(kLzwKindTiff)})
        for (const bool clear_when_full : {true, false}) {
            const FileBytes code = lzw_encode(data, 8, kind, clear_when_full);
            int status = 0;
            EXPECT_EQ(lzw_decode(code, 8, kind, 200, 300, &status), data) << kind << clear_when_full;
            EXPECT_EQ(status, 1);
        }
}

// Strings of every length up to thousands of bytes (long runs grow one byte a code), cut by
// line ends anywhere: each line gets its own bytes, whatever the string it ends inside.
TEST(LzwDecoder, StringsAcrossLineEnds) {
    FileBytes data;
    std::mt19937 random(5);
    while (data.size() < 240000) {
        const size_t run = random() % 3 == 0 ? 2000 + random() % 30000 : random() % 9;
        const unsigned char v = static_cast<unsigned char>(random() % 4);
        data.insert(data.end(), run, v);
        for (int i = 0; i < 12; ++i) data.push_back(static_cast<unsigned char>(random()));
    }
    struct Lines {
        int size, count;
    };
    for (const Lines l : {Lines{1, 20000}, Lines{7, 3000}, Lines{300, 800}, Lines{5000, 48}, Lines{240000, 1}}) {
        const FileBytes part(data.begin(), data.begin() + static_cast<size_t>(l.size) * l.count);
        for (const int kind : {int(kLzwKindGif), int(kLzwKindTiff)})
            for (const bool clear_when_full : {true, false}) {
                const FileBytes code = lzw_encode(part, 8, kind, clear_when_full);
                int status = 0;
                EXPECT_EQ(lzw_decode(code, 8, kind, l.size, l.count, &status), part)
                    << l.size << " " << kind << " " << clear_when_full;
                EXPECT_EQ(status, 1);
            }
    }
}

// Opening at a later line decodes the earlier ones and hands out the rest.
TEST(LzwDecoder, FirstLineSkipsTheLinesBefore) {
    const FileBytes data = mixed_data(37 * 60);
    for (const int kind : {int(kLzwKindGif), int(kLzwKindTiff)}) {
        const FileBytes code = lzw_encode(data, 8, kind, true);
        for (const int first : {1, 13, 59}) {
            int status = 0;
            EXPECT_EQ(lzw_decode(code, 8, kind, 37, 60, &status, first), FileBytes(data.begin() + 37 * first, data.end()))
                << kind << " " << first;
            EXPECT_EQ(status, 1);
        }
    }
}

// A line that fails holds the strings before the damage; the rest of its buffer is untouched.
TEST(LzwDecoder, DamagedLineKeepsTheBufferPastItsStrings) {
    CodeWriter w(true);
    for (int c : {256, 65, 66, 258, 300}) w.put(c, 9);
    int status = 0;
    const FileBytes out = lzw_decode(w.finish(true), 8, kLzwKindGif, 24, 1, &status, 0, 0xEE);
    EXPECT_EQ(status, RST_ERROR_UNSUITABLE);
    FileBytes expected = {65, 66, 65, 66};
    expected.resize(24, 0xEE);
    EXPECT_EQ(out, expected);
}

// Random code streams (clear codes, strings being defined, codes past the table, an end code
// anywhere, full tables) decode as a plain string-table decoder written here reads them: the
// same bytes in every line up to the damage, and the failure at the same line.
TEST(LzwDecoder, RandomStreamsDecodeAsAStringTable) {
    std::mt19937 random(1203);
    for (int trial = 0; trial < 300; ++trial) {
        const int m = trial % 3 == 0 ? 2 + int(random() % 6) : 8;
        const int kind = trial % 2 ? int(kLzwKindTiff) : int(kLzwKindGif);
        const bool tiff = kind == kLzwKindTiff;
        const int clear = 1 << m, end = clear + 1;
        // The reference: each entry a whole string.
        std::vector<FileBytes> table;
        const auto reset = [&] {
            table.assign(size_t(clear + 2), FileBytes{});
            for (int c = 0; c < clear; ++c) table[size_t(c)] = {static_cast<unsigned char>(c)};
        };
        reset();
        int width = m + 1, previous = -1;
        const auto limit = [&] { return (1 << width) - (tiff ? 1 : 0); };
        CodeWriter w(!tiff);
        FileBytes expected;
        bool damaged = false;
        w.put(clear, width);
        const int codes = trial % 4 == 0 ? 5000 + int(random() % 3000) : 20 + int(random() % 6000);
        for (int i = 0; i < codes && !damaged; ++i) {
            const int next = int(table.size());
            int code;
            const unsigned pick = random() % 1000;
            // Every fourth stream fills its table and goes on full; the others clear now and then.
            const bool fills = trial % 4 == 0;
            if (pick < (fills ? 0u : 3u)) code = clear;
            else if (pick < (fills ? 0u : 5u)) code = end;
            else if (pick < (fills ? 0u : 8u)) code = next + 1 + int(random() % 5);  // past the table
            else if (previous < 0) code = int(random() % clear);
            else {
                code = pick < 500 ? std::max(0, next - int(random() % 40)) : int(random() % (next + 1));
                // Clear and end codes come only as picked above.
                if (code == clear || code == end) code = int(random() % clear);
            }
            if (code >= 4096) code = int(random() % clear);
            w.put(code, width);
            if (code == end) {
                damaged = true;
                break;
            }
            if (code == clear) {
                reset();
                width = m + 1;
                previous = -1;
                continue;
            }
            if (previous < 0) {
                if (code > clear) {
                    damaged = true;
                    break;
                }
                expected.insert(expected.end(), table[size_t(code)].begin(), table[size_t(code)].end());
                previous = code;
                continue;
            }
            if (code > next || (code == next && next >= 4096)) {
                damaged = true;
                break;
            }
            FileBytes string = code == next ? table[size_t(previous)] : table[size_t(code)];
            if (code == next) string.push_back(table[size_t(previous)][0]);
            expected.insert(expected.end(), string.begin(), string.end());
            if (next < 4096) {
                FileBytes entry = table[size_t(previous)];
                entry.push_back(string[0]);
                table.push_back(entry);
                if (int(table.size()) == limit() && table.size() != 4096 && width < 12) ++width;
            }
            previous = code;
        }
        if (!damaged) w.put(end, width);
        const FileBytes code = w.finish(!tiff);
        const int line_size = 1 + int(random() % 700);
        const int lines = int(expected.size()) / line_size + 1;  // the last line runs into the end
        int status = 0;
        const FileBytes out = lzw_decode(code, m, kind, line_size, lines, &status, 0, 0xEE);
        // The lines before the end hold the strings; the line the end falls in holds what came.
        FileBytes want(size_t(line_size) * size_t(lines), 0xEE);
        std::copy(expected.begin(), expected.end(), want.begin());
        EXPECT_EQ(status, RST_ERROR_UNSUITABLE) << trial;
        EXPECT_EQ(out, want) << trial << " m " << m << " kind " << kind;
    }
}

// Code 258 right after the first code is the string being defined: 65 65 65.
TEST(LzwDecoder, CodeBeingDefined) {
    CodeWriter w(true);
    for (int c : {256, 65, 258, 257}) w.put(c, 9);
    EXPECT_EQ(lzw_decode(w.finish(true), 8, kLzwKindGif, 3, 1), (FileBytes{65, 65, 65}));
}

// The width grows after code 511 (GIF) or 510 (TIFF) is assigned: a code after that many
// entries is only read right at that width.
TEST(LzwDecoder, WidthChangePoint) {
    for (const int kind : {int(kLzwKindGif), int(kLzwKindTiff)}) {
        const int grows_after = kind == kLzwKindGif ? 511 : 510;
        CodeWriter w(kind == kLzwKindGif);
        w.put(256, 9);
        w.put(1, 9);
        // Each further code assigns one entry, from 258 on.
        int assigned = 257;
        while (assigned < grows_after) {
            w.put(1, 9);
            ++assigned;
        }
        w.put(2, 10);
        w.put(257, 10);
        const int n = assigned - 257 + 2;
        const FileBytes out = lzw_decode(w.finish(kind == kLzwKindGif), 8, kind, n, 1);
        EXPECT_EQ(out.back(), 2) << kind;
        EXPECT_EQ(out[n - 2], 1) << kind;
    }
}

struct Damage {
    const char* name;
    std::vector<int> codes;
    int status;
};

TEST(LzwDecoder, DamagedStreams) {
    const Damage cases[] = {
        {"CodeBeyondNextFree", {256, 65, 300}, RST_ERROR_UNSUITABLE},
        {"EndBeforeTheLine", {256, 65, 257}, RST_ERROR_UNSUITABLE},
        {"DataEnds", {256, 65}, RST_ERROR_UNSUITABLE},
        {"TableEntryAfterClear", {256, 65, 256, 258}, RST_ERROR_UNSUITABLE},
    };
    for (const Damage& c : cases) {
        CodeWriter w(true);
        for (int code : c.codes) w.put(code, 9);
        int status = 0;
        lzw_decode(w.finish(true), 8, kLzwKindGif, 4, 1, &status);
        EXPECT_EQ(status, c.status) << c.name;
    }
    const unsigned char none[1] = {0};
    ByteArrayInputStorage storage(none, 1);
    RstByteStream* stream = rstCreateStreamByDovrelInputStorage(&storage);
    const KestrinParams parameters{4, 1, 8u << 16 | 8u, 0, nullptr};
    for (const auto& [first, count] : {std::pair{-1, 1}, std::pair{0, 0}}) {
        CodecStream* lzw = LzwDecoder_Open(stream, first, count, &parameters, 4, 8, kLzwKindGif, 1);
        EXPECT_EQ(lzw->status, RST_ERROR_ARGUMENT);
        lzw->close(lzw);
    }
    stream->close(stream);
}

// libtiff's LZW strips (most significant bit first, early change) decode to the written rows.
TEST(LzwDecoder, LibtiffStrip) {
    const FileBytes data = mixed_data(300 * 200);
    const std::string path = fixture_path("lzw.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 300);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 200);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 200);
    ASSERT_GT(TIFFWriteEncodedStrip(t, 0, const_cast<unsigned char*>(data.data()), tmsize_t(data.size())), 0);
    TIFFClose(t);
    t = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    FileBytes code(static_cast<size_t>(TIFFRawStripSize(t, 0)));
    ASSERT_GT(TIFFReadRawStrip(t, 0, code.data(), tmsize_t(code.size())), 0);
    TIFFClose(t);
    int status = 0;
    EXPECT_EQ(lzw_decode(code, 8, kLzwKindTiff, 300, 200, &status), data);
    EXPECT_EQ(status, 1);
}

}  // namespace
