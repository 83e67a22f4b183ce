// The JBIG codec on its own: parameter checks, line sequencing over stripes and planes, the
// encoder's exact bytes and markers, and the decoder's markers (SDRST, ATMOVE, NEWLEN,
// COMMENT, unstuffed 0xFF) on streams spliced from the encoder's.
#include <gtest/gtest.h>

#include <utility>

#include "jbig_fixtures.h"

namespace {

struct ParamCase {
    const char* name;
    int32_t mode;
    uint32_t xd, yd, p, l0, mx;
    int32_t error;
};

TEST(JbigCodec, ParameterCheckTakesTheFirstFailingRule) {
    const ParamCase cases[] = {
        {"width 32768", JBIG_MODE_T85, 32768, 1, 1, 128, 0, 0},
        {"width 32769", JBIG_MODE_T85, 32769, 1, 1, 128, 0, JBIG_ERR_XD},
        {"width 0", JBIG_MODE_T85, 0, 1, 1, 128, 0, JBIG_ERR_XD},
        {"35 planes in T.43", JBIG_MODE_T43, 8, 1, 35, 128, 0, 0},
        {"36 planes in T.43", JBIG_MODE_T43, 8, 1, 36, 128, 0, JBIG_ERR_P},
        {"2 planes in T.85", JBIG_MODE_T85, 8, 1, 2, 128, 0, JBIG_ERR_P},
        {"height 0", JBIG_MODE_T85, 8, 0, 1, 128, 0, JBIG_ERR_YD},
        {"L0 0", JBIG_MODE_T85, 8, 1, 1, 0, 0, JBIG_ERR_L0},
        {"MX 127", JBIG_MODE_T85, 8, 1, 1, 128, 127, 0},
        {"MX 128", JBIG_MODE_T85, 8, 1, 1, 128, 128, JBIG_ERR_MX},
        {"width before height", JBIG_MODE_T85, 0, 0, 1, 0, 0, JBIG_ERR_XD},
    };
    for (const ParamCase& k : cases) {
        auto c = new_codec();
        CodecBytes io;
        init_encoder(c.get(), k.mode);
        jbig_set_size(c.get(), k.xd, k.yd);
        jbig_set_planes(c.get(), k.p);
        jbig_set_l0(c.get(), k.l0);
        jbig_set_mx(c.get(), k.mx);
        jbig_set_output(c.get(), &CodecBytes::sink, &io);
        EXPECT_EQ(jbig_write_header(c.get()), k.error) << k.name;
        EXPECT_EQ(io.out.size(), k.error ? 0u : 20u) << k.name << ": nothing is written for a refused header";
    }
    EXPECT_EQ(jbig_status(JBIG_ERR_XD), -2);
    EXPECT_EQ(jbig_status(JBIG_ERR_NEWLEN), -3);
    EXPECT_EQ(jbig_status(JBIG_ERR_IO), -11);
    EXPECT_EQ(jbig_status(42), 0);
}

TEST(JbigCodec, WrongCheckValuesAreError1) {
    auto c = new_codec();
    EXPECT_EQ(jbig_init_encoder(c.get(), 0, 1, 4, sizeof(JbigCodec) - 1), JBIG_ERR_CHECK);
    EXPECT_EQ(jbig_init_decoder(c.get(), 0, 2, 4, sizeof(JbigCodec)), JBIG_ERR_CHECK);
}

TEST(JbigCodec, ASetterAfterTheHeaderIsError3AndStaysSo) {
    auto c = new_codec();
    CodecBytes io;
    init_encoder(c.get());
    jbig_set_output(c.get(), &CodecBytes::sink, &io);
    ASSERT_EQ(jbig_write_header(c.get()), 0);
    EXPECT_EQ(jbig_set_l0(c.get(), 16), JBIG_ERR_STATE);
    EXPECT_EQ(jbig_start(c.get()), JBIG_ERR_STATE);
    const uint8_t line[1] = {0};
    EXPECT_EQ(jbig_encode_line(c.get(), line), JBIG_ERR_STATE);
    EXPECT_EQ(jbig_finish(c.get()), JBIG_ERR_STATE);
    EXPECT_EQ(jbig_width(c.get()), 0u) << "accessors answer 0 while an error is recorded";
}

// The (plane, line) the codec asks for, line by line, until the image is complete.
std::vector<std::pair<uint32_t, uint32_t>> sequence(uint32_t planes, uint32_t yd, uint32_t l0, uint32_t order) {
    auto c = new_codec();
    CodecBytes io;
    init_encoder(c.get(), JBIG_MODE_T43);
    jbig_set_size(c.get(), 9, yd);
    jbig_set_planes(c.get(), planes);
    jbig_set_l0(c.get(), l0);
    jbig_set_order(c.get(), order);
    jbig_set_output(c.get(), &CodecBytes::sink, &io);
    EXPECT_EQ(jbig_write_header(c.get()), 0);
    EXPECT_EQ(jbig_start(c.get()), 0);
    std::vector<std::pair<uint32_t, uint32_t>> seq;
    const uint8_t line[2] = {0x5A, 0x80};
    while (jbig_line(c.get()) < yd) {
        seq.emplace_back(jbig_plane(c.get()), jbig_line(c.get()));
        EXPECT_EQ(jbig_encode_line(c.get(), line), 0);
    }
    EXPECT_EQ(jbig_line(c.get()), yd);
    EXPECT_EQ(jbig_plane(c.get()), planes);
    EXPECT_EQ(jbig_line_in_stripe(c.get()), l0);
    EXPECT_EQ(sdnorm_offsets(io.out).size(), size_t(planes) * ((yd + l0 - 1) / l0));
    return seq;
}

TEST(JbigCodec, StripesAndPlanesFollowTheOrder) {
    std::vector<std::pair<uint32_t, uint32_t>> smid, ileave;
    for (uint32_t s = 0; s < 3; ++s)
        for (uint32_t p = 0; p < 3; ++p)
            for (uint32_t y = s * 128; y < std::min(300u, s * 128 + 128); ++y) smid.emplace_back(p, y);
    for (uint32_t p = 0; p < 3; ++p)
        for (uint32_t y = 0; y < 300; ++y) ileave.emplace_back(p, y);
    EXPECT_EQ(sequence(3, 300, 128, JBIG_ORDER_ILEAVE | JBIG_ORDER_SMID), smid);
    EXPECT_EQ(sequence(3, 300, 128, JBIG_ORDER_ILEAVE), ileave);
    EXPECT_EQ(sequence(1, 300, 128, 0).size(), 300u);
}

TEST(JbigCodec, StripeMarkersFollowTheStripeHeight) {
    const struct { uint32_t yd, l0; size_t markers; } cases[] = {{300, 128, 3}, {256, 128, 2}, {257, 128, 3}, {1, 128, 1}, {5, 1, 5}};
    for (const auto& k : cases) {
        const Bytes s = codec_encode(page_image(40, k.yd, k.yd), k.l0);
        const std::vector<size_t> at = sdnorm_offsets(s);
        ASSERT_EQ(at.size(), k.markers) << k.yd << " lines of " << k.l0;
        EXPECT_EQ(at.back() + 2, s.size()) << "the last stripe ends the stream";
    }
    // Stripes of 128, 128 and 44 lines: the decoder meets each end marker after its last line.
    const BitImage img = page_image(40, 300, 5);
    const Decoded d = codec_decode(codec_encode(img, 128));
    EXPECT_EQ(d.error, 0);
    EXPECT_TRUE(same_pixels(d.img, img));
}

TEST(JbigCodec, OneWhitePixelWritesTheDocumentedHeader) {
    BitImage img = make_image(1, 1);
    const Bytes s = codec_encode(img);
    const Bytes bih = {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x80, 0, 0, 0, 0};
    ASSERT_GE(s.size(), 22u);
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 20), bih);
    EXPECT_EQ(s[s.size() - 2], 0xFF);
    EXPECT_EQ(s.back(), 0x02);
    EXPECT_EQ(sdnorm_offsets(s).size(), 1u);
}

