// The Pagefolio format library driven as the page writer drives it: announcements, data in
// pieces, output until it asks for more; the states and refusals it answers with, the paper it
// derives, and every document read back by pfl_check.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FmtLibPfl.h"
#include "pfl_fixtures.h"
#include "pfl_pages.h"
#include "tool_fixtures.h"

namespace {

// Output until the library answers neither 2 nor wants_more; the last answer.
uint32_t drain(FmtLibPfl& lib, Bytes& out) {
    for (;;) {
        const unsigned char* p = nullptr;
        int n = 0;
        const uint32_t r = lib.get_output(&p, &n);
        if (r != PFL_OUTPUT_BYTES) return r;
        out.insert(out.end(), p, p + n);
    }
}

// One object's data as the writer pumps it: output first, a chunk whenever input is wanted.
uint32_t pump(FmtLibPfl& lib, const Bytes& data, Bytes& out) {
    size_t at = 0;
    for (;;) {
        const uint32_t r = drain(lib, out);
        if (r != PFL_OUTPUT_INPUT) return r;
        if (at == data.size()) break;
        const size_t n = std::min(data.size() - at, static_cast<size_t>(lib.input_chunk()));
        const uint32_t s = lib.put_data(data.data() + at, static_cast<int>(n));
        if (s != 0) return s;
        at += n;
    }
    const uint32_t e = lib.end_data();
    if (e != PFL_OUTPUT_BYTES) return e;
    return drain(lib, out);
}

PflObjectInfo image_info(const PflTestPage& p) {
    PflObjectInfo i;
    i.kind = 1;
    i.paper_width = p.paper_w;
    i.paper_height = p.paper_h;
    i.rotation = p.rotation;
    i.origin_x = p.ox;
    i.origin_y = p.oy;
    i.scale_x = p.sx;
    i.scale_y = p.sy;
    i.width = p.width;
    i.height = p.height;
    i.samples = p.samples;
    i.bits = p.kind == 5 ? 8 : 1;
    i.colour = p.kind == 5 ? (p.samples == 3 ? 2 : 1) : 0;
    i.compression = p.kind == 5 ? 7 : p.kind == 8 ? 3 : 4;
    i.resolution_x = p.rx;
    i.resolution_y = p.ry;
    return i;
}

// A whole document; false when a step answered otherwise than the writer expects.
bool write_pages(FmtLibPfl& lib, const std::vector<PflTestPage>& pages, const char* title, Bytes& out, bool reverse = false) {
    if (lib.start_file(7, reverse, title, 0) != 0) return false;
    for (const PflTestPage& p : pages) {
        PflObjectInfo info = image_info(p);
        if (lib.put_info(info) != 0) return false;
        if (pump(lib, p.data, out) != PFL_OUTPUT_PAGE) return false;
        if (p.thumb.width) {
            PflObjectInfo t = info;
            t.kind = 2;
            t.width = p.thumb.width;
            t.height = p.thumb.height;
            t.samples = p.thumb.depth / 8;
            t.bits = 8;
            t.colour = t.samples == 3 ? 2 : 1;
            t.compression = 0;
            t.resolution_x = t.resolution_y = 12.5f;
            if (lib.put_info(t) != 0) return false;
            Bytes rows;
            for (const Bytes& r : p.thumb.rows) rows.insert(rows.end(), r.begin(), r.end());
            if (pump(lib, rows, out) != PFL_OUTPUT_PAGE) return false;
        }
        if (lib.end_page() != 0) return false;
        if (drain(lib, out) != PFL_OUTPUT_NONE) return false;
    }
    if (lib.end_file() != 0) return false;
    return drain(lib, out) == PFL_OUTPUT_NONE;
}

class PflFormat : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(lib.init(999, 10300), 0u); }
    FmtLibPfl lib{0};
};

TEST_F(PflFormat, TheHeaderIsHandedOutRightAfterStartFile) {
    ASSERT_EQ(lib.start_file(7, 0, "RST", 0), 0u);
    const unsigned char* p = nullptr;
    int n = 0;
    EXPECT_EQ(lib.get_output(&p, &n), 2u);
    ASSERT_EQ(n, 18);
    EXPECT_EQ(Bytes(p, p + n), kPflHeader);
    EXPECT_EQ(lib.get_output(&p, &n), 0u);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(lib.state(), 2);
}

