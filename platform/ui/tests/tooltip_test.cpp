// Tooltips on the platform clock: a TTF_SUBCLASS tool shows its tip once the mouse has rested
// on it for the initial delay (not a millisecond before), goes after the auto-pop delay or when
// the mouse leaves; relayed events, text callbacks, the record sizes of older callers, and the
// subclass given back.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "control_picture.h"
#include "dialog_template.h"
#include "plat_ui_testing.h"
#include "ui_fixture.h"
#include "win/plat_clock.h"

namespace ui = plat::ui::testing;

namespace {

constexpr int kButton = 501;
constexpr UINT_PTR kAreaTool = 7000;

struct Notice {
    UINT code;
    UINT_PTR id;
    bool operator==(const Notice&) const = default;
};

struct Seen {
    std::vector<Notice> notices;
    const char16_t* callbackText = u"";
};

Seen g_seen;

INT_PTR CALLBACK tipDialogProc(HWND, UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_NOTIFY) return FALSE;
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    if (hdr->code != TTN_SHOW && hdr->code != TTN_POP && hdr->code != TTN_GETDISPINFOW) return FALSE;
    g_seen.notices.push_back({hdr->code, hdr->idFrom});
    if (hdr->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
        std::u16string(g_seen.callbackText).copy(info->szText, 79);
    }
    return TRUE;
}

class Tooltip : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setClock(clock);
        g_seen = Seen{};
        uitest::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 200, 100, u"Tips");
        t.item(plat::ui::kButtonOrdinal, u"Go", kButton, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 7, 7, 50, 14);
        tpl_ = std::make_unique<uitest::DialogTemplate>(t);
        dlg = CreateDialogIndirectParamW(uitest::testModule(), tpl_->get(), nullptr, tipDialogProc, 0);
        ASSERT_NE(dlg, nullptr);
        button = GetDlgItem(dlg, kButton);
        // As the driver's pages make theirs: owned by the dialog, TTS_ALWAYSTIP.
        tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, dlg, nullptr,
                              uitest::testModule(), nullptr);
        ASSERT_NE(tip, nullptr);
    }
    void TearDown() override {
        if (IsWindow(dlg)) {
            EXPECT_TRUE(DestroyWindow(dlg));  // the tooltip is owned: it goes first
        }
        (void)uitest::pump();
        plat::setClock(nullptr);
        g_seen = Seen{};
    }
    TTTOOLINFOW tool(UINT flags, UINT_PTR id, LPCWSTR text, HWND owner = nullptr) const {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.uFlags = flags;
        ti.hwnd = owner ? owner : dlg;
        ti.uId = id;
        ti.lpszText = const_cast<LPWSTR>(text);
        return ti;
    }
    bool add(TTTOOLINFOW ti) { return SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != 0; }
    // The clock moves on and the thread takes what came due.
    void wait(int ms) {
        clock->advance(ms);
        (void)ui::pump();
    }
    bool shown() const { return IsWindowVisible(tip) != 0; }

    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    std::unique_ptr<uitest::DialogTemplate> tpl_;
    HWND dlg = nullptr;
    HWND button = nullptr;
    HWND tip = nullptr;
};

}  // namespace

TEST_F(Tooltip, SubclassedToolShowsAfterTheInitialDelayAndPops) {
    // Flags 17, as the favourites combo's: the tool is the control's own window.
    ASSERT_TRUE(add(tool(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(button), u"Start the job")));
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);  // the double-click time
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 5000);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 100);
    ASSERT_TRUE(ui::moveMouse(button, 10, 5));
    wait(499);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    wait(1);
    EXPECT_TRUE(shown());
    EXPECT_EQ(ui::textOf(tip), u"Start the job");
    EXPECT_EQ(g_seen.notices, (std::vector<Notice>{{TTN_SHOW, reinterpret_cast<UINT_PTR>(button)}}));
    TTTOOLINFOW current{};
    current.cbSize = sizeof(current);
    ASSERT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)));
    EXPECT_EQ(current.uId, reinterpret_cast<UINT_PTR>(button));
    // The tip sits below the mouse, in screen coordinates.
    RECT at{}, under{};
    ASSERT_TRUE(GetWindowRect(tip, &at));
    ASSERT_TRUE(GetWindowRect(button, &under));
    EXPECT_EQ(at.left, under.left + 10);
    EXPECT_GT(at.top, under.top + 5);

    // A new text shows at once on the tip that is up.
    TTTOOLINFOW update = tool(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(button), u"Now");
    (void)SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&update));
    EXPECT_EQ(ui::textOf(tip), u"Now");

    wait(4999);
    EXPECT_TRUE(shown());
    wait(1);
    EXPECT_FALSE(shown());
    EXPECT_EQ(g_seen.notices.back(), (Notice{TTN_POP, reinterpret_cast<UINT_PTR>(button)}));
    // Popped by time, it stays away while the mouse stays.
    ASSERT_TRUE(ui::moveMouse(button, 11, 5));
    wait(1000);
    EXPECT_FALSE(shown());
}

