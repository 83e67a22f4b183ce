// The cover data block's records byte for byte, the advances of an item's characters from a
// small metrics block, and the block's size.
#include "cover_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ddd_access.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "fax_job.h"
#include "win/plat.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes be(float f) {
    DWORD bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return {BYTE(bits >> 24), BYTE(bits >> 16), BYTE(bits >> 8), BYTE(bits)};
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// A path whose file name is 300 characters long.
std::u16string repeat300() { return u"C:\\" + std::u16string(300, u'n') + u".txt"; }

// Writes into a buffer larger than the record, whose tail must stay as it was.
template <class F>
Bytes written(int expectLength, F write) {
    Bytes buffer(512, 0xEE);
    const int n = write(buffer.data());
    EXPECT_EQ(n, expectLength);
    for (size_t i = size_t(n < 0 ? 0 : n); i < buffer.size(); ++i)
        if (buffer[i] != 0xEE) {
            ADD_FAILURE() << "byte " << i << " written past the record";
            break;
        }
    buffer.resize(size_t(n < 0 ? 0 : n));
    return buffer;
}

TEST(CoverData, HeaderAndModeRecordsByteForByte) {
    EXPECT_EQ(written(12, [](BYTE* b) { return Cover_HeaderRecord(b); }),
              Bytes({'A', 'R', 'A', 'K', 0x02, 'A', 'L', 0x01, 0x00, 0x00, 0x00, 0x0D}));
    EXPECT_EQ(written(7, [](BYTE* b) { return Cover_ModeRecord(b, 0x02, 0x04, 0); }),
              Bytes({'A', 'M', 0x02, 0x04, 0x00, 0x00, 0x00}));
    EXPECT_EQ(written(5, [](BYTE* b) { return Cover_ModeRecord(b, 0x07, 0x03, 0x41); }),
              Bytes({'A', 'M', 0x07, 0x03, 0x41}));
    for (BYTE type : {0, 1, 2, 5, 0xFF})
        EXPECT_TRUE(written(-1, [type](BYTE* b) { return Cover_ModeRecord(b, 0x02, type, 0); }).empty()) << int(type);
}

TEST(CoverData, FontSizeAndNameRecordsWithBigEndianFloats) {
    EXPECT_EQ(written(4, [](BYTE* b) { return Cover_FontRecord(b, 0x0103); }), Bytes({'D', 'A', 0x01, 0x03}));
    CoverMatrix m{};
    Cover_MatrixAt(600, 300, 144, &m);  // 12 + 2/5 of a point at 600 by 300 dpi
    EXPECT_EQ(m.m[0], 120.0f);
    EXPECT_EQ(m.m[3], -60.0f);
    EXPECT_EQ(written(26, [&](BYTE* b) { return Cover_SizeRecord(b, &m); }),
              cat({text("Db"), {0x42, 0xF0, 0, 0}, be(0), be(0), {0xC2, 0x70, 0, 0}, be(0), be(0)}));
    EXPECT_EQ(written(34, [](BYTE* b) { return Cover_NameRecord(b, "hello", 5); }),
              cat({text("Eg"), {0x00, 0x05}, text("hello"), {0x3F, 0x80, 0, 0}, be(0), be(0), {0x3F, 0x80, 0, 0},
                   be(0), be(0), {0x00}}));
    EXPECT_EQ(written(29, [](BYTE* b) { return Cover_NameRecord(b, nullptr, 0); }).size(), 29u);
}

