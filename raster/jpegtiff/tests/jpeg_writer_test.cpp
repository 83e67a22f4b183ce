// The JPEG writers: the codec-stream headers and push writer, the encoder glue's application
// segments and modes, the in-memory encoder stage, and the files RstWriteJPEG and RstWriteJFIF
// write, byte for byte up to SOS, decoded by libjpeg and djpeg, densities read by exiftool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "ByteArrayOutputStorage.h"
#include "JpegAnnexK.h"
#include "JpegEncodeStream.h"
#include "RstColorType.h"
#include "RstCreateGuard.h"
#include "RstEncodeJPEG.h"
#include "RstHeaderKestrin.h"
#include "RstJPEGOption.h"
#include "RstPushWriteJPEG.h"
#include "RstReadCode.h"
#include "RstReadJPEG.h"
#include "RstStatus.h"
#include "RstTestSources.h"
#include "RstWriteJPEG.h"
#include "RstWriteJPEGKestrinHeader.h"
#include "jpeg_codec.h"
#include "jpeg_fixtures.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

RstHeader image_header(uint32_t width, uint32_t height, const RstColorType* type, int samples) {
    RstHeader h;
    h.width = width;
    h.height = height;
    h.bits_per_sample = 8;
    h.samples_per_pixel = samples;
    h.color_type = type;
    return h;
}

// An output storage over a buffer large enough for every test page.
struct Output {
    Bytes buffer = Bytes(8 << 20);
    ByteArrayOutputStorage storage{buffer.data(), static_cast<int>(buffer.size())};
    Bytes bytes() { return Bytes(buffer.begin(), buffer.begin() + storage.size()); }
};

// Runs a writer to the end and releases it.
void run(RstWrite* writer) {
    ASSERT_NE(writer, nullptr);
    while (writer->write() > 0) {
    }
    writer->release();
}

Bytes write_jfif(const RstHeader& h, const Bytes& pixels, const RstWriteJPEGOption* option) {
    Output out;
    run(RstWriteJFIF::create(RstTestRowSource::create(h, pixels), &out.storage, option, 0));
    return out.bytes();
}

Bytes write_jpeg(const RstHeader& h, const Bytes& pixels, const RstWriteJPEGOption* option) {
    Output out;
    run(RstWriteJPEG::create(RstTestRowSource::create(h, pixels), &out.storage, option, 0));
    return out.bytes();
}

Bytes prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(std::min(n, b.size()))); }

TEST(KestrinHeaders, ParamsAndHeadersBuildEachOther) {
    const RstHeaderKestrin rgb(image_header(5, 7, RstColorType::rgb(), 3));
    const KestrinParams p = rgb.params();
    EXPECT_EQ(p.format, 0x00180008u);
    EXPECT_EQ(p.layout, 0x00010200u);
    EXPECT_EQ(p.table, nullptr);
    EXPECT_EQ(p.width, 5u);
    EXPECT_EQ(p.height, 7u);

    const RstHeaderKestrin filler(KestrinParams{9, 2, 0x00200008, 0xFF020100, nullptr});
    EXPECT_EQ(filler.color_type, RstColorType::rgb());
    EXPECT_EQ(filler.samples_per_pixel, 4);
    EXPECT_EQ(filler.bits_per_sample, 8);

    unsigned char table[3 * 256] = {};
    for (int e = 0; e < 256; ++e) table[e] = static_cast<unsigned char>(e);
    table[256 + 3] = 77;
    const RstHeaderKestrin mapped(KestrinParams{4, 4, 0x00080008, 0x00010200, table});
    EXPECT_EQ(mapped.samples_per_pixel, 1);
    EXPECT_EQ(mapped.bits_per_sample, 8);
    ASSERT_TRUE(mapped.colormap);
    EXPECT_EQ(mapped.colormap->entries, 256u);
    EXPECT_EQ(mapped.colormap->data[3 * 3 + 1], 77);
    // A copy points at its own table.
    const RstHeaderKestrin copy = mapped;
    ASSERT_NE(copy.params().table, nullptr);
    EXPECT_NE(copy.params().table, mapped.params().table);
    EXPECT_EQ(copy.params().table[256 + 3], 77);
}

