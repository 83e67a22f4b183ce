// The line decoders on hand-made code strings: completion, the classified failures at EOLs,
// bad codes and the end of the data, and the two-dimensional bounds.
#include <gtest/gtest.h>

#include <string>

#include "RstCCITTBWTables.h"
#include "RstCCITTLineCoding.h"
#include "RstDecodeCCITTLine.h"
#include "bilevel_fixtures.h"

namespace {

// '0'/'1' characters packed MSB first; the string must fill whole bytes, so that the data ends
// exactly where the case says.
std::vector<uint8_t> pack(const std::string& bits) {
    EXPECT_EQ(bits.size() % 8, 0u) << bits;
    std::vector<uint8_t> out((bits.size() + 7) / 8);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') out[i / 8] |= uint8_t(0x80 >> (i % 8));
    return out;
}

using Runs = std::vector<std::pair<int32_t, int32_t>>;

Runs runs_of(const std::vector<uint8_t>& buf, int bytes) {
    Runs r;
    for (int off = 0; off + 8 <= bytes; off += 8) {
        int32_t p[2];
        std::memcpy(p, buf.data() + off, 8);
        if (p[0] == -1) break;
        r.emplace_back(p[0], p[1]);
    }
    return r;
}

std::string repeat(const std::string& bits, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += bits;
    return out;
}

struct LineCase {
    const char* name;
    bool two_d;
    uint32_t width;
    std::vector<int32_t> ref_runs;  // flattened (start, end) pairs of the reference line
    std::string bits;
    int32_t status;
    Runs runs;
};

class CCITTLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CCITTLine, DecodesAndClassifies) {
    const LineCase& c = GetParam();
    CodedSource src(pack(c.bits), c.width, 1, c.two_d ? RST_ENCODE_MMR : RST_ENCODE_MH);
    RstBitsGettableCodeBuffer bits(&src);
    std::vector<uint8_t> out(((c.width + 1) / 2) * 8 + 8);
    RstRunWriter writer(out.data(), int32_t(c.width));
    RstCCITTResult r;
    if (c.two_d) {
        std::vector<uint8_t> ref;
        for (size_t i = 0; i + 1 < c.ref_runs.size(); i += 2) {
            int32_t p[2] = {c.ref_runs[i], c.ref_runs[i + 1]};
            ref.insert(ref.end(), reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + 8);
        }
        int32_t end[2] = {-1, -1};
        ref.insert(ref.end(), reinterpret_cast<uint8_t*>(end), reinterpret_cast<uint8_t*>(end) + 8);
        std::vector<int32_t> elements(RstElementWriter::capacity(c.width));
        rst_ccitt::runs_to_elements(ref.data(), uint32_t(ref.size()), int32_t(c.width), elements.data());
        std::vector<int32_t> coded(RstElementWriter::capacity(c.width));
        RstElementWriter coded_writer(coded.data(), int32_t(c.width));
        RstDecodeCCITT2DLine line(c.width);
        r = line.decode_line(bits, writer, elements.data(), coded_writer);
    } else {
        RstDecodeCCITT1DLineMH line(c.width);
        r = line.decode_line(bits, writer);
    }
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(runs_of(out, writer.bytes()), c.runs) << "a partial line is still a valid list";
}

