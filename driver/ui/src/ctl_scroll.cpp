// The scroll-bar, up-down and slider kinds.
#include "ctl_scroll.h"

#include <winuser.h>
#include <commctrl.h>
#include <prsht.h>

#include "ctl_edit.h"
#include "ctl_state.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "option_cache.h"
#include "setting_units.h"
#include "sheet_state.h"
#include "ui_session.h"

namespace {

constexpr WORD kKindEdit = 4;
constexpr WORD kNotHandledId = 0xFFFF;
constexpr WORD kTypeLong = 4;
constexpr DWORD kUnitInches = 1;

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}

bool activated(UINT message, LPARAM lParam) { return notifyCode(message, lParam) == UINT(PSN_SETACTIVE); }

bool hiddenOrDisabled(WORD state) { return state == kUiStateDisabled || state == kUiStateHidden; }

HWND controlOf(const CtlEvent* event, const CtlItem* item) {
    HWND dialog = CtlEvent_GetDialog(event);
    return dialog && item && item->controlId != kNoControl ? GetDlgItem(dialog, item->controlId) : nullptr;
}

// The stored number of the item's selected choice.
bool storedOf(HWND dialog, const CtlItem* item, LONG* number) {
    CtlValue* value = CtlItem_GetSelectedEntry(dialog, item);
    if (!value) return false;
    *number = Value_ReadLong(&value->value, value->type);
    return true;
}

// Stored and display units by the setting's rule: direction 2 to show, 1 back.
bool scaled(HWND dialog, const CtlItem* item, int direction, LONG in, LONG* out) {
    const WORD id = CtlItem_GetSelectedValue(dialog, item);
    if (!id) return false;
    (void)Unit_ScaleValue(direction, id, kTypeLong, &in, out);  // unchanged where the ID has no rule
    return true;
}

// The new number tried for the item's setting: the try's answer, the change recorded on 1.
int tryNumber(CtlEvent* event, const CtlItem* item, LONG number) {
    CtlValue* value = CtlItem_GetSelectedEntry(CtlEvent_GetDialog(event), item);
    if (!value) return -1;
    const UINT64 raw = UINT64(DWORD(number));
    WORD* changed = nullptr;
    const int tried = CtlItem_TryValue(event, item, value, value->type, &raw, &changed);
    if (tried == 1) {
        (void)CtlEvent_SetChange(event, 1, changed, const_cast<CtlItem*>(item));
    } else {
        Mem_Free(changed);
    }
    return tried;
}

LONG clamp(LONG value, LONG low, LONG high) {
    if (value > high) value = high;
    if (value < low) value = low;
    return value;
}

}  // namespace

// --- the scroll bar ---

int CtlScroll_Show(CtlEvent* event, const CtlItem* item) {
    HWND dialog = CtlEvent_GetDialog(event);
    LONG low = 0, high = 0, number = 0;
    if (!dialog || !CtlItem_GetEditLimits(event, item, &low, &high) || !storedOf(dialog, item, &number)) return 0;
    WORD state = kUiStateNormal;
    const int shown = CtlItem_ApplyState(dialog, item, &state);
    if (!hiddenOrDisabled(state))
        (void)SetScrollPos(controlOf(event, item), SB_CTL, int(low < 0 ? number - low : number), TRUE);
    return shown;
}

int CtlScroll_OnScroll(CtlEvent* event, WPARAM wParam, const CtlItem* item, const ScrollDesc* d) {
    HWND dialog = CtlEvent_GetDialog(event);
    LONG low = 0, high = 0, number = 0;
    if (!dialog || !d || !CtlItem_GetEditLimits(event, item, &low, &high) || !storedOf(dialog, item, &number)) return 0;
    const bool second = d->direction != 0;
    const LONG page = LONG(d->pageStep);
    LONG next = number;
    switch (LOWORD(wParam)) {
        case SB_TOP: next = second ? low : high; break;
        case SB_BOTTOM: next = second ? high : low; break;
        case SB_LINEUP: next = number + (second ? -1 : 1); break;
        case SB_LINEDOWN: next = number + (second ? 1 : -1); break;
        case SB_PAGEUP: next = number + (second ? -page : page); break;
        case SB_PAGEDOWN: next = number + (second ? page : -page); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: next = LONG(HIWORD(wParam)) + (low < 0 ? low : 0); break;
        default: return 0;
    }
    if (CtlItem_GetSelectedValue(dialog, item) == kNotHandledId) return 0;
    (void)tryNumber(event, item, clamp(next, low, high));
    return 1;
}

int CtlScroll_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const auto* d = static_cast<const ScrollDesc*>(extra);
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item || !d) return 0;
    if (activated(message, lParam)) {
        LONG low = 0, high = 0;
        HWND control = controlOf(event, item);
        if (CtlItem_GetEditLimits(event, item, &low, &high) && control) {
            // A range below zero is shown from zero.
            if (low < 0) {
                high -= low;
                low = 0;
            }
            (void)SetScrollRange(control, SB_CTL, int(low), int(high), FALSE);
            (void)CtlScroll_Show(event, item);
        }
        return 0;
    }
    if (message == kMsgRefresh) {
        (void)CtlScroll_Show(event, item);
        return 0;
    }
    if (message == WM_HSCROLL || message == WM_VSCROLL) return CtlScroll_OnScroll(event, wParam, item, d) ? 0 : 1;
    return 0;
}

