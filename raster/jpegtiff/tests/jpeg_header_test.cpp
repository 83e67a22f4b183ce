// The marker segment reader: statuses of strict and tolerant reading over built streams, the
// table arrays it builds, the option made from a tables-only stream, and cjpeg's files read
// field by field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "ByteArrayInputStorage.h"
#include "RstReadJPEGHeader.h"
#include "RstStatus.h"
#include "jpeg_fixtures.h"

namespace {

const Bytes kDQT = [] {
    Bytes b = {0xFF, 0xDB, 0, 67, 0x00};
    for (int i = 0; i < 64; ++i) b.push_back(uint8_t(i + 1));
    return b;
}();
const Bytes kDHT = {0xFF, 0xC4, 0, 20, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                    0xFF, 0xC4, 0, 20, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kSOF = {0xFF, 0xC0, 0, 11, 8, 0, 6, 0, 9, 1, 1, 0x11, 0};
const Bytes kSOS = {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0};

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kSOI = {0xFF, 0xD8};
const Bytes kEOI = {0xFF, 0xD9};
Bytes stream(const Bytes& before_sof, const Bytes& sof = kSOF, const Bytes& sos = kSOS) {
    return cat({kSOI, before_sof, kDQT, kDHT, sof, sos, {0x3F}, kEOI});
}

// The status, with any thrown status standing for it.
int status_of(const Bytes& bytes, bool strict) {
    ByteArrayInputStorage in(bytes.data(), int(bytes.size()));
    try {
        RstReadJPEGHeader h(&in, strict);
        return h.status();
    } catch (const RstStatus& s) {
        return 1000 + s.status();
    }
}

TEST(JpegHeader, StatusesOfStrictAndTolerantReading) {
    struct Case {
        const char* what;
        Bytes bytes;
        int strict, tolerant;
    };
    const Case cases[] = {
        {"clean", stream({}), 1, 1},
        {"stray bytes", stream({0x12, 0x34}), 13, 13},
        {"fill bytes and stuffed zero", stream({0xFF, 0xFF, 0xFF, 0x00}), 1, 1},
        {"DNL", stream({0xFF, 0xDC, 0, 4, 0, 8}), -13, -13},
        {"DAC", stream({0xFF, 0xCC, 0, 4, 0, 8}), -13, -13},
        {"JPG", stream({0xFF, 0xC8, 0, 2}), -13, -13},
        {"DHP", stream({0xFF, 0xDE, 0, 2}), -13, -13},
        {"EXP", stream({0xFF, 0xDF, 0, 3, 0}), -13, -13},
        {"RST before a scan", stream({0xFF, 0xD3}), -13, -13},
        {"JPG0", stream({0xFF, 0xF0, 0, 4, 1, 2}), 14, 14},
        {"reserved FFFD", stream({0xFF, 0xFD, 0, 4, 1, 2}), 14, 14},
        {"precision 16", stream({}, {0xFF, 0xC0, 0, 11, 16, 0, 6, 0, 9, 1, 1, 0x11, 0}), -13, -13},
        {"0 components", stream({}, {0xFF, 0xC0, 0, 8, 8, 0, 6, 0, 9, 0}), -13, -13},
        {"5 components", stream({}, {0xFF, 0xC0, 0, 23, 8, 0, 6, 0, 9, 5, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0, 4,
                                     0x11, 0, 5, 0x11, 0}), -13, -13},
        {"progressive", stream({}, {0xFF, 0xC2, 0, 11, 8, 0, 6, 0, 9, 1, 1, 0x11, 0}), 1, 1},
        {"lossless", stream({}, {0xFF, 0xC3, 0, 11, 8, 0, 6, 0, 9, 1, 1, 0x11, 0}), 1, 1},
        {"scan of 5", stream({}, kSOF, {0xFF, 0xDA, 0, 16, 5, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0, 63, 0}), -13, -13},
        {"selector 4", stream({}, kSOF, {0xFF, 0xDA, 0, 8, 1, 1, 0x40, 0, 63, 0}), -13, -13},
        {"Se below Ss", stream({}, kSOF, {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 5, 4, 0}), -13, -13},
        {"Ah 14", stream({}, kSOF, {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0xE0}), -13, -13},
        {"Ns 0", stream({}, kSOF, {0xFF, 0xDA, 0, 6, 0, 0, 63, 0}), 1, 1},
        {"no DQT", cat({kSOI, kDHT, kSOF, kSOS, kEOI}), -13, 1},
        {"no DHT", cat({kSOI, kDQT, kSOF, kSOS, kEOI}), -13, 1},
        {"only DC tables", cat({kSOI, kDQT, Bytes(kDHT.begin(), kDHT.begin() + 22), kSOF, kSOS}), 1, 1},
        {"empty DQT", cat({kSOI, {0xFF, 0xDB, 0, 2}, kDHT, kSOF, kSOS}), 1, 1},
        {"leading bytes", cat({{0x00, 0x41}, stream({})}), -12, 13},
        {"fill before SOI", cat({{0xFF}, stream({})}), -12, 1},
        {"ends after SOI", kSOI, -11, -11},
        {"reserved marker, then the end", {0xFF, 0xD8, 0xFF, 0xF0, 0, 4, 1, 2}, -11, -11},
        {"cut in a segment", {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0}, -13, -13},
        // Tables that do not fill their segment exactly fail it without reading the next one.
        {"DQT table past its segment", stream({0xFF, 0xDB, 0, 10, 0x01, 1, 2, 3, 4, 5, 6, 7}), -13, -13},
        {"DQT short of its segment", stream(cat({{0xFF, 0xDB, 0, 68}, Bytes(kDQT.begin() + 4, kDQT.end()), {0}})),
         -13, -13},
        {"DHT values past its segment", stream({0xFF, 0xC4, 0, 19, 0x00, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0}), -13, -13},
        {"APP length 1", stream({0xFF, 0xE0, 0, 1}), -13, -13},
        {"COM length 0", stream({0xFF, 0xFE, 0, 0}), -13, -13},
        {"DQT Tq 4 while building", stream(cat({{0xFF, 0xDB, 0, 67, 0x04}, Bytes(64, 1)})), 1000 - 4, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(status_of(c.bytes, true), c.strict) << c.what;
        EXPECT_EQ(status_of(c.bytes, false), c.tolerant) << c.what;
    }
}

TEST(JpegHeader, TablesOnlyStreamAndItsOption) {
    const Bytes bytes = cat({kSOI, kDQT, kDHT, kEOI, {0xAB, 0xCD}});
    ByteArrayInputStorage in(bytes.data(), int(bytes.size()));
    RstReadJPEGHeader h(&in, true);
    EXPECT_EQ(h.status(), 1);
    EXPECT_EQ(in.tell(), int(bytes.size()) - 2);  // after EOI
    EXPECT_EQ(h.header().width, 0u);
    EXPECT_EQ(h.header().height, 0u);
    ASSERT_TRUE(h.quantization_tables());
    ASSERT_TRUE((*h.quantization_tables())[0]);
    EXPECT_EQ((*(*h.quantization_tables())[0])[1], 2u);  // zigzag entry 1 sits at natural 1
    EXPECT_EQ((*(*h.quantization_tables())[0])[8], 3u);  // zigzag entry 2 at natural 8
    EXPECT_EQ(h.quantization_tables().get(), h.quantization_tables().get());  // built once
    ASSERT_TRUE(h.huffman_tables() && h.ac_huffman_tables());
    EXPECT_TRUE((*h.huffman_tables())[0]);
    EXPECT_TRUE((*h.ac_huffman_tables())[0]);
    EXPECT_FALSE((*h.ac_huffman_tables())[1]);
    std::unique_ptr<RstJPEGOption> option(h.create_option(nullptr));
    ASSERT_TRUE(option && option->tables);
    EXPECT_EQ(option->tables->quantization_tables[0].get(), (*h.quantization_tables())[0].get());
    EXPECT_EQ(option->tables->dc_huffman_tables.size(), 4u);

    // A header without a kind takes the fallback's.
    const Bytes only_q = cat({kSOI, kDQT, kEOI});
    ByteArrayInputStorage in2(only_q.data(), int(only_q.size()));
    RstReadJPEGHeader q(&in2, true);
    std::unique_ptr<RstJPEGOption> with(q.create_option(option.get()));
    ASSERT_TRUE(with && with->tables);
    EXPECT_EQ(with->tables->ac_huffman_tables[0].get(), option->tables->ac_huffman_tables[0].get());
    std::unique_ptr<RstJPEGOption> without(q.create_option(nullptr));
    EXPECT_TRUE(without->tables->ac_huffman_tables.empty());
}

TEST(JpegHeader, LaterTablesReplaceEarlierAndSegmentsAreKept) {
    Bytes second = kDQT;
    second[5] = 99;
    const Bytes bytes = stream(cat({{0xFF, 0xE1, 0, 4, 'x', 'y'}, {0xFF, 0xEF, 0, 3, 'z'}, {0xFF, 0xFE, 0, 3, 'a'},
                                    {0xFF, 0xFE, 0, 4, 'b', 'c'}, {0xFF, 0xDD, 0, 4, 0, 7}, second}));
    ByteArrayInputStorage in(bytes.data(), int(bytes.size()));
    in.seek(0);
    RstReadJPEGHeader h(&in, true);
    ASSERT_EQ(h.status(), 1);
    EXPECT_EQ(in.tell(), 0);  // put back for the decoder
    EXPECT_EQ((*(*h.quantization_tables())[0])[0], 1u);  // the later DQT (kDQT after `second`)
    ASSERT_EQ(h.applications.segments.size(), 2u);
    EXPECT_EQ(h.applications.segments[1].marker, 0xFFEF);
    EXPECT_EQ(h.applications.segments[0].payload, (Bytes{'x', 'y'}));
    EXPECT_EQ(h.comment.bytes, (Bytes{'b', 'c'}));
    EXPECT_EQ(h.restart_interval.ri, 7);
    EXPECT_EQ(h.frame_header.x, 9);
    EXPECT_EQ(h.frame_header.y, 6);
    EXPECT_EQ(h.header().encode_type, RST_ENCODE_JPEG);
    EXPECT_EQ(h.scan_header.ns, 1);
}

TEST(JpegHeader, ReadsCjpegFiles) {
    struct Case {
        const char* sampling;
        int components;
        int32_t word;
    };
    const Case cases[] = {{"1x1", 3, 0x11101110}, {"2x1", 3, 0x12201110}, {"2x2", 3, 0x12201220},
                          {"4x1", 3, 0x14401110}, {"1x1", 1, 0x11101110}};
    for (const Case& c : cases) {
        const Bytes jpeg = cjpeg_encode(test_image(33, 17, c.components), 33, 17, c.components, 75, c.sampling,
                                        "hdr" + std::string(c.sampling));
        ASSERT_FALSE(jpeg.empty());
        ByteArrayInputStorage in(jpeg.data(), int(jpeg.size()));
        RstReadJPEGHeader h(&in, true);
        EXPECT_EQ(h.status(), 1) << c.sampling;
        EXPECT_EQ(h.header().width, 33u);
        EXPECT_EQ(h.header().height, 17u);
        EXPECT_EQ(h.header().samples_per_pixel, c.components);
        EXPECT_EQ(RstJPEGSampling::packed_factors(h.frame_header.components), c.word) << c.sampling;
        // cjpeg writes its tables in DQT and DHT order; DHT's values must round-trip.
        const std::vector<Segment> segs = header_segments(jpeg);
        const Segment* dht = find_segment(segs, 0xC4);
        ASSERT_TRUE(dht);
        const auto& t = h.huffman.segments[0].tables[0];
        EXPECT_EQ(t.class_id, dht->body[0]);
        EXPECT_EQ(Bytes(t.counts.begin(), t.counts.end()), Bytes(dht->body.begin() + 1, dht->body.begin() + 17));
    }
}

}  // namespace
