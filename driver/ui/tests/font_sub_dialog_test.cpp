// The font substitution dialog over the M714e printer and its three device fonts, with the
// screen's fonts DejaVu Sans, DejaVu Serif and a copy of DejaVu Sans named Arial: the rows of the
// families beside their substitutes, the wrap of a double click, a dialog without permission,
// the defaults, the stored table of OK and the changes Cancel, Escape and the close box drop.
#include "devopts_fixture.h"

#include <unistd.h>
#include <winspool.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "drvmem.h"
#include "font_sub_dialog.h"
#include "page_items.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "printer_store.h"
#include "sheet_session.h"
#include "spool_testing.h"
#include "test_python.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

namespace fs = std::filesystem;

const WCHAR kNone[] = WTEXT("Download as soft font");

// A substitution table written out: name, value, ..., and the closing empty string.
std::vector<WCHAR> tableOf(std::initializer_list<const WCHAR*> texts) {
    std::vector<WCHAR> table;
    for (const WCHAR* t : texts) table.insert(table.end(), t, t + lstrlenW(t) + 1);
    table.push_back(0);
    return table;
}

std::vector<std::pair<WString, WString>> pairsOf(const WCHAR* table) {
    std::vector<std::pair<WString, WString>> pairs;
    for (const WCHAR* p = table; p && *p;) {
        const WCHAR* value = p + lstrlenW(p) + 1;
        pairs.emplace_back(p, value);
        p = value + lstrlenW(value) + 1;
    }
    return pairs;
}

WString rowOf(HWND dialog, int row) {
    WCHAR text[512] = {};
    const LRESULT n = SendDlgItemMessageW(dialog, kFontSubList, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text));
    return WString(text, size_t(n > 0 ? n : 0));
}

class FontSubstitution : public SheetOverPrinter {
protected:
    static void SetUpTestSuite() {
        arial() = fs::temp_directory_path() / ("font-sub-arial-" + std::to_string(getpid()) + ".ttf");
        ASSERT_EQ(m714e::test::shell(std::string("/usr/bin/python3 ") + M714E_RENAMED_FONT + " " + M714E_FONT_DIR +
                                     "/DejaVuSans.ttf " + arial().string() + " Arial"),
                  0);
    }
    static void TearDownTestSuite() { fs::remove(arial()); }
    static fs::path& arial() {
        static fs::path path;
        return path;
    }
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
        fs::create_directories(fonts);
        fs::copy_file(arial(), fonts / "Arial.ttf", fs::copy_options::overwrite_existing);
        for (const char* f : {"DejaVuSans.ttf", "DejaVuSerif.ttf"})
            fs::copy_file(fs::path(M714E_FONT_DIR) / f, fonts / f, fs::copy_options::overwrite_existing);
        state.permission = 1;
    }
    void TearDown() override {
        if (box) {
            EXPECT_TRUE(DestroyWindow(box));
        }
        box = nullptr;
        EXPECT_EQ(state.fontSub, nullptr) << "the record goes with its dialog";
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        state.pageTable = nullptr;
        for (const char* f : {"Arial.ttf", "DejaVuSans.ttf", "DejaVuSerif.ttf"}) fs::remove(fonts / f);
        SheetOverPrinter::TearDown();
    }
    void store(const std::vector<WCHAR>& table) { ASSERT_EQ(FontSub_Save(printer, table.data()), 1); }
    std::vector<std::pair<WString, WString>> stored() {
        WCHAR* table = FontSub_LoadOrDefault(printer);
        auto pairs = pairsOf(table);
        Mem_Free(table);
        return pairs;
    }
    void open() {
        box = openOwnDialog(kFontSubDialogId, kFontSubPageIndex, FontSubDlg_Proc);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(state.fontSub, nullptr);
        showPainted(box);
    }
    void click(int control) {
        (void)SendMessageW(box, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), LPARAM(GetDlgItem(box, control)));
        (void)plat::ui::testing::pump(box);
    }
    void doubleClick(int row) {
        (void)SendDlgItemMessageW(box, kFontSubList, LB_SETCURSEL, WPARAM(row), 0);
        (void)SendMessageW(box, WM_COMMAND, MAKEWPARAM(kFontSubList, LBN_DBLCLK), LPARAM(GetDlgItem(box, kFontSubList)));
        (void)plat::ui::testing::pump(box);
    }
    int rowNamed(const WCHAR* family) {
        const LRESULT count = SendDlgItemMessageW(box, kFontSubList, LB_GETCOUNT, 0, 0);
        for (int row = 0; row < count; ++row)
            if (rowOf(box, row).rfind(WString(family) + WTEXT("\t"), 0) == 0) return row;
        return -1;
    }
    int comboSelection() { return int(SendDlgItemMessageW(box, kFontSubCombo, CB_GETCURSEL, 0, 0)); }
    fs::path fonts;
    HWND box = nullptr;
};

