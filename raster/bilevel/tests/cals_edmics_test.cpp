// The CALS and EDMICS header readers and their rows in the format probe: records and their
// checks, the RLC forms, the MMR records, and an ImageMagick CALS file read to its pixels.
#include <gtest/gtest.h>

#include "ByteArrayInputStorage.h"
#include "RstDecodeCCITT.h"
#include "RstDecodeRLE.h"
#include "RstImageInfo.h"
#include "RstReadCALSRasterHeader.h"
#include "RstReadEdmicsHeader.h"
#include "RstStatus.h"
#include "jbig_fixtures.h"
#include "../../core/tests/thrown_status.h"

namespace {

std::string record(const std::string& text) { return (text + std::string(128, ' ')).substr(0, 128); }

std::string cals_header(const std::vector<std::string>& first_ten, const std::string& notes = "notes: NONE") {
    std::string h;
    for (const std::string& r : first_ten) h += record(r);
    h += record(notes);
    h += std::string(5 * 128, ' ');
    return h;
}

std::vector<std::string> records(const std::string& rtype, const std::string& orient, const std::string& pels,
                                 const std::string& density, const std::string& first = "srcdocid: NONE") {
    return {first, "dstdocid: NONE", "txtfilid: NONE", "figid: NONE", "srcgph: NONE", "doccls: NONE",
            "rtype: " + rtype, "rorient: " + orient, "rpelcnt: " + pels, "rdensty: " + density};
}

TEST(CALSHeader, RecordsAndChecks) {
    const struct { const char* name; std::vector<std::string> recs; int status; } cases[] = {
        {"fax page", records("1", "000,270", "001728,002200", "0200"), 1},
        {"090,090", records("1", "090,090", "001728,002200", "0200"), 1},
        {"keyword in capitals", records("1", "000,270", "001728,002200", "0200", "SRCDOCID: NONE"), -12},
        {"045,270", records("1", "045,270", "001728,002200", "0200"), -13},
        {"000,180", records("1", "000,180", "001728,002200", "0200"), -13},
        {"rtype 5", records("5", "000,270", "001728,002200", "0200"), -13},
        {"rtype 0", records("0", "000,270", "001728,002200", "0200"), -13},
        {"zero width", records("1", "000,270", "000000,002200", "0200"), -13},
        {"negative height", records("1", "000,270", "001728,-00002", "0200"), -13},
        {"zero density", records("1", "000,270", "001728,002200", "0000"), -13},
        {"line past the limit", records("1", "000,270", "999999999,002200", "0200"), -13},
    };
    for (const auto& k : cases) {
        const std::string h = cals_header(k.recs);
        ByteArrayInputStorage in(h.data(), int(h.size()));
        RstReadCALSRasterHeader cals(&in, RstCALSRasterTypes::kFromNotes);
        EXPECT_EQ(cals.status, k.status) << k.name;
        if (k.status != 1) continue;
        EXPECT_EQ(cals.read(&in, 3), 0) << "nothing left to read";
        RstHeader out;
        cals.header(out);
        EXPECT_EQ(std::make_tuple(out.width, out.height, out.encode_type, cals.density), std::make_tuple(1728u, 2200u, 3, 200)) << k.name;
        EXPECT_EQ(out.color_type, RstColorType::gray_reverse());
    }
}

TEST(CALSHeader, BitOrderAndShortStorage) {
    const auto recs = records("1", "000,270", "001728,002200", "0200");
    const struct { const char* notes; int32_t order; } cases[] = {
        {"notes: This file is written by up bit ordering in a byte. This file is written by down bit ordering in a byte.", 1},
        {"notes: This file is written by down bit ordering in a byte.", 0},
        {"notes: NONE", 2},
    };
    for (const auto& k : cases) {
        const std::string h = cals_header(recs, k.notes);
        ByteArrayInputStorage in(h.data(), int(h.size()));
        RstReadCALSRasterHeader cals(&in, 3);
        EXPECT_EQ(cals.bit_order, k.order) << k.notes;
        in.rewind();
        EXPECT_EQ(cals.read(&in, 3), 2048);
    }
    const std::string h = cals_header(recs).substr(0, 10 * 128);
    ByteArrayInputStorage in(h.data(), int(h.size()));
    RstReadCALSRasterHeader cals(&in, 3);
    EXPECT_EQ(cals.status, 1);
    in.rewind();
    EXPECT_EQ(cals.read(&in, 3), 0);
}

Bytes be(uint32_t v, int n) {
    Bytes b;
    for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

TEST(EdmicsHeader, RunLengthForms) {
    Bytes sane = {'S', 'a', 'n', 'e'};
    for (const Bytes& p : {be(2200, 2), be(1728, 2), Bytes(262, 0), be(300, 2), Bytes(252, 0)}) sane.insert(sane.end(), p.begin(), p.end());
    ByteArrayInputStorage in1(sane.data(), int(sane.size()));
    RstReadEdmicsRLCHeader first(&in1);
    ASSERT_EQ(first.status, 1);
    RstHeader h;
    first.header(h);
    EXPECT_EQ(std::make_tuple(h.width, h.height, h.encode_type, first.resolution), std::make_tuple(1728u, 2200u, 21, 300u));
    EXPECT_EQ(first.consumed, 524);
    for (int32_t n : {0, 3}) {
        Bytes rlc = {'R', 'L', 'C', 0};
        for (const Bytes& p : {be(7, 4), be(100, 2), be(200, 2), be(0x100C8, 4), be(uint32_t(n), 4), Bytes(size_t(8 * n), 1), be(9, 4)})
            rlc.insert(rlc.end(), p.begin(), p.end());
        ByteArrayInputStorage in(rlc.data(), int(rlc.size()));
        RstReadEdmicsRLCHeader second(&in);
        EXPECT_EQ(second.status, 1) << n;
        EXPECT_EQ(second.consumed, n == 0 ? 24 : 48);
        EXPECT_EQ(second.resolution, 200u) << "the low 16 bits";
        EXPECT_EQ(second.trailing_value, 9);
    }
    for (uint32_t n : {0xFFFFFFFFu, 1000u}) {
        Bytes rlc = {'R', 'L', 'C', 0};
        for (const Bytes& p : {be(7, 4), be(100, 2), be(200, 2), be(200, 4), be(n, 4), be(9, 4)}) rlc.insert(rlc.end(), p.begin(), p.end());
        ByteArrayInputStorage in(rlc.data(), int(rlc.size()));
        EXPECT_EQ(RstReadEdmicsRLCHeader(&in).status, -11) << n;
    }
}

Bytes mmr_header(int16_t type1, int16_t value1, int16_t dpi, int16_t dpcm, int32_t lines, int32_t pels) {
    RstReadEdmicsMMRFileDesc f;
    RstReadEdmicsMMRDesc2 d2;
    RstReadEdmicsMMRDesc3 d3;
    Bytes out(f.bytes, f.bytes + sizeof f.bytes);
    out[0] = uint8_t(uint16_t(type1) >> 8);
    out[1] = uint8_t(type1);
    out[2] = uint8_t(uint16_t(value1) >> 8);
    out[3] = uint8_t(value1);
    out.insert(out.end(), d2.bytes, d2.bytes + sizeof d2.bytes);
    Bytes r3(d3.bytes, d3.bytes + sizeof d3.bytes);
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) r3[size_t(at + i)] = uint8_t(v >> (8 * (n - 1 - i)));
    };
    put(6, uint16_t(dpi), 2);
    put(8, uint16_t(dpcm), 2);
    put(124, uint32_t(lines), 4);
    put(128, uint32_t(pels), 4);
    out.insert(out.end(), r3.begin(), r3.end());
    return out;
}

