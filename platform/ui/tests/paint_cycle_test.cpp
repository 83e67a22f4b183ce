// The paint cycle: update regions kept per window, WM_PAINT given by the loop after posted
// messages and before a due timer, BeginPaint's erase, rectangle and clip, the scripted modal
// step after the paints, and pictures that show what windows draw in WM_PAINT (read by PIL).
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialog_template.h"
#include "plat_ui.h"
#include "test_python.h"
#include "ui_fixture.h"
#include "win/plat_clock.h"

namespace fs = std::filesystem;
using uitest::TestClass;

namespace {

struct Painted {
    HWND hwnd;
    UINT msg;   // WM_ERASEBKGND or WM_PAINT
    RECT rect;  // rcPaint of a WM_PAINT; the clip box of the DC either way in clip
    RECT clip;
    BOOL erase;  // fErase of a WM_PAINT
};
std::vector<Painted> g_painted;
COLORREF g_square = RGB(255, 0, 0);  // what the square-drawing window paints its square with
COLORREF g_face = RGB(0, 255, 0);    // what the face-painting window fills its client with
LRESULT g_eraseAnswer = 1;

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string text(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

// Paints through BeginPaint only, noting what it was handed; erasing answers g_eraseAnswer.
LRESULT CALLBACK notingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    uitest::log().add(h, m, w);
    if (m == WM_ERASEBKGND) {
        RECT clip{};
        (void)GetClipBox(reinterpret_cast<HDC>(w), &clip);
        g_painted.push_back({h, m, RECT{}, clip, FALSE});
        return g_eraseAnswer;
    }
    if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(h, &ps);
    RECT clip{};
    if (dc) (void)GetClipBox(dc, &clip);
    g_painted.push_back({h, m, ps.rcPaint, clip, ps.fErase});
    if (dc) (void)EndPaint(h, &ps);
    return 0;
}

// A window whose only drawing is a square of g_square at (10, 10)-(40, 40), in WM_PAINT.
LRESULT CALLBACK squareProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
    PAINTSTRUCT ps;
    if (HDC dc = BeginPaint(h, &ps)) {
        const RECT square{10, 10, 40, 40};
        HBRUSH b = CreateSolidBrush(g_square);
        (void)FillRect(dc, &square, b);
        (void)DeleteObject(b);
        (void)EndPaint(h, &ps);
    }
    return 0;
}

// A window that paints its square through GetDC inside its paint instead of BeginPaint's DC.
LRESULT CALLBACK windowDcProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
    PAINTSTRUCT ps;
    if (BeginPaint(h, &ps)) {
        if (HDC dc = GetDC(h)) {
            const RECT square{10, 10, 40, 40};
            HBRUSH b = CreateSolidBrush(g_square);
            (void)FillRect(dc, &square, b);
            (void)DeleteObject(b);
            (void)ReleaseDC(h, dc);
        }
        (void)EndPaint(h, &ps);
    }
    return 0;
}

// A window that fills all its client with g_face in WM_PAINT.
LRESULT CALLBACK faceProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
    PAINTSTRUCT ps;
    if (HDC dc = BeginPaint(h, &ps)) {
        RECT r{};
        (void)GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(g_face);
        (void)FillRect(dc, &r, b);
        (void)DeleteObject(b);
        (void)EndPaint(h, &ps);
    }
    return 0;
}

std::vector<Painted> paintsOf(HWND h) {
    std::vector<Painted> out;
    for (const Painted& p : g_painted)
        if (p.hwnd == h) out.push_back(p);
    return out;
}

class PaintCycle : public ::testing::Test {
protected:
    void SetUp() override {
        g_painted.clear();
        g_eraseAnswer = 1;
    }
    void TearDown() override { g_painted.clear(); }
    // A shown window of the class, 100 x 80 at (0, 0), with what its showing owed painted.
    HWND shown(const TestClass& cls, DWORD style = WS_POPUP, HWND parent = nullptr, RECT place = {0, 0, 100, 80}) {
        HWND h = CreateWindowExW(0, cls.name(), u"", style | WS_VISIBLE, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, parent, nullptr,
                                 uitest::testModule(), nullptr);
        EXPECT_NE(h, nullptr);
        (void)uitest::pump();
        g_painted.clear();
        return h;
    }
};

}  // namespace

