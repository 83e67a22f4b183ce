// Property sheets driven as a user drives them: pages from a module's templates made when first
// shown, PSM_CHANGED enabling Apply, PSN_APPLY to the pages that were made, a page keeping the
// selection by refusing PSN_KILLACTIVE, Cancel's PSN_RESET, a wizard's buttons, the page and
// sheet callbacks, and the messages pages send the sheet.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "picture_check.h"
#include "plat_dialog.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "resource_fixture.h"
#include "ui_fixture.h"
#include "win/plat.h"

namespace ui = plat::ui::testing;

namespace {

// What each page answers, by its index (the page's lParam), and what it saw.
struct Page {
    LRESULT killActive = 0;
    LRESULT apply = PSNRET_NOERROR;
    LRESULT queryCancel = 0;
    LRESULT setActive = 0;
    LRESULT wizNext = 0;
    LRESULT wizFinish = 0;
    LRESULT siblings = 0;
    DWORD wizButtons = 0;  // posted with PropSheet_SetWizButtons on PSN_SETACTIVE when not 0
    HWND window = nullptr;
    int inits = 0;
    LPARAM extra = 0;  // the caller's data after the record, as WM_INITDIALOG's copy holds it
};

struct Seen {
    int page;
    UINT code;
    LPARAM param;
    bool operator==(const Seen& o) const { return page == o.page && code == o.code && param == o.param; }
};

Page g_pages[4];
std::vector<Seen> g_seen;
std::vector<std::pair<int, UINT>> g_callbacks;  // (page, PSPCB_*)

// A record with the caller's own data after it, as a class library keeps its page object there.
struct PageWithExtra {
    PROPSHEETPAGEW psp;
    LPARAM extra;
};

INT_PTR CALLBACK pageProc(HWND page, UINT msg, WPARAM, LPARAM lParam) {
    const auto i = int(GetWindowLongPtrW(page, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        const int index = int(psp->lParam);
        (void)SetWindowLongPtrW(page, DWLP_USER, index);
        g_pages[index].window = page;
        ++g_pages[index].inits;
        if (psp->dwSize >= sizeof(PageWithExtra))
            g_pages[index].extra = reinterpret_cast<const PageWithExtra*>(psp)->extra;
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* n = reinterpret_cast<const PSHNOTIFY*>(lParam);
        EXPECT_EQ(n->hdr.hwndFrom, GetParent(page));
        g_seen.push_back({i, n->hdr.code, n->lParam});
        LRESULT answer = 0;
        switch (n->hdr.code) {
        case PSN_SETACTIVE:
            if (g_pages[i].wizButtons) {
                EXPECT_TRUE(PropSheet_SetWizButtons(GetParent(page), g_pages[i].wizButtons));
            }
            answer = g_pages[i].setActive;
            break;
        case PSN_KILLACTIVE: answer = g_pages[i].killActive; break;
        case PSN_APPLY: answer = g_pages[i].apply; break;
        case PSN_QUERYCANCEL: answer = g_pages[i].queryCancel; break;
        case PSN_WIZNEXT: answer = g_pages[i].wizNext; break;
        case PSN_WIZFINISH: answer = g_pages[i].wizFinish; break;
        default: break;
        }
        (void)SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
        return TRUE;
    }
    case PSM_QUERYSIBLINGS:
        g_seen.push_back({i, PSM_QUERYSIBLINGS, lParam});
        (void)SetWindowLongPtrW(page, DWLP_MSGRESULT, g_pages[i].siblings);
        return TRUE;
    default: return FALSE;
    }
}

UINT CALLBACK pageCallback(HWND, UINT why, PROPSHEETPAGEW* psp) {
    g_callbacks.emplace_back(int(psp->lParam), why);
    return 1;
}
UINT CALLBACK refusingCallback(HWND, UINT why, PROPSHEETPAGEW* psp) {
    g_callbacks.emplace_back(int(psp->lParam), why);
    return why == PSPCB_CREATE ? 0 : 1;
}

std::vector<UINT> codesTo(int page) {
    std::vector<UINT> out;
    for (const Seen& s : g_seen)
        if (s.page == page) out.push_back(s.code);
    return out;
}

bool enabled(HWND sheet, int psbtn) {
    HWND b = ui::sheetButton(sheet, psbtn);
    return b && IsWindowEnabled(b);
}
bool visible(HWND sheet, int psbtn) {
    HWND b = ui::sheetButton(sheet, psbtn);
    return b && (GetWindowLongW(b, GWL_STYLE) & WS_VISIBLE);
}

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryW(u"uires_fixture.dll");
        ASSERT_NE(module_, nullptr);
        reset();
    }
    void TearDown() override {
        plat::ui::clearModalSteps();
        (void)uitest::pump();
        reset();
        FreeLibrary(module_);
    }
    static void reset() {
        for (Page& p : g_pages) p = Page{};
        g_seen.clear();
        g_callbacks.clear();
        plat::ui::clearModalSteps();
    }

    PROPSHEETPAGEW page(int templateId, LPARAM index, DWORD flags = 0) const {
        PROPSHEETPAGEW p{};
        p.dwSize = sizeof(p);
        p.dwFlags = flags;
        p.hInstance = module_;
        p.pszTemplate = MAKEINTRESOURCEW(templateId);
        p.pfnDlgProc = pageProc;
        p.lParam = index;
        return p;
    }
    // The General page and the Paper page, titled from the module's strings.
    std::vector<PROPSHEETPAGEW> twoPages(DWORD flags = 0) const {
        std::vector<PROPSHEETPAGEW> pages{page(IDD_SHEET_GENERAL, 0, flags), page(IDD_SHEET_PAPER, 1, flags | PSP_USETITLE)};
        pages[1].pszTitle = MAKEINTRESOURCEW(IDS_SHEET_PAPER_TITLE);
        return pages;
    }
    INT_PTR run(std::vector<PROPSHEETPAGEW> pages, DWORD flags, std::vector<plat::ui::ModalStep> steps,
                UINT start = 0) const {
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof(h);
        h.dwFlags = flags | PSH_PROPSHEETPAGE;
        h.hInstance = module_;
        h.pszCaption = u"Printing";
        h.nPages = UINT(pages.size());
        h.nStartPage = start;
        h.ppsp = pages.data();
        plat::ui::ScriptedModalSteps scripted(std::move(steps));
        return PropertySheetW(&h);
    }

    HMODULE module_ = nullptr;
};

TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndApplyReachesOnlyThose) {
    HWND sheetSeen = nullptr;
    const INT_PTR result = run(twoPages(), 0, {[&](HWND sheet) {
        sheetSeen = sheet;
        EXPECT_EQ(ui::textOf(sheet), u"Printing");
        EXPECT_EQ(g_pages[0].inits, 1);
        EXPECT_EQ(g_pages[1].inits, 0) << "a page never shown is never made";
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[0].window);
        EXPECT_TRUE(IsWindowVisible(g_pages[0].window));
        EXPECT_EQ(GetParent(g_pages[0].window), sheet);
        EXPECT_TRUE(GetWindowLongW(g_pages[0].window, GWL_STYLE) & WS_CHILD);
        // The page's controls are there, and the tab shows the title from the string table.
        EXPECT_NE(GetDlgItem(g_pages[0].window, IDC_SHEET_CHECK), nullptr);
        EXPECT_EQ(g_seen, (std::vector<Seen>{{0, PSN_SETACTIVE, 0}}));

        EXPECT_FALSE(enabled(sheet, PSBTN_APPLYNOW));
        EXPECT_FALSE(ui::click(ui::sheetButton(sheet, PSBTN_APPLYNOW))) << "a disabled Apply cannot be pressed";
        (void)PropSheet_Changed(sheet, g_pages[0].window);
        EXPECT_TRUE(enabled(sheet, PSBTN_APPLYNOW));
        g_seen.clear();
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_APPLYNOW)));
        EXPECT_EQ(g_seen, (std::vector<Seen>{{0, PSN_KILLACTIVE, 0}, {0, PSN_APPLY, FALSE}, {0, PSN_SETACTIVE, 0}}));
        EXPECT_FALSE(enabled(sheet, PSBTN_APPLYNOW)) << "applied: nothing is left to apply";
        EXPECT_EQ(g_pages[1].inits, 0);
        g_seen.clear();
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
    }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_seen, (std::vector<Seen>{{0, PSN_KILLACTIVE, 0}, {0, PSN_APPLY, TRUE}}));
    EXPECT_FALSE(IsWindow(sheetSeen));
    EXPECT_FALSE(IsWindow(g_pages[0].window));
}

TEST_F(PropertySheetTest, ATabClickSwitchesPagesAndOkThenAppliesEveryPageShown) {
    const INT_PTR result = run(twoPages(), 0, {[&](HWND sheet) {
        g_seen.clear();
        ASSERT_TRUE(ui::chooseSheetPage(sheet, 1));
        EXPECT_EQ(g_seen, (std::vector<Seen>{{0, PSN_KILLACTIVE, 0}, {1, PSN_SETACTIVE, 0}}));
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[1].window);
        EXPECT_FALSE(IsWindowVisible(g_pages[0].window));
        EXPECT_TRUE(IsWindowVisible(g_pages[1].window));
        // Both pages fill the same area, which the larger page sizes.
        RECT a, b;
        ASSERT_TRUE(GetWindowRect(g_pages[0].window, &a) && GetWindowRect(g_pages[1].window, &b));
        EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom);
        // That area is the tab control's display area.
        HWND tabs = PropSheet_GetTabControl(sheet);
        RECT area{};
        ASSERT_TRUE(GetWindowRect(tabs, &area));
        (void)SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
        EXPECT_TRUE(a.left == area.left && a.top == area.top && a.right == area.right && a.bottom == area.bottom);
        EXPECT_FALSE(ui::chooseSheetPage(sheet, 2)) << "there is no third tab";
        // The user's choice back, then a caller's by index: each asks the page being left.
        ASSERT_TRUE(ui::chooseSheetPage(sheet, 0));
        EXPECT_EQ(g_pages[0].inits, 1) << "a page is made once";
        EXPECT_TRUE(PropSheet_SetCurSel(sheet, nullptr, 1));
        EXPECT_EQ(SendMessageW(PropSheet_GetTabControl(sheet), TCM_GETCURSEL, 0, 0), 1) << "the tab follows the page";
        g_seen.clear();
        EXPECT_TRUE(ui::pressKey(sheet, VK_RETURN)) << "Enter presses OK";
    }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_seen, (std::vector<Seen>{{1, PSN_KILLACTIVE, 0}, {0, PSN_APPLY, TRUE}, {1, PSN_APPLY, TRUE}}));
}

TEST_F(PropertySheetTest, APageRefusingKillActiveKeepsTheSelection) {
    g_pages[0].killActive = TRUE;
    const INT_PTR result = run(twoPages(), 0, {[&](HWND sheet) {
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));  // the click lands; the page refuses
        EXPECT_FALSE(PropSheet_SetCurSel(sheet, nullptr, 1));
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[0].window);
        EXPECT_EQ(SendMessageW(PropSheet_GetTabControl(sheet), TCM_GETCURSEL, 0, 0), 0) << "the tab stays too";
        EXPECT_EQ(g_pages[1].inits, 0);
        EXPECT_EQ(codesTo(0), (std::vector<UINT>{PSN_SETACTIVE, PSN_KILLACTIVE, PSN_KILLACTIVE}));
        // OK is refused the same way: nothing is applied and the sheet stays.
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
        EXPECT_TRUE(IsWindowVisible(sheet));
        EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), Seen{0, PSN_APPLY, TRUE}), 0);
        g_pages[0].killActive = FALSE;
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[1].window);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
}

