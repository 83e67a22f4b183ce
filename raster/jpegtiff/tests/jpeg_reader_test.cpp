// The JPEG readers: the decoding reader over cjpeg's files beside libjpeg, its table sets from
// an option (the TIFF case of abbreviated streams), reset and cut-short data; the JFIF and
// JPEG-fax headers and the reading front; the format probe's JPEG rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "ByteArrayInputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstImageInfo.h"
#include "RstOwnerPtr.h"
#include "RstReadJPEG.h"
#include "RstReadRasterKestrin.h"
#include "RstStatus.h"
#include "jpeg_codec_context.h"
#include "jpeg_decoder.h"
#include "exif_fixtures.h"
#include "jpeg_fixtures.h"
#include "test_python.h"
#include "thrown_status.h"

namespace {

struct Lines {
    int count = 0;
    int width = 0, samples = 0;
    Bytes pixels;
    int last_status = 1;
};

// Every line the stage hands out, with the context's last status after them.
Lines read_all(RstRead* stage) {
    Lines out;
    RstOwnerPtr<RstRead> owned(stage);
    RstHeader h;
    stage->header(h);
    out.width = int(h.width);
    out.samples = h.samples_per_pixel;
    rst_context()->exchange_status(1);
    Bytes line(size_t(stage->read_size()));
    while (stage->read(line.data()) > 0) {
        out.pixels.insert(out.pixels.end(), line.begin(), line.end());
        ++out.count;
    }
    out.last_status = rst_context()->last_status();
    return out;
}

// cjpeg's file with its JFIF APP0 replaced by the given segments.
Bytes with_apps(const Bytes& jpeg, const Bytes& apps) {
    const size_t app0_end = 4 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), apps.begin(), apps.end());
    out.insert(out.end(), jpeg.begin() + long(app0_end), jpeg.end());
    return out;
}

Bytes jfif_payload(uint8_t major, uint8_t units, uint16_t density, uint8_t tw = 0, uint8_t th = 0, size_t extra = 0) {
    Bytes p = {'J', 'F', 'I', 'F', 0, major, 2, units, uint8_t(density >> 8), uint8_t(density), uint8_t(density >> 8),
               uint8_t(density), tw, th};
    p.resize(p.size() + extra, 0x55);
    return p;
}

Bytes fax_payload(uint16_t version, uint16_t dpi) {
    return {'G', '3', 'F', 'A', 'X', 0, uint8_t(version >> 8), uint8_t(version), uint8_t(dpi >> 8), uint8_t(dpi)};
}

const Bytes& gray_jpeg() {
    static const Bytes j = cjpeg_encode(test_image(24, 16, 1, 4), 24, 16, 1, 80, "1x1", "rdgray");
    return j;
}
const Bytes& colour_jpeg() {
    static const Bytes j = cjpeg_encode(test_image(40, 24, 3, 5), 40, 24, 3, 80, "2x2", "rdcolour");
    return j;
}

RstReadJPEGHeader* probe(const Bytes& bytes) {
    ByteArrayInputStorage in(bytes.data(), int(bytes.size()));
    RstReadJPEGHeader* h = RstReadJPEG::private_header(&in);
    EXPECT_EQ(in.tell(), 0);
    return h;
}

TEST(JpegReader, DecodesBesideLibjpegInEachColourRequest) {
    const Bytes& jpeg = colour_jpeg();
    const Decoded turbo = libjpeg_decode(jpeg);
    ASSERT_TRUE(turbo.ok) << turbo.error;
    ByteArrayInputStorage in(jpeg.data(), int(jpeg.size()));
    RstJPEGOption rgb(nullptr, RstColorType::rgb(), 0);
    const Lines got = read_all(RstReadJPEG::create(&in, nullptr, &rgb));
    EXPECT_EQ(got.count, 24);
    EXPECT_EQ(got.width, 40);
    EXPECT_EQ(got.samples, 3);
    EXPECT_GT(psnr(got.pixels, turbo.pixels), 38.0);
    // No colour type: the stream's YCbCr, whose Y is libjpeg's gray.
    in.seek(0);
    const Lines ycc = read_all(RstReadJPEG::create(&in, nullptr, nullptr));
    ASSERT_EQ(ycc.count, 24);
    Bytes y;
    for (size_t i = 0; i < ycc.pixels.size(); i += 3) y.push_back(ycc.pixels[i]);
    Bytes turbo_y;
    for (size_t i = 0; i < turbo.pixels.size(); i += 3)
        turbo_y.push_back(uint8_t((turbo.pixels[i] * 299 + turbo.pixels[i + 1] * 587 + turbo.pixels[i + 2] * 114 + 500) / 1000));
    EXPECT_GT(psnr(y, turbo_y), 35.0);
    // A scaled, luminance-only reader made directly.
    in.seek(0);
    RstReadJPEG23Option small;
    small.scale = 4;
    small.output_color_type = RstColorType::gray();
    const Lines quarter = read_all(RstReadJPEG23::create(&in, &small));
    EXPECT_EQ(quarter.count, 6);
    EXPECT_EQ(quarter.width, 10);
    EXPECT_EQ(quarter.samples, 1);
}

