// The page objects, the file structure and the page writer, read back byte for byte.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include "ByteArrayInputStorage.h"
#include "ByteArrayOutputStorage.h"
#include "RstDivide.h"
#include "RstMRCCanvas.h"
#include "RstPDFObject.h"
#include "RstReadCode.h"
#include "RstWriteJPEG.h"
#include "RstWritePDF.h"
#include "pdf_fixtures.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

// An object writer over a fixed buffer.
struct ObjectBytes {
    std::vector<unsigned char> buffer = std::vector<unsigned char>(1 << 20);
    ByteArrayOutputStorage storage{buffer.data(), static_cast<int>(buffer.size())};
    RstPDFObject writer{&storage};
    std::string text() { return std::string(buffer.begin(), buffer.begin() + storage.tell()); }
};

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(PdfPageObjects, ImageDictionaryByCodingAndColour) {
    struct Case {
        int bits, samples, encode;
        uint32_t resolution;
        const RstColorType* type;
        const char* expect;
        const char* absent;
    } cases[] = {
        {1, 1, RST_ENCODE_MR, 200, RstColorType::gray(), "/K 2 /Columns 64>>", nullptr},
        {1, 1, RST_ENCODE_MR, 300, RstColorType::gray(), "/K 4 /Columns 64>>", nullptr},
        {1, 1, RST_ENCODE_MH, 300, RstColorType::gray(), "<<\n/K 0\n/Columns 64>>", nullptr},
        {1, 1, RST_ENCODE_MMR, 300, RstColorType::gray(), "/CCITTFaxDecode /DecodeParms <<\n/K -1 ", "BlackIs1"},
        {8, 1, RST_ENCODE_RAW, 200, RstColorType::gray(), "/ColorSpace /DeviceGray\n", "/Filter"},
        {8, 1, RST_ENCODE_RAW, 200, RstColorType::gray_reverse(), "/Decode [1 0]\n", "BlackIs1"},
        {8, 3, RST_ENCODE_JPEG, 200, RstColorType::ycbcr(), "/Filter /DCTDecode\n/ColorSpace /DeviceRGB\n", nullptr},
        {8, 4, RST_ENCODE_RAW, 200, RstColorType::cmyk(), "/ColorSpace /DeviceCMYK\n", nullptr},
        {8, 3, RST_ENCODE_RAW, 200, RstLABColorType::itu_instance(),
         "[ /Lab << /WhitePoint [0.964200 1.000000 0.824900] /Range [-85 85 -75 125] >> ]", nullptr},
    };
    for (const Case& c : cases) {
        ObjectBytes o;
        o.writer.resolution = c.resolution;
        RstHeader h = make_header(64, 8, c.bits, c.samples, c.encode);
        h.color_type = c.type;
        o.writer.output_object(h, 9);
        o.writer.write_color_space(h);
        const std::string t = o.text();
        EXPECT_TRUE(contains(t, c.expect)) << t;
        EXPECT_TRUE(contains(t, "/Width 64 /Height 8 /BitsPerComponent " + std::to_string(c.bits) + " /Length 9 0 R\n"));
        if (c.absent) {
            EXPECT_FALSE(contains(t, c.absent)) << t;
        }
    }
}

TEST(PdfPageObjects, PaletteGetsLookupStreamAndIndexedSpace) {
    ObjectBytes o;
    RstHeader h = make_header(16, 4, 8, 1);
    std::vector<unsigned char> map(768);
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<unsigned char>(i * 7);
    h.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 256, map.data()));
    h.color_type = RstColorType::rgb();
    o.writer.colormap_number = 8;
    o.writer.resources_number = 7;
    o.writer.image_number = 9;
    o.writer.write_colormap(h);
    o.writer.write_color_space(h);
    o.writer.write_resources(h);
    const std::string t = o.text();
    const std::string head = "8 0 obj\n<<\n /Length 768\n>>\nstream\n";
    ASSERT_EQ(t.compare(0, head.size(), head), 0) << t;
    EXPECT_EQ(std::memcmp(t.data() + head.size(), map.data(), 768), 0);
    EXPECT_EQ(t.compare(head.size() + 768, 18, "\nendstream\nendobj\n"), 0);
    EXPECT_TRUE(contains(t, "/ColorSpace [/Indexed /DeviceRGB 255 8 0 R\n]\n"));
    EXPECT_TRUE(contains(t, "/ProcSet [/PDF /ImageC /ImageI]\n"));
}

