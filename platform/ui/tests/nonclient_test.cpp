// The frame and caption of top-level windows: how much AdjustWindowRectEx adds for each style,
// the client WM_NCCALCSIZE leaves (also one a procedure answers itself), the coordinates inside
// and outside a frame, what WM_NCHITTEST answers where, and a window's picture holding its frame.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <string>
#include <vector>

#include "plat_ui.h"
#include "ui_fixture.h"

using uitest::TestClass;

namespace {

LRESULT CALLBACK plainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

int g_inset = 0;           // what insetProc's WM_NCCALCSIZE takes off each side
std::vector<LPARAM> g_sizes;  // the WM_SIZE sizes insetProc got

LRESULT CALLBACK insetProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCALCSIZE) {
        auto* r = reinterpret_cast<RECT*>(l);
        *r = RECT{r->left + g_inset, r->top + g_inset, r->right - g_inset, r->bottom - g_inset};
        return 0;
    }
    if (m == WM_SIZE) g_sizes.push_back(l);
    return DefWindowProcW(h, m, w, l);
}

const int kCaption = 19, kDialogFrame = 3, kSizingFrame = 4, kBorder = 1, kEdge = 2, kMenu = 19;

}  // namespace

TEST(NonClient, AdjustWindowRectExAddsTheFrameCaptionMenuAndEdgeOfTheStyles) {
    // The classic sizes at 96 dpi, as Windows gives them.
    const struct {
        const char* name;
        DWORD style, exStyle;
        BOOL menu;
        int left, top, right, bottom;  // what each side grows by
    } cases[] = {
        {"popup", WS_POPUP, 0, FALSE, 0, 0, 0, 0},
        {"border", WS_POPUP | WS_BORDER, 0, FALSE, kBorder, kBorder, kBorder, kBorder},
        {"caption", WS_POPUP | WS_CAPTION, 0, FALSE, kDialogFrame, kDialogFrame + kCaption, kDialogFrame, kDialogFrame},
        {"modal frame", WS_POPUP, WS_EX_DLGMODALFRAME, FALSE, kDialogFrame, kDialogFrame, kDialogFrame, kDialogFrame},
        {"sizing", WS_OVERLAPPEDWINDOW, 0, FALSE, kSizingFrame, kSizingFrame + kCaption, kSizingFrame, kSizingFrame},
        {"with a menu", WS_POPUP | WS_CAPTION, 0, TRUE, kDialogFrame, kDialogFrame + kCaption + kMenu, kDialogFrame,
         kDialogFrame},
        {"client edge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, FALSE, kBorder + kEdge, kBorder + kEdge,
         kBorder + kEdge, kBorder + kEdge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r{100, 100, 300, 200};
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle));
        EXPECT_EQ(100 - r.left, c.left);
        EXPECT_EQ(100 - r.top, c.top);
        EXPECT_EQ(r.right - 300, c.right);
        EXPECT_EQ(r.bottom - 200, c.bottom);
    }
    EXPECT_EQ(kCaption, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(kDialogFrame, GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_CAPTION, FALSE, 0));
}

