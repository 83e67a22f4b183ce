// The favourites' add and edit dialogs of the resource module over the M714e printer, run by
// their own dialog procedures with the sheet's favourites as the main list loaded them: a new
// favourite's number, place and selection, names and comments kept within their ANSI bytes, the
// edit dialog's buttons, deletes, moves and its OK and Cancel; and one favourite exported to and
// imported from its file, read and changed with Python's configparser (favorite_file.py).
#include "devopts_fixture.h"

#include <commctrl.h>
#include <prsht.h>
#include <winuser.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "comdlg_ids.h"
#include "ctl_walk.h"
#include "favorite_combo.h"
#include "favorite_dialogs.h"
#include "favorite_file.h"
#include "favorite_set.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "favorites.h"
#include "module_paths.h"
#include "page_items.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "paper_margins.h"
#include "printer_store.h"
#include "setting_pictures.h"
#include "test_python.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr DWORD kUser = 1, kBuiltIn = 0;
constexpr INT32 kMost = 27;  // the description's four choices and 23
constexpr INT32 kRoom = kMost + 1;  // and the index's end

struct Stored {
    int number;
    const WCHAR* name;
    DWORD flag;
};

class FavoriteDialogs : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        state.permission = 1;
        ASSERT_EQ(FavoriteSet_Create(&state), 1);
        ASSERT_EQ(SheetState_GetFavorites(&state, &set), 1);
        add = PageItems_Find(kFavAddPage, -1);
        edit = PageItems_Find(kFavEditPage, -1);
        ASSERT_NE(add, nullptr);
        ASSERT_NE(edit, nullptr);
        const PageDesc pages[] = {{kFavAddDialog, DlgProc_Page35, kFavAddPage, *add},
                                  {kFavEditDialog, DlgProc_Page36, kFavEditPage, *edit}};
        state.pageTable = PageTable_Create(pages, 2);
        ASSERT_NE(state.pageTable, nullptr);
    }
    void TearDown() override {
        unsetenv("M714E_ACP");
        if (box) {
            EXPECT_TRUE(DestroyWindow(box));
        }
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        state.pageTable = nullptr;
        EXPECT_EQ(FavoriteSet_Destroy(&state), 1);
        SheetOverPrinter::TearDown();
    }
    // The favourites stored and indexed in this order, and the set loaded as the main list does.
    void store(const std::vector<Stored>& favorites) {
        std::vector<WORD> index(kRoom, 0);
        for (size_t i = 0; i < favorites.size(); ++i) {
            const Stored& f = favorites[i];
            const WString comment = WString(WTEXT("about ")) + f.name;
            ASSERT_EQ(Favorite_WriteSel(printer, description, f.number, session->working.devmode, f.name,
                                        comment.c_str(), &f.flag),
                      1);
            index[i] = WORD(f.number);
        }
        ASSERT_EQ(Favorite_WriteIndex(printer, description, index.data(), kRoom), 1);
        const WORD version = WORD(DrvDmaGetNumber(session->working.devmode, nullptr, 258, 3));
        ASSERT_EQ(UserReg_SetValue(printer, description, &version, 2, REG_BINARY, WTEXT("Favorite"), WTEXT("DriverVersion")), 1);
        CtlEvent event{};
        (void)CtlEvent_Init(&event, dialog, nullptr, 1, 0, kHostPage);
        ASSERT_EQ(FavoriteCombo_Init(&event), 1);
        ASSERT_EQ(FavoriteSet_Count(set), INT32(favorites.size()));
    }
    void open(INT32 dialogId) {
        box = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(dialogId), dialog,
                                 dialogId == kFavAddDialog ? DlgProc_Page35 : DlgProc_Page36, LPARAM(session));
        ASSERT_NE(box, nullptr);
        (void)ShowWindow(box, SW_SHOW);
        NMHDR shown{box, 0, UINT(PSN_SETACTIVE)};
        (void)SendMessageW(box, WM_NOTIFY, 0, LPARAM(&shown));
    }
    void command(INT32 id, WORD code) {
        (void)SendMessageW(box, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(GetDlgItem(box, id)));
    }
    WString text(INT32 id) {
        WCHAR t[512] = {};
        (void)GetDlgItemTextW(box, id, t, 512);
        return t;
    }
    std::vector<WORD> index() {
        std::vector<WORD> numbers(kRoom, 0);
        EXPECT_EQ(Favorite_ReadIndex(printer, description, numbers.data(), kRoom), 1);
        while (!numbers.empty() && !numbers.back()) numbers.pop_back();
        return numbers;
    }
    std::vector<WString> entries() {
        std::vector<WString> names;
        for (INT32 i = 0; i < FavoriteSet_Count(set); ++i) names.push_back(FavoriteSet_EntryAt(set, i)->name);
        return names;
    }
    std::vector<WString> listed() {
        std::vector<WString> names;
        const LRESULT n = SendDlgItemMessageW(box, kFavEditList, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            auto* item = reinterpret_cast<FavoriteListItem*>(SendDlgItemMessageW(box, kFavEditList, LB_GETITEMDATA, i, 0));
            names.push_back(item ? item->name : WTEXT("?"));
        }
        return names;
    }
    INT64 position() { return INT64(DrvDmaGetNumber(session->working.devmode, session->working.printerSettings, 442, 8)); }
    void setPosition(BYTE v) {
        ASSERT_EQ(DrvDmaSetValue(442, session->working.devmode, session->working.printerSettings, 8, 1, &v), 0);
    }
    LRESULT selection() { return SendDlgItemMessageW(box, kFavEditList, LB_GETCURSEL, 0, 0); }
    void select(LRESULT at) {
        (void)SendDlgItemMessageW(box, kFavEditList, LB_SETCURSEL, WPARAM(at), 0);
        command(kFavEditList, LBN_SELCHANGE);
    }
    bool enabled(INT32 id) { return IsWindowEnabled(GetDlgItem(box, id)) != FALSE; }
    WString stored(int number) {
        WCHAR name[kFavoriteNameUnits] = {};
        if (!Favorite_ReadSel(printer, description, session->working.devmode, nullptr, number, nullptr, name, nullptr,
                              nullptr, kRoom))
            return WTEXT("<none>");
        return name;
    }
    // A typed step: the text replaced as the user types it, then the field's change notice.
    void type(INT32 id, const WString& typed, WORD notice) {
        (void)SendDlgItemMessageW(box, id, EM_SETSEL, 0x7FFF, 0x7FFF);
        (void)SendDlgItemMessageW(box, id, EM_REPLACESEL, TRUE, LPARAM(typed.c_str()));
        command(id, notice);
    }
    FavoriteSet* set = nullptr;
    const PageItemInfo* add = nullptr;
    const PageItemInfo* edit = nullptr;
    HWND box = nullptr;
};