TEST(KestrinHeaders, JpegWriterHeaderBlockAndBaseTables) {
    const RstWriteJPEGOption option(300, 600, 75, 0x12201220);
    const RstWriteJPEGKestrinHeader h(image_header(10, 10, RstColorType::rgb(), 3), option);
    const JpegEncodeParams* d = h.data();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->quality, -75);
    EXPECT_EQ(Bytes(d->sampling, d->sampling + 6), (Bytes{1, 2, 2, 1, 2, 2}));
    EXPECT_EQ(d->x_density, 300);
    EXPECT_EQ(d->y_density, 600);
    EXPECT_EQ(d->params.format, 0x00180008u);

    RstWriteJPEGOption custom(200, 200, 50, RstJPEGTypes::kSampling444);
    RstJPEGTableSet set(RstJPEGQTableArray(2), RstHuffmanTableArray(4), RstHuffmanTableArray(4));
    set.quantization_tables[0] = RstCountedPtr<RstJPEGQTable>(new RstJPEGQTable(std::vector<uint8_t>(64, 9), false));
    custom.tables = RstCountedPtr<RstJPEGTableSet>(new RstJPEGTableSet(set));
    const RstWriteJPEGKestrinHeader first(image_header(8, 8, RstColorType::gray(), 1), custom);
    EXPECT_EQ(JpegCodec_DefaultQuantTable(0)[0], 9u);
    const RstWriteJPEGKestrinHeader second(image_header(8, 8, RstColorType::gray(), 1), option);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(JpegCodec_DefaultQuantTable(0)[i], kJpegAnnexKLuminanceQuant[i]);

    // The custom table reaches the file even when another header was made in between: the
    // tables are loaded with the encoder's creation.
    Output out;
    RstPushWrite* push = RstPushWriteJPEG::create(&out.storage, image_header(8, 8, RstColorType::gray(), 1), &custom, 0);
    const RstWriteJPEGKestrinHeader between(image_header(8, 8, RstColorType::gray(), 1), option);
    ASSERT_NE(push, nullptr);
    push->release();
    Output later;
    // A writer of its own reloads the defaults it asked for.
    RstPushWrite* other = RstPushWriteJPEG::create(&later.storage, image_header(8, 8, RstColorType::gray(), 1), &option, 0);
    other->release();
    const auto a = header_segments(out.bytes());
    EXPECT_EQ(find_segment(a, 0xDB)->body[1], 9);
    const auto b = header_segments(later.bytes());
    EXPECT_EQ(find_segment(b, 0xDB)->body[1], 8);
}

// A JPEG codec-stream writer whose stream failed at creation.
class FailingStreamWriter : public RstPushWriteJPEGKestrin {
public:
    static FailingStreamWriter* create(OutputStorage* storage, const RstHeader& h) {
        RstOwnerPtr<FailingStreamWriter> w(new FailingStreamWriter(storage, h));
        return rst_create_end(w);
    }

protected:
    CodecStream* open_codec_stream() override { return JpegCodec_ErrorStream(-1); }

private:
    FailingStreamWriter(OutputStorage* storage, const RstHeader& h)
        : RstPushWriteJPEGKestrin(storage, h, RstWriteJPEGOption(200, 200, 75, RstJPEGTypes::kSampling444), 0) {}
};

