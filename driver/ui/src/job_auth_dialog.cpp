// The job-time identification dialog. The secrets go into the device mode only scrambled and are
// never shown back in a message: a refused field's warning names the setting and its limits only.
#include "job_auth_dialog.h"

#include <winuser.h>

#include <cstring>
#include <vector>

#include "app_devmode.h"
#include "ddd_facts.h"
#include "ddd_settings.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "module_paths.h"
#include "setting_names.h"
#include "ui_help.h"
#include "ui_input.h"
#include "ui_text.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr WORD kFidUserSecret = kFidScrambledText4;
constexpr WORD kFidIdSecret = kFidScrambledText8;
constexpr int kUserName = 1343, kUserSecret = 1347, kThird = 3523, kIdName = 3531, kIdSecret = 3532;
constexpr int kUserNameLabel = 1299, kUserSecretLabel = 1300, kThirdLabel = 3522, kIdNameLabel = 3529,
              kIdSecretLabel = 3530;
constexpr int kChooseFirst = 3552, kChooseSecond = 3553, kChoiceLabel = 3551;
constexpr int kOk = 1092, kCancel = 1091, kHelp = 1341, kClose = 1090;
constexpr int kCaption = 265;
constexpr UINT kStrCancelled = 5192;
constexpr UINT kFormatNameRange = 425, kFormatShortest = 737, kFormatLengths = 738;
constexpr WCHAR kMask = '*';

constexpr UINT kNameSingle[] = {9235, 9220, 9221, 0}, kCodeSingle[] = {9235, 9220, 0}, kDigits[] = {9219, 0};
constexpr UINT kNameDouble[] = {9222, 0}, kSingleOnly[] = {9233, 0};

struct Field {
    int control, label;
    int group;  // 0 the first, 1 the second
    WORD setting;
    AuthFieldRule rule;
};
// check-driver-numbers: table begin (the fields, their settings and their rules)
const Field kFields[] = {
    {kUserName, kUserNameLabel, 0, kFidPopupOwnerName, {0x202, 32, kNameSingle, kNameDouble, kFormatNameRange}},
    {kUserSecret, kUserSecretLabel, 0, kFidUserSecret, {0x2202, 12, kCodeSingle, kSingleOnly, kFormatLengths}},
    {kThird, kThirdLabel, 0, kFidAccountId, {0x202, 32, kCodeSingle, kSingleOnly, kFormatLengths}},
    {kIdName, kIdNameLabel, 1, kFidAuthIdName, {0x302, 24, kNameSingle, kNameDouble, kFormatNameRange}},
    {kIdSecret, kIdSecretLabel, 1, kFidIdSecret, {0x2602, 12, kDigits, kSingleOnly, 743}},
};
// check-driver-numbers: table end
constexpr int kFillOrder[] = {kUserSecret, kIdSecret, kUserName, kIdName, kThird};
constexpr int kStoreOrder[] = {kUserName, kUserSecret, kThird, kIdName, kIdSecret};

// Every control of the dialog has help id 0: context help opens nothing.
constexpr DWORD kHelpTable[] = {kChooseFirst, 0, kChooseSecond, 0, kUserNameLabel, 0, kUserName, 0, kUserSecretLabel, 0,
                                kUserSecret, 0, kThirdLabel, 0, kThird, 0, kIdNameLabel, 0, kIdName, 0,
                                kIdSecretLabel, 0, kIdSecret, 0, kOk, 0, kCancel, 0, kClose, 0, kHelp, 0, 0, 0};

const Field* fieldOf(int control) {
    for (const Field& f : kFields)
        if (f.control == control) return &f;
    return nullptr;
}

