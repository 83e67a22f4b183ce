// Accelerator tables: the keys of a program's RT_ACCELERATOR resource (or of a table it builds)
// turned into commands by TranslateAcceleratorW in the program's own message loop. A key-down
// matches a virtual-key entry when Shift, Ctrl and Alt are held exactly as the entry names them;
// a character matches a character entry, with Alt as the entry names it.
#include <windows.h>
#include <winuser.h>

#include <memory>
#include <vector>

#include "menu_items.h"
#include "win/plat.h"
#include "win/resource.h"

using namespace plat::ui::detail;

namespace {

struct AcceleratorTable : plat::KernelObject {
    std::vector<ACCEL> entries;
};

// A resource entry: flags, key, command and a padding word; 0x80 in the flags marks the last.
constexpr size_t kResourceEntry = 8;
constexpr BYTE kLastEntry = 0x80;
constexpr BYTE kEntryFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;

HACCEL registerTable(std::vector<ACCEL> entries) {
    auto t = std::make_shared<AcceleratorTable>();
    t->entries = std::move(entries);
    return static_cast<HACCEL>(plat::registerHandle(t));
}

bool held(int vk) { return GetKeyState(vk) < 0; }

// Whether the message is the entry's key.
bool matches(const ACCEL& a, const MSG& m, bool alt) {
    const bool virtualKey = (a.fVirt & FVIRTKEY) != 0;
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        if (!virtualKey || m.wParam != a.key) return false;
        return ((a.fVirt & FSHIFT) != 0) == held(VK_SHIFT) && ((a.fVirt & FCONTROL) != 0) == held(VK_CONTROL) &&
               ((a.fVirt & FALT) != 0) == alt;
    }
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
        if (virtualKey || m.wParam != a.key) return false;
        return ((a.fVirt & FALT) != 0) == alt;
    }
    return false;
}

// Whether the command is one the window's menus hold disabled, once the window has updated them
// as it does for a menu about to open; a command no menu holds is enabled. `system` tells that
// the system menu holds it.
bool disabledInMenus(HWND h, UINT command, bool& system) {
    system = false;
    HMENU bar = GetMenu(h);
    MenuPath path;
    if (bar && findCommand(bar, command, path)) {
        (void)SendMessageW(h, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);  // notices
        for (size_t i = 1; i < path.menus.size() && IsWindow(h); ++i)
            (void)SendMessageW(h, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(path.menus[i]), MAKELPARAM(path.positions[i - 1], FALSE));
        const UINT state = GetMenuState(bar, command, MF_BYCOMMAND);
        return state != UINT(-1) && (state & (MF_GRAYED | MF_DISABLED));
    }
    HMENU sys = (GetWindowLongW(h, GWL_STYLE) & WS_SYSMENU) ? GetSystemMenu(h, FALSE) : nullptr;
    if (sys && findCommand(sys, command, path)) {
        system = true;
        const UINT state = GetMenuState(sys, command, MF_BYCOMMAND);
        return state != UINT(-1) && (state & (MF_GRAYED | MF_DISABLED));
    }
    return false;
}

}  // namespace

extern "C" HACCEL WINAPI LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName) {
    HRSRC found = FindResourceW(hInstance, lpTableName, RT_ACCELERATOR);
    if (!found) return nullptr;
    const DWORD size = SizeofResource(hInstance, found);
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(hInstance, found)));
    if (!data) return SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND), nullptr;
    std::vector<ACCEL> entries;
    bool last = false;
    for (size_t at = 0; at + kResourceEntry <= size && !last; at += kResourceEntry) {
        const BYTE flags = data[at];
        last = (flags & kLastEntry) != 0;
        entries.push_back(ACCEL{BYTE(flags & kEntryFlags), WORD(data[at + 2] | (data[at + 3] << 8)),
                                WORD(data[at + 4] | (data[at + 5] << 8))});
    }
    // A table that stops before its last entry is marked is not one the compiler wrote.
    if (!last) return SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND), nullptr;
    return registerTable(std::move(entries));
}

extern "C" HACCEL WINAPI CreateAcceleratorTableW(LPACCEL paccel, int cAccel) {
    if (!paccel || cAccel <= 0) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    std::vector<ACCEL> entries(paccel, paccel + cAccel);
    for (ACCEL& a : entries) a.fVirt &= kEntryFlags;
    return registerTable(std::move(entries));
}

extern "C" BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel) {
    if (!plat::lookupHandleAs<AcceleratorTable>(hAccel)) return SetLastError(ERROR_INVALID_ACCEL_HANDLE), FALSE;
    return plat::unregisterHandle(hAccel) ? TRUE : FALSE;
}

extern "C" int WINAPI TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    auto table = plat::lookupHandleAs<AcceleratorTable>(hAccTable);
    if (!table) return SetLastError(ERROR_INVALID_ACCEL_HANDLE), 0;
    if (!lpMsg || !IsWindow(hWnd)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
    const MSG& m = *lpMsg;
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN && m.message != WM_CHAR && m.message != WM_SYSCHAR) return 0;
    // Alt is what the message says (a system key's context bit), the other keys what is held.
    const bool alt = m.message == WM_SYSKEYDOWN || m.message == WM_SYSCHAR ? (m.lParam & (LPARAM(1) << 29)) != 0 : held(VK_MENU);
    for (const ACCEL& a : table->entries) {
        if (!matches(a, m, alt)) continue;
        bool system = false;
        if (disabledInMenus(hWnd, a.cmd, system)) return 1;  // taken, as a disabled menu item takes a click
        if (system)
            (void)SendMessageW(hWnd, WM_SYSCOMMAND, a.cmd, 0);  // what the window answers is its own
        else
            (void)SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
