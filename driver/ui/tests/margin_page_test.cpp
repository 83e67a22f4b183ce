// The paper margin page over the M714e with its margin settings and four papers: it opens on the
// document's paper with that paper's stored margins, shows the paper's own margins (or zeros)
// read-only while custom margins are off, refuses a margin outside its range or one that leaves
// no room on the paper, stores the defaults of every paper after Defaults in the store the host
// decides, and turns its arrows with the orientation. Its pictures pass the picture check.
#include "devopts_fixture.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drvdma.h"
#include "margin_page.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "page_items.h"
#include "paper_margins.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_python.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr WORD kFidOrientation = 7, kFidPaperSize = 8, kFidZero = 383, kFidCustom = 387, kFidStore = 463, kFidEdited = 1824;
constexpr WORD kA4 = 9, kLetter = 1, kLegal = 5, kA5 = 11, kB5 = 13;
constexpr WORD kPapers[] = {kA4, kLetter, kLegal, kA5};
constexpr UINT kFlagShellHosted = 0x10;  // with no marked title above it, the host kind is 0
// The arrow pictures of 1661-1664, portrait then landscape.
constexpr int kArrowIds[2][4] = {{876, 882, 884, 880}, {900, 881, 883, 879}};

class MarginPage : public PageOverModel {
protected:
    void SetUp() override {
        PageOverModel::SetUp();
        if (HasFatalFailure()) return;
        useModel(M714E_MARGINS_MODEL, WTEXT("M714EMARGINS.DDD"));
        if (HasFatalFailure()) return;
        clearStores();
        customMargins();
    }
    // Custom margins on, no zero margins, the printer's store: as a cancelled page leaves the
    // document's settings, so each round of a case starts here.
    void customMargins() {
        set(kFidCustom, 1);
        set(kFidZero, 0);
        set(kFidStore, 0);
    }
    void TearDown() override {
        close();
        clearStores();
        PageOverModel::TearDown();
    }
    // The page cancelled (which ends its margin state, as the sheet's Cancel does) and gone.
    void close() {
        if (page && state.margins) (void)notify(PSN_RESET);
        closePage();
        EXPECT_EQ(state.margins, nullptr) << "the margin state outlived its page";
    }
    void clearStores() {
        EXPECT_EQ(PaperMargin_DeleteKey(printer, model, 1, nullptr), kMarginOk);
        (void)PaperMargin_DeleteKey(printer, model, 0, nullptr);
    }
    void open() { openPage(kMarginDialogId, kMarginPageIndex, MarginPageDlg_Proc); }
    void set(WORD id, UINT64 value) { setWorking(id, value); }
    LONG get(WORD id) { return LONG(INT32(getWorking(id))); }
    // Margins of the papers in the printer's margin array (orientation portrait).
    void storeInPrinter(const std::vector<std::pair<WORD, PaperMargin>>& margins) {
        MarginTable* table = PaperMargin_Load(printer);
        ASSERT_NE(table, nullptr);
        for (const auto& [paper, margin] : margins) ASSERT_EQ(PaperMargin_Set(printer, table, paper, 1, &margin), kMarginOk);
        EXPECT_EQ(PaperMargin_Save(printer, table), kMarginOk);
        EXPECT_EQ(PaperMargin_Free(table), kMarginOk);
    }
    void storePerUser(const std::vector<std::pair<WORD, PaperMargin>>& margins) {
        for (const auto& [paper, margin] : margins)
            ASSERT_EQ(PaperMargin_WriteValueConverted(printer, model, nullptr, paper, 1, &margin), kMarginOk);
    }
    void store(int perUser, const std::vector<std::pair<WORD, PaperMargin>>& margins) {
        if (perUser) storePerUser(margins);
        else storeInPrinter(margins);
    }
    // A paper's stored margin in one store; false when it has none there.
    bool stored(int perUser, WORD paper, PaperMargin* margin) {
        if (perUser) return PaperMargin_ReadValueConverted(printer, model, nullptr, paper, 1, margin) == kMarginOk;
        MarginTable* table = PaperMargin_Load(printer);
        const bool found = table && PaperMargin_FindConverted(printer, table, paper, 1, margin) == kMarginOk;
        (void)PaperMargin_Free(table);
        return found;
    }
    WString text(int control) {
        WCHAR t[64] = {};
        const int n = GetDlgItemTextW(page, control, t, 64);
        return WString(t, size_t(n > 0 ? n : 0));
    }
    bool readOnly(int control) { return (GetWindowLongW(GetDlgItem(page, control), GWL_STYLE) & ES_READONLY) != 0; }
    // The margins the four edits show, in the record's order.
    std::vector<WString> shown() {
        std::vector<WString> texts;
        for (int edit : kMarginEdits) texts.push_back(text(edit));
        return texts;
    }
    std::vector<LONG> inDevmode() {
        std::vector<LONG> values;
        for (WORD id : kMarginIds) values.push_back(get(id));
        return values;
    }
    // Typing into an edit and leaving it.
    void type(int control, const WCHAR* typed) {
        HWND edit = GetDlgItem(page, control);
        ASSERT_TRUE(SetWindowTextW(edit, typed));
        (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(control, EN_KILLFOCUS), LPARAM(edit));
    }
    // An up-down step to the position given, as the control reports it.
    void step(int control, int position) {
        HWND spin = GetDlgItem(page, control);
        (void)SendMessageW(spin, UDM_SETPOS32, 0, position);
        (void)SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), LPARAM(spin));
    }
    void click(int control) {
        (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), LPARAM(GetDlgItem(page, control)));
    }
    HICON iconOf(int control) { return reinterpret_cast<HICON>(SendDlgItemMessageW(page, control, STM_GETICON, 0, 0)); }
    RECT inPicture(int control) {
        RECT window{}, at{};
        (void)GetWindowRect(page, &window);
        (void)GetWindowRect(GetDlgItem(page, control), &at);
        return RECT{at.left - window.left, at.top - window.top, at.right - window.left, at.bottom - window.top};
    }

};

