// Pagefolio documents as PflDoc and PflPage build them, driven in the order the format library
// uses (the ring emptied after every call): exact bytes where the format fixes them, and every
// file read element by element by pfl_check.py, which decodes the structure block with lhasa,
// the page images with djpeg and tiffcp and the thumbnails with PIL.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PflDisk.h"
#include "PflDoc.h"
#include "PflEncoder.h"
#include "PflOutputRing.h"
#include "RstCCITTOption.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstJPEGOption.h"
#include "RstTransformColorTo.h"
#include "pdf_fixtures.h"
#include "pfl_fixtures.h"
#include "pfl_pages.h"
#include "tool_fixtures.h"

namespace {

using Thumb = PflTestThumb;
using Page = PflTestPage;

struct Written {
    Bytes file;
    std::vector<int64_t> offsets;  // where each object began, as the ring's total said
    bool ok = true;
};

void take_all(PflOutputRing& ring, Bytes& out, bool* any = nullptr) {
    const unsigned char* p = nullptr;
    int n;
    while ((n = ring.take(&p)) > 0) {
        out.insert(out.end(), p, p + n);
        if (any) *any = true;
    }
}

// The format library's order of calls, with the ring emptied after each.
Written write_document(PflDoc& doc, const std::vector<Page>& pages, bool reverse, const std::string& name,
                       uint32_t flags = 0) {
    Written w;
    PflOutputRing ring;
    EXPECT_EQ(ring.init(2048), 0);
    doc.reset_trailer();
    doc.set_info(7, reverse, name.c_str(), flags);
    EXPECT_EQ(doc.write_header(ring), 18);
    take_all(ring, w.file);
    for (const Page& p : pages) {
        PflPage* page = doc.new_page(p.paper_w, p.paper_h, p.rotation, p.ox, p.oy, 0, 0, p.sx, p.sy);
        EXPECT_NE(page, nullptr);
        if (!page) {
            w.ok = false;
            return w;
        }
        const int bits = p.kind == 5 ? 8 : 1;
        EXPECT_EQ(page->set_image(static_cast<int32_t>(p.data.size()), p.width, p.height, p.samples, bits, p.samples == 3,
                                  p.kind, p.rx, p.ry),
                  0);
        const int index = doc.push_offset(ring.total());
        w.offsets.push_back(ring.total());
        page->set_image_index(index);
        EXPECT_GT(doc.write_image_record(ring), 0);
        take_all(ring, w.file);
        PflDisk disk;
        EXPECT_EQ(disk.set_name(nullptr), 0);
        EXPECT_EQ(disk.open(), 0);
        EXPECT_EQ(disk.write(p.data.data(), static_cast<int>(p.data.size()), 0), static_cast<int>(p.data.size()));
        disk.rewind();
        while (ring.fill(disk) > 0) take_all(ring, w.file);
        if (p.thumb.width) {
            EXPECT_EQ(page->set_thumbnail_source(p.thumb.width, p.thumb.height, 8, p.thumb.depth / 8, p.thumb.depth == 24,
                                                 0, 12.5f, false),
                      0);
            for (const Bytes& row : p.thumb.rows) EXPECT_EQ(page->add_thumbnail_row(row.data()), 0);
            page->set_thumbnail_index(doc.push_offset(ring.total()));
            w.offsets.push_back(ring.total());
            EXPECT_GT(doc.write_thumbnail_record(ring), 0);
            take_all(ring, w.file);
            for (int guard = 0; guard < 100000; ++guard) {
                const int r = page->output_thumbnail(ring);
                EXPECT_GE(r, 0);
                bool any = false;
                take_all(ring, w.file, &any);
                if (r <= 0 && !any) break;
            }
        }
    }
    EXPECT_GT(doc.measure_structure(), 0);
    for (int guard = 0; guard < 100000; ++guard) {
        const int r = doc.write_tail(ring);
        EXPECT_GE(r, 0);
        if (r < 0) {
            w.ok = false;
            break;
        }
        bool any = false;
        take_all(ring, w.file, &any);
        if (!any) break;
    }
    return w;
}

std::string check(const std::string& name, const Written& w, const std::vector<Page>& pages, bool reverse,
                  const std::string& title, bool raw_structure = false) {
    return check_document(name, w.file, pages, reverse, title, raw_structure);
}

const Bytes& kHeader = kPflHeader;

class PflDocument : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(doc.init(999), 0); }
    PflDoc doc;
};

