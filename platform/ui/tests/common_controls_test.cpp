// The up-down control, the trackbar and the progress bar, in a dialog made from an extended
// template in memory and driven through the test API as a user drives them; each case makes its
// own dialog.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "dialog_template.h"
#include "plat_ui_testing.h"
#include "ui_fixture.h"

namespace ui = plat::ui::testing;

namespace {

enum : int { kBuddy = 201, kSpin, kWrapBuddy, kWrapSpin, kHorzSpin, kTrack, kVTrack, kProgress };

struct Scroll {
    UINT msg;
    int code;
    int pos;  // HIWORD of wParam
    int from;
    bool operator==(const Scroll&) const = default;
};

struct Delta {
    int id;
    int pos;
    int delta;
    bool operator==(const Delta&) const = default;
};

struct Seen {
    std::vector<Scroll> scrolls;
    std::vector<Delta> deltas;
    LRESULT deltaAnswer = 0;  // what the dialog answers UDN_DELTAPOS
    int deltaOverride = 0;    // a nonzero iDelta the dialog puts in its place
    int destroyOnCode = -1;   // a scroll code on which the dialog destroys the control
};

Seen g_seen;

INT_PTR CALLBACK controlsDialogProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        if (hdr->code != UDN_DELTAPOS || int(w) != int(hdr->idFrom)) return FALSE;
        auto* nm = reinterpret_cast<NMUPDOWN*>(l);
        g_seen.deltas.push_back({int(hdr->idFrom), nm->iPos, nm->iDelta});
        if (g_seen.deltaOverride) nm->iDelta = g_seen.deltaOverride;
        (void)SetWindowLongPtrW(dlg, DWLP_MSGRESULT, g_seen.deltaAnswer);  // the old value is of no use
        return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        g_seen.scrolls.push_back({msg, LOWORD(w), HIWORD(w), GetDlgCtrlID(reinterpret_cast<HWND>(l))});
        if (LOWORD(w) == g_seen.destroyOnCode) {
            EXPECT_TRUE(DestroyWindow(reinterpret_cast<HWND>(l)));
        }
        return TRUE;
    default: return FALSE;
    }
}

constexpr DWORD kShown = WS_VISIBLE | WS_TABSTOP;

uitest::DialogTemplate controlsTemplate() {
    uitest::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 200, 120, u"Common controls");
    t.item(plat::ui::kEditOrdinal, u"", kBuddy, ES_NUMBER | WS_BORDER | kShown, 7, 7, 50, 12)
        .item(UPDOWN_CLASS, u"", kSpin, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | WS_VISIBLE, 100, 7, 10, 12)
        .item(plat::ui::kEditOrdinal, u"", kWrapBuddy, WS_BORDER | kShown, 7, 24, 50, 12)
        .item(UPDOWN_CLASS, u"", kWrapSpin, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_WRAP | UDS_NOTHOUSANDS | WS_VISIBLE, 60,
              24, 10, 12)
        .item(UPDOWN_CLASS, u"", kHorzSpin, UDS_HORZ | WS_VISIBLE, 80, 24, 20, 10)
        .item(TRACKBAR_CLASS, u"", kTrack, TBS_AUTOTICKS | kShown, 7, 44, 150, 20)
        .item(TRACKBAR_CLASS, u"", kVTrack, TBS_VERT | kShown, 170, 7, 20, 100)
        .item(PROGRESS_CLASS, u"", kProgress, WS_VISIBLE, 7, 70, 150, 10);
    return t;
}

