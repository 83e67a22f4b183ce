// Typed access by function ID over the tables of dmatable.cpp: the lookup, the getter and the
// setter with the special rules of the settings whose stored form differs from their value.
#include <cstring>

#include "dmatable.h"
#include "modeaccess.h"
#include "setting_names.h"

namespace {

constexpr size_t kOffYResolution = 96;
constexpr size_t kOffFont1Orientation = 600;
constexpr size_t kOffFont1Escapement = 596;
constexpr size_t kOffFont2Orientation = 828;

struct Hit {
    const DmaIdEntry* entry;
    BYTE* field;
};

// Finds the entry and its field. `area` (when given) is reported as soon as the range is found.
WORD lookup(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, WORD* area, Hit* hit) {
    const DmaIdRange* row = kDmaIdRanges;
    while (row->entries && !(id >= row->first && id <= row->last)) ++row;
    if (!row->entries) return kDmaNoRange;
    if (area) *area = row->area;
    const DmaIdEntry* e = row->entries;
    while (e->functionId && e->functionId != id) ++e;
    if (!e->functionId) return kDmaFailed;
    BYTE* base = row->area == kDmaAreaPrinterData ? reinterpret_cast<BYTE*>(pd)
                 : dm                              ? reinterpret_cast<BYTE*>(dm)
                                                   : nullptr;
    if (!base) return kDmaFailed;
    if (row->area == kDmaAreaNdev) base += kDrvNdevOffset;
    if (Dma_KindWidth(e->kind) == 0) return kDmaFailed;
    hit->entry = e;
    hit->field = base + e->offset;
    return kDmaOk;
}

// The last IDs of the first two bit tables; the third table takes the IDs above them.
constexpr WORD kLastDevmodeBitId = 0x560, kLastPrinterBit1Id = 0x1040;

// The bit-table mask of a one-bit setting, 0 when its row is missing.
DWORD bitMask(WORD id) {
    const DmaBitEntry* t = id <= kLastDevmodeBitId    ? kDmaBitsDevmode
                           : id <= kLastPrinterBit1Id ? kDmaBitsPrinter1
                                                      : kDmaBitsPrinter2;
    for (; t->functionId; ++t)
        if (t->functionId == id) return t->mask;
    return 0;
}

// The three byte groups of the words at 356, 360, 364 and 368: IDs 392-403 in threes.
int byteGroupShift(WORD id) {
    if (id < 392 || id > 403) return -1;
    return ((id - 392) % 3) * 8;
}

DWORD load32(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}
void store32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }

// UTF-16 units before the first zero, at most `maxUnits`; reads no further than that.
size_t textUnits(const BYTE* p, size_t maxUnits) {
    size_t n = 0;
    for (; n < maxUnits; ++n) {
        WCHAR c;
        std::memcpy(&c, p + 2 * n, 2);
        if (!c) break;
    }
    return n;
}

// Derives the device position code stored in the pair of IDs 320 and 341 (326 and 344). False
// when no code follows from the inputs.
bool positionCode(bool first, unsigned code, int orientation, unsigned feed, WORD* out) {
    static constexpr int kCodes320[12] = {0, 3, 5, 7, 1, 4, 2, 6, 8, 9, 10, 11};
    static constexpr int kCodes341[12] = {0, 2, 3, 4, 1, -1, -1, -1, -1, 5, -1, -1};
    static constexpr int kStraight[9] = {0, 1, 4, 2, 3, 6, 5, 7, 8};
    static constexpr int kCrossed[9] = {0, 3, 1, 4, 2, 5, 8, 6, 7};
    // check-driver-numbers: table begin (position codes, not setting IDs)
    static constexpr WORD kResult320[12] = {0,      0x0101, 0x0202, 0x0303, 0x0404, 0x0103,
                                            0x0104, 0x0204, 0x0203, 0x0606, 0x0707, 0x0808};
    static constexpr WORD kResult341[12] = {0, 0x0101, 0x0202, 0x0303, 0x0404, 0,
                                            0, 0,      0,      0x0606, 0,      0};
    // check-driver-numbers: table end
    const int* column = first ? kCodes320 : kCodes341;
    int row = -1;
    for (int r = 0; r < 12; ++r)
        if (column[r] == static_cast<int>(code)) {
            row = r;
            break;
        }
    if (row < 0) return false;
    int index = row;
    if (row >= 1 && row <= 8) {
        bool classA = feed == 1 || feed == 4 || feed == 16;
        bool classB = feed == 2 || feed == 8 || feed == 32;
        if ((orientation == 1 && classA) || (orientation == 2 && classB))
            index = kStraight[row];
        else if ((orientation == 1 && classB) || (orientation == 2 && classA))
            index = kCrossed[row];
        else
            return false;
    }
    *out = first ? kResult320[index] : kResult341[index];
    return true;
}

