// Each dialog keeps what it edits in a record passed to it at WM_INITDIALOG and held as its user
// data, so that Cancel can put the values of the opening back.
#include "settings_dialogs.h"

#include <htmlhelp.h>
#include <winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog_helpers.h"
#include "display_helpers.h"
#include "localisation.h"
#include "registry_settings.h"
#include "scan_dialog.h"
#include "scan_pages.h"
#include "source_session.h"
#include "twainsource_ids.h"
#include "wtext.h"

namespace twainsource {

namespace {

constexpr LONG kMinResolution = 50, kMaxResolution = 9600, kMaxTyped = 9999;
constexpr int kHelpTopic = 4000;

std::string localized(UINT id) {
    char text[512] = {};
    LoadLocalizedString(Session().instance, id, text, sizeof text);
    return text;
}

template <typename Record>
Record* recordOf(HWND dialog) {
    return reinterpret_cast<Record*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

int question(HWND owner, UINT textId, UINT buttons) {
    const std::string text = localized(textId), caption = localized(IDS_WARNING);
    return MessageBoxA(owner, text.c_str(), caption.c_str(), buttons | MB_ICONWARNING | MB_SYSTEMMODAL);
}

// ---- The favourite's name ----

struct NameRecord {
    char* name;
};

constexpr ControlText kNameTexts[] = {{IDC_FAVOURITE_PROMPT, IDS_FAVOURITE_PROMPT},
                                      {IDC_FAVOURITE_NAME_LABEL, IDS_FAVOURITE_NAME_LABEL},
                                      {IDOK, IDS_FAVOURITE_OK},
                                      {IDCANCEL, IDS_FAVOURITE_CANCEL},
                                      {IDC_FAVOURITE_HELP, IDS_SCAN_HELP}};

// The number to save under, or 0 while the dialog has to stay.
int chooseFavourite(HWND dialog, const char* name) {
    int existing = 0, same = 0, firstFree = 0;
    for (int n = 1; n <= kFavourites; ++n) {
        ScanSettings stored{};
        if (!LoadFavourite(stored, n)) {
            if (!firstFree) firstFree = n;
            continue;
        }
        ++existing;
        stored.favouriteName[sizeof stored.favouriteName - 1] = 0;
        if (std::strcmp(stored.favouriteName, name) == 0) same = n;
    }
    if (same) return question(dialog, IDS_FAVOURITE_OVERWRITE, MB_OKCANCEL) == IDOK ? same : 0;
    if (existing < kFavourites && firstFree) return firstFree;
    ShowWarning(dialog, IDS_FAVOURITE_FULL);
    return 0;
}

INT_PTR CALLBACK nameProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetControlText(dialog, localized(IDS_FAVOURITE_TITLE).c_str());
        SetLabels(dialog, kNameTexts);
        HWND field = GetDlgItem(dialog, IDC_FAVOURITE_NAME);
        SendMessageW(field, EM_LIMITTEXT, kFavouriteNameLength, 0);
        SetLocalizedText(field, IDS_FAVOURITE_INITIAL);
        SendMessageW(field, EM_SETSEL, 0, -1);
        SetFocus(field);
        return FALSE;  // the focus is set
    }
    if (msg != WM_COMMAND) return FALSE;
    auto* r = recordOf<NameRecord>(dialog);
    switch (LOWORD(wParam)) {
    case IDOK: {
        char typed[kFavouriteNameLength + 2] = {};
        GetDlgItemTextA(dialog, IDC_FAVOURITE_NAME, typed, kFavouriteNameLength + 1);
        if (const int n = chooseFavourite(dialog, typed); n > 0) {
            std::strcpy(r->name, typed);
            EndDialog(dialog, n);
        }
        return TRUE;
    }
    case IDCANCEL: EndDialog(dialog, -1); return TRUE;
    case IDC_FAVOURITE_HELP: {
        const std::string path = HelpFilePath(Session().instance);
        WCHAR wide[MAX_PATH] = {};
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
        (void)HtmlHelpW(dialog, wide, HH_HELP_CONTEXT, kHelpTopic);  // no window to keep
        return TRUE;
    }
    default: return FALSE;
    }
}

// ---- The user resolutions ----

constexpr int kChoices[3] = {IDC_USER_CHOICE_1, IDC_USER_CHOICE_2, IDC_USER_CHOICE_3};
constexpr int kValues[3] = {IDC_USER_VALUE_1, IDC_USER_VALUE_2, IDC_USER_VALUE_3};
constexpr ControlText kUserTexts[] = {{IDC_USER_RANGE, IDS_USER_RANGE},       {IDC_USER_CHOICE_1, IDS_USER_CHOICE_1},
                                      {IDC_USER_CHOICE_2, IDS_USER_CHOICE_2}, {IDC_USER_CHOICE_3, IDS_USER_CHOICE_3},
                                      {IDOK, IDS_USER_OK},                    {IDCANCEL, IDS_USER_CANCEL},
                                      {IDC_USER_GROUP, IDS_USER_GROUP}};

struct UserRecord {
    ScanSettings* s;
    LONG opening[3][2];
    bool filling;
};

int valueIndex(int id) {
    for (int i = 0; i < 3; ++i)
        if (kValues[i] == id) return i;
    return -1;
}

void showUserValue(HWND dialog, int i, LONG value, bool select) {
    SetDlgItemInt(dialog, kValues[i], UINT(value), FALSE);
    if (select) SendDlgItemMessageW(dialog, kValues[i], EM_SETSEL, 0, -1);
}

void initUserResolutions(HWND dialog, UserRecord& r) {
    ScanSettings& s = *r.s;
    std::memcpy(r.opening, s.userResolutions, sizeof r.opening);
    SetControlText(dialog, localized(IDS_USER_TITLE).c_str());
    SetLabels(dialog, kUserTexts);
    r.filling = true;
    int checked = 0;
    for (int i = 2; i >= 0; --i) {
        LONG& x = s.userResolutions[i][0];
        x = std::clamp(x, kMinResolution, kMaxResolution);
        SendDlgItemMessageW(dialog, kValues[i], EM_LIMITTEXT, 4, 0);
        showUserValue(dialog, i, x, false);
        if (x == s.resolutionX) checked = i;
    }
    r.filling = false;
    CheckRadioButton(dialog, kChoices[0], kChoices[2], kChoices[checked]);
}

// A typed value taken as it is typed; a number above 9999 is refused.
void userValueTyped(HWND dialog, UserRecord& r, int i) {
    if (r.filling) return;
    char text[16] = {};
    GetDlgItemTextA(dialog, kValues[i], text, sizeof text);
    if (!text[0]) return;
    const LONG value = std::strtol(text, nullptr, 10);
    LONG(&pair)[2] = r.s->userResolutions[i];
    r.filling = true;
    if (value > kMaxTyped)
        showUserValue(dialog, i, pair[0], true);
    else
        pair[0] = pair[1] = value;
    r.filling = false;
}

void userOk(HWND dialog, UserRecord& r) {
    ScanSettings& s = *r.s;
    bool valid = true;
    for (const auto& pair : s.userResolutions) valid = valid && pair[0] >= kMinResolution && pair[0] <= kMaxResolution;
    if (valid) {
        for (int i = 0; i < 3; ++i)
            if (IsDlgButtonChecked(dialog, kChoices[i]) == BST_CHECKED) s.resolutionX = s.resolutionY = s.userResolutions[i][0];
        EndDialog(dialog, 1);
        return;
    }
    ShowWarning(dialog, IDS_RESOLUTION_RANGE);
    int focus = -1;
    r.filling = true;
    for (int i = 2; i >= 0; --i) {
        LONG(&pair)[2] = s.userResolutions[i];
        const LONG clamped = std::clamp(pair[0], kMinResolution, kMaxResolution);
        if (clamped == pair[0]) continue;
        pair[0] = pair[1] = clamped;
        showUserValue(dialog, i, clamped, false);
        focus = i;
    }
    r.filling = false;
    if (focus >= 0) {
        SetFocus(GetDlgItem(dialog, kValues[focus]));
        SendDlgItemMessageW(dialog, kValues[focus], EM_SETSEL, 0, -1);
    }
}

INT_PTR CALLBACK userProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        initUserResolutions(dialog, *reinterpret_cast<UserRecord*>(lParam));
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    auto* r = recordOf<UserRecord>(dialog);
    const int id = LOWORD(wParam), i = valueIndex(id);
    if (i >= 0) {
        if (HIWORD(wParam) == EN_CHANGE) userValueTyped(dialog, *r, i);
        if (HIWORD(wParam) == EN_KILLFOCUS && GetWindowTextLengthW(GetDlgItem(dialog, id)) == 0)
            showUserValue(dialog, i, r->s->userResolutions[i][0], false);
        return TRUE;
    }
    switch (id) {
    case IDOK: userOk(dialog, *r); return TRUE;
    case IDCANCEL:
        std::memcpy(r->s->userResolutions, r->opening, sizeof r->opening);
        EndDialog(dialog, 0);
        return TRUE;
    default: return FALSE;
    }
}