TEST_F(PropertySheetTest, CancelResetsEveryPageMadeAndReturnsWhetherChangesWereSaved) {
    const struct {
        const char* how;
        bool applyFirst;
        void (*close)(HWND sheet);
        LPARAM resetParam;  // TRUE when the sheet was closed from its frame
        INT_PTR result;
    } cases[] = {
        {"the Cancel button", false, [](HWND s) { EXPECT_TRUE(ui::click(ui::sheetButton(s, PSBTN_CANCEL))); }, FALSE, 0},
        {"Esc", false, [](HWND s) { EXPECT_TRUE(ui::pressKey(s, VK_ESCAPE)); }, FALSE, 0},
        {"the frame's close", false, [](HWND s) { (void)SendMessageW(s, WM_CLOSE, 0, 0); }, TRUE, 0},
        {"Cancel after Apply", true, [](HWND s) { EXPECT_TRUE(ui::click(ui::sheetButton(s, PSBTN_CANCEL))); }, FALSE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        reset();
        const INT_PTR result = run(twoPages(), 0, {[&](HWND sheet) {
            ASSERT_TRUE(ui::chooseSheetPage(sheet, 1));
            if (c.applyFirst) {
                (void)PropSheet_Changed(sheet, g_pages[1].window);
                EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_APPLYNOW)));
            }
            g_seen.clear();
            c.close(sheet);
        }});
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(g_seen, (std::vector<Seen>{{1, PSN_QUERYCANCEL, 0}, {0, PSN_RESET, c.resetParam},
                                             {1, PSN_RESET, c.resetParam}}));
    }
}

TEST_F(PropertySheetTest, APageAnsweringQueryCancelKeepsTheSheetOpen) {
    g_pages[0].queryCancel = TRUE;
    auto cancelTwice = [&](HWND sheet) {
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
        EXPECT_TRUE(IsWindowVisible(sheet));
        EXPECT_TRUE(codesTo(1).empty());
        EXPECT_EQ(codesTo(0).back(), PSN_QUERYCANCEL);
        g_pages[0].queryCancel = FALSE;
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    };
    EXPECT_EQ(run(twoPages(), 0, {cancelTwice}), 0);
    EXPECT_EQ(codesTo(0).back(), PSN_RESET);
}

TEST_F(PropertySheetTest, AnInvalidApplyKeepsTheSheetOnTheRefusingPage) {
    // PSNRET_INVALID brings the refusing page up; _NOCHANGEPAGE leaves the current one.
    for (const LRESULT refusal : {LRESULT(PSNRET_INVALID), LRESULT(PSNRET_INVALID_NOCHANGEPAGE)}) {
        SCOPED_TRACE(refusal);
        reset();
        g_pages[1].apply = refusal;
        const INT_PTR result = run(twoPages(), 0, {[&](HWND sheet) {
            ASSERT_TRUE(ui::chooseSheetPage(sheet, 1));
            ASSERT_TRUE(ui::chooseSheetPage(sheet, 0));
            (void)PropSheet_Changed(sheet, g_pages[0].window);
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
            EXPECT_TRUE(IsWindowVisible(sheet));
            EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet),
                      g_pages[refusal == PSNRET_INVALID ? 1 : 0].window);
            EXPECT_TRUE(enabled(sheet, PSBTN_APPLYNOW)) << "nothing was saved";
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
        }});
        EXPECT_EQ(result, 0);
    }
}

TEST_F(PropertySheetTest, ChangedAndUnchangedTrackEachPage) {
    const INT_PTR result = run(twoPages(), 0, {[&](HWND sheet) {
        ASSERT_TRUE(ui::chooseSheetPage(sheet, 1));
        (void)PropSheet_Changed(sheet, g_pages[0].window);
        (void)PropSheet_Changed(sheet, g_pages[1].window);
        (void)PropSheet_UnChanged(sheet, g_pages[0].window);
        EXPECT_TRUE(enabled(sheet, PSBTN_APPLYNOW)) << "the second page still has changes";
        (void)PropSheet_UnChanged(sheet, g_pages[1].window);
        EXPECT_FALSE(enabled(sheet, PSBTN_APPLYNOW));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
}

TEST_F(PropertySheetTest, AWizardFollowsItsButtonsAndFinishes) {
    g_pages[0].wizButtons = PSWIZB_NEXT;
    g_pages[1].wizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    g_pages[2].wizButtons = PSWIZB_BACK | PSWIZB_FINISH;
    std::vector<PROPSHEETPAGEW> pages{page(IDD_SHEET_GENERAL, 0), page(IDD_SHEET_PAPER, 1), page(IDD_SHEET_WIDE, 2)};
    const INT_PTR result = run(pages, PSH_WIZARD, {[&](HWND sheet) {
        EXPECT_EQ(ui::textOf(sheet), u"General") << "a wizard is titled as the page it shows";
        EXPECT_FALSE(ui::chooseSheetPage(sheet, 1)) << "a wizard has no tabs";
        EXPECT_EQ(ui::sheetButton(sheet, PSBTN_OK), nullptr);
        EXPECT_EQ(ui::sheetButton(sheet, PSBTN_APPLYNOW), nullptr);
        EXPECT_FALSE(enabled(sheet, PSBTN_BACK));
        EXPECT_TRUE(enabled(sheet, PSBTN_NEXT));
        EXPECT_FALSE(visible(sheet, PSBTN_FINISH));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_NEXT)));
        (void)ui::pump(sheet);  // the page posted its buttons
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[1].window);
        EXPECT_TRUE(enabled(sheet, PSBTN_BACK));
        // A page answering PSN_WIZNEXT with -1 stays.
        g_pages[1].wizNext = -1;
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_NEXT)));
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[1].window);
        g_pages[1].wizNext = 0;
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_BACK)));
        (void)ui::pump(sheet);
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[0].window);
        EXPECT_FALSE(enabled(sheet, PSBTN_BACK));
        // Enter in the page's edit presses Next, the default button.
        EXPECT_TRUE(ui::type(GetDlgItem(g_pages[0].window, IDC_SHEET_EDIT), u"x"));
        EXPECT_TRUE(ui::pressKey(sheet, VK_RETURN));
        (void)ui::pump(sheet);
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[1].window);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_NEXT)));
        (void)ui::pump(sheet);
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[2].window);
        EXPECT_EQ(ui::textOf(sheet), u"Wide");
        // The last page's PSWIZB_FINISH puts Finish in Next's place.
        EXPECT_TRUE(visible(sheet, PSBTN_FINISH));
        EXPECT_TRUE(enabled(sheet, PSBTN_FINISH));
        EXPECT_FALSE(visible(sheet, PSBTN_NEXT));
        EXPECT_TRUE(PropSheet_SetWizButtons(sheet, PSWIZB_BACK | PSWIZB_DISABLEDFINISH));
        (void)ui::pump(sheet);
        EXPECT_TRUE(visible(sheet, PSBTN_FINISH));
        EXPECT_FALSE(ui::click(ui::sheetButton(sheet, PSBTN_FINISH)));
        EXPECT_TRUE(PropSheet_SetWizButtons(sheet, PSWIZB_BACK | PSWIZB_FINISH));
        (void)ui::pump(sheet);
        // PSN_WIZFINISH answered non-zero keeps the wizard open.
        g_pages[2].wizFinish = TRUE;
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_FINISH)));
        EXPECT_TRUE(IsWindowVisible(sheet));
        g_pages[2].wizFinish = FALSE;
        g_seen.clear();
        (void)SetFocus(g_pages[2].window);
        EXPECT_TRUE(ui::pressKey(sheet, VK_RETURN)) << "Enter presses Finish, the default now";
    }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_seen, (std::vector<Seen>{{2, PSN_WIZFINISH, 0}})) << "a wizard's Finish applies nothing";
    EXPECT_EQ(g_pages[2].inits, 1);
}

