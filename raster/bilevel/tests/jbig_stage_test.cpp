// The JBIG channels, options, writers and readers: T.85 both ways against jbigkit's tools,
// T.43 streams byte by byte and read back, the refusals, and truncated streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstContext.h"
#include "RstReadCode.h"
#include "RstReadJBIG.h"
#include "RstStatus.h"
#include "RstTestSources.h"
#include "RstWriteJBIG.h"
#include "RstWriteKestrinHeader.h"
#include "jbig_channels.h"
#include "jbig_fixtures.h"
#include "../../core/tests/thrown_status.h"

namespace {

RstHeader layout(uint32_t w, uint32_t h, int bits, int samples, const RstColorType* type) {
    RstHeader r = rst_test_header(w, h, bits, samples);
    r.color_type = type;
    return r;
}

template <class Writer, class Option>
Bytes write_stage(RstRead* source, const Option* option) {
    MemoryOutputStorage out(4096);
    RstWrite* w = nullptr;
    try {
        w = Writer::create(source, &out, option, 0);
    } catch (...) {
        source->release();  // a refused creation leaves the source to its caller
        throw;
    }
    EXPECT_NE(w, nullptr);
    if (!w) return {};
    while (w->write() > 0) {
    }
    w->release();
    return bytes_of(out);
}

Bytes write_t85(const BitImage& img, const RstEncodeJBIGT85Option* option) {
    return write_stage<RstWriteJBIGT85>(new RawSource(img), option);
}

struct ReadBack {
    RstHeader header;
    Bytes rows;
    uint32_t lines = 0;
};

template <class Reader>
ReadBack read_stage(const Bytes& data, uint32_t max_lines = 1u << 20) {
    ByteArrayInputStorage in(data.data(), int(data.size()));
    ReadBack r;
    RstRead* reader = Reader::create(&in, nullptr);
    if (!reader) return r;
    reader->header(r.header);
    Bytes line(size_t(reader->read_size()));
    while (r.lines < max_lines && reader->read(line.data()) > 0) {
        r.rows.insert(r.rows.end(), line.begin(), line.end());
        ++r.lines;
    }
    reader->release();
    return r;
}

// ---- T.85 against jbigkit ----

TEST(JbigT85, OurStreamsDecodeInJbigkitAtEveryOption) {
    TempDir dir;
    const struct { int32_t l0, mx, options; } opts[] = {{0, 0, 0}, {128, 0, 8}, {16, 0, 64}, {7, 127, 72}, {1, 0, 8}, {0, 0, 0x28}};
    std::vector<uint32_t> widths;
    for (uint32_t w = 1; w <= 70; ++w) widths.push_back(w);
    widths.insert(widths.end(), {1728, 2560, 4961});
    for (uint32_t w : widths)
        for (const auto& o : opts) {
            if (w <= 70 && (&o - opts) % 2 != int(w % 2)) continue;  // half the options at small widths
            const BitImage img = page_image(w, w > 70 ? 150 : 37, w);
            const RstEncodeJBIGT85Option option(o.l0, o.mx, o.options);
            write_file(dir.file("o.jbg"), write_t85(img, &option));
            // Both tools at the large widths, one of them in turn at the small ones.
            const char* tools[] = {"jbgtopbm85", "jbgtopbm"};
            for (const char* tool : tools) {
                if (w <= 70 && (tool == tools[0]) != (w % 4 < 2)) continue;
                ASSERT_EQ(run(std::string(tool) + " " + dir.file("o.jbg") + " " + dir.file("o.pbm")), 0) << tool << " width " << w;
                EXPECT_TRUE(same_pixels(read_pbm(dir.file("o.pbm")), img)) << tool << " width " << w << " options " << o.options;
            }
        }
}

TEST(JbigT85, JbigkitStreamsDecodeInOurs) {
    TempDir dir;
    BitImage img = page_image(1728, 300, 11);
    // A dithered band makes the tools move the AT pixel.
    for (uint32_t y = 100; y < 180; ++y)
        for (uint32_t x = 0; x < 1728; ++x) img.set(x, y, ((x * 7 + y * 3) % 5) < 2);
    write_pbm(dir.file("i.pbm"), img);
    const char* commands[] = {
        "pbmtojbg85 -p 0", "pbmtojbg85 -p 8", "pbmtojbg85 -p 64", "pbmtojbg85 -p 72", "pbmtojbg85 -s 16 -m 127 -p 8",
        "pbmtojbg85 -C hello -p 8", "pbmtojbg85 -Y 500 200 -p 8", "pbmtojbg85 -Y 500 299 -p 8",
        "pbmtojbg -q -p 0", "pbmtojbg -q -p 8", "pbmtojbg -q -p 72 -o 0", "pbmtojbg -q -r -p 8", "pbmtojbg -q -s 5 -m 20 -p 8",
        "pbmtojbg -q -f", "pbmtojbg -q -c -p 8",
    };
    for (const char* command : commands) {
        ASSERT_EQ(run(std::string(command) + " " + dir.file("i.pbm") + " " + dir.file("i.jbg")), 0) << command;
        const ReadBack r = read_stage<RstReadJBIGT85>(read_file(dir.file("i.jbg")));
        ASSERT_EQ(r.lines, 300u) << command;
        EXPECT_EQ(r.rows, img.bits) << command;
    }
}

// pbmtojbg codes a page above 640 × 480 in resolution layers unless told otherwise; such a
// stream, and one that starts above the lowest layer, is refused as layered, not as memory.
TEST(JbigT85, LayeredStreamsAreRefusedAsLayered) {
    TempDir dir;
    const BitImage img = page_image(1728, 1100, 5);
    write_pbm(dir.file("i.pbm"), img);
    const std::string text = "RstReadJBIGT85::private_header() - the stream is coded in resolution layers (DL or D above "
                             "0): only a single-layer JBIG image is read.";
    for (const char* command : {"pbmtojbg", "pbmtojbg -d 1 -p 0", "pbmtojbg -d 3 -l 1"}) {
        ASSERT_EQ(run(std::string(command) + " " + dir.file("i.pbm") + " " + dir.file("i.jbg")), 0) << command;
        const Bytes data = read_file(dir.file("i.jbg"));
        ASSERT_GE(data.size(), 20u);
        ASSERT_NE(data[0] | data[1], 0) << command;  // DL or D above 0
        ByteArrayInputStorage in(data.data(), int(data.size()));
        EXPECT_EQ(thrown_status([&] { (void)RstReadJBIGT85::create(&in, nullptr); }), -14) << command;
        EXPECT_EQ(rst_context()->last_text(), text) << command;
        EXPECT_EQ(in.tell(), 0) << command;
    }
    // The same page in one layer reads.
    ASSERT_EQ(run("pbmtojbg -q " + dir.file("i.pbm") + " " + dir.file("i.jbg")), 0);
    const ReadBack r = read_stage<RstReadJBIGT85>(read_file(dir.file("i.jbg")));
    EXPECT_EQ(r.rows, img.bits);
}

// A T.85 stream with the 0x00 bytes that end a stripe's coded data taken out: T.82 lets a
// decoder supply them, this coder never writes them, jbigkit's often does (one or more before
// SDNORM). Stuffed 0xFF 0x00 pairs stay; the streams compared carry no marker segment with a
// payload (no ATMOVE, NEWLEN or COMMENT).
Bytes without_trailing_zeros(const Bytes& s) {
    Bytes out(s.begin(), s.begin() + std::min<std::ptrdiff_t>(20, std::ptrdiff_t(s.size())));
    size_t zeros = 0;
    const auto release_zeros = [&] {
        out.insert(out.end(), zeros, 0);
        zeros = 0;
    };
    for (size_t i = 20; i < s.size(); ++i) {
        if (s[i] == 0xFF && i + 1 < s.size()) {
            const uint8_t next = s[++i];
            if (next == 0x02 || next == 0x03)
                zeros = 0;  // SDNORM or SDRST ends the stripe's data
            else
                release_zeros();
            out.push_back(0xFF);
            out.push_back(next);
        } else if (s[i] == 0) {
            ++zeros;
        } else {
            release_zeros();
            out.push_back(s[i]);
        }
    }
    release_zeros();
    return out;
}

// Both coders follow T.82's encoder decision for decision; where they part is only the trailing
// 0x00 bytes of a stripe, which this coder drops as its flush prescribes. Pages of several
// sizes and densities, every option bit pbmtojbg85 takes, stripes of 128, 8 and 3 lines; the
// tool runs once for all files.
TEST(JbigT85, EqualBytesToJbigkitButTheTrailingZerosOfAStripe) {
    TempDir dir;
    struct Case {
        BitImage img;
        uint32_t l0;
        int32_t options;
    };
    std::vector<Case> cases;
    for (uint32_t seed : {3u, 17u, 36u, 38u})
        for (uint32_t l0 : {128u, 8u, 3u})
            for (int32_t options : {0, 8, 64, 72})
                cases.push_back({seed == 3 ? page_image(1728, 200, seed) : page_image(97 + seed * 13, 40 + seed, seed),
                                 l0, options});
    std::string script;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string n = std::to_string(i);
        write_pbm(dir.file(n + ".pbm"), cases[i].img);
        script += "pbmtojbg85 -m 0 -s " + std::to_string(cases[i].l0) + " -p " + std::to_string(cases[i].options) + " " +
                  dir.file(n + ".pbm") + " " + dir.file(n + ".jbg") + " && ";
    }
    ASSERT_EQ(run(script + "true"), 0);
    size_t trailing = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << " l0 " << c.l0 << " options " << c.options);
        const RstEncodeJBIGT85Option option(int32_t(c.l0), 0, c.options);
        const Bytes ours = write_t85(c.img, &option);
        const Bytes theirs = read_file(dir.file(std::to_string(i) + ".jbg"));
        ASSERT_GT(theirs.size(), 20u);
        EXPECT_EQ(without_trailing_zeros(ours), ours);
        EXPECT_EQ(ours, without_trailing_zeros(theirs));
        trailing += theirs.size() != ours.size();
    }
    // The pages are chosen so that jbigkit's trailing zeros do occur.
    EXPECT_GT(trailing, 0u);
}

