// The book pages' lists over a book copied by hand into a BookCache: groups that would overflow
// the recipients refused whole, members already listed asked about once, members that name no
// entry passed over, and the typed first letters selecting the first line that begins with them.
#include "fax_fixture.h"

#include <string>
#include <utility>
#include <vector>

#include "book_sheet.h"
#include "fax_book.h"

using namespace fax_fixture;

namespace {

struct Group {
    WString name;
    std::vector<WORD> members;
};

template <class T> T* zeroed(size_t n) {
    auto* p = static_cast<T*>(Mem_Alloc(sizeof(T) * std::max<size_t>(n, 1)));
    if (p) std::memset(p, 0, sizeof(T) * std::max<size_t>(n, 1));
    return p;
}

class BookSheet : public FaxPageSheet {
protected:
    void SetUp() override {
        FaxPageSheet::SetUp();
        if (HasFatalFailure()) return;
        state.permission = 1;
        setNumber(8207, 200);
        open();
        if (HasFatalFailure()) return;
        book = CreateWindowExW(0, WTEXT("LISTBOX"), WTEXT(""),
                               WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_HASSTRINGS | LBS_NOTIFY, 0, 0, 200, 200, page,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(book, nullptr);
        plat::ui::clearMessageBoxCalls();
    }
    void TearDown() override {
        BookCache_Free(&cache);
        emptyList();
        plat::ui::clearMessageBoxCalls();
        FaxPageSheet::TearDown();
    }
    // Entries numbered from 1 by Id; the order lists the entries, then the groups.
    void makeBook(bool device, const std::vector<std::pair<WString, WString>>& entries, const std::vector<Group>& groups) {
        BookCache_Free(&cache);
        cache.device = device;
        cache.entryCount = WORD(entries.size());
        cache.groupCount = WORD(groups.size());
        if (device) {
            cache.faxEntries = zeroed<CAbifFaxData>(entries.size());
            cache.faxGroups = zeroed<CAbifFaxGroupData>(groups.size());
        } else {
            cache.myFaxEntries = zeroed<CAbifMyFaxData>(entries.size());
            cache.myFaxGroups = zeroed<CAbifMyFaxGroupData>(groups.size());
        }
        for (size_t k = 0; k < entries.size(); ++k) {
            if (device) {
                cache.faxEntries[k].Id = WORD(k + 1);
                BookSetName(cache.faxEntries[k], entries[k].first);
                BookSetNumber(cache.faxEntries[k], entries[k].second);
            } else {
                cache.myFaxEntries[k].Id = WORD(k + 1);
                BookSetName(cache.myFaxEntries[k], entries[k].first);
                BookSetNumber(cache.myFaxEntries[k], entries[k].second);
            }
        }
        for (size_t j = 0; j < groups.size(); ++j) {
            if (device) {
                BookSetName(cache.faxGroups[j], groups[j].name);
                cache.faxGroups[j].MemberCount = WORD(groups[j].members.size());
                for (size_t m = 0; m < groups[j].members.size(); ++m) cache.faxGroups[j].Members[m] = groups[j].members[m];
            } else {
                BookSetName(cache.myFaxGroups[j], groups[j].name);
                cache.myFaxGroups[j].MemberCount = WORD(groups[j].members.size());
                for (size_t m = 0; m < std::min<size_t>(groups[j].members.size(), 30); ++m)
                    cache.myFaxGroups[j].Members[m] = groups[j].members[m];
            }
        }
        cache.order = zeroed<WORD>(entries.size() + groups.size());
        for (size_t k = 0; k < entries.size(); ++k) cache.order[k] = WORD(k);
        for (size_t j = 0; j < groups.size(); ++j) cache.order[entries.size() + j] = WORD(kBookGroupToken + j);
        ASSERT_EQ(BookList_Fill(book, &cache), 1);
    }
    void select(std::initializer_list<int> lines) {
        (void)SendMessageW(book, LB_SETSEL, FALSE, -1);
        for (int k : lines) (void)SendMessageW(book, LB_SETSEL, TRUE, k);
    }
    void listRecipients(int n) {
        for (int k = 0; k < n; ++k)
            ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("0700") + WString(1, WCHAR('a' + k)), WTEXT("Listed"))));
        ASSERT_EQ(FaxRecipients_Rebuild(page, control(kFaxList), fax()->recipients), 1);
    }
    int add() { return BookDialog_AddSelected(page, book, control(kFaxList), &cache, fax()->recipients); }
    std::vector<WString> boxes() { return boxTexts(); }

    HWND book = nullptr;
    BookCache cache{};
};

