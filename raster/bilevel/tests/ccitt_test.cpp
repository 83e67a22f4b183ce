// The CCITT coders against libtiff: our MH, MR and MMR streams decode in libtiff to the source
// image, libtiff's G3 and G4 strips decode in ours to libtiff's pixels, and damaged data is
// delivered as far as it decodes, with warnings.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "RstCCITTOption.h"
#include "RstContext.h"
#include "RstDecodeCCITT.h"
#include "RstDecodeRLE.h"
#include "RstEncodeCCITT.h"
#include "RstStatus.h"
#include "bilevel_fixtures.h"
#include "ccitt_tiff.h"
#include "test_python.h"

namespace {

enum class Kind { mh, mr, mmr };

struct Variant {
    const char* name;
    Kind kind;
    bool end_marker;
    bool eol;   // MH only
    bool fill;
    int k;      // MR only
};

std::vector<uint8_t> encode(const BitImage& img, const Variant& v) {
    RstRead* src = new RawSource(img);
    RstRead* enc = nullptr;
    if (v.kind == Kind::mh) {
        RstMHOption o(v.end_marker, false, v.eol, false, v.fill);
        enc = RstEncodeMH::create(src, &o);
    } else if (v.kind == Kind::mr) {
        RstMROption o(v.end_marker, false, false, v.fill, v.k);
        enc = RstEncodeMR::create(src, &o);
    } else {
        RstMMROption o(v.end_marker, false, v.fill);
        enc = RstEncodeMMR::create(src, &o);
    }
    std::vector<uint8_t> out = drain(enc);
    enc->release();
    return out;
}

// Decodes with our stages into packed rows (padding 0): through the run-list painter, which has
// the decoder paint its lines, or (runs) the decoder's run lists each painted on their own.
BitImage decode(const std::vector<uint8_t>& data, uint32_t w, uint32_t h, const Variant& v, int chunk = 1024,
                bool runs = false) {
    static const int kEncode[] = {RST_ENCODE_MH, RST_ENCODE_MR, RST_ENCODE_MMR};
    RstRead* src = new CodedSource(data, w, h, kEncode[int(v.kind)], chunk);
    RstRead* dec = nullptr;
    if (v.kind == Kind::mh) {
        RstMHOption o(v.end_marker, false, v.eol, false, v.fill);
        dec = RstDecodeMH::create(src, &o);
    } else if (v.kind == Kind::mr) {
        RstMROption o(v.end_marker, false, false, v.fill, v.k);
        dec = RstDecodeMR::create(src, &o);
    } else {
        RstMMROption o(v.end_marker, false, v.fill);
        dec = RstDecodeMMR::create(src, &o);
    }
    BitImage img = make_image(w, h);
    if (runs) {
        std::unique_ptr<RstRead, void (*)(RstRead*)> lists(dec, [](RstRead* s) { s->release(); });
        std::vector<uint8_t> list(size_t(lists->read_size()));
        for (uint32_t y = 0; y < h; ++y) {
            const int n = lists->read(list.data());
            EXPECT_GT(n, 0) << "line " << y;
            RstDecodeRLE::paint(list.data(), n, img.bits.data() + y * img.stride(), int(img.stride()));
        }
        EXPECT_EQ(lists->read(list.data()), 0) << "no line past the height";
        return img;
    }
    std::unique_ptr<RstRead, void (*)(RstRead*)> raw(RstDecodeRLE::create(dec), [](RstRead* s) { s->release(); });
    std::vector<uint8_t> buf(size_t(raw->read_size()));
    for (uint32_t y = 0; y < h; ++y) {
        EXPECT_EQ(raw->read(buf.data()), int(img.stride())) << "line " << y;
        std::memcpy(img.bits.data() + y * img.stride(), buf.data(), img.stride());
    }
    EXPECT_EQ(raw->read(buf.data()), 0) << "no line past the height";
    return img;
}

TiffCodec tiff_codec(const Variant& v) {
    if (v.kind == Kind::mmr) return {COMPRESSION_CCITTFAX4, 0};
    if (v.kind == Kind::mh && !v.eol) return {COMPRESSION_CCITTRLE, 0};
    return {COMPRESSION_CCITTFAX3, (v.kind == Kind::mr ? 1u : 0u) | (v.fill ? 4u : 0u)};
}

// Our strip wrapped in a one-strip TIFF, decoded by libtiff.
BitImage libtiff_decode(const std::vector<uint8_t>& strip, uint32_t w, uint32_t h, TiffCodec c) {
    std::string messages;
    BitImage img = libtiff_read(temp_path("ours.tif"), strip, w, h, c, messages);
    EXPECT_EQ(messages, "");
    return img;
}

// libtiff codes img; returns its strip.
std::vector<uint8_t> libtiff_encode(const BitImage& img, TiffCodec c) {
    std::string path = temp_path("theirs.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    write_tags(t, img.width, img.height, c);
    for (uint32_t y = 0; y < img.height; ++y)
        EXPECT_EQ(TIFFWriteScanline(t, const_cast<uint8_t*>(img.row(y)), y), 1);
    TIFFClose(t);
    TIFF* r = TIFFOpen(path.c_str(), "r");
    std::vector<uint8_t> strip(size_t(TIFFRawStripSize(r, 0)));
    EXPECT_EQ(TIFFReadRawStrip(r, 0, strip.data(), tmsize_t(strip.size())), tmsize_t(strip.size()));
    TIFFClose(r);
    return strip;
}

std::string image_diff(const BitImage& a, const BitImage& b) {
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
            if (a.get(x, y) != b.get(x, y)) return "first difference at x " + std::to_string(x) + " line " + std::to_string(y);
    return "";
}

// Narrow lines cost the most bits a pixel: alternating pixels from a black first pixel, all
// black, all white, then page content. libtiff's one-dimensional decoder keeps exactly width
// runs at widths that are a multiple of 32, one too few for a line that starts black and
// alternates (width + 1 runs with the leading white 0); such lines start white there.
BitImage worst_image(uint32_t w, uint32_t h, uint32_t seed) {
    BitImage img = page_image(w, h, seed);
    const uint32_t first_black = w % 32 ? 0 : 1;
    for (uint32_t x = 0; x < w; ++x) {
        img.set(x, 0, x % 2 == first_black);
        if (h > 1) img.set(x, 1, x % 2 == 1);
        if (h > 2) img.set(x, 2, true);
        img.set(x, h - 1, x % 2 == first_black);  // the last line carries the end marker
    }
    return img;
}

const Variant kVariants[] = {
    {"MH_eol", Kind::mh, true, true, false, 0},
    {"MH_eol_fill", Kind::mh, true, true, true, 0},
    {"MH_eol_no_rtc", Kind::mh, false, true, false, 0},
    {"MH_no_eol_fill", Kind::mh, false, false, true, 0},
    {"MR_k1", Kind::mr, true, true, false, 1},
    {"MR_k2", Kind::mr, true, true, false, 2},
    {"MR_k4", Kind::mr, true, true, false, 4},
    {"MR_k4_fill", Kind::mr, true, true, true, 4},
    {"MR_k2_no_rtc_fill", Kind::mr, false, true, true, 2},
    {"MMR", Kind::mmr, true, false, false, 0},
    {"MMR_no_eofb", Kind::mmr, false, false, false, 0},
};

// The stream as a string of bits with the padding after its last 1 bit removed; that padding
// must stay within the last byte.
std::string bit_string(const std::vector<uint8_t>& data) {
    std::string bits;
    for (uint8_t b : data)
        for (int i = 7; i >= 0; --i) bits += (b >> i) & 1 ? '1' : '0';
    size_t last = bits.find_last_of('1');
    EXPECT_LT(bits.size() - (last == std::string::npos ? 0 : last + 1), 8u) << "padding beyond the last byte";
    return last == std::string::npos ? "" : bits.substr(0, last + 1);
}

// The end marker the variant asks for closes the stream, whole.
void expect_end_marker(const std::vector<uint8_t>& strip, const Variant& v) {
    if (!v.end_marker) return;
    std::string unit = v.kind == Kind::mr ? "0000000000011" : "000000000001";
    std::string marker;
    for (int i = 0; i < (v.kind == Kind::mmr ? 2 : 6); ++i) marker += unit;
    std::string bits = bit_string(strip);
    ASSERT_GE(bits.size(), marker.size());
    EXPECT_EQ(bits.substr(bits.size() - marker.size()), marker);
}

class CCITTInterop : public ::testing::TestWithParam<Variant> {};

TEST_P(CCITTInterop, OurStreamDecodesInLibtiffAndOurs) {
    const Variant& v = GetParam();
    const uint32_t widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 31, 33, 1728, 2560, 2561, 6920};
    for (uint32_t w : widths) {
        SCOPED_TRACE("width " + std::to_string(w));
        BitImage img = worst_image(w, w > 100 ? 12 : 24, w);
        img.clean_padding();
        std::vector<uint8_t> strip = encode(img, v);
        expect_end_marker(strip, v);
        EXPECT_EQ(image_diff(libtiff_decode(strip, w, img.height, tiff_codec(v)), img), "");
        EXPECT_EQ(image_diff(decode(strip, w, img.height, v, w < 50 ? 1 : 1024), img), "");
    }
}

TEST_P(CCITTInterop, LibtiffStreamDecodesInOurs) {
    const Variant& v = GetParam();
    if (!v.end_marker && v.kind != Kind::mh) GTEST_SKIP() << "libtiff always ends G3 2D and G4 its own way";
    for (uint32_t w : {1u, 7u, 40u, 1728u, 2561u}) {
        SCOPED_TRACE("width " + std::to_string(w));
        BitImage img = page_image(w, 30, w + 7);
        img.clean_padding();
        std::vector<uint8_t> strip = libtiff_encode(img, tiff_codec(v));
        EXPECT_EQ(image_diff(decode(strip, w, img.height, v), img), "");
    }
}

TEST_P(CCITTInterop, ResetGivesTheSameBytes) {
    const Variant& v = GetParam();
    BitImage img = page_image(300, 40, 3);
    RstRead* src = new RawSource(img);
    RstRead* enc = nullptr;
    if (v.kind == Kind::mh) {
        RstMHOption o(v.end_marker, false, v.eol, false, v.fill);
        enc = RstEncodeMH::create(src, &o);
    } else if (v.kind == Kind::mr) {
        RstMROption o(v.end_marker, false, false, v.fill, v.k);
        enc = RstEncodeMR::create(src, &o);
    } else {
        RstMMROption o(v.end_marker, false, v.fill);
        enc = RstEncodeMMR::create(src, &o);
    }
    std::vector<uint8_t> first = drain(enc);
    enc->reset();
    std::vector<uint8_t> second = drain(enc);
    enc->release();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

INSTANTIATE_TEST_SUITE_P(Variants, CCITTInterop, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CCITTInterop, TiffcpReadsOurG4) {
    BitImage img = page_image(1728, 50, 11);
    img.clean_padding();
    std::vector<uint8_t> strip = encode(img, kVariants[9]);
    std::string in = temp_path("g4.tif"), out = temp_path("plain.tif");
    TIFF* t = TIFFOpen(in.c_str(), "w");
    write_tags(t, img.width, img.height, {COMPRESSION_CCITTFAX4, 0});
    TIFFWriteRawStrip(t, 0, strip.data(), tmsize_t(strip.size()));
    TIFFClose(t);
    ASSERT_EQ(m714e::test::shell("tiffcp -c none " + in + " " + out + " 2>&1"), 0);
    TIFF* r = TIFFOpen(out.c_str(), "r");
    ASSERT_NE(r, nullptr);
    std::vector<uint8_t> row(size_t(TIFFScanlineSize(r)));
    for (uint32_t y = 0; y < img.height; ++y) {
        ASSERT_EQ(TIFFReadScanline(r, row.data(), y), 1);
        ASSERT_EQ(std::memcmp(row.data(), img.row(y), img.stride()), 0) << "line " << y;
    }
    TIFFClose(r);
}

// Height 0 gives no bytes and no end marker.
TEST(CCITTEncoder, EmptyImageGivesNoBytes) {
    for (const Variant& v : kVariants) EXPECT_TRUE(encode(make_image(100, 0), v).empty()) << v.name;
}

TEST(CCITTEncoder, RefusesNormalGrayAndNull) {
    class GraySource : public RawSource {
    public:
        using RawSource::RawSource;
        void header(RstHeader& h) override {
            RawSource::header(h);
            h.color_type = RstColorType::gray();
        }
    };
    RstRead* src = new GraySource(make_image(8, 1));
    try {
        RstEncodeMMR::create(src, nullptr);
        ADD_FAILURE() << "normal gray accepted";
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_UNSUITABLE);
    }
    src->release();
    try {
        RstEncodeMH::create(nullptr, nullptr);
        ADD_FAILURE() << "null accepted";
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_ARGUMENT);
    }
}

