// The JPEG decoder against djpeg (libjpeg-turbo's fast integer transform and replicated chroma)
// over cjpeg's files of every sampling, restart interval, gray, progressive and scaled output;
// our encoder's files read back; header statuses; and truncated or corrupted streams, read as
// djpeg reads them with the damage told, never touching memory outside the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "RstByteStream.h"
#include "jpeg_decode_kernels.h"
#include "jpeg_decode_reconstruct.h"
#include "jpeg_decoder.h"
#include "jpeg_fixtures.h"
#include "test_python.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

struct Source {
    const Bytes* bytes;
    size_t at = 0;
};
int get(void* u) {
    auto* s = static_cast<Source*>(u);
    return s->at < s->bytes->size() ? (*s->bytes)[s->at++] : -1;
}
int32_t read_block(void* u, uint8_t* b, int32_t n) {
    auto* s = static_cast<Source*>(u);
    const size_t k = std::min(size_t(n), s->bytes->size() - s->at);
    std::memcpy(b, s->bytes->data() + s->at, k);
    s->at += k;
    return int32_t(k);
}

struct Result {
    int header = 0;
    int row = 1;  // the first failing row status, else 1
    JpegDecoderInfo info{};
    Bytes pixels;
    std::vector<std::string> warnings;  // the decoder's, one a row that returned one
};

Result decode(const Bytes& jpeg, int mode = kJpegModeNotSet, int scale = 1, int luma = 0, int mask = 0xFFFF) {
    Result r;
    Source src{&jpeg};
    const JpegCodecInputOps ops = {get, read_block, nullptr, nullptr};
    int status = 0;
    JpegCodecContext* d = JpegCodec_CreateDecoder(&ops, nullptr, nullptr, &src, mode, mask, luma,
                                                  int64_t(jpeg.size()), scale, 0, &status);
    if (!d) {
        r.header = status;
        return r;
    }
    r.header = JpegCodec_ReadHeaders(d);
    JpegCodec_DecoderInfo(d, &r.info);
    if (r.header >= 1) {
        const size_t row = size_t(r.info.width) * r.info.components;
        r.pixels.resize(row * r.info.height);
        for (uint32_t y = 0; y < r.info.height; ++y) {
            const int st = JpegCodec_ReadRow(d, r.pixels.data() + y * row);
            if (st != 1 && r.row == 1) r.row = st;
            if (st == kJpegDamaged) r.warnings.push_back(JpegCodec_LastMessage(d));
        }
    }
    JpegCodec_DestroyDecoder(d);
    return r;
}

std::string temp(const std::string& name) {
    const char* root = std::getenv("M714E_HOST_ROOT");
    return std::string(root ? root : "/tmp") + "/jpegdec-" + name;
}

Bytes slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spit(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes cjpeg(const Bytes& pixels, int w, int h, int comps, const std::string& args, const std::string& name) {
    const std::string in = temp(name + (comps == 1 ? ".pgm" : ".ppm")), out = temp(name + ".jpg");
    {
        std::ofstream f(in, std::ios::binary);
        f << (comps == 1 ? "P5\n" : "P6\n") << w << " " << h << "\n255\n";
        f.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    }
    m714e::test::shell("cjpeg " + args + " -outfile '" + out + "' '" + in + "' 2>/dev/null");
    Bytes j = slurp(out);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return j;
}

// The pixels of a PNM file's bytes and its size; empty when it is none.
Bytes pnm_body(const Bytes& p, int* w, int* h) {
    int maxval = 0, consumed = 0;
    char magic[3] = {};
    // The pixels hold no terminating NUL, so the header is parsed from a terminated copy.
    const std::string head(p.begin(), p.begin() + std::min<size_t>(p.size(), 64));
    if (p.size() < 3 || std::sscanf(head.c_str(), "%2s %d %d %d%n", magic, w, h, &maxval, &consumed) < 4 ||
        size_t(consumed) + 1 > p.size())
        return {};
    return Bytes(p.begin() + consumed + 1, p.end());
}

// Where the restart markers of a file's scans lie.
std::vector<size_t> restart_markers(const Bytes& jpeg) {
    std::vector<size_t> rst;
    bool in_scan = false;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF) continue;
        if (jpeg[i + 1] == 0xDA) in_scan = true;
        if (in_scan && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7) rst.push_back(i);
    }
    return rst;
}

// djpeg's pixels (PNM body) and size.
Bytes djpeg(const Bytes& jpeg, const std::string& args, const std::string& name, int* w, int* h) {
    const std::string in = temp(name + "-d.jpg"), out = temp(name + "-d.pnm");
    spit(in, jpeg);
    m714e::test::shell("djpeg -dct fast -nosmooth " + args + " -pnm -outfile '" + out + "' '" + in + "' 2>/dev/null");
    Bytes p = slurp(out);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return pnm_body(p, w, h);
}

// One file for cjpeg to make from pixels, and djpeg's reading of it.
struct CjpegJob {
    Bytes pixels;
    int w, h, comps;
    std::string cjpeg_args, djpeg_args;
};
struct CjpegMade {
    Bytes jpeg, want;  // cjpeg's file, djpeg's pixels
    int w = 0, h = 0;  // djpeg's size
};

// Every job's file and djpeg's pixels, in one shell run.
std::vector<CjpegMade> cjpeg_and_djpeg(const std::vector<CjpegJob>& jobs, const std::string& name) {
    std::string script;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const CjpegJob& j = jobs[i];
        const std::string base = temp(name + std::to_string(i));
        std::ofstream f(base + ".pnm", std::ios::binary);
        f << (j.comps == 1 ? "P5\n" : "P6\n") << j.w << " " << j.h << "\n255\n";
        f.write(reinterpret_cast<const char*>(j.pixels.data()), std::streamsize(j.pixels.size()));
        script += "cjpeg " + j.cjpeg_args + " -outfile '" + base + ".jpg' '" + base + ".pnm' && djpeg -dct fast -nosmooth " +
                  j.djpeg_args + " -pnm -outfile '" + base + ".out' '" + base + ".jpg'\n";
    }
    m714e::test::shell("(" + script + ") 2>/dev/null");
    std::vector<CjpegMade> made(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::string base = temp(name + std::to_string(i));
        made[i].jpeg = slurp(base + ".jpg");
        made[i].want = pnm_body(slurp(base + ".out"), &made[i].w, &made[i].h);
        for (const char* ext : {".pnm", ".jpg", ".out"}) std::remove((base + ext).c_str());
    }
    return made;
}

struct Diff {
    int max = 0;
    double mean = 0;
};
Diff compare(const Bytes& a, const Bytes& b) {
    Diff d;
    if (a.size() != b.size() || a.empty()) return {999, 999};
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int e = std::abs(int(a[i]) - int(b[i]));
        d.max = std::max(d.max, e);
        sum += e;
    }
    d.mean = sum / double(a.size());
    if (std::getenv("JPEGDEC_DEBUG")) {
        double signed_sum = 0;
        for (size_t i = 0; i < a.size(); ++i) signed_sum += int(a[i]) - int(b[i]);
        std::printf("signed mean %f first %d %d\n", signed_sum / double(a.size()), a[0], b[0]);
    }
    return d;
}

struct CjpegCase {
    const char* args;
    int comps;
};

// djpeg's integer transform without smoothing is what the decoder computes: the same bytes
// over every sampling cjpeg makes, mixed chroma factors, progressive and restart scans, the
// encoder's smoothing, float transform and quality 100 among them.
TEST(JpegDecoder, EqualsDjpegOverCjpegFiles) {
    const CjpegCase cases[] = {
        {"-sample 1x1", 3},
        {"-sample 2x1", 3},
        {"-sample 2x2", 3},
        {"-sample 4x1", 3},
        {"-sample 1x2", 3},
        {"-sample 3x1", 3},
        {"-sample 1x4", 3},
        {"-sample 2x4", 3},
        {"-sample 4x2", 3},
        {"-sample 2x2,2x1,1x2", 3},
        {"-sample 2x1,1x1,2x1", 3},
        {"-sample 1x1,2x2,1x1", 3},
        {"-grayscale", 1},
        {"-progressive", 3},
        {"-progressive -sample 2x1", 3},
        {"-progressive -grayscale", 1},
        {"-restart 1 -sample 2x2", 3},
        {"-restart 3B", 3},
        {"-progressive -restart 1", 3},
        {"-restart 2B -grayscale", 1},
        {"-optimize -sample 2x1", 3},
        {"-smooth 30 -sample 2x2", 3},
        {"-dct float -sample 2x2", 3},
        {"-quality 100 -sample 1x1", 3},
        {"-quality 100 -grayscale", 1},
    };
    const int sizes[][2] = {{1, 1}, {7, 5}, {16, 16}, {17, 9}, {33, 17}, {64, 48}};
    std::vector<CjpegJob> jobs;
    for (const auto& c : cases)
        for (const auto& s : sizes)
            jobs.push_back({test_image(s[0], s[1], c.comps, uint32_t(s[0] * 31 + s[1])), s[0], s[1], c.comps,
                            std::string("-quality 85 ") + c.args, c.comps == 3 ? "-rgb" : ""});
    // Noisy pages at quality 100 run over many input buffers, with stuffed 0xFF bytes at every
    // offset from a buffer's end and restart markers among them.
    const CjpegCase large[] = {{"-quality 100 -sample 1x1", 3}, {"-quality 100 -restart 1 -sample 2x2", 3},
                               {"-quality 100 -grayscale", 1}, {"-quality 100 -progressive", 3}};
    for (const auto& c : large)
        jobs.push_back({test_image(403, 301, c.comps, 77), 403, 301, c.comps, c.args, c.comps == 3 ? "-rgb" : ""});
    const std::vector<CjpegMade> made = cjpeg_and_djpeg(jobs, "eq");
    for (size_t i = 0; i < jobs.size(); ++i) {
        const CjpegJob& j = jobs[i];
        SCOPED_TRACE(j.cjpeg_args + " " + std::to_string(j.w) + "x" + std::to_string(j.h));
        ASSERT_FALSE(made[i].jpeg.empty());
        ASSERT_FALSE(made[i].want.empty());
        const Result got = decode(made[i].jpeg, kJpegModeRGB);
        ASSERT_EQ(got.header, 100);
        EXPECT_EQ(got.row, 1);
        EXPECT_EQ(int(got.info.width), made[i].w);
        EXPECT_EQ(int(got.info.height), made[i].h);
        EXPECT_EQ(got.pixels, made[i].want);
    }
}

TEST(JpegDecoder, ScaledOutputBesideDjpeg) {
    const int w0 = 100, h0 = 60;
    for (const char* sampling : {"1x1", "2x1", "2x2"})
        for (int scale : {2, 4, 8}) {
            const Bytes pixels = test_image(w0, h0, 3, 7);
            const Bytes jpeg = cjpeg(pixels, w0, h0, 3, std::string("-quality 85 -sample ") + sampling, "scaled");
            int w = 0, h = 0;
            const Bytes want = djpeg(jpeg, "-rgb -scale 1/" + std::to_string(scale), "scaled", &w, &h);
            const Result got = decode(jpeg, kJpegModeRGB, scale);
            SCOPED_TRACE(std::string(sampling) + " 1/" + std::to_string(scale));
            ASSERT_GE(got.header, 1);
            EXPECT_EQ(got.row, 1);
            EXPECT_EQ(int(got.info.width), (w0 + scale / 2) / scale);
            EXPECT_EQ(int(got.info.height), (h0 + scale / 2) / scale);
            ASSERT_EQ(int(got.info.width), w);
            ASSERT_EQ(int(got.info.height), h);
            const Diff d = compare(got.pixels, want);
            EXPECT_LE(d.max, 2);
            EXPECT_LT(d.mean, 0.5);
        }
}

