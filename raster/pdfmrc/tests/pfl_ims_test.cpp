// The canvas modifier that brings a page into the form an IMS page takes, and the filter that
// keeps of an IMS stream what a Pagefolio page stores. The streams are built here, word by
// word, after the IMS layout (a test-only writer; the library's writer comes separately).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PflDisk.h"
#include "PflImsParse.h"
#include "RstColorType.h"
#include "RstHeader.h"
#include "RstMRCCanvas.h"
#include "RstMRCCanvasModifierForPFL.h"
#include "RstStatus.h"
#include "line_sources.h"
#include "pdf_fixtures.h"
#include "pfl_pages.h"

namespace {

using Canvas = RstMRCCanvas;

// --- a test-only IMS writer ---

struct ImsObject {
    uint32_t type = 1;
    int32_t x = 0, y = 0, xe = 0, ye = 0, w = 0, h = 0, line_bytes = 0;
    uint32_t compression = 32, colour_space = 18;
    uint32_t white[3] = {255, 255, 255}, sep[3] = {0, 0, 0};
    Bytes data;
};

void word(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void record(Bytes& out, const ImsObject& o) {
    for (uint32_t v : {o.type, static_cast<uint32_t>(o.x), static_cast<uint32_t>(o.y), static_cast<uint32_t>(o.xe),
                       static_cast<uint32_t>(o.ye), static_cast<uint32_t>(o.w), static_cast<uint32_t>(o.h),
                       static_cast<uint32_t>(o.line_bytes), o.compression, o.colour_space, o.white[0], o.white[1],
                       o.white[2], o.sep[0], o.sep[1], o.sep[2], static_cast<uint32_t>(o.data.size())})
        word(out, v);
    out.insert(out.end(), o.data.begin(), o.data.end());
    while (out.size() % 4) out.push_back(0);
}

Bytes ims(int32_t xdim, int32_t ydim, int32_t xres, int32_t yres, const std::vector<ImsObject>& objects,
          uint32_t magic = 0x736D692E, uint32_t version = 0x00010000, int32_t num_objects = -1) {
    Bytes out;
    for (uint32_t v : {magic, version, static_cast<uint32_t>(xdim), static_cast<uint32_t>(ydim), static_cast<uint32_t>(xres),
                       static_cast<uint32_t>(yres), 2u})
        word(out, v);
    for (const ImsObject& o : objects) record(out, o);
    word(out, 0xDEADFEED);
    word(out, static_cast<uint32_t>(num_objects >= 0 ? num_objects : static_cast<int32_t>(objects.size()) + 1));
    // Every stream made here is a seed of the filter's fuzz target, kept when
    // M714E_IMS_SEEDS_OUT names a folder (scripts/fuzz-pagefolio.sh); its first byte feeds it
    // in 7-byte chunks.
    if (const char* dir = std::getenv("M714E_IMS_SEEDS_OUT")) {
        static int count = 0;
        std::ofstream seed(std::string(dir) + "/stream_" + std::to_string(count++), std::ios::binary | std::ios::trunc);
        seed.put(6);
        seed.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    }
    return out;
}

Bytes pattern(size_t n, unsigned seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i * 7 + seed);
    return b;
}

ImsObject image(uint32_t colour_space, size_t bytes) {
    ImsObject o;
    o.type = 1;
    o.w = o.xe = 40;
    o.h = o.ye = 30;
    o.compression = 32;
    o.colour_space = colour_space;
    o.data = pattern(bytes, 1);
    return o;
}

ImsObject colour_mask(uint32_t compression, uint32_t colour_space) {
    ImsObject o;
    o.type = 3;
    o.x = 10;
    o.y = 20;
    o.w = o.xe = 64;
    o.h = o.ye = 8;
    o.compression = compression;
    o.colour_space = colour_space;
    o.sep[0] = 200;
    o.data = pattern(37, 3);
    return o;
}

ImsObject thumbnail(int32_t w, int32_t h, uint32_t colour_space = 33, uint32_t compression = 1) {
    ImsObject o;
    o.type = 6;
    o.w = o.xe = w;
    o.h = o.ye = h;
    const int channels = colour_space == 18 ? 1 : 3;
    o.line_bytes = w * channels;
    o.compression = compression;
    o.colour_space = colour_space;
    o.data = pattern(static_cast<size_t>(o.line_bytes * h), 5);
    return o;
}

// An object's data as the stream carries it: padded to a whole word.
Bytes padded(Bytes b) {
    while (b.size() % 4) b.push_back(0);
    return b;
}

Bytes contents(PflDisk& disk) {
    Bytes b(static_cast<size_t>(disk.size()));
    if (!b.empty()) {
        EXPECT_EQ(disk.read(b.data(), static_cast<int>(b.size()), 0), static_cast<int>(b.size()));
    }
    return b;
}

struct Outputs {
    Outputs() {
        EXPECT_EQ(page.open(), 0);
        EXPECT_EQ(thumb.open(), 0);
        parse.set_outputs(&page, &thumb);
    }
    PflDisk page, thumb;
    PflImsParse parse;
};

// Feeds the stream in pieces of `piece` bytes; the sum of what parse returned, -1 on a refusal.
int feed(PflImsParse& p, const Bytes& s, size_t piece) {
    int total = 0;
    for (size_t at = 0; at < s.size(); at += piece) {
        const int r = p.parse(s.data() + at, static_cast<int>(std::min(piece, s.size() - at)));
        if (r < 0) return -1;
        total += r;
    }
    return total;
}

TEST(PflImsParse, KeepsImagesMasksAndTheThumbnailAtAnyChunkSize) {
    // A 4960 x 7016 page at 600 ppi: its 12.5-ppi thumbnail is 103 x 146.
    const std::vector<ImsObject> objects = {image(39, 101), colour_mask(17, 33), image(18, 64), thumbnail(103, 146)};
    const Bytes stream = ims(4960, 7016, 600, 600, objects);
    // What stays: the same stream without the thumbnail, its count one lower.
    const Bytes kept = ims(4960, 7016, 600, 600, {objects[0], objects[1], objects[2]});
    for (size_t piece : {stream.size(), size_t{1}, size_t{3}, size_t{4}, size_t{7}, size_t{4096}}) {
        Outputs o;
        EXPECT_EQ(feed(o.parse, stream, piece), static_cast<int>(stream.size())) << piece;
        EXPECT_TRUE(o.parse.finished());
        EXPECT_EQ(contents(o.page), kept) << piece;
        EXPECT_EQ(contents(o.thumb), padded(objects[3].data)) << piece;
        EXPECT_EQ(o.parse.x_dim(), 4960);
        EXPECT_EQ(o.parse.y_res(), 600);
        EXPECT_TRUE(o.parse.colour());
        EXPECT_EQ(o.parse.thumbnail_width(), 103);
        EXPECT_EQ(o.parse.thumbnail_height(), 146);
        EXPECT_EQ(o.parse.thumbnail_channels(), 3);
        EXPECT_EQ(o.parse.thumbnail_bits(), 8);
        EXPECT_EQ(o.parse.thumbnail_line_bytes(), 309);
        EXPECT_TRUE(o.parse.thumbnail_three_channels());
        EXPECT_FALSE(o.parse.thumbnail_ycbcr());
        EXPECT_TRUE(o.parse.thumbnail_raw());
    }
}

TEST(PflImsParse, ThumbnailsOffTheExpectedSizeAreDroppedWithTheirData) {
    struct Case {
        int32_t w, h;
        uint32_t colour_space, compression;
        bool kept;
    } cases[] = {
        {103, 146, 33, 1, true}, {105, 148, 18, 1, true}, {101, 144, 39, 1, true}, {110, 146, 33, 1, false},
        {103, 149, 33, 1, false}, {100, 146, 33, 1, false}, {103, 146, 35, 1, false}, {103, 146, 33, 32, false},
    };
    for (const Case& c : cases) {
        const std::vector<ImsObject> objects = {image(18, 20), thumbnail(c.w, c.h, c.colour_space, c.compression)};
        Outputs o;
        const Bytes stream = ims(4960, 7016, 600, 600, objects);
        ASSERT_EQ(o.parse.parse(stream.data(), static_cast<int>(stream.size())), static_cast<int>(stream.size()));
        EXPECT_EQ(contents(o.page), ims(4960, 7016, 600, 600, {objects[0]})) << c.w << " x " << c.h;
        EXPECT_EQ(contents(o.thumb), c.kept ? padded(objects[1].data) : Bytes{}) << c.w << " x " << c.h;
        EXPECT_EQ(o.parse.thumbnail_count(), 1);
    }
}

TEST(PflImsParse, StreamsItCannotTake) {
    struct Case {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"magic .imt", ims(100, 100, 200, 200, {image(18, 8)}, 0x746D692E)},
        {"version 1.1", ims(100, 100, 200, 200, {image(18, 8)}, 0x736D692E, 0x00010001)},
        {"mask of a masked image", [] { ImsObject m = image(18, 8); m.type = 2; return ims(100, 100, 200, 200, {m}); }()},
        {"bilevel image", [] { ImsObject m = image(18, 8); m.type = 7; return ims(100, 100, 200, 200, {m}); }()},
        {"raw image", [] { ImsObject m = image(18, 8); m.compression = 1; return ims(100, 100, 200, 200, {m}); }()},
        {"RGB image", ims(100, 100, 200, 200, {image(33, 8)})},
        {"JPEG colour mask", ims(100, 100, 200, 200, {colour_mask(32, 18)})},
        {"YCbCr colour mask", ims(100, 100, 200, 200, {colour_mask(17, 39)})},
        {"only a thumbnail", ims(1600, 1600, 200, 200, {thumbnail(100, 100)})},
    };
    for (const Case& c : cases) {
        for (size_t piece : {c.stream.size(), size_t{1}}) {
            Outputs o;
            EXPECT_EQ(feed(o.parse, c.stream, piece), -1) << c.what;
            EXPECT_FALSE(o.parse.finished()) << c.what;
            o.parse.end();
            EXPECT_EQ(o.page.size(), 0) << c.what << ": end empties what was copied";
            EXPECT_EQ(o.thumb.size(), 0) << c.what;
        }
    }
    Outputs o;
    const unsigned char b = 0;
    EXPECT_EQ(o.parse.parse(&b, -1), -1);
    EXPECT_EQ(o.parse.parse(&b, 0), 0);
    PflImsParse unset;
    EXPECT_EQ(unset.parse(&b, 1), -1) << "no outputs";
}

