// The preview picture's tool tips and the device picture's tray tips. A tip whose text cannot
// be built gets an empty area, so that a stale or half-built text never shows.
#include "tool_tips.h"

#include <commctrl.h>
#include <winuser.h>

#include "ddd_access.h"
#include "ddd_facts.h"
#include "ddd_settings.h"
#include "drvdma.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "install_options.h"
#include "module_paths.h"
#include "preview_pictures.h"
#include "summary_texts.h"
#include "ui_help.h"
#include "ui_session.h"
#include "ui_text.h"
#include "wtext.h"

#include <cstring>
#include <utility>

namespace {

constexpr UINT kStrNameSeparator = 5314, kStrNewline = 5315, kStrOn = 5316, kStrStamp = 481, kStrOverlay = 5122;
constexpr UINT kToolFlags = TTF_SUBCLASS;
constexpr DWORD kCapToolTwoAlt = 0x8000000;
constexpr int kStringChars = 64;

bool appendString(WCHAR* text, UINT id) {
    WCHAR s[kStringChars] = {};
    HMODULE res = ResModule_Get();
    if (!res || LoadStringW(res, id, s, kStringChars) <= 0) return false;
    (void)Str_AppendBounded(text, s, kToolTextChars);
    return true;
}

// One builder's text: parts joined by newlines, the record set only for a non-empty text.
struct Builder {
    DddHandle* description;
    ToolTextRecord* record;
    WCHAR text[kToolTextChars] = {};
    bool first = true;
    bool ok = true;
    void part(WORD setting, UINT64 value, UINT stringId = 0) {
        if (!ok) return;
        if (!first && !ToolText_AppendNewline(text)) ok = false;
        first = false;
        if (ok && !ToolText_AppendChoice(description, setting, stringId, text, value)) ok = false;
    }
    void strings(std::initializer_list<UINT> ids, const WCHAR* tail = nullptr) {
        if (!ok) return;
        if (!first && !ToolText_AppendNewline(text)) ok = false;
        first = false;
        for (UINT id : ids) ok = ok && appendString(text, id);
        if (ok && tail) (void)Str_AppendBounded(text, tail, kToolTextChars);
    }
    int finish() {
        ToolText_Clear(record);
        if (!ok) return 0;
        if (text[0]) {
            record->valid = 1;
            std::memcpy(record->text, text, sizeof text);
        }
        return 1;
    }
};

int buildTool(int n, DddHandle* d, DrvDevmode* devmode, const DWORD caps[2], const PreviewSettings& p,
              ToolTextRecord* r) {
    Builder b{d, r};
    switch (n) {
    case 0:
        b.part(7, p.orientation);
        if (p.edge) b.part(437, p.edge);
        break;
    case 1:
        if (Ddd_CheckKindWithSetting(d, devmode)) return b.finish();
        b.part(18, p.collate);
        break;
    case 2:
        if (p.setting1313) b.part(1313, p.setting1313);
        if (CapBits_Test(caps, kCapToolTwoAlt)) {
            const std::pair<WORD, DWORD> alternatives[] = {{404, p.setting404}, {405, p.setting405}, {406, p.setting406}};
            for (const auto& [id, value] : alternatives)
                if (value == 1) b.part(id, 1);
        } else if (p.setting332) {
            b.part(332, p.setting332);
        }
        if (p.setting458 == 1) b.part(458, 1);
        break;
    case 3:
        if (p.text297[0]) b.strings({kStrStamp, kStrNameSeparator}, p.text297);
        if (p.group1296) b.strings({kStrOverlay, kStrNameSeparator, kStrOn});
        if (p.setting339 == 1) b.part(339, 1);
        break;
    case 4:
        if (p.setting320 == 9 || p.setting320 == 10) b.part(320, p.setting320);
        if (p.setting341 == 5) b.part(341, 5);
        if (p.setting1330) b.part(1330, p.setting1330);
        break;
    case 5:
        if (p.setting448) b.part(448, p.setting448);
        break;
    default: return 0;
    }
    return b.finish();
}

HWND tooltipOf(const CtlEvent* event, SheetState** state) {
    *state = event ? Dlg_GetSheetState(event->dialog) : nullptr;
    return *state ? SheetState_GetTooltip(*state, event->hostKind) : nullptr;
}

// The picture's or anchor's window rectangle in the dialog's client coordinates.
bool controlRect(HWND dialog, INT32 id, RECT* r) {
    HWND control = GetDlgItem(dialog, id);
    if (!control || !GetWindowRect(control, r)) return false;
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(r), 2);
    return true;
}