TEST(CCITTEncoder, DefaultsFrameTheStream) {
    BitImage img = make_image(1728, 2);
    RstRead* enc = RstEncodeMH::create(new RawSource(img), nullptr);
    std::vector<uint8_t> mh = drain(enc);
    enc->release();
    // Twice EOL, white 1728 (010011011) and white 0 (00110101), then six EOLs: 2 * 29 + 72
    // bits, padded.
    ASSERT_EQ(mh.size(), size_t((2 * 29 + 72 + 7) / 8));
    EXPECT_EQ(mh[0], 0x00);
    EXPECT_EQ(mh[1], 0x14);  // 0000 | 0001 0100 : EOL ends, make-up 1728 begins
}

TEST(CCITTOptions, CloneAndMRAlwaysHasEols) {
    RstMROption mr(true, true, true, false, 2);
    EXPECT_TRUE(mr.eol);
    std::unique_ptr<RstCodingOption> c(mr.clone());
    auto* copy = dynamic_cast<RstMROption*>(c.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->encode_type(), 2);
    EXPECT_EQ(copy->k, 2);
    EXPECT_TRUE(copy->uncompressed && copy->spare && !copy->fill && copy->end_marker);
    std::unique_ptr<RstCodingOption> mh(RstMHOption(false, false, false, true, true).clone());
    EXPECT_EQ(mh->encode_type(), 1);
    EXPECT_TRUE(static_cast<RstMHOption*>(mh.get())->fill);
    std::unique_ptr<RstCodingOption> mmr(RstMMROption(true, false, true).clone());
    EXPECT_EQ(mmr->encode_type(), 3);
}

