// The TIFF reader against files outside tools write: python3-pil makes the source images,
// ImageMagick the 4-bit and min-is-white ones, libtiff's tiffcp recodes them (every strip
// coding, fill order, byte order, rows per strip), and libtiff's own scanlines are the
// reference: exact for lossless codings, within the JPEG loss otherwise. Files the TIFF writer
// makes read back to what was written.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ByteArrayInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstContext.h"
#include "RstImageInfo.h"
#include "RstOwnerPtr.h"
#include "RstReadRaw.h"
#include "RstReadTIFF.h"
#include "RstWriteTIFF.h"
#include "RstWriteTIFFMultiPageManager.h"
#include "line_sources.h"
#include "tiff_page_fixture.h"
#include "tool_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A 67 × 45 source in a PIL mode, uncompressed, written to $OUT.
std::string pil_source(const std::string& mode) {
    return "/usr/bin/python3 -c \"\nfrom PIL import Image\nw,h=67,45\nm='" + mode +
           "'\nif m=='1':\n im=Image.new('1',(w,h)); im.putdata([((x//3+y//2)%3==0)*255 for y in range(h) for x in range(w)])\n"
           "elif m=='P':\n im=Image.new('P',(w,h)); im.putpalette([(i*37)%256 for i in range(768)]); im.putdata([(x*y+x)%256 for y in range(h) for x in range(w)])\n"
           "else:\n bands=len(Image.new(m,(1,1)).getbands()); im=Image.frombytes(m,(w,h),bytes(((x*5+y*3+b*70)^(y*x//7))%256 for y in range(h) for x in range(w) for b in range(bands)))\n"
           "im.save('$OUT.src.tif', compression='raw')\n\"";
}

struct Fixture {
    const char* name;
    std::string make;  // shell command leaving the file at $OUT
    int tolerance;     // largest sample difference allowed (JPEG loss), 0 for exact
};

std::string cp(const std::string& source, const std::string& options) {
    return source + " && tiffcp " + options + " \"$OUT.src.tif\" \"$OUT\"";
}

std::vector<Fixture> fixtures() {
    const std::string gray = pil_source("L"), bilevel = pil_source("1"), rgb = pil_source("RGB");
    return {
        {"gray_none", cp(gray, "-c none -r 16"), 0},
        {"gray_packbits", cp(gray, "-c packbits -r 16"), 0},
        {"gray_lzw", cp(gray, "-c lzw -r 16"), 0},
        {"gray_lzw_predictor", cp(gray, "-c lzw:2 -r 16"), 0},
        {"gray_big_endian", cp(gray, "-c lzw -B"), 0},
        {"gray_jpeg", cp(gray, "-c jpeg -r 16"), 24},
        {"bilevel_g3", cp(bilevel, "-c g3 -r 16"), 0},
        {"bilevel_g3_2d", cp(bilevel, "-c g3:2d"), 0},
        {"bilevel_g3_fill", cp(bilevel, "-c g3:fill -r 8"), 0},
        {"bilevel_g4", cp(bilevel, "-c g4"), 0},
        {"bilevel_g4_lsb2msb", cp(bilevel, "-c g4 -f lsb2msb"), 0},
        {"bilevel_none_lsb2msb", cp(bilevel, "-c none -f lsb2msb"), 0},
        {"gray4_min_is_white",
         gray + " && convert \"$OUT.src.tif\" -depth 4 -define tiff:photometric=min-is-white -compress none \"$OUT.4.tif\""
                " && tiffcp -c packbits \"$OUT.4.tif\" \"$OUT\"",
         0},
        {"gray16",
         gray + " && convert \"$OUT.src.tif\" -depth 16 -compress none \"$OUT.16.tif\" && tiffcp -c lzw -L \"$OUT.16.tif\" \"$OUT\"",
         0},
        {"palette", cp(pil_source("P"), "-c lzw"), 0},
        {"rgb_lzw_predictor", cp(rgb, "-c lzw:2 -r 8"), 0},
        {"rgb_jpeg", cp(rgb, "-c jpeg:r -r 16"), 40},
        {"cmyk", cp(pil_source("CMYK"), "-c packbits"), 0},
        {"cielab", cp(pil_source("LAB"), "-c none"), 0},
    };
}

