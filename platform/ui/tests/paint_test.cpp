// The controls draw into a DC of the graphics engine: a printer DC whose driver records what the
// engine hands it, so what a control drew (its frames and marks as shapes, its caption as text)
// can be read back.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddi.h>
#include <winspool.h>
#include <winuser.h>
#include <commctrl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "plat_ui.h"
#include "recording_printer.h"
#include "ui_fixture.h"
#include "win/plat.h"
#include "win/plat_clock.h"

namespace fs = std::filesystem;

namespace {

constexpr const char16_t* kPrinter = u"Recording Printer";
constexpr const char16_t* kDriver = u"Recording Driver";

class Paint : public ::testing::Test, protected recording::Printer {
protected:
    void SetUp() override {
        setUpPrinter(kPrinter, kDriver, plat::ui::installedFontFile(u"DejaVu Sans", 400, false));
        if (HasFatalFailure()) return;
        rec->onText = [this](SURFOBJ*, STROBJ* s, FONTOBJ*, CLIPOBJ*, RECTL*, BRUSHOBJ*, BRUSHOBJ*) {
            if (s && s->pwszOrg) texts.emplace_back(s->pwszOrg, s->cGlyphs);
        };
        rec->onPath = [this](const char*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, LINEATTRS*, FLONG) { ++shapes; };
        rec->onBitBlt = [this](SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL* target, POINTL*, BRUSHOBJ*,
                               ROP4) {
            ++shapes;
            if (target) fills.push_back(*target);
            return TRUE;
        };
        startPage(kPrinter, u"controls");
    }
    void TearDown() override { tearDownPrinter(); }
    // What one WM_PRINTCLIENT of the control drew.
    void draw(HWND control) {
        texts.clear();
        shapes = 0;
        fills.clear();
        (void)SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);  // draws; no answer
    }

    std::vector<std::u16string> texts;
    int shapes = 0;
    std::vector<RECTL> fills;  // the rectangles filled (PatBlt), in the control's pixels
};

}  // namespace

TEST_F(Paint, ControlsDrawTheirStateAndCaption) {
    uitest::DialogTemplate t(WS_POPUP, 200, 100, u"Paint");
    t.item(plat::ui::kButtonOrdinal, u"&Duplex", 1, BS_AUTOCHECKBOX | WS_VISIBLE, 7, 7, 80, 10)
        .item(plat::ui::kButtonOrdinal, u"Portrait", 2, BS_AUTORADIOBUTTON | WS_VISIBLE, 7, 20, 80, 10)
        .item(plat::ui::kEditOrdinal, u"", 3, ES_PASSWORD | WS_VISIBLE, 7, 33, 80, 12)
        .item(plat::ui::kListBoxOrdinal, u"", 4, WS_VISIBLE, 7, 50, 80, 40);
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        draw(GetDlgItem(dlg, id));
        const int unchecked = shapes;
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], id == 1 ? u"Duplex" : u"Portrait");  // without the & mark
        ASSERT_TRUE(CheckDlgButton(dlg, id, BST_CHECKED));
        draw(GetDlgItem(dlg, id));
        EXPECT_GT(shapes, unchecked);  // the mark: lines or a filled dot
        EXPECT_EQ(texts.size(), 1u);
    }
    ASSERT_TRUE(SetDlgItemTextW(dlg, 3, u"abc"));
    draw(GetDlgItem(dlg, 3));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"***"}));  // a password shows only its length
    for (const char16_t* s : {u"A4", u"Letter"})
        (void)SendDlgItemMessageW(dlg, 4, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    draw(GetDlgItem(dlg, 4));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"A4", u"Letter"}));
    EXPECT_TRUE(DestroyWindow(dlg));
}

TEST_F(Paint, CommonControlsDrawWhereTheirPositionIs) {
    uitest::DialogTemplate t(WS_POPUP, 200, 100, u"Paint");
    t.item(PROGRESS_CLASS, u"", 1, WS_VISIBLE, 7, 7, 100, 10)
        .item(TRACKBAR_CLASS, u"", 2, TBS_AUTOTICKS | WS_VISIBLE, 7, 20, 100, 20)
        .item(UPDOWN_CLASS, u"", 3, WS_VISIBLE, 120, 7, 10, 14);
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    RECT r{};
    auto widthOf = [](const RECTL& f) { return f.right - f.left; };
    // The progress bar: its frame alone when empty, and a bar over half its inside at the middle.
    ASSERT_TRUE(GetClientRect(GetDlgItem(dlg, 1), &r));
    draw(GetDlgItem(dlg, 1));
    EXPECT_EQ(fills.size(), 1u);
    (void)SendDlgItemMessageW(dlg, 1, PBM_SETPOS, 50, 0);
    draw(GetDlgItem(dlg, 1));
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(widthOf(fills[1]), (r.right - 2) / 2);
    EXPECT_EQ(fills[1].left, 1);
    // The trackbar: the thumb (the last fill) moves from the channel's start to its end.
    ASSERT_TRUE(GetClientRect(GetDlgItem(dlg, 2), &r));
    draw(GetDlgItem(dlg, 2));
    ASSERT_FALSE(fills.empty());
    const RECTL atStart = fills.back();
    (void)SendDlgItemMessageW(dlg, 2, TBM_SETPOS, TRUE, 100);
    draw(GetDlgItem(dlg, 2));
    ASSERT_FALSE(fills.empty());
    const RECTL atEnd = fills.back();
    EXPECT_EQ(widthOf(atStart), widthOf(atEnd));
    EXPECT_LT(atStart.right, r.right / 2);
    EXPECT_GT(atEnd.left, r.right / 2);
    EXPECT_EQ(atEnd.left - atStart.left, r.right - 16);  // the channel's length
    // The up-down: its face, two arrow boxes and two arrows.
    draw(GetDlgItem(dlg, 3));
    EXPECT_EQ(fills.size(), 1u);
    EXPECT_GE(shapes, 5);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(DestroyWindow(dlg));
}

