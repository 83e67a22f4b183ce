// Messages: nested sends, the order of posted messages and the queue's filters, WM_QUIT,
// destruction order, subclassing, the dialog's DWLP_MSGRESULT, sends across threads, and the
// debugger-output line of a message without a default.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "ui_fixture.h"

using uitest::log;
using uitest::TestClass;
using Seen = std::vector<std::pair<HWND, UINT>>;

namespace {

constexpr UINT kOuter = WM_USER + 1;
constexpr UINT kMiddle = WM_USER + 2;
constexpr UINT kInner = WM_USER + 3;
constexpr DWORD kBound = 10000;  // long enough for anything that works, short enough to fail fast

HWND g_partner = nullptr;  // where the nesting procedure sends next

// kOuter sends kMiddle to the partner, whose kMiddle sends kInner back; each answer is built
// from the one below it, so a lost or misrouted result shows in the number.
LRESULT CALLBACK nestingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    log().add(h, m, w);
    switch (m) {
    case kOuter: return SendMessageW(g_partner, kMiddle, w + 1, reinterpret_cast<LPARAM>(h)) * 10;
    case kMiddle: return SendMessageW(reinterpret_cast<HWND>(l), kInner, w + 1, 0) + 1;
    case kInner: return LRESULT(w);
    default: return DefWindowProcW(h, m, w, l);
    }
}

}  // namespace

TEST(Messages, NestedSendsReturnEachAnswerToItsCaller) {
    TestClass cls(u"Nesting", nestingProc);
    HWND a = cls.create();
    HWND b = cls.create();
    ASSERT_TRUE(a && b);
    g_partner = b;
    log().clear();
    EXPECT_EQ(SendMessageW(a, kOuter, 3, 0), 60);  // kInner answers 5, kMiddle 6
    EXPECT_EQ(log().of({kOuter, kMiddle, kInner}), (Seen{{a, kOuter}, {b, kMiddle}, {a, kInner}}));
    EXPECT_EQ(SendMessageW(b, kInner, 9, 0), 9);
    EXPECT_TRUE(DestroyWindow(a));
    EXPECT_EQ(SendMessageW(a, kInner, 9, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_TRUE(DestroyWindow(b));
}

TEST(Messages, PostedMessagesComeInOrderThroughTheFilters) {
    TestClass cls(u"Posting", uitest::recordingProc);
    HWND a = cls.create();
    HWND b = cls.create();
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(PostMessageW(a, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessageW(b, WM_USER + 2, 2, 0));
    ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 3, 3, 0));  // a thread message
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 4, 4, 0));
    ASSERT_TRUE(PostMessageW(a, WM_USER + 5, 5, 0));
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), DWORD(QS_POSTMESSAGE << 16 | QS_POSTMESSAGE));

    MSG m;
    // A look without removing, a window's own messages, a range, the thread's own messages.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 1));
    ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 2));
    EXPECT_FALSE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 4, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 4));
    EXPECT_EQ(m.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 3));

    // A message sent meanwhile does not queue: it is answered at once.
    log().clear();
    EXPECT_EQ(SendMessageW(b, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_EQ(log().of({WM_GETTEXTLENGTH}).size(), 1u);

    PostQuitMessage(7);
    ASSERT_TRUE(PostMessageW(b, WM_USER + 6, 6, 0));  // posted after the quit, still before it
    std::vector<std::pair<UINT, WPARAM>> got;
    BOOL more;
    while ((more = GetMessageW(&m, nullptr, 0, 0)) != 0) {
        ASSERT_NE(more, -1);
        got.emplace_back(m.message, m.wParam);
        (void)DispatchMessageW(&m);  // the log shows what was dispatched
    }
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, WPARAM(7));
    EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_USER + 1, 1}, {WM_USER + 5, 5}, {WM_USER + 6, 6}}));
    EXPECT_EQ(log().of({WM_USER + 1, WM_USER + 5, WM_USER + 6}),
              (Seen{{a, WM_USER + 1}, {a, WM_USER + 5}, {b, WM_USER + 6}}));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));  // the quit is taken once

    // A dead window's messages are dropped with it; a filter on a dead window fails.
    ASSERT_TRUE(PostMessageW(a, WM_USER + 7, 0, 0));
    EXPECT_TRUE(DestroyWindow(a));
    EXPECT_FALSE(PostMessageW(a, WM_USER + 8, 0, 0));
    EXPECT_EQ(GetMessageW(&m, a, 0, 0), -1);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(DestroyWindow(b));
}

