// The linearised PDF writer: the first pass's records of what it writes into its temporary
// file, checked against that file as qpdf reads it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "FileInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstColorType.h"
#include "RstStatus.h"
#include "RstWritePDF.h"
#include "RstWritePDFGetLinearInfoManager.h"
#include "message_capture.h"
#include "pdf_fixtures.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

struct Disposer {
    void operator()(RstWritePDFGetLinearInfoManager* m) const { m->dispose(); }
};
using Recorder = std::unique_ptr<RstWritePDFGetLinearInfoManager, Disposer>;

bool exists(const std::string& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The temporary file's bytes, read through the platform by its own name.
std::string temporary_bytes(const RstWritePDFGetLinearInfoManager& m) {
    FileInputStorage in;
    if (!in.open(m.temporary_name())) return {};
    std::string out;
    char piece[4096];
    for (int n; (n = in.read(piece, sizeof piece)) > 0;) out.append(piece, size_t(n));
    return out;
}

void write_page(RstWritePDFManager* m, const TestPage& page, const RstWritePDFOption& option) {
    RstWrite* w = RstWritePDF::create(page_source(page), m, &option);
    ASSERT_NE(w, nullptr);
    while (w->write() > 0) {
    }
    w->release();
}

TestPage indexed_page(uint32_t w, uint32_t h) {
    TestPage p = make_page(w, h, 8, 1, RstColorType::rgb());
    std::vector<unsigned char> map(768);
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<unsigned char>(i * 7);
    p.header.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 256, map.data()));
    return p;
}

TEST(LinearRecording, DisposedAtOnceWritesNothingAndLeavesNoFile) {
    MemoryOutputStorage out(1024);
    RstWritePDFGetLinearInfoManager* m = RstWritePDFGetLinearInfoManager::create(&out, nullptr);
    ASSERT_NE(m, nullptr);
    const std::string name = m->temporary_name();
    EXPECT_NE(name.find("tmprstpdf"), std::string::npos) << name;
    EXPECT_TRUE(exists(name));
    m->dispose();
    EXPECT_EQ(out.size(), 0);
    EXPECT_FALSE(exists(name));
}

TEST(LinearRecording, RefusesNoOrAClosedStorage) {
    MemoryOutputStorage closed(64);
    closed.close();
    for (OutputStorage* s : {static_cast<OutputStorage*>(nullptr), static_cast<OutputStorage*>(&closed)}) {
        MessageCapture messages;
        EXPECT_EQ(thrown_status([&] { return RstWritePDFGetLinearInfoManager::create(s, nullptr); }), RST_ERROR_ARGUMENT);
        EXPECT_EQ(messages.lines().back(), "RstWritePDFGetLinearInfoManager::create");
    }
}

