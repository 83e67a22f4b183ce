// The mouse as the test API moves it: the capture and WM_CAPTURECHANGED, TrackMouseEvent's leave
// and hover notices on the platform clock, GetCursorPos, and the cursor WM_SETCURSOR chooses.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <memory>
#include <vector>

#include "plat_ui_testing.h"
#include "ui_fixture.h"
#include "win/plat_clock.h"

using uitest::TestClass;
namespace ui = plat::ui::testing;

namespace {

struct Seen {
    HWND hwnd;
    UINT msg;
    LPARAM lParam;
};
std::vector<Seen> g_seen;
HCURSOR g_claim = nullptr;  // the cursor g_claimer's WM_SETCURSOR sets, claiming the message
HWND g_claimer = nullptr;

LRESULT CALLBACK mouseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_MOUSELEAVE:
    case WM_MOUSEHOVER: g_seen.push_back({h, m, l}); break;
    case WM_SETCURSOR:
        if (g_claim && h == g_claimer) {
            (void)SetCursor(g_claim);
            return TRUE;
        }
        break;
    default: break;
    }
    return DefWindowProcW(h, m, w, l);
}

std::vector<Seen> seenOf(UINT msg) {
    std::vector<Seen> out;
    for (const Seen& s : g_seen)
        if (s.msg == msg) out.push_back(s);
    return out;
}

// Two shown windows side by side, A framed and B bare, of one class; the record empties first.
struct Mouse : ::testing::Test {
    TestClass cls{u"MouseWindows", mouseProc};
    HWND a = nullptr, b = nullptr;
    void SetUp() override {
        g_seen.clear();
        g_claim = nullptr;
        a = CreateWindowExW(0, cls.name(), u"A", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                            uitest::testModule(), nullptr);
        b = CreateWindowExW(0, cls.name(), u"B", WS_POPUP | WS_VISIBLE, 300, 10, 100, 100, nullptr, nullptr,
                            uitest::testModule(), nullptr);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        (void)uitest::pump();
        g_seen.clear();
    }
    void TearDown() override {
        (void)ReleaseCapture();
        if (IsWindow(a)) { EXPECT_TRUE(DestroyWindow(a)); }
        if (IsWindow(b)) { EXPECT_TRUE(DestroyWindow(b)); }
        (void)uitest::pump();
        (void)SetCursor(nullptr);
        g_seen.clear();
        g_claim = nullptr;
        g_claimer = nullptr;
    }
};

struct MouseOnTheClock : Mouse {
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    void SetUp() override {
        plat::setClock(clock);
        Mouse::SetUp();
    }
    void TearDown() override {
        Mouse::TearDown();
        plat::setClock(nullptr);
    }
};

}  // namespace

TEST_F(Mouse, GetCursorPosIsWhereTheTestApiPutTheMouse) {
    ASSERT_TRUE(ui::moveMouse(a, 5, 7));
    POINT expected{5, 7}, at{};
    ASSERT_TRUE(ClientToScreen(a, &expected));
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, expected.x);
    EXPECT_EQ(at.y, expected.y);
    EXPECT_GT(at.y, 10 + 5) << "the client of a framed window is below its caption";
    ASSERT_TRUE(ui::clickAt(b, 3, 4));
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, 303);
    EXPECT_EQ(at.y, 14);
    EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_F(Mouse, ACapturedWindowGetsTheMovesOutsideItAndIsToldWhenItLosesThem) {
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    // The mouse over B: A gets the move, at B's point in A's client coordinates.
    ASSERT_TRUE(ui::moveMouse(b, 20, 30));
    std::vector<Seen> moves = seenOf(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].hwnd, a);
    POINT inA{20, 30};
    (void)MapWindowPoints(b, a, &inA, 1);  // both are alive
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(inA.x, inA.y));
    EXPECT_GT(inA.x, 200) << "the point is outside A";
    // B takes it: A is told who has it now; B lets go: B is told of none.
    EXPECT_EQ(SetCapture(b), a);
    ASSERT_TRUE(ReleaseCapture());
    const std::vector<Seen> changes = seenOf(WM_CAPTURECHANGED);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].hwnd, a);
    EXPECT_EQ(changes[0].lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(changes[1].hwnd, b);
    EXPECT_EQ(changes[1].lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // Without the capture the moves go where the mouse is.
    g_seen.clear();
    ASSERT_TRUE(ui::moveMouse(b, 1, 1));
    moves = seenOf(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].hwnd, b);
    // A window that goes lets go.
    EXPECT_EQ(SetCapture(a), nullptr);
    ASSERT_TRUE(DestroyWindow(a));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Mouse, TmeLeaveGivesOneMouseLeaveAndNoneOnceCancelled) {
    const struct {
        const char* name;
        bool cancel;
        size_t leaves;
    } cases[] = {{"tracked", false, 1}, {"cancelled", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_seen.clear();
        ASSERT_TRUE(ui::moveMouse(a, 10, 10));
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, a, 0};
        ASSERT_TRUE(TrackMouseEvent(&t));
        TRACKMOUSEEVENT q{sizeof(q), TME_QUERY, nullptr, 0};
        ASSERT_TRUE(TrackMouseEvent(&q));
        EXPECT_EQ(q.dwFlags, DWORD(TME_LEAVE));
        EXPECT_EQ(q.hwndTrack, a);
        if (c.cancel) {
            TRACKMOUSEEVENT off{sizeof(off), TME_LEAVE | TME_CANCEL, a, 0};
            ASSERT_TRUE(TrackMouseEvent(&off));
        }
        ASSERT_TRUE(ui::moveMouse(a, 12, 12));  // still inside: nothing
        (void)uitest::pump();
        EXPECT_TRUE(seenOf(WM_MOUSELEAVE).empty());
        ASSERT_TRUE(ui::moveMouse(b, 5, 5));
        ASSERT_TRUE(ui::moveMouse(b, 6, 6));
        ASSERT_TRUE(ui::moveMouse(a, 10, 10));
        ASSERT_TRUE(ui::moveMouse(b, 5, 5));
        (void)uitest::pump();
        const std::vector<Seen> leaves = seenOf(WM_MOUSELEAVE);
        EXPECT_EQ(leaves.size(), c.leaves);
        for (const Seen& s : leaves) EXPECT_EQ(s.hwnd, a);
    }
    TRACKMOUSEEVENT bad{sizeof(TRACKMOUSEEVENT) - 1, TME_LEAVE, a, 0};
    EXPECT_FALSE(TrackMouseEvent(&bad));
}