TEST_F(PaintCycle, InvalidationsBeforeOnePumpGiveOnePaintOfTheirUnion) {
    const struct {
        const char* name;
        std::vector<RECT> invalid;  // empty: the whole client (a null rectangle)
        BOOL erase;
        RECT paint;
    } cases[] = {
        {"the whole client, erased", {}, TRUE, {0, 0, 100, 80}},
        {"two rectangles", {{10, 10, 20, 20}, {50, 30, 60, 70}}, TRUE, {10, 10, 60, 70}},
        {"without erase", {{0, 0, 30, 30}}, FALSE, {0, 0, 30, 30}},
        {"beyond the client", {{90, 70, 200, 200}}, TRUE, {90, 70, 100, 80}},
    };
    TestClass cls(u"Noting", notingProc);
    HWND h = shown(cls);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_painted.clear();
        if (c.invalid.empty()) {
            ASSERT_TRUE(InvalidateRect(h, nullptr, c.erase));
        }
        for (const RECT& r : c.invalid) ASSERT_TRUE(InvalidateRect(h, &r, c.erase));
        RECT owed{};
        EXPECT_TRUE(GetUpdateRect(h, &owed, FALSE));
        EXPECT_TRUE(same(owed, c.paint)) << text(owed);
        EXPECT_EQ(GetQueueStatus(QS_PAINT), DWORD(QS_PAINT << 16 | QS_PAINT));
        (void)uitest::pump();
        const std::vector<Painted> got = paintsOf(h);
        ASSERT_EQ(got.size(), c.erase ? 2u : 1u);
        if (c.erase) {
            EXPECT_EQ(got[0].msg, UINT(WM_ERASEBKGND));
            EXPECT_TRUE(same(got[0].clip, c.paint)) << text(got[0].clip);
        }
        EXPECT_EQ(got.back().msg, UINT(WM_PAINT));
        EXPECT_TRUE(same(got.back().rect, c.paint)) << text(got.back().rect);
        EXPECT_TRUE(same(got.back().clip, c.paint)) << text(got.back().clip);
        EXPECT_FALSE(got.back().erase);  // erased by WM_ERASEBKGND, or not asked
        // Painted: nothing is owed any more.
        EXPECT_FALSE(GetUpdateRect(h, &owed, FALSE));
        EXPECT_EQ(GetQueueStatus(QS_PAINT), 0u);
    }
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(PaintCycle, AnEraseLeftUndoneIsThePaintsToDo) {
    TestClass cls(u"Noting", notingProc);
    HWND h = shown(cls);
    g_eraseAnswer = 0;
    ASSERT_TRUE(InvalidateRect(h, nullptr, TRUE));
    (void)uitest::pump();
    const std::vector<Painted> got = paintsOf(h);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[1].erase);
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(PaintCycle, ValidationTakesAwayWhatIsOwed) {
    TestClass cls(u"Noting", notingProc);
    HWND h = shown(cls);
    const RECT square{0, 0, 50, 50}, left{0, 0, 25, 50};
    RECT owed{};
    // The whole of it validated: no paint comes.
    ASSERT_TRUE(InvalidateRect(h, &square, TRUE));
    ASSERT_TRUE(ValidateRect(h, nullptr));
    EXPECT_FALSE(GetUpdateRect(h, &owed, FALSE));
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    // Part of it: the rest is painted.
    ASSERT_TRUE(InvalidateRect(h, &square, FALSE));
    ASSERT_TRUE(ValidateRect(h, &left));
    EXPECT_TRUE(GetUpdateRect(h, &owed, FALSE));
    EXPECT_TRUE(same(owed, RECT{25, 0, 50, 50})) << text(owed);
    // Regions: a second square validated through a region, the update region read back.
    HRGN lower = CreateRectRgn(25, 25, 50, 50);
    ASSERT_TRUE(ValidateRgn(h, lower));
    HRGN now = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(h, now, FALSE), SIMPLEREGION);
    HRGN expected = CreateRectRgn(25, 0, 50, 25);
    EXPECT_TRUE(EqualRgn(now, expected));
    ASSERT_TRUE(InvalidateRgn(h, lower, FALSE));
    EXPECT_EQ(GetUpdateRgn(h, now, FALSE), SIMPLEREGION);  // the two halves: one rectangle again
    EXPECT_TRUE(PtInRegion(now, 30, 40));
    for (HRGN r : {lower, now, expected}) EXPECT_TRUE(DeleteObject(r));
    (void)uitest::pump();
    ASSERT_EQ(paintsOf(h).size(), 1u);
    EXPECT_TRUE(same(paintsOf(h)[0].rect, RECT{25, 0, 50, 50}));
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(PaintCycle, PaintComesAfterPostedMessagesAndBeforeADueTimer) {
    struct ManualTime {
        std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
        ManualTime() { plat::setClock(clock); }
        ~ManualTime() { plat::setClock(nullptr); }
    } time;
    auto& clock = time.clock;
    TestClass cls(u"Noting", notingProc);
    HWND h = shown(cls);
    ASSERT_EQ(SetTimer(h, 1, 100, nullptr), UINT_PTR(1));
    clock->advance(100);
    ASSERT_TRUE(InvalidateRect(h, nullptr, FALSE));
    ASSERT_TRUE(PostMessageW(h, WM_APP, 0, 0));
    std::vector<UINT> order;
    MSG m;
    for (int i = 0; i < 3 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        order.push_back(m.message);
        (void)DispatchMessageW(&m);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_APP, WM_PAINT, WM_TIMER}));
    // A filter that leaves WM_PAINT out passes it by.
    ASSERT_TRUE(InvalidateRect(h, nullptr, FALSE));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(PeekMessageW(&m, h, WM_PAINT, WM_PAINT, PM_REMOVE));
    // Not taken off by PM_REMOVE: owed until painted.
    EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_PAINT));
    (void)DispatchMessageW(&m);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(PaintCycle, UpdateWindowAndRedrawWindowPaintAtOnce) {
    TestClass cls(u"Noting", notingProc);
    HWND h = shown(cls);
    // Nothing owed: UpdateWindow sends nothing.
    EXPECT_TRUE(UpdateWindow(h));
    EXPECT_TRUE(g_painted.empty());
    ASSERT_TRUE(InvalidateRect(h, nullptr, TRUE));
    EXPECT_TRUE(UpdateWindow(h));
    ASSERT_EQ(g_painted.size(), 2u);  // without a pump
    EXPECT_EQ(g_painted[1].msg, UINT(WM_PAINT));
    g_painted.clear();
    const RECT part{5, 5, 15, 15};
    ASSERT_TRUE(RedrawWindow(h, &part, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW));
    ASSERT_EQ(g_painted.size(), 1u);  // erased at once, painted later
    EXPECT_EQ(g_painted[0].msg, UINT(WM_ERASEBKGND));
    EXPECT_TRUE(same(g_painted[0].clip, part));
    ASSERT_TRUE(RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW));
    ASSERT_EQ(g_painted.size(), 2u);
    EXPECT_EQ(g_painted[1].msg, UINT(WM_PAINT));
    EXPECT_FALSE(g_painted[1].erase);
    g_painted.clear();
    // An internal paint owes WM_PAINT with nothing to draw in.
    ASSERT_TRUE(RedrawWindow(h, nullptr, nullptr, RDW_INTERNALPAINT));
    (void)uitest::pump();
    ASSERT_EQ(g_painted.size(), 1u);
    EXPECT_TRUE(same(g_painted[0].rect, RECT{}));
    EXPECT_TRUE(same(g_painted[0].clip, RECT{}));
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(PaintCycle, ChildrenArePaintedAfterTheirParentUnlessClippedOut) {
    TestClass cls(u"Noting", notingProc);
    for (DWORD clipping : {DWORD(0), DWORD(WS_CLIPCHILDREN)}) {
        SCOPED_TRACE(clipping ? "WS_CLIPCHILDREN" : "no clipping");
        HWND parent = shown(cls, WS_POPUP | clipping);
        HWND child = shown(cls, WS_CHILD, parent, RECT{20, 10, 60, 50});
        ASSERT_TRUE(InvalidateRect(parent, nullptr, TRUE));
        (void)uitest::pump();
        std::vector<HWND> order;
        for (const Painted& p : g_painted)
            if (p.msg == WM_PAINT) order.push_back(p.hwnd);
        if (clipping) {
            // The child keeps its own drawing, and the parent's DC does not reach it.
            EXPECT_EQ(order, std::vector<HWND>{parent});
            ASSERT_FALSE(paintsOf(parent).empty());
        } else {
            EXPECT_EQ(order, (std::vector<HWND>{parent, child}));
            ASSERT_FALSE(paintsOf(child).empty());
            EXPECT_TRUE(same(paintsOf(child).back().rect, RECT{0, 0, 40, 40}));
        }
        // Hidden, a window is owed nothing.
        (void)ShowWindow(parent, SW_HIDE);
        g_painted.clear();
        ASSERT_TRUE(InvalidateRect(parent, nullptr, TRUE));
        (void)uitest::pump();
        EXPECT_TRUE(g_painted.empty());
        EXPECT_TRUE(DestroyWindow(parent));
    }
}