TEST_F(Tooltip, MovesRestartTheDelayAndLeavingOrPressingEndsIt) {
    ASSERT_TRUE(add(tool(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(button), u"Go on")));
    (void)SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(200, 0));
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 200);
    ASSERT_TRUE(ui::moveMouse(button, 1, 1));
    wait(150);
    ASSERT_TRUE(ui::moveMouse(button, 2, 1));  // not resting yet: the wait starts again
    wait(150);
    EXPECT_FALSE(shown());
    wait(50);
    EXPECT_TRUE(shown());
    // A press of the button takes the tip away.
    ASSERT_TRUE(ui::click(button));
    EXPECT_FALSE(shown());
    EXPECT_EQ(g_seen.notices.back().code, UINT(TTN_POP));

    // -1 gives the default back; TTDT_AUTOMATIC sets all three from one.
    (void)SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(WORD(-1), 0));
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    (void)SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(300, 0));
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 3000);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 60);
}

TEST_F(Tooltip, AreaToolsOfTheDialogFollowTheirRectangles) {
    // The preview's tool areas: tools of the dialog by id, placed with TTM_NEWTOOLRECTW.
    ASSERT_TRUE(add(tool(TTF_SUBCLASS, kAreaTool, u"")));
    ASSERT_TRUE(add(tool(TTF_SUBCLASS, kAreaTool + 1, LPSTR_TEXTCALLBACKW)));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    TTTOOLINFOW place = tool(TTF_SUBCLASS, kAreaTool, nullptr);
    place.rect = RECT{100, 40, 132, 72};
    (void)SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&place));
    place.uId = kAreaTool + 1;
    place.rect = RECT{100, 72, 132, 104};
    (void)SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&place));

    // An empty text shows no tip.
    ASSERT_TRUE(ui::moveMouse(dlg, 110, 50));
    wait(500);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(g_seen.notices.empty());
    TTTOOLINFOW text = tool(TTF_SUBCLASS, kAreaTool, u"Portrait\r\nStapled");
    (void)SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&text));
    ASSERT_TRUE(ui::moveMouse(dlg, 5, 5));  // off the tools
    ASSERT_TRUE(ui::moveMouse(dlg, 110, 50));
    wait(500);
    EXPECT_TRUE(shown());
    WCHAR buffer[32] = {};
    TTTOOLINFOW read = tool(0, kAreaTool, nullptr);
    read.lpszText = buffer;
    (void)SendMessageW(tip, TTM_GETTEXTW, 32, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(std::u16string(buffer), u"Portrait\r\nStapled");

    // To the next area: the tip goes and the next comes after the shorter reshow delay, its
    // text asked of the dialog.
    g_seen.notices.clear();
    g_seen.callbackText = u"Tray 2: A4";
    ASSERT_TRUE(ui::moveMouse(dlg, 110, 80));
    EXPECT_FALSE(shown());
    wait(100);
    EXPECT_TRUE(shown());
    EXPECT_EQ(ui::textOf(tip), u"Tray 2: A4");
    EXPECT_EQ(g_seen.notices, (std::vector<Notice>{{TTN_POP, kAreaTool},
                                                   {TTN_GETDISPINFOW, kAreaTool + 1},
                                                   {TTN_SHOW, kAreaTool + 1}}));
    WCHAR asked[32] = {};
    read.uId = kAreaTool + 1;
    read.lpszText = asked;
    (void)SendMessageW(tip, TTM_GETTEXTW, 32, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(std::u16string(asked), u"Tray 2: A4");  // a callback tool's text is asked for
    // Leaving every area takes it away.
    ASSERT_TRUE(ui::moveMouse(dlg, 5, 5));
    EXPECT_FALSE(shown());
}

TEST_F(Tooltip, RelayedEventsAndRecordSizes) {
    // Without TTF_SUBCLASS the program relays the mouse itself, as the launcher's loop does.
    TTTOOLINFOW ti = tool(TTF_IDISHWND, reinterpret_cast<UINT_PTR>(button), u"Relayed");
    ti.cbSize = TTTOOLINFOW_V1_SIZE;  // a caller of the oldest record
    ASSERT_TRUE(add(ti));
    ASSERT_TRUE(ui::moveMouse(button, 3, 3));
    wait(500);
    EXPECT_FALSE(shown());  // nothing was relayed
    MSG m{button, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3), 0, {0, 0}};
    (void)SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    wait(500);
    EXPECT_TRUE(shown());
    (void)SendMessageW(tip, TTM_POP, 0, 0);
    EXPECT_FALSE(shown());

    for (UINT size : {UINT(TTTOOLINFOW_V2_SIZE), UINT(TTTOOLINFOW_V3_SIZE)}) {
        TTTOOLINFOW sized = tool(0, size, u"x");
        sized.cbSize = size;
        sized.lParam = 99;
        EXPECT_TRUE(add(sized));
        TTTOOLINFOW back = tool(0, size, nullptr);
        back.cbSize = size;
        ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&back)));
        EXPECT_EQ(back.lParam, 99);
    }
    TTTOOLINFOW tooSmall = tool(0, 1, u"x");
    tooSmall.cbSize = TTTOOLINFOW_V1_SIZE - 1;
    EXPECT_FALSE(add(tooSmall));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 256), -1);
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 256);
}

