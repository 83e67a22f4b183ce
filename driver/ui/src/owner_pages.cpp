// The job-owner pages: which of an owner setting's two forms each control edits, what a user
// without permission may change, the owner name's source with its login-name default and its
// length checked in ANSI bytes, and the paired user ID and password.
#include "owner_pages.h"

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <iterator>

#include "ctl_button.h"
#include "ctl_state.h"
#include "ctl_walk.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "dme_profile.h"
#include "drv_platform.h"
#include "drvdma.h"
#include "drvmem.h"
#include "job_dialogs.h"
#include "module_paths.h"
#include "option_cache.h"
#include "page_handlers.h"
#include "page_one.h"
#include "page_procs.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "summary_texts.h"
#include "ui_input.h"
#include "ui_settings.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr DWORD kCapLoginName = 0x1000000, kCapScrambledPin = 0x40000000, kCapIdentifyMode = 0x2000000,
                kCapNoUserId = 44;
constexpr int kStrCaption = 265, kStrTrim = 492, kStrNameMissing = 5191;
constexpr int kNameChars = 260, kValidateChars = 33, kPairChars = 25, kChoiceShortened = 9;
constexpr INT32 kUserIdGroup = 3528;

struct Pair {
    INT32 control;
    WORD printer, user;
};
constexpr Pair kPairs[] = {
    {3521, kFidPopupAdmin, kFidPopupUser},
    {3524, kFidPopupAdmin, kFidPopupUser},
    {kOwnerNameList, kFidOwnerSource, kFidAccountOwnerSource},
    {kOwnerDepartment, 5166, 5167},
    {kOwnerUserId, kFidUserIdPrinter, kFidUserIdUser},
    {kOwnerPassword, kFidScrambledText6, kFidScrambledText7},
    {3525, 5168, 5169},
    {3526, 5170, 5171},
    {3527, 5172, 5173},
};

// The controls the identification by user switches off, and those it switches on.
constexpr INT32 kOwnerControls[] = {kOwnerNameList, kOwnerName, kOwnerPin, kOwnerDepartment, kOwnerUserId};
constexpr INT32 kCheckControls[] = {3525, 3526, 3527};
// Every owner control of the dialog, disabled for a user without permission in mode 0.
constexpr INT32 kDialogControls[] = {kOwnerNameList, kOwnerName, kOwnerPin, kOwnerDepartment, kOwnerUserId,
                                     kOwnerPassword, 3525, 3526, 3527, 3521, 3524, 3533, 3534};
constexpr WORD kUserResets[] = {kFidAccountOwnerSource, kFidAccountOwnerName, kFidAccountOwnerPin, kFidScrambledText3,
                                0};

// Owner names and the other texts take the printable characters, PINs the digits.
constexpr BYTE kChecked = kEditCheckOnLeave | kEditCheckOnValidate;
const EditDescriptor kOwnerNameEdit{0x302, 32, &kJobTextClasses, nullptr, kChecked, nullptr};
const EditDescriptor kOwnerPinEdit{0x602, 8, &kJobDigitClasses, nullptr, kChecked, nullptr};
const EditDescriptor kOwnerTextEdit{0x302, 24, &kJobTextClasses, nullptr, kChecked, nullptr};

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}
bool isSetActive(UINT message, LPARAM lParam) { return notifyCode(message, lParam) == UINT(PSN_SETACTIVE); }
bool showsValue(UINT message, LPARAM lParam) { return message == kMsgRefresh || isSetActive(message, lParam); }

SheetState* sheetOf(const CtlEvent* event) { return Dlg_GetSheetState(CtlEvent_GetDialog(event)); }
bool hasCapability(const CtlEvent* event, DWORD code) { return SheetState_TestCapability(sheetOf(event), code) == 1; }

UINT64 numberOf(const CtlEvent* event, WORD id) {
    UINT64 value = 0;
    return JobSetting_ReadNumber(event, id, &value) ? value : 0;
}
BYTE modeOf(const CtlEvent* event) { return BYTE(numberOf(event, kFidAccountMode)); }

void applyState(HWND dialog, INT32 controlId, WORD state) {
    if (HWND control = GetDlgItem(dialog, controlId)) (void)CtlWnd_ApplyState(control, state);
}
void applyStates(HWND dialog, const INT32* controls, size_t count, WORD state) {
    for (size_t i = 0; i < count; ++i) applyState(dialog, controls[i], state);
}