TEST(JpegPushWriter, LinesPastTheHeightAndFailedStreams) {
    Output out;
    RstPushWrite* push = RstPushWriteJPEG::create(&out.storage, image_header(8, 10, RstColorType::gray(), 1), nullptr, 0);
    ASSERT_NE(push, nullptr);
    const Bytes line(8, 50);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(push->write(line.data()), 8);
    // A line reaching the codec now would be refused there and reported (thrown).
    EXPECT_EQ(push->write(line.data()), 0);
    push->release();
    const Decoded d = libjpeg_decode(out.bytes());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.height, 10);

    MessageCapture capture;
    Output failing;
    EXPECT_EQ(thrown_status([&] { FailingStreamWriter::create(&failing.storage, image_header(8, 8, RstColorType::gray(), 1)); }),
              -1);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines().back(), "RstPushWriteKestrin::initiate()");
}

TEST(JpegPushWriter, RefusedHeadersAndSizes) {
    Output out;
    struct Case { RstHeader header; int status; };
    RstHeader mapped = image_header(8, 8, RstColorType::rgb(), 1);
    mapped.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
    RstHeader coded = image_header(8, 8, RstColorType::gray(), 1);
    coded.encode_type = RST_ENCODE_JPEG;
    const Case cases[] = {{image_header(70000, 8, RstColorType::rgb(), 3), -3},
                          {image_header(65536, 1, RstColorType::gray(), 1), -3},
                          {image_header(8, 8, RstColorType::cmyk(), 4), -3},
                          {mapped, -3},
                          {coded, -3}};
    for (const Case& c : cases) {
        MessageCapture capture;
        EXPECT_EQ(thrown_status([&] { RstPushWriteJPEG::create(&out.storage, c.header, nullptr, 0); }), c.status)
            << c.header.width;
    }
    RstWriteJPEGOption odd(200, 200, 75, 0x21101110);  // component 0 would be subsampled
    EXPECT_EQ(thrown_status([&] { RstPushWriteJPEG::create(&out.storage, image_header(8, 8, RstColorType::rgb(), 3), &odd, 0); }),
              -2);
    EXPECT_EQ(thrown_status([&] { RstPushWriteJPEG::create(nullptr, image_header(8, 8, RstColorType::rgb(), 3), nullptr, 0); }),
              -2);
}