// Damaged data: the lines before the damage come out as coded, the stage still delivers the
// header's height, and the damage is a warning, not an exception.
struct Damage {
    const char* name;
    int variant;           // index into kVariants
    uint32_t coded_lines;  // lines actually coded
    double keep;           // fraction of the stream kept (1: whole)
    double flip_at;        // where in the kept stream a byte is inverted (0.5: its middle), -1 none
    uint32_t intact;       // lines that must equal the source: those coded wholly before the damage
    bool tail_recovers;    // the last line equals the source again
};

class CCITTDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(CCITTDamage, DeliversWhatDecodesAndWarns) {
    const Damage& d = GetParam();
    const Variant& v = kVariants[d.variant];
    const uint32_t height = 40;
    BitImage img = page_image(500, height, 5);
    img.clean_padding();
    BitImage coded = img;
    coded.height = d.coded_lines;
    coded.bits.resize(size_t(coded.stride()) * d.coded_lines);
    std::vector<uint8_t> strip = encode(coded, v);
    strip.resize(size_t(double(strip.size()) * d.keep));
    size_t damage = strip.size();
    if (d.flip_at >= 0) {
        damage = size_t(double(strip.size()) * d.flip_at);
        ASSERT_LT(damage, strip.size()) << "the damage stays inside the stream";
        strip[damage] ^= 0xFF;
    }
    // The lines the table calls intact, with their end code, are coded before the damage.
    BitImage before = img;
    before.height = d.intact;
    before.bits.resize(size_t(before.stride()) * d.intact);
    ASSERT_LE(encode(before, v).size(), damage) << "the table's intact lines reach into the damage";
    rst_context()->exchange_status(RST_NO_REPORT);
    BitImage out = decode(strip, img.width, height, v);
    EXPECT_GT(rst_context()->last_status(), 1) << "a warning was recorded";
    for (uint32_t y = 0; y < d.intact; ++y)
        for (uint32_t x = 0; x < img.width; ++x) ASSERT_EQ(out.get(x, y), img.get(x, y)) << x << "," << y;
    if (d.tail_recovers) {
        for (uint32_t x = 0; x < img.width; ++x) ASSERT_EQ(out.get(x, height - 1), img.get(x, height - 1));
    }
    if (d.coded_lines < height) {
        for (uint32_t y = d.coded_lines; y < height; ++y)
            for (uint32_t x = 0; x < img.width; ++x) ASSERT_FALSE(out.get(x, y)) << "after the end: white";
    }
}

