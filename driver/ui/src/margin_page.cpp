#include "margin_page.h"

#include <commctrl.h>
#include <prsht.h>
#include <winuser.h>

#include <cstring>

#include "conflict_messages.h"
#include "ctl_check.h"
#include "ctl_label.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "ddd_records.h"
#include "ddd_settings.h"
#include "module_paths.h"
#include "drvdma.h"
#include "drvmem.h"
#include "option_cache.h"
#include "paper_notices.h"
#include "res_strings.h"
#include "setting_names.h"
#include "setting_units.h"
#include "sheet_state.h"
#include "ui_host.h"
#include "ui_settings.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr WORD kKindSpin = 9;
constexpr WORD kLandscape = 2;
constexpr WORD kTypeLong = 4;
constexpr int kStrCaption = 265, kStrRangeWarning = 700, kStrNoRoom = 727;
constexpr INT32 kUnitTexts[] = {1668, 1678, 1683, 1688, 0};
constexpr int kLimitChars = 32;

bool notifyIs(UINT message, LPARAM lParam, int code) {
    return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(code);
}
bool showsValue(UINT message, LPARAM lParam) { return notifyIs(message, lParam, PSN_SETACTIVE) || message == kMsgRefresh; }

int kindHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    return event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
}

MarginState* stateOf(const CtlEvent* event) {
    SheetState* sheet = Dlg_GetSheetState(CtlEvent_GetDialog(event));
    return sheet ? sheet->margins : nullptr;
}

int indexOf(WORD marginId) {
    for (int k = 0; k < 4; ++k)
        if (kMarginIds[k] == marginId) return k;
    return -1;
}

// The item's margin index by the setting of its first choice.
int indexOfItem(const CtlItem* item, WORD* marginId) {
    const CtlChoice* first = item ? CtlItem_GetChoiceEntry(item, 0) : nullptr;
    if (!first) return -1;
    if (marginId) *marginId = first->id;
    return indexOf(first->id);
}

bool readSetting(const CtlEvent* event, WORD id, UINT64* value) { return CtlEvent_GetValueById(event, id, value) == 1; }

// The setting written at the kind and size the device mode keeps it in.
bool writeSetting(const CtlEvent* event, WORD id, UINT64 value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    return event && DrvDmaGetValue(id, event->devmode, event->printerSettings, &kind, &size, &old) == 0 &&
           DrvDmaSetValue(id, event->devmode, event->printerSettings, kind, size, &value) == 0;
}

int orientationOf(const CtlEvent* event) {
    UINT64 value = 0;
    return readSetting(event, kFidOrientation, &value) && value == kLandscape ? kLandscape : 1;
}

void freeState(MarginState* state) {
    if (!state) return;
    Mem_Free(state->defaultTable);
    Mem_Free(state->edited);
    Mem_Free(state->descriptionPath);
    Mem_Free(state);
}

// The item that shows the same setting with another kind (the edit's up-down).
const CtlItem* siblingOf(CtlEvent* event, const CtlItem* item, WORD kind) {
    return PageTable_FindSibling(event, CtlEvent_GetDialog(event), item, kind);
}

// The item's value loaded from the device mode and its selection derived again.
bool writeItem(CtlEvent* event, const CtlItem* item) {
    return item && CtlItems_LoadValues(event, item, 1) == 1 && CtlItems_Refresh(event, item, 1) == 1;
}

void warn(HWND dialog, int textId, LPCWSTR text) {
    (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, textId, text);
}

// The current paper's entry of the edited table, or null.
MarginPaperEntry* currentEntry(CtlEvent* event, MarginState* state) {
    DWORD index = 0;
    return MarginPage_FindPaper(event, 1, state, &index) ? &state->edited[index] : nullptr;
}

}  // namespace

const NumberFormat kMarginFormat{1, 0};
constexpr EditDescriptor kMarginEditDescriptor{kEditNumber | kEditSignRefused | kEditFixedPoint | kEditDisplayUnit, 4,
                                               nullptr, &kMarginFormat, 0, nullptr};
const EditItemExtra kMarginEdit{&kMarginEditDescriptor};
const SpinDesc kMarginSpin{0};
constexpr INT32 kMarginUnitButtons[] = {kMarginMillimetres, kMarginInches};
const RadioGroupDesc kMarginUnitPair{2, kMarginUnitButtons};
const ListDescriptor kMarginPaperList{.mode = kListModeValues};

INT_PTR CALLBACK MarginPageDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const PageSubstitute kOwn[] = {{5, MarginPage_OnApply}};
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kMarginPageIndex, kHostChild, kOwn, 1);
}

