// The job-settings dialogs: their procedures, the lengths their texts take by the sheet's
// capabilities, and the checks of the user ID, the password, the box number and the job's text
// with their warnings.
#include "job_dialogs.h"

#include <commctrl.h>
#include <prsht.h>

#include <string>

#include "ctl_button.h"
#include "ddd_facts.h"
#include "drvdma.h"
#include "drvmem.h"
#include "module_paths.h"
#include "option_cache.h"
#include "page_handlers.h"
#include "profile_rules.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "summary_texts.h"
#include "ui_input.h"
#include "ui_session.h"
#include "ui_settings.h"
#include "ui_text.h"
#include "ui_units.h"
#include "wtext.h"

namespace {
// The characters each text takes: printable single-byte ones, the secrets and the box number
// digits.
constexpr UINT kPrintableRanges[] = {9226, 0}, kDigitRanges[] = {9219, 0}, kSingleByteOnly[] = {9222, 0};
}  // namespace

const CharClassSet kJobTextClasses{kPrintableRanges, kSingleByteOnly, nullptr, nullptr, kNoControl};
const CharClassSet kJobDigitClasses{kDigitRanges, kSingleByteOnly, nullptr, nullptr, kNoControl};

namespace {

constexpr DWORD kCapLongTexts = 2, kCapScrambledSecrets = 0x40000000, kCapSkipLeaveCheck = 46;
constexpr int kStrCaption = 265, kStrNotSet = 306, kStrLabelValue = 706, kStrWillChange = 711,
              kStrBoxRange = 446, kStrStoredTextMissing = 4723;
constexpr int kReadChars = 24;
constexpr INT32 kInitRow = 1;

constexpr BYTE kChecked = kEditCheckOnLeave | kEditCheckOnValidate;

// check-driver-numbers: table begin (edit kinds and their flags, not setting IDs)
constexpr EditDescriptor kUserIdLong{0x302, 24, &kJobTextClasses, nullptr, kChecked, nullptr};
constexpr EditDescriptor kUserIdShort{0x302, 8, &kJobTextClasses, nullptr, kChecked, nullptr};
constexpr EditDescriptor kPasswordScrambled{0x2602, 12, &kJobDigitClasses, nullptr, kChecked, nullptr};
constexpr EditDescriptor kPasswordPlain{0x602, 4, &kJobDigitClasses, nullptr, kChecked, nullptr};
constexpr EditDescriptor kPasscodeScrambled{0x2602, 20, &kJobDigitClasses, nullptr, kChecked, nullptr};
constexpr EditDescriptor kPasscodePlain{0x602, 4, &kJobDigitClasses, nullptr, kChecked, nullptr};
constexpr EditDescriptor kTextLong{0x202, 24, &kJobTextClasses, nullptr, kChecked, nullptr};
constexpr EditDescriptor kTextShort{0x202, 12, &kJobTextClasses, nullptr, kChecked, nullptr};
constexpr EditDescriptor kBoxNumber{0x102, 3, &kJobDigitClasses, nullptr, kChecked, nullptr};
constexpr EditDescriptor kTimeNumber{0x21, 2, nullptr, nullptr, kChecked, nullptr};
// check-driver-numbers: table end
const EditItemExtra kUserIdLongExtra{&kUserIdLong}, kUserIdShortExtra{&kUserIdShort},
    kPasswordScrambledExtra{&kPasswordScrambled}, kPasswordPlainExtra{&kPasswordPlain},
    kPasscodeScrambledExtra{&kPasscodeScrambled}, kPasscodePlainExtra{&kPasscodePlain}, kTextLongExtra{&kTextLong},
    kTextShortExtra{&kTextShort};

constexpr WORD kUserResets[] = {kFidUserId, kFidJobPassword, kFidScrambledText1, 0};
constexpr WORD kSecureResets[] = {kFidUserId, 0};

// The four dialogs and the first page's button alternatives that open them.
const SubPage kUserPage[] = {{kJobUserDialog, JobDlg22_Proc, kJobUserPage}};
const SubPage kSecurePage[] = {{kJobSecureDialog, JobDlg42_Proc, kJobSecurePage}};
const SubPage kBoxPage[] = {{kJobBoxDialog, JobDlg44_Proc, kJobBoxPage}};
const SubPage kTimePage[] = {{kJobTimeDialog, JobDlg43_Proc, kJobTimePage}};
const SubDialogDesc kUserDesc{kUserPage, 1, kJobUserDialog, kNoControl, 0, 0, 0};
const SubDialogDesc kSecureDesc{kSecurePage, 1, kJobSecureDialog, kNoControl, 0, 0, 0};
const SubDialogDesc kBoxDesc{kBoxPage, 1, kJobBoxDialog, kNoControl, 0, 0, 0};
const SubDialogDesc kTimeDesc{kTimePage, 1, kJobTimeDialog, kNoControl, 0, 0, 0};
const ButtonAction kUserAction{kActionSubDialog, &kUserDesc}, kSecureAction{kActionSubDialog, &kSecureDesc},
    kBoxAction{kActionSubDialog, &kBoxDesc}, kTimeAction{kActionSubDialog, &kTimeDesc};

void* extraOf(const void* descriptor) { return const_cast<void*>(descriptor); }
constexpr CtlItem button(const ButtonAction* action) {
    return CtlItem{3833, 0, nullptr, 6, nullptr, action ? extraOf(action) : nullptr, kNoControl, kNoControl, nullptr};
}
const CtlItem kJobButtons[] = {button(nullptr), button(&kUserAction), button(&kSecureAction), button(&kBoxAction),
                               button(&kTimeAction)};

constexpr PageSubstitute kJobInit[] = {{kInitRow, JobDlg_OnInitDialog}};

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}
bool showsValue(UINT message, LPARAM lParam) {
    return message == kMsgRefresh || notifyCode(message, lParam) == UINT(PSN_SETACTIVE);
}

