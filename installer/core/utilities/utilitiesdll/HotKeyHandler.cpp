// HotKeyHandler over the window layer's hot keys and synthetic keyboard input.
#include "HotKeyHandler.h"

#include <winuser.h>

namespace {

// Alt, Ctrl, Shift and Windows together with Down arrow: a combination no application takes.
const UINT kModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
const WORD kKey = VK_DOWN;
const WORD kPressed[] = {VK_MENU, VK_CONTROL, VK_LSHIFT, VK_LWIN, kKey};
const UINT kPressedCount = UINT(sizeof kPressed / sizeof kPressed[0]);

void press(DWORD flags) {
    INPUT inputs[kPressedCount] = {};
    for (UINT i = 0; i < kPressedCount; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = kPressed[i];
        inputs[i].ki.dwFlags = flags;
    }
    (void)SendInput(kPressedCount, inputs, int(sizeof(INPUT)));
}

}  // namespace

unsigned short HotKeyHandler::m_foregroundWindowHotKey = GlobalAddAtomW(WTEXT("ZTO SET FOREGROUND HOTKEY ATOM"));

unsigned short HotKeyHandler::RegisterSetForegroundWindowHotKey(HWND window) {
    // A combination another application holds leaves the input below without effect.
    (void)RegisterHotKey(window, m_foregroundWindowHotKey, kModifiers, kKey);
    press(0);
    press(KEYEVENTF_KEYUP);
    return m_foregroundWindowHotKey;
}

void HotKeyHandler::HandleSetForegroundHotKey(HWND window, unsigned short identifier) {
    (void)UnregisterHotKey(window, identifier);
    (void)GlobalDeleteAtom(identifier);
    (void)SetForegroundWindow(window);
    (void)SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    (void)BringWindowToTop(window);
}

unsigned short HotKeyHandler::GetForegroundWindowHotKey() { return m_foregroundWindowHotKey; }
