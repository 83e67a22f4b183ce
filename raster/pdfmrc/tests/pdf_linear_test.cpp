// The linearised PDF writer: the first pass's records of what it writes into its temporary
// file, checked against that file as qpdf reads it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "BufferedFileOutputStorage.h"
#include "FileInputStorage.h"
#include "ByteArrayOutputStorage.h"
#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstWritePDFConvertLinearManager.h"
#include "RstColorType.h"
#include "RstStatus.h"
#include "RstWritePDF.h"
#include "RstWritePDFGetLinearInfoManager.h"
#include "RstWritePDFMRC.h"
#include "RstMRCCanvas.h"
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
    // The file as the host holds it, somewhere in the host root: its owner's alone.
    const std::string leaf = name.substr(name.find_last_of('\\') + 1);
    bool found = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::getenv("M714E_HOST_ROOT")))
        if (e.path().filename() == leaf) {
            found = true;
            EXPECT_EQ(e.status().permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
    EXPECT_TRUE(found) << leaf;
    m->dispose();
    EXPECT_EQ(out.size(), 0);
    EXPECT_FALSE(exists(name));
}

TEST(LinearRecording, RefusesNoOrAClosedStorage) {
    MemoryOutputStorage closed(64);
    closed.close();
    for (OutputStorage* s : {static_cast<OutputStorage*>(nullptr), static_cast<OutputStorage*>(&closed)}) {
        MessageCapture messages;
        EXPECT_EQ(thrown_status([&] { return RstWritePDFManager::create(s, nullptr, true); }), RST_ERROR_ARGUMENT);
        EXPECT_EQ(messages.lines().back(), "RstWritePDFGetLinearInfoManager::create");
    }
}

TEST(LinearRecording, ASignedFileIsNotLinearised) {
    RstWritePDFSigOption sig;
    sig.enabled = true;
    const RstPDFInfo info(&sig);
    MemoryOutputStorage out(1024);
    MessageCapture messages;
    EXPECT_EQ(thrown_status([&] { return RstWritePDFManager::create(&out, &info, true); }), RST_ERROR_COMBINATION);
    EXPECT_EQ(messages.lines().back(), "RstWritePDFManager::create() - a signed file cannot also be linearised: the signature "
                                       "covers the bytes in the order the PDF maker writes them");
    EXPECT_EQ(out.size(), 0);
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

// pdfimages' list of the images: page, size, colour (index for a palette), bits and filter,
// without the object numbers, which differ.
std::string image_list(const std::string& pdf) {
    std::string out, line;
    std::istringstream in(run_tool("pdfimages -list " + pdf).out);
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.size() < 11) continue;
        for (size_t i = 0; i < 9; ++i) out += w[i] + " ";
        out += "\n";
    }
    return out;
}

std::vector<Bytes> rendered(const std::string& pdf, const std::string& dir) {
    std::filesystem::create_directories(dir);
    EXPECT_EQ(run_tool("pdftoppm -r 30 " + pdf + " " + dir + "/p").code, 0);
    return extracted_files(dir);
}

// A linearised file against the plain file of the same pages, as the outside readers see both:
// qpdf finds it clean and linearised without a warning, and pdfinfo, pdfimages and pdftoppm see
// the same pages, images, streams and pictures.
void expect_files_agree(const std::string& linear, const std::string& plain) {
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
    EXPECT_EQ(image_list(linear), image_list(plain));
    EXPECT_EQ(extracted(linear, fixture_path("lin-img")), extracted(plain, fixture_path("plain-img"))) << "streams passed on";
    const std::vector<Bytes> pictures = rendered(linear, fixture_path("lin-ppm"));
    const size_t pages_at = info.find("Pages:");
    EXPECT_EQ(pictures.size(), pages_at == std::string::npos ? 0 : size_t(std::stoul(info.substr(pages_at + 6)))) << "a picture a page";
    EXPECT_EQ(pictures, rendered(plain, fixture_path("plain-ppm")));
    for (const char* d : {"lin-img", "plain-img", "lin-ppm", "plain-ppm"}) std::filesystem::remove_all(fixture_path(d));
}