TEST_F(PropertySheetTest, AWizardPageAnsweringSetActiveWithMinusOneIsPassedOver) {
    for (Page& p : g_pages) p.wizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    g_pages[1].setActive = -1;
    std::vector<PROPSHEETPAGEW> pages{page(IDD_SHEET_GENERAL, 0), page(IDD_SHEET_PAPER, 1), page(IDD_SHEET_WIDE, 2)};
    const INT_PTR result = run(pages, PSH_WIZARD, {[&](HWND sheet) {
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_NEXT)));
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[2].window);
        (void)ui::pump(sheet);  // the page posted its buttons
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_BACK)));
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[0].window);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(codesTo(1), (std::vector<UINT>{PSN_SETACTIVE, PSN_SETACTIVE, PSN_RESET}));
}

// Pages made from templates in memory are named by their template's address: a page answering
// PSN_WIZNEXT, PSN_WIZBACK or PSN_SETACTIVE with it goes to that page.
TEST_F(PropertySheetTest, AWizardOfPagesFromMemoryJumpsToThePageWhoseTemplateItNames) {
    uitest::DialogTemplate first(WS_CHILD | WS_CAPTION, 120, 60, u"First"), second(WS_CHILD | WS_CAPTION, 120, 60, u"Second"),
        third(WS_CHILD | WS_CAPTION, 120, 60, u"Third");
    const uitest::DialogTemplate* templates[] = {&first, &second, &third};
    std::vector<PROPSHEETPAGEW> pages;
    for (int i = 0; i < 3; ++i) {
        PROPSHEETPAGEW p{};
        p.dwSize = sizeof p;
        p.dwFlags = PSP_DLGINDIRECT;
        p.pResource = templates[i]->get();
        p.pfnDlgProc = pageProc;
        p.lParam = i;
        pages.push_back(p);
    }
    auto named = [&](int i) { return reinterpret_cast<LRESULT>(templates[i]->get()); };
    for (Page& p : g_pages) p.wizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    g_pages[0].wizNext = named(2);
    const INT_PTR result = run(pages, PSH_WIZARD, {[&](HWND sheet) {
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_NEXT)));
        (void)ui::pump(sheet);  // the page posted its buttons
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[2].window) << "over the second page";
        EXPECT_EQ(g_pages[1].inits, 0);
        // A page coming up may send the user on to another one.
        g_pages[0].wizNext = 0;
        g_pages[1].setActive = named(0);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_BACK)));
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[0].window) << "on from the page before";
        EXPECT_EQ(g_pages[1].inits, 1);
        g_pages[1].setActive = 0;
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
}

