// Window properties: data a program hangs on a window under a name or an atom. They live in
// the window's record, so they go when the window does.
#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <string>

#include "ui_state.h"
#include "win/resource.h"

using namespace plat::ui::detail;

namespace {

// Under the lock: the window's property of that name or atom, or null.
Window::Property* propertyOf(Window& w, LPCWSTR key) {
    const bool byAtom = IS_INTRESOURCE(key);
    const ATOM atom = byAtom ? ATOM(reinterpret_cast<ULONG_PTR>(key)) : 0;
    const std::u16string name = byAtom ? std::u16string() : std::u16string(key);
    for (Window::Property& p : w.properties)
        if (byAtom ? p.atom == atom : p.atom == 0 && compareNoCase(p.name, name) == 0) return &p;
    return nullptr;
}

// Under the lock: the live window, or null with the error set; a null name is refused too.
Window* windowFor(UiState& s, HWND h, LPCWSTR key) {
    Window* w = findWindow(s, h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w;
}

}  // namespace

extern "C" BOOL WINAPI SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = windowFor(s, hWnd, lpString);
    if (!w) return FALSE;
    if (Window::Property* p = propertyOf(*w, lpString)) {
        p->data = hData;
        return TRUE;
    }
    if (IS_INTRESOURCE(lpString))
        w->properties.push_back({ATOM(reinterpret_cast<ULONG_PTR>(lpString)), u"", hData});
    else
        w->properties.push_back({0, lpString, hData});
    return TRUE;
}

extern "C" HANDLE WINAPI GetPropW(HWND hWnd, LPCWSTR lpString) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = windowFor(s, hWnd, lpString);
    if (!w) return nullptr;
    Window::Property* p = propertyOf(*w, lpString);
    return p ? p->data : nullptr;
}

extern "C" HANDLE WINAPI RemovePropW(HWND hWnd, LPCWSTR lpString) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = windowFor(s, hWnd, lpString);
    if (!w) return nullptr;
    Window::Property* p = propertyOf(*w, lpString);
    if (!p) return nullptr;
    HANDLE data = p->data;
    w->properties.erase(w->properties.begin() + (p - w->properties.data()));
    return data;
}