TEST_F(PaintCycle, AnInvalidationFromAnotherThreadWakesTheWindowsLoop) {
    TestClass cls(u"Noting", notingProc);
    HWND made = nullptr;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(ready, nullptr);
    UINT got = 0;
    std::thread owner([&] {
        made = CreateWindowExW(0, cls.name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr,
                               uitest::testModule(), nullptr);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) (void)DispatchMessageW(&m);  // its first paint
        (void)SetEvent(ready);
        // Blocks until the other thread's invalidation arrives.
        if (GetMessageW(&m, nullptr, 0, 0) > 0) {
            got = m.message;
            (void)DispatchMessageW(&m);
        }
        (void)DestroyWindow(made);
    });
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(InvalidateRect(made, nullptr, FALSE));
    owner.join();
    EXPECT_EQ(got, UINT(WM_PAINT));
    EXPECT_TRUE(CloseHandle(ready));
}

TEST_F(PaintCycle, AHiddenChildLeavesItsPlaceToItsParent) {
    TestClass cls(u"Noting", notingProc);
    HWND parent = shown(cls);
    HWND child = shown(cls, WS_CHILD, parent, RECT{20, 10, 60, 50});
    (void)ShowWindow(child, SW_HIDE);
    RECT owed{};
    EXPECT_TRUE(GetUpdateRect(parent, &owed, FALSE));
    EXPECT_TRUE(same(owed, RECT{20, 10, 60, 50})) << text(owed);
    (void)uitest::pump();
    ASSERT_EQ(paintsOf(parent).size(), 2u);  // erased and painted
    EXPECT_TRUE(paintsOf(child).empty());
    EXPECT_TRUE(DestroyWindow(parent));
}

