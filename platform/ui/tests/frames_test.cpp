// What a program's main window carries: the menu bar in its frame, the menu loop's messages and
// the commands chosen, the system menu, accelerators from the program's ACCELERATORS resource
// through its own message loop, the monitor and the minimised, maximised and normal places.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <string>
#include <vector>

#include "plat_ui_testing.h"
#include "ui_fixture.h"

using uitest::TestClass;
namespace t = plat::ui::testing;

namespace {

constexpr UINT kSave = 32777, kDelete = 32783, kNextPane = 57680, kPrevPane = 57681, kUndo = 57643,
               kPaste = 57637, kCharX = 40001;

struct Seen {
    UINT msg;
    WPARAM wParam;
};
std::vector<Seen> g_seen;
bool g_pasteDisabled = false;  // the window greys Paste whenever its popup opens

LRESULT CALLBACK frameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_INITMENUPOPUP: {
        const HMENU popup = reinterpret_cast<HMENU>(w);
        (void)EnableMenuItem(popup, kPaste, MF_BYCOMMAND | (g_pasteDisabled ? MF_GRAYED : MF_ENABLED));  // absent: no matter
        g_seen.push_back({m, w});
        break;
    }
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_MENUSELECT:
    case WM_INITMENU:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_CLOSE: g_seen.push_back({m, w}); break;
    default: break;
    }
    return DefWindowProcW(h, m, w, l);
}

std::vector<UINT> commands() {
    std::vector<UINT> out;
    for (const Seen& s : g_seen)
        if (s.msg == WM_COMMAND) out.push_back(LOWORD(s.wParam));
    return out;
}

// A program's main window with the test program's menu 128.
struct Frame {
    TestClass cls{u"FrameTest", frameProc};
    HMENU menu = LoadMenuW(uitest::testModule(), MAKEINTRESOURCEW(128));
    HWND h = CreateWindowExW(0, cls.name(), u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 400, 300, nullptr, menu,
                             uitest::testModule(), nullptr);
    Frame() {
        g_seen.clear();
        g_pasteDisabled = false;
    }
    ~Frame() {
        if (IsWindow(h)) {
            EXPECT_TRUE(DestroyWindow(h));
        }
        EXPECT_FALSE(IsMenu(menu)) << "the window took its menu with it";
        g_seen.clear();
    }
};

// The program's loop over what waits: accelerators first, as a frame's loop does.
void runLoop(HWND frame, HACCEL keys) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (keys && TranslateAcceleratorW(frame, keys, &m)) continue;
        (void)TranslateMessage(&m);
        (void)DispatchMessageW(&m);
    }
}

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(Frames, TheMenuBarTakesItsBandBelowTheCaptionAndIsHitThere) {
    Frame f;
    ASSERT_TRUE(f.h);
    EXPECT_EQ(GetMenu(f.h), f.menu);
    RECT window{}, client{};
    ASSERT_TRUE(GetWindowRect(f.h, &window) && GetClientRect(f.h, &client));
    RECT adjusted{0, 0, client.right, client.bottom};
    ASSERT_TRUE(AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, TRUE, 0));
    EXPECT_EQ(adjusted.right - adjusted.left, 400);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 300) << "the client is the window less frame, caption and menu bar";
    const int frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    const POINT onBar{window.left + frame + 8, window.top + frame + caption + GetSystemMetrics(SM_CYMENU) / 2};
    EXPECT_EQ(SendMessageW(f.h, WM_NCHITTEST, 0, MAKELPARAM(onBar.x, onBar.y)), HTMENU);
    // Without the bar the client grows back.
    ASSERT_TRUE(SetMenu(f.h, nullptr));
    RECT bare{};
    ASSERT_TRUE(GetClientRect(f.h, &bare));
    EXPECT_EQ(bare.bottom - client.bottom, GetSystemMetrics(SM_CYMENU));
    ASSERT_TRUE(SetMenu(f.h, f.menu));
}