void selectChoice(HWND dialog, const CtlItem* item, WORD id) {
    INT32 index = 0;
    if (CtlItem_FindChoice(item, id, &index)) (void)CtlItem_SetSelection(dialog, item, index);
}

bool setText(CtlEvent* event, WORD id, const WCHAR* text) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    const WCHAR* p = text;
    return CtlEvent_GetDevmodePair(event, &devmode, &settings) &&
           DrvDmaSetValue(id, devmode, settings, 6, INT32((lstrlenW(text) + 1) * sizeof(WCHAR)), &p) == kDmaOk;
}
bool setNumber(CtlEvent* event, WORD id, UINT64 value) {
    return CtlEvent_SetNumberById(event, id, value) == 1;
}

bool editEmpty(HWND dialog, INT32 controlId, int chars) {
    WString text(size_t(chars), WCHAR(0));
    return GetDlgItemTextW(dialog, controlId, text.data(), chars) == 0;
}


// The list of the owner name's source on this page: its item and the setting it shows.
const CtlItem* sourceList(HWND dialog, const CtlEvent* event) {
    return PageTable_FindItem(dialog, CtlEvent_GetPageIndex(event), kOwnerNameList);
}
// The choice of the owner-name source: 1 with *choice, 0 without a selected value.
bool sourceChoice(HWND dialog, const CtlEvent* event, UINT64* choice) {
    const CtlItem* list = sourceList(dialog, event);
    const WORD id = list ? CtlItem_GetSelectedValue(dialog, list) : 0;
    *choice = 0;
    return id && JobSetting_ReadNumber(event, id, choice);
}

// Whether the change touched the owner name's source in the form the mode byte picks.
bool sourceChanged(const CtlEvent* event, const WORD* changed) {
    const WORD id = OwnerMode_PickSetting(kOwnerNameList, modeOf(event));
    for (const WORD* at = changed; id && at && *at; ++at)
        if (*at == id) return true;
    return false;
}

// The owner edit's setting by the source list's choice, the mode and the sheet: false (none)
// without a selected source.
bool pickEdit(CtlEvent* event, INT32 controlId, UINT64* choice, WORD* id) {
    *id = kOwnerNoSetting;
    if (!event || !sourceChoice(CtlEvent_GetDialog(event), event, choice)) return false;
    DWORD words[2] = {};
    (void)SheetState_GetCapabilities(sheetOf(event), words);
    *id = OwnerEdit_PickSetting(controlId, *choice, modeOf(event), words);
    return true;
}

// The identification by user switches the owner controls and the check boxes.
void applyMode(CtlEvent* event, WORD id) {
    if (id != kFidPopupUser) return;
    HWND dialog = CtlEvent_GetDialog(event);
    const bool byUser = numberOf(event, kFidPopupUser) != 0;
    applyStates(dialog, kOwnerControls, std::size(kOwnerControls), byUser ? kUiStateDisabled : kUiStateNormal);
    if (byUser) applyState(dialog, kOwnerPassword, kUiStateDisabled);
    applyStates(dialog, kCheckControls, std::size(kCheckControls), byUser ? kUiStateNormal : kUiStateDisabled);
}

// An empty user ID takes its password with it.
void pairEdit(CtlEvent* event, WORD id) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (hasCapability(event, CapBit(kCapNoUserId))) return;  // the pair is hidden
    if (editEmpty(dialog, kOwnerUserId, kPairChars)) {
        (void)setText(event, id == kFidUserIdPrinter ? kFidScrambledText6 : kFidScrambledText7, WTEXT(""));
        (void)SetDlgItemTextW(dialog, kOwnerPassword, WTEXT(""));
        applyState(dialog, kOwnerPassword, kUiStateDisabled);
    } else {
        applyState(dialog, kOwnerPassword, kUiStateNormal);
    }
}