TEST_F(PaintCycle, ShowingAWindowOwesItsWholePaint) {
    TestClass cls(u"Noting", notingProc);
    HWND h = CreateWindowExW(0, cls.name(), u"", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr, uitest::testModule(),
                             nullptr);
    ASSERT_NE(h, nullptr);
    RECT owed{};
    EXPECT_FALSE(GetUpdateRect(h, &owed, FALSE));  // hidden
    (void)ShowWindow(h, SW_SHOW);
    EXPECT_TRUE(GetUpdateRect(h, &owed, FALSE));
    EXPECT_TRUE(same(owed, RECT{0, 0, 30, 20}));
    (void)uitest::pump();
    ASSERT_EQ(paintsOf(h).size(), 2u);
    EXPECT_EQ(paintsOf(h)[0].msg, UINT(WM_ERASEBKGND));
    EXPECT_TRUE(DestroyWindow(h));
}

namespace {

struct ModalSeen {
    int paints = 0;
    int paintsAtStep[2] = {-1, -1};
    BOOL owedAtStep[2] = {TRUE, TRUE};
};
ModalSeen g_modal;

INT_PTR CALLBACK countingDialogProc(HWND, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_PAINT) ++g_modal.paints;  // left to the default, which paints
    return msg == WM_INITDIALOG;
}

}  // namespace

TEST_F(PaintCycle, AScriptedModalStepRunsAfterThePendingPaints) {
    g_modal = ModalSeen{};
    uitest::DialogTemplate t(WS_POPUP | WS_VISIBLE, 100, 50, u"Painted");
    t.item(plat::ui::kButtonOrdinal, u"OK", IDOK, BS_PUSHBUTTON | WS_VISIBLE, 10, 10, 40, 14);
    plat::ui::ScriptedModalSteps steps({[](HWND dlg) {
                                            g_modal.paintsAtStep[0] = g_modal.paints;
                                            g_modal.owedAtStep[0] = GetUpdateRect(dlg, nullptr, FALSE);
                                            (void)InvalidateRect(dlg, nullptr, TRUE);
                                        },
                                        [](HWND dlg) {
                                            g_modal.paintsAtStep[1] = g_modal.paints;
                                            g_modal.owedAtStep[1] = GetUpdateRect(dlg, nullptr, FALSE);
                                            (void)EndDialog(dlg, IDOK);
                                        }});
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, countingDialogProc, 0), IDOK);
    EXPECT_EQ(g_modal.paintsAtStep[0], 1);
    EXPECT_FALSE(g_modal.owedAtStep[0]);
    EXPECT_EQ(g_modal.paintsAtStep[1], 2);
    EXPECT_FALSE(g_modal.owedAtStep[1]);
}

