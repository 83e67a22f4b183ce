// Device font metrics: blocks laid out byte by byte here, parsed and looked up through the
// bounded cursor.
#include "font_metrics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device_fonts.h"
#include "drvpdev.h"

namespace {

// A metrics block under construction: fixed fields at their offsets, tables appended.
struct Block {
    std::vector<BYTE> b = std::vector<BYTE>(96, 0);
    void put16(size_t at, DWORD v) {
        if (b.size() < at + 2) b.resize(at + 2);
        b[at] = BYTE(v), b[at + 1] = BYTE(v >> 8);
    }
    void put32(size_t at, DWORD v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); }
    size_t append(const std::vector<BYTE>& bytes) {
        const size_t at = b.size();
        b.insert(b.end(), bytes.begin(), bytes.end());
        return at;
    }
    size_t appendText(const std::string& s) { return append(std::vector<BYTE>(s.c_str(), s.c_str() + s.size() + 1)); }
    size_t append16(const std::vector<DWORD>& words) {
        std::vector<BYTE> bytes;
        for (DWORD w : words) bytes.push_back(BYTE(w)), bytes.push_back(BYTE(w >> 8));
        return append(bytes);
    }
    FontMetrics parse() {
        FontMetrics m{};
        EXPECT_EQ(FontMetrics_Parse(b.data(), &m, DWORD(b.size())), 0);
        return m;
    }
};

// Codes 32..126 with width 100 + code, the name, its style and the font id text.
Block singleByte() {
    Block k;
    k.b[24] = 0x21;
    k.put16(25, 512);
    k.b[29] = 32, k.b[30] = 126;
    k.put16(35, 1081);
    k.put16(53, 0);
    k.put16(39, DWORD(k.appendText("CG Times")));
    k.appendText("Regular");
    std::vector<DWORD> widths;
    for (DWORD c = 32; c <= 126; ++c) widths.push_back(100 + c);
    k.put16(57, DWORD(k.append16(widths)));
    k.put16(73, DWORD(k.appendText("1f")));
    return k;
}

// A double-byte section after the single-byte part: five pairs, two ranges, two segments.
Block doubleByte() {
    Block k = singleByte();
    const size_t d = k.append(std::vector<BYTE>(18, 0));
    k.put16(77, DWORD(d));
    k.put32(d, 0x12340005);
    k.put32(d + 6, DWORD(k.append16({2, 0x8140, 0x81FF, 500, 0x8800, 0x88FF, 1000})));
    const size_t s = k.append(std::vector<BYTE>(6 + 16, 0));
    k.put32(s, 0xCAFE);
    k.put16(s + 4, 2);
    const size_t arrA = k.append16({301, 302, 303, 304});
    const size_t arrB = k.append16({401, 402});
    k.put16(s + 6, 0x9000), k.put16(s + 8, 0x9003), k.put32(s + 10, DWORD(arrA));
    k.put16(s + 14, 0x9100), k.put16(s + 16, 0x9101), k.put32(s + 18, DWORD(arrB));
    k.put32(d + 10, DWORD(s));
    k.put32(d + 14, DWORD(k.append16({5, 0x8141, 11, 0x8150, 12, 0x8160, 13, 0x8170, 14, 0x9002, 15})));
    return k;
}

TEST(FontMetrics, SingleByteCodesReadTheirTableEntry) {
    Block k = singleByte();
    FontMetrics m = k.parse();
    EXPECT_EQ(m.ok, 1);
    EXPECT_EQ(m.firstCode, 32);
    EXPECT_EQ(m.lastCode, 126);
    EXPECT_EQ(m.flag, 1);  // bit 0 only
    EXPECT_EQ(m.value25, 512);
    const struct {
        WORD code;
        int width;
    } cases[] = {{65, 100 + 32 + 33}, {32, 132}, {126, 226}, {127, -1}, {31, -1}, {0x8141, -1}};
    for (const auto& c : cases) EXPECT_EQ(FontMetrics_CharWidth(&m, c.code), c.width) << c.code;
    EXPECT_EQ(m.ok, 1);
}

