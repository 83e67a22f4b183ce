// Fax address lines of a job and the DFAX001 list helpers.
#include "faxlines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drvhelpers.h"
#include "drvmem.h"
#include "printer_fixture.h"
#include "test_files.h"

namespace {

template <size_t N>
void setText(WCHAR (&field)[N], const std::u16string& text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), N) * sizeof(WCHAR));
}

FaxAddressRecord recordOf(const std::u16string& number) {
    FaxAddressRecord r{};
    setText(r.number, number);
    return r;
}

FaxDialSettings dialA9() {
    FaxDialSettings d{};
    setText(d.prefixA, u"9");
    d.flagA = 1;
    setText(d.prefixB, u"0");
    return d;
}

// The line, or "!" and the length left when the build failed.
std::string line(const FaxAddressRecord& r, WORD form = 1, int wrap = 0, int encoded = 0, DWORD size = 512) {
    const FaxDialSettings d = dialA9();
    std::vector<char> out(size + 1, 'x');
    DWORD length = 7;
    if (!Zjcl_BuildFaxLines(form, &r, &d, size, wrap, encoded, out.data(), &length))
        return "!" + std::to_string(length);
    EXPECT_EQ(length, std::strlen(out.data()));
    return out.data();
}

std::u16string encode(const std::u16string& text) {
    WCHAR* out = nullptr;
    EXPECT_TRUE(Text_ScrambleCodec(1, text.c_str(), &out));
    std::u16string s = out ? out : u"";
    Mem_Free(out);
    return s;
}

