// PackBits coding and decoding and the horizontal predictor undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "RstPackBits.h"
#include "RstReadCode.h"
#include "RstUndiffHorizontal.h"
#include "line_sources.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes pack(const Bytes& row) {
    Bytes out(static_cast<size_t>(packbits_max_size(static_cast<int>(row.size()))));
    RstEncodeBuffer buffer(out.data(), static_cast<uint32_t>(out.size()));
    out.resize(static_cast<size_t>(packbits_encode_line(buffer, row.data(), static_cast<int>(row.size()))));
    return out;
}

// The rows RstUnPackBits makes of a coded stream for an image of w × h 8-bit pixels.
std::vector<Line> unpack(const Bytes& code, uint32_t w, uint32_t h) {
    ByteArrayInputStorage in(code.data(), static_cast<int>(code.size()));
    RstHeader header = make_header(w, h, 8, 1, RST_ENCODE_PACKBITS);
    RstRead* s = RstUnPackBits::create(RstReadCode::create(&in, 3, header, false));
    std::vector<Line> rows = read_lines(s);
    s->release();
    return rows;
}

}  // namespace

TEST(PackBits, RowsCodeAsReplicateAndLiteralRuns) {
    Bytes distinct(130);
    for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<unsigned char>(i);
    Bytes expected_distinct{0x7F};
    expected_distinct.insert(expected_distinct.end(), distinct.begin(), distinct.begin() + 128);
    expected_distinct.insert(expected_distinct.end(), {0x01, 128, 129});
    const struct {
        Bytes row, code;
    } cases[] = {
        {{0x41, 0x42, 0x43, 0x43, 0x44}, {0x01, 0x41, 0x42, 0xFF, 0x43, 0x00, 0x44}},
        {Bytes(300, 7), {0x81, 7, 0x81, 7, 0xD5, 7}},
        {distinct, expected_distinct},
        {{9}, {0x00, 9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pack(c.row), c.code);
        EXPECT_EQ(unpack(c.code, static_cast<uint32_t>(c.row.size()), 1), std::vector<Line>{c.row});
    }
    EXPECT_EQ(packbits_max_size(1), 2);
    EXPECT_EQ(packbits_max_size(100), 134);
    EXPECT_EQ(unpack({0x80, 0xFF, 0x41}, 2, 1), (std::vector<Line>{{0x41, 0x41}}));
}

// The word-at-a-time scans against the plain byte loop they replace, on rows whose runs and
// literals start and end at every offset of a word and cross the 128-byte limits.
TEST(PackBits, RowsOfEveryShapeCodeAsTheByteLoopDoesAndDecodeBack) {
    auto reference = [](const Bytes& row) {
        Bytes out;
        const size_t n = row.size();
        size_t i = 0;
        while (i < n) {
            size_t pair = i;
            while (pair + 1 < n && row[pair] != row[pair + 1]) ++pair;
            if (pair + 1 >= n) pair = n;
            for (; i < pair;) {
                const size_t k = std::min<size_t>(pair - i, 128);
                out.push_back(static_cast<unsigned char>(k - 1));
                out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(i),
                           row.begin() + static_cast<std::ptrdiff_t>(i + k));
                i += k;
            }
            if (pair >= n) break;
            size_t run = 1;
            while (pair + run < n && run < 128 && row[pair + run] == row[pair]) ++run;
            out.push_back(static_cast<unsigned char>(1 - static_cast<int>(run)));
            out.push_back(row[pair]);
            i = pair + run;
        }
        return out;
    };
    std::mt19937 random(7);
    for (int trial = 0; trial < 400; ++trial) {
        const uint32_t width = 1 + random() % 700, height = 1 + random() % 4;
        std::vector<Line> rows;
        Bytes code;
        for (uint32_t y = 0; y < height; ++y) {
            Bytes row;
            while (row.size() < width) {
                // Runs of 1 to 300 of one byte, or literal stretches of changing bytes.
                const size_t length = 1 + random() % (random() % 2 ? 300 : 20);
                const unsigned char value = static_cast<unsigned char>(random() % 4);
                for (size_t k = 0; k < length && row.size() < width; ++k)
                    row.push_back(random() % 2 ? value : static_cast<unsigned char>(row.size() * 37));
            }
            const Bytes packed = pack(row);
            ASSERT_EQ(packed, reference(row)) << "trial " << trial << " row " << y;
            ASSERT_LE(packed.size(), size_t(packbits_max_size(static_cast<int>(width))));
            code.insert(code.end(), packed.begin(), packed.end());
            rows.push_back(row);
        }
        ASSERT_EQ(unpack(code, width, height), rows) << "trial " << trial;
    }
    // A run another encoder let cross the end of a row goes on in the next.
    EXPECT_EQ(unpack({0xFB, 5}, 3, 2), (std::vector<Line>{{5, 5, 5}, {5, 5, 5}}));
    EXPECT_EQ(unpack({0x04, 1, 2, 3, 4, 5, 0x00, 6}, 3, 2), (std::vector<Line>{{1, 2, 3}, {4, 5, 6}}));
}