TEST(FontMetrics, NameTextAfterItAndFontId) {
    Block k = singleByte();
    FontMetrics m = k.parse();
    ASSERT_NE(m.name, nullptr);
    EXPECT_STREQ(m.name, "CG Times");
    ASSERT_NE(m.nameAfter, nullptr);
    EXPECT_STREQ(m.nameAfter, "Regular");
    EXPECT_EQ(m.hexValue, 0x1F);
}

TEST(FontMetrics, DefaultOfZeroMeans81) {
    const struct {
        DWORD stored;
        SHORT defaultValue;
        SHORT heightLess;
    } cases[] = {{0, 81, 1000}, {81, 81, 1000}, {100, 100, 981}};
    for (const auto& c : cases) {
        Block k = singleByte();
        k.put16(53, c.stored);
        FontMetrics m = k.parse();
        EXPECT_EQ(m.defaultValue, c.defaultValue) << c.stored;
        EXPECT_EQ(m.heightDefault, c.defaultValue) << c.stored;
        EXPECT_EQ(m.heightLessDefault, c.heightLess) << c.stored;
    }
}

TEST(FontMetrics, HexadecimalText) {
    const struct {
        const char* text;
        LONG value;
    } cases[] = {{"1A2b", 0x1A2B}, {"12G", -1}, {"", 0}, {"ffff", 0xFFFF}, {"0x1", -1}, {"123456789", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Text_ParseHex(c.text, DWORD(std::strlen(c.text) + 1)), c.value) << c.text;
        Block k = singleByte();
        k.put16(73, DWORD(k.appendText(c.text)));
        EXPECT_EQ(k.parse().hexValue, SHORT(c.value)) << c.text;
    }
    // A text whose end lies outside what may be read is no number.
    EXPECT_EQ(Text_ParseHex("1A2b", 4), -1);
}

TEST(FontMetrics, PairTableFindsEveryEntryAndPassesOthersOn) {
    Block k = doubleByte();
    FontMetrics m = k.parse();
    EXPECT_EQ(m.ok, 1);
    EXPECT_EQ(m.doubleValue, 0x0005);
    EXPECT_EQ(m.pairCount, 5);
    EXPECT_EQ(m.rangeCount, 2);
    EXPECT_EQ(m.segmentCount, 2);
    EXPECT_EQ(m.segmentValue, 0xCAFEu);
    const struct {
        WORD code;
        int width;
    } cases[] = {
        {0x8141, 11}, {0x8150, 12}, {0x8160, 13}, {0x8170, 14}, {0x9002, 15},  // every pair, first and last
        {0x8142, 500}, {0x8155, 500}, {0x8140, 500},                            // between pairs: the range
        {0x9000, 301}, {0x9003, 304}, {0x9101, 402},                            // between pairs: a segment
        {0x8899, 1000}, {0x9004, -1}, {0xFFFF, -1}, {0x8000, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontMetrics_CharWidth(&m, c.code), c.width) << std::hex << c.code;
        EXPECT_EQ(m.ok, 1) << std::hex << c.code;
    }
}

