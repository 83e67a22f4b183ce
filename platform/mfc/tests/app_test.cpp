// The fixture program's classes in the test's own process, worked through the window layer's
// test API as a person would: commands from the menu, the keys and the toolbar reach the
// document, the views and the application by the library's route; an update handler greys a
// command everywhere; the menu's prompts show in the status bar; the splitters lay their panes
// out and move them; a changed document asks before the program ends; the options dialog
// exchanges its fields.
#include "fixture_app.h"
#include "mfc_app_fixture.h"

#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "win/plat.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

namespace ui = plat::ui::testing;

std::u16string u(const CString& s) { return std::u16string(s.GetString()); }

// The program as its WinMain starts it, with a command line; the test runs its loop by steps.
class Fixture : public ::testing::Test {
public:
    bool Start(const char16_t* commandLine = u"") {
        line = commandLine;
        if (!AfxWinInit(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOWNORMAL)) return false;
        if (!app.InitInstance()) return false;
        frame = static_cast<CFixtureFrame*>(app.m_pMainWnd);
        Pump();
        return frame != nullptr;
    }
    void TearDown() override {
        if (app.m_pMainWnd) {
            plat::ui::ScriptedMessageBoxes no({IDNO});
            (void)app.m_pMainWnd->SendMessage(WM_CLOSE);
        }
        Pump();
        if (!exited) (void)app.ExitInstance();
    }
    // What is queued, as the application's loop takes it, then its idle work.
    void Pump() {
        for (int round = 0; round < 50; ++round) {
            bool any = false;
            while (PeekMessageW(&app.m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
                if (!app.PumpMessage()) return;
                any = true;
            }
            (void)app.OnIdle(0);
            (void)app.OnIdle(1);
            if (!any) return;
        }
    }
    std::u16string Said() { return ui::statusPaneText(frame->m_wndStatusBar.m_hWnd, 0); }
    CRect PaneRect(CSplitterWnd& s, int row, int col) {
        CRect r;
        s.GetPane(row, col)->GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    }
    CView* Tree() { return static_cast<CView*>(frame->m_wndOuter.GetPane(0, 0)); }
    CView* List() { return static_cast<CView*>(frame->m_wndInner.GetPane(0, 0)); }
    CView* Note() { return static_cast<CView*>(frame->m_wndInner.GetPane(1, 0)); }

    CFixtureApp app;
    std::u16string line;
    CFixtureFrame* frame = nullptr;
    bool exited = false;  // the application's loop ran its ExitInstance
};

TEST_F(Fixture, TheTemplateBuildsTheFrameWithItsBarsSplittersAndViews) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(ui::classOf(frame->m_hWnd), u"MfcAppFixture");
    EXPECT_EQ(ui::textOf(frame->m_hWnd), u"MFC Fixture");
    EXPECT_TRUE(frame->IsWindowVisible());
    CDocument* doc = frame->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CFixtureDoc)));
    EXPECT_EQ(u(doc->GetTitle()), u"Fixture");
    EXPECT_EQ(frame->GetActiveView(), Tree()) << "the first pane of the outer splitter";
    int views = 0;
    for (POSITION p = doc->GetFirstViewPosition(); p; doc->GetNextView(p)) ++views;
    EXPECT_EQ(views, 3);
    EXPECT_EQ(ui::classOf(Tree()->m_hWnd), u"SysTreeView32");
    EXPECT_EQ(ui::classOf(List()->m_hWnd), u"SysListView32");
    EXPECT_EQ(ui::listViewText(List()->m_hWnd, 1), u"Branch North");
    EXPECT_EQ(frame->m_wndReBar.GetReBarCtrl().GetBandCount(), 2u);
    EXPECT_EQ(::GetParent(frame->m_wndToolBar.m_hWnd), frame->m_wndReBar.m_hWnd);
    EXPECT_EQ(frame->m_wndToolBar.GetToolBarCtrl().GetButtonCount(), 7);
    EXPECT_EQ(frame->m_wndToolBar.GetItemID(2), UINT(ID_SEPARATOR));
    EXPECT_EQ(Said(), u"Ready");
    EXPECT_EQ(ui::statusPaneText(frame->m_wndStatusBar.m_hWnd, 1), u"Tree");
    // OLE on the application's thread, with the message filter the program set.
    COleMessageFilter* filter = AfxOleGetMessageFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->m_bRegistered);
    EXPECT_FALSE(filter->m_bEnableNotResponding);
    EXPECT_TRUE(filter->m_bEnableBusy);
    EXPECT_TRUE(AfxOleControlContainerEnabled());
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    OleUninitialize();

    // The bars take the frame's edges and the splitters the rest: the tree column 250 wide,
    // the list row 200 high, the bars between them 7.
    CRect client, rebar, status;
    frame->GetClientRect(&client);
    frame->m_wndReBar.GetWindowRect(&rebar);
    frame->m_wndStatusBar.GetWindowRect(&status);
    frame->ScreenToClient(&rebar);
    frame->ScreenToClient(&status);
    const CRect outer = [&] {
        CRect r;
        frame->m_wndOuter.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    }();
    EXPECT_EQ(rebar.top, 0);
    EXPECT_EQ(outer.top, rebar.bottom);
    EXPECT_EQ(outer.bottom, status.top);
    EXPECT_EQ(status.bottom, client.bottom);
    const CRect tree = PaneRect(frame->m_wndOuter, 0, 0), list = PaneRect(frame->m_wndInner, 0, 0),
                note = PaneRect(frame->m_wndInner, 1, 0);
    EXPECT_EQ(tree.Width(), 250);
    EXPECT_EQ(list.left, tree.right + frame->m_wndOuter.m_cxSplitter);
    EXPECT_EQ(list.right, client.right);
    EXPECT_EQ(list.Height(), 200);
    EXPECT_EQ(note.top, list.bottom + frame->m_wndInner.m_cySplitter);
    EXPECT_EQ(note.bottom, status.top);
}

