// The value-text kind, range labels and the unit controls.
#include "ctl_label.h"

#include <winuser.h>
#include <prsht.h>

#include <cstring>

#include "ctl_radio.h"
#include "ctl_state.h"
#include "ctl_walk.h"
#include "ddd_access.h"
#include "ddd_settings.h"
#include "drvmem.h"
#include "module_paths.h"
#include "option_cache.h"
#include "option_list.h"
#include "setting_ids.h"
#include "setting_units.h"
#include "sheet_state.h"
#include "ui_input.h"
#include "ui_session.h"
#include "ui_text.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr UINT kStrMillimetres = 460, kStrInches = 461, kStrRangeFormat = 730, kStrAccelMark = 5188;
constexpr INT32 kStrRangeSuffix = 466;
constexpr INT32 kNoText = -3;
constexpr int kPartChars = 16, kUnitChars = 32, kResTextChars = 256, kLabelChars = 128;
constexpr WORD kTypeLong = 4;
constexpr DWORD kUnitInches = 1;

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}

bool showsValue(UINT message, LPARAM lParam) {
    return message == kMsgRefresh || notifyCode(message, lParam) == UINT(PSN_SETACTIVE);
}

// A string of the module into `text`, empty when there is none or the id is -3.
void loadPart(HMODULE module, INT32 id, WCHAR* text, int capacity) {
    text[0] = 0;
    if (module && id != kNoText && LoadStringW(module, UINT(id), text, capacity) <= 0) text[0] = 0;
}

void append(WCHAR* text, int capacity, const WCHAR* more) { (void)Str_AppendBounded(text, more, WORD(capacity)); }

WCHAR upper(WCHAR c) { return c >= 'a' && c <= 'z' ? WCHAR(c - 'a' + 'A') : c; }

// One limit as the label shows it: fixed point with decimals, else a whole number.
WCHAR* formatLimit(LONG value, int decimals) {
    WCHAR* text = nullptr;
    return Num_FormatValue(&text, decimals, 1, kTypeLong, &value) ? text : nullptr;
}

// The range format filled with two limits in the order given and the unit's name.
bool formatRange(LONG first, LONG second, int decimals, DWORD unit, WCHAR* text, int capacity) {
    WCHAR unitName[kUnitChars] = {};
    loadPart(ResModule_Get(), INT32(unit == kUnitInches ? kStrInches : kStrMillimetres), unitName, kUnitChars);
    WCHAR* a = formatLimit(first, decimals);
    WCHAR* b = formatLimit(second, decimals);
    WCHAR* range = nullptr;
    const bool made = a && b && Res_FormatString(nullptr, &range, capacity, kStrRangeFormat, a, b, unitName);
    Mem_Free(a);
    Mem_Free(b);
    if (!made) return false;
    text[0] = 0;
    append(text, capacity, range);
    Mem_Free(range);
    return true;
}

}  // namespace

int Setting_CopyName(DddHandle* description, WORD id, WCHAR* name, int capacity) {
    BYTE kind = 0;
    WORD options = 0;
    const WCHAR* found = nullptr;
    DddValue* record = nullptr;
    int err = 0;
    if (!name || capacity <= 0 || !description || !Feature_GetDescriptor(description, id, &kind, &options, &found, &record, &err)) return 0;
    name[0] = 0;
    if (found) append(name, capacity, found);
    Feature_ReleaseDescriptor(record);
    return name[0] != 0 ? 1 : 0;
}