struct TrayTipRow {
    UINT_PTR toolId;
    DWORD maskBit;
    WORD rectSetting, valueSetting;
};
const TrayTipRow kTrayTipTable[kTrayTipRows] = {
    {1, 0x1, 4609, 4609},     {3, 0x2, 4610, 4610},      {2, 0x4, 4611, 4611},     {257, 0x8, 4612, 4612},
    {261, 0x10, 4614, 4614},  {262, 0x20, 4615, 4615},   {11, 0x40, 4616, 4097},   {265, 0x80, 4617, 4617},
    {266, 0x100, 4618, 4618}, {267, 0x200, 4619, 4619},  {4, 0x800, 4613, 4613},   {272, 0x1000, 4621, 4621},
    {271, 0x2000, 4622, 4621},
};
struct SourceBit {
    WORD source;
    DWORD bit;
};
// Bits 0x1000 and 0x2000 never come from the description.
const SourceBit kSourceBits[] = {{1, 0x1},     {2, 0x4},     {3, 0x2},     {4, 0x800},   {11, 0x40},  {257, 0x8},
                                 {261, 0x10},  {262, 0x20},  {265, 0x80},  {266, 0x100}, {267, 0x200}};

constexpr INT32 kDevicePicture = 1187;
constexpr WORD kSourceTable = 32770, kMultipurposeTool = 4, kMultipurposePaper = 265;
constexpr DWORD kCapFeedTwoPortrait = 0x80000000;

// Copies a new text (Mem_Free) into the slot after what it holds, and frees it. False for none.
bool appendOwned(WCHAR* slot, WCHAR* owned) {
    if (!owned) return false;
    (void)Str_AppendBounded(slot, owned, kTrayTipChars);
    Mem_Free(owned);
    return true;
}

}  // namespace

void ToolText_Clear(ToolTextRecord* record) {
    if (record) std::memset(record, 0, sizeof *record);
}

int ToolText_AppendNewline(WCHAR* text) { return text && appendString(text, kStrNewline) ? 1 : 0; }

int ToolText_AppendChoice(DddHandle* description, WORD setting, UINT stringId, WCHAR* text, UINT64 value) {
    BYTE kind = 0;
    WORD count = 0;
    const WCHAR* name = nullptr;
    DddValue* record = nullptr;
    int err = 0;
    if (!text || !Feature_GetDescriptor(description, setting, &kind, &count, &name, &record, &err)) return 0;
    bool ok = stringId ? appendString(text, stringId) : (name && Str_AppendBounded(text, name, kToolTextChars));
    Feature_ReleaseDescriptor(record);
    ok = ok && appendString(text, kStrNameSeparator);
    int result = 0;
    for (WORD n = 1; ok && n <= count; ++n) {
        DddOptionInfo* info = nullptr;
        if (!Feature_GetChoices(description, setting, n, &info, &err)) break;
        const void* choiceValue = nullptr;
        const WCHAR* choiceName = nullptr;
        BYTE type = 0;
        bool equal = false;
        if (Feature_ChoicesFields(info, &choiceValue, &choiceName, &type, nullptr) && choiceValue) {
            BYTE slot[8] = {};
            const void* mine = &value;
            if (Value_Copy(type, slot, type == 6 ? reinterpret_cast<const void*>(UINT_PTR(value)) : mine))
                equal = Value_Compare(type, choiceValue, type == 6 ? reinterpret_cast<const void*>(UINT_PTR(value)) : slot) == 0;
        }
        if (equal && choiceName) {
            WCHAR cut[kToolTextChars] = {};
            lstrcpynW(cut, choiceName, kToolTextChars);
            // A choice's name may hold a second line for the lists: the tip takes its last.
            for (int i = lstrlenW(cut) - 1; i >= 0; --i)
                if (cut[i] == 13) {
                    std::memmove(cut, cut + i + 1, SIZE_T(lstrlenW(cut + i + 1) + 1) * sizeof(WCHAR));
                    break;
                }
            result = lstrlenW(text) + lstrlenW(cut) < kToolTextChars ? 1 : 0;
            (void)Str_AppendBounded(text, cut, kToolTextChars);
        }
        Feature_ReleaseChoices(&info);
        if (equal) break;
    }
    return result;
}

int ToolTexts_Build(HWND dialog, DrvDevmode* devmode, ToolTextRecord records[kToolCount]) {
    if (!records) return 0;
    for (int n = 0; n < kToolCount; ++n) ToolText_Clear(&records[n]);
    SheetState* state = dialog ? Dlg_GetSheetState(dialog) : nullptr;
    PreviewSettings settings{};
    if (!state || Preview_ReadSettings(devmode, dialog, &settings) != 0) return 0;
    for (int n = 0; n < kToolCount; ++n)
        if (!buildTool(n, state->description, devmode, state->capabilities, settings, &records[n])) return 0;
    return 1;
}

