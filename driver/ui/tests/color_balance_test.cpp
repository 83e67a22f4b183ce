// The colour balance dialog over the M714e with its balance settings: the level fields follow the
// chosen colour, the levels show -3 to +3, and the grid's cells, read from the dialog's picture,
// light one cell per level step in the colour's tint with a one-pixel black border, and none
// while colour balance is off or a value holds no bit of its row. The pictures pass the picture
// check and the grid's check (check_color_grid.py, with PIL).
#include "devopts_fixture.h"

#include <commctrl.h>
#include <prsht.h>
#include <wingdi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check_mark.h"
#include "color_balance.h"
#include "ctl_walk.h"
#include "page_procs.h"
#include "drvdma.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "page_items.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_python.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr WORD kFidOn = 1315, kFidColour = 391;
constexpr UINT64 kBlack = 0, kCyan = 1, kMagenta = 2;
constexpr WORD kLevels[4][3] = {{401, 402, 403}, {392, 393, 394}, {395, 396, 397}, {398, 399, 400}};
constexpr uint32_t kWhitePixel = 0xFFFFFF, kBlackPixel = 0;
// The cell controls of the light, medium and dark rows, cell 0 first.
constexpr int kCells[3][7] = {{1242, 1241, 1240, 1239, 1238, 1237, 1236},
                              {1249, 1248, 1247, 1246, 1245, 1244, 1243},
                              {1256, 1255, 1254, 1253, 1252, 1251, 1250}};
// The lit cells' tints of each colour (black, cyan, magenta, yellow) and row, as 0xRRGGBB.
constexpr uint32_t kTints[4][3] = {{0x787878, 0x464646, 0x000000},
                                   {0xA4F9F9, 0x00FFFF, 0x30CDCD},
                                   {0xF9A4F9, 0xFF00FF, 0xCD1ECD},
                                   {0xF9F9A4, 0xFFFF00, 0xCDCD30}};