TEST(Messages, TranslateAndDispatch) {
    TestClass cls(u"Keys", uitest::recordingProc);
    HWND h = cls.create();
    ASSERT_NE(h, nullptr);
    const MSG key{h, WM_KEYDOWN, 'Q', 0, 0, {}};
    EXPECT_TRUE(TranslateMessage(&key));
    const MSG enter{h, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(TranslateMessage(&enter));
    const MSG up{h, WM_KEYUP, 'Q', 0, 0, {}};
    EXPECT_TRUE(TranslateMessage(&up));  // a key message, though it makes no character
    const MSG other{h, WM_USER, 'Q', 0, 0, {}};
    EXPECT_FALSE(TranslateMessage(&other));
    std::vector<std::pair<UINT, WPARAM>> chars;
    for (const MSG& m : uitest::pump()) chars.emplace_back(m.message, m.wParam);
    EXPECT_EQ(chars, (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 'q'}, {WM_CHAR, '\r'}}));
    EXPECT_EQ(log().of({WM_CHAR}).size(), 2u);
    // A fake WM_TIMER naming a procedure calls nothing.
    const MSG fake{h, WM_TIMER, 1, reinterpret_cast<LPARAM>(&uitest::recordingProc), 0, {}};
    EXPECT_EQ(DispatchMessageW(&fake), 0);
    EXPECT_TRUE(DestroyWindow(h));
}

TEST(Messages, DestructionOrderOfParentChildrenAndOwnedWindows) {
    TestClass cls(u"Family", uitest::recordingProc);
    HWND parent = cls.create();
    HWND first = cls.create(WS_CHILD, parent, 1);
    HWND grandchild = cls.create(WS_CHILD, first, 2);
    HWND second = cls.create(WS_CHILD, parent, 3);
    HWND owned = cls.create(WS_POPUP, parent);
    ASSERT_TRUE(parent && first && grandchild && second && owned);
    log().clear();
    EXPECT_TRUE(DestroyWindow(parent));
    // Owned windows go first and whole; then WM_DESTROY top down, WM_NCDESTROY bottom up.
    EXPECT_EQ(log().of({WM_DESTROY, WM_NCDESTROY}), (Seen{{owned, WM_DESTROY},
                                                          {owned, WM_NCDESTROY},
                                                          {parent, WM_DESTROY},
                                                          {first, WM_DESTROY},
                                                          {grandchild, WM_DESTROY},
                                                          {second, WM_DESTROY},
                                                          {grandchild, WM_NCDESTROY},
                                                          {first, WM_NCDESTROY},
                                                          {second, WM_NCDESTROY},
                                                          {parent, WM_NCDESTROY}}));
    for (HWND h : {parent, first, grandchild, second, owned}) EXPECT_FALSE(IsWindow(h));
}

namespace {

// What the destroyed windows could still see while each message came.
std::vector<std::pair<UINT, bool>> g_childAlive;
HWND g_watchedChild = nullptr;

LRESULT CALLBACK watchingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if ((m == WM_DESTROY || m == WM_NCDESTROY) && g_watchedChild && h != g_watchedChild)
        g_childAlive.emplace_back(m, IsWindow(g_watchedChild) != FALSE);
    if (m == WM_DESTROY && h != g_watchedChild) {
        // Destroying a child from the parent's WM_DESTROY is allowed and changes nothing.
        EXPECT_TRUE(DestroyWindow(g_watchedChild));
        EXPECT_TRUE(IsWindow(g_watchedChild));
    }
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST(Messages, ChildrenLiveThroughTheParentsDestroyAndAreGoneByItsNcDestroy) {
    TestClass cls(u"Watching", watchingProc);
    HWND parent = cls.create();
    g_watchedChild = cls.create(WS_CHILD, parent, 1);
    ASSERT_TRUE(parent && g_watchedChild);
    g_childAlive.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_EQ(g_childAlive, (std::vector<std::pair<UINT, bool>>{{WM_DESTROY, true}, {WM_NCDESTROY, false}}));
    g_watchedChild = nullptr;
}

namespace {

WNDPROC g_base = nullptr;
WNDPROC g_firstSub = nullptr;

LRESULT CALLBACK baseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    log().add(h, m, w);
    if (m == WM_USER) return 1;
    return DefWindowProcW(h, m, w, l);
}

// Takes WM_USER itself, adds to the text on its way down, passes the rest on.
LRESULT CALLBACK firstSubProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) return 2;
    if (m == WM_SETTEXT) {
        const std::u16string marked = u"[" + std::u16string(reinterpret_cast<LPCWSTR>(l)) + u"]";
        return CallWindowProcW(g_base, h, m, w, reinterpret_cast<LPARAM>(marked.c_str()));
    }
    return CallWindowProcW(g_base, h, m, w, l);
}

