// The driver's own windows: a static child made, and a failed creation's reason kept.
#include <gtest/gtest.h>
#include <windows.h>

#include "ui_window.h"
#include "winuser.h"

namespace {

TEST(UiWindow, CreatesAChildOrReportsWhyNot) {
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
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(child)) << "the child goes with its parent";
}

}  // namespace