// ---- options and stages ----

TEST(JbigOptions, CloneKeepsClassAndFields) {
    const RstEncodeJBIGT85Option a(64, 9, 0x48);
    std::unique_ptr<RstEncodeJBIGT85Option> ca(a.clone());
    EXPECT_EQ(ca->encode_type(), RST_ENCODE_JBIG_T85);
    EXPECT_EQ(std::make_tuple(ca->l0, ca->mx, ca->options), std::make_tuple(64, 9, 0x48));
    const RstEncodeJBIGT43Option b(32, 3, 300, 0x81);
    std::unique_ptr<RstEncodeJBIGT43Option> cb(b.clone());
    EXPECT_EQ(cb->encode_type(), RST_ENCODE_JBIG_T43);
    EXPECT_EQ(std::make_tuple(cb->l0, cb->mx, cb->resolution, cb->options), std::make_tuple(32, 3, 300, 0x81));
}

TEST(JbigOptions, ZeroAndWrappedValuesCodeLikeTheDefaults) {
    const BitImage img = page_image(100, 40, 1);
    const Bytes defaults = write_t85(img, nullptr);
    const RstEncodeJBIGT85Option zero(0, 0, 0), wrapped(0, 256, 0x100);
    EXPECT_EQ(write_t85(img, &zero), defaults);
    EXPECT_EQ(write_t85(img, &wrapped), defaults);
    for (int32_t mx : {128, 255}) {
        const RstEncodeJBIGT85Option bad(0, mx, 0);
        EXPECT_EQ(thrown_status([&] { write_t85(img, &bad); }), -2) << mx;
    }
}