TEST(PdfPageObjects, PageRotationMediaBoxAndPlacement) {
    for (uint32_t rotation : {0u, 270u}) {
        ObjectBytes o;
        o.writer.resolution = 200;
        o.writer.page_number = 4;
        o.writer.contents_number = 5;
        o.writer.contents_length_number = 6;
        o.writer.resources_number = 7;
        o.writer.write_page_object(3, 1700, 2200, rotation);
        o.writer.write_contents(1700, 2200);
        const std::string t = o.text();
        EXPECT_TRUE(contains(t, "/MediaBox [0 0 612.00 792.00]\n")) << t;
        EXPECT_EQ(contains(t, "/Rotate"), rotation != 0);
        if (rotation) {
            EXPECT_TRUE(contains(t, "/Rotate 270\n"));
        }
        EXPECT_TRUE(contains(t, "stream\n\nq 612.00 0 0 792.00 0.00 0.00 cm /Imb Do Q\nendstream\n"));
    }
}

TEST(PdfPageObjects, PointsAreComputedWithoutOverflow) {
    ObjectBytes o;
    o.writer.resolution = 200;
    // 40 000 000 × 72 passes 2^31.
    EXPECT_DOUBLE_EQ(o.writer.to_points(40000000), 14400000.0);
    EXPECT_EQ(o.writer.to_pixels(21000), 1653);
}

TEST(PdfPageObjects, CanvasWithMaskedGrayColourFirst) {
    ObjectBytes o;
    o.writer.resolution = 200;
    o.writer.contents_number = 5;
    o.writer.contents_length_number = 6;
    o.writer.image_number = 8;
    o.writer.image_length_number = 9;
    RstMRCCanvas::ConstantColor white({255}, RstColorType::gray(), 8);
    RstMRCCanvas* canvas = RstMRCCanvas::create(200, 100, white);
    RstMRCCanvas::ConstantColor gray({51}, RstColorType::gray(), 1);
    canvas->append(RstMRCCanvas::MaskedColor::create(gray, PatternSource::create(make_header(20, 10, 1, 1)), 10, 29, 0, 9));
    TestPage img = make_page(20, 10, 8, 3, RstColorType::rgb());
    canvas->append(RstMRCCanvas::UnmaskedImage::create(page_source(img), 0, 19, 90, 99));
    int32_t next = 10;
    RstPDFObjectStart start;
    ASSERT_TRUE(o.writer.write_contents_object(*canvas, next, start));
    const std::string t = o.text();
    EXPECT_TRUE(contains(t, "stream\n\n 0.20 g\nq 7.20 0 0 3.60 3.60 32.40 cm /Im0 Do Q\nq 7.20 0 0 3.60 0.00 0.00 cm /Im1 Do Q\nendstream"))
        << t;
    ASSERT_EQ(o.writer.masked_color_numbers.size(), 2u);
    EXPECT_EQ(o.writer.masked_color_numbers[0], 8);
    EXPECT_EQ(o.writer.masked_color_numbers[1], 9);
    EXPECT_EQ(o.writer.xobject_numbers, (std::vector<int32_t>{8, 10}));
    EXPECT_EQ(next, 12);
    delete canvas;
}

// --- File structure ---

struct Xref {
    int first = -1, count = 0;
    std::vector<std::string> lines;
    int size = 0;
};

