// The sheet's option-list cache, the option slots of its settings and the attachment of a
// page's items to both.
#include "option_cache.h"

#include <vector>

#include "cfg_profile.h"
#include "ddd_access.h"
#include "module_paths.h"
#include "profile_rules.h"
#include "sheet_state.h"
#include "ui_session.h"

namespace {

// The settings whose edit controls take fixed ranges: the stamp's text size in points, the
// locked list's size and the device font's size.
struct EditRange {
    WORD id;
    LONG low, high;
};
constexpr EditRange kEditRanges[] = {{306, 7, 600}, {359, 5, 24}, {385, 50, 240}};

// The list kinds that give edit bounds: a choice list (1..count), a range of any value type,
// a range of 16-bit values.
constexpr WORD kListChoices = 2, kListRange = 4, kListRange16 = 6;
constexpr WORD kTextType = 6;
constexpr WORD kValueType16 = 2;

// The editable combo box, whose typed zoom, copies-per-sheet and size numbers have fixed bounds.
constexpr WORD kItemKindCombo = 1;

UiList* slotStore(HWND dialog) {
    UiSession* session = Dlg_GetUserData(dialog);
    return session && session->optionStores ? session->optionStores->optionSlots : nullptr;
}

OptionListEntry* cacheEntry(HWND dialog, WORD id) {
    return static_cast<OptionListEntry*>(UiList_Find(Dlg_GetOptionListCache(dialog), id, kUiListAnySubkey));
}

}  // namespace

// --- the option-list cache ---

int OptionListCache_Acquire(HWND dialog, HMODULE resources, DddHandle* description, WORD id, WORD flags,
                            const WCHAR* const* names, OptionItemList** list) {
    SheetState* state = Dlg_GetSheetState(dialog);
    UiList* cache = Dlg_GetOptionListCache(dialog);
    if (!Dlg_GetUserData(dialog) || !state || !cache || !list) return kCacheFailed;
    if (auto* entry = static_cast<OptionListEntry*>(UiList_Find(cache, id, kUiListAnySubkey))) {
        ++entry->references;
        *list = entry->list;
        return kCacheAcquired;
    }
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    DWORD unitPrefs[2] = {};
    if (!Dlg_GetDevmodePair(dialog, &devmode, &settings) || !SheetState_GetUnitPrefs(state, unitPrefs))
        return kCacheFailed;
    const LabelUnits units{WORD(unitPrefs[0]), WORD(unitPrefs[1])};
    OptionItemList* built =
        OptionList_BuildForId(state->printer, description, id, resources, flags, names, devmode, settings, &units);
    if (!built) return kCacheNoList;
    auto* entry = static_cast<OptionListEntry*>(CtlHeap_Alloc(sizeof(OptionListEntry)));
    if (!entry || !UiList_Push(cache, id, kUiListAnySubkey, entry)) {
        CtlHeap_Free(entry);
        (void)ItemList_Free(built);
        return kCacheFailed;
    }
    *entry = OptionListEntry{id, built, 1};
    *list = built;
    return kCacheAcquired;
}

int OptionListCache_Release(HWND dialog, WORD id) {
    if (!Dlg_GetUserData(dialog)) return 0;
    OptionListEntry* entry = cacheEntry(dialog, id);
    if (!entry) return 0;
    if (--entry->references > 0) return 1;
    (void)ItemList_Free(entry->list);
    CtlHeap_Free(entry);
    return UiList_Remove(Dlg_GetOptionListCache(dialog), id, kUiListAnySubkey);
}

INT32 OptionListCache_References(HWND dialog, WORD id) {
    OptionListEntry* entry = cacheEntry(dialog, id);
    return entry ? entry->references : -1;
}

OptionItemList* OptionListCache_Find(const CtlEvent* event, WORD id) {
    OptionListEntry* entry = cacheEntry(CtlEvent_GetDialog(event), id);
    return entry ? entry->list : nullptr;
}

INT32 ItemList_FindValue(OptionItemList* list, const void* value, WORD type) {
    if (!value) return -1;
    for (INT32 k = 0; k < ItemList_GetCount(list); ++k) {
        OptionItem* item = ItemList_GetItem(list, k);
        if (!item) continue;
        // A text entry holds its text's address; a text is handed in as itself.
        const void* mine = type == kTextType ? reinterpret_cast<const void*>(static_cast<UINT_PTR>(item->value))
                                             : static_cast<const void*>(&item->value);
        if (mine && Value_Compare(type, mine, value) == 0) return k;
    }
    return -1;
}

const WCHAR* ItemList_GetItems(const OptionItemList* list) { return list ? list->name : nullptr; }

OptionItemList* CtlItem_GetChoiceList(HWND dialog, const CtlItem* item, INT32 index) {
    const CtlChoice* choice = CtlItem_GetChoiceEntry(item, index);
    OptionListEntry* entry = choice ? cacheEntry(dialog, choice->id) : nullptr;
    return entry ? entry->list : nullptr;
}

