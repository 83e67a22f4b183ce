// The list-box and combo-box kinds: filling the control from the settings, the entries' marks
// and colours, a selection, key or double click changing a setting, and the owner's drawing.
#include "ctl_list.h"

#include <winuser.h>
#include <wingdi.h>
#include <commctrl.h>
#include <prsht.h>

#include <vector>

#include "constraint_resolve.h"
#include "ctl_state.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvservices.h"
#include "feature_defaults.h"
#include "module_paths.h"
#include "option_cache.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_text.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

// The Windows message of each job, by the drop-down flag.
struct Messages {
    UINT select, add, insert, remove, setData, getData, getText, getTextLength, getSelection, setSelection, reset;
    DWORD sorted;
    WORD selectNotice, doubleClick;
};
constexpr Messages kListBox{LB_SELECTSTRING, LB_ADDSTRING,   LB_INSERTSTRING, LB_DELETESTRING, LB_SETITEMDATA,
                            LB_GETITEMDATA,  LB_GETTEXT,     LB_GETTEXTLEN,   LB_GETCURSEL,    LB_SETCURSEL,
                            LB_RESETCONTENT, LBS_SORT,       LBN_SELCHANGE,   LBN_DBLCLK};
constexpr Messages kCombo{CB_SELECTSTRING, CB_ADDSTRING,   CB_INSERTSTRING, CB_DELETESTRING, CB_SETITEMDATA,
                          CB_GETITEMDATA,  CB_GETLBTEXT,   CB_GETLBTEXTLEN, CB_GETCURSEL,    CB_SETCURSEL,
                          CB_RESETCONTENT, CBS_SORT,       CBN_SELENDOK,    CBN_DBLCLK};
const Messages& pairOf(int combo) { return combo ? kCombo : kListBox; }

constexpr INT32 kMarks[] = {kMarkConflict, kMarkNotice, kMarkOff, kMarkOn, -1};
constexpr INT32 kNoImages[] = {-1};
constexpr INT32 kKillActiveMarker = -201;
constexpr int kStrNoEntries = 391, kStrShownOnly = 5157;
constexpr WORD kListSingle = 6;
constexpr WORD kTextValue = 6;
constexpr int kCustomColourCode = 8;
constexpr UINT kMinVisible = 7;
constexpr int kMarkSize = 16, kTextWithMark = 20, kTextAlone = 4, kIconColumn = 27, kIconShift = 16, kIconDrop = 6;
constexpr int kAxisX = 88, kAxisY = 90;

UINT notifyCode(LPARAM lParam) { return lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0; }

bool unavailable(WORD state) { return state == kUiStateDisabled || state == kUiStateHidden; }

HWND controlOf(const CtlEvent* event, const CtlItem* item) {
    return item && item->controlId != kNoControl ? GetDlgItem(CtlEvent_GetDialog(event), item->controlId) : nullptr;
}

// The entry's text as the control holds it, whole (a new block), or null.
WCHAR* entryText(HWND control, int combo, INT32 entry) {
    const Messages& m = pairOf(combo);
    const LRESULT n = SendMessageW(control, m.getTextLength, WPARAM(entry), 0);
    if (n < 0) return nullptr;
    auto* text = static_cast<WCHAR*>(Mem_Alloc(SIZE_T(n + 1) * sizeof(WCHAR)));
    if (text && SendMessageW(control, m.getText, WPARAM(entry), LPARAM(text)) < 0) {
        Mem_Free(text);
        return nullptr;
    }
    return text;
}

// The text a list shows of an option's text: before its last carriage return.
WCHAR* shownText(const WCHAR* text) {
    WCHAR* cut = nullptr;
    if (!Str_CutAtLastCR(text, &cut)) return nullptr;
    return cut ? cut : Mem_DupText(text);
}

bool sameText(const WCHAR* a, const WCHAR* b, WCHAR end) {
    for (; *a && *a != end && *b && *b != end; ++a, ++b)
        if (*a != *b) return false;
    return (!*a || *a == end) && (!*b || *b == end);
}

WCHAR* joinColumns(const WCHAR* first, const WCHAR* second, bool tab) {
    const size_t a = first ? std::char_traits<WCHAR>::length(first) : 0, b = second ? std::char_traits<WCHAR>::length(second) : 0;
    auto* text = static_cast<WCHAR*>(Mem_Alloc((a + b + 2) * sizeof(WCHAR)));
    if (!text) return nullptr;
    size_t n = 0;
    for (size_t i = 0; i < a; ++i) text[n++] = first[i];
    if (tab) text[n++] = WCHAR('\t');
    for (size_t i = 0; i < b; ++i) text[n++] = second[i];
    return text;
}

