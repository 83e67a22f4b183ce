// The IMS stream writer: every stream it writes is read back by ims_check.py, an independent
// reader that checks each word, the padding and the terminator, and fed to the Pagefolio page
// filter, which must take exactly the streams its table of objects allows. Beside them the
// record rules and the header a record stands for.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "PflDisk.h"
#include "PflImsParse.h"
#include "RstColorType.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstIMSObject.h"
#include "RstJPEGOption.h"
#include "RstMRCCanvas.h"
#include "RstStatus.h"
#include "RstWriteIMS.h"
#include "message_capture.h"
#include "pdf_fixtures.h"
#include "test_python.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

using Canvas = RstMRCCanvas;

Canvas::ConstantColor white_gray() { return Canvas::ConstantColor({255}, RstColorType::gray(), 8); }

Canvas* canvas(int32_t w = 64, int32_t h = 48) { return Canvas::create(w, h, white_gray()); }

// A raw page of the given layout; 8-bit rows are smooth, 1-bit ones squares.
RstRead* raw(uint32_t w, uint32_t h, int bits, int samples, const RstColorType* type) {
    return page_source(make_page(w, h, bits, samples, type));
}

RstRead* jpeg(uint32_t w, uint32_t h, int32_t sampling, int samples = 3) {
    RstRead* source = raw(w, h, 8, samples, samples == 3 ? RstColorType::ycbcr() : RstColorType::gray());
    const RstEncodeJPEGOption option(75, sampling);
    return RstEncodeJPEG::create(source, &option);
}

// A stage whose header says `encode` and whose data is a few bytes: the writer refuses it on
// the header alone.
class CodedStub : public RstRead {
public:
    static CodedStub* create(int encode, int bits = 1) {
        RstOwnerPtr<CodedStub> s(new CodedStub(encode, bits));
        return rst_create_end(s);
    }
    void header(RstHeader& out) override { out = header_; }
    int read(unsigned char* buffer) override {
        if (done_) return 0;
        done_ = true;
        std::memset(buffer, 0x5A, 16);
        return 16;
    }
    void reset() override { done_ = false; }
    int read_size() override { return 1024; }

private:
    CodedStub(int encode, int bits) {
        header_.width = 16;
        header_.height = 8;
        header_.bits_per_sample = bits;
        header_.samples_per_pixel = 1;
        header_.encode_type = encode;
        header_.color_type = RstColorType::gray_reverse();
    }
    RstHeader header_;
    bool done_ = false;
};

