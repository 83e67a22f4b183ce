// Files of many pages, read by qpdf, poppler-utils and djpeg: qpdf finds nothing to warn about;
// pdfimages lists and extracts every page image, pdftoppm renders every page (lossless pages
// exactly, JPEG pages within the coding's loss), pdfinfo shows the document information, and
// every thumbnail decodes in djpeg (pdf_check.py does the comparing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "BufferedFileOutputStorage.h"
#include "RstWritePDF.h"
#include "pdf_fixtures.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

struct PageShape {
    uint32_t width, height;
    int bits, samples;
    const char* kind;
    int coding;
    uint32_t resolution, rotation;
    bool thumbnail;
};

const RstColorType* type_of(const std::string& kind, int samples) {
    if (kind == "rev") return RstColorType::gray_reverse();
    return samples == 3 || kind == "palette" ? RstColorType::rgb() : RstColorType::gray();
}

std::string json_string(const std::string& s) { return "\"" + s + "\""; }

// Writes the pages' raw bytes and the checker's page list; returns the list's path.
std::string describe(const std::string& name, const std::vector<PdfPage>& pages, const std::vector<PageShape>& shapes) {
    std::string json = "[";
    for (size_t i = 0; i < pages.size(); ++i) {
        const PageShape& s = shapes[i];
        const std::string raw = fixture_path(name + std::to_string(i) + ".raw");
        std::ofstream out(raw, std::ios::binary);
        for (const Line& l : pages[i].page.rows) out.write(reinterpret_cast<const char*>(l.data()), static_cast<std::streamsize>(l.size()));
        std::string palette;
        if (pages[i].page.header.colormap) {
            palette = fixture_path(name + std::to_string(i) + ".pal");
            std::ofstream p(palette, std::ios::binary);
            p.write(reinterpret_cast<const char*>(pages[i].page.header.colormap->data), 768);
        }
        const bool lossy = s.coding == RST_ENCODE_JPEG;
        const char* enc = s.coding == RST_ENCODE_JPEG ? "jpeg" : s.coding == RST_ENCODE_RAW ? "image" : "ccitt";
        json += std::string(i ? "," : "") + "{\"raw\":" + json_string(raw) + ",\"w\":" + std::to_string(s.width) +
                ",\"h\":" + std::to_string(s.height) + ",\"bits\":" + std::to_string(s.bits) +
                ",\"samples\":" + std::to_string(s.samples) + ",\"kind\":" + json_string(s.kind) +
                ",\"palette\":" + json_string(palette) + ",\"res\":" + std::to_string(s.resolution) +
                ",\"rotation\":" + std::to_string(s.rotation) + ",\"lossy\":" + (lossy ? "true" : "false") +
                ",\"enc\":" + json_string(enc) + ",\"thumb\":" + (s.thumbnail ? "true" : "false") + "}";
    }
    json += "]";
    const std::string path = fixture_path(name + ".json");
    std::ofstream(path) << json;
    return path;
}

std::vector<PdfPage> pages_of(const std::vector<PageShape>& shapes) {
    std::vector<PdfPage> pages;
    for (const PageShape& s : shapes) {
        TestPage p = make_page(s.width, s.height, s.bits, s.samples, type_of(s.kind, s.samples));
        if (std::string(s.kind) == "palette") {
            std::vector<unsigned char> map(768);
            for (size_t i = 0; i < 256; ++i) {
                map[i * 3] = static_cast<unsigned char>(255 - i);
                map[i * 3 + 1] = static_cast<unsigned char>(i / 2);
                map[i * 3 + 2] = static_cast<unsigned char>(i);
            }
            p.header.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 256, map.data()));
        }
        pages.push_back({p, RstWritePDFOption(s.coding, s.resolution, s.thumbnail, 75, 3, s.rotation)});
    }
    return pages;
}

std::string check(const std::string& pdf, const std::string& list) {
    return run_tool(std::string("/usr/bin/python3 ") + PDF_CHECK_SCRIPT + " " + pdf + " " + list).out;
}