TEST_F(PflFormat, MixedPagesReadBackElementByElement) {
    std::vector<PflTestPage> pages;
    PflTestPage gray = make(5, 320, 240, 1);
    gray.thumb = make_thumb(20, 15, 8);
    pages.push_back(gray);
    PflTestPage colour = make(5, 412, 296, 3);
    colour.thumb = make_thumb(103, 74, 24);
    colour.rotation = 90;
    colour.ox = 150;
    colour.oy = 220;
    pages.push_back(colour);
    PflTestPage mmr = make(9, 333, 200, 1);
    mmr.sx = mmr.sy = 200;
    pages.push_back(mmr);
    PflTestPage mh = make(8, 2500, 90, 1);  // several ring loads of image data
    mh.thumb = make_thumb(40, 30, 24, true);
    pages.push_back(mh);
    Bytes out;
    ASSERT_TRUE(write_pages(lib, pages, "RST - mixed", out));
    EXPECT_EQ(check_document("format_mixed", out, pages, false, "RST - mixed"), "ok\n");
    EXPECT_EQ(lib.output_total(), static_cast<int64_t>(out.size()));

    // The same library writes a second document from offset 0 again, pages reversed.
    Bytes again;
    ASSERT_TRUE(write_pages(lib, pages, "RST - again", again, true));
    EXPECT_EQ(check_document("format_again", again, pages, true, "RST - again"), "ok\n");
}

TEST_F(PflFormat, WorkFilesAreTheDocumentsOwnAndGoWhenDone) {
    const std::string dir = fixture_path("work");
    std::filesystem::create_directories(dir);
    // Another document's leftover of the same name is neither opened nor harmed.
    write_file(dir + "/data_w0.tmp", Bytes{1, 2, 3});
    ASSERT_EQ(lib.set_work_dir(dir.c_str()), 0u);
    std::vector<PflTestPage> pages = {make(5, 64, 48, 3), make(9, 100, 60, 1)};
    pages[0].thumb = make_thumb(4, 3, 24);
    Bytes out;
    ASSERT_EQ(lib.start_file(7, 0, "RST - files", 0), 0u);
    PflObjectInfo info = image_info(pages[0]);
    ASSERT_EQ(lib.put_info(info), 0u);
    ASSERT_EQ(drain(lib, out), PFL_OUTPUT_INPUT);  // header out, data wanted
    ASSERT_EQ(lib.put_data(pages[0].data.data(), static_cast<int>(pages[0].data.size())), 0u);
    const std::string name = lib.image_disk().name();
    EXPECT_NE(name, dir + "/data_w0.tmp");
    EXPECT_EQ(name.rfind(dir + "/data_w", 0), 0u) << name;
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ((std::filesystem::status(name).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(lib.end_data(), 2u);
    ASSERT_EQ(drain(lib, out), PFL_OUTPUT_PAGE);
    PflObjectInfo t = info;
    t.kind = 2;
    t.width = 4;
    t.height = 3;
    t.samples = 3;
    t.bits = 8;
    t.compression = 0;
    t.resolution_x = t.resolution_y = 12.5f;
    ASSERT_EQ(lib.put_info(t), 0u);
    Bytes rows;
    for (const Bytes& r : pages[0].thumb.rows) rows.insert(rows.end(), r.begin(), r.end());
    ASSERT_EQ(pump(lib, rows, out), PFL_OUTPUT_PAGE);
    ASSERT_EQ(lib.end_page(), 0u);
    ASSERT_EQ(drain(lib, out), PFL_OUTPUT_NONE);
    EXPECT_FALSE(std::filesystem::exists(name)) << "removed once nothing is pending";
    PflObjectInfo second = image_info(pages[1]);
    ASSERT_EQ(lib.put_info(second), 0u);
    ASSERT_EQ(pump(lib, pages[1].data, out), PFL_OUTPUT_PAGE);
    ASSERT_EQ(lib.end_page(), 0u);
    ASSERT_EQ(lib.end_file(), 0u);
    ASSERT_EQ(drain(lib, out), PFL_OUTPUT_NONE);
    EXPECT_EQ(check_document("format_files", out, pages, false, "RST - files"), "ok\n");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"data_w0.tmp"});
    EXPECT_EQ(read_file(dir + "/data_w0.tmp"), (Bytes{1, 2, 3}));
    EXPECT_EQ(lib.set_work_dir(dir.c_str()), 0u);
    ASSERT_EQ(lib.start_file(7, 0, "x", 0), 0u);
    EXPECT_EQ(lib.set_work_dir(dir.c_str()), PFL_STATUS_STATE) << "only before a document";
}

