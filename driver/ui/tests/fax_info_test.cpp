// The fax addressing's block as the job reads it: its header, the recipients in the order they
// were added through the common library's reader and a copy, the refusal of a list the 16-bit
// size cannot hold, a write that fails reaching the caller, and the fields as Python's struct
// reads them from the file; the recipient typed on the fax page and the comparison of two.
#include "fax_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ctl_event.h"
#include "devmode_convert.h"
#include "faxlines.h"
#include "module_paths.h"
#include "test_python.h"

using namespace fax_fixture;

namespace {

constexpr WORD kFidNumber = 1795, kFidName = 1797, kFidMode = 1810;
constexpr INT32 kNumberBytes = 258, kNameBytes = 82;

class FaxBlock : public FaxSheet {
protected:
    void SetUp() override {
        FaxSheet::SetUp();
        if (HasFatalFailure()) return;
        // The writer fills an existing file only, as the sheet makes it before the call.
        HANDLE f = CreateFileW(kPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        CloseHandle(f);
    }
    void TearDown() override {
        (void)DeleteFileW(kPath);
        FaxSheet::TearDown();
    }
    static std::filesystem::path hostPath() {
        return std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "drive_c" / "fax_block.dat";
    }
    std::vector<BYTE> written() {
        std::ifstream in(hostPath(), std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }
    static constexpr const WCHAR* kPath = WTEXT("C:\\fax_block.dat");
};

WORD wordAt(const std::vector<BYTE>& block, size_t at) { return WORD(block[at] | block[at + 1] << 8); }

bool zeroFrom(const std::vector<BYTE>& block, size_t from, size_t to) {
    return std::all_of(block.begin() + long(from), block.begin() + long(to), [](BYTE b) { return b == 0; });
}

TEST_F(FaxBlock, AnEmptyListIsTheHeaderWithItsTextsZeroPadded) {
    std::memcpy(fax()->firstText, WTEXT("first"), sizeof WTEXT("first"));
    std::memcpy(fax()->secondText, WTEXT("second"), sizeof WTEXT("second"));
    ASSERT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, kPath, fax()), 1);
    const std::vector<BYTE> block = written();
    ASSERT_EQ(block.size(), 1442u);
    EXPECT_EQ(DfaxBlock_Count(block.data()), 0);
    EXPECT_EQ(std::memcmp(block.data(), WTEXT("DFAX001"), 14), 0);
    EXPECT_EQ(wordAt(block, 14), 0) << "the tag's terminator";
    EXPECT_EQ(std::memcmp(block.data() + 18, WTEXT("first"), 10), 0);
    EXPECT_TRUE(zeroFrom(block, 28, 100)) << "the first text padded to the second";
    EXPECT_EQ(std::memcmp(block.data() + 100, WTEXT("second"), 12), 0);
    EXPECT_TRUE(zeroFrom(block, 112, 1442)) << "the second text padded to the records";
}

TEST_F(FaxBlock, RecipientsKeepTheirOrderThroughTheReaderAndACopy) {
    for (const WCHAR* n : {WTEXT("A"), WTEXT("B"), WTEXT("C")}) ASSERT_TRUE(push(fax()->recipients, recipient(n, n)));
    ASSERT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, kPath, fax()), 1);
    const std::vector<BYTE> block = written();
    ASSERT_EQ(block.size(), 1442u + 3 * 742);
    WORD count = 0;
    BYTE* copy = FaxSendList_Get(nullptr, DWORD(block.size()), block.data(), &count);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(count, 3);
    DirectFaxInfo* parsed = DirectFaxInfo_Create();
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(FaxList_FromBlock(copy, parsed), 1);
    (void)Mem_FreeIf(copy);
    EXPECT_EQ(numbers(parsed->recipients), WTEXT("A,B,C"));
    DirectFaxInfo* copied = DirectFaxInfo_Create();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(DirectFaxInfo_Copy(copied, parsed), 1);
    EXPECT_EQ(numbers(copied->recipients), WTEXT("A,B,C"));
    EXPECT_EQ(DirectFaxInfo_Clear(copied), 1);
    EXPECT_EQ(DirectFaxInfo_Clear(parsed), 1);
}

TEST_F(FaxBlock, EightySevenRecipientsAreRefusedAndTheFileKept) {
    for (int k = 0; k < 86; ++k) ASSERT_TRUE(push(fax()->recipients, recipient(WString(1, WCHAR('0' + k % 10)), WTEXT("n"))));
    ASSERT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, kPath, fax()), 1);
    const std::vector<BYTE> full = written();
    ASSERT_EQ(full.size(), 1442u + 86 * 742);
    EXPECT_EQ(DfaxBlock_Count(full.data()), 86);
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("87"), WTEXT("n"))));
    EXPECT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, kPath, fax()), 0);
    EXPECT_EQ(written(), full) << "a refused list writes nothing";
}