JobAuthArgs* argsOf(HWND dialog) { return reinterpret_cast<JobAuthArgs*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

INT64 number(JobAuthArgs* a, WORD id) { return JobSetting_Number(a->devmode, a->printerSettings, id, 0); }
int mode(JobAuthArgs* a) { return number(a, kFidPopupUnknownUser) == 1 ? 1 : 0; }

// The control's text, at most `most` characters.
WString controlText(HWND dialog, int control, int most) {
    std::vector<WCHAR> text(size_t(most) + 1, 0);
    (void)GetDlgItemTextW(dialog, control, text.data(), most + 1);
    return text.data();
}

// The setting's text as the user sees it: restored from its stored form for a scrambled field.
WString shownText(JobAuthArgs* a, const Field& f) {
    const WCHAR* stored = JobSetting_Text(a->devmode, a->printerSettings, f.setting);
    if (!stored || !stored[0]) return WString();
    if (!(f.rule.flags & kAuthScrambled)) return stored;
    WCHAR* plain = nullptr;
    WString out;
    if (Text_ScrambleCodec(2, stored, &plain) && plain) out = plain;
    Mem_Free(plain);
    return out;
}

// The setting's shortest and longest text in ANSI bytes: the description's two length options
// where it gives them as numbers, otherwise none shortest and the field's room.
void lengths(JobAuthArgs* a, const Field& f, LONG* low, LONG* high) {
    *low = 0;
    *high = f.rule.maxChars;
    if (!a->description) return;
    LONG found[2] = {};
    for (WORD n = 1; n <= 2; ++n) {
        WCHAR* name = nullptr;
        void* value = nullptr;
        BYTE type = 0;
        const bool ok = Ddd_GetOptionValue(a->description->main, a->description->secondary, f.setting, n, &name, &value,
                                           &type) == 0 &&
                        type != kDmaKindText;
        if (ok) found[n - 1] = Value_ReadLong(value, type);
        Mem_Free(name);
        Mem_Free(value);
        if (!ok) return;
    }
    *low = found[0];
    *high = found[1] < f.rule.maxChars ? found[1] : f.rule.maxChars;
}

bool writeText(JobAuthArgs* a, WORD setting, const WCHAR* text) {
    return DrvDmaSetValue(setting, a->devmode, a->printerSettings, kDmaKindText,
                          INT32((lstrlenW(text) + 1) * sizeof(WCHAR)), &text) == kDmaOk;
}

// The setting's name from the description, empty when it has none.
WString settingName(JobAuthArgs* a, WORD setting) {
    BYTE kind = 0;
    WORD count = 0;
    const WCHAR* name = nullptr;
    DddValue* record = nullptr;
    int err = 0;
    WString out;
    if (Feature_GetDescriptor(a->description, setting, &kind, &count, &name, &record, &err) && name) out = name;
    Feature_ReleaseDescriptor(record);
    return out;
}

WString decimal(LONG n) {
    WCHAR text[16] = {};
    (void)_snwprintf(text, 16, WTEXT("%ld"), n);
    return text;
}

void warn(HWND dialog, JobAuthArgs* a, const Field& f, LONG low, LONG high) {
    const WString name = settingName(a, f.setting), lo = decimal(low), hi = decimal(high), half = decimal(high / 2);
    WCHAR* text = nullptr;
    int made = 0;
    switch (f.rule.warningFormat) {
        case kFormatNameRange:
            made = Res_FormatString(nullptr, &text, 0, f.rule.warningFormat, name.c_str(), lo.c_str(), hi.c_str(),
                                    hi.c_str(), half.c_str());
            break;
        case kFormatShortest:
            made = Res_FormatString(nullptr, &text, 0, f.rule.warningFormat, name.c_str(), lo.c_str());
            break;
        default:
            made = Res_FormatString(nullptr, &text, 0, f.rule.warningFormat, name.c_str(), lo.c_str(), hi.c_str());
            break;
    }
    a->busy = 1;
    if (made && text) {
        (void)Res_MessageBox(dialog, kCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
        GlobalFree(text);
    } else {
        // The format's own text when it cannot be filled.
        (void)Res_MessageBox(dialog, kCaption, nullptr, MB_OK | MB_ICONWARNING, int(f.rule.warningFormat), nullptr);
    }
    a->busy = 0;
}

void show(HWND dialog, int control, bool shown, bool enabled) {
    HWND h = GetDlgItem(dialog, control);
    if (!h) return;
    (void)ShowWindow(h, shown ? SW_SHOW : SW_HIDE);
    (void)EnableWindow(h, enabled ? TRUE : FALSE);
}

bool hasText(HWND dialog, int control) { return GetWindowTextLengthW(GetDlgItem(dialog, control)) > 0; }

// OK needs the current group's user field; the second group's secret needs its user field.
void updateButtons(HWND dialog, JobAuthArgs* a) {
    const int m = mode(a);
    (void)EnableWindow(GetDlgItem(dialog, kOk), hasText(dialog, m == 1 ? kIdName : kUserName) ? TRUE : FALSE);
    const BOOL secret = m == 1 && hasText(dialog, kIdName) ? TRUE : FALSE;
    (void)EnableWindow(GetDlgItem(dialog, kIdSecretLabel), secret);
    (void)EnableWindow(GetDlgItem(dialog, kIdSecret), secret);
}

void fill(HWND dialog, JobAuthArgs* a) {
    for (int control : kFillOrder) {
        const Field* f = fieldOf(control);
        (void)SendDlgItemMessageW(dialog, control, EM_LIMITTEXT, WPARAM(f->rule.maxChars), 0);
        (void)SetDlgItemTextW(dialog, control, shownText(a, *f).c_str());
    }
}

void showGroups(HWND dialog, JobAuthArgs* a) {
    const int m = mode(a);
    const bool noThird = a->description && Ddd_HasCapability(a->description, CapBit(kCapNoAuthThirdField));
    for (const Field& f : kFields) {
        bool on = f.group == 0 ? m == 0 : m == 1;
        if (f.control == kThird && noThird) on = false;
        show(dialog, f.label, on, on);
        show(dialog, f.control, on, on);
    }
    updateButtons(dialog, a);
}

void init(HWND dialog, JobAuthArgs* a) {
    (void)SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(a));
    a->busy = 0;
    if (number(a, a->settingSet ? kFidAuthKeepA : kFidAuthKeepB) == 0) (void)JobAuthDlg_ResetGroup(a, 2);
    const WORD mask = a->settingSet ? kFidAuthMaskA : kFidAuthMaskB,
               thirdMask = a->settingSet ? kFidAuthThirdMaskA : kFidAuthThirdMaskB;
    const struct {
        int control;
        WORD setting;
    } masks[] = {{kThird, thirdMask}, {kUserName, mask}, {kIdName, mask}};
    for (const auto& m : masks)
        (void)SendDlgItemMessageW(dialog, m.control, EM_SETPASSWORDCHAR, number(a, m.setting) ? kMask : 0, 0);
    if (a->fixedMode) {
        (void)JobSetting_Write(a->devmode, a->printerSettings, kFidPopupUnknownUser, 0);
        (void)CheckRadioButton(dialog, kChooseFirst, kChooseSecond, kChooseFirst);
        (void)EnableWindow(GetDlgItem(dialog, kChooseFirst), FALSE);
        (void)EnableWindow(GetDlgItem(dialog, kChooseSecond), FALSE);
    } else {
        (void)CheckRadioButton(dialog, kChooseFirst, kChooseSecond, mode(a) == 1 ? kChooseSecond : kChooseFirst);
    }
    if (a->description && Ddd_HasCapability(a->description, CapBit(kCapNoAuthGroupChoice))) {
        show(dialog, kChooseFirst, false, false);
        show(dialog, kChooseSecond, false, false);
        (void)ShowWindow(GetDlgItem(dialog, kChoiceLabel), SW_HIDE);
    }
    fill(dialog, a);
    showGroups(dialog, a);
}

// A change that leaves the text without an exact ANSI form or longer than its room is undone.
void limitField(HWND dialog, JobAuthArgs* a, const Field& f) {
    const WString text = controlText(dialog, f.control, f.rule.maxChars + 1);
    LONG low = 0, high = 0;
    lengths(a, f, &low, &high);
    char* ansi = nullptr;
    int bytes = 0;
    const bool fits = Str_ToAnsiStrict(text.c_str(), &ansi, &bytes) && bytes <= high && bytes <= f.rule.maxChars;
    if (ansi) GlobalFree(ansi);
    HWND edit = GetDlgItem(dialog, f.control);
    if (!fits) {
        if (SendMessageW(edit, EM_CANUNDO, 0, 0)) (void)SendMessageW(edit, EM_UNDO, 0, 0);
        (void)SendMessageW(edit, EM_SETSEL, WPARAM(f.rule.maxChars), LPARAM(f.rule.maxChars));
    }
    (void)SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
}

bool storeAll(HWND dialog, JobAuthArgs* a) {
    for (int control : kStoreOrder) {
        const Field* f = fieldOf(control);
        if (!JobAuthDlg_StoreField(dialog, control, a, &f->rule, f->setting)) return false;
    }
    return true;
}

}  // namespace