int Label_InsertAccel(WCHAR* text, int capacity, const WCHAR* label, const WCHAR* accel, const WCHAR* mark) {
    if (!text || capacity <= 0 || !label) return 0;
    text[0] = 0;
    // The letter follows the whole mark text in the accelerator text.
    WCHAR letter = 0;
    if (mark && mark[0] && accel) {
        const size_t markLength = wcslen(mark);
        for (const WCHAR* at = accel; *at && !letter; ++at)
            if (wcsncmp(at, mark, markLength) == 0) letter = at[markLength];
    }
    const WCHAR* place = nullptr;
    for (const WCHAR* c = label; letter && *c && !place; ++c)
        if (upper(*c) == upper(letter)) place = c;
    if (!place) {
        append(text, capacity, label);
        return 0;
    }
    const size_t before = size_t(place - label);
    if (int(before) + 2 >= capacity) {
        append(text, capacity, label);
        return 0;
    }
    std::memcpy(text, label, before * sizeof(WCHAR));
    text[before] = '&';
    text[before + 1] = 0;
    append(text, capacity, place);
    return 1;
}

int Res_FormatRange(HMODULE instance, WCHAR* text, int capacity, const WCHAR* label, INT32 accelId, INT32 suffixId,
                    const WCHAR* extra) {
    if (!instance || !text || capacity <= 0) return 0;
    WCHAR accel[kPartChars] = {}, suffix[kPartChars] = {}, mark[kPartChars] = {};
    loadPart(instance, accelId, accel, kPartChars);
    loadPart(instance, suffixId, suffix, kPartChars);
    loadPart(instance, INT32(kStrAccelMark), mark, kPartChars);
    const int placed = Label_InsertAccel(text, capacity, label ? label : WTEXT(""), accel, mark);
    if (extra) append(text, capacity, extra);
    if (!placed) append(text, capacity, accel);
    append(text, capacity, suffix);
    return 1;
}

int Res_FormatRangeById(HMODULE instance, WCHAR* text, int capacity, INT32 labelId, INT32 accelId, INT32 suffixId,
                        const WCHAR* extra) {
    if (labelId == kNoText) return 0;
    WCHAR label[kLabelChars] = {};
    loadPart(instance, labelId, label, kLabelChars);
    return Res_FormatRange(instance, text, capacity, label, accelId, suffixId, extra);
}

int CtlItem_FormatRangeText(HWND dialog, WCHAR* text, int capacity, WORD id, INT32 accelId, INT32 suffixId,
                            const WCHAR* range) {
    SheetState* sheet = Dlg_GetSheetState(dialog);
    HMODULE resources = ResModule_Get();
    WCHAR label[kLabelChars] = {};
    if (!sheet || !resources || !Setting_CopyName(sheet->description, id, label, kLabelChars)) return 0;
    return Res_FormatRange(resources, text, capacity, label, accelId, suffixId, range);
}

int CtlRange_FormatLimits(HWND dialog, WORD id, LONG lowest, LONG highest, DWORD unit, WCHAR* text, int capacity) {
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!sheet || !text || capacity <= 0) return 0;
    if (unit == kUnitInches) {
        lowest = Unit_ClampMarginOffset(lowest, id);
        highest = Unit_ClampMarginOffset(highest, id);
        DWORD prefs[2] = {};
        // A custom paper size in whole tenths of an inch where the sheet shows inches so.
        if (Setting_IsTrayId(id) && SheetState_GetUnitPrefs(sheet, prefs) && prefs[1]) {
            lowest = (lowest + 5) / 10 * 10;
            highest = (highest + 5) / 10 * 10;
        }
    }
    int decimals = 0;
    (void)Unit_GetDecimals(id, int(unit), &decimals);
    return formatRange(highest, lowest, decimals, unit, text, capacity) ? 1 : 0;
}

int Res_FormatUnitRange(HMODULE resources, LONG lowest, LONG highest, int decimals, DWORD unit, WCHAR* text,
                        int capacity) {
    if (!resources || !text || capacity <= 0) return 0;
    return formatRange(lowest, highest, decimals, unit, text, capacity) ? 1 : 0;
}