TEST(CoverData, TextRecordCarriesPositionWidthsAndBytes) {
    const float widths[] = {50.0f, 100.5f};
    EXPECT_EQ(written(15 + 8 + 3, [&](BYTE* b) { return Cover_TextRecord(b, 1.5f, -2.0f, widths, 2, "a\x82\xa0", 3); }),
              cat({text("Dd"), {0x3F, 0xC0, 0, 0}, {0xC0, 0x00, 0, 0}, {0x02}, {0x00, 0x02}, {0x42, 0x48, 0, 0},
                   {0x42, 0xC9, 0, 0}, {0x00, 0x03}, {'a', 0x82, 0xA0}}));
    // An empty text or one longer than an item's record holds writes nothing.
    const std::string tooLong(kCoverTextMaxBytes + 1, 'x');
    EXPECT_TRUE(written(0, [&](BYTE* b) { return Cover_TextRecord(b, 0, 0, widths, 0, "", 0); }).empty());
    EXPECT_TRUE(written(0, [&](BYTE* b) {
                    return Cover_TextRecord(b, 0, 0, widths, 2, tooLong.c_str(), int(tooLong.size()));
                }).empty());
}

// A metrics block: codes 32..126 of width 500 ('A' 600), and double-byte codes 0x8140..0x82FF
// of width 1000 in one range.
struct Metrics {
    Bytes b = Bytes(96, 0);
    void put16(size_t at, DWORD v) { b[at] = BYTE(v), b[at + 1] = BYTE(v >> 8); }
    void put32(size_t at, DWORD v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); }
    size_t append16(std::initializer_list<DWORD> words) {
        const size_t at = b.size();
        for (DWORD w : words) b.push_back(BYTE(w)), b.push_back(BYTE(w >> 8));
        return at;
    }
    Metrics() {
        b[29] = 32, b[30] = 126;
        const size_t table = b.size();
        for (DWORD c = 32; c <= 126; ++c) (void)append16({c == 'A' ? 600u : 500u});
        put16(57, DWORD(table));
        const size_t d = b.size();
        b.resize(d + 18, 0);
        put16(77, DWORD(d));
        put32(d + 6, DWORD(append16({1, 0x8140, 0x82FF, 1000})));
        put32(d + 10, DWORD(append16({0, 0, 0})));  // no segments
        put32(d + 14, DWORD(append16({0})));        // no pairs
    }
};

class CoverWidthsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("M714E_ACP", "932", 1);
        ASSERT_EQ(FontMetrics_Parse(metrics.b.data(), &cursor, DWORD(metrics.b.size())), 0);
    }
    void TearDown() override { unsetenv("M714E_ACP"); }
    Metrics metrics;
    FontMetrics cursor{};
};