SheetState* sheetOf(const CtlEvent* event) { return Dlg_GetSheetState(CtlEvent_GetDialog(event)); }
bool hasCapability(const CtlEvent* event, DWORD code) { return SheetState_TestCapability(sheetOf(event), code) == 1; }
// Without a sheet state the scrambled forms are taken.
bool scrambledSecrets(const CtlEvent* event) { return !sheetOf(event) || hasCapability(event, kCapScrambledSecrets); }
WORD passwordSetting(const CtlEvent* event) { return scrambledSecrets(event) ? kFidScrambledText1 : kFidJobPassword; }

bool warn(HWND dialog, int textId, const WCHAR* text) {
    return Res_MessageBox(dialog, kStrCaption, nullptr, MB_OK | MB_ICONWARNING, textId, text) != -1;
}

void limitControl(HWND dialog, INT32 controlId, const EditDescriptor* d) {
    if (d) (void)SendDlgItemMessageW(dialog, controlId, EM_LIMITTEXT, WPARAM(d->maxLength), 0);
}

// The item's choice of the setting selected, so that the kind works on it.
void selectChoice(HWND dialog, const CtlItem* item, WORD id) {
    INT32 index = 0;
    if (CtlItem_FindChoice(item, id, &index)) (void)CtlItem_SetSelection(dialog, item, index);
}

bool setText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, const WCHAR* text) {
    const WCHAR* p = text;
    return devmode && DrvDmaSetValue(id, devmode, settings, 6, INT32((lstrlenW(text) + 1) * sizeof(WCHAR)), &p) == kDmaOk;
}

bool setNumber(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, UINT64 value) {
    return Setting_WriteNumber(devmode, settings, id, value) == 1;
}

