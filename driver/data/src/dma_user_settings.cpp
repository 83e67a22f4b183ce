// The per-user settings record: its rows of printer-data settings, read and written through
// dma_GetValue / dma_SetValue, and the conversion of older records.
#include "dma_user_settings.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "dmatable.h"
#include "drv_results.h"
#include "modeaccess.h"
#include "setting_names.h"

namespace {

struct Row {
    WORD functionId;
    WORD offset;
    WORD size;
};

// check-driver-numbers: table begin (the record's rows: function ID, offset, size)
// The model fields, read but never written back.
constexpr Row kListA[] = {{0x200B, 2, 2}, {0x200C, 4, 2}, {0x1411, 6, 2}, {0, 0, 0}};
constexpr Row kListB[] = {{0x1409, 74, 50}, {0x140A, 124, 10}, {0x141A, 134, 2},
                          {0x141B, 136, 258}, {0x1427, 394, 34}, {0, 0, 0}};
constexpr Row kListC[] = {
    {0x141E, 432, 66}, {0x141C, 498, 26}, {0x1429, 524, 34}, {0x142F, 558, 66}, {0x142D, 624, 1},
    {0x1431, 628, 4},  {0x1433, 632, 4},  {0x1435, 636, 4},  {0x143A, 640, 2},  {0x1436, 642, 66},
    {0x1437, 708, 34}, {0x1438, 742, 66}, {0x143C, 808, 50}, {0x143E, 858, 34}, {0x143F, 892, 1},
    {0x1440, 894, 50}, {0x1441, 944, 34}, {0, 0, 0}};
// check-driver-numbers: table end

constexpr size_t kModelNameOffset = 8, kModelNameUnits = 32;
constexpr size_t kOwnerSourceOffset = 640;

// A version-1 record's spans and where they lie in version 3.
struct Span {
    WORD from, to, size;
};
constexpr Span kVersion1Spans[] = {{72, 432, 66}, {138, 498, 26}, {164, 74, 50},
                                   {214, 124, 10}, {224, 134, 2}, {226, 136, 258}};
constexpr size_t kVersion1Size = kUserSettingInfoV1Size;

// The field of a printer-data setting, null when the table has no such entry.
const DmaIdEntry* entryOf(WORD functionId) {
    for (const DmaIdRange* row = kDmaIdRanges; row->entries; ++row)
        if (row->area == kDmaAreaPrinterData && functionId >= row->first && functionId <= row->last)
            for (const DmaIdEntry* e = row->entries; e->functionId; ++e)
                if (e->functionId == functionId) return e;
    return nullptr;
}

bool readRow(DdmContext* context, const Row& row, BYTE* record) {
    const DmaIdEntry* e = entryOf(row.functionId);
    if (!e || !context->printerData) return false;
    if (e->kind == kDmaKindText) {
        if (row.size > e->capacity) return false;
        std::memcpy(record + row.offset, context->printerData->bytes + e->offset, row.size);
        return true;
    }
    WORD kind = 0, area = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (dma_GetValue(row.functionId, context->devmode, context->printerData, &kind, &size, &value, &area) !=
            kDmaOk ||
        size_t(size) < row.size)
        return false;
    std::memcpy(record + row.offset, &value, row.size);
    return true;
}

bool writeRow(DdmContext* context, const Row& row, const BYTE* record) {
    const DmaIdEntry* e = entryOf(row.functionId);
    if (!e) return false;
    if (e->kind == kDmaKindText) {
        // A terminated copy, so that a full field cannot make the setter read past the row.
        auto text = std::make_unique<BYTE[]>(size_t(row.size) + 2);
        std::memcpy(text.get(), record + row.offset, row.size);
        text[row.size] = text[row.size + 1] = 0;
        const BYTE* p = text.get();
        return dma_SetValue(row.functionId, context->devmode, context->printerData, kDmaKindText,
                            INT32(row.size), &p) == kDmaOk;
    }
    if (row.size != Dma_KindWidth(e->kind)) return false;
    BYTE value[8] = {};
    std::memcpy(value, record + row.offset, row.size);
    return dma_SetValue(row.functionId, context->devmode, context->printerData, e->kind, row.size, value) ==
           kDmaOk;
}

}  // namespace

extern "C" __declspec(dllexport) int DMA_GetUserSettingInfo(DdmContext* context, void* record, DWORD* size) {
    if (!context || !size) return kPubFailed;
    if (!record) {
        if (*size) return kPubFailed;
        *size = kUserSettingInfoSize;
        return kPubBufferTooSmall;
    }
    if (*size < kUserSettingInfoSize) return kPubBufferTooSmall;
    auto* out = static_cast<BYTE*>(record);
    std::memset(out, 0, kUserSettingInfoSize);
    std::memcpy(out, &kUserSettingInfoVersion, 2);
    // The model name keeps the driver name's first 32 characters.
    WCHAR name[sizeof context->driverName] = {};
    size_t length = strnlen(context->driverName, sizeof context->driverName);
    int units = 0;
    if (length) {
        units = MultiByteToWideChar(CP_ACP, 0, context->driverName, int(length), name, int(std::size(name)));
        if (units <= 0) return kPubFailed;
    }
    std::memcpy(out + kModelNameOffset, name, 2 * std::min<size_t>(size_t(units), kModelNameUnits));
    for (const Row* list : {kListA, kListB, kListC})
        for (const Row* row = list; row->functionId; ++row)
            if (!readRow(context, *row, out)) return kPubFailed;
    return kPubOk;
}

extern "C" __declspec(dllexport) int DMA_SetUserSettingInfo(DdmContext* context, const void* record) {
    if (!context || !record) return kPubFailed;
    auto work = std::make_unique<BYTE[]>(kUserSettingInfoSize);
    std::memset(work.get(), 0, kUserSettingInfoSize);
    WORD kind = 0, area = 0;
    INT32 size = 0;
    UINT64 accountMode = 0;
    bool accountOn = dma_GetValue(kFidAccountMode, context->devmode, context->printerData, &kind, &size,
                                  &accountMode, &area) == kDmaOk &&
                     accountMode == 1;
    const auto* in = static_cast<const BYTE*>(record);
    WORD version;
    std::memcpy(&version, in, 2);
    switch (version) {
        case 1:
            for (const Span& s : kVersion1Spans) std::memcpy(work.get() + s.to, in + s.from, s.size);
            static_assert(226 + 258 == kVersion1Size);
            break;
        case 2: std::memcpy(work.get(), in, kUserSettingInfoV2Size); break;
        case 3: std::memcpy(work.get(), in, kUserSettingInfoSize); break;
        default: return kPubFailed;
    }
    if (version < kUserSettingInfoVersion && accountOn)
        std::memcpy(work.get() + kOwnerSourceOffset, &kUserSettingOldOwnerSource, 2);
    for (const Row* list : {kListB, kListC})
        for (const Row* row = list; row->functionId; ++row)
            if (!writeRow(context, *row, work.get())) return kPubFailed;
    return kPubOk;
}
