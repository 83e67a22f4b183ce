// The keyboard focus, the key state and window geometry. The focus is the calling thread's, as
// on Windows; a focus window that is destroyed leaves no focus. Without a frame a window's client
// area is all of it, so its client rectangle is its size at (0, 0).
#include <windows.h>
#include <winuser.h>

#include <set>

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

}  // namespace plat::ui::testing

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
