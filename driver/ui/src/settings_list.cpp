#include "settings_list.h"

#include <commctrl.h>
#include <prsht.h>
#include <winuser.h>

#include "ctl_items.h"
#include "ctl_state.h"
#include "ctl_walk.h"
#include "drvmem.h"
#include "module_paths.h"
#include "option_cache.h"
#include "option_list.h"
#include "page_handlers.h"
#include "page_procs.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_settings.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr WORD kFidNone = 36907;
constexpr WORD kStateShown = 0, kStateDisabled = 1, kStateHidden = 6;
constexpr DWORD kCapResolutionMode = 0x80000;
constexpr int kStrCaption = 265, kStrNoValues = 392, kStrRangeWarning = 700, kStrEmptyText = 739,
              kStrNotEntered = 740, kStrChecked = 742;
constexpr int kPartChars = 128, kMessageChars = 256;
constexpr WORD kResetIds[] = {kFidHoldCheck, kFidHoldText, 0};
constexpr const WCHAR* kReportedProperty = WTEXT("SettingsListScaleReported");

bool notifyIs(UINT message, LPARAM lParam, int code) {
    return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(code);
}
bool showsValue(UINT message, LPARAM lParam) { return notifyIs(message, lParam, PSN_SETACTIVE) || message == kMsgRefresh; }

int kindHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    return event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
}

void applyState(HWND dialog, int control, WORD state) { (void)CtlWnd_ApplyState(GetDlgItem(dialog, control), state); }

// On a sheet that may not change settings the item shows its state again after the kind handler.
void reapplyWithoutPermission(const CtlEvent* event, UINT message, LPARAM lParam, const CtlItem* item) {
    WORD state = 0;
    if (showsValue(message, lParam) && event->permission == 0)
        (void)CtlItem_ApplyState(CtlEvent_GetDialog(event), item, &state);
}

// The name of the setting's option list.
const WCHAR* listName(const CtlEvent* event, WORD id) {
    const OptionItemList* list = OptionListCache_Find(event, id);
    return list && list->name ? list->name : WTEXT("");
}

bool limitsOf(const CtlEvent* event, const CtlItem* item, LONG* low, LONG* high) {
    return CtlItem_GetEditLimits(event, item, low, high) == 1;
}

// A scale typed outside the limits that the settings already hold: the kind handler took it.
bool storedOutside(CtlEvent* event, CtlItem* item, void* extra) {
    const auto* edit = static_cast<const EditItemExtra*>(extra);
    EditDescriptor* descriptor = edit ? CtlEdit_WorkingDescriptor(CtlEvent_GetDialog(event), item, edit->edit) : nullptr;
    LONG number = 0, low = 0, high = 0;
    return descriptor && SettingsList_ReadScale(event, item, descriptor, &number) == 0 &&
           limitsOf(event, item, &low, &high) && (number < low || number > high);
}

}  // namespace

// A double click steps the picked setting to its next value.
const ListDescriptor kSettingsListList{.mode = kListModeSettings, .columns = kListLabelText, .flags = kListStepOnDouble};
const ListDescriptor kSettingsValueCombo{.mode = kListModeValues};
constexpr EditDescriptor kSettingsTextDescriptor{kEditKeptText | kEditEmptyAccepted, 128, nullptr, nullptr, 0, nullptr};
const EditItemExtra kSettingsTextEdit{&kSettingsTextDescriptor};
const NumberFormat kSettingsScaleFormat{0, 0};
constexpr EditDescriptor kSettingsScaleDescriptor{kEditNumber | kEditSignRefused, 3, nullptr,
                                                  &kSettingsScaleFormat, 0, nullptr};
const EditItemExtra kSettingsScaleEdit{&kSettingsScaleDescriptor};
const SpinDesc kSettingsScaleSpin{0};

INT_PTR CALLBACK SettingsListDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kSettingsListPageIndex, kHostPage, nullptr, 0);
}

int SettingsList_GetSelectedId(const CtlEvent* event, WORD* id) {
    HWND dialog = CtlEvent_GetDialog(event);
    const CtlItem* list = dialog ? PageTable_FindItem(dialog, CtlEvent_GetPageIndex(event), kSettingsList) : nullptr;
    const INT32 choice = list ? CtlItem_GetSelection(dialog, list) : -1;
    const CtlChoice* entry = choice >= 0 ? CtlItem_GetChoiceEntry(list, choice) : nullptr;
    if (!entry || !id) return 0;
    *id = entry->id;
    return 1;
}

