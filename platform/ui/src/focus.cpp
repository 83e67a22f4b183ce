// The keyboard focus, the key state and window geometry. The focus is the calling thread's, as
// on Windows; a focus window that is destroyed leaves no focus. Without a frame a window's client
// area is all of it, so its client rectangle is its size at (0, 0).
#include <windows.h>
#include <winuser.h>

#include <set>
#include <utility>
#include <vector>

#include "plat_ui_testing.h"
#include "ui_state.h"

using namespace plat::ui::detail;

namespace {

thread_local HWND t_focus = nullptr;
thread_local std::set<int>* t_keysDown = nullptr;

std::set<int>& keysDown() {
    if (!t_keysDown) t_keysDown = new std::set<int>;  // kept for the thread: a handful of ints
    return *t_keysDown;
}

bool clientRectOf(HWND h, RECT& out) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    out = clientSize(*w);
    return true;
}

}  // namespace

namespace plat::ui::testing {

void setKeyDown(int virtualKey, bool down) {
    if (down)
        keysDown().insert(virtualKey);
    else
        keysDown().erase(virtualKey);
}

bool postKey(HWND window, int virtualKey, bool shift, bool ctrl, bool alt) {
    if (!IsWindow(window)) return false;
    constexpr LPARAM kAltHeld = LPARAM(1) << 29, kReleased = LPARAM(0xC0000001);
    const UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN, up = alt ? WM_SYSKEYUP : WM_KEYUP;
    std::vector<std::pair<UINT, int>> modifiers;
    if (ctrl) modifiers.emplace_back(WM_KEYDOWN, VK_CONTROL);
    if (shift) modifiers.emplace_back(WM_KEYDOWN, VK_SHIFT);
    if (alt) modifiers.emplace_back(WM_SYSKEYDOWN, VK_MENU);
    bool posted = true;
    for (const auto& [msg, vk] : modifiers) posted = PostMessageW(window, msg, WPARAM(vk), vk == VK_MENU ? 1 | kAltHeld : 1) && posted;
    posted = PostMessageW(window, down, WPARAM(virtualKey), 1 | (alt ? kAltHeld : 0)) && posted;
    posted = PostMessageW(window, up, WPARAM(virtualKey), kReleased | (alt ? kAltHeld : 0)) && posted;
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        posted = PostMessageW(window, it->second == VK_MENU ? WM_SYSKEYUP : WM_KEYUP, WPARAM(it->second), kReleased) && posted;
    return posted;
}

}  // namespace plat::ui::testing

namespace plat::ui::detail {

void noteKeyMessage(const MSG& m) {
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: keysDown().insert(int(m.wParam)); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: keysDown().erase(int(m.wParam)); break;
    default: break;
    }
}

}  // namespace plat::ui::detail

extern "C" HWND WINAPI SetFocus(HWND hWnd) {
    HWND old = GetFocus();
    if (hWnd && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (old == hWnd) return old;
    t_focus = hWnd;
    if (old) (void)SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);  // a notice
    if (hWnd && IsWindow(hWnd) && t_focus == hWnd)
        (void)SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);  // a notice
    return old;
}

extern "C" HWND WINAPI GetFocus() {
    if (t_focus && !IsWindow(t_focus)) t_focus = nullptr;
    return t_focus;
}

extern "C" SHORT WINAPI GetKeyState(int nVirtKey) { return keysDown().count(nVirtKey) ? SHORT(0x8000) : 0; }

extern "C" BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
    if (!hWndParent) return FALSE;
    for (HWND up = GetAncestor(hWnd, GA_PARENT); up; up = GetAncestor(up, GA_PARENT))
        if (up == hWndParent) return TRUE;
    return FALSE;
}

extern "C" BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    RECT r;
    if (!lpRect || !clientRectOf(hWnd, r)) return FALSE;
    *lpRect = r;
    return TRUE;
}

extern "C" BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect) return FALSE;
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT r = w->rect;
    // A child's place is in its parent's client area; the answer is on the screen.
    for (Window* up = findWindow(s, w->parent); up; up = findWindow(s, up->parent)) {
        const LONG dx = up->rect.left + up->client.left, dy = up->rect.top + up->client.top;
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
    *lpRect = r;
    return TRUE;
}

extern "C" BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}