Bytes stored(MemoryOutputStorage& storage) {
    Bytes out(static_cast<size_t>(storage.size()));
    MemoryInputStorage in(storage);
    if (!out.empty()) {
        EXPECT_EQ(in.read(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
    }
    return out;
}

// The stream the writer makes of the canvas (and thumbnail); `returned` gets what the first
// write returned.
Bytes write_ims(Canvas* c, RstRead* thumbnail = nullptr, int* returned = nullptr, uint32_t xres = 300,
                uint32_t yres = 200) {
    MemoryOutputStorage storage(8192);
    RstWriteIMS* writer = RstWriteIMS::create(c, &storage, thumbnail, xres, yres);
    EXPECT_NE(writer, nullptr);
    if (!writer) return {};
    const int n = writer->write();
    if (returned) *returned = n;
    EXPECT_EQ(writer->write(), 0) << "a second write writes nothing";
    EXPECT_EQ(storage.size(), n) << "the second write left the storage alone";
    writer->release();
    return stored(storage);
}

uint32_t word_at(const Bytes& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

struct Record {
    std::vector<uint32_t> words;  // the 17 record words
    Bytes data;
};

struct Reading {
    std::string error;  // empty when the reader took the stream
    std::vector<uint32_t> header;
    std::vector<Record> records;
    uint32_t num_objects = 0;
};

Bytes from_hex(const std::string& hex) {
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
}

// What the Pagefolio page filter's table lets through: ".ims", version 1.0, images of type 1
// coded as JPEG in gray or YCbCr, colour masks coded MH or MMR in gray or RGB, thumbnails, and at
// least one object that is not a thumbnail.
bool pagefolio_takes(const Reading& r) {
    int others = 0;
    for (const Record& o : r.records) {
        const uint32_t type = o.words[0], comp = o.words[8], space = o.words[9];
        if (type == RstIMS::kThumbnail) continue;
        ++others;
        if (type == RstIMS::kImage && comp == RstIMS::kJPEG && (space == RstIMS::kGray8 || space == RstIMS::kYCbCr))
            continue;
        if (type == RstIMS::kColorMask && (comp == RstIMS::kMH || comp == RstIMS::kMMR) &&
            (space == RstIMS::kGray8 || space == RstIMS::kRGB))
            continue;
        return false;
    }
    return others > 0;
}

// Reads the stream with ims_check.py and with the Pagefolio filter; the filter's verdict must
// match its table, and a stream without thumbnail it takes is copied whole.
Reading check(const Bytes& stream, const std::string& name) {
    const std::string path = fixture_path(name + ".ims");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    const m714e::test::Captured c =
        m714e::test::capture("/usr/bin/python3 '" IMS_CHECK_SCRIPT "' '" + path + "' 2>&1");
    Reading r;
    std::istringstream lines(c.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "error:") {
            r.error = line;
        } else if (kind == "header") {
            for (uint32_t v; in >> v;) r.header.push_back(v);
        } else if (kind == "object") {
            Record o;
            for (int i = 0; i < RstIMS::kRecordWords; ++i) {
                uint32_t v = 0;
                in >> v;
                o.words.push_back(v);
            }
            std::string hex;
            in >> hex;
            o.data = from_hex(hex);
            r.records.push_back(o);
        } else if (kind == "end") {
            in >> r.num_objects;
        } else {
            r.error = "unexpected output: " + line;
        }
    }
    if (c.status != 0 && r.error.empty()) r.error = "ims_check.py failed: " + c.out;
    if (!r.error.empty()) return r;

    PflDisk page, thumb;
    EXPECT_EQ(page.open(), 0);
    EXPECT_EQ(thumb.open(), 0);
    PflImsParse parse;
    parse.set_outputs(&page, &thumb);
    const int taken = parse.parse(stream.data(), static_cast<int>(stream.size()));
    const bool takes = pagefolio_takes(r);
    EXPECT_EQ(taken >= 0 && parse.finished(), takes) << name << ": the Pagefolio filter's verdict";
    bool thumbnails = false;
    for (const Record& o : r.records) thumbnails |= o.words[0] == RstIMS::kThumbnail;
    if (takes && !thumbnails) {
        Bytes copy(static_cast<size_t>(page.size()));
        if (!copy.empty()) {
            EXPECT_EQ(page.read(copy.data(), static_cast<int>(copy.size()), 0), int(copy.size()));
        }
        EXPECT_EQ(copy, stream) << name << ": the filter copies a page without thumbnail whole";
    }
    return r;
}

TEST(WriteIMS, EmptyCanvasIsTheHeaderAndTheTerminator) {
    int returned = 0;
    const Bytes s = write_ims(canvas(640, 480), nullptr, &returned, 300, 200);
    const uint32_t expected[] = {RstIMS::kMagicIMS, RstIMS::kVersion, 640, 480, 300, 200, 1, RstIMS::kTerminator, 1};
    ASSERT_EQ(s.size(), 36u);
    EXPECT_EQ(returned, 36);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(word_at(s, 4 * i), expected[i]) << "word " << i;
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 4), (Bytes{0x2E, 0x69, 0x6D, 0x73}));
    EXPECT_EQ(Bytes(s.begin() + 28, s.begin() + 32), (Bytes{0xED, 0xFE, 0xAD, 0xDE}));
    const Reading r = check(s, "empty");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.num_objects, 1u);
}