TEST(JpegPushWriter, MarkerModesByColourType) {
    const Bytes jfif_start = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x02, 0x01};
    const Bytes gray = write_jpeg(image_header(16, 16, RstColorType::gray(), 1), test_image(16, 16, 1), nullptr);
    EXPECT_EQ(prefix(gray, jfif_start.size()), jfif_start);

    // RGB with target none: three components coded as they are, marked RGB the standard way
    // (Adobe APP14 of transform 0, components 'R', 'G', 'B'); without the marker (write_marker
    // 0, the in-memory coder's setting) 0, 1, 2 and no APP segment.
    const Bytes rgb_image = test_image(32, 16, 3);
    RstWriteJPEGOption none(200, 200, 90, RstJPEGTypes::kSampling444);
    const Bytes raw = write_jpeg(image_header(32, 16, RstColorType::rgb(), 3), rgb_image, &none);
    const auto raw_segments = header_segments(raw);
    EXPECT_EQ(raw_segments[1].marker, 0xEE);
    EXPECT_EQ(raw_segments[1].body, (Bytes{'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0}));
    EXPECT_EQ(raw_segments[2].marker, 0xC4);
    const Segment* frame = find_segment(raw_segments, 0xC0);
    ASSERT_TRUE(frame);
    EXPECT_EQ((Bytes{frame->body[6], frame->body[9], frame->body[12]}), (Bytes{'R', 'G', 'B'}));
    const Segment* scan = find_segment(raw_segments, 0xDA);
    ASSERT_TRUE(scan);
    EXPECT_EQ((Bytes{scan->body[1], scan->body[3], scan->body[5]}), (Bytes{'R', 'G', 'B'}));
    const Decoded as_rgb = libjpeg_decode(raw);
    ASSERT_TRUE(as_rgb.ok) << as_rgb.error;
    EXPECT_GT(psnr(as_rgb.pixels, rgb_image), 30);
    RstWriteJPEGOption unmarked = none;
    unmarked.write_marker = 0;
    const auto plain_segments =
        header_segments(write_jpeg(image_header(32, 16, RstColorType::rgb(), 3), rgb_image, &unmarked));
    EXPECT_EQ(plain_segments[1].marker, 0xC4);
    EXPECT_EQ(find_segment(plain_segments, 0xC0)->body[6], 0);

    RstWriteJPEGOption ycc = none;
    ycc.target_color_type = RstColorType::ycbcr();
    const Bytes converted = write_jpeg(image_header(32, 16, RstColorType::rgb(), 3), rgb_image, &ycc);
    EXPECT_EQ(prefix(converted, jfif_start.size()), jfif_start);
    const Decoded d = libjpeg_decode(converted);
    ASSERT_TRUE(d.ok);
    EXPECT_GT(psnr(d.pixels, rgb_image), 30);

    RstWriteJPEGOption densities(300, 600, 75, RstJPEGTypes::kSampling444);
    const Bytes dense = write_jpeg(image_header(8, 8, RstColorType::gray(), 1), test_image(8, 8, 1), &densities);
    EXPECT_EQ(Bytes(dense.begin() + 14, dense.begin() + 20), (Bytes{0x01, 0x2C, 0x02, 0x58, 0, 0}));

    const Bytes g3fax = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x0C, 'G', '3', 'F', 'A', 'X', 0x00, 0x07, 0xCA, 0x01, 0x2C};
    for (const RstColorType* lab : {static_cast<const RstColorType*>(RstLABColorType::instance()),
                                    static_cast<const RstColorType*>(RstLABColorType::itu_instance())}) {
        Output out;
        RstPushWrite* push = RstPushWriteJPEG::create(&out.storage, image_header(8, 8, lab, 3), &densities, 0);
        push->release();
        EXPECT_EQ(prefix(out.bytes(), g3fax.size()), g3fax);
    }
    Output lstar;
    RstPushWriteJPEG::create(&lstar.storage, image_header(8, 8, RstColorType::lstar(), 1), &densities, 0)->release();
    EXPECT_EQ(prefix(lstar.bytes(), 6), prefix(g3fax, 6));
    RstWriteJPEGOption quiet = densities;
    quiet.write_marker = 0;
    Output plain;
    RstPushWriteJPEG::create(&plain.storage, image_header(8, 8, RstColorType::gray(), 1), &quiet, 0)->release();
    EXPECT_EQ(prefix(plain.bytes(), 4), (Bytes{0xFF, 0xD8, 0xFF, 0xC4}));
}

// RGB files coded as they are, at every sampling the writer takes: djpeg, ImageMagick, libjpeg
// and python3-pil show their colours, and our reader gives djpeg's own pixels.
TEST(JpegFile, UntransformedRgbShowsItsColoursInEveryReader) {
    const RstHeader h = image_header(61, 37, RstColorType::rgb(), 3);
    const Bytes image = test_image(61, 37, 3, 9);
    const int32_t samplings[] = {RstJPEGTypes::kSampling444, RstJPEGTypes::kSampling422, RstJPEGTypes::kSampling420,
                                 RstJPEGTypes::kSampling411};
    std::vector<Bytes> files;
    for (int32_t sampling : samplings) {
        RstWriteJPEGOption option(200, 200, 90, sampling);
        files.push_back(write_jpeg(h, image, &option));
    }
    // djpeg's integer transform without smoothing is what our decoder computes.
    const OutsideViews views = outside_decodes(files, "untransformed-rgb", "-dct fast -nosmooth");
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(testing::Message() << std::hex << samplings[i]);
        const Decoded d = libjpeg_decode(files[i]);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_GT(psnr(d.pixels, image), 30);
        ASSERT_EQ(views.djpeg[i].size(), image.size());
        ASSERT_EQ(views.magick[i].size(), image.size());
        ASSERT_EQ(views.pil[i].size(), image.size());
        EXPECT_GT(psnr(views.djpeg[i], image), 30);
        EXPECT_GT(psnr(views.magick[i], image), 30);
        EXPECT_GT(psnr(views.pil[i], image), 30);
        ByteArrayInputStorage in(files[i].data(), static_cast<int>(files[i].size()));
        RstJPEGOption rgb(nullptr, RstColorType::rgb(), 0);
        RstOwnerPtr<RstRead> reader(RstReadJPEG::create(&in, nullptr, &rgb));
        ASSERT_TRUE(reader);
        EXPECT_EQ(RstHeader(reader.get()).color_type, RstColorType::rgb());
        Bytes ours, line(static_cast<size_t>(reader->read_size()));
        for (int n; (n = reader->read(line.data())) > 0;) ours.insert(ours.end(), line.begin(), line.begin() + n);
        EXPECT_EQ(ours, views.djpeg[i]);
    }
}