// libtiff's scanlines of the first page, back to back, and the line size; for an RGB JPEG
// page libtiff is asked for RGB as our reader delivers it.
Bytes libtiff_lines(const std::string& path, size_t& line_size) {
    Bytes out;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return out;
    uint32_t h = 0;
    uint16_t compression = 1;
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    line_size = static_cast<size_t>(TIFFScanlineSize(t));
    Bytes line(line_size);
    for (uint32_t y = 0; y < h && TIFFReadScanline(t, line.data(), y, 0) == 1; ++y)
        out.insert(out.end(), line.begin(), line.end());
    TIFFClose(t);
    return out;
}

Bytes our_lines(const Bytes& file, int& error) {
    Bytes out;
    error = 1;
    try {
        ByteArrayInputStorage s(file.data(), static_cast<int>(file.size()));
        std::unique_ptr<RstReadTIFFHeader> h(RstReadTIFF::private_header(&s, 1, kTIFFValidateTolerant));
        if (!h) return out;
        RstOwnerPtr<RstRead> stage(RstReadTIFF::create(&s, h.get()));
        if (!stage) return out;
        Bytes line(static_cast<size_t>(stage->read_size()));
        int n;
        while ((n = stage->read(line.data())) > 0) out.insert(out.end(), line.begin(), line.begin() + n);
    } catch (const RstStatus& st) {
        error = st.status();
    }
    return out;
}

class TIFFOutsideRead : public ::testing::TestWithParam<Fixture> {};

TEST_P(TIFFOutsideRead, PixelsAsLibtiffDecodesThem) {
    const Fixture& f = GetParam();
    const Bytes file = make_fixture(std::string(f.name) + ".tif", f.make);
    ASSERT_FALSE(file.empty()) << f.make;
    size_t line_size = 0;
    const Bytes want = libtiff_lines(fixture_path(std::string(f.name) + ".tif"), line_size);
    ASSERT_FALSE(want.empty());
    int error = 1;
    const Bytes got = our_lines(file, error);
    ASSERT_EQ(error, 1);
    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(int{got[i]} - int{want[i]}));
    EXPECT_LE(worst, f.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Tools, TIFFOutsideRead, ::testing::ValuesIn(fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& i) { return std::string(i.param.name); });

// What the TIFF writer makes reads back to the lines written, for each coding it writes.
TEST(TIFFWriterReadBack, EveryCodingReadsBackEqual) {
    struct Coding {
        int32_t encode_type;
        int bits;
    };
    const Coding codings[] = {{RST_ENCODE_RAW, 8},       {RST_ENCODE_PACKBITS, 8},
                              {RST_ENCODE_MH, 1},        {RST_ENCODE_MR, 1},       {RST_ENCODE_MMR, 1},
                              {RST_ENCODE_JBIG_T85, 1}};
    for (const Coding& c : codings) {
        SCOPED_TRACE(c.encode_type);
        try {
        const uint32_t w = 40, h = 33;
        RstHeader header = make_header(w, h, c.bits, 1);
        header.color_type = c.bits == 1 ? RstColorType::gray_reverse() : RstColorType::gray();
        const int line = header.line_size();
        Bytes px(static_cast<size_t>(line) * h);
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>((i * 13) ^ (i / 7));
        RstWriteTIFFOption option(300, 300, c.encode_type, 8, nullptr);
        MemoryOutputStorage out(8192);
        RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&out, 1, RstTIFFTypes::kLittleEndian);
        ASSERT_NE(m, nullptr);
        RstRead* source = RstReadRawFromByteArray::create(px.data(), header, line, false, false);
        RstWrite* writer = RstWriteTIFF::create(source, m, &option);
        ASSERT_NE(writer, nullptr);
        while (writer->write() != 0) {
        }
        writer->release();
        m->dispose();
        int error = 1;
        EXPECT_EQ(our_lines(storage_bytes(&out), error), px);
        EXPECT_EQ(error, 1);
        } catch (const RstStatus& st) {
            ADD_FAILURE() << st.status() << " " << rst_context()->last_text();
        }
    }
}

}  // namespace