TEST_F(FontSubstitution, EachScreenFamilyShowsItsSubstituteAtTheTab) {
    store(tableOf({WTEXT("Arial"), WTEXT("Univers"), WTEXT("DejaVu Serif"), WTEXT("CG Times")}));
    open();
    // The families as a reader of the font files names them, each once.
    const auto families =
        m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_FAMILIES + " " + fonts.string()).out;
    ASSERT_EQ(families, "Arial\nDejaVu Sans\nDejaVu Serif\n");
    ASSERT_EQ(SendDlgItemMessageW(box, kFontSubList, LB_GETCOUNT, 0, 0), 3);
    std::vector<WString> rows;
    for (int row = 0; row < 3; ++row) rows.push_back(rowOf(box, row));
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<WString>{WString(WTEXT("Arial\tUnivers")), WString(WTEXT("DejaVu Sans\t")) + kNone,
                                          WString(WTEXT("DejaVu Serif\tCG Times"))}));
    // The substitutes offered: none, then the description's device fonts in order.
    ASSERT_EQ(SendDlgItemMessageW(box, kFontSubCombo, CB_GETCOUNT, 0, 0), 4);
    const WCHAR* offered[] = {kNone, WTEXT("CG Times"), WTEXT("Courier"), WTEXT("Univers")};
    for (int i = 0; i < 4; ++i) {
        WCHAR text[64] = {};
        (void)SendDlgItemMessageW(box, kFontSubCombo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(WString(text), WString(offered[i])) << i;
    }
    // Row 0 is chosen, with its substitute in the list below.
    EXPECT_EQ(SendDlgItemMessageW(box, kFontSubList, LB_GETCURSEL, 0, 0), 0);
    const int arial = rowNamed(WTEXT("Arial"));
    ASSERT_GE(arial, 0);
    (void)SendDlgItemMessageW(box, kFontSubList, LB_SETCURSEL, WPARAM(arial), 0);
    (void)SendMessageW(box, WM_COMMAND, MAKEWPARAM(kFontSubList, LBN_SELCHANGE), LPARAM(GetDlgItem(box, kFontSubList)));
    EXPECT_EQ(comboSelection(), 3);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, kFontSubCombo)));
    click(kFontSubCancel);
}

TEST_F(FontSubstitution, ADeviceFontTheDescriptionLacksShowsNoSubstitution) {
    store(tableOf({WTEXT("Arial"), WTEXT("Helvetica Narrow"), WTEXT("DejaVu Sans"), WTEXT("univers")}));
    open();
    EXPECT_EQ(rowOf(box, rowNamed(WTEXT("Arial"))), WString(WTEXT("Arial\t")) + kNone);
    EXPECT_EQ(rowOf(box, rowNamed(WTEXT("DejaVu Sans"))), WString(WTEXT("DejaVu Sans\t")) + kNone)
        << "names match exactly";
    click(kFontSubCancel);
}

