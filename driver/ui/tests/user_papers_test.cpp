// The user paper sizes dialog over the M714e printer with a description of 20 user papers: the
// list of the sizes and their labels, the values in millimetres and inches, the refusals of a
// size wider than high or outside its range, labels measured in ANSI bytes, the defaults, and
// OK storing the spooler's forms and the printer settings (the stored block too).
#include "devopts_fixture.h"

#include <commctrl.h>
#include <winspool.h>

#include <cstdlib>
#include <filesystem>

#include "devmode_upgrade.h"
#include "drvdma.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "page_items.h"
#include "paper_margins.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "sheet_session.h"
#include "test_python.h"
#include "user_papers.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr WORD kFidWidth = 5889, kFidHeight = 5909, kFidLabel = 5929;

WString itemText(HWND dialog, int control) {
    WCHAR text[256] = {};
    const int n = GetDlgItemTextW(dialog, control, text, 256);
    return WString(text, size_t(n > 0 ? n : 0));
}

WString listLine(HWND dialog, int index) {
    WCHAR text[256] = {};
    const LRESULT n = SendDlgItemMessageW(dialog, kPaperList, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
    return WString(text, size_t(n > 0 ? n : 0));
}

class UserPapers : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        fs::copy_file(M714E_USER_PAPERS_MODEL, model_fixture::hostDriverDir() / "M714EPAPERS.DDD",
                      fs::copy_options::overwrite_existing);
        model = Ddd_OpenPath((WString(model_fixture::kDriverDir) + WTEXT("M714EPAPERS.DDD")).c_str());
        ASSERT_NE(model, nullptr);
        state.description = model;
        state.permission = 1;
        ASSERT_EQ(DrvUi_AddMissingForms(printer, model), 1);
    }
    void TearDown() override {
        if (paper) { EXPECT_TRUE(DestroyWindow(paper)); }
        paper = nullptr;
        EXPECT_EQ(state.userPapers, nullptr) << "the list goes with its dialog";
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        state.pageTable = nullptr;
        SheetOverPrinter::TearDown();
        if (model) (void)Ddd_Close(model);
    }
    void open() {
        paper = openOwnDialog(kPaperDialogId, kPaperPageIndex, PaperDlg_Proc);
        ASSERT_NE(paper, nullptr);
        ASSERT_NE(state.userPapers, nullptr);
        showPainted(paper);
    }
    void click(int control) {
        (void)SendMessageW(paper, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), LPARAM(GetDlgItem(paper, control)));
        (void)plat::ui::testing::pump(paper);
    }
    CtlEvent eventOf() {
        CtlEvent e{};
        (void)CtlEvent_Init(&e, paper, nullptr, kPaperPageIndex, WM_COMMAND, kHostOwnDialog);
        return e;
    }
    WORD word(PrinterDataBlock* settings, WORD id) {
        return WORD(DrvDmaGetNumber(session->working.devmode, settings, id, 2));
    }
    void setLabel(int index, const WCHAR* text) {
        WCHAR bytes[15] = {};
        lstrcpynW(bytes, text, 15);
        const WCHAR* p = bytes;
        ASSERT_EQ(DrvDmaSetValue(WORD(kFidLabel + index), session->working.devmode, session->working.printerSettings,
                                 6, 30, &p),
                  0);
    }
    FORM_INFO_1W form(const WCHAR* name, std::vector<BYTE>& storage) {
        DWORD needed = 0;
        (void)GetFormW(printer, const_cast<LPWSTR>(name), 1, nullptr, 0, &needed);
        storage.assign(needed, 0);
        EXPECT_TRUE(GetFormW(printer, const_cast<LPWSTR>(name), 1, storage.data(), needed, &needed));
        return *reinterpret_cast<FORM_INFO_1W*>(storage.data());
    }
    static WString resourceText(UINT id) {
        WCHAR text[256] = {};
        const int n = LoadStringW(ResModule_Get(), id, text, 256);
        return WString(text, size_t(n > 0 ? n : 0));
    }
    DddHandle* model = nullptr;
    HWND paper = nullptr;
};

