// The text-edit kind on the test page: typed numbers with decimals, half steps, signs and cut
// decimals; the file name of printing to a file; the refusal message and its values; a kept
// text put back beyond its limit; a PIN kept scrambled; a margin in the sheet's unit; and what
// leaving, resetting and validating the page write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctl_edit.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "kinds_page.h"
#include "module_paths.h"
#include "plat_ui.h"
#include "prsht.h"

using namespace constraint_fixture;
using namespace kinds_page;
using plat::ui::ScriptedMessageBoxes;

namespace {

constexpr INT32 kPinEdit = 1107, kFileEdit = 1539;
constexpr WORD kIdMargin = 1825, kIdPin = 0x1427, kIdFolder = 1829;
constexpr BYTE kCheckAll = kEditCheckOnLeave | kEditCheckOnFocus | kEditCheckOnValidate;

const CtlChoice kCopies[] = {{kIdCopies, kCheckOnActivate | kCheckOnApply}};
const CtlChoice kMargin[] = {{kIdMargin, kCheckOnActivate | kCheckOnApply}};
const CtlChoice kPin[] = {{kIdPin, kCheckOnActivate | kCheckOnApply}};
const CtlChoice kFolder[] = {{kIdFolder, kCheckOnActivate | kCheckOnApply}};

const UINT kDigits[] = {9235, 0};
const CharClassSet kDigitsOnly{kDigits, nullptr, nullptr, nullptr, 743};
const CharClassSet kRangeMessage{nullptr, nullptr, nullptr, nullptr, 425};

std::u16string loaded(UINT id) {
    WCHAR text[512] = {};
    return LoadStringW(ResModule_Get(), id, text, 512) > 0 ? std::u16string(text) : std::u16string();
}

class EditKind : public KindsPage {
protected:
    // One edit item on control `id` showing `choice` by `descriptor`.
    void openEdit(INT32 id, const CtlChoice* choice, const EditDescriptor& descriptor) {
        edit = descriptor;
        extra.edit = &edit;
        item = CtlItem{id, 1, choice, kKindEdit, nullptr, &extra, kNoControl, 0, nullptr};
        ASSERT_NO_FATAL_FAILURE(open(&item, 1));
        own = CtlEdit_WorkingDescriptor(dialog, &item, &edit);
        ASSERT_NE(own, nullptr);
    }
    // The item's handler as the page calls it, a recorded change re-applied as the framework does.
    int deliver(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        event.message = message;
        const int r = CtlEvent_CallItemHandlers(&event, message, wParam, lParam, &item, 1, 0);
        if (event.changeCode == 1) {
            (void)CtlEvent_ApplyPage(&event, event.idList);
            (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
        }
        return r;
    }
    int notify(int code) {
        NMHDR header{dialog, 0, UINT(code)};
        return deliver(WM_NOTIFY, 0, LPARAM(&header));
    }
    void type(INT32 id, const char16_t* text) { (void)SetDlgItemTextW(dialog, id, text); }
    std::u16string shown(INT32 id) {
        WCHAR text[300] = {};
        (void)GetDlgItemTextW(dialog, id, text, 300);
        return text;
    }
    EditDescriptor edit{};
    EditItemExtra extra{};
    CtlItem item{};
    EditDescriptor* own = nullptr;  // the dialog's working copy
};

TEST_F(EditKind, TypedNumbersReadByTheirFlags) {
    const NumberFormat oneDecimal{1, 0}, none{0, 0};
    const struct {
        WORD flags;
        const NumberFormat* format;
        const char16_t* text;
        int result;
        LONG value;
    } cases[] = {
        {0x1041, &oneDecimal, u"12.7", 0, 125},  {0x1041, &oneDecimal, u"12.3", 0, 120},
        {0x0041, &oneDecimal, u"12.7", 0, 127},  {0x0041, &oneDecimal, u"1.2.3", -2, 1000},
        {0x0241, &oneDecimal, u"2.37", 0, 23},   {0x0041, &oneDecimal, u"2.37", -2, 1000},
        {0x0021, &none, u"-5", -2, 1000},        {0x0011, &none, u"-5", 0, -5},
        {0x0001, &none, u"12a", -2, 1000},       {0x0001, &none, u"", -2, 1000},
    };
    ASSERT_NO_FATAL_FAILURE(openEdit(kCopiesEdit, kCopies, EditDescriptor{kEditNumber, 8, nullptr, &none, kCheckAll, nullptr}));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        own->flags = c.flags;
        own->format = c.format;
        type(kCopiesEdit, c.text);
        EditValue value{};
        WCHAR* typed = nullptr;
        EXPECT_EQ(CtlEdit_ReadNumber(&event, &item, &value, &typed, own, 1), c.result);
        EXPECT_EQ(value.number, c.value) << "a refused number hands out the highest + 1";
        EXPECT_EQ(std::u16string(typed ? typed : u""), std::u16string(c.text));
        Mem_Free(typed);
        Mem_Free(value.text);
    }
}

TEST_F(EditKind, TheFileNameOfPrintingToAFileIsShort) {
    const EditDescriptor name{kEditKeptText, 255, nullptr, nullptr, kCheckAll, nullptr};
    const struct {
        const char16_t* text;
        bool committed;
    } cases[] = {
        {u"C:\\jobs\\report12", true}, {u"C:\\jobs\\report123", false}, {u"C:\\jobs\\", false},
        {u"report12", true},            {u"report123", false},
    };
    ASSERT_NO_FATAL_FAILURE(openEdit(kFileEdit, kFolder, name));
    const std::u16string warning = loaded(9371);
    ASSERT_FALSE(warning.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        ScriptedMessageBoxes boxes({IDOK});
        const std::u16string before = workingText(kIdFolder);
        type(kFileEdit, c.text);
        (void)SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFileEdit, EN_KILLFOCUS), LPARAM(control(kFileEdit)));
        const auto calls = plat::ui::messageBoxCalls();
        if (c.committed) {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(workingText(kIdFolder), std::u16string(c.text));
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].text, warning);
            EXPECT_EQ(calls[0].type, UINT(MB_OK | MB_ICONWARNING));
            EXPECT_EQ(workingText(kIdFolder), before) << "nothing written";
        }
    }
}