bool messageOnScreen(HWND dialog, INT32 controlId) {
    const KeptEditText* kept = CtlText_Find(dialog, controlId);
    return kept && kept->busy;
}
void setBusy(HWND dialog, INT32 controlId, DWORD busy) {
    if (KeptEditText* kept = CtlText_Find(dialog, controlId)) kept->busy = busy;
}

WString numberText(LONG n) {
    const std::string digits = std::to_string(n);
    return WString(digits.begin(), digits.end());
}

// The edit's descriptor and the working copy the kind keeps for it on this dialog.
EditDescriptor* workingOf(CtlEvent* event, const CtlItem* item, const EditItemExtra* extra) {
    return extra ? CtlEdit_WorkingDescriptor(CtlEvent_GetDialog(event), item, extra->edit) : nullptr;
}

// The text edits whose length follows the sheet: limited as they show their value, then the kind.
int limitedEdit(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, const EditItemExtra* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (showsValue(message, lParam) && item) limitControl(dialog, item->controlId, workingOf(event, item, extra));
    return ItemKind_CallDefault(event, message, wParam, lParam, item, extraOf(extra));
}

// The two secrets: the scrambled setting and descriptor where the sheet keeps those, else the
// plain ones, selected as the item shows its value.
int secretEdit(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, WORD scrambledId,
               const EditItemExtra* scrambled, WORD plainId, const EditItemExtra* plain) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!event || !item || !dialog) return 0;
    const bool useScrambled = scrambledSecrets(event);
    const EditItemExtra* extra = useScrambled ? scrambled : plain;
    if (showsValue(message, lParam)) selectChoice(dialog, item, useScrambled ? scrambledId : plainId);
    return limitedEdit(event, message, wParam, lParam, item, extra);
}

const CtlItem* findItem(HWND dialog, const CtlEvent* event, INT32 controlId) {
    return PageTable_FindItem(dialog, CtlEvent_GetPageIndex(event), controlId);
}

// The box number's text as typed: empty, or a number from 1 to the highest box its list's first
// entry names (*limit; *name the list's label).
bool boxNumberPasses(HWND dialog, const CtlItem* item, const EditDescriptor* d, LONG* limit, const WCHAR** name) {
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    *limit = JobBox_UpperLimit(list && ItemList_GetCount(list) > 0 ? ItemList_GetItemText(list, 0) : nullptr);
    *name = list ? list->name : nullptr;
    WString text(size_t(d->maxLength + 1), WCHAR(0));
    const int n = GetDlgItemTextW(dialog, item->controlId, text.data(), d->maxLength + 1);
    if (n <= 0) return true;
    text.resize(size_t(n));
    const CharClassSet* c = d->classes;
    LONG number = 0;
    char* ansi = nullptr;
    int length = 0;
    const bool passes = (!c || Str_ValidateInput(text.c_str(), c->singleByteRanges, c->doubleByteRanges,
                                                 c->forbiddenSingleBytes, c->forbiddenDoubleBytes, d->flags, 0)) &&
                        Str_ToAnsi(text.c_str(), &ansi, &length) && Num_ParseLong(ansi, &number) && number >= 1 &&
                        number <= *limit;
    Mem_Free(ansi);
    return passes;
}

}  // namespace

const JobSettingsButtons kJobSettingsButtons{kJobButtons, 5};
const ListDescriptor kJobChoiceList{.mode = kListModeValues};
const EditItemExtra kJobBoxEditExtra{&kBoxNumber};
const EditItemExtra kJobTimeEditExtra{&kTimeNumber};
const SpinDesc kJobTimeSpin{0};
const ButtonAction kJobDefaultsAction{kActionDefaults, nullptr};

