// The address book sheet's pages as the user meets them: the device page over the book the
// stand-in device hands over, the PC-fax page over a book file bookport wrote, their buttons and
// search field, and their pictures with filled lists.
#include "fax_fixture.h"

#include <string>
#include <utility>
#include <vector>

#include "book_pages.h"
#include "fax_book.h"

using namespace fax_fixture;

namespace {

constexpr WORD kFidHighestEntry = 8207, kFidBookFile = 1799;
constexpr INT32 kBookFileBytes = 522;
const WCHAR kBookPath[] = WTEXT("C:\\book-pages.qad");
constexpr int kDeviceSearch = 4816, kDeviceBook = 4818, kDeviceRecipients = 4819, kDeviceAdd = 4811,
              kDeviceRemove = 4812;
constexpr int kPcFaxBook = 4510, kPcFaxRecipients = 4511, kPcFaxDetails = 4508;

class BookPages : public FaxPageSheet {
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
        close();
        emptyList();
        (void)DeleteFileW(kBookPath);
        (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, driverKey().c_str());
        plat::ui::clearMessageBoxCalls();
        FaxPageSheet::TearDown();
    }
    // The device page over the stand-in's book of the script.
    void openDevice(const char* script) {
        registerBookport(WTEXT("drvui_book_standin.dll"));
        HostSetting device("M714E_BOOK_STANDIN", script);
        open(kBookDeviceDialogId, kBookDevicePageIndex, BookDeviceDlg_Proc);
    }
    void listRecipients(const std::vector<FaxRecipient>& recipients) {
        for (const FaxRecipient& r : recipients) ASSERT_TRUE(push(fax()->recipients, r));
    }
    // The user clicks line `line` of the book list alone.
    void chooseLine(int id, int line) { ASSERT_TRUE(plat::ui::testing::choose(control(id), line)); }
    void press(int id) { ASSERT_TRUE(plat::ui::testing::click(control(id))); }
    bool enabled(int id) { return IsWindowEnabled(control(id)) != FALSE; }
    // A group of the members' Ids appended to the book file as bookport lays a group out.
    void appendGroup(const WString& name, const std::vector<WORD>& members) {
        std::vector<WORD> words{2, 900, 3};
        words.insert(words.end(), name.begin(), name.end());
        words.insert(words.end(), {3, 0, 0, 0, 0, 3, WORD(members.size()), 3});
        words.insert(words.end(), members.begin(), members.end());
        words.insert(words.end(), {3, 4});
        HANDLE file = CreateFileW(kBookPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        (void)SetFilePointer(file, 0, nullptr, FILE_END);
        DWORD wrote = 0;
        EXPECT_TRUE(WriteFile(file, words.data(), DWORD(words.size() * sizeof(WORD)), &wrote, nullptr));
        CloseHandle(file);
    }
    // The Ids bookport gave the book's entries, by name.
    std::vector<std::pair<WString, WORD>> entryIds() {
        BookCache cache{};
        std::vector<std::pair<WString, WORD>> out;
        if (PcFaxBook_Read(page, kBookPath, &cache))
            for (WORD k = 0; k < cache.entryCount; ++k)
                out.emplace_back(BookName(cache.myFaxEntries[k]), WORD(cache.myFaxEntries[k].Id));
        BookCache_Free(&cache);
        return out;
    }
    // The PC-fax book file written by bookport from the fax page's recipients, then the PC-fax
    // page over it with the details dialog's table.
    void openPcFax(const std::vector<FaxRecipient>& entries) {
        registerBookport();
        if (!entries.empty()) {
            open();
            if (HasFatalFailure()) return;
            listRecipients(entries);
            ASSERT_EQ(FaxRecipients_Rebuild(page, control(kFaxList), fax()->recipients), 1);
            (void)SendMessageW(control(kFaxList), LB_SETSEL, TRUE, -1);
            plat::ui::ScriptedMessageBoxes boxes({IDOK});
            ASSERT_EQ(PcFaxBook_AddSelected(page, control(kFaxList), fax()->recipients), 1);
            close();
            emptyList();
        }
        plat::ui::clearMessageBoxCalls();
        open(kBookPcFaxDialogId, kBookPcFaxPageIndex, BookPcFaxDlg_Proc, {kBookDetailsPageIndex});
    }
};

TEST_F(BookPages, ADeviceBookThatCannotBeReadLeavesTheBookControlsDisabled) {
    struct Case {
        const char* script;
        bool read;
        size_t lines;
        std::vector<WString> messages;
    } cases[] = {
        {"status=0x20000004", false, 0, {}},
        {"read=0x20000004", false, 0, {}},
        {"entries=201", false, 0, {loaded(5193)}},
        {"status=0x20000003", false, 0, {loaded(5194)}},
        {"entries=3,groups=1,members=2", true, 4, {}},
    };
    for (const Case& c : cases) {
        plat::ui::ScriptedMessageBoxes answers({IDOK});
        plat::ui::clearMessageBoxCalls();
        openDevice(c.script);
        if (HasFatalFailure()) return;
        EXPECT_EQ(boxTexts(), c.messages) << c.script;
        EXPECT_EQ(lines(kDeviceBook).size(), c.lines) << c.script;
        for (int id : {kDeviceBook, kDeviceSearch, 4825, 4826, 4822}) EXPECT_EQ(enabled(id), c.read) << c.script << " " << id;
        EXPECT_FALSE(enabled(kDeviceAdd)) << c.script;
        close();
    }
}

TEST_F(BookPages, ADeviceGroupWithAListedMemberAsksOnceAndThenForTheDuplicate) {
    struct Case {
        std::vector<int> answers;
        WString numbers;
        std::vector<UINT> asked;
    } cases[] = {
        {{IDNO}, WTEXT("03001,03002,03003"), {5207}},
        {{IDYES, IDOK}, WTEXT("03001,03002,03003,03001"), {5207, 5010}},
    };
    for (const Case& c : cases) {
        emptyList();
        listRecipients({recipient(WTEXT("03001"), WTEXT("Entry 1"))});
        // Member 4 names no entry of the three: it is passed over.
        openDevice("entries=3,groups=1,members=4");
        if (HasFatalFailure()) return;
        ASSERT_EQ(lines(kDeviceRecipients).size(), 1u);
        chooseLine(kDeviceBook, 3);  // the group sorts last
        plat::ui::ScriptedMessageBoxes answers(c.answers);
        plat::ui::clearMessageBoxCalls();
        press(kDeviceAdd);
        EXPECT_EQ(numbers(fax()->recipients), c.numbers);
        std::vector<WString> asked;
        for (UINT id : c.asked) asked.push_back(loaded(id));
        ASSERT_EQ(boxTexts().size(), asked.size());
        EXPECT_EQ(boxTexts()[0], asked[0]);
        if (asked.size() > 1) expectDuplicateQuestion(1, WTEXT("03001"), WTEXT("Entry 1"));
        EXPECT_EQ(lines(kDeviceRecipients).size(), UiList_Count(fax()->recipients));
        close();
    }
}

TEST_F(BookPages, AGroupThatWouldOverflowTheRecipientsIsRefusedWholeThroughTheAddButton) {
    std::vector<FaxRecipient> listed;
    for (int k = 0; k < 10; ++k) listed.push_back(recipient(WTEXT("0700") + WString(1, WCHAR('a' + k)), WTEXT("Listed")));
    listRecipients(listed);
    openDevice("entries=25,groups=1,members=25");
    if (HasFatalFailure()) return;
    chooseLine(kDeviceBook, 25);
    plat::ui::ScriptedMessageBoxes answers({IDOK});
    plat::ui::clearMessageBoxCalls();
    press(kDeviceAdd);
    EXPECT_EQ(boxTexts(), std::vector<WString>{loaded(5001)});
    EXPECT_EQ(UiList_Count(fax()->recipients), 10);
    EXPECT_EQ(lines(kDeviceRecipients).size(), 10u);
}

TEST_F(BookPages, TypedFirstLettersSelectTheFirstMatchingLineAndRemoveDeletesTheChosenRecipient) {
    openDevice("entries=12");
    if (HasFatalFailure()) return;
    struct Case {
        const WCHAR* typed;
        int line;
    } cases[] = {{WTEXT("ENTRY 1"), 0}, {WTEXT("entry 2"), 4}, {WTEXT("Entry 9"), 11}};
    for (const Case& c : cases) {
        (void)SendMessageW(control(kDeviceBook), LB_SETSEL, FALSE, -1);
        (void)SetDlgItemTextW(page, kDeviceSearch, c.typed);
        (void)plat::ui::testing::pump(page);
        EXPECT_EQ(SendMessageW(control(kDeviceBook), LB_GETSELCOUNT, 0, 0), 1) << c.line;
        EXPECT_GT(SendMessageW(control(kDeviceBook), LB_GETSEL, WPARAM(c.line), 0), 0) << c.line;
        EXPECT_TRUE(enabled(kDeviceAdd));
    }
    // The page's check searches as well: a line chosen by hand gives way to the one found.
    chooseLine(kDeviceBook, 0);
    EXPECT_EQ(walkItems(kMsgValidate, kBookDevicePageIndex, kHostChild), 0);
    EXPECT_EQ(SendMessageW(control(kDeviceBook), LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_GT(SendMessageW(control(kDeviceBook), LB_GETSEL, 11, 0), 0);
    // Line 11 ("Entry 9") is added, chosen on the right and removed again.
    plat::ui::ScriptedMessageBoxes answers({IDOK});
    press(kDeviceAdd);
    ASSERT_EQ(numbers(fax()->recipients), WTEXT("03009"));
    EXPECT_FALSE(enabled(kDeviceRemove));
    chooseLine(kDeviceRecipients, 0);
    EXPECT_TRUE(enabled(kDeviceRemove));
    press(kDeviceRemove);
    EXPECT_EQ(UiList_Count(fax()->recipients), 0);
    EXPECT_FALSE(enabled(kDeviceRemove));
    EXPECT_EQ(GetFocus(), control(kDeviceBook));
}

// The pages' pictures with filled lists pass the picture check; their lines, in the fixed-pitch
// face, lie inside their lists and a cut one ends in periods.
TEST_F(BookPages, TheDevicePagesPictureWithFilledListsPassesTheCheck) {
    installFaces();
    listRecipients({recipient(WTEXT("03001"), WTEXT("Entry 1")),
                    recipient(WTEXT("+44 20 7946 0958 1234"), WTEXT("Analytical Engine Society"))});
    openDevice("entries=8,groups=1,members=3");
    if (HasFatalFailure()) return;
    EXPECT_EQ(wholeLines(kDeviceBook).size(), 9u);
    const std::vector<WString> listed = wholeLines(kDeviceRecipients);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_NE(listed[1].find(WTEXT("...")), WString::npos);
    EXPECT_EQ(pictureVerdict(page, "book_device"), "ok\n");
}

TEST_F(BookPages, WithoutAPcFaxBookFileThePageSaysSoAndLeavesTheBookDisabled) {
    for (const WCHAR* path : {WTEXT(""), WTEXT("   ")}) {
        setText(kFidBookFile, path, kBookFileBytes);
        plat::ui::ScriptedMessageBoxes answers({IDOK, IDOK});
        openPcFax({});
        if (HasFatalFailure()) return;
        const std::vector<WString> shown = boxTexts();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0], loaded(5209));
        for (int id : {kPcFaxBook, 4507, 4535, 4534, 4526}) EXPECT_FALSE(enabled(id)) << id;
        close();
    }
}

TEST_F(BookPages, ThePcFaxPageListsTheBookAndItsDetailsShowTheChosenEntry) {
    installFaces();
    openPcFax({recipient(WTEXT("0302"), WTEXT("bert")), recipient(WTEXT("0301"), WTEXT("Anna")),
               recipient(WTEXT("0303"), WTEXT("Carl")), recipient(WString(45, WCHAR('4')), WTEXT("Dora"))});
    if (HasFatalFailure()) return;
    EXPECT_TRUE(boxTexts().empty());
    const std::vector<WString> book = wholeLines(kPcFaxBook);
    ASSERT_EQ(book.size(), 4u);
    EXPECT_EQ(book[0].substr(0, 4), WTEXT("Anna"));
    EXPECT_EQ(book[1].substr(0, 4), WTEXT("bert"));
    EXPECT_NE(book[3].find(WTEXT("...")), WString::npos) << "a long number ends in periods";
    listRecipients({recipient(WTEXT("+44 20 7946 0958 1234"), WTEXT("Typed"))});
    ASSERT_EQ(notify(PSN_SETACTIVE), 0);
    const std::vector<WString> listed = wholeLines(kPcFaxRecipients);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].find(WTEXT("...")), WString::npos);
    EXPECT_EQ(pictureVerdict(page, "book_pcfax"), "ok\n");

    EXPECT_FALSE(enabled(kPcFaxDetails));
    chooseLine(kPcFaxBook, 1);
    ASSERT_TRUE(enabled(kPcFaxDetails));
    std::vector<WString> texts;
    std::vector<bool> shown;
    std::string verdict;
    plat::ui::ScriptedModalSteps steps({[&](HWND details) {
        for (int id : {4301, 4302, 4304, 4320, 4303}) {
            WCHAR t[300] = {};
            (void)GetDlgItemTextW(details, id, t, 300);
            texts.emplace_back(t);
        }
        for (int id : {4302, 4304, 4320, 4303, 4318, 4305, 4316})
            shown.push_back(IsWindowVisible(GetDlgItem(details, id)) != FALSE);
        verdict = pictureVerdict(details, "book_details");
        (void)EndDialog(details, 1);
    }});
    press(kPcFaxDetails);
    EXPECT_EQ(texts, (std::vector<WString>{WTEXT("bert"), WTEXT("0302"), WTEXT(""), WTEXT(""), loaded(5065)}));
    // Number, company and note shown; the mode, its label, the members and their rule hidden.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false, false, false, false}));
    EXPECT_EQ(verdict, "ok\n");
}