TEST_F(EditKind, TheRefusalMessageNamesTheSettingAndItsLimits) {
    ASSERT_NO_FATAL_FAILURE(
        openEdit(kCopiesEdit, kMargin, EditDescriptor{kEditNumber, 4, &kRangeMessage, nullptr, kCheckAll, nullptr}));
    ScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(CtlEdit_ShowLimitMessage(dialog, &event, &item, kCopiesEdit, own), 1);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    // Label, lowest, highest, highest and half the highest, by the string's own format.
    EXPECT_EQ(calls[0].text,
              u"Top Margin takes a number from 0 to 2000.\nNumbers above 2000 are refused; 1000 is half of it.");
    EXPECT_EQ(calls[0].caption, loaded(265));
    EXPECT_EQ(calls[0].type, UINT(MB_OK | MB_ICONWARNING));
}

TEST_F(EditKind, ASecondRefusalWhileTheFirstBoxIsOpenShowsNoSecondBox) {
    ASSERT_NO_FATAL_FAILURE(
        openEdit(kPinEdit, kPin, EditDescriptor{kEditKeptText, 8, &kDigitsOnly, nullptr, kCheckAll, nullptr}));
    type(kPinEdit, u"12a");
    EXPECT_EQ(workingText(kIdPin), u"") << "what the classes refuse is not written on the way";
    int second = 0;
    plat::ui::ScriptedModalSteps steps({[&](HWND box) {
        second = CtlEdit_Commit(&event, WM_COMMAND, &item, own, 1);
        (void)EndDialog(box, IDOK);
    }});
    plat::ui::clearMessageBoxCalls();
    EXPECT_EQ(CtlEdit_Commit(&event, WM_COMMAND, &item, own, 1), 2);
    EXPECT_EQ(second, 2) << "refused too";
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_EQ(workingText(kIdPin), u"");
    plat::ui::clearMessageBoxCalls();
}

