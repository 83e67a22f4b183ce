// The print-item dialog's procedure, its list of the six items, the controls that follow the
// list's selection, and the setting lock.
#include "print_items_page.h"

#include <commctrl.h>
#include <prsht.h>
#include <winreg.h>
#include <winuser.h>

#include <string>

#include "ctl_state.h"
#include "ctl_walk.h"
#include "drvdma.h"
#include "drvmem.h"
#include "module_paths.h"
#include "option_cache.h"
#include "page_controls.h"
#include "page_handlers.h"
#include "page_procs.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_checks.h"
#include "ui_host.h"
#include "wtext.h"

namespace {

constexpr WORD kSheetFlagLockApplies = 0x1;
constexpr int kStrNoEntries = 391;

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}
bool isRefresh(UINT message, LPARAM lParam) {
    return message == kMsgRefresh || notifyCode(message, lParam) == UINT(PSN_SETACTIVE);
}

int kindHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const ItemKindHandler handler = event && event->kindHandler ? event->kindHandler
                                    : item                     ? ItemKind_GetHandler(item->kind)
                                                               : nullptr;
    return handler ? handler(event, message, wParam, lParam, item, extra) : 0;
}

void lockControl(const CtlEvent* event, INT32 controlId) {
    SettingLock_ApplyToControl(event, GetDlgItem(CtlEvent_GetDialog(event), controlId));
}

// The choice of `item` whose setting is the one the list selects, or -1.
INT32 choiceOfList(const CtlEvent* event, const CtlItem* item) {
    HWND dialog = CtlEvent_GetDialog(event);
    const CtlItem* list = PageTable_FindItem(dialog, CtlEvent_GetPageIndex(event), kPrintItemsList);
    if (!list) return -1;
    const INT32 selected = CtlItem_GetSelection(dialog, list);
    return selected >= 0 && selected < CtlItem_GetChoiceCount(item) ? selected : -1;
}

// An option's text as a list shows it: up to its last carriage return (a new copy).
WCHAR* shownText(const WCHAR* text) {
    WCHAR* cut = nullptr;
    if (!text || !Str_CutAtLastCR(text, &cut)) return nullptr;
    return cut ? cut : Mem_DupText(text);
}

// The text of the current value of the item's choice `choice`, or null.
WCHAR* valueText(HWND dialog, const CtlItem* item, INT32 choice) {
    OptionItemList* list = item ? CtlItem_GetChoiceList(dialog, item, choice) : nullptr;
    const INT32 option = item ? CtlItem_GetChoiceAt(dialog, item, choice) : -1;
    return list && option >= 0 ? shownText(ItemList_GetItemText(list, option)) : nullptr;
}

// "first\tsecond\tthird" as a new text, or null.
WCHAR* joinColumns(const WCHAR* first, const WCHAR* second, const WCHAR* third) {
    const WCHAR* parts[3] = {first, second, third};
    size_t total = 3;
    for (const WCHAR* p : parts) total += std::char_traits<WCHAR>::length(p);
    auto* line = static_cast<WCHAR*>(Mem_Alloc(total * sizeof(WCHAR)));
    if (!line) return nullptr;
    size_t n = 0;
    for (int k = 0; k < 3; ++k) {
        if (k) line[n++] = WCHAR('\t');
        for (const WCHAR* c = parts[k]; *c; ++c) line[n++] = *c;
    }
    line[n] = 0;
    return line;
}

}  // namespace

const ListDescriptor kPositionListDescriptor{kListModeSettings, kListLabelText | kListValueText,
                                             WORD(kPrintItemsTabStops[0]), kListCustomFill | kListStepOnDouble, nullptr,
                                             PositionList_Fill, nullptr, nullptr};
const RadioGroupDesc kPositionPlaceGroup{6, kPrintItemsPlaces};

int SettingLock_IsLocked(const CtlEvent* event) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* state = Dlg_GetSheetState(dialog);
    if (!state || !(state->sheetFlags & kSheetFlagLockApplies)) return 0;
    const bool application = Ui_GetHostKind(dialog, state->printerName, state->sheetFlags) == kHostApplication;
    int writable = -1;  // not probed yet
    if (!application) {
        writable = Reg_CanWriteLocalMachineKey(WTEXT("SOFTWARE"));
        if (writable) return -1;
    }
    UINT64 value = 0;
    if (PageSetting_Read(event, kFidItemLock, &value)) return value == 1 ? 1 : 0;
    // A lock that cannot be read keeps its settings from a user who may not write the machine's.
    if (writable < 0) writable = Reg_CanWriteLocalMachineKey(WTEXT("SOFTWARE"));
    return writable ? -1 : 1;
}

void SettingLock_ApplyToControl(const CtlEvent* event, HWND control) {
    if (control && SettingLock_IsLocked(event) == 1) (void)CtlWnd_ApplyState(control, kUiStateDisabled);
}