TEST(EdmicsHeader, MmrRecords) {
    const struct { const char* name; int16_t type, value, dpi, dpcm; int32_t lines, pels; int status; int32_t resolution; } cases[] = {
        {"200 dpi", -1, 1, 200, 0, 2200, 1728, 1, 200},
        {"79 dots per cm", -1, 1, 0, 79, 2200, 1728, 1, 201},
        {"type -1 value 7", -1, 7, 300, 0, 10, 10, 1, 300},
        {"type 9 value 1", 9, 1, 300, 0, 10, 10, 1, 300},
        {"type 9 value 7", 9, 7, 300, 0, 10, 10, -12, 0},
        {"no lines", -1, 1, 300, 0, 0, 10, -13, 0},
        {"negative pels", -1, 1, 300, 0, 10, -5, -13, 0},
    };
    for (const auto& k : cases) {
        const Bytes data = mmr_header(k.type, k.value, k.dpi, k.dpcm, k.lines, k.pels);
        ByteArrayInputStorage in(data.data(), int(data.size()));
        RstReadEdmicsMMRHeader h(&in);
        EXPECT_EQ(h.status, k.status) << k.name;
        if (k.status != 1) continue;
        EXPECT_EQ(h.resolution(), k.resolution) << k.name;
        RstHeader out;
        h.make_header(out);
        EXPECT_EQ(std::make_tuple(out.width, out.height, out.encode_type), std::make_tuple(uint32_t(k.pels), uint32_t(k.lines), 3));
    }
}

TEST(FormatProbe, FindsEdmicsAndCalsAndRefusesDamage) {
    Bytes mmr = mmr_header(-1, 1, 0, 79, 2200, 1728);
    mmr.resize(mmr.size() + 100, 0);
    ByteArrayInputStorage in(mmr.data(), int(mmr.size()));
    std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&in, 1));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format.code, RstImageFormat::kEdmicsMmr);
    EXPECT_EQ(info->x_resolution, 201);
    const Bytes cut(mmr.begin(), mmr.begin() + 500);
    ByteArrayInputStorage short_in(cut.data(), int(cut.size()));
    EXPECT_EQ(thrown_status([&] { RstImageInfo::create(&short_in, 1); }), -11);
    const std::string bad = cals_header(records("1", "045,270", "001728,002200", "0200"));
    ByteArrayInputStorage bad_in(bad.data(), int(bad.size()));
    EXPECT_EQ(thrown_status([&] { RstImageInfo::create(&bad_in, 1); }), -13);
}

TEST(FormatProbe, AnImageMagickCalsFileDecodesToItsPixels) {
    TempDir dir;
    BitImage img = page_image(300, 200, 3);
    write_pbm(dir.file("x.pbm"), img);
    ASSERT_EQ(run("convert " + dir.file("x.pbm") + " " + dir.file("x.cal")), 0);
    const Bytes file = read_file(dir.file("x.cal"));
    ByteArrayInputStorage in(file.data(), int(file.size()));
    std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&in, 1));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format.code, RstImageFormat::kCalsRaster);
    EXPECT_EQ(std::make_tuple(info->width, info->height, info->encode_type, info->x_resolution), std::make_tuple(300u, 200u, 3, 200));
    // The T.6 body behind the 2048-byte header.
    RstRead* code = new CodedSource(Bytes(file.begin() + 2048, file.end()), 300, 200, RST_ENCODE_MMR);
    RstRead* raw = RstDecodeRLE::create(RstDecodeMMR::create(code, nullptr));
    Bytes rows, line(size_t(raw->read_size()));
    while (raw->read(line.data()) > 0) rows.insert(rows.end(), line.begin(), line.end());
    raw->release();
    EXPECT_EQ(rows, img.bits);
}

}  // namespace
