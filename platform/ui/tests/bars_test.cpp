// The bars of a main window as a frame builds them: a toolbar from the program's TOOLBAR record
// in a rebar band beside a dialog bar, a status bar at the bottom; the toolbar's clicks, drop-down
// buttons and tooltips, the rebar's rows and bands, the status bar's parts and simple mode, and
// popup menus opened headless.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plat_ui.h"
#include "control_picture.h"
#include "plat_ui_testing.h"
#include "ui_fixture.h"

using uitest::TestClass;
namespace t = plat::ui::testing;

namespace {

constexpr int kSave = 32777, kDelete = 32783, kCopy = 57634, kPaste = 57637;
constexpr int kToolbarId = 59392, kRebarId = 59396, kStatusId = 59393, kSearchBarId = 59397;
constexpr int kNewItem = 32816;  // a whole-button drop-down with no command of its own

std::vector<UINT> g_commands;
std::vector<int> g_dropDowns;
HMENU g_dropMenu = nullptr;

struct Bars {
    HWND rebar = nullptr, toolbar = nullptr, search = nullptr, status = nullptr;
};
Bars g_bars;

INT_PTR CALLBACK searchProc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

LRESULT CALLBACK frameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_COMMAND:
        g_commands.push_back(LOWORD(w));
        return 0;
    case WM_SIZE:
        for (HWND bar : {g_bars.rebar, g_bars.status})
            if (bar) (void)SendMessageW(bar, WM_SIZE, w, l);
        return 0;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(l);
        if (hdr->code == TTN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
            const std::u16string tip = u"Tip " + std::u16string(1, char16_t(u'0' + hdr->idFrom % 10));
            tip.copy(info->szText, tip.size());
            info->szText[tip.size()] = 0;
            return 0;
        }
        if (hdr->code == TBN_DROPDOWN) {
            // The menu under the button, kept off the button, as a frame opens it.
            const auto* nm = reinterpret_cast<const NMTOOLBARW*>(l);
            g_dropDowns.push_back(nm->iItem);
            RECT r = nm->rcButton;
            (void)MapWindowPoints(hdr->hwndFrom, nullptr, reinterpret_cast<POINT*>(&r), 2);
            TPMPARAMS tpm{sizeof tpm, r};
            (void)TrackPopupMenuEx(g_dropMenu, TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, r.left, r.bottom, h, &tpm);
            return TBDDRET_DEFAULT;
        }
        return 0;
    }
    default: return DefWindowProcW(h, m, w, l);
    }
}