TEST(JbigCodec, CodedBytesAreStuffedAndNoStripeEndsInAZero) {
    for (uint32_t seed = 0; seed < 6; ++seed) {
        const uint32_t options = seed % 2 ? JBIG_OPTION_TPBON : JBIG_OPTION_LRLTWO;
        const Bytes s = codec_encode(page_image(301, 90, seed), 16, options);
        for (size_t i = 20; i + 1 < s.size(); ++i) {
            if (s[i] != 0xFF) continue;
            ASSERT_TRUE(s[i + 1] == 0x00 || s[i + 1] == 0x02) << "seed " << seed << " at " << i;
            // A 0x00 before the marker is only ever the stuffing of an 0xFF.
            if (s[i + 1] == 0x02 && s[i - 1] == 0x00) {
                EXPECT_EQ(s[i - 2], 0xFF) << "seed " << seed << " at " << i;
            }
            ++i;
        }
    }
}

TEST(JbigCodec, TypicalPredictionOfAWhitePageCodesOnlyTheLineFlags) {
    // Were any pixel coded, the stripe data would depend on the width.
    const Bytes narrow = codec_encode(make_image(8, 300), 128, JBIG_OPTION_TPBON);
    const Bytes wide = codec_encode(make_image(32768, 300), 128, JBIG_OPTION_TPBON);
    EXPECT_EQ(Bytes(narrow.begin() + 20, narrow.end()), Bytes(wide.begin() + 20, wide.end()));
    EXPECT_LT(narrow.size(), 40u);
}