// A gray eighth-size block is its DC alone, computed as djpeg computes it: the same bytes,
// whatever the codes passed over before and after it (blocks that end early, blocks of all 64
// coefficients without an end of block, long values, restart markers).
TEST(JpegDecoder, EighthSizeGrayIsDjpegs) {
    const int w = 96, h = 40;
    Bytes noise(size_t(w) * h);
    std::mt19937 random(61);
    for (uint8_t& p : noise) p = uint8_t(random());
    const Bytes smooth = test_image(w, h, 1, 3);
    for (const char* args : {"-quality 100", "-quality 75", "-quality 30", "-quality 95 -restart 1"})
        for (const Bytes* pixels : {static_cast<const Bytes*>(&noise), &smooth}) {
            SCOPED_TRACE(std::string(args) + (pixels == &noise ? " noise" : " smooth"));
            const Bytes jpeg = cjpeg(*pixels, w, h, 1, std::string(args) + " -grayscale", "eighth");
            int dw = 0, dh = 0;
            const Bytes want = djpeg(jpeg, "-grayscale -scale 1/8", "eighth", &dw, &dh);
            const Result got = decode(jpeg, kJpegModeNotSet, 8);
            ASSERT_GE(got.header, 1);
            EXPECT_EQ(int(got.info.width), dw);
            EXPECT_EQ(int(got.info.height), dh);
            EXPECT_EQ(got.pixels, want);
        }
}

TEST(JpegDecoder, ReadsOurEncoderBack) {
    struct Case {
        int w, h, comps, kind;
    };
    const Case cases[] = {{64, 48, 3, 0}, {65, 33, 3, 1}, {40, 40, 3, 2}, {70, 20, 3, 3}, {33, 17, 1, 0}, {65535, 1, 1, 0}};
    for (const auto& c : cases) {
        const Bytes pixels = test_image(c.w, c.h, c.comps, 3);
        MemoryOut out;
        ASSERT_EQ(encode(out, pixels, c.w, c.h, c.comps, c.kind, 90, c.comps == 3), 1);
        const Result got = decode(out.bytes, kJpegModeRGB);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " kind " + std::to_string(c.kind));
        ASSERT_GE(got.header, 1);
        EXPECT_EQ(got.row, 1);
        ASSERT_EQ(got.pixels.size(), pixels.size());
        EXPECT_GT(psnr(got.pixels, pixels), 30.0);
        if (c.w > 65500) continue;  // past libjpeg's own limit
        const Decoded turbo = libjpeg_decode(out.bytes);
        ASSERT_TRUE(turbo.ok) << turbo.error;
        EXPECT_GT(psnr(got.pixels, turbo.pixels), 40.0);
    }
}

TEST(JpegDecoder, ColourModesAndFrameCodes) {
    const Bytes pixels = test_image(32, 16, 3, 5);
    const Bytes jpeg = cjpeg(pixels, 32, 16, 3, "-sample 2x2", "modes");
    const Result ycc = decode(jpeg);
    EXPECT_EQ(ycc.info.output_mode, kJpegModeYCbCr);
    const Result rgb = decode(jpeg, kJpegModeRGB);
    EXPECT_EQ(rgb.info.output_mode, kJpegModeRGB);
    const Result luma = decode(jpeg, kJpegModeRGB, 1, 1);
    EXPECT_EQ(luma.info.components, 1);
    ASSERT_EQ(luma.pixels.size(), 32u * 16u);
    for (size_t i = 0; i < luma.pixels.size(); ++i) ASSERT_EQ(luma.pixels[i], ycc.pixels[3 * i]);
    EXPECT_EQ(JpegCodec_ColourModeFromCode(24u << 16 | 40), kJpegModeYCbCr);
    EXPECT_EQ(JpegCodec_ColourModeFromCode(12345), kJpegModeNotSet);
    // Zero chroma: R = G = B.
    Bytes gray3(32 * 16 * 3);
    for (size_t i = 0; i < gray3.size(); ++i) gray3[i] = uint8_t((i / 3) * 7);
    const Result g = decode(cjpeg(gray3, 32, 16, 3, "-sample 1x1", "gray3"), kJpegModeRGB);
    for (size_t i = 0; i < g.pixels.size(); i += 3) {
        ASSERT_EQ(g.pixels[i], g.pixels[i + 1]);
        ASSERT_EQ(g.pixels[i], g.pixels[i + 2]);
    }
}

// Four components, as the TIFF reader asks for them (CMYK): a CMYK stream as it stands and a YCCK
// one (Adobe transform 2, Y and K subsampled) turned into CMYK, both libjpeg's decode with its
// fast transform and without smoothing, exactly, whole and cut (the cut told as damage), at any
// size of MCU edge; a caller that asks for anything else gets the refusal that names them.
TEST(JpegDecoder, FourComponentsAsCmykWhenAskedFor) {
    for (const bool ycck : {false, true})
        for (const int w : {48, 37}) {
            SCOPED_TRACE(std::string(ycck ? "YCCK " : "CMYK ") + std::to_string(w));
            const int h = 29;
            Bytes cmyk = test_image(w, h, 3, 7);
            Bytes four;
            for (size_t i = 0; i < cmyk.size(); i += 3)
                four.insert(four.end(), {cmyk[i], cmyk[i + 1], cmyk[i + 2], uint8_t(255 - cmyk[i] / 2)});
            const Bytes jpeg = libjpeg_encode_cmyk(four, w, h, ycck, 85);
            ASSERT_FALSE(jpeg.empty());
            for (const size_t cut : {jpeg.size(), jpeg.size() * 2 / 3}) {
                const Bytes file(jpeg.begin(), jpeg.begin() + long(cut));
                const Decoded want = libjpeg_decode(file, false, true);
                ASSERT_TRUE(want.ok) << want.error;
                ASSERT_EQ(want.components, 4);
                const Result got = decode(file, kJpegModeCMYK);
                ASSERT_EQ(got.header, 100);
                EXPECT_EQ(got.info.components, 4);
                EXPECT_EQ(got.info.source_mode, ycck ? kJpegModeYCCK : kJpegModeCMYK);
                EXPECT_EQ(got.row, cut == jpeg.size() ? 1 : kJpegDamaged);
                EXPECT_EQ(got.pixels, want.pixels);
            }
            for (const int mode : {kJpegModeNotSet, kJpegModeRGB}) {
                Source src{&jpeg};
                const JpegCodecInputOps ops = {get, read_block, nullptr, nullptr};
                int status = 0;
                JpegCodecContext* d = JpegCodec_CreateDecoder(&ops, nullptr, nullptr, &src, mode, 0xFFFF, 0,
                                                              int64_t(jpeg.size()), 1, 0, &status);
                ASSERT_TRUE(d);
                EXPECT_EQ(JpegCodec_ReadHeaders(d), kJpegMalformed);
                EXPECT_STREQ(JpegCodec_LastMessage(d), "four-component (CMYK or YCCK) JPEG is not supported");
                JpegCodec_DestroyDecoder(d);
            }
        }
}