INT_PTR CALLBACK JobDlg22_Proc(HWND d, UINT m, WPARAM w, LPARAM l) {
    return PageDialog_Dispatch(d, m, w, l, kJobUserPage, kHostOwnDialog, kJobInit, 1);
}
INT_PTR CALLBACK JobDlg42_Proc(HWND d, UINT m, WPARAM w, LPARAM l) {
    return PageDialog_Dispatch(d, m, w, l, kJobSecurePage, kHostOwnDialog, kJobInit, 1);
}
INT_PTR CALLBACK JobDlg43_Proc(HWND d, UINT m, WPARAM w, LPARAM l) {
    return PageDialog_Dispatch(d, m, w, l, kJobTimePage, kHostOwnDialog, kJobInit, 1);
}
INT_PTR CALLBACK JobDlg44_Proc(HWND d, UINT m, WPARAM w, LPARAM l) {
    return PageDialog_Dispatch(d, m, w, l, kJobBoxPage, kHostOwnDialog, kJobInit, 1);
}

LRESULT JobDlg_OnInitDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                            PageInvocation* inv) {
    const LRESULT result = DlgProc_InitDialog(dialog, message, wParam, lParam, pageIndex, inv);
    CtlEvent* event = inv ? inv->event : nullptr;
    UINT64 jobType = 0;
    if (event && JobSetting_ReadNumber(event, kFidJobType, &jobType)) {
        WCHAR* entry = CtlEvent_GetEntryName(event, kFidJobType, jobType);

        const WCHAR* description = JobType_Description(entry);
        (void)SetDlgItemTextW(dialog, kJobTypeText, description ? description + 1 : WTEXT(""));
        Mem_Free(entry);
    }
    return result;
}

int Job_IsEditEmpty(CtlEvent* event, INT32 controlId) {
    HWND control = GetDlgItem(CtlEvent_GetDialog(event), controlId);
    if (!control) return 0;
    WCHAR text[kReadChars] = {};
    return GetWindowTextW(control, text, kReadChars) == 0 ? 1 : 0;
}

int Job_ClearPassword(CtlEvent* event) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings)) return 0;
    return setText(devmode, settings, passwordSetting(event), WTEXT("")) ? 1 : 0;
}

int Job_WarnMissing(CtlEvent* event, WORD id) {
    (void)JobSetting_WarnMissing(event, CtlEvent_GetDialog(event), id, kStrNotSet);
    return 1;
}

int Job_WarnAndReset(CtlEvent* event) {
    HWND dialog = CtlEvent_GetDialog(event);
    WCHAR* label = CtlEvent_GetListLabel(event, kFidJobType);
    WCHAR* first = CtlEvent_GetEntryName(event, kFidJobType, 0);
    JobType_CutDescription(first);
    WCHAR *change = nullptr, *message = nullptr;
    if (label && first && Res_FormatString(nullptr, &change, 0, kStrLabelValue, label, first) &&
        Res_FormatString(nullptr, &message, 0, kStrWillChange, change))
        (void)warn(dialog, kResTextGiven, message);
    Mem_Free(message);
    Mem_Free(change);
    Mem_Free(first);
    Mem_Free(label);
    if (event->description && Profile_ItemFlagBit1(kFidJobType, event->description->cfgProfile)) return 1;
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings) || !setNumber(devmode, settings, kFidJobType, 0)) return 0;
    // The dialog's settings go with its Cancel: the page that opened it takes the first job type too.
    UiSession* own = Dlg_GetUserData(dialog);
    UiSession* page = own && own->parent ? Dlg_GetUserData(own->parent) : nullptr;
    if (page && page != own &&
        !setNumber(page->working.devmode, page->working.printerSettings, kFidJobType, 0))
        return 0;
    return 1;
}

LONG JobBox_UpperLimit(LPCWSTR entry) {
    const WCHAR* last = JobType_Description(const_cast<WCHAR*>(entry));
    if (!last || !last[1]) return kJobBoxDefaultLimit;
    char* ansi = nullptr;
    int length = 0;
    LONG limit = 0;
    const bool parsed = Str_ToAnsi(last + 1, &ansi, &length) && Num_ParseLong(ansi, &limit) && limit > 0;
    Mem_Free(ansi);
    return parsed ? limit : kJobBoxDefaultLimit;
}