// The stored name cut to the limit in ANSI bytes once the user agrees: 3 stored, 0 the source
// list put back, 1 otherwise.
int confirmTrim(CtlEvent* event, WORD id, int limit, const CtlItem* list) {
    HWND dialog = CtlEvent_GetDialog(event);
    const WORD listSetting = list ? CtlItem_GetSelectedValue(dialog, list) : 0;
    // The source as the setting now holds it: the list may not show it yet.
    WCHAR* source = listSetting ? CtlEvent_GetListName(event, listSetting) : nullptr;
    WCHAR* message = nullptr;
    int answer = 0;
    if (source && Res_FormatString(nullptr, &message, 0, kStrTrim, source))
        answer = Res_MessageBox(dialog, kStrCaption, nullptr, MB_OKCANCEL | MB_ICONINFORMATION, kResTextGiven, message);
    Mem_Free(message);
    Mem_Free(source);
    if (answer == IDOK) {
        const WCHAR* stored = JobSetting_Text(event, id);
        WString cut = stored ? WString(stored) : WString();
        return Str_TruncateAnsi(limit, cut.data()) && setText(event, id, cut.c_str()) ? 3 : 1;
    }
    if (answer != IDCANCEL) return 1;
    WORD remembered = 0;
    SheetState* state = sheetOf(event);
    if (!SheetState_GetAuxFlag(state, &remembered) || !listSetting || !setNumber(event, listSetting, remembered)) return 1;
    INT32 count = 0;
    const CtlItem* items = nullptr;
    if (PageTable_GetPageItems(dialog, CtlEvent_GetPageIndex(event), &items, &count))
        (void)Page_OnSetActive(event, dialog, items, count);
    return SheetState_SetAuxFlag(state, remembered) ? 0 : 1;
}

int nameLimit(CtlEvent* event, const CtlItem* item, const EditDescriptor* d, UINT64 choice) {
    LONG low = 0, high = 0;
    int limit = CtlItem_GetEditLimits(event, item, &low, &high) && high > 0 ? int(high) : d->maxLength;
    if (choice == 4 || choice == 6) limit -= kChoiceShortened;
    return limit > 0 ? limit : 0;
}

EditDescriptor* workingOf(CtlEvent* event, const CtlItem* item, void* extra) {
    const auto* edit = static_cast<const EditItemExtra*>(extra);
    return edit ? CtlEdit_WorkingDescriptor(CtlEvent_GetDialog(event), item, edit->edit) : nullptr;
}

}  // namespace

const BYTE kOwnerPerUserFlags = kItemEnabledReadOnly;
const EditItemExtra kOwnerNameExtra{&kOwnerNameEdit};
const EditItemExtra kOwnerPinExtra{&kOwnerPinEdit};
const EditItemExtra kOwnerTextExtra{&kOwnerTextEdit};

WORD OwnerMode_PickSetting(INT32 controlId, BYTE mode) {
    for (const Pair& p : kPairs)
        if (p.control == controlId) return mode == 0 ? p.printer : mode == 1 ? p.user : WORD(0);
    return 0;
}

WORD OwnerEdit_PickSetting(INT32 controlId, UINT64 choice, BYTE mode, const DWORD capabilities[2]) {
    const bool name = controlId == kOwnerName;
    if (controlId != kOwnerName && controlId != kOwnerPin) return kOwnerNoSetting;
    // The name sources 4 and 6 take the typed name too, with less room (nameLimit).
    const bool typed = choice == 7 || (name && (choice == 4 || choice == 6));
    if ((choice != 0 && !typed) || (choice == 0 && !CapBits_Test(capabilities, kCapLoginName)))
        return kOwnerNoSetting;
    if (name) return choice == 0 ? kOwnerLoginName : mode == 0 ? kFidOwnerName : kFidAccountOwnerName;
    const bool scrambled = CapBits_Test(capabilities, kCapScrambledPin);
    if (mode == 0) return scrambled ? kFidScrambledText2 : kFidOwnerPin;
    return scrambled ? kFidScrambledText3 : kFidAccountOwnerPin;
}

BYTE OwnerMode_ReadFlag(CtlEvent* event) {
    return BYTE(numberOf(event, modeOf(event) == 0 ? kFidPopupAdmin : kFidPopupUser));
}

int UserName_Default(int limit, const EditDescriptor* d, WCHAR* name, int chars) {
    if (!name || chars <= 0) return 0;
    WCHAR login[kNameChars + 1] = {};
    DWORD size = kNameChars;
    User_GetName(login, &size);
    const CharClassSet* c = d ? d->classes : nullptr;
    const bool passes = login[0] && (!c || Str_ValidateInput(login, c->singleByteRanges, c->doubleByteRanges,
                                                             c->forbiddenSingleBytes, c->forbiddenDoubleBytes,
                                                             d->flags, 0));
    const WString chosen = passes ? WString(login) : WString(WTEXT("UnknownUser"));
    if (int(chosen.size()) >= chars) return 0;
    std::copy(chosen.begin(), chosen.end(), name);
    name[chosen.size()] = 0;
    (void)Str_TruncateAnsi(limit, name);
    return 1;
}