WORD followUpPosition(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, unsigned code) {
    WORD kind = 0, area = 0;
    INT32 size = 0;
    UINT64 feed = 0, orientation = 0;
    if (dma_GetValue(kFidPagesPerSheet, dm, pd, &kind, &size, &feed, &area) != kDmaOk)
        return kDmaFailed;
    WORD r = dma_GetValue(kFidOrientation, dm, pd, &kind, &size, &orientation, &area);
    if (r != kDmaOk) return r;
    WORD out = 0;
    if (!positionCode(id == 320, code, static_cast<SHORT>(orientation), unsigned(feed), &out))
        return kDmaFailed;
    return dma_SetValue(id == 320 ? 326 : 344, dm, pd, kDmaKindWord, 2, &out);
}

}  // namespace

extern "C" __declspec(dllexport) WORD dma_GetValue(WORD functionId, DrvDevmode* devmode,
                                                   PrinterDataBlock* printerData, WORD* kind,
                                                   INT32* size, void* value, WORD* area) {
    if (!kind || !size || !value || !area) return kDmaFailed;
    Hit hit{};
    WORD r = lookup(functionId, devmode, printerData, area, &hit);
    if (r != kDmaOk) return r;
    const DmaIdEntry& e = *hit.entry;
    if (functionId == kFidFont1Escapement &&
        load32(reinterpret_cast<BYTE*>(devmode) + kOffFont1Escapement) !=
            load32(reinterpret_cast<BYTE*>(devmode) + kOffFont1Orientation))
        return kDmaFailed;

    int width = Dma_KindWidth(e.kind);
    BYTE stored[8] = {};
    if (functionId == kFidResolution) {
        SHORT quality, yres;
        std::memcpy(&quality, hit.field, 2);
        std::memcpy(&yres, reinterpret_cast<BYTE*>(devmode) + kOffYResolution, 2);
        store32(stored, (DWORD(INT32(quality)) << 16) + DWORD(INT32(yres)));
    } else if (int shift = byteGroupShift(functionId); shift >= 0) {
        // Masked in place, not shifted down: callers compare with 0xFF00-style constants.
        store32(stored, load32(hit.field) & (DWORD(0xFF) << shift));
    } else if (Dma_IsBitId(functionId)) {
        DWORD mask = bitMask(functionId);
        if (!mask) return kDmaFailed;
        bool set = (load32(hit.field) & mask) != 0;
        store32(stored, functionId == kFidInvertedFlag ? !set : set);
        width = 4;
    } else if (e.kind == kDmaKindText || e.kind == kDmaKindFont) {
        std::memcpy(stored, &e.offset, 8);
    } else {
        std::memcpy(stored, hit.field, width);
    }

    WORD outKind = e.outKind ? e.outKind : e.kind;
    int outWidth = Dma_KindWidth(outKind);
    if (e.outKind) std::memset(value, 0, outWidth);
    std::memcpy(value, stored, width);
    *kind = outKind;
    if (e.kind == kDmaKindText)
        *size = INT32(2 * textUnits(hit.field, e.capacity / 2) + 2);
    else if (e.kind == kDmaKindFont)
        *size = kLogFontWSize;
    else
        *size = outWidth;
    return kDmaOk;
}