LRESULT CALLBACK secondSubProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 1) return 3;
    return CallWindowProcW(g_firstSub, h, m, w, l);
}

}  // namespace

TEST(Messages, SubclassingThroughTheProcedureSlot) {
    TestClass cls(u"Subclassed", baseProc);
    HWND h = cls.create();
    ASSERT_NE(h, nullptr);
    g_base = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC));
    EXPECT_EQ(g_base, baseProc);
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(firstSubProc)),
              reinterpret_cast<LONG_PTR>(baseProc));
    g_firstSub = firstSubProc;
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(secondSubProc)),
              reinterpret_cast<LONG_PTR>(firstSubProc));

    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 3);  // the newest takes it
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 2);      // passed down one
    EXPECT_TRUE(SetWindowTextW(h, u"text"));            // down to the base and its default
    WCHAR text[16];
    EXPECT_EQ(GetWindowTextW(h, text, 16), 6);
    EXPECT_EQ(std::u16string(text), u"[text]");
    // Posted messages reach the subclass too.
    ASSERT_TRUE(PostMessageW(h, WM_USER, 0, 0));
    log().clear();
    (void)uitest::pump();  // the answer of a posted message goes nowhere
    EXPECT_TRUE(log().of({WM_USER}).empty());

    // Taking the subclasses off restores the class's own answers.
    (void)SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(baseProc));  // the old one is known
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 1);
    EXPECT_EQ(CallWindowProcW(nullptr, h, WM_USER, 0, 0), 0);
    EXPECT_TRUE(DestroyWindow(h));
}

namespace {

constexpr UINT kSetAndTrue = WM_USER + 10;
constexpr UINT kTrueOnly = WM_USER + 11;
constexpr UINT kSetAndFalse = WM_USER + 12;

INT_PTR CALLBACK resultDialogProc(HWND h, UINT m, WPARAM w, LPARAM) {
    switch (m) {
    case WM_NOTIFY:
    case kSetAndTrue: (void)SetWindowLongPtrW(h, DWLP_MSGRESULT, LONG_PTR(w)); return TRUE;  // the old result is of no use
    case kTrueOnly: return TRUE;
    case kSetAndFalse: (void)SetWindowLongPtrW(h, DWLP_MSGRESULT, 99); return FALSE;  // the old result is of no use
    case WM_CTLCOLORDLG: return 0x4321;
    case WM_COMMAND: log().add(h, m, w); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

TEST(Messages, DialogProcedureAnswersThroughMsgResult) {
    HWND dlg = CreateWindowExW(0, WC_DIALOG, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, uitest::testModule(),
                               nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(resultDialogProc)), 0);
    (void)SetWindowLongPtrW(dlg, DWLP_USER, 0x5150);  // the dialog's own word stays its own

    struct Case {
        UINT msg;
        WPARAM w;
        LRESULT expected;
    };
    const Case cases[] = {
        {WM_NOTIFY, 1234, 1234},       // set, TRUE: the result
        {kSetAndTrue, 77, 77},
        {kTrueOnly, 0, 0},             // TRUE alone: 0, not what the message before left
        {kSetAndFalse, 0, 0},          // FALSE: the default's answer, whatever was set
        {WM_CTLCOLORDLG, 0, 0x4321},   // answered by the value itself
        {WM_GETTEXTLENGTH, 0, 0},      // left to the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        EXPECT_EQ(SendMessageW(dlg, c.msg, c.w, 0), c.expected);
    }
    EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_USER), 0x5150);