// ---- Reduce / Enlarge ----

constexpr ControlText kCustomTexts[] = {{IDC_CUSTOM_WIDTH_LABEL, IDS_CUSTOM_WIDTH},
                                        {IDC_CUSTOM_HEIGHT_LABEL, IDS_CUSTOM_HEIGHT},
                                        {IDC_CUSTOM_OUT_WIDTH_LABEL, IDS_CUSTOM_OUT_WIDTH},
                                        {IDC_CUSTOM_OUT_HEIGHT_LABEL, IDS_CUSTOM_OUT_HEIGHT},
                                        {IDOK, IDS_CUSTOM_OK},
                                        {IDCANCEL, IDS_CUSTOM_CANCEL}};
constexpr UINT kUnitTexts[] = {IDS_UNIT_INCHES, IDS_UNIT_CENTIMETRES, IDS_UNIT_MILLIMETRES, IDS_UNIT_PIXELS,
                               IDS_UNIT_PICAS,  IDS_UNIT_POINTS,      IDS_UNIT_PERCENT};

struct CustomRecord {
    ScanSettings* s;
    UnitValue opening[2], accepted[2];
    SHORT openingScale, acceptedScale;
    bool filling, closing;
    bool checking;  // a warning box taking the focus leaves a field too
};

LONG frameSide(const ScanSettings& s, int side) {
    return side == 0 ? s.scanArea.right - s.scanArea.left : s.scanArea.bottom - s.scanArea.top;
}
UnitValue& recordSide(ScanSettings& s, int side) { return side == 0 ? s.customWidth : s.customHeight; }
int fieldOf(int side) { return side == 0 ? IDC_CUSTOM_OUT_WIDTH : IDC_CUSTOM_OUT_HEIGHT; }
int sideOfField(int id) { return id == IDC_CUSTOM_OUT_WIDTH ? 0 : id == IDC_CUSTOM_OUT_HEIGHT ? 1 : -1; }
int sideOfUnitList(int id) { return id == IDC_CUSTOM_OUT_WIDTH_UNIT ? 0 : id == IDC_CUSTOM_OUT_HEIGHT_UNIT ? 1 : -1; }