TEST_F(PflDocument, AnEmptyDocumentIsHeaderStructureAndAnEmptyDirectory) {
    const Written w = write_document(doc, {}, false, "RST test");
    ASSERT_TRUE(w.ok);
    ASSERT_GT(w.file.size(), 18u);
    EXPECT_EQ(Bytes(w.file.begin(), w.file.begin() + 18), kHeader);
    // Document start, the document record of 0 pages and the three closing records.
    EXPECT_EQ(doc.structure_size(), 10 + 36 + 3 * 9);
    const int64_t c = doc.compressed_size();
    ASSERT_LT(c, 128);
    EXPECT_EQ(w.file[18], 0x63);
    EXPECT_EQ(w.file[19], c);
    // The directory: 65 Q 80 01 00 82 01 00, the three sizes, 86 04 Q.
    const size_t dir = 20 + static_cast<size_t>(c);
    PflEncoder e;
    const int sizes = e.TI(0x83, 73) + e.TI(0x84, static_cast<int32_t>(c)) + e.TI(0x85, static_cast<int32_t>(doc.check()));
    const int q = 3 + 3 + sizes + 2 + 4;
    ASSERT_EQ(w.file.size(), dir + 2 + static_cast<size_t>(q));
    EXPECT_EQ(Bytes(w.file.begin() + static_cast<std::ptrdiff_t>(dir), w.file.begin() + static_cast<std::ptrdiff_t>(dir) + 11),
              (Bytes{0x65, static_cast<unsigned char>(q), 0x80, 0x01, 0x00, 0x82, 0x01, 0x00, 0x83, 0x01, 73}));
    EXPECT_EQ(Bytes(w.file.end() - 6, w.file.end()), (Bytes{0x86, 0x04, static_cast<unsigned char>(q), 0, 0, 0}));
    EXPECT_EQ(check("empty", w, {}, false, "RST test"), "ok\n");
}

TEST_F(PflDocument, TheStructureStreamOfOnePageAsTheFormatFixesIt) {
    std::vector<Page> pages = {make(9, 40, 30, 1)};
    // Stored uncompressed, the stream can be read straight from the file.
    const Written w = write_document(doc, pages, false, "lastmid", 1);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.offsets.size(), 1u);
    EXPECT_EQ(w.offsets[0], 18);
    const Bytes stream_start = {0x62, 0x08, 0x80, 0x01, 0x00, 0x62, 0x03, 0x00, 0xC0, 0x13,
                                0x62, 0x22, 0x80, 0x01, 0x01, 0x62, 0x02, 0x13, 0x03, 0x9F, 0x8F, 0x51, 0x02, 0x01, 0x01,
                                0x9F, 0x33, 0x12, 0x02, 0x07, 0xD1, 0x01, 0x02, 0x01, 0xFF, 0x01, 0x08, 0x08,
                                'l', 'a', 's', 't', 'm', 'i', 'd', 0};
    // After the image object: the structure element, 62 L(size), then the stream.
    const auto object_end = static_cast<size_t>(18 + 2 + w.file[19]);
    ASSERT_EQ(w.file[18], 0x64);
    ASSERT_EQ(w.file[object_end], 0x62);
    const size_t at = object_end + 1 + static_cast<size_t>(PflEncoder::size_L(static_cast<uint32_t>(doc.structure_size())));
    EXPECT_EQ(Bytes(w.file.begin() + static_cast<std::ptrdiff_t>(at), w.file.begin() + static_cast<std::ptrdiff_t>(at + stream_start.size())),
              stream_start);
    EXPECT_EQ(check("one_raw", w, pages, false, "lastmid", true), "ok\n");

    PflDoc compressed;
    ASSERT_EQ(compressed.init(999), 0);
    const Written c = write_document(compressed, pages, false, "lastmid");
    EXPECT_EQ(compressed.structure_size(), doc.structure_size());
    EXPECT_EQ(check("one", c, pages, false, "lastmid"), "ok\n");
}