TEST(LinearRecording, RunsWithoutThumbnail) {
    MemoryOutputStorage out(1024);
    Recorder m(RstWritePDFGetLinearInfoManager::create(&out, nullptr));
    ASSERT_TRUE(m);
    const TestPage page = make_page(64, 48, 8, 1, RstColorType::gray());
    for (bool thumb : {true, false, false, true})
        write_page(m.get(), page, RstWritePDFOption(RST_ENCODE_JPEG, 100, thumb, 75, 3, 0));
    EXPECT_EQ(m->longest_run_without_thumbnail, 2u);
    EXPECT_EQ(m->thumbnail_records.size(), 2u);
    ASSERT_EQ(m->page_records.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(m->page_records[i].recorded.has_thumbnail, i == 0 || i == 3) << i;
    EXPECT_EQ(m->page_placements.size(), 4u);
}

// Each entry's object stands in the file at its xref offset and ends at offset + length with
// its "endobj" line.
void expect_entries_in_file(const std::string& file, const std::vector<LinearObjectEntry>& entries) {
    for (const LinearObjectEntry& e : entries) {
        SCOPED_TRACE(e.number);
        const std::string head = std::to_string(e.number) + " 0 obj\n";
        const size_t at = file.find("\n" + head);
        ASSERT_NE(at, std::string::npos);
        ASSERT_LE(at + 1 + e.length, file.size());
        EXPECT_EQ(file.substr(at + 1 + e.length - 7, 7), "endobj\n");
        EXPECT_EQ(file.find("endobj\n", at + 1) + 7, at + 1 + e.length) << "one object";
    }
}

TEST(LinearRecording, PlainPageRecordsItsObjects) {
    MemoryOutputStorage out(1024);
    Recorder m(RstWritePDFGetLinearInfoManager::create(&out, nullptr));
    ASSERT_TRUE(m);
    write_page(m.get(), indexed_page(40, 30), RstWritePDFOption(RST_ENCODE_RAW, 100, true, 75, 3, 0));
    ASSERT_EQ(m->page_records.size(), 1u);
    const LinearObjectGroup& g = m->page_records[0].recorded;
    // The plain numbering: page 4, contents 5, its length 6, resources 7, lookup 8, thumbnail
    // 9 and 10, image 11 and its length 12.
    ASSERT_EQ(g.page_objects.size(), 5u);
    EXPECT_EQ(g.page_objects[0].number, 4);
    EXPECT_EQ(g.page_objects[0].references, (std::vector<int32_t>{3, 5, 7, 8, 9}));
    EXPECT_EQ(g.page_objects[1].number, 5);
    EXPECT_EQ(g.page_objects[1].references, (std::vector<int32_t>{6}));
    EXPECT_EQ(g.page_objects[2].number, 6);
    EXPECT_TRUE(g.page_objects[2].references.empty());
    EXPECT_EQ(g.page_objects[3].number, 7);
    EXPECT_EQ(g.page_objects[3].references, (std::vector<int32_t>{11}));
    EXPECT_EQ(g.page_objects[4].number, 8) << "the lookup table after the resources";
    ASSERT_EQ(g.images.size(), 2u);
    EXPECT_EQ(g.images[0].number, 11);
    EXPECT_EQ(g.images[0].references, (std::vector<int32_t>{12}));
    EXPECT_EQ(g.images[1].number, 12);
    EXPECT_TRUE(g.masked_images.empty());
    EXPECT_TRUE(g.masked_colors.empty());
    ASSERT_EQ(m->thumbnail_records.size(), 1u) << "the thumbnail in its own record";
    const LinearThumbnailRecord& t = m->thumbnail_records[0];
    ASSERT_EQ(t.recorded.size(), 2u);
    EXPECT_EQ(t.recorded[0].number, 9);
    EXPECT_EQ(t.recorded[0].references, (std::vector<int32_t>{10}));
    EXPECT_EQ(t.recorded[1].number, 10);
    // The temporary file, finished, is a whole plain PDF whose objects are the recorded lengths.
    EXPECT_EQ(m->finish(), 1);
    const std::string file = temporary_bytes(*m);
    expect_entries_in_file(file, g.page_objects);
    expect_entries_in_file(file, g.images);
    expect_entries_in_file(file, t.recorded);
    const std::string copy = fixture_path("first-pass.pdf");
    std::ofstream(copy, std::ios::binary) << file;
    EXPECT_EQ(qpdf_findings(copy), "");
    const std::string name = m->temporary_name();
    m.reset();
    EXPECT_FALSE(exists(name)) << "gone after dispose";
    EXPECT_EQ(out.size(), 0);
}

// --- Linearised files as outside readers see them ---

std::string pdfinfo_of(const std::string& pdf) { return run_tool("pdfinfo -f 1 -l 99 " + pdf).out; }

// pdfinfo's lines that describe the pages.
std::string page_lines(const std::string& info) {
    std::string out, line;
    std::istringstream in(info);
    while (std::getline(in, line))
        if (line.rfind("Pages:", 0) == 0 || (line.rfind("Page ", 0) == 0 && line.find("size") != std::string::npos) ||
            line.find("rot:") != std::string::npos)
            out += line + "\n";
    return out;
}

// The files of a folder in name order.
std::vector<Bytes> extracted_files(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    std::vector<Bytes> out;
    for (const std::string& n : names) out.push_back(read_bytes(n));
    return out;
}

std::vector<Bytes> extracted(const std::string& pdf, const std::string& dir) {
    std::filesystem::create_directories(dir);
    EXPECT_EQ(run_tool("pdfimages -all " + pdf + " " + dir + "/i").code, 0);
    return extracted_files(dir);
}

std::vector<Bytes> rendered(const std::string& pdf, const std::string& dir) {
    std::filesystem::create_directories(dir);
    EXPECT_EQ(run_tool("pdftoppm -r 30 " + pdf + " " + dir + "/p").code, 0);
    return extracted_files(dir);
}

TEST(LinearFiles, OutsideReadersAgreeWithThePlainFile) {
    const auto gray = [](uint32_t w, uint32_t h) { return make_page(w, h, 8, 1, RstColorType::gray()); };
    const auto rgb = [](uint32_t w, uint32_t h) { return make_page(w, h, 8, 3, RstColorType::rgb()); };
    const auto bw = [](uint32_t w, uint32_t h) { return make_page(w, h, 1, 1, RstColorType::gray_reverse()); };
    const RstWritePDFOption jpeg(RST_ENCODE_JPEG, 200, false, 75, 3, 0), jpegThumb(RST_ENCODE_JPEG, 200, true, 75, 3, 0);
    const RstWritePDFOption mmr(RST_ENCODE_MMR, 300, false, 0, 3, 0), mmrThumb(RST_ENCODE_MMR, 300, true, 0, 3, 0);
    RstWritePDFOption turned(RST_ENCODE_JPEG, 150, false, 75, 3, 0);
    turned.set_rotation(90);
    const struct {
        const char* what;
        std::vector<PdfPage> pages;
    } cases[] = {
        {"one gray page", {{gray(170, 220), jpeg}}},
        {"two pages", {{gray(170, 220), jpeg}, {rgb(120, 90), jpeg}}},
        {"every page with a thumbnail", {{rgb(170, 220), jpegThumb}, {gray(160, 120), jpegThumb}, {bw(200, 100), mmrThumb}}},
        {"thumbnails on some pages", {{gray(170, 220), jpeg}, {rgb(161, 119), jpegThumb}, {bw(203, 97), mmr}, {gray(77, 45), jpeg},
                                      {bw(130, 61), mmrThumb}}},
        {"bilevel MMR pages", {{bw(400, 300), mmr}, {bw(250, 333), mmr}}},
        {"a turned page and odd sizes", {{rgb(333, 101), turned}, {gray(17, 19), jpeg}, {rgb(95, 301), jpeg}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string plain = write_pdf("plain.pdf", c.pages);
        const std::string linear = write_pdf("linear.pdf", c.pages, nullptr, true);
        EXPECT_EQ(qpdf_findings(linear), "");
        const ToolRun check = run_tool("qpdf --check-linearization " + linear);
        EXPECT_EQ(check.code, 0) << check.out;
        EXPECT_NE(check.out.find("no linearization errors"), std::string::npos) << check.out;
        std::string upper = check.out;
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(upper.find("WARNING"), std::string::npos) << check.out;
        const std::string info = pdfinfo_of(linear);
        EXPECT_NE(info.find("Optimized:       yes"), std::string::npos) << info;
        EXPECT_EQ(page_lines(info), page_lines(pdfinfo_of(plain)));
        EXPECT_EQ(extracted(linear, fixture_path("lin-img")), extracted(plain, fixture_path("plain-img"))) << "streams passed on";
        EXPECT_EQ(rendered(linear, fixture_path("lin-ppm")), rendered(plain, fixture_path("plain-ppm")));
        for (const char* d : {"lin-img", "plain-img", "lin-ppm", "plain-ppm"}) std::filesystem::remove_all(fixture_path(d));
    }
}

}  // namespace