TEST(PflFormatInfo, PaperDerivedClampedAndResolutionDefaulted) {
    struct Case {
        const char* what;
        int32_t paper_w, ox, mx, width;
        float scale, res;
        int32_t want_w, want_ox;
        float want_res;
    } cases[] = {
        // 1700 px at 200 dpi: 21590.
        {"derived", 0, 100, 200, 1700, 100, 200, 21890, 100, 200},
        {"given", 21000, 5, 0, 1700, 100, 200, 21000, 5, 200},
        // 100 px at 200 dpi: 1270 wide; 3000 with the image moved right by (3000 - 1270) / 2.
        {"below 30 mm", 0, 0, 0, 100, 100, 200, 3000, 865, 200},
        {"given below 30 mm", 2999, 10, 0, 100, 100, 200, 3000, 10, 200},
        // 8000 px at 200 dpi: 101600; 50000, the origin (50000 - 101600) / 2 smaller.
        {"above 500 mm", 0, 0, 0, 8000, 100, 200, 50000, -25800, 200},
        {"odd half toward zero", 0, 0, 1, 8000, 100, 200, 50000, -25800, 200},
        {"resolution 0", 0, 0, 0, 1700, 100, 0, 21590, 0, 200},
        {"resolution 6.9", 0, 0, 0, 1700, 100, 6.9f, 21590, 0, 200},
        {"resolution 7", 0, 0, 0, 70, 100, 7, 25400, 0, 7},
        {"scale 200", 0, 0, 0, 1700, 200, 200, 43180, 0, 200},
    };
    for (const Case& c : cases) {
        PflObjectInfo i;
        i.kind = 1;
        i.paper_width = c.paper_w;
        i.paper_height = 29700;
        i.origin_x = c.ox;
        i.margin_x = c.mx;
        i.width = c.width;
        i.height = 100;
        i.scale_x = c.scale;
        i.resolution_x = c.res;
        i.resolution_y = 200;
        i.colour = 2;
        i.compression = 7;
        ASSERT_TRUE(FmtLibPfl::normalize_info(i)) << c.what;
        EXPECT_EQ(i.paper_width, c.want_w) << c.what;
        EXPECT_EQ(i.origin_x, c.want_ox) << c.what;
        EXPECT_EQ(i.resolution_x, c.want_res) << c.what;
        EXPECT_EQ(i.colour, 1) << c.what;
        EXPECT_EQ(i.compression, 5) << c.what;
    }
    struct Code {
        int32_t colour, compression;
        bool ok;
        int32_t want_colour, want_compression;
    } codes[] = {{0, 3, true, 0, 8}, {1, 4, true, 0, 9}, {2, 0, true, 1, 0}, {3, 7, false, 0, 0}, {1, 5, false, 0, 0}};
    for (const Code& c : codes) {
        PflObjectInfo i;
        i.paper_width = i.paper_height = 21000;
        i.colour = c.colour;
        i.compression = c.compression;
        EXPECT_EQ(FmtLibPfl::normalize_info(i), c.ok) << c.colour << " " << c.compression;
        if (c.ok) {
            EXPECT_EQ(i.colour, c.want_colour);
            EXPECT_EQ(i.compression, c.want_compression);
        }
    }
}

TEST_F(PflFormat, StateRefusals) {
    const unsigned char b = 0;
    EXPECT_EQ(lib.end_page(), PFL_STATUS_STATE);
    EXPECT_EQ(lib.put_data(&b, 1), PFL_STATUS_STATE);
    PflObjectInfo none;
    EXPECT_EQ(lib.put_info(none), PFL_STATUS_STATE) << "no document";
    ASSERT_EQ(lib.start_file(7, 0, "RST", 0), 0u);
    EXPECT_EQ(lib.put_info(none), 0u) << "kind 0 is nothing";
    none.kind = 3;
    EXPECT_EQ(lib.put_info(none), PFL_STATUS_INFO);
    EXPECT_EQ(lib.start_page(21000, 29700, 0, 0, 0, 0, 0, 100, 100), 0);
    EXPECT_EQ(lib.end_data(), PFL_STATUS_STATE) << "state 3";
    EXPECT_EQ(lib.state(), 3);
    // A refused record leaves the state as it was.
    PflObjectInfo bad = image_info(make(9, 8, 100, 1));
    EXPECT_EQ(lib.put_info(bad), PFL_STATUS_INFO);
    EXPECT_EQ(lib.state(), 3);
    EXPECT_EQ(lib.end_page(), 0u);
    EXPECT_EQ(lib.put_info(bad), PFL_STATUS_INFO);
    EXPECT_EQ(lib.state(), 2);
    EXPECT_EQ(lib.document()->pages_begun(), 1) << "the page opened for a refused record went again";
    EXPECT_EQ(lib.start_page(21000, 29700, 45, 0, 0, 0, 0, 100, 100), -1);
    EXPECT_EQ(lib.start_page(21000, 29700, 0, 0, 0, 0, 0, 7.9f, 100), -1);
    EXPECT_EQ(lib.state(), 2);
    FmtLibPfl fresh(0);
    EXPECT_EQ(fresh.start_file(7, 0, "RST", 0), PFL_STATUS_STATE) << "not initialised";
}