const PaperMargin kA4Stored{{100, 200, 300, 400}}, kLetterStored{{110, 120, 130, 140}};

TEST_F(MarginPage, OpensOnTheDocumentsPaperWithItsStoredMargins) {
    for (int perUser : {0, 1}) {
        SCOPED_TRACE(perUser ? "per user" : "in the printer");
        clearStores();
        customMargins();
        set(kFidStore, UINT64(perUser));
        store(perUser, {{kA4, kA4Stored}, {kLetter, kLetterStored}});
        open();
        EXPECT_EQ(SendDlgItemMessageW(page, kMarginPapers, LB_GETCOUNT, 0, 0), 4);
        EXPECT_EQ(SendDlgItemMessageW(page, kMarginPapers, LB_GETCURSEL, 0, 0), 0) << "A4, the first paper";
        EXPECT_EQ(get(kFidEdited), kA4);
        // Each margin's range text names its setting and its limits in the unit.
        EXPECT_EQ(text(1665), WString(WTEXT("Top Margin (0.0 - 99.9 mm):")));
        // The record's order is 1825, 1827, 1826, 1828.
        EXPECT_EQ(inDevmode(), (std::vector<LONG>{100, 200, 300, 400}));
        EXPECT_EQ(get(1825), 100);
        EXPECT_EQ(get(1827), 200);
        EXPECT_EQ(get(1826), 300);
        EXPECT_EQ(get(1828), 400);
        EXPECT_EQ(shown(), (std::vector<WString>{WTEXT("10.0"), WTEXT("20.0"), WTEXT("30.0"), WTEXT("40.0")}));
        for (int k = 0; k < 4; ++k) {
            EXPECT_FALSE(readOnly(kMarginEdits[k])) << k;
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kMarginSpins[k]))) << k;
        }
        close();
    }
}

TEST_F(MarginPage, WithoutCustomMarginsTheEditsShowThePapersOwnMarginsReadOnly) {
    storeInPrinter({{kA4, kA4Stored}});
    const struct {
        const char* name;
        UINT64 zero;
        std::vector<LONG> margins;
    } cases[] = {
        // A4's own 30, 40, 50, 60 of the description in the record's order for portrait.
        {"the paper's margins", 0, {30, 40, 60, 50}},
        {"zero margins", 1, {0, 0, 0, 0}},
    };
    set(kFidCustom, 0);
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set(kFidZero, c.zero);
        (void)notify(PSN_SETACTIVE);
        EXPECT_EQ(inDevmode(), c.margins);
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(readOnly(kMarginEdits[k])) << k;
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kMarginEdits[k]))) << k;
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kMarginSpins[k]))) << k;
        }
    }
    // Custom margins on again: the stored ones, writable.
    set(kFidCustom, 1);
    (void)notify(PSN_SETACTIVE);
    EXPECT_EQ(inDevmode(), (std::vector<LONG>{100, 200, 300, 400}));
    EXPECT_FALSE(readOnly(kMarginEdits[0]));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kMarginSpins[0])));
}