const Damage kDamage[] = {
    {"MH_truncated", 0, 40, 0.5, -1, 21, false},
    {"MH_early_RTC", 0, 25, 1.0, -1, 25, false},
    {"MH_bad_line_resyncs", 0, 40, 1.0, 0.5, 21, true},
    {"MR_truncated", 6, 40, 0.5, -1, 14, false},
    {"MR_early_RTC", 6, 25, 1.0, -1, 25, false},
    {"MR_bad_line_resyncs", 4, 40, 1.0, 0.5, 21, true},
    {"MMR_truncated", 9, 40, 0.5, -1, 21, false},
    {"MMR_early_EOFB", 9, 25, 1.0, -1, 25, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, CCITTDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// The two-dimensional decoder takes most codes in a loop that needs eight of the chunk's bytes
// at hand, and leaves the rest to its code by code loop; read a byte a chunk, a stream goes
// code by code nearly throughout. Whatever the damage, both deliver the same lines and warning.
TEST(CCITTDamage, AByteAChunkDecodesAsWholeChunks) {
    BitImage img = page_image(700, 30, 11);
    img.clean_padding();
    for (int variant : {6, 9}) {
        const std::vector<uint8_t> clean = encode(img, kVariants[variant]);
        for (double at : {-1.0, 0.15, 0.4, 0.65, 0.9}) {
            std::vector<uint8_t> strip = clean;
            if (at >= 0) strip[size_t(double(strip.size()) * at)] ^= 0x5A;
            rst_context()->exchange_status(RST_NO_REPORT);
            const BitImage whole = decode(strip, img.width, img.height, kVariants[variant], 4096);
            const int whole_status = rst_context()->last_status();
            rst_context()->exchange_status(RST_NO_REPORT);
            const BitImage bytewise = decode(strip, img.width, img.height, kVariants[variant], 1);
            EXPECT_EQ(rst_context()->last_status(), whole_status) << kVariants[variant].name << " damaged at " << at;
            EXPECT_TRUE(whole.bits == bytewise.bits) << kVariants[variant].name << " damaged at " << at;
        }
    }
    rst_context()->exchange_status(RST_NO_REPORT);
}

// The run-list painter has the decoder paint a clean line from its changing elements, and a
// line that fails from its run list: clean, damaged or cut short, every coding gives the lines
// and the warning its run lists give, on a page of short runs and one whose lines start black
// (a white run of 0).
TEST(CCITTDamage, PaintedLinesAreTheRunListsLines) {
    const BitImage pages[] = {page_image(700, 30, 11), worst_image(333, 30, 5)};
    for (const BitImage& page : pages) {
        BitImage img = page;
        img.clean_padding();
        for (const Variant& v : kVariants) {
            const std::vector<uint8_t> clean = encode(img, v);
            for (double at : {-1.0, 0.1, 0.45, 0.8, 2.0}) {
                std::vector<uint8_t> strip = clean;
                if (at > 1) strip.resize(strip.size() * 2 / 3);
                else if (at >= 0) strip[size_t(double(strip.size()) * at)] ^= 0x5A;
                // The status recorded, or the one thrown when no line decoded.
                const auto run = [&](bool runs, BitImage& out) {
                    rst_context()->exchange_status(RST_NO_REPORT);
                    try {
                        out = decode(strip, img.width, img.height, v, 1024, runs);
                    } catch (const RstStatus& status) {
                        return status.status() - 1000;
                    }
                    return rst_context()->last_status();
                };
                BitImage painted, listed;
                const int painted_status = run(false, painted);
                EXPECT_EQ(run(true, listed), painted_status) << v.name << " " << at;
                EXPECT_EQ(image_diff(painted, listed), "") << v.name << " " << at;
            }
        }
    }
    rst_context()->exchange_status(RST_NO_REPORT);
}

// An empty strip, and one whose every line is a bad code (0000001 is no code of any table).
TEST(CCITTDamage, NothingDecodableIsAnError) {
    for (const std::vector<uint8_t>& strip : {std::vector<uint8_t>{}, std::vector<uint8_t>(300, 0x02)}) {
        for (int variant : {0, 3, 6, 9}) {
            try {
                decode(strip, 100, 5, kVariants[variant]);
                ADD_FAILURE() << kVariants[variant].name << ": undecodable strip accepted, " << strip.size() << " bytes";
            } catch (const RstStatus& s) {
                EXPECT_LE(s.status(), 0);
            }
        }
    }
}

TEST(CCITTDecoder, RefusesWrongEncodeType) {
    RstRead* src = new CodedSource({}, 8, 1, RST_ENCODE_RAW);
    try {
        RstDecodeMMR::create(src, nullptr);
        ADD_FAILURE();
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_UNSUITABLE);
    }
    src->release();
}

}  // namespace