int SettingsList_TextPresent(const CtlEvent* event) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND edit = dialog ? GetDlgItem(dialog, kSettingsText) : nullptr;
    if (!edit || !IsWindowEnabled(edit)) return 1;
    return GetWindowTextLengthW(edit) > 0 ? 1 : 0;
}

int SettingsList_WarnEmptyText(const CtlEvent* event) {
    HWND dialog = CtlEvent_GetDialog(event);
    HMODULE resources = ResModule_Get();
    if (!dialog) return 0;
    WCHAR checked[kPartChars] = {}, notEntered[kPartChars] = {};
    (void)LoadStringW(resources, kStrChecked, checked, kPartChars);
    (void)LoadStringW(resources, kStrNotEntered, notEntered, kPartChars);
    WCHAR* text = nullptr;
    if (Res_FormatString(resources, &text, kMessageChars, kStrEmptyText, listName(event, kFidHoldCheck), checked,
                         listName(event, kFidHoldText), notEntered) == 1 &&
        text)
        (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
    Mem_Free(text);
    return 1;
}

int SettingsList_ReadScale(CtlEvent* event, const CtlItem* item, EditDescriptor* descriptor, LONG* number) {
    EditValue value{};
    UINT64 stored = 0;
    if (!number || CtlEdit_ReadNumber(event, item, &value, nullptr, descriptor, 0) != 0) {
        Mem_Free(value.text);
        return 1;
    }
    Mem_Free(value.text);
    if (!CtlEvent_GetValueById(event, kFidScale, &stored) || LONG(SHORT(stored)) != value.number) return 1;
    *number = value.number;
    return 0;
}

int SettingsList_RefreshScale(CtlEvent* event) {
    HWND dialog = CtlEvent_GetDialog(event);
    WORD picked = 0;
    if (!dialog || !SettingsList_GetSelectedId(event, &picked)) return 0;
    WORD state = kStateHidden;
    if (picked == kFidScaleOn) {
        UINT64 on = 0;
        state = !CtlEvent_GetValueById(event, kFidScaleOn, &on) || on == 0 || event->permission == 0 ? kStateDisabled
                                                                                                     : kStateShown;
    }
    // The scale's edit and up-down follow ID 11's state when they show it.
    (void)OptionSlot_SetSelection(dialog, kFidScale, state);
    for (int control : {kSettingsScaleLabel, kSettingsScaleUnit, kSettingsScale, kSettingsScaleUpDown})
        applyState(dialog, control, state);
    applyState(dialog, kSettingsDeviceNote, picked == kFidItemTextOn ? kStateShown : kStateHidden);
    applyState(dialog, kSettingsJobNote, picked == kFidJobWide ? kStateHidden : kStateShown);
    return 1;
}

int SettingsList_ListHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    // Without permission a double click would step the setting's value.
    if (message == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK && event && event->permission == 0) return 0;
    if (!showsValue(message, lParam)) return kindHandler(event, message, wParam, lParam, item, extra);
    // The device keeps this one itself: it is never offered in the list.
    (void)OptionSlot_SetSelection(CtlEvent_GetDialog(event), kFidItemTextOn, kStateHidden);
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    (void)SettingsList_RefreshScale(event);
    return result;
}

int SettingsList_ValueHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    const bool shows = showsValue(message, lParam);
    bool among = true;
    WORD picked = kFidNone;
    if (shows && dialog) {
        if (!SettingsList_GetSelectedId(event, &picked) || picked == kFidJobWide) picked = kFidNone;
        INT32 choice = -1;
        among = CtlItem_FindChoice(item, picked, &choice) == 1 && choice >= 0;
        if (among) (void)CtlItem_SetSelection(dialog, item, choice);
        const ItemCondition shown{kSettingsList, picked, 0, 0, kSettingsValueLabel};
        (void)CtlCond_ShowPair(event, dialog, item, &shown);
    }
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (shows && dialog) {
        if (!among) {
            (void)SendDlgItemMessageW(dialog, kSettingsValue, CB_RESETCONTENT, 0, 0);
            WCHAR none[kMessageChars] = {};
            (void)LoadStringW(ResModule_Get(), kStrNoValues, none, kMessageChars);
            (void)SetDlgItemTextW(dialog, kSettingsValueLabel, none);
        }
        if (!among || (event->permission == 0 && picked != kFidNone)) {
            applyState(dialog, kSettingsValue, kStateDisabled);
            applyState(dialog, kSettingsValueLabel, kStateDisabled);
        }
    }
    return result;
}

