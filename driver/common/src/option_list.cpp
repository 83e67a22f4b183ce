// Option item lists: the shape from the setting's handler or its description record, items from
// the handler's answers or the description's options, size labels for user papers, and the
// defaults pass that asks the rules about every setting's current value.
#include "option_list.h"

#include <wingdi.h>
#include <winuser.h>

#include <cstring>

#include "constraint_resolve.h"
#include "ddd_settings.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "icon_dib.h"
#include "paper_list.h"
#include "setting_names.h"
#include "stamps.h"
#include "text_format_args.h"
#include "wtext.h"

namespace {

constexpr WORD kUserSlots = 20;
constexpr UINT64 kPaperUserDefined = 256;
constexpr UINT64 kPaperTrayCustom = 275;
constexpr UINT kStrSizeMm = 703, kStrSizeInch = 9247, kStrLabelJoin = 2009, kStrDefaultsError = 389;
constexpr WORD kKindRange = 4, kKindText = 6;

bool readSetting(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, WORD* kind, UINT64* value) {
    INT32 size = 0;
    return DrvDmaGetValue(id, dm, pd, kind, &size, value) == 0;
}

// A typed value into the item's 8-byte slot at its own width.
UINT64 slotOf(BYTE type, const void* value) {
    if (!value) return 0;
    UINT64 v = 0;
    const DWORD n = TypedValue_Size(type, value);
    if (n && n <= sizeof v) std::memcpy(&v, value, n);
    return v;
}

// The user paper slot of a code, or kUserSlots.
WORD slotOfCode(UINT64 code) {
    if (code >= 262 && code <= 266) return WORD(code - 262);
    if (code >= 287 && code <= 301) return WORD(code - 282);
    return kUserSlots;
}

// check-driver-numbers: table begin (the tray paper settings and their custom-size pairs)
// The tray paper settings that carry a custom size of their own: its width and height.
bool trayCustomIds(WORD id, WORD* width, WORD* height) {
    if (id >= 0x1801 && id <= 0x180F) {
        *width = WORD(0x182E + (id - 0x1801));
        *height = WORD(0x183D + (id - 0x1801));
        return true;
    }
    if (id == 0x184C) {
        *width = 0x1879;
        *height = 0x1888;
        return true;
    }
    return false;
}

bool labelledId(WORD id, DddHandle* handle) {
    if (id == kFidPaperSize) return !PaperList_Has(handle);
    return id == kFidMarginPaper || id == kFidOutputPaper || (id >= 0x1801 && id <= 0x180F) || (id >= 0x184C && id <= 0x185A);
}
// check-driver-numbers: table end

bool setLabel(OptionItem& item, HMODULE res, const PaperLabelInput& paper, const LabelUnits* units) {
    WCHAR* label = PaperLabel_Format(res, &paper, units);
    if (!label) return false;
    Mem_Free(item.text);
    item.text = label;
    return true;
}

// The labels of the paper lists: the user-defined size, the user paper slots and a tray's own
// custom size.
int addPaperLabels(OptionItemList* list, HMODULE res, DrvDevmode* dm, PrinterDataBlock* pd, DddHandle* handle,
                   const LabelUnits* units) {
    const WORD id = list->id;
    if (!labelledId(id, handle)) return 1;
    if (id == kFidPaperSize || id == kFidMarginPaper) {
        for (INT32 i = 0; i < list->count; ++i) {
            if (list->items[i].value != kPaperUserDefined) continue;
            WORD kind = 0;
            UINT64 w = 0, h = 0;
            if (!readSetting(kFidCustomWidth, dm, pd, &kind, &w) || !readSetting(kFidCustomLength, dm, pd, &kind, &h))
                return 0;
            const PaperLabelInput paper{LONG(DWORD(w)), LONG(DWORD(h)), list->items[i].text};
            // A missing label string leaves the option's own text.
            (void)setLabel(list->items[i], res, paper, units);
            break;
        }
    }
    WORD relabelled = 0;
    for (INT32 i = 0; i < list->count && relabelled < kUserSlots; ++i) {
        PaperLabelInput paper{};
        if (slotOfCode(list->items[i].value) == kUserSlots ||
            !UserPaper_Read(dm, pd, list->items[i].value, list->valueType, &paper))
            continue;
        if (setLabel(list->items[i], res, paper, units)) ++relabelled;
    }
    WORD widthId = 0, heightId = 0;
    if (trayCustomIds(id, &widthId, &heightId))
        for (INT32 i = 0; i < list->count; ++i) {
            if (list->items[i].value != kPaperTrayCustom) continue;
            WORD kind = 0;
            UINT64 w = 0, h = 0;
            if (readSetting(widthId, dm, pd, &kind, &w) && readSetting(heightId, dm, pd, &kind, &h)) {
                const PaperLabelInput paper{LONG(DWORD(w)), LONG(DWORD(h)), WTEXT("")};
                (void)setLabel(list->items[i], res, paper, units);  // without its strings the text stays
            }
            break;
        }
    return 1;
}

bool initShape(DddHandle* handle, WORD id, HMODULE res, OptionItemList* list, WORD count, const WCHAR* extra,
               WORD extraCount) {
    FeatureRequest block{};
    block.resources = res;
    block.stampNames = extra;
    block.stampCount = extraCount;
    block.stringCount = count;
    const int answered = Feature_AnswerList(handle, id, kReqShape, &block);
    if (answered == 0) return false;
    if (answered == 1) {
        list->controlKind = block.controlKind;
        list->count = block.itemCount;
        list->name = block.itemText;  // the list takes the handler's block
        return true;
    }
    BYTE control = 0;
    WORD options = 0;
    const WCHAR* name = nullptr;
    DddValue* record = nullptr;
    int err = 0;
    if (Feature_GetDescriptor(handle, id, &control, &options, &name, &record, &err) != 1) return false;
    list->controlKind = control;
    list->count = options;
    list->name = name ? Mem_DupText(name) : nullptr;
    const bool ok = !name || list->name;
    Feature_ReleaseDescriptor(record);
    return ok;
}

}  // namespace