std::string titled(UINT title, const std::string& size) {
    char text[256] = {};
    std::snprintf(text, sizeof text, "%s %s", localized(title).c_str(), size.c_str());
    return text;
}

void showOutput(HWND dialog, CustomRecord& r) {
    ScanSettings& s = *r.s;
    r.filling = true;
    for (int side = 0; side < 2; ++side) ShowUnitValue(dialog, fieldOf(side), recordSide(s, side));
    r.filling = false;
    SetControlText(GetDlgItem(dialog, IDC_CUSTOM_OUTPUT),
                   titled(IDS_CUSTOM_OUTPUT, SizeText(s, SHORT(s.customWidth.percent))).c_str());
}

// Both records at the percentage, their lengths computed again.
void setPercent(ScanSettings& s, double percent) {
    for (int side = 0; side < 2; ++side) {
        UnitValue& v = recordSide(s, side);
        v.percent = percent;
        RecomputeUnitValue(v, frameSide(s, side), s.resolutionX);
    }
}

void initCustomScale(HWND dialog, CustomRecord& r) {
    ScanSettings& s = *r.s;
    r.opening[0] = r.accepted[0] = s.customWidth;
    r.opening[1] = r.accepted[1] = s.customHeight;
    r.openingScale = r.acceptedScale = s.scalePercent;
    SetControlText(dialog, localized(IDS_CUSTOM_TITLE).c_str());
    SetLabels(dialog, kCustomTexts);
    const int unit = s.units >= kUnitInches && s.units <= kUnitPoints ? int(s.units) : int(kUnitInches);
    const int decimals = unit <= kUnitMillimetres ? 3 : 0;
    for (int side = 0; side < 2; ++side) {
        const std::string length = FormatDouble(BedToUnits(frameSide(s, side), unit, s.resolutionX), decimals);
        SetControlText(GetDlgItem(dialog, side == 0 ? IDC_CUSTOM_WIDTH : IDC_CUSTOM_HEIGHT),
                       (length + " " + localized(kUnitTexts[unit])).c_str());
        HWND list = GetDlgItem(dialog, side == 0 ? IDC_CUSTOM_OUT_WIDTH_UNIT : IDC_CUSTOM_OUT_HEIGHT_UNIT);
        for (int u = kUnitInches; u <= kUnitPercent; ++u) {
            WCHAR name[64] = {};
            MultiByteToWideChar(CP_ACP, 0, localized(kUnitTexts[u]).c_str(), -1, name, 64);
            const LRESULT item = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            SendMessageW(list, CB_SETITEMDATA, WPARAM(item), u);
            if (u == recordSide(s, side).unit) SendMessageW(list, CB_SETCURSEL, WPARAM(item), 0);
        }
    }
    SetControlText(GetDlgItem(dialog, IDC_CUSTOM_ORIGINAL), titled(IDS_CUSTOM_ORIGINAL, SizeText(s, s.scalePercent)).c_str());
    showOutput(dialog, r);
}

