// Quarter-turn rotation, plain and tile-wise: the front end's choices and refusals, padding
// bits, short sources, line positioning, and every layout and angle on random images against
// netpbm's pamflip and numpy's rot90, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "RstContext.h"
#include "RstRotate90.h"
#include "RstRotate90Block.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

struct Layout {
    int pixel_bits;
    int bits, samples;
};
constexpr Layout kLayouts[] = {{1, 1, 1}, {8, 8, 1}, {24, 8, 3}, {32, 8, 4}};

std::vector<Bytes> rotate(const RstHeader& h, const std::vector<Bytes>& lines, int angle, bool block = false,
                          uint32_t block_size = 0) {
    LineSource* src = LineSource::create(h, lines);
    RstRead* r = block_size ? RstRotate90Block::create(src, angle, block_size) : RstRotate90::create(src, angle, block);
    std::vector<Bytes> out = drain(r);
    r->release();
    return out;
}

Bytes joined(const std::vector<Bytes>& lines) {
    Bytes all;
    for (const Bytes& l : lines) all.insert(all.end(), l.begin(), l.end());
    return all;
}

void write_file(const std::string& path, const std::string& head, const Bytes& body) {
    std::ofstream out(path, std::ios::binary);
    out << head;
    out.write(reinterpret_cast<const char*>(body.data()), std::streamsize(body.size()));
}

// The image through pamflip, its raster without the netpbm header.
Bytes pamflip(const Layout& l, uint32_t w, uint32_t h, const Bytes& raster, int angle) {
    std::ostringstream head;
    if (l.pixel_bits == 1) head << "P4\n" << w << " " << h << "\n";
    else if (l.pixel_bits == 8) head << "P5\n" << w << " " << h << "\n255\n";
    else if (l.pixel_bits == 24) head << "P6\n" << w << " " << h << "\n255\n";
    else head << "P7\nWIDTH " << w << "\nHEIGHT " << h << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    const std::string in = fixture_path("rotate_in.pam");
    write_file(in, head.str(), raster);
    const char* flip = angle == 90 ? "-cw" : angle == 180 ? "-r180" : "-ccw";
    FileBytes out = make_fixture("rotate_out.pam", std::string("pamflip ") + flip + " '" + in + "' > \"$OUT\"");
    EXPECT_FALSE(out.empty()) << "pamflip ran";
    // The header ends after the maxval line (or ENDHDR); PBM has no maxval.
    size_t at = 0;
    if (l.pixel_bits == 32) {
        const std::string text(out.begin(), out.end());
        at = text.find("ENDHDR\n") + 7;
    } else {
        int fields = l.pixel_bits == 1 ? 3 : 4;
        while (fields > 0 && at < out.size()) {
            while (at < out.size() && std::isspace(out[at])) ++at;
            while (at < out.size() && !std::isspace(out[at])) ++at;
            --fields;
        }
        ++at;  // the single whitespace before the raster
    }
    return Bytes(out.begin() + std::ptrdiff_t(std::min(at, out.size())), out.end());
}