std::string narrow(const WString& s) { return std::string(s.begin(), s.end()); }

}  // namespace

TEST_F(FavoriteDialogs, AddedFavouriteTakesTheLowestFreeNumberAndComesFirst) {
    ASSERT_NO_FATAL_FAILURE(store({{1, WTEXT("Eco"), kBuiltIn}, {3, WTEXT("Old"), kUser}}));
    struct Case {
        const WCHAR* name;
        std::vector<WORD> index;
        std::vector<WString> entries;
    } cases[] = {
        {WTEXT("New"), {2, 1, 3}, {WTEXT("New"), WTEXT("Eco"), WTEXT("Old")}},
        // A user favourite's name: it leaves the index, the new one takes the lowest free number.
        {WTEXT("Old"), {3, 2, 1}, {WTEXT("Old"), WTEXT("New"), WTEXT("Eco")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.name));
        set->modified = 1;
        setPosition(1);
        (void)lstrcpynW(set->name, c.name, int(kFavSetNameUnits));
        (void)lstrcpynW(set->comment, WTEXT("my note"), int(kFavSetCommentUnits));
        ASSERT_NO_FATAL_FAILURE(open(kFavAddDialog));
        EXPECT_EQ(text(kFavAddName), c.name);
        EXPECT_EQ(text(kFavAddComment), WTEXT("my note"));
        command(kFavOk, BN_CLICKED);
        EXPECT_FALSE(IsWindowVisible(box)) << "closed with OK";
        EXPECT_EQ(index(), c.index);
        EXPECT_EQ(entries(), c.entries);
        EXPECT_EQ(position(), 0);
        EXPECT_EQ(set->modified, 0u);
        EXPECT_EQ(stored(c.index[0]), c.name);
        EXPECT_EQ(WString(FavoriteSet_EntryAt(set, 0)->comment), WTEXT("my note"));
        EXPECT_TRUE(DestroyWindow(box));
        box = nullptr;
    }
}

TEST_F(FavoriteDialogs, ABuiltInNameIsRefusedAsTheFieldIsLeft) {
    ASSERT_NO_FATAL_FAILURE(store({{1, WTEXT("Eco"), kBuiltIn}, {2, WTEXT("Mine"), kUser}}));
    (void)lstrcpynW(set->name, WTEXT("Mine"), int(kFavSetNameUnits));
    ASSERT_NO_FATAL_FAILURE(open(kFavAddDialog));
    // The user favourites' names to pick from.
    EXPECT_EQ(SendDlgItemMessageW(box, kFavAddName, CB_GETCOUNT, 0, 0), 1);
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    ASSERT_TRUE(SetDlgItemTextW(box, kFavAddName, WTEXT("Eco")));
    command(kFavAddName, CBN_KILLFOCUS);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, WTEXT("Name: Eco is already the name of another favorite."));
    EXPECT_EQ(calls[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
    EXPECT_EQ(text(kFavAddName), WTEXT("Mine"));
    EXPECT_EQ(WString(set->name), WTEXT("Mine"));
    // A name of its own is kept.
    ASSERT_TRUE(SetDlgItemTextW(box, kFavAddName, WTEXT("Trip")));
    command(kFavAddName, CBN_KILLFOCUS);
    EXPECT_EQ(WString(set->name), WTEXT("Trip"));
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u);
}

