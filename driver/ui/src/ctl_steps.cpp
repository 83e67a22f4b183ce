// The shared page steps over a page's items and one value tried for a choice.
#include "ctl_steps.h"

#include <winuser.h>
#include <prsht.h>

#include "choice_check.h"
#include "constraint_resolve.h"
#include "devmode_validation.h"
#include "drvdma.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "option_cache.h"
#include "profile_rules.h"
#include "sheet_state.h"
#include "ctl_walk.h"

namespace {

constexpr WORD kListSwitch = 1, kListChoices = 2, kListSingle = 3, kListRange = 4, kListText = 6;
constexpr WORD kHostPage = 1;
// The record states of list entries a step may land on: no rule, a notice, fine.
constexpr WORD kSteppable[] = {0, 4, 9};

bool steppable(WORD state) {
    for (WORD s : kSteppable)
        if (s == state) return true;
    return false;
}

bool keepsSelection(WORD state) {
    return state == kUiStateNormal || state == kUiStateReadOnly || state == kUiStateShownDisabled;
}

bool enumerated(WORD kind) { return kind == kListSwitch || kind == kListChoices || kind == kListSingle; }

HANDLE printerOf(HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    return state ? state->printer : nullptr;
}

constexpr WORD kTypeText = 6;

// The value of a choice as the rules and lists compare it: the text itself for a text (the
// value holds its address), else the number.
const void* valueOf(const CtlValue* v) {
    return v->type == kTypeText ? reinterpret_cast<const void*>(static_cast<UINT_PTR>(v->value)) : &v->value;
}

}  // namespace

// One choice judged: the setting as a whole, then its list's entries by the mask.
bool CtlChoice_Judge(CtlEvent* event, HWND dialog, const CtlItem*, WORD id, WORD type, OptionItemList* list,
                 INT32 listIndex, WORD mask, const WORD* idList) {
    OptionSlot* slot = OptionSlot_Lookup(dialog, id);
    ConflictText* summary = OptionSlot_GetSummary(slot);
    if (!event->description || !Dlg_GetSheetState(dialog) || !slot || !summary) return false;
    const HANDLE printer = printerOf(dialog);
    if (Constraint_Resolve(0, printer, event->description, event->devmode, event->printerSettings, idList, id, type,
                           nullptr, summary, nullptr, kJudgeSetting) != 0)
        return false;
    if (list->controlKind == 0) return false;
    if (!enumerated(list->controlKind)) return true;
    INT32 first = 0, last = ItemList_GetCount(list) - 1;
    if (mask == kCheckOnApply) {
        if (listIndex < 0) return true;
        first = last = listIndex;
    } else if (mask != kCheckOnActivate) {
        return false;
    }
    for (INT32 k = first; k <= last; ++k) {
        OptionItem* entry = ItemList_GetItem(list, k);
        ConflictText* record = OptionSlot_GetItemRecord(slot, k);
        if (!entry || !record) return false;
        if (Constraint_Resolve(0, printer, event->description, event->devmode, event->printerSettings, idList, id, type,
                               &entry->value, record, nullptr, kJudgeEntry) != 0)
            return false;
    }
    return true;
}

namespace {

// The sheet's guard of one try at a time, released on every way out.
struct TryGuard {
    explicit TryGuard(SheetState* s) : state(s) {
        if (state) state->busy = 1;
    }
    ~TryGuard() {
        if (state) state->busy = 0;
    }
    SheetState* state;
};

}  // namespace

int CtlItems_LoadValues(CtlEvent* event, const CtlItem* items, INT32 count) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings) || !items) return 0;
    for (INT32 i = 0; i < count; ++i) {
        if (items[i].choiceCount < 0) return 0;
        for (INT32 j = 0; j < items[i].choiceCount; ++j) {
            CtlValue* v = CtlEvent_GetItemValue(event, &items[i], j);
            if (!v) return 0;
            if (v->id >= kFirstInterfaceId) continue;
            WORD kind = 0;
            INT32 size = 0;
            UINT64 value = 0;
            if (DrvDmaGetValue(v->id, devmode, settings, &kind, &size, &value) != 0) return 0;
            v->type = kind;
            v->size = DWORD(size);
            v->value = value;
        }
    }
    return 1;
}