TEST(PackBits, TheStageCodesEachRowAndDecodesBack) {
    const RstHeader h = make_header(37, 5, 8, 1);
    RstRead* packer = RstPackBits::create(PatternSource::create(h));
    EXPECT_EQ(RstHeader(packer).encode_type, RST_ENCODE_PACKBITS);
    EXPECT_EQ(packer->read_size(), packbits_max_size(37));
    Bytes code;
    for (const Line& l : read_lines(packer)) code.insert(code.end(), l.begin(), l.end());
    packer->release();
    PatternSource* source = PatternSource::create(h);
    std::vector<Line> expected;
    for (int y = 0; y < 5; ++y) expected.push_back(source->line(y));
    source->release();
    EXPECT_EQ(unpack(code, 37, 5), expected);

    PatternSource* coded = PatternSource::create(make_header(8, 8, 1, 1, RST_ENCODE_MMR));
    EXPECT_EQ(thrown_status([&] { RstPackBits::create(coded); }), -2);
    EXPECT_EQ(thrown_status([&] { RstUnPackBits::create(coded); }), -3);
    coded->release();
}

TEST(PackBits, DataEndingInsideARunZeroFillsTheRestWithWarnings) {
    MessageCapture capture;
    // Row 0 whole, row 1 cut inside a replicate run (its byte missing), row 2 never coded.
    const std::vector<Line> rows = unpack({0x01, 0x11, 0x12, 0xFF}, 2, 3);
    EXPECT_EQ(rows, (std::vector<Line>{{0x11, 0x12}, {0, 0}, {0, 0}}));
    int warnings = 0;
    for (const std::string& l : capture.lines()) warnings += l == "RstUnPackBits::read()";
    EXPECT_EQ(warnings, 2);
    // A literal run that stops short keeps what came and zero-fills the rest.
    EXPECT_EQ(unpack({0x03, 0x21, 0x22}, 4, 1), (std::vector<Line>{{0x21, 0x22, 0, 0}}));
}

// 16-bit samples as this host holds them, which is how the predictor reads them.
Line host16(std::initializer_list<uint16_t> values) {
    Line out;
    for (uint16_t v : values) {
        unsigned char b[2];
        std::memcpy(b, &v, 2);
        out.push_back(b[0]);
        out.push_back(b[1]);
    }
    return out;
}

TEST(Predictor, DifferencesAreUndoneInPlace) {
    const struct {
        int bits, samples;
        Line stored, expected;
    } cases[] = {
        {8, 3, {0x10, 0x20, 0x30, 0x01, 0x01, 0x01}, {0x10, 0x20, 0x30, 0x11, 0x21, 0x31}},
        {8, 1, {0xFF, 0x02, 0x03}, {0xFF, 0x01, 0x04}},
        {8, 4, {1, 2, 3, 4, 1, 1, 1, 1}, {1, 2, 3, 4, 2, 3, 4, 5}},
        {1, 1, {0xC0}, {0x80}},
        {1, 1, {0x80, 0x01}, {0xFF, 0xFE}},
        // Sums carry from the low byte into the high one and wrap at 2^16.
        {16, 1, host16({0xFFFF, 0x0002, 0x00FF}), host16({0xFFFF, 0x0001, 0x0100})},
        {16, 3, host16({0x1000, 0x20FF, 0x3000, 0x0101, 0x0001, 0xF000}), host16({0x1000, 0x20FF, 0x3000, 0x1101, 0x2100, 0x2000})},
        {16, 4, host16({1, 2, 3, 4, 0x0100, 0x0200, 0x0300, 0xFFFF}), host16({1, 2, 3, 4, 0x0101, 0x0202, 0x0303, 3})},
    };
    for (const auto& c : cases) {
        const uint32_t width = static_cast<uint32_t>(c.stored.size() * 8 / static_cast<size_t>(c.bits * c.samples));
        RstRead* s = RstUndiffHorizontal::create(
            PatternSource::create(make_header(width, 1, c.bits, c.samples), std::vector<Line>{c.stored}));
        EXPECT_EQ(read_lines(s), std::vector<Line>{c.expected});
        s->release();
    }
    // Other layouts are refused by name.
    MessageCapture capture;
    for (const RstHeader& h : {make_header(4, 1, 16, 2), make_header(4, 1, 8, 2), make_header(4, 1, 64, 1),
                               make_header(4, 1, 32, 1)}) {
        PatternSource* src = PatternSource::create(h);
        EXPECT_EQ(thrown_status([&] { RstUndiffHorizontal::create(src); }), -3);
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_EQ(capture.lines().back(), "RstUndiffHorizontal::create() - predictor 2 (horizontal differencing) on " +
                                              std::to_string(h.samples_per_pixel) + " sample(s) of " +
                                              std::to_string(h.bits_per_sample) + " bits is not supported.");
        src->release();
    }
    EXPECT_EQ(thrown_status([] { RstUndiffHorizontal::create(nullptr); }), -2);
}
