// The PDF maker's task from its public calls alone: argument and sequence refusals, the order
// of results a file gives, page sizes, a task used again after a file and after a cancel, the
// public statuses of every internal failure, and files of one-image and IMS pages (the IMS
// streams written by RstWriteIMS from canvases) read back by qpdf and poppler.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FmtLibPdfTask.h"
#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstColorType.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstJPEGOption.h"
#include "RstMRCCanvas.h"
#include "RstWriteIMS.h"
#include "maker_driver.h"
#include "pdf_fixtures.h"
#include "test_python.h"
#include "work_folder.h"

namespace fs = std::filesystem;
using maker_test::readBytes;
using maker_test::writeFile;

namespace {

const FmtLibPdfSecParam kNoSecurity{};
const FmtLibPdfSigParam kNoSignature{};
const FmtLibPdfFileParam kFile{"M714e", nullptr, 0, &kNoSecurity, &kNoSignature};

struct Page {
    FmtLibPdfPageInParam record{};
    Bytes input;
    size_t chunk = 30900;
};

// What driving a file the way the raster PDF writer drives the task gave.
struct Outcome {
    int32_t rc = 0;          // the first failure, 0 when the file was made
    std::string step;        // where it failed
    std::string file;
    std::string firstPiece;  // the first bytes handed out
    std::vector<int32_t> pageSizes;
    std::vector<int32_t> handedPerPage;
    int pageDoneCount = 0;
};

class Task : public ::testing::Test {
protected:
    void SetUp() override {
        dir = workFolder.make().string();
        ASSERT_FALSE(dir.empty());
        const FmtLibPdfTaskInitParam init{&task, 20};
        ASSERT_EQ(FmtLibPdfTaskInit(7, &init), 0);
        const char* d = dir.c_str();
        ASSERT_EQ(FmtLibPdfTaskInit2(7, task, &d), 0);
    }
    void TearDown() override {
        if (task != nullptr) {
            EXPECT_EQ(FmtLibPdfTaskEnd(7, task), 0);
        }
        // Every file the task made went with it.
        for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().string().find("fmtl_pdf"), std::string::npos) << e.path();
    }

    // Runs the page loop; false on a failure, which is kept in out.
    bool drivePage(const Page& p, Outcome& out) {
        const uint8_t* data = nullptr;
        int32_t size = 0, chunk = 0, aux = 0;
        auto fail = [&out](const char* step, int32_t rc) {
            out.rc = rc;
            out.step = step;
            return false;
        };
        if (int32_t rc = FmtLibPdfPageInit(7, task, &p.record, &chunk, &data, &size)) return fail("PageInit", rc);
        EXPECT_EQ(chunk, 30900);
        int32_t rc = FmtLibPdfGetProcessData(7, task, &data, &size, &aux);
        size_t at = 0;
        int32_t handed = 0;
        const uint8_t check = 0;
        for (;;) {
            switch (rc) {
            case FMTL_PDF_ACCEPTED: rc = FmtLibPdfConvertData(7, task, &check, &data, &size); break;
            case FMTL_PDF_OUTPUT:
                if (out.file.empty() && out.firstPiece.empty()) out.firstPiece.assign(reinterpret_cast<const char*>(data), size_t(size));
                out.file.append(reinterpret_cast<const char*>(data), size_t(size));
                handed += size;
                rc = FmtLibPdfGetProcessData(7, task, &data, &size, &aux);
                break;
            case FMTL_PDF_NEED_INPUT: {
                const size_t n = std::min(p.chunk, p.input.size() - at);
                if (n > 0) {
                    rc = FmtLibPdfPutOriginalData(7, task, p.input.data() + at, int32_t(n), &data, &size);
                    at += n;
                } else {
                    rc = FmtLibPdfBufferEnd(7, task, &data, &size);
                }
                break;
            }
            case FMTL_PDF_PAGE_DONE: {
                ++out.pageDoneCount;
                int32_t pageSize = 0;
                if (int32_t e = FmtLibPdfPageEnd(7, task, &data, &size, &pageSize)) return fail("PageEnd", e);
                out.pageSizes.push_back(pageSize);
                out.handedPerPage.push_back(handed);
                return true;
            }
            default: return fail("page loop", rc);
            }
        }
    }

