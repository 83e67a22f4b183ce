// Hot keys fired by SendInput's keys: exactly the registered modifiers, to the window or the
// thread that holds the key, once per press.
#include <gtest/gtest.h>

#include <windows.h>
#include <winuser.h>

#include <vector>

namespace {

INPUT key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

int hotKeysWaiting(HWND window, std::vector<WPARAM>* ids = nullptr) {
    int n = 0;
    MSG msg;
    while (PeekMessageW(&msg, window, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) {
        ++n;
        if (ids) ids->push_back(msg.wParam);
    }
    return n;
}

TEST(HotKeys, TheKeysPressedFireOnlyTheExactCombination) {
    HWND w = CreateWindowExW(0, u"STATIC", u"w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RegisterHotKey(w, 7, MOD_CONTROL | MOD_SHIFT, 'K'));
    struct Case {
        std::vector<INPUT> keys;
        int fired;
    } cases[] = {
        {{key(VK_LCONTROL, false), key(VK_LSHIFT, false), key('K', false), key('K', true), key(VK_LSHIFT, true),
          key(VK_LCONTROL, true)},
         1},
        {{key(VK_CONTROL, false), key('K', false), key('K', true), key(VK_CONTROL, true)}, 0},
        {{key(VK_CONTROL, false), key(VK_SHIFT, false), key(VK_MENU, false), key('K', false), key('K', true),
          key(VK_MENU, true), key(VK_SHIFT, true), key(VK_CONTROL, true)},
         0},
        {{key(VK_RCONTROL, false), key(VK_RSHIFT, false), key('K', false), key('K', true), key('K', false),
          key('K', true), key(VK_RSHIFT, true), key(VK_RCONTROL, true)},
         2},
        {{key(VK_CONTROL, false), key(VK_SHIFT, false), key(VK_SHIFT, true), key('K', false), key('K', true),
          key(VK_CONTROL, true)},
         0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        auto& c = cases[i];
        EXPECT_EQ(SendInput(UINT(c.keys.size()), c.keys.data(), int(sizeof(INPUT))), UINT(c.keys.size()));
        std::vector<WPARAM> ids;
        EXPECT_EQ(hotKeysWaiting(w, &ids), c.fired) << "case " << i;
        for (WPARAM id : ids) EXPECT_EQ(id, WPARAM(7));
    }
    EXPECT_TRUE(UnregisterHotKey(w, 7));
    INPUT again[] = {key(VK_CONTROL, false), key(VK_SHIFT, false), key('K', false), key('K', true),
                     key(VK_SHIFT, true), key(VK_CONTROL, true)};
    (void)SendInput(6, again, int(sizeof(INPUT)));
    EXPECT_EQ(hotKeysWaiting(w), 0) << "an ended hot key fires no more";
    DestroyWindow(w);
}

TEST(HotKeys, ATakenCombinationOrIdIsRefusedAndAThreadsKeyComesToItsQueue) {
    HWND w = CreateWindowExW(0, u"STATIC", u"w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RegisterHotKey(nullptr, 3, MOD_ALT, 0x70));
    EXPECT_FALSE(RegisterHotKey(w, 4, MOD_ALT | MOD_NOREPEAT, 0x70));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_FALSE(RegisterHotKey(nullptr, 3, MOD_WIN, 'Q')) << "the thread holds id 3";
    INPUT keys[] = {key(VK_LMENU, false), key(0x70, false), key(0x70, true), key(VK_LMENU, true)};
    EXPECT_EQ(SendInput(4, keys, int(sizeof(INPUT))), 4u);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, WPARAM(3));
    EXPECT_EQ(msg.lParam, MAKELPARAM(MOD_ALT, 0x70));
    EXPECT_TRUE(UnregisterHotKey(nullptr, 3));
    EXPECT_FALSE(UnregisterHotKey(nullptr, 3));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_HOTKEY_NOT_REGISTERED));
    EXPECT_EQ(SendInput(4, keys, int(sizeof(INPUT)) - 1), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    DestroyWindow(w);
}

}  // namespace
