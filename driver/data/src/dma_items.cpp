// Named items: finding a record by name or position, copying it to and from the settings row by
// row through dma_GetValue / dma_SetValue, and the fax address count.
#include "dma_items.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "dma_public.h"
#include "dma_records.h"
#include "dmatable.h"
#include "drv_results.h"
#include "modeaccess.h"
#include "priv_blocks.h"
#include "setting_names.h"

namespace {

constexpr BYTE kSearchVisible = 0xFD;  // deleted items are not found
constexpr BYTE kSearchAll = 0xFF;
constexpr size_t kMarginKeyMaxChars = 5;
constexpr WCHAR kDfaxTagText[8] = {'D', 'F', 'A', 'X', '0', '0', '1', 0};
constexpr size_t kDfaxCountOffset = 16;

DdmList* listOf(DdmContext* context, int kind) {
    switch (kind) {
        case kDmaItemStamp: return &context->stamps;
        case kDmaItemFaxSender: return &context->faxSenders;
        case kDmaItemMargin: return &context->paperMargins;
        case kDmaItemFaxAddress: return &context->faxAddresses;
        default: return nullptr;
    }
}

// A list whose stride cannot hold the record or whose arrays are missing is never read.
bool listUsable(const DdmList* list, int kind) {
    return list->count == 0 ||
           (list->flags && list->data && list->elementSize >= DWORD(DMA_QueryStructSize(kind)));
}

BYTE* recordAt(const DdmList* list, DWORD index) { return list->data + size_t(index) * list->elementSize; }

const DmaIdEntry* entryOf(WORD functionId) {
    for (const DmaIdRange* row = kDmaIdRanges; row->entries; ++row)
        if (functionId >= row->first && functionId <= row->last)
            for (const DmaIdEntry* e = row->entries; e->functionId; ++e)
                if (e->functionId == functionId) return e;
    return nullptr;
}

// The ANSI name of a record: the text of its first field, or the margin key in decimal.
bool nameOf(const BYTE* record, int kind, std::string* name) {
    if (kind == kDmaItemMargin) {
        WORD key;
        std::memcpy(&key, record, 2);
        char text[8];
        int n = std::snprintf(text, sizeof text, "%u", unsigned(key));
        name->assign(text, size_t(n));
        return true;
    }
    const DmaRecordRow* row = DmaRecord_Table(kind);
    if (!row) return false;
    size_t maxUnits = row->size / 2, units = 0;
    auto wide = std::make_unique<WCHAR[]>(maxUnits + 1);
    for (; units < maxUnits; ++units) {
        std::memcpy(&wide[units], record + row->offset + 2 * units, 2);
        if (!wide[units]) break;
    }
    name->clear();
    if (!units) return true;
    int n = WideCharToMultiByte(CP_ACP, 0, wide.get(), int(units), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    name->resize(size_t(n));
    return WideCharToMultiByte(CP_ACP, 0, wide.get(), int(units), name->data(), n, nullptr, nullptr) == n;
}

// The index of the first record named `key` whose state shares a bit with `mask`; -1 for none.
long findByName(const DdmList* list, int kind, const char* key, BYTE mask) {
    std::string name;
    for (DWORD i = 0; i < list->count; ++i) {
        if (!nameOf(recordAt(list, i), kind, &name)) return -1;
        if ((list->flags[i] & mask) && name == key) return long(i);
    }
    return -1;
}

int notFound(int kind) { return kind == kDmaItemMargin ? kPubNoMargin : kPubNoItem; }

// The index of the in-use address at a 1-based position; -1 for none.
long addressAt(const DdmList* list, const char* key) {
    DWORD position = DWORD(reinterpret_cast<UINT_PTR>(key) & 0xFFFF);
    if (position == 0 || position > list->count) return -1;
    if (!(list->flags[position - 1] & ~kDmaItemDeleted)) return -1;
    return long(position - 1);
}

// A number setting by function ID, zero-extended as the public interface hands it out.
bool getNumber(DdmContext* context, WORD functionId, INT32* out) {
    WORD kind = 0, area = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (dma_GetValue(functionId, context->devmode, context->printerData, &kind, &size, &value, &area) != kDmaOk)
        return false;
    *out = INT32(DWORD(value));
    return true;
}

// Record offsets of m0-m3 for the settings 1827, 1828, 1826, 1825 in turn, by orientation.
bool marginPlaces(DdmContext* context, const size_t** places) {
    // check-driver-numbers: table begin (record offsets of the four margins)
    static constexpr size_t kPortrait[4] = {4, 8, 16, 12};
    static constexpr size_t kLandscape[4] = {12, 16, 4, 8};
    // check-driver-numbers: table end
    INT32 orientation = 0;
    if (!getNumber(context, kFidOrientation, &orientation)) return false;
    if (orientation == 1) *places = kPortrait;
    else if (orientation == 2) *places = kLandscape;
    else return false;
    return true;
}

// A record's text field as a terminated copy, with its length in units.
std::unique_ptr<WCHAR[]> recordText(const BYTE* record, const DmaRecordRow& row, size_t* units) {
    size_t maxUnits = row.size / 2;
    auto text = std::make_unique<WCHAR[]>(maxUnits + 1);
    std::memcpy(text.get(), record + row.offset, 2 * maxUnits);
    text[maxUnits] = 0;
    *units = 0;
    while (text[*units]) ++*units;
    return text;
}

int writeSettings(DdmContext* context, int kind, const BYTE* record) {
    const DmaRecordRow* table = DmaRecord_Table(kind);
    // Every text must fit its setting before any is written, so that no item is half loaded.
    for (const DmaRecordRow* row = table; row->functionId; ++row) {
        const DmaIdEntry* e = entryOf(row->functionId);
        if (!e) return kPubFailed;
        if (e->kind != kDmaKindText) continue;
        size_t units = 0;
        recordText(record, *row, &units);
        if (2 * units + 2 > e->capacity) return kPubTooLong;
    }
    for (const DmaRecordRow* row = table; row->functionId; ++row) {
        const DmaIdEntry* e = entryOf(row->functionId);
        WORD r;
        if (e->kind == kDmaKindText) {
            size_t units = 0;
            auto text = recordText(record, *row, &units);
            const WCHAR* p = text.get();
            r = dma_SetValue(row->functionId, context->devmode, context->printerData, kDmaKindText,
                             INT32(2 * units + 2), &p);
        } else if (e->kind == kDmaKindFont) {
            LOGFONTW font;
            std::memcpy(&font, record + row->offset, sizeof font);
            const LOGFONTW* p = &font;
            r = dma_SetValue(row->functionId, context->devmode, context->printerData, kDmaKindFont,
                             INT32(sizeof font), &p);
        } else {
            BYTE value[8] = {};
            std::memcpy(value, record + row->offset, row->size);
            r = dma_SetValue(row->functionId, context->devmode, context->printerData, e->kind, INT32(row->size),
                             value);
        }
        if (r != kDmaOk) return kPubFailed;
    }
    return kPubOk;
}

// Reads one setting into the record's field of `size` bytes at `at`.
bool readInto(DdmContext* context, WORD functionId, BYTE* at, size_t size) {
    WORD kind = 0, area = 0;
    INT32 got = 0;
    UINT64 value = 0;
    if (dma_GetValue(functionId, context->devmode, context->printerData, &kind, &got, &value, &area) != kDmaOk)
        return false;
    if (kind == kDmaKindText || kind == kDmaKindFont) {
        const DmaIdEntry* e = entryOf(functionId);
        const BYTE* base = area == kDmaAreaPrinterData ? context->printerData->bytes
                                                       : reinterpret_cast<const BYTE*>(context->devmode);
        if (area == kDmaAreaNdev) base += kDrvNdevOffset;
        size_t n = kind == kDmaKindFont ? sizeof(LOGFONTW) : e->capacity;
        if (n > size) n = size;
        std::memcpy(at, base + value, n);
        std::memset(at + n, 0, size - n);
        return true;
    }
    std::memcpy(at, &value, size < 8 ? size : 8);
    return true;
}

int readSettings(DdmContext* context, int kind, BYTE* record) {
    const DmaRecordRow* table = DmaRecord_Table(kind);
    if (kind == kDmaItemMargin) {
        const size_t* places = nullptr;
        if (!marginPlaces(context, &places)) return kPubFailed;
        INT32 m[4];
        for (int i = 0; i < 4; ++i)
            if (!readInto(context, table[i].functionId, reinterpret_cast<BYTE*>(&m[i]), 4)) return kPubFailed;
        for (int i = 0; i < 4; ++i) std::memcpy(record + places[i], &m[i], 4);
        return kPubOk;
    }
    for (const DmaRecordRow* row = table; row->functionId; ++row)
        if (!readInto(context, row->functionId, record + row->offset, row->size)) return kPubFailed;
    return kPubOk;
}

// The margin key of a name: at most five characters, a leading digit, the digits up to the
// first other character, 1-65535.
bool marginKey(const char* name, WORD* key) {
    size_t length = strnlen(name, kMarginKeyMaxChars + 1);
    if (length > kMarginKeyMaxChars || name[0] < '0' || name[0] > '9') return false;
    unsigned value = 0;
    for (size_t i = 0; i < length && name[i] >= '0' && name[i] <= '9'; ++i) value = value * 10 + unsigned(name[i] - '0');
    if (value < 1 || value > 0xFFFF) return false;
    *key = WORD(value);
    return true;
}

int nameItem(DdmContext* context, int kind, BYTE* record, const char* key) {
    if (kind == kDmaItemFaxAddress) {
        if (context->faxHeader) std::memcpy(context->faxHeader, kDfaxTagText, sizeof kDfaxTagText);
        return kPubOk;
    }
    if (!key) return kPubFailed;
    if (kind == kDmaItemMargin) {
        WORD value;
        if (!marginKey(key, &value)) return kPubFailed;
        std::memcpy(record, &value, 2);
        return kPubOk;
    }
    const DmaRecordRow* row = DmaRecord_Table(kind);
    int units = key[0] ? MultiByteToWideChar(CP_ACP, 0, key, -1, nullptr, 0) : 1;
    if (units <= 0 || size_t(2 * units) > row->size) return kPubFailed;
    auto wide = std::make_unique<WCHAR[]>(size_t(units));
    if (key[0] && MultiByteToWideChar(CP_ACP, 0, key, -1, wide.get(), units) != units) return kPubFailed;
    wide[size_t(units) - 1] = 0;
    std::memcpy(record + row->offset, wide.get(), 2 * size_t(units));
    return kPubOk;
}

}  // namespace

extern "C" __declspec(dllexport) int DMA_AccessibleData(DdmContext* context, INT32 kind, const char* key) {
    if (!context) return kPubFailed;
    DdmList* list = listOf(context, kind);
    if (!list) return kPubBadTarget;
    if (!listUsable(list, kind)) return kPubFailed;
    long index;
    if (kind == kDmaItemFaxAddress) {
        index = addressAt(list, key);
        if (index < 0) return kPubNoFaxAddress;
    } else {
        if (!key) return kPubFailed;
        index = findByName(list, kind, key, kSearchVisible);
        if (index < 0) return notFound(kind);
    }
    const BYTE* record = recordAt(list, DWORD(index));
    if (kind != kDmaItemMargin) return writeSettings(context, kind, record);
    const size_t* places = nullptr;
    if (!marginPlaces(context, &places)) return kPubFailed;
    const DmaRecordRow* table = DmaRecord_Table(kind);
    for (int i = 0; i < 4; ++i) {
        INT32 m;
        std::memcpy(&m, record + places[i], 4);
        if (dma_SetValue(table[i].functionId, context->devmode, context->printerData, kDmaKindLong, 4, &m) != kDmaOk)
            return kPubFailed;
    }
    return kPubOk;
}

extern "C" __declspec(dllexport) int DMA_ApplyData(DdmContext* context, INT32 kind, INT32 mode, const char* key) {
    if (!context) return kPubFailed;
    DdmList* list = listOf(context, kind);
    if (!list) return kPubBadTarget;
    if (!listUsable(list, kind)) return kPubFailed;
    long index;
    if (mode == 0) {
        if (kind == kDmaItemFaxAddress) {
            index = addressAt(list, key);
            if (index < 0) return kPubNoFaxAddress;
        } else {
            if (!key) return kPubFailed;
            index = findByName(list, kind, key, kSearchAll);
            if (index < 0) return notFound(kind);
        }
    } else if (mode == 1) {
        if (!list->count) return kPubFailed;
        index = long(list->count) - 1;
    } else {
        return kPubBadApplyMode;
    }
    BYTE* record = recordAt(list, DWORD(index));
    if (readSettings(context, kind, record) != kPubOk) return kPubFailed;
    list->flags[index] = kDmaItemInUse;
    return nameItem(context, kind, record, key);
}

extern "C" __declspec(dllexport) int DMA_DeleteData(DdmContext* context, INT32 kind, const char* name) {
    if (!context) return kPubFailed;
    if (kind != kDmaItemStamp && kind != kDmaItemFaxSender && kind != kDmaItemMargin) return kPubBadTarget;
    DdmList* list = listOf(context, kind);
    if (!listUsable(list, kind) || !name) return kPubFailed;
    long index = findByName(list, kind, name, kSearchAll);
    if (index < 0) return notFound(kind);
    list->flags[index] = kDmaItemDeleted;
    return kPubOk;
}

extern "C" __declspec(dllexport) int DMA_GetNameFromInfo(const void* record, INT32 kind, DWORD* size, char* name) {
    if (!record || !size) return kPubFailed;
    if (kind != kDmaItemStamp && kind != kDmaItemFaxSender && kind != kDmaItemMargin) return kPubBadTarget;
    std::string text;
    if (!nameOf(static_cast<const BYTE*>(record), kind, &text)) return kPubFailed;
    if (name && *size >= text.size() + 1) {
        std::memcpy(name, text.c_str(), text.size() + 1);
        return kPubOk;
    }
    *size = DWORD(text.size() + 1);
    return kPubBufferTooSmall;
}

extern "C" __declspec(dllexport) int DMA_GetFaxAddressNum(const void* dfaxBlock, WORD* count) {
    if (!dfaxBlock || !count) return kPubFailed;
    if (std::memcmp(dfaxBlock, kDfaxTagText, sizeof kDfaxTagText) != 0) return kPubFailed;
    std::memcpy(count, static_cast<const BYTE*>(dfaxBlock) + kDfaxCountOffset, 2);
    return kPubOk;
}

extern "C" __declspec(dllexport) int DMA_SetFaxAddressNum(DdmContext* context, INT32 number, INT32 add) {
    if (!context) return kPubFailed;
    long long count = number;
    if (add) {
        INT32 current = 0;
        if (!getNumber(context, kFidFaxAddressCount, &current)) return kPubFailed;
        count += current;
    }
    if (count < 0 || count > 0xFFFF) return kPubFailed;
    WORD stored = WORD(count);
    if (dma_SetValue(kFidFaxAddressCount, context->devmode, context->printerData, kDmaKindWord, 2, &stored) != kDmaOk)
        return kPubFailed;
    if (context->faxHeader) std::memcpy(context->faxHeader + kDfaxCountOffset, &stored, 2);
    return kPubOk;
}
