// The JPEG codec: stream helpers, statuses and shared tables, then the encoder's header bytes,
// restart markers, edge filling, closing and its output as libjpeg and djpeg decode it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "JpegAnnexK.h"
#include "jpeg_block_kernels.h"
#include "jpeg_codec.h"
#include "jpeg_fixtures.h"

namespace {

struct ByteSource {
    Bytes bytes;
    size_t at = 0;
};

int source_get(void* user) {
    auto* s = static_cast<ByteSource*>(user);
    return s->at < s->bytes.size() ? s->bytes[s->at++] : -1;
}

void* failing_allocate(void*, size_t) { return nullptr; }
void no_release(void*, void*) {}

TEST(JpegCodecHelpers, CallocPutWordAndGetWord) {
    // A context from the heap whose allocator then starts failing.
    JpegCodecContext* c = JpegCodec_NewContext(nullptr, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(JpegCodec_Calloc(c, SIZE_MAX / 2, 4), nullptr);  // the product does not fit
    void* block = JpegCodec_Calloc(c, 16, 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(block)[63], 0);
    JpegCodec_Free(c, block);
    JpegCodec_DefaultRelease(nullptr, c);

    const JpegCodecAllocator failing = {failing_allocate, no_release};
    EXPECT_EQ(JpegCodec_NewContext(&failing, nullptr), nullptr);

    MemoryOut out;
    out.fail_after = 0;
    const JpegCodecOutputOps ops = MemoryOut::ops();
    int status = 0;
    JpegCodecContext* e = JpegCodec_CreateEncoder(&ops, nullptr, nullptr, &out, 8, 8, 72, 72, 1, 0, 75, 0, nullptr,
                                                  nullptr, &status);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(JpegCodec_PutWord(e, 0x1234), 0);
    EXPECT_TRUE(out.bytes.empty());
    out.fail_after = 1;
    EXPECT_EQ(JpegCodec_PutWord(e, 0x1234), 0);
    EXPECT_EQ(out.bytes, Bytes{0x12});
    out.fail_after = -1;
    EXPECT_EQ(JpegCodec_PutWord(e, 0xABCD), 1);

    // 0xFFFF is a word; only the end of the data is -1.
    ByteSource src{{0xFF, 0xFF, 0x80, 0x01, 0x42}};
    const JpegCodecInputOps in = {source_get, nullptr, nullptr, nullptr};
    JpegCodecContext* reader = JpegCodec_NewContext(nullptr, &src);
    JpegCodec_SetInput(reader, &in);
    EXPECT_EQ(JpegCodec_GetWord(reader), 0xFFFF);
    EXPECT_EQ(JpegCodec_GetWord(reader), 0x8001);
    EXPECT_EQ(JpegCodec_GetWord(reader), -1);  // one byte left: the data ended
    EXPECT_EQ(JpegCodec_GetByte(reader), -1);
    JpegCodec_DefaultRelease(nullptr, reader);
    EXPECT_EQ(JpegCodec_CloseEncoder(e), 1);
}

TEST(JpegCodecHelpers, StatusMappingAndRangeLimit) {
    for (int s : {1, 13, -1, -2, -3, -11, -12, -14}) EXPECT_EQ(JpegCodec_MapStatus(s), s);
    for (int s : {100, -9998, -9997, 0, 2, -13, -5}) EXPECT_EQ(JpegCodec_MapStatus(s), 0) << s;

    JpegCodecContext* c = JpegCodec_NewContext(nullptr, nullptr);
    ASSERT_EQ(JpegCodec_AttachRangeLimit(c), 1);
    const int32_t* centre = JpegCodec_RangeLimit(c);
    struct Case { int32_t in, out; };
    for (const Case k : {Case{640, 255}, {5000, 255}, {-129, 0}, {-5000, 0}, {-128, 0}, {127, 255}, {0, 128},
                         {128, 255}, {-511, 0}, {-512, 0}})
        EXPECT_EQ(JpegCodec_LimitSample(centre, k.in), k.out) << k.in;
    JpegCodec_DefaultRelease(nullptr, c);
}

TEST(JpegCodecHelpers, DefaultTablesLoadAndReload) {
    uint32_t lum[64], chrom[64];
    for (int i = 0; i < 64; ++i) {
        lum[i] = 3;
        chrom[i] = 200 + i;
    }
    JpegCodec_LoadDefaultTables(lum, nullptr);
    EXPECT_EQ(JpegCodec_DefaultQuantTable(0)[10], 3u);
    EXPECT_EQ(JpegCodec_DefaultQuantTable(1)[0], kJpegAnnexKChrominanceQuant[0]);
    JpegCodec_LoadDefaultTables(nullptr, chrom);
    EXPECT_EQ(JpegCodec_DefaultQuantTable(1)[63], 263u);
    JpegCodec_ReloadDefaultTables();
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(JpegCodec_DefaultQuantTable(0)[i], kJpegAnnexKLuminanceQuant[i]);
        EXPECT_EQ(JpegCodec_DefaultQuantTable(1)[i], kJpegAnnexKChrominanceQuant[i]);
    }
}

TEST(JpegCodecHelpers, HuffmanTableRefusals) {
    JpegCodecContext* c = JpegCodec_NewContext(nullptr, nullptr);
    JpegHuffmanRecord r{};
    const JpegHuffmanDefinition& dc = kJpegAnnexKDcLuminance;
    ASSERT_EQ(JpegCodec_BuildHuffmanTable(c, &r, dc.counts, dc.values, 16), 1);
    EXPECT_EQ(r.codes[11][0], 9);
    EXPECT_EQ(r.codes[11][1], 510);
    EXPECT_EQ(r.mincode[2], 2);
    EXPECT_EQ(r.maxcode[2], 6);
    EXPECT_EQ(r.maxcode[0], -1);
    EXPECT_EQ(r.valptr[3], 6);
    JpegCodec_FreeHuffmanTable(c, &r);
    EXPECT_EQ(JpegCodec_BuildHuffmanTable(c, &r, dc.counts, dc.values, 8), -2);  // 12 values, 8 symbols
    const uint8_t overfull[16] = {3};
    const uint8_t values[3] = {0, 1, 2};
    EXPECT_EQ(JpegCodec_BuildHuffmanTable(c, &r, overfull, values, 16), -2);
    JpegCodec_DefaultRelease(nullptr, c);
}

TEST(JpegEncoder, RefusedArgumentsWriteNothing) {
    struct Case { int components, kind, quality; uint32_t width; };
    for (const Case k : {Case{3, 0, 101, 8}, {2, 0, 75, 8}, {3, 4, 75, 8}, {1, 0, 75, 0}, {3, 0, 75, 65536}}) {
        MemoryOut out;
        const JpegCodecOutputOps ops = MemoryOut::ops();
        int status = 0;
        EXPECT_EQ(JpegCodec_CreateEncoder(&ops, nullptr, nullptr, &out, k.width, 8, 72, 72, k.components, k.kind,
                                          k.quality, 0, nullptr, nullptr, &status),
                  nullptr);
        EXPECT_EQ(status, -2);
        EXPECT_TRUE(out.bytes.empty());
    }
    int status = 0;
    EXPECT_EQ(JpegCodec_CreateEncoder(nullptr, nullptr, nullptr, nullptr, 8, 8, 72, 72, 1, 0, 75, 0, nullptr, nullptr,
                                      &status),
              nullptr);
    EXPECT_EQ(status, -2);
}

Bytes dqt_table(const Bytes& jpeg, int t) {
    const auto segments = header_segments(jpeg);
    const Segment* dqt = find_segment(segments, 0xDB);
    Bytes natural(64);
    for (int k = 0; k < 64; ++k) natural[kJpegZigzag[k]] = dqt->body[t * 65 + 1 + k];
    return natural;
}

TEST(JpegEncoder, QuantisationTablesByQuality) {
    for (int quality : {100, 0, 50, 75}) {
        MemoryOut out;
        ASSERT_EQ(encode(out, test_image(16, 16, 3), 16, 16, 3, 0, quality, 1), 1);
        const Bytes lum = dqt_table(out.bytes, 0), chrom = dqt_table(out.bytes, 1);
        for (int i = 0; i < 64; ++i) {
            const int bl = kJpegAnnexKLuminanceQuant[i], bc = kJpegAnnexKChrominanceQuant[i];
            const int el = quality == 100 ? 1 : quality == 0 ? std::min(2 * bl, 255) : quality == 50 ? bl : (bl + 1) / 2;
            const int ec = quality == 100 ? 1 : quality == 0 ? std::min(2 * bc, 255) : quality == 50 ? bc : (bc + 1) / 2;
            EXPECT_EQ(lum[i], el) << quality << " " << i;
            EXPECT_EQ(chrom[i], ec) << quality << " " << i;
        }
    }
    MemoryOut out;
    ASSERT_EQ(encode(out, test_image(8, 8, 1), 8, 8, 1, 0, 75, 0), 1);
    const auto segments = header_segments(out.bytes);
    const Bytes first(find_segment(segments, 0xDB)->body.begin() + 1, find_segment(segments, 0xDB)->body.begin() + 9);
    EXPECT_EQ(first, (Bytes{8, 6, 6, 7, 6, 5, 8, 7}));
}

TEST(JpegEncoder, NarrowImagePadsToOneMcu) {
    MemoryOut out;
    const Bytes pixel = {200, 30, 90};
    Bytes image;
    for (int y = 0; y < 16; ++y) image.insert(image.end(), pixel.begin(), pixel.end());
    ASSERT_EQ(encode(out, image, 1, 16, 3, 2, 90, 1), 1);
    const auto segments = header_segments(out.bytes);
    EXPECT_EQ(find_segment(segments, 0xDD)->body, (Bytes{0, 1}));
    const Segment* sof = find_segment(segments, 0xC0);
    EXPECT_EQ(sof->body, (Bytes{8, 0, 16, 0, 1, 3, 0, 0x22, 0, 1, 0x11, 1, 2, 0x11, 1}));
    const Decoded d = libjpeg_decode(out.bytes);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.warnings, 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(d.pixels[c], pixel[c], 4);
}

TEST(JpegEncoder, RestartMarkersOnePerMcuRowButTheLast) {
    struct Case { int width, height, components, kind; std::vector<uint8_t> markers; };
    const Case cases[] = {
        {24, 10, 3, 2, {0xD9}},                                                   // one MCU row of 16
        {24, 24, 3, 0, {0xD0, 0xD1, 0xD9}},                                       // three rows of 8
        {8, 80, 1, 0, {0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD0, 0xD9}},  // the ninth is D0 again
        {40, 17, 3, 3, {0xD0, 0xD1, 0xD9}},
    };
    for (const Case& k : cases) {
        MemoryOut out;
        ASSERT_EQ(encode(out, test_image(k.width, k.height, k.components), k.width, k.height, k.components, k.kind,
                         75, 1),
                  1);
        EXPECT_EQ(scan_markers(out.bytes), k.markers) << k.width << "x" << k.height;
        EXPECT_EQ(out.bytes.back(), 0xD9);
        EXPECT_EQ(djpeg_complaints(out.bytes, "restart"), "");
    }
}

TEST(JpegEncoder, RowsBeforeStartAndPastTheEnd) {
    MemoryOut out;
    const JpegCodecOutputOps ops = MemoryOut::ops();
    int status = 0;
    JpegCodecContext* c =
        JpegCodec_CreateEncoder(&ops, nullptr, nullptr, &out, 8, 2, 72, 72, 1, 0, 75, 0, nullptr, nullptr, &status);
    const Bytes row(8, 100);
    EXPECT_EQ(JpegCodec_WriteRow(c, row.data()), -9997);
    ASSERT_EQ(JpegCodec_StartEncoder(c), 1);
    EXPECT_EQ(JpegCodec_WriteRow(c, row.data()), 1);
    EXPECT_EQ(JpegCodec_WriteRow(c, row.data()), 1);
    EXPECT_EQ(JpegCodec_WriteRow(c, row.data()), -9998);
    EXPECT_EQ(JpegCodec_CloseEncoder(c), 1);
    EXPECT_EQ(libjpeg_decode(out.bytes).height, 2);
}

struct MarkerCalls {
    std::vector<int> indexes;
    std::vector<int> answers;
};

int answer_marker(void* user, int index) {
    auto* m = static_cast<MarkerCalls*>(user);
    m->indexes.push_back(index);
    return m->answers[m->indexes.size() - 1];
}

TEST(JpegEncoder, MarkerCallbackLoop) {
    struct Case { std::vector<int> answers, indexes; int start; };
    const Case cases[] = {{{2, 2, 1}, {0, 0, 0}, 1}, {{3, 5, 1}, {0, 1, 2}, 1}, {{2, -11}, {0, 0}, -11}};
    // Stream and marker callbacks share the user data, so the test wraps both in one record.
    struct Both {
        MemoryOut out;
        MarkerCalls calls;
    };
    for (const Case& k : cases) {
        Both both{{}, {{}, k.answers}};
        const JpegCodecOutputOps ops = {
            [](void* u, int v) { return MemoryOut::ops().put_byte(&static_cast<Both*>(u)->out, v); },
            [](void* u, const uint8_t* b, int32_t n) { return MemoryOut::ops().write_block(&static_cast<Both*>(u)->out, b, n); },
            [](void* u) { return MemoryOut::ops().tell(&static_cast<Both*>(u)->out); },
            [](void* u, int64_t p) { return MemoryOut::ops().seek(&static_cast<Both*>(u)->out, p); }};
        int status = 0;
        JpegCodecContext* c = JpegCodec_CreateEncoder(
            &ops, nullptr, [](void* u, int i) { return answer_marker(&static_cast<Both*>(u)->calls, i); }, &both, 8, 8,
            72, 72, 1, 0, 75, 0, nullptr, nullptr, &status);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(JpegCodec_StartEncoder(c), k.start);
        EXPECT_EQ(both.calls.indexes, k.indexes);
        JpegCodec_CloseEncoder(c);
    }
}

uint16_t sof_height(const Bytes& jpeg) {
    const auto segments = header_segments(jpeg);
    const Segment* sof = find_segment(segments, 0xC0);
    return static_cast<uint16_t>(sof->body[1] << 8 | sof->body[2]);
}

TEST(JpegEncoder, UnknownHeightIsTakenAtClose) {
    MemoryOut out;
    Bytes image = test_image(16, 20, 3);
    ASSERT_EQ(encode(out, image, 16, 20, 3, 0, 90, 1, 0), 1);
    ASSERT_EQ(sof_height(out.bytes), 20);
    EXPECT_EQ(scan_markers(out.bytes), (std::vector<uint8_t>{0xD0, 0xD1, 0xD9}));
    // The last MCU row is rows 17-20 padded with row 20: the same scan as 24 rows whose last
    // four repeat row 20.
    const size_t row = 16 * 3;
    for (int y = 20; y < 24; ++y) image.insert(image.end(), image.begin() + 19 * row, image.begin() + 20 * row);
    MemoryOut padded;
    ASSERT_EQ(encode(padded, image, 16, 24, 3, 0, 90, 1), 1);
    const size_t sos = header_segments(out.bytes).back().offset;
    ASSERT_EQ(sos, header_segments(padded.bytes).back().offset);
    EXPECT_EQ(Bytes(out.bytes.begin() + static_cast<long>(sos), out.bytes.end()),
              Bytes(padded.bytes.begin() + static_cast<long>(sos), padded.bytes.end()));
    EXPECT_EQ(djpeg_complaints(out.bytes, "unknown-height"), "");
}

TEST(JpegEncoder, CloseAtMcuRowBoundaryEndsWithRestartThenEoi) {
    MemoryOut out;
    ASSERT_EQ(encode(out, test_image(8, 16, 1), 8, 16, 1, 0, 75, 0, 40), 1);
    EXPECT_EQ(sof_height(out.bytes), 16);
    ASSERT_GE(out.bytes.size(), 4u);
    EXPECT_EQ(Bytes(out.bytes.end() - 4, out.bytes.end()), (Bytes{0xFF, 0xD1, 0xFF, 0xD9}));
    const Decoded d = libjpeg_decode(out.bytes);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.height, 16);
}

