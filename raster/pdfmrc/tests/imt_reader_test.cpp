// The IMT readers: a stream and its data storage back into a canvas (placement, object kinds,
// the background of a bilevel page, the data read through each object), the thumbnail reader,
// and the streams and data they refuse, each with its status and text.
#include <gtest/gtest.h>

#include <functional>

#include "ByteArrayInputStorage.h"
#include "RstColorType.h"
#include "RstMRCCanvas.h"
#include "RstReadIMT.h"
#include "RstStatus.h"
#include "imt_stream.h"
#include "line_sources.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Canvas = RstMRCCanvas;

// A gray image of w × h raw rows at `position` in the data.
ImtRecord gray_image(uint32_t w, uint32_t h, uint32_t position) {
    ImtRecord r;
    r.w = r.xe = w;
    r.h = r.ye = h;
    r.line_bytes = w;
    r.num_bytes = w * h;
    r.position = position;
    r.a = float(w);
    r.d = -float(h);
    r.f = int32_t(h);
    return r;
}

Bytes data_bytes(size_t n) {
    Bytes d(n);
    for (size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(i * 13 + 7);
    return d;
}

// The canvas of a stream with the storages it reads: the data storage outlives the objects'
// readers, which are let go with the canvas first.
struct Page {
    Page(const Bytes& stream, const Bytes& data)
        : stream(stream), data(data), imt(this->stream.data(), int(this->stream.size())),
          in(this->data.data(), int(this->data.size())), canvas(RstReadIMTToMRCCanvas::create(&imt, &in, nullptr)) {}
    ~Page() { canvas.reset(); }
    Canvas* operator->() const { return canvas.get(); }
    explicit operator bool() const { return bool(canvas); }
    Canvas& operator*() const { return *canvas; }
    Bytes stream, data;
    ByteArrayInputStorage imt, in;
    std::unique_ptr<Canvas> canvas;
};

std::unique_ptr<Page> canvas_of(const Bytes& stream, const Bytes& data) { return std::make_unique<Page>(stream, data); }

Bytes read_all(RstRead* stage) {
    Bytes out;
    Line buffer(size_t(stage->read_size()));
    for (int n; (n = stage->read(buffer.data())) > 0;) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    stage->release();
    return out;
}

TEST(ReadIMT, PlacementFromTheMatrix) {
    ImtRecord r = gray_image(4, 2, 0);
    r.a = 100.4f;
    r.d = -50.6f;
    r.e = 10;
    r.f = 200;
    const Bytes data = data_bytes(8);
    const std::unique_ptr<Page> c = canvas_of(imt_stream(300, 300, {r}), data);
    ASSERT_TRUE(*c);
    ASSERT_EQ((*c)->objects().size(), 1u);
    const Canvas::MRCObject* o = (*c)->objects()[0];
    EXPECT_EQ(o->left, 10);
    EXPECT_EQ(o->right, 109);
    EXPECT_EQ(o->top, 149);
    EXPECT_EQ(o->bottom, 199);
    EXPECT_EQ((*c)->width, 300);
    EXPECT_EQ(read_all(static_cast<const Canvas::UnmaskedImage*>(o)->image()), data);
}

TEST(ReadIMT, ObjectKindsAndTheirData) {
    // Data: gray image rows, a mask, its image, a colour mask, in that order.
    const Bytes data = data_bytes(64);
    ImtRecord image = gray_image(4, 2, 0);
    ImtRecord mask = gray_image(16, 2, 8);
    mask.type = 2;
    mask.colour_space = 1;
    mask.line_bytes = 2;
    mask.num_bytes = 4;
    ImtRecord masked = gray_image(2, 2, 12);
    ImtRecord colour = gray_image(8, 4, 16);
    colour.type = 3;
    colour.colour_space = 33;
    colour.line_bytes = 1;
    colour.num_bytes = 4;
    colour.sep[0] = 10, colour.sep[1] = 20, colour.sep[2] = 30;
    ImtRecord rectangle = gray_image(5, 3, 0);
    rectangle.type = 4;
    rectangle.colour_space = 18;
    rectangle.num_bytes = 0;
    rectangle.line_bytes = 0;
    rectangle.sep[0] = 99;
    ImtRecord thumb = gray_image(2, 2, 40);
    thumb.type = 6;
    const std::unique_ptr<Page> c = canvas_of(imt_stream(64, 64, {image, mask, masked, colour, rectangle, thumb}), data);
    ASSERT_TRUE(*c);
    Canvas::ObjectCounter count;
    count.count(**c);
    EXPECT_EQ(count.unmasked_images, 1);
    EXPECT_EQ(count.masked_images, 1);
    EXPECT_EQ(count.masked_colors, 2);
    ASSERT_EQ((*c)->objects().size(), 4u);
    const auto* m = static_cast<const Canvas::MaskedImage*>((*c)->objects()[1]);
    EXPECT_EQ(read_all(m->mask()), Bytes(data.begin() + 8, data.begin() + 12));
    EXPECT_EQ(read_all(m->image()), Bytes(data.begin() + 12, data.begin() + 16));
    const auto* cm = static_cast<const Canvas::MaskedColor*>((*c)->objects()[2]);
    EXPECT_EQ(cm->colour().values, (std::vector<unsigned char>{10, 20, 30}));
    EXPECT_EQ(cm->colour().color_type, RstColorType::rgb());
    EXPECT_EQ(read_all(cm->mask()), Bytes(data.begin() + 16, data.begin() + 20));
    const auto* rect = static_cast<const Canvas::MaskedColor*>((*c)->objects()[3]);
    EXPECT_EQ(rect->colour().values, (std::vector<unsigned char>{99}));
    EXPECT_EQ(read_all(rect->mask()), Bytes(3, 0xFF)) << "an all-set mask, whole bytes";
}

TEST(ReadIMT, ABilevelFirstPageIsWhiteInItsOwnTerms) {
    const struct {
        uint32_t space;
        const RstColorType* type;
        unsigned char white;
    } cases[] = {{1, RstColorType::gray_reverse(), 0}, {2, RstColorType::gray(), 1}};
    for (const auto& c : cases) {
        ImtRecord r = gray_image(16, 2, 0);
        r.type = 7;
        r.colour_space = c.space;
        r.line_bytes = 2;
        r.num_bytes = 4;
        const std::unique_ptr<Page> canvas = canvas_of(imt_stream(16, 2, {r}), data_bytes(4));
        ASSERT_TRUE(*canvas);
        EXPECT_EQ((*canvas)->background().color_type, c.type);
        EXPECT_EQ((*canvas)->background().bits, 1);
        EXPECT_EQ((*canvas)->background().values, (std::vector<unsigned char>{c.white}));
    }
    // Any other first object keeps the 8-bit gray white.
    const std::unique_ptr<Page> gray = canvas_of(imt_stream(4, 2, {gray_image(4, 2, 0)}), data_bytes(8));
    EXPECT_EQ((*gray)->background().bits, 8);
    EXPECT_EQ((*gray)->background().values, (std::vector<unsigned char>{255}));
}

TEST(ReadIMT, OutOfRangeHeaderValuesWarnAndStillConvert) {
    for (uint32_t sub : {0u, 5u}) {
        MessageCapture messages;
        const Bytes stream = imt_stream(8, 2, {gray_image(4, 2, 0)}, sub);
        ByteArrayInputStorage imt(stream.data(), int(stream.size()));
        RstReadIMTHeader header(&imt);
        EXPECT_EQ(header.state(), 13);
        ASSERT_FALSE(messages.statuses().empty());
        EXPECT_EQ(messages.statuses().front(), 13);
        EXPECT_EQ(messages.lines().front(), "RstReadIMSHeaderCore::init()");
        EXPECT_TRUE(*canvas_of(stream, data_bytes(8))) << sub;
    }
}

TEST(ReadIMT, ThumbnailAtItsPosition) {
    const Bytes data = data_bytes(40);
    ImtRecord thumb = gray_image(3, 2, 31);
    thumb.type = 6;
    const Bytes stream = imt_stream(64, 64, {gray_image(4, 2, 0), thumb});
    ByteArrayInputStorage imt(stream.data(), int(stream.size())), in(data.data(), int(data.size()));
    RstRead* reader = RstReadIMTThumb::create(&imt, &in, nullptr);
    ASSERT_TRUE(reader);
    EXPECT_EQ(read_all(reader), Bytes(data.begin() + 31, data.begin() + 37));
    // A page without one has no thumbnail reader, and says nothing.
    const Bytes plain = imt_stream(64, 64, {gray_image(4, 2, 0)});
    ByteArrayInputStorage imt2(plain.data(), int(plain.size()));
    MessageCapture messages;
    EXPECT_EQ(RstReadIMTThumb::create(&imt2, &in, nullptr), nullptr);
    EXPECT_TRUE(messages.lines().empty());
}

TEST(ReadIMT, StreamsAndDataItRefuses) {
    ImtRecord mask = gray_image(16, 2, 0);
    mask.type = 2;
    mask.colour_space = 1;
    mask.line_bytes = 2;
    mask.num_bytes = 4;
    ImtRecord odd_colour = gray_image(8, 1, 0);
    odd_colour.type = 3;
    odd_colour.colour_space = 99;  // no colour type: a warning at the parse, refused here
    odd_colour.line_bytes = 1;
    odd_colour.num_bytes = 1;
    ImtRecord far = gray_image(4, 2, 5);  // 8 bytes from 5 in 10
    ImtRecord wide = gray_image(4, 2, 0);
    wide.h = 3;  // three rows of 4 in 8 bytes
    ImtRecord unknown = gray_image(4, 2, 0);
    unknown.type = 5;
    const Bytes one = imt_stream(8, 2, {gray_image(4, 2, 0)});
    const struct {
        const char* name;
        Bytes stream;
        int status;
        const char* text;
    } cases[] = {
        {"a mask, then the terminator", imt_stream(16, 2, {mask}), -3, "RstReadIMSToMRCCanvasCore::convert_to_canvas()"},
        {"NumObjects one too large", imt_stream(8, 2, {gray_image(4, 2, 0)}, 1, 3), -3, "RstReadIMSHeaderCore::first_object()"},
        {"only the terminator", imt_stream(8, 2, {}), -3, "RstReadIMTToMRCCanvas::private_header()"},
        {"a colour space without colour", imt_stream(8, 2, {odd_colour}), -3, "RstReadIMSToMRCCanvasCore::convert_to_canvas()"},
        {"data past the storage", imt_stream(8, 2, {far}), -11, "RstReadIMSToMRCCanvasCore::create_object_reader()"},
        {"rows past the data", imt_stream(8, 3, {wide}), -11, "RstReadIMSToMRCCanvasCore::create_object_reader()"},
        {"type 5", imt_stream(8, 2, {unknown}), -50, "RstReadIMSToMRCCanvasCore::convert_to_canvas()"},
        {"cut in a record", Bytes(one.begin(), one.begin() + 60), -11, "RstReadIMSHeaderCore::first_object()"},
        {"cut in the placement", Bytes(one.begin(), one.begin() + 28 + 80), -11, "RstReadIMTHeader::set_position_and_ctm"},
        {"not IMT", imt_stream(8, 2, {gray_image(4, 2, 0)}, 1, -1, 0x12345678), -12, "RstReadIMTToMRCCanvas::create()"},
    };
    const Bytes data = data_bytes(10);
    for (const auto& c : cases) {
        ByteArrayInputStorage imt(c.stream.data(), int(c.stream.size())), in(data.data(), int(data.size()));
        MessageCapture messages;
        RstMRCCanvas* canvas = nullptr;
        EXPECT_EQ(thrown_status([&] { canvas = RstReadIMTToMRCCanvas::create(&imt, &in, nullptr); }), c.status) << c.name;
        EXPECT_EQ(canvas, nullptr) << c.name;
        ASSERT_FALSE(messages.lines().empty()) << c.name;
        EXPECT_EQ(messages.lines().back(), c.text) << c.name;
    }
    // Missing or closed storages.
    ByteArrayInputStorage closed(data.data(), int(data.size()));
    closed.close();
    MessageCapture messages;
    EXPECT_EQ(thrown_status([&] { (void)RstReadIMTToMRCCanvas::create(nullptr, &closed, nullptr); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(messages.lines().back(), "RstReadIMTToMRCCanvas::create()");
    EXPECT_EQ(thrown_status([&] { (void)RstReadIMTThumb::create(&closed, &closed, nullptr); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(messages.lines().back(), "RstReadIMTThumb::create()");
}

}  // namespace