Bytes numpy_rot90(const Layout& l, uint32_t w, uint32_t h, const Bytes& raster, int angle) {
    const std::string path = fixture_path("rotate_in.raw");
    write_file(path, "", raster);
    std::ostringstream program;
    const int k = angle == 90 ? -1 : angle == 180 ? 2 : 1;
    program << "import sys\nimport numpy as np\n"
            << "d = np.frombuffer(open(sys.argv[1], 'rb').read(), np.uint8)\n";
    if (l.pixel_bits == 1)
        program << "a = np.unpackbits(d.reshape(" << h << ", " << (w + 7) / 8 << "), axis=1)[:, :" << w << "]\n"
                << "r = np.packbits(np.rot90(a, " << k << "), axis=1)\n";
    else
        program << "r = np.rot90(d.reshape(" << h << ", " << w << ", " << l.pixel_bits / 8 << "), " << k << ")\n";
    program << "print(np.ascontiguousarray(r).tobytes().hex())\n";
    const std::string hex = run_python(program.str(), path);
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size() && hex[i] != '\n'; i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(RstRotate90, AnglesAreNormalisedAndZeroReturnsTheSource) {
    const RstHeader h = image_header(7, 5, 8, 1);
    const std::vector<Bytes> lines = random_lines(h, 1);
    for (int angle : {0, 360, -360}) {
        LineSource* src = LineSource::create(h, lines);
        EXPECT_EQ(RstRotate90::create(src, angle, false), src) << angle;
        src->release();
    }
    EXPECT_EQ(rotate(h, lines, -90), rotate(h, lines, 270));
    EXPECT_EQ(rotate(h, lines, 450), rotate(h, lines, 90));
    LineSource* src = LineSource::create(h, lines);
    EXPECT_EQ(thrown_status([&] { RstRotate90::create(src, 45, false); }), RST_ERROR_ARGUMENT);
    src->release();
    EXPECT_EQ(thrown_status([] { RstRotate90::create(nullptr, 90, false); }), RST_ERROR_ARGUMENT);
}

TEST(RstRotate90, LayoutsNoFormTakesAreRefused) {
    struct Case {
        const char* name;
        RstHeader h;
        int status;
    } cases[] = {
        {"8-bit two channels", image_header(4, 4, 8, 2), RST_ERROR_COMBINATION},
        {"16-bit", image_header(4, 4, 16, 1), RST_ERROR_COMBINATION},
        {"1-bit three channels", image_header(4, 4, 1, 3), RST_ERROR_COMBINATION},
        {"1-bit coded", image_header(4, 4, 1, 1, RST_ENCODE_MMR), RST_ERROR_COMBINATION},
        // JPEG data of 8-bit gray reaches the 8-bit form, which refuses the coding.
        {"JPEG 8-bit", image_header(4, 4, 8, 1, RST_ENCODE_JPEG), RST_ERROR_UNSUITABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSource* src = LineSource::create(c.h, {});
        EXPECT_EQ(thrown_status([&] { RstRotate90::create(src, 90, true); }), c.status);
        src->release();
    }
    LineSource* src = LineSource::create(image_header(4, 4, 8, 1, RST_ENCODE_JPEG), {});
    EXPECT_EQ(thrown_status([&] { RstRotate90_8::create(src, 90); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(thrown_status([&] { RstRotate90_24_270::create(src); }), RST_ERROR_UNSUITABLE);
    src->release();
    EXPECT_EQ(thrown_status([] { RstRotate90_32_180::create(nullptr); }), RST_ERROR_ARGUMENT);
}

TEST(RstRotate90, OneBitPaddingComesOutZero) {
    // Source padding bits all 1: they must neither show nor leak into the output's padding.
    const RstHeader wide = image_header(13, 1, 1, 1);
    std::vector<Bytes> line{{0xA5, 0xBF}};
    const std::vector<Bytes> half = rotate(wide, line, 180);
    ASSERT_EQ(half.size(), 1u);
    ASSERT_EQ(half[0].size(), 2u);
    // 1010 0101 1011 1 reversed is 1 1101 1010 0101.
    EXPECT_EQ(half[0], (Bytes{0xED, 0x28}));

    const RstHeader tall = image_header(3, 10, 1, 1);
    std::vector<Bytes> lines(10, Bytes{0xFF});
    for (bool block : {false, true}) {
        const std::vector<Bytes> quarter = rotate(tall, lines, 90, block);
        ASSERT_EQ(quarter.size(), 3u);
        for (const Bytes& l : quarter) EXPECT_EQ(l, (Bytes{0xFF, 0xC0})) << block;
    }
}

TEST(RstRotate90, EmptyAndShortSources) {
    const RstHeader empty = image_header(6, 0, 8, 1);
    LineSource* src = LineSource::create(empty, {});
    RstRead* r = RstRotate90::create(src, 90, false);
    const RstHeader out(r);
    EXPECT_EQ(out.width, 0u);
    EXPECT_EQ(out.height, 6u);
    EXPECT_TRUE(drain(r).empty());
    r->release();

    const RstHeader h = image_header(6, 4, 8, 1);
    LineSource* short_src = LineSource::create(h, random_lines(h, 2), 0, 3);
    EXPECT_EQ(thrown_status([&] { RstRotate90::create(short_src, 90, false); }), RST_ERROR_UNSUITABLE);
    short_src->release();
}

TEST(RstRotate90, SkipStopsAtTheEndAndResetStartsFromTheStoredImage) {
    const RstHeader h = image_header(5, 3, 8, 3);
    const std::vector<Bytes> lines = random_lines(h, 3);
    for (bool block : {false, true}) {
        LineSource* src = LineSource::create(h, lines);
        RstRead* r = RstRotate90::create(src, 90, block);
        // The plain form holds the image and has let the source go; the tile-wise keeps it.
        EXPECT_EQ(r->inputs().empty(), !block);
        Bytes first(size_t(r->read_size()));
        ASSERT_EQ(r->read(first.data()), 9);
        EXPECT_EQ(r->skip(10), 4);
        EXPECT_EQ(r->skip(1), 0);
        Bytes again(first.size());
        EXPECT_EQ(r->read(again.data()), 0);
        r->reset();
        ASSERT_EQ(r->read(again.data()), 9);
        EXPECT_EQ(again, first);
        if (block) {
            EXPECT_EQ(src->resets, 0);
        }
        r->release();
    }
}

TEST(RstRotate90, EveryLayoutAndAngleMatchesPamflipAndNumpy) {
    const std::pair<uint32_t, uint32_t> sizes[] = {{37, 23}, {8, 13}, {65, 9}, {1, 17}, {130, 70}};
    uint32_t seed = 10;
    for (const Layout& l : kLayouts) {
        for (auto [w, hgt] : sizes) {
            const RstHeader h = image_header(w, hgt, l.bits, l.samples);
            std::vector<Bytes> lines = random_lines(h, ++seed);
            if (l.pixel_bits == 1) clean_padding(lines, w);
            const Bytes raster = joined(lines);
            for (int angle : {90, 180, 270}) {
                SCOPED_TRACE(std::to_string(l.pixel_bits) + " bits " + std::to_string(w) + "x" + std::to_string(hgt) +
                             " at " + std::to_string(angle));
                const Bytes plain = joined(rotate(h, lines, angle));
                EXPECT_EQ(plain, pamflip(l, w, hgt, raster, angle));
                EXPECT_EQ(plain, numpy_rot90(l, w, hgt, raster, angle));
                // The tile-wise form gives the same bytes, padding included.
                if (l.pixel_bits != 32 && angle != 180) {
                    for (uint32_t b : l.pixel_bits == 1 ? std::vector<uint32_t>{8, 16, 32} : std::vector<uint32_t>{8, 24, 200}) {
                        EXPECT_EQ(joined(rotate(h, lines, angle, false, b)), plain) << "block " << b;
                    }
                }
            }
        }
    }
}

TEST(RstRotate90Block, RotatedImageGeometry) {
    const RstHeader h = image_header(1000, 700, 8, 1);
    const std::vector<Bytes> lines = random_lines(h, 4);
    struct Case {
        int angle;
        uint64_t first;
    } cases[] = {{90, 100}, {270, 0}};
    for (const Case& c : cases) {
        LineSource* src = LineSource::create(h, lines);
        auto* r = dynamic_cast<RstRotate90Block*>(RstRotate90Block::create(src, c.angle, 200));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->padded_height(), 800u);
        EXPECT_EQ(r->padded_width(), 1000u);
        EXPECT_EQ(r->line_stride(), 800u);
        EXPECT_EQ(r->first_line_offset(), c.first) << c.angle;
        EXPECT_EQ(r->read_size(), 700);
        r->release();
    }
    // Smaller than one block both ways: a single tile.
    const RstHeader small = image_header(5, 3, 8, 1);
    LineSource* src = LineSource::create(small, random_lines(small, 5));
    auto* r = dynamic_cast<RstRotate90Block*>(RstRotate90Block::create(src, 90, 8));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->padded_height(), 8u);
    EXPECT_EQ(r->padded_width(), 8u);
    r->release();
}

TEST(RstRotate90Block, OneBitBlockSizesFitToTiles) {
    const RstHeader h = image_header(40, 30, 1, 1);
    struct Case {
        uint32_t asked, tile;
    } cases[] = {{8, 8}, {9, 8}, {12, 16}, {23, 16}, {24, 32}, {32, 32}, {7, 0}, {33, 0}};
    for (const Case& c : cases) {
        LineSource* src = LineSource::create(h, random_lines(h, 6));
        if (c.tile == 0) {
            EXPECT_EQ(thrown_status([&] { RstRotate90Block_1::create(src, 90, c.asked); }), RST_ERROR_ARGUMENT) << c.asked;
            src->release();
            continue;
        }
        auto* r = dynamic_cast<RstRotate90Block*>(RstRotate90Block_1::create(src, 90, c.asked));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->block_size(), c.tile) << c.asked;
        r->release();
    }
    LineSource* src = LineSource::create(h, random_lines(h, 6));
    EXPECT_EQ(thrown_status([&] { RstRotate90Block_1_90::create(src, 12); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { RstRotate90Block_8_270::create(src, 16); }), RST_ERROR_ARGUMENT);
    src->release();
}

TEST(RstRotate90Block, WhatTheTileFormDoesNotTakeGoesToThePlainForms) {
    struct Case {
        const char* name;
        RstHeader h;
        int angle;
    } cases[] = {
        {"half turn", image_header(9, 6, 8, 1), 180},
        {"four channels", image_header(9, 6, 8, 4), 90},
        {"one bit, block 200", image_header(9, 6, 1, 1), 270},
        {"run lists", image_header(9, 6, 1, 1, RST_ENCODE_RUN_LIST), 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> lines = c.h.encode_type == RST_ENCODE_RUN_LIST ? std::vector<Bytes>(6, run_line({{1, 3}}))
                                                                          : random_lines(c.h, 7);
        LineSource* src = LineSource::create(c.h, lines);
        RstRead* r = RstRotate90Block::create(src, c.angle, 200);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(dynamic_cast<RstRotate90Block*>(r), nullptr);
        EXPECT_EQ(drain(r).size(), c.angle == 180 ? 6u : 9u);
        r->release();
    }
}

TEST(RstRotate90Block, ASourceThatEndsEarlyLeavesZeroes) {
    const RstHeader h = image_header(12, 10, 8, 1);
    std::vector<Bytes> lines(10, Bytes(12, 0x77));
    for (int angle : {90, 270}) {
        LineSource* src = LineSource::create(h, lines, 0, 6);
        rst_context()->exchange_status(RST_NO_REPORT);
        RstRead* r = RstRotate90Block::create(src, angle, 8);
        EXPECT_EQ(rst_context()->last_status(), RST_WARNING_SHORT_DATA);
        for (const Bytes& out : drain(r)) {
            // Output pixel k comes from source line 9 - k (clockwise) or k: lines 6 to 9 never came.
            for (uint32_t k = 0; k < 10; ++k) {
                const uint32_t line = angle == 90 ? 9 - k : k;
                EXPECT_EQ(out[k], line < 6 ? 0x77 : 0) << angle << " pixel " << k;
            }
        }
        r->release();
    }
}

}  // namespace
