#include "devmode_convert.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "devmode_merge.h"
#include "devmode_upgrade.h"
#include "drvmem.h"
#include "faxlines.h"
#include "feature_defaults.h"
#include "printer_info.h"
#include "priv_blocks.h"
#include "profile_rules.h"
#include "wtext.h"

namespace {

constexpr DWORD kFaxTagBytes = 16, kFaxFirstTextAt = 18, kFaxSecondTextAt = 100;
constexpr WCHAR kFaxTag[] = WTEXT("DFAX001");
static_assert(sizeof kFaxTag == kFaxTagBytes);
static_assert(kFaxFirstTextAt + kFaxFirstTextUnits * sizeof(WCHAR) == kFaxSecondTextAt);
static_assert(kFaxSecondTextAt + kFaxSecondTextUnits * sizeof(WCHAR) == kDfaxHeadBytes);

// A text of at most `units` code units (terminator included) into `to`; the terminator is
// always written.
void putText(BYTE* to, const WCHAR* text, DWORD units) {
    DWORD n = 0;
    while (n + 1 < units && text[n]) ++n;
    std::memcpy(to, text, n * sizeof(WCHAR));
    std::memset(to + n * sizeof(WCHAR), 0, sizeof(WCHAR));
}

void getText(WCHAR* to, const BYTE* from, DWORD units) {
    DWORD n = 0;
    for (; n + 1 < units; ++n) {
        WCHAR c;
        std::memcpy(&c, from + n * sizeof(WCHAR), sizeof c);
        if (!c) break;
        to[n] = c;
    }
    to[n] = 0;
}

int convertDefault(LPCWSTR printerName, DddHandle* handle, DrvDevmode* out) {
    auto work = std::make_unique<DrvDevmode>();
    bool ok = Devmode_FillDefaults(handle, work.get(), nullptr, printerName) == 1;
    auto block = std::make_unique<PrinterDataBlock>();
    HANDLE printer = nullptr;
    if (ok && OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) {
        ok = PrinterData_GetUpgraded(printer, block.get(), handle) == 1 &&
             Paper_Normalize(handle, printer, work.get(), block.get()) == 1;
        ClosePrinter(printer);
    } else {
        ok = false;
    }
    Devmode_Copy(out, work.get(), 1);
    return ok ? kConvertDefaults : kConvertFailed;
}

}  // namespace

int Devmode_Convert(LPCWSTR printerName, DddHandle* handle, const void* in, DWORD inBytes, DrvDevmode* out,
                    DWORD* size, int mode) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kConvertFailed;
    }
    if (!handle || (mode != kConvertDevmode && mode != kConvertDefault)) return kConvertFailed;
    const DWORD needed = Devmode_Size(1);
    if (*size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return kConvertTooSmall;
    }
    *size = needed;
    if (!out) return kConvertFailed;
    if (mode == kConvertDefault) return convertDefault(printerName, handle, out);
    if (!in) return kConvertFailed;
    switch (Devmode_Upgrade(in, inBytes, out, printerName, handle)) {
        case kUpgradeDone: return kConvertUpgraded;
        case kUpgradeCopied: return kConvertUnchanged;
        case kUpgradeDefaults: return kConvertDefaults;
        default: return kConvertFailed;
    }
}

PRINTER_INFO_2W* Devmode_ForPrinter(HANDLE printer, DddHandle* description, DrvDevmode* dst, WORD* sizeWord,
                                    int* ok) {
    if (ok) *ok = 0;
    if (!printer || !description || !dst) return nullptr;
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(Printer_GetInfo(printer, 2));
    if (!info) return nullptr;
    auto fresh = std::make_unique<DrvDevmode>();
    const BYTE* source = reinterpret_cast<const BYTE*>(info->pDevMode);
    DWORD sourceBytes = 0;
    if (source) {
        // The spooler's copy lies inside the block it handed out: its size words are read only
        // when they lie there, and it is taken only as far as the block goes.
        const SIZE_T block = Mem_GetSize(info);
        const SIZE_T at = SIZE_T(source - reinterpret_cast<const BYTE*>(info));
        const SIZE_T room = at < block ? block - at : 0;
        WORD s = 0, e = 0;
        if (room >= offsetof(DrvPublicMode, dmFields)) {
            std::memcpy(&s, source + offsetof(DrvPublicMode, dmSize), 2);
            std::memcpy(&e, source + offsetof(DrvPublicMode, dmDriverExtra), 2);
        }
        sourceBytes = DWORD(std::min<SIZE_T>(DWORD(s) + e, room));
    }
    if (!source || !sourceBytes) {
        if (Devmode_FillDefaults(description, fresh.get(), nullptr, info->pPrinterName) != 1) {
            Mem_Free(info);
            return nullptr;
        }
        // The defaults take the paper size of the user's country but the form name of the
        // description: the name is made the paper's again, as the default conversion does, or
        // the job would print on the form while the application is told the paper.
        auto settings = std::make_unique<PrinterDataBlock>();
        if (PrinterData_GetUpgraded(printer, settings.get(), description) == 1)
            (void)Paper_Normalize(description, printer, fresh.get(), settings.get());  // failing: as built
        source = reinterpret_cast<const BYTE*>(fresh.get());
        sourceBytes = kDrvWorkingSize;
    }
    DWORD room = kDrvWorkingSize;
    const int r = Devmode_Convert(info->pPrinterName, description, source, sourceBytes, dst, &room, kConvertDevmode);
    if (r != kConvertUpgraded && r != kConvertUnchanged && r != kConvertDefaults) {
        Mem_Free(info);
        return nullptr;
    }
    // The device settings come with the printer's own device mode when it carries them.
    if (r == kConvertUnchanged && sourceBytes >= kDrvWorkingSize) std::memcpy(dst->ndev, source + kDrvNdevOffset, kDrvNdevSize);
    else (void)Ndev_LoadDefaults(printer, dst->ndev);  // fills built-in defaults where the printer has none
    (void)Profile_ApplyRules(description->cfgProfile, dst, nullptr, 1);  // only narrows; none: values stand
    info->pDevMode = reinterpret_cast<LPDEVMODEW>(dst);
    if (sizeWord) *sizeWord = WORD(kDrvWorkingSize);
    if (ok) *ok = 1;
    return info;
}