TEST_F(CoverWidthsTest, AdvancesOfSingleAndDoubleByteCharacters) {
    // At 12 points and 600 dpi a width of 1000 units is 100 dots.
    struct Case {
        const char* name;
        std::string bytes;
        int size, resolution;
        std::vector<float> advances;
    };
    const Case cases[] = {
        {"single bytes", "aAb", 120, 600, {50.0f, 60.0f, 50.0f}},
        {"a lead byte and its trail are one character", "a\x82\xa0z", 120, 600, {50.0f, 100.0f, 50.0f}},
        {"another size and resolution", "\x82\xa0", 90, 1200, {150.0f}},
        {"an empty text", "", 120, 600, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverWidths w{};
        ASSERT_EQ(CoverText_WidthsAt(c.resolution, &cursor, c.size, c.bytes.data(), int(c.bytes.size()), &w), 1);
        EXPECT_EQ(std::vector<float>(w.advance, w.advance + w.count), c.advances);
    }
}

TEST_F(CoverWidthsTest, CharacterMissingFromTheFontFailsTheItem) {
    for (const std::string bytes : {"ab\x7f", "\x1f", "\x88\x9f"}) {
        CoverWidths w{};
        EXPECT_EQ(CoverText_WidthsAt(600, &cursor, 120, bytes.data(), int(bytes.size()), &w), 0) << bytes;
    }
}

FaxCoverItem item(SHORT style, SHORT size, const std::u16string& s) {
    FaxCoverItem i{};
    i.style = style, i.size = size;
    std::memcpy(i.text, s.data(), s.size() * sizeof(WCHAR));
    return i;
}

TEST(CoverData, BlockSizeCountsFontAndSizeRecordsWhereTheyChange) {
    struct Case {
        const char* name;
        std::vector<FaxCoverItem> items;
        int size;
    };
    const Case cases[] = {
        {"no items", {}, 19},
        {"one item of 5 characters", {item(1, 90, u"hello")}, 19 + 4 + 26 + 40},
        {"same style and size", {item(1, 90, u"hello"), item(1, 90, u"ab")}, 89 + 25},
        {"size changes", {item(1, 90, u"hello"), item(1, 100, u"ab")}, 89 + 26 + 25},
        {"style and size change", {item(1, 90, u"hello"), item(2, 100, u"ab")}, 89 + 4 + 26 + 25},
        {"an empty line", {item(1, 90, u"hello"), item(1, 90, u"")}, 89 + 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cover_ItemsDataSize(c.items.data(), int(c.items.size())), c.size);
    }
    // Double-byte characters count their bytes in the Japanese code page.
    setenv("M714E_ACP", "932", 1);
    const FaxCoverItem japanese = item(1, 90, u"\u3042\u3044");
    EXPECT_EQ(Cover_ItemsDataSize(&japanese, 1), 19 + 4 + 26 + 15 + 5 * 4);
    unsetenv("M714E_ACP");
}

TEST(CoverData, BlockSizeOfADestination) {
    // This program loads no resource module: the items are the texts alone.
    FaxDestination dest{};
    CoverSettings cover{};
    FaxDialSettings dial{};
    std::memcpy(cover.message, u"hello", 10);
    EXPECT_EQ(Cover_DataSize(&dest, &cover, &dial), 89);
    EXPECT_EQ(Cover_DataSize(nullptr, &cover, &dial), -1);
}

// Reads a float back from four big-endian bytes.
float floatAt(const Bytes& b, size_t at) {
    const DWORD bits = DWORD(b[at]) << 24 | DWORD(b[at + 1]) << 16 | DWORD(b[at + 2]) << 8 | b[at + 3];
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A description copied into the simulated machine and opened there. The M714e's names its
// device fonts 1 (proportional: code c is 250 + 37c mod 500 wide) and 2 (600 for every code)
// for the two styles.
class CoverDescription : public ::testing::Test {
protected:
    void open(const std::filesystem::path& folder) {
        const std::filesystem::path to = plat::hostPath(u"C:\\cover");
        std::filesystem::create_directories(to);
        for (const char* name : {"M714E.DDD", "M714ERES.DDD"})
            std::filesystem::copy_file(folder / name, to / name, std::filesystem::copy_options::overwrite_existing);
        description = Ddd_OpenPath(u"C:\\cover\\M714E.DDD");
        ASSERT_NE(description, nullptr);
    }
    void SetUp() override { open(M714E_BIN_DIR); }
    void TearDown() override {
        if (description) (void)Ddd_Close(description);  // read only
        std::filesystem::remove_all(plat::hostPath(u"C:\\cover"));
    }
    static float advance(int width, int size, int dpi) { return float(width) * float(size) / 1000.0f * float(dpi) / 72.0f / 10.0f; }
    static int proportional(int c) { return 250 + (c * 37) % 500; }
    DddHandle* description = nullptr;
};

TEST_F(CoverDescription, TextItemTakesTheFontOfItsStyle) {
    struct Case {
        SHORT style;
        WORD fontCode;
        std::vector<float> advances;
    };
    const Case cases[] = {
        {1, 1 | 2, {advance(proportional('A'), 120, 600), advance(proportional('b'), 120, 600)}},
        {0, 1 | 2, {advance(proportional('A'), 120, 600), advance(proportional('b'), 120, 600)}},
        {2, 2, {60.0f, 60.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        FaxCoverItem it = item(c.style, 120, u"Ab");
        it.x = 254, it.y = 508;
        CoverTextItem out{};
        ASSERT_EQ(Cover_TextItemIn(description, 600, 300, &it, &out), 1);
        EXPECT_EQ(out.fontCode, c.fontCode);
        EXPECT_EQ(out.x, 600.0f);
        EXPECT_EQ(out.y, 600.0f);
        EXPECT_EQ(std::string(out.text, size_t(out.length)), "Ab");
        ASSERT_EQ(out.widths.count, 2);
        for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(out.widths.advance[i], c.advances[size_t(i)]) << i;
    }
}

TEST_F(CoverDescription, CharacterOrFontMissingFailsTheItem) {
    FaxCoverItem it = item(1, 120, u"A\u00e9");  // 0xE9 lies beyond the font's last code
    CoverTextItem out{};
    EXPECT_EQ(Cover_TextItemIn(description, 600, 600, &it, &out), 0);
    // The characters the fonts hold make an item in either style.
    for (SHORT style : {1, 2}) {
        it = item(style, 120, u"A~");
        EXPECT_EQ(Cover_TextItemIn(description, 600, 600, &it, &out), 1) << style;
        EXPECT_EQ(out.widths.count, 2);
    }
}

TEST_F(CoverDescription, BlockOfOneItemByteForByte) {
    FaxCoverItem it = item(1, 90, u"hello");
    it.x = 680, it.y = 1101;
    const CoverResolutions res = {600, 600, 1200, 1200};
    Bytes block(89 + 16, 0xEE);
    ASSERT_EQ(Cover_ItemsData(description, &res, &it, 1, block.data(), 89), 89);
    EXPECT_EQ(block[89], 0xEE);
    block.resize(89);
    const Bytes head = cat({{'A', 'R', 'A', 'K', 0x02, 'A', 'L', 0x01, 0x00, 0x00, 0x00, 0x0D},
                            {'A', 'M', 0x02, 0x04, 0x00, 0x00, 0x00},
                            {'D', 'A', 0x00, 0x03},
                            text("Db"), be(150.0f), be(0), be(0), be(-150.0f), be(0), be(0),
                            text("Dd")});
    ASSERT_EQ(Bytes(block.begin(), block.begin() + long(head.size())), head);
    size_t at = head.size();
    EXPECT_EQ(floatAt(block, at), 680.0f * 600.0f / 254.0f);
    EXPECT_EQ(floatAt(block, at + 4), 1101.0f * 600.0f / 254.0f);
    EXPECT_EQ(Bytes(block.begin() + long(at + 8), block.begin() + long(at + 11)), Bytes({0x02, 0x00, 0x05}));
    at += 11;
    for (char c : std::string("hello")) {
        EXPECT_FLOAT_EQ(floatAt(block, at), advance(proportional(c), 90, 600)) << c;
        at += 4;
    }
    EXPECT_EQ(Bytes(block.begin() + long(at), block.end()), cat({{0x00, 0x05}, text("hello")}));
}

TEST_F(CoverDescription, BlockFailsWholeOnAMissingCharacterOrTooSmallABuffer) {
    const std::vector<FaxCoverItem> items = {item(1, 90, u"hello"), item(2, 100, u"a\u00e9")};
    const CoverResolutions res = {600, 600, 600, 600};
    Bytes block(512, 0);
    EXPECT_EQ(Cover_ItemsData(description, &res, items.data(), 2, block.data(), int(block.size())), -1);
    EXPECT_EQ(Cover_ItemsData(description, &res, items.data(), 1, block.data(), 88), -1);
    // Font and size records stand where style and size change.
    const std::vector<FaxCoverItem> three = {item(1, 90, u"ab"), item(1, 90, u"cd"), item(2, 100, u"ef")};
    const int n = Cover_ItemsData(description, &res, three.data(), 3, block.data(), int(block.size()));
    EXPECT_EQ(n, 19 + (4 + 26 + 25) + 25 + (4 + 26 + 25));
    EXPECT_EQ(n, Cover_ItemsDataSize(three.data(), 3));
}

TEST(CoverData, DocumentNameWithoutFolderAndExtension) {
    struct Case {
        std::u16string path, name;
    };
    const Case cases[] = {
        {u"C:\\Users\\ada\\Report 2026.docx", u"Report 2026"},
        {u"\\\\server\\share\\notes.tar.gz", u"notes.tar"},
        {u"C:/mixed\\slashes/plan.txt", u"plan"},
        {u"C:draft.txt", u"draft"},
        {u"C:\\dir.with.dots\\README", u"README"},
        {u"folder\\", u""},
        {u".profile", u""},
        {u"", u""},
        {repeat300(), std::u16string(255, u'n')},
    };
    for (const Case& c : cases) {
        WCHAR* name = Doc_BaseNameOf(c.path.c_str());
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(std::u16string(name) == c.name) << c.name.size();
        Mem_Free(name);
    }
    EXPECT_EQ(Doc_BaseNameOf(nullptr), nullptr);
}

TEST(CoverData, DocumentNameRecord) {
    EXPECT_EQ(CoverName_DataSizeOf(u"Report"), 35);
    EXPECT_EQ(CoverName_DataSizeOf(u""), 0);
    EXPECT_EQ(CoverName_DataSizeOf(nullptr), 0);
    Bytes block(64, 0xEE);
    ASSERT_EQ(CoverName_BuildDataOf(u"Report", block.data(), 35), 35);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 10), cat({text("Eg"), {0x00, 0x06}, text("Report")}));
    EXPECT_EQ(block[34], 0x00);
    EXPECT_EQ(block[35], 0xEE);
    EXPECT_EQ(CoverName_BuildDataOf(u"Report", block.data(), 34), -1);
    EXPECT_EQ(CoverName_BuildDataOf(u"", block.data(), 64), -1);
}

// The destinations of a fax job: a whole list is kept, each destination comes with the
// sender's texts of the list's head, cut to their fields and terminated.
TEST(FaxDestinations, AWholeListGivesEachDestinationWithTheSenderTexts) {
    auto pdev = std::make_unique<DrvPdev>();
    Bytes list(kDfaxHeadBytes + 2 * kDfaxEntryBytes, 0);
    const std::u16string tag = u"DFAX001";
    std::memcpy(list.data(), tag.c_str(), (tag.size() + 1) * 2);
    list[16] = 2;
    for (size_t i = 18; i < 100; i += 2) list[i] = 'S';  // a sender text filling its field
    list[100] = 'T';
    for (size_t r = 0; r < 2; ++r) list[kDfaxHeadBytes + r * kDfaxEntryBytes + 2] = BYTE('1' + r);
    EXPECT_EQ(Fax_SetDestinations(nullptr, DWORD(list.size()), list.data()), -1);
    EXPECT_EQ(Fax_SetDestinations(pdev.get(), 0, list.data()), -1);
    EXPECT_EQ(Fax_SetDestinations(pdev.get(), DWORD(list.size()), nullptr), -1);
    // A job that is no fax keeps no list.
    EXPECT_EQ(Fax_SetDestinations(pdev.get(), DWORD(list.size()), list.data()), 0);
    EXPECT_EQ(pdev->faxList, nullptr);
    pdev->jobLanguageFlag = 1;
    ASSERT_EQ(Fax_SetDestinations(pdev.get(), DWORD(list.size()), list.data()), 0);
    ASSERT_NE(pdev->faxList, nullptr);
    auto d = std::make_unique<FaxDestination>();
    for (WORD i = 0; i < 2; ++i) {
        ASSERT_EQ(Fax_GetDestination(pdev.get(), i, d.get()), 0);
        EXPECT_EQ(d->address.number[0], u'1' + i);
        EXPECT_EQ(std::u16string(d->sender), std::u16string(40, u'S'));
        EXPECT_EQ(std::u16string(d->senderText), u"T");
    }
    EXPECT_EQ(Fax_GetDestination(pdev.get(), 2, d.get()), -1);
    // A list whose count its bytes do not hold is refused, and the old one is gone.
    list[16] = 3;
    EXPECT_EQ(Fax_SetDestinations(pdev.get(), DWORD(list.size()), list.data()), -1);
    EXPECT_EQ(pdev->faxList, nullptr);
    EXPECT_EQ(Fax_GetDestination(pdev.get(), 0, d.get()), -1);
}

}  // namespace