TEST(JbigStages, RefusedSourcesAndStorages) {
    MemoryOutputStorage out(256);
    const BitImage img = make_image(8, 2);
    RstHeader coded = layout(8, 2, 1, 1, RstColorType::gray_reverse());
    const Bytes data(4, 0);
    ByteArrayInputStorage in(data.data(), int(data.size()));
    RstRead* code = RstReadCode::create(&in, coded, false);
    EXPECT_EQ(thrown_status([&] { RstWriteJBIGT85::create(code, nullptr, nullptr, 0); }), -5);
    code->release();
    RstRead* raw = new RawSource(img);
    EXPECT_EQ(thrown_status([&] { RstWriteJBIGT85::create(raw, nullptr, nullptr, 0); }), -2);
    raw->release();
    EXPECT_EQ(thrown_status([&] { RstWriteJBIGT85::create(nullptr, &out, nullptr, 0); }), -2);
    EXPECT_EQ(thrown_status([&] { RstPushWriteT85::create(&out, layout(8, 2, 2, 1, RstColorType::gray()), nullptr, 0); }), -3);
    EXPECT_EQ(thrown_status([&] { RstPushWriteT85::create(&out, layout(8, 2, 8, 1, RstColorType::gray()), nullptr, 0); }), -3);
    RstPushWriteT43* gray = nullptr;
    EXPECT_EQ(thrown_status([&] { gray = RstPushWriteT43::create(&out, layout(8, 2, 8, 1, RstColorType::gray()), nullptr, 0); }), 1);
    ASSERT_NE(gray, nullptr);
    gray->release();
    EXPECT_EQ(thrown_status([&] { RstPushWriteT43::create(&out, layout(8, 2, 1, 1, RstColorType::gray_reverse()), nullptr, 0); }), -3);
}

