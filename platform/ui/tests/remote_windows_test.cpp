// Top-level windows across the processes of one host root: a second process (this program
// again) makes two frames and runs its loop; this one finds them, messages them, shows and
// restores them, agrees with them on registered messages, broadcasts to every top-level window
// of both, and sees them gone once the other process is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <windows.h>
#include <winuser.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_child.h"
#include "ui_fixture.h"
#include "win/plat_clock.h"

using uitest::TestClass;

namespace {

constexpr UINT kShowRequest = WM_USER + 101;   // 0x465
constexpr UINT kCloseRequest = WM_APP + 0x500;  // 0x8500
constexpr UINT kCountSettings = WM_APP + 1;     // answers how many WM_WININICHANGE its frames had
constexpr UINT kTellRegistered = WM_APP + 2;    // answers its number for kSharedName
constexpr UINT kHang = WM_APP + 9;              // never answered
constexpr const char16_t* kSharedName = u"M714E Cross Process Test";

int g_settings = 0;
HANDLE g_never = nullptr;

LRESULT CALLBACK childProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case kShowRequest: (void)ShowWindow(h, SW_SHOW); return 0;
    case kCloseRequest: return 1;
    case kCountSettings: return g_settings;
    case kTellRegistered: return RegisterWindowMessageW(kSharedName);
    case kHang: (void)WaitForSingleObject(g_never, INFINITE); return 0;
    case WM_SETTINGCHANGE: ++g_settings; return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(h, m, w, l);
    }
}

int g_ownSettings = 0;
LRESULT CALLBACK ownProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_SETTINGCHANGE) ++g_ownSettings;
    return DefWindowProcW(h, m, w, l);
}

// Waits, in real time and within a bound, for what the other process does on its own.
template <class Condition>
bool eventually(Condition c) {
    for (int i = 0; i < 500; ++i) {
        if (c()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return c();
}

struct Child {
    pid_t pid = m714e::test::spawnChild("RemoteChild.TwoFramesAndTheirLoop");
    ~Child() {
        if (pid > 0) {
            (void)::kill(pid, SIGKILL);
            (void)m714e::test::waitChild(pid);
        }
    }
};

}  // namespace

// The other process: a hidden frame and a minimised one, answering until it is killed.
TEST(RemoteChild, TwoFramesAndTheirLoop) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by RemoteWindows.AnotherProcessesFramesAreFoundMessagedAndForgottenWhenItDies";
    g_never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    TestClass frames(u"CrossFrame", childProc);
    TestClass others(u"CrossOther", childProc);
    HWND a = CreateWindowExW(0, frames.name(), u"Cross Frame", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr,
                             uitest::testModule(), nullptr);
    HWND b = CreateWindowExW(0, others.name(), u"Cross Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                             nullptr, uitest::testModule(), nullptr);
    ASSERT_TRUE(a && b);
    (void)ShowWindow(b, SW_MINIMIZE);
    (void)RegisterWindowMessageW(kSharedName);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) (void)DispatchMessageW(&m);
}

