// Signed PDF files through RstWritePDFManager::create: document information with signing
// options and a certificate from the test's "MY" store send the pages through the PDF maker.
// pdfsig (over an NSS database trusting the test CA) reports each file's signature valid,
// qpdf checks it and poppler renders its pages; beside them the certificate refusals, the
// page checks of the signed path and a manager disposed without a page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstColorType.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstJPEGOption.h"
#include "RstStatus.h"
#include "RstWritePDF.h"
#include "RstMRCCanvas.h"
#include "FmtLibPdfSig.h"
#include "RstWritePDFFmtManager.h"
#include "RstWritePDFMRC.h"
#include "message_capture.h"
#include "pdf_fixtures.h"
#include "pki_fixtures.h"
#include "signed_check.h"
#include "test_python.h"
#include "thrown_status.h"
#include "tool_fixtures.h"
#include "work_folder.h"

namespace fs = std::filesystem;

namespace {

Bytes stored(MemoryOutputStorage& storage) {
    Bytes out(size_t(storage.size()));
    MemoryInputStorage in(storage);
    if (!out.empty()) in.read(out.data(), int(out.size()));
    return out;
}

// A JPEG of w x h pixels, gray or of three samples, in memory, as a caller gives a stamp.
std::unique_ptr<MemoryOutputStorage> jpeg_storage(uint32_t w, uint32_t h, int samples) {
    const RstEncodeJPEGOption coded(90, RstJPEGTypes::kSampling444);
    auto out = std::make_unique<MemoryOutputStorage>(4096);
    RstRead* code = RstEncodeJPEG::create(
        page_source(make_page(w, h, 8, samples, samples == 1 ? RstColorType::gray() : RstColorType::rgb())), &coded);
    std::vector<unsigned char> buf(size_t(code->read_size()));
    for (int n; (n = code->read(buf.data())) > 0;) (void)out->write(buf.data(), n);
    code->release();
    return out;
}

std::string write_raw(const std::string& name, const TestPage& page) {
    std::string bytes;
    for (const Line& l : page.rows) bytes.append(l.begin(), l.end());
    const std::string path = fixture_path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

class SignedPdf : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        nss = fs::temp_directory_path() / ("raster-signed-nss-" + std::to_string(::getpid()));
        fs::create_directories(nss);
        const std::string db = "sql:" + nss.string();
        made = m714e::test::shell("certutil -N -d " + db + " --empty-password > /dev/null 2>&1") == 0 &&
               m714e::test::shell("certutil -A -d " + db + " -n test-root -t CT,C,C -i " +
                                  (pki_test::fixtures() / "root.pem").string() + " > /dev/null 2>&1") == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(nss); }
    void SetUp() override {
        ASSERT_TRUE(made) << "the NSS database";
        work = workFolder.make();
        ASSERT_FALSE(work.empty());
        pki_test::importWithKey("signer");
        pki_test::trustTestCAs();
    }
    void TearDown() override {
        for (const auto& e : fs::directory_iterator(work)) ADD_FAILURE() << "left: " << e.path();
    }

    // Signing options with the named leaf's certificate.
    RstPDFInfo signing(const std::string& leaf, MemoryOutputStorage& certificate, MemoryInputStorage*& in, int32_t mode = 1,
                       int32_t revocation = 0) {
        const pki_test::Bytes der = pki_test::fixture(leaf + ".der");
        (void)certificate.write(der.data(), int(der.size()));
        in = new MemoryInputStorage(certificate);
        RstWritePDFSigOption sig;
        sig.enabled = true;
        sig.certificate = in;
        sig.verify_mode = mode;
        sig.check_revocation = revocation;
        sig.work_directory = work.string();
        RstPDFInfo info(&sig);
        info.application = "M714e";
        return info;
    }

