// The fax addressing record of a sheet and its block.
#include "fax_info.h"

#include <cstring>
#include <vector>

#include "ctl_event.h"
#include "drvdma.h"
#include "drvmem.h"
#include "faxlines.h"
#include "priv_blocks.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_session.h"

namespace {

constexpr WORD kKindWord = 3, kKindText = 6;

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
    if (count < 0) return 0;
    // The writer refuses a list its 16-bit block size cannot hold; a count beyond 16 bits is
    // handed on as one it refuses, so that it cannot wrap to a small one.
    const WORD n = count > 0xFFFF ? WORD(0xFFFF) : WORD(count);
    BYTE* block = nullptr;
    WORD length = 0;
    if (!FaxList_ToBlock(n, info, &block, &length)) return 0;
    const int written = FaxSendList_Write(printer, path, block, length);
    Mem_Free(block);
    return written;
}

int FaxSetting_ReadText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, WCHAR* field, DWORD units) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, devmode, settings, &kind, &size, &value) != 0 || kind != kKindText) return 0;
    const auto* text = reinterpret_cast<const WCHAR*>(UINT_PTR(value));
    DWORD n = 0;
    const DWORD room = size > 0 ? DWORD(size) / sizeof(WCHAR) : 0;  // a setting's text need not be terminated
    while (text && n + 1 < units && n < room && text[n]) {
        field[n] = text[n];
        ++n;
    }
    field[n] = 0;
    return 1;
}

int FaxSetting_WriteText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, const WCHAR* field, DWORD units) {
    if (!field || !units) return 0;
    std::vector<WCHAR> copy(units, 0);
    DWORD n = 0;
    while (n + 1 < units && field[n]) ++n;
    std::memcpy(copy.data(), field, n * sizeof(WCHAR));
    const WCHAR* value = copy.data();
    return DrvDmaSetValue(id, devmode, settings, kKindText, INT32(units * sizeof(WCHAR)), &value) == 0 ? 1 : 0;
}

int FaxSetting_ReadNumber(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, UINT64* value) {
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    return DrvDmaGetValue(id, devmode, settings, &kind, &size, value) == 0 ? 1 : 0;
}

DirectFaxInfo* Dlg_GetDirectFaxInfo(HWND dialog) {
    UiSession* session = Dlg_GetUserData(dialog);
    return session ? session->working.fax : nullptr;
}

int FaxRecipient_FromDevmode(DrvDevmode* devmode, PrinterDataBlock* settings, FaxRecipient* recipient) {
    if (!devmode || !recipient) return 0;
    std::memset(recipient, 0, sizeof *recipient);
    if (!FaxSetting_ReadText(devmode, settings, kFidFaxNumber, recipient->number, kRecipientNumberUnits)) return 0;
    if (!FaxSetting_ReadText(devmode, settings, kFidFaxName, FaxRecipient_Name(recipient), kRecipientNameUnits))
        return 0;
    // The second text of a typed recipient is its name, not the entry's own second text.
    std::memcpy(FaxRecipient_SecondText(recipient), FaxRecipient_Name(recipient), kRecipientNameUnits * sizeof(WCHAR));
    UINT64 mode = 0;
    if (!FaxSetting_ReadNumber(devmode, settings, kFidFaxMode, &mode)) return 0;
    recipient->item3Selector = WORD(mode);
    return 1;
}

int FaxRecipient_ToDevmode(CtlEvent* event, const FaxRecipient* recipient) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!recipient || !CtlEvent_GetDevmodePair(event, &devmode, &settings)) return 0;
    const UINT64 mode = recipient->item3Selector;
    return FaxSetting_WriteText(devmode, settings, kFidFaxNumber, recipient->number, kRecipientNumberUnits) &&
                   FaxSetting_WriteText(devmode, settings, kFidFaxName, FaxRecipient_Name(recipient),
                                        kRecipientNameUnits) &&
                   DrvDmaSetValue(kFidFaxMode, devmode, settings, kKindWord, 2, &mode) == 0
               ? 1
               : 0;
}

bool FaxRecipient_IsSame(const FaxRecipient* a, const FaxRecipient* b) {
    if (!a || !b) return false;
    const auto equal = [](const WCHAR* x, const WCHAR* y, DWORD units) {
        for (DWORD k = 0; k < units; ++k) {
            if (x[k] != y[k]) return false;
            if (!x[k]) return true;
        }
        return true;
    };
    return equal(a->number, b->number, kRecipientNumberUnits) &&
           equal(FaxRecipient_Name(a), FaxRecipient_Name(b), kRecipientNameUnits);
}
