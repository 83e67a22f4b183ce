// libFuzzer entry of the book copies: arbitrary record bytes as a book the device or a PC-fax
// file handed over (counts, members beyond their room, texts without terminators) put into a
// BookCache, ordered, listed, searched and added from with every line selected, and each line
// shown in the details dialog (scripts/fuzz-run.sh drvui_book_fuzz). Byte 0: bit 0 the device
// book; bytes 1 and 2: the entry and group counts; then the records' bytes, and what is left over
// is the typed search.
#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "book_pages.h"
#include "book_sheet.h"
#include "drvmem.h"
#include "fax_book.h"
#include "module_paths.h"
#include "plat_ui.h"
#include "ui_list.h"
#include "wtext.h"

namespace {

template <class T> T* records(const uint8_t*& data, size_t& size, size_t count) {
    auto* out = static_cast<T*>(Mem_Alloc(sizeof(T) * std::max<size_t>(count, 1)));
    if (!out) return nullptr;
    std::memset(out, 0, sizeof(T) * std::max<size_t>(count, 1));
    const size_t take = std::min(size, sizeof(T) * count);
    std::memcpy(out, data, take);
    data += take;
    size -= take;
    return out;
}

HWND bookList() {
    static HWND list = CreateWindowExW(0, WTEXT("LISTBOX"), WTEXT(""), WS_POPUP | LBS_EXTENDEDSEL | LBS_HASSTRINGS, 0, 0,
                                       200, 200, nullptr, nullptr, nullptr, nullptr);
    return list;
}

INT_PTR CALLBACK quiet(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The details dialog from the resource module of the program, made at the first input.
HWND details() {
    static HWND dialog = [] {
        Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
        return CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(kBookDetailsDialogId), nullptr, quiet, 0);
    }();
    return dialog;
}

// Every line of the order in the details dialog: a group lists no more members than its record
// holds, a name no more than its field.
void showDetails(const BookCache& cache) {
    HWND members = GetDlgItem(details(), 4305);
    for (WORD k = 0; k < cache.entryCount + cache.groupCount; ++k) {
        const WORD token = cache.order[k];
        (void)SendMessageW(members, LB_RESETCONTENT, 0, 0);
        const int shown = BookDetails_Fill(details(), &cache, token);
        if (shown != (cache.device ? 0 : 1)) __builtin_trap();
        WCHAR name[100] = {};
        if (GetDlgItemTextW(details(), 4301, name, 100) > 33) __builtin_trap();
        const LRESULT listed = SendMessageW(members, LB_GETCOUNT, 0, 0);
        if (token >= kBookGroupToken && listed > BookCache_MemberCount(&cache, WORD(token - kBookGroupToken)))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 20)) return 0;
    if (!bookList() || !details()) __builtin_trap();  // the set-up itself failed: no input can be judged
    BookCache cache{};
    cache.device = data[0] & 1;
    cache.entryCount = std::min<WORD>(data[1], cache.device ? kDeviceBookEntriesMost : 255);
    cache.groupCount = std::min<WORD>(data[2], cache.device ? kDeviceBookGroupsMost : 255);
    data += 3;
    size -= 3;
    if (cache.device) {
        cache.faxEntries = records<CAbifFaxData>(data, size, cache.entryCount);
        cache.faxGroups = records<CAbifFaxGroupData>(data, size, cache.groupCount);
    } else {
        cache.myFaxEntries = records<CAbifMyFaxData>(data, size, cache.entryCount);
        cache.myFaxGroups = records<CAbifMyFaxGroupData>(data, size, cache.groupCount);
    }
    const bool made = cache.device ? cache.faxEntries && cache.faxGroups : cache.myFaxEntries && cache.myFaxGroups;
    if (made && BookCache_Order(&cache) == 1 && BookList_Fill(bookList(), &cache) == 1) {
        WCHAR typed[100] = {};
        std::memcpy(typed, data, std::min(size, sizeof typed - sizeof(WCHAR)));
        (void)BookList_Search(bookList(), &cache, typed);
        (void)SendMessageW(bookList(), LB_SETSEL, TRUE, -1);
        UiList* recipients = UiList_Create();
        if (recipients) {
            // Every question answered yes, so deferred members are added too; the record stays empty.
            plat::ui::ScriptedMessageBoxes boxes({}, IDYES);
            (void)BookDialog_AddSelected(nullptr, bookList(), nullptr, &cache, recipients);
            for (INT32 k = UiList_Count(recipients) - 1; k >= 0; --k) Mem_Free(UiList_At(recipients, k));
            (void)UiList_Destroy(&recipients);
        }
        for (WORD j = 0; j < cache.groupCount; ++j) (void)BookCache_MemberCount(&cache, j);
        showDetails(cache);
    }
    BookCache_Free(&cache);
    return 0;
}