TEST(PflImsParse, StopsAtTheEndOfTheStreamAndEndKeepsAFinishedPage) {
    const Bytes stream = ims(100, 100, 200, 200, {image(18, 8)});
    Bytes more = stream;
    more.insert(more.end(), {1, 2, 3, 4, 5});
    Outputs o;
    EXPECT_EQ(o.parse.parse(more.data(), static_cast<int>(more.size())), static_cast<int>(stream.size()));
    EXPECT_EQ(o.parse.parse(more.data(), 5), 0) << "nothing more after the end";
    o.parse.end();
    EXPECT_EQ(contents(o.page), stream);
}

// --- the canvas modifier ---

Canvas::ConstantColor white() { return Canvas::ConstantColor({255}, RstColorType::gray(), 8); }

RstRead* raw(uint32_t w, uint32_t h, int bits, int samples, const RstColorType* type) {
    return page_source(make_page(w, h, bits, samples, type));
}

// The sampling byte (H << 4 | V) of each component of the JPEG frame header.
std::vector<int> sampling(const Bytes& jpeg) {
    for (size_t i = 2; i + 10 < jpeg.size();) {
        if (jpeg[i] != 0xFF) return {};
        const int marker = jpeg[i + 1];
        const size_t len = static_cast<size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
        if (marker == 0xC0) {
            std::vector<int> s;
            for (int c = 0; c < jpeg[i + 9]; ++c) s.push_back(jpeg[i + 11 + 3 * static_cast<size_t>(c)]);
            return s;
        }
        i += 2 + len;
    }
    return {};
}

