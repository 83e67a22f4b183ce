// The sheet's page table, the static item records, the item states of each dialog and its
// keyed stores.
#include "ctl_items.h"

#include <cstring>

#include "sheet_state.h"
#include "ui_session.h"

namespace {

UINT64 subkeyOf(HWND dialog) { return UINT64(reinterpret_cast<UINT_PTR>(dialog)); }

UiList* itemStateStore(HWND dialog) {
    UiSession* session = Dlg_GetUserData(dialog);
    return session && session->optionStores ? session->optionStores->itemStates : nullptr;
}

ItemState* findState(HWND dialog, INT32 controlId) {
    return static_cast<ItemState*>(UiList_Find(itemStateStore(dialog), UINT64(controlId), subkeyOf(dialog)));
}

void freeState(ItemState* state) {
    if (!state) return;
    CtlHeap_Free(state->slots);
    CtlHeap_Free(state->descriptorCopy);
    CtlHeap_Free(state);
}

}  // namespace

void* CtlHeap_Alloc(SIZE_T bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes ? bytes : 1); }

void CtlHeap_Free(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

// --- the page table ---

PageItemInfo** PageTable_BuildSlots(const PageDesc* pages, int count) {
    auto** slots = static_cast<PageItemInfo**>(CtlHeap_Alloc(sizeof(PageItemInfo*) * kPageSlotCount));
    if (!slots) return nullptr;
    for (INT32 index = 0; index < kPageSlotCount; ++index) {
        for (int k = 0; pages && k < count; ++k) {
            if (pages[k].pageIndex != index) continue;
            // The first page of an index counts; a later one with the same index is ignored.
            if (auto* copy = static_cast<PageItemInfo*>(CtlHeap_Alloc(sizeof(PageItemInfo)))) {
                *copy = pages[k].info;
                slots[index] = copy;
            }
            break;
        }
    }
    return slots;
}

int PageTable_FreeSlots(PageItemInfo** slots) {
    if (!slots) return 0;
    for (INT32 index = 0; index < kPageSlotCount; ++index) CtlHeap_Free(slots[index]);
    CtlHeap_Free(slots);
    return 1;
}

PageTable* PageTable_Create(const PageDesc* pages, int count) {
    auto* table = static_cast<PageTable*>(CtlHeap_Alloc(sizeof(PageTable)));
    if (!table) return nullptr;
    table->slots = PageTable_BuildSlots(pages, count);
    table->cache = UiList_Create();
    if (!table->slots || !table->cache) {
        (void)PageTable_Destroy(table);
        return nullptr;
    }
    return table;
}

int PageTable_Destroy(PageTable* table) {
    if (!table) return 0;
    (void)PageTable_FreeSlots(table->slots);
    UiListNode* cursor = nullptr;
    for (void* data = UiList_First(table->cache, &cursor); data; data = UiList_Next(cursor, &cursor)) {
        auto* entry = static_cast<OptionListEntry*>(data);
        if (entry->list) (void)ItemList_Free(entry->list);
        CtlHeap_Free(entry);
    }
    UiList_Destroy(&table->cache);
    CtlHeap_Free(table);
    return 1;
}

PageItemInfo** PageTable_GetSlots(HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    return state && state->pageTable ? state->pageTable->slots : nullptr;
}

UiList* Dlg_GetOptionListCache(HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    return state && state->pageTable ? state->pageTable->cache : nullptr;
}

DddHandle* Dlg_GetDdd(HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    return state ? state->description : nullptr;
}

PageItemInfo* PageTable_GetPageInfo(HWND dialog, INT32 pageIndex) {
    // Tested unsigned, so the no-page value and other negative indexes fail too.
    if (DWORD(pageIndex) >= DWORD(kPageSlotCount)) return nullptr;
    PageItemInfo** slots = PageTable_GetSlots(dialog);
    return slots ? slots[pageIndex] : nullptr;
}

int PageTable_GetPageItems(HWND dialog, INT32 pageIndex, const CtlItem** items, INT32* count) {
    PageItemInfo* info = PageTable_GetPageInfo(dialog, pageIndex);
    if (!count || !info) return 0;
    if (items) *items = info->items;
    *count = info->count;
    return 1;
}

const CtlItem* PageTable_GetItems(HWND dialog, INT32 pageIndex) {
    PageItemInfo* info = PageTable_GetPageInfo(dialog, pageIndex);
    return info ? info->items : nullptr;
}

INT32 PageTable_GetItemCount(HWND dialog, INT32 pageIndex) {
    PageItemInfo* info = PageTable_GetPageInfo(dialog, pageIndex);
    return info ? INT32(info->count) : -1;
}

const CtlItem* PageTable_FindItem(HWND dialog, INT32 pageIndex, INT32 controlId) {
    const CtlItem* items = nullptr;
    INT32 count = 0;
    if (!PageTable_GetPageItems(dialog, pageIndex, &items, &count)) return nullptr;
    for (INT32 k = 0; items && k < count; ++k)
        if (items[k].controlId == controlId) return &items[k];
    return nullptr;
}

const CtlItem* PageTable_FindSibling(const CtlEvent* event, HWND dialog, const CtlItem* item, WORD kind) {
    const CtlItem* items = nullptr;
    INT32 count = 0;
    if (!item || !PageTable_GetPageItems(dialog, CtlEvent_GetPageIndex(event), &items, &count)) return nullptr;
    // The same choices: the very array, or one of the same settings (a generated table gives
    // every row an array of its own).
    auto same = [item](const CtlItem& other) {
        if (other.choices == item->choices) return true;
        if (!other.choices || !item->choices || other.choiceCount != item->choiceCount) return false;
        for (INT32 c = 0; c < item->choiceCount; ++c)
            if (other.choices[c].id != item->choices[c].id) return false;
        return true;
    };
    for (INT32 k = 0; items && k < count; ++k)
        if (items[k].kind == kind && same(items[k])) return &items[k];
    return nullptr;
}

// --- static records ---

int CtlItem_GetId(const CtlItem* item, INT32* id) {
    if (!item || !id) return 0;
    *id = item->controlId;
    return 1;
}

INT32 CtlItem_GetChoiceCount(const CtlItem* item) { return item ? item->choiceCount : -1; }

void* CtlItem_GetExtra(const CtlItem* item) { return item ? item->extra : nullptr; }

int CtlItem_GetKind(const CtlItem* item, WORD* kind) {
    if (!item || !kind) return 0;
    *kind = item->kind;
    return 1;
}

const CtlItem* CtlItem_At(const CtlItem* items, INT32 index) { return items ? &items[index] : nullptr; }

const CtlChoice* CtlItem_GetChoiceEntry(const CtlItem* item, INT32 index) {
    if (!item || !item->choices || index < 0 || index >= item->choiceCount) return nullptr;
    return &item->choices[index];
}

int CtlItem_FindChoice(const CtlItem* item, WORD id, INT32* index) {
    if (!item || item->choiceCount == -1 || !index) return 0;
    *index = 0;
    for (INT32 k = 0; item->choices && k < item->choiceCount; ++k)
        if (item->choices[k].id == id) {
            *index = k;
            return 1;
        }
    return 0;
}

const PageDesc* PageDesc_At(const PageDesc* pages, INT32 index) { return pages ? &pages[index] : nullptr; }

INT32 PageDesc_GetDialogId(const PageDesc* page) { return page ? page->dialogId : -1; }

int CtlValue_Get(CtlValue* value, WORD* id, WORD* type, DWORD* size, void** data) {
    if (!value) return 0;
    if (id) *id = value->id;
    if (type) *type = value->type;
    if (size) *size = value->size;
    if (data) *data = &value->value;
    return 1;
}

int CtlValue_GetId(const CtlValue* value, WORD* id) {
    if (!value || !id) return 0;
    *id = value->id;
    return 1;
}

int CtlValue_GetSubId(const CtlValue* value, WORD* type) {
    if (!value || !type) return 0;
    *type = value->type;
    return 1;
}

int CtlValue_GetData(CtlValue* value, void** data) {
    if (!value || !data) return 0;
    *data = &value->value;
    return 1;
}

// --- item states ---

int ItemState_Create(HWND dialog, const CtlItem* item, UiList* store) {
    INT32 id = 0;
    if (!store || !CtlItem_GetId(item, &id) || item->choiceCount < 0) return -1;
    if (auto* shared = static_cast<ItemState*>(UiList_Find(store, UINT64(id), subkeyOf(dialog)))) {
        // A second item of the control (a page may list one control twice) shares its state,
        // which holds a slot for each choice of either.
        if (item->choiceCount <= shared->slotCount) return 2;
        auto* slots = static_cast<ChoiceSlot*>(CtlHeap_Alloc(sizeof(ChoiceSlot) * SIZE_T(item->choiceCount)));
        if (!slots) return -1;
        for (INT32 k = 0; k < item->choiceCount; ++k) {
            const CtlChoice* choice = k < shared->slotCount ? nullptr : CtlItem_GetChoiceEntry(item, k);
            if (k < shared->slotCount) slots[k] = shared->slots[k];
            else if (choice) slots[k].value.id = choice->id;
            else {
                CtlHeap_Free(slots);
                return -1;
            }
        }
        CtlHeap_Free(shared->slots);
        shared->slots = slots;
        shared->slotCount = item->choiceCount;
        return 2;
    }
    auto* state = static_cast<ItemState*>(CtlHeap_Alloc(sizeof(ItemState)));
    if (!state) return -1;
    state->controlId = id;
    state->selection = kNoSelection;
    state->slotCount = item->choiceCount;
    state->slots = static_cast<ChoiceSlot*>(CtlHeap_Alloc(sizeof(ChoiceSlot) * SIZE_T(item->choiceCount)));
    bool ok = state->slots != nullptr;
    for (INT32 k = 0; ok && k < item->choiceCount; ++k) {
        const CtlChoice* choice = CtlItem_GetChoiceEntry(item, k);
        if (!choice) ok = false;
        else state->slots[k].value.id = choice->id;
    }
    if (!ok || !UiList_Push(store, UINT64(id), subkeyOf(dialog), state)) {
        freeState(state);
        return -1;
    }
    return 0;
}

ItemState* ItemState_Find(HWND dialog, const CtlItem* item) {
    INT32 id = 0;
    return CtlItem_GetId(item, &id) ? findState(dialog, id) : nullptr;
}

int ItemState_Remove(HWND dialog, INT32 controlId, UiList* store) {
    auto* state = static_cast<ItemState*>(UiList_Find(store, UINT64(controlId), subkeyOf(dialog)));
    if (!state) return 0;
    const int result = UiList_Remove(store, UINT64(controlId), subkeyOf(dialog));
    freeState(state);
    return result;
}

INT32 CtlItem_GetSelection(HWND dialog, const CtlItem* item) {
    if (!item) return -1;
    if (item->choiceCount == 1) return 0;
    ItemState* state = ItemState_Find(dialog, item);
    return state ? state->selection : -1;
}

int CtlItem_SetSelection(HWND dialog, const CtlItem* item, INT32 index) {
    ItemState* state = ItemState_Find(dialog, item);
    if (!state || index < 0 || index >= item->choiceCount) return 0;
    state->selection = index;
    return 1;
}

INT32 CtlItem_GetChoiceAt(HWND dialog, const CtlItem* item, INT32 index) {
    ItemState* state = ItemState_Find(dialog, item);
    if (!state || index < 0 || index >= item->choiceCount) return -1;
    return state->slots[index].listIndex;
}

INT32 CtlItem_GetSelectedChoice(HWND dialog, const CtlItem* item) {
    const INT32 selected = CtlItem_GetSelection(dialog, item);
    return selected < 0 ? -1 : CtlItem_GetChoiceAt(dialog, item, selected);
}

WORD CtlItem_GetSelectedValue(HWND dialog, const CtlItem* item) {
    const CtlChoice* choice = CtlItem_GetChoiceEntry(item, CtlItem_GetSelection(dialog, item));
    return choice ? choice->id : 0;
}

CtlValue* CtlEvent_GetItemValue(const CtlEvent* event, const CtlItem* item, INT32 index) {
    ItemState* state = ItemState_Find(CtlEvent_GetDialog(event), item);
    if (!state || index < 0 || index >= item->choiceCount) return nullptr;
    return &state->slots[index].value;
}

CtlValue* CtlItem_GetSelectedEntry(HWND dialog, const CtlItem* item) {
    ItemState* state = ItemState_Find(dialog, item);
    const INT32 selected = CtlItem_GetSelection(dialog, item);
    if (!state || selected < 0 || selected >= item->choiceCount) return nullptr;
    return &state->slots[selected].value;
}

// --- the per-dialog stores ---

UiList** DlgStore_Select(int kind, HWND dialog) {
    UiSession* session = Dlg_GetUserData(dialog);
    if (!session || kind < 0 || kind >= kDlgStoreCount) return nullptr;
    return &session->dlgStores[kind];
}

void* DlgStore_Find(int kind, HWND dialog, UINT64 key, UINT64 subkey) {
    UiList** store = DlgStore_Select(kind, dialog);
    return store ? UiList_Find(*store, key, subkey) : nullptr;
}

int DlgStore_Add(int kind, HWND dialog, UINT64 key, UINT64 subkey, void* data) {
    UiList** store = DlgStore_Select(kind, dialog);
    if (!data || !store || !*store) return -1;
    if (UiList_Find(*store, key, subkey)) return 2;
    return UiList_Push(*store, key, subkey, data) ? 0 : -1;
}

int DlgStore_Remove(int kind, HWND dialog, UINT64 key, UINT64 subkey) {
    UiList** store = DlgStore_Select(kind, dialog);
    if (!store || !UiList_Find(*store, key, subkey)) return 0;
    return UiList_Remove(*store, key, subkey);
}
