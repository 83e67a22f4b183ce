// Places and coordinates: SetWindowPos and what it sends, the z-order, placements, the mapping
// between windows and the screen, which window lies at a point, finding windows by class and
// title, the foreground window and the time of the last message.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui_fixture.h"
#include "win/plat_clock.h"

using uitest::TestClass;

namespace {

struct PosSeen {
    UINT msg;
    WINDOWPOS pos;  // of WM_WINDOWPOSCHANGING / CHANGED
    LPARAM lParam;  // of WM_MOVE / WM_SIZE
};
std::vector<PosSeen> g_seen;
int g_clampWidth = 0;  // when set, WM_WINDOWPOSCHANGING keeps the width at most this

LRESULT CALLBACK placeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_WINDOWPOSCHANGING:
        if (g_clampWidth) {
            auto* wp = reinterpret_cast<WINDOWPOS*>(l);
            wp->cx = std::min(wp->cx, g_clampWidth);
        }
        [[fallthrough]];
    case WM_WINDOWPOSCHANGED: g_seen.push_back({m, *reinterpret_cast<WINDOWPOS*>(l), 0}); break;
    case WM_MOVE:
    case WM_SIZE: g_seen.push_back({m, WINDOWPOS{}, l}); break;
    default: break;
    }
    return DefWindowProcW(h, m, w, l);
}

std::vector<UINT> messagesSeen() {
    std::vector<UINT> out;
    for (const PosSeen& p : g_seen) out.push_back(p.msg);
    return out;
}

HWND make(const TestClass& cls, DWORD style, HWND parent, RECT r, LPCWSTR text = u"") {
    return CreateWindowExW(0, cls.name(), text, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           nullptr, uitest::testModule(), nullptr);
}

