// Settings written by type, and a setting's value as it takes effect: some settings only
// apply under others (the monochrome and the colour choices under the colour mode, the
// matching values under the colour matching) and read as zero while they do not.
#include <cstdarg>
#include <cstring>

#include <dmatable.h>

#include "drvdma.h"
#include "drvservices.h"
#include "setting_names.h"

namespace {

// A setting as a number; false when it cannot be read.
bool readNumber(WORD id, DrvDevmode* devmode, PrinterDataBlock* printerData, INT64* number) {
    UINT64 value = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (DrvDmaGetValue(id, devmode, printerData, &kind, &size, &value) != kDmaOk) return false;
    switch (kind) {
        case kDmaKindShort: *number = INT16(value); break;
        case kDmaKindWord: *number = UINT16(value); break;
        case kDmaKindByte: *number = UINT8(value); break;
        case kDmaKindDword: *number = UINT32(value); break;
        case kDmaKindBit: case kDmaKindLong: case kDmaKindLONG: *number = INT32(value); break;
        default: *number = INT64(value); break;
    }
    return true;
}

enum class Applies { yes, no, unreadable };

// In effect only at 600 dpi.
constexpr WORD kAt600DpiOnlyId = 0x15A;

// The settings that apply only under another's value, and the width of the zero they then
// read as; most of them have no role here but this rule, and keep their IDs.
// check-driver-numbers: table begin (the availability table)
Applies applies(WORD id, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    auto is = [&](WORD other, auto test) {
        INT64 v = 0;
        if (!readNumber(other, devmode, printerData, &v)) return Applies::unreadable;
        return test(v) ? Applies::yes : Applies::no;
    };
    auto both = [](Applies a, Applies b) {
        if (a == Applies::unreadable || b == Applies::unreadable) return Applies::unreadable;
        return (a == Applies::yes && b == Applies::yes) ? Applies::yes : Applies::no;
    };
    auto twoOrFour = [](INT64 v) { return v == 2 || v == 4; };
    auto mono = [](INT64 v) { return v == 1; };
    auto colour = [](INT64 v) { return v != 1; };
    if (id == 0x51B) return is(0x10F, [](INT64 v) { return v == 8; });
    if (id == 0x51C || id == 0x51F || id == 0x526 || id == 0x1C6) return is(kFidColorMode, mono);
    if (id == 0x525 || (id >= 0x188 && id <= 0x190)) return is(kFidColorMode, colour);
    if ((id >= 0x116 && id <= 0x119) || id == 0x123)
        return both(is(kFidColorMode, colour), is(kFidColorMatching, twoOrFour));
    if ((id >= 0x111 && id <= 0x115) || (id >= 0x11A && id <= 0x120) || id == 0x517 || id == 0x518 || id == 0x728 ||
        id == 0x729)
        return is(kFidColorMatching, twoOrFour);
    return Applies::yes;
}

// The width of the zero an inapplicable setting reads as; -1 for a null text, 0 for none.
int zeroWidth(WORD id) {
    if (id == 0x111 || (id >= 0x188 && id <= 0x190) || id == 0x517 || id == 0x518 || id == 0x51B || id == 0x51C ||
        id == 0x51F || id == 0x525 || id == 0x526)
        return 4;
    if ((id >= 0x112 && id <= 0x120) || id == 0x123) return 2;
    if (id == 0x1C6) return 1;
    if (id == 0x728 || id == 0x729) return -1;
    return 0;
}
// check-driver-numbers: table end

}  // namespace

WORD DrvDmaSetTypedV(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id, UINT type, ...) {
    va_list args;
    va_start(args, type);
    UINT64 slot = va_arg(args, UINT64);
    va_end(args);
    INT32 size = Dma_KindWidth(type);
    if (type == kDmaKindText) {
        // The value is the text's address; modeaccess checks the bytes it takes.
        const WCHAR* text = reinterpret_cast<const WCHAR*>(slot);
        size = text ? (lstrlenW(text) + 1) * 2 : 0;
    } else if (type == kDmaKindFont) {
        size = INT32(kLogFontWSize);
    }
    return DrvDmaSetValue(id, devmode, printerData, type, size, &slot);
}

int Setting_GetEffectiveEx(WORD id, DrvDevmode* devmode, PrinterDataBlock* printerData, WORD* type, INT32* size,
                           UINT64* value) {
    if (!type || !size || !value) return 3;
    *value = 0;
    if (DrvDmaGetValue(id, devmode, printerData, type, size, value) != kDmaOk) return 3;
    if (id == kAt600DpiOnlyId) {
        INT64 quality = 0;
        if (!readNumber(20, devmode, printerData, &quality)) return 3;
        if (quality != 600) *value = 0;
        return 0;
    }
    if (id == kFidStreamVersion) {
        INT64 v = 0;
        if (!readNumber(kFidAccountOn, devmode, printerData, &v)) return 3;
        if (v == 1) *value = 0x1010802;
        return 0;
    }
    switch (applies(id, devmode, printerData)) {
        case Applies::yes: return 0;
        case Applies::unreadable: return 3;
        case Applies::no: break;
    }
    int width = zeroWidth(id);
    if (!width) return 3;
    *value = 0;
    if (width > 0) *size = width;
    return 0;
}

INT64 Setting_GetEffective(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id) {
    WORD type = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (Setting_GetEffectiveEx(id, devmode, printerData, &type, &size, &value)) return -1;
    switch (type) {
        case kDmaKindShort: return INT16(value);
        case kDmaKindWord: return UINT16(value);
        case kDmaKindByte: return UINT8(value);
        case kDmaKindDword: return UINT32(value);
        case kDmaKindBit: case kDmaKindLong: case kDmaKindLONG: return INT32(value);
        default: return INT64(value);
    }
}