bool listed(const WORD* ids, size_t count, WORD id) {
    for (size_t i = 0; ids && i < count; ++i)
        if (ids[i] == id) return true;
    return false;
}
size_t lengthOf(const WORD* ids) {
    size_t n = 0;
    while (ids && ids[n]) ++n;
    return n;
}

// A setting's on/off value as a switch list holds it: the option at 0 is off.
bool isOn(OptionItemList* list, INT32 option) { return list && option >= 0 && ItemList_GetItemValue(list, option) != 0; }

// Tries the option at `option` (or its opposite on a switch) for the choice `choice`.
int tryOption(CtlEvent* event, const CtlItem* item, INT32 choice, INT32 option, bool opposite, WORD** changed) {
    HWND dialog = CtlEvent_GetDialog(event);
    CtlValue* value = CtlEvent_GetItemValue(event, item, choice);
    OptionItemList* list = CtlItem_GetChoiceList(dialog, item, choice);
    if (!value || !list) return -1;
    if (opposite) {
        // The switch's other state, wherever its description lists it: a check box ticks the
        // first option, so an on/off pair may stand either way round.
        const bool on = isOn(list, option);
        option = -1;
        for (INT32 k = 0; k < ItemList_GetCount(list) && option < 0; ++k)
            if (isOn(list, k) != on) option = k;
        if (option < 0) return -1;
    }
    OptionItem* entry = ItemList_GetItem(list, option);
    if (!entry) return -1;
    // A text entry holds its text's address; a setting's change takes the text itself.
    const void* chosen = list->valueType == kTextValue ? reinterpret_cast<const void*>(static_cast<UINT_PTR>(entry->value))
                                                      : static_cast<const void*>(&entry->value);
    return chosen ? CtlItem_TryValue(event, item, value, list->valueType, chosen, changed) : -1;
}

// A change's outcome: 1 recorded in the event; 2 the previous selection back and the control
// filled again.
void settle(CtlEvent* event, const CtlItem* item, const ListDescriptor* d, int combo, int tried, WORD* changed,
            INT32 previous) {
    if (tried == 1) {
        (void)CtlEvent_SetChange(event, 1, changed, const_cast<CtlItem*>(item));
        return;
    }
    Mem_Free(changed);
    if (tried != 2) return;
    if (d->mode == kListModeSettings && previous >= 0)
        (void)CtlItem_SetSelection(CtlEvent_GetDialog(event), item, previous);
    (void)CtlList_Refill(event, item, d, combo, 1, 1);
}

}  // namespace

int Str_CutAtLastCR(const WCHAR* text, WCHAR** copy) {
    if (!text || !copy) return 0;
    *copy = nullptr;
    const WCHAR* last = nullptr;
    for (const WCHAR* p = text; *p; ++p)
        if (*p == WCHAR('\r')) last = p;
    if (!last) return 1;
    const size_t n = size_t(last - text);
    auto* out = static_cast<WCHAR*>(Mem_Alloc((n + 1) * sizeof(WCHAR)));
    if (!out) return 0;
    for (size_t i = 0; i < n; ++i) out[i] = text[i];
    *copy = out;
    return 1;
}

int CtlItem_FillChoices(CtlEvent* event, const CtlItem* item) {
    HWND dialog = CtlEvent_GetDialog(event);
    const INT32 choice = CtlItem_GetSelection(dialog, item);
    CtlValue* value = CtlItem_GetSelectedEntry(dialog, item);
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    if (!value || !list || choice < 0) return 0;
    return CtlChoice_Judge(event, dialog, item, value->id, value->type, list, -1, kCheckOnActivate, nullptr) ? 1 : 0;
}

int CtlList_GetEntryColour(CtlEvent* event, const CtlItem* item, INT32 choice, INT32 option, COLORREF* colour) {
    HWND dialog = CtlEvent_GetDialog(event);
    CtlValue* value = CtlEvent_GetItemValue(event, item, choice);
    OptionItemList* list = CtlItem_GetChoiceList(dialog, item, choice);
    if (!colour || !value || !list || option < 0 || option >= ItemList_GetCount(list)) return 0;
    const UINT64 v = ItemList_GetItemValue(list, option);
    if (value->id != kFidColourCode) {
        *colour = COLORREF(v);
        return 1;
    }
    if (int(v) == kCustomColourCode) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 custom = 0;
        if (DrvDmaGetValue(kFidCustomColour, event->devmode, event->printerSettings, &kind, &size, &custom) != 0) return 0;
        *colour = COLORREF(custom);
        return 1;
    }
    DWORD rgb = 0;
    if (!ColorCode_ToRgb(int(v), &rgb, -1)) return 0;
    *colour = COLORREF(rgb);
    return 1;
}