TEST(JpegEncoder, FailedOutputIsReported) {
    MemoryOut out;
    out.fail_after = 700;
    EXPECT_EQ(encode(out, test_image(64, 64, 3), 64, 64, 3, 0, 100, 1), -11);
    out = MemoryOut{};
    out.fail_after = 3;
    EXPECT_EQ(encode(out, test_image(8, 8, 1), 8, 8, 1, 0, 75, 0), -11);
}

TEST(JpegEncoder, EverySamplingAndSizeDecodesCleanly) {
    for (int kind = 0; kind < 4; ++kind)
        for (int size = 1; size <= 17; ++size) {
            MemoryOut out;
            const Bytes image = test_image(size, size + 3, 3, static_cast<uint32_t>(size));
            ASSERT_EQ(encode(out, image, size, size + 3, 3, kind, 90, 1), 1);
            const Decoded d = libjpeg_decode(out.bytes);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.warnings, 0);
            EXPECT_EQ(d.width, size);
            EXPECT_EQ(d.height, size + 3);
            EXPECT_EQ(djpeg_complaints(out.bytes, "sizes"), "") << kind << " " << size;
        }
    for (int size = 1; size <= 17; ++size) {
        MemoryOut out;
        ASSERT_EQ(encode(out, test_image(size, size, 1), size, size, 1, 0, 75, 0), 1);
        EXPECT_EQ(djpeg_complaints(out.bytes, "gray"), "") << size;
    }
    // libjpeg stops at 65,500 pixels (its JPEG_MAX_DIMENSION): the widest file it can check.
    MemoryOut wide;
    ASSERT_EQ(encode(wide, test_image(65500, 1, 3), 65500, 1, 3, 2, 75, 1), 1);
    const Decoded d = libjpeg_decode(wide.bytes);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.width, 65500);
    EXPECT_EQ(djpeg_complaints(wide.bytes, "wide"), "");
    MemoryOut widest;
    ASSERT_EQ(encode(widest, test_image(65535, 1, 3), 65535, 1, 3, 2, 75, 1), 1);
    const auto segments = header_segments(widest.bytes);
    EXPECT_EQ(find_segment(segments, 0xC0)->body[3], 0xFF);
    EXPECT_EQ(find_segment(segments, 0xC0)->body[4], 0xFF);
    EXPECT_EQ(find_segment(segments, 0xDD)->body, (Bytes{0x10, 0x00}));  // 4,096 MCUs of 16 pixels
    EXPECT_NE(libjpeg_decode(widest.bytes).error.find("65500"), std::string::npos);
}