// A refresh of the page that no item's change started (as an empty change leaves it) still shows
// the margins each edit writes: without custom margins, the zeros once 383 asks for them.
TEST_F(MarginPage, ARefreshWithoutAChangedItemShowsTheMarginsTheEditsWrite) {
    set(kFidCustom, 0);
    open();
    EXPECT_EQ(shown(), (std::vector<WString>{WTEXT("3.0"), WTEXT("4.0"), WTEXT("6.0"), WTEXT("5.0")}));
    set(kFidZero, 1);
    CtlEvent event{};
    ASSERT_EQ(CtlEvent_Init(&event, page, nullptr, kMarginPageIndex, kMsgRefresh, kHostChild), 1);
    EXPECT_EQ(CtlEvent_ApplyPage(&event, nullptr), 1);
    (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
    EXPECT_EQ(inDevmode(), (std::vector<LONG>{0, 0, 0, 0}));
    EXPECT_EQ(shown(), (std::vector<WString>{WTEXT("0.0"), WTEXT("0.0"), WTEXT("0.0"), WTEXT("0.0")}));
}

TEST_F(MarginPage, AMarginOutsideItsRangeIsReportedAndTheStoredOneComesBack) {
    storeInPrinter({{kA4, kA4Stored}});
    const struct {
        const char* name;
        DWORD unit;
        const WCHAR* typed;
        const WCHAR* lowest;
        const WCHAR* highest;
        const WCHAR* back;
    } cases[] = {
        {"millimetres", 0, WTEXT("150"), WTEXT("0.0"), WTEXT("99.9"), WTEXT("10.0")},
        // 99.9 mm is 393 hundredths of an inch; 10 mm 39.
        {"inches", 1, WTEXT("5.5"), WTEXT("0.00"), WTEXT("3.93"), WTEXT("0.39")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        customMargins();
        open();
        click(c.unit ? kMarginInches : kMarginMillimetres);
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        type(kMarginEdits[0], c.typed);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].caption, WString(WTEXT("Corvane M714e")));
        EXPECT_EQ(calls[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
        EXPECT_NE(calls[0].text.find(WString(WTEXT(" ")) + c.lowest + WTEXT(" ")), WString::npos) << calls[0].text.size();
        EXPECT_NE(calls[0].text.find(WString(WTEXT(" ")) + c.highest + WTEXT(".")), WString::npos);
        EXPECT_EQ(text(kMarginEdits[0]), WString(c.back));
        EXPECT_EQ(get(1825), 100);
        close();
    }
}

TEST_F(MarginPage, AMarginThatLeavesNoRoomIsRefusedTypedOrStepped) {
    // A5 is 1480 wide: 1825 and 1826 together must stay below it.
    set(kFidPaperSize, kA5);
    storeInPrinter({{kA5, PaperMargin{{740, 200, 739, 400}}}});
    open();
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        type(kMarginEdits[2], WTEXT("74.0"));
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        WCHAR refusal[128] = {};
        ASSERT_GT(LoadStringW(ResModule_Get(), 727, refusal, 128), 0);
        EXPECT_EQ(calls[0].text, WString(refusal));
        EXPECT_EQ(text(kMarginEdits[2]), WString(WTEXT("73.9")));
        EXPECT_EQ(get(1826), 739);
    }
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        step(kMarginSpins[2], 740);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(get(1826), 739);
        EXPECT_EQ(LONG(SendDlgItemMessageW(page, kMarginSpins[2], UDM_GETPOS32, 0, 0)), 739) << "the step undone";
        EXPECT_EQ(text(kMarginEdits[2]), WString(WTEXT("73.9")));
    }
    {
        // A step that leaves room is taken, and a margin typed that leaves room is stored.
        plat::ui::ScriptedMessageBoxes boxes({});
        step(kMarginSpins[2], 738);
        EXPECT_EQ(get(1826), 738);
        type(kMarginEdits[0], WTEXT("50.0"));
        EXPECT_EQ(get(1825), 500);
        EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    }
}