    // Closing a dialog is its Cancel command, not its destruction.
    log().clear();
    EXPECT_EQ(SendMessageW(dlg, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(dlg));
    (void)uitest::pump();  // the command's answer goes nowhere
    EXPECT_EQ(log().of({WM_COMMAND}).size(), 1u);
    ASSERT_FALSE(log().entries().empty());
    EXPECT_EQ(log().entries().back().wParam, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    EXPECT_TRUE(DestroyWindow(dlg));
    log().clear();
}

namespace {

struct CrossThread {
    HWND mainWindow = nullptr;
    HWND theirWindow = nullptr;
    HANDLE ready = nullptr;
    std::atomic<bool> pumping{false};
    std::atomic<bool> answeredBeforePump{false};
    std::atomic<DWORD> answeringThread{0};
    std::atomic<DWORD> calledBackOn{0};
};
CrossThread* g_cross = nullptr;

// On the other thread: answers kOuter by asking the main thread's window, which the main
// thread, blocked in its own send, must answer meanwhile.
LRESULT CALLBACK theirProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kOuter) {
        if (!g_cross->pumping) g_cross->answeredBeforePump = true;
        g_cross->answeringThread = GetCurrentThreadId();
        return SendMessageW(g_cross->mainWindow, kInner, w * 2, 0) + 1;
    }
    if (m == kMiddle) {
        PostQuitMessage(int(w));
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

LRESULT CALLBACK mainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kInner) {
        g_cross->calledBackOn = GetCurrentThreadId();
        return LRESULT(w + 100);
    }
    return DefWindowProcW(h, m, w, l);
}

DWORD WINAPI theirThread(LPVOID) {
    g_cross->theirWindow = CreateWindowExW(0, u"Theirs", u"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                                           uitest::testModule(), nullptr);
    (void)SetEvent(g_cross->ready);  // the test's own event
    // Nothing is answered until this thread takes messages: wait until the send is waiting.
    for (int i = 0; i < int(kBound) && !(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE); ++i) Sleep(1);
    g_cross->pumping = true;
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) (void)DispatchMessageW(&m);  // answers go to the senders
    (void)DestroyWindow(g_cross->theirWindow);  // its own window: this cannot fail
    return DWORD(m.wParam);
}

}  // namespace

TEST(Messages, ASendToAnotherThreadIsAnsweredWhenThatThreadPumps) {
    TestClass mineCls(u"Mine", mainProc);
    TestClass theirCls(u"Theirs", theirProc);
    CrossThread cross;
    g_cross = &cross;
    cross.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    cross.mainWindow = mineCls.create();
    ASSERT_NE(cross.mainWindow, nullptr);
    DWORD theirId = 0;
    HANDLE t = CreateThread(nullptr, 0, theirThread, nullptr, 0, &theirId);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(WaitForSingleObject(cross.ready, kBound), WAIT_OBJECT_0);
    ASSERT_NE(cross.theirWindow, nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(cross.theirWindow, nullptr), theirId);

    // 20 * 2 + 100, plus one, computed on their thread with our answer in it.
    EXPECT_EQ(SendMessageW(cross.theirWindow, kOuter, 20, 0), 141);
    EXPECT_FALSE(cross.answeredBeforePump);
    EXPECT_EQ(cross.answeringThread, theirId);
    EXPECT_EQ(cross.calledBackOn, GetCurrentThreadId());

    // A post goes to their queue; their thread ends its loop with the code it carries.
    ASSERT_TRUE(PostMessageW(cross.theirWindow, kMiddle, 5, 0));
    ASSERT_EQ(WaitForSingleObject(t, kBound), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 5u);
    CloseHandle(t);
    CloseHandle(cross.ready);
    EXPECT_FALSE(IsWindow(cross.theirWindow));
    EXPECT_FALSE(PostThreadMessageW(theirId, WM_USER, 0, 0));  // the thread and its queue are gone
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));
    EXPECT_TRUE(DestroyWindow(cross.mainWindow));
    g_cross = nullptr;
}