Xref parse_xref(const std::string& t) {
    Xref x;
    const size_t sx = t.rfind("startxref\n");
    if (sx == std::string::npos) return x;
    const size_t at = std::stoul(t.substr(sx + 10));
    if (t.compare(at, 5, "xref\n") != 0) return x;
    size_t p = at + 5;
    std::sscanf(t.c_str() + p, "%d %d", &x.first, &x.count);
    p = t.find('\n', p) + 1;
    for (int i = 0; i < x.count; ++i, p += 20) x.lines.push_back(t.substr(p, 20));
    const size_t s = t.find("/Size ", p);
    if (s != std::string::npos) x.size = std::stoi(t.substr(s + 6));
    return x;
}

// Every in-use line's offset is where its object's "N 0 obj" begins.
void expect_offsets(const std::string& t, const Xref& x) {
    for (int n = 0; n < x.count; ++n) {
        const std::string& l = x.lines[static_cast<size_t>(n)];
        if (l[17] != 'n') continue;
        const size_t off = std::stoul(l.substr(0, 10));
        const std::string head = std::to_string(n) + " 0 obj\n";
        EXPECT_EQ(t.compare(off, head.size(), head), 0) << "object " << n;
    }
}

TEST(PdfFileStructure, OnePagePlainLayout) {
    const std::string pdf =
        write_pdf("one.pdf", {{make_page(64, 48, 8, 1, RstColorType::gray()), RstWritePDFOption(0, 200, false, 75, 0, 0)}});
    EXPECT_EQ(qpdf_findings(pdf), "");
    const std::string t = as_text(read_bytes(pdf));
    ASSERT_EQ(t.compare(0, 16, "%PDF-1.3 \n%\xFF\xFE\xFD\xFC\n"), 0);
    const Xref x = parse_xref(t);
    EXPECT_EQ(x.first, 0);
    ASSERT_EQ(x.count, 10);
    EXPECT_EQ(x.size, 10);
    EXPECT_EQ(x.lines[0], std::string("0000000000 65535 f \n"));
    for (const std::string& l : x.lines) EXPECT_EQ(l.back(), '\n');
    expect_offsets(t, x);
    for (const char* o : {"4 0 obj\n<<\n/Type /Page", "5 0 obj\n<</Length 6 0 R\n>>", "7 0 obj\n<<\n/ProcSet",
                          "8 0 obj\n<<\n/Type /XObject /Subtype /Image\n/Width 64 /Height 48 /BitsPerComponent 8 /Length 9 0 R\n"})
        EXPECT_TRUE(contains(t, o)) << o;
    EXPECT_TRUE(contains(t, "9 0 obj\n3072\nendobj\n"));
    EXPECT_TRUE(contains(t, "/Kids [4 0 R ]\n/Count 1\n"));
    EXPECT_FALSE(contains(t, "/PageMode"));
    EXPECT_TRUE(contains(t, "trailer\n<<\n/Size 10 /Root 2 0 R /Info 1 0 R\n>>\nstartxref\n"));
    EXPECT_EQ(t.substr(t.size() - 6), "%%EOF\n");
}

TEST(PdfFileStructure, TwoPagesWithThumbnails) {
    for (bool second_thumb : {true, false}) {
        const TestPage p = make_page(120, 160, 8, 3, RstColorType::rgb());
        const std::string pdf = write_pdf("two.pdf", {{p, RstWritePDFOption(4, 200, true, 75, 3, 0)},
                                                      {p, RstWritePDFOption(4, 200, second_thumb, 75, 3, 0)}});
        EXPECT_EQ(qpdf_findings(pdf), "") << "second page thumbnail " << second_thumb;
        const std::string t = as_text(read_bytes(pdf));
        EXPECT_TRUE(contains(t, "/Kids [4 0 R 12 0 R ]\n/Count 2\n"));
        EXPECT_EQ(contains(t, "/PageMode /UseThumbs\n"), second_thumb);
        EXPECT_TRUE(contains(t, "/Thumb 8 0 R\n"));
        const Xref x = parse_xref(t);
        EXPECT_EQ(x.count, second_thumb ? 20 : 18);
        expect_offsets(t, x);
    }
}

