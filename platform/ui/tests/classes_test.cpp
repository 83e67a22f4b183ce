// Window classes: per-module registration, global and system classes, superclassing, and a name
// no module registered, which makes no window.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <string>

#include "dialog_template.h"
#include "ui_fixture.h"

using uitest::log;
using uitest::TestClass;

namespace {

const HINSTANCE kOtherModule = reinterpret_cast<HINSTANCE>(uintptr_t(0x7000000));

LRESULT CALLBACK procA(HWND h, UINT m, WPARAM w, LPARAM l) { return m == WM_USER ? 'A' : DefWindowProcW(h, m, w, l); }
LRESULT CALLBACK procB(HWND h, UINT m, WPARAM w, LPARAM l) { return m == WM_USER ? 'B' : DefWindowProcW(h, m, w, l); }

WNDPROC g_dialogProc = nullptr;  // the system dialog procedure the superclass passes to

LRESULT CALLBACK superDialog(HWND h, UINT m, WPARAM w, LPARAM l) {
    log().add(h, m, w);
    if (m == WM_USER) return 'S';
    return CallWindowProcW(g_dialogProc, h, m, w, l);
}

HWND make(LPCWSTR cls, HINSTANCE module) {
    return CreateWindowExW(0, cls, u"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, module, nullptr);
}

}  // namespace

TEST(Classes, EachModuleHasItsOwnNamesAndGlobalClassesServeAll) {
    TestClass mine(u"Shared Name", procA);
    TestClass theirs(u"shared name", procB, 0, 0, kOtherModule);  // names ignore case
    EXPECT_EQ(mine.atom(), theirs.atom());                          // one atom per name

    WNDCLASSEXW again{};
    again.cbSize = sizeof(again);
    again.lpfnWndProc = procB;
    again.hInstance = uitest::testModule();
    again.lpszClassName = u"SHARED NAME";
    EXPECT_EQ(RegisterClassExW(&again), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    again.cbSize = sizeof(again) - 8;
    EXPECT_EQ(RegisterClassExW(&again), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    HWND a = make(u"Shared Name", uitest::testModule());
    HWND b = make(u"Shared Name", kOtherModule);
    HWND byAtom = make(MAKEINTATOM(mine.atom()), nullptr);  // null: the program's own module
    ASSERT_TRUE(a && b && byAtom);
    EXPECT_EQ(SendMessageW(a, WM_USER, 0, 0), 'A');
    EXPECT_EQ(SendMessageW(b, WM_USER, 0, 0), 'B');
    EXPECT_EQ(SendMessageW(byAtom, WM_USER, 0, 0), 'A');
    WCHAR name[32];
    EXPECT_EQ(GetClassNameW(b, name, 32), 11);
    EXPECT_EQ(std::u16string(name), u"shared name");

    // A local class of one module is not found from another; a global one is.
    const HINSTANCE third = reinterpret_cast<HINSTANCE>(uintptr_t(0x7100000));
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetClassInfoExW(third, u"Shared Name", &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_DOES_NOT_EXIST));
    {
        TestClass global(u"Everyones", procB, 0, CS_GLOBALCLASS, kOtherModule);
        EXPECT_EQ(GetClassInfoExW(third, u"Everyones", &info), BOOL(global.atom()));
        EXPECT_EQ(info.lpfnWndProc, procB);
        EXPECT_EQ(info.hInstance, kOtherModule);
        HWND g = make(u"Everyones", third);
        EXPECT_EQ(SendMessageW(g, WM_USER, 0, 0), 'B');
        EXPECT_TRUE(DestroyWindow(g));
    }

    // A class with windows stays registered.
    EXPECT_FALSE(UnregisterClassW(u"Shared Name", kOtherModule));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
    for (HWND h : {a, b, byAtom}) EXPECT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(UnregisterClassW(u"No Such Class", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST(Classes, TheDialogClassIsBuiltInAndSuperclassable) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"#32770", &wc));
    EXPECT_EQ(wc.cbWndExtra, DLGWINDOWEXTRA);
    EXPECT_EQ(wc.lpfnWndProc, DefDlgProcW);
    WNDCLASSEXW byAtom{};
    byAtom.cbSize = sizeof(byAtom);
    EXPECT_EQ(GetClassInfoExW(nullptr, WC_DIALOG, &byAtom), 0x8002);
    EXPECT_EQ(byAtom.lpfnWndProc, DefDlgProcW);
    EXPECT_FALSE(UnregisterClassW(WC_DIALOG, nullptr));  // no module registered it

    g_dialogProc = wc.lpfnWndProc;
    wc.lpfnWndProc = superDialog;
    wc.hInstance = uitest::testModule();
    wc.lpszClassName = u"Super Dialog";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND h = make(u"Super Dialog", uitest::testModule());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 'S');
    // The dialog words of the base class come with it.
    EXPECT_EQ(SetWindowLongPtrW(h, DWLP_USER, 55), 0);
    EXPECT_EQ(GetWindowLongPtrW(h, DWLP_USER), 55);
    EXPECT_TRUE(SetWindowTextW(h, u"through both"));
    WCHAR text[20];
    EXPECT_EQ(GetWindowTextW(h, text, 20), 12);
    EXPECT_FALSE(log().of({WM_SETTEXT}).empty());
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_TRUE(UnregisterClassW(u"Super Dialog", uitest::testModule()));
    log().clear();
}

TEST(Classes, AnUnregisteredNameFindsNoClass) {
    SetLastError(0);
    EXPECT_EQ(make(u"Never Registered", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, nullptr, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
    // A dialog naming such a class for an item is not made either.
    uitest::DialogTemplate t(WS_POPUP, 40, 20, u"Missing");
    t.item(u"Never Registered", u"", 5, WS_VISIBLE, 1, 1, 10, 10);
    EXPECT_EQ(CreateDialogIndirectParamW(uitest::testModule(), t.get(), nullptr, nullptr, 0), nullptr);
}