TEST(Frames, ChoosingAnItemInitialisesItsPopupFirstAndPostsTheCommand) {
    Frame f;
    ASSERT_EQ(t::chooseMenuItem(f.h, kSave), t::MenuResult::chosen);
    EXPECT_TRUE(commands().empty()) << "the command comes through the queue, after the menu closed";
    runLoop(f.h, nullptr);
    std::vector<UINT> order;
    for (const Seen& s : g_seen) order.push_back(s.msg);
    const std::vector<UINT> expected{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT,
                                     WM_MENUSELECT,    WM_EXITMENULOOP, WM_COMMAND};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(commands(), std::vector<UINT>{kSave});
    EXPECT_EQ(HIWORD(g_seen[6].wParam), 0) << "a menu's command, not an accelerator's";
    EXPECT_EQ(HIWORD(g_seen[4].wParam), 0xFFFF) << "the menu closed";

    // An item the window greys as its popup opens is not chosen; one it has not is absent.
    g_seen.clear();
    g_pasteDisabled = true;
    EXPECT_EQ(t::chooseMenuItem(f.h, kPaste), t::MenuResult::disabled);
    EXPECT_EQ(t::chooseMenuItem(f.h, 999), t::MenuResult::absent);
    runLoop(f.h, nullptr);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(t::menuItemState(f.h, kPaste) & MF_GRAYED, UINT(MF_GRAYED));
    g_pasteDisabled = false;
    EXPECT_EQ(t::menuItemState(f.h, kPaste) & MF_GRAYED, 0u);

    // Resting on an item tells the window, whose menu stays open until it is closed.
    g_seen.clear();
    ASSERT_EQ(t::hoverMenuItem(f.h, kDelete), t::MenuResult::chosen);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back().msg, UINT(WM_MENUSELECT));
    EXPECT_EQ(LOWORD(g_seen.back().wParam), kDelete);
    t::closeMenu(f.h);
    EXPECT_EQ(g_seen.back().msg, UINT(WM_EXITMENULOOP));
}

TEST(Frames, TheSystemMenuIsTheWindowsOwnCopyAndItsCommandsWork) {
    Frame f;
    HMENU sys = GetSystemMenu(f.h, FALSE);
    ASSERT_TRUE(sys);
    EXPECT_EQ(GetSystemMenu(f.h, FALSE), sys) << "one copy for the window";
    const std::vector<UINT> all{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, UINT(-1), SC_CLOSE};
    ASSERT_EQ(GetMenuItemCount(sys), 7);
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] != UINT(-1)) {
            EXPECT_EQ(GetMenuItemID(sys, int(i)), all[i]) << i;
        }
    EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED)) << "a normal window";
    ASSERT_TRUE(DeleteMenu(sys, SC_MAXIMIZE, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(sys, SC_MAXIMIZE, MF_BYCOMMAND));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MENU_ITEM_NOT_FOUND));
    ASSERT_EQ(GetMenuItemCount(sys), 6);
    EXPECT_EQ(GetMenuItemID(sys, 3), UINT(SC_MINIMIZE));
    EXPECT_EQ(GetMenuItemID(sys, 5), UINT(SC_CLOSE)) << "the rest stays, in order";
    EXPECT_EQ(t::chooseMenuItem(f.h, SC_MAXIMIZE), t::MenuResult::absent);
    EXPECT_EQ(GetSystemMenu(f.h, TRUE), nullptr) << "reverted";
    EXPECT_FALSE(IsMenu(sys));
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(f.h, FALSE)), 7);

    // Minimise from the system menu, restore, then Close, which posts WM_CLOSE.
    ASSERT_EQ(t::chooseMenuItem(f.h, SC_MINIMIZE), t::MenuResult::chosen);
    runLoop(f.h, nullptr);
    EXPECT_TRUE(IsIconic(f.h));
    EXPECT_TRUE(SendMessageW(f.h, WM_SYSCOMMAND, SC_RESTORE, 0) == 0 && !IsIconic(f.h));
    g_seen.clear();
    ASSERT_EQ(t::chooseMenuItem(f.h, SC_CLOSE), t::MenuResult::chosen);
    EXPECT_TRUE(IsWindow(f.h));
    runLoop(f.h, nullptr);
    EXPECT_FALSE(IsWindow(f.h)) << "WM_CLOSE came through the queue and the default destroyed it";
    bool closed = false;
    for (const Seen& s : g_seen) closed = closed || s.msg == WM_CLOSE;
    EXPECT_TRUE(closed);
}