TEST_F(FontSubstitution, ADoubleClickStepsToTheNextDeviceFontAndWrapsToNone) {
    store(tableOf({WTEXT("Arial"), WTEXT("Univers")}));
    open();
    const int arial = rowNamed(WTEXT("Arial"));
    ASSERT_GE(arial, 0);
    const struct {
        const WCHAR* shown;
        int selection;
    } steps[] = {{kNone, 0}, {WTEXT("CG Times"), 1}, {WTEXT("Courier"), 2}, {WTEXT("Univers"), 3}, {kNone, 0}};
    for (const auto& step : steps) {
        doubleClick(arial);
        EXPECT_EQ(rowOf(box, arial), WString(WTEXT("Arial\t")) + step.shown);
        EXPECT_EQ(SendDlgItemMessageW(box, kFontSubList, LB_GETCURSEL, 0, 0), arial) << "the row stays chosen";
        EXPECT_EQ(comboSelection(), step.selection);
    }
    // No substitute leaves no pair for the family in the dialog's table.
    EXPECT_TRUE(pairsOf(state.fontSub->table).empty());
    click(kFontSubCancel);
}

TEST_F(FontSubstitution, WithoutPermissionTheSubstituteListIsDisabledAndDoubleClicksChangeNothing) {
    store(tableOf({WTEXT("Arial"), WTEXT("Courier")}));
    state.permission = 0;
    open();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, kFontSubCombo)));
    const int arial = rowNamed(WTEXT("Arial"));
    doubleClick(arial);
    EXPECT_EQ(rowOf(box, arial), WString(WTEXT("Arial\tCourier")));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, kFontSubCombo)));
    click(kFontSubCancel);
}

TEST_F(FontSubstitution, DefaultsThenCancelLeavesTheStoredTable) {
    store(tableOf({WTEXT("Arial"), WTEXT("Courier")}));
    open();
    click(kFontSubDefaults);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kFontSubDefaults);
    // The description pairs Arial with Univers.
    EXPECT_EQ(rowOf(box, rowNamed(WTEXT("Arial"))), WString(WTEXT("Arial\tUnivers")));
    click(kFontSubCancel);
    EXPECT_EQ(state.fontSub, nullptr);
    EXPECT_EQ(stored(), (std::vector<std::pair<WString, WString>>{{WTEXT("Arial"), WTEXT("Courier")}}));
}

TEST_F(FontSubstitution, OkStoresTheTableItShows) {
    store(tableOf({WTEXT("Arial"), WTEXT("Courier"), WTEXT("Times New Roman"), WTEXT("CG Times")}));
    open();
    const int serif = rowNamed(WTEXT("DejaVu Serif"));
    ASSERT_GE(serif, 0);
    (void)SendDlgItemMessageW(box, kFontSubList, LB_SETCURSEL, WPARAM(serif), 0);
    (void)SendMessageW(box, WM_COMMAND, MAKEWPARAM(kFontSubList, LBN_SELCHANGE), LPARAM(GetDlgItem(box, kFontSubList)));
    ASSERT_TRUE(plat::ui::testing::choose(GetDlgItem(box, kFontSubCombo), 1));
    (void)plat::ui::testing::pump(box);
    EXPECT_EQ(rowOf(box, serif), WString(WTEXT("DejaVu Serif\tCG Times")));
    doubleClick(rowNamed(WTEXT("Arial")));  // Courier to Univers
    click(kFontSubOk);
    EXPECT_EQ(state.fontSub, nullptr);
    EXPECT_FALSE(IsWindowVisible(box));
    // A family the screen lacks keeps its pair.
    EXPECT_EQ(stored(), (std::vector<std::pair<WString, WString>>{{WTEXT("Arial"), WTEXT("Univers")},
                                                                   {WTEXT("Times New Roman"), WTEXT("CG Times")},
                                                                   {WTEXT("DejaVu Serif"), WTEXT("CG Times")}}));
}

