// The push-button kind on a dialog of its own over the M714e printer's settings, run modally and
// driven as a user would: OK and Cancel, the page's help, the fax features' buttons by the port,
// an address opened, a sub-dialog and a sub-sheet on a copy of the settings, the page's defaults
// with the settings they bring into conflict, and the changed-ID filter of the defaults.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ctl_button.h"
#include "ctl_edit.h"
#include "ctl_walk.h"
#include "ddd_access.h"
#include "drvdma.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "kinds_page.h"
#include "module_paths.h"
#include "page_procs.h"
#include "plat_shell.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "sheet_state.h"
#include "ui_session.h"

using namespace constraint_fixture;
using namespace kinds_page;
namespace ui = plat::ui::testing;
using plat::ui::ScriptedMessageBoxes;
using plat::ui::ScriptedModalSteps;

namespace {

constexpr INT32 kButtonsDialog = 103, kSubDialog = 200, kFirstSheetPage = 201, kSecondSheetPage = 202,
                kPage39 = 203;
constexpr INT32 kSubPage = 6;
constexpr INT32 kFaxA = 1749, kFaxB = 3831, kAddress = 1115, kMore = 1116, kSheet = 1117;
constexpr WORD kKindButton = 6;
constexpr BYTE kCheckAll = kEditCheckOnLeave | kEditCheckOnFocus | kEditCheckOnValidate;

const CtlChoice kCopies[] = {{kIdCopies, kCheckOnActivate | kCheckOnApply}};
const CtlChoice kOrientation[] = {{kIdOrientation, kCheckOnActivate | kCheckOnApply}};
const EditDescriptor kCopiesDescriptor{kEditNumber, 3, nullptr, nullptr, kCheckAll, nullptr};
const EditItemExtra kCopiesExtra{&kCopiesDescriptor};
const INT32 kDescriptionAddressId = -3;
const ButtonAction kOpenAddress{kActionOpenAddress, &kDescriptionAddressId};
const ButtonAction kNothing{kActionNone, nullptr};

void* extraOf(const void* descriptor) { return const_cast<void*>(descriptor); }

INT_PTR CALLBACK subProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(h, message, wParam, lParam, kSubPage, kHostOwnDialog, nullptr, 0);
}
INT_PTR CALLBACK sheetPageProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

const SubPage kSubDialogPages[] = {{kSubDialog, subProc, kSubPage}};
const SubDialogDesc kSubDialogDesc{kSubDialogPages, 1, kSubDialog, kNoControl, 0, 0, 0};
const ButtonAction kOpenSubDialog{kActionSubDialog, &kSubDialogDesc};
const SubPage kSheetPages[] = {{kFirstSheetPage, sheetPageProc, 7}, {kSecondSheetPage, sheetPageProc, 8},
                               {kPage39, sheetPageProc, 39}};
// The caption is the paper's name in the description; the sheet starts on its second page.
const SubDialogDesc kSheetDesc{kSheetPages, 3, kSecondSheetPage, kNoControl, 8, 0, 0};
const ButtonAction kOpenSheet{kActionSubSheet, &kSheetDesc};

// The dialog's items: the copies in an edit, the fax buttons showing the orientation's state,
// the address, the sub-dialog and the sub-sheet.
const CtlItem kItems[] = {
    {kCopiesEdit, 1, kCopies, kKindEdit, nullptr, extraOf(&kCopiesExtra), kNoControl, 0, nullptr},
    {kFaxA, 1, kOrientation, kKindButton, nullptr, extraOf(&kNothing), kNoControl, 0, nullptr},
    {kFaxB, 1, kOrientation, kKindButton, nullptr, extraOf(&kNothing), kNoControl, 0, nullptr},
    {kAddress, 1, kOrientation, kKindButton, nullptr, extraOf(&kOpenAddress), kNoControl, 0, nullptr},
    {kMore, 1, kOrientation, kKindButton, nullptr, extraOf(&kOpenSubDialog), kNoControl, 0, nullptr},
    {kSheet, 1, kOrientation, kKindButton, nullptr, extraOf(&kOpenSheet), kNoControl, 0, nullptr},
};
const CtlItem kSubItems[] = {
    {kCopiesEdit, 1, kCopies, kKindEdit, nullptr, extraOf(&kCopiesExtra), kNoControl, 0, nullptr},
};

