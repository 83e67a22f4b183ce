// The favourites of a sheet over the M714e printer, whose description offers two built-in
// favourites: the set made with the session and freed at its end (favourite 2 written back only
// with the write flag), and the main page's favourites list on page 1's template of the resource
// module, built from the per-user index, filled, marked modified, applied and drawn, with the two
// buttons beside it.
#include "devopts_fixture.h"

#include <prsht.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ctl_walk.h"
#include "favorite_combo.h"
#include "favorite_set.h"
#include "favorites.h"
#include "module_paths.h"
#include "page_procs.h"
#include "paper_margins.h"
#include "plat_ui.h"
#include "printer_store.h"
#include "setting_names.h"
#include "stamp_preview.h"
#include "stamps.h"
#include "ui_host.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

// The dialogs' font where the machine's fonts are.
void installFont() {
    namespace fs = std::filesystem;
    const fs::path fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
    fs::create_directories(fonts);
    fs::copy_file(fs::path(M714E_FONT_DIR) / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
}

constexpr INT32 kPageOne = 1, kPageTemplate = 518;
constexpr WORD kKindCombo = 1;
constexpr WORD kIdDuplex = 16, kIdDriverVersion = 258, kIdOwnMargins = 387;
constexpr DWORD kUser = 1, kBuiltIn = 0;

class FavoriteList : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        installFont();
        state.permission = 1;
        ASSERT_EQ(FavoriteSet_Create(&state), 1);
        ASSERT_EQ(SheetState_GetFavorites(&state, &set), 1);
        items[0] = CtlItem{kFavoriteCombo, 0, nullptr, kKindCombo, FavoriteCombo_Handler, nullptr, kNoControl, 0, nullptr};
    }
    void TearDown() override {
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
        if (page) {
            EXPECT_TRUE(DestroyWindow(page));
        }
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        state.pageTable = nullptr;
        EXPECT_EQ(FavoriteSet_Destroy(&state), 1);
        SheetOverPrinter::TearDown();
    }
    static INT_PTR CALLBACK pageProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
        return PageDialog_Dispatch(h, message, wParam, lParam, kPageOne, kHostOwnDialog, nullptr, 0);
    }
    // Page 1's template with the list as the only item, started and activated.
    void open() {
        const PageDesc pages[] = {{kPageTemplate, nullptr, kPageOne, {items, 1, 0, nullptr, nullptr, 0}}};
        state.pageTable = PageTable_Create(pages, 1);
        ASSERT_NE(state.pageTable, nullptr);
        page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(kPageTemplate), dialog, pageProc, LPARAM(session));
        ASSERT_NE(page, nullptr);
        (void)CtlEvent_Init(&event, page, nullptr, kPageOne, 0, kHostOwnDialog);
        activate();
    }
    void activate() {
        NMHDR notice{page, 0, UINT(PSN_SETACTIVE)};
        (void)FavoriteCombo_Handler(&event, WM_NOTIFY, 0, LPARAM(&notice), &items[0], nullptr);
    }
    DrvDevmode* working() { return session->working.devmode; }
    INT64 value(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, working(), session->working.printerSettings, &kind, &size, &v), 0) << id;
        return size == 1 ? INT64(BYTE(v)) : size == 2 ? INT64(WORD(v)) : INT64(DWORD(v));
    }
    void setValue(WORD id, UINT64 v) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, working(), session->working.printerSettings, &kind, &size, &old), 0) << id;
        ASSERT_EQ(DrvDmaSetValue(id, working(), session->working.printerSettings, kind, size, &v), 0) << id;
    }
    // A favourite of the working settings with one setting changed.
    void storeFavorite(int number, const WCHAR* name, DWORD flag, WORD duplex = 1) {
        auto dm = std::make_unique<DrvDevmode>(*working());
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(kIdDuplex, dm.get(), nullptr, &kind, &size, &old), 0);
        UINT64 v = duplex;
        ASSERT_EQ(DrvDmaSetValue(kIdDuplex, dm.get(), nullptr, kind, size, &v), 0);
        const WString comment = WString(WTEXT("about ")) + name;
        ASSERT_EQ(Favorite_WriteSel(printer, description, number, dm.get(), name, comment.c_str(), &flag), 1);
    }
    void storeIndex(std::vector<WORD> index) {
        index.resize(26, 0);
        ASSERT_EQ(Favorite_WriteIndex(printer, description, index.data(), WORD(index.size())), 1);
    }
    void storeVersion(WORD version) {
        ASSERT_EQ(UserReg_SetValue(printer, description, &version, 2, REG_BINARY, WTEXT("Favorite"), WTEXT("DriverVersion")), 1);
    }
    void forgetSelPosition() {
        HKEY key = nullptr;
        ASSERT_EQ(UserReg_OpenKey(printer, description, WTEXT("Favorite"), &key), 1);
        (void)RegDeleteValueW(key, WTEXT("SelPosition"));
        RegCloseKey(key);
    }
    bool stored(const WCHAR* name, std::vector<BYTE>* out = nullptr) {
        void* data = nullptr;
        DWORD size = 0;
        if (UserReg_QueryValue(printer, description, &data, &size, WTEXT("Favorite"), name) != 0) return false;
        if (out) out->assign(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
        Mem_Free(data);
        return true;
    }
    // The combo's entries by name, and its selection.
    std::vector<WString> shown() {
        HWND combo = GetDlgItem(page, kFavoriteCombo);
        std::vector<WString> names;
        const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            auto* entry = reinterpret_cast<FavoriteEntry*>(SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0));
            names.push_back(entry ? WString(entry->name) : WTEXT("?"));
        }
        return names;
    }
    LRESULT selection() { return SendMessageW(GetDlgItem(page, kFavoriteCombo), CB_GETCURSEL, 0, 0); }
    void notify(WORD code) {
        (void)FavoriteCombo_Handler(&event, WM_COMMAND, MAKEWPARAM(kFavoriteCombo, code),
                                    LPARAM(GetDlgItem(page, kFavoriteCombo)), &items[0], nullptr);
    }
    void choose(LRESULT position) {
        (void)SendMessageW(GetDlgItem(page, kFavoriteCombo), CB_SETCURSEL, WPARAM(position), 0);
        notify(CBN_SELCHANGE);
    }
    WORD driverVersion() { return WORD(value(kIdDriverVersion)); }
    FavoriteSet* set = nullptr;
    CtlItem items[1]{};
    HWND page = nullptr;
    CtlEvent event{};
};

}  // namespace