// Codes: white 3 1000, white 2 0111, white 36 00010101, white 10 00111, white make-up 64 11011, 1088
// 011010110; black 1 010, black 2 11, black 0 0000110111; EOL 000000000001; modes V0 1,
// VL1 010, VR3 0000011, horizontal 001.
const LineCase kLines[] = {
    {"white run ends the line", false, 100, {}, "11011" "00010101" "000", 1, {}},
    {"black run ends the line", false, 16, {}, "1000" "11" "00111" "010" "00", 1, {{3, 4}, {15, 15}}},
    {"make-up then EOL", false, 2000, {}, "1000" "010" "011010110" "000000000001" "0000", -201, {{3, 3}}},
    {"make-up then end of data", false, 2000, {}, "1000" "010" "011010110", -11, {{3, 3}}},
    {"EOL inside a black run", false, 100, {}, "1000" "000000000001", -201, {}},
    {"black run past the width", false, 4, {}, "1000" "11" "00", -4, {}},
    {"2D: VL1 before b1 = 0", true, 10, {0, 4}, "010" "00000", -4, {}},
    {"2D: VR3 past the width", true, 10, {9, 9}, "0000011" "0", -4, {}},
    {"2D: V0 twice follows the reference", true, 10, {2, 5}, "1" "1" "1" "00000", 1, {{2, 5}}},
    {"2D: horizontal white reaches the width", true, 10, {}, "001" "00111" "0000110111" "000000", 1, {}},
    {"2D: mode cut off", true, 10, {2, 5}, "1" "1" "000001", -4, {{2, 5}}},
    {"2D: EOL where a mode is due", true, 10, {}, "000000000001" "0000", -201, {}},
    {"2D: no bit left in horizontal mode", true, 100, {}, "001" "00111", -11, {}},
    // H(0,0) 40 times: more runs of 0 than a line of 4 keeps elements for.
    {"2D: too many runs of 0", true, 4, {}, repeat("001" "00110101" "0000110111", 40), -4, {}},
    // H(0,0) fills the 72 elements of a line of 4; the H(0,2) that finds no room keeps its run.
    {"2D: the horizontal step past the last element keeps its black run", true, 4, {},
     repeat("001" "00110101" "0000110111", 36) + "001" "00110101" "11" "0000000", -4, {{0, 1}}},
    // White 9 is 10100: the white run passes the width after the black run it follows ended.
    {"2D: horizontal in black keeps its black run when its white run leaves the line", true, 10, {2, 9},
     "1" "001" "11" "10100" "00000", -4, {{2, 3}}},
    {"2D: horizontal in black whose black run leaves the line", true, 10, {2, 9},
     "1" "001" "0000100" "0111" "0", -4, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CCITTLine, ::testing::ValuesIn(kLines), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// The changing elements a line leaves for the next one are those its codes give, runs of 0
// included, while its run list keeps maximal runs; the reference may hold equal elements and
// b1 is the first one right of a0 that changes to the other colour.
struct ElementCase {
    const char* name;
    bool two_d;
    uint32_t width;
    std::vector<int32_t> reference;  // elements, sentinels added
    std::string bits;
    Runs runs;
    std::vector<int32_t> elements;  // as coded, before the sentinels
};

class CCITTElements : public ::testing::TestWithParam<ElementCase> {};

TEST_P(CCITTElements, KeepsTheLineAsCoded) {
    const ElementCase& c = GetParam();
    CodedSource src(pack(c.bits), c.width, 1, c.two_d ? RST_ENCODE_MMR : RST_ENCODE_MR);
    RstBitsGettableCodeBuffer bits(&src);
    std::vector<uint8_t> out(((c.width + 1) / 2) * 8 + 8);
    RstRunWriter writer(out.data(), int32_t(c.width));
    std::vector<int32_t> coded(RstElementWriter::capacity(c.width), -7);
    RstElementWriter coded_writer(coded.data(), int32_t(c.width));
    RstCCITTResult r;
    if (c.two_d) {
        std::vector<int32_t> ref = c.reference;
        ref.insert(ref.end(), 3, int32_t(c.width));
        r = RstDecodeCCITT2DLine(c.width).decode_line(bits, writer, ref.data(), coded_writer);
    } else {
        r = RstDecodeCCITT1DLineMR(c.width).decode_line(bits, writer, &coded_writer);
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(runs_of(out, writer.bytes()), c.runs);
    std::vector<int32_t> expect = c.elements;
    expect.insert(expect.end(), 3, int32_t(c.width));
    EXPECT_EQ(std::vector<int32_t>(coded.begin(), coded.begin() + std::ptrdiff_t(expect.size())), expect);
}

// Codes as above, and: white 0 00110101, white 5 1100, white 20 0001000, white 24 0101000, white 25 0101011,
// white 202 = make-up 192 010111 + 10 00111, black 0 0000110111, black 5 0011, black 74 = make-up
// 64 0000001111 + 10 0000100, VL2 000010, pass 0001.
const ElementCase kElements[] = {
    {"H(0,0) at the start is a pair at 0", true, 300, {}, "001" "00110101" "0000110111" "001" "010111" "00111"
     "0000001111" "0000100" "001" "0101000" "0000110111", {{202, 275}}, {0, 0, 202, 276}},
    {"a pass onto the pair at 0 moves a0 to 0", true, 300, {0, 0, 202, 276}, "0001" "1" "1" "1" "0", {{202, 275}},
     {202, 276, 300}},
    {"a white run of 0 between black runs", true, 40, {}, "001" "1100" "0011" "001" "00110101" "0011" "001" "0101011" "0000110111"
     "00", {{5, 14}}, {5, 10, 10, 15}},
    {"b1 passes the pair at a0", true, 40, {5, 10, 10, 15}, "1" "1" "1" "00000", {{5, 9}}, {5, 10, 40}},
    // libtiff would take the next pair at 0 here: it looks at a0 only once the line has coded
    // an element.
    {"a second pass at the start looks right of a0", true, 50, {0, 0, 0, 0, 10, 15}, "0001" "0001" "1" "0000000", {},
     {50}},
    {"a vertical code landing on a0", true, 40, {10, 12}, "1" "000010" "1", {}, {10, 10, 40}},
    {"one-dimensional, black 0 and white 0", false, 40, {}, "1100" "0000110111" "1100" "0011" "00110101" "0011" "0001000" "0000000",
     {{10, 19}}, {5, 5, 10, 15, 15, 20, 40}},
    {"one-dimensional, a white and a black run of 0 leave no elements", false, 40, {}, "1100" "0011" "00110101" "0000110111"
     "0001000" "0011" "1100" "0000000", {{5, 9}, {30, 34}}, {5, 10, 30, 35, 40}},
    // White 2 0111, 3 1000, 89 = make-up 64 11011 + 25; black 1 010, 2 11, 3 10: short pairs
    // of a halftone, one with a white run of 0, then a run with a make-up code.
    {"one-dimensional, short pairs and a white run of 0", false, 100, {}, "0111" "10" "00110101" "11" "1000" "010"
     "11011" "0101011" "00000", {{2, 6}, {10, 10}}, {2, 5, 5, 7, 10, 11, 100}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CCITTElements, ::testing::ValuesIn(kElements), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// Every window of the pair tables gives the pairs that look-ups of one code at a time in the
// single-code tables find there, as far as the window holds two whole terminating codes.
TEST(RstCCITTPairTable, HoldsThePairsOfSingleLookups) {
    constexpr uint32_t kBits = RstCCITTPairTable::kBits;
    const RstCCITTDecodeTable& white = RstCCITTBWTables::white_huffman_table();
    const RstCCITTDecodeTable& black = RstCCITTBWTables::black_huffman_table();
    // The terminating code at the top of the held bits of window, or false.
    const auto code = [](const RstCCITTDecodeTable& t, uint32_t window, uint32_t held, uint32_t& value, uint32_t& length) {
        const uint32_t top = window & ((1u << held) - 1);
        const RstCCITTDecodeTable::Slot slot = t.slots[t.bits >= held ? top << (t.bits - held) : top >> (held - t.bits)];
        if (slot.length == 0 || slot.length > held || slot.value < 0 || slot.value > 63) return false;
        value = uint32_t(slot.value);
        length = slot.length;
        return true;
    };
    for (const bool black_first : {false, true}) {
        const RstCCITTPairTable& table =
            black_first ? RstCCITTBWTables::black_pair_table() : RstCCITTBWTables::white_pair_table();
        ASSERT_EQ(table.entries.size(), size_t{1} << kBits);
        uint32_t two_pairs = 0;
        for (uint32_t v = 0; v < (1u << kBits); ++v) {
            const uint32_t e = table.entries[v];
            uint32_t held = kBits;
            for (int pair = 0; pair < 2; ++pair) {
                uint32_t runs[2], lengths[2];
                const bool whole = code(black_first ? black : white, v, held, runs[0], lengths[0]) &&
                                   code(black_first ? white : black, v, held - lengths[0], runs[1], lengths[1]);
                const uint32_t bits = pair == 0 ? RstCCITTPairTable::first_bits(e) : RstCCITTPairTable::second_bits(e);
                ASSERT_EQ(bits, whole ? lengths[0] + lengths[1] : 0) << v << " pair " << pair;
                if (!whole) break;
                EXPECT_EQ(RstCCITTPairTable::run(e, 2 * pair), runs[0]) << v;
                EXPECT_EQ(RstCCITTPairTable::run(e, 2 * pair + 1), runs[1]) << v;
                held -= bits;
                two_pairs += pair;
            }
        }
        EXPECT_GT(two_pairs, 0u) << "some windows hold two pairs";
    }
}

}  // namespace
