// The installable-options page's items. What the device answers is written into the working
// settings as a whole; an address that the device did not give back, or that no longer goes with
// the options shown, is emptied together with its community, and the status link, which needs
// the address, goes off with it.
#include "install_page.h"

#include <prsht.h>

#include <vector>

#include "app_devmode.h"
#include "ctl_button.h"
#include "ctl_state.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "feature_defaults.h"
#include "install_options.h"
#include "option_cache.h"
#include "page_handlers.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "stamp_defaults.h"
#include "ui_session.h"
#include "wtext.h"

namespace {

constexpr WORD kFidNoText = 36907;
constexpr WORD kFirstTrayPaper = 6145, kLastTrayPaper = 6159;
// Capabilities: the status link is the description's own (no switch on this page); the device's
// community is kept from an answer.
constexpr DWORD kCapFixedStatusLink = 50, kCapKeepCommunity = 49;
constexpr INT32 kAddressControl = 1750, kStatusLinkBox = 1753, kTrayList = 1739, kPaperCombo = 1743,
                kOrientationCombo = 1744, kMediaCombo = 1741, kMediaNameLabel = 1748, kOptionList = 1046;
constexpr WORD kTextType = 6;

bool activatedOrRefreshed(UINT message, LPARAM lParam) {
    if (message == kMsgRefresh) return true;
    return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(PSN_SETACTIVE);
}

bool settingsOf(CtlEvent* event, DrvDevmode** devmode, PrinterDataBlock** settings) {
    return CtlEvent_GetDevmodePair(event, devmode, settings) && *devmode && *settings;
}

bool hasCapability(HWND dialog, DWORD code) {
    return SheetState_TestCapability(Dlg_GetSheetState(dialog), code) != 0;
}

bool writeText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, const WCHAR* text) {
    return Setting_SetValue(id, devmode, settings, INT32((lstrlenW(text) + 1) * sizeof(WCHAR)), kTextType, text) != 0;
}

// The address and its community emptied: neither belongs to the device any longer.
void forgetAddress(CtlEvent* event) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!settingsOf(event, &devmode, &settings)) return;
    (void)writeText(devmode, settings, kFidDeviceAddress, WTEXT(""));
    (void)writeText(devmode, settings, kFidCommunity, WTEXT(""));
}

bool writeAnswer(DrvDevmode* devmode, PrinterDataBlock* settings, const OptionSetting& s) {
    if (!s.functionId) return true;
    if (s.valueType == kTextType)
        return Setting_SetValue(s.functionId, devmode, settings, INT32(s.size), kTextType,
                                reinterpret_cast<const void*>(UINT_PTR(s.value))) != 0;
    return Setting_SetValue(s.functionId, devmode, settings, INT32(s.size), s.valueType, &s.value) != 0;
}

bool writeAnswers(DrvDevmode* devmode, PrinterDataBlock* settings, const OptionSettingList& list) {
    for (WORD i = 0; i < list.count; ++i)
        if (!writeAnswer(devmode, settings, list.items[i])) return false;
    return true;
}

const CtlItem* pageItem(CtlEvent* event, INT32 controlId) {
    return PageTable_FindItem(CtlEvent_GetDialog(event), CtlEvent_GetPageIndex(event), controlId);
}

void selectChoice(HWND dialog, const CtlItem* item, WORD id) {
    INT32 index = 0;
    if (id && CtlItem_FindChoice(item, id, &index)) (void)CtlItem_SetSelection(dialog, item, index);
}

int kindHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    ItemKindHandler handler = event && event->kindHandler ? event->kindHandler : item ? ItemKind_GetHandler(item->kind)
                                                                                      : nullptr;
    return handler ? handler(event, message, wParam, lParam, item, extra) : 0;
}

// The address setting's 22 characters and a user medium's name setting's 25, each with its
// terminator.
constexpr INT32 kAddressChars = 21, kMediaNameChars = 24;
constexpr BYTE kEditChecks = kEditCheckOnLeave | kEditCheckOnFocus | kEditCheckOnValidate;
constexpr EditDescriptor kAddressEdit{0, kAddressChars, nullptr, nullptr, kEditChecks, nullptr};
constexpr EditDescriptor kMediaNameEdit{0, kMediaNameChars, nullptr, nullptr, kEditChecks, nullptr};

// The options list shows each option's name and its value in two columns.
constexpr WORD kOptionsTabStop = 70;

ListDescriptor listOf(WORD mode) {
    ListDescriptor d{};
    d.mode = mode;
    if (mode == kListModeSettings) {
        d.columns = kListLabelText | kListValueText;
        d.tabStop = kOptionsTabStop;
    }
    return d;
}

}  // namespace