OptionItemList* CtlItem_GetSelectedList(HWND dialog, const CtlItem* item) {
    const INT32 selected = CtlItem_GetSelection(dialog, item);
    return selected < 0 ? nullptr : CtlItem_GetChoiceList(dialog, item, selected);
}

const WCHAR* CtlItem_GetChoiceItems(HWND dialog, const CtlItem* item, INT32 index) {
    return ItemList_GetItems(CtlItem_GetChoiceList(dialog, item, index));
}

// --- option slots ---

int OptionSlot_Alloc(OptionSlot* slot, INT32 count) {
    if (!slot || slot->records || count < 0) return 0;
    slot->records = static_cast<ConflictText**>(CtlHeap_Alloc(sizeof(ConflictText*) * SIZE_T(count)));
    if (!slot->records) return 0;
    slot->count = count;
    for (INT32 k = 0; k < count; ++k)
        if (!(slot->records[k] = ConflictText_Alloc())) return 0;
    return 1;
}

void OptionSlot_Free(OptionSlot* slot) {
    if (!slot) return;
    for (INT32 k = 0; slot->records && k < slot->count; ++k) (void)ConflictText_Free(slot->records[k]);
    CtlHeap_Free(slot->records);
    slot->records = nullptr;
    slot->count = 0;
}

int OptionSlot_Destroy(WORD id, UiList* store, OptionSlot* slot) {
    if (!slot) return 0;
    (void)ConflictText_Free(slot->summary);
    OptionSlot_Free(slot);
    CtlHeap_Free(slot);
    return UiList_Remove(store, id, kUiListAnySubkey);
}

int OptionSlot_Release(WORD id, UiList* store) {
    auto* slot = static_cast<OptionSlot*>(UiList_Find(store, id, kUiListAnySubkey));
    return slot ? OptionSlot_Destroy(id, store, slot) : 1;
}

int OptionSlot_Create(HWND dialog, WORD id, INT32 count) {
    UiList* store = slotStore(dialog);
    if (!store) return -1;
    if (UiList_Find(store, id, kUiListAnySubkey)) return 2;
    auto* slot = static_cast<OptionSlot*>(CtlHeap_Alloc(sizeof(OptionSlot)));
    if (!slot) return -1;
    slot->id = id;
    slot->summary = ConflictText_Alloc();
    if (!slot->summary || !OptionSlot_Alloc(slot, count < 0 ? 0 : count) || !UiList_Push(store, id, kUiListAnySubkey, slot)) {
        (void)ConflictText_Free(slot->summary);
        OptionSlot_Free(slot);
        CtlHeap_Free(slot);
        return -1;
    }
    return 0;
}

OptionSlot* OptionSlot_Lookup(HWND dialog, WORD id) {
    return static_cast<OptionSlot*>(UiList_Find(slotStore(dialog), id, kUiListAnySubkey));
}

ConflictText* OptionSlot_GetItemRecord(OptionSlot* slot, INT32 index) {
    if (!slot || !slot->records || index < 0 || index >= slot->count) return nullptr;
    return slot->records[index];
}

ConflictText* OptionSlot_GetSummary(OptionSlot* slot) { return slot ? slot->summary : nullptr; }

int OptionSlot_SetSelection(HWND dialog, WORD id, WORD state) {
    ConflictText* summary = OptionSlot_GetSummary(OptionSlot_Lookup(dialog, id));
    if (!summary) return 0;
    summary->kind = state;
    return 1;
}

ConflictText* OptionSlot_GetItem(HWND dialog, WORD id, INT32 index) {
    return OptionSlot_GetItemRecord(OptionSlot_Lookup(dialog, id), index);
}

int OptionSlot_GetItemValue(HWND dialog, WORD id, INT32 index, WORD* state, WORD* word) {
    ConflictText* record = OptionSlot_GetItem(dialog, id, index);
    if (!record || !state) return 0;
    *state = record->kind;
    if (word) *word = record->paperBits;
    return 1;
}

int OptionSlot_SetItemValue(HWND dialog, WORD id, INT32 index, WORD state) {
    ConflictText* record = OptionSlot_GetItem(dialog, id, index);
    if (!record) return 0;
    record->kind = state;
    return 1;
}

int ProfileItem_GetUiState(HWND dialog, WORD id, WORD* state, WORD* word) {
    if (!state) return 0;
    DddHandle* description = Dlg_GetDdd(dialog);
    WORD flags = 0;
    if (description && Profile_GetItemFlags(id, description->cfgProfile, &flags)) {
        if (flags & kCfgHide) {
            *state = kUiStateHidden;
            return 1;
        }
        if (flags & kCfgDimout) {
            *state = kUiStateDisabled;
            return 1;
        }
        if (flags & kCfgShow) {
            *state = kUiStateNormal;
            return 1;
        }
    }
    ConflictText* summary = OptionSlot_GetSummary(OptionSlot_Lookup(dialog, id));
    if (!summary) return 0;
    *state = summary->kind;
    if (word) *word = summary->paperBits;
    return 1;
}