TEST_F(PropertySheetTest, PageCallbacksComeAtCreationFirstShowAndRelease) {
    std::vector<PROPSHEETPAGEW> pages = twoPages(PSP_USECALLBACK);
    for (auto& p : pages) p.pfnCallback = pageCallback;
    const INT_PTR result = run(pages, 0, {[&](HWND sheet) {
        EXPECT_EQ(g_callbacks, (std::vector<std::pair<int, UINT>>{
                                   {0, PSPCB_ADDREF}, {1, PSPCB_ADDREF}, {0, PSPCB_CREATE}}));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_callbacks, (std::vector<std::pair<int, UINT>>{
                               {0, PSPCB_ADDREF}, {1, PSPCB_ADDREF}, {0, PSPCB_CREATE}, {0, PSPCB_RELEASE},
                               {1, PSPCB_RELEASE}}));
}

TEST_F(PropertySheetTest, APageWhoseCreationIsRefusedIsNotShown) {
    std::vector<PROPSHEETPAGEW> pages = twoPages();
    pages[1].dwFlags |= PSP_USECALLBACK;
    pages[1].pfnCallback = refusingCallback;
    const INT_PTR result = run(pages, 0, {[&](HWND sheet) {
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[0].window);
        EXPECT_EQ(g_pages[1].inits, 0);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
    // The start page refused, the sheet starts on the next page that can be made.
    reset();
    pages = twoPages();
    pages[0].dwFlags |= PSP_USECALLBACK;
    pages[0].pfnCallback = refusingCallback;
    EXPECT_EQ(run(pages, 0, {[&](HWND sheet) {
                  EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[1].window);
                  EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
              }}),
              1);
}

int CALLBACK sheetCallback(HWND sheet, UINT why, LPARAM lParam) {
    g_callbacks.emplace_back(-1, why);
    if (why == PSCB_PRECREATE) {
        // The template is an extended one, which the callback may change before it is used.
        auto* head = reinterpret_cast<plat::ui::DialogTemplateExHead*>(lParam);
        EXPECT_EQ(sheet, nullptr);
        EXPECT_EQ(head->signature, 0xFFFF);
        EXPECT_TRUE(head->style & WS_POPUP);
        head->style |= DS_CONTEXTHELP;
    } else if (why == PSCB_INITIALIZED) {
        EXPECT_TRUE(IsWindow(sheet));
        EXPECT_TRUE(GetWindowLongW(sheet, GWL_STYLE) & DS_CONTEXTHELP);
    }
    return 0;
}

TEST_F(PropertySheetTest, TheSheetCallbackSeesTheTemplateThenTheSheet) {
    std::vector<PROPSHEETPAGEW> pages = twoPages();
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof(h);
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_PROPTITLE;
    h.pszCaption = u"Printer";
    h.nPages = 2;
    h.nStartPage = 1;
    h.ppsp = pages.data();
    h.pfnCallback = sheetCallback;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        EXPECT_EQ(ui::textOf(sheet), u"Printer Properties");
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[1].window) << "nStartPage";
        EXPECT_EQ(g_pages[0].inits, 0);
        (void)PropSheet_SetTitle(sheet, 0, u"Renamed");
        EXPECT_EQ(ui::textOf(sheet), u"Renamed");
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(PropertySheetW(&h), 0);
    EXPECT_EQ(g_callbacks, (std::vector<std::pair<int, UINT>>{{-1, PSCB_PRECREATE}, {-1, PSCB_INITIALIZED}}));
}

// The frame speaks the user's language as Windows' own library does; one it does not carry is English.
TEST_F(PropertySheetTest, TheFrameSpeaksTheUsersLanguage) {
    struct Case {
        LANGID language;
        const char16_t* caption;
        const char16_t* ok;
        const char16_t* cancel;
        const char16_t* apply;
        const char16_t* close;
    };
    const Case cases[] = {
        {0x0409, u"Printer Properties", u"OK", u"Cancel", u"&Apply", u"Close"},
        {0x0407, u"Eigenschaften von Printer", u"OK", u"Abbrechen", u"\u00DC&bernehmen", u"Schlie\u00DFen"},
        {0x0C07, u"Eigenschaften von Printer", u"OK", u"Abbrechen", u"\u00DC&bernehmen", u"Schlie\u00DFen"},
        {0x0411, u"Printer Properties", u"OK", u"Cancel", u"&Apply", u"Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        (void)SetThreadUILanguage(c.language);
        std::vector<PROPSHEETPAGEW> pages = twoPages();
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof(h);
        h.dwFlags = PSH_PROPSHEETPAGE | PSH_PROPTITLE;
        h.pszCaption = u"Printer";
        h.nPages = 2;
        h.ppsp = pages.data();
        plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
            EXPECT_EQ(ui::textOf(sheet), c.caption);
            EXPECT_EQ(ui::textOf(ui::sheetButton(sheet, PSBTN_OK)), c.ok);
            EXPECT_EQ(ui::textOf(ui::sheetButton(sheet, PSBTN_CANCEL)), c.cancel);
            EXPECT_EQ(ui::textOf(ui::sheetButton(sheet, PSBTN_APPLYNOW)), c.apply);
            (void)PropSheet_SetTitle(sheet, PSH_PROPTITLE, u"Printer");
            EXPECT_EQ(ui::textOf(sheet), c.caption);
            (void)SendMessageW(sheet, PSM_CANCELTOCLOSE, 0, 0);  // no answer
            EXPECT_EQ(ui::textOf(ui::sheetButton(sheet, PSBTN_OK)), c.close);
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
        }});
        (void)PropertySheetW(&h);  // closed by OK: the steps saw what they check
    }
    (void)SetThreadUILanguage(0);  // the user's again
}

TEST_F(PropertySheetTest, HandlesFromCreatePropertySheetPageBelongToTheSheet) {
    std::vector<PROPSHEETPAGEW> records = twoPages(PSP_USECALLBACK);
    for (auto& p : records) p.pfnCallback = pageCallback;
    HPROPSHEETPAGE handles[2] = {CreatePropertySheetPageW(&records[0]), CreatePropertySheetPageW(&records[1])};
    ASSERT_NE(handles[0], nullptr);
    ASSERT_NE(handles[1], nullptr);
    // The caller's record may go once the page is made.
    records.clear();
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof(h);
    h.pszCaption = u"Handles";
    h.nPages = 2;
    h.phpage = handles;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        EXPECT_FALSE(DestroyPropertySheetPage(handles[1])) << "the sheet holds it";
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
    }});
    EXPECT_EQ(PropertySheetW(&h), 1);
    EXPECT_EQ(std::count(g_callbacks.begin(), g_callbacks.end(), std::pair<int, UINT>{1, PSPCB_RELEASE}), 1);
    EXPECT_FALSE(DestroyPropertySheetPage(handles[0])) << "the sheet destroyed its pages";
}

TEST_F(PropertySheetTest, RefusedHeadersAndPages) {
    PROPSHEETPAGEW good = page(IDD_SHEET_GENERAL, 0);
    PROPSHEETPAGEW missing = page(999, 0);
    EXPECT_EQ(CreatePropertySheetPageW(&missing), nullptr);
    PROPSHEETPAGEW shortRecord = good;
    shortRecord.dwSize = PROPSHEETPAGEW_V1_SIZE - 4;
    EXPECT_EQ(CreatePropertySheetPageW(&shortRecord), nullptr);
    EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);
    EXPECT_FALSE(DestroyPropertySheetPage(nullptr));

    // A page the caller made and never handed over is the caller's to destroy, once.
    PROPSHEETPAGEW called = good;
    called.dwFlags |= PSP_USECALLBACK;
    called.pfnCallback = pageCallback;
    HPROPSHEETPAGE lone = CreatePropertySheetPageW(&called);
    ASSERT_NE(lone, nullptr);
    EXPECT_TRUE(DestroyPropertySheetPage(lone));
    EXPECT_FALSE(DestroyPropertySheetPage(lone));
    EXPECT_EQ(g_callbacks, (std::vector<std::pair<int, UINT>>{{0, PSPCB_ADDREF}, {0, PSPCB_RELEASE}}));

    // Headers: none, too short, a page that cannot be made, a stale handle, modeless.
    plat::ui::ScriptedModalSteps none({});
    EXPECT_EQ(PropertySheetW(nullptr), -1);
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof(h);
    h.dwFlags = PSH_PROPSHEETPAGE;
    h.ppsp = &good;
    h.nPages = 1;
    h.dwSize = PROPSHEETHEADERW_V1_SIZE - 8;
    EXPECT_EQ(PropertySheetW(&h), -1);
    h.dwSize = sizeof(h);
    PROPSHEETPAGEW pair[2] = {good, missing};
    h.ppsp = pair;
    h.nPages = 2;
    EXPECT_EQ(PropertySheetW(&h), -1);
    HPROPSHEETPAGE stale[1] = {lone};
    h.dwFlags = 0;
    h.phpage = stale;
    h.nPages = 1;
    EXPECT_EQ(PropertySheetW(&h), -1);
    uitest::CapturedDebugOutput debug;
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
    h.ppsp = &good;
    EXPECT_EQ(PropertySheetW(&h), -1);
    EXPECT_EQ(debug.countContaining(u"PSH_MODELESS"), 1u);
    EXPECT_EQ(g_pages[0].inits, 0) << "no sheet was made";
}

