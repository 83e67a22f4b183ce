// The address book binding over the real bookport: every book operation without the driver's
// registry value showing its message with the book buttons off, each one loading the library
// once and unloading it again, recipients appended to a PC-fax book file and read back through
// bookport (names cut to 32, nameless ones left out, duplicates and a full file refused), and the
// history of the PC-fax book files kept to ten values.
#include "fax_fixture.h"

#include <winreg.h>

#include <functional>
#include <string>
#include <vector>

#include "bookport.h"
#include "comdlg_ids.h"
#include "ctl_walk.h"
#include "fax_book.h"
#include "page_one.h"
#include "plat_shell.h"
#include "plat_ui_testing.h"
#include "test_python.h"

using namespace fax_fixture;

namespace {

constexpr WORD kFidHighestEntry = 8207, kFidBookFile = 1799;
constexpr INT32 kBookFileBytes = 522;
constexpr UINT kStrHistoryKey = 4649, kStrUserKey = 4658, kStrUserValue = 4659;
const WCHAR kProgramKey[] = WTEXT("Software\\Corvane\\Fax Book Program");
const WCHAR kBookPath[] = WTEXT("C:\\fax-book.qad");

class FaxBook : public FaxPageSheet {
protected:
    void SetUp() override {
        FaxPageSheet::SetUp();
        if (HasFatalFailure()) return;
        state.permission = 1;
        setNumber(kFidHighestEntry, 200);
        setText(kFidBookFile, kBookPath, kBookFileBytes);
        plat::ui::clearMessageBoxCalls();
    }
    void TearDown() override {
        (void)DeleteFileW(kBookPath);
        (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, driverKey().c_str());
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, historyKey().c_str());
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, kProgramKey);
        plat::ui::clearMessageBoxCalls();
        FaxPageSheet::TearDown();
    }
    WString historyKey() {
        WCHAR* base = nullptr;
        EXPECT_EQ(Ddd_GetRegistryPath(description->main, 1, &base), 0);
        const WString path = WString(base ? base : WTEXT("")) + loaded(kStrHistoryKey);
        Mem_Free(base);
        return path;
    }
    // The driver's value naming bookport, as the setup writes it.
    static void setValue(HKEY root, const WString& path, const WString& name, const WString& value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 DWORD((value.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The address book program's current file, under the key the driver's value names.
    void setProgramFile(const WString& file) {
        setValue(HKEY_LOCAL_MACHINE, driverKey(), loaded(kStrUserKey), kProgramKey);
        setValue(HKEY_CURRENT_USER, kProgramKey, loaded(kStrUserValue), file);
    }
    WString bookFile() {
        WCHAR field[kBookFileBytes / 2] = {};
        EXPECT_EQ(FaxSetting_ReadText(workingDevmode(), workingSettings(), kFidBookFile, field, kBookFileBytes / 2), 1);
        return field;
    }
    std::vector<WString> comboLines() {
        std::vector<WString> out;
        HWND combo = control(kFaxBookFile);
        for (LRESULT k = 0; k < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++k) {
            WCHAR t[300] = {};
            (void)SendMessageW(combo, CB_GETLBTEXT, WPARAM(k), LPARAM(t));
            out.emplace_back(t);
        }
        return out;
    }
    std::vector<UINT> boxIds() {
        std::vector<UINT> out;
        for (const WString& text : boxTexts()) {
            UINT found = 0;
            for (UINT id : {4624u, 5001u, 5041u, 5002u, 5007u, 5008u, 5021u, 5193u, 5194u, 5202u, 5203u, 5204u, 5205u, 5208u})
                if (text == loaded(id)) found = id;
            out.push_back(found);
        }
        return out;
    }
    // The page's list filled with the recipients, all of them selected.
    void listAndSelect(const std::vector<FaxRecipient>& recipients) {
        for (const FaxRecipient& r : recipients) ASSERT_TRUE(push(fax()->recipients, r));
        ASSERT_EQ(FaxRecipients_Rebuild(page, control(kFaxList), fax()->recipients), 1);
        (void)SendMessageW(control(kFaxList), LB_SETSEL, TRUE, -1);
    }
    // The PC-fax book file as bookport reads it back.
    std::vector<CAbifMyFaxData> bookEntries() {
        BookCache cache{};
        std::vector<CAbifMyFaxData> out;
        if (PcFaxBook_Read(page, kBookPath, &cache))
            out.assign(cache.myFaxEntries, cache.myFaxEntries + cache.entryCount);
        BookCache_Free(&cache);
        return out;
    }
    // The numbered history values there are, in their order: one left behind a gap shows too.
    std::vector<WString> history() {
        std::vector<WString> out;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, historyKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
        for (int k = 1; k <= 12; ++k) {
            WCHAR value[MAX_PATH] = {};
            DWORD bytes = sizeof value - sizeof(WCHAR), type = 0;
            WString n = WTEXT("ADDRESSBOOK_FILENAME");
            if (k >= 10) n += WCHAR('1');
            n += WCHAR('0' + k % 10);
            if (RegQueryValueExW(key, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS)
                out.emplace_back(value);
        }
        RegCloseKey(key);
        return out;
    }
};

TEST_F(FaxBook, WithoutTheDriversValueEveryOperationTellsAndTheBookButtonsStayOff) {
    open();
    EXPECT_FALSE(IsWindowEnabled(control(kFaxBook)));
    EXPECT_FALSE(IsWindowEnabled(control(kFaxToBook)));
    listAndSelect({recipient(WTEXT("0301"), WTEXT("Anna"))});
    struct Case {
        const char* operation;
        std::function<int()> run;
        UINT message;
    } cases[] = {
        {"device book", [&] { BookCache c{}; return DeviceBook_Read(page, WTEXT(""), &c); }, 5193},
        {"PC-fax book", [&] { BookCache c{}; return PcFaxBook_Read(page, kBookPath, &c); }, 5007},
        {"add to the PC-fax book", [&] { return PcFaxBook_AddSelected(page, control(kFaxList), fax()->recipients); }, 5202},
        {"import", [&] { return FaxRecipients_Import(page, control(kFaxList), fax()->recipients); }, 4624},
        {"book program",
         [&] {
             (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kFaxBookProgram, BN_CLICKED), LPARAM(control(kFaxBookProgram)));
             return 0;
         },
         4624},
    };
    for (const Case& c : cases) {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        plat::ui::clearMessageBoxCalls();
        EXPECT_EQ(c.run(), 0) << c.operation;
        EXPECT_EQ(boxIds(), std::vector<UINT>{c.message}) << c.operation;
    }
    EXPECT_EQ(BookLib_Probe(page), 0);
}

TEST_F(FaxBook, WithBookportRegisteredTheBookButtonsComeOnAndAnEmptyBookReadsEmpty) {
    registerBookport();
    open();
    EXPECT_TRUE(IsWindowEnabled(control(kFaxBook)));
    EXPECT_FALSE(IsWindowEnabled(control(kFaxToBook))) << "nothing selected";
    listAndSelect({recipient(WTEXT("0301"), WTEXT("Anna"))});
    // Adding to the PC-fax book wants a selection and a book file that is more than spaces, as
    // the user picks, types or clears it.
    HWND combo = control(kFaxBookFile);
    const auto selectionChanged = [&] {
        (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kFaxList, LBN_SELCHANGE), LPARAM(control(kFaxList)));
    };
    const auto typed = [&](const WString& path) {
        (void)SetWindowTextW(combo, path.c_str());
        (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kFaxBookFile, CBN_EDITCHANGE), LPARAM(combo));
    };
    const struct {
        const char* step;
        std::function<void()> run;
        bool enabled;
    } steps[] = {
        {"selected", selectionChanged, true},
        {"spaces typed", [&] { typed(WTEXT("   ")); }, false},
        {"a file typed", [&] { typed(kBookPath); }, true},
        {"cleared", [&] { typed(WTEXT("")); }, false},
        {"a file picked",
         [&] {
             (void)SendMessageW(combo, CB_SETCURSEL, 0, 0);
             (void)SetWindowTextW(combo, WTEXT(""));  // the edit shows the pick only after its notice
             (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kFaxBookFile, CBN_SELCHANGE), LPARAM(combo));
         },
         true},
        {"none selected",
         [&] {
             (void)SendMessageW(control(kFaxList), LB_SETSEL, FALSE, -1);
             selectionChanged();
         },
         false},
    };
    for (const auto& s : steps) {
        s.run();
        EXPECT_EQ(IsWindowEnabled(control(kFaxToBook)) != FALSE, s.enabled) << s.step;
    }
    (void)SendMessageW(control(kFaxList), LB_SETSEL, TRUE, -1);
    typed(kBookPath);
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(PcFaxBook_AddSelected(page, control(kFaxList), fax()->recipients), 1);
    }
    // Each operation starts bookport afresh: a second one finds the file the first wrote.
    BookCache cache{};
    EXPECT_EQ(PcFaxBook_Read(page, kBookPath, &cache), 1);
    EXPECT_EQ(cache.entryCount, 1);
    BookCache_Free(&cache);
    ASSERT_TRUE(DeleteFileW(kBookPath));
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    plat::ui::clearMessageBoxCalls();
    EXPECT_EQ(PcFaxBook_Read(page, kBookPath, &cache), 0) << "a missing file is bookport's refusal";
    EXPECT_EQ(boxIds(), std::vector<UINT>{5008});
}