TEST_F(FavoriteList, FirstUseWritesTheBuiltInsAndListsThem) {
    setValue(kFidFavoritePosition, 5);
    ASSERT_FALSE(stored(WTEXT("UserIndex")));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(value(kFidFavoritePosition), 0);
    std::vector<BYTE> version;
    ASSERT_TRUE(stored(WTEXT("DriverVersion"), &version));
    ASSERT_EQ(version.size(), 2u);
    EXPECT_EQ(WORD(version[0] | version[1] << 8), driverVersion());
    // The description's three built-in favourites in its order, as numbers 1 to 3: the standard
    // one first.
    EXPECT_EQ(shown(), (std::vector<WString>{WTEXT("Standard"), WTEXT("Eco"), WTEXT("Booklet")}));
    EXPECT_EQ(selection(), 0);
    ASSERT_EQ(FavoriteSet_Count(set), 3);
    EXPECT_EQ(FavoriteSet_EntryAt(set, 0)->number, 1u);
    EXPECT_EQ(FavoriteSet_EntryAt(set, 1)->number, 2u);
    EXPECT_EQ(FavoriteSet_EntryAt(set, 2)->number, 3u);
    EXPECT_EQ(set->maxCount, 4 + 23);
    EXPECT_EQ(WString(set->comment), WTEXT("The printer's own settings"));
    EXPECT_FALSE(stored(WTEXT("SelPosition")));
}

