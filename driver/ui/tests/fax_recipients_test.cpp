// The checks of the fax recipients a page adds: the list's limit from the description, a
// recipient listed twice, a number whose job line is too long and the thirteenth directly
// dialled recipient; the device's range of speed-dial entry numbers; texts fitted to a column
// in one-byte and double-byte code pages; and the second text broken into its two lines.
#include "fax_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ddd_access.h"
#include "fax_recipients.h"
#include "model_fixture.h"

using namespace fax_fixture;

namespace {

constexpr WORD kFidDirectOnly = 376, kFidDirectLimitOff = 379, kFidHighestEntry = 8207;

// The host's ANSI code page for a case.
struct CodePage : HostSetting {
    explicit CodePage(const char* page) : HostSetting("M714E_ACP", page) {}
};

class FaxChecks : public FaxSheet {
protected:
    void TearDown() override {
        FaxSheet::TearDown();
        if (model) (void)Ddd_Close(model);
    }
    // The description with room for five recipients.
    void useFaxModel() {
        namespace fs = std::filesystem;
        fs::copy_file(M714E_FAX_MODEL, model_fixture::hostDriverDir() / "M714EFAX.DDD", fs::copy_options::overwrite_existing);
        model = Ddd_OpenPath((WString(model_fixture::kDriverDir) + WTEXT("M714EFAX.DDD")).c_str());
        ASSERT_NE(model, nullptr);
        state.description = model;
    }
    int codeOf(const FaxRecipient& r) {
        int code = -1;
        const int ok = FaxRecipient_Validate(dialog, fax()->recipients, &r, &code);
        EXPECT_EQ(ok == 1, code == kFaxRecipientOk) << "a refusal has its code";
        return code;
    }
    DddHandle* model = nullptr;
};

TEST_F(FaxChecks, TheListIsFullAtTheDescriptionsLimit) {
    useFaxModel();
    const FaxRecipient next = recipient(WTEXT("999"), WTEXT("next"));
    EXPECT_EQ(codeOf(next), kFaxRecipientOk) << "an empty list";
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(push(fax()->recipients, recipient(WString(1, WCHAR('1' + k)), WTEXT("n"))));
    EXPECT_EQ(codeOf(next), kFaxRecipientOk) << "four of five";
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("5"), WTEXT("n"))));
    EXPECT_EQ(codeOf(next), kFaxListFull);
}

TEST_F(FaxChecks, TheSameNameAndNumberIsADuplicate) {
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("0123"), WTEXT("Ada"))));
    EXPECT_EQ(codeOf(recipient(WTEXT("0123"), WTEXT("Ada"))), kFaxDuplicate);
    EXPECT_EQ(codeOf(recipient(WTEXT("0123"), WTEXT("ADA"))), kFaxRecipientOk);
    EXPECT_EQ(codeOf(recipient(WTEXT("0124"), WTEXT("Ada"))), kFaxRecipientOk);
}

// The job line's address part holds 128 bytes: the number and its eight bytes of options.
TEST_F(FaxChecks, ANumberWhoseJobLineIsTooLongCannotBeSent) {
    const struct {
        size_t digits;
        int code;
    } cases[] = {{1, kFaxRecipientOk}, {120, kFaxRecipientOk}, {121, kFaxLineTooLong}, {128, kFaxLineTooLong}};
    for (const auto& c : cases) EXPECT_EQ(codeOf(recipient(WString(c.digits, WCHAR('7')), WTEXT("n"))), c.code) << c.digits;
    FaxRecipient full = recipient(WTEXT(""), WTEXT("n"));
    for (WCHAR& u : full.number) u = WCHAR('7');  // 129 characters without room for a terminator
    EXPECT_EQ(codeOf(full), kFaxLineTooLong);
}

TEST_F(FaxChecks, TheThirteenthDirectlyDialledRecipientUnderTheCapability) {
    for (int k = 0; k < 12; ++k) ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("1") + WString(1, WCHAR('a' + k)), WTEXT("n"))));
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("001"), WTEXT("speed"), 1)));
    const FaxRecipient dialled = recipient(WTEXT("777"), WTEXT("n")), speed = recipient(WTEXT("002"), WTEXT("s"), 1);
    EXPECT_EQ(codeOf(dialled), kFaxRecipientOk) << "without the capability";
    setDialledCapability(true);
    EXPECT_EQ(codeOf(dialled), kFaxTooManyDialled);
    EXPECT_EQ(codeOf(speed), kFaxRecipientOk) << "speed-dial recipients do not count";
    setNumber(kFidDirectOnly, 1);
    setNumber(kFidDirectLimitOff, 0);
    EXPECT_EQ(codeOf(dialled), kFaxRecipientOk) << "the limit does not apply";
    setNumber(kFidDirectLimitOff, 1);
    EXPECT_EQ(codeOf(dialled), kFaxTooManyDialled);
    emptyList();
    for (int k = 0; k < 11; ++k) ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("2") + WString(1, WCHAR('a' + k)), WTEXT("n"))));
    EXPECT_EQ(codeOf(dialled), kFaxRecipientOk) << "the twelfth";
}