// The linearised file of the pages against their plain file; the two files' paths.
struct Files {
    std::string linear, plain;
};
Files expect_readers_agree(const std::vector<PdfPage>& pages) {
    const std::string plain = write_pdf("plain.pdf", pages);
    const std::string linear = write_pdf("linear.pdf", pages, nullptr, true);
    expect_files_agree(linear, plain);
    return {linear, plain};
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
        expect_readers_agree(c.pages);
    }
}

// A page of indices, of 1 or 8 bits, into a lookup of `entries` colours.
TestPage palette_page(uint32_t w, uint32_t h, int bits, uint32_t entries) {
    TestPage p = make_page(w, h, bits, 1, bits == 1 ? RstColorType::gray_reverse() : RstColorType::rgb());
    if (bits == 8)
        for (Line& l : p.rows)
            for (unsigned char& v : l) v = static_cast<unsigned char>(v % entries);
    std::vector<unsigned char> map(entries * 3);
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<unsigned char>(255 - i * 13);
    p.header.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, entries, map.data()));
    return p;
}

TEST(LinearFiles, EveryCodingAndColourSpaceThePlainWriterWrites) {
    // One document of a page of each: the linearised file holds each page's objects as the
    // plain file has them, whatever the coding, colour space or lookup.
    const auto page = [](int bits, int samples, const RstColorType* type) { return make_page(96, 64, bits, samples, type); };
    const auto option = [](int32_t coding, uint32_t dpi, bool thumbnail = false) {
        return RstWritePDFOption(coding, dpi, thumbnail, 75, 3, 0);
    };
    const TestPage bw = page(1, 1, RstColorType::gray_reverse());
    const std::vector<PdfPage> pages = {
        {bw, option(RST_ENCODE_RAW, 200)},
        {bw, option(RST_ENCODE_MH, 200)},
        {bw, option(RST_ENCODE_MR, 200)},  // /K 2
        {bw, option(RST_ENCODE_MR, 300, true)},  // /K 4
        {bw, option(RST_ENCODE_MMR, 300)},
        {page(8, 1, RstColorType::gray()), option(RST_ENCODE_RAW, 200)},
        {page(8, 1, RstColorType::gray()), option(RST_ENCODE_JPEG, 200, true)},
        {page(8, 3, RstColorType::rgb()), option(RST_ENCODE_RAW, 200)},
        {page(8, 3, RstColorType::rgb()), option(RST_ENCODE_JPEG, 200)},
        {page(8, 3, RstColorType::ycbcr()), option(RST_ENCODE_RAW, 150)},
        {page(8, 4, RstColorType::cmyk()), option(RST_ENCODE_RAW, 200)},
        {page(8, 4, RstColorType::cmyk()), option(RST_ENCODE_RAW, 200, true)},
        {palette_page(96, 64, 8, 256), option(RST_ENCODE_RAW, 200)},
        {palette_page(96, 64, 8, 5), option(RST_ENCODE_RAW, 100, true)},
        {palette_page(96, 64, 1, 2), option(RST_ENCODE_MMR, 200)},
        {palette_page(96, 64, 1, 2), option(RST_ENCODE_MR, 200)},
    };
    const Files files = expect_readers_agree(pages);
    const std::string text = as_text(read_bytes(files.linear));
    for (const char* what : {"/DeviceCMYK", "/K 2 ", "/K 4 ", "/K 0", "/K -1 ", "/DCTDecode", "[/Indexed /DeviceRGB 255 ",
                             "[/Indexed /DeviceRGB 4 ", "[/Indexed /DeviceRGB 1 "})
        EXPECT_NE(text.find(what), std::string::npos) << what;
}

// Every Indexed image of a file as qpdf reads it, one line each, in sorted order: its lookup's
// bytes and its stream's bytes as stored, so that each image is seen to keep its own lookup.
std::string indexed_images(const std::string& pdf) {
    const std::string script = fixture_path("indexed.py");
    std::ofstream(script) << "import json, sys\n"
                             "objects = json.load(sys.stdin)['qpdf'][1]\n"
                             "def data(ref): return objects['obj:' + ref]['stream']['data']\n"
                             "lines = []\n"
                             "for o in objects.values():\n"
                             "    d = o.get('stream', {}).get('dict', {})\n"
                             "    cs = d.get('/ColorSpace')\n"
                             "    if d.get('/Subtype') == '/Image' and isinstance(cs, list) and cs[0] == '/Indexed':\n"
                             "        lines.append(' '.join([cs[1], str(cs[2]), data(cs[3]), o['stream']['data']]))\n"
                             "print('\\n'.join(sorted(lines)))\n";
    return run_tool("qpdf --json --json-stream-data=inline --decode-level=none " + pdf + " | /usr/bin/python3 " + script).out;
}

