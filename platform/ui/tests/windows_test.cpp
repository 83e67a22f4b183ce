// The headless window table: parents and roots, slots, and handles that stay dead.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

TEST(Windows, RootSlotsAndDestruction) {
    HINSTANCE module = reinterpret_cast<HINSTANCE>(uintptr_t(0x4000));
    HWND top = CreateWindowExW(0, u"Plain", u"Top", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, module, nullptr);
    ASSERT_NE(top, nullptr);
    HWND child = CreateWindowExW(0, u"Plain", u"", WS_CHILD, 0, 0, 1, 1, top, nullptr, nullptr, nullptr);
    HWND grandchild = CreateWindowExW(0, u"Plain", u"", WS_CHILD, 0, 0, 1, 1, child, nullptr, nullptr, nullptr);
    HWND owned = CreateWindowExW(0, u"Plain", u"", WS_POPUP, 0, 0, 1, 1, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(grandchild && owned);
    EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(grandchild, GA_PARENT), child);
    EXPECT_EQ(GetAncestor(owned, GA_ROOT), owned);  // an owned popup is its own root
    EXPECT_EQ(GetAncestor(top, GA_ROOT), top);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_HINSTANCE), reinterpret_cast<LONG_PTR>(module));
    EXPECT_EQ(SetWindowLongPtrW(child, DWLP_USER, 77), 0);
    EXPECT_EQ(SetWindowLongPtrW(child, DWLP_USER, 78), 77);
    EXPECT_EQ(GetWindowLongPtrW(child, DWLP_USER), 78);

    EXPECT_TRUE(DestroyWindow(top));
    for (HWND h : {top, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetWindowLongPtrW(child, DWLP_USER), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(CreateWindowExW(0, u"Plain", u"", WS_CHILD, 0, 0, 1, 1, top, nullptr, nullptr, nullptr), nullptr);
    HWND again = CreateWindowExW(0, u"Plain", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(again, top);  // handles are not reused
    EXPECT_TRUE(DestroyWindow(again));
}