// Each operation loads the library for itself and frees it on every way out, failures too: the
// stand-in logs its loads and unloads, and lacks the PC-fax exports.
TEST_F(FaxBook, EveryOperationLoadsTheLibraryOnceAndUnloadsItAgain) {
    registerBookport(WTEXT("drvui_book_standin.dll"));
    open();
    listAndSelect({recipient(WTEXT("0301"), WTEXT("Anna"))});
    const auto deviceRead = [&] {
        BookCache c{};
        const int r = DeviceBook_Read(page, WTEXT(""), &c);
        BookCache_Free(&c);
        return r;
    };
    const auto import = [&] { return FaxRecipients_Import(page, control(kFaxList), fax()->recipients); };
    struct Case {
        const char* script;
        std::function<int()> run;
        int result;
    } cases[] = {
        {"", [&] { return BookLib_Probe(page); }, 1},
        {"entries=3,groups=1,members=2", deviceRead, 1},
        {"status=0x20000004", deviceRead, 0},
        {"entries=201", deviceRead, 0},
        {"entries=2", import, 1},
        {"import=0x20000001", import, 0},
        {"", [&] { BookCache c{}; return PcFaxBook_Read(page, kBookPath, &c); }, 0},
        {"",
         [&] {
             (void)SendMessageW(control(kFaxList), LB_SETSEL, TRUE, -1);
             return PcFaxBook_AddSelected(page, control(kFaxList), fax()->recipients);
         },
         0},
    };
    for (size_t n = 0; n < std::size(cases); ++n) {
        HostSetting script("M714E_BOOK_STANDIN", cases[n].script);
        ASSERT_TRUE(SetEnvironmentVariableA("M714E_BOOK_STANDIN_LOG", "log "));
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(cases[n].run(), cases[n].result) << "case " << n;
        char log[64] = {};
        (void)GetEnvironmentVariableA("M714E_BOOK_STANDIN_LOG", log, sizeof log);
        EXPECT_STREQ(log, "log +-") << "case " << n;
    }
    (void)SetEnvironmentVariableA("M714E_BOOK_STANDIN_LOG", nullptr);
    emptyList();
}