// A newer driver drops the built-in favourite its description no longer offers.
TEST_F(FavoriteList, NewerDriverDropsStaleBuiltIns) {
    ASSERT_GT(driverVersion(), 0);
    struct Case {
        const char* what;
        BYTE selected;
        INT64 position;  // afterwards, and the position kept for the sheet's apply
    } cases[] = {
        {"selected after the dropped one moves up", 2, 1},
        {"the dropped one selected gives number 1", 1, 0},
        {"selected before it stays", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The user's 1, "Gone" (built-in, number 3), the user's 2.
        ASSERT_NO_FATAL_FAILURE(storeFavorite(3, WTEXT("Gone"), kBuiltIn));
        ASSERT_NO_FATAL_FAILURE(storeFavorite(1, WTEXT("Mine"), kUser));
        ASSERT_NO_FATAL_FAILURE(storeFavorite(2, WTEXT("Other"), kUser));
        ASSERT_NO_FATAL_FAILURE(storeIndex({1, 3, 2}));
        ASSERT_NO_FATAL_FAILURE(storeVersion(WORD(driverVersion() - 1)));
        ASSERT_NO_FATAL_FAILURE(forgetSelPosition());
        setValue(kFidFavoritePosition, c.selected);
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_EQ(value(kFidFavoritePosition), c.position);
        EXPECT_EQ(selection(), c.position);
        // The built-ins the description offers are added behind.
        EXPECT_EQ(shown(),
                  (std::vector<WString>{WTEXT("Mine"), WTEXT("Other"), WTEXT("Standard"), WTEXT("Eco"), WTEXT("Booklet")}));
        std::vector<BYTE> sel;
        EXPECT_TRUE(stored(WTEXT("SelPosition"), &sel));
        EXPECT_EQ(sel, std::vector<BYTE>{BYTE(c.position)});
        std::vector<BYTE> version;
        ASSERT_TRUE(stored(WTEXT("DriverVersion"), &version));
        EXPECT_EQ(WORD(version[0] | version[1] << 8), driverVersion());
        EXPECT_TRUE(DestroyWindow(page));
        page = nullptr;
        ASSERT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
    }
}

// The same or an older driver takes the index as stored; a built-in the description does not
// name ends the list there.
TEST_F(FavoriteList, SameOrOlderDriverUsesTheIndexAsStored) {
    for (int older : {0, 1}) {
        SCOPED_TRACE(older);
        ASSERT_NO_FATAL_FAILURE(storeFavorite(1, WTEXT("Eco"), kBuiltIn));
        ASSERT_NO_FATAL_FAILURE(storeFavorite(4, WTEXT("Mine"), kUser));
        ASSERT_NO_FATAL_FAILURE(storeFavorite(3, WTEXT("Gone"), kBuiltIn));
        ASSERT_NO_FATAL_FAILURE(storeFavorite(2, WTEXT("Late"), kUser));
        ASSERT_NO_FATAL_FAILURE(storeIndex({4, 1, 3, 2}));
        ASSERT_NO_FATAL_FAILURE(storeVersion(WORD(driverVersion() + older)));
        setValue(kFidFavoritePosition, 1);
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_EQ(shown(), (std::vector<WString>{WTEXT("Mine"), WTEXT("Eco")}));
        EXPECT_EQ(selection(), 1);
        std::vector<WORD> index(25, 0);
        ASSERT_EQ(Favorite_ReadIndex(printer, description, index.data(), 25), 1);
        EXPECT_EQ(index[3], 2) << "the stored index is left as it was";
        EXPECT_TRUE(DestroyWindow(page));
        page = nullptr;
        ASSERT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
    }
}

TEST_F(FavoriteList, PositionPastTheEndSelectsNumberOne) {
    ASSERT_NO_FATAL_FAILURE(storeFavorite(2, WTEXT("Mine"), kUser));
    ASSERT_NO_FATAL_FAILURE(storeFavorite(1, WTEXT("Eco"), kBuiltIn));
    ASSERT_NO_FATAL_FAILURE(storeIndex({2, 1}));
    ASSERT_NO_FATAL_FAILURE(storeVersion(driverVersion()));
    setValue(kFidFavoritePosition, 7);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(selection(), 1);
    EXPECT_EQ(value(kFidFavoritePosition), 1);
    EXPECT_EQ(WString(set->comment), WTEXT("about Eco"));
}

TEST_F(FavoriteList, AnotherChangeMarksTheSelectionModified) {
    plat::ui::ScriptedMessageBoxes boxes({});
    ASSERT_NO_FATAL_FAILURE(open());
    // The working settings are the built-in's: the list opens unmodified.
    choose(0);
    EXPECT_EQ(set->modified, 0u);
    const FavoriteEntry* standard = FavoriteSet_EntryAt(set, 0);
    WCHAR text[80] = {};
    ASSERT_EQ(FavoriteCombo_EntryText(set, standard, 1, text, 80), 1);
    EXPECT_EQ(WString(text), WTEXT("Standard"));

    CtlItem other{1012, 0, nullptr, kKindCombo, nullptr, nullptr, kNoControl, 0, nullptr};
    event.changedItem = &other;
    (void)FavoriteCombo_Handler(&event, kMsgRefresh, 0, 0, &items[0], nullptr);
    EXPECT_EQ(set->modified, 1u);
    ASSERT_EQ(FavoriteCombo_EntryText(set, standard, 1, text, 80), 1);
    EXPECT_EQ(WString(text), WTEXT("(Modified) Standard"));
    ASSERT_EQ(FavoriteCombo_EntryText(set, standard, 0, text, 80), 1);
    EXPECT_EQ(WString(text), WTEXT("Standard")) << "the drop-down's entries carry no prefix";

    // The sub-dialogs' Defaults reselects number 1 from another selection and clears the mark;
    // its refresh without status 1 leaves both.
    setValue(kFidFavoritePosition, 1);
    CtlItem defaults{kSubDialogDefaults, 0, nullptr, 6, nullptr, nullptr, kNoControl, 0, nullptr};
    event.changedItem = &defaults;
    event.status = 0;
    (void)FavoriteCombo_Handler(&event, kMsgRefresh, 0, 0, &items[0], nullptr);
    EXPECT_EQ(set->modified, 1u);
    EXPECT_EQ(selection(), 1);
    event.status = 1;
    (void)FavoriteCombo_Handler(&event, kMsgRefresh, 0, 0, &items[0], nullptr);
    EXPECT_EQ(selection(), 0);
    EXPECT_EQ(value(kFidFavoritePosition), 0);
    EXPECT_EQ(set->modified, 0u);
    event.changedItem = nullptr;

    // Settings that differ from the selected favourite are modified when the page is shown.
    set->modified = 0;
    setValue(kIdDuplex, value(kIdDuplex) == 1 ? 2 : 1);
    activate();
    EXPECT_EQ(set->modified, 1u);
}

// Opening the list and cancelling applies nothing; choosing applies the favourite.
TEST_F(FavoriteList, CancelledListAppliesNothing) {
    ASSERT_NO_FATAL_FAILURE(storeFavorite(2, WTEXT("Mine"), kUser, 2));
    ASSERT_NO_FATAL_FAILURE(storeFavorite(1, WTEXT("Eco"), kBuiltIn, 1));
    ASSERT_NO_FATAL_FAILURE(storeIndex({1, 2}));
    ASSERT_NO_FATAL_FAILURE(storeVersion(driverVersion()));
    setValue(kIdDuplex, 1);
    setValue(kFidFavoritePosition, 0);
    ASSERT_NO_FATAL_FAILURE(open());
    HWND combo = GetDlgItem(page, kFavoriteCombo);
    notify(CBN_DROPDOWN);
    (void)SendMessageW(combo, CB_SETCURSEL, 1, 0);
    notify(CBN_SELENDCANCEL);
    notify(CBN_CLOSEUP);
    notify(CBN_SELCHANGE);
    EXPECT_EQ(value(kIdDuplex), 1);
    EXPECT_EQ(value(kFidFavoritePosition), 0);
    // The next choice is applied again.
    notify(CBN_DROPDOWN);
    notify(CBN_CLOSEUP);
    choose(1);
    EXPECT_EQ(value(kIdDuplex), 2);
    EXPECT_EQ(value(kFidFavoritePosition), 1);
    EXPECT_EQ(WString(set->name), WTEXT("Mine"));
    EXPECT_EQ(WString(set->comment), WTEXT("about Mine"));
    EXPECT_EQ(set->modified, 0u);
}

// A favourite whose paper the printer lost: the user's is offered the adjusted settings, a
// built-in one only tells; either way it is selected.
TEST_F(FavoriteList, AConflictNoticeAsksForAUserFavouriteAndTellsForABuiltIn) {
    struct Case {
        int number;  // the favourite of the lost paper, at position number - 1
        LRESULT position;
        const WCHAR* name;
        DWORD flag;
        int answer;
        UINT icon;
        const char* begins;
        bool asks;  // the user's favourite is asked to keep the adjusted settings
        bool keptAdjusted;
        DWORD modified;
    } cases[] = {
        {2, 1, WTEXT("Lost"), kUser, IDOK, MB_OKCANCEL | MB_ICONINFORMATION, "Favorites\nLost cannot be used as stored:\n",
         true, true, 0},
        {2, 1, WTEXT("Lost"), kUser, IDCANCEL, MB_OKCANCEL | MB_ICONINFORMATION,
         "Favorites\nLost cannot be used as stored:\n", true, false, 1},
        {1, 0, WTEXT("Eco"), kBuiltIn, IDOK, MB_OK | MB_ICONWARNING, "Favorites\nEco cannot be used as stored:\n", false,
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_NO_FATAL_FAILURE(storeFavorite(1, WTEXT("Eco"), kBuiltIn));
        ASSERT_NO_FATAL_FAILURE(storeFavorite(2, WTEXT("Mine"), kUser));
        // A paper that is neither a form of the printer nor one of the description.
        auto lost = std::make_unique<DrvDevmode>(*working());
        lost->pub.dmPaperSize = 70;
        ASSERT_EQ(Favorite_WriteSel(printer, description, c.number, lost.get(), c.name, WTEXT(""), &c.flag), 1);
        ASSERT_NO_FATAL_FAILURE(storeIndex({1, 2}));
        ASSERT_NO_FATAL_FAILURE(storeVersion(driverVersion()));
        setValue(kFidFavoritePosition, BYTE(1 - c.position));
        ASSERT_NO_FATAL_FAILURE(open());
        plat::ui::ScriptedMessageBoxes boxes({c.answer});
        choose(c.position);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        const std::string text(calls[0].text.begin(), calls[0].text.end());
        EXPECT_EQ(text.rfind(c.begins, 0), 0u) << text;
        const std::string question = "\nKeep the adjusted settings in Lost?";
        if (c.asks) {
            ASSERT_GT(text.size(), question.size());
            EXPECT_EQ(text.substr(text.size() - question.size()), question) << text;
        } else {
            EXPECT_EQ(text.find("Keep the adjusted settings"), std::string::npos) << text;
        }
        EXPECT_EQ(calls[0].type & (MB_TYPEMASK | MB_ICONMASK), c.icon);
        WCHAR caption[64] = {};
        ASSERT_GT(LoadStringW(ResModule_Get(), 265, caption, 64), 0);
        EXPECT_EQ(calls[0].caption, WString(caption));
        EXPECT_EQ(value(kFidFavoritePosition), c.position);
        EXPECT_EQ(set->modified, c.modified);
        auto stored = std::make_unique<DrvDevmode>();
        ASSERT_EQ(Favorite_ReadSel(printer, description, working(), nullptr, c.number, stored.get(), nullptr, nullptr, nullptr,
                                   25), 1);
        EXPECT_EQ(stored->pub.dmPaperSize != 70, c.keptAdjusted);
        EXPECT_EQ(working()->pub.dmPaperSize != 70, true) << "the working settings are the adjusted ones";
        EXPECT_TRUE(DestroyWindow(page));
        page = nullptr;
        ASSERT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
    }
}

// A stored index longer than the list's room (N + 23 numbers, N the description's 4) is cut
// there: its 27th number is the last one listed, and what follows is never read.
TEST_F(FavoriteList, ALongerStoredIndexIsCutAtTheListsRoom) {
    ASSERT_NO_FATAL_FAILURE(storeFavorite(1, WTEXT("Eco"), kBuiltIn));
    ASSERT_NO_FATAL_FAILURE(storeFavorite(2, WTEXT("Last"), kUser));
    ASSERT_NO_FATAL_FAILURE(storeFavorite(3, WTEXT("Past"), kUser));
    std::vector<WORD> index(30, 3);
    index[0] = 1;
    for (WORD i = 1; i < 26; ++i) index[i] = WORD(100 + i);  // numbers no favourite has
    index[26] = 2;
    ASSERT_EQ(Favorite_WriteIndex(printer, description, index.data(), WORD(index.size())), 1);
    ASSERT_NO_FATAL_FAILURE(storeVersion(driverVersion()));
    setValue(kFidFavoritePosition, 1);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(set->maxCount, 4 + 23);
    EXPECT_EQ(shown(), (std::vector<WString>{WTEXT("Eco"), WTEXT("Last")}));
    EXPECT_EQ(selection(), 1);
}

// A favourite's own margins go to the store the host keeps, and 463 tells which: a sheet a known
// host shows (the sheet flags lack 0x10) writes each margin straight away, another sets them in
// the printer's margin array.
TEST_F(FavoriteList, StoredMarginsAreTaken) {
    ASSERT_NO_FATAL_FAILURE(storeFavorite(1, WTEXT("Eco"), kBuiltIn));
    ASSERT_NO_FATAL_FAILURE(storeFavorite(2, WTEXT("Wide"), kUser, 2));
    ASSERT_NO_FATAL_FAILURE(storeIndex({1, 2}));
    ASSERT_NO_FATAL_FAILURE(storeVersion(driverVersion()));
    const PaperMargin wide{{80, 90, 100, 110}};
    ASSERT_EQ(Favorite_WriteMargin(printer, description, 2, 1, WTEXT("9"), &wide), 1);
    ASSERT_EQ(Favorite_WriteMarginCount(printer, description, 2, 1), 1);
    const WORD savedFlags = state.sheetFlags;
    std::vector<bool> kinds;
    for (WORD flags : {WORD(0x12), WORD(0x02)}) {
        SCOPED_TRACE(flags);
        state.sheetFlags = flags;
        setValue(kFidStoredMargins, 7);
        ASSERT_NO_FATAL_FAILURE(open());
        choose(1);
        const bool perUser = Ui_GetHostKind(page, state.printerName, state.sheetFlags) != kHostOther;
        kinds.push_back(perUser);
        EXPECT_EQ(value(kFidStoredMargins), perUser ? 1 : 0);
        PaperMargin got{};
        if (perUser) {
            EXPECT_EQ(PaperMargin_ReadValueConverted(printer, description, state.registryPath, 9, 1, &got), kMarginOk);
        } else {
            MarginTable* table = PaperMargin_Load(printer);
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(PaperMargin_FindConverted(printer, table, 9, 1, &got), kMarginOk);
            (void)PaperMargin_Free(table);
        }
        EXPECT_EQ(std::memcmp(&got, &wide, sizeof got), 0);
        EXPECT_EQ(value(kFidFavoritePosition), 1);
        EXPECT_TRUE(DestroyWindow(page));
        page = nullptr;
        ASSERT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
    }
    EXPECT_EQ(kinds, (std::vector<bool>{false, true})) << "both stores are written";

    // A value that is no margin ends the application before the position moves.
    ASSERT_NO_FATAL_FAILURE(open());
    HKEY key = nullptr;
    ASSERT_EQ(Favorite_OpenMarginKey(printer, description, &key, 2), 1);
    const DWORD junk = 5;
    ASSERT_EQ(RegSetValueExW(key, WTEXT("Tray"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&junk), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    choose(0);
    choose(1);
    EXPECT_EQ(value(kIdDuplex), 2) << "the settings copied stay";
    EXPECT_EQ(value(kFidFavoritePosition), 0);
    state.sheetFlags = savedFlags;
}

// A chosen favourite that names a watermark the user's list does not hold: the watermark page's
// own check adds it with its notice, before the page shows the favourite.
TEST_F(FavoriteList, AChosenFavouritesWatermarkIsBroughtIntoTheUsersList) {
    ASSERT_NO_FATAL_FAILURE(storeFavorite(1, WTEXT("Eco"), kBuiltIn));
    auto marked = std::make_unique<DrvDevmode>(*working());
    for (auto [id, text] : {std::pair{stamp_id::kName, WTEXT("Mine")}, std::pair{stamp_id::kText, WTEXT("MINE")}})
        ASSERT_EQ(DrvDmaSetValue(id, marked.get(), nullptr, 6, INT32((lstrlenW(text) + 1) * sizeof(WCHAR)), &text), 0);
    DWORD flag = kUser;
    ASSERT_EQ(Favorite_WriteSel(printer, description, 2, marked.get(), WTEXT("Marked"), WTEXT(""), &flag), 1);
    ASSERT_NO_FATAL_FAILURE(storeIndex({1, 2}));
    ASSERT_NO_FATAL_FAILURE(storeVersion(driverVersion()));
    ASSERT_NE(Stamp_Exists(printer, WTEXT("Mine"), description), kStampOk);
    ASSERT_NO_FATAL_FAILURE(open());
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    choose(1);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    WCHAR added[256] = {};
    ASSERT_GT(LoadStringW(ResModule_Get(), 430, added, 256), 0);
    EXPECT_EQ(calls[0].text, WString(added));
    EXPECT_EQ(Stamp_Exists(printer, WTEXT("Mine"), description), kStampOk);
    EXPECT_EQ(value(kFidFavoritePosition), 1);
    (void)Stamp_Delete(printer, WTEXT("Mine"), description);
}

// Names are drawn in at most 32 ANSI bytes, never half a double-byte character.
TEST_F(FavoriteList, NamesDrawnCutTo32AnsiBytes) {
    setenv("M714E_ACP", "932", 1);
    FavoriteSet local{};
    struct Case {
        WString name;
        WString drawn;
    } cases[] = {
        {WString(35, WTEXT('a')), WString(32, WTEXT('a'))},
        {WTEXT("a") + WString(17, WTEXT('\u65E5')), WTEXT("a") + WString(15, WTEXT('\u65E5'))},
        {WString(16, WTEXT('\u65E5')), WString(16, WTEXT('\u65E5'))},
    };
    for (const Case& c : cases) {
        FavoriteEntry* entry = FavoriteEntry_Make(c.name.c_str(), WTEXT(""), kUser, 3, 2);
        ASSERT_NE(entry, nullptr);
        WCHAR text[80] = {};
        EXPECT_EQ(FavoriteCombo_EntryText(&local, entry, 0, text, 80), 1);
        EXPECT_EQ(WString(text), c.drawn);
        FavoriteEntry_Free(entry);
    }
    unsetenv("M714E_ACP");
}

TEST_F(FavoriteList, EntriesAreDrawnWithTheListDrawing) {
    ASSERT_NO_FATAL_FAILURE(open());
    HWND combo = GetDlgItem(page, kFavoriteCombo);
    HDC screen = GetDC(combo);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 20);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT draw{ODT_COMBOBOX, UINT(kFavoriteCombo), 0, ODA_DRAWENTIRE, ODS_COMBOBOXEDIT, combo, dc,
                        RECT{0, 0, 200, 20}, ULONG_PTR(FavoriteSet_EntryAt(set, 0))};
    EXPECT_EQ(FavoriteCombo_Handler(&event, WM_DRAWITEM, 0, LPARAM(&draw), &items[0], nullptr), 1);
    draw.itemAction = ODA_FOCUS;
    EXPECT_EQ(FavoriteCombo_Handler(&event, WM_DRAWITEM, 0, LPARAM(&draw), &items[0], nullptr), 0);
    draw.itemAction = ODA_SELECT;
    draw.itemID = UINT(-1);
    EXPECT_EQ(FavoriteCombo_Handler(&event, WM_DRAWITEM, 0, LPARAM(&draw), &items[0], nullptr), 0);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(combo, screen);
}

namespace {

// What the buttons' kind handler saw of the set when it ran.
struct KindCall {
    int calls = 0;
    UINT message = 0;
    bool scratch = false;
    INT32 position = -1;
};
KindCall kindCall;
FavoriteSet* kindSet = nullptr;

int recordingKind(CtlEvent*, UINT message, WPARAM, LPARAM, CtlItem*, void*) {
    ++kindCall.calls;
    kindCall.message = message;
    kindCall.scratch = kindSet && kindSet->scratch;
    kindCall.position = kindSet ? kindSet->selectedPosition : -1;
    return 7;
}

}  // namespace

TEST_F(FavoriteList, ButtonsPrepareTheDialogsAndSkipTheLeaveCheckOnce) {
    ASSERT_NO_FATAL_FAILURE(storeFavorite(1, WTEXT("Eco"), kBuiltIn));
    ASSERT_NO_FATAL_FAILURE(storeFavorite(2, WTEXT("Mine"), kUser));
    ASSERT_NO_FATAL_FAILURE(storeIndex({1, 2}));
    ASSERT_NO_FATAL_FAILURE(storeVersion(driverVersion()));
    ASSERT_NO_FATAL_FAILURE(open());
    kindCall = KindCall{};
    kindSet = set;
    event.kindHandler = recordingKind;
    state.capabilities[1] |= 1u << (46 - 32);
    CtlItem save{kFavoriteSaveButton, 0, nullptr, 6, FavoriteSaveButton_Handler, nullptr, kNoControl, 0, nullptr};
    CtlItem edit{kFavoriteEditButton, 0, nullptr, 6, FavoriteEditButton_Handler, nullptr, kNoControl, 0, nullptr};
    struct Case {
        LRESULT selected;
        const WCHAR* name;
        const WCHAR* comment;
    } cases[] = {{1, WTEXT("Mine"), WTEXT("about Mine")}, {0, WTEXT(""), WTEXT("about Eco")}};
    for (const Case& c : cases) {
        (void)SendMessageW(GetDlgItem(page, kFavoriteCombo), CB_SETCURSEL, WPARAM(c.selected), 0);
        state.auxValue = 0;
        EXPECT_EQ(FavoriteSaveButton_Handler(&event, WM_COMMAND, kFavoriteSaveButton, 0, &save, nullptr), 7);
        EXPECT_EQ(WString(set->name), c.name);
        EXPECT_EQ(WString(set->comment), c.comment);
        EXPECT_EQ(state.auxValue, 1u);
    }
    // The edit dialog gets a scratch device mode while it is open and the selected position,
    // 0 once the settings are modified.
    for (DWORD modified : {0u, 1u}) {
        set->modified = modified;
        state.auxValue = 0;
        (void)SendMessageW(GetDlgItem(page, kFavoriteCombo), CB_SETCURSEL, 1, 0);
        EXPECT_EQ(FavoriteEditButton_Handler(&event, WM_COMMAND, kFavoriteEditButton, 0, &edit, nullptr), 7);
        EXPECT_TRUE(kindCall.scratch);
        EXPECT_EQ(kindCall.position, modified ? 0 : 1);
        EXPECT_EQ(set->scratch, nullptr);
        EXPECT_EQ(state.auxValue, 1u);
    }
    // Other messages go to the kind handler alone; without the capability nothing is skipped.
    kindCall = KindCall{};
    EXPECT_EQ(FavoriteEditButton_Handler(&event, kMsgRefresh, 0, 0, &edit, nullptr), 7);
    EXPECT_EQ(kindCall.message, kMsgRefresh);
    EXPECT_FALSE(kindCall.scratch);
    state.capabilities[1] = 0;
    state.auxValue = 0;
    EXPECT_EQ(FavoriteSaveButton_Handler(&event, WM_COMMAND, kFavoriteSaveButton, 0, &save, nullptr), 7);
    EXPECT_EQ(state.auxValue, 0u);
    event.kindHandler = nullptr;
    kindSet = nullptr;
}

// The set of a sheet: freed with everything it lists, favourite 2 written only with the flag.
TEST_F(FavoriteList, WriteBackKeepsTheSettingsOnlyWithTheFlag) {
    FavoriteEntry* entry = FavoriteEntry_Make(WTEXT("Mine"), WTEXT("note"), kUser, 4, 2);
    ASSERT_NE(entry, nullptr);
    set->entries = UiList_Create();
    ASSERT_EQ(UiList_Push(set->entries, 4, 0, entry), 1);
    setValue(kIdDuplex, 2);
    EXPECT_EQ(UiSession_WriteBack(&state, working(), session->working.printerSettings, 0), 1);
    EXPECT_EQ(state.favorites, nullptr);
    WCHAR name[kFavoriteNameUnits] = {};
    auto dm = std::make_unique<DrvDevmode>();
    EXPECT_EQ(Favorite_ReadSel(printer, description, working(), nullptr, 2, dm.get(), nullptr, nullptr, nullptr, 25), 0);

    for (UINT64 own : {0u, 1u}) {
        SCOPED_TRACE(own);
        ASSERT_EQ(FavoriteSet_Create(&state), 1);
        setValue(kIdOwnMargins, own);
        EXPECT_EQ(UiSession_WriteBack(&state, working(), session->working.printerSettings, 1), 1);
        EXPECT_EQ(state.favorites, nullptr);
        ASSERT_EQ(Favorite_ReadSel(printer, description, working(), nullptr, 2, dm.get(), nullptr, nullptr, nullptr, 25), 1);
        EXPECT_EQ(dm->pub.dmDuplex, working()->pub.dmDuplex);
        HKEY key = nullptr;
        const bool margins = UserReg_OpenKey(printer, description, WTEXT("Favorite\\UserSel02\\PaperMargin"), &key) == 1 &&
                             RegQueryValueExW(key, WTEXT("Num"), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        if (key) RegCloseKey(key);
        EXPECT_EQ(margins, own == 1);
    }
    (void)name;
    ASSERT_EQ(FavoriteSet_Create(&state), 1);
}