TEST(JbigCodec, FinishingEarlyLeavesTheStripeOpen) {
    auto c = new_codec();
    CodecBytes io;
    init_encoder(c.get());
    jbig_set_size(c.get(), 16, 200);
    jbig_set_l0(c.get(), 200);
    jbig_set_output(c.get(), &CodecBytes::sink, &io);
    ASSERT_EQ(jbig_write_header(c.get()), 0);
    ASSERT_EQ(jbig_start(c.get()), 0);
    const BitImage img = page_image(16, 100, 3);
    for (uint32_t y = 0; y < 100; ++y) ASSERT_EQ(jbig_encode_line(c.get(), img.row(y)), 0);
    EXPECT_EQ(jbig_finish(c.get()), 0);
    EXPECT_TRUE(sdnorm_offsets(io.out).empty());
}

// ---- decoder markers on spliced streams ----

Bytes bih_of(uint32_t xd, uint32_t yd, uint32_t l0, uint8_t mx, uint8_t options) {
    auto be = [](uint32_t v) { return Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; };
    Bytes b = {0, 0, 1, 0};
    for (uint32_t v : {xd, yd, l0}) {
        Bytes x = be(v);
        b.insert(b.end(), x.begin(), x.end());
    }
    b.insert(b.end(), {mx, 0, 0, options});
    return b;
}

BitImage rows_of(const BitImage& img, uint32_t from, uint32_t count) {
    BitImage part = make_image(img.width, count);
    std::memcpy(part.bits.data(), img.row(from), size_t(count) * img.stride());
    return part;
}

Bytes stripes_of(const Bytes& s) { return Bytes(s.begin() + 20, s.end()); }

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(JbigDecoder, SdrstStartsTheNextStripeAfresh) {
    // Each half coded as an image of its own (fresh contexts, white above, default AT): with
    // the first stripe ended by SDRST the two halves decode as one image.
    const BitImage img = page_image(77, 64, 9);
    Bytes first = stripes_of(codec_encode(rows_of(img, 0, 32), 32, JBIG_OPTION_TPBON));
    const Bytes second = stripes_of(codec_encode(rows_of(img, 32, 32), 32, JBIG_OPTION_TPBON));
    first.back() = 0x03;
    const Decoded d = codec_decode(cat({bih_of(77, 64, 32, 0, JBIG_OPTION_TPBON), first, second}));
    EXPECT_EQ(d.error, 0);
    EXPECT_TRUE(same_pixels(d.img, img));
    // With SDNORM instead, the second stripe is decoded against the wrong contexts.
    first.back() = 0x02;
    const Decoded wrong = codec_decode(cat({bih_of(77, 64, 32, 0, JBIG_OPTION_TPBON), first, second}));
    EXPECT_FALSE(wrong.error == 0 && same_pixels(wrong.img, img));
}

TEST(JbigDecoder, AtMoveTakesEffectAtItsLineOfTheStripe) {
    const BitImage img = page_image(64, 32, 4);
    const Bytes s = codec_encode(img, 32, 0, 10);
    const Bytes atmove = {0xFF, 0x06, 0, 0, 0, 5, 10, 0};
    const Decoded d = codec_decode(cat({Bytes(s.begin(), s.begin() + 20), atmove, stripes_of(s)}));
    ASSERT_EQ(d.error, 0);
    EXPECT_EQ(Bytes(d.img.bits.begin(), d.img.bits.begin() + 5 * 8), Bytes(img.bits.begin(), img.bits.begin() + 5 * 8))
        << "lines 0 to 4 use the default AT pixel";
    EXPECT_NE(Bytes(d.img.bits.begin() + 5 * 8, d.img.bits.begin() + 6 * 8), Bytes(img.bits.begin() + 5 * 8, img.bits.begin() + 6 * 8))
        << "line 5 is decoded with the moved AT pixel";
}

