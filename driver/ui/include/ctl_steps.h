// The steps the item handlers and page procedures share over a page's items: the current values
// loaded from the working settings, the selections derived again, the choices checked by the
// description's rules, the labels' show state, the re-apply of a page after a change, and one new
// value tried for a choice.
#pragma once

#include <windows.h>

#include "ctl_items.h"

// Function IDs from here up are the interface's own values, which no device mode holds.
inline constexpr WORD kFirstInterfaceId = 0x9000;
// The constraint engine's whole-setting flag: the setting's own rules, or those of the list entry
// that holds the value judged.
inline constexpr WORD kJudgeSetting = 1, kJudgeEntry = 0;
// UI states a selection stays with: normal, read-only and shown disabled.
inline constexpr WORD kUiStateReadOnly = 14, kUiStateShownDisabled = 15;

// Each step answers 1, or 0 at the first failure (the item states as far as they got).
// Every choice's value read from the event's settings; interface-only IDs keep theirs.
[[nodiscard]] int CtlItems_LoadValues(CtlEvent* event, const CtlItem* items, INT32 count);
// A selection stays where its choice has a list and the item's UI state is 0, 14 or 15, else the
// first such choice is selected (an item of one choice at worst its only one); list indexes of
// switches and lists follow the values.
[[nodiscard]] int CtlItems_Refresh(CtlEvent* event, const CtlItem* items, INT32 count);
// The choices whose check mask has a bit of `mask` judged by the rules (mask 1: every list
// entry, mask 2: the current one), the records in the option slots.
[[nodiscard]] int CtlItems_CheckChoices(CtlEvent* event, const CtlItem* items, INT32 count, WORD mask,
                                        const WORD* idList);
// One choice of an item judged by the rules: the setting as a whole, then by the mask every entry
// of its list (1) or the one at listIndex (2), each record in the setting's option slot.
[[nodiscard]] bool CtlChoice_Judge(CtlEvent* event, HWND dialog, const CtlItem* item, WORD id, WORD type,
                                   OptionItemList* list, INT32 listIndex, WORD mask, const WORD* idList);
// The labels' show state; after a change only labels of several choices or of a changed setting.
[[nodiscard]] int CtlItems_UpdateLabels(CtlEvent* event, const CtlItem* items, INT32 count, int afterChange);
// Shows and enables one control by its state and the sheet's permission (Windows calls only).
void CtlControl_ApplyUiState(HWND control, const CtlItem* item, DWORD permission, WORD state);
// After a change: PSM_CHANGED to a page's sheet, then load, refresh, check (mask 2), refresh,
// message 2524 to every item (lParam the ID list) and the labels. The second refresh's answer.
[[nodiscard]] int CtlEvent_ApplyPage(CtlEvent* event, const WORD* idList);
// A new value for one choice: 1 applied (*idList a new list of the changed IDs, the caller's),
// 2 not applied (also from inside another try and for a setting the profile fixes), 3 the value
// it has, -1 failure.
[[nodiscard]] int CtlItem_TryValue(CtlEvent* event, const CtlItem* item, CtlValue* value, WORD type,
                                   const void* newValue, WORD** idList);
// Message 2532 for one item: its switch or list steps to the next entry the rules allow (states
// 0, 4 and 9), wrapping after the last; 1 with the change recorded in the event, 1 and nothing
// changed when no other entry is allowed, 0 when the item does not step or the try fails.
[[nodiscard]] int CtlItem_CycleChoice(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, const CtlItem* item);
