// The notification area: Shell_NotifyIconW's add, change and delete by owner window and id, the
// record's sizes of the shell's versions, an icon whose owner went dropped, and the shell's
// restart forgetting every icon and announcing "TaskbarCreated" to the top-level windows.
#include <gtest/gtest.h>

#include <windows.h>
#include <winuser.h>

#include <string>
#include <vector>

#include "plat_tray.h"
#include "shellapi.h"

namespace {

std::vector<UINT>& received() {
    static std::vector<UINT> r;
    return r;
}

LRESULT CALLBACK recordingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg >= 0xC000) received().push_back(msg);
    return DefWindowProcW(h, msg, w, l);
}

HWND makeWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = u"NotifyIconTestWindow";
    (void)RegisterClassExW(&wc);  // there already after the first case of a whole run
    return CreateWindowExW(0, u"NotifyIconTestWindow", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

NOTIFYICONDATAW record(HWND owner, UINT id, const char16_t* tip, DWORD size = sizeof(NOTIFYICONDATAW)) {
    NOTIFYICONDATAW d{};
    d.cbSize = size;
    d.hWnd = owner;
    d.uID = id;
    d.uFlags = NIF_MESSAGE | NIF_TIP;
    d.uCallbackMessage = WM_USER + 100;
    for (size_t i = 0; tip[i] && i < 127; ++i) d.szTip[i] = tip[i];
    return d;
}

std::vector<plat::ui::tray::Icon> iconsOf(HWND owner) {
    std::vector<plat::ui::tray::Icon> out;
    for (const auto& i : plat::ui::tray::icons())
        if (i.owner == owner) out.push_back(i);
    return out;
}

TEST(NotifyIcon, AddChangeAndDeleteByOwnerAndId) {
    HWND w = makeWindow();
    ASSERT_NE(w, nullptr);
    NOTIFYICONDATAW d = record(w, 7, u"First tip");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d)) << "the owner has this id already";
    NOTIFYICONDATAW other = record(w, 8, u"Second");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &other));
    std::vector<plat::ui::tray::Icon> icons = iconsOf(w);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].id, 7u) << "in the order they were added";
    EXPECT_EQ(icons[0].tip, u"First tip");
    EXPECT_EQ(icons[0].callbackMessage, UINT(WM_USER + 100));
    // A change takes only what its flags name.
    NOTIFYICONDATAW change = record(w, 7, u"Changed");
    change.uFlags = NIF_TIP;
    change.uCallbackMessage = 0;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &change));
    icons = iconsOf(w);
    EXPECT_EQ(icons[0].tip, u"Changed");
    EXPECT_EQ(icons[0].callbackMessage, UINT(WM_USER + 100));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &d));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &d));
    EXPECT_EQ(iconsOf(w).size(), 1u);
    (void)Shell_NotifyIconW(NIM_DELETE, &other);
    (void)DestroyWindow(w);
}

TEST(NotifyIcon, TheRecordsSizesOfTheShellsVersions) {
    HWND w = makeWindow();
    ASSERT_NE(w, nullptr);
    const std::u16string longTip(100, u'x');
    const struct {
        DWORD size;
        bool taken;
        size_t tipKept;
    } cases[] = {
        {NOTIFYICONDATAW_V1_SIZE, true, 63},
        {NOTIFYICONDATAW_V2_SIZE, true, 100},
        {NOTIFYICONDATAW_V3_SIZE, true, 100},
        {sizeof(NOTIFYICONDATAW), true, 100},
        {NOTIFYICONDATAW_V1_SIZE + 4, false, 0},
        {0, false, 0},
    };
    for (const auto& c : cases) {
        NOTIFYICONDATAW d = record(w, 1, longTip.c_str(), c.size);
        EXPECT_EQ(Shell_NotifyIconW(NIM_ADD, &d) != FALSE, c.taken) << c.size;
        if (!c.taken) continue;
        const std::vector<plat::ui::tray::Icon> icons = iconsOf(w);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].tip.size(), c.tipKept) << c.size;
        EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    }
    NOTIFYICONDATAW none = record(reinterpret_cast<HWND>(0x1234), 1, u"no window");
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &none));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
    (void)DestroyWindow(w);
}

TEST(NotifyIcon, AnIconWhoseOwnerWentIsDropped) {
    HWND w = makeWindow();
    ASSERT_NE(w, nullptr);
    NOTIFYICONDATAW d = record(w, 3, u"Left behind");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    ASSERT_TRUE(DestroyWindow(w));
    for (const auto& i : plat::ui::tray::icons()) EXPECT_NE(i.tip, u"Left behind");
}

TEST(NotifyIcon, TheShellsRestartForgetsIconsAndTellsTheWindows) {
    HWND w = makeWindow();
    ASSERT_NE(w, nullptr);
    NOTIFYICONDATAW d = record(w, 1, u"Before the restart");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    received().clear();
    plat::ui::tray::restartShell();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) (void)DispatchMessageW(&m);
    EXPECT_TRUE(iconsOf(w).empty());
    const UINT created = RegisterWindowMessageW(u"TaskbarCreated");
    ASSERT_NE(created, 0u);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0], created);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &d)) << "added again after the restart";
    (void)Shell_NotifyIconW(NIM_DELETE, &d);
    (void)DestroyWindow(w);
}

}  // namespace