TEST_F(Fixture, CommandsFromTheMenuKeysAndToolbarReachTheirHandlersByTheRoute) {
    ASSERT_TRUE(Start());
    const HWND toolbar = frame->m_wndToolBar.m_hWnd;
    const struct {
        const char* how;
        std::function<bool()> act;
        const char16_t* said;
    } cases[] = {
        {"menu Save All, the document's", [&] { return ui::chooseMenuItem(frame->m_hWnd, ID_FIXTURE_SAVE_ALL) == ui::MenuResult::chosen; },
         u"Saved by the document"},
        {"menu About, the application's", [&] { return ui::chooseMenuItem(frame->m_hWnd, ID_APP_ABOUT) == ui::MenuResult::chosen; },
         u"About, by the application"},
        {"Ctrl+S", [&] { return ui::postKey(Tree()->m_hWnd, 'S', false, true); }, u"Saved by the document"},
        {"Delete", [&] { return ui::postKey(Tree()->m_hWnd, VK_DELETE); }, u"Deleted by the document"},
        {"the Delete button", [&] { return ui::clickToolbarButton(toolbar, ID_FIXTURE_DELETE); }, u"Deleted by the document"},
        {"Ctrl+C, the active tree's", [&] { return ui::postKey(Tree()->m_hWnd, 'C', false, true); }, u"Copied from the tree"},
        {"F6, then Ctrl+C: the list's", [&] {
             return ui::postKey(Tree()->m_hWnd, VK_F6) && (Pump(), ui::postKey(List()->m_hWnd, 'C', false, true));
         }, u"Copied from the list"},
        {"Tab back, then the Copy button: the tree's", [&] {
             return ui::postKey(List()->m_hWnd, VK_TAB) && (Pump(), ui::clickToolbarButton(toolbar, ID_EDIT_COPY));
         }, u"Copied from the tree"},
    };
    for (const auto& c : cases) {
        frame->SetMessageText(u"");
        ASSERT_TRUE(c.act()) << c.how;
        Pump();
        EXPECT_EQ(Said(), c.said) << c.how;
    }
    EXPECT_EQ(static_cast<CFixtureDoc*>(frame->GetActiveDocument())->m_nSaves, 2);
}