int MarginPage_LoadPaperDefaults(DddHandle* description, int orientation, DWORD* count, MarginPaperEntry** table) {
    if (!description || !count || !table) return 0;
    *count = 0;
    *table = nullptr;
    const WORD records = Ddd_GetCount(description->main, kDddKindPaper);
    auto* entries = static_cast<MarginPaperEntry*>(Mem_Alloc(sizeof(MarginPaperEntry) * (records ? records : 1)));
    if (!entries) return 0;
    for (WORD n = 1; n <= records; ++n) {
        DddValue* record = nullptr;
        if (Ddd_GetRecordById(0, description->main, description->secondary, kDddKindPaper, n, &record)) {
            Mem_Free(entries);
            return 0;
        }
        DddPair first{}, second{};
        const bool read = DddValue_GetType10Lists(record, &first, &second) == kDddOk;
        MarginPaperEntry& e = entries[n - 1];
        e.paper = record->id;
        (void)DddValue_Free(&record, -1);
        PaperMargin stored{{LONG(first.a), LONG(first.b), LONG(second.a), LONG(second.b)}};
        if (!read || PaperMargin_Convert(kMarginToExternal, orientation, &stored, &e.margin) != kMarginOk) {
            Mem_Free(entries);
            return 0;
        }
    }
    *count = records;
    *table = entries;
    return 1;
}

int MarginPage_CreateState(CtlEvent* event, HWND dialog) {
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!sheet || !event) return 0;
    MarginPage_FreeState(dialog);
    auto* state = static_cast<MarginState*>(Mem_Alloc(sizeof(MarginState)));
    if (!state) return 0;
    const int orientation = orientationOf(event);
    const CtlItem* edit = PageTable_FindItem(dialog, kMarginPageIndex, kMarginEdits[0]);
    OptionItemList* papers = OptionListCache_Find(event, kFidMarginPaper);
    LONG low = 0, high = 0;
    UINT64 store = 0;
    bool ok =
        edit && papers && papers->count > 0 && CtlItem_GetEditLimits(event, edit, &low, &high) &&
        MarginPage_LoadPaperDefaults(sheet->description, orientation, &state->defaultCount, &state->defaultTable) &&
        PaperMargin_GetDefault(orientation, &state->defaults) == kMarginOk &&
        readSetting(event, kFidStoredMargins, &store);
    for (int k = 0; ok && k < 4; ++k) {
        state->lowest[k] = low;
        state->highest[k] = high;
    }
    if (ok && sheet->registryPath) ok = (state->descriptionPath = Mem_DupText(sheet->registryPath)) != nullptr;
    if (ok) ok = (state->edited = static_cast<MarginPaperEntry*>(
                      Mem_Alloc(sizeof(MarginPaperEntry) * size_t(papers->count)))) != nullptr;
    if (ok) {
        MarginTable* stored = PaperMargin_Load(sheet->printer);
        ok = stored != nullptr;
        for (INT32 i = 0; ok && i < papers->count; ++i) {
            MarginPaperEntry& e = state->edited[i];
            e.paper = WORD(papers->items[i].value);
            ok = PaperMargin_Resolve(sheet->printer, sheet->description, e.paper, &e.margin, state->descriptionPath,
                                     stored, store == 1, orientation) == kMarginOk;
        }
        (void)PaperMargin_Free(stored);
        state->paperCount = DWORD(papers->count);
    }
    if (!ok) {
        freeState(state);
        return 0;
    }
    sheet->margins = state;
    return 1;
}

void MarginPage_FreeState(HWND dialog) {
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!sheet) return;
    freeState(sheet->margins);
    sheet->margins = nullptr;
}

int MarginPage_FindPaper(CtlEvent* event, int edited, const MarginState* state, DWORD* index) {
    UINT64 paper = 0;
    if (!state || !index || !readSetting(event, kFidMarginPaper, &paper)) return 0;
    const MarginPaperEntry* table = edited ? state->edited : state->defaultTable;
    const DWORD count = edited ? state->paperCount : state->defaultCount;
    for (DWORD i = 0; table && i < count; ++i)
        if (table[i].paper == paper) {
            *index = i;
            return 1;
        }
    return 0;
}

int MarginPage_WriteMargins(CtlEvent* event, int index, const PaperMargin* record) {
    if (!record || index < 0 || index > kMarginAllIndexes) return 0;
    for (int k = 0; k < 4; ++k)
        if ((index == k || index == kMarginAllIndexes) && !writeSetting(event, kMarginIds[k], UINT64(record->v[k])))
            return 0;
    return 1;
}

