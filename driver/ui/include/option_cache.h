// The option lists of a sheet, cached once per function ID with the references its dialogs'
// items hold; the option slot per function ID with the constraint check of the setting and of
// each list entry; a page's items attached to and released from them; and what the items read
// of them (UI states, dependent IDs, edit limits).
#pragma once

#include <windows.h>

#include "constraint_rules.h"
#include "ctl_items.h"

struct UiSession;

// The UI state codes a control shows a setting with that the profile decides.
inline constexpr WORD kUiStateNormal = 0, kUiStateDisabled = 1, kUiStateHidden = 6;

// Results of OptionListCache_Acquire.
inline constexpr int kCacheAcquired = 0, kCacheFailed = -1, kCacheNoList = -2;

struct OptionSlot {
    WORD id;
    INT32 count;              // the entries of the function's option list
    ConflictText* summary;    // the setting as a whole
    ConflictText** records;   // one per list entry
};

// 0 with the list (one more reference), -1 without a session, sheet, cache or out argument or
// when the build's inputs cannot be read, -2 when the function ID has no list (the cache stays
// as it was).
[[nodiscard]] int OptionListCache_Acquire(HWND dialog, HMODULE resources, DddHandle* description, WORD id, WORD flags,
                                          const WCHAR* const* names, OptionItemList** list);
// 1 while references remain; at the last the list and entry go and the unlink answers. 0
// without a session or when the ID is not cached.
[[nodiscard]] int OptionListCache_Release(HWND dialog, WORD id);
OptionItemList* OptionListCache_Find(const CtlEvent* event, WORD id);
// The cached list's count of references, -1 when the ID is not cached.
[[nodiscard]] INT32 OptionListCache_References(HWND dialog, WORD id);
// The first entry whose value equals value (typed; a text as the text itself), -1 when none.
[[nodiscard]] INT32 ItemList_FindValue(OptionItemList* list, const void* value, WORD type);
// The list's label text.
const WCHAR* ItemList_GetItems(const OptionItemList* list);
OptionItemList* CtlItem_GetChoiceList(HWND dialog, const CtlItem* item, INT32 index);
OptionItemList* CtlItem_GetSelectedList(HWND dialog, const CtlItem* item);
const WCHAR* CtlItem_GetChoiceItems(HWND dialog, const CtlItem* item, INT32 index);

// --- option slots, in the session's option-slot store by function ID ---
// 0 made, 2 already there, -1 failure (undone).
[[nodiscard]] int OptionSlot_Create(HWND dialog, WORD id, INT32 count);
// Fills an empty slot with count fresh records: 1 only when all were made (a part fill is left
// for OptionSlot_Free); 0 for a null slot or one that has records.
[[nodiscard]] int OptionSlot_Alloc(OptionSlot* slot, INT32 count);
void OptionSlot_Free(OptionSlot* slot);
[[nodiscard]] int OptionSlot_Destroy(WORD id, UiList* store, OptionSlot* slot);
// 1 when there is none.
[[nodiscard]] int OptionSlot_Release(WORD id, UiList* store);
OptionSlot* OptionSlot_Lookup(HWND dialog, WORD id);
ConflictText* OptionSlot_GetItemRecord(OptionSlot* slot, INT32 index);
// The slot's record of the setting as a whole.
ConflictText* OptionSlot_GetSummary(OptionSlot* slot);
[[nodiscard]] int OptionSlot_SetSelection(HWND dialog, WORD id, WORD state);
ConflictText* OptionSlot_GetItem(HWND dialog, WORD id, INT32 index);
// A record's state is the rule kind it holds; its word the paper bits beside it.
[[nodiscard]] int OptionSlot_GetItemValue(HWND dialog, WORD id, INT32 index, WORD* state, WORD* word);
[[nodiscard]] int OptionSlot_SetItemValue(HWND dialog, WORD id, INT32 index, WORD state);

// The UI state of a setting: the configuration file's hide (6), dim (1) or show (0) first, else
// the state of the slot's summary record (and its word). 0 when neither decides.
[[nodiscard]] int ProfileItem_GetUiState(HWND dialog, WORD id, WORD* state, WORD* word);
[[nodiscard]] int CtlItem_GetUiState(HWND dialog, const CtlItem* item, WORD* state, WORD* word);
// The involved settings of the selected choice's summary record; the outs stay without a slot.
[[nodiscard]] int CtlItem_GetListLabels(HWND dialog, const CtlItem* item, WORD** ids, WORD* count);
// The bounds an edit control of the item takes. 1, or 0 without a selection or a list that
// gives none.
[[nodiscard]] int CtlItem_GetEditLimits(const CtlEvent* event, const CtlItem* item, LONG* low, LONG* high);

// Every item's state, list references and option slots; 0, with what this call made undone, when
// one cannot be had (an item without a choice count among them).
[[nodiscard]] int PageItems_Attach(HWND dialog, CtlEvent* event, UiSession* session, const CtlItem* items, INT32 count);
[[nodiscard]] int PageItems_Release(CtlEvent* event, const CtlItem* items, INT32 count);