int CtlLabel_ShowResText(HWND dialog, CtlEvent*, UINT message, WPARAM, LPARAM lParam, const CtlItem* item,
                         INT32 stringId) {
    if (!dialog || !item || !showsValue(message, lParam)) return 0;
    if (stringId > 0) {
        WCHAR text[kResTextChars] = {};
        if (LoadStringW(ResModule_Get(), UINT(stringId), text, kResTextChars) > 0)
            (void)SetDlgItemTextW(dialog, item->controlId, text);
    }
    WORD state = 0;
    (void)CtlItem_ApplyState(dialog, item, &state);
    return 0;
}

int CtlLabel_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const auto* d = static_cast<const LabelDesc*>(extra);
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item || !d || !showsValue(message, lParam)) return 0;
    WORD state = 0;
    switch (d->mode) {
        case kLabelModeChoice: {
            OptionItemList* list = item->controlId != kNoControl ? CtlItem_GetSelectedList(dialog, item) : nullptr;
            const INT32 choice = list ? CtlItem_GetSelectedChoice(dialog, item) : -1;
            if (const WCHAR* text = choice != -1 ? ItemList_GetItemText(list, choice) : nullptr)
                (void)SetDlgItemTextW(dialog, item->controlId, text);
            (void)CtlItem_ApplyState(dialog, item, &state);
            break;
        }
        case kLabelModeText: (void)CtlLabel_ShowResText(dialog, event, message, wParam, lParam, item, d->stringId); break;
        case kLabelModeState: (void)CtlItem_ApplyState(dialog, item, &state); break;
        default: break;
    }
    return 0;
}

int CtlRange_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    const CtlChoice* first = item ? CtlItem_GetChoiceEntry(item, 0) : nullptr;
    if (sheet && first && showsValue(message, lParam)) {
        LONG low = 0, high = 0;
        if (CtlItem_GetEditLimits(event, item, &low, &high)) {
            // The value passes unchanged where the setting has no rule.
            LONG shownLow = low, shownHigh = high;
            (void)Unit_ScaleValue(2, first->id, kTypeLong, &low, &shownLow);
            (void)Unit_ScaleValue(2, first->id, kTypeLong, &high, &shownHigh);
            WCHAR range[kRangeTextChars] = {}, label[kRangeLabelChars] = {};
            if (CtlRange_FormatLimits(dialog, first->id, shownLow, shownHigh, sheet->unit, range, kRangeTextChars) &&
                CtlItem_FormatRangeText(dialog, label, kRangeLabelChars, first->id, item->labelFormatId,
                                        kStrRangeSuffix, range))
                (void)SetDlgItemTextW(dialog, item->controlId, label);
        }
    }
    return event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
}

int UnitLabel_SetTexts(HWND dialog, DWORD unit, const INT32* controls) {
    HMODULE resources = ResModule_Get();
    if (!controls || !resources) return 0;
    WCHAR name[kUnitChars] = {};
    loadPart(resources, INT32(unit ? kStrInches : kStrMillimetres), name, kUnitChars);
    for (const INT32* id = controls; *id; ++id) (void)SetDlgItemTextW(dialog, *id, name);
    return 1;
}

int UnitLabel_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (sheet && item && showsValue(message, lParam)) {
        const INT32 own[] = {item->controlId, 0};
        (void)UnitLabel_SetTexts(dialog, sheet->unit, own);
    }
    return event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
}

int UnitRadio_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    const auto* pair = static_cast<const RadioGroupDesc*>(extra);
    if (!sheet || !pair || !pair->buttons || pair->count < 2) return 1;
    const INT32 first = pair->buttons[0], last = pair->buttons[pair->count - 1];
    if (showsValue(message, lParam)) {
        (void)CheckRadioButton(dialog, first, last, sheet->unit ? last : first);
    } else if (message == WM_COMMAND) {
        (void)SheetState_SetUnit(sheet, INT32(LOWORD(wParam)) == last ? 1 : 0);
        // Every range and unit text of the page follows the new unit at the refresh.
        (void)CtlEvent_SetChange(event, 1, nullptr, item);
    }
    return result;
}
