// The numbers-list edit item (item 1632 of pages 37 and 48): the twenty places of its choices'
// function IDs, unsigned 16-bit numbers with 0 for an empty place, shown as a comma-separated
// list and typed back, checked against the item's limits and the sheet's capability level.
#pragma once

#include <windows.h>

#include "ctl_edit.h"
#include "ctl_event.h"
#include "ctl_items.h"

inline constexpr int kNumberListPlaces = 20;

// Parse results: 0 accepted, else the failure.
enum NumberListError : int {
    kListAccepted = 0,
    kListNotANumber = -1,    // also: no limits to check against
    kListBadText = -10,      // refused characters, no exact ANSI form, or no number at all
    kListOutOfRange = -20,   // below or above the limits, or longer than nine characters
    kListRepeated = -30,
    kListTooMany = -40,
};
// The messages of the failures.
inline constexpr int kStrListTooMany = 4732, kStrListRepeated = 4731, kStrListBadNumber = 4730;

// The list text of the places: the non-zero numbers in place order, up to the first empty place
// after a number. `text` holds `chars` characters.
void NumberList_Format(const WORD places[kNumberListPlaces], WCHAR* text, int chars);
// The numbers of a typed list into places (the rest 0), by the capability level: 1 refuses a
// repeated number, 2 sorts them, 0 keeps them as typed. `classes` may be null.
[[nodiscard]] int NumberList_Parse(LPCWSTR text, const CharClassSet* classes, DWORD inputFlags, bool haveLimits,
                                   LONG low, LONG high, int level, WORD places[kNumberListPlaces]);
// Sorts in place, ascending.
void NumberList_Sort(WORD* numbers, int count);

// Puts the text of the stored numbers into the item's control. 1, or 0 when a place cannot be read.
[[nodiscard]] int NumberList_Show(HWND dialog, const CtlItem* item, const EditDescriptor* descriptor, int count);
// Writes the typed list: -1 error, 1 written, 2 refused (its message shown), 3 control disabled.
[[nodiscard]] int NumberList_Commit(CtlEvent* event, const CtlItem* item, const EditDescriptor* descriptor);
// The same with the limits given (NumberList_Commit takes them from the item's selection).
[[nodiscard]] int NumberList_CommitWithLimits(CtlEvent* event, const CtlItem* item, const EditDescriptor* descriptor,
                                              bool haveLimits, LONG low, LONG high);
// On a change: keeps the text when it has an exact ANSI form within the maximum length (1), else
// puts the last accepted text back (0).
[[nodiscard]] int NumberList_CheckTyping(CtlEvent* event, const CtlItem* item, const EditDescriptor* descriptor);
// Makes the control's text record from its current text. 1, or 0.
[[nodiscard]] int NumberList_SaveText(HWND dialog, const CtlItem* item, const EditDescriptor* descriptor);
// As NumberList_Show, on a re-apply while the shared control 1090 has the keyboard focus.
inline constexpr INT32 kNumberListFocusControl = 1090;
void NumberList_Refresh(HWND dialog, CtlEvent* event, const CtlItem* item, const EditDescriptor* descriptor, int count);
// The item handler of the numbers list in the page tables: shown and its text record made on
// activation, typing checked on each change, committed when the focus leaves it, on validation and
// on leaving the page (1 keeps the page: a message was shown or the list could not be written),
// the record freed on apply and reset.
int NumberList_ItemHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// Frees the control's text record.
void NumberList_DiscardText(HWND dialog, const CtlItem* item);
