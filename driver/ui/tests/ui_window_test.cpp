// The driver's own windows: made inside the module's activation context (this program's
// manifest, ui_window_test.rc), which is gone again afterwards whether or not the window was made.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ui_window.h"
#include "win/plat_actctx.h"
#include "winuser.h"

namespace {

constexpr WCHAR kProbeClass[] = u"M714eContextProbe";
constexpr DWORD kRefusedError = ERROR_NOT_ENOUGH_QUOTA;

// The identity name of the thread's active context, "(none)" without one.
std::string activeContext() {
    HANDLE current = INVALID_HANDLE_VALUE;
    if (!GetCurrentActCtx(&current)) return "(failed)";
    if (!current) return "(none)";
    plat::ActCtxRecord record;
    const bool known = plat::actCtxRecord(current, record);
    ReleaseActCtx(current);
    return known ? std::string(record.identity.name.begin(), record.identity.name.end()) : "(unknown)";
}

std::string g_seenAtCreate;

// Records the context WM_CREATE runs in; a creation parameter of 1 refuses the creation.
LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        g_seenAtCreate = activeContext();
        if (reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams) {
            SetLastError(kRefusedError);
            return -1;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class UiWindow : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = probeProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kProbeClass;
        ASSERT_NE(RegisterClassExW(&wc), 0);
        g_seenAtCreate.clear();
    }
    void TearDown() override { EXPECT_TRUE(UnregisterClassW(kProbeClass, GetModuleHandleW(nullptr))); }
};

TEST_F(UiWindow, CreatesInsideTheModulesContext) {
    ASSERT_EQ(activeContext(), "(none)");
    HWND window = Win_CreateWindowEx(0, kProbeClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_seenAtCreate, "M714e.Tests.DriverWindows");
    EXPECT_EQ(activeContext(), "(none)") << "deactivated after the call";

    // A refused creation: the context was active, is gone, and the creation's error is kept.
    SetLastError(0);
    g_seenAtCreate.clear();
    EXPECT_EQ(Win_CreateWindowEx(0, kProbeClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), reinterpret_cast<LPVOID>(1)),
              nullptr);
    EXPECT_EQ(GetLastError(), kRefusedError);
    EXPECT_EQ(g_seenAtCreate, "M714e.Tests.DriverWindows");
    EXPECT_EQ(activeContext(), "(none)");

    // A caller's own activation is under the module's during the call and back on top after it.
    ULONG_PTR outer = 0;
    ASSERT_TRUE(ActivateActCtx(nullptr, &outer));
    HWND second = Win_CreateWindowEx(0, kProbeClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(g_seenAtCreate, "M714e.Tests.DriverWindows");
    EXPECT_TRUE(DeactivateActCtx(0, outer)) << "the caller's frame is the thread's most recent again";
    EXPECT_TRUE(DestroyWindow(second));
    EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(UiWindow, CreatesAChildOrReportsWhyNot) {
    HWND parent = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    HWND child = Win_CreateWindowEx(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 4, 5, 30, 20, parent,
                                    reinterpret_cast<HMENU>(UINT_PTR(1400)), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetDlgCtrlID(child), 1400);
    SetLastError(0);
    EXPECT_EQ(Win_CreateWindowEx(0, u"STATIC", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr)
        << "a child needs its parent";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TLW_WITH_WSCHILD));
    EXPECT_EQ(activeContext(), "(none)");
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(child)) << "the child goes with its parent";
}

}  // namespace