    // The storage's file under the name, which qpdf finds clean and whose signature holds for
    // openssl, dd and sha1sum, and pdfsig, and not after a changed byte; pdfsig's report.
    std::string checkedFile(const std::string& name, MemoryOutputStorage& out, std::string* report = nullptr) {
        const Bytes bytes = stored(out);
        const std::string pdf = fixture_path(name);
        std::ofstream(pdf, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        EXPECT_EQ(qpdf_findings(pdf), "");
        signed_check::expect_signature_holds(pdf, nss.string(), "Test Signer");
        if (report) *report = signed_check::pdfsig_report(pdf, nss.string());
        return pdf;
    }
    // A page through the manager, written to its end.
    static void writePage(RstRead* source, RstWritePDFManager* manager, const RstWritePDFOption* option) {
        RstWrite* w = RstWritePDF::create(source, manager, option);
        ASSERT_NE(w, nullptr);
        while (w->write() > 0) {
        }
        w->release();
    }

    static inline fs::path nss;
    static inline bool made = false;
    maker_test::WorkFolder workFolder;
    fs::path work;
};

TEST_F(SignedPdf, PagesThroughTheMaker) {
    MemoryOutputStorage certificate(4096);
    MemoryInputStorage* in = nullptr;
    const RstPDFInfo info = signing("signer", certificate, in);
    const TestPage photo = make_page(400, 300, 8, 3, RstColorType::rgb());
    const TestPage text = make_page(400, 300, 1, 1, RstColorType::gray_reverse());
    const TestPage gray = make_page(400, 300, 8, 1, RstColorType::gray());
    MemoryOutputStorage out(8192);
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, &info));
    ASSERT_NE(dynamic_cast<RstWritePDFFmtManager*>(manager), nullptr);
    const RstWritePDFOption jpeg(RST_ENCODE_JPEG, 300, false, 90, 0, 0), mmr(RST_ENCODE_MMR, 300, false, 0, 0, 0);
    // A JPEG gray source passes as it is; MR code asked for as MMR is decoded and coded again.
    const RstEncodeJPEGOption coded(90, RstJPEGTypes::kSampling444);
    const std::vector<std::pair<RstRead*, const RstWritePDFOption*>> pages = {
        {page_source(photo), &jpeg}, {page_source(text), &mmr}, {RstEncodeJPEG::create(page_source(gray), &coded), &jpeg},
        {RstEncodeMR::create(page_source(text), nullptr), &mmr}};
    for (const auto& [source, option] : pages) writePage(source, manager, option);
    manager->dispose();
    delete in;
    std::string report;
    const std::string pdf = checkedFile("signed.pdf", out, &report);
    EXPECT_NE(report.find("Certificate Validation: Certificate is Trusted."), std::string::npos) << report;
    EXPECT_NE(report.find("Signing Time:"), std::string::npos) << report;
    const ToolRun list = run_tool("pdfimages -list " + pdf);
    EXPECT_NE(list.out.find("gray    1   8  jpeg"), std::string::npos) << list.out;
    const std::string text_of_file = as_text(read_bytes(pdf));
    size_t mmrImages = 0;
    for (size_t at = 0; (at = text_of_file.find("/CCITTFaxDecode /DecodeParms << /K -1 ", at)) != std::string::npos; ++at) ++mmrImages;
    EXPECT_EQ(mmrImages, 2u) << "the bilevel page and the MR page, both T.6";
    // The bilevel page decodes to its source exactly (poppler smooths the edges of a 1-bit
    // image it renders, and this one is all edges); the JPEG pages render within the bound.
    const std::string json = "[{\"images\": [{\"w\": 400, \"h\": 300, \"enc\": \"jpeg\", \"ppi\": 300}], \"render\": {\"raw\": \"" +
                             write_raw("photo.raw", photo) +
                             "\", \"w\": 400, \"h\": 300, \"kind\": \"rgb\", \"res\": 300, \"psnr\": 30}}, "
                             "{\"images\": [{\"w\": 400, \"h\": 300, \"enc\": \"ccitt\", \"ppi\": 300, \"raw\": \"" +
                             write_raw("text.raw", text) + "\", \"kind\": \"bw\"}]}, "
                             "{\"images\": [{\"w\": 400, \"h\": 300, \"enc\": \"jpeg\", \"ppi\": 300}], \"render\": {\"raw\": \"" +
                             write_raw("gray.raw", gray) + "\", \"w\": 400, \"h\": 300, \"kind\": \"gray\", \"res\": 300, \"psnr\": 30}}, "
                             "{\"images\": [{\"w\": 400, \"h\": 300, \"enc\": \"ccitt\", \"ppi\": 300, \"raw\": \"" +
                             write_raw("text.raw", text) + "\", \"kind\": \"bw\"}]}]";
    const std::string pages_json = fixture_path("pages.json");
    std::ofstream(pages_json) << json;
    EXPECT_EQ(run_tool(std::string("/usr/bin/python3 ") + MAKER_CHECK_SCRIPT + " check " + pdf + " " + pages_json).out, "ALL OK\n");
}