TEST(LinearFiles, PalettePagesKeepTheirIndicesAndLookup) {
    const RstWritePDFOption raw(RST_ENCODE_RAW, 100, false, 75, 3, 0), rawThumb(RST_ENCODE_RAW, 100, true, 75, 3, 0);
    const RstWritePDFOption mmr(RST_ENCODE_MMR, 200, false, 0, 3, 0);
    const RstWritePDFOption jpeg(RST_ENCODE_JPEG, 200, false, 75, 3, 0);
    RstWritePDFOption turned(RST_ENCODE_RAW, 150, false, 75, 3, 0);
    turned.set_rotation(270);
    const struct {
        const char* what;
        std::vector<PdfPage> pages;
    } cases[] = {
        {"256 colours", {{palette_page(40, 30, 8, 256), raw}}},
        {"16 colours with a thumbnail", {{palette_page(61, 47, 8, 16), rawThumb}}},
        {"one colour", {{palette_page(33, 20, 8, 1), raw}}},
        {"two colours of 1-bit MMR indices", {{palette_page(203, 97, 1, 2), mmr}}},
        {"a palette page among others",
         {{make_page(170, 220, 8, 1, RstColorType::gray()), jpeg}, {palette_page(50, 40, 8, 200), rawThumb},
          {palette_page(77, 45, 8, 7), turned}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Files files = expect_readers_agree(c.pages);
        const std::string list = image_list(files.linear);
        const std::string images = indexed_images(files.linear);
        EXPECT_EQ(images, indexed_images(files.plain));
        // Each palette page's image is still one of indices into its lookup.
        size_t palettes = 0, indexed = 0;
        for (const PdfPage& p : c.pages) palettes += p.page.header.colormap ? 1 : 0;
        for (size_t at = 0; (at = list.find(" index ", at)) != std::string::npos; ++at) ++indexed;
        EXPECT_EQ(indexed, palettes) << list;
        EXPECT_EQ(size_t(std::count(images.begin(), images.end(), '\n')), palettes) << images;
    }
}

// A linearised file of one mixed-raster page at fixture_path(name); its path.
std::string linear_mrc_pdf(const std::string& name, RstMRCCanvas* canvas, const RstWritePDFHiCOption& option) {
    const std::string path = fixture_path(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    BufferedFileOutputStorage out(f);
    auto* m = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, nullptr, true));
    RstWrite* w = m ? RstWritePDFMRC::create(canvas, m, nullptr, &option) : nullptr;
    EXPECT_NE(w, nullptr);
    if (w) {
        while (w->write() > 0) {
        }
        w->release();
    }
    if (m) m->dispose();
    out.close();
    return path;
}

TEST(LinearFiles, AMixedRasterPageWithAColourThroughAMask) {
    // A photograph under a colour painted through a mask, as the first pass takes it from the
    // mixed-raster writer: the linearised file is whole and holds the same streams.
    const RstWritePDFHiCOption option(300, false, 0);
    auto canvas = [] {
        RstMRCCanvas* c = RstMRCCanvas::create(400, 300, RstMRCCanvas::ConstantColor({255, 255, 255}, RstColorType::rgb(), 8));
        c->append(RstMRCCanvas::UnmaskedImage::create(page_source(make_page(400, 300, 8, 3, RstColorType::rgb())), 0, 399, 0, 299));
        c->append(RstMRCCanvas::MaskedColor::create(RstMRCCanvas::ConstantColor({200, 0, 0}, RstColorType::rgb(), 8),
                                                    page_source(make_page(160, 80, 1, 1, RstColorType::gray_reverse())), 40, 199, 60,
                                                    139));
        return c;
    };
    const std::string plain = write_mrc_pdf("mrc-plain.pdf", {canvas()}, option);
    expect_files_agree(linear_mrc_pdf("mrc-linear.pdf", canvas(), option), plain);
}

TEST(LinearFiles, AMixedRasterPageOfDifferingResolutions) {
    // A mixed-raster page of 101 x 100 pixels whose one image is halved to 50 x 50: read back,
    // its horizontal and vertical resolutions would differ; copied, it stays as written.
    auto canvas = [] {
        RstMRCCanvas* c = RstMRCCanvas::create(101, 100, RstMRCCanvas::ConstantColor({255}, RstColorType::gray(), 8));
        c->append(RstMRCCanvas::UnmaskedImage::create(page_source(make_page(101, 100, 8, 1, RstColorType::gray())), 0, 100, 0, 99));
        return c;
    };
    const RstWritePDFHiCOption option(300, false, 0);
    const std::string plain = write_mrc_pdf("mrc-plain.pdf", {canvas()}, option);
    expect_files_agree(linear_mrc_pdf("mrc-linear.pdf", canvas(), option), plain);
}

// --- Numbering, layout and hint tables ---

// A linearised file's bytes.
std::string linear_file(const std::vector<PdfPage>& pages) { return as_text(read_bytes(write_pdf("layout.pdf", pages, nullptr, true))); }

// The hint stream: its dictionary's /S and /T (-1 when absent) and its bytes.
struct HintStream {
    long s = -1, t = -1;
    std::string tables;
};
HintStream hint_stream(const std::string& file) {
    HintStream h;
    const size_t at = file.find("<</S ");
    if (at == std::string::npos) return h;
    const size_t end = file.find(">>", at);
    const std::string dict = file.substr(at, end - at);
    h.s = std::stol(dict.substr(5));
    const size_t t = dict.find("/T ");
    if (t != std::string::npos) h.t = std::stol(dict.substr(t + 3));
    const size_t data = file.find("stream\n", end) + 7;
    const size_t stop = file.find("\nendstream", data);
    h.tables = file.substr(data, stop - data);
    return h;
}

uint32_t be32_at(const std::string& t, size_t at) {
    return uint32_t(uint8_t(t[at])) << 24 | uint32_t(uint8_t(t[at + 1])) << 16 | uint32_t(uint8_t(t[at + 2])) << 8 | uint8_t(t[at + 3]);
}
uint32_t be16_at(const std::string& t, size_t at) { return uint32_t(uint8_t(t[at])) << 8 | uint8_t(t[at + 1]); }

// The value a placeholder run took: digits from its first byte, the rest of the run spaces.
void expect_filled(const std::string& file, const std::string& key, size_t run) {
    SCOPED_TRACE(key);
    const size_t at = file.find(key);
    ASSERT_NE(at, std::string::npos);
    const std::string value = file.substr(at + key.size(), run);
    const size_t digits_end = value.find_first_not_of("0123456789 ");
    EXPECT_EQ(digits_end, std::string::npos) << value;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(value[0]))) << "from the first byte";
    const size_t last_digit = value.find_last_of("0123456789");
    EXPECT_EQ(value.find_first_not_of(' ', last_digit + 1), std::string::npos) << "spaces behind";
}