int CtlItem_GetUiState(HWND dialog, const CtlItem* item, WORD* state, WORD* word) {
    const WORD id = CtlItem_GetSelectedValue(dialog, item);
    return id ? ProfileItem_GetUiState(dialog, id, state, word) : 0;
}

int CtlItem_GetListLabels(HWND dialog, const CtlItem* item, WORD** ids, WORD* count) {
    const WORD id = CtlItem_GetSelectedValue(dialog, item);
    ConflictText* summary = OptionSlot_GetSummary(OptionSlot_Lookup(dialog, id));
    if (summary && ids && count) {
        *ids = summary->listC;
        *count = summary->countC;
    }
    return id ? 1 : 0;
}

int CtlItem_GetEditLimits(const CtlEvent* event, const CtlItem* item, LONG* low, LONG* high) {
    if (!item || !low || !high) return 0;
    HWND dialog = CtlEvent_GetDialog(event);
    if (item->kind == kItemKindCombo) {
        const WORD id = CtlItem_GetSelectedValue(dialog, item);
        if (!id) return 0;
        for (const EditRange& range : kEditRanges)
            if (range.id == id) {
                *low = range.low;
                *high = range.high;
                return 1;
            }
        // Any other setting is bounded by its list: with no bounds at all a refused text would
        // be written as one past a highest of 0, a value the rules may well accept.
    }
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    if (!list) return 0;
    const WORD kind = ItemList_GetKind(list);
    if (kind == kListChoices) {
        *low = 1;
        *high = ItemList_GetCount(list);
        return 1;
    }
    if (kind != kListRange && kind != kListRange16) return 0;
    OptionItem* first = ItemList_GetItem(list, 0);
    OptionItem* second = ItemList_GetItem(list, 1);
    if (!first || !second) return 0;
    const WORD type = kind == kListRange16 ? kValueType16 : list->valueType;
    *low = Value_ReadLong(&first->value, type);
    *high = Value_ReadLong(&second->value, type);
    return 1;
}

// --- a page's items ---

int PageItems_Release(CtlEvent* event, const CtlItem* items, INT32 count) {
    HWND dialog = CtlEvent_GetDialog(event);
    UiSession* session = Dlg_GetUserData(dialog);
    if (!dialog || !session || !session->optionStores) return 0;
    for (INT32 k = 0; items && k < count; ++k) {
        const CtlItem& item = items[k];
        for (INT32 c = 0; item.choices && c < item.choiceCount; ++c) {
            // Only the first choice finds the state; a shared list loses one reference per choice.
            (void)ItemState_Remove(dialog, item.controlId, session->optionStores->itemStates);
            (void)OptionListCache_Release(dialog, item.choices[c].id);
            (void)OptionSlot_Release(item.choices[c].id, session->optionStores->optionSlots);
        }
        if (item.choiceCount <= 0) (void)ItemState_Remove(dialog, item.controlId, session->optionStores->itemStates);
    }
    return 1;
}

int PageItems_Attach(HWND dialog, CtlEvent*, UiSession* session, const CtlItem* items, INT32 count) {
    DddHandle* description = Dlg_GetDdd(dialog);
    HMODULE resources = ResModule_Get();
    if (!description || !resources || !session || !session->optionStores || !session->optionStores->itemStates ||
        !session->optionStores->optionSlots || !Dlg_GetOptionListCache(dialog))
        return 0;
    UiList* states = session->optionStores->itemStates;
    UiList* slots = session->optionStores->optionSlots;
    // A failure undoes exactly what this attach made: releasing the whole page instead would
    // drop references other pages hold on lists this page never reached.
    std::vector<INT32> madeStates;
    std::vector<WORD> acquired, madeSlots;
    bool failed = false;
    for (INT32 k = 0; items && k < count && !failed; ++k) {
        const CtlItem& item = items[k];
        const int made = item.choiceCount == -1 ? -1 : ItemState_Create(dialog, &item, states);
        if (made == -1) {
            failed = true;
            break;
        }
        if (made == 0) madeStates.push_back(item.controlId);
        for (INT32 c = 0; c < item.choiceCount && !failed; ++c) {
            const WORD id = item.choices[c].id;
            OptionItemList* list = nullptr;
            const int got = OptionListCache_Acquire(dialog, resources, description, id, 0, nullptr, &list);
            if (got == kCacheNoList) continue;  // a setting without a list is not attached
            if (got != kCacheAcquired) {
                failed = true;
                break;
            }
            acquired.push_back(id);
            const int slot = OptionSlot_Create(dialog, id, ItemList_GetCount(list));
            if (slot == -1) failed = true;
            else if (slot == 0) madeSlots.push_back(id);
        }
    }
    if (!failed) return 1;
    for (WORD id : madeSlots) (void)OptionSlot_Release(id, slots);
    for (WORD id : acquired) (void)OptionListCache_Release(dialog, id);
    for (INT32 id : madeStates) (void)ItemState_Remove(dialog, id, states);
    return 0;
}
