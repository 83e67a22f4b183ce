// The PDF maker's document writer: page limits, versions, the objects of a file in their order
// and at the offsets the cross-reference table gives, the information object, the page tree's
// lines, the offsets that spill to a temporary file, and the output buffer's bound. Every file
// is read by qpdf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FmtLibPdfMaker.h"
#include "FmtLibPdfMakerText.h"
#include "maker_driver.h"
#include "openssl_seclib.h"
#include "test_python.h"
#include "work_folder.h"

namespace fs = std::filesystem;
using namespace maker_test;

namespace {

class MakerFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = workFolder.make();
        ASSERT_FALSE(dir.empty());
    }
    // What `qpdf --check` says of the bytes when it is not clean; empty when it is.
    std::string qpdf(const std::string& bytes, const std::string& name = "file.pdf") {
        const std::string path = writeFile((dir / name).string(), bytes);
        const auto r = m714e::test::capture("qpdf --check " + path + " 2>&1");
        const bool clean = r.status == 0 && r.out.find("WARNING") == std::string::npos &&
                           r.out.find("No syntax or stream encoding errors found") != std::string::npos;
        return clean ? std::string() : r.out;
    }

    maker_test::WorkFolder workFolder;
    fs::path dir;
};

TEST_F(MakerFile, PageLimits) {
    const struct {
        int maxPages;
        int32_t rc;
    } cases[] = {{1, 0}, {8191, 0}, {0, -3}, {8192, -3}};
    for (const auto& c : cases) {
        FmtLibPdfMakerParam p{};
        EXPECT_EQ(FmtLibPdfMakerInit(&p, uint16_t(c.maxPages)), c.rc) << c.maxPages;
        if (c.rc == 0) {
            EXPECT_EQ(FmtLibPdfMakerEnd(&p), 0);
        }
    }
    EXPECT_EQ(FmtLibPdfMakerInit(nullptr, 1), -3);
}

TEST_F(MakerFile, VersionFromSecurityAndSignature) {
    pdfenc_test::WithService service;
    const struct {
        int32_t security, encrypt;
        uint8_t signature;
        int32_t rc;
        int minor;
    } cases[] = {
        {FMTL_PDF_SEQURITY_NONE, 0, 0, 0, 3},
        {FMTL_PDF_SEQURITY_PASSWORD, FMTL_PDF_ENCRYPT_RC4_40, 0, 0, 3},
        {FMTL_PDF_SEQURITY_PASSWORD, FMTL_PDF_ENCRYPT_RC4_128, 0, 0, 4},
        {FMTL_PDF_SEQURITY_PASSWORD, FMTL_PDF_ENCRYPT_AES_128, 0, 0, 6},
        {FMTL_PDF_SEQURITY_PASSWORD, 4, 0, -15, 3},
        {FMTL_PDF_SEQURITY_CERTIFICATE, FMTL_PDF_ENCRYPT_RC4_40, 0, -15, 3},
        // A signature raises the version to 1.5; without a certificate it is refused.
        {FMTL_PDF_SEQURITY_NONE, 0, 1, -3, 5},
    };
    const uint8_t all[kFmtLibPdfPermissions] = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.security) + "/" + std::to_string(c.encrypt) + "/" + std::to_string(c.signature));
        Driver d(5, dir.string());
        FmtLibPdfSecParam sec{c.security, c.encrypt, 0, all, "user", "owner", nullptr};
        FmtLibPdfSigParam sig{c.signature, 0, nullptr, 1, 0, 0, 0, 0, nullptr};
        const FmtLibPdfFileParam fp{"ABC", nullptr, 0, &sec, &sig};
        uint8_t version[2] = {};
        EXPECT_EQ(FmtLibPdfMakerSetParam(&d.param, &fp, version), c.rc);
        EXPECT_EQ(version[0], 1);
        EXPECT_EQ(version[1], c.minor);
        EXPECT_EQ(d.param.enc.on, c.rc == 0 && c.security != 0);
    }
}

TEST_F(MakerFile, PasswordSecurityWithTheShippedServiceIsRefused) {
    Driver d(5, dir.string());
    const uint8_t all[kFmtLibPdfPermissions] = {};
    FmtLibPdfSecParam sec{FMTL_PDF_SEQURITY_PASSWORD, FMTL_PDF_ENCRYPT_AES_128, 0, all, "user", "owner", nullptr};
    EXPECT_EQ(d.begin("ABC", &sec), FMTL_PDF_ENC_ERR_SECLIB);
    EXPECT_EQ(d.param.enc.on, 0);
}