int CtlItems_Refresh(CtlEvent* event, const CtlItem* items, INT32 count) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!items) return 0;
    for (INT32 i = 0; i < count; ++i) {
        const CtlItem* item = &items[i];
        ItemState* state = ItemState_Find(dialog, item);
        if (!state) continue;
        INT32 selection = state->selection;
        if (selection != kNoSelection) {
            // A choice without a cached list (a setting the description lacks) has no state to
            // read: the selection goes, as it does for a state that does not keep it.
            WORD ui = 0, word = 0;
            if (!CtlItem_GetChoiceList(dialog, item, selection)) selection = kNoSelection;
            else if (!CtlItem_GetUiState(dialog, item, &ui, &word)) return 0;
            else if (!keepsSelection(ui)) selection = kNoSelection;
        }
        for (INT32 j = 0; j < item->choiceCount; ++j) {
            CtlValue* v = CtlEvent_GetItemValue(event, item, j);
            if (!v) return 0;
            OptionItemList* list = CtlItem_GetChoiceList(dialog, item, j);
            if (!list) {
                // No entry of a list it does not have: a check box of it shows no tick.
                state->slots[j].listIndex = -1;
                continue;
            }
            if (selection == kNoSelection) {
                WORD ui = 0, word = 0;
                if (!ProfileItem_GetUiState(dialog, v->id, &ui, &word)) return 0;
                if (keepsSelection(ui)) selection = j;
            }
            if (list->controlKind == kListSwitch || list->controlKind == kListChoices)
                state->slots[j].listIndex = ItemList_FindValue(list, valueOf(v), v->type);
        }
        state->selection = selection;
    }
    for (INT32 i = 0; i < count; ++i) {
        ItemState* state = ItemState_Find(dialog, &items[i]);
        if (state && state->selection == kNoSelection && items[i].choiceCount == 1) state->selection = 0;
    }
    return 1;
}

int CtlItems_CheckChoices(CtlEvent* event, const CtlItem* items, INT32 count, WORD mask, const WORD* idList) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!items) return 0;
    for (INT32 i = 0; i < count; ++i) {
        ItemState* state = ItemState_Find(dialog, &items[i]);
        for (INT32 j = 0; state && j < items[i].choiceCount; ++j) {
            CtlValue* v = CtlEvent_GetItemValue(event, &items[i], j);
            OptionItemList* list = CtlItem_GetChoiceList(dialog, &items[i], j);
            const CtlChoice* choice = CtlItem_GetChoiceEntry(&items[i], j);
            if (!v || !list || !choice || !(choice->checkMask & mask)) continue;
            if (!CtlChoice_Judge(event, dialog, &items[i], v->id, v->type, list, state->slots[j].listIndex, mask, idList))
                return 0;
        }
    }
    return 1;
}

void CtlControl_ApplyUiState(HWND control, const CtlItem* item, DWORD permission, WORD state) {
    if (!control) return;
    if (permission) {
        (void)ShowWindow(control, state == kUiStateHidden ? SW_HIDE : SW_SHOW);
        (void)EnableWindow(control, state != kUiStateHidden && state != kUiStateDisabled && state != kUiStateShownDisabled);
        return;
    }
    if (item && item->flags) {
        // A control the read-only sheet keeps usable, or one that does not follow its item.
        if ((*item->flags & kItemEnabledReadOnly) || !(*item->flags & kItemLabelFollows)) return;
        HWND own = GetDlgItem(GetParent(control), item->controlId);
        (void)ShowWindow(control, state == kUiStateHidden ? SW_HIDE : SW_SHOW);
        (void)EnableWindow(control, own && IsWindowEnabled(own));
        return;
    }
    (void)ShowWindow(control, state == kUiStateHidden ? SW_HIDE : SW_SHOW);
    (void)EnableWindow(control, FALSE);
}

int CtlItems_UpdateLabels(CtlEvent* event, const CtlItem* items, INT32 count, int afterChange) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!items) return 0;
    for (INT32 i = 0; i < count; ++i) {
        const CtlItem* item = &items[i];
        if (item->labelId == kNoControl) continue;
        HWND label = GetDlgItem(dialog, item->labelId);
        if (!label) continue;
        WORD state = kUiStateNormal;
        CtlValue* selected = CtlItem_GetSelectedEntry(dialog, item);
        if (selected) {
            if (afterChange) {
                if (item->choiceCount < 0) continue;
                bool listed = false;
                for (const WORD* p = event->idList; p && *p && !listed; ++p) listed = *p == selected->id;
                if (item->choiceCount == 1 && !listed) continue;
            }
            WORD word = 0;
            if (CtlItem_GetSelectedList(dialog, item) && !CtlItem_GetUiState(dialog, item, &state, &word))
                state = kUiStateNormal;
            // The range text itself comes with the value-text kind; here the label's state.
        }
        CtlControl_ApplyUiState(label, item, event->permission, state);
    }
    return 1;
}