TEST(PdfOutside, ManyPagesOfEveryCodingReadBackEqual) {
    const std::vector<PageShape> shapes = {
        {203, 97, 1, 1, "gray", 1, 200, 0, false},     {203, 97, 1, 1, "gray", 2, 200, 90, false},
        {130, 61, 1, 1, "gray", 2, 300, 0, true},      {301, 120, 1, 1, "gray", 3, 300, 0, true},
        {77, 45, 1, 1, "rev", 0, 150, 0, false},       {64, 40, 1, 1, "gray", 0, 100, 180, false},
        {131, 77, 8, 1, "gray", 0, 200, 270, true},    {97, 61, 8, 3, "rgb", 0, 100, 0, true},
        {160, 120, 8, 1, "gray", 4, 200, 0, true},     {161, 119, 8, 3, "rgb", 4, 150, 180, true},
        {50, 40, 8, 1, "palette", 0, 100, 0, true},
    };
    const std::vector<PdfPage> pages = pages_of(shapes);
    const std::string pdf = write_pdf("many.pdf", pages);
    EXPECT_EQ(check(pdf, describe("many", pages, shapes)), "ALL OK\n");
    const std::string info = run_tool("pdfinfo -f 1 -l 11 " + pdf).out;
    EXPECT_NE(info.find("Pages:           11"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    1 size:  73.08 x 34.92 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 rot:   90"), std::string::npos) << info;
    EXPECT_NE(info.find("Page   11 size:  36 x 28.8 pts"), std::string::npos) << info;
}

// UTF-8 as the process code page while it lives.
struct Utf8CodePage {
    Utf8CodePage() { setenv("M714E_ACP", "65001", 1); }
    ~Utf8CodePage() { unsetenv("M714E_ACP"); }
};

TEST(PdfOutside, DocumentInformationDecodes) {
    std::string pdf;
    RstPDFInfo info;
    info.title = "Scan (1) of C:\\docs\r\nsecond line \xF0\x9F\x93\x84";
    info.author = "\xC3\x89milie";
    info.application = "Corvane M714e Scanner";
    {
        Utf8CodePage utf8;
        pdf = write_pdf("info.pdf", pages_of({{64, 48, 8, 1, "gray", 0, 200, 0, false}}), &info);
    }
    const std::string out = run_tool("pdfinfo -enc UTF-8 " + pdf).out;
    EXPECT_NE(out.find("Title:           Scan (1) of C:\\docs\r\nsecond line \xF0\x9F\x93\x84\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Author:          \xC3\x89milie\n"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("Creator:         RST3.7.2.1(with static runtime-lib)-tzps - Corvane M714e Scanner\n")),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("CreationDate:"), std::string::npos) << out;
    EXPECT_EQ(qpdf_findings(pdf), "");
}

// A file storage whose writes fail while armed, as a full disk would, or whose one write
// numbered fail_at (counting from 0) fails; it keeps the bytes of every write it takes.
class FailingStorage : public BufferedFileOutputStorage {
public:
    using BufferedFileOutputStorage::BufferedFileOutputStorage;
    int write(const void* b, int n) override {
        const long index = writes++;
        if (failing || index == fail_at) return 0;
        taken.emplace_back(static_cast<const char*>(b), size_t(n > 0 ? n : 0));
        return BufferedFileOutputStorage::write(b, n);
    }
    int put(int byte) override { return failing ? -1 : BufferedFileOutputStorage::put(byte); }
    bool failing = false;
    long fail_at = -1;
    long writes = 0;
    std::vector<std::string> taken;
};

// Writes the pages to fixture_path(name) with every write failing while page fail is written;
// returns what finish reported.
int write_failing(const std::string& name, const std::vector<PdfPage>& pages, size_t fail) {
    const std::string pdf = fixture_path(name);
    int finished = 1;
    FILE* f = std::fopen(pdf.c_str(), "wb");
    if (!f) return 0;
    FailingStorage out(f);
    out.set_buffer_size(0);
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, nullptr));
    for (size_t i = 0; i < pages.size(); ++i) {
        RstWrite* w = RstWritePDF::create(page_source(pages[i].page), manager, &pages[i].option);
        out.failing = i == fail;
        const int status = thrown_status([&] {
            while (w->write() > 0) {
            }
        });
        EXPECT_EQ(status, i == fail ? -11 : 1);
        out.failing = false;
        w->release();
    }
    finished = manager->finish();
    manager->dispose();
    out.close();
    return finished;
}

// Writes the pages to fixture_path(name) with the storage's write numbered fail_at failing;
// returns what finish reported, and each page's status in statuses.
int write_failing_at(const std::string& name, const std::vector<PdfPage>& pages, long fail_at,
                     std::vector<int>& statuses, std::vector<std::string>* taken = nullptr) {
    const std::string pdf = fixture_path(name);
    FILE* f = std::fopen(pdf.c_str(), "wb");
    if (!f) return 0;
    FailingStorage out(f);
    out.set_buffer_size(0);
    out.fail_at = fail_at;
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, nullptr));
    statuses.clear();
    for (const PdfPage& page : pages) {
        // The page's objects up to its image's stream are written when the writer is made; a
        // writer that cannot be made leaves its source to the caller, which frees what was
        // built on it.
        RstRead* source = page_source(page.page);
        RstWrite* w = nullptr;
        statuses.push_back(thrown_status([&] {
            w = RstWritePDF::create(source, manager, &page.option);
            while (w && w->write() > 0) {
            }
        }));
        if (w) w->release();
        else source->release();
    }
    const int finished = manager->finish();
    manager->dispose();
    out.close();
    if (taken) *taken = out.taken;
    return finished;
}