TEST_F(UserPapers, TheListShowsTheTwentySizesWithTheirLabels) {
    setLabel(0, WTEXT(""));
    setLabel(1, WTEXT("Memo"));
    open();
    ASSERT_EQ(SendDlgItemMessageW(paper, kPaperList, LB_GETCOUNT, 0, 0), kUserPaperCount);
    EXPECT_EQ(listLine(paper, 0), WString(WTEXT("Custom1\t210 x 297 mm\t")));
    EXPECT_EQ(listLine(paper, 1), WString(WTEXT("Custom2\t210 x 297 mm\tMemo")));
    EXPECT_EQ(listLine(paper, 19), WString(WTEXT("Custom20\t210 x 297 mm\tCustom20")));  // the default label
    const UserPaperEntry* first = state.userPapers;
    // The ranges are the last ranged paper's (the description's own custom range), its code the 20th.
    EXPECT_EQ(first->minWidth, 762);
    EXPECT_EQ(first->maxWidth, 2159);
    EXPECT_EQ(first->minHeight, 1270);
    EXPECT_EQ(first->maxHeight, 3556);
    EXPECT_EQ(first->paper, 263);
    EXPECT_EQ(PaperList_At(state.userPapers, 19)->paper, 262);
    EXPECT_EQ(itemText(paper, kPaperWidth), WString(WTEXT("210.0")));
    EXPECT_EQ(itemText(paper, kPaperHeight), WString(WTEXT("297.0")));
    EXPECT_EQ(IsDlgButtonChecked(paper, kPaperHasLabel), UINT(BST_UNCHECKED));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(paper, kPaperLabel)));
    // The second size's label as it is shown once the size is chosen.
    (void)SendDlgItemMessageW(paper, kPaperList, LB_SETCURSEL, 1, 0);
    (void)SendMessageW(paper, WM_COMMAND, MAKEWPARAM(kPaperList, LBN_SELCHANGE), LPARAM(GetDlgItem(paper, kPaperList)));
    EXPECT_EQ(itemText(paper, kPaperLabel), WString(WTEXT("Memo")));
    EXPECT_EQ(IsDlgButtonChecked(paper, kPaperHasLabel), UINT(BST_CHECKED));
    click(kPaperClose);
    EXPECT_EQ(state.userPapers, nullptr);
}

TEST_F(UserPapers, InchesShowTwoDecimals) {
    open();
    const WString millimetres = itemText(paper, 1278);
    EXPECT_FALSE(millimetres.empty());
    click(kPaperInches);
    EXPECT_NE(itemText(paper, 1278), millimetres) << "the unit names follow the unit";
    EXPECT_EQ(itemText(paper, 1279), itemText(paper, 1278));
    EXPECT_EQ(itemText(paper, kPaperWidth), WString(WTEXT("8.27")));
    EXPECT_EQ(itemText(paper, kPaperHeight), WString(WTEXT("11.69")));
    EXPECT_EQ(listLine(paper, 0), WString(WTEXT("Custom1\t 8.27 x 11.69 in\tCustom1")));
    click(kPaperMillimetres);
    EXPECT_EQ(itemText(paper, kPaperWidth), WString(WTEXT("210.0")));
}