TEST_F(FavoriteDialogs, AtTheMaximumCountTheAddIsRefusedWithItsNumber) {
    std::vector<Stored> all = {{1, WTEXT("Eco"), kBuiltIn}, {2, WTEXT("Booklet"), kBuiltIn}};
    std::vector<WString> names;
    for (int n = 3; n <= kMost; ++n) names.push_back(WTEXT("F") + WString(1, WCHAR(WTEXT('a') + n)));
    for (int n = 3; n <= kMost; ++n) all.push_back({n, names[size_t(n - 3)].c_str(), kUser});
    ASSERT_NO_FATAL_FAILURE(store(all));
    (void)lstrcpynW(set->name, WTEXT("More"), int(kFavSetNameUnits));
    ASSERT_NO_FATAL_FAILURE(open(kFavAddDialog));
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    command(kFavOk, BN_CLICKED);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, WTEXT("Favorites: at most 27 favorites can be kept. Delete one in Edit Favorites first."));
    EXPECT_EQ(FavoriteSet_Count(set), kMost);
    EXPECT_EQ(index().size(), size_t(kMost));
    EXPECT_TRUE(IsWindowVisible(box)) << "the dialog stays";
}

// A name of 32 ANSI bytes at most: the add dialog cuts it, the edit dialog undoes the keystroke;
// a comment's 256th byte is undone.
TEST_F(FavoriteDialogs, TextsKeepWithinTheirAnsiBytes) {
    for (const char* codePage : {"1252", "932"}) {
        SCOPED_TRACE(codePage);
        setenv("M714E_ACP", codePage, 1);
        const bool doubleByte = std::string(codePage) == "932";
        ASSERT_NO_FATAL_FAILURE(store({{1, WTEXT("Eco"), kBuiltIn}, {2, WTEXT("Mine"), kUser}}));
        ASSERT_NO_FATAL_FAILURE(open(kFavAddDialog));
        const WString over = doubleByte ? WTEXT("a") + WString(16, WTEXT('\u65E5')) : WString(33, WTEXT('a'));
        const WString cut = doubleByte ? WTEXT("a") + WString(15, WTEXT('\u65E5')) : WString(32, WTEXT('a'));
        ASSERT_TRUE(SetDlgItemTextW(box, kFavAddName, over.c_str()));
        command(kFavAddName, CBN_EDITCHANGE);
        EXPECT_EQ(text(kFavAddName), cut);
        const LRESULT sel = SendDlgItemMessageW(box, kFavAddName, CB_GETEDITSEL, 0, 0);
        EXPECT_EQ(LOWORD(sel), cut.size());
        EXPECT_EQ(HIWORD(sel), cut.size());
        // The comment: 255 bytes kept, the 256th undone.
        const WString most(255, WTEXT('c'));
        ASSERT_TRUE(SetDlgItemTextW(box, kFavAddComment, WTEXT("")));
        type(kFavAddComment, most, EN_CHANGE);
        EXPECT_EQ(text(kFavAddComment), most);
        type(kFavAddComment, WTEXT("d"), EN_CHANGE);
        EXPECT_EQ(text(kFavAddComment), most);
        EXPECT_TRUE(DestroyWindow(box));
        box = nullptr;

        setPosition(1);
        set->selectedPosition = 1;
        ASSERT_NO_FATAL_FAILURE(open(kFavEditDialog));
        ASSERT_EQ(selection(), 1);
        const WString full = doubleByte ? WString(16, WTEXT('\u65E5')) : WString(32, WTEXT('n'));
        ASSERT_TRUE(SetDlgItemTextW(box, kFavEditName, WTEXT("")));
        type(kFavEditName, full, EN_CHANGE);
        EXPECT_EQ(text(kFavEditName), full);
        type(kFavEditName, WTEXT("x"), EN_CHANGE);
        EXPECT_EQ(text(kFavEditName), full) << "the keystroke is undone";
        EXPECT_TRUE(DestroyWindow(box));
        box = nullptr;
        EXPECT_EQ(FavoriteSet_Destroy(&state), 1);
        ASSERT_EQ(FavoriteSet_Create(&state), 1);
        ASSERT_EQ(SheetState_GetFavorites(&state, &set), 1);
        unsetenv("M714E_ACP");
    }
}

TEST_F(FavoriteDialogs, EditButtonsFollowTheSelectedFavourite) {
    ASSERT_NO_FATAL_FAILURE(store({{1, WTEXT("Eco"), kBuiltIn}}));
    ASSERT_NO_FATAL_FAILURE(open(kFavEditDialog));
    EXPECT_EQ(listed(), std::vector<WString>{WTEXT("Eco")});
    EXPECT_FALSE(enabled(kFavEditUp));
    EXPECT_FALSE(enabled(kFavEditDown));
    // A built-in favourite: no rename, comment, delete or export.
    for (INT32 id : {kFavEditName, kFavEditComment, kFavEditDelete, kFavEditExport}) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(kFavEditImport));
    EXPECT_EQ(text(kFavEditName), WTEXT("Eco"));
    EXPECT_TRUE(DestroyWindow(box));
    box = nullptr;

    ASSERT_NO_FATAL_FAILURE(store({{1, WTEXT("Eco"), kBuiltIn}, {2, WTEXT("Mine"), kUser}, {3, WTEXT("Trip"), kUser}}));
    set->selectedPosition = 0;
    ASSERT_NO_FATAL_FAILURE(open(kFavEditDialog));
    EXPECT_FALSE(enabled(kFavEditUp));
    EXPECT_TRUE(enabled(kFavEditDown));
    // The built-in one moves like any.
    command(kFavEditDown, BN_CLICKED);
    EXPECT_EQ(listed(), (std::vector<WString>{WTEXT("Mine"), WTEXT("Eco"), WTEXT("Trip")}));
    EXPECT_EQ(selection(), 1);
    command(kFavEditDown, BN_CLICKED);
    EXPECT_EQ(listed(), (std::vector<WString>{WTEXT("Mine"), WTEXT("Trip"), WTEXT("Eco")}));
    EXPECT_FALSE(enabled(kFavEditDown));
    EXPECT_TRUE(enabled(kFavEditUp));
    select(0);
    for (INT32 id : {kFavEditName, kFavEditComment, kFavEditDelete, kFavEditExport}) EXPECT_TRUE(enabled(id)) << id;
    EXPECT_EQ(text(kFavEditComment), WTEXT("about Mine"));
    // Moves are dropped by Cancel.
    command(kFavCancel, BN_CLICKED);
    EXPECT_EQ(index(), (std::vector<WORD>{1, 2, 3}));
    EXPECT_EQ(entries(), (std::vector<WString>{WTEXT("Eco"), WTEXT("Mine"), WTEXT("Trip")}));
}