OptionItemList* OptionList_Create(HANDLE printer, DddHandle* handle, WORD id, HMODULE resourceModule, WORD count,
                                  DrvDevmode*, PrinterDataBlock*, const FeatureEntry** entry, WCHAR** extra,
                                  WORD* extraCount) {
    if (entry) *entry = nullptr;
    if (extra) *extra = nullptr;
    if (extraCount) *extraCount = 0;
    const FeatureEntry* found = FeatureHandler_Find(id);
    if (!found) return nullptr;
    WCHAR* names = nullptr;
    DWORD stamps = 0;
    if (id == kFidStampName) {
        DWORD size = 0;
        // Without a buffer the store answers only the size it needs.
        if (Stamps_Names(printer, nullptr, &stamps, &size, handle) != kStampBufferTooSmall || !size) return nullptr;
        names = static_cast<WCHAR*>(Mem_Alloc(size));
        if (!names || Stamps_Names(printer, names, &stamps, &size, handle) != 1) {
            Mem_Free(names);
            return nullptr;
        }
    }
    auto* list = static_cast<OptionItemList*>(Mem_Alloc(sizeof(OptionItemList)));
    if (!list || !initShape(handle, id, resourceModule, list, count, names, WORD(stamps))) {
        Mem_Free(names);
        (void)ItemList_Free(list);  // always 1
        return nullptr;
    }
    list->id = id;
    if (entry) *entry = found;
    if (extra) *extra = names;
    else Mem_Free(names);
    if (extraCount) *extraCount = WORD(stamps);
    return list;
}