TEST(PflCanvasModifier, ARawRGBImageBecomesOneJPEGYCbCrObject) {
    std::unique_ptr<Canvas> c(Canvas::create(64, 48, white()));
    c->append(Canvas::UnmaskedImage::create(raw(64, 48, 8, 3, RstColorType::rgb()), 0, 63, 0, 47));
    RstMRCCanvasModifierForPFL modifier(75);
    RstHeader h;
    ASSERT_TRUE(modifier.modify(*c, h));
    EXPECT_EQ(h.width, 64u);
    EXPECT_EQ(h.height, 48u);
    EXPECT_EQ(h.bits_per_sample, 8);
    EXPECT_EQ(h.samples_per_pixel, 3);
    EXPECT_EQ(h.encode_type, 22);
    EXPECT_EQ(h.color_type, RstColorType::ycbcr());
    ASSERT_EQ(c->objects().size(), 1u);
    RstRead* image = static_cast<Canvas::UnmaskedImage*>(c->objects()[0])->image();
    const RstHeader ih(image);
    EXPECT_EQ(ih.encode_type, RST_ENCODE_JPEG);
    EXPECT_EQ(ih.color_type, RstColorType::ycbcr());
    const Bytes code = drain_stage(image);
    ASSERT_GT(code.size(), 100u);
    EXPECT_EQ(sampling(code), (std::vector<int>{0x21, 0x11, 0x11})) << "chroma halved horizontally";
}