TEST_F(MakerFile, OnePageLayout) {
    Driver d(5, dir.string());
    ASSERT_EQ(d.onePage(hexRecord(100, 50), hexGray(100, 50), 100, 100), 0);
    EXPECT_EQ(d.version[1], 3);
    EXPECT_EQ(d.file.rfind("%PDF-1.3\n", 0), 0u);
    EXPECT_EQ(objectOrder(d.file), (std::vector<int>{1, 7, 8, 9, 10, 2, 3}));
    const auto entries = xrefEntries(d.file);
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_NE(d.file.find("xref\n0 11\n0000000000 65535 f\r\n"), std::string::npos);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        if (n >= 4 && n <= 6) {
            EXPECT_EQ(entries[size_t(n)], std::make_pair(0L, 'f'));
        } else {
            EXPECT_EQ(entries[size_t(n)], std::make_pair(objectOffset(d.file, n), 'n'));
        }
    }
    EXPECT_NE(d.file.find("0000000000 00000 f\r\n0000000000 00000 f\r\n0000000000 00000 f\r\n"), std::string::npos);
    EXPECT_EQ(objectText(d.file, 2), "<<\n/Type /Catalog\n/Pages 3 0 R\n>>\n");
    EXPECT_EQ(objectText(d.file, 3), "<<\n/Type /Pages\n/Count 1\n/Kids [ 10 0 R ]\n>>\n");
    const size_t xref = d.file.rfind("\nxref\n") + 1;
    EXPECT_NE(d.file.find("trailer\n<<\n/Size 11\n/Root 2 0 R\n/Info 1 0 R\n>>\nstartxref\n" + std::to_string(xref) +
                          "\n%%EOF\n"),
              std::string::npos);
    EXPECT_EQ(d.file.find("/Encrypt"), std::string::npos);
    EXPECT_EQ(d.file.find("/ID"), std::string::npos);
    EXPECT_EQ(qpdf(d.file), "");
}

TEST_F(MakerFile, ImageOfUnknownLengthHasItsLengthObject) {
    Driver d(5, dir.string());
    ASSERT_EQ(d.onePage(hexRecord(100, 50, false), hexGray(100, 50), 100, 100), 0);
    EXPECT_EQ(objectOrder(d.file), (std::vector<int>{1, 7, 8, 9, 10, 11, 2, 3}));
    EXPECT_NE(objectText(d.file, 7).find("/Length 8 0 R\n"), std::string::npos);
    EXPECT_EQ(objectText(d.file, 8), "10001\n");
    EXPECT_EQ(qpdf(d.file), "");
}