TEST_F(Fixture, AnUpdateHandlerThatDisablesACommandGreysItEverywhereAndItNeverRuns) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ui::menuItemState(frame->m_hWnd, ID_EDIT_PASTE) & MF_GRAYED);
    EXPECT_EQ(ui::chooseMenuItem(frame->m_hWnd, ID_EDIT_PASTE), ui::MenuResult::disabled);
    EXPECT_FALSE(frame->m_wndToolBar.GetToolBarCtrl().IsButtonEnabled(ID_EDIT_PASTE));
    EXPECT_FALSE(ui::clickToolbarButton(frame->m_wndToolBar.m_hWnd, ID_EDIT_PASTE));
    EXPECT_TRUE(frame->m_wndToolBar.GetToolBarCtrl().IsButtonEnabled(ID_FIXTURE_NEW)) << "on by its own handler";
    EXPECT_FALSE(ui::menuItemState(frame->m_hWnd, ID_FIXTURE_SAVE_ALL) & MF_GRAYED);
    // Even sent as a menu command, a disabled command is dropped before it is routed.
    frame->SetMessageText(u"");
    ASSERT_TRUE(ui::postKey(Tree()->m_hWnd, 'V', false, true));
    (void)frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_PASTE, 0), 0);
    Pump();
    EXPECT_EQ(Said(), u"");
    // The bars' own commands carry check marks while their bars show.
    EXPECT_TRUE(ui::menuItemState(frame->m_hWnd, ID_VIEW_STATUS_BAR) & MF_CHECKED);
    ASSERT_EQ(ui::chooseMenuItem(frame->m_hWnd, ID_VIEW_STATUS_BAR), ui::MenuResult::chosen);
    Pump();
    EXPECT_FALSE(frame->m_wndStatusBar.IsWindowVisible());
    EXPECT_FALSE(ui::menuItemState(frame->m_hWnd, ID_VIEW_STATUS_BAR) & MF_CHECKED);
}

TEST_F(Fixture, AMenuItemsPromptShowsInTheSimpleStatusBarUntilTheMenuCloses) {
    ASSERT_TRUE(Start());
    const HWND bar = frame->m_wndStatusBar.m_hWnd;
    ASSERT_EQ(ui::hoverMenuItem(frame->m_hWnd, ID_FIXTURE_DELETE), ui::MenuResult::chosen);
    EXPECT_EQ(ui::statusPaneText(bar, 0), u"Deletes the selection");
    EXPECT_TRUE(::SendMessageW(bar, SB_ISSIMPLE, 0, 0));
    ASSERT_EQ(ui::hoverMenuItem(frame->m_hWnd, ID_NEXT_PANE), ui::MenuResult::chosen);
    EXPECT_EQ(ui::statusPaneText(bar, 0), u"Goes to the next pane");
    ui::closeMenu(frame->m_hWnd);
    EXPECT_FALSE(::SendMessageW(bar, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(ui::statusPaneText(bar, 0), u"Ready");
    EXPECT_EQ(ui::statusPaneText(bar, 1), u"Tree");
    EXPECT_EQ(ui::toolbarButtonTip(frame->m_wndToolBar.m_hWnd, ID_FIXTURE_SAVE_ALL), u"Save All");
}

TEST_F(Fixture, TheWholeDropDownButtonsMenuOpensAtItsLowerLeftCorner) {
    ASSERT_TRUE(Start());
    plat::ui::ScriptedPopupMenus picks({ID_FIXTURE_NEW_FAX});
    ASSERT_TRUE(ui::clickToolbarButton(frame->m_wndToolBar.m_hWnd, ID_FIXTURE_NEW));
    Pump();
    const auto calls = plat::ui::popupMenuCalls();
    ASSERT_EQ(calls.size(), 1u);
    CRect button;
    frame->m_wndToolBar.GetItemRect(frame->m_wndToolBar.CommandToIndex(ID_FIXTURE_NEW), &button);
    frame->m_wndToolBar.ClientToScreen(&button);
    EXPECT_EQ(calls[0].owner, frame->m_hWnd);
    EXPECT_EQ(calls[0].at.x, button.left);
    EXPECT_EQ(calls[0].at.y, button.bottom);
    EXPECT_TRUE(calls[0].excluded);
    EXPECT_EQ(CRect(calls[0].exclude), button);
    EXPECT_EQ(calls[0].picked, UINT(ID_FIXTURE_NEW_FAX));
    EXPECT_EQ(Said(), u"New fax entry, by the document");
}

TEST_F(Fixture, SplitterPanesMoveByTheSizesGivenAndByTheBarDragged) {
    ASSERT_TRUE(Start());
    CSplitterWnd& outer = frame->m_wndOuter;
    CSplitterWnd& inner = frame->m_wndInner;
    const CRect list = PaneRect(inner, 0, 0);
    outer.SetColumnInfo(0, 300, 10);
    outer.RecalcLayout();
    EXPECT_EQ(PaneRect(outer, 0, 0).Width(), 300);
    EXPECT_EQ(PaneRect(inner, 0, 0).left, list.left + 50);
    inner.SetRowInfo(0, 150, 10);
    inner.RecalcLayout();
    EXPECT_EQ(PaneRect(inner, 0, 0).Height(), 150);
    EXPECT_EQ(PaneRect(inner, 1, 0).top, list.top + 150 + inner.m_cySplitter);
    int cur = 0, min = 0;
    outer.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 300);
    EXPECT_EQ(min, 10);
    // The bar between the tree and the right side dragged 40 pixels to the left.
    const int barX = 300 + outer.m_cxSplitter / 2;
    ASSERT_TRUE(ui::drag(outer.m_hWnd, POINT{barX, 50}, POINT{barX - 40, 50}));
    Pump();
    EXPECT_EQ(PaneRect(outer, 0, 0).Width(), 260);
    // A drag never makes the column smaller than its minimum.
    ASSERT_TRUE(ui::drag(outer.m_hWnd, POINT{260 + 3, 50}, POINT{-100, 50}));
    Pump();
    EXPECT_EQ(PaneRect(outer, 0, 0).Width(), 10);
}

TEST_F(Fixture, TabAndF6MoveTheActiveViewAndTheRouteFollowsIt) {
    ASSERT_TRUE(Start());
    const struct {
        int key;
        bool shift;
        CView* (Fixture::*expected)();
        const char16_t* indicator;
    } steps[] = {
        {VK_F6, false, &Fixture::List, u"List"},  {VK_F6, false, &Fixture::Note, u"Note"},
        {VK_F6, false, &Fixture::Tree, u"Tree"},  {VK_F6, true, &Fixture::Note, u"Note"},
        {VK_TAB, false, &Fixture::Tree, u"Tree"}, {VK_TAB, false, &Fixture::List, u"List"},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(ui::postKey(frame->GetActiveView()->m_hWnd, s.key, s.shift));
        Pump();
        EXPECT_EQ(frame->GetActiveView(), (this->*s.expected)()) << s.key << (s.shift ? " shift" : "");
        EXPECT_EQ(::GetFocus(), frame->GetActiveView()->m_hWnd);
        EXPECT_EQ(ui::statusPaneText(frame->m_wndStatusBar.m_hWnd, 1), s.indicator);
    }
}

TEST_F(Fixture, ClosingAChangedDocumentAsksAndNoEndsTheLoopWithZero) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(ui::chooseMenuItem(frame->m_hWnd, ID_FIXTURE_CHANGE), ui::MenuResult::chosen);
    Pump();
    EXPECT_TRUE(frame->GetActiveDocument()->IsModified());
    const HWND window = frame->m_hWnd;
    {
        // Cancel keeps everything.
        plat::ui::ScriptedMessageBoxes cancel({IDCANCEL});
        (void)frame->PostMessage(WM_CLOSE);
        Pump();
        ASSERT_TRUE(IsWindow(window));
        const auto asked = plat::ui::messageBoxCalls();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, u"Save changes to Fixture?");
        EXPECT_EQ(asked[0].caption, u"MFC Fixture");
        EXPECT_EQ(asked[0].type & MB_TYPEMASK, UINT(MB_YESNOCANCEL));
        EXPECT_EQ(asked[0].type & MB_ICONMASK, UINT(MB_ICONQUESTION));
    }
    plat::ui::ScriptedMessageBoxes no({IDNO});
    ASSERT_TRUE(::PostMessageW(window, WM_CLOSE, 0, 0));
    // The application's own loop takes the close and ends when the main window has gone.
    exited = true;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
}

