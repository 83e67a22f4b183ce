// The book pages' lists and their adding step. A line's token is checked against the cache
// before it is used: the cache holds what a file or the device handed over.
#include "book_sheet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fax_page.h"
#include "fax_recipients.h"
#include "module_paths.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr UINT kStrCaption = 265, kStrGroupMark = 4653, kMsgListFull = 5001, kMsgMembersListed = 5207;
constexpr int kRecipientsMost = 30, kSearchMost = 80;

bool isEntry(const BookCache* cache, WORD token) { return token < kBookGroupToken && token < cache->entryCount; }
bool isGroup(const BookCache* cache, WORD token) {
    return token >= kBookGroupToken && WORD(token - kBookGroupToken) < cache->groupCount;
}

WString nameOf(const BookCache* cache, WORD token) {
    if (isEntry(cache, token))
        return cache->device ? BookName(cache->faxEntries[token]) : BookName(cache->myFaxEntries[token]);
    if (isGroup(cache, token)) {
        const WORD j = WORD(token - kBookGroupToken);
        return cache->device ? BookName(cache->faxGroups[j]) : BookName(cache->myFaxGroups[j]);
    }
    return {};
}

const void* entryRecord(const BookCache* cache, WORD index) {
    if (index >= cache->entryCount) return nullptr;
    return cache->device ? static_cast<const void*>(&cache->faxEntries[index])
                         : static_cast<const void*>(&cache->myFaxEntries[index]);
}

// The first entry with the member's Id, or null.
const void* memberRecord(const BookCache* cache, WORD id) {
    for (WORD k = 0; k < cache->entryCount; ++k)
        if ((cache->device ? cache->faxEntries[k].Id : cache->myFaxEntries[k].Id) == id) return entryRecord(cache, k);
    return nullptr;
}

WORD memberId(const BookCache* cache, WORD group, WORD k) {
    return cache->device ? cache->faxGroups[group].Members[k] : cache->myFaxGroups[group].Members[k];
}

std::vector<int> selectedLines(HWND list) {
    const LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
    std::vector<int> lines(size_t(std::max<LRESULT>(count, 0)), 0);
    if (lines.empty()) return lines;
    const LRESULT got = SendMessageW(list, LB_GETSELITEMS, WPARAM(lines.size()), LPARAM(lines.data()));
    lines.resize(size_t(std::max<LRESULT>(got, 0)));
    std::sort(lines.begin(), lines.end());
    return lines;
}

WORD tokenAt(HWND list, int line) { return WORD(SendMessageW(list, LB_GETITEMDATA, WPARAM(line), 0)); }

WString loadText(UINT id) {
    WCHAR text[256] = {};
    const int n = LoadStringW(ResModule_Get(), id, text, 256);
    return n > 0 ? WString(text, size_t(n)) : WString();
}

// One record as a recipient: 1 added, 0 passed over (the caller goes on), -1 the adding ends.
int addRecord(HWND dialog, HWND recipientList, UiList* recipients, const void* record, int mode, bool defer,
              std::vector<const void*>* deferred) {
    FaxRecipient r{};
    int out = 0;
    if (FaxRecipient_FromBookEntry(dialog, &r, record, recipients, mode, &out, defer))
        return FaxRecipients_Add(dialog, recipientList, recipients, &r) ? 1 : -1;
    if (out == kBookOutDeferred && deferred) {
        deferred->push_back(record);
        return 0;
    }
    return out == kBookOutSkipped ? 0 : -1;
}

}  // namespace