TEST(PdfFileStructure, ManagerWithoutPagesKeepsOnlyTheHeader) {
    std::vector<unsigned char> buffer(4096);
    ByteArrayOutputStorage out(buffer.data(), static_cast<int>(buffer.size()));
    RstWritePDFManager::create(&out, nullptr)->dispose();
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + out.tell()), std::string("%PDF-1.3 \n%\xFF\xFE\xFD\xFC\n"));
}

TEST(PdfFileStructure, RefusesWhatItCannotWrite) {
    std::vector<unsigned char> buffer(64);
    ByteArrayOutputStorage out(buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(thrown_status([] { RstWritePDFManager::create(nullptr, nullptr); }), -2);
    RstWritePDFSigOption sig;
    sig.enabled = true;
    const RstPDFInfo signed_info(&sig);
    // A signed file is the PDF maker's; without a certificate it is refused at the check.
    EXPECT_EQ(thrown_status([&] { RstWritePDFManager::create(&out, &signed_info); }), -2);
    EXPECT_EQ(out.tell(), 0);
}

// A storage that reports a position of its own choosing while shown is set, as a file storage
// does at 2^31 bytes (it stops counting) or a 32-bit count does once it wraps.
class FarStorage : public ByteArrayOutputStorage {
public:
    using ByteArrayOutputStorage::ByteArrayOutputStorage;
    int tell() override { return shown ? *shown : ByteArrayOutputStorage::tell(); }
    std::optional<int> shown;
};

TEST(PdfFileStructure, OffsetsPastTwoGigabytesAreRefused) {
    struct Case {
        int shown;
        int status;
    } cases[] = {
        {INT32_MIN + 16, -11},  // 2^31 + 16 wrapped to negative
        {-1, -11},
        {INT32_MAX, -11},  // where a file storage stops counting
        {INT32_MAX - 1, 1},
        {0, 1},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> buffer(1 << 16);
        FarStorage out(buffer.data(), static_cast<int>(buffer.size()));
        RstPDFObject writer(&out);
        out.shown = c.shown;
        RstPDFObjectStart start;
        EXPECT_EQ(thrown_status([&] { start = writer.begin_object(4); }), c.status) << c.shown;
        if (c.status == 1) {
            EXPECT_EQ(start.offset, static_cast<uint32_t>(c.shown));
        }
    }
    // 2^32 + 40 kept in 32 bits reads 40: positive, but below where the file already stands.
    std::vector<unsigned char> buffer(1 << 16);
    FarStorage out(buffer.data(), static_cast<int>(buffer.size()));
    RstPDFObject writer(&out);
    EXPECT_EQ(thrown_status([&] { (void)writer.write_storage(std::string(1000, ' '), false); }), 1);
    EXPECT_EQ(writer.begin_object(4).offset, 1000u);
    out.shown = 40;
    EXPECT_EQ(thrown_status([&] { writer.begin_object(5); }), -11);
    EXPECT_EQ(thrown_status([&] { (void)writer.begin_stream(); }), -11);
}

TEST(PdfFileStructure, ManagerRefusesAPositionPastTwoGigabytes) {
    for (int shown : {INT32_MIN + 16, INT32_MAX, 40}) {
        std::vector<unsigned char> buffer(1 << 20);
        FarStorage out(buffer.data(), static_cast<int>(buffer.size()));
        auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, nullptr));
        const TestPage p = make_page(64, 48, 8, 1, RstColorType::gray());
        const RstWritePDFOption option(0, 200, false, 75, 0, 0);
        RstWrite* w = RstWritePDF::create(page_source(p), manager, &option);
        while (w->write() > 0) {
        }
        w->release();
        out.shown = shown;
        EXPECT_EQ(thrown_status([&] { manager->write_xref(); }), -11) << shown;
        out.shown.reset();
        manager->dispose();
    }
}