TEST(LinearLayout, OnePageWithoutThumbnail) {
    const std::string f = linear_file({{make_page(170, 220, 8, 1, RstColorType::gray()), RstWritePDFOption(RST_ENCODE_JPEG, 200, false, 75, 3, 0)}});
    // One page of K = 6 objects: S = K; information 1, page tree 2, linearisation 3, catalog 4,
    // the page from 5, the hint stream 11 and its length 12.
    EXPECT_NE(f.find("\n1 0 obj\n<<\n"), std::string::npos);
    EXPECT_NE(f.find("\n2 0 obj\n<<\n/Type /Pages\n/Kids [5 0 R ]"), std::string::npos);
    EXPECT_EQ(f.find("3 0 obj\n<<\n/Linearized 1\n/O 5\n"), f.find("\n") + 1 + f.substr(f.find("\n") + 1).find("3 0 obj"));
    EXPECT_NE(f.find("xref\n3 10\n"), std::string::npos) << "the first-page section: K + 4 entries from object 3";
    EXPECT_NE(f.find("xref\n0 3\n"), std::string::npos) << "the main section: objects 0 to 2";
    EXPECT_NE(f.find("\n11 0 obj\n<</S "), std::string::npos);
    EXPECT_NE(f.find("/Size 13 /Root 4 0 R /Info 1 0 R /Prev "), std::string::npos);
    EXPECT_NE(f.find(">>\nstartxref\n0\n%%EOF\n"), std::string::npos) << "the first-page trailer's startxref is 0";
    // /E: the first byte after the page's last object, where the information begins.
    const long e = std::stol(f.substr(f.find("/E ") + 3));
    EXPECT_EQ(size_t(e), f.find("\n1 0 obj\n") + 1);
    const HintStream h = hint_stream(f);
    EXPECT_EQ(h.t, -1) << "no thumbnail table";
    EXPECT_EQ(f.find("/PageMode"), std::string::npos);
    EXPECT_EQ(h.s, 36) << "one page: its sequences take no bits";
    EXPECT_EQ(be32_at(h.tables, 0), 6u) << "item 1: K";
    EXPECT_EQ(be16_at(h.tables, 8), 0u) << "item 3";
    for (const auto& [key, run] : std::vector<std::pair<std::string, size_t>>{{"/H [ ", 33}, {"/L ", 32}, {"/E ", 32}, {"/T ", 32}, {"/Prev ", 32}})
        expect_filled(f, key, run);
    // The end: startxref with the first-page section's offset, %%EOF and a line feed.
    const std::string tail = "startxref\n" + std::to_string(f.find("xref\n3 10\n")) + "\n%%EOF\n";
    EXPECT_EQ(f.substr(f.size() - tail.size()), tail);
    EXPECT_EQ(std::stol(f.substr(f.find("/L ") + 3)), long(f.size()));
}