class Buttons : public KindsPage {
protected:
    void SetUp() override {
        KindsPage::SetUp();
        plat::shell::clearHelpCalls();
        plat::shell::clearExecuteCalls();
    }
    void TearDown() override {
        state.portName = nullptr;
        plat::shell::clearHelpCalls();
        plat::shell::clearExecuteCalls();
        KindsPage::TearDown();
    }
    static INT_PTR CALLBACK buttonsProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
        return PageDialog_Dispatch(h, message, wParam, lParam, kTestPage, kHostOwnDialog, nullptr, 0);
    }
    void preparePages(DWORD helpContext = 0) {
        const PageDesc pages[] = {
            {kButtonsDialog, nullptr, kTestPage, {kItems, WORD(std::size(kItems)), helpContext, nullptr, nullptr, 0}},
            {kSubDialog, nullptr, kSubPage, {kSubItems, 1, 0, nullptr, nullptr, 0}},
        };
        ASSERT_NO_FATAL_FAILURE(prepare(pages, 2));
    }
    // The dialog run modally, the steps driving it; its result.
    INT_PTR run(std::vector<plat::ui::ModalStep> steps) {
        ScriptedModalSteps scripted(std::move(steps));
        return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kButtonsDialog), nullptr, buttonsProc,
                               LPARAM(session));
    }
    static std::u16string shown(HWND dialog, INT32 id) {
        WCHAR text[64] = {};
        (void)GetDlgItemTextW(dialog, id, text, 64);
        return text;
    }
};

TEST_F(Buttons, OkWithARefusedValueKeepsTheDialogAndCancelWritesNothingTyped) {
    ASSERT_NO_FATAL_FAILURE(preparePages());
    bool stayed = false;
    std::u16string afterRefusal;
    const INT_PTR result = run({[&](HWND dialog) {
        ASSERT_EQ(shown(dialog, kCopiesEdit), u"1");
        (void)SetDlgItemTextW(dialog, kCopiesEdit, u"x");
        {
            ScriptedMessageBoxes boxes({IDOK}, IDOK);
            EXPECT_TRUE(ui::click(GetDlgItem(dialog, kSharedOk)));
        }
        stayed = IsWindow(dialog) && IsWindowVisible(dialog);
        afterRefusal = shown(dialog, kCopiesEdit);
        (void)SetDlgItemTextW(dialog, kCopiesEdit, u"7");
        EXPECT_TRUE(ui::click(GetDlgItem(dialog, kSharedCancel)));
    }});
    EXPECT_TRUE(stayed) << "the objection keeps the dialog";
    EXPECT_EQ(afterRefusal, u"1") << "the page refreshed with the stored value";
    EXPECT_EQ(result, 2);
    EXPECT_EQ(working(kIdCopies), 1) << "Cancel writes nothing typed";
}

TEST_F(Buttons, OkWritesTheTypedValueAndEndsWithOne) {
    ASSERT_NO_FATAL_FAILURE(preparePages());
    const INT_PTR result = run({[&](HWND dialog) {
        (void)SetDlgItemTextW(dialog, kCopiesEdit, u"7");
        EXPECT_TRUE(ui::click(GetDlgItem(dialog, kSharedOk)));
    }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(working(kIdCopies), 7);
}

TEST_F(Buttons, TheHelpButtonOfAPageThatListsItNotOpensThePagesTopic) {
    ASSERT_NO_FATAL_FAILURE(preparePages(1200));
    std::u16string(u"C:\\Drivers\\M714E.chm").copy(state.helpFile, kHelpFileChars - 1);
    const INT_PTR result = run({[&](HWND dialog) {
        (void)SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSharedHelp, BN_CLICKED), LPARAM(GetDlgItem(dialog, kSharedHelp)));
        EXPECT_TRUE(ui::click(GetDlgItem(dialog, kSharedCancel)));
    }});
    EXPECT_EQ(result, 2);
    const auto calls = plat::shell::helpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].viewer, plat::shell::HelpViewer::Html);
    EXPECT_EQ(calls[0].file, u"C:\\Drivers\\M714E.chm");
    EXPECT_EQ(calls[0].data, ULONG_PTR(1200));
}

