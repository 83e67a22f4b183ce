// The canvas modifier that brings a page into the form an IMS page takes, and the filter that
// keeps of an IMS stream what a Pagefolio page stores, fed the streams the library's IMS writer
// makes of test canvases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "PflDisk.h"
#include "PflImsParse.h"
#include "RstColorType.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstHeader.h"
#include "RstIMSObject.h"
#include "RstJPEGOption.h"
#include "RstMRCCanvas.h"
#include "RstMRCCanvasModifierForPFL.h"
#include "RstStatus.h"
#include "RstWriteIMS.h"
#include "line_sources.h"
#include "pdf_fixtures.h"
#include "pfl_pages.h"

namespace {

using Canvas = RstMRCCanvas;

// --- streams of the library's IMS writer ---

Canvas::ConstantColor white() { return Canvas::ConstantColor({255}, RstColorType::gray(), 8); }

RstRead* raw(uint32_t w, uint32_t h, int bits, int samples, const RstColorType* type) {
    return page_source(make_page(w, h, bits, samples, type));
}

const RstColorType* type_of(uint32_t colour_space) {
    switch (colour_space) {
    case RstIMS::kGray8: return RstColorType::gray();
    case RstIMS::kYCbCr: return RstColorType::ycbcr();
    case RstIMS::kITULab: return RstLABColorType::itu_instance();
    default: return RstColorType::rgb();
    }
}

RstRead* jpeg(uint32_t w, uint32_t h, uint32_t colour_space) {
    const RstColorType* type = type_of(colour_space);
    const RstEncodeJPEGOption option(75, RstJPEGTypes::kSampling422);
    return RstEncodeJPEG::create(raw(w, h, 8, type->channels(), type), &option);
}

// Coded bytes served in chunks under a header of the caller's: JPEG data labelled as a
// bilevel mask, which the writer carries and the page filter must refuse.
class LabelledCode : public RstRead {
public:
    static LabelledCode* create(const RstHeader& h, Bytes code) {
        RstOwnerPtr<LabelledCode> s(new LabelledCode(h, std::move(code)));
        return rst_create_end(s);
    }
    void header(RstHeader& out) override { out = header_; }
    int read(unsigned char* buffer) override {
        const size_t n = std::min<size_t>(1024, code_.size() - at_);
        std::memcpy(buffer, code_.data() + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }
    void reset() override { at_ = 0; }
    int read_size() override { return 1024; }

private:
    LabelledCode(const RstHeader& h, Bytes code) : header_(h), code_(std::move(code)) {}
    RstHeader header_;
    Bytes code_;
    size_t at_ = 0;
};

// A layer object of a test page, made afresh for every stream: a canvas belongs to its writer.
using MakeObject = std::function<Canvas::MRCObject*()>;

MakeObject image(uint32_t colour_space, uint32_t w = 40, uint32_t h = 30) {
    return [=] { return Canvas::UnmaskedImage::create(jpeg(w, h, colour_space), 0, int32_t(w) - 1, 0, int32_t(h) - 1); };
}

MakeObject colour_mask(uint32_t compression, uint32_t colour_space) {
    return [=]() -> Canvas::MRCObject* {
        const RstColorType* type = type_of(colour_space);
        const Canvas::ConstantColor colour(std::vector<unsigned char>(size_t(type->channels()), 200), type, 1);
        RstRead* mask = nullptr;
        if (compression == RstIMS::kMMR) {
            mask = RstEncodeMMR::create(raw(64, 8, 1, 1, RstColorType::gray_reverse()), nullptr);
        } else {
            RstHeader h = make_header(64, 8, 1, 1, RST_ENCODE_JPEG);
            h.color_type = RstColorType::gray_reverse();
            mask = LabelledCode::create(h, drain_stage(jpeg(64, 8, RstIMS::kGray8)));
        }
        return Canvas::MaskedColor::create(colour, mask, 10, 73, 20, 27);
    };
}

MakeObject masked_image() {
    return [] {
        return Canvas::MaskedImage::create(jpeg(40, 30, RstIMS::kGray8), raw(40, 30, 1, 1, RstColorType::gray_reverse()),
                                           0, 39, 0, 29);
    };
}

MakeObject bilevel_image() {
    return [] { return Canvas::UnmaskedImage::create(raw(40, 30, 1, 1, RstColorType::gray_reverse()), 0, 39, 0, 29); };
}

MakeObject raw_image() {
    return [] { return Canvas::UnmaskedImage::create(raw(40, 30, 8, 1, RstColorType::gray()), 0, 39, 0, 29); };
}

struct Thumbnail {
    int32_t w = 0, h = 0;
    uint32_t colour_space = RstIMS::kRGB, compression = RstIMS::kUncompressed;
    RstRead* make() const {
        const RstColorType* type = type_of(colour_space);
        if (compression == RstIMS::kJPEG) return jpeg(uint32_t(w), uint32_t(h), colour_space);
        return raw(uint32_t(w), uint32_t(h), 8, type->channels(), type);
    }
    // The rows as the stream carries them: packed, padded to a whole word.
    Bytes data() const {
        const RstColorType* type = type_of(colour_space);
        Bytes b;
        for (const Line& l : make_page(uint32_t(w), uint32_t(h), 8, type->channels(), type).rows) b.insert(b.end(), l.begin(), l.end());
        while (b.size() % 4) b.push_back(0);
        return b;
    }
};

void put_word(Bytes& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }

// The stream RstWriteIMS makes of a page of these objects (and thumbnail, when it has a size).
Bytes ims(int32_t xdim, int32_t ydim, uint32_t xres, uint32_t yres, const std::vector<MakeObject>& objects,
          const Thumbnail& thumbnail = {}) {
    Canvas* page = Canvas::create(xdim, ydim, white());
    for (const MakeObject& make : objects) page->append(make());
    MemoryOutputStorage storage(8192);
    RstWriteIMS* writer = RstWriteIMS::create(page, &storage, thumbnail.w ? thumbnail.make() : nullptr, xres, yres);
    EXPECT_NE(writer, nullptr);
    if (!writer) return {};
    EXPECT_GT(writer->write(), 0);
    writer->release();
    Bytes out(static_cast<size_t>(storage.size()));
    MemoryInputStorage in(storage);
    EXPECT_EQ(in.read(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
    return out;
}

// Every stream a case feeds the filter is a seed of the filter's fuzz target, kept when
// M714E_IMS_SEEDS_OUT names a folder (scripts/fuzz-pagefolio.sh); its first byte feeds it in
// 7-byte chunks.
const Bytes& seed(const Bytes& stream) {
    if (const char* dir = std::getenv("M714E_IMS_SEEDS_OUT")) {
        static int count = 0;
        std::ofstream out(std::string(dir) + "/stream_" + std::to_string(count++), std::ios::binary | std::ios::trunc);
        out.put(6);
        out.write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    }
    return stream;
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
    const std::vector<MakeObject> objects = {image(RstIMS::kYCbCr), colour_mask(RstIMS::kMMR, RstIMS::kRGB),
                                             image(RstIMS::kGray8, 64, 16)};
    const Thumbnail thumbnail{103, 146};
    const Bytes stream = seed(ims(4960, 7016, 600, 600, objects, thumbnail));
    // What stays: the same stream without the thumbnail, its count one lower.
    const Bytes kept = ims(4960, 7016, 600, 600, objects);
    for (size_t piece : {stream.size(), size_t{1}, size_t{3}, size_t{4}, size_t{7}, size_t{4096}}) {
        Outputs o;
        EXPECT_EQ(feed(o.parse, stream, piece), static_cast<int>(stream.size())) << piece;
        EXPECT_TRUE(o.parse.finished());
        EXPECT_EQ(contents(o.page), kept) << piece;
        EXPECT_EQ(contents(o.thumb), thumbnail.data()) << piece;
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
        const std::vector<MakeObject> objects = {image(RstIMS::kGray8)};
        const Thumbnail thumbnail{c.w, c.h, c.colour_space, c.compression};
        Outputs o;
        const Bytes stream = seed(ims(4960, 7016, 600, 600, objects, thumbnail));
        ASSERT_EQ(o.parse.parse(stream.data(), static_cast<int>(stream.size())), static_cast<int>(stream.size()));
        EXPECT_EQ(contents(o.page), ims(4960, 7016, 600, 600, objects)) << c.w << " x " << c.h;
        EXPECT_EQ(contents(o.thumb), c.kept ? thumbnail.data() : Bytes{}) << c.w << " x " << c.h;
        EXPECT_EQ(o.parse.thumbnail_count(), 1);
    }
}

TEST(PflImsParse, StreamsItCannotTake) {
    struct Case {
        const char* what;
        Bytes stream;
    } cases[] = {
        // The writer makes only ".ims" streams of version 1.0: these two are its stream, changed.
        {"magic .imt", [] { Bytes s = ims(100, 100, 200, 200, {image(RstIMS::kGray8)}); put_word(s, 0, RstIMS::kMagicIMT); return s; }()},
        {"version 1.1", [] { Bytes s = ims(100, 100, 200, 200, {image(RstIMS::kGray8)}); put_word(s, 4, 0x00010001); return s; }()},
        {"mask of a masked image", ims(100, 100, 200, 200, {masked_image()})},
        {"bilevel image", ims(100, 100, 200, 200, {bilevel_image()})},
        {"raw image", ims(100, 100, 200, 200, {raw_image()})},
        {"RGB image", ims(100, 100, 200, 200, {image(RstIMS::kRGB)})},
        {"JPEG colour mask", ims(100, 100, 200, 200, {colour_mask(RstIMS::kJPEG, RstIMS::kGray8)})},
        {"YCbCr colour mask", ims(100, 100, 200, 200, {colour_mask(RstIMS::kMMR, RstIMS::kYCbCr)})},
        {"only a thumbnail", ims(1600, 1600, 200, 200, {}, Thumbnail{100, 100})},
    };
    for (const Case& c : cases) {
        seed(c.stream);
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
    const Bytes stream = seed(ims(100, 100, 200, 200, {image(RstIMS::kGray8)}));
    Bytes more = stream;
    more.insert(more.end(), {1, 2, 3, 4, 5});
    Outputs o;
    EXPECT_EQ(o.parse.parse(more.data(), static_cast<int>(more.size())), static_cast<int>(stream.size()));
    EXPECT_EQ(o.parse.parse(more.data(), 5), 0) << "nothing more after the end";
    o.parse.end();
    EXPECT_EQ(contents(o.page), stream);
}

// --- the canvas modifier ---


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