TEST(LinearLayout, TwoPagesAndThumbnails) {
    const RstWritePDFOption plain(RST_ENCODE_JPEG, 200, false, 75, 3, 0), thumb(RST_ENCODE_JPEG, 200, true, 75, 3, 0);
    const TestPage page = make_page(170, 220, 8, 1, RstColorType::gray());
    {
        SCOPED_TRACE("two pages");
        const std::string f = linear_file({{page, plain}, {page, plain}});
        EXPECT_NE(f.find("\n1 0 obj\n<<\n/Type /Page /Parent "), std::string::npos) << "page 2's dictionary is object 1";
        EXPECT_NE(f.find("/Contents 2 0 R"), std::string::npos) << "its contents object 2";
        const long e = std::stol(f.substr(f.find("/E ") + 3));
        EXPECT_EQ(size_t(e), f.find("\n1 0 obj\n") + 1) << "behind page 1, where page 2 begins";
    }
    {
        SCOPED_TRACE("every page with a thumbnail");
        const std::string f = linear_file({{page, thumb}, {page, thumb}});
        const HintStream h = hint_stream(f);
        ASSERT_GT(h.t, 0);
        EXPECT_EQ(be16_at(h.tables, size_t(h.t) + 12), 0u) << "item 4: no run without thumbnail";
        EXPECT_NE(f.find(">>\n/PageMode /UseThumbs\n>>"), std::string::npos);
        EXPECT_EQ(be32_at(h.tables, size_t(h.t) + 8), 2u) << "item 3: two pages with a thumbnail";
        // Item 2: the first thumbnail's offset less the hint stream's length.
        const long joint = std::stol(f.substr(f.find("/H [ ") + 5).substr(f.substr(f.find("/H [ ") + 5).find(' ') + 1));
        const uint32_t first = be32_at(h.tables, size_t(h.t));
        const size_t at = f.find("\n" + std::to_string(first) + " 0 obj\n") + 1;
        EXPECT_EQ(be32_at(h.tables, size_t(h.t) + 4), uint32_t(at - size_t(joint)));
    }
}

// Records of pages of the given object counts, numbered as the plain writer numbers them.
std::vector<LinearPageRecord> records_of(const std::vector<int>& counts) {
    std::vector<LinearPageRecord> pages;
    int32_t n = 4;
    for (int count : counts) {
        LinearPageRecord r;
        for (int k = 0; k < count; ++k) {
            LinearObjectEntry e;
            e.number = n++;
            e.length = 100;
            (k < 4 ? r.recorded.page_objects : r.recorded.images).push_back(e);
        }
        pages.push_back(r);
    }
    return pages;
}

struct ConverterDeleter {
    void operator()(RstWritePDFConvertLinearManager* m) const { delete m; }
};
using Converter = std::unique_ptr<RstWritePDFConvertLinearManager, ConverterDeleter>;