TEST(UserPaperTexts, ParseAndFormat) {
    struct Case {
        const WCHAR* text;
        WORD unit;
        LONG value;
    } cases[] = {
        {WTEXT("210"), 0, 2100},  {WTEXT("210.5"), 0, 2105}, {WTEXT("210.55"), 0, -1}, {WTEXT("8.27"), 1, 827},
        {WTEXT("8.3"), 1, 830},   {WTEXT("8"), 1, 800},       {WTEXT("8.275"), 1, -1},  {WTEXT("a1"), 0, -1},
        {WTEXT(""), 0, -1},       {WTEXT("."), 0, -1},        {WTEXT("1,5"), 0, -1},      {WTEXT("21a"), 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(PaperSize_Parse(c.text, c.unit), c.value) << int(c.unit);
    WCHAR text[16] = {};
    PaperSize_Format(2105, text, 0);
    EXPECT_EQ(WString(text), WString(WTEXT("210.5")));
    PaperSize_Format(827, text, 1);
    EXPECT_EQ(WString(text), WString(WTEXT("8.27")));
    PaperSize_Format(805, text, 1);
    EXPECT_EQ(WString(text), WString(WTEXT("8.05")));
}

// A width beyond the range, a width wider than the height and a height lower than the width
// are refused with the stored values kept; a fitting value is stored.
TEST_F(UserPapers, SizesNeverWiderThanHighNorOutsideTheirRange) {
    open();
    UserPaperEntry* first = state.userPapers;
    CtlEvent event = eventOf();
    struct Case {
        int control;
        const WCHAR* text;
        int code;
    } cases[] = {
        {kPaperWidth, WTEXT("300.0"), kPaperOutside},        {kPaperWidth, WTEXT("x"), kPaperOutside},
        {kPaperHeight, WTEXT("100"), kPaperOutside},         {kPaperHeight, WTEXT("150.0"), kPaperLowerThanWide},
        {kPaperWidth, WTEXT("148"), kPaperStored},           {kPaperHeight, WTEXT("150.0"), kPaperStored},
        {kPaperWidth, WTEXT("200"), kPaperWiderThanHigh},
    };
    for (const Case& c : cases) {
        (void)SetDlgItemTextW(paper, c.control, c.text);
        const int code = c.control == kPaperWidth ? PaperSize_ApplyWidth(&event, first, 0)
                                                  : PaperSize_ApplyHeight(&event, first, 0);
        EXPECT_EQ(code, c.code) << c.control;
    }
    EXPECT_EQ(first->width, 1480);
    EXPECT_EQ(first->height, 1500);
    // In inches the typed value is taken back into tenths of a millimetre.
    click(kPaperInches);
    (void)SetDlgItemTextW(paper, kPaperHeight, WTEXT("10.00"));
    EXPECT_EQ(PaperSize_ApplyHeight(&event, first, 0), kPaperStored);
    EXPECT_EQ(first->height, 2540);
    click(kPaperClose);
}

// Leaving a size field with a refused value tells why, as the user meets it: a width wider
// than the height, a height lower than the width, a width that leaves the paper's stored
// margins no room; the stored size is shown again each time.
TEST_F(UserPapers, ARefusedSizeIsToldAndTheStoredSizeShownAgain) {
    open();
    UserPaperEntry* first = state.userPapers;
    struct Case {
        int control;
        const WCHAR* typed;
        bool wideMargins;  // margins as wide as any size the paper takes stored first
        UINT text;         // 0: stored, no box
        WORD width, height;  // stored afterwards
        const WCHAR* shown;
    } cases[] = {
        {kPaperHeight, WTEXT("212.0"), false, 0, 2100, 2120, WTEXT("212.0")},
        {kPaperWidth, WTEXT("215.0"), false, 379, 2100, 2120, WTEXT("210.0")},  // wider than the height
        {kPaperHeight, WTEXT("200.0"), false, 377, 2100, 2120, WTEXT("212.0")},  // lower than the width
        {kPaperWidth, WTEXT("100.0"), true, 728, 2100, 2120, WTEXT("210.0")},   // no room beside the margins
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        if (c.wideMargins) {
            MarginTable* table = PaperMargin_Load(printer);
            ASSERT_NE(table, nullptr);
            const PaperMargin wide{{5000, 5000, 5000, 5000}};
            ASSERT_EQ(PaperMargin_Set(printer, table, first->paper, 1, &wide), kMarginOk);
            ASSERT_EQ(PaperMargin_Save(printer, table), kMarginOk);
            EXPECT_EQ(PaperMargin_Free(table), kMarginOk);
        }
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        (void)SetDlgItemTextW(paper, c.control, c.typed);
        (void)SendMessageW(paper, WM_COMMAND, MAKEWPARAM(c.control, EN_KILLFOCUS), LPARAM(GetDlgItem(paper, c.control)));
        (void)plat::ui::testing::pump(paper);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), c.text ? 1u : 0u) << k;
        if (c.text) { EXPECT_EQ(WString(calls[0].text), resourceText(c.text)) << k; }
        EXPECT_EQ(first->width, c.width) << k;
        EXPECT_EQ(first->height, c.height) << k;
        WCHAR shown[16] = {};
        (void)GetDlgItemTextW(paper, c.control, shown, 16);
        EXPECT_EQ(WString(shown), WString(c.shown)) << k;
        first->messagePending = 0;  // a real user's next leave follows the box
    }
    click(kPaperClose);
}