TEST_F(FaxBook, AddingToThePcFaxBookCutsNamesToThirtyTwoAndLeavesNamelessOnesOut) {
    registerBookport();
    open();
    const WString longName = WTEXT("Abcdefghijklmnopqrstuvwxyz0123456");  // 33 characters
    FaxRecipient fine = recipient(WTEXT("0302"), WTEXT("Bert"));
    fine.item3Selector = 1;
    listAndSelect({recipient(WTEXT("0301"), longName), recipient(WTEXT("0309"), WTEXT("")), fine});
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK});
        EXPECT_EQ(PcFaxBook_AddSelected(page, control(kFaxList), fax()->recipients), 1);
        EXPECT_EQ(boxIds(), (std::vector<UINT>{5021, 5204}));
    }
    const std::vector<CAbifMyFaxData> entries = bookEntries();
    ASSERT_EQ(entries.size(), 2u);
    std::vector<WString> names, numbers;
    for (const auto& e : entries) {
        names.push_back(BookName(e));
        numbers.push_back(BookNumber(e));
    }
    EXPECT_EQ(names, (std::vector<WString>{longName.substr(0, 32), WTEXT("Bert")}));
    EXPECT_EQ(numbers, (std::vector<WString>{WTEXT("0301"), WTEXT("0302")}));
    EXPECT_EQ(entries[1].CommMode, 2) << "transmission mode 1 is the book's 2";
    // The file as an outside reader sees it: Ids count the selected lines, the nameless one too.
    const auto read = m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PCFAX_BOOK_READER + " " +
                                           (std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "drive_c" /
                                            "fax-book.qad")
                                               .string());
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out,
              "signature 'CORVANE_AIO_ADDRESS_BOOK_1000'\n"
              "entry 100 name 'Abcdefghijklmnopqrstuvwxyz012345' number '0301' company '' mode 0 updated yes\n"
              "entry 102 name 'Bert' number '0302' company '' mode 2 updated yes\n"
              "groups 0\n");
    // The same recipients again are in the book already.
    plat::ui::clearMessageBoxCalls();
    plat::ui::ScriptedMessageBoxes again({IDOK, IDOK});
    EXPECT_EQ(PcFaxBook_AddSelected(page, control(kFaxList), fax()->recipients), 0);
    EXPECT_EQ(boxIds(), (std::vector<UINT>{5021, 5208}));
    EXPECT_EQ(bookEntries().size(), 2u);
}

