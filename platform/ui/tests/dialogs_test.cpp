// The dialog manager and the standard controls, driven as a user drives them: one dialog from an
// extended template in memory holds every standard control, and each case makes its own copy.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <memory>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dialog_template.h"
#include "plat_ui.h"
#include "picture_check.h"
#include "plat_ui_testing.h"
#include "ui_fixture.h"
#include "win/plat_clock.h"
#include "win/plat.h"

namespace ui = plat::ui::testing;
namespace fs = std::filesystem;

namespace {

enum : int {
    kCheck = 101,
    kPlainCheck,
    kTriState,
    kRadio1,
    kRadio2,
    kRadio3,
    kOtherRadio,
    kGroupBox,
    kOwnerDrawn,
    kEdit,
    kPassword,
    kNumber,
    kMultiline,
    kLabel,
    kNotifyLabel,
    kList,
    kCombo,
    kScroll,
    kApply,
    kBuddyEdit,
    kSpin,
    kTrack,
    kTree,
    kTabs,
    kListView,
};

constexpr UINT kAskResult = WM_USER + 7;
constexpr LONG_PTR kAnswer = 1234;

struct Notice {
    int id;
    int code;
    UINT checkSeen;  // IsDlgButtonChecked when BN_CLICKED arrived
};

struct Seen {
    std::vector<Notice> notices;
    std::vector<std::pair<UINT, int>> scrolls;  // WM_VSCROLL codes with whether lParam was the bar
    HWND initFocus = nullptr;
    LPARAM initParam = 0;
    std::vector<UINT> order;  // WM_SETFONT and WM_INITDIALOG as they came
    int drawItems = 0;
    UINT drawnType = 0;
    HWND tooltip = nullptr;                     // made with the dialog, a tool on the Duplex box
    std::vector<std::pair<int, UINT>> notifies;  // WM_NOTIFY as (id, code)
    std::vector<std::pair<int, int>> hscrolls;   // WM_HSCROLL as (control id, code)
    int notified(int id, UINT code) const {
        int n = 0;
        for (const auto& [i, c] : notifies) n += i == id && c == code;
        return n;
    }
    std::vector<std::pair<int, UINT>> listChanges;  // LVN_ITEMCHANGED: the item and its new state
    int count(int id, int code) const {
        int n = 0;
        for (const Notice& s : notices) n += s.id == id && s.code == code;
        return n;
    }
};

Seen g_seen;

INT_PTR CALLBACK testDialogProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_SETFONT: g_seen.order.push_back(msg); return FALSE;
    case WM_INITDIALOG:
        g_seen.order.push_back(msg);
        g_seen.initFocus = reinterpret_cast<HWND>(w);
        g_seen.initParam = l;
        (void)SetWindowLongPtrW(dlg, DWLP_USER, l);  // a new dialog's slot: nothing to keep
        // The tooltip the pages make: TTS_ALWAYSTIP, owned by the dialog, a subclassing tool.
        g_seen.tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, dlg, nullptr,
                                         GetModuleHandleW(nullptr), nullptr);
        if (g_seen.tooltip) {
            TTTOOLINFOW ti{};
            ti.cbSize = sizeof(ti);
            ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            ti.hwnd = dlg;
            ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dlg, kCheck));
            ti.lpszText = const_cast<LPWSTR>(u"Prints on both sides");
            (void)SendMessageW(g_seen.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));  // checked by the case
        }
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(w), code = HIWORD(w);
        g_seen.notices.push_back({id, code, code == BN_CLICKED ? IsDlgButtonChecked(dlg, id) : 0});
        if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL)) (void)EndDialog(dlg, id);  // alive: it ends
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(l);
        g_seen.notifies.emplace_back(int(hdr->idFrom), hdr->code);
        if (hdr->code == LVN_ITEMCHANGED && int(hdr->idFrom) == kListView) {
            const auto* nm = reinterpret_cast<const NMLISTVIEW*>(l);
            g_seen.listChanges.emplace_back(nm->iItem, nm->uNewState);
        }
        return FALSE;
    }
    case WM_HSCROLL: g_seen.hscrolls.emplace_back(GetDlgCtrlID(reinterpret_cast<HWND>(l)), LOWORD(w)); return TRUE;
    case WM_VSCROLL:
        g_seen.scrolls.emplace_back(LOWORD(w), reinterpret_cast<HWND>(l) == GetDlgItem(dlg, kScroll));
        return TRUE;
    case WM_DRAWITEM:
        ++g_seen.drawItems;
        g_seen.drawnType = reinterpret_cast<const DRAWITEMSTRUCT*>(l)->CtlType;
        return TRUE;
    case kAskResult: (void)SetWindowLongPtrW(dlg, DWLP_MSGRESULT, kAnswer); return TRUE;  // old value of no use
    default: return FALSE;
    }
}

constexpr DWORD kTab = WS_TABSTOP | WS_VISIBLE;

uitest::DialogTemplate everyControl() {
    uitest::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 240, 200, u"Every control");
    t.item(plat::ui::kButtonOrdinal, u"OK", IDOK, BS_DEFPUSHBUTTON | kTab | WS_GROUP, 130, 180, 50, 14)
        .item(plat::ui::kButtonOrdinal, u"Cancel", IDCANCEL, BS_PUSHBUTTON | kTab, 184, 180, 50, 14)
        .item(plat::ui::kButtonOrdinal, u"&Duplex", kCheck, BS_AUTOCHECKBOX | kTab, 7, 7, 80, 10)
        .item(plat::ui::kButtonOrdinal, u"Plain", kPlainCheck, BS_CHECKBOX | kTab, 7, 20, 80, 10)
        .item(plat::ui::kButtonOrdinal, u"Three", kTriState, BS_AUTO3STATE | kTab, 7, 33, 80, 10)
        .item(plat::ui::kButtonOrdinal, u"Portrait", kRadio1, BS_AUTORADIOBUTTON | kTab | WS_GROUP, 7, 46, 80, 10)
        .item(plat::ui::kButtonOrdinal, u"Landscape", kRadio2, BS_AUTORADIOBUTTON | WS_VISIBLE, 7, 59, 80, 10)
        .item(plat::ui::kButtonOrdinal, u"Rotated", kRadio3, BS_AUTORADIOBUTTON | WS_VISIBLE, 7, 72, 80, 10)
        .item(plat::ui::kButtonOrdinal, u"Other", kOtherRadio, BS_AUTORADIOBUTTON | kTab | WS_GROUP, 7, 85, 80, 10)
        .item(plat::ui::kButtonOrdinal, u"Options", kGroupBox, BS_GROUPBOX | WS_VISIBLE | WS_GROUP, 100, 7, 130, 60)
        .item(plat::ui::kButtonOrdinal, u"Drawn", kOwnerDrawn, BS_OWNERDRAW | kTab, 7, 98, 50, 14)
        .item(plat::ui::kEditOrdinal, u"", kEdit, ES_AUTOHSCROLL | kTab | WS_BORDER, 100, 80, 60, 12)
        .item(plat::ui::kEditOrdinal, u"", kPassword, ES_PASSWORD | kTab, 100, 95, 60, 12)
        .item(plat::ui::kEditOrdinal, u"", kNumber, ES_NUMBER | kTab, 100, 110, 60, 12)
        .item(plat::ui::kEditOrdinal, u"", kMultiline, ES_MULTILINE | ES_WANTRETURN | kTab, 100, 125, 60, 30)
        .item(plat::ui::kStaticOrdinal, u"Copies:", kLabel, SS_LEFT | WS_VISIBLE, 7, 120, 40, 8)
        .item(plat::ui::kStaticOrdinal, u"More", kNotifyLabel, SS_LEFT | SS_NOTIFY | WS_VISIBLE, 7, 130, 40, 8)
        .item(plat::ui::kListBoxOrdinal, u"", kList, LBS_NOTIFY | WS_VSCROLL | kTab, 170, 80, 60, 40)
        .item(plat::ui::kComboBoxOrdinal, u"", kCombo, CBS_DROPDOWNLIST | kTab, 170, 125, 60, 60)
        .item(plat::ui::kScrollBarOrdinal, u"", kScroll, SBS_VERT | WS_VISIBLE, 230, 7, 8, 60)
        .item(plat::ui::kButtonOrdinal, u"Apply", kApply, BS_PUSHBUTTON | kTab, 76, 180, 50, 14)
        // The common controls, after Apply and without tab stops, so Apply stays the last stop.
        .item(plat::ui::kEditOrdinal, u"", kBuddyEdit, ES_NUMBER | WS_BORDER | WS_VISIBLE, 7, 142, 40, 12)
        .item(UPDOWN_CLASSW, u"", kSpin, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | WS_VISIBLE,
              47, 142, 10, 12)
        .item(TRACKBAR_CLASSW, u"", kTrack, TBS_AUTOTICKS | WS_VISIBLE, 7, 158, 88, 18)
        .item(WC_TREEVIEWW, u"", kTree, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER | WS_VISIBLE, 104,
              17, 60, 46)
        .item(WC_TABCONTROLW, u"", kTabs, WS_VISIBLE, 168, 17, 58, 46)
        .item(WC_LISTVIEWW, u"", kListView, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | kTab, 168, 142, 64, 34);
    return t;
}