int CtlList_SetItemData(CtlEvent* event, const CtlItem* item, const ListDescriptor* d, int combo, INT32 position,
                        WORD, OptionItemList* list, INT32 option) {
    HWND control = controlOf(event, item);
    HWND dialog = CtlEvent_GetDialog(event);
    if (!control || !list) return 0;
    ULONG_PTR data = 0;
    if (d->flags & kListStateMarks) {
        WORD state = 0, word = 0;
        if (OptionSlot_GetItemValue(dialog, list->id, option, &state, &word)) {
            INT32 mark = -1;
            if (state == 2 || (state >= 10 && state <= 13)) mark = kMarkConflict;
            if (state == 3 || state == 5) mark = kMarkNotice;
            if (mark >= 0) data = reinterpret_cast<ULONG_PTR>(DlgImages_GetIcon(event, mark));
        }
    }
    if (d->flags & kListOnOff) data = reinterpret_cast<ULONG_PTR>(DlgImages_GetIcon(event, isOn(list, option) ? kMarkOn : kMarkOff));
    if ((d->flags & kListColour) && !data) {
        COLORREF colour = 0;
        const INT32 choice = CtlItem_GetSelection(dialog, item);
        if (CtlList_GetEntryColour(event, item, choice < 0 ? 0 : choice, option, &colour)) data = colour;
    }
    return SendMessageW(control, pairOf(combo).setData, WPARAM(position), LPARAM(data)) == LB_ERR ? 0 : 1;
}

int CtlList_FillSingle(CtlEvent* event, const CtlItem* item, const ListDescriptor* d, int combo, int add, WORD state) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = controlOf(event, item);
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    if (!control || !list) return 0;
    const Messages& m = pairOf(combo);
    const INT32 current = CtlItem_GetSelectedChoice(dialog, item);
    INT32 currentPosition = -1;
    WCHAR* currentText = nullptr;
    for (INT32 k = 0; k < ItemList_GetCount(list); ++k) {
        const WCHAR* text = ItemList_GetItemText(list, k);
        WORD entryState = 0, word = 0;
        if (!text || !OptionSlot_GetItemValue(dialog, list->id, k, &entryState, &word) || unavailable(entryState)) continue;
        WCHAR* shown = shownText(text);
        if (!shown) return 0;
        LRESULT position =
            add ? SendMessageW(control, m.add, 0, LPARAM(shown)) : SendMessageW(control, m.select == LB_SELECTSTRING ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(shown));
        if (add && position < 0) {
            Mem_Free(shown);
            Mem_Free(currentText);
            return 0;
        }
        if (k == current) {
            currentPosition = INT32(position);
            Mem_Free(currentText);
            currentText = shown;
            shown = nullptr;
        }
        Mem_Free(shown);
        if (add && !unavailable(state) && !CtlList_SetItemData(event, item, d, combo, INT32(position), list->id, list, k)) {
            Mem_Free(currentText);
            return 0;
        }
    }
    if (!combo && unavailable(state)) {
        (void)SendMessageW(control, m.setSelection, WPARAM(-1), 0);
    } else if ((GetWindowLongW(control, GWL_STYLE) & LONG(m.sorted)) && currentText) {
        // Sorted, the current value's place is known only by its text.
        (void)SendMessageW(control, m.select, WPARAM(-1), LPARAM(currentText));
    } else {
        (void)SendMessageW(control, m.setSelection, WPARAM(currentPosition), 0);
    }
    Mem_Free(currentText);
    return 1;
}