// A book file chosen on the page keeps its colon mark in the setting; bookport is given the path.
TEST_F(FaxBook, AMarkedBookFileIsReadAndWrittenWithoutItsMark) {
    registerBookport();
    const WString marked = WString(WTEXT(":")) + kBookPath;
    setText(kFidBookFile, marked, kBookFileBytes);
    open();
    FaxRecipient r = recipient(WTEXT("0302"), WTEXT("Bert"));
    r.item3Selector = 1;
    listAndSelect({r});
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(PcFaxBook_AddSelected(page, control(kFaxList), fax()->recipients), 1);
    }
    EXPECT_EQ(bookEntries().size(), 1u) << "the entry went to the file the mark names";
    BookCache cache{};
    EXPECT_EQ(PcFaxBook_Read(page, marked.c_str(), &cache), 1);
    EXPECT_EQ(cache.entryCount, 1);
    BookCache_Free(&cache);
    EXPECT_EQ(bookFile(), marked) << "the setting keeps its mark";
}

TEST_F(FaxBook, AFullPcFaxBookRefusesTheAdditionAndKeepsWhatItHolds) {
    registerBookport();
    {
        // Five hundred entries written by bookport itself.
        HMODULE book = LoadLibraryW((programFolder() + WTEXT("bookport.dll")).c_str());
        ASSERT_NE(book, nullptr);
        auto create = reinterpret_cast<HABIFDATA(WINAPI*)()>(GetProcAddress(book, "ABIFData_Create"));
        auto destroy = reinterpret_cast<void(WINAPI*)(HABIFDATA)>(GetProcAddress(book, "ABIFData_Delete"));
        auto add = reinterpret_cast<DWORD(WINAPI*)(HABIFDATA, LONG, const CAbifMyFaxData*)>(
            GetProcAddress(book, "ABIFData_Add_MyFax"));
        auto write = reinterpret_cast<DWORD(WINAPI*)(LPCWSTR, HABIFDATA, DWORD)>(GetProcAddress(book, "AbifGADFile_Write"));
        ASSERT_TRUE(create && destroy && add && write);
        std::vector<CAbifMyFaxData> records(kPcFaxBookMost);
        for (size_t k = 0; k < records.size(); ++k) {
            records[k] = CAbifMyFaxData{};
            records[k].Id = WORD(k + 1);
            const std::string n = std::to_string(k);
            const WString text(n.begin(), n.end());
            BookSetName(records[k], text);
            BookSetNumber(records[k], text);
        }
        HABIFDATA data = create();
        EXPECT_EQ(add(data, LONG(records.size()), records.data()), 0u);
        EXPECT_EQ(write(kBookPath, data, 0), 0u);
        destroy(data);
        FreeLibrary(book);
    }
    open();
    listAndSelect({recipient(WTEXT("0301"), WTEXT("Anna"))});
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(PcFaxBook_AddSelected(page, control(kFaxList), fax()->recipients), 0);
    EXPECT_EQ(boxIds(), std::vector<UINT>{5203});
    EXPECT_EQ(bookEntries().size(), size_t(kPcFaxBookMost));
}