TEST(WriteIMS, SubSamplingOfALoneJPEGObject) {
    const struct {
        const char* name;
        int32_t sampling;
        int samples;
        bool second_object, thumbnail;
        uint32_t expected;
    } cases[] = {
        {"4:2:2 alone", RstJPEGTypes::kSampling422, 3, false, false, 2},
        {"4:2:0 alone", RstJPEGTypes::kSampling420, 3, false, false, 3},
        {"4:1:1 alone", RstJPEGTypes::kSampling411, 3, false, false, 4},
        {"4:4:4 alone", RstJPEGTypes::kSampling444, 3, false, false, 1},
        {"gray alone", RstJPEGTypes::kSampling422, 1, false, false, 1},
        {"4:2:2 and a second object", RstJPEGTypes::kSampling422, 3, true, false, 1},
        {"4:2:2 with a thumbnail", RstJPEGTypes::kSampling422, 3, false, true, 1},
    };
    for (const auto& c : cases) {
        Canvas* page = canvas(64, 48);
        page->append(Canvas::UnmaskedImage::create(jpeg(64, 48, c.sampling, c.samples), 0, 63, 0, 47));
        if (c.second_object)
            page->append(Canvas::UnmaskedImage::create(jpeg(16, 16, c.sampling, c.samples), 8, 23, 8, 23));
        RstRead* thumbnail = c.thumbnail ? raw(8, 6, 8, 3, RstColorType::rgb()) : nullptr;
        const Bytes s = write_ims(page, thumbnail);
        const Reading r = check(s, "sampling");
        ASSERT_EQ(r.error, "") << c.name;
        EXPECT_EQ(r.header.at(6), c.expected) << c.name;
        EXPECT_EQ(r.records.size(), 1u + c.second_object + c.thumbnail) << c.name;
        EXPECT_EQ(r.records[0].words[8], uint32_t(RstIMS::kJPEG)) << c.name;
        EXPECT_EQ(r.records[0].words[9], c.samples == 3 ? uint32_t(RstIMS::kYCbCr) : uint32_t(RstIMS::kGray8))
            << c.name;
        if (c.thumbnail) {
            EXPECT_EQ(r.records.back().words[0], uint32_t(RstIMS::kThumbnail)) << c.name;
        }
    }
}

TEST(WriteIMS, DataIsPaddedToAWordAndNumBytesIsItsLength) {
    for (uint32_t width : {4u, 5u, 6u, 7u, 8u}) {
        // One row of `width` gray bytes: `width` data bytes, then zeros up to a word.
        Canvas* page = canvas(16, 16);
        const TestPage p = make_page(width, 1, 8, 1, RstColorType::gray());
        page->append(Canvas::UnmaskedImage::create(page_source(p), 2, 1 + int32_t(width), 3, 3));
        const Bytes s = write_ims(page);
        const Reading r = check(s, "padding");
        ASSERT_EQ(r.error, "") << width;
        ASSERT_EQ(r.records.size(), 1u);
        EXPECT_EQ(r.records[0].words[16], width) << "NumBytes";
        EXPECT_EQ(r.records[0].words[7], width) << "LineBytes";
        EXPECT_EQ(r.records[0].data, p.rows[0]);
        const size_t padded = (width + 3) / 4 * 4;
        EXPECT_EQ(s.size(), size_t(28 + 68) + padded + 8) << width;
        for (size_t i = 28 + 68 + width; i < 28 + 68 + padded; ++i) EXPECT_EQ(s[i], 0) << "padding byte " << i;
    }
}

TEST(WriteIMS, TheIndependentReaderRefusesWhatTheWriterMustNotWrite) {
    // Its strictness is what makes its silence on the writer's streams worth something.
    Canvas* page = canvas(16, 16);
    page->append(Canvas::UnmaskedImage::create(page_source(make_page(5, 1, 8, 1, RstColorType::gray())), 0, 4, 0, 0));
    const Bytes good = write_ims(page);
    ASSERT_EQ(check(good, "good").error, "");
    const struct {
        const char* name;
        size_t at;  // byte to change
        unsigned char value;
    } cases[] = {
        {"magic", 0, 0x2F},
        {"SubSampling", 24, 5},
        {"LineBytes", 28 + 28, 6},
        {"NumBytes", 28 + 64, 4},
        {"a padding byte", 28 + 68 + 6, 1},
        {"the terminator", 28 + 68 + 8, 0xEE},
        {"NumObjects", 28 + 68 + 8 + 4, 3},
    };
    for (const auto& c : cases) {
        Bytes bad = good;
        bad[c.at] = c.value;
        EXPECT_NE(check(bad, "bad").error, "") << c.name;
    }
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_NE(check(longer, "longer").error, "") << "a byte after the terminator";
}