TEST(JpegEncodeStage, CodedDataIsACompleteStreamWithoutApplicationSegment) {
    const Bytes image = test_image(1000, 20, 3);
    RstRead* source = RstTestRowSource::create(image_header(1000, 20, RstColorType::rgb(), 3), image);
    RstEncodeJPEGOption option(80, RstJPEGTypes::kSampling420);
    RstEncodeJPEG* stage = RstEncodeJPEG::create(source, &option);
    ASSERT_NE(stage, nullptr);
    EXPECT_GE(stage->read_size(), 48000);
    RstHeader h(stage);
    EXPECT_EQ(h.encode_type, RST_ENCODE_JPEG);
    Bytes code;
    Bytes block(static_cast<size_t>(stage->read_size()));
    for (int n; (n = stage->read(block.data())) > 0;) code.insert(code.end(), block.begin(), block.begin() + n);
    stage->release();
    EXPECT_EQ(prefix(code, 4), (Bytes{0xFF, 0xD8, 0xFF, 0xC4}));
    EXPECT_EQ(djpeg_complaints(code, "encode-stage"), "");
    EXPECT_EQ(find_segment(header_segments(code), 0xC0)->body[7], 0x22);

    EXPECT_EQ(thrown_status([] { RstEncodeJPEG::create(nullptr, nullptr); }), -2);
    RstRead* again = RstTestRowSource::create(image_header(8, 8, RstColorType::rgb(), 3), test_image(8, 8, 3));
    RstEncodeJPEGOption too_good(101, RstJPEGTypes::kSampling444);
    EXPECT_EQ(thrown_status([&] { RstEncodeJPEG::create(again, &too_good); }), -2);
    again->release();
}