int JobBox_CheckNumber(CtlEvent* event, const CtlItem* item, EditDescriptor* descriptor) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item || !descriptor) return 1;
    HWND control = GetDlgItem(dialog, item->controlId);
    if (!control || !IsWindowEnabled(control)) return 1;
    LONG limit = 0;
    const WCHAR* name = nullptr;
    if (boxNumberPasses(dialog, item, descriptor, &limit, &name)) return 1;
    if (messageOnScreen(dialog, item->controlId)) return 0;
    setBusy(dialog, item->controlId, 1);
    const WString low = numberText(1), high = numberText(limit);
    WCHAR* message = nullptr;
    if (Res_FormatString(nullptr, &message, 0, kStrBoxRange, name ? name : WTEXT(""), low.c_str(), high.c_str()))
        (void)warn(dialog, kResTextGiven, message);
    Mem_Free(message);
    setBusy(dialog, item->controlId, 0);
    (void)CtlEdit_ShowValue(event, item, descriptor);
    (void)SetFocus(control);
    return 0;
}

void JobTime_Show(CtlEvent* event) {
    HWND dialog = CtlEvent_GetDialog(event);
    for (const auto& [id, control] :
         {std::pair{kFidJobStartHour, kJobHour}, std::pair{kFidJobStartMinute, kJobMinute}}) {
        UINT64 value = 0;
        if (!JobSetting_ReadNumber(event, id, &value) || value >= 10) continue;
        const WString shown = WString(WTEXT("0")) + numberText(LONG(value));
        (void)SetDlgItemTextW(dialog, control, shown.c_str());
    }
}

int JobUserId_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    if (!event || !item || !CtlEvent_GetDialog(event)) return 0;
    const EditItemExtra* extra = hasCapability(event, kCapLongTexts) ? &kUserIdLongExtra : &kUserIdShortExtra;
    const WORD password = passwordSetting(event);
    const bool required = JobSetting_FirstNumber(event->description, password) > 0;
    const bool checks = !hasCapability(event, CapBit(kCapSkipLeaveCheck));
    if (showsValue(message, lParam)) {
        const int result = limitedEdit(event, message, wParam, lParam, item, extra);
        if (Job_IsEditEmpty(event, kJobUserId)) (void)Job_ClearPassword(event);
        return result;
    }
    if (message == kMsgValidate && checks) {
        if (Job_IsEditEmpty(event, kJobUserId)) return Job_WarnMissing(event, kFidUserId);
        if (required && Job_IsEditEmpty(event, kJobPassword)) return Job_WarnMissing(event, password);
    }
    if (notifyCode(message, lParam) == UINT(PSN_RESET) && checks &&
        (Job_IsEditEmpty(event, kJobUserId) || (required && Job_IsEditEmpty(event, kJobPassword))))
        (void)Job_WarnAndReset(event);
    return ItemKind_CallDefault(event, message, wParam, lParam, item, extraOf(extra));
}

int JobPassword_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    return secretEdit(event, message, wParam, lParam, item, kFidScrambledText1, &kPasswordScrambledExtra,
                      kFidJobPassword, &kPasswordPlainExtra);
}

int JobPasscode_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    return secretEdit(event, message, wParam, lParam, item, kFidScrambledText5, &kPasscodeScrambledExtra,
                      kFidBoxPasscode, &kPasscodePlainExtra);
}

int JobText_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    if (!event || !item) return 0;
    UINT64 jobType = 0;
    const bool stored = JobSetting_ReadNumber(event, kFidJobType, &jobType) && jobType == 3;
    const EditItemExtra* extra = stored || hasCapability(event, kCapLongTexts) ? &kTextLongExtra : &kTextShortExtra;
    return limitedEdit(event, message, wParam, lParam, item, extra);
}

