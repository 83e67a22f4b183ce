// A property sheet of the UI layer whose page shows the paper in a combo box, the orientation as
// a radio group and the source in a list box, driven through the test API: the paper the test's
// rule ties to the source chosen in the combo box, the engine's confirmation answered OK, the
// source shown as the rule set it after the re-apply, and both in the working device mode after
// Apply; and the WinHelp viewer told to quit as the page is destroyed.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <compstui.h>

#include <string>
#include <vector>

#include "ctl_list.h"
#include "ctl_radio.h"
#include "kinds_page.h"
#include "module_paths.h"
#include "plat_shell.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "prsht.h"

using namespace constraint_fixture;
using namespace kinds_page;
namespace ui = plat::ui::testing;

namespace {

constexpr INT32 kPaperPage = 101, kOtherPage = 102;
constexpr WORD kIdPaper = 262, kIdSource = 13;  // the paper printed on, the public source
constexpr WORD kLetter = 1, kMultipurpose = 4;
constexpr WORD kBoth = kCheckOnActivate | kCheckOnApply;

const CtlChoice kPaper[] = {{kIdPaper, kBoth}};
const CtlChoice kSource[] = {{kIdSource, kBoth}};
const CtlChoice kOrientation[] = {{kIdOrientation, kBoth}};
const INT32 kButtons[] = {kPortrait, kLandscape};
const RadioGroupDesc kGroup{2, kButtons};
const ListDescriptor kValues{.mode = kListModeValues};

void* extraOf(const void* d) { return const_cast<void*>(d); }

const CtlItem kItems[] = {
    {kPaperCombo, 1, kPaper, kKindCombo, nullptr, extraOf(&kValues), kNoControl, 0, nullptr},
    {kPortrait, 1, kOrientation, kKindRadio, nullptr, extraOf(&kGroup), kNoControl, 0, nullptr},
    {kLandscape, 1, kOrientation, kKindRadio, nullptr, extraOf(&kGroup), kNoControl, 0, nullptr},
    {kSourceList, 1, kSource, kKindList, nullptr, extraOf(&kValues), kNoControl, 0, nullptr},
};

class PaperSheet : public KindsPage {
protected:
    template <INT32 Page>
    static INT_PTR CALLBACK sheetPage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
        return PageDialog_Dispatch(h, message, wParam, lParam, Page, kHostPage, nullptr, 0);
    }
    // The paper page, and with `pages` 2 a second page of nothing of its own.
    INT_PTR runSheet(std::vector<plat::ui::ModalStep> steps, UINT pages = 1) {
        std::memcpy(source.devmode, dm.get(), sizeof(DrvDevmode));
        std::memcpy(source.printerSettings, pd.get(), sizeof(PrinterDataBlock));
        const PageDesc descs[] = {{kPaperPage, nullptr, kTestPage, {kItems, 4, 0, nullptr, nullptr, 0}},
                                  {kOtherPage, nullptr, kTestPage + 1, {nullptr, 0, 0, nullptr, nullptr, 0}}};
        state.pageTable = PageTable_Create(descs, 2);
        EXPECT_NE(state.pageTable, nullptr);
        session = UiSession_Alloc(nullptr, &state, &source, nullptr);
        EXPECT_NE(session, nullptr);
        PROPSHEETPAGEW page[2] = {};
        const INT32 templates[] = {kPaperPage, kOtherPage};
        const DLGPROC procedures[] = {sheetPage<kTestPage>, sheetPage<kTestPage + 1>};
        for (int i = 0; i < 2; ++i) {
            page[i].dwSize = sizeof page[i];
            page[i].hInstance = GetModuleHandleW(nullptr);
            page[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
            page[i].pfnDlgProc = procedures[i];
            page[i].lParam = LPARAM(session);
        }
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = u"Preferences";
        h.nPages = pages;
        h.ppsp = page;
        plat::ui::ScriptedModalSteps scripted(std::move(steps));
        return PropertySheetW(&h);
    }
    static std::u16string selectedText(HWND control, bool combo) {
        const LRESULT at = SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
        if (at < 0) return u"";
        std::u16string s(size_t(SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, WPARAM(at), 0)), u'\0');
        (void)SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(at), LPARAM(s.data()));
        return s;
    }
};