TEST(WriteIMS, ColourSpaceAndWhiteByColourType) {
    const struct {
        const char* name;
        int bits, samples;
        const RstColorType* type;
        uint32_t space;
        uint32_t white[3];
    } cases[] = {
        {"gray 8", 8, 1, RstColorType::gray(), 18, {255, 255, 255}},
        {"gray 1", 1, 1, RstColorType::gray(), 2, {255, 255, 255}},
        {"reversed gray 1", 1, 1, RstColorType::gray_reverse(), 1, {0, 255, 255}},
        {"RGB", 8, 3, RstColorType::rgb(), 33, {255, 255, 255}},
        {"L*", 8, 1, RstColorType::lstar(), 20, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        Canvas* page = canvas(32, 16);
        page->append(Canvas::UnmaskedImage::create(raw(32, 16, c.bits, c.samples, c.type), 0, 31, 0, 15));
        const Reading r = check(write_ims(page), "space");
        ASSERT_EQ(r.error, "") << c.name;
        ASSERT_EQ(r.records.size(), 1u);
        const std::vector<uint32_t>& w = r.records[0].words;
        EXPECT_EQ(w[9], c.space) << c.name;
        EXPECT_EQ(w[10], c.white[0]) << c.name;
        EXPECT_EQ(w[11], c.white[1]) << c.name;
        EXPECT_EQ(w[12], c.white[2]) << c.name;
        EXPECT_EQ(w[0], c.bits == 1 ? uint32_t(RstIMS::kBilevelImage) : uint32_t(RstIMS::kImage)) << c.name;
        EXPECT_EQ(w[7], RstIMSObject::line_bytes_of(32, c.samples, c.bits)) << c.name;
    }
    // Three-channel whites come from the colour conversion; the record carries all three.
    for (const RstColorType* type : {RstColorType::ycbcr(), static_cast<const RstColorType*>(RstLABColorType::itu_instance()),
                                     static_cast<const RstColorType*>(RstLABColorType::instance())}) {
        Canvas* page = canvas(8, 8);
        page->append(Canvas::UnmaskedImage::create(raw(8, 8, 8, 3, type), 0, 7, 0, 7));
        const Reading r = check(write_ims(page), "space3");
        ASSERT_EQ(r.error, "");
        const std::vector<uint32_t>& w = r.records[0].words;
        EXPECT_EQ(w[9], RstIMS::color_space_of(type, 8));
        EXPECT_GE(w[10], 250u) << "white is light in every three-channel space";
    }
}

TEST(WriteIMS, ObjectKindsBecomeRecordTypes) {
    Canvas* page = canvas(100, 80);
    page->append(Canvas::UnmaskedImage::create(raw(40, 30, 1, 1, RstColorType::gray_reverse()), 0, 39, 0, 29));
    page->append(Canvas::MaskedImage::create(raw(20, 10, 8, 1, RstColorType::gray()),
                                             raw(20, 10, 1, 1, RstColorType::gray_reverse()), 50, 69, 60, 69));
    page->append(Canvas::MaskedColor::create(Canvas::ConstantColor({90}, RstColorType::gray(), 1),
                                             raw(24, 8, 1, 1, RstColorType::gray_reverse()), 4, 27, 70, 77));
    page->append(Canvas::MaskedColor::create(Canvas::ConstantColor({10, 20, 30}, RstColorType::rgb(), 1),
                                             raw(24, 8, 1, 1, RstColorType::gray_reverse()), 30, 53, 70, 77));
    const Reading r = check(write_ims(page), "kinds");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.records.size(), 5u);
    const struct {
        uint32_t type;
        int32_t x, y, xe, ye;
        uint32_t space, sep[3];
    } expected[] = {
        {RstIMS::kBilevelImage, 0, 0, 40, 30, 1, {0, 0, 0}},
        {RstIMS::kMask, 50, 60, 20, 10, 1, {0, 0, 0}},
        {RstIMS::kImage, 50, 60, 20, 10, 18, {0, 0, 0}},
        {RstIMS::kColorMask, 4, 70, 24, 8, 2, {90, 0, 0}},
        {RstIMS::kColorMask, 30, 70, 24, 8, 33, {10, 20, 30}},
    };
    for (size_t i = 0; i < 5; ++i) {
        const std::vector<uint32_t>& w = r.records[i].words;
        EXPECT_EQ(w[0], expected[i].type) << i;
        EXPECT_EQ(int32_t(w[1]), expected[i].x) << i;
        EXPECT_EQ(int32_t(w[2]), expected[i].y) << i;
        EXPECT_EQ(int32_t(w[3]), expected[i].xe) << i;
        EXPECT_EQ(int32_t(w[4]), expected[i].ye) << i;
        EXPECT_EQ(w[9], expected[i].space) << i;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(w[13 + k], expected[i].sep[k]) << i;
    }
    EXPECT_EQ(r.num_objects, 6u);
}