int JobDefaults_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (message != WM_COMMAND) return 0;
    const WORD* ids = CtlEvent_GetPageIndex(event) == kJobSecurePage ? kSecureResets : kUserResets;
    return CtlButton_ResetSettings(event, message, wParam, lParam, item, extra, ids);
}

int JobBoxNumber_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!event || !item || !dialog) return 0;
    const bool skips = hasCapability(event, CapBit(kCapSkipLeaveCheck));
    const bool leaving = message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS;
    EditDescriptor* working = workingOf(event, item, static_cast<const EditItemExtra*>(extra));
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && working) {
        // As for a text the classes refuse, a number outside the boxes is not written on the way:
        // the setting keeps its last good number until leaving the field tells the user.
        LONG limit = 0;
        const WCHAR* name = nullptr;
        if (!boxNumberPasses(dialog, item, working, &limit, &name)) return 0;
    }
    if (leaving || message == kMsgValidate) {
        if (!JobBox_CheckNumber(event, item, working)) return 1;
        // A number once accepted may be taken away again.
        if (skips && working) working->flags |= kEditEmptyAccepted;
    } else if (notifyCode(message, lParam) == UINT(PSN_RESET) && !skips && Job_IsEditEmpty(event, kJobBoxNumber)) {
        (void)Job_WarnAndReset(event);
    }
    return ItemKind_CallDefault(event, message, wParam, lParam, item, extra);
}

int JobBoxOk_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (message == WM_COMMAND && dialog) {
        UINT64 jobType = 0;
        HWND text = GetDlgItem(dialog, kJobText);
        if (JobSetting_ReadNumber(event, kFidJobType, &jobType) && jobType == 3 && text && IsWindowEnabled(text) &&
            Job_IsEditEmpty(event, kJobText) && !messageOnScreen(dialog, kJobText)) {
            setBusy(dialog, kJobText, 1);
            (void)warn(dialog, kStrStoredTextMissing, nullptr);
            setBusy(dialog, kJobText, 0);
            if (const CtlItem* textItem = findItem(dialog, event, kJobText))
                if (EditDescriptor* d = CtlEdit_WorkingDescriptor(dialog, textItem, &kTextLong))
                    (void)CtlEdit_ShowValue(event, textItem, d);
            (void)SetFocus(text);
            return 1;
        }
    }
    return CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
}

int JobTimeEdit_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    const int result = ItemKind_CallDefault(event, message, wParam, lParam, item, extra);
    if (!dialog || !item) return result;
    if (showsValue(message, lParam)) {
        JobTime_Show(event);
    } else if (message == WM_COMMAND && HIWORD(wParam) == EN_SETFOCUS) {
        (void)SendDlgItemMessageW(dialog, item->controlId, EM_SETSEL, 0, 2);
    } else if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && !messageOnScreen(dialog, item->controlId)) {
        JobTime_Show(event);
    }
    return result;
}

int JobTimeSpin_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item) return 0;
    if (message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBPOSITION) {
        LONG low = 0, high = 0;
        CtlValue* current = CtlItem_GetSelectedEntry(dialog, item);
        if (current && CtlItem_GetEditLimits(event, item, &low, &high)) {
            const LONG position = LONG(SHORT(HIWORD(wParam)));
            const LONG stored = LONG(BYTE(current->value));
            LONG wrapped = position;
            if (position == low && stored == low) wrapped = high;
            else if (position == high && stored == high) wrapped = low;
            if (wrapped != position) {
                (void)SendDlgItemMessageW(dialog, item->controlId, UDM_SETPOS, 0, MAKELPARAM(WORD(wrapped), 0));
                // The up-down kind steps by the position it is handed.
                wParam = MAKEWPARAM(SB_THUMBPOSITION, WORD(wrapped));
            }
        }
    }
    const int result = CtlSpin_HandleMessage(event, message, wParam, lParam, item, extra);
    if (message == WM_VSCROLL) JobTime_Show(event);
    return result;
}