class ColorBalance : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        model = openTestModel(M714E_BALANCE_MODEL, WTEXT("M714EBALANCE.DDD"));
        ASSERT_NE(model, nullptr);
        state.description = model;
        state.permission = 1;
    }
    void TearDown() override {
        if (balance) {
            EXPECT_TRUE(DestroyWindow(balance));
        }
        balance = nullptr;
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        state.pageTable = nullptr;
        SheetOverPrinter::TearDown();
        if (model) (void)Ddd_Close(model);
    }
    void open() {
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof page;
        page.lParam = LPARAM(session);
        balance = openOwnDialog(kColorBalanceDialogId, kColorBalancePageIndex, ColorBalanceDlg_Proc, LPARAM(&page));
        ASSERT_NE(balance, nullptr);
        notify(PSN_SETACTIVE);
        (void)ShowWindow(balance, SW_SHOW);
        (void)plat::ui::testing::pump(balance);
    }
    void notify(int code) {
        NMHDR header{};
        header.hwndFrom = balance;
        header.code = UINT(code);
        (void)SendMessageW(balance, WM_NOTIFY, 0, LPARAM(&header));
    }
    void set(WORD id, UINT64 value) {
        setWorking(id, value);
        EXPECT_EQ(get(id), value) << id;
    }
    UINT64 get(WORD id) { return getWorking(id); }
    // The colour picked in the list as a click picks it.
    void pickColour(UINT64 colour) {
        HWND list = GetDlgItem(balance, kBalanceColorList);
        ASSERT_NE(SendMessageW(list, LB_SETCURSEL, WPARAM(colour), 0), LB_ERR);
        (void)SendMessageW(balance, WM_COMMAND, MAKEWPARAM(kBalanceColorList, LBN_SELCHANGE), LPARAM(list));
        (void)plat::ui::testing::pump(balance);
        EXPECT_EQ(get(kFidColour), colour);
    }
    // The items' walk a page runs after a change of the colour list.
    void refresh() {
        const PageItemInfo* info = PageItems_Find(kColorBalancePageIndex, -1);
        CtlEvent event{};
        ASSERT_EQ(CtlEvent_Init(&event, balance, nullptr, kColorBalancePageIndex, kMsgRefresh, kHostChild), 1);
        (void)CtlEvent_SetChange(&event, 1, nullptr, const_cast<CtlItem*>(item(kBalanceColorList)));
        (void)CtlEvent_CallItemHandlers(&event, kMsgRefresh, 0, 0, info->items, info->count, 0);
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
        (void)plat::ui::testing::pump(balance);
    }
    const CtlItem* item(int control) {
        const PageItemInfo* info = PageItems_Find(kColorBalancePageIndex, -1);
        for (WORD i = 0; info && i < info->count; ++i)
            if (info->items[i].controlId == control) return &info->items[i];
        ADD_FAILURE() << control;
        return nullptr;
    }
    WString text(int control) {
        WCHAR t[32] = {};
        const int n = GetDlgItemTextW(balance, control, t, 32);
        return WString(t, size_t(n > 0 ? n : 0));
    }
    // The rectangle of a control in the dialog's picture (the whole window, frame included).
    RECT inPicture(int control) {
        RECT window{}, at{};
        (void)GetWindowRect(balance, &window);
        (void)GetWindowRect(GetDlgItem(balance, control), &at);
        return RECT{at.left - window.left, at.top - window.top, at.right - window.left, at.bottom - window.top};
    }
    // The colour inside each cell of a row and whether its border is black, from the picture.
    std::vector<uint32_t> row(const plat::ui::WindowPicture& picture, int tone, bool* bordered) {
        std::vector<uint32_t> colours;
        for (int cell = 0; cell < kGridCells; ++cell) {
            const RECT r = inPicture(kCells[tone][cell]);
            auto at = [&](LONG x, LONG y) { return picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]; };
            colours.push_back(at((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            const LONG midY = (r.top + r.bottom) / 2, midX = (r.left + r.right) / 2;
            if (at(r.left, midY) != kBlackPixel || at(r.right - 1, midY) != kBlackPixel ||
                at(midX, r.top) != kBlackPixel || at(midX, r.bottom - 1) != kBlackPixel ||
                at(r.left + 1, midY) != colours.back())
                *bordered = false;
        }
        return colours;
    }
    DddHandle* model = nullptr;
    HWND balance = nullptr;
};

// The lit lengths of the three rows for each level value, as the cells' colours show them.
struct GridCase {
    const char* name;
    DWORD permission;
    UINT64 on, colour;
    DWORD levels[3];
    int lit[3];
};

TEST_F(ColorBalance, TheGridLightsOneCellPerStepOfEachLevel) {
    const GridCase cases[] = {
        {"balance off", 1, 0, kCyan, {1 << 3, 256 << 6, 65536 << 0}, {0, 0, 0}},
        {"cyan, light at 0", 1, 1, kCyan, {1 << 3, 256 << 6, 65536 << 0}, {4, 7, 1}},
        {"no permission", 0, 1, kCyan, {1 << 3, 256 << 6, 65536 << 0}, {0, 0, 0}},
        {"no bit of the row", 1, 1, kCyan, {1 << 7, 256 << 7, 65536 << 7}, {0, 0, 0}},
        {"several bits: up to the lowest", 1, 1, kMagenta, {(1 << 5) | (1 << 2), 256 << 1, (65536 << 6) | (65536 << 4)}, {3, 2, 5}},
        {"black", 1, 1, kBlack, {1 << 6, 256 << 0, 65536 << 3}, {7, 1, 4}},
    };
    open();
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        state.permission = c.permission;
        set(kFidOn, c.on);
        set(kFidColour, c.colour);
        for (int tone = 0; tone < 3; ++tone) set(kLevels[c.colour][tone], c.levels[tone]);
        notify(PSN_SETACTIVE);
        const plat::ui::WindowPicture picture = plat::ui::renderWindow(balance);
        ASSERT_GT(picture.width, 0);
        // The switch's box is ticked exactly when balance is on, in its state and its picture.
        EXPECT_EQ(IsDlgButtonChecked(balance, kBalanceOnCheck), c.on ? UINT(BST_CHECKED) : UINT(BST_UNCHECKED));
        EXPECT_EQ(check_mark::ticked(picture, inPicture(kBalanceOnCheck)), c.on != 0);
        for (int tone = 0; tone < 3; ++tone) {
            bool bordered = true;
            const std::vector<uint32_t> colours = row(picture, tone, &bordered);
            EXPECT_TRUE(bordered) << "row " << tone;
            for (int cell = 0; cell < kGridCells; ++cell)
                EXPECT_EQ(colours[size_t(cell)],
                          cell < c.lit[tone] ? kTints[c.colour][tone] : kWhitePixel)
                    << "row " << tone << " cell " << cell;
        }
        // Balance off shows nothing, but the levels stay as they were.
        for (int tone = 0; tone < 3; ++tone) EXPECT_EQ(get(kLevels[c.colour][tone]), c.levels[tone]) << tone;
    }
}

TEST_F(ColorBalance, AGridUnderADisabledSwitchIsBlank) {
    set(kFidOn, 1);
    set(kFidColour, kCyan);
    set(392, 1 << 6);
    open();
    (void)EnableWindow(GetDlgItem(balance, kBalanceOnCheck), FALSE);
    const plat::ui::WindowPicture picture = plat::ui::renderWindow(balance);
    for (int tone = 0; tone < 3; ++tone) {
        bool bordered = true;
        EXPECT_EQ(row(picture, tone, &bordered), std::vector<uint32_t>(kGridCells, kWhitePixel)) << tone;
        EXPECT_TRUE(bordered) << tone;
    }
    EXPECT_EQ(get(392), UINT64(1 << 6));
}

TEST_F(ColorBalance, TheLitLengthCountsToTheLowestBitOfTheRow) {
    const struct {
        UINT64 value;
        int row, lit;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {8, 0, 4}, {64, 0, 7}, {128, 0, 0}, {0x48, 0, 4}, {0x100, 1, 1},
                 {0x4000, 1, 7}, {0x80, 1, 0}, {0x10000, 2, 1}, {0x400000, 2, 7}, {0x800000, 2, 0},
                 {0x7F7F7F, 2, 1}, {8, 3, 0}};
    for (const auto& c : cases) EXPECT_EQ(ColorGrid_LitLength(c.value, c.row), c.lit) << c.value << " row " << c.row;
}