TEST_F(BookPages, TheFaxPagesBookButtonOpensTheSheetWhoseAddingTheFaxPageShows) {
    openPcFax({recipient(WTEXT("0301"), WTEXT("Anna"))});
    if (HasFatalFailure()) return;
    close();
    open();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(enabled(kFaxBook));
    WString caption;
    bool bookPage = false;
    plat::ui::ScriptedMessageBoxes answers({IDOK});
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        WCHAR t[100] = {};
        (void)GetWindowTextW(sheet, t, 100);
        caption = t;
        HWND current = PropSheet_GetCurrentPageHwnd(sheet);
        bookPage = GetDlgItem(current, kPcFaxBook) != nullptr;
        if (plat::ui::testing::choose(GetDlgItem(current, kPcFaxBook), 0))
            (void)plat::ui::testing::click(GetDlgItem(current, 4506));
        (void)plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_OK));
    }});
    press(kFaxBook);
    EXPECT_EQ(caption, loaded(4652));
    EXPECT_TRUE(bookPage);
    EXPECT_EQ(numbers(fax()->recipients), WTEXT("0301"));
    EXPECT_EQ(lines().size(), 1u);
}

// The book button and the book sheet's details button each let the fax page's next leave step
// pass a typed number once: within the sheet the page is first left so that only the details
// button can have set the flag again.
TEST_F(BookPages, TheBookAndDetailsButtonsLetTheNextLeaveStepPassTheTypedNumberOnce) {
    openPcFax({recipient(WTEXT("0301"), WTEXT("Anna"))});
    if (HasFatalFailure()) return;
    close();
    open();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(plat::ui::testing::type(control(kFaxNumber), WTEXT("0123")));
    for (const bool details : {false, true}) {
        LRESULT leftInside = -1;
        std::vector<plat::ui::ModalStep> script{[&](HWND sheet) {
            if (details) {
                HWND current = PropSheet_GetCurrentPageHwnd(sheet);
                leftInside = notify(PSN_KILLACTIVE);
                (void)plat::ui::testing::choose(GetDlgItem(current, kPcFaxBook), 0);
                (void)plat::ui::testing::click(GetDlgItem(current, kPcFaxDetails));
            }
            (void)plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_CANCEL));
        }};
        if (details) script.push_back([](HWND box) { (void)EndDialog(box, 1); });
        {
            plat::ui::ScriptedModalSteps steps(std::move(script));
            press(kFaxBook);
        }
        if (details) {
            EXPECT_EQ(leftInside, 0) << "the book button's own skip";
        }
        plat::ui::clearMessageBoxCalls();
        EXPECT_EQ(notify(PSN_KILLACTIVE), 0) << details;
        EXPECT_TRUE(boxTexts().empty()) << details;
        plat::ui::ScriptedMessageBoxes boxes({IDCANCEL});
        EXPECT_EQ(notify(PSN_KILLACTIVE), 1) << details;
        EXPECT_EQ(boxTexts(), std::vector<WString>{loaded(5005)}) << details;
    }
}