namespace {

class PaintPicture : public PaintCycle {
protected:
    void SetUp() override {
        PaintCycle::SetUp();
        out = fs::path(std::getenv("M714E_HOST_ROOT")) / "pictures";
        fs::create_directories(out);
    }
    void TearDown() override {
        g_square = RGB(255, 0, 0);
        g_face = RGB(0, 255, 0);
        PaintCycle::TearDown();
    }
    // What PIL says of the window's picture: "ok\n" when every claim holds.
    std::string pilSays(HWND h, const std::string& name, int width, int height, const std::vector<std::string>& claims) {
        const std::string path = (out / name).string();
        if (!plat::ui::renderWindowPng(h, path)) return "no picture";
        std::string command = std::string("/usr/bin/python3 ") + M714E_PAINT_CHECK + " " + path + " " +
                              std::to_string(width) + " " + std::to_string(height);
        for (const std::string& c : claims) command += " " + c;
        const m714e::test::Captured c = m714e::test::capture(command + " 2>&1");
        return c.out;
    }
    fs::path out;
};

}  // namespace

TEST_F(PaintPicture, WhatAWindowPaintsIsInItsPicture) {
    TestClass cls(u"Square", squareProc);
    HWND h = shown(cls);
    EXPECT_EQ(pilSays(h, "red.png", 100, 80, {"255,0,0@10,10,40,40=all", "255,0,0@40,0,100,80=none"}), "ok\n");
    // Repainted blue: the next picture is blue; the picture leaves the loop owing nothing new.
    g_square = RGB(0, 0, 255);
    ASSERT_TRUE(InvalidateRect(h, nullptr, TRUE));
    (void)uitest::pump();
    EXPECT_EQ(pilSays(h, "blue.png", 100, 80, {"0,0,255@10,10,40,40=all", "255,0,0@0,0,100,80=none"}), "ok\n");
    RECT owed{};
    EXPECT_FALSE(GetUpdateRect(h, &owed, FALSE));
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(PaintPicture, AWindowsOwnDcDrawsWhereItsPaintDoes) {
    TestClass cls(u"WindowDc", windowDcProc);
    HWND h = shown(cls);
    EXPECT_EQ(pilSays(h, "window_dc.png", 100, 80, {"255,0,0@10,10,40,40=all", "255,0,0@40,0,100,80=none"}), "ok\n");
    // Outside a paint the DC draws into memory of the client's size; it goes back only to its window.
    HDC dc = GetDC(h);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ReleaseDC(h, dc), 1);
    EXPECT_EQ(ReleaseDC(h, dc), 0);
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_EQ(GetDC(h), nullptr);
}

TEST_F(PaintPicture, ClipSiblingsKeepsAWindowsPaintOffTheSiblingsAboveIt) {
    // The lower child fills itself green; the upper one, over half of it, paints nothing.
    TestClass face(u"Face", faceProc);
    TestClass bare(u"Bare", DefWindowProcW);
    for (DWORD clipping : {DWORD(0), DWORD(WS_CLIPSIBLINGS)}) {
        SCOPED_TRACE(clipping ? "WS_CLIPSIBLINGS" : "no clipping");
        HWND parent = shown(bare, WS_POPUP);
        HWND upper = shown(bare, WS_CHILD, parent, RECT{40, 0, 100, 80});  // made first: on top
        HWND lower = shown(face, WS_CHILD | clipping, parent, RECT{0, 0, 80, 80});
        ASSERT_TRUE(upper && lower);
        const std::string own = "0,255,0@0,0,40,80=all";
        const std::string under = std::string("0,255,0@40,0,80,80=") + (clipping ? "none" : "all");
        EXPECT_EQ(pilSays(parent, clipping ? "siblings.png" : "overlap.png", 100, 80, {own, under}), "ok\n");
        EXPECT_TRUE(DestroyWindow(parent));
    }
}

TEST_F(PaintPicture, ClipChildrenKeepsTheParentsPaintOffItsChildren) {
    // The parent fills its client green; the child paints nothing of its own (no background),
    // so where it lies the picture shows the parent's green unless the parent clips it out.
    TestClass face(u"Face", faceProc);
    TestClass bare(u"Bare", DefWindowProcW);
    for (DWORD clipping : {DWORD(0), DWORD(WS_CLIPCHILDREN)}) {
        SCOPED_TRACE(clipping ? "WS_CLIPCHILDREN" : "no clipping");
        HWND parent = shown(face, WS_POPUP | clipping);
        HWND child = shown(bare, WS_CHILD, parent, RECT{20, 10, 60, 50});
        ASSERT_NE(child, nullptr);
        const std::string around = "0,255,0@0,0,20,80=all";
        const std::string inside = std::string("0,255,0@20,10,60,50=") + (clipping ? "none" : "all");
        EXPECT_EQ(pilSays(parent, clipping ? "clipped.png" : "plain.png", 100, 80, {around, inside}), "ok\n");
        EXPECT_TRUE(DestroyWindow(parent));
    }
}