TEST(JpegFile, ScanButtonPagesByteForByteUpToSos) {
    const RstWriteJPEGOption scan(300, 300, 75, 0x11101110);
    const Bytes rgb = write_jfif(image_header(40, 24, RstColorType::rgb(), 3), test_image(40, 24, 3), &scan);
    const auto s = header_segments(rgb);
    ASSERT_EQ(s.size(), 7u);
    const uint8_t order[7] = {0xD8, 0xE0, 0xC4, 0xDB, 0xDD, 0xC0, 0xDA};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(s[i].marker, order[i]) << i;
    EXPECT_EQ(s[1].body, (Bytes{'J', 'F', 'I', 'F', 0, 1, 2, 1, 0x01, 0x2C, 0x01, 0x2C, 0, 0}));
    EXPECT_EQ(s[2].body.size() + 2, 418u);
    EXPECT_EQ(s[3].body.size() + 2, 132u);
    EXPECT_EQ(s[4].body, (Bytes{0, 5}));
    EXPECT_EQ(s[5].body, (Bytes{8, 0, 24, 0, 40, 3, 0, 0x11, 0, 1, 0x11, 1, 2, 0x11, 1}));
    EXPECT_EQ(s[6].body, (Bytes{3, 0, 0x00, 1, 0x11, 2, 0x11, 0, 63, 0}));
    EXPECT_EQ(Bytes(rgb.end() - 2, rgb.end()), (Bytes{0xFF, 0xD9}));
    // Table 0 at quality 75: the first luminance row halved, and its first zigzag bytes.
    const Bytes& dqt = s[3].body;
    EXPECT_EQ(Bytes(dqt.begin() + 1, dqt.begin() + 9), (Bytes{8, 6, 6, 7, 6, 5, 8, 7}));
    Bytes row(8);
    for (int k = 0; k < 64; ++k)
        if (kJpegZigzag[k] < 8) row[kJpegZigzag[k]] = dqt[1 + k];
    EXPECT_EQ(row, (Bytes{8, 6, 5, 8, 12, 20, 26, 31}));
    EXPECT_EQ(djpeg_complaints(rgb, "scan-rgb"), "");

    const Bytes gray = write_jfif(image_header(40, 24, RstColorType::gray(), 1), test_image(40, 24, 1), &scan);
    const auto g = header_segments(gray);
    ASSERT_EQ(g.size(), 7u);
    EXPECT_EQ(g[2].body.size() + 2, 210u);
    EXPECT_EQ(g[3].body.size() + 2, 67u);
    EXPECT_EQ(g[5].body.size() + 2, 11u);
    EXPECT_EQ(g[6].body.size() + 2, 8u);
    EXPECT_EQ(djpeg_complaints(gray, "scan-gray"), "");

    struct Sampling { int32_t word; uint8_t luma; };
    for (const Sampling k : {Sampling{0x12201110, 0x21}, {0x12201220, 0x22}, {0x14401110, 0x41}}) {
        const RstWriteJPEGOption o(300, 300, 75, k.word);
        const Bytes f = write_jfif(image_header(40, 24, RstColorType::rgb(), 3), test_image(40, 24, 3), &o);
        const auto fs = header_segments(f);
        EXPECT_EQ(fs[5].body[7], k.luma);
        EXPECT_EQ(fs[5].body[10], 0x11);
        EXPECT_EQ(fs[5].body[13], 0x11);
        EXPECT_EQ(djpeg_complaints(f, "sampling"), "");
    }
}

TEST(JpegFile, ExiftoolReadsTheDensities) {
    const RstWriteJPEGOption scan(300, 600, 75, 0x11101110);
    const Bytes f = write_jfif(image_header(16, 16, RstColorType::rgb(), 3), test_image(16, 16, 3), &scan);
    const char* root = std::getenv("M714E_HOST_ROOT");
    const std::string path = std::string(root ? root : "/tmp") + "/densities.jpg";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    std::string said;
    if (FILE* p = popen(("exiftool -s -s -s -JFIF:XResolution -JFIF:YResolution -JFIF:ResolutionUnit '" + path + "'").c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) said.append(buffer, n);
        pclose(p);
    }
    std::remove(path.c_str());
    EXPECT_EQ(said, "300\n600\ninches\n");
}

TEST(JpegFile, ColourConversionAndRefusals) {
    Bytes cmyk(16 * 8 * 4);
    for (size_t i = 0; i < cmyk.size(); ++i) cmyk[i] = static_cast<uint8_t>(i % 4 == 3 ? 0 : 40 * (i % 4));
    const Bytes jfif = write_jfif(image_header(16, 8, RstColorType::cmyk(), 4), cmyk, nullptr);
    const Decoded d = libjpeg_decode(jfif);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.components, 3);
    EXPECT_EQ(header_segments(jfif)[1].marker, 0xE0);

    Output out;
    {
        RstRead* source = RstTestRowSource::create(image_header(16, 8, RstColorType::cmyk(), 4), cmyk);
        EXPECT_EQ(thrown_status([&] { RstWriteJPEG::create(source, &out.storage, nullptr, 0); }), -3);
        source->release();  // a refused creation leaves the source to its caller
    }

    Bytes code = {0xFF, 0xD8};
    ByteArrayInputStorage in(code.data(), static_cast<int>(code.size()));
    RstReadCode* coded = RstReadCode::create(&in, image_header(8, 8, RstColorType::gray(), 1), false);
    ASSERT_NE(coded, nullptr);
    EXPECT_EQ(thrown_status([&] { RstWriteJPEG::create(coded, &out.storage, nullptr, 0); }), -5);
    EXPECT_EQ(thrown_status([&] { RstWriteJFIF::create(coded, &out.storage, nullptr, 0); }), -5);
    EXPECT_EQ(thrown_status([&] { RstWriteJPEG::create(coded, nullptr, nullptr, 0); }), -2);
    EXPECT_EQ(thrown_status([&] { RstWriteJFIF::create(coded, nullptr, nullptr, 0); }), -5);
    coded->release();
    EXPECT_EQ(thrown_status([&] { RstWriteJFIF::create(nullptr, &out.storage, nullptr, 0); }), -2);
}