// One case's dialog: made modeless from the template, gone with the case.
class DialogTest : public uitest::DialogCase {
protected:
    void SetUp() override {
        g_seen = Seen{};
        plat::ui::clearModalSteps();
        openDialog(everyControl(), testDialogProc, 77);
    }
    void TearDown() override {
        DialogCase::TearDown();
        plat::ui::clearModalSteps();
        g_seen = Seen{};
    }
    std::u16string text(int id) const { return ui::textOf(item(id)); }
};

}  // namespace

TEST_F(DialogTest, TemplateMakesEveryControlOfItsClassInTabOrder) {
    const struct {
        int id;
        const char16_t* cls;
        const char16_t* text;
    } rows[] = {
        {IDOK, u"Button", u"OK"},       {kCheck, u"Button", u"&Duplex"}, {kEdit, u"Edit", u""},
        {kLabel, u"Static", u"Copies:"}, {kList, u"ListBox", u""},        {kCombo, u"ComboBox", u""},
        {kScroll, u"ScrollBar", u""},    {kGroupBox, u"Button", u"Options"},
        {kSpin, UPDOWN_CLASSW, u""},     {kTrack, TRACKBAR_CLASSW, u""},    {kTree, WC_TREEVIEWW, u""},
        {kTabs, WC_TABCONTROLW, u""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        HWND h = item(r.id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(ui::classOf(h), r.cls);
        EXPECT_EQ(ui::textOf(h), r.text);
        EXPECT_EQ(GetDlgCtrlID(h), r.id);
        EXPECT_EQ(GetParent(h), dlg);
    }
    WCHAR cls[16];
    ASSERT_GT(GetClassNameW(dlg, cls, 16), 0);
    EXPECT_EQ(std::u16string(cls), u"#32770");
    EXPECT_EQ(ui::findByText(dlg, u"Duplex"), item(kCheck));  // without its & mark
    EXPECT_EQ(ui::findByClass(dlg, u"edit", 1), item(kPassword));
    EXPECT_EQ(ui::findById(dlg, kScroll), item(kScroll));
    // WM_SETFONT comes before WM_INITDIALOG, which names the first tab stop and the parameter.
    EXPECT_EQ(g_seen.order, (std::vector<UINT>{WM_SETFONT, WM_INITDIALOG}));
    EXPECT_EQ(g_seen.initFocus, item(IDOK));
    EXPECT_EQ(g_seen.initParam, 77);
    EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_USER), 77);
    EXPECT_EQ(GetFocus(), item(IDOK));  // WM_INITDIALOG answered TRUE
    // Every control got the dialog's font.
    const LRESULT font = SendMessageW(dlg, WM_GETFONT, 0, 0);
    EXPECT_NE(font, 0);
    EXPECT_EQ(send(kEdit, WM_GETFONT), font);
    EXPECT_EQ(send(kList, WM_GETFONT), font);
}

TEST_F(DialogTest, PlacesAreDialogUnitsOfTheFont) {
    // "MS Shell Dlg" 8 stands for DejaVu Sans at an 11-pixel em: a 13-pixel cell (OS/2 ascent
    // 1901 and descent 483 of 2048 units, rounded at 11 pixels), and 7 pixels of average width
    // (DejaVu is a little wider than Tahoma, whose 8 points give 6 x 13 on Windows at 96 dpi).
    const plat::ui::FontMeasure m = plat::ui::measureFont(u"MS Shell Dlg", -MulDiv(8, 96, 72), 400, false);
    EXPECT_EQ(m.height, 13);
    EXPECT_EQ(m.ascent, 10);
    EXPECT_EQ(m.averageWidth, 7);
    RECT r{4, 8, 240, 200};
    ASSERT_TRUE(MapDialogRect(dlg, &r));
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(r.right, 420);
    EXPECT_EQ(r.bottom, 325);
    RECT client;
    ASSERT_TRUE(GetClientRect(dlg, &client));
    EXPECT_EQ(client.right, 420);  // 240 dialog units across
    EXPECT_EQ(client.bottom, 325);
    RECT ok;
    ASSERT_TRUE(GetWindowRect(item(IDOK), &ok));  // x 130, y 180, 50 x 14
    EXPECT_EQ(ok.left, MulDiv(130, 7, 4));
    EXPECT_EQ(ok.top, MulDiv(180, 13, 8));
    EXPECT_EQ(ok.right - ok.left, MulDiv(50, 7, 4));
    EXPECT_EQ(ok.bottom - ok.top, MulDiv(14, 13, 8));
    EXPECT_EQ(plat::ui::substituteFontFace(u"ms shell dlg"), u"DejaVu Sans");
    EXPECT_EQ(plat::ui::substituteFontFace(u"Courier New"), u"DejaVu Sans Mono");
    EXPECT_EQ(plat::ui::substituteFontFace(u"Times New Roman"), u"DejaVu Serif");
    EXPECT_EQ(plat::ui::substituteFontFace(u"Nothing Like It"), u"DejaVu Sans");
}

TEST_F(DialogTest, CheckBoxClickReachesTheProcedureWithItsNewState) {
    ASSERT_TRUE(ui::click(item(kCheck)));
    ASSERT_EQ(g_seen.count(kCheck, BN_CLICKED), 1);
    EXPECT_EQ(g_seen.notices.back().checkSeen, 1u);  // changed before the parent heard
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), 1u);
    ASSERT_TRUE(ui::click(item(kCheck)));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), 0u);
    // The plain check box tells but leaves its state to the program.
    ASSERT_TRUE(ui::click(item(kPlainCheck)));
    EXPECT_EQ(g_seen.count(kPlainCheck, BN_CLICKED), 1);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kPlainCheck), 0u);
    EXPECT_TRUE(CheckDlgButton(dlg, kPlainCheck, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kPlainCheck), 1u);
    // A program's BM_SETCHECK is no click.
    EXPECT_EQ(g_seen.count(kPlainCheck, BN_CLICKED), 1);
    // Three states go round; two-state boxes take "indeterminate" as checked.
    const UINT cycle[] = {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED};
    for (UINT want : cycle) {
        ASSERT_TRUE(ui::click(item(kTriState)));
        EXPECT_EQ(IsDlgButtonChecked(dlg, kTriState), want);
    }
    EXPECT_TRUE(CheckDlgButton(dlg, kCheck, BST_INDETERMINATE));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), UINT(BST_CHECKED));
    // The space bar clicks too; a disabled box cannot be clicked.
    (void)SetFocus(item(kCheck));
    ASSERT_TRUE(ui::pressKey(dlg, VK_SPACE));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), 0u);
    (void)EnableWindow(item(kCheck), FALSE);
    EXPECT_FALSE(ui::click(item(kCheck)));
    EXPECT_EQ(send(kCheck, BM_CLICK), 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), 0u);
}

TEST_F(DialogTest, AutomaticRadioButtonsKeepOneCheckedInTheirGroup) {
    const struct {
        int clicked;
        UINT r1, r2, r3;
    } steps[] = {{kRadio2, 0, 1, 0}, {kRadio3, 0, 0, 1}, {kRadio1, 1, 0, 0}, {kRadio1, 1, 0, 0}};
    ASSERT_TRUE(ui::click(item(kOtherRadio)));
    for (const auto& s : steps) {
        SCOPED_TRACE(s.clicked);
        ASSERT_TRUE(ui::click(item(s.clicked)));
        EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio1), s.r1);
        EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), s.r2);
        EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio3), s.r3);
        EXPECT_EQ(IsDlgButtonChecked(dlg, kOtherRadio), 1u);  // another group
    }
    EXPECT_EQ(g_seen.count(kRadio1, BN_CLICKED), 2);
    // An arrow key moves within the group and checks what it reaches; the group wraps.
    (void)SetFocus(item(kRadio1));
    ASSERT_TRUE(ui::pressKey(dlg, VK_DOWN));
    EXPECT_EQ(GetFocus(), item(kRadio2));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio1), 0u);
    ASSERT_TRUE(ui::pressKey(dlg, VK_UP));
    ASSERT_TRUE(ui::pressKey(dlg, VK_UP));
    EXPECT_EQ(GetFocus(), item(kRadio3));
    // CheckRadioButton sets a range by ids, quietly.
    const size_t heard = g_seen.notices.size();
    EXPECT_TRUE(CheckRadioButton(dlg, kRadio1, kRadio3, kRadio2));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio3), 0u);
    EXPECT_EQ(g_seen.notices.size(), heard);
}

