// Settings read and written by function ID as plain numbers and texts, for the stores and the
// migration that move single fields between records.
#pragma once

#include <windows.h>

#include <cstring>

#include "dmatable.h"
#include "drvdma.h"

namespace drvvalues {

// The setting as a number of its own width; false when it cannot be read or is a text.
[[nodiscard]] inline bool getNumber(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, UINT64* out) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, dm, pd, &kind, &size, &value) != kDmaOk || kind == kDmaKindText || kind == kDmaKindFont)
        return false;
    if (size == 1) value &= 0xFF;
    else if (size == 2) value &= 0xFFFF;
    else if (size == 4) value &= 0xFFFFFFFFu;
    *out = value;
    return true;
}

// Writes a number at the setting's own kind and width.
[[nodiscard]] inline bool setNumber(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, UINT64 value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    if (DrvDmaGetValue(id, dm, pd, &kind, &size, &old) != kDmaOk || kind == kDmaKindText || kind == kDmaKindFont)
        return false;
    return DrvDmaSetValue(id, dm, pd, kind, size, &value) == kDmaOk;
}

// The text in place in its record, or null.
inline const WCHAR* getText(WORD id, DrvDevmode* dm, PrinterDataBlock* pd) {
    WORD kind = 0;
    INT32 size = 0;
    const WCHAR* text = nullptr;
    if (DrvDmaGetValue(id, dm, pd, &kind, &size, &text) != kDmaOk || kind != kDmaKindText) return nullptr;
    return text;
}

// Copies the text of a setting into `out` of `bytes` (terminated, cut to fit); false when it
// cannot be read.
[[nodiscard]] inline bool copyText(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, BYTE* out, size_t bytes) {
    const WCHAR* text = getText(id, dm, pd);
    std::memset(out, 0, bytes);
    if (!text) return false;
    size_t units = 0;
    while (units + 1 < bytes / 2 && text[units]) ++units;
    std::memcpy(out, text, units * 2);
    return true;
}

// Sets a text from `bytes` of a record field (read up to its first zero, within the field).
[[nodiscard]] inline bool setTextField(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, const BYTE* field, size_t bytes) {
    WCHAR text[300] = {};
    size_t units = 0;
    while (units < bytes / 2 && units + 1 < sizeof(text) / 2) {
        WCHAR c;
        std::memcpy(&c, field + 2 * units, 2);
        if (!c) break;
        text[units++] = c;
    }
    const WCHAR* p = text;
    return DrvDmaSetValue(id, dm, pd, kDmaKindText, INT32(2 * units + 2), &p) == kDmaOk;
}

}  // namespace drvvalues