TEST(NonClient, TheClientIsTheWindowLessItsFrameAndFollowsTheSize) {
    TestClass cls(u"NonClientPlain", plainProc);
    const struct {
        const char* name;
        DWORD style;
        bool framed;
    } cases[] = {
        {"captioned popup", WS_POPUP | WS_CAPTION | WS_SYSMENU, true},
        {"sizing window", WS_OVERLAPPEDWINDOW, true},
        {"bare popup", WS_POPUP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = CreateWindowExW(0, cls.name(), u"T", c.style, 40, 30, 200, 120, nullptr, nullptr, uitest::testModule(),
                                 nullptr);
        ASSERT_NE(h, nullptr);
        RECT want{0, 0, 160, 80};
        ASSERT_TRUE(AdjustWindowRectEx(&want, c.style, FALSE, 0));
        ASSERT_TRUE(SetWindowPos(h, nullptr, 0, 0, want.right - want.left, want.bottom - want.top, SWP_NOMOVE | SWP_NOZORDER));
        RECT client{}, place{};
        ASSERT_TRUE(GetClientRect(h, &client));
        ASSERT_TRUE(GetWindowRect(h, &place));
        EXPECT_EQ(client.right, 160);
        EXPECT_EQ(client.bottom, 80);
        EXPECT_EQ(place.left, 40);
        EXPECT_EQ(place.top, 30);
        // Inside and outside the frame, ScreenToClient undoes ClientToScreen.
        for (POINT p : {POINT{0, 0}, POINT{17, 9}, POINT{-5, -7}}) {
            POINT q = p;
            ASSERT_TRUE(ClientToScreen(h, &q));
            if (p.x == 0 && p.y == 0) {
                EXPECT_EQ(q.x, c.framed ? 40 - want.left : 40);
                EXPECT_EQ(q.y, c.framed ? 30 - want.top : 30);
            }
            ASSERT_TRUE(ScreenToClient(h, &q));
            EXPECT_EQ(q.x, p.x);
            EXPECT_EQ(q.y, p.y);
        }
        // A child is placed in the client, and the screen sees it there.
        HWND child = CreateWindowExW(0, cls.name(), u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 6, 20, 10, h, nullptr,
                                     uitest::testModule(), nullptr);
        ASSERT_NE(child, nullptr);
        RECT at{};
        ASSERT_TRUE(GetWindowRect(child, &at));
        EXPECT_EQ(at.left, 40 - want.left + 5);
        EXPECT_EQ(at.top, 30 - want.top + 6);
        // A child keeps no frame of its own, whatever its styles.
        ASSERT_TRUE(GetClientRect(child, &client));
        EXPECT_EQ(client.right, 20);
        EXPECT_EQ(client.bottom, 10);
        // Shown, the frame is the window's own and the child is found where it lies.
        (void)ShowWindow(h, SW_SHOWNA);  // it was hidden
        EXPECT_EQ(WindowFromPoint(POINT{at.left, at.top}), child);
        EXPECT_EQ(WindowFromPoint(POINT{40, 30}), h);
        ASSERT_TRUE(DestroyWindow(h));
    }
}

TEST(NonClient, AProcedureAnsweringWmNcCalcSizeChoosesTheClient) {
    TestClass cls(u"NonClientInset", insetProc);
    g_inset = 7;
    g_sizes.clear();
    HWND h = CreateWindowExW(0, cls.name(), u"", WS_POPUP, 0, 0, 100, 60, nullptr, nullptr, uitest::testModule(), nullptr);
    ASSERT_NE(h, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(h, &client));
    EXPECT_EQ(client.right, 86);
    EXPECT_EQ(client.bottom, 46);
    // WM_SIZE tells the client's size, not the window's.
    ASSERT_TRUE(SetWindowPos(h, nullptr, 0, 0, 120, 70, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_FALSE(g_sizes.empty());
    EXPECT_EQ(g_sizes.back(), MAKELPARAM(106, 56));
    ASSERT_TRUE(DestroyWindow(h));
    g_inset = 0;
}

TEST(NonClient, WmNcHitTestAnswersThePartUnderThePoint) {
    TestClass cls(u"NonClientHit", plainProc);
    HWND h = CreateWindowExW(WS_EX_CONTEXTHELP, cls.name(), u"Hit", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100, 200,
                             120, nullptr, nullptr, uitest::testModule(), nullptr);
    ASSERT_NE(h, nullptr);
    HWND sizing = CreateWindowExW(0, cls.name(), u"Size", WS_OVERLAPPEDWINDOW, 400, 100, 200, 120, nullptr, nullptr,
                                  uitest::testModule(), nullptr);
    ASSERT_NE(sizing, nullptr);
    // Window coordinates of the 200 x 120 windows; the boxes are 16 x 14 at the caption's right.
    const struct {
        HWND w;
        int x, y;
        LRESULT hit;
    } cases[] = {
        {h, 50, 10, HTCAPTION},     {h, 100, 60, HTCLIENT},      {h, 190, 10, HTCLOSE},
        {h, 172, 10, HTHELP},       {h, 0, 60, HTBORDER},        {h, 199, 119, HTBORDER},
        {h, -1, 60, HTNOWHERE},     {h, 200, 60, HTNOWHERE},     {sizing, 0, 60, HTLEFT},
        {sizing, 199, 60, HTRIGHT}, {sizing, 100, 0, HTTOP},     {sizing, 100, 119, HTBOTTOM},
        {sizing, 0, 0, HTTOPLEFT},  {sizing, 199, 119, HTBOTTOMRIGHT}, {sizing, 100, 60, HTCLIENT},
    };
    for (const auto& c : cases) {
        RECT place{};
        ASSERT_TRUE(GetWindowRect(c.w, &place));
        EXPECT_EQ(SendMessageW(c.w, WM_NCHITTEST, 0, MAKELPARAM(place.left + c.x, place.top + c.y)), c.hit)
            << (c.w == h ? "dialog frame " : "sizing frame ") << c.x << ", " << c.y;
    }
    // A child is all client.
    HWND child = CreateWindowExW(0, cls.name(), u"", WS_CHILD | WS_CAPTION, 0, 0, 50, 40, h, nullptr,
                                 uitest::testModule(), nullptr);
    ASSERT_NE(child, nullptr);
    RECT at{};
    ASSERT_TRUE(GetWindowRect(child, &at));
    EXPECT_EQ(SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(at.left + 1, at.top + 1)), HTCLIENT);
    ASSERT_TRUE(DestroyWindow(h));
    ASSERT_TRUE(DestroyWindow(sizing));
}

TEST(NonClient, APictureHoldsATopLevelWindowWholeAndAChildByItsClient) {
    TestClass cls(u"NonClientPicture", plainProc);
    HWND h = CreateWindowExW(0, cls.name(), u"Whole", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, 200, 100,
                             nullptr, nullptr, uitest::testModule(), nullptr);
    ASSERT_NE(h, nullptr);
    HWND child = CreateWindowExW(0, cls.name(), u"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30, h, nullptr,
                                 uitest::testModule(), nullptr);
    ASSERT_NE(child, nullptr);
    const plat::ui::WindowPicture whole = plat::ui::renderWindow(h);
    EXPECT_EQ(whole.width, 200);
    EXPECT_EQ(whole.height, 100);
    ASSERT_FALSE(whole.pixels.empty());
    const auto at = [&](int x, int y) { return whole.pixels[size_t(y) * size_t(whole.width) + size_t(x)]; };
    const auto rgb = [](int index) {
        const COLORREF c = GetSysColor(index);
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    };
    EXPECT_EQ(at(100, 0), rgb(COLOR_3DLIGHT));
    EXPECT_EQ(at(100, 99), rgb(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(100, kDialogFrame + 1), rgb(COLOR_ACTIVECAPTION));
    const plat::ui::WindowPicture part = plat::ui::renderWindow(child);
    EXPECT_EQ(part.width, 40);
    EXPECT_EQ(part.height, 30);
    ASSERT_TRUE(DestroyWindow(h));
}