TEST(RemoteWindows, AnotherProcessesFramesAreFoundMessagedAndForgottenWhenItDies) {
    TestClass own(u"OwnFrame", ownProc);
    HWND mine = CreateWindowExW(0, own.name(), u"Own", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, uitest::testModule(), nullptr);
    HWND mine2 = CreateWindowExW(0, own.name(), u"Own 2", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, uitest::testModule(), nullptr);
    g_ownSettings = 0;
    Child child;
    ASSERT_GT(child.pid, 0);
    HWND a = nullptr;
    ASSERT_TRUE(eventually([&] { return (a = FindWindowW(u"CrossFrame", nullptr)) != nullptr; }));
    HWND b = nullptr;
    ASSERT_TRUE(eventually([&] { return (b = FindWindowW(nullptr, u"Cross Other")) != nullptr && IsIconic(b); }));

    // Found by class, by title, both, and in the enumeration of the host root's windows.
    const struct {
        LPCWSTR cls, title;
        HWND found;
    } finds[] = {{u"crossframe", nullptr, a},
                 {nullptr, u"CROSS FRAME", a},
                 {u"CrossOther", u"Cross Other", b},
                 {u"CrossFrame", u"Cross Other", nullptr},
                 {u"NoSuchClass", nullptr, nullptr}};
    for (const auto& f : finds) EXPECT_EQ(FindWindowW(f.cls, f.title), f.found);
    EXPECT_EQ(FindWindowExW(nullptr, nullptr, u"CrossOther", nullptr), b);
    EXPECT_EQ(FindWindowExW(nullptr, b, u"CrossOther", nullptr), nullptr);
    std::vector<HWND> all;
    ASSERT_TRUE(EnumWindows([](HWND h, LPARAM l) { return reinterpret_cast<std::vector<HWND>*>(l)->push_back(h), TRUE; },
                            reinterpret_cast<LPARAM>(&all)));
    for (HWND h : {mine, mine2, a, b}) EXPECT_NE(std::find(all.begin(), all.end(), h), all.end());

    // What the other process tells of its windows.
    WCHAR text[64] = {};
    EXPECT_EQ(GetClassNameW(a, text, 64), 10);
    EXPECT_EQ(std::u16string(text), u"CrossFrame");
    EXPECT_EQ(GetWindowTextW(b, text, 64), 11);
    EXPECT_EQ(std::u16string(text), u"Cross Other");
    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(a, &pid), 0u);
    EXPECT_EQ(pid, DWORD(child.pid));
    EXPECT_TRUE(IsWindow(a));
    EXPECT_FALSE(IsWindowVisible(a));

    // Messages whose parameters are values cross; the handler's answer comes back.
    ASSERT_TRUE(PostMessageW(a, kShowRequest, 0, 0));
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(a) != FALSE; })) << "the show request was handled there";
    EXPECT_EQ(SendMessageW(a, kCloseRequest, 0, 0), 1);
    ASSERT_TRUE(ShowWindow(b, SW_RESTORE));
    EXPECT_FALSE(IsIconic(b));
    EXPECT_EQ(UINT(SendMessageW(a, kTellRegistered, 0, 0)), RegisterWindowMessageW(kSharedName));
    EXPECT_NE(RegisterWindowMessageW(u"M714E Another Name"), RegisterWindowMessageW(kSharedName));
    ASSERT_TRUE(SetForegroundWindow(a));
    EXPECT_EQ(GetForegroundWindow(), a) << "one foreground window for the host root";

    // A broadcast reaches every top-level window of both processes.
    ASSERT_TRUE(SendNotifyMessageW(HWND_BROADCAST, WM_WININICHANGE, 0, 0));
    EXPECT_EQ(g_ownSettings, 2);
    EXPECT_TRUE(eventually([&] { return SendMessageW(a, kCountSettings, 0, 0) == 2; }));

    // A message that may carry a pointer is refused and does not arrive.
    const char16_t title[] = u"Changed";
    SetLastError(0);
    EXPECT_EQ(SendMessageW(a, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title)), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(PostMessageW(a, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(title)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetWindowTextW(a, text, 64), 11);
    EXPECT_EQ(SendMessageW(a, kCountSettings, 0, 0), 2);

    // A hung window answers nothing within its time of the platform clock.
    {
        auto clock = std::make_shared<plat::ManualClock>();
        plat::setClock(clock);
        std::thread advance([&] {
            if (plat::waitForBlockedTimedWaits(1)) clock->advance(500);
        });
        DWORD_PTR answer = 7;
        SetLastError(0);
        EXPECT_EQ(SendMessageTimeoutW(a, kHang, 0, 0, SMTO_NORMAL, 500, &answer), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
        advance.join();
        plat::setClock(nullptr);
    }

    // Killed, it leaves nothing that answers or blocks.
    ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
    (void)m714e::test::waitChild(child.pid);
    child.pid = -1;
    EXPECT_EQ(FindWindowW(u"CrossFrame", nullptr), nullptr);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindowVisible(a));
    EXPECT_EQ(SendMessageW(a, kCountSettings, 0, 0), 0);
    DWORD_PTR answer = 0;
    EXPECT_EQ(SendMessageTimeoutW(a, kCountSettings, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    EXPECT_FALSE(PostMessageW(b, kShowRequest, 0, 0));
    EXPECT_TRUE(DestroyWindow(mine));
    EXPECT_TRUE(DestroyWindow(mine2));
}