int OptionList_FillItems(DddHandle* handle, WORD id, OptionItemList* list, HMODULE resourceModule,
                         const FeatureEntry*, const WCHAR* const* strings, WORD stringCount, const WCHAR* extra,
                         WORD extraCount, DrvDevmode* devmode, PrinterDataBlock* printerData, const LabelUnits* units) {
    if (!list) return 0;
    if (list->count <= 0) return addPaperLabels(list, resourceModule, devmode, printerData, handle, units);
    list->items = static_cast<OptionItem*>(Mem_Alloc(size_t(list->count) * sizeof(OptionItem)));
    if (!list->items) return 0;
    for (INT32 i = 0; i < list->count; ++i) {
        OptionItem& item = list->items[i];
        FeatureRequest block{};
        block.resources = resourceModule;
        block.itemIndex = WORD(i);
        block.stampNames = extra;
        block.stampCount = extraCount;
        block.strings = strings;
        block.stringCount = stringCount;
        const int answered = Feature_AnswerList(handle, id, kReqItem, &block);
        if (answered == 0) return 0;
        if (answered == 1) {
            item.text = block.itemText;  // the list takes the handler's blocks
            list->valueType = block.itemType;
            if (!(list->controlKind == kKindText && i == 2)) item.value = block.itemValue;
            else if (block.itemType == 6) Mem_Free(reinterpret_cast<void*>(block.itemValue));
            continue;
        }
        DddOptionInfo* info = nullptr;
        int err = 0;
        if (Feature_GetChoices(handle, id, WORD(i + 1), &info, &err) != 1) return 0;
        const void* value = nullptr;
        const WCHAR* name = nullptr;
        BYTE type = 0;
        const DddImage* icon = nullptr;
        bool ok = Feature_ChoicesFields(info, &value, &name, &type, &icon) == 1;
        if (ok && list->controlKind == kKindText && i == 2) value = nullptr;
        if (ok) {
            item.text = name ? Mem_DupText(name) : nullptr;
            list->valueType = type;
            if (type == 6) {
                item.value = reinterpret_cast<UINT64>(value ? Mem_DupText(static_cast<const WCHAR*>(value)) : nullptr);
                ok = !value || item.value;
            } else {
                item.value = slotOf(type, value);
            }
            ok = ok && (!name || item.text);
        }
        // A picture that cannot become an icon ends the fill: a list showing some options
        // with pictures and others without would not be the description's.
        if (ok && icon) ok = Icon_FromDib(resourceModule, icon, &item.icon, &item.palette) == 1;
        Feature_ReleaseChoices(&info);
        if (!ok) return 0;
    }
    return addPaperLabels(list, resourceModule, devmode, printerData, handle, units);
}

OptionItemList* OptionList_BuildForId(HANDLE printer, DddHandle* handle, WORD id, HMODULE resourceModule, WORD count,
                                      const WCHAR* const* strings, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                      const LabelUnits* units) {
    const FeatureEntry* entry = nullptr;
    WCHAR* extra = nullptr;
    WORD extraCount = 0;
    OptionItemList* list = OptionList_Create(printer, handle, id, resourceModule, count, devmode, printerData, &entry,
                                             &extra, &extraCount);
    if (!list) return nullptr;
    const int ok = OptionList_FillItems(handle, id, list, resourceModule, entry, strings, count, extra, extraCount,
                                        devmode, printerData, units);
    Mem_Free(extra);
    if (ok) return list;
    (void)ItemList_Free(list);  // always 1
    return nullptr;
}

WORD ItemList_GetKind(const OptionItemList* list) { return list ? list->controlKind : 0; }
void ItemList_SetKind(OptionItemList* list, WORD kind) {
    if (list) list->controlKind = kind;
}
INT32 ItemList_GetCount(const OptionItemList* list) { return list ? list->count : -1; }
OptionItem* ItemList_GetItem(OptionItemList* list, INT32 n) {
    if (!list || !list->items || n < 0 || n >= list->count) return nullptr;
    return &list->items[n];
}
OptionItem* ItemList_ItemAt(OptionItemList* list, INT32 n) { return ItemList_GetItem(list, n); }
const WCHAR* ItemList_GetItemText(OptionItemList* list, INT32 n) {
    OptionItem* item = ItemList_GetItem(list, n);
    return item ? item->text : nullptr;
}
UINT64 ItemList_GetItemValue(OptionItemList* list, INT32 n) {
    OptionItem* item = ItemList_GetItem(list, n);
    return item ? item->value : 0;
}
HPALETTE ItemList_GetItemData(OptionItemList* list, INT32 n) {
    OptionItem* item = ItemList_GetItem(list, n);
    return item ? item->palette : nullptr;
}
OptionItem* ItemList_FindText(OptionItemList* list, const WCHAR* text) {
    if (!text) return nullptr;
    const size_t n = wcslen(text);
    for (INT32 i = 0; i < ItemList_GetCount(list); ++i) {
        OptionItem* item = ItemList_GetItem(list, i);
        if (item && item->text && wcslen(item->text) >= n && !std::memcmp(item->text, text, n * sizeof(WCHAR)))
            return item;
    }
    return nullptr;
}

