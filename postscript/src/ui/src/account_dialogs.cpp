// The job account's working record, its field limits and the prompt at a job's start (dialog
// 10300): the user's id, passcode and account, or a billing id and its passcode, each checked
// against the device's limits before the job may go.
#include "ps_account_dialogs.h"

#include <winuser.h>

#include <cstring>

#include "ps_checktext.h"
#include "ps_memory.h"
#include "ps_pdvalue.h"
#include "ps_treepage.h"
#include "ps_uicntrl.h"

namespace {

// The controls of dialog 10300.
constexpr int kOk = 10000, kCancel = 10001, kHelp = 10003, kSeparator = 10004;
constexpr int kUserLabel = 10205, kPasscodeLabel = 10207, kPasscode = 10208, kAccountLabel = 10209, kAccount = 10210;
constexpr int kBillingPasscodeLabel = 10211, kBillingIdLabel = 10212, kBillingPasscode = 10213, kBillingId = 10214;
constexpr int kUserMode = 10301, kBillingMode = 10302, kPromptUserId = 10303;

// Flags of the account value.
constexpr DWORD kFlagEnterUserId = 0x01, kFlagPrompt = 0x02, kFlagShowPrevious = 0x04, kFlagHideUserId = 0x08,
                kFlagHideAccountId = 0x10, kFlagSpecifyBilling = 0x20;

constexpr DWORD kCapHideAccountId = 0x2000000, kCapNoBilling = 0x80000;
constexpr UINT kStrUserId = 23102, kStrPasscode = 23133, kStrAccountId = 23134, kStrBillingId = 23138,
               kStrBillingPasscode = 23139;
constexpr DWORD kHelpContext = 1900;
constexpr UINT kHelpByContext = 0x000F;  // HH_HELP_CONTEXT
constexpr int kTextChars = 1024;

const FieldLimitRow kDefaultLimits[] = {
    {10206, 0, 0x0004000F, {}, 1, 32, {}}, {10303, 0, 0x0004000F, {}, 1, 32, {}}, {10208, 0, 0x00000003, {}, 4, 12, {}},
    {10210, 0, 0x00040003, {}, 0, 32, {}}, {10214, 0, 0x0004000F, {}, 0, 24, {}}, {10213, 0, 0x00000001, {}, 0, 12, {}},
    {0, 0, 0, {}, 0, 0, {}},
};

template <size_t N>
void copyText(WCHAR (&out)[N], const WCHAR* text) {
    size_t n = 0;
    for (; text && text[n] && n + 1 < N; ++n) out[n] = text[n];
    out[n] = 0;
}

void showControl(HWND dialog, int id, bool shown) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(control, shown);
}

struct PromptState {
    JobAccountDialogData* record;
};