// --- the slider ---

int CtlSlider_SetRange(CtlEvent* event, const CtlItem* item, const SliderDesc* d) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = controlOf(event, item);
    LONG low = 0, high = 0;
    if (!control || !d || !CtlItem_GetEditLimits(event, item, &low, &high)) return 0;
    if (d->unitScale && (!scaled(dialog, item, 2, low, &low) || !scaled(dialog, item, 2, high, &high))) return 0;
    (void)SendMessageW(control, TBM_SETRANGE, TRUE, MAKELPARAM(WORD(low), WORD(high)));
    (void)SendMessageW(control, TBM_SETPAGESIZE, 0, LPARAM(d->pageSize));
    if (d->ticFrequency) (void)SendMessageW(control, TBM_SETTICFREQ, WPARAM(d->ticFrequency), 0);
    return 1;
}

int CtlSlider_Show(CtlEvent* event, const CtlItem* item, const SliderDesc* d) {
    HWND dialog = CtlEvent_GetDialog(event);
    LONG number = 0;
    if (!dialog || !d || !storedOf(dialog, item, &number)) return 0;
    if (d->unitScale && !scaled(dialog, item, 2, number, &number)) return 0;
    WORD state = kUiStateNormal;
    (void)CtlItem_ApplyState(dialog, item, &state);
    if (!hiddenOrDisabled(state)) (void)SendMessageW(controlOf(event, item), TBM_SETPOS, TRUE, LPARAM(number));
    return 1;
}

int CtlSlider_OnScroll(CtlEvent* event, WPARAM wParam, const CtlItem* item, const SliderDesc* d) {
    switch (LOWORD(wParam)) {
        case TB_LINEUP:
        case TB_LINEDOWN:
        case TB_THUMBTRACK:
        case TB_ENDTRACK: break;
        // Pages, ends and thumb positions are taken when the track ends after them.
        default: return 1;
    }
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = controlOf(event, item);
    if (!control || !d) return 0;
    LONG number = LONG(SendMessageW(control, TBM_GETPOS, 0, 0));
    if (d->unitScale && !scaled(dialog, item, 1, number, &number)) return 0;
    if (tryNumber(event, item, number) == 2) (void)CtlSlider_Show(event, item, d);
    return 0;
}

int CtlSlider_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const auto* d = static_cast<const SliderDesc*>(extra);
    if (!CtlEvent_GetDialog(event) || !item || !d) return 0;
    if (activated(message, lParam)) {
        if (CtlSlider_SetRange(event, item, d)) (void)CtlSlider_Show(event, item, d);
        return 0;
    }
    if (message == kMsgRefresh) {
        (void)CtlSlider_Show(event, item, d);
        return 0;
    }
    if (message == WM_HSCROLL || message == WM_VSCROLL) return CtlSlider_OnScroll(event, wParam, item, d);
    return 0;
}

// --- the up-down control ---

int CtlSpin_SetRange(CtlEvent* event, const CtlItem* item, const SpinDesc* d) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = controlOf(event, item);
    LONG low = 0, high = 0;
    if (!control || !d || !CtlItem_GetEditLimits(event, item, &low, &high)) return 0;
    if (d->unitScale && CtlItem_GetSelectedValue(dialog, item) &&
        (!scaled(dialog, item, 2, low, &low) || !scaled(dialog, item, 2, high, &high)))
        return 0;
    (void)SendMessageW(control, UDM_SETRANGE, 0, MAKELPARAM(WORD(high), WORD(low)));
    return 1;
}

int CtlSpin_GetValue(HWND dialog, const CtlItem* item, DWORD unitScale, LONG* value) {
    LONG number = 0;
    if (!value || !storedOf(dialog, item, &number)) return 0;
    if (unitScale && !scaled(dialog, item, 2, number, &number)) return 0;
    *value = number;
    return 1;
}

int CtlSpin_Show(CtlEvent* event, const CtlItem* item, const SpinDesc* d) {
    HWND dialog = CtlEvent_GetDialog(event);
    LONG number = 0;
    if (!dialog || !d || !CtlSpin_GetValue(dialog, item, d->unitScale, &number)) return 0;
    // The position is the value's whatever the state shows.
    (void)SendMessageW(controlOf(event, item), UDM_SETPOS, 0, MAKELPARAM(WORD(number), 0));
    WORD state = kUiStateNormal;
    return CtlItem_ApplyState(dialog, item, &state);
}

int CtlSpin_ToStored(HWND dialog, const CtlItem* item, LONG number, LONG* stored, DWORD unitScale, int inch) {
    if (!stored) return 0;
    if (inch) number = Units_InchHundredthsToMmTenths(number);
    if (unitScale && !scaled(dialog, item, 1, number, &number)) return 0;
    *stored = number;
    return 1;
}