int JobAuthDlg_StoreField(HWND dialog, int control, JobAuthArgs* args, const AuthFieldRule* rule, WORD setting) {
    const Field* f = fieldOf(control);
    if (!args || !rule || !f || f->setting != setting) return 0;
    LONG low = 0, high = 0;
    lengths(args, *f, &low, &high);
    const WString text = controlText(dialog, control, rule->maxChars);
    char* ansi = nullptr;
    int bytes = 0;
    const bool exact = Str_ToAnsiStrict(text.c_str(), &ansi, &bytes) != 0;
    if (ansi) GlobalFree(ansi);
    const DWORD flags = rule->flags & ~kAuthScrambled;
    bool valid = exact && Str_ValidateInput(text.c_str(), rule->singleByteRanges, rule->doubleByteRanges, nullptr,
                                            nullptr, flags, 0) &&
                 bytes >= low && bytes <= high;
    if (text.empty() && (rule->flags & kInputEmptyAccepted)) valid = true;
    if (valid) {
        // The empty text is its own stored form.
        WCHAR* stored = nullptr;
        if ((rule->flags & kAuthScrambled) && !text.empty() && !Text_ScrambleCodec(1, text.c_str(), &stored)) return 0;
        const bool written = writeText(args, setting, stored ? stored : text.c_str());
        Mem_Free(stored);
        return written ? 1 : 0;
    }
    if (!args->busy) warn(dialog, args, *f, low, high);
    (void)SetFocus(GetDlgItem(dialog, control));
    (void)SetDlgItemTextW(dialog, control, shownText(args, *f).c_str());
    return 0;
}