// Shown in its dialog, whether or not the dialog is on the screen yet.
bool shownField(HWND control) { return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

PromptState* stateOf(HWND dialog) { return reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

bool accountShown(const JobAccountDialogData& r) { return !r.values || !r.values->HasCapability(kCapHideAccountId); }

void showMode(HWND dialog, const JobAccountDialogData& r) {
    const bool user = !r.specifyBilling;
    for (int id : {kUserLabel, kPromptUserId, kPasscodeLabel, kPasscode}) showControl(dialog, id, user);
    for (int id : {kAccountLabel, kAccount}) showControl(dialog, id, user && accountShown(r));
    for (int id : {kBillingPasscodeLabel, kBillingIdLabel, kBillingPasscode, kBillingId}) showControl(dialog, id, !user);
}

// The record's texts into the shown fields; a hidden id is typed and shown as stars.
void fill(HWND dialog, const JobAccountDialogData& r) {
    auto put = [&](int id, const WCHAR* text, bool starred) {
        if (HWND edit = GetDlgItem(dialog, id)) SendMessageW(edit, EM_SETPASSWORDCHAR, starred ? WPARAM('*') : 0, 0);
        SetDlgItemTextW(dialog, id, text);
        SendDlgItemMessageW(dialog, id, EM_EMPTYUNDOBUFFER, 0, 0);
    };
    if (r.specifyBilling) {
        put(kBillingId, r.billingId, r.hideUserId != 0);
        SetDlgItemTextW(dialog, kBillingPasscode, r.billingPasscode);
    } else {
        put(kPromptUserId, r.userId, r.hideUserId != 0);
        SetDlgItemTextW(dialog, kPasscode, r.passcode);
        if (accountShown(r)) put(kAccount, r.accountId, r.hideAccountId != 0);
    }
    const WCHAR* first = r.specifyBilling ? r.billingId : r.userId;
    EnableWindow(GetDlgItem(dialog, kOk), first[0] != 0);
}

WCHAR* storedText(JobAccountDialogData& r, int id, DWORD* chars) {
    switch (id) {
    case kPromptUserId: *chars = 33; return r.userId;
    case kPasscode: *chars = 13; return r.passcode;
    case kAccount: *chars = 33; return r.accountId;
    case kBillingId: *chars = 33; return r.billingId;
    case kBillingPasscode: *chars = 14; return r.billingPasscode;
    default: *chars = 0; return nullptr;
    }
}

// A field typed into: a valid or still short text is kept in the record; a text too long is
// undone at once, and so are bad characters of a strict field; the prompt's id fields keep bad
// characters for OK to refuse, and OK is usable only while the id is not empty.
void fieldChanged(HWND dialog, JobAccountDialogData& r, int id, bool strict, bool promptId) {
    WCHAR text[kTextChars + 1] = {};
    GetDlgItemTextW(dialog, id, text, kTextChars + 1);
    if (promptId) EnableWindow(GetDlgItem(dialog, kOk), text[0] != 0);
    DWORD chars = 0;
    WCHAR* stored = storedText(r, id, &chars);
    const FieldLimitRow* row = FindFieldLimit(r.limits, SHORT(id));
    if (!stored || !row) return;
    DWORD same = 0;
    while (same < chars && stored[same] && stored[same] == text[same]) ++same;
    if (same < chars && stored[same] == 0 && text[same] == 0) return;
    int code = kTextValid;
    // A text that cannot be converted is refused as of bad characters.
    if (!CheckText(text, row->flags, row->minimum, row->maximum, &code) && code == kTextValid) code = kTextBadChars;
    HWND edit = GetDlgItem(dialog, id);
    if (code == kTextValid || code == kTextTooShort) {
        size_t n = 0;
        for (; text[n] && n + 1 < chars; ++n) stored[n] = text[n];
        stored[n] = 0;
        r.changed = 1;
    } else if (code == kTextTooLong || (strict && !promptId)) {
        SendMessageW(edit, EM_UNDO, 0, 0);
    }
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    SecureZeroMemory(text, sizeof text);
}

// Every shown field checked in the dialog's order; the first that fails is warned about, shown
// again as the record holds it, and keeps the focus.
bool validateAll(HWND dialog, JobAccountDialogData& r) {
    const struct {
        int id;
        UINT message;
    } fields[] = {{kPromptUserId, kStrUserId},
                  {kPasscode, kStrPasscode},
                  {kAccount, kStrAccountId},
                  {kBillingId, kStrBillingId},
                  {kBillingPasscode, kStrBillingPasscode}};
    for (const auto& f : fields) {
        HWND control = GetDlgItem(dialog, f.id);
        if (!shownField(control)) continue;
        if (CheckFieldText(dialog, r.limits, SHORT(f.id)) == kTextValid) continue;
        ShowFieldLimitWarning(dialog, r.resources, FindFieldLimit(r.limits, SHORT(f.id)), f.message);
        DWORD chars = 0;
        SetDlgItemTextW(dialog, f.id, storedText(r, f.id, &chars));
        SetFocus(control);
        return false;
    }
    // What was checked is what the record takes.
    for (const auto& f : fields) {
        HWND control = GetDlgItem(dialog, f.id);
        DWORD chars = 0;
        WCHAR* stored = storedText(r, f.id, &chars);
        if (!shownField(control) || !stored) continue;
        WCHAR text[kTextChars + 1] = {};
        GetDlgItemTextW(dialog, f.id, text, kTextChars + 1);
        size_t n = 0;
        for (; text[n] && n + 1 < chars; ++n) stored[n] = text[n];
        stored[n] = 0;
        SecureZeroMemory(text, sizeof text);
    }
    return true;
}

DWORD helpContextOf(int id) {
    if (id >= 10000 && id <= 10003) return DWORD(id);
    if ((id >= 10201 && id <= 10217) || (id >= 10301 && id <= 10303)) return kHelpContext;
    return 0;
}

INT_PTR CALLBACK EnterUserDetailsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<PromptState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(state));
        JobAccountDialogData& r = *state->record;
        r.changed = 0;
        for (int id : {kPromptUserId, kPasscode, kAccount, kBillingId, kBillingPasscode})
            if (const FieldLimitRow* row = FindFieldLimit(r.limits, SHORT(id)))
                SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, row->maximum, 0);
        if (r.values && r.values->HasCapability(kCapNoBilling)) {
            for (int id : {kUserMode, kBillingMode, kSeparator}) showControl(dialog, id, false);
            r.specifyBilling = 0;
        } else {
            CheckRadioButton(dialog, kUserMode, kBillingMode, r.specifyBilling ? kBillingMode : kUserMode);
        }
        showMode(dialog, r);
        fill(dialog, r);
        return TRUE;
    }
    case WM_COMMAND: {
        PromptState* state = stateOf(dialog);
        if (!state) return FALSE;
        JobAccountDialogData& r = *state->record;
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case IDCANCEL:
        case kCancel: EndDialog(dialog, 0); return TRUE;
        case kOk:
            if (validateAll(dialog, r)) EndDialog(dialog, IDOK);
            return TRUE;
        case kHelp: (void)ShowHtmlHelp(dialog, r.helpFile, kHelpByContext, kHelpContext); return TRUE;
        case kUserMode:
        case kBillingMode: {
            const WORD billing = id == kBillingMode ? 1 : 0;
            if (code != BN_CLICKED || billing == r.specifyBilling) return TRUE;
            if (!validateAll(dialog, r)) {
                CheckRadioButton(dialog, kUserMode, kBillingMode, r.specifyBilling ? kBillingMode : kUserMode);
                return TRUE;
            }
            r.specifyBilling = billing;
            r.changed = 1;
            showMode(dialog, r);
            fill(dialog, r);
            return TRUE;
        }
        default:
            if (code != EN_CHANGE) return FALSE;
            if (id == kPromptUserId || id == kBillingId) fieldChanged(dialog, r, id, false, true);
            else if (id == kPasscode || id == kBillingPasscode) fieldChanged(dialog, r, id, true, false);
            else if (id == kAccount) fieldChanged(dialog, r, id, false, false);
            return TRUE;
        }
    }
    case WM_HELP: {
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        PromptState* state = stateOf(dialog);
        const DWORD context = info && state ? helpContextOf(info->iCtrlId) : 0;
        if (context) (void)ShowHtmlHelp(dialog, state->record->helpFile, kHelpByContext, context);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

FieldLimitRow* MakeAccountFieldLimits(WORD printerType) {
    void* table = nullptr;
    if (!MemAllocZero(&table, sizeof kDefaultLimits)) return nullptr;
    std::memcpy(table, kDefaultLimits, sizeof kDefaultLimits);
    ApplyModelFieldLimits(printerType, static_cast<FieldLimitRow*>(table));
    return static_cast<FieldLimitRow*>(table);
}

const FieldLimitRow* FindFieldLimit(const FieldLimitRow* table, SHORT id) {
    for (const FieldLimitRow* row = table; row && row->id; ++row)
        if (row->id == id) return row;
    return nullptr;
}

BOOL LoadAccountInfo(PrinterDataValue* values, DWORD source, DWORD dialog, JobAccountDialogData* record) {
    if (!values || !record) return FALSE;
    JobAccountInfo info;
    if (!values->ReadJobAccountInfo(&info, source)) return FALSE;
    if (dialog == kEnterUserDetails) {
        copyText(record->userId, info.popupUserId);
        copyText(record->passcode, info.popupPassword);
        copyText(record->accountId, info.popupAccountId);
        copyText(record->billingId, info.popupChargeUserId);
        copyText(record->billingPasscode, info.popupChargePassword);
        record->specifyBilling = (info.flags & kFlagSpecifyBilling) ? 1 : 0;
    } else {
        copyText(record->userId, info.userId);
        copyText(record->passcode, info.password);
        copyText(record->accountId, info.accountId);
        copyText(record->billingId, info.chargeUserId);
        copyText(record->billingPasscode, info.chargePassword);
        record->userIdKind = (info.flags & kFlagEnterUserId) ? 1 : 0;
        record->promptMode = (info.flags & kFlagPrompt) ? 1 : 0;
        record->showPrevious = (info.flags & kFlagShowPrevious) ? 1 : 0;
        record->hideUserId = (info.flags & kFlagHideUserId) ? 1 : 0;
        record->hideAccountId = (info.flags & kFlagHideAccountId) ? 1 : 0;
    }
    SecureZeroMemory(&info, sizeof info);
    return TRUE;
}

BOOL StoreAccountInfo(PrinterDataValue* values, DWORD source, DWORD dialog, const JobAccountDialogData* record) {
    if (!values || !record || source == kPdDefault) return FALSE;
    JobAccountInfo info;
    if (!values->ReadJobAccountInfo(&info, source)) return FALSE;
    if (dialog == kEnterUserDetails) {
        copyText(info.popupUserId, record->userId);
        copyText(info.popupPassword, record->passcode);
        copyText(info.popupAccountId, record->accountId);
        copyText(info.popupChargeUserId, record->billingId);
        copyText(info.popupChargePassword, record->billingPasscode);
        info.flags = (info.flags & ~kFlagSpecifyBilling) | (record->specifyBilling ? kFlagSpecifyBilling : 0);
    } else {
        copyText(info.userId, record->userId);
        copyText(info.password, record->passcode);
        copyText(info.accountId, record->accountId);
        copyText(info.chargeUserId, record->billingId);
        copyText(info.chargePassword, record->billingPasscode);
        const DWORD mine = kFlagEnterUserId | kFlagPrompt | kFlagShowPrevious | kFlagHideUserId | kFlagHideAccountId;
        info.flags = (info.flags & ~mine) | (record->userIdKind ? kFlagEnterUserId : 0) |
                     (record->promptMode ? kFlagPrompt : 0) | (record->showPrevious ? kFlagShowPrevious : 0) |
                     (record->hideUserId ? kFlagHideUserId : 0) | (record->hideAccountId ? kFlagHideAccountId : 0);
    }
    const BOOL ok = values->WriteJobAccountInfo(&info, source);
    SecureZeroMemory(&info, sizeof info);
    return ok;
}

int RunEnterUserDetails(HWND parent, HMODULE resources, JobAccountDialogData* record) {
    if (!record || !resources) return 0;
    JobAccountDialogData* copy = nullptr;
    if (!MemAllocZero(reinterpret_cast<void**>(&copy), sizeof *copy)) return 0;
    *copy = *record;
    copy->resources = resources;
    if (!copy->showPrevious) {
        copy->userId[0] = copy->passcode[0] = copy->accountId[0] = copy->billingId[0] = copy->billingPasscode[0] = 0;
    }
    PromptState state{copy};
    const INT_PTR ended = DialogBoxParamW(resources, MAKEINTRESOURCEW(kEnterUserDetails), parent, EnterUserDetailsProc,
                                          LPARAM(&state));
    const int taken = ended > 0 ? 1 : 0;
    if (taken) *record = *copy;
    SecureZeroMemory(copy, sizeof *copy);
    MemFree(copy);
    return taken;
}

int CheckFieldText(HWND dialog, const FieldLimitRow* table, SHORT id) {
    const FieldLimitRow* row = FindFieldLimit(table, id);
    if (!row) return kTextValid;
    WCHAR text[kTextChars + 1] = {};
    GetDlgItemTextW(dialog, id, text, kTextChars + 1);
    int code = kTextValid;
    // A text that cannot be converted is refused as of bad characters.
    if (!CheckText(text, row->flags, row->minimum, row->maximum, &code) && code == kTextValid) code = kTextBadChars;
    SecureZeroMemory(text, sizeof text);
    return code;
}

void ShowFieldLimitWarning(HWND dialog, HMODULE resources, const FieldLimitRow* row, UINT stringId) {
    if (!row || !resources) return;
    WCHAR format[512] = {};
    if (LoadStringW(resources, stringId, format, 512) <= 0) return;
    WCHAR text[640] = {};
    (void)swprintf_s(text, 640, format, int(row->minimum), int(row->maximum));
    (void)UiMessageBox(dialog, text, MB_ICONWARNING);
}