int MarginPage_CopyRecordMargin(CtlEvent* event, int edited, WORD marginId, const MarginState* state) {
    const int k = indexOf(marginId);
    DWORD at = 0;
    if (k < 0 || !state) return 0;
    if (!MarginPage_FindPaper(event, edited, state, &at))
        // A paper the description gives no margins of has the default margin.
        return edited ? 0 : MarginPage_WriteMargins(event, k, &state->defaults);
    return MarginPage_WriteMargins(event, k, edited ? &state->edited[at].margin : &state->defaultTable[at].margin);
}

int MarginPage_ReadBack(CtlEvent* event, WORD marginId, MarginState* state) {
    const int k = indexOf(marginId);
    MarginPaperEntry* entry = k >= 0 ? currentEntry(event, state) : nullptr;
    UINT64 value = 0;
    if (!entry || !readSetting(event, marginId, &value)) return 0;
    entry->margin.v[k] = LONG(INT32(value));
    return 1;
}

int MarginPage_WarnRange(CtlEvent* event, WORD marginId, LONG divisor, int decimals, LONG lowest, LONG highest) {
    HWND dialog = CtlEvent_GetDialog(event);
    HMODULE resources = ResModule_Get();
    if (!event || !resources || divisor <= 0) return 0;
    WCHAR name[kDisplayUnits] = {}, low[kLimitChars] = {}, high[kLimitChars] = {};
    const SettingContext context{event->description, event->devmode, event->printerSettings};
    if (!Setting_FormatDisplay(0, resources, &context, name, marginId, nullptr, nullptr)) return 0;
    const WCHAR* format = decimals == 1 ? WTEXT("%ld.%01ld") : WTEXT("%ld.%02ld");
    (void)wsprintfW(low, format, lowest / divisor, lowest % divisor);
    (void)wsprintfW(high, format, highest / divisor, highest % divisor);
    WCHAR* text = nullptr;
    if (Res_FormatString(resources, &text, 256, kStrRangeWarning, name, low, high) != 1 || !text) {
        Mem_Free(text);
        return 0;
    }
    warn(dialog, kResTextGiven, text);
    Mem_Free(text);
    return 1;
}

int MarginPage_CommitEdit(CtlEvent* event, const CtlItem* item, EditDescriptor* descriptor, MarginState* state) {
    HWND dialog = CtlEvent_GetDialog(event);
    WORD marginId = 0;
    const int k = indexOfItem(item, &marginId);
    HWND edit = item ? GetDlgItem(dialog, item->controlId) : nullptr;
    if (!edit || k < 0 || !descriptor || !state) return kMarginCommitFailed;
    if (!IsWindowEnabled(edit)) return kMarginCommitStored;
    EditValue value{};
    if (CtlEdit_ReadNumber(event, item, &value, nullptr, descriptor, 1) == -1) return kMarginCommitFailed;
    Mem_Free(value.text);
    LONG number = value.number;
    if (descriptor->flags & kEditDisplayUnit)
        (void)CtlEdit_ConvertUnit(dialog, 1, marginId, kTypeLong, &value.number, &number, descriptor);
    MarginPaperEntry* entry = currentEntry(event, state);
    if (!entry) return kMarginCommitFailed;
    int result = kMarginCommitOutside;
    if (number >= state->lowest[k] && number <= state->highest[k]) {
        const int fits = PaperMargin_SetFromControl(event, &entry->margin, entry->paper, k, number, 0);
        if (fits == 0) return kMarginCommitFailed;
        if (fits != -1) {
            entry->margin.v[k] = number;
            return MarginPage_WriteMargins(event, k, &entry->margin) && MarginPage_ReadBack(event, marginId, state)
                       ? kMarginCommitStored
                       : kMarginCommitFailed;
        }
        result = kMarginCommitNoRoom;
    }
    // The edit shows the stored value again before the message, so that the user sees what holds.
    (void)CtlEdit_ShowValue(event, item, descriptor);
    if (result == kMarginCommitNoRoom) {
        warn(dialog, kStrNoRoom, nullptr);
    } else {
        SheetState* sheet = Dlg_GetSheetState(dialog);
        const DWORD unit = sheet ? sheet->unit : 0;
        LONG lowest = state->lowest[k], highest = state->highest[k];
        if (unit == 1) {
            lowest = Unit_ClampMarginOffset(lowest, marginId);
            highest = Unit_ClampMarginOffset(highest, marginId);
        }
        int decimals = 1;
        (void)Unit_GetDecimals(marginId, int(unit), &decimals);
        LONG divisor = 1;
        for (int d = 0; descriptor->format && d < descriptor->format->decimals; ++d) divisor *= 10;
        (void)MarginPage_WarnRange(event, marginId, divisor, decimals, lowest, highest);
    }
    (void)SetFocus(edit);
    (void)MarginPage_ReadBack(event, marginId, state);
    return result;
}

