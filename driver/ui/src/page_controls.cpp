// The small item handlers of the paper, colour, layout, finishing and edge pages.
#include "page_controls.h"

#include <commctrl.h>
#include <prsht.h>
#include <winuser.h>

#include <iterator>

#include "constraint_dispatch.h"
#include "ctl_edit.h"
#include "ctl_label.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "drvdma.h"
#include "drvmem.h"
#include "module_paths.h"
#include "option_cache.h"
#include "page_one.h"
#include "picture_controls.h"
#include "setting_context.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "summary_texts.h"
#include "ui_settings.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr UINT64 kZoomWhole = 100;
constexpr INT32 kZoomEdit = 1010, kZoomSwitch = 1184;
constexpr WORD kChoiceByCapability = 465, kChoiceOtherwise = 1328;
constexpr DWORD kCapSecondChoice = 45, kCapAlternativeNote = 0x20;
constexpr WORD kEntryPapers = 34;
constexpr INT32 kJobTypeList = 1016, kSizeText = 1777;
constexpr int kStrCaption = 265, kStrSizeText = 1814;
constexpr INT32 kNoText = -3;

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}
bool isSetActive(UINT message, LPARAM lParam) { return notifyCode(message, lParam) == UINT(PSN_SETACTIVE); }
bool isRefresh(UINT message, LPARAM lParam) { return message == kMsgRefresh || isSetActive(message, lParam); }

bool changed(const CtlEvent* event, WORD id) {
    for (const WORD* c = event->idList; c && *c; ++c)
        if (*c == id) return true;
    return false;
}

int kindHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const ItemKindHandler handler = event && event->kindHandler ? event->kindHandler
                                    : item                     ? ItemKind_GetHandler(item->kind)
                                                               : nullptr;
    return handler ? handler(event, message, wParam, lParam, item, extra) : 0;
}

// The controls shown and enabled while the setting holds `wanted`, else disabled and hidden.
void showWhile(const CtlEvent* event, WORD id, UINT64 wanted, const INT32* controls, size_t count) {
    UINT64 value = 0;
    const bool shown = PageSetting_Read(event, id, &value) && value == wanted;
    HWND dialog = CtlEvent_GetDialog(event);
    for (size_t k = 0; k < count; ++k)
        if (HWND control = GetDlgItem(dialog, controls[k]))
            (void)CtlWnd_ApplyState(control, shown ? kUiStateNormal : kUiStateHidden);
}

// A page's controls that follow a setting: on activation, or on a refresh that changed it.
int showOnChange(CtlEvent* event, UINT message, LPARAM lParam, WORD id, UINT64 wanted, const INT32* controls,
                 size_t count) {
    if (isSetActive(message, lParam) || (message == kMsgRefresh && changed(event, id)))
        showWhile(event, id, wanted, controls, count);
    return 0;
}

void selectChoice(const CtlEvent* event, const CtlItem* item, WORD id) {
    INT32 index = -1;
    if (CtlItem_FindChoice(item, id, &index) && index >= 0 && index < item->choiceCount &&
        item->choices[index].id == id)
        (void)CtlItem_SetSelection(CtlEvent_GetDialog(event), item, index);
}

bool hasCapability(const CtlEvent* event, DWORD code) {
    const SheetState* state = Dlg_GetSheetState(CtlEvent_GetDialog(event));
    return state && CapBits_Test(state->capabilities, code);
}

bool writeNumber(CtlEvent* event, WORD id, UINT64 value) { return CtlEvent_SetNumberById(event, id, value) == 1; }

bool listedPaper(DddHandle* description, UINT64 paper) {
    if (!description || !description->main) return false;
    const WORD count = Ddd_GetEntryCount(description->main, kEntryPapers);
    for (WORD k = 0; k < count; ++k)
        if (Ddd_GetNumber(description->main, kEntryPapers, 2, k) == paper) return true;
    return false;
}

}  // namespace

bool PageSetting_Read(const CtlEvent* event, WORD id, UINT64* value) { return JobSetting_ReadNumber(event, id, value) == 1; }