TEST(JbigStages, AFaxPageReadsBackAsReversedGrayLines) {
    const BitImage img = page_image(1728, 2200, 6);
    const ReadBack r = read_stage<RstReadJBIGT85>(write_t85(img, nullptr));
    EXPECT_EQ(r.header.width, 1728u);
    EXPECT_EQ(r.header.height, 2200u);
    EXPECT_EQ(r.header.bits_per_sample, 1);
    EXPECT_EQ(r.header.color_type, RstColorType::gray_reverse());
    EXPECT_EQ(r.lines, 2200u);
    EXPECT_EQ(r.rows, img.bits);
}

TEST(JbigStages, ResetHalfwayStartsAgainAtTheFirstLine) {
    const BitImage img = page_image(99, 60, 2);
    const Bytes data = write_t85(img, nullptr);
    ByteArrayInputStorage in(data.data(), int(data.size()));
    RstReadJBIGT85* reader = RstReadJBIGT85::create(&in, nullptr);
    ASSERT_NE(reader, nullptr);
    Bytes line(size_t(reader->read_size()));
    for (int i = 0; i < 30; ++i) ASSERT_GT(reader->read(line.data()), 0);
    reader->reset();
    for (uint32_t y = 0; y < 60; ++y) {
        ASSERT_EQ(reader->read(line.data()), int(img.stride()));
        EXPECT_EQ(Bytes(line.begin(), line.end()), Bytes(img.row(y), img.row(y) + img.stride())) << y;
    }
    EXPECT_EQ(reader->read(line.data()), 0);
    reader->release();
}

TEST(JbigStages, AT85StreamIsNoT43Stream) {
    const Bytes data = write_t85(page_image(40, 10, 1), nullptr);
    ByteArrayInputStorage in(data.data(), int(data.size()));
    in.seek(0);
    EXPECT_EQ(thrown_status([&] { RstReadJBIGT43::private_header(&in); }), -1);
    EXPECT_EQ(in.tell(), 0);
    int status = 0;
    EXPECT_EQ(jbig_t43_open_decoder(&in, &status), nullptr);
    EXPECT_EQ(status, -12);
    EXPECT_EQ(in.tell(), 0);
}

TEST(JbigStages, TruncatedStreamsKeepTheirLinesAtEveryLength) {
    const BitImage img = page_image(37, 24, 5);
    const RstEncodeJBIGT85Option option(8, 0, 8);
    const Bytes full = write_t85(img, &option);
    for (size_t n = 0; n < full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + long(n));
        if (n < 20) {
            EXPECT_LT(thrown_status([&] { read_stage<RstReadJBIGT85>(cut); }), 0) << n << ": no header, no reader";
            continue;
        }
        ReadBack r;
        ASSERT_EQ(thrown_status([&] { r = read_stage<RstReadJBIGT85>(cut); }), 1) << n;
        ASSERT_EQ(r.lines, 24u) << n << ": white lines fill up to the height";
        EXPECT_EQ(rst_context()->last_status(), 11) << n;
        uint32_t kept = 0;
        while (kept < 24 && std::equal(img.row(kept), img.row(kept) + img.stride(), r.rows.begin() + long(kept) * img.stride())) ++kept;
        for (uint32_t y = kept; y < 24; ++y)
            EXPECT_TRUE(std::all_of(r.rows.begin() + long(y) * img.stride(), r.rows.begin() + long(y + 1) * img.stride(),
                                    [](uint8_t b) { return b == 0; }))
                << n << " line " << y;
    }
}