TEST_F(FavoriteDialogs, DeletingTheSelectedSelectsNumberOneAndCancelKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(store({{2, WTEXT("Mine"), kUser}, {1, WTEXT("Eco"), kBuiltIn}, {3, WTEXT("Trip"), kUser}, {4, WTEXT("Far"), kUser}}));
    // The main list's selection is "Far", after the one deleted.
    setPosition(3);
    set->selectedPosition = 0;
    ASSERT_NO_FATAL_FAILURE(open(kFavEditDialog));
    ASSERT_EQ(selection(), 0);
    plat::ui::ScriptedMessageBoxes boxes({IDCANCEL, IDOK});
    command(kFavEditDelete, BN_CLICKED);
    EXPECT_EQ(listed().size(), 4u) << "not confirmed";
    command(kFavEditDelete, BN_CLICKED);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].text, WTEXT("Favorites: delete the selected item from the list?"));
    EXPECT_EQ(calls[1].type & (MB_TYPEMASK | MB_ICONMASK), UINT(MB_OKCANCEL | MB_ICONINFORMATION));
    EXPECT_EQ(listed(), (std::vector<WString>{WTEXT("Eco"), WTEXT("Trip"), WTEXT("Far")}));
    EXPECT_EQ(selection(), 0) << "favourite 1 is selected";
    EXPECT_EQ(text(kFavEditName), WTEXT("Eco"));
    // Kept at once.
    EXPECT_EQ(index(), (std::vector<WORD>{1, 3, 4}));
    command(kFavCancel, BN_CLICKED);
    EXPECT_EQ(index(), (std::vector<WORD>{1, 3, 4}));
    EXPECT_EQ(position(), 2) << "one deleted position below it";
    EXPECT_EQ(entries(), (std::vector<WString>{WTEXT("Eco"), WTEXT("Trip"), WTEXT("Far")}));
}

TEST_F(FavoriteDialogs, OkWritesNamesCommentsAndTheOrder) {
    ASSERT_NO_FATAL_FAILURE(store({{1, WTEXT("Eco"), kBuiltIn}, {2, WTEXT("Mine"), kUser}, {3, WTEXT("Trip"), kUser}}));
    setPosition(2);  // "Trip"
    set->selectedPosition = 1;
    ASSERT_NO_FATAL_FAILURE(open(kFavEditDialog));
    ASSERT_EQ(text(kFavEditName), WTEXT("Mine"));
    ASSERT_TRUE(SetDlgItemTextW(box, kFavEditName, WTEXT("Home")));
    command(kFavEditName, EN_KILLFOCUS);
    ASSERT_TRUE(SetDlgItemTextW(box, kFavEditComment, WTEXT("at home")));
    command(kFavEditComment, EN_KILLFOCUS);
    command(kFavEditUp, BN_CLICKED);
    EXPECT_EQ(listed(), (std::vector<WString>{WTEXT("Home"), WTEXT("Eco"), WTEXT("Trip")}));
    // A name another favourite has is refused as the field is left.
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        ASSERT_TRUE(SetDlgItemTextW(box, kFavEditName, WTEXT("Trip")));
        command(kFavEditName, EN_KILLFOCUS);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, WTEXT("Favorites: Trip is already the name of another favorite."));
        EXPECT_EQ(text(kFavEditName), WTEXT("Home"));
    }
    command(kFavOk, BN_CLICKED);
    EXPECT_EQ(index(), (std::vector<WORD>{2, 1, 3}));
    EXPECT_EQ(stored(2), WTEXT("Home"));
    WCHAR comment[kFavoriteCommentUnits] = {};
    ASSERT_EQ(Favorite_ReadSel(printer, description, session->working.devmode, nullptr, 2, nullptr, nullptr, comment,
                               nullptr, kRoom),
              1);
    EXPECT_EQ(WString(comment), WTEXT("at home"));
    EXPECT_EQ(entries(), (std::vector<WString>{WTEXT("Home"), WTEXT("Eco"), WTEXT("Trip")}));
    EXPECT_EQ(position(), 2) << "Trip stays selected where it now is";
}