// cjpeg writes one segment per table; ours carries them all in one.
Bytes all_bodies(const Bytes& jpeg, uint8_t marker) {
    Bytes out;
    for (const auto& s : header_segments(jpeg))
        if (s.marker == marker) out.insert(out.end(), s.body.begin(), s.body.end());
    return out;
}

TEST(JpegEncoder, QualityMatchesCjpeg) {
    const int w = 96, h = 80;
    const struct { int kind; const char* sample; } samplings[] = {{0, "1x1"}, {1, "2x1"}, {2, "2x2"}, {3, "4x1"}};
    const Bytes image = test_image(w, h, 3, 7);
    for (const auto& s : samplings)
        for (int quality : {50, 75, 90}) {
            MemoryOut out;
            ASSERT_EQ(encode(out, image, w, h, 3, s.kind, quality, 1), 1);
            const Bytes peer = cjpeg_encode(image, w, h, 3, quality, s.sample, "peer");
            const Decoded ours = libjpeg_decode(out.bytes), theirs = libjpeg_decode(peer);
            ASSERT_TRUE(ours.ok && theirs.ok);
            // The stated tolerance: within 0.5 dB of the reference encoder at the same tables.
            EXPECT_GT(psnr(ours.pixels, image), psnr(theirs.pixels, image) - 0.5) << s.sample << " q" << quality;
            if (s.kind == 0) {
                // Same Annex K tables and scaling: DQT and DHT bodies equal cjpeg's.
                EXPECT_EQ(find_segment(header_segments(out.bytes), 0xDB)->body, all_bodies(peer, 0xDB)) << quality;
            }
        }
    for (int quality : {100}) {
        MemoryOut out;
        ASSERT_EQ(encode(out, test_image(16, 16, 3), 16, 16, 3, 0, quality, 1), 1);
        const Bytes peer = cjpeg_encode(test_image(16, 16, 3), 16, 16, 3, quality, "1x1", "peer100");
        EXPECT_EQ(find_segment(header_segments(out.bytes), 0xDB)->body, all_bodies(peer, 0xDB));
    }
}