TEST_F(FaxBlock, AFileThatCannotBeWrittenReachesTheCaller) {
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("1"), WTEXT("n"))));
    EXPECT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, WTEXT("C:\\no_such_folder\\fax.dat"), fax()), 0);
    EXPECT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, kPath, nullptr), 0);
    DirectFaxInfo listless{};
    EXPECT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, kPath, &listless), 0);
    EXPECT_TRUE(written().empty());
}

// The recipient typed on the fax page, then one of the device book with the first prefix, read
// from the file by Python's struct.
TEST_F(FaxBlock, StructReadsTheWrittenFields) {
    setText(kFidNumber, WTEXT("0123-4567"), kNumberBytes);
    setText(kFidName, WTEXT("Ada Lovelace"), kNameBytes);
    setNumber(kFidMode, 2);
    FaxRecipient typed{};
    ASSERT_EQ(FaxRecipient_FromDevmode(workingDevmode(), workingSettings(), &typed), 1);
    ASSERT_TRUE(push(fax()->recipients, typed));
    FaxRecipient book = recipient(WTEXT("555"), WTEXT("Book"));
    book.prefixSelector = 2;
    std::memcpy(FaxRecipient_SecondText(&book), WTEXT("Firm\r\nDept"), sizeof WTEXT("Firm\r\nDept"));
    ASSERT_TRUE(push(fax()->recipients, book));
    ASSERT_EQ(DirectFaxInfo_ToBlock(nullptr, 0, kPath, fax()), 1);
    const auto read = m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_FAX_BLOCK_READER + " " +
                                           hostPath().string());
    ASSERT_EQ(read.status, 0);
    EXPECT_EQ(read.out,
              "tag 'DFAX001' count 2 size 2926\n"
              "recipient 0 kind 0 number '0123-4567' prefix 0 name 'Ada Lovelace' second 'Ada Lovelace' mode 2\n"
              "recipient 1 kind 0 number '555' prefix 2 name 'Book' second 'Firm\\r\\nDept' mode 0\n");
}

class FaxEntry : public FaxSheet {};

TEST_F(FaxEntry, TheTypedRecipientGoesIntoTheSettingsAndBack) {
    FaxRecipient r = recipient(WTEXT("+44 20 7946"), WTEXT("Grace"));
    r.item3Selector = 1;
    std::memcpy(FaxRecipient_SecondText(&r), WTEXT("other"), sizeof WTEXT("other"));
    CtlEvent event{};
    event.devmode = workingDevmode();
    event.printerSettings = workingSettings();
    ASSERT_EQ(FaxRecipient_ToDevmode(&event, &r), 1);
    FaxRecipient back{};
    ASSERT_EQ(FaxRecipient_FromDevmode(workingDevmode(), workingSettings(), &back), 1);
    EXPECT_EQ(WString(back.number), WTEXT("+44 20 7946"));
    EXPECT_EQ(WString(FaxRecipient_Name(&back)), WTEXT("Grace"));
    EXPECT_EQ(WString(FaxRecipient_SecondText(&back)), WTEXT("Grace")) << "the name, not the entry's second text";
    EXPECT_EQ(back.item3Selector, 1);
    EXPECT_EQ(back.form, 0);
    EXPECT_EQ(back.prefixSelector, 0);
    EXPECT_EQ(FaxRecipient_ToDevmode(nullptr, &r), 0);
    EXPECT_EQ(FaxRecipient_FromDevmode(nullptr, workingSettings(), &back), 0);
}

TEST(FaxRecipientSame, NumberAndNameCodeUnitByCodeUnit) {
    struct Case {
        const WCHAR *numberA, *nameA, *numberB, *nameB;
        bool same;
    };
    const Case cases[] = {
        {WTEXT("123"), WTEXT("Ada"), WTEXT("123"), WTEXT("Ada"), true},
        {WTEXT("123"), WTEXT("Ada"), WTEXT("123"), WTEXT("ada"), false},  // case counts
        {WTEXT("123"), WTEXT("Ada"), WTEXT("124"), WTEXT("Ada"), false},
        {WTEXT("123"), WTEXT("Ada"), WTEXT("123"), WTEXT("Ada "), false},
        {WTEXT(""), WTEXT(""), WTEXT(""), WTEXT(""), true},
    };
    for (const Case& c : cases) {
        const FaxRecipient a = recipient(c.numberA, c.nameA), b = recipient(c.numberB, c.nameB);
        EXPECT_EQ(FaxRecipient_IsSame(&a, &b), c.same);
        EXPECT_EQ(FaxRecipient_IsSame(&b, &a), c.same);
    }
}

}  // namespace
