// The Pagefolio page writer and its manager: which pages and sizes they take, the steps of
// `write`, the thumbnail's size, coded sources kept byte for byte, storage failures and the
// statuses the format library's codes become; every document read back by pfl_check.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "ByteArrayOutputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstReadCode.h"
#include "RstStatus.h"
#include "RstWritePFLManager.h"
#include "RstWritePFLSRC.h"
#include "line_sources.h"
#include "message_capture.h"
#include "pfl_fixtures.h"
#include "pfl_pages.h"
#include "tool_fixtures.h"

namespace {

// A page to write and what the checker should find for it.
struct WriterPage {
    PflTestPage expect;
    PflPageSize size;
    // The source; coded pages read expect.data through the storage.
    std::function<RstRead*(ByteArrayInputStorage*&)> source;
    std::vector<int> counts;  // what write returned
};

// Block means of the source at a whole reduction factor (the writer's area reduction);
// bilevel values become 0 and 255 with black 0.
std::vector<Bytes> block_means(const TestPage& page, int bits, int samples, bool black_is_one, int tw, int th) {
    const int fx = static_cast<int>(page.header.width) / tw, fy = static_cast<int>(page.header.height) / th;
    std::vector<Bytes> rows;
    for (int ty = 0; ty < th; ++ty) {
        Bytes row;
        for (int tx = 0; tx < tw; ++tx)
            for (int c = 0; c < samples; ++c) {
                int sum = 0;
                for (int y = ty * fy; y < (ty + 1) * fy; ++y)
                    for (int x = tx * fx; x < (tx + 1) * fx; ++x) {
                        const Line& l = page.rows[static_cast<size_t>(y)];
                        if (bits == 1) {
                            const bool one = (l[static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
                            sum += one != black_is_one ? 255 : 0;
                        } else {
                            sum += l[static_cast<size_t>(x * samples + c)];
                        }
                    }
                const int n = fx * fy;
                row.push_back(static_cast<unsigned char>((sum + n / 2) / n));
            }
        rows.push_back(row);
    }
    return rows;
}

TestPage inverted(const TestPage& p) {
    TestPage q = p;
    for (Line& l : q.rows)
        for (unsigned char& b : l) b = static_cast<unsigned char>(~b);
    return q;
}

// A raw page: the writer codes it (kind 5 JPEG, 8 MH, 9 MMR).
WriterPage raw_page(int kind, int width, int height, int samples, const RstColorType* type, bool thumbnail = true) {
    WriterPage w;
    const int bits = kind == 5 ? 8 : 1;
    PflTestPage& e = w.expect;
    e.kind = kind;
    e.width = width;
    e.height = height;
    e.samples = samples;
    e.paper_w = 21000;
    e.paper_h = 29700;
    e.source = make_page(static_cast<uint32_t>(width), static_cast<uint32_t>(height), bits, samples, type);
    w.size.paper_width = 21000;
    w.size.paper_height = 29700;
    w.size.bilevel_coding = kind == 8 ? 1 : 3;
    const TestPage source = e.source;
    w.source = [source](ByteArrayInputStorage*&) { return page_source(source); };
    const bool reverse = type->is_gray_reverse();
    if (thumbnail) {
        e.thumb.width = width / 16;
        e.thumb.height = height / 16;
        e.thumb.depth = samples == 3 ? 24 : 8;
        e.thumb.rows = block_means(source, bits, samples, reverse || bits == 8 ? false : false, width / 16, height / 16);
        if (bits == 1) e.thumb.rows = block_means(source, 1, 1, !reverse, width / 16, height / 16);
        // Colour thumbnails are sharpened; the mean stays close.
        if (samples == 3) e.thumb.tolerance = 6;
    }
    // The checker compares decoded bilevel rows with 1 = black, JPEG pixels with 0 = black.
    if (bits == 1 && !reverse) e.source = inverted(source);
    if (bits == 8 && reverse) e.source = inverted(source);
    return w;
}

// A page already coded: its bytes are the document's.
WriterPage coded_page(int kind, int width, int height, int samples) {
    WriterPage w;
    PflTestPage& e = w.expect;
    e = make(kind, width, height, samples);
    w.size.paper_width = e.paper_w;
    w.size.paper_height = e.paper_h;
    const int bits = kind == 5 ? 8 : 1;
    e.thumb.width = width / 16;
    e.thumb.height = height / 16;
    e.thumb.depth = samples == 3 ? 24 : 8;
    e.thumb.rows = block_means(e.source, bits, samples, true, width / 16, height / 16);
    // Decoded from the JPEG code before the reduction.
    e.thumb.tolerance = kind == 5 ? 6 : 0;
    RstHeader h = make_header(static_cast<uint32_t>(width), static_cast<uint32_t>(height), bits, samples,
                              kind == 5 ? RST_ENCODE_JPEG : kind == 8 ? RST_ENCODE_MH : RST_ENCODE_MMR);
    h.color_type = kind != 5 ? RstColorType::gray_reverse() : samples == 3 ? RstColorType::ycbcr() : RstColorType::gray();
    const Bytes data = e.data;
    w.source = [data, h](ByteArrayInputStorage*& in) {
        in = new ByteArrayInputStorage(data.data(), static_cast<int>(data.size()));
        return RstReadCode::create(in, h, false);
    };
    return w;
}

constexpr int kBuffer = 8 << 20;

// Writes the pages as the scan program does; the file's bytes.
Bytes write_document(std::vector<WriterPage>& pages, const PflPageInfo& info, OutputStorage* storage = nullptr) {
    std::vector<unsigned char> buffer(kBuffer);
    ByteArrayOutputStorage own(buffer.data(), kBuffer);
    OutputStorage* out = storage ? storage : &own;
    RstWritePFLManager* manager = RstWritePFLManager::create(out, info);
    EXPECT_NE(manager, nullptr);
    if (!manager) return {};
    for (WriterPage& p : pages) {
        ByteArrayInputStorage* in = nullptr;
        RstRead* source = p.source(in);
        RstWritePFLSRC* writer = rst_create_pfl_src(source, manager, p.size);
        EXPECT_NE(writer, nullptr);
        if (writer) {
            EXPECT_EQ(writer->has_thumbnail(), p.expect.thumb.width > 0);
            for (int n; (n = writer->write()) != 0;) p.counts.push_back(n);
            writer->release();
        }
        delete in;
    }
    delete manager;
    if (storage) return {};
    return Bytes(buffer.begin(), buffer.begin() + own.size());
}

std::string check(const std::string& name, const Bytes& file, const std::vector<WriterPage>& pages, const PflPageInfo& info) {
    std::vector<PflTestPage> expect;
    for (const WriterPage& p : pages) expect.push_back(p.expect);
    return check_document(name, file, expect, info.reverse != 0, std::string("RST") + rst_version() + " - " + info.title);
}

PflPageInfo scanner_info() {
    PflPageInfo info;
    info.title = "Corvane M714e";
    info.work_directory = ".";
    return info;
}

TEST(PflWriter, PagesOfEveryKindReadBack) {
    std::vector<WriterPage> pages;
    pages.push_back(raw_page(9, 336, 208, 1, RstColorType::gray()));          // MMR from 0 = black
    pages.push_back(raw_page(8, 320, 96, 1, RstColorType::gray_reverse()));   // MH from 1 = black
    pages.push_back(raw_page(5, 320, 240, 1, RstColorType::gray()));
    pages.push_back(raw_page(5, 416, 288, 3, RstColorType::rgb()));
    WriterPage turned = raw_page(5, 160, 96, 3, RstColorType::rgb());
    turned.expect.rotation = 90;
    turned.size.rotation = 90;
    turned.expect.ox = turned.size.origin_x = 150;
    turned.expect.oy = turned.size.origin_y = 220;
    pages.push_back(turned);
    WriterPage scaled = raw_page(5, 320, 160, 1, RstColorType::gray(), false);
    // Scale 200 %: the thumbnail side is w × 200 × 12.5 / (400 × 100) = w / 16 again at 400 dpi.
    scaled.size.resolution_x = scaled.size.resolution_y = 400;
    scaled.size.scale_x = scaled.size.scale_y = 200;
    scaled.expect.rx = scaled.expect.ry = 400;
    scaled.expect.sx = scaled.expect.sy = 200;
    scaled.expect.thumb = make_thumb(0, 0, 8);
    scaled.expect.thumb.width = 20;
    scaled.expect.thumb.height = 10;
    scaled.expect.thumb.depth = 8;
    scaled.expect.thumb.rows = block_means(scaled.expect.source, 8, 1, false, 20, 10);
    pages.push_back(scaled);
    pages.push_back(raw_page(9, 15, 40, 1, RstColorType::gray_reverse(), false));  // narrower than 16: no thumbnail
    pages.push_back(coded_page(5, 320, 192, 1));
    pages.push_back(coded_page(5, 256, 160, 3));
    pages.push_back(coded_page(9, 336, 208, 1));
    pages.push_back(coded_page(8, 160, 64, 1));
    const PflPageInfo info = scanner_info();
    const Bytes file = write_document(pages, info);
    ASSERT_GT(file.size(), 18u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), kPflHeader);
    EXPECT_EQ(check("writer_kinds", file, pages, info), "ok\n");
    for (const WriterPage& p : pages) {
        ASSERT_EQ(p.counts.size(), 2u);
        EXPECT_GT(p.counts[0], 1);
        if (!p.expect.data.empty()) {
            EXPECT_EQ(p.counts[0], static_cast<int>(p.expect.data.size())) << "the code as read";
        }
        const int thumb_bytes = p.expect.thumb.width * p.expect.thumb.height * p.expect.thumb.depth / 8;
        EXPECT_EQ(p.counts[1], p.expect.thumb.width ? thumb_bytes : 1);
    }
}

TEST(PflWriter, ReversedAndWithWorkFiles) {
    std::vector<WriterPage> pages = {raw_page(5, 320, 192, 3, RstColorType::rgb()), raw_page(9, 96, 32, 1, RstColorType::gray())};
    for (WriterPage& p : pages) {
        // Papers the library derives: 320 px at 200 dpi is 4064; 96 px is 1219, which is
        // clamped to 3000 with the image centred.
        p.size.paper_width = p.size.paper_height = 0;
        const int32_t w = p.expect.width * 2540 / 200, h = p.expect.height * 2540 / 200;
        p.expect.paper_w = std::max(w, 3000);
        p.expect.paper_h = std::max(h, 3000);
        p.expect.ox = (p.expect.paper_w - w) / 2;
        p.expect.oy = (p.expect.paper_h - h) / 2;
    }
    PflPageInfo info = scanner_info();
    info.reverse = 1;
    info.use_work_files = 1;
    info.work_directory = fixture_path("");
    const Bytes file = write_document(pages, info);
    EXPECT_EQ(check("writer_reverse", file, pages, info), "ok\n");
    for (const char* stem : {"data_w0.tmp", "data_i0.tmp", "data_t0.tmp"})
        EXPECT_FALSE(std::filesystem::exists(fixture_path(stem))) << stem;
}

TEST(PflWriter, AManagerGivenNoPageStillWritesACompleteFile) {
    std::vector<WriterPage> none;
    const PflPageInfo info = scanner_info();
    const Bytes file = write_document(none, info);
    EXPECT_EQ(check("writer_empty", file, none, info), "ok\n");
}

TEST(PflWriter, PageSourcesTakenAndRefused) {
    struct Case {
        const char* what;
        uint32_t width, height;
        int bits, samples, encode;
        const RstColorType* type;
        int status;  // 1 accepted
    } cases[] = {
        {"1 bit 8 wide", 8, 100, 1, 1, RST_ENCODE_RAW, RstColorType::gray(), -3},
        {"1 bit 1 high", 100, 1, 1, 1, RST_ENCODE_RAW, RstColorType::gray(), -3},
        {"1 bit 9 x 2", 9, 2, 1, 1, RST_ENCODE_RAW, RstColorType::gray(), 1},
        {"1 bit 65536 wide", 65536, 2, 1, 1, RST_ENCODE_RAW, RstColorType::gray(), -3},
        {"MMR of 0 = black", 100, 100, 1, 1, RST_ENCODE_MMR, RstColorType::gray(), -3},
        {"8 bit 65501 wide", 65501, 1, 8, 1, RST_ENCODE_RAW, RstColorType::gray(), -3},
        {"8 bit reversed gray", 20, 20, 8, 1, RST_ENCODE_RAW, RstColorType::gray_reverse(), 1},
        {"JPEG reversed gray", 20, 20, 8, 1, RST_ENCODE_JPEG, RstColorType::gray_reverse(), -3},
        {"JPEG RGB", 20, 20, 8, 3, RST_ENCODE_JPEG, RstColorType::rgb(), -3},
        {"raw YCbCr", 20, 20, 8, 3, RST_ENCODE_RAW, RstColorType::ycbcr(), 1},
        {"4 samples", 20, 20, 8, 4, RST_ENCODE_RAW, RstColorType::cmyk(), -3},
        {"16 bits", 20, 20, 16, 1, RST_ENCODE_RAW, RstColorType::gray(), -3},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> buffer(1 << 20);
        ByteArrayOutputStorage out(buffer.data(), static_cast<int>(buffer.size()));
        RstWritePFLManager* manager = RstWritePFLManager::create(&out, scanner_info());
        ASSERT_NE(manager, nullptr);
        RstHeader h = make_header(c.width, c.height, c.bits, c.samples, c.encode);
        h.color_type = c.type;
        int status = 1;
        RstRead* source = PatternSource::create(h);
        RstWritePFLSRC* w = nullptr;
        try {
            w = rst_create_pfl_src(source, manager, PflPageSize{});
        } catch (const RstStatus& s) {
            status = s.status();
        }
        // A refused source stays the caller's.
        if (w) w->release();
        else source->release();
        EXPECT_EQ(status, c.status) << c.what;
        delete manager;
    }
}

TEST(PflWriter, PageSizesRefusedByCreateAndByStartPage) {
    struct Case {
        const char* what;
        std::function<void(PflPageSize&)> change;
        bool ok;
    } cases[] = {
        {"defaults", [](PflPageSize&) {}, true},
        {"rotation 270", [](PflPageSize& s) { s.rotation = 270; }, true},
        {"rotation 360", [](PflPageSize& s) { s.rotation = 360; }, false},
        {"rotation 45", [](PflPageSize& s) { s.rotation = 45; }, false},
        {"scale 7.9", [](PflPageSize& s) { s.scale_x = 7.9f; }, false},
        {"scale 400.1", [](PflPageSize& s) { s.scale_y = 400.1f; }, false},
        {"margin 50001", [](PflPageSize& s) { s.margin_x = 50001; }, false},
        {"origin 50001", [](PflPageSize& s) { s.origin_y = 50001; }, false},
        {"origin 50000", [](PflPageSize& s) { s.origin_y = 50000; }, true},
        {"quality 101", [](PflPageSize& s) { s.quality = 101; }, false},
        {"quality 0", [](PflPageSize& s) { s.quality = 0; }, true},
        {"bilevel coding 2", [](PflPageSize& s) { s.bilevel_coding = 2; }, false},
        {"10 dpi at 100 %", [](PflPageSize& s) { s.resolution_x = 10; }, false},
        {"12.5 dpi at 100 %", [](PflPageSize& s) { s.resolution_x = s.resolution_y = 12.5f; }, true},
        {"25 dpi at 200 %", [](PflPageSize& s) { s.resolution_y = 25; s.scale_y = 200; }, true},
        {"25 dpi at 201 %", [](PflPageSize& s) { s.resolution_y = 25; s.scale_y = 201; }, false},
    };
    for (const Case& c : cases) {
        PflPageSize size;
        c.change(size);
        EXPECT_EQ(size.valid(), c.ok) << c.what;
        std::vector<unsigned char> buffer(1 << 20);
        ByteArrayOutputStorage out(buffer.data(), static_cast<int>(buffer.size()));
        RstWritePFLManager* manager = RstWritePFLManager::create(&out, scanner_info());
        ASSERT_NE(manager, nullptr);
        for (const bool by_create : {true, false}) {
            const char* text = by_create ? "RstWritePFLSRC::create()" : "RstWritePFLManager::start_page()";
            MessageCapture capture;
            int status = 1;
            try {
                if (by_create) {
                    TestPage page = make_page(64, 64, 8, 1, RstColorType::gray());
                    RstRead* source = page_source(page);
                    RstWritePFLSRC* w = nullptr;
                    try {
                        w = rst_create_pfl_src(source, manager, size);
                    } catch (...) {
                        source->release();
                        throw;
                    }
                    if (w) w->release();
                    else source->release();
                } else {
                    (void)manager->start_page(size);
                }
            } catch (const RstStatus& s) {
                status = s.status();
            }
            EXPECT_EQ(status, c.ok ? 1 : -2) << c.what << " " << text;
            if (!c.ok) {
                ASSERT_EQ(capture.lines().size(), 1u) << c.what;
                EXPECT_EQ(capture.lines()[0].rfind(text, 0), 0u) << capture.lines()[0];
            }
        }
        delete manager;
    }
}

TEST(PflWriter, ThumbnailSize) {
    struct Case {
        uint32_t width, height;
        float resolution, scale;
        int32_t tw, th;
    } cases[] = {
        {1700, 2200, 200, 100, 106, 137}, {15, 100, 200, 100, 0, 0},   {16, 16, 200, 100, 1, 1},
        {4960, 7016, 600, 100, 103, 146}, {1700, 2200, 200, 50, 53, 68}, {100, 15, 200, 100, 0, 0},
    };
    for (const Case& c : cases) {
        PflPageSize size;
        size.resolution_x = size.resolution_y = c.resolution;
        size.scale_x = size.scale_y = c.scale;
        int32_t tw = -1, th = -1;
        RstWritePFLSRC::thumbnail_size(make_header(c.width, c.height, 8, 1), size, tw, th);
        EXPECT_EQ(tw, c.tw) << c.width << " x " << c.height;
        EXPECT_EQ(th, c.th) << c.width << " x " << c.height;
    }
}

TEST(PflWriter, AShortStorageIsAnIOFailure) {
    for (int capacity : {10, 100, 3000}) {
        std::vector<unsigned char> buffer(static_cast<size_t>(capacity));
        ByteArrayOutputStorage out(buffer.data(), capacity);
        RstWritePFLManager* manager = RstWritePFLManager::create(&out, scanner_info());
        ASSERT_NE(manager, nullptr);
        TestPage page = make_page(320, 240, 8, 3, RstColorType::rgb());
        int status = 1;
        RstWritePFLSRC* w = nullptr;
        try {
            w = rst_create_pfl_src(page_source(page), manager, PflPageSize{});
            while (w && w->write() != 0) {
            }
        } catch (const RstStatus& s) {
            status = s.status();
        }
        if (w) w->release();
        EXPECT_EQ(status, RST_ERROR_IO) << capacity;
        (void)rst_context()->exchange_status(1);
        delete manager;  // quiet: the failure of the tail stays in the context
        EXPECT_EQ(rst_context()->last_status(), RST_ERROR_IO) << capacity;
        (void)rst_context()->exchange_status(1);
    }
}

TEST(PflWriter, FormatStatusesAsRasterStatuses) {
    const struct {
        uint32_t code;
        int status;
    } cases[] = {{0x10001001, -5}, {0x10001002, -2}, {0x10001010, -11}, {0x10001020, -15},
                 {0x10001100, -17}, {0x10002001, -1}, {0x10001003, 0},  {0x10000000, 0}};
    for (const auto& c : cases) EXPECT_EQ(pfl_status_to_rst(c.code), c.status) << std::hex << c.code;
}

}  // namespace