TEST_F(BookPages, APcFaxGroupOfTwentyFiveWithTenListedIsRefusedWholeAndItsDetailsListItsMembers) {
    (void)installScreenFont();
    std::vector<FaxRecipient> entries;
    for (int k = 0; k < 25; ++k)
        entries.push_back(recipient(WTEXT("0400") + WString(1, WCHAR('a' + k)), WTEXT("Member ") + WString(1, WCHAR('A' + k))));
    openPcFax(entries);
    if (HasFatalFailure()) return;
    std::vector<WORD> ids;
    for (const auto& [name, id] : entryIds()) ids.push_back(id);
    ASSERT_EQ(ids.size(), 25u);
    ids.push_back(999);  // names no entry: left out of the details
    close();
    appendGroup(WTEXT("Everyone"), ids);
    std::vector<FaxRecipient> listed;
    for (int k = 0; k < 10; ++k) listed.push_back(recipient(WTEXT("0700") + WString(1, WCHAR('a' + k)), WTEXT("Listed")));
    listRecipients(listed);
    open(kBookPcFaxDialogId, kBookPcFaxPageIndex, BookPcFaxDlg_Proc, {kBookDetailsPageIndex});
    if (HasFatalFailure()) return;
    ASSERT_EQ(lines(kPcFaxBook).size(), 26u);
    chooseLine(kPcFaxBook, 0);  // "Everyone" sorts first
    {
        plat::ui::ScriptedMessageBoxes answers({IDOK});
        plat::ui::clearMessageBoxCalls();
        press(4506);
        EXPECT_EQ(boxTexts(), std::vector<WString>{loaded(5001)});
        EXPECT_EQ(UiList_Count(fax()->recipients), 10);
    }
    WString name;
    int members = -1;
    WString first;
    std::vector<bool> shown;
    std::string verdict;
    plat::ui::ScriptedModalSteps steps({[&](HWND details) {
        WCHAR t[100] = {};
        (void)GetDlgItemTextW(details, 4301, t, 100);
        name = t;
        HWND list = GetDlgItem(details, 4305);
        members = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
        (void)SendMessageW(list, LB_GETTEXT, 0, LPARAM(t));
        first = t;
        for (int id : {4305, 4302, 4304, 4303, 4311, 4316, 4317, 4318, 4319})
            shown.push_back(IsWindowVisible(GetDlgItem(details, id)) != FALSE);
        verdict = pictureVerdict(details, "book_group_details");
        (void)EndDialog(details, 1);
    }});
    press(kPcFaxDetails);
    EXPECT_EQ(name, WTEXT("Everyone"));
    EXPECT_EQ(members, 25);
    EXPECT_EQ(first.substr(0, 9), WTEXT("Member A\t"));
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false, false, false, false, false, false}));
    EXPECT_EQ(verdict, "ok\n");
}

}  // namespace