// --- Page writer ---

struct Written {
    std::string text;
    int status = 1;
};

Written write_one(RstRead* source, const RstWritePDFOption& option) {
    std::vector<unsigned char> buffer(1 << 22);
    ByteArrayOutputStorage out(buffer.data(), static_cast<int>(buffer.size()));
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, nullptr));
    Written w;
    RstWrite* writer = nullptr;
    w.status = thrown_status([&] {
        writer = RstWritePDF::create(source, manager, &option);
        while (writer->write() > 0) {
        }
        writer->release();
    });
    // A refused page leaves its source to the caller, who lets it go with what was built on it.
    if (!writer) source->release();
    manager->dispose();
    w.text = std::string(buffer.begin(), buffer.begin() + out.tell());
    return w;
}

// The image stream of object 8 (no thumbnail) or 10 (with one).
std::string image_stream(const std::string& t, int number) {
    const size_t o = t.find("\n" + std::to_string(number) + " 0 obj\n");
    const size_t s = t.find("stream\n", o) + 7;
    const size_t e = t.find("\nendstream", s);
    return t.substr(s, e - s);
}

TEST(PdfPageWriter, BilevelPagesAreCodedOrInvertedAsTheirPolarityNeeds) {
    const TestPage gray = make_page(64, 16, 1, 1, RstColorType::gray());
    Written mmr = write_one(page_source(gray), RstWritePDFOption(3, 200, false, 75, 0, 0));
    EXPECT_TRUE(contains(mmr.text, "/Filter /CCITTFaxDecode /DecodeParms <<\n/K -1 /Columns 64>>\n/ColorSpace /DeviceGray\n"));
    TestPage rev = gray;
    rev.header.color_type = RstColorType::gray_reverse();
    Written raw = write_one(page_source(rev), RstWritePDFOption(0, 200, false, 75, 0, 0));
    EXPECT_FALSE(contains(raw.text, "BlackIs1"));
    EXPECT_FALSE(contains(raw.text, "/Decode"));
    const std::string data = image_stream(raw.text, 8);
    ASSERT_EQ(data.size(), 8u * 16);
    for (size_t y = 0; y < 16; ++y)
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(static_cast<unsigned char>(data[y * 8 + i]), static_cast<unsigned char>(~rev.rows[y][i]));
}

TEST(PdfPageWriter, RgbJpegIsYCbCr422UnderDeviceRgb) {
    Written w = write_one(page_source(make_page(64, 32, 8, 3, RstColorType::rgb())), RstWritePDFOption(4, 200, false, 75, 0, 0));
    EXPECT_TRUE(contains(w.text, "/Filter /DCTDecode\n/ColorSpace /DeviceRGB\n"));
    const std::string jpeg = image_stream(w.text, 8);
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // Three components: Y at 2 × 1, Cb and Cr at 1 × 1.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[sof + 9]), 3);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[sof + 11]), 0x21);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[sof + 14]), 0x11);
}