TEST(LinearHintTables, CountsLengthsAndPacking) {
    EXPECT_EQ(RstWritePDFConvertLinearManager::pack({3, 1, 2}, 2), (std::vector<unsigned char>{0xD8})) << "11 01 10 00";
    EXPECT_EQ(RstWritePDFConvertLinearManager::bits_for(0), 0);
    EXPECT_EQ(RstWritePDFConvertLinearManager::bits_for(2), 2);
    const RstPDFInfo info;
    const struct {
        const char* what;
        std::vector<int> counts;
        std::vector<uint32_t> totals;  // per page, spread over its objects
        uint32_t item1, item3, item5;
        long s;
    } cases[] = {
        // qpdf counts page 1's own objects, as it counts every other page's.
        {"pages of 5 and 7 objects", {5, 7}, {500, 700}, 5, 2, 8, 36 + 1 + 2 * 2},
        {"equal byte totals", {5, 5}, {600, 600}, 5, 0, 0, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LinearPageRecord> pages = records_of(c.counts);
        // Final numbers: page 2 from 1, page 1 behind the catalog.
        RstWritePDFConvertLinearManager::Lengths lengths;
        const int32_t S = c.counts[0] + c.counts[1], K = c.counts[0];
        for (int k = 0; k < c.counts[1]; ++k) lengths[1 + k] = c.totals[1] / uint32_t(c.counts[1]);
        for (int k = 0; k < K; ++k) lengths[S - K + 5 + k] = c.totals[0] / uint32_t(K);
        MemoryOutputStorage out(4096);
        Converter m(RstWritePDFConvertLinearManager::create(&out, pages, {}, 0, info, &lengths));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->S, S);
        EXPECT_EQ(m->K, K);
        std::string front(size_t(out.size()), 0);
        MemoryInputStorage in(out);
        ASSERT_EQ(in.read(front.data(), int(front.size())), int(front.size()));
        const HintStream h = hint_stream(front);
        EXPECT_EQ(be32_at(h.tables, 0), c.item1);
        EXPECT_EQ(be16_at(h.tables, 8), c.item3);
        EXPECT_EQ(be32_at(h.tables, 10), std::min(c.totals[0], c.totals[1])) << "item 4";
        EXPECT_EQ(be16_at(h.tables, 14), c.item5);
        EXPECT_EQ(be16_at(h.tables, 26), c.item5) << "item 9, the same";
        EXPECT_EQ(be16_at(h.tables, 34), 8u) << "item 13";
        EXPECT_EQ(h.s, c.s);
        EXPECT_EQ(be32_at(h.tables, size_t(h.s) + 8), uint32_t(K)) << "shared item 3";
    }
}

TEST(LinearHintTables, RenumberingChangesLengthsByTheirDigits) {
    // Nine pages of four objects before a page whose object 9 refers to 8: in the final
    // numbering page 2 takes 1 to 4, so the tenth number shows in a later page.
    std::vector<LinearPageRecord> pages = records_of({4, 4, 4});
    pages[1].recorded.page_objects[0].references = {3, 9, 10};  // Pages, two of its own
    pages[2].recorded.page_objects[0].references = {3, 13, 15};
    const RstPDFInfo info;
    MemoryOutputStorage out(64);
    Converter m(RstWritePDFConvertLinearManager::create(&out, pages, {}, 0, info, nullptr));
    ASSERT_TRUE(m);
    // S = 12, K = 4: page 2 from 1, page 3 from 5, page 1 from 13; Pages is 10.
    const LinearObjectEntry& p2 = m->pages()[1].final.page_objects[0];
    EXPECT_EQ(p2.number, 1);
    EXPECT_EQ(p2.references, (std::vector<int32_t>{10, 2, 3}));
    // Number 8 -> 1, references 3 -> 10 (+1), 9 -> 2, 10 -> 3 (-1).
    EXPECT_EQ(p2.length, 100u);
    const LinearObjectEntry& p3 = m->pages()[2].final.page_objects[0];
    EXPECT_EQ(p3.number, 5);
    // 12 -> 5 (-1), 3 -> 10 (+1), 13 -> 6 (-1), 15 -> 8 (-1).
    EXPECT_EQ(p3.length, 98u);
    const LinearObjectEntry& p1 = m->pages()[0].final.page_objects[1];
    EXPECT_EQ(p1.number, 14);
    EXPECT_EQ(p1.length, 101u) << "5 becomes 14: one digit more";
}

