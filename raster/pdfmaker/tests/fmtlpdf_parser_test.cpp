// The PDF maker's input parser: one-image pages, IMS headers, records, data and terminators,
// records and padding cut by chunk ends, chunks of any size, and the checks of every word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FmtLibPdfParser.h"
#include "maker_driver.h"

using namespace maker_test;

namespace {

struct Object {
    uint32_t type = 1;
    uint32_t compression = FMTL_PDF_COMP_JPEG, space = FMTL_PDF_CS_RGB;
    uint32_t w = 100, h = 50, lineBytes = 0;
    uint32_t white[3] = {255, 255, 255}, sep[3] = {0, 0, 0};
    Bytes data = Bytes(10, 0x11);
    int32_t numBytes = -1;  // the data's length unless set
};

// An IMS stream of the given words; each field may be spoiled by the case.
struct Stream {
    uint32_t magic = 0x736D692E, version = 0x10000, xdim = 1000, ydim = 800, xres = 300, yres = 200, sub = 1;
    std::vector<Object> objects;
    int32_t numObjects = -1;  // objects + 1 unless set

    Bytes bytes() const {
        Bytes b;
        auto word = [&b](uint32_t v) {
            for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        };
        for (uint32_t v : {magic, version, xdim, ydim, xres, yres, sub}) word(v);
        for (const Object& o : objects) {
            word(o.type);
            for (uint32_t v : {10u, 20u, o.w, o.h, o.w, o.h, o.lineBytes, o.compression, o.space}) word(v);
            for (uint32_t v : o.white) word(v);
            for (uint32_t v : o.sep) word(v);
            word(uint32_t(o.numBytes >= 0 ? o.numBytes : int32_t(o.data.size())));
            b.insert(b.end(), o.data.begin(), o.data.end());
            while (b.size() % 4) b.push_back(0xEE);
        }
        word(0xDEADFEED);
        word(uint32_t(numObjects >= 0 ? numObjects : int32_t(objects.size()) + 1));
        return b;
    }
};

class Parser : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FmtLibPdfParserInit(&p), 0); }
    void TearDown() override { EXPECT_EQ(FmtLibPdfParserEnd(&p), 0); }
    int32_t ims() {
        FmtLibPdfParserInParam in{};
        in.type = FMTL_PDF_INPUT_IMS;
        return FmtLibPdfParserSetParam(&p, &in);
    }

    // What a whole stream gives, chunk by chunk: the events in order ("2" for a description,
    // "3"/"4" for data with their bytes gathered per image), or the first failure.
    struct Run {
        std::string events;
        std::vector<FmtLibPdfImageParam> images;
        std::vector<Bytes> data;
        int32_t failure = 0;
    };
    // The first chunk is `first` bytes when given.
    Run feed(const Bytes& stream, size_t chunk, size_t first = 0) {
        Run r;
        EXPECT_EQ(FmtLibPdfParserInitParam(&p), 0);
        EXPECT_EQ(ims(), 0);
        for (size_t at = 0; at < stream.size();) {
            const size_t n = std::min(at == 0 && first ? first : chunk, stream.size() - at);
            at += n;
            if (int32_t rc = FmtLibPdfParserSetData(&p, stream.data() + at - n, int32_t(n))) {
                r.failure = rc;
                return r;
            }
            for (;;) {
                FmtLibPdfImageParam im{};
                const uint8_t* data = nullptr;
                int32_t size = 0;
                if (p.status == 6) break;
                const int32_t rc = FmtLibPdfParserGetImage(&p, &im, &data, &size);
                if (rc < 0) {
                    r.failure = rc;
                    return r;
                }
                if (rc == FMTL_PDF_PARSER_NEED_DATA) break;
                if (rc == FMTL_PDF_PARSER_IMAGE) {
                    r.events += "2";
                    r.images.push_back(im);
                    r.data.emplace_back();
                } else {
                    if (r.events.empty() || r.events.back() != char('0' + rc)) r.events += char('0' + rc);
                    r.data.back().insert(r.data.back().end(), data, data + size);
                }
            }
        }
        if (p.status != 6) r.events += "!";  // the terminator was not reached
        return r;
    }

    FmtLibPdfParserParam p{};
};

