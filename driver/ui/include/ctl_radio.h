// The radio-group item kind: each button of a group is an item of its own showing one entry of
// the setting's option list, checked when it is the current value and shown by the stronger of
// the setting's state and its own entry's constraint state.
#pragma once

#include <windows.h>

#include "ctl_items.h"

// The extra descriptor every button of a group shares: the buttons in the order of the list.
struct RadioGroupDesc {
    DWORD count;
    const INT32* buttons;
};

// Checks and shows this item's button, or with `whole` every button of the group: 1, or 0 when
// the item's button is not in the group, nothing is selected, an entry is missing or its
// constraint test fails.
[[nodiscard]] int CtlRadio_Show(CtlEvent* event, const CtlItem* item, const RadioGroupDesc* group, int whole);
// A click that checked the item's button: its entry tried as the setting's value (the change
// recorded in the event), the group shown again when the value was not taken. 0, or 1 when the
// try failed or the group could not be shown.
[[nodiscard]] int CtlRadio_OnClick(CtlEvent* event, WPARAM wParam, const CtlItem* item, const RadioGroupDesc* group);
// Kind 5.
int CtlRadio_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