int CtlList_FillMulti(CtlEvent* event, const CtlItem* item, const ListDescriptor* d, int combo, INT32 top, int clear) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = controlOf(event, item);
    if (!control) return 0;
    const Messages& m = pairOf(combo);
    const bool inPlace = (d->flags & kListInPlace) && !clear;
    WORD* dependent = nullptr;
    WORD dependentCount = 0;
    if (inPlace) (void)CtlItem_GetListLabels(dialog, item, &dependent, &dependentCount);
    const bool twoColumns = (d->columns & kListLabelText) && (d->columns & kListValueText);
    if (twoColumns && !combo) {
        const int stop = d->tabStop;
        (void)SendMessageW(control, LB_SETTABSTOPS, 1, LPARAM(&stop));
    }
    const CtlChoice* first = CtlItem_GetChoiceEntry(item, 0);
    const size_t changedCount = lengthOf(event->idList);
    const INT32 selectedChoice = CtlItem_GetSelection(dialog, item);
    INT32 position = 0, selectedPosition = -1, added = 0;
    WCHAR shownOnly[128] = {};
    for (INT32 j = 0; j < item->choiceCount; ++j) {
        CtlValue* v = CtlEvent_GetItemValue(event, item, j);
        WORD state = kUiStateNormal, word = 0;
        if (!v) return 0;
        if (!ProfileItem_GetUiState(dialog, v->id, &state, &word)) {
            // An interface-only value (36907, no setting) has no state and is no entry of its own.
            if (v->id >= kFirstInterfaceId) continue;
            return 0;
        }
        if (unavailable(state)) continue;
        OptionItemList* list = CtlItem_GetChoiceList(dialog, item, j);
        const INT32 option = CtlItem_GetChoiceAt(dialog, item, j);
        const bool replace =
            inPlace && (listed(dependent, dependentCount, v->id) ||
                        (listed(event->idList, changedCount, v->id) && (!first || first->id != v->id)));
        if (inPlace && !replace) {
            if (j == selectedChoice) selectedPosition = position;
            ++position;
            ++added;
            continue;
        }
        const WCHAR* label = (d->columns & kListLabelText) && list ? ItemList_GetItems(list) : nullptr;
        WCHAR* value = nullptr;
        const WCHAR* second = WTEXT("");
        if (state == kUiStateShownDisabled) {
            if (LoadStringW(ResModule_Get(), kStrShownOnly, shownOnly, 128) > 0) second = shownOnly;
        } else if ((d->columns & kListValueText) && list) {
            if (ItemList_GetKind(list) == kListSingle) {
                value = Value_FormatNumber(v->type, &v->value, static_cast<WCHAR*>(Mem_Alloc(24 * sizeof(WCHAR))));
                if (v->type == kListSingle) {
                    Mem_Free(value);
                    value = Mem_DupText(reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(v->value)));
                }
            } else if (const WCHAR* text = ItemList_GetItemText(list, option)) {
                value = shownText(text);
            }
            if (value) second = value;
        }
        WCHAR* entry = joinColumns(label ? label : WTEXT(""), second, twoColumns);
        Mem_Free(value);
        if (!entry) return 0;
        LRESULT at = 0;
        if (replace) {
            (void)SendMessageW(control, m.remove, WPARAM(position), 0);
            at = SendMessageW(control, m.insert, WPARAM(position), LPARAM(entry));
        } else {
            at = SendMessageW(control, m.add, 0, LPARAM(entry));
        }
        Mem_Free(entry);
        if (at < 0) return 0;
        if (list && ItemList_GetKind(list) != kListSingle &&
            !CtlList_SetItemData(event, item, d, combo, INT32(at), v->id, list, option))
            return 0;
        if (j == selectedChoice) selectedPosition = INT32(at);
        ++position;
        ++added;
    }
    if (!combo && top >= 0) (void)SendMessageW(control, LB_SETTOPINDEX, WPARAM(top), 0);
    if (added == 0) {
        WCHAR none[128] = {};
        (void)LoadStringW(ResModule_Get(), kStrNoEntries, none, 128);
        (void)SendMessageW(control, m.add, 0, LPARAM(none));
        return 1;
    }
    (void)SendMessageW(control, m.setSelection, WPARAM(selectedPosition), 0);
    return 1;
}