TEST(JbigStages, IncompleteImageIsReportedOnRelease) {
    MemoryOutputStorage out(256);
    RstPushWriteT85* push = RstPushWriteT85::create(&out, layout(16, 10, 1, 1, RstColorType::gray_reverse()), nullptr, 0);
    ASSERT_NE(push, nullptr);
    const uint8_t line[2] = {0x81, 0x18};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(push->write(line), 2);
    EXPECT_EQ(push->write(line), 0) << "an 11th line does not reach the coder";
    rst_context()->exchange_status(1);
    push->release();
    EXPECT_EQ(rst_context()->last_status(), 1);
    RstPushWriteT85* cut = RstPushWriteT85::create(&out, layout(16, 10, 1, 1, RstColorType::gray_reverse()), nullptr, 0);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->write(line), 2);
    cut->release();
    EXPECT_EQ(rst_context()->last_status(), RST_WARNING_SHORT_DATA);
}

// ---- T.43 ----

Bytes write_t43(const RstHeader& h, const Bytes& rows, const RstEncodeJBIGT43Option* option) {
    return write_stage<RstWriteJBIGT43>(RstTestRowSource::create(h, rows), option);
}

TEST(JbigT43, ThreeBitRgbPixelWritesTheDocumentedStream) {
    const Bytes s = write_t43(layout(1, 1, 1, 3, RstColorType::rgb()), {0xA0}, nullptr);
    const Bytes version = {0xFF, 0xE1, 0x00, 0x12, 'G', '3', 'F', 'A', 'X', 0x00, 0x07, 0xCD, 0x00, 200, 0x00, 0x00, 3, 0, 0, 0};
    const Bytes end = {0xFF, 0xE1, 0x00, 0x08, 'G', '3', 'F', 'A', 'X', 0xFF};
    ASSERT_GT(s.size(), 2 + 20 + 10 + 20u);
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 2), (Bytes{0xFF, 0xA8}));
    EXPECT_EQ(Bytes(s.begin() + 2, s.begin() + 22), version);
    EXPECT_EQ(Bytes(s.begin() + 22, s.begin() + 32), end);
    const Bytes bih(s.begin() + 32, s.begin() + 52);
    EXPECT_EQ(bih[2], 3) << "P";
    EXPECT_EQ(bih[18], 3) << "ORDER ILEAVE + SMID";
    EXPECT_EQ(sdnorm_offsets(s, 52).size(), 3u) << "one stripe per plane";
    EXPECT_EQ(Bytes(s.end() - 2, s.end()), (Bytes{0xFF, 0xA9}));
    const ReadBack r = read_stage<RstReadJBIGT43>(s);
    EXPECT_EQ(r.header.color_type, RstColorType::rgb());
    EXPECT_EQ(r.rows, Bytes{0xA0});
}

TEST(JbigT43, LayoutsReadBackTheirPixels) {
    const struct { const char* name; int bits, samples; const RstColorType* type; int32_t options; const RstColorType* back; } cases[] = {
        {"RGB", 1, 3, RstColorType::rgb(), 0, RstColorType::rgb()},
        {"CMYK 4 bits plane by plane", 1, 4, RstColorType::cmyk(), 1, RstColorType::cmyk()},
        {"gray", 8, 1, RstColorType::gray(), 8, RstColorType::lstar()},
        {"ITU L*a*b* 24 bits", 8, 3, RstLABColorType::itu_instance(), 0x80, RstLABColorType::itu_instance()},
    };
    for (const auto& k : cases) {
        const RstHeader h = layout(61, 45, k.bits, k.samples, k.type);
        Bytes rows(size_t(h.line_size()) * h.height);
        std::mt19937 rng(7);
        for (uint8_t& b : rows) b = uint8_t(rng() % 3 ? rng() : 0);
        for (uint32_t y = 0; y < h.height; ++y) {
            uint8_t& last = rows[size_t(y + 1) * h.line_size() - 1];
            const int used = int(61 * k.bits * k.samples % 8);
            if (used) last &= uint8_t(0xFF << (8 - used));
        }
        const RstEncodeJBIGT43Option option(16, 0, 300, k.options);
        const Bytes s = write_t43(h, rows, &option);
        if (k.options & 0x80) {
            EXPECT_EQ(s[7], '4') << k.name;
        }
        const ReadBack r = read_stage<RstReadJBIGT43>(s);
        EXPECT_EQ(r.header.color_type, k.back) << k.name;
        EXPECT_EQ(r.header.bits_per_sample * r.header.samples_per_pixel, k.bits * k.samples) << k.name;
        EXPECT_EQ(r.rows, rows) << k.name;
        ByteArrayInputStorage in(s.data(), int(s.size()));
        std::unique_ptr<RstReadJBIGT43Header> ph(RstReadJBIGT43::private_header(&in));
        EXPECT_EQ(ph->resolution, 300) << k.name;
    }
}