// jpegtran's progressive recoding of a file.
Bytes progressive(const Bytes& jpeg, const std::string& name) {
    const char* root = std::getenv("M714E_HOST_ROOT");
    const std::string in = std::string(root ? root : "/tmp") + "/" + name + ".jpg";
    const std::string out = in + "-progressive.jpg";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    EXPECT_EQ(m714e::test::shell("jpegtran -progressive -outfile '" + out + "' '" + in + "'"), 0);
    std::ifstream f(out, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::remove(in.c_str());
    std::remove(out.c_str());
    return b;
}

// The coefficient bound is the caller's, in its option: a progressive file that needs more is
// refused with -17 and a text naming the bound (a 64 × 48 file's bytes declaring 17355 × 16285
// under the default bound, the file itself under a bound a byte short of its need), and at
// exactly its need the file reads whole, as under the default.
TEST(JpegReader, CoefficientBoundIsTheOptionsAndItsRefusalSaysSo) {
    const Bytes prog = progressive(cjpeg_encode(test_image(64, 48, 3, 9), 64, 48, 3, 80, "1x1", "rdbound"), "rdbound");
    ASSERT_FALSE(prog.empty());
    Bytes big = prog;
    const std::vector<Segment> segments = header_segments(big);
    const Segment* sof = find_segment(segments, 0xC2);
    ASSERT_NE(sof, nullptr);
    big[sof->offset + 5] = 16285 >> 8, big[sof->offset + 6] = 16285 & 0xFF;
    big[sof->offset + 7] = 17355 >> 8, big[sof->offset + 8] = 17355 & 0xFF;
    const uint64_t need = 3 * 8 * 6 * 128;  // three components of 8 × 6 blocks
    struct Case {
        const char* name;
        const Bytes* file;
        uint64_t bound;  // 0: the option's default
        int thrown;
    };
    const Case cases[] = {
        {"declares 17355 x 16285", &big, 0, RST_ERROR_TOO_LARGE},
        {"a byte short of its need", &prog, need - 1, RST_ERROR_TOO_LARGE},
        {"exactly its need", &prog, need, 1},
        {"the default", &prog, 0, 1},
    };
    Bytes whole;
    for (const Case& c : cases) {
        ByteArrayInputStorage in(c.file->data(), int(c.file->size()));
        RstJPEGOption option(nullptr, RstColorType::rgb(), 0);
        if (c.bound) option.coefficient_bound = c.bound;
        Lines got;
        EXPECT_EQ(thrown_status([&] { got = read_all(RstReadJPEG::create(&in, nullptr, &option)); }), c.thrown) << c.name;
        if (c.thrown == RST_ERROR_TOO_LARGE) {
            EXPECT_NE(rst_context()->last_text().find("coefficient_bound"), std::string::npos)
                << c.name << ": " << rst_context()->last_text();
            continue;
        }
        EXPECT_EQ(got.count, 48) << c.name;
        EXPECT_EQ(got.last_status, 1) << c.name;
        if (whole.empty()) whole = got.pixels;
        EXPECT_EQ(got.pixels, whole) << c.name;
    }
}

// Damaged files as a person meets them: cjpeg's files without restart intervals and with one an
// MCU row or three blocks, colour and gray, with bytes of their entropy data flipped and cut at
// several points. Every line comes and is djpeg's (fast transform, no smoothing) within a code,
// and the reader's last status is the warning that names the damage and the MCU it was found at.
TEST(JpegReader, DamagedAndCutFilesReadAsDjpegReadsThemAndSaySo) {
    struct Base {
        const char* sampling;  // with cjpeg's further options
        int components;
    };
    const Base bases[] = {{"2x2", 3}, {"2x2 -restart 1", 3}, {"1x1 -restart 3B", 3}, {"1x1", 1}, {"1x1 -restart 1", 1}};
    const int w = 96, h = 64;
    struct Damaged {
        std::string what;
        Bytes file;
        int components;
    };
    std::vector<Damaged> files;
    for (const Base& b : bases) {
        // A busy picture: long blocks, whose damaged codes soon run past a block's end, where a
        // smooth one's short blocks often fall back in step unseen.
        Bytes pixels = test_image(w, h, b.components, 8);
        uint32_t state = 8;
        for (uint8_t& v : pixels) v = uint8_t(v / 2 + ((state = state * 1664525u + 1013904223u) >> 25));
        const Bytes jpeg = cjpeg_encode(pixels, w, h, b.components, 85, b.sampling, "rddamage");
        ASSERT_FALSE(jpeg.empty()) << b.sampling;
        const std::vector<Segment> segments = header_segments(jpeg);
        const Segment* sos = find_segment(segments, 0xDA);
        ASSERT_TRUE(sos);
        const size_t data = sos->offset + 4 + sos->body.size(), end = jpeg.size() - 2;
        for (const int percent : {20, 50, 80}) {
            const std::string where = std::string(b.sampling) + (b.components == 1 ? " gray" : "") + " at " +
                                      std::to_string(percent) + "%";
            const size_t at = data + (end - data) * size_t(percent) / 100;
            Bytes flipped = jpeg;
            // Bits of 32 bytes flipped; markers and stuffed zeros stand, and no flip makes a marker.
            // (Damage of a few bits often decodes to codes that end where the clean ones do, which
            // no reader can tell.)
            for (size_t i = at; i < at + 32; ++i) {
                const uint8_t flip = uint8_t(0x5B + 37 * i) | 1;
                if (flipped[i] != 0xFF && flipped[i - 1] != 0xFF && (flipped[i] ^ flip) != 0xFF) flipped[i] ^= flip;
            }
            files.push_back({"flipped " + where, flipped, b.components});
            files.push_back({"cut " + where, Bytes(jpeg.begin(), jpeg.begin() + long(at)), b.components});
        }
    }
    std::vector<Bytes> jpegs;
    for (const Damaged& d : files) jpegs.push_back(d.file);
    const std::vector<Bytes> djpeg = djpeg_decodes(jpegs, "rddamage", "-dct fast -nosmooth -pnm");
    ASSERT_EQ(djpeg.size(), files.size());
    RstJPEGOption rgb(nullptr, RstColorType::rgb(), 0);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].what);
        ByteArrayInputStorage in(files[i].file.data(), int(files[i].file.size()));
        const Lines got = read_all(RstReadJPEG::create(&in, nullptr, files[i].components == 3 ? &rgb : nullptr));
        EXPECT_EQ(got.count, h);
        EXPECT_EQ(got.last_status, 13);
        EXPECT_EQ(rst_context()->last_text().rfind("RstReadKestrin::read() - corrupt entropy data at MCU ", 0), 0u)
            << rst_context()->last_text();
        ASSERT_EQ(got.pixels.size(), djpeg[i].size());
        int most = 0;
        for (size_t k = 0; k < got.pixels.size(); ++k) most = std::max(most, std::abs(int(got.pixels[k]) - int(djpeg[i][k])));
        EXPECT_LE(most, 1);
    }
}

