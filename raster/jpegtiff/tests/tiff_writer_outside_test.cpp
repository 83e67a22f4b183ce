// Files of three pages written by the TIFF writer for every coding it offers, read by libtiff:
// tiffinfo decodes every strip without a warning; lossless pages, uncompressed by tiffcp,
// compare equal (tiffcmp) with our own uncompressed file of the same pages; JPEG pages decode
// in python3-pil within the coding's loss. Strips that tiffcp packs decode through our
// PackBits stage to libtiff's own pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ByteArrayInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstJPEGOption.h"
#include "RstPackBits.h"
#include "RstReadCode.h"
#include "RstWriteTIFF.h"
#include "line_sources.h"
#include "tiff_page_fixture.h"
#include "tool_fixtures.h"
#include "test_python.h"

namespace {

using T = RstTIFFTypes;
using Bytes = std::vector<unsigned char>;

struct ToolRun {
    int code = -1;
    std::string out;
};

ToolRun run(const std::string& command) {
    ToolRun r;
    const m714e::test::Captured c = m714e::test::capture(command + " 2>&1");
    r.out = c.out;
    r.code = c.status;
    return r;
}

// Smooth rows, so that JPEG loss stays small; bilevel rows get a few runs.
std::vector<Line> rows_for(const RstHeader& h, int page) {
    std::vector<Line> rows;
    const int n = h.line_size();
    for (uint32_t y = 0; y < h.height; ++y) {
        Line l(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            l[static_cast<size_t>(i)] = h.bits_per_sample == 1
                                            ? static_cast<unsigned char>(((i + static_cast<int>(y) / 4 + page) % 5) ? 0x00 : 0xF3)
                                            : static_cast<unsigned char>((i / h.samples_per_pixel + 2 * y + 30 * page) & 0xFF);
        // Bits past the row's last pixel stay clear, as decoders deliver them.
        if (h.bits_per_sample == 1 && h.width % 8) l.back() &= static_cast<unsigned char>(0xFF00 >> (h.width % 8));
        rows.push_back(l);
    }
    return rows;
}

// Rows with detail in every sample and every plane, where the coding's quantisation shows.
std::vector<Line> busy_rows_for(const RstHeader& h, int page) {
    std::vector<Line> rows;
    const int n = h.line_size(), y_max = static_cast<int>(h.height);
    for (int y = 0; y < y_max; ++y) {
        Line l(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int x = i / h.samples_per_pixel, b = i % h.samples_per_pixel;
            l[static_cast<size_t>(i)] = static_cast<unsigned char>((((x * 5 + y * 3 + b * 70) ^ (y * x / 7)) + 30 * page) % 256);
        }
        rows.push_back(l);
    }
    return rows;
}

std::string write_file(const std::string& name, const RstHeader& h, const RstWriteTIFFOption& option,
                       uint32_t order = T::kLittleEndian, bool busy = false) {
    MemoryOutputStorage storage(8192);
    RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&storage, 3, order);
    for (int page = 0; page < 3; ++page) {
        RstWrite* w = RstWriteTIFF::create(PatternSource::create(h, busy ? busy_rows_for(h, page) : rows_for(h, page)),
                                           m, &option);
        while (w->write() != 0) {
        }
        w->release();
    }
    m->dispose();
    const Bytes bytes = storage_bytes(&storage);
    const std::string path = fixture_path(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
}

void expect_clean_tiffinfo(const std::string& path, bool decode = true) {
    const ToolRun info = run("tiffinfo " + std::string(decode ? "-D " : "") + "'" + path + "'");
    EXPECT_EQ(info.code, 0) << info.out;
    EXPECT_EQ(info.out.find("arning"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("rror"), std::string::npos) << info.out;
    EXPECT_EQ(run("tiffinfo '" + path + "' | grep -c 'TIFF Directory'").out, "3\n");
}

RstHeader image(uint32_t w, uint32_t h, int bits, int samples, const RstColorType* type) {
    RstHeader r = make_header(w, h, bits, samples);
    r.color_type = type;
    return r;
}

}  // namespace

TEST(TiffWriterOutside, LosslessCodingsDecodeToOurUncompressedPages) {
    struct Case {
        const char* name;
        int encode;
        uint32_t t4 = 0, fill_order = 1, order = T::kLittleEndian;
        bool bilevel = true;
        bool mh_no_eol = false;
    };
    const Case cases[] = {
        {"packbits_gray", RST_ENCODE_PACKBITS, 0, 1, T::kLittleEndian, false},
        {"packbits_mm", RST_ENCODE_PACKBITS, 0, 1, T::kBigEndian, false},
        {"ccitt_rle", RST_ENCODE_MH, 0, 1, T::kLittleEndian, true, true},
        {"g3_1d", RST_ENCODE_MH},
        {"g3_2d", RST_ENCODE_MR},
        {"g3_fill", RST_ENCODE_MH, 4},
        {"g4", RST_ENCODE_MMR},
        {"g4_fill_order_2", RST_ENCODE_MMR, 0, 2},
        {"g4_mm", RST_ENCODE_MMR, 0, 1, T::kBigEndian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RstHeader h = c.bilevel ? image(203, 50, 1, 1, RstColorType::gray_reverse())
                                      : image(61, 40, 8, 3, RstColorType::rgb());
        RstWriteTIFFOption option(200, 200, c.encode, 16, nullptr);
        if (c.mh_no_eol) option.set_compression(T::kCompressionCCITTRLE);
        option.t4_options |= c.t4;
        option.fill_order = c.fill_order;
        const std::string coded = write_file(std::string(c.name) + ".tif", h, option, c.order);
        RstWriteTIFFOption plain(200, 200, RST_ENCODE_RAW, 16, nullptr);
        const std::string none = write_file(std::string(c.name) + "_none.tif", h, plain, c.order);
        expect_clean_tiffinfo(coded);
        expect_clean_tiffinfo(none);
        const std::string back = fixture_path(std::string(c.name) + "_back.tif");
        ASSERT_EQ(run("tiffcp -c none '" + coded + "' '" + back + "'").code, 0);
        // tiffcp keeps the fill order; our plain file has the usual one.
        if (c.fill_order == 2) {
            ASSERT_EQ(run("tiffcp -c none -f lsb2msb '" + none + "' '" + none + ".2'").code, 0);
        }
        // tiffcmp names each directory and prints nothing else when the pages agree.
        const ToolRun cmp = run("tiffcmp '" + back + "' '" + none + (c.fill_order == 2 ? ".2" : "") +
                                "' | grep -v '^Directory [0-9]*:$'");
        EXPECT_EQ(cmp.out, "") << cmp.out;
    }
}

TEST(TiffWriterOutside, JpegPagesDecodeWithinTheirLoss) {
    struct Case {
        const char* name;
        const RstColorType* type;
        int samples;
        int sampling;  // 0: no JPEG option
        bool old_style = false;
    };
    const Case cases[] = {
        {"jpeg_gray", RstColorType::gray(), 1, 0},
        {"jpeg_rgb", RstColorType::rgb(), 3, 0},
        {"jpeg_rgb_opt", RstColorType::rgb(), 3, 0x12201220},
        {"jpeg_ycc_444", RstColorType::ycbcr(), 3, 0x11101110},
        {"jpeg_ycc_422", RstColorType::ycbcr(), 3, 0x12201110},
        {"jpeg_ycc_420", RstColorType::ycbcr(), 3, 0},
        {"jpeg_ycc_411", RstColorType::ycbcr(), 3, 0x14401110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RstHeader h = image(64, 48, 8, c.samples, c.type);
        const RstEncodeJPEGOption jpeg(90, c.sampling);
        RstWriteTIFFOption option(200, 200, RST_ENCODE_JPEG, 16, c.sampling ? &jpeg : nullptr);
        const std::string path = write_file(std::string(c.name) + ".tif", h, option);
        expect_clean_tiffinfo(path);
        if (c.type->is_ycbcr()) continue;  // libtiff hands YCbCr back converted: no like-for-like pixels
        const std::string program =
            "import sys, numpy\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nworst = 99.0\n"
            "for page in range(3):\n"
            "    im.seek(page)\n"
            "    a = numpy.asarray(im, dtype=float)\n"
            "    ys, xs = numpy.mgrid[0:a.shape[0], 0:a.shape[1]]\n"
            "    e = ((xs + 2 * ys + 30 * page) % 256).astype(float)\n"
            "    if a.ndim == 3: e = numpy.repeat(e[:, :, None], a.shape[2], axis=2)\n"
            "    mse = ((a - e) ** 2).mean()\n"
            "    worst = min(worst, 99.0 if mse == 0 else 10 * numpy.log10(255 * 255 / mse))\n"
            "print('%.1f' % worst)\n";
        const double psnr = std::stod(run_python(program, path));
        EXPECT_GT(psnr, 30.0);
    }
    // Old-style JPEG: one strip a page.
    RstWriteTIFFOption old(200, 200, RST_ENCODE_JPEG, 0, nullptr);
    old.set_compression(T::kCompressionOldJPEG);
    const std::string path = write_file("jpeg_old.tif", image(64, 48, 8, 1, RstColorType::gray()), old);
    EXPECT_EQ(run("tiffinfo '" + path + "' | grep -c 'Compression Scheme: Old-style JPEG'").out, "3\n");
}

TEST(TiffWriterOutside, StripsPackedByTiffcpDecodeThroughOurPackBits) {
    RstWriteTIFFOption plain(200, 200, RST_ENCODE_RAW, 0, nullptr);
    const RstHeader h = image(77, 9, 8, 1, RstColorType::gray());
    const std::string none = write_file("for_packbits.tif", h, plain);
    const std::string packed = fixture_path("tiffcp_packbits.tif");
    ASSERT_EQ(run("tiffcp -s -r 9 -c packbits '" + none + "' '" + packed + "'").code, 0);
    std::ifstream in(packed, std::ios::binary);
    const Bytes f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // First directory: find StripOffsets and StripByteCounts (one strip each).
    const uint32_t ifd = file_u32(f, 4);
    uint32_t offset = 0, count = 0;
    for (uint32_t i = 0, n = file_u16(f, ifd); i < n; ++i) {
        const uint32_t e = ifd + 2 + 12 * i;
        if (file_u16(f, e) == T::kStripOffsets) offset = file_u32(f, e + 8);
        if (file_u16(f, e) == T::kStripByteCounts) count = file_u32(f, e + 8);
    }
    ASSERT_GT(count, 0u);
    ByteArrayInputStorage strip(f.data() + offset, static_cast<int>(count));
    RstHeader coded = h;
    coded.encode_type = RST_ENCODE_PACKBITS;
    RstRead* s = RstUnPackBits::create(RstReadCode::create(&strip, coded, false));
    EXPECT_EQ(read_lines(s), rows_for(h, 0));
    s->release();
}

TEST(TiffWriterOutside, JbigPagesHoldStripsJbigkitDecodes) {
    // libtiff has no JBIG codec: it reads the directories, jbigkit decodes each page's strip.
    const RstHeader h = image(203, 50, 1, 1, RstColorType::gray_reverse());
    const RstWriteTIFFOption option(200, 200, RST_ENCODE_JBIG_T85, 0, nullptr);
    const std::string path = write_file("jbig85.tif", h, option);
    expect_clean_tiffinfo(path, false);
    std::ifstream in(path, std::ios::binary);
    const Bytes f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int page = 0;
    for (uint32_t ifd = file_u32(f, 4); ifd != 0; ++page) {
        uint32_t offset = 0, count = 0;
        const uint32_t n = file_u16(f, ifd);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t e = ifd + 2 + 12 * i;
            if (file_u16(f, e) == T::kStripOffsets) offset = file_u32(f, e + 8);
            if (file_u16(f, e) == T::kStripByteCounts) count = file_u32(f, e + 8);
            if (file_u16(f, e) == T::kCompression) {
                EXPECT_EQ(file_u16(f, e + 8), T::kCompressionJBIGT85);
            }
        }
        const std::string bie = fixture_path("page" + std::to_string(page) + ".jbg");
        std::ofstream(bie, std::ios::binary).write(reinterpret_cast<const char*>(f.data() + offset), count);
        const std::string pbm = bie + ".pbm";
        ASSERT_EQ(run("jbgtopbm85 '" + bie + "' '" + pbm + "'").code, 0);
        std::ifstream p(pbm, std::ios::binary);
        const Bytes image_bytes((std::istreambuf_iterator<char>(p)), std::istreambuf_iterator<char>());
        const std::string head = "P4\n203 50\n";
        ASSERT_GT(image_bytes.size(), head.size());
        Bytes expected;
        for (const Line& l : rows_for(h, page)) expected.insert(expected.end(), l.begin(), l.end());
        EXPECT_EQ(Bytes(image_bytes.end() - static_cast<long>(expected.size()), image_bytes.end()), expected);
        ifd = file_u32(f, ifd + 2 + 12 * n);
    }
    EXPECT_EQ(page, 3);
}

// The same pages through libtiff's JPEG coding (tiffcp from our uncompressed file) and through
// cjpeg with the quantisation tables of ours, each decoded by python3-pil: as good as either.
// A gray page has one table, scaled as libjpeg scales it. An RGB page is coded untransformed,
// all three planes on the luminance tables as libtiff codes them (green and blue on the
// chrominance table lost 1.8 dB on the busy pages and 8.7 dB on the smooth ones at quality 90).
TEST(TiffWriterOutside, JpegPagesAgainstLibtiffOnTheSamePages) {
    struct Case {
        const char* name;
        int samples;
        bool busy;
        int quality;
    };
    const Case cases[] = {
        {"gray_smooth_75", 1, false, 75}, {"gray_smooth_90", 1, false, 90}, {"gray_busy_75", 1, true, 75},
        {"gray_busy_90", 1, true, 90},    {"rgb_smooth_75", 3, false, 75},  {"rgb_smooth_90", 3, false, 90},
        {"rgb_busy_75", 3, true, 75},     {"rgb_busy_90", 3, true, 90},
    };
    // Three numbers, each the worst page's PSNR against the uncompressed pages: ours, libtiff's,
    // and cjpeg's with our tables.
    const std::string program =
        "import sys, subprocess, numpy\nfrom PIL import Image\n"
        "base, quality = sys.argv[1].rsplit('@', 1)\n"
        "def psnr(x, y):\n"
        "    mse = ((numpy.asarray(x, dtype=float) - numpy.asarray(y, dtype=float)) ** 2).mean()\n"
        "    return 99.0 if mse == 0 else 10 * numpy.log10(255 * 255 / mse)\n"
        "plain = Image.open(base + '_plain.tif')\n"
        "def worst(path):\n"
        "    a, w = Image.open(path), 99.0\n"
        "    for page in range(3):\n"
        "        a.seek(page); plain.seek(page); w = min(w, psnr(a, plain))\n"
        "    return w\n"
        "def cjpeg():\n"
        "    w = 99.0\n"
        "    for page in range(3):\n"
        "        plain.seek(page); page_file = base + '_page.pnm'; plain.save(page_file)\n"
        "        rgb = ['-rgb', '-qslots', '0,0,0', '-sample', '1x1,1x1,1x1'] if plain.mode == 'RGB' else []\n"
        "        subprocess.run(['cjpeg', '-quality', quality] + rgb + ['-outfile', base + '_page.jpg', page_file],\n"
        "                       check=True)\n"
        "        w = min(w, psnr(Image.open(base + '_page.jpg'), plain))\n"
        "    return w\n"
        "print('%.2f %.2f %.2f' % (worst(base + '_ours.tif'), worst(base + '_lib.tif'), cjpeg()))\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RstHeader h = image(64, 48, 8, c.samples, c.samples == 1 ? RstColorType::gray() : RstColorType::rgb());
        const RstEncodeJPEGOption jpeg(c.quality, 0x11101110);
        const RstWriteTIFFOption option(200, 200, RST_ENCODE_JPEG, 16, &jpeg);
        const RstWriteTIFFOption plain(200, 200, RST_ENCODE_RAW, 16, nullptr);
        const std::string base = fixture_path(c.name);
        write_file(std::string(c.name) + "_ours.tif", h, option, T::kLittleEndian, c.busy);
        const std::string raw = write_file(std::string(c.name) + "_plain.tif", h, plain, T::kLittleEndian, c.busy);
        const std::string mode = "jpeg:" + std::to_string(c.quality) + (c.samples == 3 ? ":r" : "");
        ASSERT_EQ(run("tiffcp -c " + mode + " -r 16 '" + raw + "' '" + base + "_lib.tif'").code, 0);
        double ours = 0, lib = 0, same_tables = 0;
        std::istringstream(run_python(program, base + "@" + std::to_string(c.quality))) >> ours >> lib >> same_tables;
        ASSERT_GT(lib, 20.0);
        ASSERT_GT(same_tables, 20.0);
        std::printf("%s: ours %.2f dB, libtiff %.2f dB, cjpeg with our tables %.2f dB\n", c.name, ours, lib, same_tables);
        EXPECT_GE(ours, lib - 0.05);
        EXPECT_GE(ours, same_tables - 0.05);
    }
}

// The sampling a JPEG option asks for is the one the strips are coded with and the one the tags
// give, on YCbCr pages; without an option they are 4:2:0. TIFF subsamples YCbCr data alone:
// libtiff refuses an RGB page whose strips are subsampled ("Improper JPEG sampling factors"),
// so RGB pages keep every plane whole whatever is asked. libtiff decodes every page.
TEST(TiffWriterOutside, TheSamplingAskedForIsTheStripsAndTheTags) {
    struct Case {
        const char* name;
        const RstColorType* type;
        int sampling;       // 0: no JPEG option
        const char* coded;  // the first component's sampling factors in every strip's frame
        const char* tag;    // YCbCrSubsampling, "-" when the page has none
    };
    const Case cases[] = {
        {"sampled_ycc_default", RstColorType::ycbcr(), 0, "2x2", "2,2"},
        {"sampled_ycc_444", RstColorType::ycbcr(), 0x11101110, "1x1", "1,1"},
        {"sampled_ycc_422", RstColorType::ycbcr(), 0x12201110, "2x1", "2,1"},
        {"sampled_ycc_420", RstColorType::ycbcr(), 0x12201220, "2x2", "2,2"},
        {"sampled_ycc_411", RstColorType::ycbcr(), 0x14401110, "4x1", "4,1"},
        {"sampled_rgb_default", RstColorType::rgb(), 0, "1x1", "-"},
        {"sampled_rgb_422", RstColorType::rgb(), 0x12201110, "1x1", "-"},
        {"sampled_rgb_420", RstColorType::rgb(), 0x12201220, "1x1", "-"},
    };
    // Every strip's frame header of every page, and the page's tag.
    const std::string program =
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\ndata = open(sys.argv[1], 'rb').read()\n"
        "factors, tags = set(), set()\n"
        "for page in range(3):\n"
        "    im.seek(page)\n"
        "    t = im.tag_v2\n"
        "    tags.add(','.join(str(v) for v in t[530]) if 530 in t else '-')\n"
        "    for at, n in zip(t[273], t[279]):\n"
        "        strip = data[at:at + n]\n"
        "        sof = strip.index(b'\\xff\\xc0')\n"
        "        f = strip[sof + 11]\n"
        "        factors.add('%dx%d' % (f >> 4, f & 15))\n"
        "print(' '.join(sorted(factors)), ' '.join(sorted(tags)))\n";
    std::vector<std::string> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RstEncodeJPEGOption jpeg(75, c.sampling);
        const RstWriteTIFFOption option(200, 200, RST_ENCODE_JPEG, 16, c.sampling ? &jpeg : nullptr);
        const std::string path = write_file(std::string(c.name) + ".tif", image(64, 48, 8, 3, c.type), option);
        expect_clean_tiffinfo(path);
        EXPECT_EQ(run_python(program, path), std::string(c.coded) + " " + c.tag + "\n");
        std::ifstream in(path, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Each sampling asked for on a YCbCr page makes a file of its own; the option asking for the
    // default makes the default's file.
    for (size_t a = 1; a < 5; ++a)
        for (size_t b = a + 1; b < 5; ++b) EXPECT_NE(files[a], files[b]) << cases[a].name << " " << cases[b].name;
    EXPECT_EQ(files[0], files[3]);
}