int CtlSpin_ReadBuddy(CtlEvent* event, const CtlItem*, const CtlItem* edit, LONG* number) {
    HWND dialog = CtlEvent_GetDialog(event);
    const auto* extra = edit ? static_cast<const EditItemExtra*>(edit->extra) : nullptr;
    EditDescriptor* d = extra ? CtlEdit_WorkingDescriptor(dialog, edit, extra->edit) : nullptr;
    if (!d || !number) return 0;
    EditValue value{};
    const int read = CtlEdit_ReadNumber(event, edit, &value, nullptr, d, 1);
    Mem_Free(value.text);
    if (read != 0) return 0;
    *number = value.number;
    return 1;
}

int CtlSpin_Step(HWND dialog, CtlEvent* event, WPARAM wParam, const CtlItem* item, const SpinDesc* d, int inchCapable,
                 LONG* value) {
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!sheet || !d || !value) return 0;
    const int inch = inchCapable && sheet->unit == kUnitInches ? 1 : 0;
    LONG current = 0;
    if (!CtlSpin_GetValue(dialog, item, d->unitScale, &current)) return 0;
    const LONG shownCurrent = inch ? Units_MmTenthsToInchHundredths(current) : current;
    LONG position = LONG(SHORT(HIWORD(wParam)));
    const CtlItem* edit = PageTable_FindSibling(event, dialog, item, kKindEdit);
    LONG typed = 0;
    bool readable = true;
    if (edit) {
        if (HWND own = GetDlgItem(dialog, item->controlId)) (void)SetFocus(own);
        readable = CtlSpin_ReadBuddy(event, item, edit, &typed) == 1;
    }
    LONG low = 0, high = 0;
    if (!CtlItem_GetEditLimits(event, item, &low, &high)) return 0;
    if (position == current) {
        // At an end of its range the up-down did not move: the click counts from what is typed.
        if (!readable || typed == shownCurrent) {
            *value = current;
            return 2;
        }
        if (current == low) position -= 1;
        if (current == high) position += 1;
    }
    LONG typedStored = 0;
    if (!CtlSpin_ToStored(dialog, item, typed, &typedStored, d->unitScale, inch)) return 0;
    const LONG base = readable && typedStored >= low && typedStored <= high ? typed : shownCurrent;
    LONG next = 0;
    if (!CtlSpin_ToStored(dialog, item, base + (position - current), &next, d->unitScale, inch)) return 0;
    *value = clamp(next, low, high);
    return 1;
}

int CtlSpin_OnScroll(CtlEvent* event, WPARAM wParam, const CtlItem* item, const SpinDesc* d) {
    HWND dialog = CtlEvent_GetDialog(event);
    const CtlItem* edit = PageTable_FindSibling(event, dialog, item, kKindEdit);
    const auto* extra = edit ? static_cast<const EditItemExtra*>(edit->extra) : nullptr;
    EditDescriptor* editDescriptor = extra ? CtlEdit_WorkingDescriptor(dialog, edit, extra->edit) : nullptr;
    const int inchCapable = editDescriptor && (editDescriptor->flags & kEditDisplayUnit) ? 1 : 0;
    auto showStored = [&] {
        if (editDescriptor) (void)CtlEdit_ShowValue(event, edit, editDescriptor);
    };
    LONG next = 0;
    const int stepped = CtlSpin_Step(dialog, event, wParam, item, d, inchCapable, &next);
    if (stepped == 2) {
        showStored();
        return 1;
    }
    if (stepped == 1) {
        const bool accepted = !editDescriptor || !editDescriptor->hook ||
                              editDescriptor->hook(event, event->message, edit, editDescriptor, &next, nullptr) == 1;
        if (accepted && tryNumber(event, item, next) == 1) return 1;
    }
    (void)CtlSpin_Show(event, item, d);
    showStored();
    return 0;
}

int CtlSpin_HandleMessage(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const auto* d = static_cast<const SpinDesc*>(extra);
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item || !d) return 0;
    if (activated(message, lParam)) {
        if (CtlSpin_SetRange(event, item, d) == 1) (void)CtlSpin_Show(event, item, d);
        return 0;
    }
    if (message == kMsgRefresh) return CtlSpin_Show(event, item, d);
    if (message != WM_VSCROLL) return 0;
    const CtlItem* edit = PageTable_FindSibling(event, dialog, item, kKindEdit);
    HWND editWindow = edit ? GetDlgItem(dialog, edit->controlId) : nullptr;
    if (editWindow && (GetWindowLongW(editWindow, GWL_STYLE) & ES_READONLY)) return 0;
    // The edit's own change notices wait while the step writes into it.
    KeptEditText* kept = edit ? CtlText_Find(dialog, edit->controlId) : nullptr;
    if (kept) kept->busy = 1;
    const int taken = CtlSpin_OnScroll(event, wParam, item, d);
    if ((kept = edit ? CtlText_Find(dialog, edit->controlId) : nullptr)) kept->busy = 0;
    return taken ? 0 : 1;
}