int MarginPage_SpinStep(CtlEvent* event, WPARAM wParam, const CtlItem* item, MarginState* state) {
    HWND dialog = CtlEvent_GetDialog(event);
    WORD marginId = 0;
    const int k = indexOfItem(item, &marginId);
    const auto* spin = item ? static_cast<const SpinDesc*>(item->extra) : nullptr;
    MarginPaperEntry* entry = k >= 0 ? currentEntry(event, state) : nullptr;
    if (!entry || !spin) return 0;
    LONG next = 0;
    const int stepped = CtlSpin_Step(dialog, event, wParam, item, spin, 1, &next);
    if (stepped == 0) return 0;
    const int fits = stepped == 1 ? PaperMargin_SetFromControl(event, &entry->margin, entry->paper, k, next, 0) : 1;
    if (fits == 1) return 1;
    // The up-down back where the stored value has it.
    (void)CtlSpin_Show(event, item, spin);
    if (fits == -1) warn(dialog, kStrNoRoom, nullptr);
    return fits == -1 ? -1 : 0;
}

int MarginPage_ArrowChoice(CtlEvent* event, int controlId, int* pictureId) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!pictureId || !dialog) return kArrowNotFound;
    // No item of the page holds the orientation's list: it is taken for this look only.
    OptionItemList* orientations = nullptr;
    if (OptionListCache_Acquire(dialog, ResModule_Get(), Dlg_GetDdd(dialog), kFidOrientation, 0, nullptr,
                                &orientations) != kCacheAcquired)
        return kArrowNoList;
    const INT32 count = orientations ? orientations->count : 0;
    (void)OptionListCache_Release(dialog, kFidOrientation);
    if (count < 1 || count > 2) return kArrowNoList;
    UINT64 value = 0;
    if (!readSetting(event, kFidOrientation, &value)) return kArrowNoOrientation;
    for (int k = 0; k < 4; ++k)
        if (kMarginPictures[k] == controlId) {
            *pictureId = kMarginArrows[value == kLandscape ? 1 : 0][k];
            return kArrowFound;
        }
    return kArrowNotFound;
}

int MarginPage_SetUnitTexts(HWND dialog) {
    SheetState* sheet = Dlg_GetSheetState(dialog);
    return sheet ? UnitLabel_SetTexts(dialog, sheet->unit, kUnitTexts) : 0;
}

int MarginPage_StateHandler(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, CtlItem*, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message == WM_INITDIALOG)
        return MarginPage_CreateState(event, dialog) && MarginPage_SetUnitTexts(dialog) ? 0 : 1;
    if (notifyIs(message, lParam, PSN_SETACTIVE)) return MarginPage_SetUnitTexts(dialog) ? 0 : 1;
    if (notifyIs(message, lParam, PSN_APPLY) || notifyIs(message, lParam, PSN_RESET)) MarginPage_FreeState(dialog);
    return 0;
}

int MarginPage_PaperHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (notifyIs(message, lParam, PSN_SETACTIVE)) {
        UINT64 paper = 0;
        if (!readSetting(event, kFidPaperSize, &paper) || !writeSetting(event, kFidMarginPaper, paper) ||
            !writeItem(event, item))
            return 1;
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int MarginPage_UnitHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = UnitRadio_Handler(event, message, wParam, lParam, item, extra);
    if ((message == WM_COMMAND || message == kMsgRefresh) && !MarginPage_SetUnitTexts(CtlEvent_GetDialog(event)))
        return 1;
    return result;
}