int PositionList_Fill(CtlEvent* event, const CtlItem* item, const ListDescriptor*, int combo) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = item ? GetDlgItem(dialog, item->controlId) : nullptr;
    if (!control || combo) return 0;
    (void)SendMessageW(control, LB_SETTABSTOPS, 2, LPARAM(kPrintItemsTabStops));
    const CtlItem* places = PageTable_FindItem(dialog, CtlEvent_GetPageIndex(event), kPrintItemsPlaces[0]);
    const INT32 selected = CtlItem_GetSelection(dialog, item);
    INT32 added = 0, selectedPosition = -1;
    for (INT32 j = 0; j < item->choiceCount; ++j) {
        const CtlValue* v = CtlEvent_GetItemValue(event, item, j);
        WORD state = kUiStateNormal, word = 0;
        if (!v || !ProfileItem_GetUiState(dialog, v->id, &state, &word)) return 0;
        if (state == kUiStateDisabled || state == kUiStateHidden) continue;
        OptionItemList* list = CtlItem_GetChoiceList(dialog, item, j);
        const INT32 option = CtlItem_GetChoiceAt(dialog, item, j);
        const WCHAR* label = list ? ItemList_GetItems(list) : nullptr;
        WCHAR* value = valueText(dialog, item, j);
        // The place shows only beside an item that is on.
        WCHAR* place = (v->value & 0xFF) == 1 ? valueText(dialog, places, j) : nullptr;
        WCHAR* line = label && value ? joinColumns(label, value, place ? place : WTEXT("")) : nullptr;
        Mem_Free(value);
        Mem_Free(place);
        if (!line) return 0;
        const LRESULT at = SendMessageW(control, LB_ADDSTRING, 0, LPARAM(line));
        Mem_Free(line);
        if (at < 0 || (list && !CtlList_SetItemData(event, item, &kPositionListDescriptor, 0, INT32(at), v->id, list, option)))
            return 0;
        if (j == selected) selectedPosition = INT32(at);
        ++added;
    }
    if (added == 0) {
        WCHAR none[128] = {};
        if (LoadStringW(ResModule_Get(), kStrNoEntries, none, 128) <= 0) return 0;
        return SendMessageW(control, LB_ADDSTRING, 0, LPARAM(none)) < 0 ? 0 : 1;
    }
    (void)SendMessageW(control, LB_SETCURSEL, WPARAM(selectedPosition), 0);
    return 1;
}

INT_PTR CALLBACK Page25Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kPrintItemsPageIndex, kHostOwnDialog, nullptr, 0);
}

int PositionPage_Handler(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, CtlItem*, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    const UINT code = notifyCode(message, lParam);
    if (message == WM_INITDIALOG) {
        (void)FontSetting_EnsureFace(event, dialog);
    } else if (code == UINT(PSN_SETACTIVE)) {
        (void)Font_CreateBoldPair(dialog, kPrintItemsBold, kPrintItemsItalic);
    } else if (code == UINT(PSN_KILLACTIVE) || code == UINT(PSN_APPLY) || code == UINT(PSN_RESET)) {
        (void)Font_FreeBoldPair(Dlg_GetSheetState(dialog));
    }
    return 0;
}

int PositionList_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    // A double click would switch the item: not while the lock holds.
    if (message == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK && SettingLock_IsLocked(event) == 1) return 0;
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int PositionCheck_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const bool refresh = isRefresh(message, lParam);
    if (refresh) {
        const INT32 choice = choiceOfList(event, item);
        if (choice >= 0) (void)CtlItem_SetSelection(CtlEvent_GetDialog(event), item, choice);
    }
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (refresh) lockControl(event, item->controlId);
    return result;
}

int PositionRadio_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message == WM_INITDIALOG) {
        // The captions stand clear of the place picture the buttons lie over.
        WCHAR caption[kPrintItemsCaptionChars + kPrintItemsCaptionIndent + 1] = {};
        // Each button's own caption, once: the six buttons share this handler.
        for (int k = 0; k < kPrintItemsCaptionIndent; ++k) caption[k] = WCHAR(' ');
        const int n =
            GetDlgItemTextW(dialog, item->controlId, caption + kPrintItemsCaptionIndent, kPrintItemsCaptionChars + 1);
        caption[kPrintItemsCaptionIndent + (n > 0 ? n : 0)] = 0;
        (void)SetDlgItemTextW(dialog, item->controlId, caption);
    }
    const bool refresh = isRefresh(message, lParam);
    if (refresh) {
        const INT32 choice = choiceOfList(event, item);
        if (choice >= 0) (void)CtlItem_SetSelection(dialog, item, choice);
    }
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (!refresh) return result;
    WORD state = kUiStateNormal;
    if (event->permission == 1 && CtlItem_ApplyState(dialog, item, &state))
        for (INT32 id : kPrintItemsPlaceLabels) {
            HWND label = GetDlgItem(dialog, id);
            if (!label) continue;
            (void)CtlWnd_ApplyState(label, state);
            SettingLock_ApplyToControl(event, label);
        }
    lockControl(event, item->controlId);
    return result;
}

int LockedItem_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (isRefresh(message, lParam)) lockControl(event, item->controlId);
    return result;
}

int FontFaceCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message == kMsgRefresh) {
        const WORD id = CtlItem_GetSelectedValue(dialog, item);
        bool changed = false;
        for (const WORD* c = event->idList; c && *c && !changed; ++c) changed = *c == id;
        if (!changed) return 0;
    }
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 face = 0;
    if (message == WM_COMMAND && event->changeCode == 1 && CtlEvent_GetDevmodePair(event, &devmode, &settings) &&
        DrvDmaGetValue(kFidStampFontFaceName, devmode, settings, &kind, &size, &face) == 0) {
        WORD* ids = nullptr;
        INT32 count = 0;
        if (FontSetting_WriteLogFont(event, &ids, &count, devmode, settings, 2) && ids && count > 0)
            (void)CtlEvent_AppendIds(event, ids, count);
        Mem_Free(ids);
    }
    if (isRefresh(message, lParam)) lockControl(event, item->controlId);
    return result;
}

int FontButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = LockedItem_Handler(event, message, wParam, lParam, item, extra);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (message == WM_COMMAND && CtlEvent_GetDevmodePair(event, &devmode, &settings)) {
        WORD* ids = nullptr;
        INT32 count = 0;
        (void)FontSetting_WriteLogFont(event, &ids, &count, devmode, settings, 2);
        Mem_Free(ids);
    }
    return result;
}