    Outcome run(const std::vector<Page>& pages, const FmtLibPdfFileParam& file = kFile) {
        Outcome out;
        if (int32_t rc = FmtLibPdfFileInit(7, task, &file)) {
            out.rc = rc;
            out.step = "FileInit";
            return out;
        }
        for (const Page& p : pages) {
            if (!drivePage(p, out)) return out;
        }
        const uint8_t* data = nullptr;
        int32_t size = 0, aux = 0;
        int32_t rc = FmtLibPdfFileEnd(7, task, &data, &size);
        const uint8_t check = 0;
        while (rc == FMTL_PDF_ACCEPTED || rc == FMTL_PDF_OUTPUT) {
            if (rc == FMTL_PDF_OUTPUT) {
                out.file.append(reinterpret_cast<const char*>(data), size_t(size));
                rc = FmtLibPdfGetProcessData(7, task, &data, &size, &aux);
            } else {
                rc = FmtLibPdfConvertData(7, task, &check, &data, &size);
            }
        }
        if (rc != FMTL_PDF_DONE) {
            out.rc = rc;
            out.step = "file end";
        }
        return out;
    }

    std::string qpdf(const std::string& bytes) {
        const auto r = m714e::test::capture("qpdf --check " + writeFile(dir + "/task.pdf", bytes) + " 2>&1");
        const bool clean = r.status == 0 && r.out.find("WARNING") == std::string::npos &&
                           r.out.find("No syntax or stream encoding errors found") != std::string::npos;
        return clean ? std::string() : r.out;
    }

    maker_test::WorkFolder workFolder;
    std::string dir;
    FMTLIBPdfParam* task = nullptr;
};

// A gray 8-bit page of w x h given as hexadecimal text is not a page input; the one-image
// pages of these tests are JPEG data made by the raster library's encoder.
Bytes jpegBytes(uint32_t w, uint32_t h, int samples) {
    RstRead* source = page_source(make_page(w, h, 8, samples, samples == 3 ? RstColorType::ycbcr() : RstColorType::gray()));
    const RstEncodeJPEGOption option(90, RstJPEGTypes::kSampling444);
    RstRead* coded = RstEncodeJPEG::create(source, &option);
    Bytes out;
    std::vector<unsigned char> buf(size_t(coded->read_size()));
    for (int n; (n = coded->read(buf.data())) > 0;) out.insert(out.end(), buf.begin(), buf.begin() + n);
    coded->release();
    return out;
}

Page jpegPage(uint32_t w, uint32_t h, int samples, bool sized = true) {
    Page p;
    p.input = jpegBytes(w, h, samples);
    p.record.type = 0;
    p.record.image_size = sized ? int32_t(p.input.size()) : 0;
    p.record.width = int32_t(w);
    p.record.height = int32_t(h);
    p.record.ComponentsPerPixel = uint8_t(samples);
    p.record.BitsPerComponent = 8;
    p.record.ColorSpace = samples == 3 ? 2 : 1;
    p.record.compression = 7;
    p.record.resx = p.record.resy = 200;
    return p;
}

