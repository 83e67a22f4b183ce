// The radio-group kind: showing a group's buttons by the setting's value and states, and a
// click changing the setting.
#include "ctl_radio.h"

#include <winuser.h>
#include <prsht.h>

#include "constraint_resolve.h"
#include "ctl_state.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drvmem.h"
#include "option_cache.h"
#include "sheet_state.h"

namespace {

INT32 positionOf(const RadioGroupDesc* group, INT32 controlId) {
    for (DWORD i = 0; group && group->buttons && i < group->count; ++i)
        if (group->buttons[i] == controlId) return INT32(i);
    return -1;
}

UINT notifyCode(LPARAM lParam) { return lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0; }

}  // namespace

int CtlRadio_Show(CtlEvent* event, const CtlItem* item, const RadioGroupDesc* group, int whole) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item || !group) return 0;
    WORD itemState = kUiStateNormal, word = 0;
    if (!CtlItem_GetUiState(dialog, item, &itemState, &word)) return 0;
    const INT32 selected = CtlItem_GetSelectedChoice(dialog, item);
    const INT32 own = positionOf(group, item->controlId);
    if (own < 0 || selected == -1) return 0;
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    CtlValue* value = CtlItem_GetSelectedEntry(dialog, item);
    if (!list || !sheet || !CtlEvent_GetDevmodePair(event, &devmode, &settings) || !value) return 0;
    const INT32 first = whole ? 0 : own, last = whole ? INT32(group->count) - 1 : own;
    for (INT32 i = first; i <= last; ++i) {
        (void)CheckDlgButton(dialog, group->buttons[i], selected == i ? BST_CHECKED : BST_UNCHECKED);
        OptionItem* entry = ItemList_ItemAt(list, i);
        ConflictText* record = OptionSlot_GetItem(dialog, value->id, i);
        if (!entry || !record) return 0;
        if (Constraint_Resolve(0, sheet->printer, event->description, devmode, settings, nullptr, value->id, value->type,
                               &entry->value, record, nullptr, kJudgeEntry) != 0)
            return 0;
        const WORD shown = UiState_ForPermission(event->permission, UiState_Merge(itemState, record->kind));
        (void)CtlWnd_ApplyState(GetDlgItem(dialog, group->buttons[i]), shown);
    }
    return 1;
}

int CtlRadio_OnClick(CtlEvent* event, WPARAM wParam, const CtlItem* item, const RadioGroupDesc* group) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item || HIWORD(wParam) != BN_CLICKED) return 0;
    if (IsDlgButtonChecked(dialog, item->controlId) != BST_CHECKED) return 0;
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    CtlValue* value = CtlItem_GetSelectedEntry(dialog, item);
    const INT32 position = positionOf(group, item->controlId);
    if (!list || !value || position < 0) return 0;
    OptionItem* entry = ItemList_ItemAt(list, position);
    if (!entry) return 1;
    WORD* changed = nullptr;
    const int tried = CtlItem_TryValue(event, item, value, list->valueType, &entry->value, &changed);
    switch (tried) {
        case 1: (void)CtlEvent_SetChange(event, 1, changed, const_cast<CtlItem*>(item)); return 0;
        case 2:
            Mem_Free(changed);
            // The check mark the click moved goes back to the setting's value.
            return CtlRadio_Show(event, item, group, 1) ? 0 : 1;
        case -1: Mem_Free(changed); return 1;
        default: Mem_Free(changed); return 0;
    }
}

int CtlRadio_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const auto* group = static_cast<const RadioGroupDesc*>(extra);
    if (!event || !item || !group) return 0;
    switch (message) {
        case WM_NOTIFY:
            if (notifyCode(lParam) == UINT(PSN_SETACTIVE)) (void)CtlRadio_Show(event, item, group, 0);
            return 0;
        case kMsgRefresh:
        case kMsgRestore: (void)CtlRadio_Show(event, item, group, 0); return 0;
        case WM_COMMAND: return CtlRadio_OnClick(event, wParam, item, group);
        default: return 0;
    }
}