int ToolButtons_Init(CtlEvent* event) {
    SheetState* state = event ? Dlg_GetSheetState(event->dialog) : nullptr;
    if (!state || !event->hostKind || !ResModule_Get()) return 0;
    if (!state->toolTexts) {
        state->toolTexts = static_cast<ToolTextRecord*>(Mem_Alloc(sizeof(ToolTextRecord) * kToolCount));
        if (!state->toolTexts) return 0;
    }
    HWND tooltip = SheetState_GetTooltip(state, event->hostKind);
    if (!tooltip) {
        tooltip = Tooltip_Create(event->dialog, kToolTextChars);
        if (!tooltip || !SheetState_SetTooltip(state, event->hostKind, tooltip)) return 0;
    }
    for (int n = 0; n < kToolCount; ++n)
        if (!Tooltip_AddTool(event->dialog, tooltip, kFirstToolId + UINT_PTR(n), kToolFlags, state->toolTexts[n].text))
            return 0;
    return 1;
}

int ToolButtons_Free(SheetState* state) {
    if (state) {
        Mem_Free(state->toolTexts);
        state->toolTexts = nullptr;
    }
    return 1;
}

int ToolButtons_Layout(CtlEvent* event, INT32 anchorId) {
    SheetState* state = nullptr;
    HWND tooltip = tooltipOf(event, &state);
    if (!tooltip || !event->devmode || !state->toolTexts) return 0;
    (void)ToolTexts_Build(event->dialog, event->devmode, state->toolTexts);
    RECT anchor{};
    if (!controlRect(event->dialog, anchorId, &anchor)) return 0;
    for (int n = 0; n < kToolCount; ++n) {
        const ToolTextRecord& r = state->toolTexts[n];
        RECT area{};
        if (r.valid) {
            area.left = anchor.left + (n / kToolsPerColumn) * kToolColumnStep + kToolColumnOffset;
            area.top = anchor.top + (n % kToolsPerColumn) * kToolSize;
            area.right = area.left + kToolSize;
            area.bottom = area.top + kToolSize;
        }
        Tooltip_SetRect(event->dialog, tooltip, kFirstToolId + UINT_PTR(n), kToolFlags, &area);
        Tooltip_UpdateText(event->dialog, tooltip, kFirstToolId + UINT_PTR(n), kToolFlags, r.text);
    }
    return 1;
}

int TrayTipInfo_LoadMask(DddHandle* description, DWORD* mask) {
    if (!description || !mask) return 0;
    const WORD count = Ddd_GetCount(description->main, kDddKindSizeRanges);
    if (!count) return 0;
    DWORD bits = 0;
    for (WORD i = 1; i <= count; ++i) {
        DddValue* v = nullptr;
        if (Ddd_ReadRecordByIndex(0, description->main, description->secondary, kDddKindSizeRanges, i, &v) != kDddOk ||
            !v)
            return 0;
        for (const SourceBit& s : kSourceBits)
            if (s.source == v->id) bits |= s.bit;
        (void)DddValue_Free(&v, -1);
    }
    *mask = bits;
    return 1;
}

int TrayTipInfo_Create(HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    if (!state) return 0;
    if (state->trayTips) return 1;
    auto* info = static_cast<TrayTipInfo*>(Mem_Alloc(sizeof(TrayTipInfo)));
    if (!info) return 0;
    info->tooltip = SheetState_GetTooltip(state, 1);
    if (!TrayTipInfo_LoadMask(state->description, &info->mask) || !info->tooltip) {
        Mem_Free(info);
        return 0;
    }
    state->trayTips = info;
    return 1;
}

int Tooltip_AddTrayTips(HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    TrayTipInfo* info = state ? state->trayTips : nullptr;
    if (!info) return 0;
    for (const TrayTipRow& row : kTrayTipTable)
        if ((info->mask & row.maskBit) && !Tooltip_AddTool(dialog, info->tooltip, row.toolId, kToolFlags, WTEXT("")))
            return 0;
    return 1;
}

int TrayTip_GetRect(DddHandle* description, WORD rectSetting, LONG x, LONG y, RECT* rect) {
    if (!description || !rect) return 0;
    DddValue* option = nullptr;
    WORD kind = 0;
    if (Ddd_QuerySettingOption(1, description->main, description->secondary, rectSetting, 1, &kind, &option) != 0 ||
        !option)
        return 0;
    const WORD rangeId = (option->kind == 13 || option->kind == 14) ? reinterpret_cast<DddOption*>(option)->sizeRange : 0;
    (void)DddValue_Free(&option, -1);
    DddValue* range = nullptr;
    if (!rangeId || Ddd_GetRecord(1, description->main, description->secondary, 17, rangeId, 0, &range) != 0 || !range)
        return 0;
    const auto* r = reinterpret_cast<const DddRange*>(range);
    *rect = RECT{x + r->first.a, y + r->first.b, x + r->second.a, y + r->second.b};
    (void)DddValue_Free(&range, -1);
    return 1;
}