// OK that cannot store the table, because the printer cannot be opened or its store refuses the
// table, warns with the system's text for the error and keeps the dialog with the user's changes;
// the next OK that can store it ends the dialog.
TEST_F(FontSubstitution, OkThatCannotStoreWarnsAndKeepsTheChanges) {
    const struct {
        const char* what;
        bool noPrinter;
        const WCHAR* refused;
    } cases[] = {
        {"the printer cannot be opened", true, nullptr},
        {"the store refuses the table", false, WTEXT("FontSubTableSize")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plat::ui::ScriptedMessageBoxes script({IDOK});
        store(tableOf({WTEXT("Arial"), WTEXT("Courier")}));
        open();
        doubleClick(rowNamed(WTEXT("Arial")));
        const HANDLE kept = state.printer;
        if (c.noPrinter) state.printer = nullptr;  // the printer's name cannot be had
        plat::spooler::refuseDataValue(c.refused);
        click(kFontSubOk);
        state.printer = kept;
        plat::spooler::refuseDataValue(nullptr);
        const auto shown = plat::ui::messageBoxCalls();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, WString(WTEXT("Corvane M714e")));
        EXPECT_FALSE(shown[0].text.empty());
        if (c.refused) {
            // The store's own error: the system's text for it, or its number where there is none.
            WCHAR system[512] = {};
            if (!FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_WRITE_FAULT,
                                0, system, 512, nullptr))
                (void)lstrcpyW(system, WTEXT("29"));
            EXPECT_EQ(shown[0].text, WString(system));
        }
        EXPECT_EQ(shown[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
        ASSERT_NE(state.fontSub, nullptr) << "the dialog stays open";
        EXPECT_TRUE(IsWindowVisible(box));
        EXPECT_EQ(rowOf(box, rowNamed(WTEXT("Arial"))), WString(WTEXT("Arial\tUnivers")));
        EXPECT_EQ(stored(), (std::vector<std::pair<WString, WString>>{{WTEXT("Arial"), WTEXT("Courier")}}));
        click(kFontSubOk);
        EXPECT_EQ(state.fontSub, nullptr);
        EXPECT_EQ(stored(), (std::vector<std::pair<WString, WString>>{{WTEXT("Arial"), WTEXT("Univers")}}));
        EXPECT_TRUE(DestroyWindow(box));
        box = nullptr;
        EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
    }
}

TEST_F(FontSubstitution, EscapeAndTheCloseBoxDropTheChanges) {
    for (const char* way : {"escape", "close box"}) {
        SCOPED_TRACE(way);
        store(tableOf({WTEXT("Arial"), WTEXT("Courier")}));
        open();
        doubleClick(rowNamed(WTEXT("Arial")));
        if (std::string(way) == "escape") {
            (void)SetFocus(GetDlgItem(box, kFontSubList));
            ASSERT_TRUE(plat::ui::testing::pressKey(box, VK_ESCAPE));
        } else {
            (void)SendMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        (void)plat::ui::testing::pump(box);
        EXPECT_EQ(state.fontSub, nullptr);
        EXPECT_EQ(stored(), (std::vector<std::pair<WString, WString>>{{WTEXT("Arial"), WTEXT("Courier")}}));
        EXPECT_TRUE(DestroyWindow(box));
        box = nullptr;
        EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
    }
}

TEST_F(FontSubstitution, ThePicturePassesTheCheck) {
    store(tableOf({WTEXT("Arial"), WTEXT("Univers")}));
    open();
    const fs::path root = std::getenv("M714E_HOST_ROOT");
    const std::string image = (root / "font-substitution.png").string();
    const std::string manifest = (root / "font-substitution.json").string();
    ASSERT_TRUE(plat::ui::testing::writePictureManifest(box, image, manifest));
    EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out, "ok\n");
    // The substitutes' column begins under its heading, which the template puts 145 dialog units
    // right of the list's left edge.
    RECT row{};
    ASSERT_NE(SendDlgItemMessageW(box, kFontSubList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)), LB_ERR);
    POINT corner{row.left, row.top}, end{row.right, row.bottom};
    (void)ClientToScreen(GetDlgItem(box, kFontSubList), &corner);
    (void)ClientToScreen(GetDlgItem(box, kFontSubList), &end);
    RECT frame{};
    ASSERT_TRUE(GetWindowRect(box, &frame));
    EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_TAB_CHECK + " " + manifest + " 1223 1225 " +
                                   std::to_string(corner.y - frame.top) + " " + std::to_string(end.y - frame.top))
                  .out,
              "ok\n");
    click(kFontSubCancel);
}

}  // namespace
