// The mixed-raster canvas: colours, objects, links, clones and the object counter.
#include <gtest/gtest.h>

#include "RstMRCCanvas.h"
#include "line_sources.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

using Canvas = RstMRCCanvas;

Canvas::ConstantColor white() { return Canvas::ConstantColor({255}, RstColorType::gray(), 8); }

TEST(MrcCanvas, EmptyCanvasCountsNothingAndClonesItsSizeAndBackground) {
    Canvas* c = Canvas::create(300, 200, white());
    Canvas::ObjectCounter n;
    n.count(*c);
    EXPECT_EQ(n.unmasked_images + n.masked_images + n.masked_colors, 0);
    Canvas* copy = c->clone();
    EXPECT_EQ(copy->width, 300);
    EXPECT_EQ(copy->height, 200);
    EXPECT_TRUE(copy->objects().empty());
    EXPECT_EQ(copy->background().values, std::vector<unsigned char>{255});
    EXPECT_EQ(copy->background().color_type, RstColorType::gray());
    delete copy;
    delete c;
}

TEST(MrcCanvas, ColourValidity) {
    EXPECT_TRUE(white().valid());
    MessageCapture capture;
    EXPECT_EQ(thrown_status([] { Canvas::ConstantColor({1, 2}, RstColorType::rgb(), 8); }), -2);
    EXPECT_EQ(thrown_status([] { Canvas::ConstantColor({1}, nullptr, 8); }), -2);
    EXPECT_EQ(thrown_status([] { Canvas::ConstantColor({1}, RstColorType::gray(), 0); }), -2);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_NE(capture.lines().back().find("RstMRCCanvas::ConstantColor::ConstantColor()"), std::string::npos);
}

TEST(MrcCanvas, MasksMustBeBilevel) {
    RstRead* image = PatternSource::create(make_header(20, 10, 8, 3));
    RstRead* mask = PatternSource::create(make_header(20, 10, 8, 1));
    EXPECT_EQ(thrown_status([&] { Canvas::MaskedImage::create(image, mask, 0, 19, 0, 9); }), -3);
    image->release();
    mask->release();
    RstRead* mask8 = PatternSource::create(make_header(20, 10, 8, 1));
    EXPECT_EQ(thrown_status([&] { Canvas::MaskedColor::create(white(), mask8, 0, 19, 0, 9); }), -3);
    mask8->release();
}

TEST(MrcCanvas, ObjectsCountCloneAndShareTheirSources) {
    Canvas* c = Canvas::create(100, 50, white());
    c->append(Canvas::UnmaskedImage::create(PatternSource::create(make_header(10, 5, 8, 1)), 10, 19, 0, 4));
    c->append(Canvas::MaskedImage::create(PatternSource::create(make_header(10, 5, 8, 3)),
                                          PatternSource::create(make_header(10, 5, 1, 1)), 0, 9, 0, 4));
    c->append(Canvas::MaskedColor::create(Canvas::ConstantColor({0}, RstColorType::gray(), 1),
                                          PatternSource::create(make_header(10, 5, 1, 1)), 0, 9, 5, 9));
    const Canvas::MRCObject& first = *c->objects()[0];
    EXPECT_EQ(first.width(), 10);
    EXPECT_EQ(first.height(), 5);
    Canvas* copy = c->clone();
    delete c;
    Canvas::ObjectCounter n;
    n.count(*copy);
    EXPECT_EQ(n.unmasked_images, 1);
    EXPECT_EQ(n.masked_images, 1);
    EXPECT_EQ(n.masked_colors, 1);
    // Two readers of the clone's image read the source's lines, each from the start.
    auto* image = static_cast<Canvas::UnmaskedImage*>(copy->objects()[0]);
    RstRead* a = image->image();
    RstRead* b = image->image();
    Line la(10), lb(10);
    for (int y = 0; y < 5; ++y) {
        ASSERT_EQ(a->read(la.data()), 10);
        ASSERT_EQ(b->read(lb.data()), 10);
        EXPECT_EQ(la, lb);
        EXPECT_EQ(la[0], pattern_byte(y, 0));
    }
    a->release();
    b->release();
    delete copy;
}

TEST(MrcCanvas, RelinkingKeepsTheOldSourceOnFailure) {
    auto* o = Canvas::UnmaskedImage::create(PatternSource::create(make_header(4, 2, 8, 1)), 0, 3, 0, 1);
    EXPECT_EQ(thrown_status([&] { o->link_image(nullptr); }), -2);
    RstRead* r = o->image();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(RstHeader(r).width, 4u);
    r->release();
    EXPECT_TRUE(o->link_image(PatternSource::create(make_header(6, 2, 8, 1))));
    r = o->image();
    EXPECT_EQ(RstHeader(r).width, 6u);
    r->release();
    o->dispose();
}

}  // namespace