TEST_F(DialogTest, TypingStopsAtTheLimitAndUndoRestores) {
    EXPECT_EQ(send(kEdit, EM_LIMITTEXT, 5), 0);
    EXPECT_EQ(send(kEdit, EM_GETLIMITTEXT), 5);
    ASSERT_TRUE(ui::type(item(kEdit), u"abcdefgh"));
    EXPECT_EQ(text(kEdit), u"abcde");
    EXPECT_EQ(g_seen.count(kEdit, EN_CHANGE), 5);
    EXPECT_EQ(g_seen.count(kEdit, EN_UPDATE), 5);
    EXPECT_EQ(g_seen.count(kEdit, EN_MAXTEXT), 3);
    EXPECT_TRUE(send(kEdit, EM_GETMODIFY));
    EXPECT_TRUE(send(kEdit, EM_CANUNDO));
    EXPECT_TRUE(send(kEdit, EM_UNDO));  // the run typed is one step
    EXPECT_EQ(text(kEdit), u"");
    EXPECT_EQ(g_seen.count(kEdit, EN_CHANGE), 6);
    EXPECT_TRUE(send(kEdit, EM_UNDO));  // and undoing the undo redoes it
    EXPECT_EQ(text(kEdit), u"abcde");
    // The limit binds the user, not the program.
    EXPECT_TRUE(SetDlgItemTextW(dlg, kEdit, u"longer text"));
    EXPECT_EQ(text(kEdit), u"longer text");
    EXPECT_FALSE(send(kEdit, EM_CANUNDO));  // WM_SETTEXT empties the undo
    EXPECT_FALSE(send(kEdit, EM_GETMODIFY));
    // Backspace and a replaced selection.
    EXPECT_EQ(send(kEdit, EM_LIMITTEXT, 0), 0);
    EXPECT_EQ(send(kEdit, EM_SETSEL, 0, 6), TRUE);
    ASSERT_TRUE(ui::type(item(kEdit), u"X\b"));
    EXPECT_EQ(text(kEdit), u" text");
    EXPECT_TRUE(send(kEdit, EM_UNDO));
    EXPECT_EQ(text(kEdit), u"X text");
}