int CtlEvent_ApplyPage(CtlEvent* event, const WORD* idList) {
    if (!event) return 0;
    event->message = kMsgRefresh;
    const INT32 page = CtlEvent_GetPageIndex(event);
    if (page == kNoPage) return 0;
    HWND dialog = CtlEvent_GetDialog(event);
    if (event->hostKind == kHostPage) (void)SendMessageW(GetParent(dialog), PSM_CHANGED, WPARAM(dialog), 0);
    const CtlItem* items = nullptr;
    INT32 count = 0;
    if (!PageTable_GetPageItems(dialog, page, &items, &count)) return 0;
    if (!CtlItems_LoadValues(event, items, count) || !CtlItems_Refresh(event, items, count) ||
        !CtlItems_CheckChoices(event, items, count, kCheckOnApply, idList))
        return 0;
    const int refreshed = CtlItems_Refresh(event, items, count);
    if (!refreshed) return 0;
    (void)CtlEvent_CallItemHandlers(event, kMsgRefresh, 0, LPARAM(idList), items, count, 0);
    (void)CtlItems_UpdateLabels(event, items, count, 1);
    return refreshed;
}

int CtlItem_TryValue(CtlEvent* event, const CtlItem*, CtlValue* value, WORD type, const void* newValue,
                     WORD** idList) {
    if (idList) *idList = nullptr;
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!event || !value || !newValue || !idList || !sheet || !event->description) return -1;
    if (sheet->busy) return 2;
    TryGuard guard(sheet);
    const WORD id = value->id;
    if (Profile_ItemFlagBit1(id, event->description->cfgProfile)) return 2;
    if (Value_Compare(type, valueOf(value), newValue) == 0) return 3;
    OptionItemList* list = OptionListCache_Find(event, id);
    OptionSlot* slot = OptionSlot_Lookup(dialog, id);
    if (!list || !slot || list->controlKind == 0) return -1;
    ConflictText* record = nullptr;
    WORD checkMode = kJudgeSetting;
    if (list->controlKind == kListRange || list->controlKind == kListText) {
        record = OptionSlot_GetSummary(slot);
    } else {
        const INT32 k = ItemList_FindValue(list, newValue, type);
        if (k < 0) return -1;
        record = OptionSlot_GetItemRecord(slot, k);
        checkMode = kJudgeEntry;
    }
    if (!record) return -1;
    const HANDLE printer = sheet->printer;
    if (Constraint_Resolve(0, printer, event->description, event->devmode, event->printerSettings, nullptr, id, type,
                           newValue, record, nullptr, checkMode) != 0)
        return -1;
    const WORD r = Setting_CheckChoice(dialog, printer, 0, event->description, event->devmode, event->printerSettings, id,
                                       type, newValue, idList, record);
    if (r == kChoiceApplied) {
        const bool defaults = Setting_ApplyDefaults(event->description, event->devmode, event->printerSettings) == 1;
        (void)Profile_ApplyRules(event->description->cfgProfile, event->devmode, event->printerSettings, 1);
        return defaults ? 1 : -1;
    }
    return r == kChoiceFailed ? -1 : 2;
}

int CtlItem_CycleChoice(CtlEvent* event, UINT, WPARAM, LPARAM, const CtlItem* item) {
    HWND dialog = CtlEvent_GetDialog(event);
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    CtlValue* value = CtlItem_GetSelectedEntry(dialog, item);
    if (!event || !list || !value || (list->controlKind != kListSwitch && list->controlKind != kListChoices)) return 0;
    WORD ui = kUiStateNormal, word = 0;
    if (ProfileItem_GetUiState(dialog, list->id, &ui, &word) && ui != kUiStateNormal) return 0;
    const INT32 current = CtlItem_GetSelectedChoice(dialog, item);
    const INT32 count = ItemList_GetCount(list);
    if (current < 0) return 0;
    if (count <= 0) return 1;
    INT32 next = current;
    bool found = false;
    for (INT32 step = 0; step < count && !found; ++step) {
        next = (next + 1) % count;
        if (next == current) break;
        WORD state = 0;
        found = OptionSlot_GetItemValue(dialog, list->id, next, &state, &word) && steppable(state);
    }
    if (!found) return 1;  // no other entry the rules allow: the selection stays
    OptionItem* entry = ItemList_GetItem(list, next);
    if (!entry) return 0;
    WORD* changed = nullptr;
    if (CtlItem_TryValue(event, item, value, list->valueType, &entry->value, &changed) != 1) {
        Mem_Free(changed);
        return 0;
    }
    (void)CtlEvent_SetChange(event, 1, changed, const_cast<CtlItem*>(item));
    return 1;
}