int ItemList_Free(OptionItemList* list) {
    if (!list) return 1;
    for (INT32 i = 0; list->items && i < list->count; ++i) {
        OptionItem& item = list->items[i];
        Mem_Free(item.text);
        if (list->valueType == 6) Mem_Free(reinterpret_cast<void*>(item.value));
        if (item.palette) (void)DeleteObject(item.palette);  // a release
        if (item.icon) (void)DestroyIcon(item.icon);        // a release
    }
    Mem_Free(list->items);
    Mem_Free(list->name);
    Mem_Free(list);
    return 1;
}

WCHAR* PaperLabel_Format(HMODULE resourceModule, const PaperLabelInput* paper, const LabelUnits* units) {
    if (!paper || !resourceModule) return nullptr;
    const bool inches = units && units->inches;
    WCHAR format[128] = {}, join[64] = {};
    if (LoadStringW(resourceModule, inches ? kStrSizeInch : kStrSizeMm, format, 128) <= 0 ||
        LoadStringW(resourceModule, kStrLabelJoin, join, 64) <= 0)
        return nullptr;
    WCHAR w[32] = {}, h[32] = {};
    if (!inches) {
        (void)Text_FormatArgs(w, 32, WTEXT("%d"), int(paper->width / 10));  // the length
        (void)Text_FormatArgs(h, 32, WTEXT("%d"), int(paper->height / 10));
    } else {
        const bool one = units->oneDecimal != 0;
        for (int k = 0; k < 2; ++k) {
            const LONG v = Units_MmTenthsToInchHundredths(k ? paper->height : paper->width);
            const int whole = int(v / 100), fraction = int(v % 100);
            WCHAR fractionText[8] = {};
            if (one) (void)Text_FormatArgs(fractionText, 8, WTEXT("%d"), fraction / 10);
            else (void)Text_FormatArgs(fractionText, 8, WTEXT("%d%d"), fraction / 10, fraction % 10);
            (void)Text_FormatArgs(k ? h : w, 32, WTEXT("%d.%s"), whole, fractionText);
        }
    }
    WCHAR size[128] = {};
    (void)Text_FormatArgs(size, 128, format, w, h);
    const WCHAR* name = paper->name ? paper->name : WTEXT("");
    const size_t units1 = wcslen(name), units2 = wcslen(join), units3 = wcslen(size);
    auto* out = static_cast<WCHAR*>(Mem_Alloc((units1 + units2 + units3 + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    std::memcpy(out, name, units1 * sizeof(WCHAR));
    std::memcpy(out + units1, join, units2 * sizeof(WCHAR));
    std::memcpy(out + units1 + units2, size, units3 * sizeof(WCHAR));
    return out;
}

int UserPaper_SlotIds(UINT64 value, WORD type, WORD* widthId, WORD* heightId, WORD* nameId) {
    const UINT64 code = type == 2 ? UINT64(WORD(SHORT(value))) : type == 8 ? (value & 0xFF) : (value & 0xFFFFFFFF);
    const WORD slot = slotOfCode(type == 2 || type == 3 ? (code & 0xFFFF) : code);
    if (slot == kUserSlots) return 0;
    if (widthId) *widthId = WORD(kFidUserPaperWidth + slot);
    if (heightId) *heightId = WORD(kFidUserPaperHeight + slot);
    if (nameId) *nameId = WORD(kFidUserPaperName + slot);
    return 1;
}

int UserPaper_Read(DrvDevmode* devmode, PrinterDataBlock* printerData, UINT64 value, WORD type,
                   PaperLabelInput* paper) {
    WORD widthId = 0, heightId = 0, nameId = 0;
    if (!paper || !UserPaper_SlotIds(value, type, &widthId, &heightId, &nameId)) return 0;
    WORD kind = 0;
    UINT64 w = 0, h = 0, name = 0;
    if (!readSetting(widthId, devmode, printerData, &kind, &w) || !readSetting(heightId, devmode, printerData, &kind, &h) ||
        !readSetting(nameId, devmode, printerData, &kind, &name) || kind != 6)
        return 0;
    *paper = PaperLabelInput{LONG(DWORD(w)), LONG(DWORD(h)), reinterpret_cast<const WCHAR*>(name)};
    return 1;
}

OptionState* OptionStateArray_Alloc() {
    return static_cast<OptionState*>(Mem_Alloc(kOptionStateCount * sizeof(OptionState)));
}
void OptionStateArray_Free(OptionState* states) { Mem_Free(states); }

int Defaults_ResolveConflicts(HMODULE resourceModule, HANDLE printer, DddHandle* handle, DrvDevmode* devmode,
                              PrinterDataBlock* printerData, WORD* change, HWND window, OptionState* states,
                              WORD* lastId) {
    if (!states || !lastId || !change) return -1;
    for (WORD i = 0; i < kOptionStateCount; ++i) states[i].flag = 0;
    ConflictText* record = ConflictText_Alloc();
    if (!record) return -1;
    int result = 1;
    for (int g = 0; g < 12 && result == 1; ++g) {
        const FeatureEntry* entries = nullptr;
        int count = 0, store = 0;
        (void)FeatureGroup_Get(g, &entries, &count, &store);  // g runs over the known groups only
        for (int k = 0; k < count && result == 1; ++k) {
            const WORD id = entries[k].id;
            OptionItemList* shape =
                OptionList_Create(printer, handle, id, resourceModule, 0, devmode, printerData, nullptr, nullptr, nullptr);
            if (!shape) continue;
            const WORD kind = shape->controlKind;
            (void)ItemList_Free(shape);  // always 1
            WORD valueKind = 0;
            UINT64 value = 0;
            if (!readSetting(id, devmode, printerData, &valueKind, &value) || kind == 0) {
                result = -1;
                break;
            }
            if (kind == kKindRange || kind == kKindText) continue;
            ConflictText_Clear(record);
            const void* p = valueKind == 6 ? reinterpret_cast<const void*>(value) : &value;
            if (Constraint_Resolve(kWalkOptions, printer, handle, devmode, printerData, nullptr, id, valueKind, p,
                                   record, nullptr, 0) != 0) {
                result = -1;
                break;
            }
            if (record->kind == 0) continue;
            OptionState* known = nullptr;
            for (WORD i = 0; i < kOptionStateCount && !known; ++i)
                if (states[i].id == id) known = &states[i];
            if (known) {
                known->flag = 1;
                continue;
            }
            if (id == *lastId) {
                OptionState* free = nullptr;
                for (WORD i = 0; i < kOptionStateCount && !free; ++i)
                    if (!states[i].id) free = &states[i];
                if (!free) {
                    result = -1;
                    break;
                }
                *free = OptionState{id, 1};
            }
            *lastId = id;
            *change = id;
            result = 2;
        }
    }
    ConflictText_Free(record);
    if (result != 1) return result;
    for (WORD i = 0; i < kOptionStateCount; ++i) {
        if (!states[i].flag) continue;
        WCHAR detail[108] = {};
        if (resourceModule && LoadStringW(resourceModule, kStrDefaultsError, detail, 108) > 0) {
            WCHAR text[160] = {};
            WCHAR hex[8] = {};
            static const WCHAR kDigits[] = WTEXT("0123456789abcdef");
            int n = 0;
            WCHAR rev[8] = {};
            for (DWORD v = states[i].id; v || !n; v >>= 4) rev[n++] = kDigits[v & 0xF];
            for (int j = 0; j < n; ++j) hex[j] = rev[n - 1 - j];
            (void)Text_FormatArgs(text, 160, WTEXT("DDMID = 0x%s%s"), hex, detail);
            (void)MessageBoxW(window, text, WTEXT("Default Set Err"), MB_ICONERROR);  // only OK to answer
        }
        return -1;
    }
    return 1;
}