TEST_F(BookSheet, AGroupThatWouldOverflowTheRecipientsIsRefusedWhole) {
    std::vector<std::pair<WString, WString>> entries;
    std::vector<WORD> members;
    for (int k = 0; k < 25; ++k) {
        entries.emplace_back(WTEXT("Member ") + WString(1, WCHAR('A' + k)), WTEXT("0400") + WString(1, WCHAR('a' + k)));
        members.push_back(WORD(k + 1));
    }
    for (bool device : {false, true}) {
        emptyList();
        makeBook(device, entries, {{WTEXT("Everyone"), members}});
        listRecipients(10);
        select({25});
        plat::ui::ScriptedMessageBoxes answers({IDOK});
        plat::ui::clearMessageBoxCalls();
        EXPECT_EQ(add(), 0) << device;
        EXPECT_EQ(boxes(), std::vector<WString>{loaded(5001)}) << device;
        EXPECT_EQ(UiList_Count(fax()->recipients), 10) << device;
    }
}

TEST_F(BookSheet, MembersAlreadyListedAreAskedAboutOnceThenOneByOne) {
    struct Case {
        std::vector<int> answers;
        WString numbers;
        size_t asked;
    } cases[] = {
        {{IDNO}, WTEXT("0301,0302,0303"), 1},
        {{IDYES, IDOK}, WTEXT("0301,0302,0303,0301"), 2},
        {{IDYES, IDCANCEL}, WTEXT("0301,0302,0303"), 2},
    };
    for (const Case& c : cases) {
        emptyList();
        ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("0301"), WTEXT("Anna"))));
        ASSERT_EQ(FaxRecipients_Rebuild(page, control(kFaxList), fax()->recipients), 1);
        // Member 9 names no entry.
        makeBook(true, {{WTEXT("Anna"), WTEXT("0301")}, {WTEXT("Bert"), WTEXT("0302")}, {WTEXT("Carl"), WTEXT("0303")}},
                 {{WTEXT("Team"), {1, 9, 2, 3}}});
        select({3});
        plat::ui::ScriptedMessageBoxes answers(c.answers);
        plat::ui::clearMessageBoxCalls();
        EXPECT_EQ(add(), 1);
        EXPECT_EQ(numbers(fax()->recipients), c.numbers);
        const std::vector<WString> asked = boxes();
        ASSERT_EQ(asked.size(), c.asked);
        EXPECT_EQ(asked[0], loaded(5207));
        EXPECT_EQ(plat::ui::messageBoxCalls()[0].type, UINT(MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2));
        if (c.asked > 1) expectDuplicateQuestion(1, WTEXT("0301"), WTEXT("Anna"));
    }
}

TEST_F(BookSheet, TypedFirstLettersSelectTheFirstLineBeginningWithThemInAnyCase) {
    makeBook(false, {{WTEXT("anna"), WTEXT("1")}, {WTEXT("Bert"), WTEXT("2")}, {WTEXT("bertram"), WTEXT("3")}, {WTEXT("Carl"), WTEXT("4")}},
             {{WTEXT("BERLIN OFFICE"), {1}}});
    struct Case {
        const WCHAR* typed;
        int from;
        int found;
    } cases[] = {
        {WTEXT("BER"), -1, 1}, {WTEXT("bertr"), -1, 2}, {WTEXT("c"), -1, 3},
        {WTEXT("berl"), -1, 4}, {WTEXT("ber"), 2, 2}, {WTEXT("x"), -1, -1}, {WTEXT("anna k"), -1, -1},
    };
    for (const Case& c : cases) {
        select({});
        if (c.from >= 0) select({c.from});
        EXPECT_EQ(BookList_Search(book, &cache, c.typed), c.found) << c.found;
        if (c.found < 0) continue;
        EXPECT_EQ(SendMessageW(book, LB_GETSELCOUNT, 0, 0), 1);
        EXPECT_EQ(SendMessageW(book, LB_GETSEL, WPARAM(c.found), 0), TRUE);
    }
}

}  // namespace