TEST(JpegReader, ResetRestartsAtTheFirstLineWithTheSameTables) {
    const Bytes& jpeg = gray_jpeg();
    ByteArrayInputStorage in(jpeg.data(), int(jpeg.size()));
    ByteArrayInputStorage tables_in(jpeg.data(), int(jpeg.size()));
    RstReadJPEGHeader header(&tables_in, true);
    std::unique_ptr<RstJPEGOption> tables(header.create_option(nullptr));
    RstReadJPEG23Option option;
    option.tables = tables->tables;
    RstOwnerPtr<RstRead> reader(RstReadJPEG23::create(&in, &option));
    ASSERT_TRUE(reader);
    auto* jpeg23 = static_cast<RstReadJPEG23*>(reader.get());
    const JpegCodecContext* set = jpeg23->table_set();
    ASSERT_TRUE(set);
    Bytes first(size_t(reader->read_size())), again(first.size()), line(first.size());
    ASSERT_GT(reader->read(first.data()), 0);
    for (int i = 0; i < 7; ++i) ASSERT_GT(reader->read(line.data()), 0);
    reader->reset();
    EXPECT_EQ(jpeg23->table_set(), set);
    ASSERT_GT(reader->read(again.data()), 0);
    EXPECT_EQ(first, again);
    int rest = 1;
    while (reader->read(line.data()) > 0) ++rest;
    EXPECT_EQ(rest, 16);
}