int MarginPage_EditHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    MarginState* state = stateOf(event);
    WORD marginId = 0;
    const int k = indexOfItem(item, &marginId);
    if (!state || k < 0) return kindHandler(event, message, wParam, lParam, item, extra);
    UINT64 custom = 0;
    if (showsValue(message, lParam)) {
        UINT64 zero = 0;
        if (!readSetting(event, kFidOwnMargins, &custom)) return 1;
        bool written = false;
        if (custom == 1) {
            written = MarginPage_CopyRecordMargin(event, 1, marginId, state);
        } else if (readSetting(event, kFidZeroMargins, &zero) && zero == 1) {
            written = MarginPage_WriteMargins(event, k, &state->zeros);
        } else {
            written = MarginPage_CopyRecordMargin(event, 0, marginId, state);
        }
        if (!written || !writeItem(event, item) || !writeItem(event, siblingOf(event, item, kKindSpin))) return 1;
        // The edit as the changed item, so that a refresh no item's change started shows the
        // margin just written.
        (void)CtlEvent_SetChange(event, 1, event->idList, item);
        const int result = kindHandler(event, message, wParam, lParam, item, extra);
        HWND edit = GetDlgItem(dialog, item->controlId);
        (void)EnableWindow(edit, TRUE);
        (void)SendMessageW(edit, EM_SETREADONLY, custom == 1 ? FALSE : TRUE, 0);
        return result;
    }
    const bool leaving = notifyIs(message, lParam, PSN_KILLACTIVE);
    const bool focusLost = message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS;
    if (leaving || focusLost || message == kMsgValidate) {
        int result = 0;
        if (readSetting(event, kFidOwnMargins, &custom) && custom == 1 &&
            (message == kMsgValidate || !state->stepping[k])) {
            const auto* edit = static_cast<const EditItemExtra*>(extra);
            EditDescriptor* descriptor = edit ? CtlEdit_WorkingDescriptor(dialog, item, edit->edit) : nullptr;
            if (MarginPage_CommitEdit(event, item, descriptor, state) == kMarginCommitStored)
                event->changeCode = 1;
            else
                result = 1;
        }
        if (leaving) CtlText_Discard(event, item);
        return result;
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int MarginPage_SpinHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    MarginState* state = stateOf(event);
    WORD marginId = 0;
    const int k = indexOfItem(item, &marginId);
    if (message == WM_VSCROLL && state && k >= 0) {
        state->stepping[k] = 1;
        int result = 1;
        if (MarginPage_SpinStep(event, wParam, item, state) == 1)
            result = kindHandler(event, message, wParam, lParam, item, extra);
        state->stepping[k] = 0;
        return MarginPage_ReadBack(event, marginId, state) ? result : 1;
    }
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (showsValue(message, lParam)) {
        UINT64 custom = 0;
        (void)readSetting(event, kFidOwnMargins, &custom);
        (void)EnableWindow(GetDlgItem(dialog, item->controlId), custom == 1 ? TRUE : FALSE);
    }
    return result;
}

int MarginPage_PictureHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    return CtlIcon_ShowForValue(event, message, wParam, lParam, item, MarginPage_ArrowChoice);
}

int MarginPage_ResetHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    MarginState* state = stateOf(event);
    if (message == WM_COMMAND && state) {
        state->changed = 1;
        for (DWORD i = 0; i < state->paperCount; ++i) state->edited[i].margin = state->defaults;
    }
    return result;
}

LRESULT MarginPage_OnApply(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                           PageInvocation* inv) {
    if (!notifyIs(message, lParam, PSN_APPLY) || !inv) return 1;
    SheetState* sheet = Dlg_GetSheetState(dialog);
    MarginState* state = sheet ? sheet->margins : nullptr;
    CtlEvent* event = inv->event;
    if (!state) return 1;
    const int toRegistry = Ui_GetHostKind(dialog, sheet->printerName, sheet->sheetFlags) != 0 ? 1 : 0;
    // A paper without a stored entry reads as the default margin: an apply cut short after the
    // delete leaves defaults, never one paper's old margins beside its new ones.
    if (state->changed &&
        PaperMargin_DeleteKey(sheet->printer, sheet->description, toRegistry, state->descriptionPath) != kMarginOk)
        return 1;
    UINT64 custom = 0;
    if (!readSetting(event, kFidOwnMargins, &custom)) return 1;
    if (custom == 1) {
        const int orientation = orientationOf(event);
        if (toRegistry) {
            for (DWORD i = 0; i < state->paperCount; ++i)
                if (PaperMargin_WriteValueConverted(sheet->printer, sheet->description, state->descriptionPath,
                                                    state->edited[i].paper, orientation,
                                                    &state->edited[i].margin) != kMarginOk)
                    return 1;
        } else {
            MarginTable* table = PaperMargin_Load(sheet->printer);
            bool ok = table != nullptr;
            for (DWORD i = 0; ok && i < state->paperCount; ++i)
                ok = PaperMargin_Set(sheet->printer, table, state->edited[i].paper, orientation,
                                     &state->edited[i].margin) == kMarginOk;
            ok = ok && PaperMargin_Save(sheet->printer, table) == kMarginOk;
            (void)PaperMargin_Free(table);
            if (!ok) return 1;
        }
        if (!writeSetting(event, kFidStoredMargins, UINT64(toRegistry))) return 1;
    }
    return PageProc_Apply(dialog, message, wParam, lParam, pageIndex, inv);
}