// A frame with a rebar holding the toolbar (record 128) and the search bar (dialog 129), and a
// status bar of two parts.
struct Frame {
    TestClass cls{u"BarsFrame", frameProc};
    HWND h = nullptr;
    HIMAGELIST images = ImageList_Create(16, 15, ILC_COLOR24 | ILC_MASK, 4, 4);
    Frame() {
        g_commands.clear();
        g_dropDowns.clear();
        g_dropMenu = CreatePopupMenu();
        (void)AppendMenuW(g_dropMenu, MF_STRING, 40001, u"&Fax entry");
        (void)AppendMenuW(g_dropMenu, MF_STRING | MF_GRAYED, 40002, u"&Server");
        h = CreateWindowExW(0, cls.name(), u"Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 400, nullptr, nullptr,
                            uitest::testModule(), nullptr);
        g_bars.rebar = CreateWindowExW(0, REBARCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | RBS_BANDBORDERS, 0, 0, 0, 0, h,
                                       reinterpret_cast<HMENU>(kRebarId), uitest::testModule(), nullptr);
        g_bars.toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                         WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE |
                                             CCS_NOPARENTALIGN | CCS_NODIVIDER,
                                         0, 0, 0, 0, h, reinterpret_cast<HMENU>(kToolbarId), uitest::testModule(), nullptr);
        (void)SendMessageW(g_bars.toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        plat::ui::ToolbarResource record;
        EXPECT_TRUE(plat::ui::loadToolbarResource(uitest::testModule(), MAKEINTRESOURCEW(128), record));
        (void)SendMessageW(g_bars.toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(record.width, record.height));
        (void)SendMessageW(g_bars.toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
        (void)SendMessageW(g_bars.toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
        std::vector<TBBUTTON> buttons;
        buttons.push_back(TBBUTTON{0, kNewItem, TBSTATE_ENABLED, BTNS_WHOLEDROPDOWN, {}, 0, 0});
        int image = 1;
        for (WORD command : record.commands) {
            TBBUTTON b{};
            b.iBitmap = command ? image++ : 0;
            b.idCommand = command;
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = command ? BYTE(command == kSave ? BTNS_DROPDOWN : BTNS_BUTTON) : BYTE(BTNS_SEP);
            buttons.push_back(b);
        }
        EXPECT_TRUE(SendMessageW(g_bars.toolbar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())));
        g_bars.search = CreateDialogParamW(uitest::testModule(), MAKEINTRESOURCEW(129), h, searchProc, 0);
        (void)SetWindowLongPtrW(g_bars.search, GWLP_ID, kSearchBarId);
        SIZE size{};
        (void)SendMessageW(g_bars.toolbar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
        RECT searchPlace{};
        (void)GetWindowRect(g_bars.search, &searchPlace);
        REBARBANDINFOW band{};
        band.cbSize = sizeof band;
        band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
        band.fStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP;
        band.hwndChild = g_bars.toolbar;
        band.cxMinChild = UINT(size.cx);
        band.cyMinChild = UINT(size.cy);
        band.cx = UINT(size.cx + 10);
        band.wID = 0;
        EXPECT_TRUE(SendMessageW(g_bars.rebar, RB_INSERTBANDW, WPARAM(-1), reinterpret_cast<LPARAM>(&band)));
        band.hwndChild = g_bars.search;
        band.cxMinChild = UINT(searchPlace.right - searchPlace.left);
        band.cyMinChild = UINT(searchPlace.bottom - searchPlace.top);
        band.wID = 1;
        EXPECT_TRUE(SendMessageW(g_bars.rebar, RB_INSERTBANDW, WPARAM(-1), reinterpret_cast<LPARAM>(&band)));
        (void)SendMessageW(g_bars.rebar, RB_MAXIMIZEBAND, 1, 0);
        g_bars.status = CreateWindowExW(0, STATUSCLASSNAMEW, u"Ready", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, h,
                                        reinterpret_cast<HMENU>(kStatusId), uitest::testModule(), nullptr);
        const int parts[] = {400, -1};
        (void)SendMessageW(g_bars.status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
        (void)SendMessageW(g_bars.status, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(u"Offline"));
    }
    ~Frame() {
        EXPECT_TRUE(DestroyWindow(h));
        g_bars = Bars{};
        (void)DestroyMenu(g_dropMenu);
        (void)ImageList_Destroy(images);
        g_commands.clear();
    }
};

RECT rectOf(HWND w) {
    RECT r{};
    (void)GetWindowRect(w, &r);
    return r;
}

void runLoop() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) (void)DispatchMessageW(&m);
}

}  // namespace

TEST(Bars, TheToolbarRecordGivesTheButtonsWithTheirSeparators) {
    plat::ui::ToolbarResource record;
    ASSERT_TRUE(plat::ui::loadToolbarResource(uitest::testModule(), MAKEINTRESOURCEW(128), record));
    EXPECT_EQ(record.width, 16);
    EXPECT_EQ(record.height, 15);
    EXPECT_EQ(record.commands, (std::vector<WORD>{kSave, 0, kCopy, kPaste, 0, kDelete}));
    EXPECT_FALSE(plat::ui::loadToolbarResource(uitest::testModule(), MAKEINTRESOURCEW(130), record));
}

