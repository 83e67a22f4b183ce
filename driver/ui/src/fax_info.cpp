// The fax addressing record of a sheet and its block.
#include "fax_info.h"

#include <cstring>

#include "drvmem.h"
#include "faxlines.h"
#include "priv_blocks.h"

namespace {

// Frees every recipient from the last list index down to the first, each record then its node.
void freeRecipients(UiList* recipients) {
    for (INT32 k = UiList_Count(recipients) - 1; k >= 0; --k) {
        Mem_Free(UiList_At(recipients, k));
        (void)UiList_RemoveAt(recipients, k);
    }
}

}  // namespace

DirectFaxInfo* DirectFaxInfo_Create() {
    auto* info = static_cast<DirectFaxInfo*>(Mem_Alloc(sizeof(DirectFaxInfo)));
    if (!info) return nullptr;
    info->recipients = UiList_Create();
    if (!info->recipients) {
        Mem_Free(info);
        return nullptr;
    }
    return info;
}

int DirectFaxInfo_Clear(DirectFaxInfo* info) {
    if (!info) return 1;
    freeRecipients(info->recipients);
    UiList_Destroy(&info->recipients);
    Mem_Free(info);
    return 1;
}

int DirectFaxInfo_Copy(DirectFaxInfo* target, const DirectFaxInfo* source) {
    if (!target || !source || !source->recipients) return 0;
    std::memcpy(target->firstText, source->firstText, sizeof target->firstText);
    std::memcpy(target->secondText, source->secondText, sizeof target->secondText);
    if (!target->recipients) {
        target->recipients = UiList_Create();
        if (!target->recipients) return 0;
    }
    freeRecipients(target->recipients);
    const INT32 count = UiList_Count(source->recipients);
    for (INT32 k = 0; k < count; ++k) {
        const void* record = UiList_At(source->recipients, k);
        auto* copy = static_cast<BYTE*>(Mem_Alloc(kDfaxEntryBytes));
        if (!record || !copy) {
            Mem_Free(copy);
            return 0;
        }
        std::memcpy(copy, record, kDfaxEntryBytes);
        // Pushing in insertion order keeps the source's order.
        if (!UiList_Push(target->recipients, 0, kUiListAnySubkey, copy)) {
            Mem_Free(copy);
            return 0;
        }
    }
    return 1;
}

int DirectFaxInfo_ToBlock(HANDLE printer, DWORD, LPCWSTR path, const DirectFaxInfo* info) {
    if (!info || !info->recipients) return 0;
    const INT32 count = UiList_Count(info->recipients);
    // The block's length travels in 16 bits: a longer list would wrap it (FaxList_ToBlock refuses).
    if (count < 0 || count > INT32(kDfaxMaxEntries)) return 0;
    BYTE* block = nullptr;
    WORD length = 0;
    if (!FaxList_ToBlock(WORD(count), info, &block, &length)) return 0;
    (void)FaxSendList_Write(printer, path, block, length);  // the write's outcome is the reader's to find
    Mem_Free(block);
    return 1;
}