TEST_F(Buttons, TheFaxButtonsAreDisabledOnALocalPortOfAFaxModel) {
    ASSERT_NO_FATAL_FAILURE(preparePages());
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    ASSERT_EQ(DrvDmaGetValue(259, session->working.devmode, session->working.printerSettings, &kind, &size, &value), 0);
    ASSERT_EQ(kind, 6) << "the model's name is a text";
    const struct {
        const char* what;
        const char16_t* model;
        const char16_t* port;
        bool enabled;
    } cases[] = {
        {"USB", u"M714e Fax", u"USB001", false},
        {"a parallel port", u"M714e Fax", u"LPT2:", false},
        {"a network port", u"M714e Fax", u"IP_192.168.0.20", true},
        {"a parallel port but a fourth", u"M714e Fax", u"LPT4:", true},
        {"not a fax", u"M714e", u"USB001", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string model = c.model, port = c.port;
        const char16_t* text = model.c_str();
        ASSERT_EQ(DrvDmaSetValue(259, session->working.devmode, session->working.printerSettings, 6,
                                 INT32((model.size() + 1) * sizeof(char16_t)), &text),
                  0);
        ASSERT_EQ(workingText(259), model);
        state.portName = port.data();
        bool a = false, b = false, other = false;
        (void)run({[&](HWND dialog) {
            a = IsWindowEnabled(GetDlgItem(dialog, kFaxA));
            b = IsWindowEnabled(GetDlgItem(dialog, kFaxB));
            other = IsWindowEnabled(GetDlgItem(dialog, kAddress));
            EXPECT_TRUE(ui::click(GetDlgItem(dialog, kSharedCancel)));
        }});
        state.portName = nullptr;
        EXPECT_EQ(a, c.enabled);
        EXPECT_EQ(b, c.enabled);
        EXPECT_TRUE(other) << "another button shows its setting's state";
    }
}

TEST_F(Buttons, AnAddressButtonOpensTheDescriptionsAddress) {
    ASSERT_NO_FATAL_FAILURE(preparePages());
    WCHAR* address = nullptr;
    ASSERT_EQ(Ddd_GetString(description->main, 29, 0, &address), 0);
    const std::u16string expected = address;
    Mem_Free(address);
    (void)run({[&](HWND dialog) {
        EXPECT_TRUE(ui::click(GetDlgItem(dialog, kAddress)));
        EXPECT_TRUE(ui::click(GetDlgItem(dialog, kSharedCancel)));
    }});
    const auto calls = plat::shell::executeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, u"open");
    EXPECT_EQ(calls[0].file, expected);
    EXPECT_EQ(calls[0].parameters, u"");
    EXPECT_EQ(calls[0].directory, u"");
    EXPECT_EQ(calls[0].show, SW_SHOW);

    // A description without the entry opens nothing; a string id opens its text.
    plat::shell::clearExecuteCalls();
    CtlEvent bare{};
    DddHandle empty{};
    bare.description = &empty;
    CtlItem button{kAddress, 0, nullptr, kKindButton, nullptr, nullptr, kNoControl, 0, nullptr};
    EXPECT_EQ(CtlButton_OnCommand(&bare, WM_COMMAND, MAKEWPARAM(kAddress, BN_CLICKED), 0, &button, &kOpenAddress), 0);
    EXPECT_TRUE(plat::shell::executeCalls().empty());
}