TEST_F(FavoriteDialogs, SetOperationsKeepTheIndexAndTheList) {
    ASSERT_NO_FATAL_FAILURE(store({{1, WTEXT("Eco"), kBuiltIn}, {2, WTEXT("Mine"), kUser}}));
    std::vector<WORD> numbers = {1, 2, 0, 0};
    EXPECT_EQ(FavoriteSet_RemoveUserByName(set, 4, WTEXT("Eco"), numbers.data()), 0);
    EXPECT_EQ(FavoriteSet_RemoveUserByName(set, 4, WTEXT("None"), numbers.data()), 1);
    EXPECT_EQ(numbers, (std::vector<WORD>{1, 2, 0, 0}));
    EXPECT_EQ(FavoriteSet_RemoveUserByName(set, 4, WTEXT("Mine"), numbers.data()), 1);
    EXPECT_EQ(numbers, (std::vector<WORD>{1, 0, 0, 0}));
    EXPECT_EQ(entries(), std::vector<WString>{WTEXT("Eco")});
    EXPECT_EQ(FavoriteSet_RemoveUserByName(nullptr, 4, WTEXT("Eco"), numbers.data()), 0);
}

namespace {

// The favourites file of the edit dialog, checked with Python's configparser.
class FavoriteFile : public FavoriteDialogs {
protected:
    void SetUp() override {
        FavoriteDialogs::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        folder = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c" / "favfiles";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        FavoriteDialogs::TearDown();
    }
    // The edit dialog over Eco (1) and the user's favourite 2 of these settings, which is selected.
    void openOver(const std::function<void(DrvDevmode*)>& change, const WCHAR* comment = WTEXT("about Mine")) {
        auto dm = std::make_unique<DrvDevmode>(*session->working.devmode);
        change(dm.get());
        ASSERT_NO_FATAL_FAILURE(store({{1, WTEXT("Eco"), kBuiltIn}}));
        ASSERT_EQ(Favorite_WriteSel(printer, description, 2, dm.get(), WTEXT("Mine"), comment, &kUser), 1);
        std::vector<WORD> numbers(kRoom, 0);
        numbers[0] = 1;
        numbers[1] = 2;
        ASSERT_EQ(Favorite_WriteIndex(printer, description, numbers.data(), kRoom), 1);
        CtlEvent event{};
        (void)CtlEvent_Init(&event, dialog, nullptr, 1, 0, kHostPage);
        ASSERT_EQ(FavoriteCombo_Init(&event), 1);
        set->selectedPosition = 1;
        ASSERT_NO_FATAL_FAILURE(open(kFavEditDialog));
        ASSERT_EQ(text(kFavEditName), WTEXT("Mine"));
    }
    std::string dump(const char* name) {
        return m714e::test::capture("/usr/bin/python3 " M714E_FAVORITE_FILE " dump " + (folder / name).string()).out;
    }
    void change(const char* name, const std::string& section, const std::string& key, const std::string& value) {
        const auto r = m714e::test::capture("/usr/bin/python3 " M714E_FAVORITE_FILE " set " + (folder / name).string() +
                                            " '" + section + "' '" + key + "' '" + value + "'");
        ASSERT_EQ(r.status, 0) << r.out;
    }
    static WString windowsPath(const char* name) { return WTEXT("C:\\favfiles\\") + WString(name, name + std::strlen(name)); }
    int exportTo(const char* name) {
        return FavFile_Export(box, description, 2, windowsPath(name).c_str());
    }
    std::vector<std::string> sections(const std::string& dumped) {
        std::vector<std::string> names;
        std::istringstream in(dumped);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '[') names.push_back(line.substr(1, line.size() - 2));
        return names;
    }
    std::filesystem::path folder;
};

}  // namespace

TEST_F(FavoriteFile, AFavouriteEqualToNumberOneHasOnlyItsHeaderAndComment) {
    for (int own : {0, 1}) {
        SCOPED_TRACE(own);
        ASSERT_NO_FATAL_FAILURE(openOver([&](DrvDevmode* dm) {
            WORD v = WORD(own);
            ASSERT_EQ(DrvDmaSetValue(387, dm, nullptr, 3, 2, &v), 0);
        }));
        // Number 1 with the same margin setting: nothing else differs.
        auto eco = std::make_unique<DrvDevmode>(*session->working.devmode);
        WORD v = WORD(own);
        ASSERT_EQ(DrvDmaSetValue(387, eco.get(), nullptr, 3, 2, &v), 0);
        ASSERT_EQ(Favorite_WriteSel(printer, description, 1, eco.get(), nullptr, nullptr, nullptr), 1);
        if (own) {
            const PaperMargin m{{30, 40, 50, -5}};
            ASSERT_EQ(Favorite_WriteMargin(printer, description, 2, 1, WTEXT("9"), &m), 1);
            ASSERT_EQ(Favorite_WriteMarginCount(printer, description, 2, 1), 1);
        }
        ASSERT_EQ(exportTo("same.ini"), 1);
        const std::string dumped = dump("same.ini");
        EXPECT_EQ(sections(dumped), own ? (std::vector<std::string>{"Header", "Sel Comment", "Paper Margin"})
                                        : (std::vector<std::string>{"Header", "Sel Comment"}))
            << dumped;
        EXPECT_NE(dumped.find("Model Name=Corvane M714e PCL XL\n"), std::string::npos) << dumped;
        EXPECT_NE(dumped.find("FavoriteFileVersion=100\n"), std::string::npos);
        EXPECT_NE(dumped.find("Sel Name=Mine\n"), std::string::npos);
        // A left margin of -5 (the fourth member) leads its line.
        if (own) { EXPECT_NE(dumped.find("9=L-5,R50,T30,B40\n"), std::string::npos) << dumped; }
        EXPECT_FALSE(std::filesystem::exists(folder / "same.ini.new"));
        EXPECT_TRUE(DestroyWindow(box));
        box = nullptr;
    }
}