std::string ansi(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(FaxLines, AddressForms) {
    FaxAddressRecord literal = recordOf(u"0123");
    literal.form = 1;
    EXPECT_EQ(line(literal), "@FANU='0123'\r\n");
    EXPECT_EQ(line(literal, 1, 1), "@PJL SET JOBATTR=\"@FANU='0123'\"\r\n");

    FaxAddressRecord prefixed = recordOf(u"55");
    prefixed.prefixSelector = 2;
    prefixed.item3Selector = 1;
    EXPECT_EQ(line(prefixed), "@FANU=955{21}{32}\r\n");
    prefixed.prefixSelector = 1;  // prefix B, flag B 0
    prefixed.item3Selector = 2;
    EXPECT_EQ(line(prefixed), "@FANU=055{20}{34}\r\n");
    prefixed.prefixSelector = 0;  // no prefix, flag C
    prefixed.item3Selector = 0;
    EXPECT_EQ(line(prefixed), "@FANU=55{20}{30}\r\n");
    prefixed.item3Selector = 3;
    EXPECT_EQ(line(prefixed), "!0");

    FaxAddressRecord groups = recordOf(u"7");
    groups.itemChoice = 2;
    groups.item1Number = 7;
    groups.item1Flag = 1;
    struct {
        const char16_t* list;
        std::string expected;
    } lists[] = {
        {u"1,12", "@FANU=7{10007100010012}{20}{30}\r\n"},
        {u"1,2,", "@FANU=7{1000710001" "0002}{20}{30}\r\n"},
        {u"1,,2", "!0"},
        {u"123", "!0"},
        {u",1", "!0"},
    };
    for (const auto& l : lists) {
        setText(groups.item1Groups, l.list);
        EXPECT_EQ(line(groups), l.expected) << ansi(l.list);
    }

    FaxAddressRecord named = recordOf(u"42");
    named.itemChoice = 1;
    named.item4Number = 3;
    setText(named.item4Text, u"Box");
    setText(named.item5Text, u"Alice");
    setText(named.item6Text, u"Bob");
    EXPECT_EQ(line(named), "@FANU=42{40003Box}{20}{30}{5Alice}{6Bob}\r\n");
    // The second form encodes the texts of items 4 and 6, or takes them as stored.
    const std::string faen = "@FAEN=42{40003" + ansi(encode(u"Box")) + "}{20}{30}{5Alice}{6" + ansi(encode(u"Bob")) + "}\r\n";
    EXPECT_EQ(line(named, 2), faen);
    setText(named.item4Text, encode(u"Box"));
    setText(named.item6Text, encode(u"Bob"));
    EXPECT_EQ(line(named, 2, 0, 1), faen);
}

TEST(FaxLines, LimitsAndBuffer) {
    FaxAddressRecord r = recordOf(std::u16string(120, u'1'));
    DWORD length = 0;
    const FaxDialSettings d = dialA9();
    ASSERT_TRUE(Zjcl_BuildFaxLines(1, &r, &d, 0, 0, 0, nullptr, &length));
    EXPECT_EQ(length, 128u);  // the address part: number and items 2 and 3
    setText(r.number, std::u16string(121, u'1'));
    EXPECT_FALSE(Zjcl_BuildFaxLines(1, &r, &d, 512, 0, 0, nullptr, &length));
    EXPECT_EQ(length, kFaxLengthTooLong);

    // Names of 21 characters fill their fields without a terminator: 48 > 46.
    FaxAddressRecord names = recordOf(u"1");
    setText(names.item5Text, std::u16string(21, u'a'));
    setText(names.item6Text, std::u16string(21, u'b'));
    EXPECT_EQ(line(names), "!" + std::to_string(kFaxLengthTooLong));

    FaxAddressRecord small = recordOf(u"0123");
    small.form = 1;
    const std::string whole = "@PJL SET JOBATTR=\"@FANU='0123'\"\r\n";
    EXPECT_EQ(line(small, 1, 1, 0, DWORD(whole.size())), "!0");  // no room for the zero byte
    EXPECT_EQ(line(small, 1, 1, 0, DWORD(whole.size() + 1)), whole);
    EXPECT_FALSE(Zjcl_BuildFaxLines(1, nullptr, &d, 512, 0, 0, nullptr, &length));
}

// A number or name from the user cannot end the line or its quoted value.
TEST(FaxLines, UserTextsCannotEndTheLine) {
    FaxAddressRecord r = recordOf(u"12\r\n@PJL EOJ\"\x1b" u"3");
    setText(r.item5Text, u"A\"\nB");
    EXPECT_EQ(line(r, 1, 1), "@PJL SET JOBATTR=\"@FANU=12@PJL EOJ3{20}{30}{5AB}\"\r\n");
}

std::vector<BYTE> dfaxBlock(WORD count, const char16_t* tag = u"DFAX001") {
    std::vector<BYTE> b(kDfaxHeadBytes + size_t(count) * kDfaxEntryBytes);
    std::memcpy(b.data(), tag, 16);
    std::memcpy(b.data() + kDfaxCountOffset, &count, 2);
    for (WORD i = 0; i < count; ++i) {
        FaxAddressRecord r = recordOf(u"10" + std::u16string(1, char16_t(u'0' + i)));
        std::memcpy(b.data() + kDfaxHeadBytes + size_t(i) * kDfaxEntryBytes, &r, sizeof r);
    }
    return b;
}

TEST(FaxList, CopiesOnlyWholeBlocks) {
    std::vector<BYTE> block = dfaxBlock(2);
    WORD count = 0;
    BYTE* copy = FaxSendList_Get(nullptr, DWORD(block.size()), block.data(), &count);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(count, 2);
    FaxAddressRecord r{};
    EXPECT_TRUE(DfaxBlock_CopyAddress(copy, 1, reinterpret_cast<BYTE*>(&r)));
    EXPECT_EQ(std::u16string(r.number), u"101");
    EXPECT_FALSE(DfaxBlock_CopyAddress(copy, 2, reinterpret_cast<BYTE*>(&r)));
    BYTE header[kDfaxHeadBytes];
    EXPECT_TRUE(DfaxBlock_CopyHeader(copy, header));
    EXPECT_EQ(std::memcmp(header, block.data(), kDfaxHeadBytes), 0);
    EXPECT_EQ(Mem_FreeIf(copy), 1);
    EXPECT_EQ(Mem_FreeIf(nullptr), 1);

    EXPECT_EQ(FaxSendList_Get(nullptr, DWORD(block.size() - 1), block.data(), &count), nullptr);
    std::vector<BYTE> wrong = dfaxBlock(1, u"NDEV001");
    EXPECT_EQ(FaxSendList_Get(nullptr, DWORD(wrong.size()), wrong.data(), &count), nullptr);
    // 87 recipients no longer fit the 16-bit block length.
    std::vector<BYTE> many = dfaxBlock(87);
    EXPECT_EQ(FaxSendList_Get(nullptr, DWORD(many.size()), many.data(), &count), nullptr);
    std::vector<BYTE> most = dfaxBlock(kDfaxMaxEntries);
    EXPECT_EQ(most.size(), 65254u);
    copy = FaxSendList_Get(nullptr, DWORD(most.size()), most.data(), &count);
    EXPECT_NE(copy, nullptr);
    Mem_FreeIf(copy);
}

TEST(FaxList, WritesIntoAnExistingFile) {
    const std::filesystem::path file = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/fax.bin";
    std::vector<BYTE> block = dfaxBlock(1);
    EXPECT_FALSE(FaxSendList_Write(nullptr, u"C:\\fax.bin", block.data(), WORD(block.size())));  // must exist
    m714e::test::put(file, std::string(5000, 'z'));
    ASSERT_TRUE(FaxSendList_Write(nullptr, u"C:\\fax.bin", block.data(), WORD(block.size())));
    EXPECT_EQ(m714e::test::slurp(file), std::string(block.begin(), block.end()));
}

class StoredFaxList : public printer_fixture::ModelPrinter {};

TEST_F(StoredFaxList, WrittenAndReadThroughThePrinter) {
    WORD count = 0;
    EXPECT_EQ(FaxSendList_Get(printer, 0, nullptr, &count), nullptr);  // nothing stored yet
    std::vector<BYTE> block = dfaxBlock(3);
    ASSERT_TRUE(FaxSendList_Write(printer, nullptr, block.data(), WORD(block.size())));
    BYTE* stored = FaxSendList_Get(printer, 0, nullptr, &count);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::memcmp(stored, block.data(), block.size()), 0);
    Mem_FreeIf(stored);
    std::vector<BYTE> wrong = dfaxBlock(1, u"NDEV001");
    ASSERT_TRUE(FaxSendList_Write(printer, nullptr, wrong.data(), WORD(wrong.size())));
    EXPECT_EQ(FaxSendList_Get(printer, 0, nullptr, &count), nullptr);
}

}  // namespace