TEST_F(Fixture, TheCommandLinesQuotedPathWithBlanksIsTheFileOpened) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\a b", nullptr));
    std::ofstream(plat::hostPath(u"C:\\a b\\c.qad"), std::ios::binary) << "book";
    ASSERT_TRUE(Start(u"\"C:\\a b\\c.qad\""));
    CDocument* doc = frame->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(u(doc->GetPathName()), u"C:\\a b\\c.qad");
    EXPECT_EQ(u(doc->GetTitle()), u"c.qad");
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    EXPECT_EQ(u((*app.m_pRecentFileList)[0]), u"C:\\a b\\c.qad");
}

TEST(FixtureStart, OleEndsWithTheApplication) {
    CFixtureApp app;
    std::u16string line;
    ASSERT_TRUE(AfxWinInit(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
    ASSERT_TRUE(app.InitInstance());
    (void)app.m_pMainWnd->PostMessage(WM_CLOSE);
    EXPECT_EQ(app.Run(), 0);  // ExitInstance with it
    EXPECT_EQ(AfxOleGetMessageFilter(), nullptr);
    EXPECT_EQ(OleInitialize(nullptr), S_OK) << "the thread's first entry again";
    OleUninitialize();
}

TEST(FixtureStart, AFileTheLineNamesThatIsMissingEndsTheStartWithItsReason) {
    CFixtureApp app;
    std::u16string line = u"C:\\missing.qad";
    ASSERT_TRUE(AfxWinInit(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
    plat::ui::ScriptedMessageBoxes ok({IDOK});
    EXPECT_FALSE(app.InitInstance());
    const auto said = plat::ui::messageBoxCalls();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].text.find(u"Failed to open document."), std::u16string::npos);
    EXPECT_EQ(app.m_pMainWnd, nullptr) << "no frame is left behind";
    EXPECT_EQ(app.ExitInstance(), 0);
}

// --- The options dialog's data exchange ---
class Options : public ::testing::Test {
protected:
    void SetUp() override { (void)AfxWinInit(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOWNORMAL); }
    CFixtureApp app;
    std::u16string line;
};

TEST_F(Options, EveryFieldIsWrittenOnOpeningAndTakenBackOnOK) {
    COptionsDlg dialog;
    dialog.m_name = u"Head Office";
    dialog.m_count = 12;
    dialog.m_kind = 2;
    dialog.m_notify = 1;
    std::u16string name, count;
    UINT fax = 0, server = 0, notify = 0;
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        name = ui::textOf(GetDlgItem(d, IDC_NAME));
        count = ui::textOf(GetDlgItem(d, IDC_COUNT));
        fax = ui::checkOf(GetDlgItem(d, IDC_KIND_FAX));
        server = ui::checkOf(GetDlgItem(d, IDC_KIND_SERVER));
        notify = ui::checkOf(GetDlgItem(d, IDC_NOTIFY));
        EXPECT_EQ(dialog.m_nameEdit.m_hWnd, GetDlgItem(d, IDC_NAME)) << "bound to its member by DDX_Control";
        EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(d, IDC_NAME)), &dialog.m_nameEdit);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_KIND_MAIL)));
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_NOTIFY)));
        (void)SetWindowTextW(GetDlgItem(d, IDC_COUNT), u" 7 ");
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
    }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(name, u"Head Office");
    EXPECT_EQ(count, u"12");
    EXPECT_EQ(fax, UINT(BST_UNCHECKED));
    EXPECT_EQ(server, UINT(BST_CHECKED));
    EXPECT_EQ(notify, UINT(BST_CHECKED));
    EXPECT_EQ(dialog.m_kind, 1) << "the second button of the group";
    EXPECT_EQ(dialog.m_count, 7);
    EXPECT_EQ(dialog.m_notify, 0);
    EXPECT_EQ(dialog.m_nameEdit.m_hWnd, nullptr) << "let go with its window";
}

