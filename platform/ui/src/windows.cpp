// The window table: every window the process made, by handle, with its parent chain and slots.
// Handles count up and are never reused.
#include <windows.h>
#include <winuser.h>

#include <map>
#include <mutex>
#include <vector>

namespace {

struct Window {
    HWND parent;  // for a child window; its owner otherwise
    bool child;
    std::map<int, LONG_PTR> slots;
};

struct Table {
    std::mutex lock;
    std::map<uintptr_t, Window> windows;
    uintptr_t next = 0x10010;
};

Table& table() {
    static Table t;
    return t;
}

uintptr_t key(HWND h) { return reinterpret_cast<uintptr_t>(h); }

}  // namespace

extern "C" HWND WINAPI CreateWindowExW(DWORD, LPCWSTR, LPCWSTR, DWORD dwStyle, int, int, int, int, HWND hWndParent,
                                       HMENU, HINSTANCE hInstance, LPVOID) {
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (hWndParent && !t.windows.count(key(hWndParent))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const uintptr_t h = t.next;
    t.next += 4;
    Window w{hWndParent, (dwStyle & WS_CHILD) != 0, {}};
    w.slots[GWLP_HINSTANCE] = reinterpret_cast<LONG_PTR>(hInstance);
    t.windows.emplace(h, std::move(w));
    return reinterpret_cast<HWND>(h);
}

extern "C" BOOL WINAPI DestroyWindow(HWND hWnd) {
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (!t.windows.count(key(hWnd))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The window goes with everything it parents or owns, as on the real system.
    std::vector<uintptr_t> doomed{key(hWnd)};
    for (size_t i = 0; i < doomed.size(); ++i)
        for (const auto& [h, w] : t.windows)
            if (key(w.parent) == doomed[i]) doomed.push_back(h);
    for (uintptr_t h : doomed) t.windows.erase(h);
    return TRUE;
}

extern "C" BOOL WINAPI IsWindow(HWND hWnd) {
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.windows.count(key(hWnd)) ? TRUE : FALSE;
}

extern "C" HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.windows.find(key(hwnd));
    if (it == t.windows.end()) return nullptr;
    if (gaFlags == GA_PARENT) return it->second.child ? it->second.parent : nullptr;
    if (gaFlags != GA_ROOT) return nullptr;
    while (it->second.child && it->second.parent) {
        auto up = t.windows.find(key(it->second.parent));
        if (up == t.windows.end()) break;
        it = up;
    }
    return reinterpret_cast<HWND>(it->first);
}

extern "C" LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.windows.find(key(hWnd));
    if (it == t.windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto slot = it->second.slots.find(nIndex);
    return slot == it->second.slots.end() ? 0 : slot->second;
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    Table& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.windows.find(key(hWnd));
    if (it == t.windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR& slot = it->second.slots[nIndex];
    const LONG_PTR old = slot;
    slot = dwNewLong;
    return old;
}