int CtlList_Refill(CtlEvent* event, const CtlItem* item, const ListDescriptor* d, int combo, int refill, int clear) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = controlOf(event, item);
    if (!control || !d) return 0;
    const Messages& m = pairOf(combo);
    (void)SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    // Without refill a plain list of values only selects the current one again.
    const bool add = refill || d->mode != kListModeValues || (d->flags & kListStateMarks);
    const INT32 top = combo ? -1 : INT32(SendMessageW(control, LB_GETTOPINDEX, 0, 0));
    if (add && (!(d->flags & kListInPlace) || clear)) (void)SendMessageW(control, m.reset, 0, 0);
    int result = 1;
    if (d->flags & kListCustomFill) {
        result = d->fill ? d->fill(event, item, d, combo) : 0;
    } else if (d->mode == kListModeValues) {
        if (!CtlItem_GetSelectedList(dialog, item)) {
            (void)EnableWindow(control, FALSE);
            (void)SendMessageW(control, WM_SETREDRAW, TRUE, 0);
            return 1;
        }
        WORD state = kUiStateNormal, word = 0;
        if (event->permission == 1)
            (void)CtlItem_ApplyState(dialog, item, &state);
        else
            (void)CtlItem_GetUiState(dialog, item, &state, &word);
        result = CtlList_FillSingle(event, item, d, combo, add, state);
    } else {
        result = CtlList_FillMulti(event, item, d, combo, top, clear);
    }
    if ((d->flags & kListEditable) && d->edit) (void)CtlEdit_ShowValue(event, item, d->edit);
    (void)SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    (void)InvalidateRect(control, nullptr, TRUE);
    return result;
}

INT32 CtlList_FindChoiceByText(HWND dialog, CtlEvent*, const CtlItem* item, const ListDescriptor* d, const WCHAR* text) {
    if (!item || !text) return -1;
    const bool twoColumns = (d->columns & kListLabelText) && (d->columns & kListValueText);
    for (INT32 j = 0; j < item->choiceCount; ++j) {
        OptionItemList* list = CtlItem_GetChoiceList(dialog, item, j);
        const WCHAR* label = list ? ItemList_GetItems(list) : nullptr;
        if (label && sameText(label, text, twoColumns ? WCHAR('\t') : WCHAR(0))) return j;
    }
    return -1;
}

INT32 CtlList_FindEntry(CtlEvent* event, const CtlItem* item, const WCHAR* text, INT32 index) {
    OptionItemList* list = CtlItem_GetSelectedList(CtlEvent_GetDialog(event), item);
    if (!list || !text) return -1;
    auto matches = [&](INT32 k) {
        WCHAR* shown = shownText(ItemList_GetItemText(list, k));
        const bool same = shown && sameText(shown, text, 0);
        Mem_Free(shown);
        return same;
    };
    if (index >= 0 && index < ItemList_GetCount(list) && matches(index)) return index;
    for (INT32 k = 0; k < ItemList_GetCount(list); ++k)
        if (matches(k)) return k;
    return -1;
}

namespace {

// The entry `text` at `position` taken: in a list of settings its setting is selected and, with
// `write`, its value written (its opposite with `toggle`), else an empty change recorded so the
// page shows it; in a list of values its option is written (its opposite with `toggle`). The
// try's result, 0 when nothing was tried.
int takeEntry(CtlEvent* event, const CtlItem* item, const ListDescriptor* d, const WCHAR* text, INT32 position,
              bool write, bool toggle, WORD** changed) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (d->mode == kListModeSettings) {
        const INT32 choice = CtlList_FindChoiceByText(dialog, event, item, d, text);
        if (choice < 0 || !CtlItem_SetSelection(dialog, item, choice)) return 0;
        if (write) return tryOption(event, item, choice, CtlItem_GetChoiceAt(dialog, item, choice), toggle, changed);
        (void)CtlEvent_SetChange(event, 1, nullptr, const_cast<CtlItem*>(item));
        return 0;
    }
    // The entries of a sorted list stand in another order than the options.
    const INT32 option = CtlList_FindEntry(event, item, text, position);
    const INT32 choice = CtlItem_GetSelection(dialog, item);
    return option >= 0 ? tryOption(event, item, choice < 0 ? 0 : choice, option, toggle, changed) : 0;
}

}  // namespace

void CtlList_OnSelect(CtlEvent* event, const CtlItem* item, const ListDescriptor* d, int combo) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = controlOf(event, item);
    if (!control) return;
    const LRESULT selected = SendMessageW(control, pairOf(combo).getSelection, 0, 0);
    if (selected < 0) return;
    WCHAR* text = entryText(control, combo, INT32(selected));
    if (!text) return;
    const INT32 previous = CtlItem_GetSelection(dialog, item);
    WORD* changed = nullptr;
    const bool onOff = (d->flags & kListOnOff) != 0;
    const int tried = takeEntry(event, item, d, text, INT32(selected), onOff, d->mode == kListModeSettings && onOff, &changed);
    Mem_Free(text);
    if (tried) settle(event, item, d, combo, tried, changed, previous);
}