TEST(PdfPageWriter, PageChecks) {
    struct Case {
        uint32_t width, height;
        int bits, samples;
        const RstColorType* type;
        int coding;
        uint32_t resolution, rotation;
        int status;
    } cases[] = {
        {64, 32, 8, 4, RstColorType::cmyk(), 0, 200, 0, 1},
        {64, 32, 8, 4, RstColorType::cmyk(), 4, 200, 0, -2},
        {64, 32, 8, 3, RstColorType::rgb(), 3, 200, 0, -2},
        {20000, 8, 1, 1, RstColorType::gray(), 0, 100, 0, -3},
        {20000, 8, 1, 1, RstColorType::gray(), 0, 101, 0, 1},
        {64, 32, 8, 1, RstColorType::gray(), 0, 0, 0, -2},
        {64, 32, 8, 1, RstColorType::gray(), 0, 200, 45, -2},
        {64, 32, 8, 1, RstColorType::gray(), 0, 200, 180, 1},
        {64, 32, 8, 1, RstColorType::gray(), 0, 200, 270, 1},
        {64, 32, 8, 1, RstColorType::gray(), 0, 200, 359, -2},
        {64, 32, 8, 1, RstColorType::gray(), 11, 200, 0, -2},
        {64, 32, 16, 1, RstColorType::gray(), 0, 200, 0, -3},
        {7, 32, 8, 1, RstColorType::gray(), 0, 200, 0, -3},
    };
    for (const Case& c : cases) {
        const TestPage p = make_page(c.width, c.height, c.bits, c.samples, c.type);
        Written w = write_one(page_source(p), RstWritePDFOption(c.coding, c.resolution, false, 75, 0, c.rotation));
        EXPECT_EQ(w.status, c.status) << c.width << " " << c.coding << " " << c.resolution << " " << c.rotation;
    }
}

TEST(PdfPageWriter, ARotationReducedTo359IsRefused) {
    RstWritePDFOption option(0, 200, false, 75, 0, 0);
    option.set_rotation(719);
    ASSERT_EQ(option.rotation, 359u);
    const Written w = write_one(page_source(make_page(64, 32, 8, 1, RstColorType::gray())), option);
    EXPECT_EQ(w.status, -2);
    // Nothing of the page reaches the file, which keeps only its header.
    EXPECT_EQ(w.text, std::string("%PDF-1.3 \n%\xFF\xFE\xFD\xFC\n"));
}

TEST(PdfPageWriter, CodedJpegIsCopiedWithoutThumbnail) {
    // A JFIF file from our JPEG writer, read back as coded data.
    std::vector<unsigned char> jpeg(1 << 20);
    ByteArrayOutputStorage jout(jpeg.data(), static_cast<int>(jpeg.size()));
    RstWrite* jw = RstWriteJFIF::create(page_source(make_page(64, 32, 8, 3, RstColorType::rgb())), &jout, nullptr, 0);
    while (jw->write() > 0) {
    }
    jw->release();
    jpeg.resize(static_cast<size_t>(jout.tell()));
    ByteArrayInputStorage in(jpeg.data(), static_cast<int>(jpeg.size()));
    RstHeader h = make_header(64, 32, 8, 3, RST_ENCODE_JPEG);
    h.color_type = RstColorType::ycbcr();
    Written w = write_one(RstReadCode::create(&in, h, false), RstWritePDFOption(4, 200, true, 75, 3, 0));
    ASSERT_EQ(w.status, 1);
    EXPECT_FALSE(contains(w.text, "/Thumb"));
    EXPECT_EQ(image_stream(w.text, 8), std::string(jpeg.begin(), jpeg.end()));
}

TEST(PdfPageWriter, ThumbnailKeepsAspectAt105) {
    RstRead* thumb = RstWritePDF::make_thumbnail(page_source(make_page(600, 800, 8, 3, RstColorType::rgb())), 0);
    const RstHeader h(thumb);
    EXPECT_EQ(h.width, 78u);
    EXPECT_EQ(h.height, 105u);
    EXPECT_EQ(h.encode_type, RST_ENCODE_JPEG);
    thumb->release();
    RstRead* turned = RstWritePDF::make_thumbnail(page_source(make_page(600, 800, 1, 1, RstColorType::gray())), 90);
    EXPECT_EQ(RstHeader(turned).width, 105u);
    EXPECT_EQ(RstHeader(turned).height, 78u);
    turned->release();
    EXPECT_EQ(thrown_status([] { RstWritePDF::make_thumbnail(nullptr, 0); }), -2);
}

}  // namespace
