// How one dialog message reaches the control items of a page: every item's handler in turn for a
// page-wide message, or the one item a control-addressed message names, found among the page's
// items or the five buttons every dialog shares.
#pragma once

#include <windows.h>

#include "ctl_items.h"

// The framework's private messages (WM_USER + 1500 ...).
inline constexpr UINT kMsgRefresh = 2524, kMsgValidate = 2526, kMsgRestore = 2527, kMsgShowNotices = 2528,
                      kMsgPageQuery = 2529, kMsgItemQuery = 2530, kMsgItemCommand = 2531, kMsgNextChoice = 2532,
                      kMsgItemDeferred = 2533;

// The handler of an item kind, or null for a kind without one (0, 3, above 15, and the kinds
// whose handlers are not in the table yet).
ItemKindHandler ItemKind_GetHandler(WORD kind);

// The buttons every dialog shares, known as items (kind 6) though a page's table lists them not:
// OK 1092, Cancel 1091 and IDCANCEL, defaults 1090, help 1341. Their extra descriptor is the
// ButtonAction of every push button, naming the button's action.
inline constexpr INT32 kSharedOk = 1092, kSharedCancel = 1091, kSharedDefaults = 1090, kSharedHelp = 1341;
inline constexpr DWORD kActionOk = 1, kActionCancel = 2, kActionDefaults = 3, kActionSubDialog = 4,
                       kActionSubSheet = 5, kActionHelp = 6, kActionNone = 7, kActionOpenFile = 8,
                       kActionSaveFile = 9, kActionOpenAddress = 10;
// A push button's action and what it needs (per action: a SubDialogDesc, a FileDialogDesc, or
// the address of a string id, -3 for the description's address).
struct ButtonAction {
    DWORD action;
    const void* data;
};
// The five shared items; *count gets 5.
const CtlItem* SharedItems_Get(INT32* count);

// Calls the handler of every item in order (its own, else its kind's; items with neither are
// skipped), the event's message and kind handler set for each. For kMsgValidate the first result
// other than `expected` is answered at once; otherwise the last such result, or `expected`.
[[nodiscard]] int CtlEvent_CallItemHandlers(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam,
                                            const CtlItem* items, INT32 count, int expected);

// The item a control-addressed message names: by control id for WM_COMMAND (its low word),
// WM_DRAWITEM, WM_MEASUREITEM and 2530-2533; by control window (lParam) for WM_VKEYTOITEM,
// WM_HSCROLL and WM_VSCROLL. 1 found; 1 with *item null for those three when no item's control
// is the window; 0 otherwise (*item null).
[[nodiscard]] int Items_FindForMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const CtlItem* items,
                                       INT32 count, const CtlItem** item);
// The first page item with the control id, else the shared item with it; 1 found, 0 not.
[[nodiscard]] int Items_FindById(UINT message, INT32 controlId, const CtlItem* items, INT32 count,
                                 const CtlItem** item);
// The first page item (control id not kNoControl) whose control is `window`.
[[nodiscard]] int Items_FindByWindow(HWND dialog, UINT message, LPARAM window, const CtlItem* items, INT32 count,
                                     const CtlItem** item);

// The string id of a pages-per-sheet layout value (columns in the low byte, rows in the high
// one): 258, 514, 771, 1028 give 2425, 2379, 2380, 2381; anything else, or no value, 0.
UINT LayoutValue_GetTextId(DWORD flag, const WORD* value, LPARAM a, LPARAM b);
