// Hot keys and SendInput: the keyboard has no user here, only the keys a program presses
// through SendInput; a key pressed while exactly a hot key's modifiers are down fires that hot
// key as Windows' keyboard input thread would.
#include <windows.h>
#include <winuser.h>

#include <mutex>
#include <set>
#include <vector>

namespace {

struct HotKey {
    HWND window;
    DWORD thread;  // the registering thread, for a hot key of no window
    int id;
    UINT modifiers;
    UINT key;
};

struct Keyboard {
    std::mutex lock;
    std::vector<HotKey> hotKeys;
    std::set<WORD> down;
};

Keyboard& keyboard() {
    static auto* k = new Keyboard;  // threads still ending after exit() reach it
    return *k;
}

const UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

// The modifier bit a key stands for, 0 for any other key.
UINT modifierOf(WORD key) {
    switch (key) {
    case VK_MENU: case VK_LMENU: case VK_RMENU: return MOD_ALT;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return MOD_CONTROL;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: return MOD_SHIFT;
    case VK_LWIN: case VK_RWIN: return MOD_WIN;
    default: return 0;
    }
}

bool sameOwner(const HotKey& k, HWND window, DWORD thread) {
    return window ? k.window == window : (k.window == nullptr && k.thread == thread);
}

}  // namespace

extern "C" BOOL WINAPI RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
    if (hWnd && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Keyboard& k = keyboard();
    std::lock_guard hold(k.lock);
    const UINT modifiers = fsModifiers & kModifierMask;
    const DWORD thread = GetCurrentThreadId();
    for (const HotKey& held : k.hotKeys) {
        if ((held.modifiers == modifiers && held.key == vk) || (held.id == id && sameOwner(held, hWnd, thread))) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    }
    k.hotKeys.push_back(HotKey{hWnd, thread, id, modifiers, vk});
    return TRUE;
}

extern "C" BOOL WINAPI UnregisterHotKey(HWND hWnd, int id) {
    Keyboard& k = keyboard();
    std::lock_guard hold(k.lock);
    const DWORD thread = GetCurrentThreadId();
    for (auto it = k.hotKeys.begin(); it != k.hotKeys.end(); ++it) {
        if (it->id == id && sameOwner(*it, hWnd, thread)) {
            k.hotKeys.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
}

extern "C" UINT WINAPI SendInput(UINT cInputs, LPINPUT pInputs, int cbSize) {
    if (cbSize != int(sizeof(INPUT)) || (cInputs != 0 && pInputs == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    struct Fired {
        HotKey key;
        LPARAM lParam;
    };
    std::vector<Fired> fired;
    {
        Keyboard& k = keyboard();
        std::lock_guard hold(k.lock);
        for (UINT i = 0; i < cInputs; ++i) {
            if (pInputs[i].type != INPUT_KEYBOARD) continue;
            const KEYBDINPUT& in = pInputs[i].ki;
            if (in.dwFlags & (KEYEVENTF_UNICODE | KEYEVENTF_SCANCODE)) continue;  // no virtual key to match
            if (in.dwFlags & KEYEVENTF_KEYUP) {
                k.down.erase(in.wVk);
                continue;
            }
            k.down.insert(in.wVk);
            if (modifierOf(in.wVk) != 0) continue;
            UINT modifiers = 0;
            for (WORD held : k.down) modifiers |= modifierOf(held);
            for (const HotKey& hot : k.hotKeys)
                if (hot.key == in.wVk && hot.modifiers == modifiers)
                    fired.push_back(Fired{hot, MAKELPARAM(modifiers, in.wVk)});
        }
    }
    // Posted outside the lock: a window procedure may register or unregister on its way.
    for (const Fired& f : fired) {
        if (f.key.window)
            (void)PostMessageW(f.key.window, WM_HOTKEY, WPARAM(f.key.id), f.lParam);
        else
            (void)PostThreadMessageW(f.key.thread, WM_HOTKEY, WPARAM(f.key.id), f.lParam);
    }
    return cInputs;
}