int OwnerModeItem_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!event || !item || !dialog) return 0;
    const BYTE mode = modeOf(event);
    const WORD id = OwnerMode_PickSetting(item->controlId, mode);
    if (id && showsValue(message, lParam)) selectChoice(dialog, item, id);
    const int result = ItemKind_CallDefault(event, message, wParam, lParam, item, extra);
    if (id && !event->permission) {
        if (hasCapability(event, kCapIdentifyMode)) applyMode(event, id);
        else if (mode == 0) applyState(dialog, item->controlId, kUiStateDisabled);
    }
    if (id == kFidUserIdPrinter || id == kFidUserIdUser) pairEdit(event, id);
    return result;
}

int OwnerNameEdit_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    EditDescriptor* d = workingOf(event, item, extra);
    UINT64 choice = 0;
    WORD id = kOwnerNoSetting;
    if (!dialog || !item || !d) return 0;
    if (!pickEdit(event, kOwnerName, &choice, &id)) {
        applyState(dialog, item->controlId, kUiStateHidden);
        return 0;
    }
    SheetState* state = sheetOf(event);
    const BYTE mode = modeOf(event);
    const int limit = nameLimit(event, item, d, choice);
    if (isSetActive(message, lParam)) (void)SheetState_SetAuxFlag(state, WORD(choice));
    if (showsValue(message, lParam)) {
        if (id != kOwnerNoSetting && id != kOwnerLoginName) {
            const WCHAR* stored = JobSetting_Text(event, id);
            if (stored && Str_AnsiLength(stored) > limit) {
                const int trimmed = confirmTrim(event, id, limit, sourceList(dialog, event));
                if (trimmed != 3) return trimmed;
            }
        }
        (void)SheetState_SetAuxFlag(state, WORD(choice));
        selectChoice(dialog, item, id);
        const WORD shown = id == kOwnerNoSetting ? kUiStateHidden : kUiStateNormal;
        applyState(dialog, item->controlId, shown);
        applyState(dialog, kOwnerNameLabel, shown);
        (void)SendDlgItemMessageW(dialog, item->controlId, EM_LIMITTEXT, WPARAM(limit), 0);
    }
    if (message == kMsgValidate && hasCapability(event, kCapIdentifyMode) && OwnerMode_ReadFlag(event) == 0 &&
        editEmpty(dialog, item->controlId, kValidateChars)) {
        (void)Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, kStrNameMissing, nullptr);
        return 1;
    }
    if (id == kOwnerNoSetting || id == kOwnerLoginName) {
        // No setting behind the edit: the kind has nothing to show or store.
        if (!showsValue(message, lParam)) return 0;
    }
    const int result = id == kOwnerNoSetting || id == kOwnerLoginName
                           ? 0
                           : ItemKind_CallDefault(event, message, wParam, lParam, item, extra);
    if (!showsValue(message, lParam) || id == kOwnerNoSetting) return result;
    if (id == kOwnerLoginName) {
        WCHAR name[kNameChars + 1] = {};
        if (UserName_Default(limit, d, name, kNameChars + 1)) (void)SetDlgItemTextW(dialog, item->controlId, name);
    }
    const bool editable = OwnerMode_ReadFlag(event) != 1 && numberOf(event, kFidOwnerOn) != 0;
    HWND control = GetDlgItem(dialog, item->controlId);
    (void)EnableWindow(control, editable);
    (void)SendMessageW(control, EM_SETREADONLY, id == kOwnerLoginName, 0);
    if (!event->permission && mode == 0) {
        applyState(dialog, item->controlId, kUiStateDisabled);
        applyState(dialog, kOwnerNameLabel, kUiStateDisabled);
    }
    return result;
}