TEST(JpegReader, TableSetsFromTheOption) {
    // DC tables 0 and 1 with AC table 0 only: two DC records and one AC record.
    ByteArrayInputStorage in(colour_jpeg().data(), int(colour_jpeg().size()));
    RstReadJPEGHeader header(&in, true);
    std::unique_ptr<RstJPEGOption> option(header.create_option(nullptr));
    RstJPEGTableSet partial = *option->tables;
    partial.ac_huffman_tables.resize(1);
    partial.dc_huffman_tables.resize(2);
    RstReadJPEG23Option read_option;
    read_option.tables = RstCountedPtr<RstJPEGTableSet>(new RstJPEGTableSet(partial));
    JpegCodecContext* set = RstReadJPEG23::create_jpeg_tables(&read_option);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->set_huffman_count[0], 2);
    EXPECT_EQ(set->set_huffman_count[1], 1);
    EXPECT_EQ(set->set_quant_count, 4);
    EXPECT_EQ(set->set_quant[0][0], (*(*header.quantization_tables())[0])[0]);
    JpegCodec_FreeTableSet(set);
    EXPECT_EQ(RstReadJPEG23::create_jpeg_tables(nullptr), nullptr);
    RstReadJPEG23Option bare;
    EXPECT_EQ(RstReadJPEG23::create_jpeg_tables(&bare), nullptr);
}

TEST(JpegReader, AbbreviatedStreamDecodesWithTablesOfItsOwnSet) {
    // A TIFF JPEG strip without its tables decodes through the tables of JPEGTables; a second
    // stream that carries its own tables leaves the set as it was.
    const Bytes& full = colour_jpeg();
    const std::vector<Segment> segs = header_segments(full);
    Bytes tables_only = {0xFF, 0xD8}, abbreviated = {0xFF, 0xD8};
    size_t sof_at = 0;
    for (const Segment& s : segs) {
        const Bytes whole(full.begin() + long(s.offset), full.begin() + long(s.offset + 4 + s.body.size()));
        if (s.marker == 0xDB || s.marker == 0xC4) tables_only.insert(tables_only.end(), whole.begin(), whole.end());
        if (s.marker == 0xC0 && !sof_at) sof_at = s.offset;
    }
    tables_only.insert(tables_only.end(), {0xFF, 0xD9});
    abbreviated.insert(abbreviated.end(), full.begin() + long(sof_at), full.end());
    ByteArrayInputStorage tin(tables_only.data(), int(tables_only.size()));
    RstReadJPEGHeader tables(&tin, true);
    ASSERT_EQ(tables.status(), 1);
    std::unique_ptr<RstJPEGOption> option(tables.create_option(nullptr));
    option->color_type = RstColorType::rgb();

    ByteArrayInputStorage whole_in(full.data(), int(full.size()));
    RstJPEGOption rgb(nullptr, RstColorType::rgb(), 0);
    const Lines want = read_all(RstReadJPEG::create(&whole_in, nullptr, &rgb));
    ByteArrayInputStorage abbr_in(abbreviated.data(), int(abbreviated.size()));
    ByteArrayInputStorage abbr_hdr(abbreviated.data(), int(abbreviated.size()));
    EXPECT_EQ(RstReadJPEGHeader(&abbr_hdr, false).status(), 1);  // tolerant: no tables needed
    const Lines got = read_all(RstReadJPEG::create(&abbr_in, nullptr, option.get()));
    EXPECT_EQ(got.pixels, want.pixels);

    // Own DQT segments of another quality go into the decoder's copies, not the set.
    const Bytes other = cjpeg_encode(test_image(40, 24, 3, 5), 40, 24, 3, 20, "2x2", "rdq20");
    ByteArrayInputStorage other_in(other.data(), int(other.size()));
    (void)read_all(RstReadJPEG::create(&other_in, nullptr, option.get()));
    abbr_in.seek(0);
    EXPECT_EQ(read_all(RstReadJPEG::create(&abbr_in, nullptr, option.get())).pixels, want.pixels);
}