class CommonControls : public uitest::DialogCase {
protected:
    void SetUp() override {
        g_seen = Seen{};
        const INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_UPDOWN_CLASS | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
        ASSERT_TRUE(InitCommonControlsEx(&icc));
        openDialog(controlsTemplate(), controlsDialogProc);
    }
    void TearDown() override {
        DialogCase::TearDown();
        g_seen = Seen{};
    }
    RECT placeOf(int id) const {
        RECT r{}, d{};
        EXPECT_TRUE(GetWindowRect(item(id), &r));
        EXPECT_TRUE(GetWindowRect(dlg, &d));
        return RECT{r.left - d.left, r.top - d.top, r.right - d.left, r.bottom - d.top};
    }
    // A click on the up (or right) arrow, or on the down (or left) one.
    bool clickArrow(int id, bool up) const {
        RECT r{};
        EXPECT_TRUE(GetClientRect(item(id), &r));
        if (GetWindowLongW(item(id), GWL_STYLE) & UDS_HORZ) return ui::clickAt(item(id), up ? r.right - 2 : 1, r.bottom / 2);
        return ui::clickAt(item(id), r.right / 2, up ? 1 : r.bottom - 2);
    }
};

}  // namespace

static_assert(UDM_SETPOS == 1127 && UDM_SETRANGE32 == 1135 && UDN_DELTAPOS == UINT(-722));

TEST_F(CommonControls, UpDownWithABuddyStepsAndClamps) {
    const RECT buddyBefore = placeOf(kBuddy), spinBefore = placeOf(kSpin);
    EXPECT_EQ(send(kSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(item(kBuddy))), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(send(kSpin, UDM_GETBUDDY)), item(kBuddy));
    // UDS_ALIGNRIGHT: the control moves onto the buddy's right edge and the buddy makes room.
    const RECT buddy = placeOf(kBuddy), spin = placeOf(kSpin);
    const LONG spinWidth = spinBefore.right - spinBefore.left;
    EXPECT_EQ(buddy.right - buddy.left, buddyBefore.right - buddyBefore.left - spinWidth);
    EXPECT_EQ(spin.left, buddy.right);
    EXPECT_EQ(spin.right, buddyBefore.right);
    EXPECT_EQ(spin.top, buddy.top);
    EXPECT_EQ(spin.bottom, buddy.bottom);

    send(kSpin, UDM_SETRANGE32, 0, 1128);
    int low = -1, high = -1;
    send(kSpin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1128);
    EXPECT_EQ(send(kSpin, UDM_SETPOS, 0, MAKELPARAM(1127, 0)), 0);  // the previous position
    EXPECT_EQ(ui::textOf(item(kBuddy)), u"1,127");

    ASSERT_TRUE(clickArrow(kSpin, true));
    EXPECT_EQ(g_seen.deltas, (std::vector<Delta>{{kSpin, 1127, 1}}));
    EXPECT_EQ(g_seen.scrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_THUMBPOSITION, 1128, kSpin},
                                                   {WM_VSCROLL, SB_ENDSCROLL, 1128, kSpin}}));
    EXPECT_EQ(ui::textOf(item(kBuddy)), u"1,128");
    ASSERT_TRUE(clickArrow(kSpin, true));  // at the top: it stays
    EXPECT_EQ(send(kSpin, UDM_GETPOS32), 1128);
    ASSERT_TRUE(clickArrow(kSpin, false));
    EXPECT_EQ(LOWORD(send(kSpin, UDM_GETPOS)), 1127);
    EXPECT_EQ(HIWORD(send(kSpin, UDM_GETPOS)), 0);
    EXPECT_EQ(ui::textOf(item(kBuddy)), u"1,127");

    // Positions set from outside clamp too.
    EXPECT_EQ(send(kSpin, UDM_SETPOS32, 0, 5000), 1127);
    EXPECT_EQ(send(kSpin, UDM_GETPOS32), 1128);
    EXPECT_EQ(send(kSpin, UDM_SETPOS32, 0, -3), 1128);
    EXPECT_EQ(ui::textOf(item(kBuddy)), u"0");
}