TEST_F(SignedPdf, TheCallersDocumentInformationIsKept) {
    MemoryOutputStorage certificate(4096);
    MemoryInputStorage* in = nullptr;
    RstPDFInfo info = signing("signer", certificate, in);
    // Code page 1252 text with the characters a literal string escapes.
    info.title = "Vertrag (M\xE4rz) \\ Seite 1";
    info.author = "J\xF6rg Beispiel";
    info.subject = "Scan";
    info.keywords = "contract, 2024";
    info.producer = "Scan station";
    MemoryOutputStorage out(8192);
    MessageCapture messages;
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, &info));
    ASSERT_NE(manager, nullptr);
    // The producer the maker's layout has no room for is said.
    ASSERT_FALSE(messages.lines().empty());
    EXPECT_GT(messages.statuses().back(), 0) << "a warning";
    EXPECT_EQ(messages.lines().back(), "RstWritePDFFmtManager::start_file() - the signed file's /Creator and /Producer are both "
                                       "\"M714e\": the producer \"Scan station\" is not kept");
    const RstWritePDFOption jpeg(RST_ENCODE_JPEG, 300, false, 90, 0, 0);
    writePage(page_source(make_page(200, 150, 8, 3, RstColorType::rgb())), manager, &jpeg);
    manager->dispose();
    delete in;
    std::string report;
    const std::string pdf = checkedFile("signed-info.pdf", out, &report);
    EXPECT_NE(report.find("Signature Validation: Signature is Valid."), std::string::npos) << report;
    const std::string shown = run_tool("pdfinfo " + pdf).out;
    for (const char* line : {"Title:           Vertrag (M\xC3\xA4rz) \\ Seite 1\n", "Author:          J\xC3\xB6rg Beispiel\n",
                             "Subject:         Scan\n", "Keywords:        contract, 2024\n", "Creator:         M714e\n",
                             "Producer:        M714e\n", "CreationDate:    "})
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
}