std::vector<Page> mixed_pages() {
    std::vector<Page> pages;
    Page gray = make(5, 320, 240, 1);
    gray.thumb = make_thumb(20, 15, 8);
    pages.push_back(gray);
    Page colour = make(5, 412, 296, 3);
    colour.thumb = make_thumb(103, 74, 24);
    colour.rotation = 90;
    colour.ox = 150;
    colour.oy = 220;
    colour.rx = 300;
    colour.ry = 150;
    pages.push_back(colour);
    Page mmr = make(9, 333, 200, 1);
    mmr.thumb = make_thumb(40, 30, 24, true);  // noise: stored raw
    mmr.rotation = 180;
    mmr.sx = 200;
    mmr.sy = 200;
    mmr.ox = 500;
    mmr.oy = 700;
    pages.push_back(mmr);
    Page mh = make(8, 250, 90, 1);  // no thumbnail
    mh.rotation = 270;
    mh.ox = 1000;
    mh.oy = 2000;
    mh.sx = 75.5f;
    mh.sy = 133;
    mh.rx = 600;
    mh.ry = 600;
    pages.push_back(mh);
    Page last = make(5, 64, 64, 3);
    last.thumb = make_thumb(4, 4, 24);
    pages.push_back(last);
    return pages;
}

TEST_F(PflDocument, MixedPagesReadBackElementByElement) {
    const std::vector<Page> pages = mixed_pages();
    const Written w = write_document(doc, pages, false, "RST3.7.2.1 - Corvane M714e");
    ASSERT_TRUE(w.ok);
    // Objects are numbered in write order: the page without a thumbnail takes one.
    EXPECT_EQ(doc.offset_count(), 2 + 2 + 2 + 1 + 2);
    EXPECT_EQ(check("mixed", w, pages, false, "RST3.7.2.1 - Corvane M714e"), "ok\n");
    // The noise thumbnail is stored raw: E(9, 0) before its data element.
    const size_t at = static_cast<size_t>(w.offsets[5]);
    const Bytes head(w.file.begin() + static_cast<std::ptrdiff_t>(at), w.file.begin() + static_cast<std::ptrdiff_t>(at) + 40);
    bool raw_marker = false;
    for (size_t i = 0; i + 4 < head.size(); ++i)
        if (head[i] == 0x89 && head[i + 1] == 0x01 && head[i + 2] == 0x00 && head[i + 3] == 0x86) raw_marker = true;
    EXPECT_TRUE(raw_marker);
}

TEST_F(PflDocument, ReversedPagesAreDescribedLastFirstWithOffsetsInWriteOrder) {
    const std::vector<Page> pages = mixed_pages();
    const Written w = write_document(doc, pages, true, "reverse");
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(check("reverse", w, pages, true, "reverse"), "ok\n");
}

TEST_F(PflDocument, ManyPagesAndALongNameTakeSeveralPiecesOfEveryStep) {
    std::vector<Page> pages;
    const Page small = make(9, 16, 4, 1);
    for (int i = 0; i < 260; ++i) {  // more objects than a directory step puts
        Page p = small;
        p.rotation = (i % 4) * 90;
        p.ox = i;
        pages.push_back(p);
    }
    const std::string title = "RST" + std::string(300, 'x');
    const std::string cut = title.substr(0, 255);
    for (uint32_t flags : {0u, 1u}) {
        PflDoc d;
        ASSERT_EQ(d.init(999), 0);
        const Written w = write_document(d, pages, false, title, flags);
        ASSERT_TRUE(w.ok);
        EXPECT_GT(d.structure_size(), 60000) << "more than a block of the compressor";
        EXPECT_EQ(check(flags ? "many_raw" : "many", w, pages, false, cut, flags == 1), "ok\n");
    }
}

// When the compressed structure is a whole number of output pieces, its last piece goes out
// with a pause and the finishing call delivers nothing: the directory must still follow.
TEST_F(PflDocument, AStructureOfWholePiecesIsStillFollowedByTheDirectory) {
    const Page small = make(9, 16, 4, 1);
    std::mt19937 rng(5);
    std::vector<Page> pages;
    PflOutputRing scratch;
    ASSERT_EQ(scratch.init(2048), 0);
    doc.set_info(7, false, "whole pieces", 0);
    int found = 0;
    for (int n = 1; n <= 999 && !found; ++n) {
        Page p = small;
        p.ox = static_cast<int>(rng() % 50000);
        p.oy = static_cast<int>(rng() % 50000);
        pages.push_back(p);
        PflPage* page = doc.new_page(p.paper_w, p.paper_h, p.rotation, p.ox, p.oy, 0, 0, p.sx, p.sy);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->set_image(static_cast<int32_t>(p.data.size()), p.width, p.height, 1, 1, 0, p.kind, p.rx, p.ry), 0);
        page->set_image_index(doc.push_offset(0));
        ASSERT_GT(page->write_image_record(scratch), 0);
        scratch.reset();
        ASSERT_GT(doc.measure_structure(), 0);
        // Near a whole piece, the last page's position is tried until the size lands on it.
        const int64_t rest = doc.compressed_size() % 1024;
        if (doc.compressed_size() < 2048 || (rest != 0 && rest < 1024 - 64)) continue;
        for (int attempt = 0; attempt < 400 && !found; ++attempt) {
            if (doc.compressed_size() % 1024 == 0) {
                found = n;
                break;
            }
            pages.back().ox = static_cast<int>(rng() % 50000);
            pages.back().oy = static_cast<int>(rng() % 50000);
            ASSERT_EQ(page->set_geometry(p.paper_w, p.paper_h, p.rotation, pages.back().ox, pages.back().oy, 0, 0, p.sx, p.sy), 0);
            ASSERT_GT(doc.measure_structure(), 0);
        }
    }
    ASSERT_GT(found, 0) << "no page count gives a structure of whole pieces";
    PflDoc fresh;
    ASSERT_EQ(fresh.init(999), 0);
    const Written w = write_document(fresh, pages, false, "whole pieces");
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(fresh.compressed_size() % 1024, 0);
    EXPECT_EQ(check("whole", w, pages, false, "whole pieces"), "ok\n");
}