int OwnerPinEdit_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    EditDescriptor* d = workingOf(event, item, extra);
    UINT64 choice = 0;
    WORD id = kOwnerNoSetting;
    if (!dialog || !item || !d) return 0;
    (void)pickEdit(event, kOwnerPin, &choice, &id);
    if (showsValue(message, lParam)) {
        // The scrambled PINs are kept in their scrambled form.
        if (isSetActive(message, lParam) && (id == kFidScrambledText2 || id == kFidScrambledText3))
            d->flags |= kEditScrambled;
        selectChoice(dialog, item, id);
        const WORD shown = id == kOwnerNoSetting ? kUiStateHidden : kUiStateNormal;
        applyState(dialog, item->controlId, shown);
        applyState(dialog, kOwnerPinLabel, shown);
        // A source that now has a PIN gets the edit's kept text for it: the edit was left
        // without one while the source had none, and what is typed next must reach the PIN.
        if (message == kMsgRefresh && id != kOwnerNoSetting && sourceChanged(event, reinterpret_cast<const WORD*>(lParam)))
            (void)CtlEdit_Setup(dialog, event, item, d);
    }
    const int result = id == kOwnerNoSetting ? 0 : ItemKind_CallDefault(event, message, wParam, lParam, item, extra);
    if (!event->permission && showsValue(message, lParam) && id != kOwnerNoSetting && id != kFidAccountOwnerPin &&
        id != kFidScrambledText3) {
        applyState(dialog, item->controlId, kUiStateDisabled);
        applyState(dialog, kOwnerPinLabel, kUiStateDisabled);
    }
    return result;
}

int OwnerDefaults_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (event && event->permission) return ItemKind_CallDefault(event, message, wParam, lParam, item, extra);
    return CtlButton_ResetSettings(event, message, wParam, lParam, item, extra, kUserResets);
}

LRESULT OwnerDlg_OnInitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                              PageInvocation* inv) {
    const LRESULT result = DlgProc_InitDialog(dialog, message, wParam, lParam, pageIndex, inv);
    CtlEvent* event = inv ? inv->event : nullptr;
    if (!event || event->permission) return result;
    if (modeOf(event) == 0) applyStates(dialog, kDialogControls, std::size(kDialogControls), kUiStateDisabled);
    else if (hasCapability(event, kCapIdentifyMode))
        applyMode(event, kFidPopupUser);
    return result;
}

int OwnerSubPage_Handler(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, CtlItem*, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!event || !dialog) return 0;
    if (isSetActive(message, lParam) && !event->permission && modeOf(event) == 0)
        applyStates(dialog, kDialogControls, std::size(kDialogControls), kUiStateDisabled);
    if (showsValue(message, lParam) && hasCapability(event, CapBit(kCapNoUserId))) {
        for (WORD id : {kFidUserIdPrinter, kFidUserIdUser, kFidScrambledText6, kFidScrambledText7})
            (void)OptionSlot_SetSelection(dialog, id, kUiStateHidden);
        for (INT32 id : {kUserIdGroup, kOwnerUserId, kOwnerPassword}) applyState(dialog, id, kUiStateHidden);
    }
    return 0;
}

namespace {
const SubPage kOwnerSubPage[] = {{kOwnerDialog, Page47Dlg_Proc, kOwnerPage}};
const SubDialogDesc kOwnerDialogDesc{kOwnerSubPage, 1, kOwnerDialog, kNoControl, 0, 0, 0};
}  // namespace

const ButtonAction kOwnerDialogAction{kActionSubDialog, &kOwnerDialogDesc};

int OwnerButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = ItemKind_CallDefault(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item || !showsValue(message, lParam)) return result;
    DWORD extraValue = 0;
    const bool accountMatters = SheetState_GetExtraValue(sheetOf(event), &extraValue) && extraValue != 0;
    const bool enabled =
        numberOf(event, kFidOwnerOn) != 0 && (!accountMatters || numberOf(event, kFidAccountServer) == 0);
    (void)EnableWindow(GetDlgItem(dialog, item->controlId), enabled);
    return result;
}

int OwnerCheck_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (dialog && item && showsValue(message, lParam)) {
        // The box only means something where the configuration file has the device-mode
        // profile's section for the description's model.
        const WORD id = CtlItem_GetSelectedValue(dialog, item);
        const SheetState* state = sheetOf(event);
        const DmeProfile* profile = state && state->description ? state->description->dmeProfile : nullptr;
        if (id) (void)OptionSlot_SetSelection(dialog, id, WORD(Record_GetFirstWord(profile)) == 0 ? kUiStateHidden
                                                                                                  : kUiStateNormal);
    }
    return ItemKind_CallDefault(event, message, wParam, lParam, item, extra);
}