TEST(WriteIMS, CodedObjectsThePageFilterTakes) {
    // MMR colour masks and JPEG images: the Pagefolio page's own kinds.
    Canvas* page = canvas(64, 48);
    page->append(Canvas::UnmaskedImage::create(jpeg(64, 48, RstJPEGTypes::kSampling422), 0, 63, 0, 47));
    RstRead* mask = RstEncodeMMR::create(raw(32, 16, 1, 1, RstColorType::gray_reverse()), nullptr);
    page->append(Canvas::MaskedColor::create(Canvas::ConstantColor({0, 0, 255}, RstColorType::rgb(), 1), mask, 8, 39,
                                             8, 23));
    const Reading r = check(write_ims(page), "pagefolio");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[1].words[8], uint32_t(RstIMS::kMMR));
    EXPECT_EQ(r.records[1].words[7], 0u) << "no LineBytes for coded data";
    EXPECT_EQ(r.header[6], 1u) << "two objects keep SubSampling 1";
}

TEST(WriteIMS, RecordsTheStreamCannotCarryFailThePage) {
    const struct {
        const char* name;
        std::function<void(Canvas*)> add;
        int status;
        size_t left;  // bytes the storage holds after the failure
    } cases[] = {
        {"MR data", [](Canvas* c) { c->append(Canvas::UnmaskedImage::create(CodedStub::create(RST_ENCODE_MR), 0, 15, 0, 7)); },
         RST_ERROR_INCONSISTENT, 28},
        {"JBIG data", [](Canvas* c) { c->append(Canvas::UnmaskedImage::create(CodedStub::create(RST_ENCODE_JBIG_T85), 0, 15, 0, 7)); },
         RST_ERROR_INCONSISTENT, 28},
        {"run lists", [](Canvas* c) { c->append(Canvas::UnmaskedImage::create(CodedStub::create(RST_ENCODE_RUN_LIST), 0, 15, 0, 7)); },
         RST_ERROR_INCONSISTENT, 28},
        {"a CMYK image", [](Canvas* c) { c->append(Canvas::UnmaskedImage::create(raw(8, 8, 8, 4, RstColorType::cmyk()), 0, 7, 0, 7)); },
         RST_ERROR_INCONSISTENT, 28},
        {"a reversed gray of 8 bits",
         [](Canvas* c) { c->append(Canvas::UnmaskedImage::create(raw(8, 8, 8, 1, RstColorType::gray_reverse()), 0, 7, 0, 7)); },
         RST_ERROR_INCONSISTENT, 28},
        // The mask is refused first: its image is never written either.
        {"a run-list mask",
         [](Canvas* c) {
             c->append(Canvas::MaskedImage::create(raw(16, 8, 8, 1, RstColorType::gray()), CodedStub::create(RST_ENCODE_RUN_LIST), 0, 15, 0, 7));
         },
         RST_ERROR_INCONSISTENT, 28},
        {"a colour of two values",
         [](Canvas* c) {
             c->append(Canvas::MaskedColor::create(Canvas::ConstantColor({1, 2}, RstColorType::gray(), 1),
                                                   raw(16, 8, 1, 1, RstColorType::gray_reverse()), 0, 15, 0, 7));
         },
         RST_ERROR_UNSUITABLE, 28},
        // What went before the failing object stays in the caller's storage.
        {"a good object, then MR data",
         [](Canvas* c) {
             c->append(Canvas::UnmaskedImage::create(raw(8, 1, 8, 1, RstColorType::gray()), 0, 7, 0, 0));
             c->append(Canvas::UnmaskedImage::create(CodedStub::create(RST_ENCODE_MR), 0, 15, 0, 7));
         },
         RST_ERROR_INCONSISTENT, 28 + 68 + 8},
    };
    for (const auto& c : cases) {
        Canvas* page = canvas(16, 8);
        c.add(page);
        MemoryOutputStorage storage(8192);
        RstWriteIMS* writer = RstWriteIMS::create(page, &storage, nullptr, 200, 200);
        ASSERT_NE(writer, nullptr);
        MessageCapture messages;
        EXPECT_EQ(thrown_status([&] { (void)writer->write(); }), c.status) << c.name;
        writer->release();
        ASSERT_FALSE(messages.lines().empty()) << c.name;
        EXPECT_EQ(messages.lines().back(), c.status == RST_ERROR_UNSUITABLE ? "RstWriteIMS::write_object()" : "RstWriteIMS::write()")
            << c.name;
        EXPECT_EQ(storage.size(), int(c.left)) << c.name;
    }
}

