// Operations over settings by function ID: the custom size pair, device-mode comparison and
// the resolution clamp for very large paper.
#include <cstring>

#include "dmatable.h"
#include "drvdma.h"
#include "setting_ids.h"
#include "setting_names.h"

namespace {

constexpr WORD kIdCompareText = 297;

// IDs the comparison leaves out: public fields that follow from others, revision data and
// settings that do not change what is printed.
bool skippedInComparison(WORD id) {
    static constexpr WORD kSkip[] = {1,   2,   3,   4,   5,   6,   9,   10,  13,   14,   17,   19,  20,
                                     21,  22,  24,  25,  257, 258, 260, 261, 266,  349,  374,  439, 442,
                                     463, 1295, 1793};
    for (WORD s : kSkip)
        if (s == id) return true;
    return (id >= 365 && id <= 372) || (id >= 1824 && id <= 1828);
}

bool copySetting(WORD from, WORD to, DrvDevmode* dm, PrinterDataBlock* pd) {
    UINT64 value = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (DrvDmaGetValue(from, dm, pd, &kind, &size, &value) != kDmaOk) return false;
    return DrvDmaSetValue(to, dm, pd, kind, size, &value) == kDmaOk;
}

}  // namespace

int Setting_GetSizePair(DrvDevmode* devmode, PrinterDataBlock* printerData, void* outWidth, void* outLength) {
    if (!devmode || !printerData || !outWidth || !outLength) return 0;
    WORD kind;
    INT32 size;
    if (DrvDmaGetValue(kFidCustomLength, devmode, printerData, &kind, &size, outLength) != kDmaOk) return 0;
    return DrvDmaGetValue(kFidCustomWidth, devmode, printerData, &kind, &size, outWidth) == kDmaOk ? 1 : 0;
}

int Devmode_SyncCustomSize(int direction, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    if (direction == 0)
        return copySetting(kFidCustomLength, kFidPaperLength, devmode, printerData) &&
               copySetting(kFidCustomWidth, kFidPaperWidth, devmode, printerData);
    if (direction == 1)
        return copySetting(kFidPaperLength, kFidCustomLength, devmode, printerData) &&
               copySetting(kFidPaperWidth, kFidCustomWidth, devmode, printerData);
    return 0;
}

DWORD PrinterData_GetSetting1450(DrvDevmode* devmode, PrinterDataBlock* printerData) {
    if (!devmode || !printerData) return 0;
    UINT64 value = 0;
    WORD kind;
    INT32 size;
    if (DrvDmaGetValue(kFidCustomPaperMode, devmode, printerData, &kind, &size, &value) != kDmaOk) return 0;
    return DWORD(value);
}

int Devmode_SettingsEqual(DrvDevmode* first, DrvDevmode* second, PrinterDataBlock* printerData) {
    WORD kind;
    INT32 size;
    const WCHAR* t1 = nullptr;
    const WCHAR* t2 = nullptr;
    if (DrvDmaGetValue(kIdCompareText, first, printerData, &kind, &size, &t1) != kDmaOk ||
        DrvDmaGetValue(kIdCompareText, second, printerData, &kind, &size, &t2) != kDmaOk)
        return 0;
    bool compareTexts = (t1 && t1[0]) || (t2 && t2[0]);
    for (const DmaIdRange* row = kDmaIdRanges; row->entries; ++row) {
        if (row->area == kDmaAreaPrinterData) continue;
        for (const DmaIdEntry* e = row->entries; e->functionId; ++e) {
            WORD id = e->functionId;
            if (skippedInComparison(id) || e->kind == kDmaKindFont) continue;
            if (Setting_IsStringId(id) && !compareTexts) continue;
            UINT64 a = 0, b = 0;
            WORD ka = 0, kb = 0;
            if (DrvDmaGetValue(id, first, printerData, &ka, &size, &a) != kDmaOk ||
                DrvDmaGetValue(id, second, printerData, &kb, &size, &b) != kDmaOk)
                return 0;
            switch (ka) {
                case kDmaKindBit: case kDmaKindLong: case kDmaKindDword: case kDmaKindLONG:
                    if (DWORD(a) != DWORD(b)) return 0;
                    break;
                case kDmaKindShort: case kDmaKindWord:
                    if (WORD(a) != WORD(b)) return 0;
                    break;
                case kDmaKindByte:
                    if (BYTE(a) != BYTE(b)) return 0;
                    break;
                case kDmaKindText: {
                    const BYTE* s1;
                    const BYTE* s2;
                    std::memcpy(&s1, &a, sizeof s1);
                    std::memcpy(&s2, &b, sizeof s2);
                    // Both are in place in fields of the same capacity, some at odd offsets:
                    // compared unit by unit within it.
                    for (size_t i = 0; i < e->capacity / 2; ++i) {
                        WCHAR c1, c2;
                        std::memcpy(&c1, s1 + 2 * i, 2);
                        std::memcpy(&c2, s2 + 2 * i, 2);
                        if (c1 != c2) return 0;
                        if (!c1) break;
                    }
                    break;
                }
                default:
                    return 0;
            }
        }
    }
    return 1;
}

int Devmode_ClampResolution(DrvDevmode* devmode) {
    UINT64 width = 0, length = 0, quality = 0;
    WORD kind;
    INT32 size;
    if (DrvDmaGetValue(kFidPaperWidth, devmode, nullptr, &kind, &size, &width) != kDmaOk ||
        DrvDmaGetValue(kFidPaperLength, devmode, nullptr, &kind, &size, &length) != kDmaOk)
        return 0;
    LONG w = SHORT(WORD(width)), l = SHORT(WORD(length));
    LONG longest = w > l ? w : l;
    if (longest <= 0) return 0;
    LONG limit = 7112000 / longest;
    if (limit == 0) return 0;
    if (DrvDmaGetValue(kFidPrintQuality, devmode, nullptr, &kind, &size, &quality) != kDmaOk) return 0;
    if (limit >= SHORT(WORD(quality))) return 1;
    SHORT lowered;
    if (limit > 600)
        lowered = 600;
    else if (limit > 300)
        lowered = 300;
    else if (limit > 200)
        lowered = 200;
    else
        return 0;
    return DrvDmaSetValue(kFidPrintQuality, devmode, nullptr, kDmaKindShort, 2, &lowered) == kDmaOk &&
                   DrvDmaSetValue(kFidYResolution, devmode, nullptr, kDmaKindShort, 2, &lowered) == kDmaOk
               ? 1
               : 0;
}
