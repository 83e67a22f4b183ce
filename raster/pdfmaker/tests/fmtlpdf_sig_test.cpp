// The signature dictionary builder over the ZoviRuv bridge and the test signer in the case's
// "MY" store: the parameter checks, the date, dictionaries handed out in pieces, and a signed
// file whose /ByteRange parts openssl finds digested in the /Contents value it verifies.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "FmtLibPdfSig.h"
#include "PkiCertificate.h"
#include "openssl_seclib.h"
#include "pki_fixtures.h"
#include "signed_check.h"
#include "test_signer.h"
#include "work_folder.h"

namespace fs = std::filesystem;

namespace {

using Signer = TestSigner;

class Signature : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        work = workFolder.make();
        ASSERT_FALSE(work.empty());
        pki_test::importWithKey("signer");
        pki_test::trustTestCAs();
        ASSERT_EQ(FmtLibPdfSigCreate(&hdl), 0);
        ASSERT_EQ(FmtLibPdfSigDiskInit(hdl, 5, work.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(FmtLibPdfSigCancel(hdl), 0);
        EXPECT_EQ(FmtLibPdfSigDestroy(hdl), 0);
        for (const auto& f : fs::directory_iterator(work)) ADD_FAILURE() << "left: " << f.path();
    }
    // A dictionary read whole in pieces of `piece` bytes; the results of the calls.
    template <class Read>
    std::string readAll(uint32_t piece, Read read, std::vector<int32_t>* results = nullptr) {
        std::string out;
        std::vector<uint8_t> block(piece);
        FmtLibPdfSigBuf buf{piece, block.data()};
        for (int calls = 0; calls < 10000; ++calls) {
            uint32_t got = 0;
            const int32_t rc = read(&buf, &got);
            if (results) results->push_back(rc);
            if (rc < 0) return out;
            out.append(reinterpret_cast<char*>(block.data()), got);
            if (rc == 0) return out;
        }
        ADD_FAILURE() << "no end";
        return out;
    }

    maker_test::WorkFolder workFolder;
    fs::path work;
    FMTLIBPdfSignerParam_t* hdl = nullptr;
};

TEST_F(Signature, ParameterChecks) {
    Signer s;
    const int32_t index[1] = {0};
    const struct {
        const char* name;
        uint8_t signature, timestamp;
        uint8_t selectType;
        int32_t certNum;
        bool pair, index, time;
        int32_t tib;
        int32_t rc;
    } cases[] = {
        {"no signature", 0, 0, 2, 1, true, false, true, 0, 0},
        {"MDP", 2, 0, 2, 1, true, false, true, 0, -23},
        {"unknown type", 3, 0, 2, 1, true, false, true, 0, -23},
        {"time stamp", 1, 1, 2, 1, true, false, true, 0, -23},
        {"unknown time stamp", 1, 2, 2, 1, true, false, true, 0, -23},
        {"selection type 3", 1, 0, 3, 1, true, false, true, 0, -22},
        {"certNum 0", 1, 0, 2, 0, true, false, true, 0, -22},
        {"certNum 2", 1, 0, 2, 2, true, false, true, 0, -22},
        {"no issuer and serial", 1, 0, 2, 1, false, false, true, 0, -22},
        {"by index, no tib", 1, 0, 1, 1, false, true, true, 0, -22},
        {"by index, no array", 1, 0, 1, 1, false, false, true, 7, -22},
        {"by index: the bridge takes none", 1, 0, 1, 1, false, true, true, 7, -21},
        {"no time", 1, 0, 2, 1, true, false, false, 0, -3},
        {"signature", 1, 0, 2, 1, true, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FmtLibPdfCertSelect select{c.selectType, c.certNum, c.pair ? &s.pair : nullptr, c.index ? index : nullptr, 0, 0};
        const FmtLibPdfSigParam param{c.signature, c.timestamp, &select, 1, 0, 0, 0, 0, nullptr};
        EXPECT_EQ(FmtLibPdfSigInitInfo(hdl, &param, c.tib, c.time ? &s.time : nullptr), c.rc);
        EXPECT_EQ(hdl->status & 0xFF, c.rc == 0 ? 3u : 2u);
        EXPECT_EQ(hdl->session >= 0, c.rc == 0 && c.signature == 1) << "a session only for a signature";
        ASSERT_EQ(FmtLibPdfSigCancel(hdl), 0);
    }
    const FmtLibPdfSigParam noCertificate{1, 0, nullptr, 1, 0, 0, 0, 0, nullptr};
    EXPECT_EQ(FmtLibPdfSigInitInfo(hdl, &noCertificate, 0, &s.time), -3);
}

TEST(SignatureDate, ZonesAndLimits) {
    setenv("TZ", "UTC", 1);
    tzset();
    const struct {
        int32_t time, zone;
        int32_t rc;
        const char* text;
    } cases[] = {
        {0, 540, 0, "D:19700101090000+09'00'"},
        {86400, -300, 0, "D:19700101190000-05'00'"},
        {1700000000, 0, 0, "D:20231114221320+00'00'"},
        {0, 2460, 0, "D:19700102170000+41'00'"},
        {0, 2461, -23, nullptr},
        {0, -2461, -23, nullptr},
    };
    for (const auto& c : cases) {
        FmtLibPdfSigTime t{};
        t.time = c.time;
        t.timezone = c.zone;
        char out[kFmtLibPdfSigDate] = {};
        EXPECT_EQ(FmtLibPdfSigConv2Date(&t, out), c.rc) << c.zone;
        if (c.text) {
            EXPECT_STREQ(out, c.text);
        }
    }
}

TEST_F(Signature, FieldAndAnnotationInPieces) {
    FmtLibPdfCertSelect none{};
    const FmtLibPdfSigParam unsigned_{0, 0, &none, 1, 0, 0, 0, 0, nullptr};
    FmtLibPdfSigTime t{};
    const FmtLibPdfObjRef fields{12, 0}, page{3, 0}, value{14, 0}, appearance{15, 0};
    const FmtLibPdfSigRect rect{100.125, 200, 300.5, 250.004};
    auto field = [&](FmtLibPdfSigBuf* b, uint32_t* got) { return FmtLibPdfSigReadFieldDic(hdl, b, got, nullptr, &fields, nullptr); };
    auto annot = [&](FmtLibPdfSigBuf* b, uint32_t* got) {
        return FmtLibPdfSigReadAnnotDic(hdl, b, got, nullptr, &page, &value, &appearance, &rect, nullptr);
    };
    ASSERT_EQ(FmtLibPdfSigInitInfo(hdl, &unsigned_, 0, &t), 0);
    const std::string wholeField = readAll(4096, field), wholeAnnot = readAll(4096, annot);
    EXPECT_EQ(wholeField.rfind("/Fields 12 0 R\n/DA(/Helv 0 Tf 0 g )\n/DR <<\n", 0), 0u) << wholeField;
    EXPECT_NE(wholeField.find(">>\n>>\n/SigFlags 3\n"), std::string::npos);
    EXPECT_EQ(wholeAnnot, "/Type /Annot\n/Subtype /Widget\n/F 132\n/Rect [ 100.12 200.00 300.50 250.00 ]\n/FT /Sig\n"
                          "/P 3 0 R\n/T(Signature1)\n/V 14 0 R\n/MK <<>>\n/DA(/Helv 0 Tf 0 g )\n/AP<<\n/N 15 0 R\n>>\n");
    uint32_t got = 0;
    std::vector<uint8_t> block(64);
    FmtLibPdfSigBuf buf{64, block.data()};
    EXPECT_EQ(field(&buf, &got), -2) << "once per parameter set";

    ASSERT_EQ(FmtLibPdfSigInitInfo(hdl, &unsigned_, 0, &t), 0);
    std::vector<int32_t> results;
    EXPECT_EQ(readAll(50, field, &results), wholeField);
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results.size(), (wholeField.size() + 49) / 50);
    for (size_t i = 0; i + 1 < results.size(); ++i) EXPECT_EQ(results[i], 6);
    EXPECT_EQ(results.back(), 0);
    EXPECT_EQ(readAll(50, annot), wholeAnnot);
    // No appearance: no /DA and /AP of the widget.
    ASSERT_EQ(FmtLibPdfSigInitInfo(hdl, &unsigned_, 0, &t), 0);
    const FmtLibPdfObjRef noAppearance{0, 0};
    const std::string bare = readAll(4096, [&](FmtLibPdfSigBuf* b, uint32_t* g) {
        return FmtLibPdfSigReadAnnotDic(hdl, b, g, nullptr, &page, &value, &noAppearance, &rect, nullptr);
    });
    EXPECT_EQ(bare.find("/AP"), std::string::npos);
}

// A file signed through the builder: the bytes before the dictionary, the dictionary, the rest.
struct SignedFile {
    std::string bytes;
    uint32_t announced = 0;
    std::string dictionary;
};

SignedFile sign(FMTLIBPdfSignerParam_t* hdl, const fs::path& work, uint32_t piece, FMTLIBPdfEncHdl* enc) {
    SignedFile f;
    const std::string head = "%PDF-1.6\n1 0 obj\n<< /Type /Catalog >>\nendobj\n9 0 obj\n<<\n";
    EXPECT_EQ(FmtLibPdfSigAddDigest(hdl, reinterpret_cast<const uint8_t*>(head.data()), int32_t(head.size())), 0);
    const FmtLibPdfObjRef self{9, 0};
    EXPECT_EQ(FmtLibPdfSigGetSigDicSize(hdl, &f.announced, enc, &self), 0);
    const std::string rest = ">>\nendobj\nxref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\n%%EOF\n";
    const fs::path restPath = work / "5fmtl_pdf_makersign.tmp";
    std::ofstream(restPath, std::ios::binary) << rest;
    std::vector<uint8_t> block(piece);
    FmtLibPdfSigBuf buf{piece, block.data()};
    for (int calls = 0; calls < 10000; ++calls) {
        uint32_t got = 0;
        const int32_t rc = FmtLibPdfSigReadSigDic(hdl, &buf, &got, enc, restPath.c_str(), &self);
        EXPECT_GE(rc, 0);
        if (rc < 0) break;
        f.dictionary.append(reinterpret_cast<char*>(block.data()), got);
        if (rc == 0) break;
    }
    fs::remove(restPath);
    f.bytes = head + f.dictionary + rest;
    return f;
}

struct Ranges {
    long a, b, c, d;
};

Ranges byteRange(const std::string& dic) {
    std::smatch m;
    const std::regex re("/ByteRange \\[(\\d+) (\\d+) (\\d+) (\\d+)\\] *\n");
    EXPECT_TRUE(std::regex_search(dic, m, re)) << dic;
    return {std::stol(m[1]), std::stol(m[2]), std::stol(m[3]), std::stol(m[4])};
}

TEST_F(Signature, SignedRangesVerifyInOpenssl) {
    const fs::path root = std::getenv("M714E_HOST_ROOT");
    Signer s;
    for (uint32_t piece : {100000u, 50u}) {
        SCOPED_TRACE(piece);
        ASSERT_EQ(FmtLibPdfSigInitInfo(hdl, &s.param, 0, &s.time), 0);
        const int32_t reserved = hdl->reservedHex / 2;
        const SignedFile f = sign(hdl, work, piece, nullptr);
        EXPECT_EQ(f.dictionary.size(), f.announced);
        EXPECT_NE(f.dictionary.find("/M(D:20231115071320+09'00')\n"), std::string::npos) << f.dictionary;
        const size_t lt = f.bytes.find("/Contents<") + std::strlen("/Contents");
        const size_t gt = f.bytes.find('>', lt);
        const long K = long(lt), S = reserved, N = long(f.bytes.size());
        const Ranges r = byteRange(f.dictionary);
        EXPECT_EQ(r.a, 0);
        EXPECT_EQ(r.b, K);
        EXPECT_EQ(r.c, K + 2 * S + 2);
        EXPECT_EQ(r.d, N - (K + 2 * S + 2));
        EXPECT_EQ(long(gt - lt - 1), 2 * S) << "twice the reserved size in hex digits";
        const std::string hexValue = f.bytes.substr(lt + 1, gt - lt - 1);
        // The value in bytes; what follows it up to the reservation is "00".
        std::string der;
        for (size_t i = 0; i + 1 < hexValue.size(); i += 2) der += char(std::stoi(hexValue.substr(i, 2), nullptr, 16));
        // The value ends where its DER length says; the rest of the reservation is zero bytes.
        ASSERT_GE(der.size(), 4u);
        ASSERT_EQ(uint8_t(der[0]), 0x30);
        ASSERT_EQ(uint8_t(der[1]), 0x82);
        const size_t used = 4 + (size_t(uint8_t(der[2])) << 8 | uint8_t(der[3]));
        ASSERT_LE(used, der.size());
        EXPECT_EQ(hexValue.substr(2 * used), std::string(hexValue.size() - 2 * used, '0'));
        const std::string contentHex = signed_check::cms_content_hex(der.substr(0, used), root.string());
        const std::string ranges = f.bytes.substr(0, size_t(r.b)) + f.bytes.substr(size_t(r.c), size_t(r.d));
        EXPECT_EQ(contentHex, sha1Hex(ranges));
        // A changed byte in either range no longer matches the signed digest.
        for (size_t at : {size_t(3), size_t(r.c + 5)}) {
            std::string changed = f.bytes;
            changed[at] ^= 1;
            EXPECT_NE(sha1Hex(changed.substr(0, size_t(r.b)) + changed.substr(size_t(r.c), size_t(r.d))), contentHex);
        }
        const uint8_t more = 'x';
        EXPECT_EQ(FmtLibPdfSigAddDigest(hdl, &more, 1), -2);
        uint32_t got = 0;
        std::vector<uint8_t> block(64);
        FmtLibPdfSigBuf buf{64, block.data()};
        EXPECT_EQ(FmtLibPdfSigReadSigDic(hdl, &buf, &got, nullptr, "x", nullptr), -2);
    }
}

TEST_F(Signature, EncryptedStringsArePaddedToTheAnnouncedSize) {
    pdfenc_test::WithService service;
    FMTLIBPdfEncHdl* enc = nullptr;
    ASSERT_EQ(FmtLibPdfEncCreate(&enc), 0);
    ASSERT_EQ(FmtLibPdfEncDiskInit(enc, 5, work.c_str()), 0);
    uint8_t parray[kFmtLibPdfPermissions];
    std::memset(parray, 1, sizeof parray);
    FmtLibPdfSecParam sec{FMTL_PDF_SEQURITY_PASSWORD, FMTL_PDF_ENCRYPT_AES_128, 0, parray, "user", "owner", nullptr};
    const uint8_t version[2] = {1, 6}, id[16] = {1};
    ASSERT_EQ(FmtLibPdfEncInitInfo(enc, &sec, version, id, 0), 0);
    Signer s;
    ASSERT_EQ(FmtLibPdfSigInitInfo(hdl, &s.param, 0, &s.time), 0);
    const SignedFile f = sign(hdl, work, 64, enc);
    EXPECT_EQ(f.dictionary.size(), f.announced);
    EXPECT_EQ(f.dictionary.find("D:2023"), std::string::npos) << "the date is encrypted";
    const Ranges r = byteRange(f.dictionary);
    EXPECT_EQ(size_t(r.c + r.d), f.bytes.size());
    // The padding's spaces and line end lie inside the second range, after the /ByteRange line.
    const size_t line = f.bytes.find("/ByteRange");
    EXPECT_GT(line, size_t(r.c));
    EXPECT_EQ(f.dictionary.back(), '\n');
    EXPECT_EQ(FmtLibPdfEncDestroy(enc), 0);
}

TEST_F(Signature, ThreeSessionsAtOnceAndAbandonedOnesGiveTheirsBack) {
    Signer s;
    FMTLIBPdfSignerParam_t* more[3] = {};
    for (auto*& h : more) {
        ASSERT_EQ(FmtLibPdfSigCreate(&h), 0);
        ASSERT_EQ(FmtLibPdfSigDiskInit(h, 6, work.c_str()), 0);
    }
    ASSERT_EQ(FmtLibPdfSigInitInfo(hdl, &s.param, 0, &s.time), 0);
    ASSERT_EQ(FmtLibPdfSigInitInfo(more[0], &s.param, 0, &s.time), 0);
    ASSERT_EQ(FmtLibPdfSigInitInfo(more[1], &s.param, 0, &s.time), 0);
    EXPECT_EQ(FmtLibPdfSigInitInfo(more[2], &s.param, 0, &s.time), -21) << "a fourth session";
    // A task that goes without cancelling gives its session back.
    EXPECT_EQ(FmtLibPdfSigDestroy(more[0]), 0);
    EXPECT_EQ(FmtLibPdfSigInitInfo(more[2], &s.param, 0, &s.time), 0);
    // So does one set up again.
    EXPECT_EQ(FmtLibPdfSigInitInfo(more[1], &s.param, 0, &s.time), 0);
    for (auto* h : {more[1], more[2]}) {
        EXPECT_EQ(FmtLibPdfSigCancel(h), 0);
        EXPECT_EQ(FmtLibPdfSigDestroy(h), 0);
    }
}

}  // namespace