TEST_F(MakerFile, InformationObject) {
    std::string longUtf8(1150, 'a');
    longUtf8 += "\xc3\xa9";  // a two-byte character across the line's last byte
    const struct {
        std::string creator;
        std::string entries;
    } cases[] = {
        {"ABC", "/Creator(ABC)/Producer(ABC)>>\n"},
        {"a(b)c\\d\r\ne", "/Creator(a\\(b\\)c\\\\d\\r\\ne)/Producer(a\\(b\\)c\\\\d\\r\\ne)>>\n"},
        {std::string(1151, 'x'), "/Creator(" + std::string(1151, 'x') + ")/Producer(" + std::string(1151, 'x') + ")>>\n"},
        {std::string(1200, 'y'), "/Creator(" + std::string(1151, 'y') + ")/Producer(" + std::string(1151, 'y') + ")>>\n"},
        {longUtf8, "/Creator(" + std::string(1150, 'a') + ")/Producer(" + std::string(1150, 'a') + ")>>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.creator.substr(0, 20));
        Driver d(5, dir.string());
        ASSERT_EQ(d.begin(c.creator.c_str()), 0);
        d.drain();
        EXPECT_EQ(d.file, "%PDF-1.3\n1 0 obj\n<<\n" + c.entries + "endobj\n");
    }
    Driver d(5, dir.string());
    EXPECT_EQ(FmtLibPdfMakerFileInfo(&d.param, &d.out, nullptr, nullptr), -3);
}

TEST_F(MakerFile, TheCallersEntriesFollowTheCreator) {
    const uint8_t title[] = {0xFE, 0xFF, 0x00, 'a', 0x00, '(', 0x00, ')'};
    const uint8_t date[] = {'D', ':', '2', '0', '2', '4'};
    const FmtLibPdfInfoEntry entries[] = {{"/Title", title, int32_t(sizeof title)}, {"/CreationDate", date, int32_t(sizeof date)}};
    {
        Driver d(5, dir.string());
        const FmtLibPdfSecParam noSecurity{};
        const FmtLibPdfSigParam noSignature{};
        const FmtLibPdfFileParam fp{"ABC", nullptr, 0, &noSecurity, &noSignature};
        ASSERT_EQ(FmtLibPdfMakerSetParam(&d.param, &fp, d.version), 0);
        ASSERT_EQ(FmtLibPdfMakerFileHeader(&d.param, &d.out, d.version), 0);
        ASSERT_EQ(FmtLibPdfMakerFileInfo(&d.param, &d.out, "ABC", nullptr, entries, 2), 0);
        d.drain();
        static const char kObject[] = "%PDF-1.3\n1 0 obj\n<<\n/Creator(ABC)/Producer(ABC)/Title(\xFE\xFF\0a\0\\(\0\\))"
                                      "/CreationDate(D:2024)>>\nendobj\n";
        EXPECT_EQ(d.file, std::string(kObject, sizeof kObject - 1));
    }
    // An entry is whole or the object is not begun.
    const FmtLibPdfInfoEntry noKey[] = {{"Title", title, 2}}, tooLong[] = {{"/Title", title, kFmtLibPdfMakerLine}};
    for (const FmtLibPdfInfoEntry* bad : {noKey, tooLong}) {
        Driver d(5, dir.string());
        EXPECT_EQ(FmtLibPdfMakerFileInfo(&d.param, &d.out, "ABC", nullptr, bad, 1), -3);
        EXPECT_EQ(d.out.fill, 0);
    }
}

TEST_F(MakerFile, PageTreeLines) {
    const struct {
        int pages;
        const char* kids;
    } cases[] = {
        {10, "/Kids [ 10 0 R 14 0 R 18 0 R 22 0 R 26 0 R 30 0 R 34 0 R 38 0 R 42 0 R 46 0 R ]\n"},
        {11, "/Kids [ 10 0 R 14 0 R 18 0 R 22 0 R 26 0 R 30 0 R 34 0 R 38 0 R 42 0 R 46 0 R \n50 0 R ]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        Driver d(20, dir.string());
        ASSERT_EQ(d.begin(), 0);
        for (int i = 0; i < c.pages; ++i) {
            ASSERT_EQ(d.startPage(), 0);
            ASSERT_EQ(d.image(hexRecord(10, 10), hexGray(10, 10)), 0);
            ASSERT_EQ(d.endPage(10, 10, 72, 72), 0);
        }
        ASSERT_EQ(d.finish(), 0);
        EXPECT_NE(objectText(d.file, 3).find(c.kids), std::string::npos) << objectText(d.file, 3);
        EXPECT_EQ(qpdf(d.file), "");
        // The page tree is spent with the file.
        EXPECT_EQ(FmtLibPdfMakerFilePages(&d.param, &d.out), -2);
    }
}

TEST_F(MakerFile, OffsetsBeyondTheTableSpillToAFile) {
    for (const int objects : {7680, 7681, 15361}) {
        SCOPED_TRACE(objects);
        Driver d(5, dir.string(), 41);
        const fs::path spill = dir / "41fmtl_pdf_makerxref.tmp";
        ASSERT_EQ(d.begin(), 0);
        ASSERT_EQ(d.startPage(), 0);
        ASSERT_EQ(d.image(hexRecord(10, 10), hexGray(10, 10)), 0);
        ASSERT_EQ(d.endPage(10, 10, 72, 72), 0);
        // Objects of their own up to the count asked for; the catalogue and page tree follow.
        while (d.param.object.count < objects) {
            if (d.out.size - d.out.fill < 512) d.drain();
            int32_t n = 0;
            ASSERT_EQ(FmtLibPdfMakerObjectStart(&d.param, &d.out, 0, &n), 0);
            ASSERT_EQ(FmtLibPdfMakerEmit(&d.param, &d.out, "null\n"), 0);
            ASSERT_EQ(FmtLibPdfMakerObjectEnd(&d.param, &d.out, 0), 0);
        }
        EXPECT_EQ(fs::exists(spill), objects > 7680);
        if (fs::exists(spill)) {
            EXPECT_EQ(fs::status(spill).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        }
        ASSERT_EQ(d.finish(), 0);
        EXPECT_FALSE(fs::exists(spill));
        const auto entries = xrefEntries(d.file);
        ASSERT_EQ(entries.size(), size_t(objects + 1));
        const auto offsets = objectOffsets(d.file);
        for (int n = 1; n <= objects; ++n) {
            if (n >= 4 && n <= 6) continue;
            ASSERT_EQ(entries[size_t(n)], std::make_pair(offsets.at(n), 'n')) << n;
        }
        EXPECT_EQ(qpdf(d.file), "");
    }
}

TEST_F(MakerFile, OutputBufferBound) {
    Driver d(5, dir.string());
    uint8_t small[16];
    FmtLibPdfOutBuf out{16, 0, small};
    EXPECT_EQ(FmtLibPdfMakerPutWordMain(&d.param, &out, "0123456789abcdefg", 0, 0, 0, 0), -1);
    EXPECT_EQ(out.fill, 0);
    EXPECT_EQ(FmtLibPdfMakerPutWordMain(&d.param, &out, "0123456789abcdef", 0, 0, 0, 0), 0);
    EXPECT_EQ(out.fill, 16);
    EXPECT_EQ(d.param.object.fileSize, 16);
    EXPECT_EQ(FmtLibPdfMakerPutWordMain(&d.param, &out, nullptr, 0, 0, 0, 0), -3);
    // A step whose text does not fit reports that it could not emit it.
    FmtLibPdfOutBuf tiny{4, 0, small};
    EXPECT_EQ(FmtLibPdfMakerFileCatalog(&d.param, &tiny), -4);
}

TEST_F(MakerFile, SequenceRefusals) {
    Driver d(5, dir.string());
    EXPECT_EQ(FmtLibPdfMakerFileXref(&d.param, &d.out), -2) << "no information object yet";
    EXPECT_EQ(FmtLibPdfMakerFileTrailer(&d.param, &d.out), -2) << "no table yet";
    EXPECT_EQ(FmtLibPdfMakerFilePages(&d.param, &d.out), -2) << "no page yet";
    ASSERT_EQ(d.begin(), 0);
    EXPECT_EQ(FmtLibPdfMakerFileHeader(&d.param, &d.out, d.version), -2) << "a header after the start";
    EXPECT_EQ(FmtLibPdfMakerFileCatalog(nullptr, &d.out), -3);
    EXPECT_EQ(FmtLibPdfMakerFileCatalog(&d.param, nullptr), -3);
}

TEST_F(MakerFile, EncryptedFileOpensWithItsPassword) {
    pdfenc_test::WithService service;
    const uint8_t all[kFmtLibPdfPermissions] = {};
    FmtLibPdfSecParam sec{FMTL_PDF_SEQURITY_PASSWORD, FMTL_PDF_ENCRYPT_AES_128, 0, all, "user", "owner", nullptr};
    Driver d(5, dir.string());
    ASSERT_EQ(d.begin("ABC", &sec), 0);
    ASSERT_EQ(d.startPage(), 0);
    ASSERT_EQ(d.image(imageRecord(1, 10, 10, 8, FMTL_PDF_COMP_HEX, FMTL_PDF_CS_GRAY, 200), Bytes(200, '4')), 0);
    ASSERT_EQ(d.endPage(10, 10, 72, 72), 0);
    ASSERT_EQ(d.finish(), 0);
    EXPECT_NE(objectText(d.file, 7).find("/Length 224\n"), std::string::npos);
    const size_t id = d.file.find("/ID [<");
    ASSERT_NE(id, std::string::npos);
    EXPECT_EQ(d.file.substr(id + 6, 32), d.file.substr(id + 40, 32));
    EXPECT_NE(d.file.find("/Encrypt 11 0 R\n"), std::string::npos);
    const std::string path = writeFile((dir / "enc.pdf").string(), d.file);
    const auto plain = (dir / "plain.pdf").string();
    const auto r = m714e::test::capture("qpdf --password=user --decrypt " + path + " " + plain + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto check = m714e::test::capture("qpdf --check " + plain + " 2>&1");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    const auto info = m714e::test::capture("pdfinfo -upw user " + path + " 2>&1");
    EXPECT_NE(info.out.find("ABC"), std::string::npos) << info.out;
    const auto shown = m714e::test::capture("qpdf --password=user --show-object=7 --filtered-stream-data " + path + " 2>&1");
    EXPECT_EQ(shown.out, std::string(100, 'D'));
}

}  // namespace
