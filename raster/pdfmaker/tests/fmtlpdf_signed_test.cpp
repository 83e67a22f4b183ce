// Signed files of the PDF maker, made through the task with the test signer of the case's "MY"
// store: one and two pages, with and without a stamp, with and without a password. pdfsig
// (over an NSS database trusting the test CA) reports each signature valid with its signer and
// time, openssl verifies the /Contents value over the digest of the two /ByteRange parts, a
// changed byte breaks both, qpdf checks the file and poppler renders it. Beside them the
// signature's page and stamp refusals and the rectangle and stamp placement rules.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FmtLibPdfTask.h"
#include "PkiCertificate.h"
#include "maker_driver.h"
#include "openssl_seclib.h"
#include "pki_fixtures.h"
#include "signed_check.h"
#include "test_signer.h"
#include "test_python.h"
#include "work_folder.h"

namespace fs = std::filesystem;
using maker_test::readBytes;
using maker_test::writeFile;

namespace {

const FmtLibPdfSecParam kNoSecurity{};

// The test signer; `param(page, stamp)` its signature on a page.
struct Signer : TestSigner {
    FmtLibPdfSigParam param(int32_t page, const FmtLibPdfSigAppea* stamp = nullptr) const { return on(page, stamp); }
};

class Signed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = fs::temp_directory_path() / ("fmtlpdf-signed-" + std::to_string(::getpid()));
        fs::create_directories(shared / "nss");
        made = m714e::test::capture(std::string("/usr/bin/python3 ") + MAKER_CHECK_SCRIPT + " sources " + shared.string() +
                                    " 2>&1")
                   .out.find("ALL OK") != std::string::npos;
        // pdfsig's NSS database, trusting the test CA as an issuer of signing certificates.
        const std::string db = "sql:" + (shared / "nss").string();
        made = made && m714e::test::shell("certutil -N -d " + db + " --empty-password > /dev/null 2>&1") == 0 &&
               m714e::test::shell("certutil -A -d " + db + " -n test-root -t CT,C,C -i " +
                                  (pki_test::fixtures() / "root.pem").string() + " > /dev/null 2>&1") == 0 &&
               m714e::test::shell("certutil -A -d " + db + " -n test-inter -t ,, -i " +
                                  (pki_test::fixtures() / "inter.pem").string() + " > /dev/null 2>&1") == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(shared); }

    void SetUp() override {
        ASSERT_TRUE(made) << "sources and NSS database";
        setenv("TZ", "UTC", 1);
        tzset();
        dir = workFolder.make().string();
        ASSERT_FALSE(dir.empty());
        pki_test::importWithKey("signer");
        pki_test::trustTestCAs();
        const FmtLibPdfTaskInitParam init{&task, 2};
        ASSERT_EQ(FmtLibPdfTaskInit(9, &init), 0);
        const char* d = dir.c_str();
        ASSERT_EQ(FmtLibPdfTaskInit2(9, task, &d), 0);
    }
    void TearDown() override {
        EXPECT_EQ(FmtLibPdfTaskEnd(9, task), 0);
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find("fmtl_pdf"), std::string::npos) << e.path();
    }

    // The file of the JPEG pages (gray, then YCbCr) or the first failure's status.
    int32_t run(const FmtLibPdfFileParam& file, int pages, std::string& out) {
        if (int32_t rc = FmtLibPdfFileInit(9, task, &file)) return rc;
        const uint8_t* data = nullptr;
        int32_t size = 0, aux = 0;
        const uint8_t check = 0;
        for (int i = 0; i < pages; ++i) {
            const bool gray = i % 2 == 0;
            const maker_test::Bytes jpeg = readBytes((shared / (gray ? "gray.jpg" : "ycc.jpg")).string());
            FmtLibPdfPageInParam record{0, 0, 0, 0, 0, 0, int32_t(jpeg.size()), 400, 300, uint8_t(gray ? 1 : 3), 8,
                                        uint8_t(gray ? 1 : 2), 7, 300, 300};
            if (int32_t rc = FmtLibPdfPageInit(9, task, &record, &aux, &data, &size)) return rc;
            int32_t rc = FmtLibPdfGetProcessData(9, task, &data, &size, &aux);
            bool fed = false;
            while (rc != FMTL_PDF_PAGE_DONE) {
                if (rc == FMTL_PDF_ACCEPTED) rc = FmtLibPdfConvertData(9, task, &check, &data, &size);
                else if (rc == FMTL_PDF_OUTPUT) {
                    out.append(reinterpret_cast<const char*>(data), size_t(size));
                    rc = FmtLibPdfGetProcessData(9, task, &data, &size, &aux);
                } else if (rc == FMTL_PDF_NEED_INPUT) {
                    rc = fed ? FmtLibPdfBufferEnd(9, task, &data, &size)
                             : FmtLibPdfPutOriginalData(9, task, jpeg.data(), int32_t(jpeg.size()), &data, &size);
                    fed = true;
                } else {
                    return rc;
                }
            }
            if (int32_t e = FmtLibPdfPageEnd(9, task, &data, &size, &aux)) return e;
        }
        int32_t rc = FmtLibPdfFileEnd(9, task, &data, &size);
        while (rc == FMTL_PDF_ACCEPTED || rc == FMTL_PDF_OUTPUT) {
            if (rc == FMTL_PDF_OUTPUT) {
                out.append(reinterpret_cast<const char*>(data), size_t(size));
                rc = FmtLibPdfGetProcessData(9, task, &data, &size, &aux);
            } else {
                rc = FmtLibPdfConvertData(9, task, &check, &data, &size);
            }
        }
        return rc;
    }

    static inline fs::path shared;
    static inline bool made = false;
    maker_test::WorkFolder workFolder;
    std::string dir;
    FMTLIBPdfParam* task = nullptr;
};