int JobAuthDlg_ResetGroup(JobAuthArgs* args, int which) {
    if (!args) return 0;
    for (const Field& f : kFields) {
        if (which != 2 && f.group != which) continue;
        if (!Setting_ApplyHandler(args->description, args->devmode, f.setting, args->printerSettings)) return 0;
    }
    return 1;
}

INT_PTR CALLBACK JobAuthDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        init(dialog, reinterpret_cast<JobAuthArgs*>(lParam));
        return TRUE;
    }
    JobAuthArgs* a = argsOf(dialog);
    if (!a) return FALSE;
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam), code = HIWORD(wParam);
            if (const Field* f = fieldOf(id)) {
                if (code == EN_CHANGE) limitField(dialog, a, *f);
                else if (code == EN_KILLFOCUS) (void)JobAuthDlg_StoreField(dialog, id, a, &f->rule, f->setting);
                if (id == kUserName || id == kIdName) updateButtons(dialog, a);
                return TRUE;
            }
            if ((id == kChooseFirst || id == kChooseSecond) && code == BN_CLICKED) {
                (void)JobSetting_Write(a->devmode, a->printerSettings, kFidPopupUnknownUser,
                                       id == kChooseSecond ? 1 : 0);
                fill(dialog, a);
                showGroups(dialog, a);
                return TRUE;
            }
            if (id == kOk || id == IDOK) {
                if (!storeAll(dialog, a)) return TRUE;
                if (!JobAuthDlg_ResetGroup(a, mode(a) == 1 ? 0 : 1)) return TRUE;
                (void)EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == kCancel || id == IDCANCEL) {
                (void)Res_MessageBox(dialog, kCaption, nullptr, MB_OK | MB_ICONWARNING, int(kStrCancelled), nullptr);
                (void)EndDialog(dialog, 0);
                return TRUE;
            }
            if (id == kHelp) {
                (void)Help_ShowForDialog(dialog, HELP_CONTEXT, kJobAuthHelpTopic, a->printer);
                return TRUE;
            }
            return FALSE;
        }
        case WM_HELP: {
            const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
            HWND control = info ? static_cast<HWND>(info->hItemHandle) : nullptr;
            if (HelpTable_Find(dialog, control, kHelpTable))
                (void)Help_ShowForDialog(control, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpTable), a->printer);
            return TRUE;
        }
        case WM_CONTEXTMENU:
            if (HelpTable_Find(dialog, reinterpret_cast<HWND>(wParam), kHelpTable))
                (void)Help_ShowForDialog(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU,
                                         reinterpret_cast<ULONG_PTR>(kHelpTable), a->printer);
            return TRUE;
        default:
            return FALSE;
    }
}