// The device passcode, which the device mode holds in clear, never goes into a file.
TEST_F(FavoriteFile, ThePasscodeIsNeverExported) {
    ASSERT_NO_FATAL_FAILURE(openOver([](DrvDevmode* dm) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(1865, dm, nullptr, &kind, &size, &old), 0);
        const WCHAR* passcode = WTEXT("2468");
        ASSERT_EQ(DrvDmaSetValue(1865, dm, nullptr, kind, 10, &passcode), 0);
    }));
    ASSERT_EQ(exportTo("secret.ini"), 1);
    const std::string dumped = dump("secret.ini");
    EXPECT_EQ(sections(dumped), (std::vector<std::string>{"Header", "Sel Comment"})) << dumped;
    EXPECT_EQ(dumped.find("2468"), std::string::npos);
}

TEST_F(FavoriteFile, CommentsAreWrittenLineByLine) {
    struct Case {
        const WCHAR* comment;
        const char* lines;
    } cases[] = {
        {WTEXT("a\r\nb"), "[Sel Comment]\nSize=5\nString1=a\nString2=b\nNum=2\n"},
        {WTEXT(""), "[Sel Comment]\nSize=1\nString1=\nNum=1\n"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(openOver([](DrvDevmode*) {}, c.comment));
        ASSERT_TRUE(SetDlgItemTextW(box, kFavEditComment, c.comment));
        ASSERT_EQ(exportTo("comment.ini"), 1);
        const std::string dumped = dump("comment.ini");
        EXPECT_NE(dumped.find(c.lines), std::string::npos) << dumped;
        WCHAR* back = FavFile_ReadText(WTEXT("Sel Comment"), windowsPath("comment.ini").c_str(), 256);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(WString(back), c.comment);
        Mem_Free(back);
        EXPECT_TRUE(DestroyWindow(box));
        box = nullptr;
    }
}

// Exported and imported: the favourite's settings come back with the working device name, its
// margins with them, and nothing the file may not say.
TEST_F(FavoriteFile, ExportedFavouriteImportsEqual) {
    ASSERT_NO_FATAL_FAILURE(openOver([&](DrvDevmode* dm) {
        dm->pub.dmDuplex = 2;
        WORD own = 1;
        ASSERT_EQ(DrvDmaSetValue(387, dm, nullptr, 3, 2, &own), 0);
    }));
    const PaperMargin m{{30, 40, 50, -5}};
    ASSERT_EQ(Favorite_WriteMargin(printer, description, 2, 1, WTEXT("9"), &m), 1);
    ASSERT_EQ(Favorite_WriteMarginCount(printer, description, 2, 1), 1);
    ASSERT_EQ(exportTo("mine.ini"), 1);
    const std::string dumped = dump("mine.ini");
    EXPECT_GT(sections(dumped).size(), 3u) << dumped;

    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    CtlEvent event{};
    (void)CtlEvent_Init(&event, box, nullptr, kFavEditPage, 0, kHostOwnDialog);
    ASSERT_EQ(FavEditDlg_ImportFile(&event, windowsPath("mine.ini").c_str()), 1);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    EXPECT_EQ(listed(), (std::vector<WString>{WTEXT("Eco"), WTEXT("Mine"), WTEXT("Mine")}));
    auto* item = reinterpret_cast<FavoriteListItem*>(SendDlgItemMessageW(box, kFavEditList, LB_GETITEMDATA, 2, 0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->number, 3u);
    EXPECT_EQ(WString(item->comment), WTEXT("about Mine"));
    auto exported = std::make_unique<DrvDevmode>(), imported = std::make_unique<DrvDevmode>();
    ASSERT_EQ(Favorite_ReadSel(printer, description, session->working.devmode, nullptr, 2, exported.get(), nullptr,
                               nullptr, nullptr, kRoom), 1);
    ASSERT_EQ(Favorite_ReadSel(printer, description, session->working.devmode, nullptr, 3, imported.get(), nullptr,
                               nullptr, nullptr, kRoom), 1);
    EXPECT_EQ(imported->pub.dmDuplex, 2);
    WString device, working;
    ASSERT_EQ(FavoriteSetting_Text(imported.get(), nullptr, 1, &device), 1);
    ASSERT_EQ(FavoriteSetting_Text(session->working.devmode, nullptr, 1, &working), 1);
    EXPECT_EQ(device, working) << "the device name of the working settings";
    EXPECT_EQ(Devmode_SettingsEqual(exported.get(), imported.get(), session->working.printerSettings), 1);
    PaperMargin back{};
    HKEY key = nullptr;
    ASSERT_EQ(Favorite_OpenMarginKey(printer, description, &key, 3), 1);
    EXPECT_EQ(Reg_ReadMarginValue(key, WTEXT("9"), 1, &back), 1);
    RegCloseKey(key);
    EXPECT_EQ(back.v[3], -5);
    EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0);
    // The number enters the index only with OK.
    EXPECT_EQ(index(), (std::vector<WORD>{1, 2}));
}

TEST_F(FavoriteFile, AFileTheDriverMayNotTakeAddsNothing) {
    ASSERT_NO_FATAL_FAILURE(openOver([](DrvDevmode* dm) { dm->pub.dmDuplex = 2; }));
    ASSERT_EQ(exportTo("base.ini"), 1);
    const std::string dumped = dump("base.ini");
    // The duplex setting's section: the one whose Data is 2.
    std::string duplexSection;
    {
        std::istringstream in(dumped);
        std::string current;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line[0] == '[') current = line.substr(1, line.size() - 2);
            else if (line == "Data=2" && duplexSection.empty()) duplexSection = current;
        }
    }
    ASSERT_FALSE(duplexSection.empty()) << dumped;
    struct Case {
        const char* what;
        std::string section, key, value;
    } cases[] = {
        {"another model", "Header", "Model Name", "Corvane M700"},
        {"a value out of range", duplexSection, "Data", "77"},
        {"no name", "Header", "Sel Name", ""},
        {"an unknown setting", "65000", "Data", "1"},
        {"a comment beyond its room", "Sel Comment", "Size", "300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::copy_file(folder / "base.ini", folder / "bad.ini",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_NO_FATAL_FAILURE(change("bad.ini", c.section, c.key, c.value));
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        CtlEvent event{};
        (void)CtlEvent_Init(&event, box, nullptr, kFavEditPage, 0, kHostOwnDialog);
        EXPECT_EQ(FavEditDlg_ImportFile(&event, windowsPath("bad.ini").c_str()), 0);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(narrow(calls[0].text).rfind("C:\\favfiles\\bad.ini cannot be used", 0), 0u)
            << narrow(calls[0].text);
        EXPECT_EQ(listed().size(), 2u);
    }
}