int SettingsList_TextHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND edit = dialog && item ? GetDlgItem(dialog, item->controlId) : nullptr;
    // The text is asked for while its check box is ticked, as the warning says.
    if (notifyIs(message, lParam, PSN_KILLACTIVE) && edit && IsWindowEnabled(edit) &&
        SendDlgItemMessageW(dialog, kSettingsTextCheck, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        SheetState* sheet = Dlg_GetSheetState(dialog);
        DWORD skip = 0;
        if (sheet && SheetState_GetAuxValue(sheet, &skip) && skip) {
            (void)SheetState_SetAuxValue(sheet, 0);
        } else if (!SettingsList_TextPresent(event)) {
            (void)SettingsList_WarnEmptyText(event);
            CtlText_Discard(event, item);
            (void)SetFocus(edit);
            return 1;
        }
    }
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (event) reapplyWithoutPermission(event, message, lParam, item);
    return result;
}

int SettingsList_ScaleHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND edit = dialog && item ? GetDlgItem(dialog, item->controlId) : nullptr;
    if (edit && notifyIs(message, lParam, PSN_KILLACTIVE) && GetFocus() == edit && storedOutside(event, item, extra)) {
        (void)SetFocus(GetDlgItem(dialog, kSettingsScaleUnit));
        return 1;
    }
    if (edit && message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        // A number keeps no typed text: only a kept text that an up-down step is writing waits.
        const KeptEditText* kept = CtlText_Find(dialog, item->controlId);
        LONG low = 0, high = 0;
        if ((!kept || !kept->busy) && storedOutside(event, item, extra) && limitsOf(event, item, &low, &high)) {
            // The box and the focus put back take the focus from the field again: a scale is
            // reported once, until another is typed or the page shown anew.
            UINT64 stored = 0;
            (void)CtlEvent_GetValueById(event, kFidScale, &stored);
            const HANDLE mark = HANDLE(UINT_PTR(stored & 0xFFFF) + 1);
            if (GetPropW(edit, kReportedProperty) == mark) return 1;
            (void)SetPropW(edit, kReportedProperty, mark);
            HMODULE resources = ResModule_Get();
            WCHAR lowest[16] = {}, highest[16] = {};
            (void)wsprintfW(lowest, WTEXT("%ld"), low);
            (void)wsprintfW(highest, WTEXT("%ld"), high);
            WCHAR* text = nullptr;
            if (Res_FormatString(resources, &text, kMessageChars, kStrRangeWarning, listName(event, kFidScale), lowest,
                                 highest) == 1 &&
                text)
                (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
            Mem_Free(text);
            (void)SetFocus(edit);
            return 1;
        }
    }
    if (edit && (notifyIs(message, lParam, PSN_SETACTIVE) || notifyIs(message, lParam, PSN_APPLY) ||
                 notifyIs(message, lParam, PSN_RESET) || message == WM_DESTROY))
        (void)RemovePropW(edit, kReportedProperty);
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (event) reapplyWithoutPermission(event, message, lParam, item);
    return result;
}

int SettingsList_OkHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message == WM_COMMAND && dialog &&
        SendDlgItemMessageW(dialog, kSettingsTextCheck, BM_GETCHECK, 0, 0) == BST_CHECKED &&
        GetWindowTextLengthW(GetDlgItem(dialog, kSettingsText)) == 0) {
        (void)SettingsList_WarnEmptyText(event);
        (void)SetFocus(GetDlgItem(dialog, kSettingsText));
        return 0;
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int SettingsList_SkipCheckHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                  void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message == WM_COMMAND && dialog && item && GetFocus() == GetDlgItem(dialog, item->controlId))
        (void)SheetState_SetAuxValue(Dlg_GetSheetState(dialog), 1);
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int SettingsList_ResetTextHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                  void* extra) {
    if (message != WM_COMMAND || !event) return 0;
    const int result = CtlButton_ResetSettings(event, message, wParam, lParam, item, extra, kResetIds);
    SheetState* sheet = Dlg_GetSheetState(CtlEvent_GetDialog(event));
    if (event->permission == 1 && event->status == 1 && SheetState_TestCapability(sheet, kCapResolutionMode)) {
        UINT64 mode = 0;
        int dpi = 0;
        if (CtlEvent_GetValueById(event, kFidPrintMode, &mode)) {
            if (mode == 257 || mode == 776 || mode == 1288) dpi = 600;
            if (mode == 264) dpi = 300;
        }
        if (dpi) (void)Devmode_SetResolution(event->devmode, event->printerSettings, dpi);
    }
    return result;
}