void customTyped(HWND dialog, CustomRecord& r, int side) {
    if (r.filling) return;
    ScanSettings& s = *r.s;
    char text[32] = {};
    GetDlgItemTextA(dialog, fieldOf(side), text, sizeof text);
    const UnitValue& v = recordSide(s, side);
    if (UnitValueText(v) == text) return;
    setPercent(s, PercentFromLength(v.unit, text, frameSide(s, side), s.resolutionX));
    r.filling = true;
    ShowUnitValue(dialog, fieldOf(1 - side), recordSide(s, 1 - side));
    r.filling = false;
    SetControlText(GetDlgItem(dialog, IDC_CUSTOM_OUTPUT),
                   titled(IDS_CUSTOM_OUTPUT, SizeText(s, SHORT(s.customWidth.percent))).c_str());
}

// The last accepted percentage back, each record keeping the unit it is shown in.
void backToAccepted(HWND dialog, CustomRecord& r, int focusSide) {
    for (int side = 0; side < 2; ++side) {
        UnitValue& v = recordSide(*r.s, side);
        const SHORT unit = v.unit;
        v = r.accepted[side];
        v.unit = unit;
    }
    r.s->scalePercent = r.acceptedScale;
    showOutput(dialog, r);
    if (focusSide < 0) return;
    SetFocus(GetDlgItem(dialog, fieldOf(focusSide)));
    SendDlgItemMessageW(dialog, fieldOf(focusSide), EM_SETSEL, 0, -1);
}

// The records' percentage as the settings' scale, checked; true when it passes.
bool checkPercent(HWND dialog, CustomRecord& r, SHORT previous) {
    ScanSettings& s = *r.s;
    const double percent = std::clamp(s.customWidth.percent, -32768.0, 32767.0);
    s.scalePercent = SHORT(percent);
    return CheckScale(dialog, s, previous);
}

void leaveField(HWND dialog, CustomRecord& r, int side) {
    ScanSettings& s = *r.s;
    if (GetWindowTextLengthW(GetDlgItem(dialog, fieldOf(side))) == 0) {
        r.filling = true;
        ShowUnitValue(dialog, fieldOf(side), recordSide(s, side));
        r.filling = false;
    }
    if (!checkPercent(dialog, r, r.acceptedScale)) {
        backToAccepted(dialog, r, side);
        return;
    }
    r.accepted[0] = s.customWidth;
    r.accepted[1] = s.customHeight;
    r.acceptedScale = s.scalePercent;
}