TEST_F(UserPapers, LabelsAreMeasuredInAnsiBytes) {
    setenv("M714E_ACP", "932", 1);
    open();
    UserPaperEntry* first = state.userPapers;
    (void)CheckDlgButton(paper, kPaperHasLabel, BST_CHECKED);
    click(kPaperHasLabel);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(paper, kPaperLabel)));
    // As typed: fourteen characters of fifteen bytes are refused and the stored label comes back;
    // seven double-byte characters are fourteen bytes and kept.
    const WString before(first->label);
    (void)SetDlgItemTextW(paper, kPaperLabel, WTEXT("ABCDEFGHIJKLM\u65e5"));
    EXPECT_EQ(WString(first->label), before);
    EXPECT_EQ(itemText(paper, kPaperLabel), before);
    const WString seven(WTEXT("\u65e5\u672c\u8a9e\u306e\u540d\u524d\u3067"));
    (void)SetDlgItemTextW(paper, kPaperLabel, seven.c_str());
    EXPECT_EQ(WString(first->label), seven);
    EXPECT_EQ(listLine(paper, 0), WString(WTEXT("Custom1\t210 x 297 mm\t")) + seven);
    click(kPaperClose);
    unsetenv("M714E_ACP");
}

// OK stores the 20 forms and the settings, in the session's block and the printer's stored one;
// the next session reads the sizes back.
TEST_F(UserPapers, OkStoresTheFormsAndTheSettings) {
    open();
    // No edit holds a value of its own to give up.
    (void)SetFocus(GetDlgItem(paper, kPaperList));
    int index = 0;
    for (UserPaperEntry* e = state.userPapers; e; e = e->next, ++index)
        e->width = WORD(1000 + 10 * index), e->height = WORD(2000 + 10 * index);
    lstrcpynW(PaperList_At(state.userPapers, 2)->label, WTEXT("Cards"), 15);
    click(kPaperOk);
    EXPECT_EQ(state.userPapers, nullptr);
    PrinterDataBlock stored{};
    ASSERT_EQ(PrinterData_GetUpgraded(printer, &stored, model), 1);
    UiSession* next = UiSession_Create(printer, nullptr, 0);
    ASSERT_NE(next, nullptr);
    for (int i = 0; i < kUserPaperCount; ++i) {
        const LONG width = 1000 + 10 * i, height = 2000 + 10 * i;
        WCHAR name[16] = {};
        (void)wsprintfW(name, WTEXT("Custom%d"), i + 1);
        std::vector<BYTE> storage;
        const FORM_INFO_1W made = form(name, storage);
        EXPECT_EQ(made.Size.cx, width * 100) << i;
        EXPECT_EQ(made.Size.cy, height * 100) << i;
        EXPECT_EQ(made.ImageableArea.left, 0) << i;
        EXPECT_EQ(made.ImageableArea.right, width * 100) << i;
        EXPECT_EQ(made.ImageableArea.bottom, height * 100) << i;
        EXPECT_EQ(made.Flags, DWORD(FORM_PRINTER)) << i;
        for (PrinterDataBlock* settings : {session->working.printerSettings, &stored, next->working.printerSettings}) {
            EXPECT_EQ(word(settings, WORD(kFidWidth + i)), width) << i;
            EXPECT_EQ(word(settings, WORD(kFidHeight + i)), height) << i;
        }
    }
    UiSession_Destroy(next);
    const WCHAR* label = reinterpret_cast<const WCHAR*>(DrvDmaGetNumber(session->working.devmode, &stored,
                                                                        kFidLabel + 2, 6));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(WString(label), WString(WTEXT("Cards")));
}

// A user who may not write the machine's registry sees the sizes disabled, and OK stores the
// label the user gives alone, in the printer's stored settings too.
TEST_F(UserPapers, WithoutTheMachinesRegistryOnlyLabelsAreStored) {
    setLabel(0, WTEXT(""));
    setenv("M714E_ADMIN", "0", 1);
    open();
    for (int control : {kPaperWidth, kPaperWidthSpin, kPaperHeight, kPaperHeightSpin})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(paper, control))) << control;
    state.userPapers->width = 1480;
    (void)CheckDlgButton(paper, kPaperHasLabel, BST_CHECKED);
    click(kPaperHasLabel);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(paper, kPaperLabel)));
    (void)SetDlgItemTextW(paper, kPaperLabel, WTEXT("Notes"));
    plat::ui::ScriptedMessageBoxes boxes({});
    click(kPaperOk);
    unsetenv("M714E_ADMIN");
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    EXPECT_EQ(state.userPapers, nullptr) << "closed";
    PrinterDataBlock stored{};
    ASSERT_EQ(PrinterData_GetUpgraded(printer, &stored, model), 1);
    std::vector<BYTE> storage;
    EXPECT_EQ(form(WTEXT("Custom1"), storage).Size.cx, 210000);
    for (PrinterDataBlock* settings : {session->working.printerSettings, &stored}) {
        EXPECT_EQ(word(settings, kFidWidth), 2100);
        const WCHAR* label =
            reinterpret_cast<const WCHAR*>(DrvDmaGetNumber(session->working.devmode, settings, kFidLabel, 6));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(WString(label), WString(WTEXT("Notes")));
    }
}

