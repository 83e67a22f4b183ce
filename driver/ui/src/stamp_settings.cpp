// A stamp between its stored record and the device mode's stamp settings, field by field as the
// record lays them out.
#include "stamp_settings.h"

#include <cstring>

#include "ctl_state.h"
#include "drv_results.h"
#include "drvdma.h"
#include "feature_defaults.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "stamp_preview.h"
#include "stamps.h"

namespace {

constexpr WORD kTypeText = 6;

enum class Field { Text, Number, Font };
struct Slot {
    WORD id;
    size_t offset, bytes;  // a text's bytes hold its terminator
    Field field;
};
// The record's layout, setting by setting.
constexpr Slot kSlots[] = {
    {stamp_id::kName, 0, 66, Field::Text},
    {stamp_id::kText, 66, 130, Field::Text},
    {stamp_id::kColour, 196, 4, Field::Number},
    {kFidColourCode, 200, 2, Field::Number},
    {stamp_id::kPale, 204, 4, Field::Number},
    {stamp_id::kFrame, 208, 2, Field::Number},
    {stamp_id::kPosition, 210, 2, Field::Number},
    {stamp_id::kRepeat, 212, 4, Field::Number},
    {kFidStampFontChoice, 216, sizeof(LOGFONTW), Field::Font},
    {stamp_id::kScale, 308, 2, Field::Number},
    {stamp_id::kImagePath, kStampPathOffset, kStampPathChars * sizeof(WCHAR), Field::Text},
};
static_assert(offsetof(StampRecord, font) == 216 && sizeof(StampRecord) == 832);
static_assert(kStampPathOffset + kStampPathChars * sizeof(WCHAR) <= sizeof(StampRecord));

constexpr WORD kChangedIds[] = {297, 299, 301, 1855, 1287, 302, 303, 1288, 300, 304, 305, 306, 307, 308, 309, 310,
                                311, 312, 313, 314, 315, 316, 317, 318, 319, 1856, 1857};

}  // namespace

int StampRecord_FromSettings(HWND window, DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* settings,
                             StampRecord* record) {
    (void)window;
    (void)description;
    if (!record) return 0;
    StampRecord r{};
    auto* bytes = reinterpret_cast<BYTE*>(&r);
    for (const Slot& s : kSlots) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        if (DrvDmaGetValue(s.id, devmode, settings, &kind, &size, &value) != kDmaOk) return 0;
        const auto* address = reinterpret_cast<const BYTE*>(static_cast<UINT_PTR>(value));
        switch (s.field) {
            case Field::Text: {
                if (kind != kTypeText) return 0;
                auto* out = reinterpret_cast<WCHAR*>(bytes + s.offset);
                if (address) (void)lstrcpynW(out, reinterpret_cast<LPCWSTR>(address), int(s.bytes / sizeof(WCHAR)));
                break;
            }
            case Field::Font:
                if (!address || size < INT32(sizeof(LOGFONTW))) return 0;
                std::memcpy(bytes + s.offset, address, sizeof(LOGFONTW));
                break;
            case Field::Number: {
                if (kind == kTypeText) return 0;
                const LONG n = Value_ReadLong(&value, kind);
                if (s.bytes == 2) {
                    const SHORT v = SHORT(n);
                    std::memcpy(bytes + s.offset, &v, 2);
                } else {
                    std::memcpy(bytes + s.offset, &n, 4);
                }
                break;
            }
        }
    }
    *record = r;
    return 1;
}

int StampRecord_WriteSettings(const StampRecord* record, DrvDevmode* devmode, PrinterDataBlock* settings) {
    if (!record) return kStampLoadWriteFailed;
    const auto* bytes = reinterpret_cast<const BYTE*>(record);
    for (const Slot& s : kSlots) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        if (DrvDmaGetValue(s.id, devmode, settings, &kind, &size, &value) != kDmaOk) return kStampLoadWriteFailed;
        WORD written = 0;
        if (s.field == Field::Number) {
            LONG n = 0;
            if (s.bytes == 2) {
                SHORT v = 0;
                std::memcpy(&v, bytes + s.offset, 2);
                n = v;
            } else {
                std::memcpy(&n, bytes + s.offset, 4);
            }
            UINT64 typed = UINT64(INT64(n));
            written = DrvDmaSetValue(s.id, devmode, settings, kind, size, &typed);
        } else {
            // A text from the record is cut to its field even when a stored one lacks its end.
            WCHAR text[kStampPathChars] = {};
            const void* from = bytes + s.offset;
            INT32 length = INT32(sizeof(LOGFONTW));
            if (s.field == Field::Text) {
                (void)lstrcpynW(text, static_cast<LPCWSTR>(from), int(s.bytes / sizeof(WCHAR)));
                from = text;
                length = INT32((lstrlenW(text) + 1) * sizeof(WCHAR));
            }
            written = DrvDmaSetValue(s.id, devmode, settings, kind, length, &from);
        }
        if (written != kDmaOk) return kStampLoadWriteFailed;
    }
    return 0;
}

int StampRecord_ToSettings(LPCWSTR name, HWND window, int mode, DddHandle* description, DrvDevmode* devmode,
                           PrinterDataBlock* settings) {
    SheetState* sheet = window ? Dlg_GetSheetState(window) : nullptr;
    if (!sheet) return kStampLoadMissing;
    StampRecord record{};
    const LPCWSTR named = name && name[0] ? name : nullptr;
    if (Stamp_Get(sheet->printer, named, &record, mode == kStampLoadBuiltin ? 1 : 0, description) != kStampOk)
        return kStampLoadMissing;
    if (mode == kStampLoadBlank) record.name[0] = record.text[0] = 0;
    return StampRecord_WriteSettings(&record, devmode, settings);
}

int StampIds_AppendChanged(CtlEvent* event) {
    return CtlEvent_AppendIds(event, kChangedIds, INT32(sizeof kChangedIds / sizeof kChangedIds[0]));
}