int FaxList_ToBlock(WORD n, const DirectFaxInfo* fax, BYTE** block, WORD* length) {
    if (block) *block = nullptr;
    if (length) *length = 0;
    // The block's length travels in 16 bits: more recipients would wrap it.
    if (!fax || !block || !length || n > kDfaxMaxEntries) return 0;
    std::vector<const BYTE*> records;
    if (n) {
        UiListNode* cursor = nullptr;
        for (void* d = UiList_First(fax->recipients, &cursor); d && records.size() < n; d = UiList_Next(cursor, &cursor))
            records.push_back(static_cast<const BYTE*>(d));
        if (records.size() < n) return 0;
    }
    const DWORD bytes = kDfaxHeadBytes + kDfaxEntryBytes * n;
    auto* out = static_cast<BYTE*>(Mem_Alloc(bytes));
    if (!out) return 0;
    std::memcpy(out, kFaxTag, kFaxTagBytes);
    std::memcpy(out + kDfaxCountOffset, &n, sizeof n);
    putText(out + kFaxFirstTextAt, fax->firstText, kFaxFirstTextUnits);
    putText(out + kFaxSecondTextAt, fax->secondText, kFaxSecondTextUnits);
    for (WORD k = 0; k < n; ++k)
        std::memcpy(out + kDfaxHeadBytes + kDfaxEntryBytes * (n - 1 - k), records[k], kDfaxEntryBytes);
    *block = out;
    *length = WORD(bytes);
    return 1;
}

int FaxList_FromBlock(const BYTE* block, DirectFaxInfo* fax) {
    if (!block || !fax) return 0;
    std::vector<BYTE> head(kDfaxHeadBytes);
    if (DfaxBlock_CopyHeader(block, head.data()) != 1) return 0;
    getText(fax->firstText, head.data() + kFaxFirstTextAt, kFaxFirstTextUnits);
    getText(fax->secondText, head.data() + kFaxSecondTextAt, kFaxSecondTextUnits);
    WORD n = 0;
    std::memcpy(&n, head.data() + kDfaxCountOffset, sizeof n);
    for (WORD k = 0; k < n; ++k) {
        auto* record = static_cast<BYTE*>(Mem_Alloc(kDfaxEntryBytes));
        if (!record) return 0;
        if (DfaxBlock_CopyAddress(block, k, record) != 1 || !UiList_Push(fax->recipients, 0, kUiListAnySubkey, record)) {
            Mem_Free(record);
            return 0;
        }
    }
    return 1;
}

int Devmode_SaveWithUi(HANDLE printer, DddHandle* handle, LPCWSTR path, int kind, const DirectFaxInfo* fax,
                       const BYTE* ndev, const void* tmb, DWORD tmbLength) {
    if ((!printer && !path) || !ndev) return 0;
    BYTE* block = nullptr;
    WORD length = 0;
    if (fax) {
        const INT32 count = UiList_Count(fax->recipients);
        if (count < 0 || count > INT32(kDfaxMaxEntries) || !FaxList_ToBlock(WORD(count), fax, &block, &length))
            return 0;
    }
    const int r = PrivBlocks_Save(printer, handle, path, kind, block, length, ndev, tmb, tmbLength);
    Mem_Free(block);
    return r == 1 ? 1 : 0;
}

int Devmode_LoadWithUi(HANDLE printer, DddHandle* handle, LPCWSTR path, int kind, DirectFaxInfo* fax, BYTE* ndevOut,
                       void** tmbOut, DWORD* tmbSize) {
    if ((!printer && !path) || !ndevOut) return 0;
    if (!fax) return PrivBlocks_Load(printer, handle, path, kind, nullptr, ndevOut, tmbOut, tmbSize);
    void* block = nullptr;
    const int r = PrivBlocks_Load(printer, handle, path, kind, &block, ndevOut, tmbOut, tmbSize);
    if (r != 1) {
        Mem_Free(block);
        return 0;
    }
    if (!block) return r;
    const int result = FaxList_FromBlock(static_cast<const BYTE*>(block), fax);
    Mem_Free(block);
    return result;
}
