// libFuzzer entry of the book copies: arbitrary record bytes as a book the device or a PC-fax
// file handed over (counts, members beyond their room, texts without terminators) put into a
// BookCache, ordered, listed, searched and added from with every line selected
// (scripts/fuzz-run.sh drvui_book_fuzz). Byte 0: bit 0 the device book; bytes 1 and 2: the
// entry and group counts; then the records' bytes, and what is left over is the typed search.
#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "book_sheet.h"
#include "drvmem.h"
#include "fax_book.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 20) || !bookList()) return 0;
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
    }
    BookCache_Free(&cache);
    return 0;
}