// A minimal stream: SOI, optional extra segments, DQT, DHT (Annex K DC/AC luminance), SOF0 of
// one 8 × 8 gray component, SOS and the entropy bytes.
Bytes gray_stream(const Bytes& extra, const Bytes& entropy, int precision = 8, int sof = 0xC0) {
    Bytes j = {0xFF, 0xD8};
    j.insert(j.end(), extra.begin(), extra.end());
    j.insert(j.end(), {0xFF, 0xDB, 0, 67, 0});
    for (int i = 0; i < 64; ++i) j.push_back(1);
    // DC table: one code of length 1 for category 0; AC: one code of length 1 for EOB.
    j.insert(j.end(), {0xFF, 0xC4, 0, 20, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    j.insert(j.end(), {0xFF, 0xC4, 0, 20, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    j.insert(j.end(), {0xFF, uint8_t(sof), 0, 11, uint8_t(precision), 0, 8, 0, 8, 1, 1, 0x11, 0});
    j.insert(j.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0});
    j.insert(j.end(), entropy.begin(), entropy.end());
    j.insert(j.end(), {0xFF, 0xD9});
    return j;
}

TEST(JpegDecoder, HeaderStatuses) {
    const Bytes ok = gray_stream({}, {0x3F});  // DC 0, EOB, fill bits
    const Result r = decode(ok);
    EXPECT_EQ(r.header, 100);
    EXPECT_EQ(r.row, 1);
    EXPECT_EQ(r.pixels, Bytes(64, 128));

    struct Case {
        Bytes stream;
        int status;
    };
    Bytes jfif300 = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 2, 0, 118, 0, 118, 0, 0};
    const Case cases[] = {
        {{0xFF, 0xD9}, kJpegNotJpeg},
        {gray_stream({}, {0x3F}, 12), kJpegMalformed},
        {gray_stream({}, {0x3F}, 8, 0xC1), kJpegUnsupported},
        {gray_stream({0xFF, 0xDB, 0, 67, 0x10}, {}), kJpegMalformed},  // 16-bit table
        {gray_stream({0xFF, 0xDB, 0, 10, 0x00, 1, 2, 3, 4, 5, 6, 7}, {}), kJpegMalformed},  // table past segment
        {gray_stream({0xFF, 0xFE, 0, 1}, {}), kJpegMalformed},  // COM length below 2
        // Markers with no place before the first scan, and those of other coding processes.
        {gray_stream({0xFF, 0xDC, 0, 4, 0, 8}, {}), kJpegUnsupported},  // DNL
        {gray_stream({0xFF, 0xD8}, {}), kJpegUnsupported},              // SOI
        {gray_stream({0xFF, 0xD3}, {}), kJpegUnsupported},              // RST3
        {gray_stream({0xFF, 0xCC, 0, 4, 0, 0}, {}), kJpegUnsupported},  // DAC
        {gray_stream({0xFF, 0xDE, 0, 2}, {}), kJpegUnsupported},        // DHP
        {gray_stream({0xFF, 0xF0, 0, 2}, {}), kJpegUnsupported},        // JPG0
        {gray_stream({0xFF, 0x01}, {}), kJpegUnsupported},              // reserved, below SOF0
        // Bytes between segments that are no marker, a stuffed zero among them, are passed over.
        {gray_stream({0x12, 0x34, 0xFF, 0x00, 0x56}, {0x3F}), kJpegNoResolution},
        // JFIF: another major version gives nothing; units 3 is malformed; one density alone
        // is no resolution.
        {gray_stream({0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 2, 0, 1, 0, 72, 0, 72, 0, 0}, {0x3F}), kJpegNoResolution},
        {gray_stream({0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 3, 0, 72, 0, 72, 0, 0}, {0x3F}), kJpegMalformed},
        {gray_stream({0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 1, 0, 72, 0, 0, 0, 0}, {0x3F}), kJpegNoResolution},
    };
    for (const auto& c : cases) {
        const Result got = decode(c.stream);
        EXPECT_EQ(got.header, c.status);
        if (got.header == kJpegNoResolution) {
            EXPECT_EQ(got.info.x_density, 0);
            EXPECT_EQ(got.info.y_density, 0);
            EXPECT_EQ(got.pixels, Bytes(64, 128));
        }
    }
    const Result jfif = decode(gray_stream(jfif300, {0x3F}));
    EXPECT_EQ(jfif.header, 1);
    EXPECT_EQ(jfif.info.x_density, 300);
    Bytes units0 = jfif300;
    units0[11] = 0;
    const Result u0 = decode(gray_stream(units0, {0x3F}));
    EXPECT_EQ(u0.header, 100);
    EXPECT_EQ(u0.info.x_density, 0);
    const Bytes fax = {0xFF, 0xE1, 0, 14, 'G', '3', 'F', 'A', 'X', 0, 0x07, 0xCA, 0, 200, 0, 0};
    const Result f = decode(gray_stream(fax, {0x3F}));
    EXPECT_EQ(f.info.marker_kind, kJpegKindFax);
    EXPECT_EQ(f.info.x_density, 200);
    EXPECT_EQ(f.info.source_mode, kJpegModeLstar);
    EXPECT_EQ(f.info.output_mode, kJpegModeGray);  // none asked: gray, frame code (8, 72)
    EXPECT_EQ(decode(gray_stream(fax, {0x3F}), kJpegModeLstar).info.output_mode, kJpegModeLstar);
    EXPECT_EQ(decode(gray_stream(fax, {0x3F}), 0, 1, 0, kJpegKindJFIF).header, kJpegNotJpeg);
    const Bytes coms = {0xFF, 0xFE, 0, 3, 'a', 0xFF, 0xFE, 0, 3, 'b'};
    Source src{nullptr};
    const Bytes both = gray_stream(coms, {0x3F});
    src.bytes = &both;
    const JpegCodecInputOps ops = {get, nullptr, nullptr, nullptr};
    JpegCodecContext* d = JpegCodec_CreateDecoder(&ops, nullptr, nullptr, &src, 0, 0xFFFF, 0, 1 << 20, 1, 0, nullptr);
    ASSERT_GE(JpegCodec_ReadHeaders(d), 1);
    JpegDecoderInfo info;
    JpegCodec_DecoderInfo(d, &info);
    EXPECT_STREQ(info.comment, "a\nb");
    JpegCodec_DestroyDecoder(d);
    const Bytes pixels = test_image(16, 16, 3, 1);
    EXPECT_EQ(decode(cjpeg(pixels, 16, 16, 3, "-progressive", "prog2"), 0, 2).header, kJpegArgument);
}

TEST(JpegDecoder, EntropyMarkersAndFlatBlocks) {
    // 0xFF 0xFF 0xD0 after the data: the restart marker after one fill byte ends the block cleanly.
    const Bytes pixels = test_image(48, 32, 3, 9);
    for (int interval : {1, 2}) {
        const Bytes jpeg = cjpeg(pixels, 48, 32, 3, "-restart " + std::to_string(interval) + "B -sample 1x1", "rst");
        const Bytes dri = {0xFF, 0xDD, 0, 4, 0, uint8_t(interval)};
        ASSERT_NE(std::search(jpeg.begin(), jpeg.end(), dri.begin(), dri.end()), jpeg.end());
        // Renumber every RSTn out of order and add a fill byte before each.
        Bytes filled;
        size_t sos = 0;
        for (size_t i = 0; i + 1 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) sos = i;
        for (size_t i = 0; i < jpeg.size(); ++i) {
            if (i > sos && i + 1 < jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7) {
                filled.insert(filled.end(), {0xFF, 0xFF, uint8_t(0xD7 - (jpeg[i + 1] - 0xD0))});
                ++i;
                continue;
            }
            filled.push_back(jpeg[i]);
        }
        const Result a = decode(jpeg, kJpegModeRGB), b = decode(filled, kJpegModeRGB);
        EXPECT_EQ(a.row, 1) << interval;
        EXPECT_EQ(b.row, 1) << interval;
        EXPECT_EQ(a.pixels, b.pixels) << interval;
        EXPECT_GT(psnr(a.pixels, pixels), 30.0);
    }
    // A flat block worth +300 and -300: DC category 9 with quantiser 8 → 8 · ±300 / 8.
    // DC table: length-1 code 0 for category 9; AC: length-1 code 0 for EOB.
    auto flat = [](int value) {
        const int diff = value * 8 / 8;  // quantised DC at quantiser 8 (DC = 8 · mean)
        const uint32_t bits = diff >= 0 ? uint32_t(diff) : uint32_t(diff + 511);  // 9-bit magnitude
        // 0 (category) + 9 bits + 0 (EOB), then 1-fill to 16 bits.
        uint32_t v = (bits << 6) | 0x1F;
        v &= 0xFFFF;
        Bytes e = {uint8_t(v >> 8), uint8_t(v)};
        Bytes out;
        for (uint8_t x : e) {
            out.push_back(x);
            if (x == 0xFF) out.push_back(0);
        }
        Bytes j = gray_stream({}, out);
        // Quantiser 8 everywhere; DC table value 9.
        for (size_t i = 0; i + 1 < j.size(); ++i)
            if (j[i] == 0xFF && j[i + 1] == 0xDB) {
                for (int k = 0; k < 64; ++k) j[i + 5 + k] = 8;
                break;
            }
        for (size_t i = 0; i + 1 < j.size(); ++i)
            if (j[i] == 0xFF && j[i + 1] == 0xC4) {
                j[i + 21] = 9;
                break;
            }
        return j;
    };
    EXPECT_EQ(decode(flat(300)).pixels, Bytes(64, 255));
    EXPECT_EQ(decode(flat(-300)).pixels, Bytes(64, 0));
}

// The rows a decode's warnings name, each "rows a to b damaged", together.
std::vector<bool> rows_told(const std::vector<std::string>& warnings, int height) {
    std::vector<bool> told(size_t(height), false);
    for (const std::string& text : warnings) {
        unsigned a = 0, b = 0;
        const size_t at = text.find("rows ");
        EXPECT_EQ(text.rfind("corrupt entropy data at MCU ", 0), 0u) << text;
        EXPECT_NE(at, std::string::npos) << text;
        if (at == std::string::npos || std::sscanf(text.c_str() + at, "rows %u to %u damaged", &a, &b) != 2) {
            ADD_FAILURE() << text;
            continue;
        }
        for (unsigned y = a; y <= b && y < unsigned(height); ++y) told[y] = true;
    }
    return told;
}

// The largest difference of two samples at one place; 999 when the sizes differ.
int largest_difference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return 999;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

// Damaged bytes in scans with restart intervals: the damaged interval is decoded on as its codes
// come, and decoding resumes at the next restart marker of the expected number, leaves one of the
// next two standing (the intervals before its turn decoded from no data), passes over codes no
// marker has, and leaves any other marker for the rest of the scan, as libjpeg resynchronises.
// Every row is djpeg's within a code; the rows the warnings name are the damaged intervals', the
// others are the clean file's; the last warning says whether decoding resumed.
TEST(JpegDecoder, DamageIsRecoveredFromAsDjpegRecovers) {
    struct Case {
        const char* what;
        const char* args;
        int comps;
        int marker;       // the restart marker the damage follows (0 is the first)
        size_t skip;      // bytes after it left alone
        Bytes bytes;      // what they are overwritten with; may run over later markers
        int first, last;  // the rows damaged
        bool resumed;
        int renumber = -1;  // a later restart marker given another number
        uint8_t number = 0;
    };
    const Bytes noise = {0x5A, 0xC3, 0x17, 0xE8, 0x2B, 0x91, 0x4D, 0x00, 0x66, 0xB4};
    Bytes long_noise;  // longer than an interval: the marker after it goes too
    for (int i = 0; i < 200; ++i) long_noise.push_back(uint8_t(i * 37 + 11));
    Bytes ones;  // no Huffman table has the all-ones code
    for (int i = 0; i < 6; ++i) ones.insert(ones.end(), {0xFF, 0x00});
    const Case cases[] = {
        {"noise after RST0, colour 2x2", "-restart 1 -sample 2x2", 3, 0, 0, noise, 16, 31, true},
        {"noise inside the interval after RST1", "-restart 1 -sample 2x1", 3, 1, 5, noise, 16, 23, true},
        {"noise over RST2: the marker after it is ahead", "-restart 1 -sample 1x1", 3, 1, 0, long_noise, 16, 31, true},
        {"bad Huffman codes after RST1, gray", "-restart 1 -grayscale", 1, 1, 1, ones, 16, 23, true},
        {"an EOI inside the data: the rest of the scan", "-restart 1 -grayscale", 1, 2, 2, {0xFF, 0xD9}, 24, 63, false},
        {"a code no marker has is searched past", "-restart 1 -grayscale", 1, 0, 3, {0xFF, 0x05, 0x12}, 8, 15, true},
        {"interval of 3 blocks", "-restart 3B -sample 1x1", 3, 4, 0, noise, 16, 23, true},
        {"an EOI inside the data, colour 2x2", "-restart 1 -sample 2x2", 3, 0, 2, {0xFF, 0xD9}, 16, 63, false},
        // The intervals before its turn decode from no data; the one after it has the data of
        // the interval after the marker, and its end finds the marker behind its turn.
        {"the next marker two ahead of its turn", "-restart 1 -grayscale", 1, 0, 0, noise, 8, 39, true, 1, 0xD3},
        {"the next marker behind its turn is passed over", "-restart 1 -grayscale", 1, 0, 0, noise, 8, 23, true, 1, 0xD7},
        {"progressive: bad codes in the first scan", "-progressive -restart 1 -sample 2x2", 3, 0, 0, ones, 16, 31, true},
    };
    const int w = 48, h = 64;
    // Full size, and at 1/8, where a sequential block is its DC alone.
    for (const int scale : {1, 8}) {
        for (const Case& c : cases) {
            if (scale != 1 && std::strstr(c.args, "-progressive")) continue;
            SCOPED_TRACE(std::string(c.what) + " at 1/" + std::to_string(scale));
            const Bytes pixels = test_image(w, h, c.comps, 21);
            const Bytes jpeg = cjpeg(pixels, w, h, c.comps, std::string("-quality 90 ") + c.args, "resync");
            ASSERT_FALSE(jpeg.empty());
            const std::vector<size_t> rst = restart_markers(jpeg);
            ASSERT_GT(rst.size(), size_t(c.marker) + 2);
            Bytes bad = jpeg;
            const size_t at = rst[size_t(c.marker)] + 2 + c.skip;
            ASSERT_LT(at + c.bytes.size(), bad.size() - 2);
            std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(at));
            if (c.renumber >= 0) bad[rst[size_t(c.renumber)] + 1] = c.number;
            const Result got = decode(bad, c.comps == 3 ? kJpegModeRGB : kJpegModeNotSet, scale);
            const Result clean = decode(jpeg, c.comps == 3 ? kJpegModeRGB : kJpegModeNotSet, scale);
            ASSERT_EQ(got.header, 100);
            EXPECT_EQ(clean.row, 1);
            EXPECT_EQ(got.row, kJpegDamaged);
            const int sw = w / scale, sh = h / scale;
            ASSERT_FALSE(got.warnings.empty());
            const std::vector<bool> told = rows_told(got.warnings, sh);
            // Every boundary lies on a multiple of eight rows.
            for (int y = 0; y < sh; ++y)
                EXPECT_EQ(told[size_t(y)], y >= c.first / scale && y <= (c.last + 1) / scale - 1) << "row " << y;
            EXPECT_EQ(got.warnings.back().find("no restart marker after them") == std::string::npos, c.resumed)
                << got.warnings.back();
            int dw = 0, dh = 0;
            const std::string args = std::string(c.comps == 3 ? "-rgb" : "") + " -scale 1/" + std::to_string(scale);
            const Bytes want = djpeg(bad, args, "resync", &dw, &dh);
            ASSERT_EQ(dw, sw);
            ASSERT_EQ(dh, sh);
            EXPECT_LE(largest_difference(got.pixels, want), 1);
            ASSERT_EQ(clean.pixels.size(), got.pixels.size());
            const size_t row = size_t(sw) * c.comps;
            for (int y = 0; y < sh; ++y) {
                if (told[size_t(y)]) continue;
                EXPECT_TRUE(std::equal(got.pixels.begin() + long(y * row), got.pixels.begin() + long((y + 1) * row),
                                       clean.pixels.begin() + long(y * row)))
                    << "row " << y;
            }
        }
    }
}

// Gray intervals of three blocks across five a row put restart markers between the two blocks
// of a row the scan transforms together. Bad codes just after a marker damage its interval: the
// second block of one pair and the first of the next, the second of one and a whole pair, or a
// row's odd last block and a whole pair. Every block is djpeg's; the others are the clean
// file's too, at full size and at 1/8.
TEST(JpegDecoder, DamagedIntervalsThatSplitGrayBlockPairs) {
    const int w = 40, h = 24, blocks_a_row = 5, interval = 3;
    const Bytes jpeg = cjpeg(test_image(w, h, 1, 33), w, h, 1, "-quality 90 -grayscale -restart 3B", "split");
    ASSERT_FALSE(jpeg.empty());
    const std::vector<size_t> rst = restart_markers(jpeg);
    ASSERT_EQ(rst.size(), size_t(4));
    Bytes ones;  // no Huffman table has the all-ones code
    for (int i = 0; i < 6; ++i) ones.insert(ones.end(), {0xFF, 0x00});
    for (const int scale : {1, 8})
        for (const size_t marker : {0, 1, 2}) {
            SCOPED_TRACE("after marker " + std::to_string(marker) + " at 1/" + std::to_string(scale));
            Bytes bad = jpeg;
            const size_t at = rst[marker] + 2;
            ASSERT_LT(at + ones.size(), rst[marker + 1]);
            std::copy(ones.begin(), ones.end(), bad.begin() + long(at));
            const Result got = decode(bad, kJpegModeNotSet, scale);
            const Result clean = decode(jpeg, kJpegModeNotSet, scale);
            ASSERT_EQ(got.header, 100);
            EXPECT_EQ(got.row, kJpegDamaged);
            EXPECT_EQ(clean.row, 1);
            int dw = 0, dh = 0;
            const Bytes want = djpeg(bad, "-scale 1/" + std::to_string(scale), "split", &dw, &dh);
            const int n = 8 / scale, sw = w / scale;
            ASSERT_EQ(dw, sw);
            ASSERT_EQ(dh, h / scale);
            ASSERT_EQ(got.pixels.size(), want.size());
            ASSERT_EQ(clean.pixels.size(), want.size());
            bool differs = false;
            for (int b = 0; b < blocks_a_row * (h / 8); ++b) {
                const bool damaged = size_t(b / interval) == marker + 1;
                const int bx = b % blocks_a_row, by = b / blocks_a_row;
                for (int y = by * n; y < (by + 1) * n; ++y)
                    for (int x = bx * n; x < (bx + 1) * n; ++x) {
                        const size_t i = size_t(y) * sw + x;
                        EXPECT_LE(std::abs(int(got.pixels[i]) - int(want[i])), 1) << "block " << b << " at " << x << "," << y;
                        if (damaged) differs |= got.pixels[i] != clean.pixels[i];
                        else EXPECT_EQ(got.pixels[i], clean.pixels[i]) << "block " << b << " at " << x << "," << y;
                    }
            }
            EXPECT_TRUE(differs);
        }
}

// Random damage in the entropy data of scans with and without restart intervals, and cuts at
// random points: every sample is djpeg's within a code; where djpeg complains the decoder warns,
// and the rows outside those its warnings name are the clean file's. The damage never forms a
// marker of its own (no 0xFF, and a zero after a 0xFF it leaves standing) nor renumbers one where
// it stands. Progressive files are damaged but not cut: libjpeg smooths the blocks of a frame
// whose later scans are missing, which this decoder does not.
TEST(JpegDecoder, RandomDamageAndCutsReadAsDjpegReadsThem) {
    const uint32_t seed = 5914;
    std::printf("seed %u\n", seed);
    uint32_t state = seed;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    struct Base {
        const char* args;
        int comps;
    };
    const int w = 56, h = 80;
    const Base bases[] = {{"-restart 1 -sample 2x2", 3},  {"-restart 1 -sample 1x1", 3}, {"-restart 1 -grayscale", 1},
                          {"-restart 5B -sample 2x1", 3}, {"-sample 2x2", 3},            {"-grayscale -optimize", 1},
                          {"-progressive -restart 1 -sample 2x2", 3}, {"-progressive -sample 2x2", 3}};
    struct Damaged {
        Bytes file, clean;
        int comps;
        bool progressive;  // no scaled output
        bool one_interval;  // the damage lies in one restart interval
    };
    std::vector<Damaged> all;
    for (const Base& b : bases) {
        const Bytes jpeg = cjpeg(test_image(w, h, b.comps, 31), w, h, b.comps, std::string("-quality 85 ") + b.args, "rnd");
        ASSERT_FALSE(jpeg.empty());
        const bool progressive = std::strstr(b.args, "-progressive") != nullptr;
        const bool restarts = std::strstr(b.args, "-restart") != nullptr;
        // The first scan's entropy data: from after its header to the first marker other than
        // RSTn.
        size_t sos = 0;
        while (sos + 1 < jpeg.size() && !(jpeg[sos] == 0xFF && jpeg[sos + 1] == 0xDA)) ++sos;
        const size_t data = sos + 2 + (size_t(jpeg[sos + 2]) << 8 | jpeg[sos + 3]);
        size_t end = data;
        while (end + 1 < jpeg.size() &&
               !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7)))
            ++end;
        for (int trial = 0; trial < 12; ++trial) {
            Damaged d{jpeg, jpeg, b.comps, progressive, restarts && trial % 3 == 0};
            const size_t at = data + 1 + next() % (end - data - 2);
            if (trial % 3 == 2 && !progressive) {
                d.file.resize(at);
            } else {
                const size_t n = std::min<size_t>(trial % 3 ? 1 + next() % 24 : 1, end - at);
                for (size_t i = at; i < at + n; ++i) {
                    if (d.file[i] == 0xFF || d.file[i - 1] == 0xFF) continue;  // markers and stuffing stand
                    uint8_t v;
                    do v = trial % 3 ? uint8_t(next() >> 24) : uint8_t(d.file[i] ^ (1u << (next() >> 29)));
                    while (v == 0xFF);
                    d.file[i] = v;
                }
            }
            all.push_back(d);
        }
    }
    // Full size, and at 1/8, where a block is its DC alone.
    for (const int scale : {1, 8}) {
        SCOPED_TRACE("1/" + std::to_string(scale));
        std::vector<Damaged> files = all;
        if (scale != 1) std::erase_if(files, [](const Damaged& d) { return d.progressive; });
        const int sw = (w + scale - 1) / scale, sh = (h + scale - 1) / scale;
        std::string script;
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string base = temp("rnd" + std::to_string(i));
            spit(base + ".jpg", files[i].file);
            script += "djpeg -dct fast -nosmooth -scale 1/" + std::to_string(scale) + " " +
                      std::string(files[i].comps == 3 ? "-rgb " : "") + "-pnm -outfile '" + base + ".pnm' '" + base +
                      ".jpg' 2> '" + base + ".said'\n";
        }
        m714e::test::shell("(" + script + ") 2>/dev/null");
        int complained = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE("file " + std::to_string(i));
            const std::string base = temp("rnd" + std::to_string(i));
            int dw = 0, dh = 0;
            const Bytes want = pnm_body(slurp(base + ".pnm"), &dw, &dh);
            const Bytes said = slurp(base + ".said");
            for (const char* ext : {".jpg", ".pnm", ".said"}) std::remove((base + ext).c_str());
            const Damaged& d = files[i];
            const int mode = d.comps == 3 ? kJpegModeRGB : kJpegModeNotSet;
            const Result got = decode(d.file, mode, scale);
            const Result clean = decode(d.clean, mode, scale);
            ASSERT_EQ(got.header, 100);
            EXPECT_TRUE(got.row == 1 || got.row == kJpegDamaged) << got.row;
            EXPECT_LE(largest_difference(got.pixels, want), 1);
            if (!said.empty()) {
                ++complained;
                EXPECT_FALSE(got.warnings.empty()) << std::string(said.begin(), said.end());
            }
            // Damage its codes do not show goes untold by djpeg and by the decoder alike; where it
            // lies in one restart interval and is found, the warnings name that interval's rows.
            const std::vector<bool> told = rows_told(got.warnings, sh);
            if (!d.one_interval || got.warnings.empty()) continue;
            ASSERT_EQ(got.pixels.size(), clean.pixels.size());
            const size_t row = size_t(sw) * d.comps;
            for (int y = 0; y < sh; ++y) {
                if (told[size_t(y)]) continue;
                EXPECT_TRUE(std::equal(got.pixels.begin() + long(y * row), got.pixels.begin() + long((y + 1) * row),
                                       clean.pixels.begin() + long(y * row)))
                    << "row " << y;
            }
        }
        EXPECT_GT(complained, int(files.size()) / 3);
    }
}