TEST(JpegEncoder, HuffmanTablesEqualCjpegs) {
    // cjpeg writes one DHT per table in the order DC 0, AC 0, DC 1, AC 1; ours holds the same
    // tables in one segment.
    MemoryOut out;
    ASSERT_EQ(encode(out, test_image(16, 16, 3), 16, 16, 3, 0, 75, 1), 1);
    const Bytes peer = cjpeg_encode(test_image(16, 16, 3), 16, 16, 3, 75, "1x1", "dht");
    EXPECT_EQ(find_segment(header_segments(out.bytes), 0xC4)->body, all_bodies(peer, 0xC4));
}

TEST(JpegEncoder, UnconvertedComponentsRoundTripAsRgb) {
    MemoryOut out;
    const Bytes image = test_image(32, 24, 3, 3);
    ASSERT_EQ(encode(out, image, 32, 24, 3, 0, 95, 0), 1);
    const Decoded d = libjpeg_decode(out.bytes, true);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_GT(psnr(d.pixels, image), 35);
}

}  // namespace

namespace {

TEST(JpegEncoder, VectorAndPortableKernelsWriteTheSameBytes) {
    struct Case { int components, kind; };
    for (const Case k : {Case{1, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}) {
        const Bytes image = test_image(67, 45, k.components, 11);
        MemoryOut chosen;
        ASSERT_EQ(encode(chosen, image, 67, 45, k.components, k.kind, 100, 1), 1);
        jpeg_force_portable_kernels(true);
        MemoryOut portable;
        const int status = encode(portable, image, 67, 45, k.components, k.kind, 100, 1);
        jpeg_force_portable_kernels(false);
        ASSERT_EQ(status, 1);
        EXPECT_EQ(chosen.bytes, portable.bytes) << jpeg_kernels().name << " " << k.kind;
    }
    if (!jpeg_avx2_kernels()) GTEST_LOG_(INFO) << "no AVX2 here: both runs took the portable kernels";
}

// The bytes the encoder has always written, held by hashes: every sampling, gray, unconverted
// RGB and qualities from coarse to 100 (whose rounding reaches the largest AC values), each
// with the kernels chosen here and with the portable ones. A change to the transform, the
// colour conversion or the coder that moves a single bit changes a hash.
TEST(JpegEncoder, BytesStayAsTheyWere) {
    struct Case { int components, kind, quality, convert, width, height; uint64_t fnv; };
    const Case cases[] = {
        {1, 0, 75, 0, 131, 77, 0xa2ace2ae3aa84088},  {1, 0, 100, 0, 64, 64, 0xbd9be89659c4485d},
        {3, 0, 75, 1, 131, 77, 0x65e5d7b23cce61ed},  {3, 1, 75, 1, 131, 77, 0x6f21f61480a5a1b2},
        {3, 2, 75, 1, 131, 77, 0x42871f2ae314b4b0},  {3, 3, 75, 1, 131, 77, 0x7d49028e6c157620},
        {3, 2, 100, 1, 67, 45, 0xbb026f0ff92c7e6e},  {3, 2, 10, 1, 67, 45, 0x945f4dd852dfa5c7},
        {3, 0, 90, 0, 67, 45, 0x2e05d73619748c5e},   {3, 3, 100, 1, 67, 45, 0x6e586e654cd46332},
        {3, 1, 75, 0, 131, 77, 0x27a5f2af0cc41f83},  {3, 2, 75, 0, 131, 77, 0x2890aa31cba0fe27},
    };
    auto fnv1a = [](const Bytes& b) {
        uint64_t h = 14695981039346656037u;
        for (uint8_t v : b) h = (h ^ v) * 1099511628211u;
        return h;
    };
    for (const Case& k : cases)
        for (bool portable : {false, true}) {
            const Bytes image = test_image(k.width, k.height, k.components, uint32_t(k.kind + 5 * k.quality));
            jpeg_force_portable_kernels(portable);
            MemoryOut out;
            const int status = encode(out, image, k.width, k.height, k.components, k.kind, k.quality, k.convert);
            jpeg_force_portable_kernels(false);
            ASSERT_EQ(status, 1);
            EXPECT_EQ(fnv1a(out.bytes), k.fnv) << std::hex << "0x" << fnv1a(out.bytes) << std::dec << " components "
                                               << k.components << " kind " << k.kind << " quality " << k.quality
                                               << (portable ? " portable" : "");
        }
}

// The vector block coder against the portable one over blocks from empty to full, with runs
// past sixteen zeros, a last coefficient at 63, and values up to the largest a code takes; and
// both MCU coders against the portable block coder.
TEST(JpegEncoder, VectorBlockCoderEqualsPortable) {
    const JpegKernels* avx2 = jpeg_avx2_kernels();
    if (!avx2) GTEST_SKIP() << "no AVX2 here";
    const JpegKernels& portable = jpeg_portable_kernels();
    JpegCodecContext* context = JpegCodec_NewContext(nullptr, nullptr);
    ASSERT_NE(context, nullptr);
    JpegHuffmanRecord dc{}, ac{};
    ASSERT_EQ(JpegCodec_BuildHuffmanTable(context, &dc, kJpegAnnexKDcLuminance.counts, kJpegAnnexKDcLuminance.values, 16), 1);
    ASSERT_EQ(JpegCodec_BuildHuffmanTable(context, &ac, kJpegAnnexKAcLuminance.counts, kJpegAnnexKAcLuminance.values, 256), 1);
    int32_t dc_codes[16][2], ac_codes[256][2];
    jpeg_size_codes(dc.codes, 16, dc_codes);
    jpeg_size_codes(ac.codes, 256, ac_codes);
    uint32_t state = 9;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    std::vector<uint8_t> want(kJpegMaxBlockBytes * 4), got(kJpegMaxBlockBytes * 4);
    int16_t group[6][64];
    for (int trial = 0; trial < 20000; ++trial) {
        int16_t block[64];
        const uint32_t density = next() % 65;  // of 64
        const int32_t range = int32_t(1u << (next() % 11));
        for (int16_t& c : block) c = next() % 64 < density ? int16_t(int32_t(next() % uint32_t(2 * range + 1)) - range) : 0;
        if (trial % 3 == 0) block[63] = int16_t(1 + next() % 3);
        JpegBitWriter a{0, 0, want.data()}, b{0, 0, got.data()};
        int32_t dc_a = int32_t(next() % 200) - 100, dc_b = dc_a;
        portable.encode_block(a, block, &dc_a, dc_codes, ac_codes);
        avx2->encode_block(b, block, &dc_b, dc_codes, ac_codes);
        jpeg_flush_bits(a);
        jpeg_flush_bits(b);
        ASSERT_EQ(a.out - want.data(), b.out - got.data()) << trial;
        ASSERT_TRUE(std::equal(want.data(), a.out, got.data())) << trial;
        ASSERT_EQ(dc_a, dc_b);

        // The same blocks six at a time as an MCU of three components: each build's MCU coder
        // writes what the portable block coder writes block by block, pending bits carried over.
        std::memcpy(group[trial % 6], block, sizeof block);
        if (trial % 6 != 5) continue;
        const int components[6] = {0, 0, 0, 0, 1, 2};
        std::vector<uint8_t> one(kJpegMaxBlockBytes * 8), mcu(kJpegMaxBlockBytes * 8);
        JpegBitWriter single{0, 0, one.data()};
        int32_t dcs_single[3] = {5, -7, 0};
        for (int k = 0; k < 6; ++k)
            portable.encode_block(single, group[k], &dcs_single[components[k]], dc_codes, ac_codes);
        jpeg_flush_bits(single);
        for (const JpegKernels* kernels : {&portable, avx2}) {
            int32_t dcs[3] = {5, -7, 0};
            const JpegBlockCoding coding[3] = {
                {&dcs[0], dc_codes, ac_codes}, {&dcs[1], dc_codes, ac_codes}, {&dcs[2], dc_codes, ac_codes}};
            JpegBitWriter w{0, 0, mcu.data()};
            kernels->encode_blocks(w, group, components, 6, coding);
            jpeg_flush_bits(w);
            ASSERT_EQ(w.out - mcu.data(), single.out - one.data()) << kernels->name << " " << trial;
            ASSERT_TRUE(std::equal(one.data(), single.out, mcu.data())) << kernels->name << " " << trial;
            ASSERT_TRUE(std::equal(dcs, dcs + 3, dcs_single)) << kernels->name;
        }
    }
    JpegCodec_FreeHuffmanTable(context, &dc);
    JpegCodec_FreeHuffmanTable(context, &ac);
    JpegCodec_Free(context, context);
}

// The vector forward DCT against the portable one, bit for bit, from level-shifted samples and
// from a plane's bytes: flat, noisy and extreme blocks under the quantisers of qualities from 1
// to 100.
TEST(JpegEncoder, VectorForwardTransformEqualsPortable) {
    const JpegKernels* avx2 = jpeg_avx2_kernels();
    if (!avx2) GTEST_SKIP() << "no AVX2 here";
    const JpegKernels& portable = jpeg_portable_kernels();
    uint32_t state = 3;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int trial = 0; trial < 20000; ++trial) {
        uint32_t table[64];
        const uint32_t step = 1 + next() % 255;
        for (uint32_t& q : table) q = trial % 2 ? 1 + next() % 255 : step;
        JpegForwardQuant quant;
        jpeg_forward_quant_init(&quant, table);
        int16_t samples[64], want[64], got[64];
        const int kind = trial % 3;
        for (int16_t& v : samples)
            v = kind == 0 ? int16_t(int32_t(next() % 256) - 128) : kind == 1 ? int16_t(next() % 2 ? 127 : -128) : int16_t(int32_t(next() % 9) - 4);
        portable.fdct_quantize(samples, quant, want);
        avx2->fdct_quantize(samples, quant, got);
        ASSERT_EQ(0, std::memcmp(want, got, sizeof want)) << trial;
        // The same block taken from a plane, as the encoder takes its planes' blocks.
        uint8_t plane[8 * 11];
        for (int i = 0; i < 64; ++i) plane[(i / 8) * 11 + i % 8] = uint8_t(samples[i] + 128);
        for (const JpegKernels* kernels : {&portable, avx2}) {
            kernels->fdct_quantize_gray(plane, 11, quant, got);
            ASSERT_EQ(0, std::memcmp(want, got, sizeof want)) << trial << " " << kernels->name;
        }
    }
}

// The vector colour kernels against the portable ones: every RGB colour split into planes, in
// rows whose lengths leave every tail the vector steps leave, and chroma averaged over each
// sampling from planes of random, flat and extreme samples.
TEST(JpegEncoder, VectorColourKernelsEqualPortableOverEveryColour) {
    const JpegKernels* avx2 = jpeg_avx2_kernels();
    if (!avx2) GTEST_SKIP() << "no AVX2 here";
    const JpegKernels& portable = jpeg_portable_kernels();
    constexpr size_t kRow = 4096;
    std::vector<uint8_t> rgb(kRow * 3), want(kRow * 3), got(kRow * 3);
    size_t width = 0;
    for (uint32_t first = 0, row = 0; first < (1u << 24); first += uint32_t(width), ++row) {
        width = std::min<size_t>(kRow - row % 17, (1u << 24) - first);
        for (size_t i = 0; i < width; ++i) {
            // Colours in a scrambled order, so neighbours differ in every channel.
            const uint32_t colour = (uint32_t(first + i) * 2654435761u) & 0xFFFFFF;
            rgb[3 * i] = uint8_t(colour), rgb[3 * i + 1] = uint8_t(colour >> 8), rgb[3 * i + 2] = uint8_t(colour >> 16);
        }
        portable.split_ycc(rgb.data(), width, want.data(), want.data() + kRow, want.data() + 2 * kRow);
        avx2->split_ycc(rgb.data(), width, got.data(), got.data() + kRow, got.data() + 2 * kRow);
        ASSERT_EQ(want, got) << "from colour " << first << ", " << width << " pixels";
    }

    constexpr size_t kStride = 24;  // wider than an MCU's chroma, as a plane is
    std::vector<uint8_t> plane(16 * kStride);
    uint32_t state = 5;
    struct Sampling { int h, v; };
    for (const Sampling k : {Sampling{1, 1}, {2, 1}, {2, 2}})
        for (int trial = 0; trial < 3000; ++trial) {
            const int kind = trial % 3;
            for (uint8_t& v : plane) {
                state = state * 1664525u + 1013904223u;
                v = kind == 0 ? uint8_t(state >> 24) : kind == 1 ? uint8_t(state >> 31 ? 255 : 0) : uint8_t(trial);
            }
            int16_t a[64], b[64];
            portable.load_chroma(plane.data(), kStride, k.h, k.v, a);
            avx2->load_chroma(plane.data(), kStride, k.h, k.v, b);
            ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << k.h << "x" << k.v << " trial " << trial;
        }
}

// The vector loader of unconverted interleaved MCUs against the portable one, each sampling,
// over random, flat and extreme samples. The MCU sits at the very end of its rows' buffer, so
// a loader reading past its own 8h pixels of the last row reads past the buffer.
TEST(JpegEncoder, VectorMcuLoaderEqualsPortable) {
    const JpegKernels* avx2 = jpeg_avx2_kernels();
    if (!avx2) GTEST_SKIP() << "no AVX2 here";
    const JpegKernels& portable = jpeg_portable_kernels();
    struct Sampling { int h, v; };
    uint32_t state = 7;
    for (const Sampling k : {Sampling{1, 1}, {2, 1}, {2, 2}}) {
        const size_t mcu_bytes = size_t(24 * k.h), stride = mcu_bytes + 9, rows = size_t(8 * k.v);
        // Each row's MCU ends where the row does; the last row ends the buffer.
        std::vector<uint8_t> buffer(rows * stride);
        const uint8_t* mcu = buffer.data() + stride - mcu_bytes;
        for (int trial = 0; trial < 3000; ++trial) {
            const int kind = trial % 3;
            for (uint8_t& v : buffer) {
                state = state * 1664525u + 1013904223u;
                v = kind == 0 ? uint8_t(state >> 24) : kind == 1 ? uint8_t(state >> 31 ? 255 : 0) : uint8_t(trial);
            }
            int16_t want[6][64], got[6][64];
            const int luma = k.h * k.v;
            portable.load_sample_down(mcu, stride, k.h, k.v, want[0], want[luma], want[luma + 1]);
            avx2->load_sample_down(mcu, stride, k.h, k.v, got[0], got[luma], got[luma + 1]);
            ASSERT_EQ(0, std::memcmp(want, got, sizeof(int16_t) * 64 * size_t(luma + 2)))
                << k.h << "x" << k.v << " trial " << trial;
        }
    }
}

}  // namespace