extern "C" __declspec(dllexport) WORD dma_SetValue(WORD functionId, DrvDevmode* devmode,
                                                   PrinterDataBlock* printerData, WORD kind,
                                                   INT32 size, const void* value) {
    if (!value) return kDmaFailed;
    Hit hit{};
    WORD r = lookup(functionId, devmode, printerData, nullptr, &hit);
    if (r != kDmaOk) return r;
    const DmaIdEntry& e = *hit.entry;
    bool bit = Dma_IsBitId(functionId);

    INT32 expected = (bit && !e.outKind) ? 4 : size;
    int kindWidth;
    if (kind == e.kind)
        kindWidth = Dma_KindWidth(e.kind);
    else if (e.outKind && kind == e.outKind)
        kindWidth = Dma_KindWidth(e.outKind);
    else
        return kDmaBadKind;

    const BYTE* source = nullptr;
    size_t bytes = 0;
    if (kind == kDmaKindText) {
        std::memcpy(&source, value, sizeof source);
        if (!source) return kDmaFailed;
        size_t units = textUnits(source, e.capacity / 2);
        bytes = 2 * units + 2;
        if (!e.outKind && (size > INT32(e.capacity) || bytes > e.capacity || INT32(bytes) > size))
            return kDmaBadTextSize;
    } else if (kind == kDmaKindFont) {
        std::memcpy(&source, value, sizeof source);
        if (!source) return kDmaFailed;
        if (!e.outKind && size > INT32(kLogFontWSize)) return kDmaBadTextSize;
        bytes = kLogFontWSize;
    } else {
        if (expected != kindWidth) return kDmaBadSize;
        source = static_cast<const BYTE*>(value);
        bytes = Dma_KindWidth(e.kind);
    }

    // A poster of tiles across but none down, or down but none across, cannot be printed:
    // refused here, where the application or the sheet sets it, not when the job begins. (0
    // whole is no poster layout, as the layout escape writes it.)
    if (functionId == kFidPosterTiles && (source[0] == 0) != (source[1] == 0)) return kDmaBadValue;

    BYTE* dmBytes = reinterpret_cast<BYTE*>(devmode);
    if (functionId == kFidResolution) {
        DWORD v = load32(source);
        WORD high = WORD(v >> 16), low = WORD(v);
        std::memcpy(hit.field, &high, 2);
        std::memcpy(dmBytes + kOffYResolution, &low, 2);
    } else if (int shift = byteGroupShift(functionId); shift >= 0) {
        DWORD mask = DWORD(0xFF) << shift;
        store32(hit.field, (load32(hit.field) & ~mask) | (load32(source) & mask));
    } else if (bit) {
        DWORD mask = bitMask(functionId);
        if (!mask) return kDmaFailed;
        bool on = functionId == kFidInvertedFlag ? !(source[0] & 1) : source[0] != 0;
        DWORD word = load32(hit.field);
        store32(hit.field, on ? (word | mask) : (word & ~mask));
    } else {
        std::memcpy(hit.field, source, bytes);
    }

    switch (functionId) {
        case kFidFont1Escapement:
            std::memcpy(dmBytes + kOffFont1Orientation, hit.field, 4);
            return kDmaOk;
        case kFidFont2Escapement:
            std::memcpy(dmBytes + kOffFont2Orientation, hit.field, 4);
            return kDmaOk;
        case kFidBindingEdge: {
            WORD pair;
            switch (hit.field[0]) {
                case 0: pair = 0; break;
                case 1: case 3: pair = 3; break;
                case 2: case 7: pair = 4; break;
                case 4: case 8: pair = 2; break;
                case 5: case 6: pair = 1; break;
                default: return kDmaFailed;
            }
            return dma_SetValue(kFidBindingEdgeCode, devmode, printerData, kDmaKindWord, 2,
                                &pair);
        }
        case 320:
        case 341:
            return followUpPosition(functionId, devmode, printerData, hit.field[0]);
        default:
            return kDmaOk;
    }
}
