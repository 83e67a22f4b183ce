// The headless window table: creation and its messages, parents and roots, slots and extra
// bytes, text, enabled and shown states, thread ownership, properties, and handles that stay dead.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <string>
#include <utility>
#include <vector>

#include "ui_fixture.h"

TEST(Windows, RootSlotsAndDestruction) {
    // Global, so the windows of another module find it too; with a dialog's words for DWLP_USER.
    uitest::TestClass plain(u"Plain", DefWindowProcW, DLGWINDOWEXTRA, CS_GLOBALCLASS);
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

using uitest::log;
using uitest::TestClass;

namespace {

// Answers WM_NCCREATE and WM_CREATE as the case's creation parameter says.
struct CreateAnswers {
    LRESULT ncCreate;
    LRESULT create;
};

LRESULT CALLBACK answeringProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    log().add(h, m, w);
    if (m == WM_NCCREATE || m == WM_CREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
        const auto* answers = static_cast<const CreateAnswers*>(cs->lpCreateParams);
        if (answers) {
            if (m == WM_NCCREATE && answers->ncCreate != TRUE) return answers->ncCreate;
            if (m == WM_CREATE) return answers->create;
        }
    }
    return DefWindowProcW(h, m, w, l);
}

HWND createWith(const TestClass& cls, const CreateAnswers* answers, LPCWSTR text = u"caption") {
    return CreateWindowExW(WS_EX_TOOLWINDOW, cls.name(), text, WS_OVERLAPPED, 1, 2, 30, 40, nullptr, nullptr,
                           uitest::testModule(), const_cast<CreateAnswers*>(answers));
}

}  // namespace

TEST(Windows, CreationSendsNcCreateThenCreateWithTheCreateStruct) {
    TestClass cls(u"CreateOrder", answeringProc);
    static const CreateAnswers kAccept{TRUE, 0};
    HWND h = createWith(cls, &kAccept);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(log().of({WM_NCCREATE, WM_CREATE}),
              (std::vector<std::pair<HWND, UINT>>{{h, WM_NCCREATE}, {h, WM_CREATE}}));
    // The text comes from DefWindowProc's WM_NCCREATE.
    WCHAR text[16];
    EXPECT_EQ(GetWindowTextW(h, text, 16), 7);
    EXPECT_EQ(std::u16string(text), u"caption");
    EXPECT_EQ(GetWindowLongW(h, GWL_EXSTYLE), LONG(WS_EX_TOOLWINDOW));
    EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), GetCurrentThreadId());
    EXPECT_TRUE(DestroyWindow(h));
}