TEST(WriteIMS, CreateRefusesWithoutCanvasStorageOrResolution) {
    const struct {
        const char* name;
        bool canvas, storage, closed;
        uint32_t xres, yres;
    } cases[] = {
        {"no canvas", false, true, false, 200, 200}, {"no storage", true, false, false, 200, 200},
        {"closed storage", true, true, true, 200, 200}, {"zero x resolution", true, true, false, 0, 200},
        {"zero y resolution", true, true, false, 200, 0},
    };
    for (const auto& c : cases) {
        MemoryOutputStorage storage(8192);
        if (c.closed) storage.close();
        // The canvas and the thumbnail are the writer's even when it refuses: nothing leaks.
        Canvas* page = c.canvas ? canvas() : nullptr;
        if (page) page->append(Canvas::UnmaskedImage::create(raw(8, 8, 8, 1, RstColorType::gray()), 0, 7, 0, 7));
        RstRead* thumbnail = raw(4, 4, 8, 1, RstColorType::gray());
        MessageCapture messages;
        EXPECT_EQ(thrown_status([&] {
                      EXPECT_EQ(RstWriteIMS::create(page, c.storage ? &storage : nullptr, thumbnail, c.xres, c.yres),
                                nullptr);
                  }),
                  RST_ERROR_ARGUMENT)
            << c.name;
        ASSERT_FALSE(messages.lines().empty());
        EXPECT_EQ(messages.lines().back(), "RstWriteIMS::create()") << c.name;
    }
}

TEST(WriteIMS, ThumbnailIsTheLastObjectOverItsOwnSize) {
    Canvas* page = canvas(200, 100);
    page->append(Canvas::UnmaskedImage::create(jpeg(200, 100, RstJPEGTypes::kSampling422, 1), 0, 199, 0, 99));
    const TestPage thumb = make_page(31, 15, 8, 3, RstColorType::rgb());
    const Reading r = check(write_ims(page, page_source(thumb)), "thumbnail");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.records.size(), 2u);
    const std::vector<uint32_t>& w = r.records[1].words;
    EXPECT_EQ(w[0], uint32_t(RstIMS::kThumbnail));
    EXPECT_EQ((std::vector<uint32_t>(w.begin() + 1, w.begin() + 7)), (std::vector<uint32_t>{0, 0, 31, 15, 31, 15}));
    Bytes rows;
    for (const Line& l : thumb.rows) rows.insert(rows.end(), l.begin(), l.end());
    EXPECT_EQ(r.records[1].data, rows);
}

// --- the record rules ---

RstIMSObject record(uint32_t type, uint32_t compression, uint32_t space) {
    RstIMSObject o;
    o.object_type = type;
    o.compression = compression;
    o.color_space = space;
    o.w = o.h = 8;
    return o;
}