// A sheet given no pages opens all the same, captioned, and its buttons answer as with pages.
TEST_F(PropertySheetTest, ASheetOfNoPagesOpensAndItsButtonsAnswer) {
    for (int button : {PSBTN_OK, PSBTN_CANCEL}) {
        SCOPED_TRACE(button);
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof(h);
        h.pszCaption = u"Empty";
        h.nPages = 0;
        std::u16string caption;
        plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
            WCHAR text[64] = {};
            GetWindowTextW(sheet, text, 64);
            caption = text;
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, button)));
        }});
        const INT_PTR answer = PropertySheetW(&h);
        EXPECT_EQ(answer > 0, button == PSBTN_OK) << answer;
        EXPECT_GE(answer, 0);
        EXPECT_EQ(caption, u"Empty");
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    }
}

TEST_F(PropertySheetTest, AnIndirectPageKeepsTheCallersDataAfterTheRecord) {
    uitest::DialogTemplate tpl(WS_CHILD | WS_CAPTION, 120, 60, u"Indirect");
    tpl.item(plat::ui::kButtonOrdinal, u"Inside", 77, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 7, 7, 60, 10);
    PageWithExtra records[2]{};
    for (int i = 0; i < 2; ++i) {
        records[i].psp.dwSize = sizeof(PageWithExtra);
        records[i].psp.dwFlags = PSP_DLGINDIRECT;
        records[i].psp.pResource = tpl.get();
        records[i].psp.pfnDlgProc = pageProc;
        records[i].psp.lParam = i;
        records[i].extra = 0x5150 + i;
    }
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof(h);
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    h.pszCaption = u"Indirect";
    h.nPages = 2;
    h.ppsp = &records[0].psp;  // each record is as long as its dwSize says
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        EXPECT_EQ(ui::sheetButton(sheet, PSBTN_APPLYNOW), nullptr) << "PSH_NOAPPLYNOW";
        EXPECT_NE(GetDlgItem(g_pages[0].window, 77), nullptr);
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
    }});
    EXPECT_EQ(PropertySheetW(&h), 1);
    EXPECT_EQ(g_pages[0].extra, 0x5150);
    EXPECT_EQ(g_pages[1].extra, 0x5151);
}

TEST_F(PropertySheetTest, MessagesThePagesSendTheSheet) {
    g_pages[1].siblings = 42;
    std::vector<PROPSHEETPAGEW> pages{page(IDD_SHEET_GENERAL, 0), page(IDD_SHEET_PAPER, 1, PSP_HASHELP),
                                      page(IDD_SHEET_WIDE, 2)};
    const INT_PTR result = run(pages, 0, {[&](HWND sheet) {
        // Help shows because a page has help; it is usable on that page only.
        EXPECT_TRUE(visible(sheet, PSBTN_HELP));
        EXPECT_FALSE(enabled(sheet, PSBTN_HELP));
        ASSERT_TRUE(ui::chooseSheetPage(sheet, 1));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_HELP)));
        EXPECT_EQ(codesTo(1).back(), PSN_HELP);
        // Siblings are the pages made, asked in order until one answers.
        g_seen.clear();
        EXPECT_EQ(PropSheet_QuerySiblings(sheet, 1, 7), 42);
        EXPECT_EQ(g_seen, (std::vector<Seen>{{0, PSM_QUERYSIBLINGS, 7}, {1, PSM_QUERYSIBLINGS, 7}}));
        // A press of a disabled button does nothing; CancelToClose turns OK into Close.
        EXPECT_TRUE(PropSheet_PressButton(sheet, PSBTN_APPLYNOW));
        EXPECT_TRUE(PropSheet_CancelToClose(sheet));
        (void)ui::pump(sheet);
        EXPECT_EQ(std::count_if(g_seen.begin(), g_seen.end(), [](const Seen& s) { return s.code == PSN_APPLY; }), 0);
        EXPECT_FALSE(enabled(sheet, PSBTN_CANCEL));
        EXPECT_EQ(ui::textOf(ui::sheetButton(sheet, PSBTN_OK)), u"Close");
        // The tabs are a tab control of the sheet's, one tab a page, on the current page.
        HWND tabs = PropSheet_GetTabControl(sheet);
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs, GetDlgItem(sheet, 0x3020));
        EXPECT_EQ(ui::classOf(tabs), WC_TABCONTROLW);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
        const LRESULT shown = PropSheet_GetCurrentPageHwnd(sheet) == g_pages[1].window ? 1 : 0;
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), shown);
        // A sheet message not built answers 0 and says so.
        uitest::CapturedDebugOutput debug;
        EXPECT_EQ(SendMessageW(sheet, PSM_ADDPAGE, 0, 0), 0);
        EXPECT_EQ(debug.countContaining(u"PropertySheetW"), 1u);
        EXPECT_TRUE(PropSheet_PressButton(sheet, PSBTN_OK));  // ends the sheet once the loop takes it
    }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(codesTo(2).size(), 0u) << "the third page was never shown";
}

}  // namespace

