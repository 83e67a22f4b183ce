// Static texts of the pages: the value-text kind (the selected choice's text, a resource text or
// only the setting's state), the range label that writes a setting's name with its lowest and
// highest value and unit and its keyboard accelerator placed in the name, the unit labels, and
// the radio pair that switches the sheet between millimetres and inches.
#pragma once

#include <windows.h>

#include "ctl_items.h"

inline constexpr WORD kLabelModeChoice = 1, kLabelModeText = 2, kLabelModeState = 3;
inline constexpr int kRangeTextChars = 128, kRangeLabelChars = 132;

// Kind 10: always 0.
int CtlLabel_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// Mode 2: the string (when its id is above 0) into the control, then the item's state. 0.
int CtlLabel_ShowResText(HWND dialog, CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, const CtlItem* item,
                         INT32 stringId);

// The handler of its own of a range label (a kind-10 item): the label written, then the kind
// handler's answer (0 without one).
int CtlRange_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// Limits in display form as string 730 with the highest, the lowest (in the unit's decimals) and
// the unit's name; in inches from tenths of a millimetre, a custom paper size's in whole tenths
// of an inch where the sheet shows them so. 1 when the text was built.
[[nodiscard]] int CtlRange_FormatLimits(HWND dialog, WORD id, LONG lowest, LONG highest, DWORD unit, WCHAR* text,
                                        int capacity);
// The setting's name in the description with its accelerator and the range: Res_FormatRange's
// answer, 0 without the sheet, the resource module or the name.
[[nodiscard]] int CtlItem_FormatRangeText(HWND dialog, WCHAR* text, int capacity, WORD id, INT32 accelId,
                                          INT32 suffixId, const WCHAR* range);
// The label (its accelerator letter marked), the extra text, the accelerator text where the
// letter was not in the label, and the suffix. 1, or 0 for a null instance or text.
[[nodiscard]] int Res_FormatRange(HMODULE instance, WCHAR* text, int capacity, const WCHAR* label, INT32 accelId,
                                  INT32 suffixId, const WCHAR* extra);
// The same with the label loaded first (at most 128 characters); 0 for label id -3.
[[nodiscard]] int Res_FormatRangeById(HMODULE instance, WCHAR* text, int capacity, INT32 labelId, INT32 accelId,
                                      INT32 suffixId, const WCHAR* extra);
// The letter after the mark text in the accelerator text gets an ampersand before its first
// occurrence in the label, in either case. 1 placed; 0 with the label copied unchanged.
[[nodiscard]] int Label_InsertAccel(WCHAR* text, int capacity, const WCHAR* label, const WCHAR* accel,
                                    const WCHAR* mark);
// Lowest and highest (fixed point with decimals, else whole numbers) in string 730 with the name
// of the unit (1 inches, other millimetres), in that order. 1, or 0.
[[nodiscard]] int Res_FormatUnitRange(HMODULE resources, LONG lowest, LONG highest, int decimals, DWORD unit,
                                      WCHAR* text, int capacity);

// The setting's name in the description into `name`: 1, or 0 without one.
[[nodiscard]] int Setting_CopyName(DddHandle* description, WORD id, WCHAR* name, int capacity);

// The unit's name into every control of the list (ended by 0): 1, or 0 without a list or module.
[[nodiscard]] int UnitLabel_SetTexts(HWND dialog, DWORD unit, const INT32* controls);
// Handlers of their own: a unit label showing the sheet's unit, and the unit radio pair whose
// first button (the extra descriptor's second field, as a radio group's buttons) is millimetres
// and last inches.
int UnitLabel_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int UnitRadio_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
