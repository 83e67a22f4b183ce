// The date and time picker as a dialog's field: the time a program sets and reads back, its
// format pictures, and what the user types or steps with the arrow keys, each change told to
// the dialog as DTN_DATETIMECHANGE.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "dialog_template.h"
#include "plat_dialog.h"
#include "plat_ui_testing.h"
#include "ui_fixture.h"

namespace ui = plat::ui::testing;

namespace {

enum : int { kLabel = 301, kTime = 302 };

std::vector<SYSTEMTIME> g_changes;

INT_PTR CALLBACK timeDialogProc(HWND, UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_NOTIFY) return FALSE;
    const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(l);
    if (change->nmhdr.code != UINT(DTN_DATETIMECHANGE) || change->nmhdr.idFrom != UINT_PTR(kTime)) return FALSE;
    EXPECT_EQ(change->dwFlags, DWORD(GDT_VALID));
    g_changes.push_back(change->st);
    return TRUE;
}

class DateTimePicker : public uitest::DialogCase {
protected:
    void SetUp() override {
        g_changes.clear();
        const INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_DATE_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&icc));
        uitest::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 160, 40, u"Delayed Print");
        t.item(plat::ui::kStaticOrdinal, u"Start &Time:", kLabel, WS_VISIBLE, 7, 9, 50, 10)
            .item(DATETIMEPICK_CLASSW, u"", kTime, DTS_TIMEFORMAT | DTS_UPDOWN | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 60, 7,
                  60, 14);
        openDialog(std::move(t), timeDialogProc);
    }
    std::u16string shown() const {
        char16_t text[64] = {};
        GetWindowTextW(item(kTime), text, 64);
        return text;
    }
    SYSTEMTIME at(WORD hour, WORD minute) const {
        SYSTEMTIME t{};
        t.wYear = 2026;
        t.wMonth = 12;
        t.wDay = 30;
        t.wHour = hour;
        t.wMinute = minute;
        return t;
    }
};

TEST_F(DateTimePicker, TheTimeAProgramSetsInItsFormat) {
    const SYSTEMTIME nine = at(9, 5);
    ASSERT_TRUE(send(kTime, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&nine)));
    EXPECT_EQ(shown(), u"09:05:00");
    const struct {
        const char16_t* format;
        const char16_t* shown;
    } cases[] = {{u"HH:mm", u"09:05"}, {u"H'h'mm", u"9h05"}, {u"hh:mm tt", u"09:05 AM"}, {u"d.M.yyyy", u"30.12.2026"},
                 {u"''HH''", u"'09'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shown, c.shown + std::char_traits<char16_t>::length(c.shown)));
        ASSERT_TRUE(send(kTime, DTM_SETFORMATW, 0, LPARAM(c.format)));
        EXPECT_EQ(shown(), c.shown);
    }
    SYSTEMTIME read{};
    EXPECT_EQ(send(kTime, DTM_GETSYSTEMTIME, 0, LPARAM(&read)), GDT_VALID);
    EXPECT_EQ(read.wHour, 9);
    EXPECT_EQ(read.wMinute, 5);
    // A time that is none, or no time at all, is refused and changes nothing.
    SYSTEMTIME bad = at(24, 0);
    EXPECT_FALSE(send(kTime, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&bad)));
    EXPECT_FALSE(send(kTime, DTM_SETSYSTEMTIME, GDT_NONE, 0)) << "without DTS_SHOWNONE";
    EXPECT_EQ(send(kTime, DTM_GETSYSTEMTIME, 0, LPARAM(&read)), GDT_VALID);
    EXPECT_EQ(read.wHour, 9);
    EXPECT_EQ(send(kTime, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
    EXPECT_TRUE(g_changes.empty()) << "what a program sets is not told back";
}

TEST_F(DateTimePicker, WhatTheUserTypesAndStepsIsTold) {
    const SYSTEMTIME nine = at(9, 5);
    ASSERT_TRUE(send(kTime, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&nine)));
    ASSERT_TRUE(send(kTime, DTM_SETFORMATW, 0, LPARAM(u"HH:mm")));
    EXPECT_TRUE(ui::type(item(kTime), u"1345"));
    EXPECT_EQ(shown(), u"13:45");
    SYSTEMTIME read{};
    ASSERT_EQ(send(kTime, DTM_GETSYSTEMTIME, 0, LPARAM(&read)), GDT_VALID);
    EXPECT_EQ(read.wHour * 256 + read.wMinute, 3373);
    ASSERT_FALSE(g_changes.empty());
    EXPECT_EQ(g_changes.back().wMinute, 45);
    // A digit that cannot follow starts the field again (and, as no other can follow it, goes
    // on to the next field); the arrows step the chosen field and wrap at its ends.
    EXPECT_TRUE(ui::pressKey(dlg, VK_LEFT));
    EXPECT_TRUE(ui::type(item(kTime), u"25"));
    EXPECT_EQ(shown(), u"05:45");
    EXPECT_TRUE(ui::pressKey(dlg, VK_DOWN));
    EXPECT_EQ(shown(), u"05:44");
    EXPECT_TRUE(ui::pressKey(dlg, VK_LEFT));
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(ui::pressKey(dlg, VK_DOWN));
    EXPECT_EQ(shown(), u"23:44");
    EXPECT_EQ(g_changes.back().wHour, 23);
}

}  // namespace