const ListDescriptor kInstallOptionsList = listOf(kListModeSettings);
const ListDescriptor kInstallValuesList = listOf(kListModeValues);
const EditItemExtra kInstallAddressEdit{&kAddressEdit};
const EditItemExtra kInstallMediaNameEdit{&kMediaNameEdit};

int InstallOptions_FetchFromDevice(CtlEvent* event, HWND dialog) {
    (void)SetDlgItemTextW(dialog, kAddressControl, WTEXT(""));
    SheetState* state = Dlg_GetSheetState(dialog);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!state || !settingsOf(event, &devmode, &settings)) return 0;
    const WCHAR* model = JobSetting_Text(devmode, settings, kFidModelName);
    const WCHAR* third = JobSetting_Text(devmode, settings, kFidDeviceName);
    (void)SheetState_CachePortName(state);
    if (!model || !third || !state->portName) return 0;
    WORD rowCount = 0;
    if (!InputTrayTable_Read(&rowCount, nullptr, nullptr, nullptr, nullptr, nullptr)) return 0;
    std::vector<TrayRow> rows(rowCount);
    for (WORD i = 0; i < rowCount; ++i) {
        WORD row = WORD(i + 1);
        if (!InputTrayTable_Read(&row, settings, &rows[i].trayCode, &rows[i].size1, &rows[i].size2, nullptr)) return 0;
    }
    DevConfigQuery* answer = nullptr;
    if (!InstallOptions_QueryDevice(dialog, state->description, state->portName, model, third, rowCount, rows.data(),
                                    &answer))
        return 0;
    // What the device answered goes in whole; the community only where the description keeps it.
    (void)writeAnswer(devmode, settings, answer->networkAddress);
    if (hasCapability(dialog, CapBit(kCapKeepCommunity))) (void)writeAnswer(devmode, settings, answer->community);
    (void)writeAnswers(devmode, settings, answer->ruleInputs);
    (void)writeAnswers(devmode, settings, answer->traySettings);
    (void)writeAnswers(devmode, settings, answer->others);
    if (answer->networkAddress.functionId && answer->networkAddress.valueType == kTextType)
        (void)SetDlgItemTextW(dialog, kAddressControl, reinterpret_cast<const WCHAR*>(UINT_PTR(answer->networkAddress.value)));
    for (WORD id = kFirstTrayPaper; id <= kLastTrayPaper; ++id)
        (void)OptionListCache_Reload(dialog, kPageInstallOptions, id);
    (void)DevConfigQuery_Destroy(answer);
    return 1;
}

int StatusLink_DisableWithoutAddress(CtlEvent* event, HWND dialog) {
    (void)dialog;
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!settingsOf(event, &devmode, &settings)) return 0;
    const WCHAR* address = JobSetting_Text(devmode, settings, kFidDeviceAddress);
    if ((address && *address) || JobSetting_Number(devmode, settings, kFidStatusLink, 0) == 0) return 0;
    if (!JobSetting_Write(devmode, settings, kFidStatusLink, 0)) return 0;
    (void)CtlEvent_ApplyPage(event, nullptr);
    return 1;
}

int OptionsQueryButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                               void* extra) {
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (message != WM_COMMAND) return result;
    HWND dialog = CtlEvent_GetDialog(event);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!settingsOf(event, &devmode, &settings)) return result;
    const bool fixedLink = hasCapability(dialog, CapBit(kCapFixedStatusLink));
    if (InstallOptions_FetchFromDevice(event, dialog)) {
        if (!fixedLink) (void)JobSetting_Write(devmode, settings, kFidStatusLink, 1);
    } else {
        if (!fixedLink) (void)JobSetting_Write(devmode, settings, kFidStatusLink, 0);
        forgetAddress(event);
    }
    (void)CtlEvent_SetChange(event, 1, nullptr, item);
    (void)CtlEvent_ApplyPage(event, nullptr);
    (void)CtlEvent_SetChange(event, 0, nullptr, nullptr);
    return result;
}