TEST_F(Paint, APropertySheetDrawsItsTabs) {
    uitest::DialogTemplate t(WS_CHILD, 120, 60, u"General");
    t.item(plat::ui::kButtonOrdinal, u"Inside", 1, BS_AUTOCHECKBOX | WS_VISIBLE, 7, 7, 60, 10);
    PROPSHEETPAGEW pages[2]{};
    for (PROPSHEETPAGEW& p : pages) {
        p.dwSize = sizeof(p);
        p.dwFlags = PSP_DLGINDIRECT;
        p.pResource = t.get();
    }
    pages[1].dwFlags |= PSP_USETITLE;
    pages[1].pszTitle = u"&Paper";
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof(h);
    h.dwFlags = PSH_PROPSHEETPAGE;
    h.pszCaption = u"Sheet";
    h.nPages = 2;
    h.ppsp = pages;
    std::vector<std::u16string> drawn[2];
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        // The tabs are the sheet's tab control, which draws their titles without the marks.
        draw(PropSheet_GetTabControl(sheet));
        drawn[0] = texts;
        // The buttons are the sheet's children and draw themselves.
        draw(GetDlgItem(sheet, IDOK));
        EXPECT_EQ(texts, (std::vector<std::u16string>{u"OK"}));
        (void)PropSheet_SetCurSel(sheet, nullptr, 1);
        draw(PropSheet_GetTabControl(sheet));
        drawn[1] = texts;
        (void)PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(PropertySheetW(&h), 0);
    for (const auto& d : drawn) EXPECT_EQ(d, (std::vector<std::u16string>{u"General", u"Paper"}));
}

TEST_F(Paint, TreeTabsAndTipDrawTheirTexts) {
    uitest::DialogTemplate t(WS_POPUP, 200, 100, u"Paint");
    t.item(WC_TREEVIEWW, u"", 1, TVS_HASBUTTONS | TVS_LINESATROOT | WS_VISIBLE, 7, 7, 80, 80)
        .item(WC_TABCONTROLW, u"", 2, WS_VISIBLE, 100, 7, 90, 60);
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    HWND tree = GetDlgItem(dlg, 1);
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(u"Books");
    const auto books = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    ins.hParent = books;
    ins.item.pszText = const_cast<LPWSTR>(u"Fax");
    ASSERT_NE(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)), 0);
    // Only the shown rows are drawn: the child once its parent is open.
    draw(tree);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Books"}));
    ASSERT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(books)));
    draw(tree);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Books", u"Fax"}));

    HWND tabs = GetDlgItem(dlg, 2);
    for (const char16_t* title : {u"Basic", u"Quality"}) {
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<LPWSTR>(title);
        (void)SendMessageW(tabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&tab));
    }
    draw(tabs);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Basic", u"Quality"}));

    // A tip draws its lines, one text each.
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, dlg, nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = dlg;
    ti.uId = reinterpret_cast<UINT_PTR>(tree);
    ti.lpszText = const_cast<LPWSTR>(u"Paper: A4\r\nTray 2");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    struct OwnClock {
        std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
        OwnClock() { plat::setClock(clock); }
        ~OwnClock() { plat::setClock(nullptr); }
    } own;
    MSG m{tree, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2), 0, {0, 0}};
    (void)SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    own.clock->advance(500);
    (void)uitest::pump();
    ASSERT_TRUE(IsWindowVisible(tip));
    draw(tip);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Paper: A4", u"Tray 2"}));
    EXPECT_TRUE(DestroyWindow(dlg));  // with the tooltip's timers, before the clock goes
}

TEST_F(Paint, AListWithTabStopsDrawsEachColumnApart) {
    uitest::DialogTemplate t(WS_POPUP, 200, 100, u"Paint");
    t.item(plat::ui::kListBoxOrdinal, u"", 1, LBS_USETABSTOPS | WS_VISIBLE, 7, 7, 150, 40)
        .item(plat::ui::kListBoxOrdinal, u"", 2, WS_VISIBLE, 7, 50, 150, 40);
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    const int stop = 60;
    EXPECT_EQ(SendDlgItemMessageW(dlg, 1, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)), TRUE);
    EXPECT_EQ(SendDlgItemMessageW(dlg, 2, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)), FALSE)
        << "a list without LBS_USETABSTOPS takes none";
    for (int id : {1, 2}) (void)SendDlgItemMessageW(dlg, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4\tLetter"));
    draw(GetDlgItem(dlg, 1));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"A4", u"Letter"}));
    // TabbedTextOutW's width reaches the stop and the second column.
    SIZE letter{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Letter", 6, &letter));
    const INT stops[] = {100};
    const LONG extent = TabbedTextOutW(dc, 10, 10, u"A4\tLetter", 9, 1, stops, 10);
    EXPECT_EQ(LOWORD(extent), 100 + letter.cx);
    EXPECT_TRUE(DestroyWindow(dlg));
}