namespace {

TEST_F(PropertySheetTest, ASheetOpenedFromAPageRunsItsOwnLoopAndDisablesTheOuterSheet) {
    HWND outer = nullptr;
    INT_PTR innerResult = 0;
    // The outer sheet's step opens the inner sheet from its page, as a page's button would; the
    // inner loop takes the next step.
    auto openFromPage = [&](HWND sheet) {
        outer = sheet;
        std::vector<PROPSHEETPAGEW> pages{page(IDD_SHEET_WIDE, 2), page(IDD_SHEET_PAPER, 3)};
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof(h);
        h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
        h.hwndParent = g_pages[0].window;
        h.nPages = 2;
        h.ppsp = pages.data();
        innerResult = PropertySheetW(&h);
        EXPECT_TRUE(IsWindowEnabled(sheet));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    };
    auto inside = [&](HWND inner) {
        EXPECT_NE(inner, outer);
        EXPECT_EQ(GetParent(inner), outer) << "owned by the page's sheet";
        EXPECT_FALSE(IsWindowEnabled(outer));
        EXPECT_TRUE(ui::click(ui::sheetButton(inner, PSBTN_OK)));
    };
    const INT_PTR result = run(twoPages(), 0, {openFromPage, inside});
    EXPECT_EQ(innerResult, 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(codesTo(2), (std::vector<UINT>{PSN_SETACTIVE, PSN_KILLACTIVE, PSN_APPLY}));
    EXPECT_TRUE(codesTo(3).empty());
    EXPECT_EQ(codesTo(0).back(), PSN_RESET);
}

// --- The sheet and the wizard as pictures ---

namespace fs = std::filesystem;

// The sheet's template as the PSCB_PRECREATE callback sees it, in dialog units.
SIZE g_templateSize{};

int CALLBACK recordTemplateSize(HWND, UINT why, LPARAM data) {
    if (why == PSCB_PRECREATE) {
        plat::ui::DialogTemplateExHead head;
        std::memcpy(&head, reinterpret_cast<const void*>(data), sizeof(head));
        g_templateSize = SIZE{head.cx, head.cy};
    }
    return 0;
}

// Pictures of a running sheet read back by PIL (check_window_png.py): the whole one at the
// template's size in pixels, each caption's ink inside its control, a control's two states
// differing inside it only.
class SheetPicture : public PropertySheetTest {
protected:
    void SetUp() override {
        PropertySheetTest::SetUp();
        // The machine's fonts, where the graphics engine finds what the dialog font stands for.
        const fs::path root = std::getenv("M714E_HOST_ROOT");
        const fs::path fonts = root / "drive_c/Windows/Fonts";
        fs::create_directories(fonts);
        fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                      fs::copy_options::overwrite_existing);
        out = root / "sheet_pictures";
        fs::create_directories(out);
        g_templateSize = SIZE{};
    }

    std::string shot(HWND sheet) {
        const std::string path = (out / ("shot_" + std::to_string(shots++) + ".png")).string();
        EXPECT_TRUE(plat::ui::renderWindowPng(sheet, path)) << path << ": " << GetLastError();
        return path;
    }
    // A caption: the picture with it hidden (hide(true)) must differ from the whole one inside `place`.
    void caption(HWND sheet, const std::string& name, const RECT& place, const std::function<void(bool)>& hide) {
        hide(true);
        const std::string without = shot(sheet);
        hide(false);
        captions += std::string(captions.empty() ? "" : ", ") + "{\"name\": \"" + name + "\", \"rect\": " +
                    uitest::rectJson(place) + ", \"without\": \"" + without + "\"}";
    }
    void windowCaption(HWND sheet, HWND w) {
        ASSERT_NE(w, nullptr);
        const std::u16string text = ui::textOf(w);
        ASSERT_FALSE(text.empty());
        caption(sheet, plat::toUtf8(text), uitest::placeIn(sheet, w),
                [&](bool hide) { ASSERT_TRUE(SetWindowTextW(w, hide ? u"" : text.c_str())); });
    }
    // Tabs of one width, the widest's: a caption hidden as blanks then leaves every tab where it
    // was, whatever the blanks measure.
    static void fixTabWidths(HWND sheet) {
        HWND tabs = PropSheet_GetTabControl(sheet);
        int width = 0, height = 0;
        for (int i = 0; i < int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)); ++i) {
            RECT r{};
            ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)));
            width = std::max<int>(width, r.right - r.left);
            height = std::max<int>(height, r.bottom - r.top);
        }
        (void)SetWindowLongPtrW(tabs, GWL_STYLE, GetWindowLongPtrW(tabs, GWL_STYLE) | TCS_FIXEDWIDTH);
        (void)SendMessageW(tabs, TCM_SETITEMSIZE, 0, MAKELPARAM(width, height));
    }
    void tabCaption(HWND sheet, int index) {
        HWND tabs = PropSheet_GetTabControl(sheet);
        char16_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
        const std::u16string title = text;
        RECT r{};
        ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)));
        const RECT at = uitest::placeIn(sheet, tabs);
        // Hidden as blanks of its length: the tab keeps its width and the others their places.
        const std::u16string blanks(title.size(), u' ');
        const RECT place{at.left + r.left, at.top + r.top, at.left + r.right, at.top + r.bottom};
        caption(sheet, plat::toUtf8(title), place,
                [&](bool hide) {
                    item.pszText = const_cast<LPWSTR>(hide ? blanks.c_str() : title.c_str());
                    ASSERT_TRUE(SendMessageW(tabs, TCM_SETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
                });
    }
    void checkState(HWND sheet, HWND page, int id) {
        ASSERT_TRUE(CheckDlgButton(page, id, BST_UNCHECKED));
        const std::string off = shot(sheet);
        ASSERT_TRUE(CheckDlgButton(page, id, BST_CHECKED));
        const std::string on = shot(sheet);
        ASSERT_TRUE(CheckDlgButton(page, id, BST_UNCHECKED));
        const RECT place = uitest::placeIn(sheet, GetDlgItem(page, id));
        states += std::string(states.empty() ? "" : ", ") + "{\"rect\": " + uitest::rectJson(place) +
                  ", \"unchecked\": \"" + off + "\", \"checked\": \"" + on + "\"}";
    }
    // The checker's verdict on the pictures taken, with the whole one at the template's size.
    std::string verdict(HWND sheet, const std::string& whole) const {
        const plat::ui::FontMeasure m = plat::ui::measureFont(u"MS Shell Dlg", -MulDiv(8, 96, 72), 400, false);
        const std::string manifest = "{\"image\": \"" + whole + "\", \"size\": " +
                                     uitest::pictureSizeJson(sheet, MulDiv(g_templateSize.cx, m.averageWidth, 4),
                                                             MulDiv(g_templateSize.cy, m.height, 8)) +
                                     ", \"captions\": [" +
                                     captions + "], \"states\": [" + states + "]}";
        return uitest::pictureVerdict(M714E_PNG_CHECK, manifest, (out / "manifest.json").string());
    }
    INT_PTR runWithPictures(DWORD flags, std::vector<plat::ui::ModalStep> steps) {
        std::vector<PROPSHEETPAGEW> pages = twoPages();
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof(h);
        h.dwFlags = flags | PSH_PROPSHEETPAGE | PSH_USECALLBACK;
        h.hInstance = module_;
        h.pszCaption = u"Printing";
        h.nPages = UINT(pages.size());
        h.ppsp = pages.data();
        h.pfnCallback = recordTemplateSize;
        plat::ui::ScriptedModalSteps scripted(std::move(steps));
        return PropertySheetW(&h);
    }

    fs::path out;
    int shots = 0;
    std::string captions, states;
};