int BookList_Fill(HWND list, const BookCache* cache) {
    if (!list || !cache) return 0;
    (void)SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const WString groupMark = loadText(kStrGroupMark);
    // The fax page's columns: a book line lines up with the recipient lines beside it.
    int numberWidth = 0, nameWidth = 0;
    FaxList_ColumnWidths(GetParent(list), &numberWidth, &nameWidth);
    const int lines = int(cache->entryCount) + cache->groupCount;
    for (int k = 0; k < lines && cache->order; ++k) {
        const WORD token = cache->order[k];
        WString line = Text_FitColumn(nameOf(cache, token).c_str(), nameWidth, true) + WTEXT(" ");
        if (isEntry(cache, token)) {
            const WString number = cache->device ? BookNumber(cache->faxEntries[token])
                                                 : BookNumber(cache->myFaxEntries[token]);
            line += Text_FitColumn(number.c_str(), numberWidth, false);
        } else if (isGroup(cache, token)) {
            line += groupMark;
        } else {
            continue;
        }
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, LPARAM(line.c_str()));
        if (at < 0) return 0;
        (void)SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(token));
    }
    return 1;
}

int BookList_Search(HWND list, const BookCache* cache, LPCWSTR typed) {
    if (!list || !cache || !typed || !typed[0]) return -1;
    WString wanted(typed);
    if (wanted.size() > size_t(kSearchMost)) wanted.resize(kSearchMost);
    const int lines = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    const std::vector<int> selected = selectedLines(list);
    const int from = selected.empty() ? 0 : selected.front();
    for (int k = from; k < lines; ++k) {
        WString name = nameOf(cache, tokenAt(list, k));
        if (name.size() < wanted.size()) continue;
        name.resize(wanted.size());
        if (lstrcmpiW(name.c_str(), wanted.c_str()) != 0) continue;
        (void)SendMessageW(list, LB_SETSEL, FALSE, LPARAM(-1));
        (void)SendMessageW(list, LB_SETSEL, TRUE, LPARAM(k));
        (void)SendMessageW(list, LB_SETTOPINDEX, WPARAM(k), 0);
        return k;
    }
    return -1;
}

int BookDialog_AddSelected(HWND dialog, HWND bookList, HWND recipientList, const BookCache* cache,
                           UiList* recipients) {
    if (!bookList || !cache || !recipients) return 0;
    const std::vector<int> lines = selectedLines(bookList);
    const int r = int(UiList_Count(recipients));
    if (cache->device && int(lines.size()) + r > kRecipientsMost) {
        (void)Res_MessageBox(dialog, int(kStrCaption), nullptr, MB_OK | MB_ICONWARNING, int(kMsgListFull), nullptr);
        return 0;
    }
    int adding = 0;
    for (size_t k = 0; k < lines.size() && adding <= kRecipientsMost; ++k) {
        const WORD token = tokenAt(bookList, lines[k]);
        adding += isGroup(cache, token) ? BookCache_MemberCount(cache, WORD(token - kBookGroupToken)) : 1;
    }
    if (r + adding > kRecipientsMost) {
        (void)Res_MessageBox(dialog, int(kStrCaption), nullptr, MB_OK | MB_ICONWARNING, int(kMsgListFull), nullptr);
        return 0;
    }
    const int mode = cache->device ? kBookModeDevice : kBookModePcFax;
    for (int line : lines) {
        const WORD token = tokenAt(bookList, line);
        if (isEntry(cache, token)) {
            if (addRecord(dialog, recipientList, recipients, entryRecord(cache, token), mode, false, nullptr) < 0)
                return 0;
            continue;
        }
        if (!isGroup(cache, token)) continue;
        const WORD group = WORD(token - kBookGroupToken);
        std::vector<const void*> deferred;
        const WORD members = BookCache_MemberCount(cache, group);
        for (WORD m = 0; m < members; ++m) {
            const void* record = memberRecord(cache, memberId(cache, group, m));
            if (record && addRecord(dialog, recipientList, recipients, record, mode, true, &deferred) < 0) return 0;
        }
        if (deferred.empty()) continue;
        const int answer = Res_MessageBox(dialog, int(kStrCaption), nullptr, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2,
                                          int(kMsgMembersListed), nullptr);
        if (answer != IDYES) continue;
        for (const void* record : deferred)
            if (addRecord(dialog, recipientList, recipients, record, mode, false, nullptr) < 0) return 0;
    }
    return 1;
}