TEST_F(FaxChecks, SpeedDialNumbersWithinTheDevicesRange) {
    const struct {
        UINT64 highest;
        const WCHAR* typed;
        UINT message;
    } cases[] = {
        {200, WTEXT("***"), 0},  {200, WTEXT("12*"), 0},    {200, WTEXT("200"), 0},    {200, WTEXT("001"), 0},
        {200, WTEXT("000"), 5042}, {200, WTEXT("3"), 5042}, {200, WTEXT("12"), 5042},  {200, WTEXT("250"), 5035},
        {200, WTEXT("201"), 5035}, {200, WTEXT("**1"), 5042}, {200, WTEXT("1a*"), 5042}, {200, WTEXT("20#"), 0},
        {100, WTEXT("12*"), 5035}, {100, WTEXT("10*"), 0},  {100, WTEXT("***"), 0},
    };
    for (const auto& c : cases) {
        setNumber(kFidHighestEntry, c.highest);
        EXPECT_EQ(SpeedDial_CheckTyped(dialog, c.typed), c.message) << c.highest;
    }
    setDialledCapability(true);
    setNumber(kFidHighestEntry, 200);
    EXPECT_EQ(SpeedDial_CheckTyped(dialog, WTEXT("000")), 5101u);
    EXPECT_EQ(SpeedDial_CheckTyped(dialog, WTEXT("3")), 5101u);
    EXPECT_EQ(SpeedDial_CheckTyped(dialog, WTEXT("250")), 5100u);
    UINT message = 1;
    EXPECT_EQ(SpeedDial_Check(dialog, "199", &message), 0u);
    EXPECT_EQ(message, 0u);
}

TEST(TextFitColumn, CutsPadsAndNeverSplitsADoubleByteCharacter) {
    const struct {
        const char* page;
        const WCHAR* text;
        int width;
        bool pad;
        const WCHAR* fitted;
    } cases[] = {
        {"1252", WTEXT("Ada"), 6, true, WTEXT("Ada   ")},
        {"1252", WTEXT("Ada"), 6, false, WTEXT("Ada")},
        {"1252", WTEXT("Lovelace"), 8, true, WTEXT("Lovelace")},
        {"1252", WTEXT("Lovelaces"), 8, true, WTEXT("Lovel...")},
        {"1252", WTEXT("Caf\u00e9 Ol\u00e9 Royal"), 8, false, WTEXT("Caf\u00e9 ...")},
        {"1252", WTEXT("two\r\nlines"), 6, true, WTEXT("two   ")},
        {"932", WTEXT("\u5c71\u7530\u592a\u90ce"), 8, true, WTEXT("\u5c71\u7530\u592a\u90ce")},
        // Five bytes then the periods: the third character would straddle the cut.
        {"932", WTEXT("\u5c71\u7530\u592a\u90ce\u5c71"), 8, true, WTEXT("\u5c71\u7530\u592a..")},
        {"932", WTEXT("a\u5c71\u7530\u592a\u90ce"), 8, true, WTEXT("a\u5c71\u7530...")},
        {"932", WTEXT("\u5c71"), 4, true, WTEXT("\u5c71  ")},
    };
    for (const auto& c : cases) {
        CodePage page(c.page);
        EXPECT_EQ(Text_FitColumn(c.text, c.width, c.pad), c.fitted) << c.page << " " << c.width;
    }
}

TEST(SecondTextLines, AFortyFirstByteMovesToTheNextLineAndAThirdIsRefused) {
    const WString forty(40, WCHAR('a'));
    WString lines;
    DWORD caret = 41;
    ASSERT_TRUE(SecondText_Break(forty + WTEXT("b"), &lines, &caret));
    EXPECT_EQ(lines, forty + WTEXT("\r\nb"));
    EXPECT_EQ(caret, 43u) << "the caret stays after the typed character";
    caret = 3;
    ASSERT_TRUE(SecondText_Break(WTEXT("ab\r\ncd"), &lines, &caret));
    EXPECT_EQ(lines, WTEXT("ab\r\ncd")) << "breaks that are there stay";
    EXPECT_EQ(caret, 3u);
    EXPECT_FALSE(SecondText_Break(forty + forty + WTEXT("c"), &lines, &caret));
    EXPECT_FALSE(SecondText_Break(WTEXT("a\r\nb\r\nc"), &lines, &caret));
    EXPECT_FALSE(SecondText_Break(WTEXT("\u5c71"), &lines, &caret)) << "no form in 1252";
    CodePage page("932");
    const WString twenty(20, WCHAR(0x5c71));
    caret = 0;
    ASSERT_TRUE(SecondText_Break(WTEXT("a") + twenty, &lines, &caret));
    EXPECT_EQ(lines, WTEXT("a") + WString(19, WCHAR(0x5c71)) + WTEXT("\r\n") + WString(1, WCHAR(0x5c71)))
        << "a double-byte character is never split";
    EXPECT_EQ(caret, 0u);
}

}  // namespace