TEST_F(Parser, HeaderChecks) {
    const struct {
        const char* what;
        void (*spoil)(Stream&);
        int32_t rc;
    } cases[] = {
        {"as written", [](Stream&) {}, 0},
        {".imt", [](Stream& s) { s.magic = 0x746D692E; }, -7},
        {"version 0x10001", [](Stream& s) { s.version = 0x10001; }, -7},
        {"version 0xFFFF", [](Stream& s) { s.version = 0xFFFF; }, 0},
        {"X_dim 10300", [](Stream& s) { s.xdim = 10300; }, 0},
        {"X_dim 10301", [](Stream& s) { s.xdim = 10301; }, -7},
        {"X_dim 0", [](Stream& s) { s.xdim = 0; }, -7},
        {"Y_dim 0", [](Stream& s) { s.ydim = 0; }, -7},
        {"X_res 0", [](Stream& s) { s.xres = 0; }, 0},
        {"Y_res -1", [](Stream& s) { s.yres = uint32_t(-1); }, -7},
        {"SubSampling 4", [](Stream& s) { s.sub = 4; }, 0},
        {"SubSampling 5", [](Stream& s) { s.sub = 5; }, -7},
        {"SubSampling 0", [](Stream& s) { s.sub = 0; }, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s;
        c.spoil(s);
        const Bytes b = s.bytes();
        ASSERT_EQ(FmtLibPdfParserInitParam(&p), 0);
        ASSERT_EQ(ims(), 0);
        EXPECT_EQ(FmtLibPdfParserSetData(&p, b.data(), 28), c.rc);
    }
}

TEST_F(Parser, FirstChunkHoldsTheHeader) {
    const Bytes b = Stream{}.bytes();
    ASSERT_EQ(ims(), 0);
    EXPECT_EQ(FmtLibPdfParserSetData(&p, b.data(), 27), -6);
    ASSERT_EQ(FmtLibPdfParserInitParam(&p), 0);
    ASSERT_EQ(ims(), 0);
    ASSERT_EQ(FmtLibPdfParserSetData(&p, b.data(), 28), 0);
    FmtLibPdfImageParam im{};
    const uint8_t* data = nullptr;
    int32_t size = 0;
    EXPECT_EQ(FmtLibPdfParserGetImage(&p, &im, &data, &size), 1);
    int32_t media[2], res[2];
    ASSERT_EQ(FmtLibPdfParserGetPageParam(&p, media, res), 0);
    EXPECT_EQ(media[0], 1000);
    EXPECT_EQ(media[1], 800);
    EXPECT_EQ(res[0], 300);
    EXPECT_EQ(res[1], 200);
}

TEST_F(Parser, RecordChecks) {
    const struct {
        const char* what;
        void (*spoil)(Object&);
        int32_t rc;
    } cases[] = {
        {"as written", [](Object&) {}, 0},
        {"W 10300", [](Object& o) { o.w = 10300; }, 0},
        {"W 10301", [](Object& o) { o.w = 10301; }, -8},
        {"W 0", [](Object& o) { o.w = 0; }, -8},
        {"H 0", [](Object& o) { o.h = 0; }, -8},
        {"Color_space 2", [](Object& o) { o.space = 2; }, -8},
        {"Compression 16", [](Object& o) { o.compression = 16; }, -8},
        {"Compression 1 with LineBytes W", [](Object& o) { o.compression = 1, o.lineBytes = o.w; }, 0},
        {"Compression 1 with LineBytes below W", [](Object& o) { o.compression = 1, o.lineBytes = o.w - 1; }, -8},
        {"white 256", [](Object& o) { o.white[2] = 256; }, 0},
        {"white 257", [](Object& o) { o.white[1] = 257; }, -8},
        {"Sep -1", [](Object& o) { o.sep[0] = uint32_t(-1); }, -8},
        {"NumBytes -1", [](Object& o) { o.numBytes = -2; }, -8},
        {"Object_type 4", [](Object& o) { o.type = 4; }, -8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s;
        s.objects.emplace_back();
        c.spoil(s.objects[0]);
        if (s.objects[0].numBytes == -2) {
            s.objects[0].numBytes = -1;
            Bytes b = s.bytes();
            b[28 + 64] = b[28 + 65] = b[28 + 66] = b[28 + 67] = 0xFF;  // NumBytes -1
            EXPECT_EQ(feed(b, 30900).failure, c.rc);
            continue;
        }
        EXPECT_EQ(feed(s.bytes(), 30900).failure, c.rc);
    }
}

TEST_F(Parser, EventsOfAStream) {
    Stream s;
    Object mask;
    mask.type = 2, mask.compression = FMTL_PDF_COMP_CCITT_2D, mask.space = FMTL_PDF_CS_GRAY, mask.data = Bytes(5, 0x22);
    Object photo;
    photo.white[0] = 240, photo.white[1] = 250, photo.white[2] = 245;
    photo.data = Bytes(4000, 0x33);
    Object stencil;
    stencil.type = 3, stencil.compression = FMTL_PDF_COMP_CCITT_2D, stencil.sep[0] = 200, stencil.data = Bytes(0);
    s.objects = {mask, photo, stencil};
    const Run r = feed(s.bytes(), 30900);
    EXPECT_EQ(r.failure, 0);
    EXPECT_EQ(r.events, "242424");
    ASSERT_EQ(r.images.size(), 3u);
    EXPECT_EQ(r.images[0].kind, 2);
    EXPECT_EQ(r.images[0].bits, 1);
    EXPECT_EQ(r.images[0].length, 5);
    EXPECT_EQ(r.data[0], Bytes(5, 0x22)) << "five bytes, the three of padding skipped";
    EXPECT_EQ(r.images[1].bits, 8);
    EXPECT_EQ(r.images[1].white[0], 240);
    EXPECT_EQ(r.images[1].x, 10);
    EXPECT_EQ(r.images[1].y, 20);
    EXPECT_EQ(r.images[1].w, 100);
    EXPECT_EQ(r.data[1], Bytes(4000, 0x33));
    EXPECT_EQ(r.images[2].color[0], 200);
    EXPECT_TRUE(r.data[2].empty());
    // After the terminator the page's input is complete.
    FmtLibPdfImageParam im{};
    const uint8_t* data = nullptr;
    int32_t size = 0;
    EXPECT_EQ(FmtLibPdfParserGetImage(&p, &im, &data, &size), -2);

    s.numObjects = 3;
    EXPECT_EQ(feed(s.bytes(), 30900).failure, -9) << "three objects counted as three";
}

TEST_F(Parser, ChunksOfAnySize) {
    Stream s;
    for (int i = 0; i < 4; ++i) {
        Object o;
        o.data = Bytes(size_t(97 * i + 5), uint8_t(0x40 + i));
        s.objects.push_back(o);
    }
    const Bytes b = s.bytes();
    for (const size_t chunk : {28ul, 29ul, 31ul, 32ul, 48ul, 67ul, 68ul, 69ul, 100ul, 1001ul, 30900ul}) {
        SCOPED_TRACE(chunk);
        // The header comes whole in the first chunk; the rest in chunks of the size.
        Run r = feed(b, chunk, 28);
        r.events.erase(std::remove(r.events.begin(), r.events.end(), '3'), r.events.end());
        EXPECT_EQ(r.failure, 0);
        EXPECT_EQ(r.events, "24242424");
        ASSERT_EQ(r.data.size(), 4u);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.data[i], s.objects[i].data) << i;
    }
}

TEST_F(Parser, RecordCutBeforeTheChunkEnd) {
    Stream s;
    Object a;
    a.data = Bytes(30900 - 28 - 68 - 20, 0x55);  // the second record starts 20 bytes before the first chunk ends
    Object b;
    b.data = Bytes(8, 0x66);
    s.objects = {a, b};
    const Bytes bytes = s.bytes();
    ASSERT_EQ(ims(), 0);
    ASSERT_EQ(FmtLibPdfParserSetData(&p, bytes.data(), 30900), 0);
    FmtLibPdfImageParam im{};
    const uint8_t* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(FmtLibPdfParserGetImage(&p, &im, &data, &size), 2);
    ASSERT_EQ(FmtLibPdfParserGetImage(&p, &im, &data, &size), 4);
    EXPECT_EQ(size, int32_t(a.data.size()));
    EXPECT_EQ(FmtLibPdfParserGetImage(&p, &im, &data, &size), 1);
    EXPECT_EQ(p.status, 7);
    EXPECT_EQ(p.tmpFill, 20);
    ASSERT_EQ(FmtLibPdfParserSetData(&p, bytes.data() + 30900, int32_t(bytes.size() - 30900)), 0);
    ASSERT_EQ(FmtLibPdfParserGetImage(&p, &im, &data, &size), 2);
    EXPECT_EQ(im.length, 8);
    EXPECT_EQ(p.inbuf.offset, 48);
    ASSERT_EQ(FmtLibPdfParserGetImage(&p, &im, &data, &size), 4);
    EXPECT_EQ(Bytes(data, data + size), b.data);
    EXPECT_EQ(FmtLibPdfParserGetImage(&p, &im, &data, &size), 1);
    EXPECT_EQ(p.status, 6);
}

TEST_F(Parser, ChunkSizes) {
    ASSERT_EQ(ims(), 0);
    const Bytes big(30901, 0);
    EXPECT_EQ(FmtLibPdfParserSetData(&p, big.data(), 30901), -3);
    EXPECT_EQ(FmtLibPdfParserSetData(&p, big.data(), 0), -3);
    EXPECT_EQ(FmtLibPdfParserSetData(&p, nullptr, 10), -3);
    int32_t size = 0;
    EXPECT_EQ(FmtLibPdfParserGetInbufSize(&p, &size), 0);
    EXPECT_EQ(size, 30900);
}

TEST_F(Parser, OneImagePages) {
    const struct {
        const char* what;
        FmtLibPdfParserInParam in;
        int32_t rc;
        int32_t kind;
        uint8_t compression, space, bits;
    } cases[] = {
        {"MH", {0, 100, 200, 100, 1, 1, 0, 3, 200, 200}, 0, 7, 16, 1, 1},
        {"MMR of unknown size", {0, 0, 200, 100, 1, 1, 0, 4, 200, 200}, 0, 7, 17, 1, 1},
        {"bi-level JPEG", {0, 100, 200, 100, 1, 1, 0, 7, 200, 200}, -3, 0, 0, 0, 0},
        {"gray JPEG", {0, 100, 200, 100, 1, 8, 1, 7, 200, 200}, 0, 1, 32, 18, 8},
        {"YCbCr JPEG", {0, 100, 200, 100, 3, 8, 2, 7, 200, 200}, 0, 1, 32, 39, 8},
        {"gray MMR", {0, 100, 200, 100, 1, 8, 1, 4, 200, 200}, -3, 0, 0, 0, 0},
        {"three gray components", {0, 100, 200, 100, 3, 8, 1, 7, 200, 200}, -3, 0, 0, 0, 0},
        {"width 10301", {0, 100, 10301, 100, 1, 8, 1, 7, 200, 200}, -3, 0, 0, 0, 0},
        {"height 0", {0, 100, 200, 0, 1, 8, 1, 7, 200, 200}, -3, 0, 0, 0, 0},
        {"image_size -1", {0, -1, 200, 100, 1, 8, 1, 7, 200, 200}, -3, 0, 0, 0, 0},
        {"res.y -1", {0, 100, 200, 100, 1, 8, 1, 7, 200, -1}, -3, 0, 0, 0, 0},
        {"input type 2", {2, 100, 200, 100, 1, 8, 1, 7, 200, 200}, -3, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(FmtLibPdfParserInitParam(&p), 0);
        ASSERT_EQ(FmtLibPdfParserSetParam(&p, &c.in), c.rc);
        if (c.rc != 0) continue;
        EXPECT_EQ(FmtLibPdfParserSetParam(&p, &c.in), -2) << "set once a page";
        const Bytes chunk(777, 0x77);
        ASSERT_EQ(FmtLibPdfParserSetData(&p, chunk.data(), int32_t(chunk.size())), 0);
        FmtLibPdfImageParam im{};
        const uint8_t* data = nullptr;
        int32_t size = 0;
        ASSERT_EQ(FmtLibPdfParserGetImage(&p, &im, &data, &size), 2);
        EXPECT_EQ(im.kind, c.kind);
        EXPECT_EQ(im.compression, c.compression);
        EXPECT_EQ(im.colorSpace, c.space);
        EXPECT_EQ(im.bits, c.bits);
        EXPECT_EQ(im.length, c.in.image_size);
        EXPECT_EQ(im.w, 200);
        EXPECT_EQ(im.white[0], 255);
        ASSERT_EQ(FmtLibPdfParserGetImage(&p, &im, &data, &size), 3);
        EXPECT_EQ(size, 777);
        EXPECT_EQ(FmtLibPdfParserGetImage(&p, &im, &data, &size), 1);
    }
}

}  // namespace
