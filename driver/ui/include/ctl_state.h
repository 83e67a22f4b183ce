// How a control shows the state of the setting behind it (shown, greyed, read-only or hidden)
// for plain controls, combo boxes and edits; the marks and bitmaps a page keeps while it is
// active; and the small record helpers of the control event and the value-text descriptor.
#pragma once

#include <windows.h>

#include "ctl_items.h"

// The plain column: 1 and 15 shown and disabled, 6 disabled and hidden, others shown and
// enabled. 1, or 0 for a null window.
[[nodiscard]] int CtlWnd_ApplyState(HWND window, WORD state);
// The combo column: 14 also disables.
[[nodiscard]] int CtlCombo_ApplyState(HWND window, WORD state);
// The edit column: the read-only style goes through the parent before the enable change, and
// 14 is the only state that leaves the edit read-only.
[[nodiscard]] int CtlEdit_ApplyState(HWND window, INT32 controlId, WORD state);
// The state of the item's selected choice in *state and applied by the item's kind; 0 without
// a control id, its window or a state.
[[nodiscard]] int CtlItem_ApplyState(HWND dialog, const CtlItem* item, WORD* state);
// The state the rules give the setting of the item's selected choice as a whole, judged at its
// current value: 1, or 0 when there is no such value or it cannot be judged.
[[nodiscard]] int CtlItem_ResolveState(CtlEvent* event, const CtlItem* item, WORD* state);
// The state that wins when two compete for one control (the higher-ranked code).
[[nodiscard]] WORD UiState_Merge(WORD first, WORD second);
// A constraint state as a control shows it: unchanged where the user may change settings, and
// for 0 and 6; otherwise 1.
[[nodiscard]] WORD UiState_ForPermission(DWORD permission, WORD state);

// The marks and bitmaps of the resource module a page holds while active, in dialog stores 1
// (bitmaps) and 2 (icons) under their ids; lists of ids end with -1. Loading an id the dialog
// already holds keeps the first. 1, or 0 when something could not be loaded or kept.
[[nodiscard]] int DlgImages_Load(const CtlEvent* event, const INT32* bitmaps, const INT32* icons);
[[nodiscard]] int DlgImages_Free(const CtlEvent* event, const INT32* bitmaps, const INT32* icons);
HICON DlgImages_GetIcon(const CtlEvent* event, INT32 id);

// Appends IDs to the event's list (a new list, the old one freed): 1, or 0 with nothing changed.
[[nodiscard]] int CtlEvent_AppendIds(CtlEvent* event, const WORD* ids, INT32 count);

// The value-text descriptor: its mode and the string it formats.
struct LabelDesc {
    WORD mode;
    INT32 stringId;
};
// A copy of a mode-2 descriptor naming another string (released with Mem_FreeRecord); 0 and a
// null copy otherwise.
[[nodiscard]] int CtlLabel_CloneWithText(const LabelDesc* descriptor, INT32 stringId, LabelDesc** copy);