TEST_F(FavoriteFile, ASectionAfterTheMarginsIsIgnored) {
    ASSERT_NO_FATAL_FAILURE(openOver([&](DrvDevmode* dm) {
        WORD own = 1;
        ASSERT_EQ(DrvDmaSetValue(387, dm, nullptr, 3, 2, &own), 0);
    }));
    const PaperMargin m{{30, 40, 50, 60}};
    ASSERT_EQ(Favorite_WriteMargin(printer, description, 2, 1, WTEXT("9"), &m), 1);
    ASSERT_EQ(Favorite_WriteMarginCount(printer, description, 2, 1), 1);
    ASSERT_EQ(exportTo("late.ini"), 1);
    // An unknown setting after the margins would fail the import where it is read.
    ASSERT_NO_FATAL_FAILURE(change("late.ini", "65000", "Data", "1"));
    ASSERT_EQ(sections(dump("late.ini")).back(), "65000");
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    CtlEvent event{};
    (void)CtlEvent_Init(&event, box, nullptr, kFavEditPage, 0, kHostOwnDialog);
    EXPECT_EQ(FavEditDlg_ImportFile(&event, windowsPath("late.ini").c_str()), 1);
    EXPECT_EQ(listed().size(), 3u);
}

TEST_F(FavoriteFile, AFailedExportLeavesTheEarlierFile) {
    ASSERT_NO_FATAL_FAILURE(openOver([](DrvDevmode*) {}));
    ASSERT_EQ(exportTo("kept.ini"), 1);
    const std::string before = dump("kept.ini");
    // A favourite the store does not hold cannot be written.
    EXPECT_EQ(FavFile_Export(box, description, 9, windowsPath("kept.ini").c_str()), 0);
    EXPECT_EQ(dump("kept.ini"), before);
    EXPECT_FALSE(std::filesystem::exists(folder / "kept.ini.new"));
}

TEST_F(FavoriteFile, ProposedNamesLoseWhatFileNamesCannotHold) {
    WCHAR out[40] = {};
    FavFile_ProposedName(WTEXT("a\\b/c:d,e;f*g?h\"i<j>k|l"), out, 40);
    EXPECT_EQ(WString(out), WTEXT("abcdefghijkl"));
    FavFile_ProposedName(WTEXT("Trip"), out, 40);
    EXPECT_EQ(WString(out), WTEXT("Trip"));
}

TEST(FavoriteFileText, MarginSidesAndNumbers) {
    struct Case {
        const WCHAR* text;
        WCHAR letter;
        int ok;
        LONG value;
    } cases[] = {
        {WTEXT("L-5,R50,T30,B40"), WTEXT('L'), 1, -5}, {WTEXT("L-5,R50,T30,B40"), WTEXT('B'), 1, 40}, {WTEXT("L-5,R50,T30,B40"), WTEXT('X'), 0, 0},
        {WTEXT("L,R50"), WTEXT('L'), 0, 0},            {WTEXT("L12345678901,R1"), WTEXT('L'), 0, 0},
    };
    for (const Case& c : cases) {
        LONG v = 0;
        EXPECT_EQ(FavFile_ParseMarginSide(c.text, c.letter, &v), c.ok) << narrow(c.text);
        if (c.ok) { EXPECT_EQ(v, c.value); }
    }
}