TEST_F(CommonControls, UpDownTakesUpWhatTheUserTypedInTheBuddy) {
    send(kSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(item(kBuddy)));
    send(kSpin, UDM_SETRANGE32, 0, 2000);
    send(kSpin, UDM_SETPOS32, 0, 7);
    ASSERT_TRUE(SetDlgItemTextW(dlg, kBuddy, u""));
    ASSERT_TRUE(ui::type(item(kBuddy), u"1500"));
    ASSERT_TRUE(clickArrow(kSpin, true));
    EXPECT_EQ(g_seen.deltas, (std::vector<Delta>{{kSpin, 1500, 1}}));
    EXPECT_EQ(ui::textOf(item(kBuddy)), u"1,501");

    struct Case {
        const char16_t* text;
        int pos;
        BOOL error;
    } const cases[] = {
        {u"42", 42, FALSE},     {u"1,999", 1999, FALSE}, {u"-1", 1999, TRUE},  // below the range
        {u"12a", 1999, TRUE},   {u"", 1999, TRUE},        {u"2000", 2000, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        ASSERT_TRUE(SetDlgItemTextW(dlg, kBuddy, c.text));
        BOOL error = -1;
        EXPECT_EQ(send(kSpin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), c.pos);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(HIWORD(send(kSpin, UDM_GETPOS)) != 0, c.error != FALSE);
    }
    // In base 16 the buddy shows and is read in hexadecimal; other bases are refused.
    EXPECT_EQ(send(kSpin, UDM_SETBASE, 16), 10);
    EXPECT_EQ(ui::textOf(item(kBuddy)), u"0x07D0");
    ASSERT_TRUE(SetDlgItemTextW(dlg, kBuddy, u"0x1f"));
    EXPECT_EQ(send(kSpin, UDM_GETPOS32), 31);
    EXPECT_EQ(send(kSpin, UDM_SETBASE, 8), 0);
    EXPECT_EQ(send(kSpin, UDM_GETBASE), 16);
}

TEST_F(CommonControls, ArrowKeysInTheBuddyStepTheUpDownWhileItIsTheBuddy) {
    const LONG_PTR editProc = GetWindowLongPtrW(item(kBuddy), GWLP_WNDPROC);
    send(kSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(item(kBuddy)));
    send(kSpin, UDM_SETRANGE32, 0, 10);
    send(kSpin, UDM_SETPOS32, 0, 4);
    EXPECT_NE(GetWindowLongPtrW(item(kBuddy), GWLP_WNDPROC), editProc);  // subclassed while it is the buddy
    (void)SetFocus(item(kBuddy));
    ASSERT_TRUE(ui::pressKey(dlg, VK_UP));
    EXPECT_EQ(g_seen.deltas, (std::vector<Delta>{{kSpin, 4, 1}}));
    EXPECT_EQ(g_seen.scrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_THUMBPOSITION, 5, kSpin},
                                                   {WM_VSCROLL, SB_ENDSCROLL, 5, kSpin}}));
    ASSERT_TRUE(ui::pressKey(dlg, VK_DOWN));
    ASSERT_TRUE(ui::pressKey(dlg, VK_DOWN));
    EXPECT_EQ(ui::textOf(item(kBuddy)), u"3");
    ASSERT_TRUE(ui::type(item(kBuddy), u"7"));  // other input is still the edit's
    EXPECT_EQ(ui::textOf(item(kBuddy)), u"73");  // at the caret, which a new text puts at the start
    // A control without UDS_ARROWKEYS leaves its buddy's keys alone; the old buddy is let go.
    EXPECT_EQ(reinterpret_cast<HWND>(send(kHorzSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(item(kWrapBuddy)))), nullptr);
    EXPECT_EQ(send(kSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(item(kWrapBuddy))), LRESULT(item(kBuddy)));
    EXPECT_EQ(GetWindowLongPtrW(item(kBuddy), GWLP_WNDPROC), editProc);
    g_seen.deltas.clear();
    (void)SetFocus(item(kBuddy));
    ASSERT_TRUE(ui::pressKey(dlg, VK_UP));
    EXPECT_TRUE(g_seen.deltas.empty());
    // Destroyed first, the up-down gives the buddy its procedure back.
    (void)SetFocus(item(kWrapBuddy));
    ASSERT_TRUE(ui::pressKey(dlg, VK_UP));
    EXPECT_EQ(g_seen.deltas.size(), 1u);
    EXPECT_TRUE(DestroyWindow(item(kSpin)));
    EXPECT_EQ(GetWindowLongPtrW(item(kWrapBuddy), GWLP_WNDPROC), editProc);
}