int CtlList_OnKey(CtlEvent* event, WPARAM wParam, const CtlItem* item, const ListDescriptor* d, int combo) {
    if (combo) return -2;
    const WORD key = LOWORD(wParam);
    if (key < VK_SPACE || key > VK_DOWN) return -1;
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = controlOf(event, item);
    if (!control) return -2;
    const INT32 count = INT32(SendMessageW(control, LB_GETCOUNT, 0, 0));
    const INT32 current = INT32(SendMessageW(control, LB_GETCURSEL, 0, 0));
    INT32 target = current;
    switch (key) {
        case VK_PRIOR:
        case VK_HOME: target = 0; break;
        case VK_NEXT:
        case VK_END: target = count - 1; break;
        case VK_LEFT:
        case VK_UP: target = current - 1; break;
        case VK_RIGHT:
        case VK_DOWN: target = current + 1; break;
        default: break;
    }
    if (target < 0 || target >= count) return -2;
    WCHAR* text = entryText(control, 0, target);
    if (!text) return -2;
    const INT32 previous = CtlItem_GetSelection(dialog, item);
    WORD* changed = nullptr;
    // Space writes the entry's value, toggled on an on/off list; the other keys only move.
    const bool space = key == VK_SPACE, toggle = space && (d->flags & kListOnOff);
    const int tried = takeEntry(event, item, d, text, target, space, toggle, &changed);
    Mem_Free(text);
    if (tried == 1) (void)SendMessageW(control, LB_SETCURSEL, WPARAM(target), 0);
    if (tried) settle(event, item, d, 0, tried, changed, previous);
    return -2;
}

void CtlList_StepNext(CtlEvent* event, const CtlItem* item, const ListDescriptor* d, int combo) {
    if (!(d->flags & kListStepOnDouble)) return;
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = controlOf(event, item);
    const LRESULT selected = control ? SendMessageW(control, pairOf(combo).getSelection, 0, 0) : -1;
    if (selected < 0) return;
    WCHAR* text = entryText(control, combo, INT32(selected));
    const INT32 choice = text ? CtlList_FindChoiceByText(dialog, event, item, d, text) : -1;
    Mem_Free(text);
    CtlValue* value = CtlEvent_GetItemValue(event, item, choice);
    OptionItemList* list = CtlItem_GetChoiceList(dialog, item, choice);
    WORD state = kUiStateNormal, word = 0;
    if (!value || !list || !ProfileItem_GetUiState(dialog, value->id, &state, &word)) return;
    if (state == kUiStateReadOnly || state == kUiStateShownDisabled || ItemList_GetKind(list) == kListSingle) return;
    const INT32 current = CtlItem_GetChoiceAt(dialog, item, choice);
    const INT32 count = ItemList_GetCount(list);
    INT32 next = current;
    for (INT32 step = 0; step < count; ++step) {
        next = (next + 1 + count) % count;
        if (next == current) return;  // round to where it was: nothing else to take
        WORD entryState = 0;
        if (ItemList_GetItemText(list, next) && OptionSlot_GetItemValue(dialog, list->id, next, &entryState, &word) &&
            !unavailable(entryState))
            break;
    }
    if (next == current) return;
    WORD* changed = nullptr;
    const int tried = tryOption(event, item, choice, next, false, &changed);
    settle(event, item, d, combo, tried, changed, -1);
}

int CtlList_CommitEdit(CtlEvent* event, const CtlItem* item, const ListDescriptor* d, int) {
    if (!(d->flags & kListEditable) || !d->edit) return 1;
    OptionItemList* list = CtlItem_GetSelectedList(CtlEvent_GetDialog(event), item);
    if (!list || ItemList_GetKind(list) == 0) return 1;
    // The typed text is read as the single value the list stands for meanwhile.
    const WORD kind = ItemList_GetKind(list);
    ItemList_SetKind(list, kListSingle);
    const int r = CtlEdit_Commit(event, WM_COMMAND, item, d->edit, 1);
    ItemList_SetKind(list, kind);
    return r == 2 ? 0 : 1;
}