// The file buttons run the file dialogs: the save dialog proposes the favourite's name (a name
// the name check lets through holds nothing a file name cannot) and exports the choice; an import
// whose name is listed is selected to be named again.
TEST_F(FavoriteFile, TheFileButtonsExportAndImport) {
    ASSERT_NO_FATAL_FAILURE(openOver([](DrvDevmode* dm) { dm->pub.dmDuplex = 2; }));
    ASSERT_TRUE(SetDlgItemTextW(box, kFavEditName, WTEXT("Trip 1")));
    command(kFavEditName, EN_KILLFOCUS);
    ASSERT_EQ(listed()[1], WString(WTEXT("Trip 1")));
    WString proposed;
    {
        plat::ui::ScriptedModalSteps steps({[&](HWND file) {
            WCHAR name[261] = {};
            (void)GetDlgItemTextW(file, IDC_FILE_NAME, name, 261);
            proposed = name;
            (void)SetDlgItemTextW(file, IDC_FILE_NAME, WTEXT("C:\\favfiles\\trip.fav"));
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(file, IDOK)));
        }});
        command(kFavEditExport, BN_CLICKED);
    }
    EXPECT_EQ(proposed.rfind(WTEXT("Trip 1"), 0), 0u) << narrow(proposed);
    ASSERT_TRUE(std::filesystem::exists(folder / "trip.fav"));
    EXPECT_NE(dump("trip.fav").find("Sel Name=Trip 1\n"), std::string::npos);
    // The proposal is not kept in the settings.
    WString kept = WTEXT("?");
    ASSERT_EQ(FavoriteSetting_Text(session->working.devmode, session->working.printerSettings, 375, &kept), 1);
    EXPECT_EQ(kept, WString());

    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        plat::ui::ScriptedModalSteps steps({[&](HWND file) {
            (void)SetDlgItemTextW(file, IDC_FILE_NAME, WTEXT("C:\\favfiles\\trip.fav"));
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(file, IDOK)));
        }});
        command(kFavEditImport, BN_CLICKED);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, WString(WTEXT("Favorites: Trip 1 is already the name of another favorite.")));
    }
    EXPECT_EQ(listed().size(), 3u);
    EXPECT_EQ(selection(), 2);
    EXPECT_EQ(text(kFavEditName), WTEXT("Trip 1"));
    EXPECT_EQ(GetFocus(), GetDlgItem(box, kFavEditName));
}

// Both dialogs drawn as the window layer paints them (the edit dialog with its settings tree
// filled and its list's entries owner-drawn) pass the picture check.
TEST_F(FavoriteDialogs, DialogsDrawnPassThePictureCheck) {
    namespace fs = std::filesystem;
    const fs::path root = std::getenv("M714E_HOST_ROOT"), fonts = root / "drive_c/Windows/Fonts",
                   out = root / "favorite_pictures";
    fs::create_directories(fonts);
    fs::create_directories(out);
    fs::copy_file(fs::path(M714E_FONT_DIR) / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(store({{1, WTEXT("Eco"), kBuiltIn}, {2, WTEXT("Mine"), kUser}}));
    set->selectedPosition = 1;
    (void)lstrcpynW(set->name, WTEXT("Trip"), int(kFavSetNameUnits));
    for (INT32 id : {kFavAddDialog, kFavEditDialog}) {
        SCOPED_TRACE(id);
        ASSERT_NO_FATAL_FAILURE(open(id));
        if (id == kFavEditDialog) {
            HWND tree = GetDlgItem(box, kFavEditTree);
            EXPECT_GT(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0) << "the settings tree is filled";
        }
        (void)UpdateWindow(box);
        (void)plat::ui::testing::pump(box);
        const std::string name = id == kFavAddDialog ? "favorite_add" : "favorite_edit";
        const std::string image = (out / (name + ".png")).string(), manifest = (out / (name + ".json")).string();
        ASSERT_TRUE(plat::ui::testing::writePictureManifest(box, image, manifest));
        EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out, "ok\n");
        EXPECT_TRUE(DestroyWindow(box));
        box = nullptr;
    }
}

// Opened from the page on a copy of its settings, as a sub-dialog is, the dialog's Cancel still
// moves the page's position past the deletes: the copy is dropped.
TEST_F(FavoriteDialogs, CancelFromThePageMovesThePagesPosition) {
    ASSERT_NO_FATAL_FAILURE(store({{1, WTEXT("Eco"), kBuiltIn}, {2, WTEXT("Mine"), kUser}, {3, WTEXT("Trip"), kUser}}));
    setPosition(2);
    set->selectedPosition = 1;
    UiSession* child = UiSession_Alloc(dialog, &state, &session->working, nullptr);
    ASSERT_NE(child, nullptr);
    box = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(kFavEditDialog), dialog, DlgProc_Page36, LPARAM(child));
    ASSERT_NE(box, nullptr);
    (void)ShowWindow(box, SW_SHOW);
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        command(kFavEditDelete, BN_CLICKED);
    }
    command(kFavCancel, BN_CLICKED);
    EXPECT_EQ(position(), 1) << "the page's settings";
    EXPECT_EQ(index(), (std::vector<WORD>{1, 3}));
    EXPECT_TRUE(DestroyWindow(box));
    box = nullptr;
    EXPECT_EQ(UiSession_Free(&child), 1);
}