TEST_F(CommonControls, UpDownRangesWrapAndTheParentsAnswer) {
    // The 16-bit range: maximum in the low word; as Windows starts one, the up arrow goes toward 0.
    EXPECT_EQ(send(kHorzSpin, UDM_GETRANGE), MAKELONG(0, 100));
    send(kHorzSpin, UDM_SETPOS, 0, MAKELPARAM(50, 0));
    ASSERT_TRUE(clickArrow(kHorzSpin, true));
    EXPECT_EQ(g_seen.deltas.back(), (Delta{kHorzSpin, 50, 1}));  // up is positive however the range runs
    EXPECT_EQ(send(kHorzSpin, UDM_GETPOS32), 49);
    EXPECT_EQ(g_seen.scrolls.front(), (Scroll{WM_HSCROLL, SB_THUMBPOSITION, 49, kHorzSpin}));
    send(kHorzSpin, UDM_SETRANGE, 0, MAKELPARAM(short(-5), 20));
    EXPECT_EQ(send(kHorzSpin, UDM_GETRANGE), MAKELONG(WORD(short(-5)), 20));
    int low = 0, high = 0;
    send(kHorzSpin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 20);
    EXPECT_EQ(high, -5);

    // UDS_AUTOBUDDY took the edit made before it; UDS_WRAP goes round at the ends.
    EXPECT_EQ(reinterpret_cast<HWND>(send(kWrapSpin, UDM_GETBUDDY)), item(kWrapBuddy));
    send(kWrapSpin, UDM_SETRANGE32, 998, 1000);
    send(kWrapSpin, UDM_SETPOS32, 0, 1000);
    EXPECT_EQ(ui::textOf(item(kWrapBuddy)), u"1000");  // UDS_NOTHOUSANDS
    ASSERT_TRUE(clickArrow(kWrapSpin, true));
    EXPECT_EQ(ui::textOf(item(kWrapBuddy)), u"998");
    ASSERT_TRUE(clickArrow(kWrapSpin, false));
    EXPECT_EQ(ui::textOf(item(kWrapBuddy)), u"1000");

    // The parent may change the step or refuse it: a refused step moves nothing and reports no
    // position, and letting the button go still ends the scroll.
    g_seen = Seen{};
    g_seen.deltaOverride = -2;
    ASSERT_TRUE(clickArrow(kWrapSpin, true));
    EXPECT_EQ(ui::textOf(item(kWrapBuddy)), u"998");
    g_seen.deltaOverride = 0;
    g_seen.deltaAnswer = TRUE;
    g_seen.scrolls.clear();
    ASSERT_TRUE(clickArrow(kWrapSpin, true));
    EXPECT_EQ(ui::textOf(item(kWrapBuddy)), u"998");
    EXPECT_EQ(g_seen.deltas.size(), 2u);
    EXPECT_EQ(g_seen.scrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_ENDSCROLL, 998, kWrapSpin}}));
}