TEST(Windows, CreationRefusedByTheProcedureLeavesNoWindow) {
    struct Case {
        const char* what;
        CreateAnswers answers;
        std::vector<UINT> afterCreate;  // what the window got after WM_NCCREATE
    };
    const Case cases[] = {
        {"WM_NCCREATE answers FALSE", {FALSE, 0}, {WM_NCDESTROY}},
        {"WM_CREATE answers -1", {TRUE, -1}, {WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestClass cls(u"Refusing", answeringProc);
        EXPECT_EQ(createWith(cls, &c.answers), nullptr);
        std::vector<UINT> got;
        bool afterNc = false;
        HWND seen = nullptr;
        for (const auto& r : log().entries()) {
            if (r.msg == WM_NCCREATE) {
                afterNc = true;
                seen = r.hwnd;
                continue;
            }
            if (afterNc && (r.msg == WM_CREATE || r.msg == WM_DESTROY || r.msg == WM_NCDESTROY)) got.push_back(r.msg);
        }
        EXPECT_EQ(got, c.afterCreate);
        EXPECT_FALSE(IsWindow(seen));
    }  // the class unregisters: no window of it is left
}

TEST(Windows, ChildNeedsAParentAndTakesItsIdFromTheMenuArgument) {
    TestClass cls(u"Kids", uitest::recordingProc);
    EXPECT_EQ(cls.create(WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TLW_WITH_WSCHILD));
    HWND top = cls.create();
    HWND a = cls.create(WS_CHILD, top, 101);
    HWND b = cls.create(WS_CHILD, top, 102);
    HWND twin = cls.create(WS_CHILD, top, 101);
    HWND popup = cls.create(WS_POPUP, a);  // owned by a's top-level window
    HWND overlapped = cls.create(WS_OVERLAPPED, top);
    ASSERT_TRUE(top && a && b && twin && popup && overlapped);
    EXPECT_EQ(GetDlgItem(top, 101), a);  // the first of two with one id
    EXPECT_EQ(GetDlgItem(top, 102), b);
    EXPECT_EQ(GetDlgCtrlID(b), 102);
    EXPECT_EQ(GetDlgItem(top, 103), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CONTROL_ID_NOT_FOUND));
    EXPECT_EQ(GetDlgItem(a, 101), nullptr);  // children only, not the window itself
    EXPECT_EQ(GetParent(a), top);
    EXPECT_EQ(GetParent(popup), top);       // a popup's owner
    EXPECT_EQ(GetParent(overlapped), nullptr);  // an overlapped window's owner is no parent
    EXPECT_EQ(GetWindowLongPtrW(overlapped, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(top));
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(SendDlgItemMessageW(top, 102, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_TRUE(DestroyWindow(top));
    for (HWND h : {a, b, twin, popup, overlapped}) EXPECT_FALSE(IsWindow(h));
}

TEST(Windows, TextEnabledAndShownStates) {
    TestClass cls(u"States", uitest::recordingProc);
    HWND top = cls.create();
    HWND child = cls.create(WS_CHILD | WS_VISIBLE, top, 5);
    ASSERT_TRUE(top && child);

    EXPECT_TRUE(SetWindowTextW(child, u"abcdef"));
    EXPECT_EQ(GetWindowTextLengthW(child), 6);
    WCHAR small[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(GetWindowTextW(child, small, 4), 3);  // cut to the buffer, terminated
    EXPECT_EQ(std::u16string(small), u"abc");
    EXPECT_EQ(GetWindowTextW(child, small, 0), 0);
    EXPECT_EQ(log().of({WM_SETTEXT}).size(), 1u);  // through the procedure

    log().clear();
    EXPECT_TRUE(IsWindowEnabled(child));
    EXPECT_FALSE(EnableWindow(child, FALSE));  // was enabled
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, FALSE));  // was disabled already: no message
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_TRUE(IsWindowEnabled(child));
    EXPECT_EQ(log().of({WM_ENABLE}).size(), 2u);
    EXPECT_EQ(GetWindowLongW(child, GWL_STYLE) & WS_DISABLED, 0);

    log().clear();
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top, SW_SHOWNORMAL));  // already shown: no message
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_EQ(log().of({WM_SHOWWINDOW}),
              (std::vector<std::pair<HWND, UINT>>{{top, WM_SHOWWINDOW}, {child, WM_SHOWWINDOW}}));
    EXPECT_TRUE(DestroyWindow(top));
}

TEST(Windows, SlotsAndExtraBytes) {
    TestClass plain(u"NoExtra", uitest::recordingProc);
    TestClass roomy(u"Extra", uitest::recordingProc, 12);
    HWND a = plain.create();
    HWND b = roomy.create();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(SetWindowLongPtrW(a, GWLP_USERDATA, 0x1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(a, GWLP_USERDATA), 0x1234);
    // No extra bytes: the dialog words are not there.
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrW(a, DWLP_USER, 1), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
    // 12 bytes hold a pointer-sized word at 0 and 4, not at 8.
    EXPECT_EQ(SetWindowLongPtrW(b, 4, LONG_PTR(0x1122334455667788)), 0);
    EXPECT_EQ(GetWindowLongPtrW(b, 4), LONG_PTR(0x1122334455667788));
    EXPECT_EQ(GetWindowLongW(b, 8), LONG(0x11223344));
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(b, 8), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
    EXPECT_EQ(SetWindowLongW(b, 8, 7), LONG(0x11223344));
    EXPECT_EQ(GetWindowLongW(b, 8), 7);
    // The pointer slots have no 32-bit form on this ABI.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongW(b, GWLP_WNDPROC), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
    EXPECT_TRUE(DestroyWindow(a));
    EXPECT_TRUE(DestroyWindow(b));
}

TEST(Windows, OnlyTheOwningThreadDestroysAWindow) {
    TestClass cls(u"Owned", uitest::recordingProc);
    HWND h = cls.create();
    ASSERT_NE(h, nullptr);
    struct Try {
        HWND h;
        BOOL result;
        DWORD error;
    } attempt{h, TRUE, 0};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* a = static_cast<Try*>(p);
            a->result = DestroyWindow(a->h);
            a->error = GetLastError();
            return 0;
        },
        &attempt, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    CloseHandle(t);
    EXPECT_FALSE(attempt.result);
    EXPECT_EQ(attempt.error, DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(DestroyWindow(h));
}

namespace {

HANDLE g_propAtNcDestroy = nullptr;

// Reads its "Owner" property as it goes, where a program frees what the property holds.
LRESULT CALLBACK propertyReadingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCDESTROY) g_propAtNcDestroy = GetPropW(h, u"Owner");
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST(Windows, PropertiesByNameAndAtomReadBackAndGoWithTheWindow) {
    uitest::TestClass cls(u"Propped", propertyReadingProc);
    HWND h = cls.create();
    ASSERT_NE(h, nullptr);
    auto data = [](uintptr_t v) { return reinterpret_cast<HANDLE>(v); };
    const struct {
        LPCWSTR set;    // the name or atom it is set by
        LPCWSTR read;   // and read and removed by
    } cases[] = {
        {u"Owner", u"Owner"},
        {u"Owner", u"OWNER"},  // names are compared as atoms are, without regard to case
        {MAKEINTATOM(0xC123), MAKEINTATOM(0xC123)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(IS_INTRESOURCE(c.read) ? "atom" : "name");
        EXPECT_EQ(GetPropW(h, c.read), nullptr);
        ASSERT_TRUE(SetPropW(h, c.set, data(1)));
        EXPECT_EQ(GetPropW(h, c.read), data(1));
        ASSERT_TRUE(SetPropW(h, c.read, data(2)));  // replaced, not added
        EXPECT_EQ(GetPropW(h, c.set), data(2));
        EXPECT_EQ(RemovePropW(h, c.read), data(2));
        EXPECT_EQ(GetPropW(h, c.set), nullptr);
        EXPECT_EQ(RemovePropW(h, c.read), nullptr);
    }
    // A name and an atom, and two windows, keep apart.
    HWND other = cls.create();
    ASSERT_TRUE(SetPropW(h, u"Owner", data(3)));
    ASSERT_TRUE(SetPropW(h, MAKEINTATOM(0xC124), data(4)));
    EXPECT_EQ(GetPropW(other, u"Owner"), nullptr);
    EXPECT_EQ(GetPropW(h, MAKEINTATOM(0xC124)), data(4));
    EXPECT_EQ(GetPropW(h, u"Owner"), data(3));
    EXPECT_FALSE(SetPropW(h, nullptr, data(5)));
    // Still there as the window goes, gone once it is.
    g_propAtNcDestroy = nullptr;
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_EQ(g_propAtNcDestroy, data(3));
    EXPECT_EQ(GetPropW(h, u"Owner"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(SetPropW(h, u"Owner", data(6)));
    EXPECT_TRUE(DestroyWindow(other));
}