TEST_F(Task, ArgumentsAndSequence) {
    const uint8_t* data = nullptr;
    int32_t size = 0, aux = 0;
    const uint8_t check = 0;
    const Page page = jpegPage(64, 48, 1);
    const char* d = dir.c_str();
    const struct {
        const char* what;
        std::function<int32_t()> call;
        int32_t rc;
    } cases[] = {
        {"TaskInit without a record", [] { return FmtLibPdfTaskInit(1, nullptr); }, FMTL_PDF_ERR_ARGUMENT},
        {"TaskInit2 without a handle", [&] { return FmtLibPdfTaskInit2(1, nullptr, &d); }, FMTL_PDF_ERR_ARGUMENT},
        {"TaskInit2 without a directory", [&] { return FmtLibPdfTaskInit2(1, task, nullptr); }, FMTL_PDF_ERR_ARGUMENT},
        {"FileInit without a handle", [] { return FmtLibPdfFileInit(1, nullptr, &kFile); }, FMTL_PDF_ERR_ARGUMENT},
        {"FileInit without a record", [&] { return FmtLibPdfFileInit(1, task, nullptr); }, FMTL_PDF_ERR_ARGUMENT},
        {"PageInit without a page", [&] { return FmtLibPdfPageInit(1, task, nullptr, &aux, &data, &size); }, FMTL_PDF_ERR_ARGUMENT},
        {"PageInit without the chunk size", [&] { return FmtLibPdfPageInit(1, task, &page.record, nullptr, &data, &size); }, FMTL_PDF_ERR_ARGUMENT},
        {"PageInit without the data pointer", [&] { return FmtLibPdfPageInit(1, task, &page.record, &aux, nullptr, &size); }, FMTL_PDF_ERR_ARGUMENT},
        {"GetProcessData without a handle", [&] { return FmtLibPdfGetProcessData(1, nullptr, &data, &size, &aux); }, FMTL_PDF_ERR_ARGUMENT},
        {"GetProcessData without a size", [&] { return FmtLibPdfGetProcessData(1, task, &data, nullptr, &aux); }, FMTL_PDF_ERR_ARGUMENT},
        {"PutOriginalData of 0 bytes", [&] { return FmtLibPdfPutOriginalData(1, task, page.input.data(), 0, &data, &size); }, FMTL_PDF_ERR_ARGUMENT},
        {"PutOriginalData of -1 bytes", [&] { return FmtLibPdfPutOriginalData(1, task, page.input.data(), -1, &data, &size); }, FMTL_PDF_ERR_ARGUMENT},
        {"PutOriginalData without data", [&] { return FmtLibPdfPutOriginalData(1, task, nullptr, 5, &data, &size); }, FMTL_PDF_ERR_ARGUMENT},
        {"ConvertData without the check", [&] { return FmtLibPdfConvertData(1, task, nullptr, &data, &size); }, FMTL_PDF_ERR_ARGUMENT},
        {"ConvertData without a size", [&] { return FmtLibPdfConvertData(1, task, &check, &data, nullptr); }, FMTL_PDF_ERR_ARGUMENT},
        {"BufferEnd without a handle", [&] { return FmtLibPdfBufferEnd(1, nullptr, &data, &size); }, FMTL_PDF_ERR_ARGUMENT},
        {"PageEnd without the page size", [&] { return FmtLibPdfPageEnd(1, task, &data, &size, nullptr); }, FMTL_PDF_ERR_ARGUMENT},
        {"FileEnd without a handle", [&] { return FmtLibPdfFileEnd(1, nullptr, &data, &size); }, FMTL_PDF_ERR_ARGUMENT},
        {"TaskEnd without a handle", [] { return FmtLibPdfTaskEnd(1, nullptr); }, FMTL_PDF_ERR_ARGUMENT},
        {"Cancel without a handle", [] { return FmtLibPdfCancel(1, nullptr); }, FMTL_PDF_ERR_ARGUMENT},
        // The idle task takes none of the page's calls.
        {"PageInit before FileInit", [&] { return FmtLibPdfPageInit(1, task, &page.record, &aux, &data, &size); }, FMTL_PDF_ERR_STATUS},
        {"GetProcessData before FileInit", [&] { return FmtLibPdfGetProcessData(1, task, &data, &size, &aux); }, FMTL_PDF_ERR_STATUS},
        {"ConvertData before FileInit", [&] { return FmtLibPdfConvertData(1, task, &check, &data, &size); }, FMTL_PDF_ERR_STATUS},
        {"PutOriginalData before FileInit", [&] { return FmtLibPdfPutOriginalData(1, task, page.input.data(), 4, &data, &size); }, FMTL_PDF_ERR_STATUS},
        {"BufferEnd before FileInit", [&] { return FmtLibPdfBufferEnd(1, task, &data, &size); }, FMTL_PDF_ERR_STATUS},
        {"PageEnd before FileInit", [&] { return FmtLibPdfPageEnd(1, task, &data, &size, &aux); }, FMTL_PDF_ERR_STATUS},
        {"FileEnd before FileInit", [&] { return FmtLibPdfFileEnd(1, task, &data, &size); }, FMTL_PDF_ERR_STATUS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint8_t status = task->status;
        EXPECT_EQ(c.call(), c.rc);
        EXPECT_EQ(task->status, status) << "nothing changed";
    }
    // After FileInit: no file end without a page, no buffer end before an image.
    ASSERT_EQ(FmtLibPdfFileInit(1, task, &kFile), 0);
    EXPECT_EQ(FmtLibPdfFileEnd(1, task, &data, &size), FMTL_PDF_ERR_STATUS);
    EXPECT_EQ(FmtLibPdfFileInit(1, task, &kFile), FMTL_PDF_ERR_STATUS);
    Page ims;
    ims.record.type = 1;
    ASSERT_EQ(FmtLibPdfPageInit(1, task, &ims.record, &aux, &data, &size), 0);
    ASSERT_EQ(FmtLibPdfGetProcessData(1, task, &data, &size, &aux), FMTL_PDF_ACCEPTED);
    EXPECT_EQ(FmtLibPdfBufferEnd(1, task, &data, &size), FMTL_PDF_ERR_STATUS);
    EXPECT_EQ(FmtLibPdfCancel(1, task), 0);
}

TEST_F(Task, TaskInitPageLimits) {
    const struct {
        uint16_t maxPages;
        int32_t rc;
    } cases[] = {{1, 0}, {8191, 0}, {0, FMTL_PDF_ERR_DATA}, {8192, FMTL_PDF_ERR_DATA}};
    for (const auto& c : cases) {
        FMTLIBPdfParam* h = nullptr;
        const FmtLibPdfTaskInitParam init{&h, c.maxPages};
        EXPECT_EQ(FmtLibPdfTaskInit(1, &init), c.rc) << c.maxPages;
        EXPECT_EQ(h != nullptr, c.rc == 0) << c.maxPages;
        if (h != nullptr) {
            EXPECT_EQ(FmtLibPdfTaskEnd(1, h), 0);
        }
    }
}

TEST_F(Task, OneFileAfterAnother) {
    const Outcome first = run({jpegPage(64, 48, 1), jpegPage(80, 40, 3, false)});
    ASSERT_EQ(first.rc, 0) << first.step;
    // The first output is the file's header and information object, before any image data.
    EXPECT_EQ(first.firstPiece, "%PDF-1.3\n1 0 obj\n<<\n/Creator(M714e)/Producer(M714e)>>\nendobj\n");
    EXPECT_EQ(first.pageDoneCount, 2);
    EXPECT_EQ(first.pageSizes, first.handedPerPage) << "each page's size is what it handed out";
    EXPECT_EQ(qpdf(first.file), "");
    EXPECT_EQ(task->status, 0);
    // The same task makes the next file, and a file cancelled mid-page leaves it ready too.
    const Outcome second = run({jpegPage(64, 48, 3)});
    ASSERT_EQ(second.rc, 0) << second.step;
    EXPECT_EQ(qpdf(second.file), "");
    ASSERT_EQ(FmtLibPdfFileInit(7, task, &kFile), 0);
    const uint8_t* data = nullptr;
    int32_t size = 0, aux = 0;
    const uint8_t check = 0;
    const Page p = jpegPage(64, 48, 1);
    ASSERT_EQ(FmtLibPdfPageInit(7, task, &p.record, &aux, &data, &size), 0);
    ASSERT_EQ(FmtLibPdfGetProcessData(7, task, &data, &size, &aux), FMTL_PDF_ACCEPTED);
    ASSERT_EQ(FmtLibPdfConvertData(7, task, &check, &data, &size), FMTL_PDF_OUTPUT);
    // Output not taken is handed out again while the page is fed.
    const int32_t again = size;
    ASSERT_EQ(FmtLibPdfConvertData(7, task, &check, &data, &size), FMTL_PDF_OUTPUT);
    EXPECT_EQ(size, again);
    ASSERT_EQ(FmtLibPdfGetProcessData(7, task, &data, &size, &aux), FMTL_PDF_ACCEPTED);
    ASSERT_EQ(FmtLibPdfConvertData(7, task, &check, &data, &size), FMTL_PDF_NEED_INPUT);
    ASSERT_EQ(FmtLibPdfPutOriginalData(7, task, p.input.data(), 100, &data, &size), FMTL_PDF_ACCEPTED);
    EXPECT_EQ(FmtLibPdfCancel(7, task), 0);
    const Outcome third = run({jpegPage(64, 48, 1)});
    ASSERT_EQ(third.rc, 0) << third.step;
    EXPECT_EQ(qpdf(third.file), "");
}

TEST_F(Task, FailuresOfThePage) {
    Page wide = jpegPage(64, 48, 1);
    wide.record.width = 10301;
    Page bilevelJpeg = jpegPage(64, 48, 1);
    bilevelJpeg.record.ColorSpace = 0, bilevelJpeg.record.BitsPerComponent = 1;
    Page turned = jpegPage(64, 48, 1);
    turned.record.rotate = 45;
    Page shortImage = jpegPage(64, 48, 1);
    shortImage.record.image_size += 1;
    Page header27;
    header27.record.type = 1;
    header27.input = Bytes(40, 0);
    header27.chunk = 27;
    Page big = jpegPage(1600, 1200, 3);
    big.chunk = 30901;
    // A header, one JPEG gray record of 4 bytes, and a terminator counting 1.
    Page miscounted;
    miscounted.record.type = 1;
    for (uint32_t w : {0x736D692Eu, 0x10000u, 16u, 16u, 300u, 300u, 1u, 1u, 0u, 0u, 15u, 15u, 16u, 16u, 0u, 32u, 18u,
                       255u, 255u, 255u, 0u, 0u, 0u, 4u, 0x11111111u, 0xDEADFEEDu, 1u}) {
        for (int i = 0; i < 4; ++i) miscounted.input.push_back(uint8_t(w >> (8 * i)));
    }
    const struct {
        const char* what;
        Page page;
        int32_t rc;
        const char* step;
    } cases[] = {
        {"width 10301", wide, FMTL_PDF_ERR_DATA, "PageInit"},
        {"a bi-level JPEG", bilevelJpeg, FMTL_PDF_ERR_DATA, "PageInit"},
        {"rotation 45", turned, FMTL_PDF_ERR_DATA, "PageInit"},
        {"an image shorter than its size", shortImage, FMTL_PDF_ERR_DATA, "page loop"},
        {"a 27-byte first IMS chunk", header27, FMTL_PDF_ERR_IMS_SHORT, "page loop"},
        {"a chunk of 30901 bytes", big, FMTL_PDF_ERR_DATA, "page loop"},
        {"one object counted as none", miscounted, FMTL_PDF_ERR_IMS_TRAILER, "page loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run({c.page});
        EXPECT_EQ(o.rc, c.rc);
        EXPECT_EQ(o.step, c.step);
        EXPECT_EQ(FmtLibPdfCancel(7, task), 0);
    }
}

TEST(TaskStatus, EveryInternalFailureHasItsPublicStatus) {
    const struct {
        int32_t internal, status;
    } cases[] = {
        {-1, 0x10002001}, {-2, 0x10001001}, {-3, 0x10001040}, {-4, 0x10001008}, {-5, 0x10001100},
        {-6, 0x10008100}, {-7, 0x10008101}, {-8, 0x10008102}, {-9, 0x10008104}, {-10, 0x10001010},
        {-11, 0x10001020}, {-12, 0x10001008}, {-13, 0x10001040}, {-14, 0x10001040}, {-15, 0x10001040},
        {-16, 0x10001040}, {-17, 0x10001040}, {-18, 0x10001040}, {-19, 0x10001040}, {-20, 0x10001040},
        {-21, 0x10008110}, {-22, 0x10001040}, {-23, 0x10001040}, {-24, 0x10001100}, {-100, 0x10001100},
    };
    for (const auto& c : cases) EXPECT_EQ(FmtLibPdfCvtError(c.internal), c.status) << c.internal;
}

TEST_F(Task, SecurityAndSignatureRequestsAreRefused) {
    // The shipped crypto service fails every operation: a file with any security type but none
    // is refused at its identifier; a signature without a certificate is refused.
    const uint8_t all[kFmtLibPdfPermissions] = {};
    const FmtLibPdfSecParam password{FMTL_PDF_SEQURITY_PASSWORD, FMTL_PDF_ENCRYPT_AES_128, 0, all, "u", "o", nullptr};
    const FmtLibPdfSigParam signature{1, 0, nullptr, 1, 0, 0, 0, 0, nullptr};
    const FmtLibPdfSecParam unknown{7, 0, 0, all, nullptr, nullptr, nullptr};
    const struct {
        const char* what;
        FmtLibPdfFileParam file;
        int32_t rc;
    } cases[] = {
        {"password", {"c", nullptr, 0, &password, &kNoSignature}, FMTL_PDF_ERR_SIGNING},
        {"signature", {"c", nullptr, 0, &kNoSecurity, &signature}, FMTL_PDF_ERR_DATA},
        {"security type 7", {"c", nullptr, 0, &unknown, &kNoSignature}, FMTL_PDF_ERR_SIGNING},
        {"no creator", {nullptr, nullptr, 0, &kNoSecurity, &kNoSignature}, FMTL_PDF_ERR_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FmtLibPdfFileInit(7, task, &c.file), c.rc);
        EXPECT_EQ(task->status, 0);
    }
    const Outcome o = run({jpegPage(64, 48, 1)});
    EXPECT_EQ(o.rc, 0) << "the task makes a plain file after the refusals";
}

// --- Files read by poppler ---

Bytes stored(MemoryOutputStorage& storage) {
    Bytes out(static_cast<size_t>(storage.size()));
    MemoryInputStorage in(storage);
    if (!out.empty()) in.read(out.data(), static_cast<int>(out.size()));
    return out;
}

void writeRows(const std::string& path, const TestPage& page) {
    std::string bytes;
    for (const Line& l : page.rows) bytes.append(l.begin(), l.end());
    writeFile(path, bytes);
}

class TaskFiles : public Task {
protected:
    static void SetUpTestSuite() {
        sources = fs::temp_directory_path() / ("fmtlpdf-task-sources-" + std::to_string(::getpid()));
        fs::create_directories(sources);
        made = m714e::test::capture(std::string("/usr/bin/python3 ") + MAKER_CHECK_SCRIPT + " sources " + sources.string() +
                                    " 2>&1")
                   .out.find("ALL OK") != std::string::npos;
    }
    static void TearDownTestSuite() { fs::remove_all(sources); }
    void SetUp() override {
        Task::SetUp();
        ASSERT_TRUE(made);
    }
    std::string check(const std::string& bytes, const std::string& json) {
        const std::string list = writeFile(dir + "/pages.json", json);
        return m714e::test::capture(std::string("/usr/bin/python3 ") + MAKER_CHECK_SCRIPT + " check " +
                                    writeFile(dir + "/file.pdf", bytes) + " " + list + " 2>&1")
            .out;
    }
    static inline fs::path sources;
    static inline bool made = false;
};

TEST_F(TaskFiles, OneImagePages) {
    const struct {
        const char* coded;
        const char* raw;
        uint8_t components, bits, space, compression;
        const char* kind;
        const char* enc;
        int psnr;
    } cases[] = {
        {"mh.bin", "bw.raw", 1, 1, 0, 3, "bw", "ccitt", 20},
        {"mmr.bin", "bw.raw", 1, 1, 0, 4, "bw", "ccitt", 20},
        {"gray.jpg", "gray.raw", 1, 8, 1, 7, "gray", "jpeg", 30},
        {"ycc.jpg", "rgb.raw", 3, 8, 2, 7, "rgb", "jpeg", 30},
    };
    std::vector<Page> pages;
    std::string json = "[";
    for (const auto& c : cases) {
        Page p;
        p.input = readBytes((sources / c.coded).string());
        p.record = {0, 0, 0, 0, 0, 0, int32_t(p.input.size()), 400, 300, c.components, c.bits, c.space, c.compression, 300, 300};
        p.chunk = 4001;
        pages.push_back(p);
        const std::string lossless = c.bits == 1 ? std::string(", \"raw\": \"") + (sources / c.raw).string() + "\", \"kind\": \"bw\"" : "";
        json += std::string(json.size() > 1 ? ", " : "") + "{\"images\": [{\"coded\": \"" + (sources / c.coded).string() +
                "\", \"w\": 400, \"h\": 300, \"enc\": \"" + c.enc + "\", \"ppi\": 300" + lossless +
                "}], \"render\": {\"raw\": \"" + (sources / c.raw).string() + "\", \"w\": 400, \"h\": 300, \"kind\": \"" +
                c.kind + "\", \"res\": 300, \"psnr\": " + std::to_string(c.psnr) + "}}";
    }
    json += "]";
    const Outcome o = run(pages);
    ASSERT_EQ(o.rc, 0) << o.step;
    EXPECT_EQ(check(o.file, json), "ALL OK\n");
}

// A canvas of a JPEG image under a colour painted through an MMR mask, as an IMS stream.
struct ImsPage {
    Bytes stream;
    std::string json;  // the page's entry for maker_check.py
};

ImsPage imsPage(const std::string& dir, const std::string& name, int samples, std::vector<uint8_t> color) {
    const uint32_t W = 400, H = 300;
    const TestPage background = make_page(W, H, 8, samples, samples == 3 ? RstColorType::ycbcr() : RstColorType::gray());
    const TestPage mask = make_page(160, 80, 1, 1, RstColorType::gray_reverse());
    writeRows(dir + "/" + name + "-bg.raw", background);
    writeRows(dir + "/" + name + "-mask.raw", mask);
    RstMRCCanvas* canvas = RstMRCCanvas::create(W, H, RstMRCCanvas::ConstantColor({255}, RstColorType::gray(), 8));
    const RstEncodeJPEGOption option(92, RstJPEGTypes::kSampling444);
    canvas->append(RstMRCCanvas::UnmaskedImage::create(RstEncodeJPEG::create(page_source(background), &option), 0, W - 1, 0, H - 1));
    canvas->append(RstMRCCanvas::MaskedColor::create(
        RstMRCCanvas::ConstantColor(std::vector<unsigned char>(color.begin(), color.end()), RstColorType::rgb(), 8),
        RstEncodeMMR::create(page_source(mask), nullptr), 40, 199, 60, 139));
    MemoryOutputStorage storage(8192);
    RstWriteIMS* writer = RstWriteIMS::create(canvas, &storage, nullptr, 300, 300);
    EXPECT_GT(writer->write(), 0);
    writer->release();
    ImsPage p;
    p.stream = stored(storage);
    char rgb[32];
    std::snprintf(rgb, sizeof rgb, "[%d, %d, %d]", color[0], color[1], color[2]);
    p.json = "{\"images\": [{\"w\": 400, \"h\": 300, \"enc\": \"jpeg\", \"ppi\": 300}, {\"w\": 160, \"h\": 80, \"enc\": \"ccitt\"}], "
             "\"render\": {\"composite\": {\"bg\": \"" + dir + "/" + name + "-bg.raw\", \"bgKind\": \"" +
             (samples == 3 ? "ycc" : "gray") + "\", \"masks\": [{\"raw\": \"" + dir + "/" + name +
             "-mask.raw\", \"x\": 40, \"y\": 60, \"w\": 160, \"h\": 80, \"color\": " + rgb +
             "}]}, \"w\": 400, \"h\": 300, \"kind\": \"rgb\", \"res\": 300, \"psnr\": 30}}";
    return p;
}

TEST_F(TaskFiles, ImsPagesFromCanvases) {
    const ImsPage gray = imsPage(dir, "gray", 1, {200, 0, 0});
    const ImsPage colour = imsPage(dir, "ycc", 3, {0, 0, 255});
    for (const size_t chunk : {size_t(30900), size_t(1000), size_t(333)}) {
        SCOPED_TRACE(chunk);
        std::vector<Page> pages;
        for (const ImsPage* ims : {&gray, &colour}) {
            Page p;
            p.record.type = 1;
            p.input = ims->stream;
            p.chunk = chunk;
            pages.push_back(p);
        }
        const Outcome o = run(pages);
        ASSERT_EQ(o.rc, 0) << o.step;
        EXPECT_EQ(check(o.file, "[" + gray.json + ", " + colour.json + "]"), "ALL OK\n");
    }
}

TEST_F(TaskFiles, ManyPages) {
    std::vector<Page> pages;
    for (int i = 0; i < 15; ++i) pages.push_back(jpegPage(uint32_t(40 + i), uint32_t(30 + 2 * i), i % 2 ? 3 : 1, i % 3 != 0));
    const Outcome o = run(pages);
    ASSERT_EQ(o.rc, 0) << o.step;
    EXPECT_EQ(o.pageDoneCount, 15);
    EXPECT_EQ(qpdf(o.file), "");
    const auto info = m714e::test::capture("pdfinfo " + writeFile(dir + "/many.pdf", o.file) + " 2>&1");
    const size_t pagesLine = info.out.find("Pages:");
    ASSERT_NE(pagesLine, std::string::npos) << info.out;
    EXPECT_EQ(std::stoi(info.out.substr(pagesLine + 6)), 15) << info.out;
}

}  // namespace