TEST_F(Tooltip, SubclassIsGivenBackWhenTheLastToolGoes) {
    const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button, GWLP_WNDPROC));
    ASSERT_TRUE(add(tool(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(button), u"a")));
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button, GWLP_WNDPROC)), own);
    TTTOOLINFOW gone = tool(TTF_IDISHWND, reinterpret_cast<UINT_PTR>(button), nullptr);
    (void)SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&gone));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button, GWLP_WNDPROC)), own);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    // The same when the tooltip itself goes.
    ASSERT_TRUE(add(tool(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(button), u"a")));
    EXPECT_TRUE(DestroyWindow(tip));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button, GWLP_WNDPROC)), own);
    EXPECT_TRUE(ui::click(button));  // the button still works

    uitest::CapturedDebugOutput out;
    HWND other = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, dlg, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(GetParent(other), dlg);  // a popup of its owner
    EXPECT_EQ(SendMessageW(other, WM_USER + 19, 0, 0), 0);  // TTM_SETTIPBKCOLOR, not built
    EXPECT_EQ(out.countContaining(u"tooltips_class32"), 1u);
}

TEST_F(Tooltip, TipIsAsWideAsItsTextAndWrapsWhereTheTextStopsFitting) {
    uitest::giveTheEngineItsFont();
    const std::u16string text = u"Start the scan job now";
    ASSERT_TRUE(add(tool(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(button), text.c_str())));
    const auto tipSize = [&] {
        EXPECT_TRUE(ui::moveMouse(button, 10, 5));
        wait(500);
        EXPECT_TRUE(shown());
        RECT r{};
        EXPECT_TRUE(GetWindowRect(tip, &r));
        (void)SendMessageW(tip, TTM_POP, 0, 0);
        EXPECT_TRUE(ui::moveMouse(dlg, 150, 80));  // off the tool, so it may show again
        wait(100);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    // No font set: the text is measured in the one it is drawn in, the DC's own; 3 pixels around.
    const SIZE one = tipSize();
    EXPECT_EQ(one.cx, uitest::textExtent(nullptr, text).cx + 6);
    // A maximum width breaks the line at the last space that lets it fit.
    const int firstLine = uitest::textExtent(nullptr, u"Start the scan").cx;
    (void)SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, firstLine + 6);
    const SIZE two = tipSize();
    EXPECT_EQ(two.cx, firstLine + 6);
    EXPECT_EQ(two.cy - 6, 2 * (one.cy - 6));
}
