// The printing preferences' apply: the public device-mode fields an application reads brought in
// line with the private settings the pages changed, and the auxiliary block reset.
#include "apply_sync.h"

#include <algorithm>
#include <cstring>

#include "ddd_access.h"
#include "devmode_merge.h"
#include "devmode_validation.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvmem.h"
#include "res_strings.h"
#include "setting_ids.h"
#include "setting_names.h"
#include "ui_session.h"
#include "ui_settings.h"

namespace {

constexpr UINT64 kCustomPaperSize = 256;
constexpr DWORD kFieldsPaperLength = 0x4, kFieldsPaperWidth = 0x8, kFieldsTTOption = 0x4000, kFieldsFormName = 0x10000;
// The public device name's room with its terminator.
constexpr size_t kDeviceNameUnits = 32;

bool readNumber(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, UINT64* value) {
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    return DrvDmaGetValue(id, devmode, settings, &kind, &size, value) == kDmaOk && kind != kDmaKindText;
}

bool addFields(DrvDevmode* devmode, PrinterDataBlock* settings, DWORD bits) {
    UINT64 fields = 0;
    return readNumber(devmode, settings, kFidFields, &fields) &&
           Setting_WriteNumber(devmode, settings, kFidFields, fields | bits) == 1;
}

bool writeText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, const WCHAR* text) {
    return DrvDmaSetValue(id, devmode, settings, kDmaKindText, INT32((lstrlenW(text) + 1) * sizeof(WCHAR)), &text) ==
           kDmaOk;
}

// The slot of a user-defined paper size chosen as the paper size, or false.
bool userPaperSlot(DrvDevmode* devmode, PrinterDataBlock* settings, WORD* slot) {
    UINT64 paper = 0;
    if (!readNumber(devmode, settings, kFidPaperSize, &paper) || !Setting_IsPaperSizeId(WORD(paper))) return false;
    *slot = Setting_PaperIdIndex(WORD(paper));
    return *slot != 0xFFFF;
}

}  // namespace

int Setting_MergeCustomPaper(DddHandle*, HANDLE, DrvDevmode* devmode, PrinterDataBlock* settings) {
    WORD slot = 0;
    if (!userPaperSlot(devmode, settings, &slot)) return 1;
    UINT64 width = 0, length = 0;
    return readNumber(devmode, settings, WORD(kFidUserPaperWidth + slot), &width) &&
                   readNumber(devmode, settings, WORD(kFidUserPaperHeight + slot), &length) &&
                   Setting_WriteNumber(devmode, settings, kFidPaperWidth, width) == 1 &&
                   Setting_WriteNumber(devmode, settings, kFidPaperLength, length) == 1 &&
                   addFields(devmode, settings, kFieldsPaperLength | kFieldsPaperWidth)
               ? 1
               : 0;
}

int Setting_CopyValue(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id) {
    if (id != kFidFontSubst) return 0;
    return TTOption_Sync(devmode, settings, kFidFontSubst) && addFields(devmode, settings, kFieldsTTOption) ? 1 : 0;
}

int Setting_CopyString(DrvDevmode* devmode, PrinterDataBlock* settings) {
    WORD slot = 0;
    if (!userPaperSlot(devmode, settings, &slot)) return 1;
    WCHAR name[kCustomPaperNameUnits] = {};
    return ResString_CustomPaperName(slot, name) == 1 && writeText(devmode, settings, kFidFormName, name) &&
                   addFields(devmode, settings, kFieldsFormName)
               ? 1
               : 0;
}

int Setting_Copy102(DrvDevmode* devmode, PrinterDataBlock* settings) {
    UINT64 block = 0, own = 0;
    if (!readNumber(nullptr, settings, kFidBlockRevision, &block) || !readNumber(devmode, settings, kFidDevmodeRevision, &own))
        return 0;
    return own == block || Setting_WriteNumber(devmode, settings, kFidDevmodeRevision, block) == 1 ? 1 : 0;
}

int Setting_CopyText(DrvDevmode* devmode, PrinterDataBlock* settings, const WCHAR* printerName) {
    if (!printerName || !*printerName) return 1;
    WCHAR name[kDeviceNameUnits] = {};
    const size_t n = std::min(size_t(lstrlenW(printerName)), kDeviceNameUnits - 1);
    std::memcpy(name, printerName, n * sizeof(WCHAR));
    return writeText(devmode, settings, kFidDeviceName, name) ? 1 : 0;
}

int Setting_Copy159(DrvDevmode* devmode, PrinterDataBlock* settings) { return Color_SyncPublic(devmode, settings); }

int Devmode_SyncOnApply(HWND dialog, SheetState* state, DrvDevmode* devmode, PrinterDataBlock* settings) {
    DddHandle* description = state ? state->description : nullptr;
    if (!dialog || !description) return 1;
    UINT64 paper = 0;
    if (!readNumber(devmode, settings, kFidPaperSize, &paper)) return 0;
    const bool custom = paper == kCustomPaperSize;
    if (custom && (!Setting_CopyGroup748(0, devmode, settings) ||
                   !addFields(devmode, settings, kFieldsPaperLength | kFieldsPaperWidth)))
        return 0;
    if (!Setting_MergeCustomPaper(description, state->printer, devmode, settings) ||
        !Setting_CopyValue(devmode, settings, kFidFontSubst) || !Setting_CopyString(devmode, settings) ||
        !Setting_Copy102(devmode, settings) || !Setting_CopyText(devmode, settings, state->printerName) ||
        !Setting_Copy159(devmode, settings) || !Setting_SyncPair52C(devmode, settings))
        return 0;
    return custom ? 1 : Setting_SyncPair533(devmode, settings);
}

int Page_ResetAuxBlock(HWND, SheetState*, DrvDevmode* devmode, PrinterDataBlock* settings, SettingsSet* working,
                       const SettingsSet* saved) {
    if (!working) return 0;
    void* copy = nullptr;
    if (saved && saved->extra && saved->extraSize) {
        copy = Mem_Alloc(saved->extraSize);
        if (!copy) return 0;
        std::memcpy(copy, saved->extra, saved->extraSize);
    }
    if (Setting_WriteNumber(devmode, settings, kFidAuxBlockOn, 0) != 1) {
        Mem_Free(copy);
        return 0;
    }
    Mem_Free(working->extra);
    working->extra = copy;
    working->extraSize = copy ? saved->extraSize : 0;
    return 1;
}