void CtlList_OnCommand(CtlEvent* event, WPARAM wParam, const CtlItem* item, const ListDescriptor* d, int combo) {
    const WORD code = HIWORD(wParam);
    const Messages& m = pairOf(combo);
    if (code == m.doubleClick) {
        CtlList_StepNext(event, item, d, combo);
    } else if (code == m.selectNotice) {
        CtlList_OnSelect(event, item, d, combo);
    } else if (combo && code == CBN_CLOSEUP) {
        (void)CtlList_Refill(event, item, d, combo, 0, 0);
    } else if (combo && code == CBN_DROPDOWN) {
        (void)CtlItem_FillChoices(event, item);
        (void)CtlList_Refill(event, item, d, combo, 0, 0);
        CtlList_OnSelect(event, item, d, combo);
    } else if (code == CBN_KILLFOCUS) {
        (void)CtlList_CommitEdit(event, item, d, combo);
    }
}

void CtlList_EntryColours(const DRAWITEMSTRUCT* draw, int* background, int* ink) {
    *background = COLOR_WINDOW;
    *ink = COLOR_WINDOWTEXT;
    if (draw->itemState & ODS_DISABLED) {
        *ink = COLOR_GRAYTEXT;
        if (draw->CtlType == ODT_COMBOBOX) *background = COLOR_BTNFACE;
    } else if (draw->itemState & ODS_SELECTED) {
        *ink = COLOR_HIGHLIGHTTEXT;
        *background = COLOR_HIGHLIGHT;
    }
}

int CtlList_DrawItem(CtlEvent* event, const CtlItem* item, const ListDescriptor* d, const DRAWITEMSTRUCT* draw,
                     INT32 entry, ListTextDrawer drawer, const WCHAR* text, ULONG_PTR data) {
    if (!draw || !d || !text || entry < 0) return 0;
    HDC dc = draw->hDC;
    int background = COLOR_WINDOW, ink = COLOR_WINDOWTEXT;
    CtlList_EntryColours(draw, &background, &ink);
    const COLORREF oldInk = SetTextColor(dc, GetSysColor(ink));
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(background));
    RECT place = draw->rcItem;
    (void)FillRect(dc, &place, GetSysColorBrush(background));
    const int markSize = Dpi_Scale(dc, kMarkSize, kAxisX);
    bool marked = false;
    if ((d->flags & (kListStateMarks | kListOnOff)) && data) {
        const int drop = (d->flags & kListIconColumn) ? Dpi_Scale(dc, kIconDrop, kAxisY) : 0;
        (void)DrawIconEx(dc, place.left, place.top + drop, reinterpret_cast<HICON>(data), markSize, markSize, 0,
                         nullptr, DI_NORMAL);
        marked = true;
    } else if (d->flags & kListColour) {
        TEXTMETRICW metrics{};
        (void)GetTextMetricsW(dc, &metrics);
        const int side = int(metrics.tmHeight);
        const int top = place.top + (int(place.bottom - place.top) - side) / 2;
        HBRUSH fill = CreateSolidBrush(COLORREF(data));
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        (void)Rectangle(dc, place.left + 1, top, place.left + 1 + side, top + side);
        (void)SelectObject(dc, oldPen);
        (void)SelectObject(dc, oldBrush);
        (void)DeleteObject(fill);
        marked = true;
    }
    int x = Dpi_Scale(dc, marked ? kTextWithMark : kTextAlone, kAxisX);
    if ((d->flags & kListIconColumn) && d->icon) {
        RECT column = place;
        if (d->flags & kListStateMarks) column.left += Dpi_Scale(dc, kIconShift, kAxisX);
        column.top += 1;
        OptionItemList* list = CtlItem_GetSelectedList(CtlEvent_GetDialog(event), item);
        const INT32 option = CtlList_FindEntry(event, item, text, -1);
        OptionItem* entryOption = list && option >= 0 ? ItemList_GetItem(list, option) : nullptr;
        const INT32 iconId = entryOption ? d->icon(item->controlId, entryOption, event->devmode, event->printerSettings) : -1;
        if (HICON icon = iconId > 0 ? LoadIconW(ResModule_Get(), MAKEINTRESOURCEW(iconId)) : nullptr)
            (void)DrawIconEx(dc, column.left, column.top, icon, markSize, markSize, 0, nullptr, DI_NORMAL);
        x += Dpi_Scale(dc, kIconColumn, kAxisX);
    }
    RECT textPlace = place;
    textPlace.left += x;
    int drawn = 1;
    if (drawer) {
        drawn = drawer(dc, &textPlace, text, d);
    } else {
        TEXTMETRICW metrics{};
        (void)GetTextMetricsW(dc, &metrics);
        const int y = place.top + (int(place.bottom - place.top) - int(metrics.tmHeight)) / 2;
        // The two columns' tab goes to the descriptor's stop, in the dialog's units.
        RECT stop{0, 0, d->tabStop, 0};
        (void)MapDialogRect(GetParent(draw->hwndItem), &stop);
        const INT stops[] = {INT(stop.right)};
        const int length = int(std::char_traits<WCHAR>::length(text));
        (void)TabbedTextOutW(dc, textPlace.left, y, text, length, d->tabStop ? 1 : 0, d->tabStop ? stops : nullptr,
                             textPlace.left);
    }
    (void)SetTextColor(dc, oldInk);
    (void)SetBkColor(dc, oldBack);
    return drawn;
}