TEST_F(Options, ARefusedFieldShowsItsMessageIsSelectedWholeAndKeepsTheDialogOpen) {
    const struct {
        const char* name;
        int control;
        const char16_t* text;
        const char16_t* message;
    } cases[] = {
        {"33 characters", IDC_NAME, u"123456789012345678901234567890123", u"Please enter no more than 32 characters."},
        {"a count that is no number", IDC_COUNT, u"12a", u"Please enter an integer."},
        {"a count too big", IDC_COUNT, u"99999999999", u"Please enter an integer."},
    };
    for (const auto& c : cases) {
        COptionsDlg dialog;
        bool stayed = false;
        DWORD from = 1, to = 0;
        HWND focus = nullptr, field = nullptr;
        plat::ui::ScriptedMessageBoxes ok({IDOK});
        plat::ui::ScriptedModalSteps steps({[&](HWND d) {
                                                field = GetDlgItem(d, c.control);
                                                (void)SetWindowTextW(field, c.text);
                                                ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
                                                stayed = IsWindow(d) && IsWindowVisible(d);
                                                (void)SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                                                                   reinterpret_cast<LPARAM>(&to));
                                                focus = GetFocus();
                                                ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
                                            }});
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name;
        EXPECT_TRUE(stayed) << c.name;
        const auto shown = plat::ui::messageBoxCalls();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].text, c.message) << c.name;
        EXPECT_EQ(shown[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION)) << c.name;
        EXPECT_EQ(from, 0u) << c.name;
        EXPECT_EQ(to, DWORD(std::u16string(c.text).size())) << c.name;
        EXPECT_EQ(focus, field) << c.name;
    }
}

TEST_F(Options, TypingStopsAtTheLimitTheExchangeSetsOnTheField) {
    COptionsDlg dialog;
    std::u16string typed;
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        HWND name = GetDlgItem(d, IDC_NAME);
        (void)SetWindowTextW(name, u"");
        ASSERT_TRUE(ui::type(name, std::u16string(40, u'x')));
        typed = ui::textOf(name);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
    }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(typed.size(), 32u);
    EXPECT_EQ(dialog.m_name.GetLength(), 32);
}

}  // namespace