// --- Failures ---

TEST(LinearFailures, APageThatCannotBeCopiedIsNamedBeforeAnyByte) {
    // The records of page 2 point its image somewhere else in the first pass's file.
    MemoryOutputStorage out(1024);
    auto* m = static_cast<RstWritePDFGetLinearInfoManager*>(RstWritePDFManager::create(&out, nullptr, true));
    ASSERT_NE(m, nullptr);
    const std::string name = m->temporary_name();
    write_page(m, make_page(170, 220, 8, 1, RstColorType::gray()), RstWritePDFOption(RST_ENCODE_JPEG, 200, false, 75, 3, 0));
    write_page(m, make_page(96, 64, 1, 1, RstColorType::gray_reverse()), RstWritePDFOption(RST_ENCODE_MR, 200, false, 0, 3, 0));
    ASSERT_EQ(m->page_records.size(), 2u);
    LinearObjectEntry& image = m->page_records[1].recorded.images[0];
    const int32_t number = image.number;
    const uint32_t offset = image.offset += 3;
    MessageCapture messages;
    EXPECT_EQ(thrown_status([&] { m->dispose(); }), RST_ERROR_INCONSISTENT);
    EXPECT_EQ(messages.lines().back(), "RstWritePDFConvertLinearManager::copy_page() - page 2 (MR-coded 1-bit gray): object " +
                                           std::to_string(number) + " is not at " + std::to_string(offset) +
                                           " in the first pass's file");
    EXPECT_EQ(out.size(), 0) << "nothing reached the caller's storage";
    EXPECT_FALSE(exists(name));
}

TEST(LinearFailures, PalettePagesOfTwoOrFourBitIndicesNeverReachTheFirstPass) {
    // The page writer takes samples of 1 or 8 bits only, so such a page is refused before the
    // first pass records anything, and the document has no page to convert.
    for (const uint32_t bits : {2u, 4u}) {
        SCOPED_TRACE(bits);
        TestPage p;
        p.header = make_page(16, 8, 8, 1, RstColorType::rgb()).header;
        p.header.bits_per_sample = bits;
        p.rows.assign(8, Line(size_t(p.header.line_size()), 0x1B));
        p.header.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 1u << bits));
        MemoryOutputStorage out(1024);
        auto* m = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, nullptr, true));
        ASSERT_NE(m, nullptr);
        const std::string name = static_cast<RstWritePDFGetLinearInfoManager*>(m)->temporary_name();
        const RstWritePDFOption raw(RST_ENCODE_RAW, 100, false, 75, 3, 0);
        MessageCapture messages;
        RstRead* source = page_source(p);
        EXPECT_EQ(thrown_status([&] { RstWritePDF::create(source, m, &raw); }), RST_ERROR_UNSUITABLE);
        EXPECT_EQ(messages.lines().back(), "RstWritePDF::create()");
        source->release();  // a refused page's source stays the caller's
        m->dispose();
        EXPECT_EQ(out.size(), 0);
        EXPECT_FALSE(exists(name));
    }
}

TEST(LinearFailures, AStorageThatRefusesWritesMidway) {
    std::vector<unsigned char> room(900);
    ByteArrayOutputStorage out(room.data(), int(room.size()));
    auto* m = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, nullptr, true));
    ASSERT_NE(m, nullptr);
    const std::string name = static_cast<RstWritePDFGetLinearInfoManager*>(m)->temporary_name();
    write_page(m, make_page(170, 220, 8, 1, RstColorType::gray()), RstWritePDFOption(RST_ENCODE_JPEG, 200, false, 75, 3, 0));
    MessageCapture messages;
    EXPECT_EQ(thrown_status([&] { m->dispose(); }), RST_ERROR_IO);
    // The first refused write is the plain writer's, of the front or of a page object.
    ASSERT_FALSE(messages.lines().empty());
    EXPECT_NE(messages.lines().front().find("::write_storage()"), std::string::npos) << messages.lines().front();
    EXPECT_FALSE(exists(name));
}

}  // namespace