TEST_F(SignedPdf, MixedRasterPagesThroughTheMaker) {
  for (const bool workFile : {false, true}) {
    SCOPED_TRACE(workFile ? "IMS in a work file" : "IMS in memory");
    MemoryOutputStorage certificate(4096);
    MemoryInputStorage* in = nullptr;
    RstPDFInfo info = signing("signer", certificate, in);
    info.signing.ims_work_files = workFile ? 1 : 0;
    MemoryOutputStorage out(8192);
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, &info));
    ASSERT_NE(manager, nullptr);
    const TestPage photo = make_page(400, 300, 8, 3, RstColorType::rgb());
    const TestPage mask = make_page(160, 80, 1, 1, RstColorType::gray_reverse());
    const RstWritePDFHiCOption option(300, false, 0);
    // A photograph under a red colour painted through a mask: the IMS stream's own kinds.
    auto* canvas = RstMRCCanvas::create(400, 300, RstMRCCanvas::ConstantColor({255, 255, 255}, RstColorType::rgb(), 8));
    canvas->append(RstMRCCanvas::UnmaskedImage::create(page_source(photo), 0, 399, 0, 299));
    canvas->append(RstMRCCanvas::MaskedColor::create(RstMRCCanvas::ConstantColor({200, 0, 0}, RstColorType::rgb(), 8),
                                                     page_source(mask), 40, 199, 60, 139));
    RstWrite* w = RstWritePDFMRC::create(canvas, manager, nullptr, &option);
    ASSERT_NE(w, nullptr);
    const fs::path imsFile = work / ("tmprstpdfims" + std::to_string(static_cast<RstWritePDFFmtManager*>(manager)->task_number));
    EXPECT_EQ(fs::exists(imsFile), workFile);
    if (workFile) {
        EXPECT_EQ(fs::status(imsFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    while (w->write() > 0) {
    }
    w->release();
    EXPECT_FALSE(fs::exists(imsFile)) << "gone with the writer";
    // A masked image is a kind the stream for the maker does not carry.
    auto* masked = RstMRCCanvas::create(100, 100, RstMRCCanvas::ConstantColor({255}, RstColorType::gray(), 8));
    masked->append(RstMRCCanvas::MaskedImage::create(page_source(make_page(100, 100, 8, 1, RstColorType::gray())),
                                                     page_source(make_page(100, 100, 1, 1, RstColorType::gray_reverse())), 0, 99, 0, 99));
    MessageCapture messages;
    EXPECT_EQ(thrown_status([&] { RstWritePDFMRC::create(masked, manager, nullptr, &option); }), RST_ERROR_UNSUITABLE);
    manager->dispose();
    delete in;
    const std::string pdf = checkedFile("signed-mrc.pdf", out);
    std::string photoRgb;
    for (const Line& l : photo.rows) photoRgb.append(l.begin(), l.end());
    // The expected page in YCbCr terms is the photograph in RGB; maker_check composes in RGB.
    const std::string bg = fixture_path("bg.raw"), maskRaw = write_raw("mask.raw", mask);
    std::ofstream(bg, std::ios::binary) << photoRgb;
    const std::string json = "[{\"render\": {\"composite\": {\"bg\": \"" + bg + "\", \"bgKind\": \"rgb\", \"masks\": [{\"raw\": \"" +
                             maskRaw + "\", \"x\": 40, \"y\": 60, \"w\": 160, \"h\": 80, \"color\": [200, 0, 0]}]}, "
                             "\"w\": 400, \"h\": 300, \"kind\": \"rgb\", \"res\": 300, \"psnr\": 28}}]";
    const std::string pages_json = fixture_path("pages.json");
    std::ofstream(pages_json) << json;
    EXPECT_EQ(run_tool(std::string("/usr/bin/python3 ") + MAKER_CHECK_SCRIPT + " check " + pdf + " " + pages_json).out, "ALL OK\n");
  }
}

TEST_F(SignedPdf, StampedPage) {
    // The stamp: a gray JPEG, given as a storage; the signature on page 1, 0.1 inch from the
    // top left corner, an inch by half an inch.
    const std::unique_ptr<MemoryOutputStorage> stampBytes = jpeg_storage(200, 100, 1);
    MemoryInputStorage stampIn(*stampBytes);
    MemoryOutputStorage certificate(4096);
    MemoryInputStorage* in = nullptr;
    RstPDFInfo info = signing("signer", certificate, in);
    info.signing.stamp_image = &stampIn;
    const int32_t values[5] = {1, 254, 254, 2540, 1270};
    std::copy(values, values + 5, info.signing.signature_values);
    MemoryOutputStorage out(8192);
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, &info));
    ASSERT_NE(manager, nullptr);
    const RstWritePDFOption jpeg(RST_ENCODE_JPEG, 300, false, 90, 0, 0);
    writePage(page_source(make_page(600, 600, 8, 3, RstColorType::rgb())), manager, &jpeg);
    manager->dispose();
    delete in;
    const std::string pdf = checkedFile("stamped.pdf", out);
    const ToolRun list = run_tool("pdfimages -list " + pdf);
    EXPECT_NE(list.out.find("200   100  gray    1   8  jpeg"), std::string::npos) << "the stamp's picture\n" << list.out;
}