TEST_F(DialogTest, EditSelectionNumbersPasswordsAndLines) {
    ASSERT_TRUE(SetDlgItemTextW(dlg, kEdit, u"hello"));
    const struct {
        WPARAM from;
        LPARAM to;
        DWORD start, end;
    } sels[] = {{1, 3, 1, 3}, {3, 1, 1, 3}, {0, -1, 0, 5}, {2, 99, 2, 5}, {WPARAM(-1), 0, 5, 5}};
    for (const auto& s : sels) {
        SCOPED_TRACE(s.start);
        (void)send(kEdit, EM_SETSEL, s.from, s.to);
        DWORD a = 9, b = 9;
        const LRESULT packed = send(kEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(a, s.start);
        EXPECT_EQ(b, s.end);
        EXPECT_EQ(packed, MAKELRESULT(s.start, s.end));
    }
    // ES_NUMBER takes digits only; ES_PASSWORD shows stars but the program reads the text.
    ASSERT_TRUE(ui::type(item(kNumber), u"1a2-3"));
    EXPECT_EQ(text(kNumber), u"123");
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(dlg, kNumber, &ok, FALSE), 123u);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(ui::type(item(kPassword), u"secret"));
    EXPECT_EQ(text(kPassword), u"secret");
    EXPECT_EQ(send(kPassword, EM_GETPASSWORDCHAR), u'*');
    EXPECT_EQ(send(kEdit, EM_GETPASSWORDCHAR), 0);
    // A multiline edit takes Enter as a line break; a single-line one leaves it to the dialog.
    ASSERT_TRUE(ui::type(item(kMultiline), u"ab\rcde"));
    EXPECT_EQ(text(kMultiline), u"ab\r\ncde");
    EXPECT_EQ(send(kMultiline, EM_GETLINECOUNT), 2);
    EXPECT_EQ(send(kMultiline, EM_LINEINDEX, 1), 4);
    EXPECT_EQ(send(kMultiline, EM_LINELENGTH, 5), 3);
    WCHAR line[8] = {7};
    EXPECT_EQ(send(kMultiline, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 3);
    EXPECT_EQ(std::u16string(line, 3), u"cde");
    EXPECT_NE(send(kMultiline, WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
    EXPECT_EQ(send(kEdit, WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
    // A read-only edit refuses typing.
    EXPECT_TRUE(send(kEdit, EM_SETREADONLY, TRUE));
    ASSERT_TRUE(ui::type(item(kEdit), u"zz"));
    EXPECT_EQ(text(kEdit), u"hello");
}

// A multiline edit keeps the word-break procedure and the formatting rectangle its owner sets;
// a null rectangle gives the client area back, and a single-line edit has no rectangle to set.
int CALLBACK breakNowhere(LPWSTR, int current, int, int code) { return code == WB_ISDELIMITER ? FALSE : current; }
bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(DialogTest, AnEditKeepsItsWordBreakProcedureAndFormattingRectangle) {
    EXPECT_EQ(send(kMultiline, EM_GETWORDBREAKPROC), 0);
    (void)send(kMultiline, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(&breakNowhere));
    EXPECT_EQ(send(kMultiline, EM_GETWORDBREAKPROC), reinterpret_cast<LRESULT>(&breakNowhere));
    RECT client{}, got{};
    ASSERT_TRUE(GetClientRect(item(kMultiline), &client));
    (void)send(kMultiline, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_TRUE(sameRect(got, client));
    const RECT format{0, 0, 300, client.bottom};
    (void)send(kMultiline, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    (void)send(kMultiline, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_TRUE(sameRect(got, format));
    (void)send(kMultiline, EM_SETRECT, 0, 0);
    (void)send(kMultiline, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_TRUE(sameRect(got, client));
    (void)send(kEdit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    (void)send(kEdit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    RECT single{};
    ASSERT_TRUE(GetClientRect(item(kEdit), &single));
    EXPECT_TRUE(sameRect(got, single));
}

TEST_F(DialogTest, OnlyTheUsersListChoiceNotifies) {
    for (const char16_t* s : {u"Letter", u"A4", u"Legal", u"A5"}) (void)send(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(send(kList, LB_GETCOUNT), 4);
    EXPECT_EQ(send(kList, LB_SETCURSEL, 1), 1);
    EXPECT_EQ(send(kList, LB_GETCURSEL), 1);
    EXPECT_EQ(send(kList, LB_SETCURSEL, 9), LB_ERR);  // out of range clears
    EXPECT_EQ(send(kList, LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(send(kList, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"leg")), 2);
    EXPECT_EQ(g_seen.count(kList, LBN_SELCHANGE), 0);
    ASSERT_TRUE(ui::choose(item(kList), 3));  // below the fold: scrolled to first
    EXPECT_EQ(send(kList, LB_GETCURSEL), 3);
    EXPECT_EQ(g_seen.count(kList, LBN_SELCHANGE), 1);
    ASSERT_TRUE(ui::choose(item(kList), 3));  // the same item again changes nothing
    EXPECT_EQ(g_seen.count(kList, LBN_SELCHANGE), 1);
    ASSERT_TRUE(ui::pressKey(dlg, VK_HOME));  // the list has the focus now
    EXPECT_EQ(send(kList, LB_GETCURSEL), 0);
    EXPECT_EQ(g_seen.count(kList, LBN_SELCHANGE), 2);
    WCHAR got[16];
    EXPECT_EQ(send(kList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(got)), 6);
    EXPECT_EQ(std::u16string(got), u"Letter");
    EXPECT_EQ(send(kList, LB_DELETESTRING, 0), 3);
    EXPECT_EQ(send(kList, LB_GETCURSEL), LB_ERR);  // the selected item went
    EXPECT_EQ(send(kList, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"a5")), 2);

    for (const char16_t* s : {u"Tray 1", u"Tray 2", u"Manual"}) (void)send(kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(send(kCombo, CB_SETCURSEL, 2), 2);
    EXPECT_EQ(text(kCombo), u"Manual");
    EXPECT_EQ(g_seen.count(kCombo, CBN_SELCHANGE), 0);
    ASSERT_TRUE(ui::choose(item(kCombo), 1));
    EXPECT_EQ(send(kCombo, CB_GETCURSEL), 1);
    EXPECT_EQ(text(kCombo), u"Tray 2");
    EXPECT_EQ(g_seen.count(kCombo, CBN_SELCHANGE), 1);
    EXPECT_EQ(g_seen.count(kCombo, CBN_DROPDOWN), 1);
    EXPECT_EQ(g_seen.count(kCombo, CBN_CLOSEUP), 1);
    EXPECT_FALSE(send(kCombo, CB_GETDROPPEDSTATE));
    ASSERT_TRUE(ui::pressKey(dlg, VK_DOWN));
    EXPECT_EQ(send(kCombo, CB_GETCURSEL), 2);
    EXPECT_EQ(g_seen.count(kCombo, CBN_SELCHANGE), 2);
    // A drop-down list takes only its items' texts.
    EXPECT_EQ(send(kCombo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Elsewhere")), CB_ERR);
    EXPECT_TRUE(SetDlgItemTextW(dlg, kCombo, u"tray 1"));
    EXPECT_EQ(send(kCombo, CB_GETCURSEL), 0);
}

// A drop-down list tells its owner what the user did in the order Windows does: a choice taken
// (CBN_SELENDOK) before the list closes and before the selection's change, a cancel
// (CBN_SELENDCANCEL) with no choice taken; a closed list's key choice is taken at once, an open
// list's arrow keys only move its selection until Enter takes it.
TEST_F(DialogTest, AComboTellsItsOwnerWhenAChoiceIsTakenOrCancelled) {
    for (const char16_t* s : {u"Tray 1", u"Tray 2", u"Manual"}) (void)send(kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // The combo's notices since the last look, without its focus notices.
    auto comboCodes = [] {
        std::vector<int> codes;
        for (const Notice& n : g_seen.notices)
            if (n.id == kCombo && n.code != CBN_SETFOCUS && n.code != CBN_KILLFOCUS) codes.push_back(n.code);
        g_seen.notices.clear();
        return codes;
    };
    const struct {
        const char* what;
        std::vector<int> keys;  // pressed after a click opened the list, or with the list closed
        bool open;
        std::vector<int> codes;
        LRESULT selected;
    } cases[] = {
        {"a closed list's arrow key", {VK_DOWN}, false, {CBN_SELENDOK, CBN_SELCHANGE}, 1},
        {"a closed list's letter", {'M'}, false, {CBN_SELENDOK, CBN_SELCHANGE}, 2},
        {"an open list's arrow key then Enter", {VK_DOWN, VK_RETURN}, true,
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}, 1},
        {"an open list's arrow key then Esc", {VK_DOWN, VK_ESCAPE}, true,
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(kCombo, CB_SETCURSEL, 0), 0);
        (void)SetFocus(item(kCombo));
        (void)comboCodes();
        if (c.open) {
            ASSERT_TRUE(ui::click(item(kCombo)));
        }
        for (int key : c.keys) {
            if (key >= 'A' && key <= 'Z') {
                ASSERT_TRUE(ui::type(item(kCombo), std::u16string(1, char16_t(key))));
            } else {
                ASSERT_TRUE(ui::pressKey(dlg, key));
            }
        }
        EXPECT_EQ(comboCodes(), c.codes);
        EXPECT_EQ(send(kCombo, CB_GETCURSEL), c.selected);
        EXPECT_FALSE(send(kCombo, CB_GETDROPPEDSTATE));
    }
    // The test API's choice as a mouse makes it: open, taken, closed, changed.
    (void)comboCodes();
    ASSERT_TRUE(ui::choose(item(kCombo), 2));
    EXPECT_EQ(comboCodes(), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
}

TEST(ListControls, AComboShowsAtLeastTheEntriesItIsToldTo) {
    HWND h = CreateWindowExW(0, u"ComboBox", u"", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 80, 80, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SendMessageW(h, CB_SETMINVISIBLE, 7, 0), TRUE);
    EXPECT_EQ(SendMessageW(h, CB_GETMINVISIBLE, 0, 0), 7);
    EXPECT_EQ(SendMessageW(h, CB_SETMINVISIBLE, 0, 0), FALSE);
    EXPECT_EQ(SendMessageW(h, CB_GETMINVISIBLE, 0, 0), 7);
    EXPECT_TRUE(DestroyWindow(h));
}

// The height a drop-down combo box is given is its dropped list's: its window is the closed box,
// one line of its font with the edges, also after a font or a new size; a simple one keeps it.
TEST(ListControls, ADropDownComboIsItsClosedBoxWhateverHeightItIsGiven) {
    const struct {
        DWORD kind;
        bool closed;
    } kKinds[] = {{CBS_DROPDOWNLIST, true}, {CBS_DROPDOWN, true}, {CBS_SIMPLE, false}};
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.kind);
        HWND h = CreateWindowExW(0, u"ComboBox", u"", WS_POPUP | k.kind, 0, 0, 80, 120, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        auto height = [&] {
            RECT r{};
            GetWindowRect(h, &r);
            return r.bottom - r.top;
        };
        const LONG line = LONG(SendMessageW(h, CB_GETITEMHEIGHT, 0, 0));
        EXPECT_EQ(height(), k.closed ? line + 6 : 120);
        HFONT big = CreateFontW(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
        const LONG bigLine = LONG(SendMessageW(h, CB_GETITEMHEIGHT, 0, 0));
        EXPECT_EQ(height(), k.closed ? bigLine + 6 : 120);
        ASSERT_TRUE(SetWindowPos(h, nullptr, 0, 0, 90, 200, SWP_NOMOVE | SWP_NOZORDER));
        EXPECT_EQ(height(), k.closed ? bigLine + 6 : 200);
        EXPECT_TRUE(DestroyWindow(h));
        DeleteObject(big);
    }
}

TEST(ListControls, SortedListsInsertInOrderWithoutRegardToCase) {
    for (const char16_t* cls : {u"ListBox", u"ComboBox"}) {
        SCOPED_TRACE(std::u16string(cls).size());
        const bool list = cls[0] == u'L';
        HWND h = CreateWindowExW(0, cls, u"", WS_POPUP | (list ? LBS_SORT : CBS_SORT | CBS_DROPDOWNLIST), 0, 0, 80,
                                 80, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        const UINT add = list ? LB_ADDSTRING : CB_ADDSTRING, get = list ? LB_GETTEXT : CB_GETLBTEXT;
        const struct {
            const char16_t* text;
            LRESULT at;
        } adds[] = {{u"delta", 0}, {u"Alpha", 0}, {u"charlie", 1}, {u"bravo", 1}, {u"ALPHA", 1}};
        for (const auto& a : adds) EXPECT_EQ(SendMessageW(h, add, 0, reinterpret_cast<LPARAM>(a.text)), a.at);
        const char16_t* order[] = {u"Alpha", u"ALPHA", u"bravo", u"charlie", u"delta"};
        for (int i = 0; i < 5; ++i) {
            WCHAR got[16];
            ASSERT_GT(SendMessageW(h, get, WPARAM(i), reinterpret_cast<LPARAM>(got)), 0);
            EXPECT_EQ(std::u16string(got), order[i]);
        }
        EXPECT_TRUE(DestroyWindow(h));
    }
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscCancels) {
    (void)SetFocus(item(kEdit));
    ASSERT_TRUE(ui::pressKey(dlg, VK_RETURN));
    EXPECT_EQ(g_seen.count(IDOK, BN_CLICKED), 1);
    EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    // Another default: DM_SETDEFID moves the default style as well.
    g_seen.notices.clear();
    EXPECT_TRUE(SendMessageW(dlg, DM_SETDEFID, kApply, 0));
    EXPECT_EQ(GetWindowLongW(item(kApply), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(item(IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    (void)SetFocus(item(kEdit));
    ASSERT_TRUE(ui::pressKey(dlg, VK_RETURN));
    EXPECT_EQ(g_seen.count(kApply, BN_CLICKED), 1);
    // A focused push button is the one Enter presses; a disabled default is pressed by nobody.
    (void)SetFocus(item(IDCANCEL));
    ASSERT_TRUE(ui::pressKey(dlg, VK_RETURN));
    EXPECT_EQ(g_seen.count(IDCANCEL, BN_CLICKED), 1);
    (void)EnableWindow(item(kApply), FALSE);
    (void)SetFocus(item(kEdit));
    ASSERT_TRUE(ui::pressKey(dlg, VK_RETURN));
    EXPECT_EQ(g_seen.count(kApply, BN_CLICKED), 1);
    ASSERT_TRUE(ui::pressKey(dlg, VK_ESCAPE));
    EXPECT_EQ(g_seen.count(IDCANCEL, BN_CLICKED), 2);
    EXPECT_EQ(text(kEdit), u"");  // neither key reached the edit as a character
}

TEST_F(DialogTest, TabWalksTheTabStopsAndSkipsWhatCannotTakeTheFocus) {
    (void)EnableWindow(item(kPlainCheck), FALSE);
    (void)ShowWindow(item(kTriState), SW_HIDE);
    (void)SetFocus(item(IDOK));
    const int forward[] = {IDCANCEL, kCheck, kRadio1, kOtherRadio, kOwnerDrawn, kEdit};
    for (int id : forward) {
        ASSERT_TRUE(ui::pressKey(dlg, VK_TAB));
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
    DWORD from = 9, to = 9;
    (void)send(kEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);  // an edit reached by Tab has its text selected
    ASSERT_TRUE(ui::pressKey(dlg, VK_TAB, true));
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kOwnerDrawn);
    // From the last tab stop, whichever control was added last, Tab goes round to the first.
    (void)SetFocus(GetNextDlgTabItem(dlg, item(IDOK), TRUE));
    EXPECT_NE(GetFocus(), item(IDOK));
    ASSERT_TRUE(ui::pressKey(dlg, VK_TAB));
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
    // A checked radio button is the group's tab stop.
    ASSERT_TRUE(ui::click(item(kRadio3)));
    EXPECT_TRUE(GetWindowLongW(item(kRadio3), GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongW(item(kRadio1), GWL_STYLE) & WS_TABSTOP);
}

TEST_F(DialogTest, DialogResultsStaticsScrollBarsAndOwnerDrawing) {
    EXPECT_EQ(SendMessageW(dlg, kAskResult, 0, 0), kAnswer);  // DWLP_MSGRESULT
    EXPECT_EQ(SendMessageW(dlg, WM_USER + 8, 0, 0), 0);         // left to the default
    // A static tells of a click only with SS_NOTIFY.
    ASSERT_TRUE(ui::click(item(kLabel)));
    ASSERT_TRUE(ui::click(item(kNotifyLabel)));
    EXPECT_EQ(g_seen.count(kLabel, STN_CLICKED), 0);
    EXPECT_EQ(g_seen.count(kNotifyLabel, STN_CLICKED), 1);
    // A scroll bar keeps its values and leaves moving to the parent.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 200, 0};
    EXPECT_EQ(SetScrollInfo(item(kScroll), SB_CTL, &si, TRUE), 91);  // max - page + 1
    EXPECT_EQ(GetScrollPos(item(kScroll), SB_CTL), 91);
    EXPECT_EQ(SetScrollPos(item(kScroll), SB_CTL, 5, TRUE), 91);
    (void)SetFocus(item(kScroll));
    ASSERT_TRUE(ui::pressKey(dlg, VK_DOWN));
    EXPECT_EQ(g_seen.scrolls, (std::vector<std::pair<UINT, int>>{{SB_LINEDOWN, 1}, {SB_ENDSCROLL, 1}}));
    EXPECT_EQ(GetScrollPos(item(kScroll), SB_CTL), 5);
    // An owner-drawn button is the parent's to draw.
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(send(kOwnerDrawn, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc)), 0);
    EXPECT_EQ(g_seen.drawItems, 1);
    EXPECT_EQ(g_seen.drawnType, UINT(ODT_BUTTON));
    EXPECT_TRUE(DeleteDC(dc));
    ASSERT_TRUE(ui::click(item(kOwnerDrawn)));
    EXPECT_EQ(g_seen.count(kOwnerDrawn, BN_CLICKED), 1);
}

TEST_F(DialogTest, MessagesNoControlHandlesGetTheDefaultsLine) {
    uitest::CapturedDebugOutput out;
    EXPECT_EQ(send(kEdit, WM_CUT), 0);  // no clipboard here
    EXPECT_EQ(out.countContaining(u"0x0300"), 1u);
    EXPECT_EQ(send(kList, WM_USER + 40), 0);  // private: quiet
    EXPECT_EQ(out.lines().size(), 1u);
}

TEST(DialogItems, NumbersReadAndWrittenAsWindowsDoes) {
    uitest::DialogTemplate t(WS_POPUP, 100, 40, u"Numbers");
    t.item(plat::ui::kEditOrdinal, u"", 1, WS_VISIBLE, 0, 0, 50, 12);
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    const struct {
        const char16_t* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    } rows[] = {
        {u"  42 ", FALSE, 42, TRUE},          {u"-7", TRUE, UINT(-7), TRUE},        {u"-7", FALSE, 0, FALSE},
        {u"4294967295", FALSE, 4294967295u, TRUE}, {u"4294967296", FALSE, 0, FALSE}, {u"2147483648", TRUE, 0, FALSE},
        {u"-2147483648", TRUE, 0x80000000u, TRUE}, {u"", FALSE, 0, FALSE},          {u"12a", FALSE, 0, FALSE},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::u16string(r.text).size());
        ASSERT_TRUE(SetDlgItemTextW(dlg, 1, r.text));
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, 1, &ok, r.isSigned), r.value);
        EXPECT_EQ(ok, r.ok);
    }
    ASSERT_TRUE(SetDlgItemInt(dlg, 1, UINT(-12), TRUE));
    WCHAR got[16];
    EXPECT_EQ(GetDlgItemTextW(dlg, 1, got, 16), 3u);
    EXPECT_EQ(std::u16string(got), u"-12");
    ASSERT_TRUE(SetDlgItemInt(dlg, 1, UINT(-12), FALSE));
    EXPECT_EQ(GetDlgItemTextW(dlg, 1, got, 16), 10u);
    EXPECT_EQ(GetDlgItemTextW(dlg, 99, got, 16), 0u);  // no such item
    EXPECT_EQ(got[0], 0);
    EXPECT_TRUE(DestroyWindow(dlg));
}


namespace {

std::vector<std::pair<int, int>> g_commands;

LRESULT CALLBACK commandParent(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) g_commands.emplace_back(LOWORD(w), HIWORD(w));
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

// An extended-selection list takes a clicked line alone, with Ctrl toggles it and with Shift takes
// the lines from the last line clicked without Shift.
TEST(ListControls, AnExtendedSelectionFollowsTheKeysHeldAtAClick) {
    uitest::TestClass parents(u"CommandParent", commandParent);
    HWND parent = parents.create(WS_OVERLAPPED | WS_VISIBLE);
    ASSERT_NE(parent, nullptr);
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_EXTENDEDSEL, 0, 0, 80,
                                200, parent, reinterpret_cast<HMENU>(INT_PTR(5)), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e"}) (void)SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    const int height = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(height, 0);
    auto selected = [&] {
        std::vector<int> out(5, -1);
        out.resize(size_t(SendMessageW(list, LB_GETSELITEMS, 5, reinterpret_cast<LPARAM>(out.data()))));
        return out;
    };
    struct Click {
        int line;
        WPARAM keys;
        std::vector<int> after;
    };
    const Click clicks[] = {
        {1, 0, {1}},                  // alone
        {3, MK_CONTROL, {1, 3}},      // toggled on beside it
        {1, MK_CONTROL, {3}},         // toggled off
        {4, 0, {4}},                  // alone again, the others off
        {2, MK_SHIFT, {2, 3, 4}},     // from the anchor 4
        {0, MK_SHIFT, {0, 1, 2, 3, 4}},
        {2, MK_SHIFT, {2, 3, 4}},     // the anchor stays where Shift found it
    };
    for (const Click& c : clicks) {
        (void)SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | c.keys, MAKELPARAM(4, c.line * height + 1));
        EXPECT_EQ(selected(), c.after) << "line " << c.line << " keys " << c.keys;
    }
    ASSERT_TRUE(ui::choose(list, 0));  // the test API's click holds no keys
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_TRUE(DestroyWindow(parent));
}

TEST(ListControls, MultipleSelectionsAndEditableCombos) {
    uitest::TestClass parents(u"CommandParent", commandParent);
    HWND parent = parents.create(WS_OVERLAPPED | WS_VISIBLE);
    ASSERT_NE(parent, nullptr);
    g_commands.clear();
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_MULTIPLESEL, 0, 0, 80,
                                200, parent, reinterpret_cast<HMENU>(INT_PTR(5)), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    for (const char16_t* s : {u"a", u"b", u"c", u"d"}) (void)SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 1, 0), LB_ERR);  // not for a multiple selection
    EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, 2), 0);
    ASSERT_TRUE(ui::choose(list, 0));
    ASSERT_TRUE(ui::choose(list, 2));  // a click toggles: 2 goes off again
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 1);
    int items[4] = {-1, -1, -1, -1};
    EXPECT_EQ(SendMessageW(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 1);
    EXPECT_EQ(items[0], 0);
    EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, -1), 0);  // all
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 4);
    EXPECT_EQ(g_commands, (std::vector<std::pair<int, int>>{{5, LBN_SETFOCUS}, {5, LBN_SELCHANGE}, {5, LBN_SELCHANGE}}));

    g_commands.clear();
    HWND combo = CreateWindowExW(0, u"ComboBox", u"start", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 0, 0, 80, 100, parent,
                                 reinterpret_cast<HMENU>(INT_PTR(6)), nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(ui::textOf(combo), u"start");
    EXPECT_TRUE(SendMessageW(combo, CB_LIMITTEXT, 7, 0));
    EXPECT_TRUE(SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(5, 5)));
    ASSERT_TRUE(ui::type(combo, u"abcd"));
    EXPECT_EQ(ui::textOf(combo), u"startab");
    int edits = 0;
    for (const auto& c : g_commands) edits += c.first == 6 && c.second == CBN_EDITCHANGE;
    EXPECT_EQ(edits, 2);
    // A program's text for an editable combo box is taken as it is.
    EXPECT_TRUE(SetWindowTextW(combo, u"free text"));
    EXPECT_EQ(ui::textOf(combo), u"free text");
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);

    // IsDialogMessageW leaves a message of a window outside the dialog alone.
    MSG m{list, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageW(combo, &m));
    EXPECT_TRUE(DestroyWindow(parent));
    g_commands.clear();
}

TEST_F(DialogTest, CommonControlsReachTheDialogProcedure) {
    // The up-down steps its buddy and clamps at the range's end (UDM_SETPOS is message 1127).
    HWND spin = item(kSpin);
    EXPECT_EQ(reinterpret_cast<HWND>(send(kSpin, UDM_GETBUDDY)), item(kBuddyEdit));
    EXPECT_EQ(UDM_SETPOS, 1127);
    (void)send(kSpin, UDM_SETRANGE32, 0, 10);
    (void)send(kSpin, UDM_SETPOS, 0, 9);
    EXPECT_EQ(text(kBuddyEdit), u"9");
    RECT r{};
    ASSERT_TRUE(GetClientRect(spin, &r));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(ui::clickAt(spin, r.right / 2, 1));  // the up arrow
    EXPECT_EQ(text(kBuddyEdit), u"10");
    EXPECT_EQ(send(kSpin, UDM_GETPOS32), 10);
    EXPECT_EQ(g_seen.notified(kSpin, UDN_DELTAPOS), 2);

    // The trackbar moves itself and tells with WM_HSCROLL.
    (void)SetFocus(item(kTrack));
    ASSERT_TRUE(ui::pressKey(dlg, VK_RIGHT));
    EXPECT_EQ(send(kTrack, TBM_GETPOS), 1);
    EXPECT_EQ(g_seen.hscrolls, (std::vector<std::pair<int, int>>{{kTrack, TB_LINEDOWN}, {kTrack, TB_ENDTRACK}}));

    // TVM_EXPAND of the tree's item tells the dialog before and after.
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(u"Address Books");
    const auto books = reinterpret_cast<HTREEITEM>(send(kTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    ins.hParent = books;
    ins.item.pszText = const_cast<LPWSTR>(u"Fax");
    ASSERT_NE(send(kTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)), 0);
    EXPECT_TRUE(send(kTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(books)));
    EXPECT_EQ(g_seen.notified(kTree, TVN_ITEMEXPANDINGW), 1);
    EXPECT_EQ(g_seen.notified(kTree, TVN_ITEMEXPANDEDW), 1);

    // The user's tab click sends TCN_SELCHANGING and TCN_SELCHANGE; TCM_SETCURSEL sends neither.
    for (const char16_t* title : {u"Basic", u"Quality"}) {
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<LPWSTR>(title);
        (void)send(kTabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&tab));
    }
    EXPECT_EQ(send(kTabs, TCM_SETCURSEL, 1), 0);
    EXPECT_EQ(g_seen.notified(kTabs, TCN_SELCHANGE), 0);
    ASSERT_TRUE(ui::clickTab(item(kTabs), 0));
    EXPECT_EQ(send(kTabs, TCM_GETCURSEL), 0);
    EXPECT_EQ(g_seen.notified(kTabs, TCN_SELCHANGING), 1);
    EXPECT_EQ(g_seen.notified(kTabs, TCN_SELCHANGE), 1);
}

TEST_F(DialogTest, TooltipOfTheDuplexBoxShowsAfterTheClocksDelay) {
    struct OwnClock {
        std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
        OwnClock() { plat::setClock(clock); }
        ~OwnClock() { plat::setClock(nullptr); }
    } own;
    plat::ManualClock* clock = own.clock.get();
    ASSERT_NE(g_seen.tooltip, nullptr);
    ASSERT_TRUE(ui::moveMouse(item(kCheck), 4, 4));
    clock->advance(499);
    (void)ui::pump(dlg);
    EXPECT_FALSE(IsWindowVisible(g_seen.tooltip));
    clock->advance(1);
    (void)ui::pump(dlg);
    EXPECT_TRUE(IsWindowVisible(g_seen.tooltip));
    EXPECT_EQ(ui::textOf(g_seen.tooltip), u"Prints on both sides");
    EXPECT_EQ(g_seen.notified(int(reinterpret_cast<UINT_PTR>(item(kCheck))), TTN_SHOW), 1);
    // The box still takes its clicks through the tooltip's subclass, and the click ends the tip.
    ASSERT_TRUE(ui::click(item(kCheck)));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), 1u);
    EXPECT_FALSE(IsWindowVisible(g_seen.tooltip));
    EXPECT_TRUE(DestroyWindow(dlg));  // with the tooltip's timers, before the clock goes
}

TEST_F(DialogTest, ListViewSelectionReachesTheProcedureAsItemChanged) {
    HWND list = item(kListView);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ui::classOf(list), u"SysListView32");
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<LPWSTR>(u"Name");
    column.cx = 100;
    ASSERT_EQ(send(kListView, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
    for (int i = 0; i < 2; ++i) {
        LVITEMW it{};
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = const_cast<LPWSTR>(i ? u"Second" : u"First");
        ASSERT_EQ(send(kListView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)), i);
    }
    ASSERT_TRUE(ui::clickListViewItem(list, 1));
    EXPECT_EQ(g_seen.listChanges, (std::vector<std::pair<int, UINT>>{{1, LVIS_SELECTED | LVIS_FOCUSED}}));
    EXPECT_EQ(ui::listViewItemState(list, 1), UINT(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(GetFocus(), list);
}

// --- The dialog as a picture ---

namespace {

constexpr COLORREF kOwnerInk = RGB(0, 160, 80);     // what the owner draws its button with
constexpr COLORREF kLabelFace = RGB(255, 230, 0);  // the label's background, from WM_CTLCOLORSTATIC
constexpr COLORREF kLabelInk = RGB(200, 0, 0);
constexpr COLORREF kDialogFace = RGB(210, 220, 250);

struct PictureColours {
    bool answer = false;  // whether the procedure answers WM_CTLCOLOR* itself
    HBRUSH label = nullptr, face = nullptr;
} g_colours;

INT_PTR CALLBACK pictureDialogProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_DRAWITEM: {
        const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        if (di->CtlType == ODT_LISTBOX || di->CtlType == ODT_COMBOBOX) {
            // An owner-drawn item is its data's colour.
            HBRUSH colour = CreateSolidBrush(COLORREF(di->itemData));
            (void)FillRect(di->hDC, &di->rcItem, colour);
            (void)DeleteObject(colour);
            return TRUE;
        }
        HBRUSH ink = CreateSolidBrush(kOwnerInk);
        (void)FillRect(di->hDC, &di->rcItem, ink);
        (void)DeleteObject(ink);
        RECT r = di->rcItem;
        (void)SetBkMode(di->hDC, TRANSPARENT);
        (void)SetTextColor(di->hDC, RGB(255, 255, 255));
        (void)DrawTextW(di->hDC, u"Drawn", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        if (!g_colours.answer || reinterpret_cast<HWND>(l) != GetDlgItem(dlg, kLabel)) return FALSE;
        (void)SetTextColor(reinterpret_cast<HDC>(w), kLabelInk);
        return reinterpret_cast<INT_PTR>(g_colours.label);
    case WM_CTLCOLORDLG: return g_colours.answer ? reinterpret_cast<INT_PTR>(g_colours.face) : FALSE;
    default: return FALSE;
    }
}

std::string jsonText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

using uitest::placeIn;
using uitest::rectJson;

class DialogPicture : public uitest::DialogCase {
protected:
    void SetUp() override {
        // The machine's fonts, where the graphics engine finds what the dialog font stands for.
        const fs::path fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
        fs::create_directories(fonts);
        fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                      fs::copy_options::overwrite_existing);
        out = fs::path(std::getenv("M714E_HOST_ROOT")) / "pictures";
        fs::create_directories(out);
        g_colours = PictureColours{};
        openDialog(everyControl(), pictureDialogProc);
    }
    void TearDown() override {
        DialogCase::TearDown();
        if (g_colours.label) DeleteObject(g_colours.label);
        if (g_colours.face) DeleteObject(g_colours.face);
        g_colours = PictureColours{};
    }
    std::string shot(const std::string& name) {
        const std::string path = (out / name).string();
        EXPECT_TRUE(plat::ui::renderWindowPng(dlg, path)) << name << ": " << GetLastError();
        return path;
    }
    static COLORREF pixel(const plat::ui::WindowPicture& p, int x, int y) {
        const uint32_t v = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }

    fs::path out;
};

}  // namespace

TEST_F(DialogPicture, PngOpensInPilWithCaptionsStatesAndOwnerDrawing) {
    (void)SendDlgItemMessageW(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
    (void)SendDlgItemMessageW(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
    (void)SendDlgItemMessageW(dlg, kCombo, CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(SetDlgItemTextW(dlg, kEdit, u"12"));
    std::string manifest = "{\"image\": \"" + shot("dialog.png") + "\"";
    // The template is 240 x 200 dialog units of its font.
    const plat::ui::FontMeasure m = plat::ui::measureFont(u"MS Shell Dlg", -MulDiv(8, 96, 72), 400, false);
    // The picture holds the whole window: the template's client and the frame around it.
    manifest += ", \"size\": " + uitest::pictureSizeJson(dlg, MulDiv(240, m.averageWidth, 4), MulDiv(200, m.height, 8));
    // Each caption: the picture without it differs from the whole one inside the control only.
    manifest += ", \"captions\": [";
    bool first = true;
    std::vector<HWND> captioned;
    for (const char16_t* cls : {u"Button", u"Static"})
        for (int n = 0; HWND c = ui::findByClass(dlg, cls, n); ++n) captioned.push_back(c);
    for (HWND c : captioned) {
        const std::u16string text = ui::textOf(c);
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        if (text.empty() || !(style & WS_VISIBLE) || (style & 0xF) == BS_OWNERDRAW) continue;
        ASSERT_TRUE(SetWindowTextW(c, u""));
        const std::string without = shot("without_" + std::to_string(GetDlgCtrlID(c)) + ".png");
        ASSERT_TRUE(SetWindowTextW(c, text.c_str()));
        manifest += std::string(first ? "" : ", ") + "{\"name\": \"" + jsonText(plat::toUtf8(text)) + "\", \"rect\": " +
                    rectJson(placeIn(dlg, c)) + ", \"without\": \"" + without + "\"}";
        first = false;
    }
    manifest += "]";
    // A check box and a radio button checked and not.
    manifest += ", \"states\": [";
    first = true;
    for (int id : {kCheck, kRadio1}) {
        const std::string off = shot("off_" + std::to_string(id) + ".png");
        ASSERT_TRUE(CheckDlgButton(dlg, id, BST_CHECKED));
        const std::string on = shot("on_" + std::to_string(id) + ".png");
        ASSERT_TRUE(CheckDlgButton(dlg, id, BST_UNCHECKED));
        manifest += std::string(first ? "" : ", ") + "{\"rect\": " + rectJson(placeIn(dlg, item(id))) +
                    ", \"unchecked\": \"" + off + "\", \"checked\": \"" + on + "\"}";
        first = false;
    }
    manifest += "], \"owner\": {\"rect\": " + rectJson(placeIn(dlg, item(kOwnerDrawn))) + ", \"colour\": [" +
                std::to_string(GetRValue(kOwnerInk)) + ", " + std::to_string(GetGValue(kOwnerInk)) + ", " +
                std::to_string(GetBValue(kOwnerInk)) + "]}}";
    const std::string said = uitest::pictureVerdict(M714E_PNG_CHECK, manifest, (out / "manifest.json").string());
    EXPECT_EQ(said, "ok\n");
}

TEST_F(DialogPicture, ColoursTheParentAnswersAreHonoured) {
    g_colours.answer = true;
    g_colours.label = CreateSolidBrush(kLabelFace);
    g_colours.face = CreateSolidBrush(kDialogFace);
    const plat::ui::WindowPicture picture = plat::ui::renderWindow(dlg);
    ASSERT_FALSE(picture.pixels.empty());
    const POINT client = uitest::clientIn(dlg);
    EXPECT_EQ(pixel(picture, client.x + 1, client.y + 1), kDialogFace);  // the dialog's face, no control there
    const RECT label = placeIn(dlg, item(kLabel));
    int face = 0, ink = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) {
            face += pixel(picture, x, y) == kLabelFace;
            ink += pixel(picture, x, y) == kLabelInk;
        }
    const int area = int((label.right - label.left) * (label.bottom - label.top));
    EXPECT_GT(face, area / 2);
    EXPECT_GT(ink, 10);
    EXPECT_EQ(face + ink, area);
    // Without answers: the system's face.
    g_colours.answer = false;
    const plat::ui::WindowPicture plain = plat::ui::renderWindow(dlg);
    ASSERT_FALSE(plain.pixels.empty());
    EXPECT_EQ(pixel(plain, client.x + 1, client.y + 1), COLORREF(GetSysColor(COLOR_3DFACE)));
    EXPECT_EQ(pixel(plain, label.left + 1, label.top + 1), COLORREF(GetSysColor(COLOR_3DFACE)));
}

TEST_F(DialogPicture, ADeadWindowHasNoPicture) {
    ASSERT_TRUE(DestroyWindow(dlg));
    EXPECT_TRUE(plat::ui::renderWindow(dlg).pixels.empty());
    EXPECT_FALSE(plat::ui::renderWindowPng(dlg, (out / "dead.png").string()));
    EXPECT_FALSE(fs::exists(out / "dead.png"));
    EXPECT_FALSE(fs::exists(out / "dead.png.partial"));
}

TEST_F(DialogPicture, StaticTextWrapsInsideItsPlaceAndDisabledTextIsGrey) {
    // A label three lines high with more words than one line holds.
    const RECT label = placeIn(dlg, item(kLabel));
    const int line = plat::ui::measureFont(u"MS Shell Dlg", -MulDiv(8, 96, 72), 400, false).height;
    const RECT inClient = uitest::placeInParent(item(kLabel));
    ASSERT_TRUE(MoveWindow(item(kLabel), inClient.left, inClient.top, label.right - label.left, 3 * line, TRUE));
    ASSERT_TRUE(SetWindowTextW(item(kLabel), u"one two three four"));
    ASSERT_FALSE(EnableWindow(item(kCheck), FALSE));  // it was enabled
    const plat::ui::WindowPicture picture = plat::ui::renderWindow(dlg);
    ASSERT_FALSE(picture.pixels.empty());
    const COLORREF face = COLORREF(GetSysColor(COLOR_3DFACE));
    auto inkRows = [&](const RECT& r, COLORREF ink) {
        std::vector<int> rows;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (pixel(picture, x, y) == ink) {
                    rows.push_back(y - r.top);
                    break;
                }
        return rows;
    };
    const std::vector<int> rows = inkRows(RECT{label.left, label.top, label.right, label.top + 3 * line}, RGB(0, 0, 0));
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.front(), line);
    EXPECT_GE(rows.back(), line);  // the words that did not fit went on below
    for (int y = label.top; y < label.top + 3 * line; ++y)
        for (int x = label.right; x < label.right + 4; ++x) EXPECT_EQ(pixel(picture, x, y), face) << x << "," << y;
    // The disabled check box's caption is in the grey of disabled text, and nothing of it black.
    const RECT check = placeIn(dlg, item(kCheck));
    const RECT caption{check.left + 17, check.top, check.right, check.bottom};
    EXPECT_FALSE(inkRows(caption, COLORREF(GetSysColor(COLOR_GRAYTEXT))).empty());
    EXPECT_TRUE(inkRows(caption, RGB(0, 0, 0)).empty());
}

TEST_F(DialogPicture, OwnerDrawnListItemsAreDrawnByTheOwnerInTheirPlaces) {
    constexpr int kOwnerList = 1, kOwnerCombo = 2;
    uitest::DialogTemplate t(WS_POPUP, 120, 80, u"Owner lists");
    t.item(plat::ui::kListBoxOrdinal, u"", kOwnerList, LBS_OWNERDRAWFIXED | WS_VISIBLE, 4, 4, 50, 40)
        .item(plat::ui::kComboBoxOrdinal, u"", kOwnerCombo, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VISIBLE, 60, 4,
              50, 40);
    HWND lists = CreateDialogIndirectParamW(uitest::testModule(), t.get(), nullptr, pictureDialogProc, 0);
    ASSERT_NE(lists, nullptr);
    const COLORREF colours[] = {RGB(250, 0, 0), RGB(0, 0, 250), RGB(0, 250, 250)};
    for (COLORREF c : colours) {
        (void)SendDlgItemMessageW(lists, kOwnerList, LB_ADDSTRING, 0, LPARAM(c));
        (void)SendDlgItemMessageW(lists, kOwnerCombo, CB_ADDSTRING, 0, LPARAM(c));
    }
    auto count = [](const plat::ui::WindowPicture& p, COLORREF c, const RECT& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += pixel(p, x, y) == c;
        return n;
    };
    const RECT list = placeIn(lists, GetDlgItem(lists, kOwnerList)), combo = placeIn(lists, GetDlgItem(lists, kOwnerCombo));
    plat::ui::WindowPicture p = plat::ui::renderWindow(lists);
    ASSERT_FALSE(p.pixels.empty());
    for (COLORREF c : colours) {
        EXPECT_GT(count(p, c, list), 0) << std::hex << c;  // every item, one under the other
        EXPECT_EQ(count(p, c, list), count(p, c, RECT{0, 0, p.width, p.height})) << std::hex << c;
    }
    // The combo shows its chosen item only: none before a choice, the second after.
    EXPECT_EQ(count(p, colours[1], combo), 0);
    ASSERT_EQ(SendDlgItemMessageW(lists, kOwnerCombo, CB_SETCURSEL, 1, 0), 1);
    p = plat::ui::renderWindow(lists);
    EXPECT_GT(count(p, colours[1], combo), 0);
    EXPECT_EQ(count(p, colours[0], combo) + count(p, colours[2], combo), 0);
    EXPECT_TRUE(DestroyWindow(lists));
}

// An owner-drawn list of one height asks its owner for it as it is made, before the dialog's
// WM_INITDIALOG (a combo box for its field, then its items), and keeps the answer when the
// dialog's font comes.
std::vector<std::string> g_measured;

INT_PTR CALLBACK measuringDialogProc(HWND, UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        g_measured.push_back("init");
        return TRUE;
    }
    if (msg != WM_MEASUREITEM) return FALSE;
    auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
    g_measured.push_back(std::to_string(mi->CtlType) + " " + std::to_string(mi->CtlID) + " " + std::to_string(int(mi->itemID)));
    mi->itemHeight = mi->CtlType == ODT_COMBOBOX && mi->itemID == UINT(-1) ? 20 : 17;
    return TRUE;
}

TEST(OwnerDrawnLists, AskTheirOwnerForTheirHeightBeforeTheDialogStarts) {
    g_measured.clear();
    constexpr int kOwnerList = 1, kOwnerCombo = 2, kPlainList = 3;
    uitest::DialogTemplate t(WS_POPUP | DS_SETFONT, 120, 80, u"Owner lists");
    t.item(plat::ui::kListBoxOrdinal, u"", kOwnerList, LBS_OWNERDRAWFIXED | WS_VISIBLE, 4, 4, 50, 40)
        .item(plat::ui::kComboBoxOrdinal, u"", kOwnerCombo, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VISIBLE, 60, 4,
              50, 40)
        .item(plat::ui::kListBoxOrdinal, u"", kPlainList, WS_VISIBLE, 4, 50, 50, 20);
    HWND dlg = CreateDialogIndirectParamW(uitest::testModule(), t.get(), nullptr, measuringDialogProc, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(g_measured, (std::vector<std::string>{"2 1 0", "3 2 -1", "3 2 0", "init"}));
    EXPECT_EQ(SendDlgItemMessageW(dlg, kOwnerList, LB_GETITEMHEIGHT, 0, 0), 17);
    EXPECT_EQ(SendDlgItemMessageW(dlg, kOwnerCombo, CB_GETITEMHEIGHT, 0, 0), 17);
    EXPECT_NE(SendDlgItemMessageW(dlg, kPlainList, LB_GETITEMHEIGHT, 0, 0), 17) << "a list of texts follows its font";
    EXPECT_TRUE(DestroyWindow(dlg));
    g_measured.clear();
}

// With LBS_USETABSTOPS an item's text after its tab starts at the stop LB_SETTABSTOPS gives, in
// dialog units of the list's font; without the style the message is refused.
TEST_F(DialogPicture, AListWithTabStopsDrawsWhatFollowsATabAtTheStop) {
    constexpr int kTabbed = 1, kPlain = 2;
    uitest::DialogTemplate t(WS_POPUP, 200, 60, u"Tabs");
    t.item(plat::ui::kListBoxOrdinal, u"", kTabbed, LBS_USETABSTOPS | WS_VISIBLE, 4, 4, 190, 20)
        .item(plat::ui::kListBoxOrdinal, u"", kPlain, WS_VISIBLE, 4, 30, 190, 20);
    HWND dlg = CreateDialogIndirectParamW(uitest::testModule(), t.get(), nullptr, pictureDialogProc, 0);
    ASSERT_NE(dlg, nullptr);
    INT stop = 100;
    EXPECT_EQ(SendDlgItemMessageW(dlg, kPlain, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)), FALSE);
    // The ink's columns of the item's line: where the text before the tab ends, where the rest starts.
    auto inkColumns = [&](int id) {
        const RECT r = placeIn(dlg, GetDlgItem(dlg, id));
        const plat::ui::WindowPicture p = plat::ui::renderWindow(dlg);
        std::vector<int> columns;
        for (int x = r.left + 2; x < r.right - 2; ++x)
            for (int y = r.top + 2; y < r.bottom - 2; ++y)
                if (pixel(p, x, y) == RGB(0, 0, 0)) {
                    columns.push_back(x - r.left);
                    break;
                }
        return columns;
    };
    (void)SendDlgItemMessageW(dlg, kTabbed, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"ab\tcd"));
    // Where the text after the tab starts, for each stop: at the stop, in the list's (the
    // dialog's) base units, after what went before the tab.
    RECT units{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dlg, &units));
    std::vector<int> starts;
    for (INT at : {60, 100}) {
        ASSERT_EQ(SendDlgItemMessageW(dlg, kTabbed, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&at)), TRUE);
        const std::vector<int> columns = inkColumns(kTabbed);
        const auto gap = std::adjacent_find(columns.begin(), columns.end(), [](int a, int b) { return b - a > 20; });
        ASSERT_NE(gap, columns.end()) << "the tab leaves room at " << at;
        EXPECT_LT(*gap, MulDiv(at, units.right, 4)) << at;
        starts.push_back(*(gap + 1));
    }
    EXPECT_EQ(starts[1] - starts[0], MulDiv(100, units.right, 4) - MulDiv(60, units.right, 4));
    EXPECT_GE(starts[0], MulDiv(60, units.right, 4));
    EXPECT_LE(starts[0], MulDiv(60, units.right, 4) + 4);
    EXPECT_TRUE(DestroyWindow(dlg));
}

TEST_F(DialogPicture, ArrowButtonsOfScrollBarsAndCombosShowTheirGlyphs) {
    constexpr int kVertical = 1, kHorizontal = 2, kDropList = 3, kOwnerDrop = 4;
    uitest::DialogTemplate t(WS_POPUP, 160, 80, u"Arrows");
    t.item(plat::ui::kScrollBarOrdinal, u"", kVertical, SBS_VERT | WS_VISIBLE, 4, 4, 10, 60)
        .item(plat::ui::kScrollBarOrdinal, u"", kHorizontal, SBS_HORZ | WS_VISIBLE, 20, 60, 80, 10)
        .item(plat::ui::kComboBoxOrdinal, u"", kDropList, CBS_DROPDOWNLIST | WS_VISIBLE, 20, 4, 60, 40)
        .item(plat::ui::kComboBoxOrdinal, u"", kOwnerDrop, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VISIBLE, 90, 4, 60,
              40);
    HWND arrows = CreateDialogIndirectParamW(uitest::testModule(), t.get(), nullptr, pictureDialogProc, 0);
    ASSERT_NE(arrows, nullptr);
    // Inside each arrow button, inset from its frame: the glyph's black, and at its middle.
    std::vector<std::string> claims;
    auto glyph = [&](const RECT& b) {
        const RECT in{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2};
        const int cx = int(b.left + b.right) / 2, cy = int(b.top + b.bottom) / 2;
        claims.push_back("0,0,0@" + std::to_string(in.left) + "," + std::to_string(in.top) + "," +
                         std::to_string(in.right) + "," + std::to_string(in.bottom) + "=some");
        claims.push_back("0,0,0@" + std::to_string(cx) + "," + std::to_string(cy) + "," + std::to_string(cx + 1) + "," +
                         std::to_string(cy + 1) + "=all");
        // The glyph stays clear of the button's corners.
        claims.push_back("0,0,0@" + std::to_string(in.left) + "," + std::to_string(in.top) + "," +
                         std::to_string(in.left + 1) + "," + std::to_string(in.top + 1) + "=none");
    };
    const RECT v = placeIn(arrows, GetDlgItem(arrows, kVertical)), h = placeIn(arrows, GetDlgItem(arrows, kHorizontal));
    const LONG vSide = v.right - v.left, hSide = h.bottom - h.top;
    glyph(RECT{v.left, v.top, v.right, v.top + vSide});        // up
    glyph(RECT{v.left, v.bottom - vSide, v.right, v.bottom});  // down
    glyph(RECT{h.left, h.top, h.left + hSide, h.bottom});      // left
    glyph(RECT{h.right - hSide, h.top, h.right, h.bottom});    // right
    // A combo's button is the square at the right of its field: a line of the dialog's font and
    // 6 high, or an owner-drawn item's height and 6.
    const int line = plat::ui::measureFont(u"MS Shell Dlg", -MulDiv(8, 96, 72), 400, false).height;
    for (int id : {kDropList, kOwnerDrop}) {
        const RECT c = placeIn(arrows, GetDlgItem(arrows, id));
        const int field = 6 + (id == kDropList ? line : int(SendDlgItemMessageW(arrows, id, CB_GETITEMHEIGHT, 0, 0)));
        glyph(RECT{c.right - field, c.top, c.right, c.top + field});
    }
    const std::string path = (out / "arrows.png").string();
    ASSERT_TRUE(plat::ui::renderWindowPng(arrows, path));
    RECT whole{};
    ASSERT_TRUE(GetWindowRect(arrows, &whole));
    std::string command = std::string("/usr/bin/python3 ") + M714E_PAINT_CHECK + " " + path + " " +
                          std::to_string(whole.right - whole.left) + " " + std::to_string(whole.bottom - whole.top);
    for (const std::string& c : claims) command += " " + c;
    EXPECT_EQ(m714e::test::capture(command + " 2>&1").out, "ok\n");
    EXPECT_TRUE(DestroyWindow(arrows));
}