TEST_F(MouseOnTheClock, TmeHoverTellsOnceTheMouseHasRestedItsTime) {
    ASSERT_TRUE(ui::moveMouse(a, 30, 20));
    TRACKMOUSEEVENT t{sizeof(t), TME_HOVER, a, 100};
    ASSERT_TRUE(TrackMouseEvent(&t));
    clock->advance(60);
    (void)uitest::pump();
    ASSERT_TRUE(ui::moveMouse(a, 31, 21));  // the rest starts again here
    clock->advance(60);
    (void)uitest::pump();
    EXPECT_TRUE(seenOf(WM_MOUSEHOVER).empty());
    clock->advance(40);
    (void)uitest::pump();
    std::vector<Seen> hovers = seenOf(WM_MOUSEHOVER);
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0].hwnd, a);
    EXPECT_EQ(hovers[0].lParam, MAKELPARAM(31, 21));
    // Told once: no more however long it rests.
    clock->advance(1000);
    (void)uitest::pump();
    EXPECT_EQ(seenOf(WM_MOUSEHOVER).size(), 1u);
    // Cancelled before its time, nothing comes.
    ASSERT_TRUE(TrackMouseEvent(&t));
    TRACKMOUSEEVENT off{sizeof(off), TME_HOVER | TME_CANCEL, a, 0};
    ASSERT_TRUE(TrackMouseEvent(&off));
    clock->advance(1000);
    (void)uitest::pump();
    EXPECT_EQ(seenOf(WM_MOUSEHOVER).size(), 1u);
}

TEST_F(Mouse, WmSetCursorFromTheTestApiLeavesTheCursorItChose) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW), hand = LoadCursorW(nullptr, IDC_HAND),
            wait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(arrow, hand);
    EXPECT_NE(hand, wait);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), hand) << "system cursors are shared";
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    // The window's procedure sets the hand: it is the cursor now, after a move and a click.
    g_claim = hand;
    g_claimer = a;
    ASSERT_TRUE(ui::moveMouse(a, 10, 10));
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_EQ(SetCursor(wait), hand);
    ASSERT_TRUE(ui::click(a));
    EXPECT_EQ(GetCursor(), hand);
    // Left to the default: a child's parent is asked first, and claims it.
    HWND child = CreateWindowExW(0, cls.name(), u"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a, nullptr,
                                 uitest::testModule(), nullptr);
    ASSERT_NE(child, nullptr);
    (void)SetCursor(wait);
    ASSERT_TRUE(ui::moveMouse(child, 2, 2));
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_TRUE(DestroyCursor(hand)) << "a shared cursor stays";
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), hand);
}

TEST(MouseCursor, TheClassCursorShowsInTheClient) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = uitest::testModule();
    wc.hCursor = LoadCursorW(nullptr, IDC_WAIT);
    wc.lpszClassName = u"MouseClassCursor";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND h = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                             wc.hInstance, nullptr);
    ASSERT_NE(h, nullptr);
    (void)SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    ASSERT_TRUE(ui::moveMouse(h, 5, 5));
    EXPECT_EQ(GetCursor(), wc.hCursor);
    ASSERT_TRUE(DestroyWindow(h));
    ASSERT_TRUE(UnregisterClassW(wc.lpszClassName, wc.hInstance));
    (void)SetCursor(nullptr);
}