TEST(JpegFile, ChromaSmoothingOnlyWhenSubsampled) {
    const Bytes image = test_image(48, 32, 3, 5);
    const RstHeader h = image_header(48, 32, RstColorType::rgb(), 3);
    for (int32_t word : {0x11101110, 0x12201220, 0x12201110}) {
        RstWriteJPEGOption plain(200, 200, 90, word);
        RstWriteJPEGOption smooth = plain;
        smooth.smoothing = RstEncodeJPEGOption::kSmoothingChroma;
        const Bytes a = write_jfif(h, image, &plain);
        const Bytes b = write_jfif(h, image, &smooth);
        if (word == 0x11101110) {
            EXPECT_EQ(a, b);
        } else {
            EXPECT_NE(a, b) << std::hex << word;
            EXPECT_EQ(djpeg_complaints(b, "smooth"), "");
        }
    }
    RstWriteJPEGOption smooth(200, 200, 90, 0x12201220);
    smooth.smoothing = RstEncodeJPEGOption::kSmoothingChroma;
    const RstHeader ycc = image_header(48, 32, RstColorType::ycbcr(), 3);
    Bytes flat_chroma = image;
    for (size_t i = 0; i < flat_chroma.size(); i += 3) flat_chroma[i + 1] = flat_chroma[i + 2] = 128;
    // Constant chroma is left constant by a normalised low-pass: the file is unchanged.
    RstWriteJPEGOption plain = smooth;
    plain.smoothing = RstEncodeJPEGOption::kSmoothingNone;
    EXPECT_EQ(write_jfif(ycc, flat_chroma, &smooth), write_jfif(ycc, flat_chroma, &plain));
    // A gray page with a subsampling word is coded as one component, smoothing or not.
    const RstHeader g = image_header(48, 32, RstColorType::gray(), 1);
    EXPECT_EQ(write_jfif(g, test_image(48, 32, 1), &smooth), write_jfif(g, test_image(48, 32, 1), &plain));
}

TEST(JpegFile, ShortSourceRewritesTheFrameHeight) {
    const RstHeader announced = image_header(24, 40, RstColorType::rgb(), 3);
    const Bytes image = test_image(24, 20, 3);
    const Bytes f = write_jfif(announced, image, nullptr);
    const auto s = header_segments(f);
    EXPECT_EQ(s[5].body[1], 0);
    EXPECT_EQ(s[5].body[2], 20);
    EXPECT_EQ(Bytes(f.end() - 2, f.end()), (Bytes{0xFF, 0xD9}));
    const Decoded d = libjpeg_decode(f);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.height, 20);
    EXPECT_EQ(d.warnings, 0);

    // A 10-line page in 4:2:0: one MCU row, no restart marker.
    const RstWriteJPEGOption o(200, 200, 75, 0x12201220);
    const Bytes ten = write_jfif(image_header(24, 10, RstColorType::rgb(), 3), test_image(24, 10, 3), &o);
    EXPECT_EQ(scan_markers(ten), (std::vector<uint8_t>{0xD9}));
}

}  // namespace