TEST(FontMetrics, ReadsOutsideTheBlockGiveZeroAndClearOk) {
    // Table offsets past the block's end: the counts read 0.
    Block k = doubleByte();
    const size_t d = k.b[77] | k.b[78] << 8;
    k.put32(d + 6, 0x7000);
    k.put32(d + 14, 0x7100);
    FontMetrics m = k.parse();
    EXPECT_EQ(m.ok, 0);
    EXPECT_EQ(m.rangeCount, 0);
    EXPECT_EQ(m.pairCount, 0);
    EXPECT_EQ(FontMetrics_CharWidth(&m, 0x9001), 302);  // the segments are still inside
    EXPECT_EQ(m.ok, 1);

    // A segment whose width array lies outside: the lookup reads 0.
    Block s = doubleByte();
    const size_t sd = s.b[77] | s.b[78] << 8;
    const size_t seg = s.b[sd + 10] | s.b[sd + 11] << 8;
    s.put32(seg + 10, 0xF000);
    FontMetrics ms = s.parse();
    EXPECT_EQ(FontMetrics_CharWidth(&ms, 0x9001), 0);
    EXPECT_EQ(ms.ok, 0);

    // A block cut before its fixed fields end: they read 0.
    Block cut = singleByte();
    FontMetrics mc{};
    ASSERT_EQ(FontMetrics_Parse(cut.b.data(), &mc, 50), 0);
    EXPECT_EQ(mc.ok, 0);
    EXPECT_EQ(mc.firstCode, 32);
    EXPECT_EQ(mc.singleTable, 0);
    EXPECT_EQ(mc.name, nullptr);
    EXPECT_EQ(mc.doubleSection, 0);
    EXPECT_EQ(mc.defaultValue, 81);
    EXPECT_EQ(FontMetrics_CharWidth(&mc, 65), -1);
}

TEST(FontMetrics, TextsWithoutTheirEndInsideAreAbsent) {
    Block k = singleByte();
    k.b.resize(k.b.size() - 1);  // the font id text loses its NUL
    FontMetrics m = k.parse();
    EXPECT_EQ(m.hexValue, -1);
    EXPECT_EQ(m.ok, 0);

    Block n;
    n.put16(39, 96);
    n.b.resize(96);
    n.b.insert(n.b.end(), {'A', 'B'});
    FontMetrics mn = n.parse();
    EXPECT_EQ(mn.name, nullptr);
    EXPECT_EQ(mn.nameAfter, nullptr);
    EXPECT_EQ(mn.ok, 0);
}

TEST(FontMetrics, NullArgumentsAndWidthMapNames) {
    FontMetrics m{};
    BYTE b[100]{};
    EXPECT_EQ(FontMetrics_Parse(nullptr, &m, 100), -1);
    EXPECT_EQ(FontMetrics_Parse(b, nullptr, 100), -1);
    EXPECT_EQ(FontMetrics_CharWidth(nullptr, 65), -1);
    // The device-font table's names reach the same cursor.
    Block k = singleByte();
    CharWidthMap map{};
    ASSERT_EQ(CharWidthMap_Build(k.b.data(), &map, DWORD(k.b.size())), 0);
    EXPECT_EQ(CharWidthMap_Lookup(&map, 'A'), 165);
}

// The fuzz target's seeds and kept crashers: the model's and the fixtures' records and what
// the fuzzer found, read both ways.
TEST(FontRecordSeeds, ReadAsCursorAndAsTableRecord) {
    DrvPdev pdev{};
    pdev.heap = HeapCreate(0, 0, 0);
    ASSERT_NE(pdev.heap, nullptr);
    int seeds = 0;
    for (const auto& e : std::filesystem::directory_iterator(M714E_FONT_SEEDS)) {
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(e.path().filename().string());
        ++seeds;
        if (bytes.size() > kFontRecordHead) {
            FontMetrics m{};
            ASSERT_EQ(FontMetrics_Parse(bytes.data() + kFontRecordHead, &m, DWORD(bytes.size() - kFontRecordHead)), 0);
            for (WORD code : {WORD(0x41), WORD(0x8151), WORD(0xFFFF)}) (void)FontMetrics_CharWidth(&m, code);
        }
        if (bytes.empty()) continue;
        DevFontRecord* r = DevFontRecord_Create(&pdev, bytes.data(), DWORD(bytes.size()));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->totalSize, r->blockOffset + r->blockLength);
        DevFontRecord_Free(&pdev, r);
    }
    EXPECT_GE(seeds, 10);
    HeapDestroy(pdev.heap);
}

}  // namespace