TEST_F(PaperSheet, TheConflictingPaperIsConfirmedAndItsRuleShowsAfterTheReapply) {
    // Tray 1, as the fixture leaves the source: Letter from it asks to confirm.
    ASSERT_EQ(get(kIdSource), 1);
    std::u16string confirmation;
    const INT_PTR result = runSheet({[&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        ASSERT_NE(page, nullptr);
        HWND paper = GetDlgItem(page, kPaperCombo), tray = GetDlgItem(page, kSourceList);
        EXPECT_EQ(selectedText(paper, true), u"Same as Paper Size");
        EXPECT_EQ(selectedText(tray, false), u"Tray 1");
        EXPECT_EQ(ui::checkOf(GetDlgItem(page, kPortrait)), UINT(BST_CHECKED));
        const LRESULT letter = SendMessageW(paper, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Letter"));
        ASSERT_GE(letter, 0);
        {
            plat::ui::ScriptedMessageBoxes boxes({IDOK});
            ASSERT_TRUE(ui::choose(paper, int(letter)));
            const auto calls = plat::ui::messageBoxCalls();
            EXPECT_EQ(calls.size(), 1u) << "the engine's message";
            if (!calls.empty()) confirmation = calls[0].text;
        }
        EXPECT_EQ(selectedText(paper, true), u"Letter");
        EXPECT_EQ(selectedText(tray, false), u"Multipurpose Tray") << "the value the rule set";
        EXPECT_EQ(ui::checkOf(GetDlgItem(page, kPortrait)), UINT(BST_CHECKED));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_APPLYNOW)));
        EXPECT_EQ(working(kIdPaper), kLetter);
        EXPECT_EQ(working(kIdSource), kMultipurpose);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
    }});
    EXPECT_GT(result, 0);
    // The conflict as the engine words it: the paper, the source it cannot be combined with and
    // the source it takes instead.
    EXPECT_EQ(confirmation.rfind(u"Paper: Letter cannot be combined with:", 0), 0u);
    EXPECT_NE(confirmation.find(u"These settings will change:\nPaper Source: Multipurpose Tray"), std::u16string::npos);
    EXPECT_EQ(working(kIdPaper), kLetter);
    EXPECT_EQ(working(kIdSource), kMultipurpose);
}

TEST_F(PaperSheet, TheWinHelpViewerIsToldToQuitWhenThePageIsDestroyed) {
    const std::u16string file = u"C:\\Drivers\\M714E.hlp";
    file.copy(state.helpFile, kHelpFileChars - 1);
    plat::shell::clearHelpCalls();
    HWND closed = nullptr;
    const INT_PTR result = runSheet({[&](HWND sheet) {
        closed = PropSheet_GetCurrentPageHwnd(sheet);
        EXPECT_TRUE(plat::shell::helpCalls().empty());
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
    const auto calls = plat::shell::helpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, UINT(HELP_QUIT));
    EXPECT_EQ(calls[0].file, file);
    EXPECT_EQ(calls[0].window, closed);
    plat::shell::clearHelpCalls();
}

}  // namespace

namespace {

TEST_F(PaperSheet, TheStartUpNoticesArePostedOnceAndShownOncePerSheet) {
    set(kCidPublicPaper, 70);  // a paper the printer does not have: the start shows a conflict
    state.noticesDone = 0;
    size_t shownFirst = 0, shownAfter = 0;
    std::vector<plat::ui::MessageBoxCall> calls;
    plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK, IDOK, IDOK});
    const INT_PTR result = runSheet({[&](HWND sheet) {
        // The first page's start posted message 2528; the loop has shown its notices.
        calls = plat::ui::messageBoxCalls();
        shownFirst = calls.size();
        EXPECT_EQ(state.noticesDone, 1u);
        EXPECT_EQ(state.notices, nullptr) << "dropped once shown";
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));
    }, [&](HWND sheet) {
        // Whatever the second page's start posted has been delivered by now.
        shownAfter = plat::ui::messageBoxCalls().size();
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }}, 2);
    EXPECT_EQ(result, 0);
    ASSERT_GE(shownFirst, 1u);
    EXPECT_LE(shownFirst, 2u);
    EXPECT_EQ(shownAfter, shownFirst) << "the second page shows them not again";
    WCHAR caption[128] = {};
    ASSERT_GT(LoadStringW(ResModule_Get(), 265, caption, 128), 0);
    for (const auto& call : calls) {
        EXPECT_EQ(call.caption, std::u16string(caption));
        EXPECT_EQ(call.type, UINT(MB_OK | MB_ICONWARNING));
        EXPECT_FALSE(call.text.empty());
    }
}

}  // namespace