int JobTypeSwitch_Confirm(CtlEvent* event, CtlItem* item, LONG value, int stringId) {
    HWND dialog = CtlEvent_GetDialog(event);
    OptionItemList* list = OptionListCache_Find(event, kFidSourcePrivate);
    INT32 entry = -1;
    for (INT32 k = 0; k < ItemList_GetCount(list) && entry < 0; ++k)
        if (LONG(ItemList_GetItemValue(list, k)) == value) entry = k;
    if (entry < 0) return 0;
    WORD state = kUiStateNormal, word = 0;
    UINT64 current = 0;
    if (!OptionSlot_GetItemValue(dialog, kFidSourcePrivate, entry, &state, &word)) state = kUiStateNormal;
    if (state != kUiStateNormal || (PageSetting_Read(event, kFidSourcePrivate, &current) && LONG(current) == value))
        return 1;
    WCHAR* name = CtlEvent_GetListName(event, kFidSourcePrivate);
    WCHAR* text = nullptr;
    const WCHAR* entryText = ItemList_GetItemText(list, entry);
    const bool made = name && entryText && Res_FormatString(nullptr, &text, 0, UINT(stringId), name, entryText);
    Mem_Free(name);
    const bool yes = made && Res_MessageBox(dialog, kStrCaption, nullptr, MB_YESNO | MB_ICONINFORMATION, kResTextGiven,
                                            text) == IDYES;
    Mem_Free(text);
    if (!yes || !writeNumber(event, kFidSourcePrivate, UINT64(value))) return 0;
    // The list holds only the entries that are not hidden.
    INT32 position = 0;
    for (INT32 k = 0; k < entry; ++k) {
        WORD s = kUiStateNormal;
        if (!OptionSlot_GetItemValue(dialog, kFidSourcePrivate, k, &s, &word) || s != kUiStateHidden) ++position;
    }
    (void)SendDlgItemMessageW(dialog, kJobTypeList, CB_SETCURSEL, WPARAM(position), 0);
    auto* ids = static_cast<WORD*>(Mem_Alloc(2 * sizeof(WORD)));
    if (ids) {
        ids[0] = kFidSourcePrivate;
        ids[1] = 0;
    }
    (void)CtlEvent_SetChange(event, 1, ids, item);
    return 1;
}

int JobTypeButton4_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message == WM_COMMAND) (void)JobTypeSwitch_Confirm(event, item, 4, 5189);
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int JobTypeButton7_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message == WM_COMMAND) {
        LeaveCheck_SkipOnce(event);
        (void)JobTypeSwitch_Confirm(event, item, 7, 5190);
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int ColourAdjust_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (isRefresh(message, lParam) && item && item->choiceCount > 0) {
        UINT64 on = 0, index = 0;
        if (PageSetting_Read(event, kFidTrayPerSource, &on) && PageSetting_Read(event, kFidColourLevel, &index) &&
            index < UINT64(item->choiceCount))
            (void)CtlItem_SetSelection(CtlEvent_GetDialog(event), item, on ? INT32(index) : item->choiceCount - 1);
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int ShowBy267_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = PictureCtl_Handler(event, message, wParam, lParam, item, extra);
    if (isRefresh(message, lParam) && item) {
        UINT64 value = 0;
        const bool shown = PageSetting_Read(event, kFidBindingEdge, &value) && value != 0;
        if (HWND control = GetDlgItem(CtlEvent_GetDialog(event), item->controlId))
            (void)CtlWnd_ApplyState(control, shown ? kUiStateNormal : kUiStateHidden);
    }
    return result;
}

int ShowBy321_Handler(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, CtlItem*, void*) {
    return showOnChange(event, message, lParam, kFidLayoutKind, 2, kShownBy321, std::size(kShownBy321));
}

int ShowBy459_Handler(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, CtlItem*, void*) {
    return showOnChange(event, message, lParam, kFidShow459, 1, kShownBy459, std::size(kShownBy459));
}

int ChoiceByCapability_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (isRefresh(message, lParam) && item)
        selectChoice(event, item,
                     hasCapability(event, CapBit(kCapSecondChoice)) ? kChoiceByCapability : kChoiceOtherwise);
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int SizeText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    UINT64 base = 0;
    WCHAR* text = nullptr;
    if (isRefresh(message, lParam) && PageSetting_Read(event, kFidSizeBase, &base) &&
        Res_FormatString(nullptr, &text, 0, kStrSizeText, int(base), int(base * 4)))
        (void)SetDlgItemTextW(CtlEvent_GetDialog(event), kSizeText, text);
    Mem_Free(text);
    return ChoiceByCapability_Handler(event, message, wParam, lParam, item, extra);
}

int PaperFilterCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN) return 0;
    if (isRefresh(message, lParam)) {
        HWND dialog = CtlEvent_GetDialog(event);
        OptionItemList* list = OptionListCache_Find(event, kFidPaperSize);
        for (INT32 k = 0; k < ItemList_GetCount(list); ++k)
            if (!listedPaper(event->description, ItemList_GetItemValue(list, k)))
                (void)OptionSlot_SetItemValue(dialog, kFidPaperSize, k, kUiStateDisabled);
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

INT32 PaperDirection_PickString(UINT64 paper, UINT64 orientation, UINT64 side, UINT64 edge, bool alternative) {
    if ((orientation != 1 && orientation != 2) || (side != 1 && side != 2)) return kNoText;
    const int u = int(orientation - 1) * 2 + int(side - 1);
    const INT32 same = alternative ? 748 : 441, other = alternative ? 749 : 442;
    const bool plainEdge = edge == 0 || edge == 3;
    auto pick = [&](int turned) {
        return (plainEdge && u != turned) || (!plainEdge && u == turned) ? same : other;
    };
    switch (paper) {
        case 1: case 9: case 13: case 258: case 283: return pick(1);
        case 3: case 8: case 12: case 257: case 282: return pick(2);
        default: return kNoText;
    }
}

const LabelDesc kPaperDirectionLabel{kLabelModeText, kNoText};

int PaperDirectionText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (!isRefresh(message, lParam)) return kindHandler(event, message, wParam, lParam, item, extra);
    UINT64 paper = 0, orientation = 0, side = 0, edge = 0;
    const INT32 id =
        PageSetting_Read(event, kFidPaperSize, &paper) && PageSetting_Read(event, kFidOrientation, &orientation) &&
                PageSetting_Read(event, kFidBookletOrientation, &side) && PageSetting_Read(event, kFidFinishEdge, &edge)
            ? PaperDirection_PickString(paper, orientation, side, edge, hasCapability(event, kCapAlternativeNote))
            : kNoText;
    // No note for the paper: the note shown before goes.
    if (id == kNoText && item) (void)SetDlgItemTextW(CtlEvent_GetDialog(event), item->controlId, WTEXT(""));
    LabelDesc* copy = nullptr;
    if (!CtlLabel_CloneWithText(static_cast<const LabelDesc*>(extra), id, &copy) || !copy)
        return kindHandler(event, message, wParam, lParam, item, extra);
    const int result = kindHandler(event, message, wParam, lParam, item, copy);
    (void)Mem_FreeRecord(copy);
    return result;
}

