// HotKeyHandler: the hot key pressed through synthetic input comes back to the window as
// WM_HOTKEY, and handling it brings the window to the front on top and ends hot key and atom.
#include <gtest/gtest.h>

#include <winuser.h>

#include "HotKeyHandler.h"

namespace {

const WCHAR kAtomName[] = WTEXT("ZTO SET FOREGROUND HOTKEY ATOM");

HWND popup(LPCWSTR title) {
    return CreateWindowExW(0, WTEXT("STATIC"), title, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
}

// The WM_HOTKEY messages waiting for window, taken from the queue.
std::vector<MSG> hotKeysFor(HWND window) {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageW(&msg, window, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) out.push_back(msg);
    return out;
}

// The library's atom as it was loaded; a case before may have handled (and so deleted) it.
unsigned short freshAtom() {
    if (GlobalFindAtomW(kAtomName) == 0) (void)GlobalAddAtomW(kAtomName);
    return GlobalFindAtomW(kAtomName);
}

TEST(HotKeyHandler, ThePressedHotKeyBringsTheWindowToTheFrontOnTop) {
    const unsigned short id = freshAtom();
    ASSERT_EQ(id, HotKeyHandler::GetForegroundWindowHotKey()) << "the atom of the name is the identifier";
    HWND mine = popup(WTEXT("mine"));
    HWND other = popup(WTEXT("other"));
    ASSERT_TRUE(SetForegroundWindow(other));

    EXPECT_EQ(HotKeyHandler::RegisterSetForegroundWindowHotKey(mine), id);
    const std::vector<MSG> fired = hotKeysFor(mine);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].wParam, WPARAM(id));
    EXPECT_EQ(fired[0].lParam, MAKELPARAM(MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN, VK_DOWN));
    EXPECT_EQ(GetForegroundWindow(), other) << "nothing moves before the window handles it";

    HotKeyHandler::HandleSetForegroundHotKey(mine, static_cast<unsigned short>(fired[0].wParam));
    EXPECT_EQ(GetForegroundWindow(), mine);
    EXPECT_NE(GetWindowLongW(mine, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GlobalFindAtomW(kAtomName), 0) << "the atom is deleted";
    EXPECT_FALSE(UnregisterHotKey(mine, id)) << "and the hot key ended";
    DestroyWindow(other);
    DestroyWindow(mine);
}

TEST(HotKeyHandler, ACombinationAnotherWindowHoldsLeavesTheInputWithoutEffect) {
    HWND mine = popup(WTEXT("mine"));
    HWND holder = popup(WTEXT("holder"));
    const UINT all = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
    ASSERT_TRUE(RegisterHotKey(holder, 0x1234, all, VK_DOWN));
    ASSERT_TRUE(SetForegroundWindow(holder));

    (void)HotKeyHandler::RegisterSetForegroundWindowHotKey(mine);
    EXPECT_TRUE(hotKeysFor(mine).empty());
    const std::vector<MSG> toHolder = hotKeysFor(holder);
    ASSERT_EQ(toHolder.size(), 1u) << "the holder's hot key is what the keys pressed";
    EXPECT_EQ(toHolder[0].wParam, WPARAM(0x1234));
    EXPECT_EQ(GetForegroundWindow(), holder);
    EXPECT_TRUE(UnregisterHotKey(holder, 0x1234));
    DestroyWindow(holder);
    DestroyWindow(mine);
}

}  // namespace