TEST(PflCanvasModifier, MaskColoursSetThePageColourType) {
    std::unique_ptr<Canvas> c(Canvas::create(64, 48, white()));
    c->append(Canvas::UnmaskedImage::create(raw(64, 48, 8, 1, RstColorType::gray_reverse()), 0, 63, 0, 47));
    c->append(Canvas::MaskedColor::create(Canvas::ConstantColor({255, 0, 0}, RstColorType::rgb(), 8),
                                          raw(64, 8, 1, 1, RstColorType::gray()), 0, 63, 0, 7));
    RstMRCCanvasModifierForPFL modifier(50);
    RstHeader h;
    ASSERT_TRUE(modifier.modify(*c, h));
    EXPECT_EQ(h.color_type, RstColorType::rgb()) << "an RGB mask colour on a gray page";
    EXPECT_EQ(h.samples_per_pixel, 3);
    auto* mask = static_cast<Canvas::MaskedColor*>(c->objects()[1]);
    EXPECT_EQ(mask->colour().color_type, RstColorType::rgb());
    EXPECT_EQ(mask->colour().values, (std::vector<unsigned char>{255, 0, 0}));
    RstRead* m = mask->mask();
    EXPECT_EQ(RstHeader(m).encode_type, RST_ENCODE_MMR);
    EXPECT_EQ(RstHeader(m).color_type, RstColorType::gray_reverse());
    m->release();
    RstRead* g = static_cast<Canvas::UnmaskedImage*>(c->objects()[0])->image();
    EXPECT_EQ(RstHeader(g).color_type, RstColorType::gray());
    EXPECT_EQ(RstHeader(g).encode_type, RST_ENCODE_JPEG);
    g->release();

    // A later colour image makes the page YCbCr.
    c->append(Canvas::UnmaskedImage::create(raw(16, 16, 8, 3, RstColorType::rgb()), 0, 15, 0, 15));
    RstMRCCanvasModifierForPFL again(50);
    ASSERT_TRUE(again.modify(*c, h));
    EXPECT_EQ(h.color_type, RstColorType::ycbcr());
    // A YCbCr mask colour is painted in RGB; a gray one stays gray.
    std::unique_ptr<Canvas> d(Canvas::create(64, 48, white()));
    d->append(Canvas::MaskedColor::create(Canvas::ConstantColor({128}, RstColorType::gray(), 8),
                                          raw(64, 8, 1, 1, RstColorType::gray_reverse()), 0, 63, 0, 7));
    RstMRCCanvasModifierForPFL gray(50);
    ASSERT_TRUE(gray.modify(*d, h));
    EXPECT_EQ(h.color_type, RstColorType::gray());
    EXPECT_EQ(h.samples_per_pixel, 1);
}

int modify_status(Canvas& c) {
    RstMRCCanvasModifierForPFL modifier(75);
    RstHeader h;
    try {
        return modifier.modify(c, h) ? 1 : 0;
    } catch (const RstStatus& s) {
        return s.status();
    }
}

TEST(PflCanvasModifier, ObjectsItCannotTake) {
    struct Case {
        const char* what;
        std::function<Canvas::MRCObject*()> object;
    } cases[] = {
        {"masked image", [] { return Canvas::MaskedImage::create(raw(16, 16, 8, 1, RstColorType::gray()), raw(16, 16, 1, 1, RstColorType::gray()), 0, 15, 0, 15); }},
        {"16-bit image", [] { return Canvas::UnmaskedImage::create(raw(16, 16, 16, 1, RstColorType::gray()), 0, 15, 0, 15); }},
        {"CMYK image", [] { return Canvas::UnmaskedImage::create(raw(16, 16, 8, 4, RstColorType::cmyk()), 0, 15, 0, 15); }},
        {"bilevel image", [] { return Canvas::UnmaskedImage::create(raw(16, 16, 1, 1, RstColorType::gray()), 0, 15, 0, 15); }},
        {"CMYK mask colour", [] { return Canvas::MaskedColor::create(Canvas::ConstantColor({1, 2, 3, 4}, RstColorType::cmyk(), 8), raw(16, 16, 1, 1, RstColorType::gray()), 0, 15, 0, 15); }},
    };
    for (const Case& c : cases) {
        for (bool first : {true, false}) {
            std::unique_ptr<Canvas> canvas(Canvas::create(16, 16, white()));
            if (!first) canvas->append(Canvas::UnmaskedImage::create(raw(16, 16, 8, 1, RstColorType::gray()), 0, 15, 0, 15));
            canvas->append(c.object());
            EXPECT_EQ(modify_status(*canvas), -3) << c.what;
        }
    }
    std::unique_ptr<Canvas> empty(Canvas::create(16, 16, white()));
    EXPECT_EQ(modify_status(*empty), 0) << "no objects";
}

}  // namespace