INT32 EdgeText_PickId(INT32 controlId, UINT64 edge, UINT64 value) {
    // By value 0-4: 1645 for edges 2 and 3 and otherwise, 1646 for edges 1 and 3 and otherwise.
    constexpr INT32 kLeft[5][2] = {{1003, 893}, {1001, 875}, {1004, 896}, {1002, 890}, {1005, 887}};
    constexpr INT32 kRight[5][2] = {{892, 891}, {898, 897}, {895, 894}, {889, 888}, {886, 885}};
    if (value > 4) return 0;
    if (controlId == 1645) return kLeft[value][edge == 2 || edge == 3 ? 0 : 1];
    if (controlId == 1646) return kRight[value][edge == 1 || edge == 3 ? 0 : 1];
    return 0;
}

int EdgeText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (!isRefresh(message, lParam) || !item) return result;
    HWND dialog = CtlEvent_GetDialog(event);
    UINT64 edge = 0, value = 0;
    const INT32 icon = PageSetting_Read(event, kFidPageEdges, &value) && PageSetting_Read(event, kFidFinishEdge, &edge)
                           ? EdgeText_PickId(item->controlId, edge, value)
                           : 0;
    if (HWND control = GetDlgItem(dialog, item->controlId); control && icon)
        if (HICON handle = LoadIconW(ResModule_Get(), MAKEINTRESOURCEW(icon)))
            (void)SendMessageW(control, STM_SETICON, WPARAM(handle), 0);
    return result;
}

int ZoomEdit_Sync(CtlEvent* event, UINT message, CtlItem* item) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item) return 0;
    WORD state = kUiStateNormal;
    (void)CtlItem_ApplyState(dialog, item, &state);
    UINT64 on = 0;
    if (!PageSetting_Read(event, kFidZoomOn, &on)) return 0;
    if (on) {
        if (message != kMsgRefresh || !changed(event, kFidZoomOn)) return 1;
        (void)SetFocus(GetDlgItem(dialog, item->controlId));
        if (!writeNumber(event, kFidZoom, kZoomWhole)) return 0;
        if (CtlValue* value = CtlItem_GetSelectedEntry(dialog, item)) value->value = kZoomWhole;
        return 1;
    }
    if (state != kUiStateNormal && state != kUiStateReadOnly) return 1;
    const auto* extra = static_cast<const EditItemExtra*>(item->extra);
    EditDescriptor* descriptor = extra ? CtlEdit_WorkingDescriptor(dialog, item, extra->edit) : nullptr;
    return descriptor ? CtlEdit_ShowValue(event, item, descriptor) : 1;
}

int ZoomEdit_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (isRefresh(message, lParam) && !ZoomEdit_Sync(event, message, item)) return 0;
    HWND focus = GetFocus();
    const bool byKillActive = notifyCode(message, lParam) == UINT(PSN_KILLACTIVE) && focus &&
                              focus == GetDlgItem(dialog, kZoomEdit);
    bool byFocus = false;
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && focus) {
        const int to = GetDlgCtrlID(focus);
        byFocus = to > 0 && to != kZoomSwitch;
    }
    const bool left = (byKillActive || byFocus) && sheet && !sheet->busy;
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (!left) return result;
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 zoom = 0;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings) ||
        DrvDmaGetValue(kFidZoom, devmode, settings, &kind, &size, &zoom) != 0)
        return result;
    sheet->busy = 1;
    const SettingContext context{event->description, devmode, settings};
    const SettingChange change{kFidZoom, kind, &zoom};
    const WORD answer = Constraint_ResolveOne(dialog, &context, &change);
    sheet->busy = 0;
    if (byKillActive && answer == kAnswerRefused) {
        // The value stays in conflict: the page stays, the sheet's OK button holds the focus.
        (void)SetFocus(GetDlgItem(GetParent(dialog), IDOK));
        return 1;
    }
    return result;
}