TEST_F(PflDocument, SetImageRefusals) {
    struct Case {
        const char* what;
        int32_t size, width, height, samples, bits, colour, kind;
        int result;
    } cases[] = {
        {"bilevel 8 x 100", 10, 8, 100, 1, 1, 0, 9, -1},
        {"bilevel 9 x 1", 10, 9, 1, 1, 1, 0, 8, -1},
        {"bilevel 9 x 2", 10, 9, 2, 1, 1, 0, 9, 0},
        {"bilevel 8 bits", 10, 100, 100, 1, 8, 0, 9, -1},
        {"MMR 65536 wide", 10, 65536, 100, 1, 1, 0, 9, -1},
        {"MH 65535 wide", 10, 65535, 100, 1, 1, 0, 8, 0},
        {"JPEG 65536 wide", 10, 65536, 100, 3, 8, 1, 5, -1},
        {"JPEG 65501 wide", 10, 65501, 100, 3, 8, 1, 5, -1},
        {"JPEG 65500 wide", 10, 65500, 100, 3, 8, 1, 5, 0},
        {"JPEG 2 samples", 10, 100, 100, 2, 8, 1, 5, -1},
        {"JPEG 52428800 bytes", 52428800, 100, 100, 1, 8, 0, 5, 0},
        {"JPEG 52428801 bytes", 52428801, 100, 100, 1, 8, 0, 5, -1},
        {"rows 65536 high", 10, 100, 65536, 1, 8, 0, 10, -1},
        {"other kind 65536 wide", 10, 65536, 10, 1, 8, 0, 3, -1},
        {"colour 2", 10, 100, 100, 3, 8, 2, 5, -1},
        {"height 0", 10, 100, 0, 3, 8, 1, 5, -1},
    };
    PflPage* page = doc.new_page(21000, 29700, 0, 0, 0, 0, 0, 100, 100);
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(page->set_image(c.size, c.width, c.height, c.samples, c.bits, c.colour, c.kind, 200, 200), c.result) << c.what;
    // Plain rows carry their bitmap header in the data size.
    ASSERT_EQ(page->set_image(1000, 10, 100, 1, 8, 0, 10, 200, 200), 0);
    EXPECT_EQ(page->image_size(), 1000 + 1064);
    ASSERT_EQ(page->set_image(3000, 10, 100, 3, 8, 1, 10, 200, 200), 0);
    EXPECT_EQ(page->image_size(), 3040);
    ASSERT_EQ(page->set_image(0, 100, 100, 1, 8, 0, 5, 200, 200), 0);
    EXPECT_EQ(page->set_image_size(52428801), -1);
    EXPECT_EQ(page->set_image_size(52428800), 52428800);
}