TEST(JbigDecoder, AtMoveOutsideMxIsRefused) {
    const Bytes s = codec_encode(page_image(64, 8, 4), 8, 0, 4);
    const Bytes cases[] = {{0xFF, 0x06, 0, 0, 0, 1, 5, 0}, {0xFF, 0x06, 0, 0, 0, 1, 2, 1}};
    const int32_t errors[] = {JBIG_ERR_AT_TX, JBIG_ERR_AT_TY};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(codec_decode(cat({Bytes(s.begin(), s.begin() + 20), cases[i], stripes_of(s)})).error, errors[i]);
}

TEST(JbigDecoder, NewlenOnlyShortensWithVlength) {
    const BitImage img = page_image(50, 300, 2);
    const Bytes s = codec_encode(img, 128, JBIG_OPTION_VLENGTH);
    const size_t first_end = sdnorm_offsets(s)[0] + 2;
    const Bytes stripe0(s.begin() + 20, s.begin() + long(first_end));
    auto newlen = [](uint32_t v) { return Bytes{0xFF, 0x05, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; };
    const struct { const char* name; uint8_t options; uint32_t yd; int32_t error; uint32_t lines; } cases[] = {
        {"shorter", JBIG_OPTION_VLENGTH, 128, 0, 128},
        {"without VLENGTH", 0, 128, JBIG_ERR_NEWLEN, 128},
        {"longer", JBIG_OPTION_VLENGTH, 400, JBIG_ERR_NEWLEN, 128},
        {"zero", JBIG_OPTION_VLENGTH, 0, JBIG_ERR_NEWLEN, 128},
        {"below the lines delivered", JBIG_OPTION_VLENGTH, 100, JBIG_ERR_NEWLEN, 128},
    };
    for (const auto& k : cases) {
        const Decoded d = codec_decode(cat({bih_of(50, 300, 128, 0, k.options), stripe0, newlen(k.yd)}));
        EXPECT_EQ(d.error, k.error) << k.name;
        // A refused marker is met as soon as the data shows the stripe's end.
        if (k.error == 0) {
            EXPECT_EQ(d.lines, k.lines) << k.name;
        }
        EXPECT_LE(d.lines, k.lines) << k.name;
        EXPECT_TRUE(std::equal(d.img.bits.begin(), d.img.bits.begin() + long(d.lines) * img.stride(), img.bits.begin())) << k.name;
    }
}

TEST(JbigDecoder, EmptyCommentBetweenStripesIsSkipped) {
    const BitImage img = page_image(50, 40, 8);
    const Bytes s = codec_encode(img, 16);
    const size_t first_end = sdnorm_offsets(s)[0] + 2;
    const Bytes comment = {0xFF, 0x07, 0, 0, 0, 0};
    const Decoded d = codec_decode(cat({Bytes(s.begin(), s.begin() + long(first_end)), comment, Bytes(s.begin() + long(first_end), s.end())}));
    EXPECT_EQ(d.error, 0);
    EXPECT_TRUE(same_pixels(d.img, img));
}

TEST(JbigDecoder, AnUnstuffedFFIsDataFollowedByTheNextByte) {
    // A stream whose data holds FF 00 01 decodes the same with FF 01.
    for (uint32_t seed = 0; seed < 400; ++seed) {
        const BitImage img = page_image(200, 60, seed);
        const Bytes s = codec_encode(img, 60);
        for (size_t i = 20; i + 2 < s.size(); ++i) {
            if (s[i] != 0xFF || s[i + 1] != 0x00 || s[i + 2] != 0x01) continue;
            Bytes unstuffed = s;
            unstuffed.erase(unstuffed.begin() + long(i) + 1);
            const Decoded d = codec_decode(unstuffed);
            EXPECT_EQ(d.error, 0);
            EXPECT_TRUE(same_pixels(d.img, img));
            return;
        }
    }
    FAIL() << "no stream with FF 00 01 among the seeds";
}

TEST(JbigDecoder, AbortAndAMissingEndMarkerAreErrors) {
    const Bytes s = codec_encode(page_image(50, 16, 1), 16);
    Bytes abort = s;
    abort.back() = 0x04;
    EXPECT_EQ(codec_decode(abort).error, JBIG_ERR_ABORT);
    Bytes other = s;
    other.back() = 0x10;
    EXPECT_NE(codec_decode(other).error, 0);
    Bytes data_after = s;
    data_after[data_after.size() - 2] = 0x11;
    data_after.back() = 0x22;
    EXPECT_NE(codec_decode(data_after).error, 0);
}

}  // namespace