TEST_F(Signed, FilesOpenAndVerify) {
    const Signer s;
    const maker_test::Bytes stampJpeg = readBytes((shared / "gray.jpg").string());
    const FmtLibPdfSigAppeaImage stampImage{int32_t(stampJpeg.size()), 400, 300, 1, 8, 1, 7};
    // The maker opens the stamp by a name of at most 128 characters: the copy in the work folder.
    const std::string stampPath = writeFile(dir + "/stamp.jpg", std::string(stampJpeg.begin(), stampJpeg.end()));
    const FmtLibPdfSigAppea stamp{stampPath.c_str(), 0, &stampImage};
    pdfenc_test::WithService service;
    const uint8_t all[kFmtLibPdfPermissions] = {};
    const FmtLibPdfSecParam password{FMTL_PDF_SEQURITY_PASSWORD, FMTL_PDF_ENCRYPT_AES_128, 0, all, "user", "owner", nullptr};
    const struct {
        const char* what;
        int pages, page;
        bool stamp, encrypted;
    } cases[] = {
        {"one page", 1, 1, false, false},
        {"two pages, the stamp on the second", 2, 2, true, false},
        {"one page with a stamp and a password", 1, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FmtLibPdfSigParam sig = s.param(c.page, c.stamp ? &stamp : nullptr);
        const FmtLibPdfFileParam file{"M714e", &s.time, 0, c.encrypted ? &password : &kNoSecurity, &sig};
        std::string bytes;
        ASSERT_EQ(run(file, c.pages, bytes), FMTL_PDF_DONE);
        const std::string pdf = writeFile(dir + "/signed.pdf", bytes);
        EXPECT_EQ(bytes.rfind("%PDF-1.", 0), 0u);
        // The written startxref is where the table stands.
        const size_t xref = bytes.rfind("\nxref\n") + 1;
        const size_t sx = bytes.rfind("startxref\n");
        EXPECT_EQ(std::stol(bytes.substr(sx + 10)), long(xref));
        const std::string pw = c.encrypted ? " --password=user" : "";
        const auto q = m714e::test::capture("qpdf --check" + pw + " " + pdf + " 2>&1");
        EXPECT_EQ(q.status, 0) << q.out;
        EXPECT_EQ(q.out.find("WARNING"), std::string::npos) << q.out;
        // openssl, dd and sha1sum, and pdfsig agree that the signature holds, and not after a
        // changed byte in either range.
        signed_check::expect_signature_holds(pdf, (shared / "nss").string(), "Test Signer", c.encrypted ? "user" : "");
        // Without a stamp the signature has no appearance and no layers of one.
        for (const char* part : {"/AP", "/n0", "/n2"})
            EXPECT_EQ(bytes.find(part) != std::string::npos, c.stamp) << part;
        if (!c.encrypted) {
            // The pages render as their sources, the stamp over them.
            std::string json = "[";
            for (int i = 0; i < c.pages; ++i) {
                const bool gray = i % 2 == 0;
                json += std::string(i ? ", " : "") + "{\"render\": {\"raw\": \"" +
                        (shared / (gray ? "gray.raw" : "rgb.raw")).string() + "\", \"w\": 400, \"h\": 300, \"kind\": \"" +
                        (gray ? "gray" : "rgb") + "\", \"res\": 300, \"psnr\": " + (c.stamp && i + 1 == c.page ? "10" : "30") + "}}";
            }
            json += "]";
            writeFile(dir + "/pages.json", json);
            const auto seen = m714e::test::capture(std::string("/usr/bin/python3 ") + MAKER_CHECK_SCRIPT + " check " + pdf + " " +
                                                   dir + "/pages.json 2>&1");
            EXPECT_EQ(seen.out, "ALL OK\n");
        }
        fs::remove(pdf);
        fs::remove(dir + "/pages.json");
        EXPECT_EQ(FmtLibPdfCancel(9, task), 0);
    }
}

TEST_F(Signed, PageAndStampRefusals) {
    const Signer s;
    const maker_test::Bytes stampJpeg = readBytes((shared / "gray.jpg").string());
    const FmtLibPdfSigAppeaImage longer{int32_t(stampJpeg.size()) + 1, 400, 300, 1, 8, 1, 7};
    const FmtLibPdfSigAppeaImage notJpeg{int32_t(stampJpeg.size()), 400, 300, 1, 8, 1, 4};
    // The maker opens the stamp by a name of at most 128 characters: the copy in the work folder.
    const std::string stampPath = writeFile(dir + "/stamp.jpg", std::string(stampJpeg.begin(), stampJpeg.end()));
    const FmtLibPdfSigAppea wrongLength{stampPath.c_str(), 0, &longer};
    const FmtLibPdfSigAppea wrongCoding{stampPath.c_str(), 0, &notJpeg};
    const FmtLibPdfSigAppea turned{stampPath.c_str(), 90, &longer};
    const struct {
        const char* what;
        FmtLibPdfSigParam sig;
        int pages;
        int32_t rc;
    } cases[] = {
        {"page 0", s.param(0), 1, FMTL_PDF_ERR_DATA},
        {"page max_pages + 1", s.param(3), 1, FMTL_PDF_ERR_DATA},
        {"page 2 of one", s.param(2), 1, FMTL_PDF_ERR_DATA},
        {"a stamp file longer than said", s.param(1, &wrongLength), 1, FMTL_PDF_ERR_DATA},
        {"a stamp not JPEG", s.param(1, &wrongCoding), 1, FMTL_PDF_ERR_DATA},
        {"a turned stamp", s.param(1, &turned), 1, FMTL_PDF_ERR_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FmtLibPdfFileParam file{"M714e", &s.time, 0, &kNoSecurity, &c.sig};
        std::string bytes;
        EXPECT_EQ(run(file, c.pages, bytes), c.rc);
        EXPECT_EQ(FmtLibPdfCancel(9, task), 0);
    }
    std::string bytes;
    const FmtLibPdfSigParam ok = s.param(1);
    const FmtLibPdfFileParam file{"M714e", &s.time, 0, &kNoSecurity, &ok};
    EXPECT_EQ(run(file, 1, bytes), FMTL_PDF_DONE) << "the task signs after the refusals";
}

TEST(SignatureRectangle, OnTheTurnedPage) {
    const double a4[2] = {595.28, 841.89};
    const struct {
        int32_t x, y;
        int rotate;
        double left, bottom, right, top;
    } cases[] = {
        {1000, 2000, 0, 28.35, 841.89 - 56.69 - 56.69, 28.35 + 141.73, 841.89 - 56.69},
        {-1000, 2000, 0, 595.28 - 28.35 - 141.73, 841.89 - 56.69 - 56.69, 595.28 - 28.35, 841.89 - 56.69},
        {1000, -2000, 0, 28.35, 56.69, 28.35 + 141.73, 56.69 + 56.69},
        {1000, 2000, 90, 56.69, 28.35, 56.69 + 56.69, 28.35 + 141.73},
        {1000, 2000, 180, 595.28 - 28.35 - 141.73, 56.69, 595.28 - 28.35, 56.69 + 56.69},
        {1000, 2000, 270, 595.28 - 56.69 - 56.69, 841.89 - 28.35 - 141.73, 595.28 - 56.69, 841.89 - 28.35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.rotate));
        const int32_t user[4] = {c.x, c.y, 5000, 2000};
        double r[4];
        ASSERT_EQ(FmtLibPdfMakerCnvRectangle(r, user, c.rotate, a4), 0);
        EXPECT_NEAR(r[0], c.left, 0.01);
        EXPECT_NEAR(r[1], c.bottom, 0.01);
        EXPECT_NEAR(r[2], c.right, 0.01);
        EXPECT_NEAR(r[3], c.top, 0.01);
    }
    const int32_t user[4] = {0, 0, 10, 10};
    double r[4];
    EXPECT_EQ(FmtLibPdfMakerCnvRectangle(r, user, 45, a4), -3);
    EXPECT_EQ(FmtLibPdfMakerCnvRectangle(nullptr, user, 0, a4), -3);
}

TEST(SignatureStamp, MatrixOfThePicture) {
    const double rect[4] = {0, 0, 100, 100};
    const struct {
        int rotate;
        double m[6];
    } cases[] = {
        {0, {0.5, 0, 0, 0.5, 0, 25}},
        {90, {0, 0.5, -0.5, 0, 75, 0}},
    };
    for (const auto& c : cases) {
        double m[6];
        FmtLibPdfMakerN2Matrix(rect, 200, 100, c.rotate, m);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], c.m[i], 1e-9) << c.rotate << " " << i;
    }
}

}  // namespace