TEST_F(EditKind, LeavingWritesTheTypedValueAndResetWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(openEdit(kCopiesEdit, kCopies, EditDescriptor{kEditNumber, 3, nullptr, nullptr, kCheckAll, nullptr}));
    ASSERT_EQ(shown(kCopiesEdit), u"1");
    type(kCopiesEdit, u"7");
    EXPECT_EQ(notify(PSN_RESET), 0);
    EXPECT_EQ(working(kIdCopies), 1) << "a reset writes nothing";
    type(kCopiesEdit, u"7");
    EXPECT_EQ(deliver(kMsgValidate), 0);
    EXPECT_EQ(working(kIdCopies), 7);
    // A refused number on leaving keeps the page, and the control shows the value again.
    type(kCopiesEdit, u"x");
    {
        ScriptedMessageBoxes boxes({IDOK}, IDOK);
        EXPECT_EQ(notify(PSN_KILLACTIVE), 1);
    }
    EXPECT_EQ(working(kIdCopies), 7);
    EXPECT_EQ(shown(kCopiesEdit), u"7");
}

TEST_F(EditKind, AKeptTextBeyondItsLimitIsPutBackWithTheCaretAtTheLimit) {
    ASSERT_NO_FATAL_FAILURE(
        openEdit(kPinEdit, kPin, EditDescriptor{kEditKeptText, 8, &kDigitsOnly, nullptr, kCheckAll, nullptr}));
    type(kPinEdit, u"12345678");
    EXPECT_EQ(workingText(kIdPin), u"12345678") << "written on the change";
    type(kPinEdit, u"123456789");
    EXPECT_EQ(shown(kPinEdit), u"12345678");
    DWORD from = 0, to = 0;
    (void)SendMessageW(control(kPinEdit), EM_GETSEL, WPARAM(&from), LPARAM(&to));
    EXPECT_EQ(from, 8u);
    EXPECT_EQ(to, 8u);
    EXPECT_EQ(workingText(kIdPin), u"12345678");
}

TEST_F(EditKind, AScrambledSettingHoldsTheStoredFormAndShowsThePlainText) {
    ASSERT_NO_FATAL_FAILURE(openEdit(
        kPinEdit, kPin, EditDescriptor{kEditKeptText | kEditScrambled, 8, &kDigitsOnly, nullptr, kCheckAll, nullptr}));
    EXPECT_TRUE(GetWindowLongW(control(kPinEdit), GWL_STYLE) & ES_PASSWORD) << "a secret is never shown";
    type(kPinEdit, u"4711");
    const std::u16string held = workingText(kIdPin);
    EXPECT_NE(held, u"4711");
    WCHAR* plain = nullptr;
    ASSERT_TRUE(Text_ScrambleCodec(2, held.c_str(), &plain));
    EXPECT_EQ(std::u16string(plain), u"4711");
    Mem_Free(plain);
    type(kPinEdit, u"");
    EXPECT_EQ(deliver(kMsgRestore), 1);
    EXPECT_EQ(shown(kPinEdit), u"4711");
    KeptEditText* kept = CtlText_Find(dialog, kPinEdit);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::u16string(kept->stored), held);
    EXPECT_EQ(notify(PSN_APPLY), 0);
    EXPECT_EQ(CtlText_Find(dialog, kPinEdit), nullptr) << "released with the page";
}

TEST_F(EditKind, AMarginShowsInTheSheetsUnit) {
    set(kIdMargin, 1000);
    const NumberFormat format{1, 0};
    ASSERT_NO_FATAL_FAILURE(openEdit(
        kCopiesEdit, kMargin,
        EditDescriptor{WORD(kEditNumber | kEditFixedPoint | kEditDisplayUnit), 8, nullptr, &format, kCheckAll, nullptr}));
    const struct {
        DWORD unit;
        const char16_t* text;
        int decimals;
    } cases[] = {{1, u"3.94", 2}, {0, u"100.0", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        state.unit = c.unit;
        EXPECT_EQ(deliver(kMsgRestore), 1);
        EXPECT_EQ(shown(kCopiesEdit), std::u16string(c.text));
        EXPECT_EQ(own->format->decimals, c.decimals) << "the dialog's own copy follows the unit";
    }
    EXPECT_EQ(format.decimals, 1) << "the shared descriptor stays as it is";
    // Typed in inches, the margin is stored in tenths of a millimetre.
    state.unit = 1;
    EXPECT_EQ(deliver(kMsgRestore), 1);
    type(kCopiesEdit, u"1.00");
    EXPECT_EQ(deliver(kMsgValidate), 0);
    EXPECT_EQ(working(kIdMargin), 254);
}

}  // namespace
