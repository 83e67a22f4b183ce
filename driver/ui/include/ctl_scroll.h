// The numeric item kinds besides the edit: a scroll bar, an up-down control stepping the number
// its paired edit shows, and a slider. Each takes its range from the setting's limits, shows the
// stored value and turns a scroll action into a new value within the limits.
#pragma once

#include <windows.h>

#include "ctl_items.h"

// Kind 8: direction 0 makes the first arrow (up, left) increase the value, another the second.
struct ScrollDesc {
    DWORD direction;
    WORD pageStep;
};
// Kind 12: tick frequency 0 sets no ticks; a unit scale passes values through Unit_ScaleValue.
struct SliderDesc {
    WORD pageSize;
    WORD ticFrequency;
    DWORD unitScale;
};
// Kind 9.
struct SpinDesc {
    DWORD unitScale;
};

int CtlScroll_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int CtlSlider_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int CtlSpin_HandleMessage(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// The item's state applied, the thumb at the value unless the state is 1 or 6: the state's answer.
[[nodiscard]] int CtlScroll_Show(CtlEvent* event, const CtlItem* item);
// 1 when the scroll code was taken (whatever the try answered), 0 when not.
[[nodiscard]] int CtlScroll_OnScroll(CtlEvent* event, WPARAM wParam, const CtlItem* item, const ScrollDesc* descriptor);
[[nodiscard]] int CtlSlider_SetRange(CtlEvent* event, const CtlItem* item, const SliderDesc* descriptor);
[[nodiscard]] int CtlSlider_Show(CtlEvent* event, const CtlItem* item, const SliderDesc* descriptor);
// 0 for the codes it takes (line up and down, thumb track, end of a track), 1 for the others.
[[nodiscard]] int CtlSlider_OnScroll(CtlEvent* event, WPARAM wParam, const CtlItem* item, const SliderDesc* descriptor);
[[nodiscard]] int CtlSpin_SetRange(CtlEvent* event, const CtlItem* item, const SpinDesc* descriptor);
[[nodiscard]] int CtlSpin_Show(CtlEvent* event, const CtlItem* item, const SpinDesc* descriptor);
// The stored value, in display units with the unit scale. 1, or 0.
[[nodiscard]] int CtlSpin_GetValue(HWND dialog, const CtlItem* item, DWORD unitScale, LONG* value);
// A number the page shows in stored units: from 1/100 inch in inch mode, then unscaled. 1, or 0.
[[nodiscard]] int CtlSpin_ToStored(HWND dialog, const CtlItem* item, LONG number, LONG* stored, DWORD unitScale,
                                   int inch);
// 1 when the paired edit holds a number its own checks accept.
[[nodiscard]] int CtlSpin_ReadBuddy(CtlEvent* event, const CtlItem* item, const CtlItem* edit, LONG* number);
// 0 failure, 1 a new value (stored units), 2 nothing to change.
[[nodiscard]] int CtlSpin_Step(HWND dialog, CtlEvent* event, WPARAM wParam, const CtlItem* item,
                               const SpinDesc* descriptor, int inchCapable, LONG* value);
[[nodiscard]] int CtlSpin_OnScroll(CtlEvent* event, WPARAM wParam, const CtlItem* item, const SpinDesc* descriptor);