TEST_F(CommonControls, TrackbarKeysMoveItAndTellTheParent) {
    EXPECT_EQ(send(kTrack, TBM_GETRANGEMIN), 0);
    EXPECT_EQ(send(kTrack, TBM_GETRANGEMAX), 100);
    EXPECT_EQ(send(kTrack, TBM_GETPAGESIZE), 20);  // a fifth of the range
    EXPECT_EQ(send(kTrack, TBM_GETLINESIZE), 1);
    send(kTrack, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
    EXPECT_EQ(send(kTrack, TBM_GETPAGESIZE), 10);
    EXPECT_EQ(send(kTrack, TBM_SETLINESIZE, 0, 3), 1);
    EXPECT_EQ(send(kTrack, TBM_SETPAGESIZE, 0, 15), 10);
    (void)SetFocus(item(kTrack));

    struct Case {
        int key;
        int code;
        int pos;
    } const cases[] = {
        {VK_RIGHT, TB_LINEDOWN, 3}, {VK_DOWN, TB_LINEDOWN, 6}, {VK_NEXT, TB_PAGEDOWN, 21}, {VK_LEFT, TB_LINEUP, 18},
        {VK_PRIOR, TB_PAGEUP, 3},   {VK_UP, TB_LINEUP, 0},     {VK_UP, TB_LINEUP, 0},      {VK_END, TB_BOTTOM, 50},
        {VK_NEXT, TB_PAGEDOWN, 50}, {VK_HOME, TB_TOP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        g_seen.scrolls.clear();
        ASSERT_TRUE(ui::pressKey(dlg, c.key));
        EXPECT_EQ(g_seen.scrolls, (std::vector<Scroll>{{WM_HSCROLL, c.code, 0, kTrack}, {WM_HSCROLL, TB_ENDTRACK, 0, kTrack}}));
        EXPECT_EQ(send(kTrack, TBM_GETPOS), c.pos);
    }
    // A vertical trackbar tells through WM_VSCROLL.
    (void)SetFocus(item(kVTrack));
    g_seen.scrolls.clear();
    ASSERT_TRUE(ui::pressKey(dlg, VK_DOWN));
    EXPECT_EQ(g_seen.scrolls.front(), (Scroll{WM_VSCROLL, TB_LINEDOWN, 0, kVTrack}));
    EXPECT_EQ(send(kVTrack, TBM_GETPOS), 1);
}

TEST_F(CommonControls, TrackbarClicksPageAndTheThumbDrags) {
    RECT r{};
    ASSERT_TRUE(GetClientRect(item(kTrack), &r));
    const int middle = r.bottom / 2;
    send(kTrack, TBM_SETPOS, TRUE, 50);
    EXPECT_TRUE(g_seen.scrolls.empty());  // set from outside: no notice
    ASSERT_TRUE(ui::clickAt(item(kTrack), r.right - 2, middle));
    EXPECT_EQ(GetFocus(), item(kTrack));
    EXPECT_EQ(g_seen.scrolls, (std::vector<Scroll>{{WM_HSCROLL, TB_PAGEDOWN, 0, kTrack}, {WM_HSCROLL, TB_ENDTRACK, 0, kTrack}}));
    EXPECT_EQ(send(kTrack, TBM_GETPOS), 70);
    g_seen.scrolls.clear();
    ASSERT_TRUE(ui::clickAt(item(kTrack), 1, middle));
    EXPECT_EQ(g_seen.scrolls.front().code, TB_PAGEUP);
    EXPECT_EQ(send(kTrack, TBM_GETPOS), 50);

    // The thumb of 50 sits in the middle of the channel; dragged to the far end it reads 100.
    g_seen.scrolls.clear();
    ASSERT_TRUE(ui::drag(item(kTrack), POINT{r.right / 2, middle}, POINT{r.right + 40, middle}));
    EXPECT_EQ(g_seen.scrolls, (std::vector<Scroll>{{WM_HSCROLL, TB_THUMBTRACK, 100, kTrack},
                                                   {WM_HSCROLL, TB_THUMBPOSITION, 100, kTrack},
                                                   {WM_HSCROLL, TB_ENDTRACK, 0, kTrack}}));
    EXPECT_EQ(send(kTrack, TBM_GETPOS), 100);

    // Ranges and positions set from outside clamp; tics follow the frequency.
    send(kTrack, TBM_SETRANGEMAX, TRUE, 40);
    EXPECT_EQ(send(kTrack, TBM_GETPOS), 40);
    send(kTrack, TBM_SETRANGEMIN, TRUE, 10);
    send(kTrack, TBM_SETPOS, TRUE, 3);
    EXPECT_EQ(send(kTrack, TBM_GETPOS), 10);
    send(kTrack, TBM_SETTICFREQ, 10);
    EXPECT_EQ(send(kTrack, TBM_GETNUMTICS), 4);  // 10, 20, 30, 40
    EXPECT_EQ(send(kVTrack, TBM_GETNUMTICS), 2);  // no TBS_AUTOTICKS: only the ends

    // A parent that destroys the trackbar when the drag ends hears nothing more from it.
    g_seen.scrolls.clear();
    g_seen.destroyOnCode = TB_THUMBPOSITION;
    send(kTrack, TBM_SETPOS, TRUE, 25);
    ASSERT_TRUE(ui::drag(item(kTrack), POINT{r.right / 2, middle}, POINT{0, middle}));
    EXPECT_EQ(item(kTrack), nullptr);
    ASSERT_EQ(g_seen.scrolls.size(), 2u);
    EXPECT_EQ(g_seen.scrolls.back(), (Scroll{WM_HSCROLL, TB_THUMBPOSITION, 10, kTrack}));
}

TEST_F(CommonControls, ProgressBarMovesWithinItsRange) {
    struct Case {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT answer;
        int pos;
    } const cases[] = {
        {PBM_SETRANGE32, 0, 200, MAKELONG(0, 100), 0},
        {PBM_SETPOS, 150, 0, 0, 150},
        {PBM_DELTAPOS, 100, 0, 150, 200},  // clamps at the top
        {PBM_DELTAPOS, WPARAM(-30), 0, 200, 170},
        {PBM_SETSTEP, 25, 0, 10, 170},
        {PBM_STEPIT, 0, 0, 170, 195},
        {PBM_STEPIT, 0, 0, 195, 20},  // past the top: starts over from the bottom
        {PBM_SETPOS, WPARAM(-5), 0, 20, 0},
        {PBM_SETRANGE, 0, MAKELPARAM(10, 60), MAKELONG(0, 200), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        EXPECT_EQ(send(kProgress, c.msg, c.w, c.l), c.answer);
        EXPECT_EQ(send(kProgress, PBM_GETPOS), c.pos);
    }
    PBRANGE range{};
    EXPECT_EQ(send(kProgress, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 10);
    EXPECT_EQ(send(kProgress, PBM_GETRANGE, FALSE), 60);
    EXPECT_EQ(range.iLow, 10);
    EXPECT_EQ(range.iHigh, 60);
}

TEST(CommonControlClasses, AreThereAndInitCommonControlsExChecksItsRequest) {
    for (LPCWSTR name : {UPDOWN_CLASS, TRACKBAR_CLASS, PROGRESS_CLASS}) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        EXPECT_NE(GetClassInfoExW(nullptr, name, &wc), 0);
    }
    INITCOMMONCONTROLSEX icc{sizeof(icc) + 1, ICC_WIN95_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&icc));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
    icc.dwSize = sizeof(icc);
    EXPECT_TRUE(InitCommonControlsEx(&icc));
}

TEST_F(CommonControls, MessagesOfTheirOwnTheyDoNotKnowGetALine) {
    uitest::CapturedDebugOutput out;
    EXPECT_EQ(send(kTrack, WM_USER + 4, 0, 30), 0);      // TBM_SETTIC, not built
    EXPECT_EQ(send(kProgress, WM_USER + 9, 0, 0), 0);    // PBM_SETBARCOLOR
    EXPECT_EQ(send(kSpin, WM_USER + 107, 0, 0), 0);      // UDM_SETACCEL
    EXPECT_EQ(out.countContaining(u"msctls_trackbar32"), 1u);
    EXPECT_EQ(out.countContaining(u"msctls_progress32"), 1u);
    EXPECT_EQ(out.countContaining(u"msctls_updown32"), 1u);
    EXPECT_EQ(out.lines().size(), 3u);
    EXPECT_EQ(send(kTrack, TBM_GETPOS), 0);  // known ones stay quiet
    EXPECT_EQ(out.lines().size(), 3u);
}
