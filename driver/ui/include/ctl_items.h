// The static control item tables the driver's dialogs are driven by, the sheet's page table of
// them (58 page slots and the option-list cache), and per dialog window the run-time state of
// each item (its selected choice and each choice's current value) and the three keyed stores.
#pragma once

#include <windows.h>
#include <winuser.h>

#include "ctl_event.h"
#include "option_list.h"
#include "ui_list.h"

// A control id or label id that names no control.
inline constexpr INT32 kNoControl = -3;
// The selection of an item state no choice is selected in.
inline constexpr INT32 kNoSelection = -6;
inline constexpr INT32 kPageSlotCount = 58;

// Choice entry of a static table: the setting shown and when the constraints check it.
inline constexpr WORD kCheckOnActivate = 0x1, kCheckOnApply = 0x2;
struct CtlChoice {
    WORD id;
    WORD checkMask;
};

// Item flags.
inline constexpr BYTE kItemEnabledReadOnly = 0x1, kItemNotCollected = 0x2, kItemLabelFollows = 0x4;

struct CtlItem {
    INT32 controlId;   // kNoControl: a placeholder the walks skip
    INT32 choiceCount; // -1 when not given
    const CtlChoice* choices;
    WORD kind;         // 1..15 selects the kind handler
    ItemKindHandler handler;  // called instead of the kind handler when set
    void* extra;       // the kind's own parameters
    INT32 labelId;     // the static control that shows the item's range text, or kNoControl
    INT32 labelFormatId;
    const BYTE* flags;
};

// One page's items as the page table keeps them.
struct PageItemInfo {
    const CtlItem* items;
    WORD count;
    DWORD helpContext;      // 0: no help topic
    const DWORD* helpTable; // {control id, topic} pairs ended by control id 0
    const INT32* readOnly;  // controls shown disabled on a read-only sheet, ended by kNoControl
    DWORD reload;           // set once the page was applied: its items attach again on activation
};

// One page of a sheet's page list.
struct PageDesc {
    INT32 dialogId;
    DLGPROC procedure;
    INT32 pageIndex;
    PageItemInfo info;
};

// A cached option list with the references the sheet's items hold on it.
struct OptionListEntry {
    WORD id;
    OptionItemList* list;
    INT32 references;
};

struct PageTable {
    PageItemInfo** slots;  // kPageSlotCount, each null or the table's own copy
    UiList* cache;         // OptionListEntry by function ID
};

// The value of one choice as the working settings hold it: for text types the value is the
// address of the text inside the settings.
struct CtlValue {
    WORD id;
    WORD type;
    DWORD size;
    UINT64 value;
};

struct ChoiceSlot {
    INT32 listIndex;  // the option list's entry equal to the current value, -1 none
    CtlValue value;
};

struct ItemState {
    INT32 controlId;
    INT32 selection;  // kNoSelection when none
    ChoiceSlot* slots;  // one per choice of the item
    INT32 slotCount;    // the most choices of the dialog's items with this control id
    // The dialog's own copy of a descriptor its handler changes (the tables are shared by every
    // sheet of the process, on any thread), or null; freed with the state.
    void* descriptorCopy;
};

// The framework's records live on the process heap, zero-filled, freed by whoever made them.
void* CtlHeap_Alloc(SIZE_T bytes);
void CtlHeap_Free(void* block);