namespace {

uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// The value field of a tag in the first directory of a little-endian file.
size_t field_of(const Bytes& f, uint16_t tag) {
    const size_t ifd = le32(f, 4);
    const size_t n = f[ifd] | f[ifd + 1] << 8;
    for (size_t i = 0; i < n; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        if ((f[e] | f[e + 1] << 8) == tag) return e + 8;
    }
    return 0;
}

// Strips whose byte count is 0, whose JBIG header states another height or width.
TEST(TIFFStripsOutside, StripsThatStateTheirOwnSizes) {
    const std::string bilevel = pil_source("1");
    // MH in one strip, its byte count 0: read through the default chunk, the same lines.
    const Bytes mh = make_fixture("mh.tif", cp(bilevel, "-c g3 -r 1000"));
    ASSERT_FALSE(mh.empty());
    int error = 1;
    const Bytes mh_lines = our_lines(mh, error);
    ASSERT_EQ(error, 1);
    Bytes zero = mh;
    const size_t counts = field_of(zero, 279);
    ASSERT_NE(counts, 0u);
    std::fill(zero.begin() + static_cast<long>(counts), zero.begin() + static_cast<long>(counts) + 4, 0);
    EXPECT_EQ(our_lines(zero, error), mh_lines);
    EXPECT_EQ(error, 1);

    // A T.85 strip of the writer; its header's height raised, then its width changed.
    RstHeader h = make_header(40, 16, 1, 1);
    h.color_type = RstColorType::gray_reverse();
    Bytes px(5 * 16, 0x5A);
    RstWriteTIFFOption option(300, 300, RST_ENCODE_JBIG_T85, 0, nullptr);
    MemoryOutputStorage out(8192);
    RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&out, 1, RstTIFFTypes::kLittleEndian);
    RstWrite* w = RstWriteTIFF::create(RstReadRawFromByteArray::create(px.data(), h, 5, false, false), m, &option);
    while (w->write() != 0) {
    }
    w->release();
    m->dispose();
    Bytes jbig = storage_bytes(&out);
    const size_t strip = le32(jbig, field_of(jbig, 273));
    jbig[strip + 11] = static_cast<unsigned char>(jbig[strip + 11] + 5);  // Yd, big-endian
    const Bytes taller = our_lines(jbig, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(Bytes(taller.begin(), taller.begin() + std::min(taller.size(), px.size())), px);
    jbig[strip + 7] = 48;  // Xd
    (void)our_lines(jbig, error);
    EXPECT_EQ(error, -3);
}

// The format probe finds TIFF first, on any page of the file.
TEST(TIFFProbe, FindsEveryPage) {
    const Bytes two = make_fixture("two.tif", pil_source("L") + " && tiffcp \"$OUT.src.tif\" \"$OUT.src.tif\" \"$OUT\"");
    ASSERT_FALSE(two.empty());
    ByteArrayInputStorage s(two.data(), static_cast<int>(two.size()));
    for (uint32_t page : {1u, 2u}) {
        std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&s, page));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->format.code, RstImageFormat::kTiff);
        EXPECT_EQ(info->width, 67u);
        EXPECT_NE(dynamic_cast<RstReadTIFFHeader*>(info->private_header.get()), nullptr);
    }
    EXPECT_FALSE(RstImageInfo::create(&s, 3));
}

}  // namespace
