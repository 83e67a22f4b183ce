// The small pieces many page items share: a control shown only while another item holds a value,
// a cached choice list rebuilt after the device data changed, a button that puts settings back to
// the description's values, the main page's status button, the two heading fonts, and a font
// chosen in a font list written into the device mode.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include "ctl_items.h"

struct SheetState;

inline constexpr INT32 kNoPartner = -3;
inline constexpr DWORD kCondCompareNumber = 1;

struct ItemCondition {
    INT32 controlId;  // the tested item
    WORD valueId;     // the function ID its selected value must have
    DWORD mode;       // kCondCompareNumber: the stored value must also equal number
    LONG number;
    INT32 partnerId;  // shown and hidden with the item, or kNoPartner
};

// 1 when the test ran (*holds 1 when the condition holds), 0 when the page or the tested item
// cannot be found.
[[nodiscard]] int CtlCond_Evaluate(const CtlEvent* event, HWND dialog, const CtlItem* item, const ItemCondition* condition,
                                   int* holds);
// The item's control and the partner enabled and shown while the condition holds, else disabled
// and hidden. 1, or 0 when a control is missing or the test cannot run.
[[nodiscard]] int CtlCond_ShowPair(const CtlEvent* event, HWND dialog, const CtlItem* item,
                                   const ItemCondition* condition);

// The cached option list of the ID built again and its option slot sized for it: 1, or 0 with no
// reference of this call left.
[[nodiscard]] int OptionListCache_Reload(HWND dialog, INT32 pageIndex, WORD id);
// Every reference the cache holds on the ID's list released and taken again, so the list is built
// anew: 1, or 0 when an acquisition fails.
[[nodiscard]] int OptionListCache_Rebuild(HWND dialog, WORD id);

// A click on a button that puts the zero-ended IDs back to the description's values. Other
// messages 0. On a sheet without permission: the focus to the button, then 0 without a list, 1
// without the settings, the IDs reset in order up to the first that fails (1; no change recorded),
// or 0 with the whole page's change recorded. With permission (or no sheet) the push button's own
// answer.
int CtlButton_ResetSettings(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra,
                            const WORD* ids);

// The main page's status button: the device's web page where the description says so, else the
// status monitor.
int StatusItem_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int StatusItem_WebPage(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int StatusItem_Monitor(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// Two bold 10-point heading fonts, the second italic, kept by the sheet and set into the two
// controls. 1, or 0 without a sheet state or a screen device context.
[[nodiscard]] int Font_CreateBoldPair(HWND dialog, INT32 firstId, INT32 secondId);
// The sheet's heading fonts deleted. 1, 0 for a null state.
int Font_FreeBoldPair(SheetState* state);

// The nine settings of font set 1 or 2 written from the sheet's font lookup of the set's face:
// 1 with the IDs written (*ids the caller frees; null with a count of 0 when no font could be had),
// 0 when a write fails, with the count of those written before it.
[[nodiscard]] int FontSetting_WriteLogFont(CtlEvent* event, WORD** ids, INT32* count, DrvDevmode* devmode,
                                           PrinterDataBlock* settings, int set);
// 1 when the face of set 2 is offered by its list or was written again, 0 on failure.
[[nodiscard]] int FontSetting_EnsureFace(CtlEvent* event, HWND dialog);