TEST(JbigT43, LabWritesGamutAndIlluminantAndGrayCodedPlanes) {
    const RstHeader h = layout(20, 3, 8, 3, RstLABColorType::itu_instance());
    Bytes rows(60 * 3);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 37);
    const Bytes s = write_t43(h, rows, nullptr);
    const Bytes gamut = {0xFF, 0xE1, 0x00, 0x14, 'G', '3', 'F', 'A', 'X', 0x01, 0, 0, 0, 100, 0, 128, 0, 1, 0, 96, 0, 1};
    const Bytes illuminant = {0xFF, 0xE1, 0x00, 0x0C, 'G', '3', 'F', 'A', 'X', 0x02, 0x00, 'D', '5', '0'};
    EXPECT_EQ(Bytes(s.begin() + 22, s.begin() + 44), gamut);
    EXPECT_EQ(Bytes(s.begin() + 44, s.begin() + 58), illuminant);
    EXPECT_EQ(s[58 + 1], 0xE1) << "end of segments, no palette";
    EXPECT_EQ(s[68 + 2], 24) << "24 planes";
    EXPECT_EQ(read_stage<RstReadJBIGT43>(s).rows, rows);
    // The BIE between the segments is a JBIG image of Gray-coded planes for jbigkit.
    TempDir dir;
    write_file(dir.file("b.jbg"), Bytes(s.begin() + 68, s.end() - 2));
    ASSERT_EQ(run("jbgtopbm -b -p 0 " + dir.file("b.jbg") + " " + dir.file("p0.pbm")), 0);
    const BitImage plane0 = read_pbm(dir.file("p0.pbm"));
    ASSERT_EQ(plane0.width, 20u);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 20; ++x) EXPECT_EQ(plane0.get(x, y), bool(rows[y * 60 + x * 3] & 0x80)) << x << "," << y;
}

TEST(JbigT43, ChannelRefusals) {
    MemoryOutputStorage out(256);
    RstByteStream* stream = nullptr;
    {
        // A palette on an 8-bit gray image is refused before any palette byte is written.
        RstHeader h = layout(4, 1, 8, 1, RstColorType::gray());
        h.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 256));
        RstPushWriteT43* w = nullptr;
        EXPECT_EQ(thrown_status([&] { w = RstPushWriteT43::create(&out, h, nullptr, 0); }), -203);
        EXPECT_EQ(w, nullptr);
        const Bytes written = bytes_of(out);
        EXPECT_EQ(std::search(written.begin(), written.end(), std::begin({0xFF, 0xE3}), std::end({0xFF, 0xE3})) - written.begin(),
                  long(written.size()));
    }
    (void)stream;
    const struct { const char* name; Bytes data; int status; } opens[] = {
        {"other first marker", {0xFF, 0xD8, 0xFF, 0xE1}, -12},
        {"no marker", {1, 2, 3}, -12},
        {"wrong identifier", {0xFF, 0xA8, 0xFF, 0xE1, 0, 8, 'J', '3', 'F', 'A', 'X', 0xFF}, -3},
        {"other segment marker", {0xFF, 0xA8, 0xFF, 0xC0, 0, 8}, -3},
        {"short version segment", {0xFF, 0xA8, 0xFF, 0xE1, 0, 10, 'G', '3', 'F', 'A', 'X', 0, 1, 2}, -3},
        {"ends in a segment", {0xFF, 0xA8, 0xFF, 0xE1, 0, 0x12, 'G', '3', 'F'}, -11},
        {"palette over 256", {0xFF, 0xA8, 0xFF, 0xE3, 0, 0, 0, 16, 'G', '3', 'F', 'A', 'X', 3, 0, 0, 0, 0, 1, 1}, -50},
    };
    for (const auto& k : opens) {
        ByteArrayInputStorage in(k.data.data(), int(k.data.size()));
        int status = 0;
        EXPECT_EQ(jbig_t43_open_decoder(&in, &status), nullptr) << k.name;
        EXPECT_EQ(status, k.status) << k.name;
        EXPECT_EQ(in.tell(), 0) << k.name;
    }
}