namespace {

DWORD WINAPI leaveAWindowBehind(LPVOID p) {
    *static_cast<HWND*>(p) = CreateWindowExW(0, u"Left", u"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                                             uitest::testModule(), nullptr);
    return 0;
}

}  // namespace

TEST(Messages, AThreadsWindowsEndWithIt) {
    TestClass cls(u"Left", uitest::recordingProc);
    HWND left = nullptr;
    HANDLE t = CreateThread(nullptr, 0, leaveAWindowBehind, &left, 0, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(WaitForSingleObject(t, kBound), WAIT_OBJECT_0);
    CloseHandle(t);
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(IsWindow(left));
    EXPECT_EQ(SendMessageW(left, WM_USER, 0, 0), 0);  // nobody waits for an answer from the dead
}

TEST(Messages, AMessageWithoutADefaultIsNamedInTheDebuggerOutput) {
    TestClass cls(u"Quiet", DefWindowProcW);
    HWND h = cls.create();
    ASSERT_NE(h, nullptr);
    uitest::CapturedDebugOutput debug;
    struct Case {
        UINT msg;
        const char16_t* named;  // null: no line
    };
    const Case cases[] = {
        {WM_ERASEBKGND, u"WM_ERASEBKGND (0x0014)"},
        {WM_DRAWITEM, u"WM_DRAWITEM (0x002B)"},
        {0x03F0, u"message (0x03F0)"},  // a system number without a name here
        {WM_COMMAND, nullptr},
        {WM_TIMER, nullptr},
        {WM_USER + 5, nullptr},  // private messages answer 0 quietly
        {WM_APP + 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        const size_t before = debug.lines().size();
        EXPECT_EQ(SendMessageW(h, c.msg, 0, 0), 0);
        const auto lines = debug.lines();
        ASSERT_EQ(lines.size(), before + (c.named ? 1 : 0));
        if (c.named) {
            EXPECT_NE(lines.back().find(c.named), std::u16string::npos);
            EXPECT_NE(lines.back().find(u"\"Quiet\""), std::u16string::npos);
        }
    }
    EXPECT_EQ(SendMessageW(h, WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_EQ(debug.lines().size(), 3u);  // the three named above, no more
    EXPECT_TRUE(DestroyWindow(h));
}

namespace {

std::vector<UINT> g_parentGot;

LRESULT CALLBACK parentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CONTEXTMENU || m == WM_HELP || m == WM_SETCURSOR) {
        g_parentGot.push_back(m);
        return TRUE;
    }
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST(Messages, DefaultHandsChildMessagesToTheParent) {
    TestClass parentCls(u"Parent", parentProc);
    TestClass childCls(u"Child", DefWindowProcW);
    HWND parent = parentCls.create();
    HWND child = childCls.create(WS_CHILD, parent, 4);
    ASSERT_TRUE(parent && child);
    g_parentGot.clear();
    EXPECT_EQ(SendMessageW(child, WM_CONTEXTMENU, WPARAM(child), 0), TRUE);
    EXPECT_EQ(SendMessageW(child, WM_HELP, 0, 0), TRUE);
    EXPECT_EQ(SendMessageW(child, WM_SETCURSOR, WPARAM(child), 0), TRUE);
    EXPECT_EQ(g_parentGot, (std::vector<UINT>{WM_CONTEXTMENU, WM_HELP, WM_SETCURSOR}));
    // WM_CLOSE destroys a plain window.
    EXPECT_EQ(SendMessageW(parent, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
}

TEST(RegisteredMessages, OneNumberPerNameWithoutRegardToCase) {
    const UINT first = RegisterWindowMessageW(u"M714e_Test_Message_One");
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(first, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageW(u"m714e_test_message_ONE"), first);
    const UINT second = RegisterWindowMessageW(u"M714e_Test_Message_Two");
    EXPECT_GE(second, 0xC000u);
    EXPECT_NE(second, first);
    for (const char16_t* none : {u"", static_cast<const char16_t*>(nullptr)}) {
        SetLastError(0);
        EXPECT_EQ(RegisterWindowMessageW(none), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}