int OptionsStatusLink_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                              void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (hasCapability(dialog, CapBit(kCapFixedStatusLink))) {
        const int result = kindHandler(event, message, wParam, lParam, item, extra);
        if (activatedOrRefreshed(message, lParam) && item)
            (void)CtlWnd_ApplyState(GetDlgItem(dialog, item->controlId), kUiStateHidden);
        return result;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
        IsDlgButtonChecked(dialog, kStatusLinkBox) == BST_CHECKED && !InstallOptions_FetchFromDevice(event, dialog)) {
        // No answer, no link: the box goes back and the address with it.
        (void)CheckDlgButton(dialog, kStatusLinkBox, BST_UNCHECKED);
        forgetAddress(event);
        (void)CtlEvent_SetChange(event, 1, nullptr, item);
        return 0;
    }
    if (message == kMsgRefresh) (void)StatusLink_DisableWithoutAddress(event, dialog);
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int OptionsAddress_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message == kMsgRefresh && InstallOptions_TouchesIds(reinterpret_cast<const WORD*>(lParam))) {
        // Another set of options is another device: its address is not known.
        forgetAddress(event);
        if (item) (void)CtlItems_LoadValues(event, item, 1);
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int OptionsTrayList_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const bool activated = message == WM_NOTIFY && lParam &&
                           reinterpret_cast<const NMHDR*>(lParam)->code == UINT(PSN_SETACTIVE);
    HWND dialog = CtlEvent_GetDialog(event);
    if (activated)
        for (WORD id = kFirstTrayPaper; id <= kLastTrayPaper; ++id)
            (void)OptionListCache_Reload(dialog, kPageInstallOptions, id);
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    if (!activated || !item) return result;
    (void)SendDlgItemMessageW(dialog, kTrayList, LB_SETCURSEL, 0, 0);
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!list || !settingsOf(event, &devmode, &settings)) return result;
    for (INT32 k = 0; k < ItemList_GetCount(list); ++k) {
        WORD state = 0, word = 0;
        if (OptionSlot_GetItemValue(dialog, kFidTrayChoice, k, &state, &word) &&
            (state == kUiStateDisabled || state == kUiStateHidden))
            continue;
        if (!JobSetting_Write(devmode, settings, kFidTrayChoice, INT64(ItemList_GetItemValue(list, k)))) return result;
        (void)CtlItems_LoadValues(event, item, 1);
        (void)CtlItems_Refresh(event, item, 1);
        return 0;
    }
    return result;
}

int OptionsTrayCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (activatedOrRefreshed(message, lParam) && item) {
        DrvDevmode* devmode = nullptr;
        PrinterDataBlock* settings = nullptr;
        WORD ids[5] = {};
        if (settingsOf(event, &devmode, &settings) &&
            Paper_MapToIds(WORD(JobSetting_Number(devmode, settings, kFidTrayChoice, 0)), ids)) {
            const WORD id = item->controlId == kPaperCombo         ? ids[0]
                            : item->controlId == kOrientationCombo ? ids[1]
                            : item->controlId == kMediaCombo       ? ids[2]
                                                                   : 0;
            selectChoice(CtlEvent_GetDialog(event), item, id);
        }
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}

int OptionsTrayText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (!activatedOrRefreshed(message, lParam) || !item) return kindHandler(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    const CtlItem* media = pageItem(event, kMediaCombo);
    const CtlValue* chosen = media ? CtlItem_GetSelectedEntry(dialog, media) : nullptr;
    WORD nameId = 0;
    const bool named = chosen && TrayIndex_GetStringId(WORD(chosen->value), &nameId);
    selectChoice(dialog, item, named ? nameId : kFidNoText);
    const int result = kindHandler(event, message, wParam, lParam, item, extra);
    WORD mediaState = kUiStateNormal;
    if (media && !CtlItem_ResolveState(event, media, &mediaState)) mediaState = kUiStateNormal;
    if (media && mediaState == kUiStateHidden) {
        (void)CtlWnd_ApplyState(GetDlgItem(dialog, item->controlId), kUiStateHidden);
        (void)CtlWnd_ApplyState(GetDlgItem(dialog, kMediaNameLabel), kUiStateHidden);
    } else if (!named) {
        // A tray without a user medium has no name to show or type.
        (void)SetDlgItemTextW(dialog, item->controlId, WTEXT(""));
        (void)CtlWnd_ApplyState(GetDlgItem(dialog, item->controlId), kUiStateDisabled);
        (void)CtlWnd_ApplyState(GetDlgItem(dialog, kMediaNameLabel), kUiStateDisabled);
    } else {
        (void)CtlWnd_ApplyState(GetDlgItem(dialog, kMediaNameLabel),
                                UiState_ForPermission(event->permission, kUiStateNormal));
    }
    return result;
}

int OptionsOptionCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                               void* extra) {
    if (activatedOrRefreshed(message, lParam) && item) {
        HWND dialog = CtlEvent_GetDialog(event);
        const CtlItem* options = pageItem(event, kOptionList);
        if (options) selectChoice(dialog, item, CtlItem_GetSelectedValue(dialog, options));
    }
    return kindHandler(event, message, wParam, lParam, item, extra);
}