TEST_F(FaxBook, TheDeviceBookFollowsTheDevicesAnswersAndRefusesTooLargeABookWhole) {
    registerBookport(WTEXT("drvui_book_standin.dll"));
    open();
    struct Case {
        const char* script;
        int result;
        WORD entries, groups;
        std::vector<UINT> messages;
    } cases[] = {
        {"status=0x20000004", 0, 0, 0, {}},
        {"read=0x20000004", 0, 0, 0, {}},
        {"status=0x20000003", 0, 0, 0, {5194}},
        {"read=0x20000003", 0, 0, 0, {5194}},
        {"status=0x22000005", 0, 0, 0, {5193}},
        {"status=0x21000001,entries=3,groups=1,members=2", 1, 3, 1, {}},
        {"entries=200,groups=6", 1, 200, 6, {}},
        {"entries=201", 0, 0, 0, {5193}},
        {"entries=3,groups=7", 0, 0, 0, {5193}},
        {"entries=0,groups=2", 1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        HostSetting script("M714E_BOOK_STANDIN", c.script);
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        plat::ui::clearMessageBoxCalls();
        BookCache cache{};
        EXPECT_EQ(DeviceBook_Read(page, WTEXT(""), &cache), c.result) << c.script;
        EXPECT_EQ(cache.entryCount, c.entries) << c.script;
        EXPECT_EQ(cache.groupCount, c.groups) << c.script;
        EXPECT_EQ(boxIds(), c.messages) << c.script;
        BookCache_Free(&cache);
    }
}

TEST_F(FaxBook, AGroupsMembersAreBoundedByItsRecordsRoomAndItsNameByItsField) {
    registerBookport(WTEXT("drvui_book_standin.dll"));
    open();
    HostSetting script("M714E_BOOK_STANDIN", "entries=2,groups=1,members=60000");
    BookCache cache{};
    ASSERT_EQ(DeviceBook_Read(page, WTEXT(""), &cache), 1);
    EXPECT_EQ(BookCache_MemberCount(&cache, 0), 200);
    EXPECT_EQ(BookCache_MemberCount(&cache, 1), 0) << "no second group";
    // The group's unterminated name sorts after the entries: its token comes last.
    EXPECT_EQ((std::vector<WORD>(cache.order, cache.order + 3)), (std::vector<WORD>{0, 1, kBookGroupToken}));
    BookCache_Free(&cache);
}

TEST_F(FaxBook, AChosenBookFileSurvivesThePagesStartWhileAnyOtherGivesWayToTheProgramsFile) {
    const WString program = WTEXT("C:\\program.qad");
    struct Case {
        WString current;
        std::vector<WString> lines;
        WString setting;
    } cases[] = {
        {WTEXT(":C:\\mine.qad"), {WTEXT(":C:\\mine.qad"), program}, WTEXT(":C:\\mine.qad")},
        {WTEXT("C:\\mine.qad"), {program, WTEXT("C:\\mine.qad")}, program},
        {WTEXT("   "), {program}, program},
        {program, {program}, program},
    };
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        setProgramFile(program);
        setText(kFidBookFile, c.current, kBookFileBytes);
        // Twice: the second start finds what the first left, the choice on top.
        for (int start = 0; start < 2; ++start) {
            open();
            if (start == 0) EXPECT_EQ(comboLines(), c.lines) << "case " << n;
            else EXPECT_EQ(comboLines().front(), c.setting) << "case " << n;
            EXPECT_EQ(bookFile(), c.setting) << "case " << n << ", start " << start;
            EXPECT_EQ(SendMessageW(control(kFaxBookFile), CB_GETCURSEL, 0, 0), 0);
            close();
        }
    }
    // Applying keeps the listed files as the history.
    setText(kFidBookFile, WTEXT(":C:\\mine.qad"), kBookFileBytes);
    open();
    notify(PSN_APPLY);
    EXPECT_EQ(history(), (std::vector<WString>{WTEXT(":C:\\mine.qad"), program}));
    close();
    // Without the program's key the choice stands alone.
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, kProgramKey);
    setText(kFidBookFile, WTEXT("C:\\mine.qad"), kBookFileBytes);
    open();
    EXPECT_EQ(comboLines(), std::vector<WString>{WTEXT("C:\\mine.qad")});
}