// Hand-made streams: segments, tables and an entropy writer that stuffs a zero after 0xFF.
Bytes seg(uint8_t marker, const Bytes& payload) {
    Bytes s = {0xFF, marker, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

Bytes flat_dqt(int q) {
    Bytes p = {0};
    p.insert(p.end(), 64, uint8_t(q));
    return seg(0xDB, p);
}

// A table whose codes are given as (length, symbol) in code order.
Bytes dht(int tc_th, const std::vector<std::pair<int, int>>& codes) {
    Bytes p = {uint8_t(tc_th)};
    Bytes counts(16, 0), values;
    for (const auto& [length, symbol] : codes) {
        ++counts[length - 1];
        values.push_back(uint8_t(symbol));
    }
    p.insert(p.end(), counts.begin(), counts.end());
    p.insert(p.end(), values.begin(), values.end());
    return seg(0xC4, p);
}

// DC table 0: category c has the 4-bit code c.
Bytes dc_categories() {
    std::vector<std::pair<int, int>> codes;
    for (int c = 0; c < 12; ++c) codes.push_back({4, c});
    return dht(0x00, codes);
}

Bytes frame(uint8_t marker, int w, int h, const std::vector<int>& sampling) {
    Bytes p = {8, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w), uint8_t(sampling.size())};
    for (size_t i = 0; i < sampling.size(); ++i) p.insert(p.end(), {uint8_t(i + 1), uint8_t(sampling[i]), 0});
    return seg(marker, p);
}

Bytes scan(int components, int ss, int se, int ahal = 0) {
    Bytes p = {uint8_t(components)};
    for (int i = 0; i < components; ++i) p.insert(p.end(), {uint8_t(i + 1), 0x00});
    p.insert(p.end(), {uint8_t(ss), uint8_t(se), uint8_t(ahal)});
    return seg(0xDA, p);
}

struct BitWriter {
    Bytes out;
    uint32_t acc = 0;
    int n = 0;
    void put(uint32_t v, int length) {
        for (int i = length - 1; i >= 0; --i) {
            acc = acc << 1 | ((v >> i) & 1);
            if (++n == 8) {
                out.push_back(uint8_t(acc));
                if (acc == 0xFF) out.push_back(0);
                acc = 0;
                n = 0;
            }
        }
    }
    // A value of category s as RECEIVE reads it.
    void value(int v, int s) { put(uint32_t(v >= 0 ? v : v + (1 << s) - 1), s); }
    Bytes done() {
        while (n) put(1, 1);
        return out;
    }
};

int category(int v) {
    int s = 0;
    while ((v < 0 ? -v : v) >> s) ++s;
    return s;
}

// A DC difference through dc_categories().
void put_dc(BitWriter& b, int diff) {
    const int s = category(diff);
    b.put(uint32_t(s), 4);
    b.value(diff, s);
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kSOI = {0xFF, 0xD8}, kEOI = {0xFF, 0xD9};

// Six gray blocks in one row, progressive: a DC scan (every block 80), then an AC first scan
// whose first symbol is an end-of-band run of 5 and whose sixth block has coefficient 1 = 31.
// AC codes: 0x00 "00", 0x20 "01", 0x05 "10".
Bytes eob_run_stream(bool run, const Bytes& between) {
    BitWriter dc;
    for (int i = 0; i < 6; ++i) put_dc(dc, i == 0 ? 80 : 0);
    BitWriter ac;
    if (run) {
        ac.put(1, 2);  // EOB run, r = 2
        ac.put(1, 2);  // 2^2 + 1 = 5 blocks
    } else {
        for (int i = 0; i < 5; ++i) ac.put(0, 2);  // one EOB per block
    }
    ac.put(2, 2);  // r 0, s 5
    ac.value(31, 5);
    ac.put(0, 2);  // EOB
    return join({kSOI, flat_dqt(1), dc_categories(), dht(0x10, {{2, 0x00}, {2, 0x20}, {2, 0x05}}),
                 frame(0xC2, 48, 8, {0x11}), scan(1, 0, 0), dc.done(), between, scan(1, 1, 63), ac.done(), kEOI});
}

TEST(JpegDecoder, ProgressiveEndOfBandRunAndTablesBetweenScans) {
    const Result run = decode(eob_run_stream(true, {}));
    const Result each = decode(eob_run_stream(false, {}));
    ASSERT_EQ(run.header, 100);
    EXPECT_EQ(run.row, 1);
    EXPECT_EQ(each.row, 1);
    EXPECT_EQ(run.pixels, each.pixels);
    // The five blocks of the run are flat at 80 / 8 + 128; the sixth got its coefficient.
    ASSERT_EQ(run.pixels.size(), 48u * 8u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(run.pixels[size_t(y) * 48 + x], 138) << x << "," << y;
    EXPECT_GT(run.pixels[40], run.pixels[47]);
    // A DQT between the scans is passed over: the tables of the frame stay.
    const Result dqt = decode(eob_run_stream(true, flat_dqt(50)));
    EXPECT_EQ(dqt.row, 1);
    EXPECT_EQ(dqt.pixels, run.pixels);
}

// An 8 × 8 gray block of DC 63: with DC codes [0, 1, 2, 6] of length 2, "11" and the six ones
// of 63 make the byte 0xFF, written FF 00; with [6, 0, 1, 2] the same block has no 0xFF.
Bytes dc63_stream(bool through_ff, uint8_t after_ff = 0x00) {
    const std::vector<std::pair<int, int>> codes =
        through_ff ? std::vector<std::pair<int, int>>{{2, 0}, {2, 1}, {2, 2}, {2, 6}}
                   : std::vector<std::pair<int, int>>{{2, 6}, {2, 0}, {2, 1}, {2, 2}};
    BitWriter b;
    b.put(through_ff ? 3 : 0, 2);
    b.value(63, 6);
    b.put(0, 1);  // EOB
    Bytes entropy = b.done();
    if (through_ff) {
        EXPECT_EQ(entropy, (Bytes{0xFF, 0x00, 0x7F}));
        entropy[1] = after_ff;
    }
    return join({kSOI, flat_dqt(1), dht(0x00, codes), dht(0x10, {{1, 0x00}}), frame(0xC0, 8, 8, {0x11}),
                 scan(1, 0, 63), entropy, kEOI});
}

TEST(JpegDecoder, StuffedZeroIsADataByte) {
    const Result plain = decode(dc63_stream(false));
    const Result stuffed = decode(dc63_stream(true));
    ASSERT_EQ(plain.row, 1);
    EXPECT_EQ(stuffed.row, 1);
    EXPECT_EQ(plain.pixels, Bytes(64, 135));  // 63 / 8 + 128 through the fast transform
    EXPECT_EQ(stuffed.pixels, plain.pixels);
    // The same byte before a marker code is the marker: the block is decoded on from zeros, as
    // damage.
    EXPECT_EQ(decode(dc63_stream(true, 0xD0)).row, kJpegDamaged);
}

// Scale 8: each block becomes one sample, its DC times the quantiser over 8, rounded, + 128,
// limited to 0..255. 4:4:4, two MCUs; quantiser 2; YCbCr out, so the samples show as stored.
TEST(JpegDecoder, EighthScaleIsTheBlockMean) {
    const int dcs[2][3] = {{40, -20, 3}, {700, -700, -3}};  // per MCU: Y, Cb, Cr
    BitWriter b;
    int pred[3] = {};
    for (const auto& mcu : dcs)
        for (int c = 0; c < 3; ++c) {
            put_dc(b, mcu[c] - pred[c]);
            pred[c] = mcu[c];
            b.put(0, 1);  // EOB
        }
    const Bytes jpeg = join({kSOI, flat_dqt(2), dc_categories(), dht(0x10, {{1, 0x00}}),
                             frame(0xC0, 16, 8, {0x11, 0x11, 0x11}), scan(3, 0, 63), b.done(), kEOI});
    const Result got = decode(jpeg, kJpegModeNotSet, 8);
    ASSERT_EQ(got.header, 100);
    EXPECT_EQ(got.row, 1);
    ASSERT_EQ(got.info.width, 2u);
    ASSERT_EQ(got.info.height, 1u);
    // 80/8 = 10, -40/8 = -5, 6/8 rounds to 1; 1400/8 and -1400/8 limit, -6/8 rounds to -1.
    EXPECT_EQ(got.pixels, (Bytes{138, 123, 129, 255, 0, 127}));
}

// The quarter-size transform takes short cuts for the columns and rows its odd coefficients
// leave empty: over blocks of every density, hostile coefficients and quantisers among them,
// it gives what the whole sum of each column and row gives.
TEST(JpegDecoder, QuarterTransformIsItsWholeSumWhateverTheBlockHolds) {
    static constexpr int kPick[5] = {0, 1, 3, 5, 7};
    const auto whole = [](const int16_t* in, const uint16_t* q, uint8_t out[4]) {
        const auto odd = [](const int64_t* v) { return -v[4] * 5906 + v[3] * 6967 - v[2] * 10426 + v[1] * 29692; };
        const auto round = [](int64_t v, int n) { return (v + (int64_t(1) << (n - 1))) >> n; };
        int64_t ws[2][5];
        for (int i = 0; i < 5; ++i) {
            int64_t x[5];
            for (int r = 0; r < 5; ++r) x[r] = int64_t(in[kPick[r] * 8 + kPick[i]]) * q[kPick[r] * 8 + kPick[i]];
            ws[0][i] = round((x[0] << 15) + odd(x), 13);
            ws[1][i] = round((x[0] << 15) - odd(x), 13);
        }
        for (int r = 0; r < 2; ++r)
            for (int side = 0; side < 2; ++side) {
                const int64_t v = (ws[r][0] << 15) + (side ? -odd(ws[r]) : odd(ws[r]));
                out[r * 2 + side] = uint8_t(std::clamp<int64_t>(std::clamp<int64_t>(round(v, 20), -1024, 1024) + 128, 0, 255));
            }
    };
    std::mt19937 rng(61);
    struct Case {
        const char* name;
        double density;  // chance that a coefficient is not zero
        int16_t coef;    // its largest size
        uint16_t quant;
    } cases[] = {
        {"first row only", -1, 400, 16}, {"sparse", 0.05, 300, 20}, {"half", 0.5, 1000, 40},
        {"full", 1.0, 2047, 99},         {"hostile", 0.3, 32767, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n < 4000; ++n) {
            int16_t in[64] = {};
            uint16_t q[64];
            for (int i = 0; i < 64; ++i) {
                q[i] = uint16_t(1 + rng() % c.quant);
                const bool keep = c.density < 0 ? i < 8 : std::uniform_real_distribution<double>(0, 1)(rng) < c.density;
                if (keep || i == 0) in[i] = int16_t(int(rng() % (2 * uint32_t(c.coef) + 1)) - c.coef);
            }
            uint8_t got[2 * 16] = {}, want[4];
            jpeg_decode::idct_reduced(in, q, 4, got, 16);
            whole(in, q, want);
            ASSERT_EQ((std::vector<uint8_t>{got[0], got[1], got[16], got[17]}), std::vector<uint8_t>(want, want + 4))
                << "block " << n;
        }
    }
}

// 4:2:2: one chroma sample covers two pixels. The chroma blocks carry horizontal and vertical
// detail; each output chroma pair must be the very sample of the block decoded on its own.
TEST(JpegDecoder, HorizontalChromaIsRepeatedTwice) {
    // AC codes: EOB "0", (0, 5) "10"; every chroma block has coefficients 1 (across) and 2
    // (down).
    const Bytes ac = dht(0x10, {{1, 0x00}, {2, 0x05}});
    auto chroma_block = [](BitWriter& b, int dc, int across, int down) {
        put_dc(b, dc);
        b.put(2, 2);
        b.value(across, 5);
        b.put(2, 2);
        b.value(down, 5);
        b.put(0, 1);
    };
    BitWriter b;
    for (int y = 0; y < 2; ++y) {
        put_dc(b, y == 0 ? 100 : -200);
        b.put(0, 1);
    }
    chroma_block(b, -300, 25, -17);
    chroma_block(b, 200, -31, 22);
    const Bytes jpeg = join({kSOI, flat_dqt(1), dc_categories(), ac, frame(0xC0, 16, 8, {0x21, 0x11, 0x11}),
                             scan(3, 0, 63), b.done(), kEOI});
    const Result got = decode(jpeg);
    ASSERT_EQ(got.header, 100);
    ASSERT_EQ(got.row, 1);
    ASSERT_EQ(got.pixels.size(), 16u * 8u * 3u);
    const int blocks[2][3] = {{-300, 25, -17}, {200, -31, 22}};
    for (int c = 1; c < 3; ++c) {
        BitWriter g;
        chroma_block(g, blocks[c - 1][0], blocks[c - 1][1], blocks[c - 1][2]);
        const Result alone = decode(join({kSOI, flat_dqt(1), dc_categories(), ac, frame(0xC0, 8, 8, {0x11}),
                                          scan(1, 0, 63), g.done(), kEOI}));
        ASSERT_EQ(alone.row, 1);
        ASSERT_EQ(alone.pixels.size(), 64u);
        EXPECT_NE(alone.pixels[0], alone.pixels[7]);
        EXPECT_NE(alone.pixels[0], alone.pixels[56]);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(got.pixels[(size_t(y) * 16 + x) * 3 + c], alone.pixels[size_t(y) * 8 + x / 2])
                    << "component " << c << " at " << x << "," << y;
    }
}

// Inputs over a byte stream, as the decoding stream has them, with a marker callback that
// reads APP0 and APP1 through the decoder with the stream as the probe's source.
struct StreamDecode {
    RstByteStream* source;
    JpegCodecContext* decoder = nullptr;
};
int sd_get(void* u) {
    RstByteStream* s = static_cast<StreamDecode*>(u)->source;
    return s->get_byte(s->storage);
}
int32_t sd_read(void* u, uint8_t* b, int32_t n) {
    RstByteStream* s = static_cast<StreamDecode*>(u)->source;
    return s->read(b, 1, n, s->storage);
}
int64_t sd_tell(void* u) {
    RstByteStream* s = static_cast<StreamDecode*>(u)->source;
    return s->tell(s->storage);
}
int sd_seek(void* u, int64_t p) {
    RstByteStream* s = static_cast<StreamDecode*>(u)->source;
    return s->seek(int(p), 0, s->storage);
}
int sd_markers(void* u, int index) {
    auto* sd = static_cast<StreamDecode*>(u);
    if (index == 0) return JpegCodec_ReadAPP0(sd->decoder, sd->source);
    return JpegCodec_ReadAPP1(sd->decoder, sd->source);
}

// The decoder over a byte stream; seekable_ops: the input ops can tell and seek, so a decoder
// made without the callback probes JPEG thumbnails through them.
Result decode_over_stream(const Bytes& jpeg, bool callback, bool seekable_ops = true) {
    Result r;
    ByteArrayInputStorage storage(jpeg.data(), int(jpeg.size()));
    StreamDecode sd{rstCreateStreamByDovrelInputStorage(&storage)};
    const JpegCodecInputOps ops = {sd_get, sd_read, seekable_ops ? sd_tell : nullptr, seekable_ops ? sd_seek : nullptr};
    int status = 0;
    sd.decoder = JpegCodec_CreateDecoder(&ops, nullptr, callback ? sd_markers : nullptr, &sd, kJpegModeRGB, 0xFFFF, 0,
                                         int64_t(jpeg.size()), 1, 0, &status);
    r.header = sd.decoder ? JpegCodec_ReadHeaders(sd.decoder) : status;
    JpegCodec_DecoderInfo(sd.decoder, &r.info);
    if (r.header >= 1) {
        const size_t row = size_t(r.info.width) * r.info.components;
        r.pixels.resize(row * r.info.height);
        for (uint32_t y = 0; y < r.info.height; ++y) {
            const int st = JpegCodec_ReadRow(sd.decoder, r.pixels.data() + y * row);
            if (st != 1 && r.row == 1) r.row = st;
        }
    }
    JpegCodec_DestroyDecoder(sd.decoder);
    sd.source->close(sd.source);
    return r;
}

// A cjpeg file with one more APP0 after its JFIF segment; the segment's offset in out_at.
Bytes with_app0(const Bytes& jpeg, const Bytes& payload, size_t* out_at = nullptr) {
    const size_t at = 4 + ((size_t(jpeg[4]) << 8) | jpeg[5]);  // after SOI and the JFIF APP0
    if (out_at) *out_at = at;
    Bytes out(jpeg.begin(), jpeg.begin() + long(at));
    const Bytes s = seg(0xE0, payload);
    out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), jpeg.begin() + long(at), jpeg.end());
    return out;
}

Bytes jfxx(uint8_t code, const Bytes& body) {
    Bytes p = {'J', 'F', 'X', 'X', 0, code};
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

TEST(JpegDecoder, JfxxThumbnails) {
    // Larger than the decoder's input buffer: the input must be where the buffer left it after
    // the probe.
    const Bytes image = cjpeg(test_image(320, 200, 3, 4), 320, 200, 3, "-sample 2x2", "jfxx-image");
    ASSERT_GT(image.size(), 8192u);
    Bytes thumb = cjpeg(test_image(20, 12, 3, 8), 20, 12, 3, "-sample 2x2", "jfxx-thumb");
    ASSERT_FALSE(image.empty());
    ASSERT_FALSE(thumb.empty());
    const Result plain = decode(image, kJpegModeRGB);
    ASSERT_EQ(plain.row, 1);

    // A JPEG thumbnail: sized by its own frame when its headers read, whether they carry a
    // resolution (1) or not (100).
    Bytes thumb300 = thumb;
    thumb300[13] = 1;  // the thumbnail's JFIF units: dots per inch
    for (const Bytes* t : {&thumb, &thumb300}) {
        size_t at = 0;
        const Bytes file = with_app0(image, jfxx(0x10, *t), &at);
        const std::string path = temp("jfxx.jpg");
        spit(path, file);
        // Outside tools take the file as it is: exiftool finds the thumbnail, djpeg the image.
        if (FILE* p = popen(("exiftool -b -JFXX:ThumbnailImage '" + path + "'").c_str(), "r")) {
            Bytes got;
            for (int ch; (ch = std::fgetc(p)) != EOF;) got.push_back(uint8_t(ch));
            pclose(p);
            EXPECT_EQ(got, *t);
        }
        std::remove(path.c_str());
        int w = 0, h = 0;
        EXPECT_EQ(djpeg(file, "-rgb", "jfxx", &w, &h), djpeg(image, "-rgb", "jfxx0", &w, &h));
        for (bool callback : {true, false}) {
            const Result r = decode_over_stream(file, callback);
            SCOPED_TRACE(callback ? "through the stream" : "through the input ops");
            EXPECT_EQ(r.header, 100);
            EXPECT_EQ(r.row, 1);
            EXPECT_EQ(r.pixels, plain.pixels);
            const JpegThumbnailRecord& rec = r.info.thumbnail;
            EXPECT_EQ(rec.width, 20u);
            EXPECT_EQ(rec.height, 12u);
            EXPECT_EQ(rec.frame_code, 24u << 16 | 40);
            EXPECT_EQ(rec.jpeg, 32);
            EXPECT_EQ(rec.data_position, int64_t(at + 4 + 6));
        }
        // Input ops that cannot seek cannot probe: no size, no thumbnail; the image still reads.
        const Result blind = decode_over_stream(file, false, false);
        EXPECT_EQ(blind.info.thumbnail.width, 0u);
        EXPECT_EQ(blind.pixels, plain.pixels);
    }
    // A thumbnail whose headers fail is dropped; the image reads.
    for (const Bytes& broken : {Bytes{0xFF, 0xD8, 0xFF, 0xD9}, Bytes{1, 2, 3}, Bytes(thumb.begin(), thumb.begin() + 40)}) {
        const Result r = decode_over_stream(with_app0(image, jfxx(0x10, broken)), true);
        EXPECT_EQ(r.header, 100);
        EXPECT_EQ(r.info.thumbnail.width, 0u);
        EXPECT_EQ(r.pixels, plain.pixels);
    }
    // Pixels inline: kept when the segment holds exactly them.
    struct Inline {
        uint8_t code;
        Bytes body;
        uint32_t width, height, frame_code;
        int64_t palette_after;  // bytes into the body, -1 none
    };
    Bytes palette_body = {1, 2};
    palette_body.insert(palette_body.end(), 768, 7);
    palette_body.insert(palette_body.end(), {0, 255});
    const Inline cases[] = {
        {0x13, {2, 1, 10, 20, 30, 40, 50, 60}, 2, 1, 24u << 16 | 8, -1},
        {0x13, {2, 1, 10, 20, 30, 40, 50}, 0, 0, 0, -1},  // one byte short
        {0x13, {0, 5}, 0, 0, 0, -1},
        {0x11, palette_body, 1, 2, 8u << 16 | 8, 2},
        {0x11, Bytes(palette_body.begin(), palette_body.end() - 1), 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        size_t at = 0;
        const Result r = decode_over_stream(with_app0(image, jfxx(c.code, c.body), &at), true);
        SCOPED_TRACE(int(c.code));
        EXPECT_EQ(r.header, 100);
        EXPECT_EQ(r.pixels, plain.pixels);
        const JpegThumbnailRecord& rec = r.info.thumbnail;
        EXPECT_EQ(rec.width, c.width);
        EXPECT_EQ(rec.height, c.height);
        if (!c.width) continue;
        EXPECT_EQ(rec.frame_code, c.frame_code);
        EXPECT_EQ(rec.jpeg, 0);
        EXPECT_EQ(rec.layout, c.code == 0x13 ? kKestrinLayoutFromStage : 0u);
        const int64_t body = int64_t(at + 4 + 6);
        EXPECT_EQ(rec.palette_position, c.palette_after < 0 ? -1 : body + c.palette_after);
        EXPECT_EQ(rec.data_position, body + 2 + (c.code == 0x11 ? 768 : 0));
    }
    // An extension code JFXX does not define: not a stream this decoder takes.
    EXPECT_EQ(decode_over_stream(with_app0(image, jfxx(0x12, {1, 1, 0, 0, 0})), true).header, kJpegNotJpeg);
}

// The probe reads a stream's headers and leaves the source where it was; a JFIF thumbnail of
// the probed stream is its second record, densities scaled by the sizes.
TEST(JpegDecoder, ProbeStream) {
    const Bytes image = cjpeg(test_image(32, 16, 3, 4), 32, 16, 3, "-sample 2x2", "probe");
    Bytes jfif = {'J', 'F', 'I', 'F', 0, 1, 2, 1, 0, 72, 0, 96, 2, 1};
    jfif.insert(jfif.end(), 6, 200);
    Bytes file = {0xFF, 0xD8};
    const Bytes app = seg(0xE0, jfif);
    file.insert(file.end(), app.begin(), app.end());
    file.insert(file.end(), image.begin() + 20, image.end());  // cjpeg's own JFIF APP0 replaced
    Bytes padded = {9, 9, 9};
    padded.insert(padded.end(), file.begin(), file.end());
    ByteArrayInputStorage storage(padded.data(), int(padded.size()));
    RstByteStream* source = rstCreateStreamByDovrelInputStorage(&storage);
    ASSERT_EQ(source->seek(3, 0, source->storage), 0);
    JpegProbeResult* r = JpegCodec_ProbeStream(source);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(source->tell(source->storage), 3);
    EXPECT_EQ(r->image.status, 1);
    EXPECT_EQ(r->image.width, 32u);
    EXPECT_EQ(r->image.height, 16u);
    EXPECT_EQ(r->image.frame_code, 24u << 16 | 40);
    EXPECT_EQ(r->image.x_density, 72);
    EXPECT_EQ(r->image.y_density, 96);
    ASSERT_EQ(r->has_thumbnail, 1);
    EXPECT_EQ(r->thumbnail.width, 2u);
    EXPECT_EQ(r->thumbnail.height, 1u);
    EXPECT_EQ(r->thumbnail.frame_code, 24u << 16 | 8);
    EXPECT_EQ(r->thumbnail.x_density, 72 * 2 / 32);
    EXPECT_EQ(r->thumbnail.y_density, 96 * 1 / 16);
    JpegCodec_FreeProbe(r);
    // The decoder keeps the same record.
    const Result d = decode(file);
    EXPECT_EQ(d.info.thumbnail.width, 2u);
    EXPECT_EQ(d.info.thumbnail.data_position, -1);  // its inputs cannot tell
    EXPECT_EQ(decode_over_stream(file, true).info.thumbnail.data_position, int64_t(2 + 4 + 14));
    // Not JPEG: the header status, nothing else.
    ASSERT_EQ(source->seek(0, 0, source->storage), 0);
    r = JpegCodec_ProbeStream(source);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->image.status, kJpegNotJpeg);
    EXPECT_EQ(r->has_thumbnail, 0);
    EXPECT_EQ(source->tell(source->storage), 0);
    JpegCodec_FreeProbe(r);
    source->close(source);
}

// Hostile input: every cut and a table of corruptions decode to a status without leaving the
// frame (ASan watches), and a progressive frame too large to hold is refused as memory.
TEST(JpegDecoder, TruncatedAndCorruptedStreams) {
    const Bytes pixels = test_image(40, 24, 3, 11);
    for (const char* args : {"-sample 2x2", "-progressive", "-restart 1 -sample 2x1"}) {
        const Bytes jpeg = cjpeg(pixels, 40, 24, 3, args, "cut");
        for (size_t n = 0; n < jpeg.size(); n += 7) {
            Bytes cut(jpeg.begin(), jpeg.begin() + n);
            const Result r = decode(cut, kJpegModeRGB);
            // A cut inside the scan: the rows come, the damage told.
            if (r.header >= 1 && n < jpeg.size() - 2 && !std::strstr(args, "progressive")) {
                EXPECT_EQ(r.row, kJpegDamaged) << args << " " << n;
            }
        }
        uint32_t state = 99;
        for (int trial = 0; trial < 300; ++trial) {
            Bytes bad = jpeg;
            for (int k = 0; k < 3; ++k) {
                state = state * 1103515245u + 12345u;
                bad[(state >> 8) % bad.size()] = uint8_t(state >> 24);
            }
            decode(bad, kJpegModeRGB);
            decode(bad, kJpegModeRGB, 8);
        }
    }
    // Truncated mid-scan: the damage told with where the data ends, later rows mid-gray.
    const Bytes jpeg = cjpeg(pixels, 40, 24, 1, "-grayscale", "mid");
    const Result r = decode(Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
    EXPECT_EQ(r.row, kJpegDamaged);
    ASSERT_FALSE(r.warnings.empty());
    EXPECT_NE(r.warnings[0].find("(the data ends there)"), std::string::npos) << r.warnings[0];
    EXPECT_EQ(r.pixels.back(), 128);
    // A progressive stream without its EOI: every row, and the warning that the data ends.
    const Bytes prog = cjpeg(pixels, 40, 24, 3, "-progressive", "noeoi");
    const Result whole = decode(prog, kJpegModeRGB);
    const Result cut = decode(Bytes(prog.begin(), prog.end() - 2), kJpegModeRGB);
    EXPECT_EQ(cut.row, kJpegDamaged);
    EXPECT_EQ(cut.pixels, whole.pixels);
    // 65535 × 65535 progressive: header set-up refuses it as more than the coefficient bound.
    Bytes huge = {0xFF, 0xD8, 0xFF, 0xC2, 0, 17, 8, 0xFF, 0xFF, 0xFF, 0xFF, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0,
                  0xFF, 0xC4, 0, 20, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0, 3, 0, 0, 0, 0, 0xFF, 0xD9};
    EXPECT_EQ(decode(huge).header, kJpegTooLarge);
}

// A small file with restart intervals declaring 65500 × 65500 samples: past its data every row
// is delivered flat, the damage told to the last row, and the blocks the data did hold keep
// their samples. The lost rows are set flat once, not transformed block by block, so reading
// them costs what delivering them does.
TEST(JpegDecoder, ASmallFileDeclaringAHugeFrameIsReadFlatPastItsData) {
    constexpr int kW = 48, kH = 48;
    const Bytes small = cjpeg(test_image(kW, kH, 1, 5), kW, kH, 1, "-grayscale -restart 1 -quality 95", "huge");
    ASSERT_GT(small.size(), 1000u);
    ASSERT_LT(small.size(), 4096u);
    const Result original = decode(small);
    ASSERT_EQ(original.row, 1);
    Bytes huge = small;
    size_t sof = 0;
    while (sof + 9 < huge.size() && !(huge[sof] == 0xFF && huge[sof + 1] == 0xC0)) ++sof;
    ASSERT_LT(sof + 9, huge.size());
    for (size_t at : {sof + 5, sof + 7}) huge[at] = 0xFF, huge[at + 1] = 0xDC;  // 65500
    Source src{&huge};
    const JpegCodecInputOps ops = {get, read_block, nullptr, nullptr};
    int status = 0;
    JpegCodecContext* d = JpegCodec_CreateDecoder(&ops, nullptr, nullptr, &src, kJpegModeNotSet, 0xFFFF, 0,
                                                  int64_t(huge.size()), 1, 0, &status);
    ASSERT_NE(d, nullptr);
    ASSERT_GE(JpegCodec_ReadHeaders(d), 1);
    JpegDecoderInfo info{};
    JpegCodec_DecoderInfo(d, &info);
    ASSERT_EQ(info.width, 65500u);
    ASSERT_EQ(info.height, 65500u);
    ASSERT_EQ(info.components, 1);
    // The small file's intervals are its block rows; in the wide frame they follow each other in
    // the first block row, and then the data ends (the block after them takes what bits are left,
    // as djpeg's does).
    constexpr uint32_t kHeld = (kW / 8) * (kH / 8);
    std::vector<uint8_t> row(info.width), flat(info.width, 128);
    std::vector<std::string> warnings;
    uint32_t unflat = 0;  // rows
    for (uint32_t y = 0; y < info.height; ++y) {
        const int st = JpegCodec_ReadRow(d, row.data());
        ASSERT_TRUE(st == 1 || st == kJpegDamaged) << y << ": " << st;
        if (st == kJpegDamaged && warnings.size() < 4) warnings.push_back(JpegCodec_LastMessage(d));
        const uint32_t from = y < 8 ? (kHeld + 1) * 8 : 0;
        if (y < 8) {
            for (uint32_t b = 0; b < kHeld; ++b)
                for (uint32_t x = 0; x < 8; ++x) {
                    ASSERT_EQ(row[b * 8 + x], original.pixels[((b / (kW / 8)) * 8 + y) * kW + (b % (kW / 8)) * 8 + x])
                        << "block " << b << " row " << y;
                }
        }
        unflat += std::memcmp(row.data() + from, flat.data(), info.width - from) != 0;
    }
    JpegCodec_DestroyDecoder(d);
    EXPECT_EQ(unflat, 0u) << "rows not flat past the data";
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("rows 0 to 65499 damaged"), std::string::npos) << warnings[0];
}

// The coefficient bound of a progressive frame: its default holds the largest page the device
// scans (A3 at 600 dpi, three full-size components) and refuses a small file declaring
// 17355 × 16285 before its coefficients are asked for; a caller's higher bound lets it ask.
TEST(JpegDecoder, CoefficientBoundRefusesBeforeAllocatingAndIsTheCallers) {
    // The allocator notes the largest request and refuses anything over 64 MB, so that a frame
    // past the bound shows as a request, never as memory taken.
    struct Counting : Source {
        size_t largest = 0;
    };
    static const JpegCodecAllocator allocator = {
        [](void* u, size_t size) -> void* {
            auto* c = static_cast<Counting*>(static_cast<Source*>(u));
            c->largest = std::max(c->largest, size);
            return size > (size_t(64) << 20) ? nullptr : std::malloc(size);
        },
        [](void*, void* block) { std::free(block); }};
    const auto sized = [](const Bytes& jpeg, uint16_t width, uint16_t height) {
        Bytes b = jpeg;
        const std::vector<Segment> segments = header_segments(b);
        const Segment* sof = find_segment(segments, 0xC2);
        EXPECT_NE(sof, nullptr);
        if (!sof) return b;
        b[sof->offset + 5] = uint8_t(height >> 8), b[sof->offset + 6] = uint8_t(height);
        b[sof->offset + 7] = uint8_t(width >> 8), b[sof->offset + 8] = uint8_t(width);
        return b;
    };
    const Bytes pixels = test_image(64, 64, 3, 7);
    const Bytes prog420 = cjpeg(pixels, 64, 64, 3, "-progressive -sample 2x2", "bound420");
    const Bytes prog444 = cjpeg(pixels, 64, 64, 3, "-progressive -sample 1x1", "bound444");
    ASSERT_FALSE(prog420.empty());
    ASSERT_FALSE(prog444.empty());
    // 17355 × 16285 at 4:2:0: 2170 × 2036 luminance blocks and twice 1085 × 1018 chrominance.
    const uint64_t luma = uint64_t{2170} * 2036 * 128, need = luma + 2 * uint64_t{1085} * 1018 * 128;
    ASSERT_GT(need, kJpegCoefficientBoundDefault);
    const uint64_t a3 = uint64_t{877} * 1241 * 128;  // one component of 7016 × 9922
    ASSERT_LE(3 * a3, kJpegCoefficientBoundDefault);
    struct Case {
        const char* name;
        const Bytes* jpeg;
        uint16_t width, height;
        uint64_t bound;  // 0: the default
        int header;
        uint64_t largest;  // the largest request: the first component's store, or 0 for small
    };
    const Case cases[] = {
        {"default bound", &prog420, 17355, 16285, 0, kJpegTooLarge, 0},
        {"a byte short", &prog420, 17355, 16285, need - 1, kJpegTooLarge, 0},
        {"bound raised", &prog420, 17355, 16285, need, kJpegMemory, luma},
        {"A3 at 600 dpi", &prog444, 7016, 9922, 0, kJpegMemory, a3},
    };
    for (const Case& c : cases) {
        const Bytes jpeg = sized(*c.jpeg, c.width, c.height);
        Counting src;
        src.bytes = &jpeg;
        const JpegCodecInputOps ops = {get, read_block, nullptr, nullptr};
        int status = 0;
        JpegCodecContext* d = JpegCodec_CreateDecoder(&ops, &allocator, nullptr, static_cast<Source*>(&src), 0, 0xFFFF,
                                                      0, int64_t(jpeg.size()), 1, 0, &status);
        ASSERT_NE(d, nullptr) << c.name;
        if (c.bound) {
            EXPECT_EQ(JpegCodec_SetCoefficientBound(d, c.bound), kJpegOk);
        }
        EXPECT_EQ(JpegCodec_ReadHeaders(d), c.header) << c.name;
        if (c.largest) {
            EXPECT_EQ(src.largest, c.largest) << c.name << ": past the bound, the store is asked for";
        } else {
            EXPECT_LT(src.largest, size_t(1) << 20) << c.name << ": nothing sized by the frame is asked for";
        }
        JpegCodec_DestroyDecoder(d);
    }
    EXPECT_EQ(JpegCodec_SetCoefficientBound(nullptr, 1), kJpegArgument);
}

// Every vector build against the portable kernels. The transform's blocks come in shapes that
// push its 16-bit lanes hardest (one coefficient alone, every coefficient at one magnitude, the
// high frequencies only, the signs of a pixel's basis functions, so that one output sums them
// all) at magnitudes from well inside the lanes' range to well past it, where every build wraps
// alike, and as hostile values.
TEST(JpegDecoder, VectorKernelsEqualPortable) {
    std::vector<const JpegDecodeKernels*> builds;
    for (const JpegDecodeKernels* k : {jpeg_sse2_decode_kernels(), jpeg_avx2_decode_kernels()})
        if (k) builds.push_back(k);
    if (builds.empty()) GTEST_SKIP() << "no vector build here";
    const JpegDecodeKernels& portable = jpeg_portable_decode_kernels();
    uint32_t state = 5;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    // The multipliers of libjpeg's quality 75 luminance table, and random ones.
    static const uint8_t kQ75[64] = {8,  6,  5,  8,  12, 20, 26, 31, 6,  6,  7,  10, 13, 29, 30, 28, 7,  7,  8,  12, 20, 29, 35, 28, 7,  9,  11, 15, 26, 44, 40, 31,
                                     9,  11, 19, 28, 34, 55, 52, 39, 12, 18, 28, 32, 41, 52, 57, 46, 25, 32, 39, 44, 52, 61, 60, 51, 36, 46, 48, 49, 56, 50, 52, 50};
    enum Shape { kOneCoefficient, kOneMagnitude, kHighFrequencies, kPixelSigns, kSparse, kHostile, kShapes };
    int16_t last[64] = {};  // the trial before's block, for the pair transform
    for (int trial = 0; trial < 12000; ++trial) {
        JpegIdctTable table{};
        const bool q75 = trial % 2 == 0;
        for (int i = 0; i < 64; ++i) {
            // 2^14 · s(u) · s(v) / 2^12, as the decoder scales its quantisers.
            const double s = [](int k) { return k ? std::sqrt(2.0) * std::cos(k * M_PI / 16) : 1.0; }(i / 8) *
                             [](int k) { return k ? std::sqrt(2.0) * std::cos(k * M_PI / 16) : 1.0; }(i % 8);
            table.mult[i] = q75 ? int32_t(kQ75[i] * s * 4 + 0.5) : int32_t(next() % 1962);
        }
        jpeg_idct_table_narrow(table);
        const Shape shape = Shape(trial % kShapes);
        const int alone = int(next() % 64);
        // Dequantised magnitudes up to 2^15, spread evenly on a log scale.
        const double magnitude = std::exp2(3 + 12.0 * double(next() % 4096) / 4096.0);
        const int px = int(next() % 8), py = int(next() % 8);
        int16_t block[64];
        for (int i = 0; i < 64; ++i) {
            const int u = i % 8, v = i / 8;
            double x = 0;
            if (shape == kOneCoefficient && i == alone) x = (next() & 1) ? magnitude : -magnitude;
            if (shape == kOneMagnitude || (shape == kHighFrequencies && u >= 4 && v >= 4))
                x = (next() & 1) ? magnitude : -magnitude;
            if (shape == kPixelSigns)
                x = std::cos((2 * px + 1) * u * M_PI / 16) * std::cos((2 * py + 1) * v * M_PI / 16) < 0 ? -magnitude : magnitude;
            if (shape == kSparse) x = (i < 6 || next() % 8 == 0) ? magnitude * (double(next() % 2001) / 1000 - 1) : 0;
            int32_t coefficient = table.mult[i] ? int32_t(std::lround(x / table.mult[i])) : int32_t(next() % 50);
            if (shape == kHostile) coefficient = int32_t(next() >> 16) - 32768;
            block[i] = int16_t(std::clamp(coefficient, -32768, 32767));
        }
        uint8_t want[64], got[64];
        portable.idct_fast(block, table, want, 8);
        for (const JpegDecodeKernels* k : builds) {
            std::memset(got, 0xA5, sizeof got);
            k->idct_fast(block, table, got, 8);
            ASSERT_EQ(0, std::memcmp(want, got, 64)) << k->name << " trial " << trial << " shape " << shape
                                                     << " magnitude " << magnitude;
        }
        // The pair transform over this block beside the last one (the same table), in both
        // orders, so every shape meets every other and a DC-only or clamped block sits on
        // either side; every build, the portable one too, against two single transforms.
        int16_t pair[128];
        uint8_t last_want[64];
        portable.idct_fast(last, table, last_want, 8);
        for (int order = 0; order < 2; ++order) {
            std::memcpy(pair + 64 * order, block, sizeof block);
            std::memcpy(pair + 64 * (1 - order), last, sizeof last);
            const uint8_t* left = order ? last_want : want;
            const uint8_t* right = order ? want : last_want;
            std::vector<const JpegDecodeKernels*> all = builds;
            all.push_back(&portable);
            for (const JpegDecodeKernels* k : all) {
                uint8_t two[8 * 16];
                std::memset(two, 0xA5, sizeof two);
                k->idct_fast_pair(pair, table, two, 16);
                for (int r = 0; r < 8; ++r) {
                    ASSERT_EQ(0, std::memcmp(two + 16 * r, left + 8 * r, 8)) << k->name << " pair, trial " << trial << " row " << r;
                    ASSERT_EQ(0, std::memcmp(two + 16 * r + 8, right + 8 * r, 8)) << k->name << " pair, trial " << trial << " row " << r;
                }
            }
        }
        std::memcpy(last, block, sizeof block);
    }
    // Every (Y, Cb, Cr): a row a luma value over all chroma pairs, with a part-vector tail; at
    // full and at half chroma width (luma alternating there, so both pixels of a pair count).
    std::vector<uint8_t> cb(65536 + 7), cr(cb.size()), y(2 * cb.size()), a(3 * y.size()), b(3 * y.size());
    for (size_t i = 0; i < cb.size(); ++i) cb[i] = uint8_t(i), cr[i] = uint8_t(i >> 8);
    for (int luma = 0; luma < 256; ++luma) {
        std::fill(y.begin(), y.end(), uint8_t(luma));
        portable.ycc_to_rgb(y.data(), cb.data(), cr.data(), a.data(), cb.size());
        for (const JpegDecodeKernels* k : builds) {
            k->ycc_to_rgb(y.data(), cb.data(), cr.data(), b.data(), cb.size());
            ASSERT_TRUE(std::equal(a.begin(), a.begin() + 3 * cb.size(), b.begin())) << k->name << " Y " << luma;
        }
        for (size_t i = 1; i < y.size(); i += 2) y[i] = uint8_t(255 - luma);
        const size_t width = 2 * cb.size() - 1;
        portable.ycc_to_rgb_half(y.data(), cb.data(), cr.data(), a.data(), width);
        for (const JpegDecodeKernels* k : builds) {
            k->ycc_to_rgb_half(y.data(), cb.data(), cr.data(), b.data(), width);
            ASSERT_TRUE(std::equal(a.begin(), a.begin() + 3 * width, b.begin())) << k->name << " half, Y " << luma;
        }
    }
    // Doubling over every count up to past two vectors, with the byte after the end untouched.
    for (size_t count = 0; count <= 40; ++count) {
        uint8_t want[82], got[82];
        std::memset(want, 0x5A, sizeof want);
        portable.double_samples(cb.data(), want, count);
        for (const JpegDecodeKernels* k : builds) {
            std::memset(got, 0x5A, sizeof got);
            k->double_samples(cb.data(), got, count);
            EXPECT_EQ(0, std::memcmp(want, got, sizeof got)) << k->name << " count " << count;
        }
    }
}

// The codec stream over a storage: status, description and rows.
TEST(JpegDecoder, CodecStreamOverStorage) {
    const Bytes pixels = test_image(24, 10, 3, 2);
    const Bytes jpeg = cjpeg(pixels, 24, 10, 3, "-sample 2x2", "stream");
    ByteArrayInputStorage storage(jpeg.data(), int(jpeg.size()));
    RstByteStream* source = rstCreateStreamByDovrelInputStorage(&storage);
    ASSERT_NE(source, nullptr);
    CodecStream* s = JpegCodec_OpenStream(source, nullptr, 24u << 16 | 8, 0xFFFF, 0, int64_t(jpeg.size()), 1, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->status, 1);
    KestrinParams p{};
    EXPECT_EQ(s->describe(s, &p), 1);
    EXPECT_EQ(p.width, 24u);
    EXPECT_EQ(p.height, 10u);
    EXPECT_EQ(p.format, 24u << 16 | 8);
    EXPECT_EQ(p.layout, kKestrinLayoutFromStage);
    Bytes rows(24 * 3 * 10);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(s->row(s, rows.data() + y * 72), 1);
    EXPECT_EQ(rows, decode(jpeg, kJpegModeRGB).pixels);
    EXPECT_EQ(s->close(s), 1);
    source->close(source);

    const Bytes not_jpeg = {0xFF, 0xD9, 0, 0};
    ByteArrayInputStorage other(not_jpeg.data(), int(not_jpeg.size()));
    RstByteStream* second = rstCreateStreamByDovrelInputStorage(&other);
    CodecStream* refused = JpegCodec_OpenStream(second, nullptr, 0, 0xFFFF, 0, 4, 1, 0);
    EXPECT_EQ(refused->status, kJpegNotJpeg);
    refused->close(refused);
    second->close(second);
}

// The fuzz target's body over its seeds and every input it found, in each mode byte.
TEST(JpegDecoder, FuzzCorpusRegression) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(M714E_JPEG_FUZZ_CORPUS)) {
        Bytes data = slurp(entry.path().string());
        ++files;
        for (int pick : {0, 5, 10, 15}) {
            data.push_back(uint8_t(pick));
            LLVMFuzzerTestOneInput(data.data(), data.size());
            data.pop_back();
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
