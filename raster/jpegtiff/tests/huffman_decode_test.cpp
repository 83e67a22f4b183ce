// The decoding views of Huffman tables: lookup entries for short and long codes, min/max codes
// per length, and the lookup width's range.
#include <gtest/gtest.h>

#include "RstDecodeHuffmanTable.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

constexpr int32_t kFill = -1;

TEST(HuffmanDecodeTable, LookupEntries) {
    RstHuffmanTable t;
    t.add('A', 0, 1);
    t.add('B', 2, 2);
    t.add('C', 3, 2);
    const RstDecodeHuffmanTable d(t, 3, kFill);
    ASSERT_NE(d.lut(), nullptr);
    const auto& e = d.lut()->entries();
    ASSERT_EQ(e.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e[i].length, 1) << i;
        EXPECT_EQ(e[i].value, 'A') << i;
    }
    for (int i = 4; i < 6; ++i) {
        EXPECT_EQ(e[i].length, 2) << i;
        EXPECT_EQ(e[i].value, 'B') << i;
    }
    for (int i = 6; i < 8; ++i) {
        EXPECT_EQ(e[i].length, 2) << i;
        EXPECT_EQ(e[i].value, 'C') << i;
    }
    // Made by add only: no min/max table, the lookup still built.
    EXPECT_TRUE(d.min_max().ranges().empty());

    RstHuffmanTable longer;
    longer.add(42, 5, 3);
    const RstDecodeHuffmanTable one(longer, 1, kFill);
    EXPECT_EQ(one.lut()->entries()[1].length, 3);
    EXPECT_EQ(one.lut()->entries()[1].value, 42);
    EXPECT_EQ(one.lut()->entries()[0].value, kFill);
}

TEST(HuffmanDecodeTable, MinMaxCodes) {
    std::vector<uint8_t> counts(16, 0);
    counts[1] = 2;
    RstHuffmanTable::ValueLists values(16);
    values[1] = {7, 9};
    const RstDecodeHuffmanTable d(RstHuffmanTable(counts, values), 4, kFill);
    const auto& r = d.min_max().ranges();
    ASSERT_EQ(r.size(), 16u);
    EXPECT_EQ(r[0].first, 0);
    EXPECT_EQ(r[0].last, -1);
    EXPECT_EQ(r[1].first, 0);
    EXPECT_EQ(r[1].last, 1);
    for (size_t i = 2; i < 16; ++i) EXPECT_EQ(r[i].last, -1);
    EXPECT_EQ(d.lut()->entries()[0].value, 7);
    EXPECT_EQ(d.lut()->entries()[4].value, 9);
    EXPECT_EQ(d.lut()->entries()[15].value, kFill);
}

TEST(HuffmanDecodeTable, LookupWidthOutsideRange) {
    RstHuffmanTable t;
    t.add(1, 0, 1);
    RstDecodeHuffmanTable d(t, 4, kFill);
    for (int n : {0, 17}) {
        MessageCapture capture;
        EXPECT_EQ(thrown_status([&] { d.create_lut(n, kFill); }), -2) << n;
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_EQ(capture.lines().back(), "RstDecodeHuffmanTable::create_lut()");
    }
}

}  // namespace