TEST(IMSObject, GeneralCheck) {
    const struct {
        const char* name;
        std::function<void(RstIMSObject&)> change;
        bool valid;
    } cases[] = {
        {"as made", [](RstIMSObject&) {}, true},
        {"white 255", [](RstIMSObject& o) { o.white[2] = 255; }, true},
        {"white 256", [](RstIMSObject& o) { o.white[2] = 256; }, false},
        {"Sep 256", [](RstIMSObject& o) { o.sep[0] = 256; }, false},
        {"colour space 17", [](RstIMSObject& o) { o.color_space = 17; }, false},
        {"compression 4", [](RstIMSObject& o) { o.compression = 4; }, false},
        {"zero width", [](RstIMSObject& o) { o.w = 0; }, false},
        {"zero height", [](RstIMSObject& o) { o.h = 0; }, false},
        {"type 5", [](RstIMSObject& o) { o.object_type = 5; }, false},
        {"type 4", [](RstIMSObject& o) { o.object_type = 4; }, true},
        {"terminator", [](RstIMSObject& o) { o.object_type = RstIMS::kTerminator; }, true},
    };
    for (const auto& c : cases) {
        RstIMSObject o = record(1, 1, 18);
        c.change(o);
        EXPECT_EQ(o.is_valid(), c.valid) << c.name;
    }
}

TEST(IMSObject, TypeChecks) {
    // image, mask, colour mask, thumbnail, bilevel image for each (compression, space).
    const struct {
        uint32_t compression, space;
        bool image, mask, color_mask, thumbnail, bilevel;
    } cases[] = {
        {1, 18, true, false, true, true, false},   {32, 18, true, false, false, true, false},
        {2, 20, true, false, true, true, false},   {16, 18, false, false, true, false, false},
        {3, 33, false, false, true, false, false}, {32, 39, true, false, false, true, false},
        {1, 35, true, false, true, true, false},   {17, 1, false, true, true, true, true},
        {16, 2, false, true, true, true, true},    {32, 1, false, false, false, false, false},
        {1, 1, false, true, true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record(1, c.compression, c.space).is_valid_image(), c.image) << c.compression << "/" << c.space;
        EXPECT_EQ(record(2, c.compression, c.space).is_valid_mask(), c.mask) << c.compression << "/" << c.space;
        EXPECT_EQ(record(3, c.compression, c.space).is_valid_color_mask(), c.color_mask) << c.compression << "/" << c.space;
        EXPECT_EQ(record(6, c.compression, c.space).is_valid_thumbnail(), c.thumbnail) << c.compression << "/" << c.space;
        EXPECT_EQ(record(7, c.compression, c.space).is_valid_bilevel_image(), c.bilevel) << c.compression << "/" << c.space;
    }
    // Each check holds only for its own type.
    EXPECT_FALSE(record(7, 1, 18).is_valid_image());
    EXPECT_FALSE(record(1, 17, 1).is_valid_mask());
    EXPECT_FALSE(record(2, 17, 1).is_valid_bilevel_image());
}

TEST(IMSObject, HeaderOfARecord) {
    const struct {
        uint32_t space, compression;
        const RstColorType* type;
        int samples, bits, encode;
    } cases[] = {
        {1, 17, RstColorType::gray_reverse(), 1, 1, RST_ENCODE_MMR},
        {2, 16, RstColorType::gray(), 1, 1, RST_ENCODE_MH},
        {16, 1, RstColorType::gray(), 1, 8, RST_ENCODE_RAW},
        {18, 32, RstColorType::gray(), 1, 8, RST_ENCODE_JPEG},
        {19, 3, RstColorType::lstar(), 1, 8, RST_ENCODE_RAW},
        {32, 2, RstColorType::rgb(), 3, 8, RST_ENCODE_RAW},
        {35, 32, RstLABColorType::itu_instance(), 3, 8, RST_ENCODE_JPEG},
        {36, 1, RstLABColorType::instance(), 3, 8, RST_ENCODE_RAW},
        {38, 32, RstColorType::ycbcr(), 3, 8, RST_ENCODE_JPEG},
        {21, 7, RstColorType::none(), 0, 8, -1},
    };
    for (const auto& c : cases) {
        RstIMSObject o = record(1, c.compression, c.space);
        o.w = 17;
        o.h = 5;
        o.to_header();
        EXPECT_EQ(o.header.width, 17u);
        EXPECT_EQ(o.header.height, 5u);
        EXPECT_EQ(o.header.color_type, c.type) << c.space;
        EXPECT_EQ(o.header.samples_per_pixel, c.samples) << c.space;
        EXPECT_EQ(o.header.bits_per_sample, c.bits) << c.space;
        EXPECT_EQ(o.header.encode_type, c.encode) << c.space;
        EXPECT_FALSE(o.header.colormap);
    }
}

}  // namespace