int CtlList_DrawEntry(CtlEvent* event, const DRAWITEMSTRUCT* draw, const CtlItem* item, const ListDescriptor* d,
                      int combo, ListTextDrawer drawer) {
    if (!draw || !d || draw->itemID == UINT(-1)) return 0;
    if (draw->itemAction != ODA_DRAWENTIRE && draw->itemAction != ODA_SELECT) return 0;
    // Read at its own length: a long entry is drawn whole.
    WCHAR* text = entryText(draw->hwndItem, combo, INT32(draw->itemID));
    if (!text) return 0;
    const ULONG_PTR data = ULONG_PTR(SendMessageW(draw->hwndItem, pairOf(combo).getData, draw->itemID, 0));
    const int r = CtlList_DrawItem(event, item, d, draw, INT32(draw->itemID), drawer, text, data == ULONG_PTR(LB_ERR) ? 0 : data);
    Mem_Free(text);
    return r;
}

int CtlList_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra,
                    int combo) {
    const auto* d = static_cast<const ListDescriptor*>(extra);
    if (!event || !item || !d) return 0;
    int result = 0;
    switch (message) {
        case WM_INITDIALOG: break;
        case WM_NOTIFY:
            switch (notifyCode(lParam)) {
                case UINT(PSN_SETACTIVE):
                    (void)DlgImages_Load(event, kNoImages, kMarks);
                    if (INT32(wParam) != kKillActiveMarker) (void)CtlList_Refill(event, item, d, combo, 1, 1);
                    if ((d->flags & kListEditable) && d->edit)
                        (void)CtlEdit_Setup(CtlEvent_GetDialog(event), event, item, d->edit);
                    break;
                case UINT(PSN_KILLACTIVE):
                case UINT(PSN_RESET):
                    result = CtlList_CommitEdit(event, item, d, combo) ? 0 : 1;
                    (void)DlgImages_Free(event, kNoImages, kMarks);
                    if (d->flags & kListEditable) CtlText_Discard(event, item);
                    break;
                case UINT(PSN_APPLY):
                    (void)DlgImages_Free(event, kNoImages, kMarks);
                    if (d->flags & kListEditable) CtlText_Discard(event, item);
                    break;
                default: break;
            }
            break;
        case WM_COMMAND: CtlList_OnCommand(event, wParam, item, d, combo); return 0;
        case WM_DRAWITEM: {
            const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (d->flags & kListCustomDraw) return d->draw ? d->draw(event, draw, item, d, combo) : 0;
            return CtlList_DrawEntry(event, draw, item, d, combo, nullptr);
        }
        case WM_VKEYTOITEM: return CtlList_OnKey(event, wParam, item, d, combo);
        case kMsgRefresh: {
            const CtlItem* changed = event->changedItem;
            if (!changed || changed->controlId == kNoControl || item->controlId == kNoControl) return 0;
            const bool self = changed->controlId == item->controlId;
            if (!combo) (void)CtlItem_FillChoices(event, item);
            const bool refill = combo ? !self : !self && !(d->flags & kListNoRefill);
            (void)CtlList_Refill(event, item, d, combo, refill, 0);
            return 1;
        }
        case kMsgValidate: return CtlList_CommitEdit(event, item, d, combo) ? 0 : 1;
        case kMsgRestore: return CtlList_Refill(event, item, d, combo, 0, 0);
        default: return 0;
    }
    // The drop-down shows seven entries at least where the common controls let it be told.
    if (combo && Env_GetCachedFlag())
        (void)SendDlgItemMessageW(CtlEvent_GetDialog(event), item->controlId, CB_SETMINVISIBLE, kMinVisible, 0);
    return result;
}

int CtlCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    return CtlList_Handler(event, message, wParam, lParam, item, extra, 1);
}

int CtlListBox_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    return CtlList_Handler(event, message, wParam, lParam, item, extra, 0);
}