TEST_F(PflFormat, AThumbnailStraightAfterStartFileOpensAPage) {
    ASSERT_EQ(lib.start_file(7, 0, "RST", 0), 0u);
    PflObjectInfo t;
    t.kind = 2;
    t.width = 5;
    t.height = 4;
    t.samples = 1;
    t.bits = 8;
    t.colour = 1;
    t.resolution_x = t.resolution_y = 12.5f;
    ASSERT_EQ(lib.put_info(t), 0u);
    EXPECT_EQ(lib.state(), 7);
    EXPECT_EQ(lib.document()->pages_begun(), 1);
    EXPECT_EQ(lib.input_chunk(), 5);
    EXPECT_EQ(t.paper_width, 3000) << "a 10-mm-wide thumbnail on a derived paper";
}

TEST_F(PflFormat, The10301stPageIsRefused) {
    ASSERT_EQ(lib.start_file(7, 0, "RST", 0), 0u);
    for (int i = 0; i < 10300; ++i) {
        ASSERT_EQ(lib.start_page(21000, 29700, 0, 0, 0, 0, 0, 100, 100), 0) << i;
        ASSERT_EQ(lib.end_page(), 0u);
    }
    PflObjectInfo info = image_info(make(9, 16, 4, 1));
    EXPECT_EQ(lib.put_info(info), PFL_STATUS_MEMORY);
    EXPECT_EQ(lib.state(), 2);
}

// The sizes precede the data, so a JPEG page too large for the format is still only in the
// work disk when its size is known: it is left out and the document stays whole.
TEST_F(PflFormat, AJpegPageAbove50MiBIsDroppedAndTheDocumentStaysWhole) {
    std::vector<PflTestPage> pages = {make(5, 64, 48, 1)};
    Bytes out;
    ASSERT_EQ(lib.start_file(7, 0, "RST - large", 0), 0u);
    PflObjectInfo info = image_info(make(5, 300, 200, 3));
    ASSERT_EQ(lib.put_info(info), 0u);
    ASSERT_EQ(drain(lib, out), PFL_OUTPUT_INPUT);
    const Bytes block(1 << 20, 0x5A);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(lib.put_data(block.data(), static_cast<int>(block.size())), 0u);
    ASSERT_EQ(lib.put_data(block.data(), 1), 0u);  // 52,428,801 bytes
    EXPECT_EQ(lib.end_data(), PFL_STATUS_TOO_LARGE);
    EXPECT_EQ(lib.state(), 2);
    EXPECT_EQ(lib.document()->pages_begun(), 0);
    EXPECT_EQ(drain(lib, out), PFL_OUTPUT_NONE);
    EXPECT_EQ(out.size(), 18u) << "nothing of the page went out";
    PflObjectInfo next = image_info(pages[0]);
    ASSERT_EQ(lib.put_info(next), 0u);
    ASSERT_EQ(pump(lib, pages[0].data, out), PFL_OUTPUT_PAGE);
    ASSERT_EQ(lib.end_page(), 0u);
    ASSERT_EQ(lib.end_file(), 0u);
    ASSERT_EQ(drain(lib, out), PFL_OUTPUT_NONE);
    EXPECT_EQ(check_document("format_large", out, pages, false, "RST - large"), "ok\n");
}

TEST_F(PflFormat, ADocumentWithoutPagesIsComplete) {
    Bytes out;
    ASSERT_TRUE(write_pages(lib, {}, "RST - empty", out));
    EXPECT_EQ(check_document("format_empty", out, {}, false, "RST - empty"), "ok\n");
    // start_file over an open document finishes it first (its tail is given up).
    ASSERT_EQ(lib.start_file(7, 0, "one", 0), 0u);
    ASSERT_EQ(lib.start_page(21000, 29700, 0, 0, 0, 0, 0, 100, 100), 0);
    Bytes second;
    ASSERT_TRUE(write_pages(lib, {}, "RST - empty", second));
    EXPECT_EQ(second, out);
}

}  // namespace