TEST_F(Buttons, ASubDialogsCancelLeavesThePageAndItsOkCopiesTheSettingsBack) {
    ASSERT_NO_FATAL_FAILURE(preparePages());
    const struct {
        const char* what;
        INT32 button;
        INT64 copies;
    } cases[] = {{"Cancel", kSharedCancel, 1}, {"OK", kSharedOk, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string onThePage;
        const INT_PTR result = run({
            [&](HWND dialog) { EXPECT_TRUE(ui::click(GetDlgItem(dialog, kMore))); },
            [&](HWND sub) {
                EXPECT_EQ(shown(sub, kCopiesEdit), u"1") << "the copy shows the page's settings";
                (void)SetDlgItemTextW(sub, kCopiesEdit, u"9");
                EXPECT_TRUE(ui::click(GetDlgItem(sub, c.button)));
            },
            [&](HWND dialog) {
                onThePage = shown(dialog, kCopiesEdit);
                EXPECT_TRUE(ui::click(GetDlgItem(dialog, kSharedOk)));
            },
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(onThePage, c.copies == 9 ? u"9" : u"1") << "the page shows what it holds";
        EXPECT_EQ(working(kIdCopies), c.copies);
        // The next case starts from one copy again.
        WORD one = 1;
        ASSERT_EQ(DrvDmaSetValue(kIdCopies, session->working.devmode, session->working.printerSettings, 2, 2, &one), 0);
    }
}

TEST_F(Buttons, ASubSheetAnswersByItsResultAndLeavesPage39OutWithTheCapability) {
    ASSERT_NO_FATAL_FAILURE(preparePages());
    const struct {
        const char* what;
        int psbtn;
        bool leaveOut;
        int pages;
    } cases[] = {
        {"OK, every page", PSBTN_OK, false, 3},
        {"Cancel, page 39 left out", PSBTN_CANCEL, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD saved = state.capabilities[1];
        if (c.leaveOut) state.capabilities[1] |= 1u << (51 - 32);
        int pages = -1;
        std::u16string first;
        INT_PTR answer = 0;
        (void)run({
            [&](HWND dialog) {
                UiSession* child = UiSession_Alloc(dialog, &state, &session->working, nullptr);
                ASSERT_NE(child, nullptr);
                CtlEvent event{};
                (void)CtlEvent_Init(&event, dialog, nullptr, kTestPage, WM_COMMAND, kHostOwnDialog);
                answer = SubSheet_Run(dialog, &event, nullptr, &kOpenSheet, child);
                EXPECT_EQ(UiSession_Free(&child), 1);
                EXPECT_TRUE(ui::click(GetDlgItem(dialog, kSharedCancel)));
            },
            [&](HWND sheet) {
                HWND tabs = ui::findByClass(sheet, u"SysTabControl32");
                pages = tabs ? int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : -1;
                HWND page = PropSheet_GetCurrentPageHwnd(sheet);
                first = page ? ui::textOf(GetDlgItem(page, 1113)) : u"";
                EXPECT_TRUE(ui::click(ui::sheetButton(sheet, c.psbtn)));
            },
        });
        state.capabilities[1] = saved;
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(first, u"The second page") << "the start page";
        EXPECT_EQ(answer, c.psbtn == PSBTN_OK ? 1 : 2);
    }
}

TEST_F(Buttons, TheDefaultsSettleTheConflictsTheyBringAndTheUserConfirmsOrCancels) {
    const CtlItem& defaultsButton = kItems[1];
    // What the description gives the copies and the output bin.
    auto defaultOf = [&](WORD id) {
        auto scratchDm = std::make_unique<DrvDevmode>(*dm);
        auto scratchPd = std::make_unique<PrinterDataBlock>(*pd);
        EXPECT_EQ(Setting_ApplyHandler(description, scratchDm.get(), id, scratchPd.get()), 1);
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, scratchDm.get(), scratchPd.get(), &kind, &size, &v), 0);
        return INT64(v);
    };
    const INT64 copiesDefault = defaultOf(kIdCopies), binDefault = defaultOf(kCidOutputBin);
    ASSERT_NE(copiesDefault, 7);
    ASSERT_NE(binDefault, 3);
    const struct {
        const char* what;
        INT64 bin, punch;   // punching to the finisher's tray with no finisher conflicts
        std::vector<int> answers;
        DWORD status;
        INT64 copiesAfter, binAfter;
        std::vector<WORD> recorded;  // empty: no change recorded
        size_t boxes;
    } cases[] = {
        {"confirmed", 3, 1, {IDOK}, 1, copiesDefault, binDefault, {kIdCopies, kCidOutputBin}, 1},
        {"cancelled", 3, 1, {IDCANCEL}, 2, 7, 3, {}, 1},
        {"no conflict", binDefault, 0, {}, 1, copiesDefault, binDefault, {kIdCopies}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set(kIdCopies, 7);
        set(kCidOutputBin, c.bin);
        set(0x138, c.punch);
        ASSERT_NO_FATAL_FAILURE(open(kItems, WORD(std::size(kItems)), kButtonsDialog));
        ScriptedMessageBoxes boxes(c.answers);
        EXPECT_EQ(CtlButton_RestoreDefaults(&event, const_cast<CtlItem*>(&defaultsButton)), 1);
        EXPECT_EQ(event.status, c.status);
        EXPECT_EQ(working(kIdCopies), c.copiesAfter);
        EXPECT_EQ(working(kCidOutputBin), c.binAfter);
        std::vector<WORD> recorded;
        for (const WORD* id = event.idList; id && *id; ++id) recorded.push_back(*id);
        EXPECT_EQ(recorded, c.recorded) << "the page's IDs first, then the settled ones";
        EXPECT_EQ(event.changeCode, c.recorded.empty() ? 0u : 1u);
        const auto calls = plat::ui::messageBoxCalls();
        EXPECT_EQ(calls.size(), c.boxes) << "the settled settings confirmed";
        if (!calls.empty()) {
            EXPECT_EQ(calls[0].text.substr(0, calls[0].text.find(u'\n')), u"These settings were changed:");
            EXPECT_NE(calls[0].text.find(u"Output Bin: Face Down Tray"), std::u16string::npos) << "the settled bin named";
            EXPECT_EQ(calls[0].type, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
        }
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(close());
    }
    // Clicked on the dialog, the page shows the defaults at once and OK keeps them.
    set(kIdCopies, 7);
    set(kCidOutputBin, 3);
    set(0x138, 1);
    ASSERT_NO_FATAL_FAILURE(preparePages());
    ScriptedMessageBoxes boxes({IDOK});
    std::u16string copiesShown;
    EXPECT_EQ(run({[&](HWND dialog) {
                  EXPECT_EQ(shown(dialog, kCopiesEdit), u"7");
                  EXPECT_TRUE(ui::click(GetDlgItem(dialog, kSharedDefaults)));
                  copiesShown = shown(dialog, kCopiesEdit);
                  EXPECT_TRUE(ui::click(GetDlgItem(dialog, kSharedOk)));
              }}),
              1);
    const std::string number = std::to_string(copiesDefault);
    EXPECT_EQ(copiesShown, std::u16string(number.begin(), number.end()));
    EXPECT_EQ(working(kIdCopies), copiesDefault);
    EXPECT_EQ(working(kCidOutputBin), binDefault);
}

TEST_F(Buttons, TheDefaultsKeepOfTheListedIdsOnlyThoseThatChanged) {
    ASSERT_NO_FATAL_FAILURE(preparePages());
    SettingsSet before{};
    ASSERT_EQ(SettingsSet_Create(&before), 1);
    ASSERT_EQ(SettingsSet_Copy(&before, &session->working), 1);
    WORD seven = 7;
    ASSERT_EQ(DrvDmaSetValue(kIdCopies, session->working.devmode, session->working.printerSettings, 2, 2, &seven), 0);
    WORD ids[] = {kIdOrientation, kIdCopies, 13, 8};
    INT32 count = 4;
    const WORD listed[] = {kIdOrientation, kIdCopies, 8, 0};
    ASSERT_EQ(IdList_KeepChanged(ids, &count, listed, before.devmode, before.printerSettings, session->working.devmode,
                                 session->working.printerSettings),
              1);
    EXPECT_EQ(std::vector<WORD>(ids, ids + count), (std::vector<WORD>{kIdCopies, 13}))
        << "the unchanged listed ones dropped, the unlisted kept, in their order";
    WORD unreadable[] = {0xFFF0};
    count = 1;
    const WORD listedUnreadable[] = {0xFFF0, 0};
    EXPECT_EQ(IdList_KeepChanged(unreadable, &count, listedUnreadable, before.devmode, before.printerSettings,
                                 session->working.devmode, session->working.printerSettings),
              0);
    EXPECT_EQ(SettingsSet_Free(&before), 1);
}

}  // namespace