// --- the page table ---
PageTable* PageTable_Create(const PageDesc* pages, int count);
// kPageSlotCount slots: slot i copies the info of the first page of the list with index i.
PageItemInfo** PageTable_BuildSlots(const PageDesc* pages, int count);
int PageTable_FreeSlots(PageItemInfo** slots);
// Frees the slots, every cached list and the table; 0 for null.
int PageTable_Destroy(PageTable* table);
PageItemInfo** PageTable_GetSlots(HWND dialog);
UiList* Dlg_GetOptionListCache(HWND dialog);
DddHandle* Dlg_GetDdd(HWND dialog);
// Null, or -1 for the count, for an index outside 0..57 or an empty slot.
PageItemInfo* PageTable_GetPageInfo(HWND dialog, INT32 pageIndex);
[[nodiscard]] int PageTable_GetPageItems(HWND dialog, INT32 pageIndex, const CtlItem** items, INT32* count);
const CtlItem* PageTable_GetItems(HWND dialog, INT32 pageIndex);
[[nodiscard]] INT32 PageTable_GetItemCount(HWND dialog, INT32 pageIndex);
const CtlItem* PageTable_FindItem(HWND dialog, INT32 pageIndex, INT32 controlId);
// The item of the event's page with the very same choice list and the given kind.
const CtlItem* PageTable_FindSibling(const CtlEvent* event, HWND dialog, const CtlItem* item, WORD kind);

// --- static records ---
[[nodiscard]] int CtlItem_GetId(const CtlItem* item, INT32* id);
[[nodiscard]] INT32 CtlItem_GetChoiceCount(const CtlItem* item);
void* CtlItem_GetExtra(const CtlItem* item);
[[nodiscard]] int CtlItem_GetKind(const CtlItem* item, WORD* kind);
const CtlItem* CtlItem_At(const CtlItem* items, INT32 index);
const CtlChoice* CtlItem_GetChoiceEntry(const CtlItem* item, INT32 index);
[[nodiscard]] int CtlItem_FindChoice(const CtlItem* item, WORD id, INT32* index);
const PageDesc* PageDesc_At(const PageDesc* pages, INT32 index);
[[nodiscard]] INT32 PageDesc_GetDialogId(const PageDesc* page);
[[nodiscard]] int CtlValue_Get(CtlValue* value, WORD* id, WORD* type, DWORD* size, void** data);
[[nodiscard]] int CtlValue_GetId(const CtlValue* value, WORD* id);
[[nodiscard]] int CtlValue_GetSubId(const CtlValue* value, WORD* type);
[[nodiscard]] int CtlValue_GetData(CtlValue* value, void** data);

// --- item states, kept in the session's item-state store by control id and dialog ---
// 0 made, 2 already there, -1 failure.
[[nodiscard]] int ItemState_Create(HWND dialog, const CtlItem* item, UiList* store);
ItemState* ItemState_Find(HWND dialog, const CtlItem* item);
[[nodiscard]] int ItemState_Remove(HWND dialog, INT32 controlId, UiList* store);
// 0 for an item of one choice whatever its state holds; -1 without an item or state.
[[nodiscard]] INT32 CtlItem_GetSelection(HWND dialog, const CtlItem* item);
[[nodiscard]] int CtlItem_SetSelection(HWND dialog, const CtlItem* item, INT32 index);
[[nodiscard]] INT32 CtlItem_GetChoiceAt(HWND dialog, const CtlItem* item, INT32 index);
[[nodiscard]] INT32 CtlItem_GetSelectedChoice(HWND dialog, const CtlItem* item);
// The function ID of the selected choice; 0 when nothing is selected.
[[nodiscard]] WORD CtlItem_GetSelectedValue(HWND dialog, const CtlItem* item);
CtlValue* CtlEvent_GetItemValue(const CtlEvent* event, const CtlItem* item, INT32 index);
CtlValue* CtlItem_GetSelectedEntry(HWND dialog, const CtlItem* item);

// --- the three per-dialog stores of the session (0 edit texts, 1 list states, 2 window procedures) ---
UiList** DlgStore_Select(int kind, HWND dialog);
void* DlgStore_Find(int kind, HWND dialog, UINT64 key, UINT64 subkey);
// 0 added, 2 already there (the old data stays), -1 for null data, no store or no memory.
[[nodiscard]] int DlgStore_Add(int kind, HWND dialog, UINT64 key, UINT64 subkey, void* data);
[[nodiscard]] int DlgStore_Remove(int kind, HWND dialog, UINT64 key, UINT64 subkey);
