// Capability containers: built into moveable global memory of the sizes the source has always
// allocated (the one value's and the lists' few spare bytes included), and read back only as
// far as the application's handle really reaches.
#include "containers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace twainsource {

TW_FIX32 Fix32FromFloat(double value) {
    const long long scaled = std::llround(value * 65536.0);
    const uint32_t bits = uint32_t(int32_t(scaled));
    TW_FIX32 fix;
    fix.Whole = TW_INT16(int16_t(bits >> 16));
    fix.Frac = TW_UINT16(bits & 0xFFFF);
    return fix;
}

double FloatFromFix32(TW_FIX32 fix) { return double(fix.Whole) + double(fix.Frac) / 65536.0; }

size_t ItemSize(TW_UINT16 itemType) {
    switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: return 4;
    case TWTY_FRAME: return 16;
    case TWTY_STR32:
    case TWTY_STR64:
    case TWTY_STR128:
    case TWTY_STR255: return 34;
    default: return 2;
    }
}

namespace {

// A new handle of `bytes`, locked; null when memory cannot be had.
BYTE* allocate(TW_CAPABILITY& cap, TW_UINT16 conType, size_t bytes) {
    HGLOBAL h = GlobalAlloc(GHND, bytes);
    if (!h) return nullptr;
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    cap.ConType = conType;
    cap.hContainer = h;
    return p;
}

void finish(TW_CAPABILITY& cap) { GlobalUnlock(cap.hContainer); }

void put16(BYTE* p, TW_UINT16 v) { std::memcpy(p, &v, 2); }
void put32(BYTE* p, TW_UINT32 v) { std::memcpy(p, &v, 4); }
TW_UINT32 fixBits(double value) {
    const TW_FIX32 f = Fix32FromFloat(value);
    TW_UINT32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}
double fromFixBits(const BYTE* p) {
    TW_FIX32 f;
    std::memcpy(&f, p, 4);
    return FloatFromFix32(f);
}

// One item of the type as a number; false for item types a setting never holds.
bool readItem(const BYTE* p, TW_UINT16 itemType, double& out) {
    switch (itemType) {
    case TWTY_INT8: out = double(int8_t(p[0])); return true;
    case TWTY_UINT8: out = double(p[0]); return true;
    case TWTY_INT16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        out = v;
        return true;
    }
    case TWTY_UINT16:
    case TWTY_BOOL: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        out = v;
        return true;
    }
    case TWTY_INT32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        out = v;
        return true;
    }
    case TWTY_UINT32: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        out = v;
        return true;
    }
    case TWTY_FIX32: out = fromFixBits(p); return true;
    default: return false;
    }
}

}  // namespace

TW_UINT16 BuildOneValue(TW_CAPABILITY& cap, TW_UINT16 itemType, double value) {
    if (itemType != TWTY_INT16 && itemType != TWTY_UINT16 && itemType != TWTY_BOOL && itemType != TWTY_UINT32 &&
        itemType != TWTY_FIX32)
        return TWCC_BUMMER;
    BYTE* p = allocate(cap, TWON_ONEVALUE, ItemSize(itemType) + 6);
    if (!p) return TWCC_LOWMEMORY;
    put16(p, itemType);
    if (itemType == TWTY_FIX32)
        put32(p + 2, fixBits(value));
    else if (itemType == TWTY_UINT32)
        put32(p + 2, TW_UINT32(value));
    else
        put16(p + 2, TW_UINT16(int32_t(value)));
    finish(cap);
    return TWCC_SUCCESS;
}

TW_UINT16 BuildEnumeration(TW_CAPABILITY& cap, TW_UINT16 itemType, const std::vector<double>& items,
                           TW_UINT32 currentIndex, TW_UINT32 defaultIndex) {
    if (itemType != TWTY_UINT16) return TWCC_CAPSEQERROR;
    BYTE* p = allocate(cap, TWON_ENUMERATION, items.size() * 2 + 15);
    if (!p) return TWCC_LOWMEMORY;
    put16(p, itemType);
    put32(p + 2, TW_UINT32(items.size()));
    put32(p + 6, currentIndex);
    put32(p + 10, defaultIndex);
    for (size_t i = 0; i < items.size(); ++i) put16(p + 14 + 2 * i, TW_UINT16(items[i]));
    finish(cap);
    return TWCC_SUCCESS;
}

TW_UINT16 BuildArray(TW_CAPABILITY& cap, TW_UINT16 itemType, const std::vector<double>& items) {
    if (itemType != TWTY_UINT16) return TWCC_CAPSEQERROR;
    BYTE* p = allocate(cap, TWON_ARRAY, items.size() * 2 + 7);
    if (!p) return TWCC_LOWMEMORY;
    put16(p, itemType);
    put32(p + 2, TW_UINT32(items.size()));
    for (size_t i = 0; i < items.size(); ++i) put16(p + 6 + 2 * i, TW_UINT16(items[i]));
    finish(cap);
    return TWCC_SUCCESS;
}

TW_UINT16 BuildRange(TW_CAPABILITY& cap, TW_UINT16 itemType, double minimum, double maximum, double step,
                     double defaultValue, double currentValue) {
    if (itemType != TWTY_FIX32) return TWCC_CAPSEQERROR;
    BYTE* p = allocate(cap, TWON_RANGE, sizeof(TW_RANGE));
    if (!p) return TWCC_LOWMEMORY;
    put16(p, itemType);
    put32(p + 2, fixBits(minimum));
    put32(p + 6, fixBits(maximum));
    put32(p + 10, fixBits(step));
    put32(p + 14, fixBits(defaultValue));
    put32(p + 18, fixBits(currentValue));
    finish(cap);
    return TWCC_SUCCESS;
}

TW_UINT16 ReadSetContainer(const TW_CAPABILITY& cap, SetRequest& out) {
    if (!cap.hContainer) return TWCC_BADVALUE;
    const size_t size = GlobalSize(cap.hContainer);
    const auto* p = static_cast<const BYTE*>(GlobalLock(cap.hContainer));
    if (!p) return TWCC_BADVALUE;
    TW_UINT16 rc = TWCC_BADVALUE;
    TW_UINT16 itemType = 0;
    if (size >= 2) std::memcpy(&itemType, p, 2);
    out = SetRequest{cap.ConType, itemType, 0};
    const size_t item = ItemSize(itemType);
    switch (size >= 2 ? cap.ConType : 0) {
    case TWON_ONEVALUE:
        if (size >= 2 + item && readItem(p + 2, itemType, out.value)) rc = TWCC_SUCCESS;
        break;
    case TWON_ENUMERATION: {
        if (size < 14) break;
        TW_UINT32 count, current;
        std::memcpy(&count, p + 2, 4);
        std::memcpy(&current, p + 6, 4);
        // Every item it claims must lie inside the handle, and CurrentIndex among them.
        if (current >= count || uint64_t(count) * item > size - 14) break;
        out.index = current;
        if (readItem(p + 14 + size_t(current) * item, itemType, out.value)) rc = TWCC_SUCCESS;
        break;
    }
    case TWON_RANGE:
        if (size >= sizeof(TW_RANGE) && itemType == TWTY_FIX32) {
            out.value = fromFixBits(p + 18);
            rc = TWCC_SUCCESS;
        }
        break;
    case TWON_ARRAY:
        // Known, so that the capability can refuse it for what it is.
        rc = TWCC_SUCCESS;
        break;
    default: break;
    }
    GlobalUnlock(cap.hContainer);
    return rc;
}

}  // namespace twainsource