void customLeft(HWND dialog, CustomRecord& r, int side) {
    if (r.closing || r.filling || r.checking) return;
    r.checking = true;
    leaveField(dialog, r, side);
    r.checking = false;
}

void customOk(HWND dialog, CustomRecord& r) {
    ScanSettings& s = *r.s;
    HWND focus = GetFocus();
    char text[32] = {};
    GetDlgItemTextA(dialog, IDC_CUSTOM_OUT_HEIGHT, text, sizeof text);
    if (text[0]) setPercent(s, PercentFromLength(s.customHeight.unit, text, frameSide(s, 1), s.resolutionX));
    if (checkPercent(dialog, r, r.acceptedScale)) {
        EndDialog(dialog, 1);
        return;
    }
    backToAccepted(dialog, r, -1);
    const int side = focus == GetDlgItem(dialog, IDC_CUSTOM_OUT_WIDTH) ? 0 : 1;
    SetFocus(GetDlgItem(dialog, fieldOf(side)));
    SendDlgItemMessageW(dialog, fieldOf(side), EM_SETSEL, 0, -1);
}

INT_PTR CALLBACK customProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        initCustomScale(dialog, *reinterpret_cast<CustomRecord*>(lParam));
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    auto* r = recordOf<CustomRecord>(dialog);
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (const int side = sideOfField(id); side >= 0) {
        if (code == EN_CHANGE) customTyped(dialog, *r, side);
        if (code == EN_KILLFOCUS) customLeft(dialog, *r, side);
        return TRUE;
    }
    if (const int side = sideOfUnitList(id); side >= 0) {
        if (code != CBN_SELENDOK) return FALSE;
        HWND list = GetDlgItem(dialog, id);
        const LRESULT item = SendMessageW(list, CB_GETCURSEL, 0, 0);
        if (item >= 0) recordSide(*r->s, side).unit = SHORT(SendMessageW(list, CB_GETITEMDATA, WPARAM(item), 0));
        r->filling = true;
        ShowUnitValue(dialog, fieldOf(side), recordSide(*r->s, side));
        r->filling = false;
        return TRUE;
    }
    switch (id) {
    case IDOK:
        r->closing = true;
        customOk(dialog, *r);
        r->closing = false;
        return TRUE;
    case IDCANCEL:
        r->closing = true;
        r->s->customWidth = r->opening[0];
        r->s->customHeight = r->opening[1];
        r->s->scalePercent = r->openingScale;
        EndDialog(dialog, 0);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int AskFavouriteName(HWND owner, char (&name)[kFavouriteNameLength + 2]) {
    NameRecord r{name};
    const INT_PTR n = DialogBoxParamW(Session().instance, MAKEINTRESOURCEW(IDD_FAVOURITE_NAME), owner, nameProc,
                                      reinterpret_cast<LPARAM>(&r));
    return n >= 1 && n <= kFavourites ? int(n) : -1;
}

int EditUserResolutions(HWND owner, ScanSettings& s) {
    UserRecord r{&s, {}, false};
    return DialogBoxParamW(Session().instance, MAKEINTRESOURCEW(IDD_USER_RESOLUTIONS), owner, userProc,
                           reinterpret_cast<LPARAM>(&r)) == 1;
}

int EditCustomScale(HWND owner, ScanSettings& s) {
    for (int side = 0; side < 2; ++side) RecomputeUnitValue(recordSide(s, side), frameSide(s, side), s.resolutionX);
    CustomRecord r{&s, {s.customWidth, s.customHeight}, {s.customWidth, s.customHeight}, s.scalePercent, s.scalePercent,
                   false, false, false};
    const INT_PTR result = DialogBoxParamW(Session().instance, MAKEINTRESOURCEW(IDD_CUSTOM_SCALE), owner, customProc,
                                           reinterpret_cast<LPARAM>(&r));
    if (result == 1) return 1;
    s.customWidth = r.opening[0];
    s.customHeight = r.opening[1];
    s.scalePercent = r.openingScale;
    return 0;
}

}  // namespace twainsource