TEST_F(FaxBook, APickedBookFileGoesToTheTopAndTheSettingShownAgainBringsUpItsLine) {
    const WString program = WTEXT("C:\\program.qad"), mine = WTEXT(":C:\\mine.qad");
    setProgramFile(program);
    setText(kFidBookFile, mine, kBookFileBytes);
    open();
    ASSERT_EQ(comboLines(), (std::vector<WString>{mine, program}));
    ASSERT_TRUE(plat::ui::testing::choose(control(kFaxBookFile), 1));
    (void)plat::ui::testing::pump(page);
    EXPECT_EQ(comboLines(), (std::vector<WString>{program, mine}));
    EXPECT_EQ(SendMessageW(control(kFaxBookFile), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(bookFile(), program);
    // The setting changed elsewhere: its text shown, the line that matches it in any case on top.
    setText(kFidBookFile, WTEXT(":c:\\MINE.qad"), kBookFileBytes);
    EXPECT_EQ(walkItems(kMsgRefresh), 0);
    EXPECT_EQ(comboLines(), (std::vector<WString>{mine, program}));
    EXPECT_EQ(SendMessageW(control(kFaxBookFile), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(text(kFaxBookFile), WTEXT(":c:\\MINE.qad"));
}

TEST_F(FaxBook, ATypedBookFileIsCheckedAsAPathAsTheComboBoxIsLeftAndAsThePageChecksItsItems) {
    const WString before = WTEXT("C:\\before.qad");
    struct Case {
        WString typed;
        bool passes;
    } cases[] = {
        {WTEXT("D:\\books\\office book.qad"), true},
        {WTEXT(""), true},
        {WTEXT("D:\\a\tb.qad"), false},          // a tab
        {WTEXT("D:\\\x043a\x043d.qad"), false},  // no ANSI form under 1252
    };
    for (const Case& c : cases) {
        for (bool leaving : {true, false}) {
            setText(kFidBookFile, before, kBookFileBytes);
            open();
            HWND combo = control(kFaxBookFile);
            plat::ui::ScriptedMessageBoxes boxes({IDOK});
            (void)SetWindowTextW(combo, c.typed.c_str());
            int objected = 0;
            if (leaving) {
                (void)SetFocus(combo);
                (void)SetFocus(control(kFaxName));
                (void)plat::ui::testing::pump(page);
            } else {
                objected = walkItems(kMsgValidate);
            }
            const std::string where = std::string(leaving ? "leaving " : "checking ") + std::to_string(c.typed.size());
            EXPECT_EQ(bookFile(), c.passes ? c.typed : before) << where;
            EXPECT_EQ(objected, !leaving && !c.passes ? 1 : 0) << where;
            EXPECT_EQ(boxIds(), leaving && !c.passes ? std::vector<UINT>{5041} : std::vector<UINT>{}) << where;
            if (!c.passes) {
                HWND focus = GetFocus();
                if (leaving) {
                    EXPECT_TRUE(focus == combo || IsChild(combo, focus)) << where;
                } else {
                    EXPECT_EQ(focus, control(kFaxEntrySummary)) << where;
                }
            }
            close();
        }
    }
}

TEST_F(FaxBook, WhatIsTypedAsTheBookFileIsCutToTwoHundredSixtyBytesWithoutSplittingACharacter) {
    struct Case {
        const char* codePage;
        WString typed;
        WString kept;
    } cases[] = {
        {"1252", WString(270, WCHAR('a')), WString(260, WCHAR('a'))},
        {"932", WString(259, WCHAR('a')) + WTEXT("\x65e5"), WString(259, WCHAR('a'))},
        {"932", WString(258, WCHAR('a')) + WTEXT("\x65e5"), WString(258, WCHAR('a')) + WTEXT("\x65e5")},
    };
    for (const Case& c : cases) {
        HostSetting codePage("M714E_ACP", c.codePage);
        open();
        HWND combo = control(kFaxBookFile);
        HWND edit = GetWindow(combo, GW_CHILD);
        ASSERT_TRUE(plat::ui::testing::type(edit ? edit : combo, c.typed));
        EXPECT_EQ(text(kFaxBookFile), c.kept) << c.codePage << " " << c.typed.size();
        close();
    }
}

TEST_F(FaxBook, TheBrowseButtonOffersTheBookFileWithoutItsMarkAndPutsTheMarkBackWhenCancelled) {
    ASSERT_TRUE(CreateDirectoryW(WTEXT("C:\\books"), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const WString mine = WTEXT(":C:\\books\\mine.qad"), other = WTEXT("C:\\books\\other.qad");
    struct Case {
        bool registered;
        bool choose;
        WString setting;
    } cases[] = {
        {true, false, mine},
        {true, true, other},
        {false, true, other},  // without bookport the book buttons stay off
    };
    for (const Case& c : cases) {
        if (c.registered) registerBookport();
        else (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, driverKey().c_str());
        setText(kFidBookFile, mine, kBookFileBytes);
        open();
        listAndSelect({recipient(WTEXT("0301"), WTEXT("Anna"))});
        for (int id : {kFaxBook, kFaxToBook}) (void)EnableWindow(control(id), FALSE);
        WString title, offered, type;
        plat::ui::ScriptedModalSteps steps({[&](HWND file) {
            title = WString(plat::ui::testing::textOf(file));
            offered = WString(plat::ui::testing::textOf(GetDlgItem(file, IDC_FILE_FOLDER))) + WTEXT("|") +
                      WString(plat::ui::testing::textOf(GetDlgItem(file, IDC_FILE_NAME)));
            WCHAR t[100] = {};
            (void)SendDlgItemMessageW(file, IDC_FILE_TYPE, CB_GETLBTEXT, 0, LPARAM(t));
            type = t;
            if (c.choose) (void)SetDlgItemTextW(file, IDC_FILE_NAME, other.c_str());
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(file, c.choose ? IDOK : IDCANCEL)));
        }});
        ASSERT_TRUE(plat::ui::testing::click(control(4009)));
        (void)plat::ui::testing::pump(page);
        EXPECT_EQ(title, loaded(4523));
        EXPECT_EQ(offered, WTEXT("C:\\books|mine.qad")) << "the dialog is offered the path without its mark";
        EXPECT_EQ(type, WTEXT("PC-fax books (*.qad)"));
        EXPECT_EQ(bookFile(), c.setting);
        EXPECT_EQ(text(kFaxBookFile), c.choose ? other : mine);
        for (int id : {kFaxBook, kFaxToBook}) EXPECT_EQ(IsWindowEnabled(control(id)) != FALSE, c.registered) << id;
        close();
        emptyList();
    }
    EXPECT_TRUE(RemoveDirectoryW(WTEXT("C:\\books")));
}

TEST_F(FaxBook, TheFirstPagesProgramButtonOpensTheProgramTheDriversKeyNames) {
    const WString program = WTEXT("https://book.example/open");
    for (bool named : {true, false}) {
        if (named) setValue(HKEY_LOCAL_MACHINE, driverKey(), loaded(4657), program);
        else (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, driverKey().c_str());
        open(580, 1, Page1Dlg_Proc);
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        plat::shell::clearExecuteCalls();
        ASSERT_TRUE(plat::ui::testing::click(control(6010)));
        (void)plat::ui::testing::pump(page);
        const auto calls = plat::shell::executeCalls();
        if (named) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(WString(calls[0].verb.begin(), calls[0].verb.end()), WTEXT("open"));
            EXPECT_EQ(WString(calls[0].file.begin(), calls[0].file.end()), program);
            EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
            EXPECT_TRUE(boxIds().empty());
        } else {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(boxIds(), std::vector<UINT>{4624});
        }
        close();
    }
}

TEST_F(FaxBook, ImportedContactsJoinAsSpeedDialPrefixedRecipientsUnlessTheListWouldOverflow) {
    registerBookport(WTEXT("drvui_book_standin.dll"));
    open();
    struct Case {
        const char* script;
        int listed;
        int added;
        std::vector<UINT> messages;
    } cases[] = {
        {"entries=3", 0, 3, {}},
        {"entries=25", 10, 0, {5001}},
        {"entries=20", 10, 20, {}},
        {"entries=0", 0, 0, {5205}},
        {"import=0x20000004", 0, 0, {}},
        {"import=0x20000002", 0, 0, {5001}},
        {"import=0x20000001", 0, 0, {4624}},
    };
    for (const Case& c : cases) {
        emptyList();
        for (int k = 0; k < c.listed; ++k)
            ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("0500") + WString(1, WCHAR('a' + k)), WTEXT("Listed"))));
        ASSERT_EQ(FaxRecipients_Rebuild(page, control(kFaxList), fax()->recipients), 1);
        HostSetting script("M714E_BOOK_STANDIN", c.script);
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        plat::ui::clearMessageBoxCalls();
        (void)FaxRecipients_Import(page, control(kFaxList), fax()->recipients);
        EXPECT_EQ(UiList_Count(fax()->recipients), c.listed + c.added) << c.script;
        EXPECT_EQ(boxIds(), c.messages) << c.script;
        if (c.added) {
            const auto* first = static_cast<const FaxRecipient*>(UiList_At(fax()->recipients, c.listed));
            EXPECT_EQ(WString(first->number), WTEXT("03001")) << c.script;
            EXPECT_EQ(WString(FaxRecipient_Name(first)), WTEXT("Entry 1")) << c.script;
            EXPECT_EQ(first->prefixSelector, 2) << c.script;
        }
    }
    emptyList();
}