TEST(JbigT43, EmptyPaletteAndPlaneCountMismatch) {
    const Bytes rgb = write_t43(layout(5, 2, 1, 3, RstColorType::rgb()), {0xA5, 0x00, 0x5A, 0x80}, nullptr);
    // An empty palette segment before the end of segments leaves no palette.
    Bytes with_palette(rgb.begin(), rgb.begin() + 22);
    const Bytes empty_palette = {0xFF, 0xE3, 0, 0, 0, 16, 'G', '3', 'F', 'A', 'X', 3, 0, 0, 0, 0, 0, 0};
    with_palette.insert(with_palette.end(), empty_palette.begin(), empty_palette.end());
    with_palette.insert(with_palette.end(), rgb.begin() + 22, rgb.end());
    const ReadBack r = read_stage<RstReadJBIGT43>(with_palette);
    EXPECT_FALSE(r.header.colormap);
    EXPECT_EQ(r.rows, (Bytes{0xA5, 0x00, 0x5A, 0x80}));
    // A type-0 stream whose BIH says two planes would be merged from a plane never decoded.
    Bytes two_planes = rgb;
    two_planes[32 + 2] = 2;
    ByteArrayInputStorage in(two_planes.data(), int(two_planes.size()));
    int status = 0;
    EXPECT_EQ(jbig_t43_open_decoder(&in, &status), nullptr);
    EXPECT_EQ(status, -203);
}

// A few bytes may declare millions of lines, and a T.43 decoder decodes every plane of a stripe
// before the stripe's first line (the whole image without stripe interleaving): what it would
// decode ahead, lines and pixels, is held to the largest page the device scans and refused above
// it before decoding, with its reason; an A3 page's height at this width still opens.
TEST(JbigT43, MoreDecodedAheadThanTheLargestPageIsRefusedBeforeDecoding) {
    const RstHeader h = layout(40, 16, 8, 1, RstColorType::gray());
    Bytes rows(size_t(h.line_size()) * h.height);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 7);
    const auto put32 = [](Bytes& s, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) s[at + k] = uint8_t(v >> (24 - 8 * k));
    };
    constexpr size_t kBih = 32;  // after the start marker, the version and the end-of-segments segments
    constexpr uint32_t kDeclared = 6356738;
    const struct { const char* name; int32_t options; uint32_t height, l0; int status; } cases[] = {
        {"the whole image, no stripe interleaving", 1 | 8, kDeclared, 0, -17},
        {"one stripe of every plane as tall as the image", 8, kDeclared, kDeclared, -17},
        {"one stripe of more lines than an A3 page", 8, 9923, 9923, -17},
        {"an A3 page's lines without stripe interleaving", 1 | 8, 9922, 0, 1},
    };
    for (const auto& k : cases) {
        const RstEncodeJBIGT43Option option(16, 0, 200, k.options);
        Bytes s = write_t43(h, rows, &option);
        ASSERT_GT(s.size(), kBih + 20) << k.name;
        ASSERT_EQ(s[kBih + 2], 8) << k.name << ": P";
        put32(s, kBih + 8, k.height);
        if (k.l0) put32(s, kBih + 12, k.l0);
        ByteArrayInputStorage in(s.data(), int(s.size()));
        int status = 0;
        CodecStream* channel = jbig_t43_open_decoder(&in, &status);
        if (channel) {
            status = 1;
            channel->close(channel);
        }
        EXPECT_EQ(status, k.status) << k.name << ", " << s.size() << " bytes";
        if (k.status == 1) continue;
        EXPECT_EQ(in.tell(), 0) << k.name;
        EXPECT_EQ(thrown_status([&] { (void)RstReadJBIGT43::create(&in, nullptr); }), -17) << k.name;
        EXPECT_NE(rst_context()->last_text().find("RstReadJBIGT43 - the lines to decode before the first one"),
                  std::string::npos)
            << rst_context()->last_text();
    }
}

}  // namespace