int TrayTip_GetState(CtlEvent* event, DddHandle* description, WORD toolId, UINT64 value, UINT64 second, int* state) {
    if (!event || !description || !state) return 0;
    const SettingRecordRef ref = SettingId_Classify(kSourceTable, toolId);
    DddValue* record = nullptr;
    if (Ddd_GetRecord(0, description->main, description->secondary, ref.kind, ref.id, 0, &record) != 0 || !record)
        return 0;
    int result = 1;
    if (record->kind == ref.kind) {
        const auto* source = reinterpret_cast<const DddSizeRanges*>(record);
        for (WORD n = 0; n < source->items.count; ++n) {
            if (source->items.items[n] != value) continue;
            const WORD item = n < source->itemIds.count ? source->itemIds.items[n] : 0;
            SheetState* sheet = Dlg_GetSheetState(event->dialog);
            const bool bit = sheet && CapBits_Test(sheet->capabilities, kCapFeedTwoPortrait);
            if (item == 3) result = 2;
            else if (item == 0) result = 3;
            else if (item == 1 || item == 2) result = second == ((item == 1) == bit ? 2u : 1u) ? 2 : 1;
            break;
        }
    } else {
        result = 0;
    }
    (void)DddValue_Free(&record, -1);
    if (result) *state = result;
    return result ? 1 : 0;
}

int TrayTip_BuildText(CtlEvent* event, DddHandle* description, WORD toolId, WORD setting, WORD second, WCHAR* text) {
    if (!event || !text) return 0;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 first = 0, other = 0;
    if (DrvDmaGetValue(setting, event->devmode, event->printerSettings, &kind, &size, &first) != 0 ||
        DrvDmaGetValue(second, event->devmode, event->printerSettings, &kind, &size, &other) != 0)
        return 0;
    int state = 0;
    if (!TrayTip_GetState(event, description, toolId, first, other, &state)) return 0;
    text[0] = 0;
    if (state == 2 || state == 3) {
        if (!appendOwned(text, CtlEvent_GetListName(event, setting))) return 0;
        (void)Str_AppendBounded(text, WTEXT(" "), kTrayTipChars);
        return appendOwned(text, CtlEvent_GetListName(event, second)) ? 1 : 0;
    }
    DddOptionInfo* info = nullptr;
    int err = 0;
    if (!Feature_GetChoices(description, setting, 1, &info, &err)) return 0;
    const WCHAR* name = nullptr;
    const bool ok = Feature_ChoicesFields(info, nullptr, &name, nullptr, nullptr) && name;
    if (ok) (void)Str_AppendBounded(text, name, kTrayTipChars);
    Feature_ReleaseChoices(&info);
    return ok ? 1 : 0;
}

int TrayTipInfo_Layout(CtlEvent* event, HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    TrayTipInfo* info = state ? state->trayTips : nullptr;
    if (!event || !event->devmode || !info || !state->description) return 0;
    RECT picture{};
    if (!controlRect(dialog, kDevicePicture, &picture)) return 0;
    for (int i = 0; i < kTrayTipRows; ++i) {
        const TrayTipRow& row = kTrayTipTable[i];
        if (!(info->mask & row.maskBit)) continue;
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        if (DrvDmaGetValue(row.valueSetting, event->devmode, event->printerSettings, &kind, &size, &value) != 0) return 0;
        RECT area{};
        WCHAR* slot = info->texts[i];
        slot[0] = 0;
        if (value != 0) {
            if (!TrayTip_GetRect(state->description, row.rectSetting, picture.left, picture.top, &area)) return 0;
            if (row.toolId == kMultipurposeTool) {
                if (!appendOwned(slot, CtlEvent_GetListName(event, kMultipurposePaper))) return 0;
            } else {
                WORD paper = 0, orientation = 0;
                if (!TrayCode_GetSettingIds(WORD(row.toolId), &paper, &orientation, nullptr) ||
                    !TrayTip_BuildText(event, state->description, WORD(row.toolId), paper, orientation, slot))
                    return 0;
            }
        }
        Tooltip_SetRect(dialog, info->tooltip, row.toolId, kToolFlags, &area);
        Tooltip_UpdateText(dialog, info->tooltip, row.toolId, kToolFlags, slot);
    }
    return 1;
}

int SheetState_FreeTrayTipInfo(SheetState* state) {
    if (state) {
        Mem_Free(state->trayTips);
        state->trayTips = nullptr;
    }
    return 1;
}