// A top-level window at (100, 50), 200 x 150, a child at (20, 10) and a grandchild at (5, 6).
struct Family {
    TestClass cls{u"Placed", placeProc};
    HWND top = make(cls, WS_POPUP | WS_VISIBLE, nullptr, {100, 50, 300, 200});
    HWND child = make(cls, WS_CHILD | WS_VISIBLE, top, {20, 10, 120, 70});
    HWND grandchild = make(cls, WS_CHILD | WS_VISIBLE, child, {5, 6, 25, 26});
    Family() { g_seen.clear(); }
    ~Family() {
        EXPECT_TRUE(DestroyWindow(top));
        g_seen.clear();
        g_clampWidth = 0;
    }
};

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(Places, MapWindowPointsAddsTheOffsetsItAnswersAndMapsBack) {
    Family f;
    const struct {
        HWND from, to;
        int dx, dy;
    } cases[] = {
        {f.grandchild, f.top, 25, 16},  {f.top, f.grandchild, -25, -16}, {f.child, nullptr, 120, 60},
        {nullptr, f.child, -120, -60}, {f.child, f.child, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        POINT pts[2] = {{1, 2}, {30, 40}};
        const int answer = MapWindowPoints(c.from, c.to, pts, 2);
        EXPECT_EQ(short(LOWORD(answer)), c.dx);
        EXPECT_EQ(short(HIWORD(answer)), c.dy);
        EXPECT_EQ(pts[0].x, 1 + c.dx);
        EXPECT_EQ(pts[1].y, 40 + c.dy);
        (void)MapWindowPoints(c.to, c.from, pts, 2);
        EXPECT_EQ(pts[0].x, 1);
        EXPECT_EQ(pts[0].y, 2);
        EXPECT_EQ(pts[1].x, 30);
        EXPECT_EQ(pts[1].y, 40);
    }
    // The client's origin on the screen is where GetWindowRect puts the window.
    for (HWND h : {f.top, f.child, f.grandchild}) {
        POINT origin{0, 0}, back{};
        ASSERT_TRUE(ClientToScreen(h, &origin));
        RECT r{};
        ASSERT_TRUE(GetWindowRect(h, &r));
        EXPECT_EQ(origin.x, r.left);
        EXPECT_EQ(origin.y, r.top);
        back = origin;
        ASSERT_TRUE(ScreenToClient(h, &back));
        EXPECT_EQ(back.x, 0);
        EXPECT_EQ(back.y, 0);
    }
    POINT p{};
    HWND dead = make(f.cls, WS_POPUP, nullptr, {0, 0, 1, 1});
    ASSERT_TRUE(DestroyWindow(dead));
    EXPECT_FALSE(ClientToScreen(dead, &p));
    EXPECT_EQ(MapWindowPoints(dead, nullptr, &p, 1), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(Places, SetWindowPosSendsWhatChanged) {
    const struct {
        const char* name;
        int x, y, cx, cy;
        UINT flags;
        std::vector<UINT> sent;
        RECT after;  // in the parent's client
    } cases[] = {
        {"size only", 99, 99, 40, 30, SWP_NOMOVE | SWP_NOZORDER,
         {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}, {20, 10, 60, 40}},
        {"move only", 30, 35, 1, 1, SWP_NOSIZE | SWP_NOZORDER,
         {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}, {30, 35, 130, 95}},
        {"both", 0, 0, 10, 10, SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, {0, 0, 10, 10}},
        {"the same place", 20, 10, 100, 60, SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}, {20, 10, 120, 70}},
        {"no changing notice", 20, 10, 50, 60, SWP_NOZORDER | SWP_NOSENDCHANGING,
         {WM_WINDOWPOSCHANGED, WM_SIZE}, {20, 10, 70, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Family f;
        ASSERT_TRUE(SetWindowPos(f.child, nullptr, c.x, c.y, c.cx, c.cy, c.flags));
        EXPECT_EQ(messagesSeen(), c.sent);
        RECT r{};
        ASSERT_TRUE(GetWindowRect(f.child, &r));
        EXPECT_TRUE(same(r, RECT{c.after.left + 100, c.after.top + 50, c.after.right + 100, c.after.bottom + 50}));
        for (const PosSeen& p : g_seen) {
            if (p.msg == WM_SIZE) {
                EXPECT_EQ(LOWORD(p.lParam), c.after.right - c.after.left);
                EXPECT_EQ(HIWORD(p.lParam), c.after.bottom - c.after.top);
            }
            if (p.msg == WM_MOVE) {
                EXPECT_EQ(LOWORD(p.lParam), c.after.left);
                EXPECT_EQ(HIWORD(p.lParam), c.after.top);
            }
        }
    }
}

TEST(Places, TheChangingNoticeMayChangeThePlaceAndMoveWindowTakesTheSamePath) {
    Family f;
    g_clampWidth = 50;
    ASSERT_TRUE(MoveWindow(f.child, 1, 2, 80, 30, TRUE));
    EXPECT_EQ(messagesSeen(), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    RECT r{};
    ASSERT_TRUE(GetClientRect(f.child, &r));
    EXPECT_TRUE(same(r, RECT{0, 0, 50, 30}));
    ASSERT_EQ(g_seen.size(), 4u);
    EXPECT_EQ(g_seen[0].pos.hwnd, f.child);
    EXPECT_TRUE(g_seen[0].pos.flags & SWP_NOZORDER);
    EXPECT_EQ(g_seen[1].pos.cx, 50);
    // Repainted when asked: all of its client is owed; without, nothing.
    (void)uitest::pump();
    RECT owed{};
    ASSERT_TRUE(MoveWindow(f.child, 1, 2, 60, 40, FALSE));
    EXPECT_FALSE(GetUpdateRect(f.child, &owed, FALSE));
    ASSERT_TRUE(MoveWindow(f.child, 1, 2, 40, 45, TRUE));
    EXPECT_TRUE(GetUpdateRect(f.child, &owed, FALSE));
    EXPECT_TRUE(same(owed, RECT{0, 0, 40, 45}));
    // The part of the parent it left is the parent's to paint.
    EXPECT_TRUE(GetUpdateRect(f.top, &owed, FALSE));
    EXPECT_TRUE(same(owed, RECT{41, 2, 51, 42})) << owed.left << " " << owed.top << " " << owed.right << " " << owed.bottom;
}

TEST(Places, ZOrderShowAndHideFlags) {
    TestClass cls(u"Placed", placeProc);
    HWND parent = make(cls, WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
    HWND a = make(cls, WS_CHILD | WS_VISIBLE, parent, {0, 0, 50, 50});
    HWND b = make(cls, WS_CHILD | WS_VISIBLE, parent, {10, 10, 60, 60});
    HWND c = make(cls, WS_CHILD | WS_VISIBLE, parent, {20, 20, 70, 70});
    auto order = [&] {
        std::vector<HWND> out;
        for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
        return out;
    };
    EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));  // the first made is on top, as in a dialog
    const struct {
        HWND move, after;
        std::vector<HWND> order;
    } cases[] = {
        {c, HWND_TOP, {c, a, b}},
        {c, HWND_BOTTOM, {a, b, c}},
        {a, b, {b, a, c}},
        {c, b, {b, c, a}},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(SetWindowPos(k.move, k.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        EXPECT_EQ(order(), k.order);
    }
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), nullptr);
    // The window at a point is the top one there, unless skipped.
    EXPECT_EQ(ChildWindowFromPoint(parent, POINT{25, 25}), b);
    EXPECT_EQ(ChildWindowFromPoint(parent, POINT{95, 95}), parent);
    EXPECT_EQ(ChildWindowFromPoint(parent, POINT{150, 5}), nullptr);
    ASSERT_TRUE(SetWindowPos(b, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW));
    EXPECT_FALSE(IsWindowVisible(b));
    EXPECT_EQ(ChildWindowFromPointEx(parent, POINT{25, 25}, CWP_ALL), b);
    EXPECT_EQ(ChildWindowFromPointEx(parent, POINT{25, 25}, CWP_SKIPINVISIBLE), c);
    (void)EnableWindow(c, FALSE);
    EXPECT_EQ(ChildWindowFromPointEx(parent, POINT{25, 25}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED), a);
    EXPECT_EQ(WindowFromPoint(POINT{25, 25}), a);
    EXPECT_EQ(WindowFromPoint(POINT{95, 95}), parent);
    ASSERT_TRUE(SetWindowPos(b, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW));
    EXPECT_TRUE(IsWindowVisible(b));
    EXPECT_EQ(WindowFromPoint(POINT{25, 25}), b);
    EXPECT_TRUE(DestroyWindow(parent));
}

TEST(Places, TopLevelWindowsTheirZOrderAndTheForeground) {
    TestClass cls(u"Placed", placeProc);
    HWND first = make(cls, WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100}, u"First");
    HWND second = make(cls, WS_POPUP | WS_VISIBLE, nullptr, {50, 50, 150, 150}, u"Second");
    HWND inside = make(cls, WS_CHILD | WS_VISIBLE, first, {60, 60, 90, 90});
    EXPECT_EQ(WindowFromPoint(POINT{70, 70}), second);  // the newer is on top
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first);
    ASSERT_TRUE(SetForegroundWindow(inside));  // a child stands for its top-level window
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_EQ(WindowFromPoint(POINT{70, 70}), inside);  // activated, it came to the top
    // A topmost window stays above whatever comes to the top after it.
    ASSERT_TRUE(SetWindowPos(second, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_EQ(GetForegroundWindow(), first);
    ASSERT_TRUE(SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(WindowFromPoint(POINT{70, 70}), second);
    EXPECT_TRUE(GetWindowLongW(second, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ASSERT_TRUE(SetWindowPos(second, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(GetForegroundWindow(), second);
    EXPECT_EQ(WindowFromPoint(POINT{200, 200}), nullptr);
    // Found by class (name or atom) and title, without regard to case; children are not looked at.
    EXPECT_EQ(FindWindowW(u"PLACED", u"first"), first);
    EXPECT_EQ(FindWindowW(MAKEINTATOM(cls.atom()), nullptr), second);  // the top one of the class
    EXPECT_EQ(FindWindowW(nullptr, u"Second"), second);
    EXPECT_EQ(FindWindowW(u"Placed", u"Third"), nullptr);
    EXPECT_EQ(FindWindowW(u"Other", nullptr), nullptr);
    EXPECT_TRUE(DestroyWindow(second));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_TRUE(DestroyWindow(first));
}

TEST(Places, PlacementIsTheNormalPlaceInFortyFourBytes) {
    Family f;
    WINDOWPLACEMENT wp{};
    ASSERT_TRUE(GetWindowPlacement(f.top, &wp));
    EXPECT_EQ(wp.length, 44u);
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWNORMAL));
    EXPECT_TRUE(same(wp.rcNormalPosition, RECT{100, 50, 300, 200}));
    ASSERT_TRUE(GetWindowPlacement(f.child, &wp));
    EXPECT_TRUE(same(wp.rcNormalPosition, RECT{20, 10, 120, 70}));  // in the parent's client
    wp.rcNormalPosition = RECT{0, 0, 30, 20};
    wp.length = 40;
    EXPECT_FALSE(SetWindowPlacement(f.child, &wp));
    wp.length = sizeof(wp);
    wp.showCmd = SW_HIDE;
    ASSERT_TRUE(SetWindowPlacement(f.child, &wp));
    RECT r{};
    ASSERT_TRUE(GetWindowRect(f.child, &r));
    EXPECT_TRUE(same(r, RECT{100, 50, 130, 70}));
    EXPECT_FALSE(IsWindowVisible(f.child));
    ASSERT_TRUE(GetWindowPlacement(f.child, &wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_HIDE));
}

TEST(Places, GetMessageTimeIsTheLastMessagesTimeOnThePlatformClock) {
    struct ManualTime {
        std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
        ManualTime() { plat::setClock(clock); }
        ~ManualTime() { plat::setClock(nullptr); }
    } time;
    auto& clock = time.clock;
    TestClass cls(u"Placed", placeProc);
    HWND h = make(cls, WS_POPUP, nullptr, {0, 0, 10, 10});
    const DWORD posted = GetTickCount();
    ASSERT_TRUE(PostMessageW(h, WM_APP, 0, 0));
    clock->advance(250);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(DWORD(GetMessageTime()), posted);
    ASSERT_TRUE(PostMessageW(h, WM_APP, 0, 0));
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(DWORD(GetMessageTime()), posted + 250);
    EXPECT_TRUE(DestroyWindow(h));
}
