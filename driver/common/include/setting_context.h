// What the constraint engine works on: the open description with the device mode and printer
// data it judges (`SettingContext`), a proposed change (`SettingChange`), and the reads and
// writes of settings through them.
#pragma once

#include <cstring>

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"

// The caller owns all three.
struct SettingContext {
    DddHandle* description;
    DrvDevmode* devmode;
    PrinterDataBlock* printerData;
};

// A proposed change. A null value judges the value now stored in the device mode. For a text
// (type 6) the value is the text itself.
struct SettingChange {
    WORD id;
    WORD type;
    const void* value;
};

// The width a number of value `type` is held at; 0 for a type that is not a number.
[[nodiscard]] constexpr int TypedValue_Width(WORD type) {
    switch (type) {
        case 1: case 4: case 5: case 10: return 4;
        case 2: case 3: return 2;
        case 8: return 1;
        default: return 0;
    }
}
// The unsigned number of `width` bytes at `p` (any alignment).
[[nodiscard]] inline DWORD TypedValue_LoadUnsigned(const void* p, int width) {
    BYTE b[4] = {};
    std::memcpy(b, p, size_t(width > 4 ? 4 : width));
    return DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
}

// The stored value of `id` (texts: the text's address): 0 done, 1 the ID lies in no range,
// another code for other failures.
[[nodiscard]] WORD SettingCtx_Read(const SettingContext* ctx, WORD id, WORD* kind, UINT64* value);
// The value of `id` from the change when it is that setting and carries a value, else stored,
// as an unsigned number; false when it cannot be read.
[[nodiscard]] bool SettingCtx_Number(const SettingContext* ctx, const SettingChange* change, WORD id,
                                     DWORD* value);
// Writes the change's value at the size its type implies: 0, or 1 (an unsized type is refused).
[[nodiscard]] WORD SettingCtx_SetValue(const SettingContext* ctx, const SettingChange* change);