TEST_F(PflDocument, GeometryRefusalsTakeNoPage) {
    struct Case {
        const char* what;
        int32_t rotation;
        float sx, sy;
        bool ok;
    } cases[] = {
        {"scale 7.9", 0, 7.9f, 100, false}, {"scale 400.5", 0, 100, 400.5f, false}, {"rotation 45", 45, 100, 100, false},
        {"scale 8", 0, 8, 8, true},         {"scale 400", 90, 400, 400, true},      {"rotation 360", 360, 100, 100, true},
    };
    for (const Case& c : cases) {
        const int before = doc.pages_begun();
        PflPage* p = doc.new_page(21000, 29700, c.rotation, 0, 0, 0, 0, c.sx, c.sy);
        EXPECT_EQ(p != nullptr, c.ok) << c.what;
        EXPECT_EQ(doc.pages_begun(), before + (c.ok ? 1 : 0)) << c.what;
    }
    PflDoc small;
    ASSERT_EQ(small.init(2), 0);
    EXPECT_NE(small.new_page(100, 100, 0, 0, 0, 0, 0, 100, 100), nullptr);
    EXPECT_NE(small.new_page(100, 100, 0, 0, 0, 0, 0, 100, 100), nullptr);
    EXPECT_EQ(small.new_page(100, 100, 0, 0, 0, 0, 0, 100, 100), nullptr) << "all slots used";
    EXPECT_EQ(small.page(0), nullptr);
    EXPECT_EQ(small.page(3), nullptr);
    EXPECT_NE(small.page(2), nullptr);
}

TEST(PflPageUnits, ScaleAndRotationInThePageBlocks) {
    // 1700 pixels at 200 dpi: 21590 hundredths of a millimetre at 100 %, twice that at 200 %.
    EXPECT_EQ(PflPage::to_hmm(1700, 100, 200), 21590);
    EXPECT_EQ(PflPage::to_hmm(1700, 200, 200), 43180);
    EXPECT_EQ(PflPage::to_hmm(103, 100, 12.5f), 20929);
    EXPECT_EQ(PflPage::to_dpm(200), 7874);
    EXPECT_EQ(PflPage::to_dpm(600), 23622);

    struct Case {
        int32_t rotation;
        float scale;
        Bytes page_size, place, dpi;
    } cases[] = {
        // EV2(5, W, H); EV2(52, X, Y) EV2(2001, w, h); EV(2001, dpi)
        {0, 100, {0x85, 0x06, 0x02, 0x52, 0x08, 0x02, 0x74, 0x04}, {0x9F, 0x34, 0x04, 0x01, 0x0A, 0x01, 0x14}, {0x9F, 0x8F, 0x51, 0x03, 0x02, 0x00, 0xC8}},
        {90, 100, {0x85, 0x06, 0x02, 0x74, 0x04, 0x02, 0x52, 0x08}, {0x9F, 0x34, 0x06, 0x02, 0x74, 0x04 - 0, 0x01, 0x0A}, {0x9F, 0x8F, 0x51, 0x03, 0x02, 0x00, 0xC8}},
        {0, 200, {0x85, 0x06, 0x02, 0x52, 0x08, 0x02, 0x74, 0x04}, {0x9F, 0x34, 0x04, 0x01, 0x0A, 0x01, 0x14}, {0x9F, 0x8F, 0x51, 0x02, 0x01, 0x64}},
    };
    for (const Case& c : cases) {
        PflPage page;
        page.init(1, nullptr);
        ASSERT_EQ(page.set_geometry(21000, 29700, c.rotation, 10, 20, 0, 0, c.scale, c.scale), 0);
        ASSERT_EQ(page.set_image(10, 1700, 2200, 1, 1, 0, 9, 200, 200), 0);
        unsigned char buffer[1024];
        PflEncoder e(buffer, sizeof buffer);
        const int n = page.write_structure(e, "Other", "x");
        ASSERT_EQ(n, e.length());
        const Bytes out(buffer, buffer + n);
        const auto contains = [&](const Bytes& part) { return std::search(out.begin(), out.end(), part.begin(), part.end()) != out.end(); };
        EXPECT_TRUE(contains(c.page_size)) << c.rotation << " " << c.scale;
        EXPECT_TRUE(contains(c.dpi)) << c.rotation << " " << c.scale;
        // Image size on the page: 21590 x 27940 at 100 %, doubled at 200 %, exchanged at 90.
        unsigned char sb[16];
        PflEncoder s(sb, sizeof sb);
        const int32_t iw = c.scale == 200 ? 43180 : 21590, ih = c.scale == 200 ? 55880 : 27940;
        const int k = c.rotation == 90 ? s.EV2(2001, ih, iw) : s.EV2(2001, iw, ih);
        EXPECT_TRUE(contains(Bytes(sb, sb + k))) << c.rotation << " " << c.scale;
        PflEncoder pos(sb, sizeof sb);
        const int m = c.rotation == 90 ? pos.EV2(52, 29700 - 20 - ih, 10) : pos.EV2(52, 10, 20);
        EXPECT_TRUE(contains(Bytes(sb, sb + m))) << c.rotation << " " << c.scale;
    }
}

}  // namespace