// Every write of a page's image object up to its stream failing in turn: the page fails with
// the storage's status and is left out, the file keeps the other pages whole, and finish says
// the file lost a page.
TEST(PdfOutside, AnImageObjectThatCannotBeWrittenFailsItsPage) {
    const std::vector<PageShape> shapes = {{96, 64, 8, 1, "gray", 0, 100, 0, false},
                                           {96, 64, 8, 3, "rgb", 4, 100, 0, false},
                                           {96, 64, 1, 1, "gray", 3, 100, 0, false}};
    const std::vector<PdfPage> pages = pages_of(shapes);
    std::vector<int> statuses;
    std::vector<std::string> taken;
    ASSERT_EQ(write_failing_at("image_head.pdf", pages, -1, statuses, &taken), 1);
    // The writes of the second page's image object: from its "N 0 obj" to "stream".
    size_t first = 0, marks = 0;
    for (size_t i = 0; i < taken.size(); ++i)
        if (taken[i].find("/Subtype /Image") != std::string::npos && ++marks == 2) first = i - 2;
    ASSERT_EQ(marks, 3u);
    size_t last = first;
    while (last < taken.size() && taken[last] != "stream\n") ++last;
    ASSERT_LT(last, taken.size());
    ASSERT_NE(taken[first].find(" 0 obj\n"), std::string::npos) << taken[first];
    const std::vector<PageShape> kept = {shapes[0], shapes[2]};
    const std::vector<PdfPage> kept_pages = {pages[0], pages[2]};
    for (size_t at = first; at <= last; ++at) {
        SCOPED_TRACE("failing write: " + taken[at]);
        EXPECT_EQ(write_failing_at("image_head.pdf", pages, long(at), statuses), RST_ERROR_IO);
        EXPECT_EQ(statuses, (std::vector<int>{1, RST_ERROR_IO, 1}));
        EXPECT_EQ(check(fixture_path("image_head.pdf"), describe("image_head", kept_pages, kept)), "ALL OK\n");
    }
}

TEST(PdfOutside, AFailedPageIsLeftOutOfAWholeFile) {
    const std::vector<PageShape> shapes = {{96, 64, 8, 1, "gray", 0, 100, 0, true}, {96, 64, 8, 3, "rgb", 4, 100, 0, true},
                                     {96, 64, 1, 1, "gray", 3, 100, 0, false}};
    const std::vector<PdfPage> pages = pages_of(shapes);
    const int finished = write_failing("failed.pdf", pages, 1);
    EXPECT_EQ(finished, -11);
    const std::vector<PageShape> kept = {shapes[0], shapes[2]};
    const std::vector<PdfPage> kept_pages = {pages[0], pages[2]};
    EXPECT_EQ(check(fixture_path("failed.pdf"), describe("failed", kept_pages, kept)), "ALL OK\n");
}

// The catalog asks for the thumbnail pane by the last page the file keeps: a dropped last page
// neither brings nor takes away /PageMode /UseThumbs.
TEST(PdfOutside, ADroppedLastPageLeavesThePageModeOfTheKeptPage) {
    for (bool kept_thumbnail : {false, true}) {
        const std::vector<PageShape> shapes = {{96, 64, 8, 1, "gray", 0, 100, 0, kept_thumbnail},
                                               {96, 64, 8, 3, "rgb", 4, 100, 0, !kept_thumbnail}};
        const std::vector<PdfPage> pages = pages_of(shapes);
        EXPECT_EQ(write_failing("dropped.pdf", pages, 1), -11);
        const std::string pdf = fixture_path("dropped.pdf");
        const std::string t = as_text(read_bytes(pdf));
        EXPECT_EQ(t.find("/PageMode /UseThumbs") != std::string::npos, kept_thumbnail) << t;
        EXPECT_NE(t.find("/Kids [4 0 R ]\n/Count 1\n"), std::string::npos);
        EXPECT_EQ(check(pdf, describe("dropped", {pages[0]}, {shapes[0]})), "ALL OK\n") << kept_thumbnail;
    }
}

}  // namespace