TEST_F(MarginPage, DefaultsThenApplyStoreTheDefaultMarginsOfEveryPaperInTheHostsStore) {
    const struct {
        const char* name;
        WORD sheetFlags;
        int perUser;
    } cases[] = {{"an application's sheet: per user", 0, 1}, {"host kind 0: the printer's array", kFlagShellHosted, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearStores();
        customMargins();
        state.sheetFlags = c.sheetFlags;
        // 463 names the other store until the apply says which it wrote.
        set(kFidStore, UINT64(1 - c.perUser));
        // B5 is no paper of the page: only the delete takes its margin away.
        store(c.perUser, {{kA4, kA4Stored}, {kLetter, kLetterStored}, {kB5, kLetterStored}});
        open();
        click(kMarginDefaults);
        set(kFidCustom, 1);
        (void)notify(PSN_APPLY);
        PaperMargin margin{};
        for (WORD paper : kPapers) {
            ASSERT_TRUE(stored(c.perUser, paper, &margin)) << paper;
            EXPECT_EQ(std::vector<LONG>(margin.v, margin.v + 4), std::vector<LONG>(4, kMarginDefault)) << paper;
        }
        EXPECT_FALSE(stored(c.perUser, kB5, &margin)) << "the stored margins were deleted first";
        EXPECT_EQ(get(kFidStore), c.perUser);
        EXPECT_EQ(state.margins, nullptr) << "the apply ends the page's margin state";
        close();
    }
}

TEST_F(MarginPage, AnApplyWithoutDefaultsKeepsTheOtherStoredMargins) {
    storeInPrinter({{kA4, kA4Stored}, {kB5, kLetterStored}});
    state.sheetFlags = kFlagShellHosted;
    open();
    type(kMarginEdits[1], WTEXT("25.0"));
    (void)notify(PSN_APPLY);
    PaperMargin margin{};
    ASSERT_TRUE(stored(0, kA4, &margin));
    EXPECT_EQ(std::vector<LONG>(margin.v, margin.v + 4), (std::vector<LONG>{100, 250, 300, 400}));
    ASSERT_TRUE(stored(0, kB5, &margin));
    EXPECT_EQ(margin.v[0], kLetterStored.v[0]);
}

TEST_F(MarginPage, TheArrowsFollowTheOrientation) {
    for (int landscape : {0, 1}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        customMargins();
        set(kFidOrientation, landscape ? 2 : 1);
        open();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(iconOf(kMarginPictures[k]), LoadIconW(ResModule_Get(), MAKEINTRESOURCEW(kArrowIds[landscape][k])))
                << kArrowIds[landscape][k];
        close();
    }
}

TEST_F(MarginPage, ThePicturesPassTheCheck) {
    (void)installScreenFont();
    storeInPrinter({{kA4, kA4Stored}});
    for (int landscape : {0, 1}) {
        const std::string name = landscape ? "margins-landscape" : "margins-portrait";
        SCOPED_TRACE(name);
        customMargins();
        set(kFidOrientation, landscape ? 2 : 1);
        open();
        EXPECT_EQ(pictureVerdict(page, name), "ok\n");
        // Each arrow's picture, found by PIL inside its control in the page's picture (the place
        // named is 4 pixels in and 12 down of the icon's corner).
        RECT outer{};
        (void)GetWindowRect(page, &outer);
        std::string claims;
        for (int k = 0; k < 4; ++k) {
            POINT at{4, 12};
            (void)ClientToScreen(GetDlgItem(page, kMarginPictures[k]), &at);
            claims += " " + std::to_string(at.x - outer.left) + "," + std::to_string(at.y - outer.top) + "=" +
                      std::to_string(kArrowIds[landscape][k]);
        }
        const std::string image = (std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / (name + ".png")).string();
        EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_IDS_CHECK + " " + image + claims + " 2>&1").out,
                  "ok\n");
        close();
    }
}

}  // namespace
