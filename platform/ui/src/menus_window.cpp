// The menus a window carries: the menu bar of a top-level window (drawn in its non-client area,
// nonclient.cpp) and its own copy of the system menu, and the user's side of both for the test
// API: a menu opened down to an item as a mouse opens it, so the window updates its items first
// (WM_INITMENUPOPUP), then the item chosen or rested on.
#include <windows.h>
#include <winuser.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "menu_items.h"
#include "plat_ui_testing.h"
#include "ui_state.h"

using namespace plat::ui::detail;

namespace {

HMENU* menuSlot(Window& w, bool system) { return system ? &w.systemMenu : &w.menu; }

// The top-level window's menu of that kind; null for a child or a dead window.
HMENU menuOfWindow(HWND h, bool system) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    if (!w || (w->style & WS_CHILD)) return nullptr;
    return *menuSlot(*w, system);
}

struct SystemItem {
    UINT id;
    const char16_t* text;
};
constexpr SystemItem kSystemItems[] = {{SC_RESTORE, u"&Restore"},   {SC_MOVE, u"&Move"},          {SC_SIZE, u"&Size"},
                                       {SC_MINIMIZE, u"Mi&nimize"}, {SC_MAXIMIZE, u"Ma&ximize"}, {0, nullptr},
                                       {SC_CLOSE, u"&Close\tAlt+F4"}};

// What the window's state and styles allow of the system menu, as Windows greys it when it opens.
void updateSystemMenu(HWND h, HMENU menu) {
    const DWORD style = DWORD(GetWindowLongW(h, GWL_STYLE));
    const bool minimized = (style & WS_MINIMIZE) != 0, maximized = (style & WS_MAXIMIZE) != 0;
    const bool normal = !minimized && !maximized;
    const struct {
        UINT id;
        bool enabled;
    } states[] = {{SC_RESTORE, !normal},
                  {SC_MOVE, !maximized},
                  {SC_SIZE, normal && (style & WS_THICKFRAME)},
                  {SC_MINIMIZE, !minimized && (style & WS_MINIMIZEBOX)},
                  {SC_MAXIMIZE, !maximized && (style & WS_MAXIMIZEBOX)}};
    for (const auto& st : states)
        (void)EnableMenuItem(menu, st.id, MF_BYCOMMAND | (st.enabled ? MF_ENABLED : MF_GRAYED));  // an item deleted is no matter
}

// The menus the test API holds open, by window, and whether each is the system menu.
std::mutex& openLock() {
    static std::mutex l;
    return l;
}
std::map<HWND, bool>& openMenus() {
    static auto* m = new std::map<HWND, bool>;
    return *m;
}

// Opens the window's menu down to the item of `id`, as a mouse does: the menu loop entered, the
// bar (or system menu) initialised, then each popup on the way. The path, or false when the
// window has no such item; `system` tells which menu held it.
bool openTo(HWND h, UINT id, MenuPath& path, bool& system) {
    plat::ui::testing::closeMenu(h);
    HMENU bar = menuOfWindow(h, false);
    system = false;
    if (!bar || !findCommand(bar, id, path)) {
        HMENU sys = (GetWindowLongW(h, GWL_STYLE) & WS_SYSMENU) ? GetSystemMenu(h, FALSE) : nullptr;
        if (!sys || !findCommand(sys, id, path)) return false;
        updateSystemMenu(h, sys);
        system = true;
    }
    (void)SendMessageW(h, WM_ENTERMENULOOP, FALSE, 0);  // notices: their answers mean nothing
    (void)SendMessageW(h, WM_INITMENU, reinterpret_cast<WPARAM>(path.menus.front()), 0);
    if (system) {
        (void)SendMessageW(h, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(path.menus.front()), MAKELPARAM(0, TRUE));
    }
    for (size_t i = 1; i < path.menus.size() && IsWindow(h); ++i)
        (void)SendMessageW(h, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(path.menus[i]),
                           MAKELPARAM(path.positions[i - 1], system ? TRUE : FALSE));
    std::lock_guard<std::mutex> hold(openLock());
    openMenus()[h] = system;
    // The path may have changed while the window updated its items: read it again.
    HMENU root = path.menus.front();
    MenuPath again;
    if (!findCommand(root, id, again)) return false;
    path = again;
    return true;
}