TEST_F(SignedPdf, AStampWithoutABoxIsRefused) {
    const std::unique_ptr<MemoryOutputStorage> stampBytes = jpeg_storage(40, 20, 1);
    MemoryInputStorage stampIn(*stampBytes);
    const struct {
        const char* what;
        int32_t width, height;
        const char* box;
    } cases[] = {{"the default values", 0, 0, "0 x 0"}, {"no height", 2540, 0, "2540 x 0"}, {"a negative width", -5, 100, "-5 x 100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryOutputStorage certificate(4096);
        MemoryInputStorage* in = nullptr;
        RstPDFInfo info = signing("signer", certificate, in);
        info.signing.stamp_image = &stampIn;
        info.signing.signature_values[3] = c.width;
        info.signing.signature_values[4] = c.height;
        MemoryOutputStorage out(8192);
        MessageCapture messages;
        EXPECT_EQ(thrown_status([&] { RstWritePDFManager::create(&out, &info); }), RST_ERROR_ARGUMENT);
        EXPECT_EQ(messages.lines().back(), std::string("RstWritePDFFmtManager::start_file() - the stamp image's box is ") + c.box +
                                               " (signature_values[3] and [4]): give its width and height in hundredths of a "
                                               "millimetre, or no stamp for an invisible signature");
        EXPECT_EQ(out.size(), 0);
        delete in;
    }
}

TEST(SignatureStampProbe, RecordOfTheCallersPicture) {
    const std::unique_ptr<MemoryOutputStorage> gray = jpeg_storage(30, 20, 1), rgb = jpeg_storage(30, 20, 3);
    MemoryOutputStorage text(64);
    (void)text.write(reinterpret_cast<const unsigned char*>("not a picture"), 13);
    MemoryOutputStorage empty(64);
    // The gray JPEG with its frame's height 0 (left to a DNL marker that never comes).
    MemoryOutputStorage noHeight(4096);
    {
        std::vector<unsigned char> bytes(size_t(gray->size()));
        MemoryInputStorage in(*gray);
        ASSERT_EQ(in.read(bytes.data(), int(bytes.size())), int(bytes.size()));
        for (size_t i = 0; i + 8 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
                bytes[i + 5] = bytes[i + 6] = 0;
                break;
            }
        (void)noHeight.write(bytes.data(), int(bytes.size()));
    }
    const struct {
        const char* what;
        MemoryOutputStorage* bytes;
        int result;
        int32_t width, height;
        uint8_t components, space;
    } cases[] = {
        {"gray JPEG", gray.get(), 1, 30, 20, 1, 1},
        {"YCbCr JPEG", rgb.get(), 1, 30, 20, 3, 2},
        {"not JPEG", &text, 0, 0, 0, 0, 0},
        {"empty", &empty, 0, 0, 0, 0, 0},
        {"no height", &noHeight, -3, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryInputStorage in(*c.bytes);
        FmtLibPdfSigAppeaImage image{};
        ASSERT_EQ(rst_pdf_stamp_image(&in, image), c.result);
        if (c.result != 1) continue;
        EXPECT_EQ(image.length, int32_t(c.bytes->size()));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.ComponentsPerPixel, c.components);
        EXPECT_EQ(image.ColorSpace, c.space);
        EXPECT_EQ(image.BitsPerComponent, 8);
        EXPECT_EQ(image.compression, 7) << "JPEG";
    }
    FmtLibPdfSigAppeaImage none{};
    EXPECT_EQ(rst_pdf_stamp_image(nullptr, none), 0);
}

TEST_F(SignedPdf, CertificateRefusals) {
    const struct {
        const char* what;
        const char* leaf;  // null: no certificate
        int32_t mode, revocation;
        int status;
        const char* text;
    } cases[] = {
        {"no certificate", nullptr, 1, 0, RST_ERROR_ARGUMENT, "RstWritePDFFmtManager::verify_certificate()"},
        {"a revoked leaf", "revoked", 1, 0, -406, "PkiCertInfo::verify_for_sign()"},
        {"a leaf under a revoked intermediate", "signer2", 1, 0, -409, "PkiCertInfo::verify_for_sign()"},
        {"a leaf for non-repudiation only", "nonrep", 0, 0, -408, "PkiCertInfo::verify_for_sign()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryOutputStorage certificate(4096);
        MemoryInputStorage* in = nullptr;
        if (c.leaf) pki_test::importWithKey(c.leaf);
        if (c.leaf && std::string(c.leaf) == "signer2") {
            // Its intermediate, revoked by the root's CRL, and that intermediate's own CRL.
            pki_test::addToStore("CA", "inter2.der");
            pki_test::addToStore("CA", "inter2.crl");
        }
        RstPDFInfo info = c.leaf ? signing(c.leaf, certificate, in, c.mode, c.revocation) : RstPDFInfo();
        if (!c.leaf) {
            RstWritePDFSigOption sig;
            sig.enabled = true;
            info = RstPDFInfo(&sig);
        }
        MemoryOutputStorage out(8192);
        MessageCapture messages;
        const int status = thrown_status([&] { RstWritePDFManager::create(&out, &info); });
        EXPECT_EQ(status, c.status);
        ASSERT_FALSE(messages.lines().empty());
        EXPECT_EQ(messages.lines().back(), c.text);
        EXPECT_EQ(out.size(), 0) << "no file";
        delete in;
    }
}

TEST_F(SignedPdf, WorkFoldersTheMakerCannotTake) {
    const std::string longer = "/" + std::string(67, 'w');
    const struct {
        const char* what;
        std::string folder;
        std::string text;
    } cases[] = {
        {"68 characters", longer,
         "RstWritePDFFmtManager::start_file() - the work folder \"" + longer + "\" is 68 characters, the PDF maker takes at most 64"},
        {"none", "", "RstWritePDFFmtManager::start_file() - no work folder is given; the PDF maker keeps its pieces in one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryOutputStorage certificate(4096);
        MemoryInputStorage* in = nullptr;
        RstPDFInfo info = signing("signer", certificate, in);
        info.signing.work_directory = c.folder;
        MemoryOutputStorage out(8192);
        MessageCapture messages;
        EXPECT_EQ(thrown_status([&] { RstWritePDFManager::create(&out, &info); }), RST_ERROR_ARGUMENT);
        ASSERT_FALSE(messages.lines().empty());
        EXPECT_EQ(messages.lines().back(), c.text);
        EXPECT_EQ(out.size(), 0) << "no file";
        delete in;
    }
}

TEST_F(SignedPdf, PagesTheSignedPathRefuses) {
    MemoryOutputStorage certificate(4096);
    MemoryInputStorage* in = nullptr;
    const RstPDFInfo info = signing("signer", certificate, in);
    MemoryOutputStorage out(8192);
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, &info));
    ASSERT_NE(manager, nullptr);
    const RstWritePDFOption mr(RST_ENCODE_MR, 300, false, 0, 0, 0), jpeg(RST_ENCODE_JPEG, 300, false, 75, 0, 0);
    const struct {
        const char* what;
        std::function<RstRead*()> source;
        const RstWritePDFOption* option;
        int status;
    } cases[] = {
        {"10,301 pixels wide", [] { return page_source(make_page(10301, 100, 8, 1, RstColorType::gray())); }, &jpeg, RST_ERROR_UNSUITABLE},
        {"coding 2 on a 1-bit page", [] { return page_source(make_page(100, 100, 1, 1, RstColorType::gray_reverse())); }, &mr,
         RST_ERROR_ARGUMENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageCapture messages;
        RstRead* source = c.source();
        EXPECT_EQ(thrown_status([&] { RstWritePDF::create(source, manager, c.option); }), c.status);
        EXPECT_EQ(messages.lines().back(), "RstWritePDFFmt::verify_condition()");
        source->release();  // a refused source stays the caller's
    }
    // Disposed without a page: the task's file is cancelled and nothing of it stays behind.
    manager->dispose();
    delete in;
}

}  // namespace
