// libFuzzer entry of the book copies: arbitrary record bytes as a book the device or a PC-fax
// file handed over (counts, members beyond their room, texts without terminators) put into a
// BookCache, ordered, listed, searched and added from with every line selected, and each line
// shown in the details dialog (scripts/fuzz-run.sh drvui_book_fuzz). The adding runs on a sheet
// of the M714e printer, made once a process, so the recipients are checked as the book pages
// check them: duplicates asked about, a group's listed members deferred and asked about once.
// Byte 0: bit 0 the device book, bit 1 the questions answered No or Cancel (else Yes, then OK);
// bytes 1 and 2: the entry and group counts; then the records' bytes, and what is left over is
// the typed search.
#include <windows.h>
#include <winspool.h>
#include <winuser.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "book_pages.h"
#include "book_sheet.h"
#include "drvmem.h"
#include "fax_book.h"
#include "fuzz_sheet.h"
#include "module_paths.h"
#include "plat_ui.h"
#include "sheet_state.h"
#include "ui_list.h"
#include "ui_session.h"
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

INT_PTR CALLBACK quiet(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The sheet's window over the printer's settings, its book list and the details dialog.
struct Sheet {
    SheetState state{};
    SettingsSet source{};
    UiSession* session = nullptr;
    HWND window = nullptr;
    HWND book = nullptr;
    HWND details = nullptr;
};

// Made at the first input; null when it cannot be made.
Sheet* sheet() {
    static Sheet* made = []() -> Sheet* {
        auto* s = new Sheet;
        const WCHAR* name = WTEXT("M714e Office");
        if (!fuzz_sheet::openSheet(fuzz_sheet::addPrinter(name, WTEXT("FILE:")), name, &s->state, &s->source))
            return nullptr;
        s->session = UiSession_Alloc(nullptr, &s->state, &s->source, nullptr);
        if (!s->session) return nullptr;
        s->window = CreateWindowExW(0, WC_DIALOG, WTEXT(""), WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        if (!s->window) return nullptr;
        (void)SetWindowLongPtrW(s->window, DWLP_USER, reinterpret_cast<LONG_PTR>(s->session));
        s->book = CreateWindowExW(0, WTEXT("LISTBOX"), WTEXT(""), WS_CHILD | LBS_EXTENDEDSEL | LBS_HASSTRINGS, 0, 0, 200,
                                  200, s->window, nullptr, nullptr, nullptr);
        s->details = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(kBookDetailsDialogId), nullptr, quiet, 0);
        return s->book && s->details ? s : nullptr;
    }();
    return made;
}

// Every line of the order in the details dialog: a group lists no more members than its record
// holds, a name no more than its field.
void showDetails(HWND details, const BookCache& cache) {
    HWND members = GetDlgItem(details, 4305);
    for (WORD k = 0; k < cache.entryCount + cache.groupCount; ++k) {
        const WORD token = cache.order[k];
        (void)SendMessageW(members, LB_RESETCONTENT, 0, 0);
        const int shown = BookDetails_Fill(details, &cache, token);
        if (shown != (cache.device ? 0 : 1)) __builtin_trap();
        WCHAR name[100] = {};
        if (GetDlgItemTextW(details, 4301, name, 100) > 33) __builtin_trap();
        const LRESULT listed = SendMessageW(members, LB_GETCOUNT, 0, 0);
        if (token >= kBookGroupToken && listed > BookCache_MemberCount(&cache, WORD(token - kBookGroupToken)))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 20)) return 0;
    Sheet* s = sheet();
    if (!s) __builtin_trap();  // the set-up itself failed: no input can be judged
    BookCache cache{};
    cache.device = data[0] & 1;
    const bool no = data[0] & 2;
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
    if (made && BookCache_Order(&cache) == 1 && BookList_Fill(s->book, &cache) == 1) {
        WCHAR typed[100] = {};
        std::memcpy(typed, data, std::min(size, sizeof typed - sizeof(WCHAR)));
        (void)BookList_Search(s->book, &cache, typed);
        (void)SendMessageW(s->book, LB_SETSEL, TRUE, -1);
        UiList* recipients = UiList_Create();
        if (recipients) {
            {
                // A box on screen costs more than all the rest of an input, and a book of empty
                // records asks about nearly every one: only the first question is put on screen
                // and answered Yes, every later one is answered OK as it is asked, so deferred
                // members asked about first are added; or every question No or Cancel. The
                // record of the boxes goes with the answers, so no input leaves memory behind.
                plat::ui::ScriptedMessageBoxes answers(no ? std::vector<int>{} : std::vector<int>{IDYES},
                                                       no ? IDCANCEL : IDOK);
                (void)BookDialog_AddSelected(s->window, s->book, nullptr, &cache, recipients);
            }
            // The adding never lists more than the sheet takes.
            if (UiList_Count(recipients) > 30) __builtin_trap();
            for (INT32 k = UiList_Count(recipients) - 1; k >= 0; --k) Mem_Free(UiList_At(recipients, k));
            (void)UiList_Destroy(&recipients);
        }
        for (WORD j = 0; j < cache.groupCount; ++j) (void)BookCache_MemberCount(&cache, j);
        showDetails(s->details, cache);
    }
    BookCache_Free(&cache);
    return 0;
}