TEST_F(SheetPicture, TheSheetAsPngHasItsTabsButtonsAndPageWithTheCheckBoxInBothStates) {
    std::string said;
    const INT_PTR result = runWithPictures(0, {[&](HWND sheet) {
        HWND page = g_pages[0].window;
        ASSERT_NE(page, nullptr);
        fixTabWidths(sheet);
        const std::string whole = shot(sheet);
        tabCaption(sheet, 0);
        tabCaption(sheet, 1);
        windowCaption(sheet, GetDlgItem(page, IDC_SHEET_CHECK));
        for (int b : {PSBTN_OK, PSBTN_CANCEL, PSBTN_APPLYNOW}) windowCaption(sheet, ui::sheetButton(sheet, b));
        checkState(sheet, page, IDC_SHEET_CHECK);
        said = verdict(sheet, whole);
        // The checker is no rubber stamp: the first tab's ink claimed for the OK button fails.
        captions = "{\"name\": \"General\", \"rect\": " +
                   uitest::rectJson(uitest::placeIn(sheet, ui::sheetButton(sheet, PSBTN_OK))) + ", \"without\": \"" +
                   (out / "shot_1.png").string() + "\"}";
        states.clear();
        EXPECT_NE(verdict(sheet, whole).find("outside its control"), std::string::npos);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(said, "ok\n");
}

TEST_F(SheetPicture, TheWizardAsPngHasBackNextFinishAndCancelInsideTheirButtons) {
    std::string said;
    const INT_PTR result = runWithPictures(PSH_WIZARD | PSH_WIZARDHASFINISH, {[&](HWND sheet) {
        HWND page = g_pages[0].window;
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(PropSheet_GetTabControl(sheet), nullptr) << "a wizard has no tabs";
        const std::string whole = shot(sheet);
        for (int b : {PSBTN_BACK, PSBTN_NEXT, PSBTN_FINISH, PSBTN_CANCEL})
            windowCaption(sheet, ui::sheetButton(sheet, b));
        windowCaption(sheet, GetDlgItem(page, IDC_SHEET_CHECK));
        checkState(sheet, page, IDC_SHEET_CHECK);
        said = verdict(sheet, whole);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(said, "ok\n");
}

TEST_F(SheetPicture, AWizardShowsBackAndNextThenFinishOnItsLastPageAsItsPagesSay) {
    // Without PSH_WIZARDHASFINISH a wizard shows what each page's PSWIZB_* asks: Back (disabled
    // on the first page) and Next, and on the last page Finish in Next's place, never both.
    g_pages[0].wizButtons = PSWIZB_NEXT;
    g_pages[1].wizButtons = PSWIZB_BACK | PSWIZB_FINISH;
    std::string first, last;
    const INT_PTR result = runWithPictures(PSH_WIZARD, {[&](HWND sheet) {
        (void)ui::pump(sheet);  // the page posted its buttons
        HWND next = ui::sheetButton(sheet, PSBTN_NEXT), finish = ui::sheetButton(sheet, PSBTN_FINISH);
        HWND back = ui::sheetButton(sheet, PSBTN_BACK);
        ASSERT_TRUE(next && finish && back);
        EXPECT_TRUE(IsWindowVisible(next));
        EXPECT_FALSE(IsWindowVisible(finish));
        EXPECT_FALSE(IsWindowEnabled(back));
        // Next's caption is what shows in its place (hiding it changes the picture there), and
        // Back's is drawn, greyed.
        std::string whole = shot(sheet);
        for (HWND b : {back, next, ui::sheetButton(sheet, PSBTN_CANCEL)}) windowCaption(sheet, b);
        first = verdict(sheet, whole);
        captions.clear();
        EXPECT_TRUE(ui::click(next));
        (void)ui::pump(sheet);
        ASSERT_EQ(PropSheet_GetCurrentPageHwnd(sheet), g_pages[1].window);
        EXPECT_FALSE(IsWindowVisible(next));
        EXPECT_TRUE(IsWindowVisible(finish));
        EXPECT_TRUE(IsWindowEnabled(back));
        whole = shot(sheet);
        for (HWND b : {back, finish, ui::sheetButton(sheet, PSBTN_CANCEL)}) windowCaption(sheet, b);
        last = verdict(sheet, whole);
        // The hidden Next leaves nothing of itself: its caption changed, the picture did not.
        const std::string before = shot(sheet);
        ASSERT_TRUE(SetWindowTextW(next, u"Xxxxxxxx"));
        const std::string after = shot(sheet);
        ASSERT_TRUE(SetWindowTextW(next, u"&Next >"));
        EXPECT_EQ(m714e::test::capture("/usr/bin/cmp -s " + before + " " + after + " && echo same").out, "same\n");
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(first, "ok\n");
    EXPECT_EQ(last, "ok\n");
}

}  // namespace