TEST(JpegReader, HeightFromTheDnlSegment) {
    // Two 8 x 8 gray blocks (DC 0 and EOB each), the height given after the scan.
    Bytes j = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
    j.resize(j.size() + 64, 1);
    j.insert(j.end(), {0xFF, 0xC4, 0, 20, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0xFF, 0xC4, 0, 20, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0xFF, 0xC0, 0, 11, 8, 0, 0, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0,
                       0x0F, 0xFF, 0xDC, 0, 4, 0, 13, 0xFF, 0xD9});
    ByteArrayInputStorage in(j.data(), int(j.size()));
    const Lines got = read_all(RstReadJPEG::create(&in, nullptr, nullptr));
    EXPECT_EQ(got.count, 13);
    EXPECT_EQ(got.width, 8);
    EXPECT_EQ(got.pixels, Bytes(8 * 13, 128));
    EXPECT_EQ(got.last_status, 1);
    // Without the DNL segment the frame has no height: refused as malformed.
    Bytes no_dnl(j.begin(), j.end() - 8);
    no_dnl.insert(no_dnl.end(), {0xFF, 0xD9});
    ByteArrayInputStorage bad(no_dnl.data(), int(no_dnl.size()));
    EXPECT_THROW(RstReadJPEG::create(&bad, nullptr, nullptr), RstStatus);
}

TEST(JpegReader, RefusesImageMagicksCmykFile) {
    const char* root = std::getenv("M714E_HOST_ROOT");
    const std::string path = std::string(root ? root : "/tmp") + "/rdcmyk.jpg";
    ASSERT_EQ(m714e::test::shell("convert -size 16x8 gradient:red-blue -colorspace CMYK -quality 80 '" + path + "'"), 0);
    std::ifstream f(path, std::ios::binary);
    const Bytes cmyk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    ByteArrayInputStorage in(cmyk.data(), int(cmyk.size()));
    std::unique_ptr<RstReadJPEGHeader> h(RstReadJPEG::private_header(&in));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->header().samples_per_pixel, 4);
    in.seek(0);
    try {
        RstOwnerPtr<RstRead> reader(RstReadJPEG::create(&in, nullptr, nullptr));
        ADD_FAILURE() << "decoded four components";
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_UNSUITABLE);
    }
}

