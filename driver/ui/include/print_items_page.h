// The print-item dialog (536, a dialog of its own, page index 25): six print items side by side,
// a list with one line per item and, below it, the on/off switch and the place of the item the
// list selects, their font and its size; and the administrator's setting lock that disables
// those controls for a user who may not change locked settings.
#pragma once

#include <windows.h>

#include "ctl_items.h"
#include "ctl_list.h"
#include "ctl_radio.h"

inline constexpr INT32 kPrintItemsDialogId = 536, kPrintItemsPageIndex = 25;
inline constexpr INT32 kPrintItemsList = 1578, kPrintItemsSwitch = 1369, kPrintItemsFace = 1581,
                       kPrintItemsSize = 1583, kPrintItemsBold = 1584, kPrintItemsItalic = 1585,
                       kPrintItemsFormat = 1587, kPrintItemsFont = 1614;
// The place buttons, one per entry of an item's place setting, and the labels beside them.
inline constexpr INT32 kPrintItemsPlaces[6] = {1603, 1604, 1605, 1606, 1607, 1608};
inline constexpr INT32 kPrintItemsPlaceLabels[5] = {1609, 1612, 1610, 1611, 1613};
inline constexpr int kPrintItemsTabStops[2] = {135, 170};  // dialog units
inline constexpr int kPrintItemsCaptionIndent = 100;       // spaces before each place button's caption
inline constexpr int kPrintItemsCaptionChars = 128;

// The setting lock: 0 where no lock applies to the sheet (bit 0 of its flags clear), -1 where
// the user may change locked settings (a host other than an application's and a machine-wide
// value written and deleted under HKEY_LOCAL_MACHINE\SOFTWARE), else 1 when the lock setting is
// on and 0 when it is off. A lock setting that cannot be read locks a user who may not write the
// machine's settings and leaves the others free (-1).
[[nodiscard]] int SettingLock_IsLocked(const CtlEvent* event);
// The control shown disabled while the lock holds; nothing otherwise.
void SettingLock_ApplyToControl(const CtlEvent* event, HWND control);

// The list's fill: one line per item that the profile neither hides nor disables, "label, a tab,
// its value, a tab, its place where the item is on", at the two tab stops; the selected item's
// line selected; string 391 alone when no line was added. 1, or 0 when a line could not be made.
[[nodiscard]] int PositionList_Fill(CtlEvent* event, const CtlItem* item, const ListDescriptor* descriptor, int combo);
extern const ListDescriptor kPositionListDescriptor;
extern const RadioGroupDesc kPositionPlaceGroup;

INT_PTR CALLBACK Page25Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The item handlers of the dialog's controls.
int PositionPage_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PositionList_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PositionCheck_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PositionRadio_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int LockedItem_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int FontFaceCombo_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int FontButton_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