TEST_F(FaxBook, TheDevicePasscodeFieldShowsOnlyMaskCharacters) {
    open();
    HWND passcode = control(4046);
    ASSERT_NE(passcode, nullptr);
    EXPECT_TRUE(GetWindowLongW(passcode, GWL_STYLE) & ES_PASSWORD);
    EXPECT_NE(SendMessageW(passcode, EM_GETPASSWORDCHAR, 0, 0), 0);
}

TEST_F(FaxBook, TheHistoryKeepsTenFilesAndDeletesTheNumbersAfterTheLast) {
    open();
    std::vector<WString> lines;
    for (int k = 0; k < 12; ++k) lines.push_back(WTEXT("C:\\book") + WString(1, WCHAR('a' + k)) + WTEXT(".qad"));
    EXPECT_EQ(PcFaxBookHistory_Save(page, WTEXT("C:\\chosen.qad"), lines.data(), int(lines.size())), 1);
    std::vector<WString> expected{WTEXT("C:\\chosen.qad")};
    expected.insert(expected.end(), lines.begin(), lines.begin() + 9);
    EXPECT_EQ(history(), expected);
    // A current choice already listed goes in once; blanks not at all.
    EXPECT_EQ(PcFaxBookHistory_Save(page, lines[1].c_str(), lines.data(), 3), 1);
    EXPECT_EQ(history(), std::vector<WString>(lines.begin(), lines.begin() + 3));
    EXPECT_EQ(PcFaxBookHistory_Save(page, WTEXT("   "), lines.data() + 5, 1), 1);
    EXPECT_EQ(history(), std::vector<WString>{lines[5]});
}

}  // namespace