namespace {

// Skipped source lines are not coded, and the next line is coded against the last one that
// was; a decoder reset starts again from an all-white reference line.
TEST(CCITTStages, SkipCodesNothingAndResetDecodesAgain) {
    BitImage img = page_image(333, 20, 9);
    img.clean_padding();
    for (int kind = 0; kind < 3; ++kind) {
        const Variant& v = kVariants[kind == 0 ? 0 : kind == 1 ? 5 : 9];
        SCOPED_TRACE(v.name);
        RstRead* src = new RawSource(img);
        RstRead* enc = kind == 0   ? static_cast<RstRead*>(RstEncodeMH::create(src, nullptr))
                       : kind == 1 ? static_cast<RstRead*>(RstEncodeMR::create(src, nullptr))
                                   : static_cast<RstRead*>(RstEncodeMMR::create(src, nullptr));
        std::vector<uint8_t> strip, buf(size_t(enc->read_size()));
        int n = enc->read(buf.data());  // MH and MR: one line; MMR: until a byte completes
        strip.insert(strip.end(), buf.begin(), buf.begin() + n);
        EXPECT_EQ(enc->skip(3), 3);
        std::vector<uint8_t> rest = drain(enc);
        enc->release();
        strip.insert(strip.end(), rest.begin(), rest.end());
        uint32_t first = kind == 2 ? 0 : 1;
        if (kind == 2) {
            // MMR's first read codes lines until a byte is complete: count them by decoding.
            for (first = 1; first < img.height; ++first) {
                BitImage probe = img;
                probe.height = first;
                probe.bits.resize(size_t(probe.stride()) * first);
                if (encode(probe, {"", Kind::mmr, false, false, false, 0}).size() > size_t(n)) break;
            }
        }
        BitImage expect = make_image(img.width, img.height - 3);
        for (uint32_t y = 0, out = 0; y < img.height; ++y) {
            if (y >= first && y < first + 3) continue;
            std::memcpy(expect.bits.data() + out++ * expect.stride(), img.row(y), img.stride());
        }
        EXPECT_EQ(image_diff(decode(strip, img.width, expect.height, v), expect), "");

        RstRead* dec = RstDecodeRLE::create(RstDecodeMMR::create(
            new CodedSource(encode(img, kVariants[9]), img.width, img.height, RST_ENCODE_MMR), nullptr));
        std::vector<uint8_t> a = drain(dec);
        dec->reset();
        EXPECT_EQ(drain(dec), a);
        dec->release();
    }
}

}  // namespace