// Each refusal names the feature it refuses, so that a person knows the file is not damaged:
// arithmetic coding (with and without its DAC segment), 16-bit quantisation tables, extended
// sequential frames, 12-bit samples and four components, over files cjpeg and ImageMagick make
// and small edits of them; the statuses stay those of the stage that refuses.
TEST(JpegReader, RefusalsNameTheFeatureTheyRefuse) {
    const char* root = std::getenv("M714E_HOST_ROOT");
    const std::string dir = std::string(root ? root : "/tmp") + "/rdrefuse-";
    {
        std::ofstream ppm(dir + "in.ppm", std::ios::binary);
        const Bytes pixels = test_image(32, 24, 3, 8);
        ppm << "P6\n32 24\n255\n";
        ppm.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    }
    ASSERT_EQ(m714e::test::shell("cd '" + std::string(root ? root : "/tmp") + "' && cjpeg -arithmetic -outfile " + dir +
                                 "arith.jpg " + dir + "in.ppm && cjpeg -quality 1 -outfile " + dir + "q1.jpg " + dir +
                                 "in.ppm 2>/dev/null && cjpeg -outfile " + dir + "plain.jpg " + dir + "in.ppm && " +
                                 "convert -size 16x8 gradient:red-blue -colorspace CMYK -quality 80 " + dir + "cmyk.jpg"),
              0);
    auto slurp = [&](const char* name) {
        std::ifstream f(dir + name, std::ios::binary);
        Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::remove((dir + name).c_str());
        return b;
    };
    const Bytes arith = slurp("arith.jpg"), q1 = slurp("q1.jpg"), plain = slurp("plain.jpg"), cmyk = slurp("cmyk.jpg");
    std::remove((dir + "in.ppm").c_str());
    ASSERT_FALSE(arith.empty() || q1.empty() || plain.empty() || cmyk.empty());
    // Header segments by marker: the byte after the marker code, or the whole segment cut out.
    auto edited = [](Bytes j, uint8_t marker, size_t offset, uint8_t value) {
        for (const Segment& s : header_segments(j))
            if (s.marker == marker) {
                j[s.offset + offset] = value;
                return j;
            }
        ADD_FAILURE() << "no segment " << int(marker);
        return j;
    };
    auto without = [](Bytes j, uint8_t marker) {
        for (const Segment& s : header_segments(j))
            if (s.marker == marker) {
                j.erase(j.begin() + long(s.offset), j.begin() + long(s.offset + 4 + s.body.size()));
                return j;
            }
        ADD_FAILURE() << "no segment " << int(marker);
        return j;
    };
    const ExifBytes exif = exif_segment(build_exif_tiff({{{exif_fixture::link_entry(34665, 4, 1)}}, {{exif_fixture::short_entry(40961, 1)}}}));
    struct Case {
        const char* what;
        Bytes file;
        bool at_probe;  // refused by the reading front, else when the decoder opens
        int status;
        const char* text;
        bool front = true;  // the front is asked first, as a caller that does not know the file
    };
    const Case cases[] = {
        {"arithmetic coding", arith, true, RST_ERROR_INCONSISTENT,
         "RstReadJPEG::check_header() - arithmetic-coded JPEG (DAC segment) is not supported"},
        {"arithmetic coding without DAC", without(arith, 0xCC), true, RST_ERROR_INCONSISTENT,
         "RstReadJPEG::check_header() - arithmetic-coded JPEG (SOF9 to SOF11) is not supported"},
        {"arithmetic coding, the decoder alone", without(arith, 0xCC), false, RST_ERROR_UNSUPPORTED_VARIANT,
         "RstReadRasterKestrin::init() - arithmetic-coded JPEG (SOF9 to SOF11) is not supported", false},
        {"16-bit tables in SOF1", q1, false, RST_ERROR_UNSUITABLE,
         "RstReadRasterKestrin::init() - 16-bit quantisation tables are not supported"},
        {"16-bit tables in SOF0", edited(q1, 0xC1, 1, 0xC0), false, RST_ERROR_UNSUITABLE,
         "RstReadRasterKestrin::init() - 16-bit quantisation tables are not supported"},
        {"SOF1 with 8-bit tables", edited(plain, 0xC0, 1, 0xC1), false, RST_ERROR_UNSUPPORTED_VARIANT,
         "RstReadRasterKestrin::init() - extended sequential JPEG (SOF1) is not supported"},
        {"12-bit samples", edited(plain, 0xC0, 4, 12), false, RST_ERROR_UNSUITABLE,
         "RstReadRasterKestrin::init() - 12-bit samples are not supported"},
        {"CMYK", cmyk, false, RST_ERROR_UNSUITABLE,
         "RstReadRasterKestrin::init() - four-component (CMYK or YCCK) JPEG is not supported"},
        {"CMYK with Exif", jpeg_with_segments(cmyk, exif), true, RST_ERROR_UNSUPPORTED_VARIANT,
         "RstReadExifJPEG::private_header() - four-component (CMYK or YCCK) JPEG is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteArrayInputStorage in(c.file.data(), int(c.file.size()));
        int status = 1;
        try {
            std::unique_ptr<RstReadJPEGHeader> h(c.front ? RstReadJPEG::private_header(&in) : nullptr);
            EXPECT_FALSE(c.at_probe) << "the front took it";
            ASSERT_TRUE(h || !c.front);
            in.seek(0);
            RstOwnerPtr<RstRead> reader(RstReadJPEG::create(&in, h.get(), nullptr));
            ADD_FAILURE() << "decoded";
        } catch (const RstStatus& s) {
            status = s.status();
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(rst_context()->last_text(), c.text);
    }
}

TEST(JpegFront, JfifHeaders) {
    const Bytes& g = gray_jpeg();
    struct Case {
        const char* what;
        Bytes apps;
        bool jfif;  // else a plain header
        int32_t dpi;
    };
    const Case cases[] = {
        {"units 1", segment(0xE0, jfif_payload(1, 1, 200)), true, 200},
        {"118 per cm", segment(0xE0, jfif_payload(1, 2, 118)), true, 300},
        {"units 0", segment(0xE0, jfif_payload(1, 0, 72)), true, 0},
        {"in APP1", segment(0xE1, jfif_payload(1, 1, 150)), true, 150},
        {"major version 2", segment(0xE0, jfif_payload(2, 1, 200)), false, 0},
        {"units 3", segment(0xE0, jfif_payload(1, 3, 200)), false, 0},
        {"identifier only", segment(0xE0, {'J', 'F', 'I', 'F', 0}), false, 0},
        {"then JFXX 0x12", cat2(segment(0xE0, jfif_payload(1, 1, 200)), segment(0xE0, {'J', 'F', 'X', 'X', 0, 0x12})),
         false, 0},
        {"then JFXX 0x10", cat2(segment(0xE0, jfif_payload(1, 1, 200)), segment(0xE0, {'J', 'F', 'X', 'X', 0, 0x10, 1})),
         true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<RstReadJPEGHeader> h(probe(with_apps(g, c.apps)));
        ASSERT_TRUE(h);
        auto* jfif = dynamic_cast<RstReadJFIFHeader*>(h.get());
        EXPECT_EQ(jfif != nullptr, c.jfif);
        EXPECT_EQ(h->x_resolution(), c.dpi);
        EXPECT_EQ(h->y_resolution(), c.dpi);
        EXPECT_EQ(h->header().color_type, c.jfif ? RstColorType::gray() : nullptr);
    }
    rst_context()->exchange_status(1);
    std::unique_ptr<RstReadJPEGHeader> u0(probe(with_apps(g, segment(0xE0, jfif_payload(1, 0, 72)))));
    EXPECT_EQ(rst_context()->last_status(), 100);
}

TEST(JpegFront, JfifThumbnails) {
    const Bytes& g = gray_jpeg();
    struct Case {
        const char* what;
        Bytes payload;
        int format;
        int bytes;  // -1: none kept
    };
    const Case cases[] = {
        {"2 x 1 exact", jfif_payload(1, 1, 72, 2, 1, 6), 0x13, 6},
        {"2 x 1 short", jfif_payload(1, 1, 72, 2, 1, 5), 0, -1},
        {"2 x 1 long", jfif_payload(1, 1, 72, 2, 1, 7), 0, -1},
        {"0 x 5", jfif_payload(1, 1, 72, 0, 5, 0), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = with_apps(g, segment(0xE0, c.payload));
        ByteArrayInputStorage fin(file.data(), int(file.size()));
        std::unique_ptr<RstReadJFIFHeader> h(RstReadJFIF::private_header(&fin));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->jfif.thumbnail_format, c.format);
        EXPECT_EQ(h->jfif.thumbnail_data ? h->jfif.thumbnail_data->size() : -1, c.bytes);
    }
    Bytes jfxx = {'J', 'F', 'X', 'X', 0, 0x11, 2, 2};
    for (int i = 0; i < 768; ++i) jfxx.push_back(uint8_t(i));
    jfxx.insert(jfxx.end(), {0, 1, 2, 3});
    const Bytes file = with_apps(g, cat2(segment(0xE0, jfif_payload(1, 1, 72)), segment(0xE0, jfxx)));
    ByteArrayInputStorage fin(file.data(), int(file.size()));
    std::unique_ptr<RstReadJFIFHeader> h(RstReadJFIF::private_header(&fin));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->jfif.thumbnail_format, 0x11);
    ASSERT_TRUE(h->jfif.palette);
    EXPECT_EQ(h->jfif.thumbnail_data->size(), 4);
}

// What the probe accepts the decoder reads: bytes between segments (the probe's warning 13) and
// a JPEG thumbnail inside a JFXX segment (probed over the stage's own stream) leave the lines
// as they are without them.
TEST(JpegFront, ProbedFilesDecodeLikeTheirCleanForm) {
    // Larger than the decoder's input buffer, which reads ahead of the probe.
    const Bytes jpeg = cjpeg_encode(test_image(320, 200, 3, 5), 320, 200, 3, 80, "2x2", "rdprobed");
    ASSERT_GT(jpeg.size(), 8192u);
    ByteArrayInputStorage clean_in(jpeg.data(), int(jpeg.size()));
    const Lines clean = read_all(RstReadJPEG::create(&clean_in, nullptr, nullptr));
    ASSERT_EQ(clean.count, 200);
    const size_t app0_end = 4 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    Bytes garbage(jpeg.begin(), jpeg.begin() + long(app0_end));
    garbage.insert(garbage.end(), {0x12, 0xFF, 0x00, 0x34});
    garbage.insert(garbage.end(), jpeg.begin() + long(app0_end), jpeg.end());
    Bytes thumb = {'J', 'F', 'X', 'X', 0, 0x10};
    const Bytes& small = gray_jpeg();
    thumb.insert(thumb.end(), small.begin(), small.end());
    const Bytes jfxx = with_apps(jpeg, cat2(segment(0xE0, jfif_payload(1, 1, 72)), segment(0xE0, thumb)));
    struct Case {
        const char* what;
        const Bytes* file;
        int probe_status;
    };
    const Case cases[] = {{"bytes between segments", &garbage, 13}, {"JFXX JPEG thumbnail", &jfxx, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<RstReadJPEGHeader> h(probe(*c.file));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->status(), c.probe_status);
        ByteArrayInputStorage in(c.file->data(), int(c.file->size()));
        const Lines got = read_all(RstReadJPEG::create(&in, h.get(), nullptr));
        EXPECT_EQ(got.count, 200);
        EXPECT_EQ(got.last_status, 1);
        EXPECT_EQ(got.pixels, clean.pixels);
    }
}

TEST(JpegFront, FaxHeaders) {
    const Bytes& g = gray_jpeg();
    const Bytes& c = colour_jpeg();
    std::unique_ptr<RstReadJPEGHeader> gray(probe(with_apps(g, segment(0xE1, fax_payload(1994, 200)))));
    auto* fax = dynamic_cast<RstReadJPEGFaxHeader*>(gray.get());
    ASSERT_TRUE(fax);
    EXPECT_EQ(fax->x_resolution(), 200);
    EXPECT_EQ(fax->header().color_type, RstLstarColorType::instance());
    std::unique_ptr<RstReadJPEGHeader> colour(probe(with_apps(c, segment(0xE1, fax_payload(1994, 300)))));
    ASSERT_TRUE(dynamic_cast<RstReadJPEGFaxHeader*>(colour.get()));
    EXPECT_EQ(colour->header().color_type, RstLABColorType::itu_instance());
    // A 1993 segment, or one that is not the first application segment, is no fax file.
    for (const Bytes& apps : {segment(0xE1, fax_payload(1993, 200)),
                              cat2(segment(0xE2, {'x'}), segment(0xE1, fax_payload(1994, 200))),
                              segment(0xE1, {'G', '3', 'F', 'A', 'X'})}) {
        std::unique_ptr<RstReadJPEGHeader> h(probe(with_apps(g, apps)));
        ASSERT_TRUE(h);
        EXPECT_EQ(dynamic_cast<RstReadJPEGFaxHeader*>(h.get()), nullptr);
        EXPECT_EQ(h->x_resolution(), 0);
    }
    // The decoded fax image is L*, as the header says.
    const Bytes file = with_apps(g, segment(0xE1, fax_payload(1994, 200)));
    ByteArrayInputStorage in(file.data(), int(file.size()));
    RstJPEGOption lstar(nullptr, RstColorType::lstar(), 0);
    RstOwnerPtr<RstRead> reader(RstReadJPEG::create(&in, nullptr, &lstar));
    RstHeader h;
    reader->header(h);
    EXPECT_EQ(h.color_type, RstColorType::lstar());
}

TEST(JpegFront, FailuresOfTheProbes) {
    // No SOI: none from every probe, without a report.
    rst_context()->exchange_status(1);
    const Bytes junk = {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_EQ(probe(junk), nullptr);
    EXPECT_EQ(rst_context()->last_status(), 1);
    // Malformed: the JFIF probe raises when the file carries JFIF, the plain probe otherwise.
    Bytes bad = gray_jpeg();
    const std::vector<Segment> segs = header_segments(bad);
    const Segment* sos = find_segment(segs, 0xDA);
    ASSERT_TRUE(sos);
    bad[sos->offset + 4] = 5;  // Ns 5
    for (const Bytes& file : {bad, with_apps(bad, {})}) {
        ByteArrayInputStorage in(file.data(), int(file.size()));
        try {
            std::unique_ptr<RstReadJPEGHeader> h(RstReadJPEG::private_header(&in));
            ADD_FAILURE() << "accepted";
        } catch (const RstStatus& s) {
            EXPECT_EQ(s.status(), RST_ERROR_INCONSISTENT);
        }
    }
    EXPECT_THROW(RstReadJPEG::create(nullptr, nullptr, nullptr), RstStatus);
}

TEST(JpegFront, FormatProbeRows) {
    struct Case {
        const char* what;
        Bytes file;
        int32_t format;
        int32_t dpi;
    };
    const Case cases[] = {
        {"JFIF", with_apps(colour_jpeg(), segment(0xE0, jfif_payload(1, 2, 118))), RstImageFormat::kJpeg, 300},
        {"JPEG fax", with_apps(gray_jpeg(), segment(0xE1, fax_payload(1994, 200))), RstImageFormat::kJpegFax, 200},
        {"plain", with_apps(gray_jpeg(), {}), RstImageFormat::kJpeg, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteArrayInputStorage in(c.file.data(), int(c.file.size()));
        in.seek(3);
        std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&in, 1));
        ASSERT_TRUE(info);
        EXPECT_EQ(in.tell(), 3);
        EXPECT_EQ(info->format.code, c.format);
        EXPECT_EQ(info->x_resolution, c.dpi);
        EXPECT_EQ(info->encode_type, RST_ENCODE_JPEG);
        EXPECT_GT(info->width, 0u);
        ASSERT_TRUE(info->private_header);
        EXPECT_TRUE(dynamic_cast<RstReadJPEGHeader*>(info->private_header.get()));
    }
}

}  // namespace