// What cannot be stored is told and the dialog stays with what the user gave it; no form and no
// setting changes: a form the printer lacks cannot take its size, and a printer opened for
// printing alone takes no labels from a user who may not change the sizes.
TEST_F(UserPapers, WhatCannotBeStoredIsToldAndTheDialogStays) {
    auto labelOf = [&](PrinterDataBlock* settings) {
        const auto* p =
            reinterpret_cast<const WCHAR*>(DrvDmaGetNumber(session->working.devmode, settings, kFidLabel, 6));
        return p ? WString(p) : WString();
    };
    const WString before = labelOf(session->working.printerSettings);
    ASSERT_NE(before, WString(WTEXT("Cards")));
    HANDLE own = state.printer;
    const struct {
        const char* what;
        bool formMissing, useOnly;
        UINT text;
    } cases[] = {{"a form the printer lacks", true, false, 9368}, {"a printer for printing alone", false, true, 9369}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE opened = nullptr;
        PRINTER_DEFAULTSW access{nullptr, nullptr, c.useOnly ? DWORD(PRINTER_ACCESS_USE) : DWORD(PRINTER_ALL_ACCESS)};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer_fixture::kPrinter), &opened, &access));
        if (c.formMissing) {
            EXPECT_TRUE(DeleteFormW(opened, const_cast<LPWSTR>(WTEXT("Custom7"))));
            (void)ClosePrinter(opened);
        } else {
            state.printer = opened;
            setenv("M714E_ADMIN", "0", 1);
        }
        open();
        state.userPapers->width = 1480;
        lstrcpynW(state.userPapers->label, WTEXT("Cards"), 15);
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        click(kPaperOk);
        unsetenv("M714E_ADMIN");
        const auto calls = plat::ui::messageBoxCalls();
        EXPECT_EQ(calls.size(), 1u);
        if (!calls.empty()) { EXPECT_EQ(WString(calls[0].text), resourceText(c.text)); }
        EXPECT_NE(state.userPapers, nullptr) << "the dialog stays";
        if (state.userPapers) { EXPECT_EQ(state.userPapers->width, 1480); }
        std::vector<BYTE> storage;
        EXPECT_EQ(form(WTEXT("Custom1"), storage).Size.cx, 210000);
        PrinterDataBlock stored{};
        EXPECT_EQ(PrinterData_GetUpgraded(own, &stored, model), 1);
        for (PrinterDataBlock* settings : {session->working.printerSettings, &stored}) {
            EXPECT_EQ(word(settings, kFidWidth), 2100);
            EXPECT_EQ(labelOf(settings), before);
        }
        click(kPaperClose);
        (void)DestroyWindow(paper);
        paper = nullptr;
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        state.pageTable = nullptr;
        if (!c.formMissing) (void)ClosePrinter(opened);
        state.printer = own;
    }
}

TEST_F(UserPapers, DefaultsPutEverySizeAndLabelBack) {
    open();
    UserPaperEntry* first = state.userPapers;
    for (UserPaperEntry* e = first; e; e = e->next) e->width = 1000, e->height = 1500;
    click(kPaperDefaults);
    int index = 0;
    for (UserPaperEntry* e = first; e; e = e->next, ++index) {
        EXPECT_EQ(e->width, 2100) << index;
        EXPECT_EQ(e->height, 2970) << index;
        EXPECT_EQ(WString(e->label), WString(e->formName)) << index;
    }
    EXPECT_EQ(itemText(paper, kPaperLabel), WString(WTEXT("Custom1")));
    click(kPaperClose);
}

TEST_F(UserPapers, ThePicturesPassTheCheck) {
    (void)installScreenFont();
    open();
    for (const char* name : {"millimetres", "inches"}) {
        if (std::string(name) == "inches") click(kPaperInches);
        EXPECT_EQ(pictureVerdict(paper, name), "ok\n") << name;
    }
    click(kPaperClose);
}

}  // namespace