// The pointer on the item: WM_MENUSELECT with the item's id and flags and the menu that holds it.
void select(HWND h, const MenuPath& path, UINT id, bool system) {
    const UINT flags = GetMenuState(path.menus.back(), UINT(path.positions.back()), MF_BYPOSITION);
    const UINT shown = (flags == UINT(-1) ? 0 : flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | MF_HILITE |
                       MF_MOUSESELECT | (system ? MF_SYSMENU : 0);
    (void)SendMessageW(h, WM_MENUSELECT, MAKEWPARAM(id, shown), reinterpret_cast<LPARAM>(path.menus.back()));  // a notice
}

}  // namespace

extern "C" BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
    if (hMenu && !IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->style & WS_CHILD) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The menu given before stays the caller's, as on Windows.
        w->menu = hMenu;
    }
    // The bar takes or gives back room at the top of the client.
    return SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

extern "C" HMENU WINAPI GetMenu(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return menuOfWindow(hWnd, false);
}

extern "C" BOOL WINAPI DrawMenuBar(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Nothing shows the frame but a picture, which reads the items afresh.
    return TRUE;
}

extern "C" HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
    UiState& s = state();
    HMENU old = nullptr;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (w->style & WS_CHILD) return nullptr;
        if (!bRevert && w->systemMenu) return w->systemMenu;
        if (bRevert) old = std::exchange(w->systemMenu, nullptr);
    }
    if (bRevert) {
        if (old) destroyMenuTree(old);
        return nullptr;
    }
    HMENU menu = CreatePopupMenu();
    for (const SystemItem& item : kSystemItems)
        (void)AppendMenuW(menu, item.text ? MF_STRING : MF_SEPARATOR, item.id, item.text);  // a fresh menu of ours
    updateSystemMenu(hWnd, menu);
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, hWnd);
    if (!w || w->systemMenu) {
        // Gone, or made meanwhile by another thread: that one stands.
        HMENU kept = w ? w->systemMenu : nullptr;
        (void)DestroyMenu(menu);
        return kept;
    }
    w->systemMenu = menu;
    return menu;
}

namespace plat::ui::testing {

namespace {

// The menu opened to the item and the pointer on it, as both steps start.
MenuResult openOn(HWND window, UINT id, MenuPath& path, bool& system) {
    if (!IsWindow(window)) return MenuResult::noWindow;
    if (!openTo(window, id, path, system)) {
        closeMenu(window);
        return MenuResult::absent;
    }
    select(window, path, id, system);
    return MenuResult::chosen;
}

}  // namespace

MenuResult chooseMenuItem(HWND window, UINT id) {
    MenuPath path;
    bool system = false;
    if (const MenuResult r = openOn(window, id, path, system); r != MenuResult::chosen) return r;
    const UINT flags = GetMenuState(path.menus.back(), UINT(path.positions.back()), MF_BYPOSITION);
    const bool disabled = flags == UINT(-1) || (flags & (MF_GRAYED | MF_DISABLED));
    closeMenu(window);
    if (disabled) return MenuResult::disabled;
    // The menu loop is over when the command comes, through the window's queue.
    if (!PostMessageW(window, system ? WM_SYSCOMMAND : WM_COMMAND, system ? WPARAM(id) : MAKEWPARAM(id, 0), 0))
        return MenuResult::noWindow;
    return MenuResult::chosen;
}

MenuResult hoverMenuItem(HWND window, UINT id) {
    MenuPath path;
    bool system = false;
    return openOn(window, id, path, system);
}

UINT menuItemState(HWND window, UINT id) {
    MenuPath path;
    bool system = false;
    if (!IsWindow(window) || !openTo(window, id, path, system)) {
        closeMenu(window);
        return UINT(-1);
    }
    const UINT flags = GetMenuState(path.menus.back(), UINT(path.positions.back()), MF_BYPOSITION);
    closeMenu(window);
    return flags;
}

void closeMenu(HWND window) {
    {
        std::lock_guard<std::mutex> hold(openLock());
        if (!openMenus().erase(window)) return;
    }
    if (!IsWindow(window)) return;
    (void)SendMessageW(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);  // notices: the menu closed
    (void)SendMessageW(window, WM_EXITMENULOOP, FALSE, 0);
}

}  // namespace plat::ui::testing