TEST(Bars, TheRebarHoldsTheToolbarAndTheSearchBarAtTheTopAndTheStatusBarIsAtTheBottom) {
    Frame f;
    RECT client{};
    ASSERT_TRUE(GetClientRect(f.h, &client));
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(f.h, &origin));
    const RECT rebar = rectOf(g_bars.rebar), status = rectOf(g_bars.status);
    EXPECT_EQ(rebar.left, origin.x);
    EXPECT_EQ(rebar.top, origin.y);
    EXPECT_EQ(rebar.right - rebar.left, client.right) << "across the frame";
    EXPECT_EQ(status.bottom, origin.y + client.bottom);
    EXPECT_EQ(status.right - status.left, client.right);
    EXPECT_EQ(SendMessageW(g_bars.rebar, RB_GETBANDCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(g_bars.rebar, RB_GETROWCOUNT, 0, 0), 1);
    EXPECT_EQ(GetParent(g_bars.toolbar), g_bars.rebar) << "a band's child is the rebar's";
    const RECT tool = rectOf(g_bars.toolbar), search = rectOf(g_bars.search);
    EXPECT_LT(tool.right, search.left) << "side by side";
    EXPECT_GE(tool.top, rebar.top);
    EXPECT_LE(search.bottom, rebar.bottom);
    // The maximised search band takes the row's rest.
    RECT bandRect{};
    ASSERT_TRUE(SendMessageW(g_bars.rebar, RB_GETRECT, 1, reinterpret_cast<LPARAM>(&bandRect)));
    EXPECT_EQ(bandRect.right, client.right);

    // A break puts the search bar on a row of its own; hiding it leaves one row again.
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_STYLE;
    ASSERT_TRUE(SendMessageW(g_bars.rebar, RB_GETBANDINFOW, 1, reinterpret_cast<LPARAM>(&band)));
    band.fStyle |= RBBS_BREAK;
    ASSERT_TRUE(SendMessageW(g_bars.rebar, RB_SETBANDINFOW, 1, reinterpret_cast<LPARAM>(&band)));
    EXPECT_EQ(SendMessageW(g_bars.rebar, RB_GETROWCOUNT, 0, 0), 2);
    EXPECT_GT(rectOf(g_bars.rebar).bottom, rebar.bottom) << "two rows are higher";
    EXPECT_GE(rectOf(g_bars.search).top, rectOf(g_bars.toolbar).bottom);
    ASSERT_TRUE(SendMessageW(g_bars.rebar, RB_SHOWBAND, 1, FALSE));
    EXPECT_FALSE(IsWindowVisible(g_bars.search));
    EXPECT_EQ(SendMessageW(g_bars.rebar, RB_GETROWCOUNT, 0, 0), 1);
    ASSERT_TRUE(SendMessageW(g_bars.rebar, RB_SHOWBAND, 1, TRUE));
    EXPECT_TRUE(IsWindowVisible(g_bars.search));

    // The status bar follows its frame.
    ASSERT_TRUE(SetWindowPos(f.h, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_TRUE(GetClientRect(f.h, &client));
    EXPECT_EQ(rectOf(g_bars.status).right - rectOf(g_bars.status).left, client.right);
    EXPECT_EQ(rectOf(g_bars.rebar).right - rectOf(g_bars.rebar).left, client.right);
}

TEST(Bars, ToolbarButtonsSendTheirCommandsUnlessDisabledAndAskTheirTipsOfTheFrame) {
    Frame f;
    ASSERT_TRUE(t::clickToolbarButton(g_bars.toolbar, kCopy));
    EXPECT_EQ(g_commands, std::vector<UINT>{UINT(kCopy)}) << "through the rebar to the frame";
    EXPECT_TRUE(SendMessageW(g_bars.toolbar, TB_ISBUTTONENABLED, kPaste, 0));
    ASSERT_TRUE(SendMessageW(g_bars.toolbar, TB_ENABLEBUTTON, kPaste, MAKELPARAM(FALSE, 0)));
    EXPECT_FALSE(SendMessageW(g_bars.toolbar, TB_ISBUTTONENABLED, kPaste, 0));
    EXPECT_FALSE(t::clickToolbarButton(g_bars.toolbar, kPaste));
    EXPECT_FALSE(t::clickToolbarButton(g_bars.toolbar, 999));
    EXPECT_EQ(g_commands.size(), 1u);
    EXPECT_FALSE(SendMessageW(g_bars.toolbar, TB_ENABLEBUTTON, 999, MAKELPARAM(FALSE, 0)));

    RECT copy{}, paste{};
    ASSERT_TRUE(SendMessageW(g_bars.toolbar, TB_GETRECT, kCopy, reinterpret_cast<LPARAM>(&copy)));
    ASSERT_TRUE(SendMessageW(g_bars.toolbar, TB_GETRECT, kPaste, reinterpret_cast<LPARAM>(&paste)));
    EXPECT_EQ(copy.right, paste.left) << "neighbours with no separator between";
    EXPECT_EQ(copy.right - copy.left, 16 + 7);
    EXPECT_EQ(SendMessageW(g_bars.toolbar, TB_BUTTONCOUNT, 0, 0), 7);
    EXPECT_EQ(SendMessageW(g_bars.toolbar, TB_COMMANDTOINDEX, kDelete, 0), 6);

    EXPECT_EQ(t::toolbarButtonTip(g_bars.toolbar, kCopy), u"Tip 4") << "57634 % 10";
    EXPECT_EQ(t::toolbarButtonTip(g_bars.toolbar, 999), u"");
    HWND tip = reinterpret_cast<HWND>(SendMessageW(g_bars.toolbar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tip);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 5) << "one tool a button";

    // A check button keeps its state between clicks.
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STYLE;
    info.fsStyle = BTNS_CHECK;
    ASSERT_GE(SendMessageW(g_bars.toolbar, TB_SETBUTTONINFOW, kDelete, reinterpret_cast<LPARAM>(&info)), 0);
    ASSERT_TRUE(t::clickToolbarButton(g_bars.toolbar, kDelete));
    EXPECT_TRUE(SendMessageW(g_bars.toolbar, TB_ISBUTTONCHECKED, kDelete, 0));
    ASSERT_TRUE(t::clickToolbarButton(g_bars.toolbar, kDelete));
    EXPECT_FALSE(SendMessageW(g_bars.toolbar, TB_ISBUTTONCHECKED, kDelete, 0));
}

TEST(Bars, ADropDownButtonOpensItsMenuAtItsLowerLeftCornerKeptOffTheButton) {
    Frame f;
    plat::ui::ScriptedPopupMenus picks({40001, 40002, 0});
    ASSERT_TRUE(t::clickToolbarButton(g_bars.toolbar, kNewItem));
    EXPECT_EQ(g_dropDowns, std::vector<int>{kNewItem});
    runLoop();
    EXPECT_EQ(g_commands, std::vector<UINT>{40001}) << "the item chosen, none of the button's own";
    const std::vector<plat::ui::PopupMenuCall> calls = plat::ui::popupMenuCalls();
    ASSERT_EQ(calls.size(), 1u);
    RECT button{};
    ASSERT_TRUE(SendMessageW(g_bars.toolbar, TB_GETRECT, kNewItem, reinterpret_cast<LPARAM>(&button)));
    (void)MapWindowPoints(g_bars.toolbar, nullptr, reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(calls[0].owner, f.h);
    EXPECT_EQ(calls[0].at.x, button.left);
    EXPECT_EQ(calls[0].at.y, button.bottom);
    ASSERT_TRUE(calls[0].excluded);
    EXPECT_TRUE(calls[0].exclude.left == button.left && calls[0].exclude.top == button.top &&
                calls[0].exclude.right == button.right && calls[0].exclude.bottom == button.bottom);
    EXPECT_GE(calls[0].placed.top, button.bottom) << "below the button, clear of it";
    EXPECT_EQ(calls[0].placed.left, button.left);
    EXPECT_EQ(calls[0].picked, 40001u);

    // A greyed item is not chosen; a dismissal chooses nothing.
    g_commands.clear();
    ASSERT_TRUE(t::clickToolbarButton(g_bars.toolbar, kNewItem));
    ASSERT_TRUE(t::clickToolbarButton(g_bars.toolbar, kNewItem));
    runLoop();
    EXPECT_TRUE(g_commands.empty());
    const std::vector<plat::ui::PopupMenuCall> more = plat::ui::popupMenuCalls();
    ASSERT_EQ(more.size(), 3u);
    EXPECT_TRUE(more[1].refused);
    EXPECT_EQ(more[2].picked, 0u);
    EXPECT_FALSE(more[2].refused);

    // A split drop-down button: its face is its command, its arrow the menu.
    g_dropDowns.clear();
    ASSERT_TRUE(t::clickToolbarButton(g_bars.toolbar, kSave));
    EXPECT_EQ(g_commands, std::vector<UINT>{UINT(kSave)});
    EXPECT_TRUE(g_dropDowns.empty());
    ASSERT_TRUE(t::clickToolbarButton(g_bars.toolbar, kSave, true));
    EXPECT_EQ(g_dropDowns, std::vector<int>{kSave});
    EXPECT_FALSE(t::clickToolbarButton(g_bars.toolbar, kCopy, true)) << "no arrow of its own";
}

TEST(Bars, PopupMenusReturnTheirCommandAndWithoutAPickAreDismissed) {
    TestClass cls{u"PopupOwner", DefWindowProcW};
    HWND owner = CreateWindowExW(0, cls.name(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, uitest::testModule(), nullptr);
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 11, u"Inner"));
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 10, u"One\tCtrl+O"));
    ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More"));
    {
        plat::ui::ScriptedPopupMenus picks({11, 10});
        EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 50, 60, owner, nullptr), 11) << "from its submenu";
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTALIGN, 500, 60, 0, owner, nullptr), 10);
        const std::vector<plat::ui::PopupMenuCall> calls = plat::ui::popupMenuCalls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].placed.left, 50);
        EXPECT_EQ(calls[0].placed.top, 60);
        EXPECT_EQ(calls[1].placed.right, 500) << "right-aligned on the point";
        EXPECT_GT(calls[1].placed.right - calls[1].placed.left, 40) << "wide enough for its texts";
        MSG m;
        EXPECT_FALSE(PeekMessageW(&m, owner, WM_COMMAND, WM_COMMAND, PM_NOREMOVE)) << "returned, not posted";
    }
    {
        plat::ui::ScriptedPopupMenus none({});
        uitest::CapturedDebugOutput captured;
        EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, owner, nullptr), 0);
        EXPECT_EQ(captured.countContaining(u"no pick is scripted"), 1u);
        // Near the bottom of the screen a menu opens above its point.
        const int cy = GetSystemMetrics(SM_CYSCREEN);
        plat::ui::setPopupMenuPicks({0});
        EXPECT_TRUE(TrackPopupMenuEx(menu, 0, 10, cy - 5, owner, nullptr));
        const std::vector<plat::ui::PopupMenuCall> calls = plat::ui::popupMenuCalls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].placed.bottom, cy - 5);
    }
    EXPECT_FALSE(TrackPopupMenuEx(nullptr, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
    ASSERT_TRUE(DestroyMenu(menu));
    ASSERT_TRUE(DestroyWindow(owner));
}

TEST(Bars, TheStatusBarShowsItsPartsOrInSimpleModeOnePane) {
    Frame f;
    HWND bar = g_bars.status;
    EXPECT_EQ(t::statusPaneText(bar, 0), u"Ready");
    EXPECT_EQ(t::statusPaneText(bar, 1), u"Offline");
    WCHAR text[64] = {};
    EXPECT_EQ(LOWORD(SendMessageW(bar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text))), 7);
    EXPECT_EQ(std::u16string(text), u"Offline");
    int rights[4] = {};
    EXPECT_EQ(SendMessageW(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(rights)), 2);
    EXPECT_EQ(rights[0], 400);
    EXPECT_EQ(rights[1], -1);

    ASSERT_EQ(SendMessageW(bar, SB_SIMPLE, TRUE, 0), 0);
    ASSERT_TRUE(SendMessageW(bar, SB_SETTEXTW, SB_SIMPLEID | SBT_NOBORDERS, reinterpret_cast<LPARAM>(u"Saves the book")));
    EXPECT_TRUE(SendMessageW(bar, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(t::statusPaneText(bar, 0), u"Saves the book");
    EXPECT_EQ(t::statusPaneText(bar, 1), u"") << "one pane while simple";
    ASSERT_EQ(SendMessageW(bar, SB_SIMPLE, FALSE, 0), 0);
    EXPECT_EQ(t::statusPaneText(bar, 1), u"Offline") << "the parts kept theirs";

    const LONG before = rectOf(bar).bottom - rectOf(bar).top;
    (void)SendMessageW(bar, SB_SETMINHEIGHT, 40, 0);
    EXPECT_GT(rectOf(bar).bottom - rectOf(bar).top, before);
    RECT client{};
    ASSERT_TRUE(GetClientRect(f.h, &client));
    POINT origin{0, client.bottom};
    ASSERT_TRUE(ClientToScreen(f.h, &origin));
    EXPECT_EQ(rectOf(bar).bottom, origin.y) << "still at the bottom";
    if (const char* keep = std::getenv("M714E_KEEP_PICTURE")) {
        uitest::giveTheEngineItsFont();
        EXPECT_TRUE(plat::ui::renderWindowPng(f.h, keep));
    }
}