TEST(Frames, AcceleratorsFromTheResourceTurnKeysIntoCommandsThroughTheProgramsLoop) {
    Frame f;
    HACCEL keys = LoadAcceleratorsW(uitest::testModule(), MAKEINTRESOURCEW(128));
    ASSERT_TRUE(keys);
    EXPECT_EQ(LoadAcceleratorsW(uitest::testModule(), MAKEINTRESOURCEW(129)), nullptr);
    const struct {
        const char* what;
        int vk;
        bool shift, ctrl, alt;
        std::vector<UINT> commands;
    } cases[] = {
        {"Ctrl+S", 'S', false, true, false, {kSave}},
        {"S alone types a character", 'S', false, false, false, {}},
        {"Delete", VK_DELETE, false, false, false, {kDelete}},
        {"F6", VK_F6, false, false, false, {kNextPane}},
        {"Shift+F6", VK_F6, true, false, false, {kPrevPane}},
        {"Ctrl+F6 is no entry", VK_F6, false, true, false, {}},
        {"Alt+Backspace", VK_BACK, false, false, true, {kUndo}},
        {"Ctrl+Shift+C is not Ctrl+C", 'C', true, true, false, {}},
        {"x through WM_CHAR", 'X', false, false, false, {kCharX}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen.clear();
        ASSERT_TRUE(t::postKey(f.h, c.vk, c.shift, c.ctrl, c.alt));
        runLoop(f.h, keys);
        EXPECT_EQ(commands(), c.commands);
        for (const Seen& s : g_seen)
            if (s.msg == WM_COMMAND) {
                EXPECT_EQ(HIWORD(s.wParam), 1) << "an accelerator's command";
            }
        EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "every key let go again";
    }
    // A command the menu holds disabled once its popup was told is taken, not sent.
    g_pasteDisabled = true;
    g_seen.clear();
    ASSERT_TRUE(t::postKey(f.h, 'V', false, true));
    runLoop(f.h, keys);
    EXPECT_TRUE(commands().empty());
    bool initialised = false;
    for (const Seen& s : g_seen) initialised = initialised || s.msg == WM_INITMENUPOPUP;
    EXPECT_TRUE(initialised);
    EXPECT_TRUE(DestroyAcceleratorTable(keys));
    EXPECT_FALSE(DestroyAcceleratorTable(keys));
    MSG m{f.h, WM_KEYDOWN, WPARAM(VK_DELETE), 1, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorW(f.h, keys, &m), 0) << "a destroyed table";

    ACCEL built[] = {{FVIRTKEY | FCONTROL, 'Q', 7}};
    HACCEL made = CreateAcceleratorTableW(built, 1);
    ASSERT_TRUE(made);
    g_seen.clear();
    ASSERT_TRUE(t::postKey(f.h, 'Q', false, true));
    runLoop(f.h, made);
    EXPECT_EQ(commands(), std::vector<UINT>{7});
    EXPECT_TRUE(DestroyAcceleratorTable(made));
}

TEST(Frames, MinimisedMaximisedAndRestoredKeepTheNormalPlace) {
    Frame f;
    const RECT normal{40, 30, 440, 330};
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(ShowWindow(f.h, SW_SHOWMAXIMIZED));
    EXPECT_TRUE(IsZoomed(f.h));
    RECT r{}, work{};
    ASSERT_TRUE(GetWindowRect(f.h, &r) && SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const int frame = GetSystemMetrics(SM_CXFRAME);
    EXPECT_TRUE(same(r, RECT{work.left - frame, work.top - frame, work.right + frame, work.bottom + frame}));
    ASSERT_TRUE(GetWindowPlacement(f.h, &wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(same(wp.rcNormalPosition, normal));

    ASSERT_TRUE(ShowWindow(f.h, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(f.h) && !IsZoomed(f.h));
    ASSERT_TRUE(GetWindowPlacement(f.h, &wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMINIMIZED));
    EXPECT_EQ(wp.flags, UINT(WPF_RESTORETOMAXIMIZED));
    EXPECT_TRUE(same(wp.rcNormalPosition, normal));
    EXPECT_EQ(MonitorFromWindow(f.h, MONITOR_DEFAULTTONULL), MonitorFromPoint(POINT{0, 0}, 0)) << "by its normal place";

    ASSERT_TRUE(ShowWindow(f.h, SW_RESTORE));
    EXPECT_TRUE(IsZoomed(f.h)) << "back as it was before it was minimised";
    ASSERT_TRUE(ShowWindow(f.h, SW_RESTORE));
    EXPECT_FALSE(IsZoomed(f.h) || IsIconic(f.h));
    ASSERT_TRUE(GetWindowRect(f.h, &r));
    EXPECT_TRUE(same(r, normal));

    // A placement with a normal rectangle on the screen puts a maximised window back there.
    ASSERT_TRUE(ShowWindow(f.h, SW_MAXIMIZE));
    wp.showCmd = SW_SHOWNORMAL;
    wp.flags = 0;
    wp.rcNormalPosition = RECT{100, 80, 400, 280};
    ASSERT_TRUE(SetWindowPlacement(f.h, &wp));
    ASSERT_TRUE(GetWindowRect(f.h, &r));
    EXPECT_TRUE(same(r, wp.rcNormalPosition));
    EXPECT_FALSE(IsZoomed(f.h));
}

TEST(Frames, TheOneMonitorIsTheScreenWithTheWorkArea) {
    const HMONITOR one = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(one);
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        RECT r;
        bool on;
    } rects[] = {
        {{10, 10, 50, 50}, true},
        {{-100, -100, 1, 1}, true},           // shares the top-left pixel
        {{cx - 1, cy - 1, cx + 100, cy + 100}, true},
        {{cx, 0, cx + 100, 100}, false},      // just past the right edge
        {{-100, 10, 0, 20}, false},           // ends where the screen begins
        {{-5000, -5000, -4000, -4000}, false},
        {{20, 20, 20, 20}, true},             // empty, by its corner
    };
    for (const auto& c : rects) {
        SCOPED_TRACE(std::to_string(c.r.left) + "," + std::to_string(c.r.top));
        EXPECT_EQ(MonitorFromRect(&c.r, MONITOR_DEFAULTTONULL), c.on ? one : nullptr);
        EXPECT_EQ(MonitorFromRect(&c.r, MONITOR_DEFAULTTONEAREST), one);
        EXPECT_EQ(MonitorFromRect(&c.r, MONITOR_DEFAULTTOPRIMARY), one);
    }
    EXPECT_EQ(MonitorFromPoint(POINT{cx, 0}, MONITOR_DEFAULTTONULL), nullptr);

    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    MONITORINFOEXW info{};
    info.cbSize = sizeof(MONITORINFO);
    ASSERT_TRUE(GetMonitorInfoW(one, &info));
    EXPECT_TRUE(same(info.rcWork, work));
    EXPECT_TRUE(same(info.rcMonitor, RECT{0, 0, cx, cy}));
    EXPECT_EQ(info.dwFlags, DWORD(MONITORINFOF_PRIMARY));
    EXPECT_EQ(info.szDevice[0], 0) << "the short record gets no name";
    info.cbSize = sizeof(MONITORINFOEXW);
    ASSERT_TRUE(GetMonitorInfoW(one, &info));
    EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY1");
    info.cbSize = 12;
    EXPECT_FALSE(GetMonitorInfoW(one, &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    info.cbSize = sizeof(MONITORINFO);
    EXPECT_FALSE(GetMonitorInfoW(nullptr, &info));
}
