// Four small item kinds: the check box of an on/off setting (its first entry ticks the box, its
// second clears it), the description text of a value (the part of its text after the last
// carriage return), the icon picture of the selected value, and a control that only follows the
// state of its setting (a label, a group box, a static).
#pragma once

#include <windows.h>

#include "ctl_items.h"

// The icon picture's extra descriptor: subclass the control to paint the icon itself (1), and
// apply the item's state before each repaint when bit 0 of the state flag is set and bit 0 of
// the state-off flag is not.
struct IconPictureDesc {
    WORD subclass;
    WORD state;
    WORD stateOff;
};

// Kinds 7, 11, 13 and 15.
int CtlCheck_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int CtlDescText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int CtlIcon_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int CtlState_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// 1 shown, 0 when the item's value cannot be had.
[[nodiscard]] int CtlCheck_Show(CtlEvent* event, const CtlItem* item);
// 0 taken, refused (the old state shown again) or unchanged; 1 failure.
[[nodiscard]] int CtlCheck_OnClick(CtlEvent* event, WPARAM wParam, const CtlItem* item);
// The text shown and the state applied: the state's answer, or 0.
[[nodiscard]] int CtlDescText_Show(HWND dialog, CtlEvent* event, const CtlItem* item, const INT32* follows);

// The palette of the selected value realised on the control: the entries realised, or 0.
[[nodiscard]] int CtlIcon_RealizePalette(HWND dialog, HWND control, const CtlItem* item);
// 1, or 0 when nothing was done.
[[nodiscard]] int CtlIcon_Subclass(HWND dialog, CtlEvent* event, const CtlItem* item, const IconPictureDesc* desc);
[[nodiscard]] int CtlIcon_Unsubclass(HWND dialog, CtlEvent* event, const CtlItem* item, const IconPictureDesc* desc);
[[nodiscard]] int CtlIcon_Invalidate(HWND dialog, CtlEvent* event, const CtlItem* item, const IconPictureDesc* desc);
LRESULT CALLBACK CtlIcon_WndProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
[[nodiscard]] int CtlIcon_Paint(HWND control, HWND page, INT32 controlId);
// The icon of option `option` (-1 the first) of the item's selected setting. 1, or 0 without one.
[[nodiscard]] int CtlIcon_GetIcon(HWND dialog, const CtlItem* item, INT32 option, HICON* icon);
// For the page-control handlers: on activation and refresh the chooser names the resource
// module's icon of the control (0 when it found one), which the control then shows. 0.
using IconChooser = int (*)(CtlEvent* event, int controlId, int* iconId);
int CtlIcon_ShowForValue(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, const CtlItem* item,
                         IconChooser chooser);