TEST_F(ColorBalance, TheLevelFieldsFollowTheChosenColour) {
    // The colour changed as the list's change leaves it (stored, then every item refreshed), and
    // picked in the list as a click picks it.
    const struct {
        const char* name;
        bool picked;
    } switches[] = {{"stored and refreshed", false}, {"picked in the list", true}};
    const int edits[3] = {2600, 2601, 2602}, spins[3] = {2603, 2604, 2605};
    for (const auto& change : switches) {
        SCOPED_TRACE(change.name);
        set(kFidOn, 1);
        set(kFidColour, kBlack);
        set(395, 1 << 0);
        set(396, 256 << 3);
        set(397, 65536 << 6);
        open();
        for (int tone = 0; tone < 3; ++tone) {
            EXPECT_EQ(CtlItem_GetSelectedValue(balance, item(edits[tone])), kLevels[kBlack][tone]);
            EXPECT_EQ(CtlItem_GetSelectedValue(balance, item(spins[tone])), kLevels[kBlack][tone]);
        }
        EXPECT_EQ(SendDlgItemMessageW(balance, kBalanceColorList, LB_GETCOUNT, 0, 0), 4) << "the four colours";
        if (change.picked) {
            pickColour(kMagenta);
        } else {
            set(kFidColour, kMagenta);
            refresh();
        }
        for (int tone = 0; tone < 3; ++tone) {
            EXPECT_EQ(CtlItem_GetSelectedValue(balance, item(edits[tone])), kLevels[kMagenta][tone]) << tone;
            EXPECT_EQ(CtlItem_GetSelectedValue(balance, item(spins[tone])), kLevels[kMagenta][tone]) << tone;
        }
        EXPECT_EQ(text(2600), WString(WTEXT("-3")));
        EXPECT_EQ(text(2601), WString(WTEXT("0")));
        EXPECT_EQ(text(2602), WString(WTEXT("3")));
        // The grid repainted: 1, 4 and 7 cells of the magenta tints, each cell with its border.
        const plat::ui::WindowPicture picture = plat::ui::renderWindow(balance);
        const int lit[3] = {1, 4, 7};
        for (int tone = 0; tone < 3; ++tone) {
            bool bordered = true;
            const std::vector<uint32_t> colours = row(picture, tone, &bordered);
            EXPECT_TRUE(bordered) << tone;
            for (int cell = 0; cell < kGridCells; ++cell)
                EXPECT_EQ(colours[size_t(cell)],
                          cell < lit[tone] ? kTints[kMagenta][tone] : kWhitePixel)
                    << "row " << tone << " cell " << cell;
        }
        ASSERT_TRUE(DestroyWindow(balance));
        balance = nullptr;
        EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
    }
}

TEST_F(ColorBalance, ThePicturesPassTheChecks) {
    namespace fs = std::filesystem;
    const fs::path root = installScreenFont();
    set(kFidOn, 1);
    set(kFidColour, kCyan);
    set(392, 1 << 3);
    set(393, 256 << 6);
    set(394, 65536 << 0);
    set(395, 1 << 0);
    set(396, 256 << 3);
    set(397, 65536 << 6);
    open();
    // The grid's check reads the cells at the places the dialog has them, with the colours wanted;
    // the last picture after magenta was picked in the list.
    std::string cells;
    const struct {
        const char* name;
        UINT64 on, colour;
        int lit[3];
    } shots[] = {{"balance-on", 1, kCyan, {4, 7, 1}},
                 {"balance-off", 0, kCyan, {0, 0, 0}},
                 {"balance-magenta", 1, kMagenta, {1, 4, 7}}};
    for (const auto& shot : shots) {
        set(kFidOn, shot.on);
        notify(PSN_SETACTIVE);
        if (shot.colour != kCyan) pickColour(shot.colour);
        const std::string image = (root / (std::string(shot.name) + ".png")).string();
        const std::string manifest = (root / (std::string(shot.name) + ".json")).string();
        ASSERT_TRUE(plat::ui::testing::writePictureManifest(balance, image, manifest));
        EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out,
                  "ok\n")
            << shot.name;
        for (int tone = 0; tone < 3; ++tone)
            for (int cell = 0; cell < kGridCells; ++cell) {
                const RECT r = inPicture(kCells[tone][cell]);
                const uint32_t want =
                    cell < shot.lit[tone] ? kTints[shot.colour][tone] : kWhitePixel;
                cells += std::string(cells.empty() ? "" : ", ") + "[\"" + image + "\", " + std::to_string(r.left) +
                         ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
                         std::to_string(r.bottom) + ", " + std::to_string(want) + "]";
            }
    }
    const std::string list = (root / "grid-cells.json").string();
    std::ofstream(list) << "[" << cells << "]\n";
    EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_GRID_CHECK + " " + list).out, "ok\n");
}

}  // namespace
