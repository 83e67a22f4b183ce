// Control objects bound to features: each fills its control from the feature's item, follows the
// item's state, writes the user's choice through the feature context and checks its value.
#if defined(_WIN32) && !defined(UNICODE)
#define UNICODE
#define _UNICODE
#endif
#include "ps_controls.h"

#include <commctrl.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdlib>
#include <cstring>
#include "wtext.h"

#include "ps_checktext.h"
#include "ps_features.h"
#include "ps_memory.h"
#include "ps_printer_type.h"
#include "ps_stringlist.h"
#include "ps_uicntrl.h"

namespace {

constexpr int kTextChars = 1024;
constexpr int kItemTextChars = 128;
constexpr int kConstrainedIcon = 10006;
constexpr UINT kStrLimit = 23035, kStrHalf = 23024, kStrWithText = 23025;
constexpr DWORD kFlagHalf = 0x08, kFlagWithText = 0x04;

bool sameText(const WCHAR* a, const WCHAR* b) {
    if (!a || !b) return a == b;
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

void formatInt(WCHAR* out, size_t chars, LONG value) { (void)swprintf_s(out, chars, WTEXT("%d"), int(value)); }

// The shared constrained mark of every combo and the number of combos alive.
HICON g_icon = nullptr;
LONG g_combos = 0;

}  // namespace

// --- FeatureBinding ---

BOOL FeatureBinding::Bind(FeatureContext* context, const char* keyword) {
    context_ = context;
    item_ = context && keyword ? context->findItem(keyword) : nullptr;
    return item_ != nullptr;
}

const WCHAR* FeatureBinding::Name() const { return item_ ? item_->pName : nullptr; }

int FeatureBinding::OptionCount() const { return item_ && item_->pOptType ? item_->pOptType->Count : -1; }

const WCHAR* FeatureBinding::OptionName(int i) const {
    if (i < 0 || i >= OptionCount() || !item_->pOptType->pOptParam) return nullptr;
    return item_->pOptType->pOptParam[i].pData;
}

LONG FeatureBinding::Selection() const { return item_ ? item_->Sel : -1; }

const WCHAR* FeatureBinding::Text() const { return item_ ? item_->pSel : nullptr; }

int FeatureBinding::OptionState(int i) const {
    if (i < 0 || i >= OptionCount() || !item_->pOptType->pOptParam) return kOptionNormal;
    const BYTE flags = item_->pOptType->pOptParam[i].Flags;
    if (flags & OPTPF_HIDE) return kOptionHidden;
    if (flags & OPTPF_DISABLED) return kOptionDisabled;
    if (flags & OPTPF_OVERLAY_WARNING_ICON) return kOptionConstrained;
    return kOptionNormal;
}

int FeatureBinding::OptionIndexByName(const WCHAR* name) const {
    const int count = OptionCount();
    for (int i = 0; i < count; ++i)
        if (sameText(OptionName(i), name)) return i;
    return count < 0 ? 0 : count;
}

int FeatureBinding::FeatureState() const {
    if (!item_) return 3;
    const auto* data = reinterpret_cast<const FeatureItemData*>(item_->UserData);
    if (!data) return 0;
    if (data->state & kItemHidden) return 3;
    if (data->state & kItemDisabled) return 2;
    return 0;
}

const char* FeatureBinding::Keyword() const {
    const auto* data = item_ ? reinterpret_cast<const FeatureItemData*>(item_->UserData) : nullptr;
    return data ? data->keyword : nullptr;
}

int FeatureBinding::VisibleIndex() const {
    const LONG sel = Selection();
    int shown = 0;
    for (LONG i = 0; i <= sel; ++i)
        if (OptionState(int(i)) != kOptionHidden) ++shown;
    return shown - 1;
}

const StringList* FeatureBinding::options() const {
    const char* keyword = Keyword();
    return context_ && keyword ? context_->getOptionList(keyword) : nullptr;
}

const char* FeatureBinding::CurrentOptionKeyword() const {
    const StringList* list = options();
    const LONG sel = Selection();
    return list && sel >= 0 ? list->GetAt(int(sel)) : nullptr;
}

int FeatureBinding::OptionIndexByKeyword(const char* keyword) const {
    const StringList* list = options();
    if (!list) return 0;
    const int at = keyword ? list->IndexOf(keyword) : -1;
    return at < 0 ? list->Count() : at;
}

BOOL FeatureBinding::SelectOption(int i) {
    const StringList* list = options();
    const char* option = list && i >= 0 ? list->GetAt(i) : nullptr;
    return option && context_->setOption(Keyword(), option);
}

BOOL FeatureBinding::SetNumber(LONG n) { return context_ && Keyword() && context_->setNumber(Keyword(), n); }

BOOL FeatureBinding::SetText(const WCHAR* text) { return context_ && Keyword() && context_->setText(Keyword(), text); }

DWORD FeatureBinding::HelpIndex() const { return item_ ? item_->HelpIndex : 0; }

// --- UiControl ---

UiControl::UiControl(const ControlDescriptor& descriptor, HWND dialog, DWORD helpId)
    : control_(dialog ? GetDlgItem(dialog, descriptor.controlId) : nullptr), dialog_(dialog),
      label_(dialog && descriptor.labelId ? GetDlgItem(dialog, descriptor.labelId) : nullptr), descriptor_(descriptor),
      helpId_(helpId) {}

UiControl::~UiControl() = default;

void UiControl::ShowByState(HWND window, int state) {
    if (!window) return;
    if (state == 3) {
        EnableWindow(window, FALSE);
        ShowWindow(window, SW_HIDE);
        return;
    }
    ShowWindow(window, SW_SHOW);
    EnableWindow(window, state == 2 ? FALSE : TRUE);
}

void UiControl::Disable() {
    if (!control_ || !IsWindowEnabled(control_)) return;
    ShowByState(control_, 2);
    ShowByState(label_, 2);
}

void UiControl::ShowControl() { ShowByState(control_, binding_.FeatureState()); }

void UiControl::ShowLabel() { ShowByState(label_, binding_.FeatureState()); }

BOOL UiControl::Bind(OEMUIPSPARAM* owner, FeatureContext* context) {
    owner_ = owner;
    context_ = context;
    if (!binding_.Bind(context, descriptor_.keyword)) {
        ShowControl();
        ShowLabel();
        return FALSE;
    }
    if (helpId_ == 0) helpId_ = binding_.HelpIndex();
    return TRUE;
}

HANDLE UiControl::Printer() const { return owner_ ? owner_->hPrinter : nullptr; }

HMODULE UiControl::Resources() const {
    const auto* sheet = owner_ ? static_cast<const OumSheetContext*>(owner_->pOEMUserData) : nullptr;
    return sheet && sheet->resources ? sheet->resources : GetModelModule();
}

// --- IconComboControl ---

IconComboControl::IconComboControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, BOOL reload)
    : UiControl(d, dialog, helpId), reload_(reload ? 1 : 0) {
    InterlockedIncrement(&g_combos);
    if (!g_icon)
        if (HMODULE resources = GetModelModule())
            g_icon = HICON(LoadImageW(resources, MAKEINTRESOURCEW(kConstrainedIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

IconComboControl::~IconComboControl() {
    if (InterlockedDecrement(&g_combos) == 0 && g_icon) {
        DestroyIcon(g_icon);
        g_icon = nullptr;
    }
}

HICON IconComboControl::SharedIcon() { return g_icon; }

void IconComboControl::Initialize() {
    if (!control_) return;
    if (HDC dc = GetDC(control_)) {
        TEXTMETRICW metrics = {};
        if (GetTextMetricsW(dc, &metrics)) {
            const int height = MulDiv(metrics.tmHeight, GetDeviceCaps(dc, LOGPIXELSY), 96);
            SendMessageW(control_, CB_SETITEMHEIGHT, WPARAM(-1), height);
            SendMessageW(control_, CB_SETITEMHEIGHT, 0, height);
        }
        ReleaseDC(control_, dc);
    }
    SendMessageW(control_, CB_RESETCONTENT, 0, 0);
    Refresh();
}

void IconComboControl::Refresh() {
    if (!control_) return;
    const LRESULT count = SendMessageW(control_, CB_GETCOUNT, 0, 0);
    const LRESULT firstLength = count > 0 ? SendMessageW(control_, CB_GETLBTEXTLEN, 0, 0) : 0;
    if (count <= 0 || firstLength <= 0 || reload_) {
        SendMessageW(control_, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < binding_.OptionCount(); ++i)
            if (binding_.OptionState(i) != kOptionHidden)
                if (const WCHAR* name = binding_.OptionName(i)) SendMessageW(control_, CB_ADDSTRING, 0, LPARAM(name));
    }
    const int visible = binding_.VisibleIndex();
    if (visible != -1) SendMessageW(control_, CB_SETCURSEL, WPARAM(visible), 0);
    ShowControl();
    ShowLabel();
}

INT_PTR IconComboControl::DrawItem(DRAWITEMSTRUCT* item) {
    if (!item || LONG(item->itemID) < 0 || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return 0;
    int text = COLOR_WINDOWTEXT, ground = COLOR_WINDOW;
    if (item->itemState & ODS_DISABLED) {
        text = COLOR_GRAYTEXT;
        ground = COLOR_BTNFACE;
    } else if (item->itemState & ODS_SELECTED) {
        text = COLOR_HIGHLIGHTTEXT;
        ground = COLOR_HIGHLIGHT;
    }
    const COLORREF oldText = SetTextColor(item->hDC, GetSysColor(text));
    const COLORREF oldGround = SetBkColor(item->hDC, GetSysColor(ground));
    HBRUSH brush = CreateSolidBrush(GetSysColor(ground));
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
    WCHAR name[kItemTextChars] = {};
    const LRESULT length = SendMessageW(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0);
    if (length >= 0 && length < kItemTextChars) SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, LPARAM(name));
    TEXTMETRICW metrics = {};
    (void)GetTextMetricsW(item->hDC, &metrics);
    if (name[0] && g_icon && binding_.OptionState(binding_.OptionIndexByName(name)) == kOptionConstrained)
        DrawIconEx(item->hDC, item->rcItem.left + 1, item->rcItem.top, g_icon, 0, 0, 0, nullptr, DI_NORMAL);
    RECT area = item->rcItem;
    area.left += metrics.tmHeight + metrics.tmExternalLeading + 6;
    DrawTextW(item->hDC, name, -1, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetTextColor(item->hDC, oldText);
    SetBkColor(item->hDC, oldGround);
    return 1;
}

INT_PTR IconComboControl::Command(OumMessage& m) {
    switch (HIWORD(m.wParam)) {
    case CBN_CLOSEUP: Refresh(); break;
    case CBN_SELENDOK: Chosen(m); break;
    default: break;
    }
    return 0;
}

void IconComboControl::Chosen(OumMessage& m) {
    const LRESULT chosen = SendMessageW(control_, CB_GETCURSEL, 0, 0);
    WCHAR name[kItemTextChars] = {};
    const LRESULT length = chosen >= 0 ? SendMessageW(control_, CB_GETLBTEXTLEN, WPARAM(chosen), 0) : -1;
    if (length < 0 || length >= kItemTextChars) return;
    SendMessageW(control_, CB_GETLBTEXT, WPARAM(chosen), LPARAM(name));
    const int index = binding_.OptionIndexByName(name);
    if (index == binding_.Selection()) return;
    if (binding_.SelectOption(index)) m.PostChange();
    else SendMessageW(control_, CB_SETCURSEL, WPARAM(binding_.VisibleIndex()), 0);
}

INT_PTR IconComboControl::Activate(OumMessage& m) {
    const int count = binding_.OptionCount();
    const int current = int(binding_.Selection());
    if (count <= 0 || current < 0) return 0;
    for (int step = 1; step <= count; ++step) {
        const int next = (current + step) % count;
        if (binding_.OptionState(next) != kOptionNormal) continue;
        if (next != current && binding_.SelectOption(next)) m.PostChange();
        break;
    }
    return 0;
}

// --- CheckControl ---

void CheckControl::Refresh() {
    const char* current = binding_.CurrentOptionKeyword();
    const bool on = current && std::strcmp(current, "True") == 0;
    if (control_) SendMessageW(control_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    ShowControl();
}

INT_PTR CheckControl::Command(OumMessage& m) {
    if (HIWORD(m.wParam) != BN_CLICKED || !control_) return 0;
    const bool on = SendMessageW(control_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (binding_.SelectOption(binding_.OptionIndexByKeyword(on ? "True" : "False"))) m.PostChange();
    else Refresh();
    return 0;
}

// --- SpinEditControl ---

SpinEditControl::SpinEditControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, const SpinRange& range)
    : UiControl(d, dialog, helpId), range_(range), upDown_(dialog ? GetDlgItem(dialog, range.upDownId) : nullptr) {}

void SpinEditControl::Initialize() {
    if (upDown_) SendMessageW(upDown_, UDM_SETRANGE, 0, MAKELPARAM(WORD(range_.maximum), WORD(range_.minimum)));
    Refresh();
}

void SpinEditControl::Refresh() {
    LONG value = NumberToValue(binding_.Selection());
    const LONG clamped = value < range_.minimum ? range_.minimum : value > range_.maximum ? range_.maximum : value;
    if (clamped != value) (void)StoreNumber(ValueToNumber(clamped));
    value = clamped;
    if (control_) {
        WCHAR text[16];
        formatInt(text, 16, value);
        SetWindowTextW(control_, text);
        const LPARAM end = LPARAM(wcslen(text));
        SendMessageW(control_, EM_SETSEL, WPARAM(end), end);
    }
    ShowControl();
    ShowLabel();
}

void SpinEditControl::ShowControl() {
    UiControl::ShowControl();
    ShowByState(upDown_, binding_.FeatureState());
}

INT_PTR SpinEditControl::Command(OumMessage& m) {
    switch (HIWORD(m.wParam)) {
    case EN_KILLFOCUS: Refresh(); break;
    case EN_UPDATE: TextChanged(m); break;
    default: break;
    }
    return 0;
}

void SpinEditControl::TextChanged(OumMessage& m) {
    if (!control_) return;
    // Each rewrite below is checked again, as a control that reports its own rewrites would
    // have it checked; a number loses a digit each round, so this ends.
    for (int round = 0; round < 16; ++round) {
        WCHAR text[kTextChars + 1] = {};
        GetWindowTextW(control_, text, kTextChars + 1);
        if (!text[0]) return;
        if (sameText(text, WTEXT("-0"))) {
            SetWindowTextW(control_, WTEXT("-"));
            SendMessageW(control_, EM_SETSEL, 1, 1);
            return;
        }
        if (sameText(text, WTEXT("-"))) return;
        const LONG value = LONG(wcstol(text, nullptr, 10));
        WCHAR canonical[16];
        formatInt(canonical, 16, value);
        if (sameText(text, canonical) && ValueToNumber(value) == binding_.Selection()) return;
        if ((value >= 0 && value > range_.maximum) || (value < 0 && value < range_.minimum)) {
            formatInt(canonical, 16, value / 10);
            SetWindowTextW(control_, canonical);
            const LPARAM end = LPARAM(wcslen(canonical));
            SendMessageW(control_, EM_SETSEL, WPARAM(end), end);
            continue;
        }
        if (value >= range_.minimum && value <= range_.maximum) {
            if (StoreNumber(ValueToNumber(value))) m.PostChange();
            return;
        }
        if (!sameText(text, canonical)) SetWindowTextW(control_, canonical);
        return;
    }
}

// --- TextEditControl ---

TextEditControl::TextEditControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, const FieldLimitRow& row,
                                 BOOL rejectWhileTyping)
    : UiControl(d, dialog, helpId), row_(row), rejectWhileTyping_(rejectWhileTyping ? 1 : 0) {}

void TextEditControl::Initialize() {
    WORD type = 0;
    if (GetPrinterType(Printer(), &type)) {
        FieldLimitRow table[2] = {row_, {}};
        ApplyModelFieldLimits(type, table);
        row_ = table[0];
    }
    flags_ = row_.flags;
    minimum_ = row_.minimum;
    maximum_ = row_.maximum;
    if (control_) {
        SendMessageW(control_, EM_LIMITTEXT, WPARAM(maximum_), 0);
        if (const WCHAR* text = binding_.Text()) {
            suppressNext_ = 1;
            SetWindowTextW(control_, text);
            suppressNext_ = 0;
        }
    }
    Refresh();
}

void TextEditControl::Refresh() {
    if (control_) {
        WCHAR shown[kTextChars + 1] = {};
        GetWindowTextW(control_, shown, kTextChars + 1);
        const WCHAR* bound = binding_.Text();
        if (!sameText(bound ? bound : WTEXT(""), shown)) {
            // A rewrite of our own is not the user's change.
            suppressNext_ = 1;
            SetWindowTextW(control_, bound ? bound : WTEXT(""));
            suppressNext_ = 0;
        }
        SecureZeroMemory(shown, sizeof shown);
    }
    ShowControl();
    ShowLabel();
}

INT_PTR TextEditControl::Command(OumMessage& m) {
    if (HIWORD(m.wParam) == EN_UPDATE) TextChanged(m);
    return 0;
}

int TextEditControl::Check(const WCHAR* text) const {
    int code = kTextValid;
    if (!CheckText(text, flags_, minimum_, maximum_, &code) && code == kTextValid) code = kTextBadChars;
    return code;
}

void TextEditControl::TextChanged(OumMessage& m) {
    if (!control_ || suppressNext_) return;
    WCHAR text[kTextChars + 1] = {};
    GetWindowTextW(control_, text, kTextChars + 1);
    const int code = Check(text);
    if (code == kTextTooLong || (code == kTextBadChars && rejectWhileTyping_)) {
        SendMessageW(control_, EM_UNDO, 0, 0);
    } else {
        const WCHAR* bound = binding_.Text();
        if (!sameText(bound ? bound : WTEXT(""), text) && binding_.SetText(text)) m.PostChange();
    }
    SendMessageW(control_, EM_EMPTYUNDOBUFFER, 0, 0);
    SecureZeroMemory(text, sizeof text);
}

BOOL TextEditControl::Validate() {
    if (!control_ || !IsWindowVisible(control_)) return TRUE;
    WCHAR text[kTextChars + 1] = {};
    GetWindowTextW(control_, text, kTextChars + 1);
    const int code = Check(text);
    SecureZeroMemory(text, sizeof text);
    switch (code) {
    case kTextValid: return TRUE;
    case kTextBadChars: BadCharacters(); break;
    case kTextTooShort: TooShort(); break;
    case kTextTooLong: TooLong(); break;
    default: Empty(); break;
    }
    // The field keeps its text and takes the focus, selected, for the user to mend.
    SetFocus(control_);
    SendMessageW(control_, EM_SETSEL, 0, -1);
    return FALSE;
}

void TextEditControl::LimitWarning() {
    const HMODULE resources = GetModelModule();
    WCHAR format[512] = {};
    if (!resources || LoadStringW(resources, kStrLimit, format, 512) <= 0) return;
    WCHAR extra[128] = {};
    WCHAR part[64] = {};
    if (flags_ & kFlagHalf) {
        WCHAR f[32] = {};
        if (LoadStringW(resources, kStrHalf, f, 32) > 0) (void)swprintf_s(extra, 128, f, maximum_ / 2);
    }
    if (flags_ & kFlagWithText) {
        WCHAR f[32] = {};
        if (LoadStringW(resources, kStrWithText, f, 32) > 0) {
            (void)swprintf_s(part, 64, f, maximum_, extra);
            wcsncpy(extra, part, 127);
        }
    }
    const WCHAR* name = binding_.Name();
    WCHAR message[768] = {};
    (void)swprintf_s(message, 768, format, name ? name : WTEXT(""), minimum_, maximum_);
    const size_t used = wcslen(message);
    wcsncpy(message + used, extra, 767 - used);
    (void)UiMessageBox(dialog_, message, MB_ICONWARNING);
}

// --- RadioGroupControl ---

RadioGroupControl::RadioGroupControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, const RadioEntry* entries)
    : UiControl(d, dialog, helpId) {
    for (; entries && count_ < 4 && entries[count_].buttonId != 0; ++count_) {
        entries_[count_] = entries[count_];
        buttons_[count_] = dialog ? GetDlgItem(dialog, entries[count_].buttonId) : nullptr;
    }
}

void RadioGroupControl::Refresh() {
    const char* current = binding_.CurrentOptionKeyword();
    for (int i = 0; i < count_ && current && dialog_; ++i)
        if (entries_[i].option && std::strcmp(entries_[i].option, current) == 0)
            CheckRadioButton(dialog_, entries_[0].buttonId, entries_[count_ - 1].buttonId, entries_[i].buttonId);
    ShowControl();
}

INT_PTR RadioGroupControl::Command(OumMessage& m) {
    const char* current = binding_.CurrentOptionKeyword();
    for (int i = 0; i < count_; ++i) {
        if (!buttons_[i] || SendMessageW(buttons_[i], BM_GETCHECK, 0, 0) != BST_CHECKED) continue;
        if (current && entries_[i].option && std::strcmp(entries_[i].option, current) == 0) continue;
        if (binding_.SelectOption(binding_.OptionIndexByKeyword(entries_[i].option))) m.PostChange();
        else Refresh();
        break;
    }
    return 0;
}

void RadioGroupControl::ShowControl() {
    UiControl::ShowControl();
    for (int i = 0; i < count_; ++i) ShowByState(buttons_[i], binding_.FeatureState());
}

BOOL RadioGroupControl::OwnsWindow(HWND window) const {
    for (int i = 0; i < count_; ++i)
        if (window && buttons_[i] == window) return TRUE;
    return UiControl::OwnsWindow(window);
}

BOOL RadioGroupControl::HasControlId(int id) const {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].buttonId == id) return TRUE;
    return UiControl::HasControlId(id);
}

DWORD RadioGroupControl::HelpId(int id) const {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].buttonId == id && entries_[i].helpId) return entries_[i].helpId;
    return helpId_;
}

// --- TrackbarControl ---

TrackbarControl::TrackbarControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, const TrackbarRange& range)
    : UiControl(d, dialog, helpId), range_(range) {}

void TrackbarControl::Initialize() {
    if (control_) {
        SendMessageW(control_, TBM_SETRANGEMAX, TRUE, range_.maximum);
        SendMessageW(control_, TBM_SETRANGEMIN, TRUE, range_.minimum);
        SendMessageW(control_, TBM_SETPAGESIZE, 0, range_.pageSize);
    }
    Refresh();
}

void TrackbarControl::Refresh() {
    LONG position = binding_.Selection();
    if (position < range_.minimum) position = range_.minimum;
    if (position > range_.maximum) position = range_.maximum;
    if (control_) SendMessageW(control_, TBM_SETPOS, TRUE, position);
    ShowControl();
    ShowLabel();
}

INT_PTR TrackbarControl::Command(OumMessage& m) {
    if ((m.message != WM_HSCROLL && m.message != WM_VSCROLL) || LOWORD(m.wParam) != TB_ENDTRACK || !control_) return 0;
    const LONG position = LONG(SendMessageW(control_, TBM_GETPOS, 0, 0));
    if (binding_.SetNumber(position)) m.PostChange();
    else Refresh();
    return 0;
}

void TrackbarControl::ShowControl() {
    UiControl::ShowControl();
    for (int i = 0; i < range_.companionCount && i < 4; ++i)
        ShowByState(dialog_ ? GetDlgItem(dialog_, range_.companions[i]) : nullptr, binding_.FeatureState());
}

// --- ListControl ---

ListControl::ListControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, BOOL reload)
    : UiControl(d, dialog, helpId), reload_(reload ? 1 : 0) {}

void ListControl::Initialize() {
    if (control_) SendMessageW(control_, LB_RESETCONTENT, 0, 0);
    Refresh();
}

void ListControl::Refresh() {
    if (!control_) return;
    if (SendMessageW(control_, LB_GETCOUNT, 0, 0) <= 0 || reload_) {
        SendMessageW(control_, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < binding_.OptionCount(); ++i)
            if (binding_.OptionState(i) != kOptionHidden)
                if (const WCHAR* name = binding_.OptionName(i)) SendMessageW(control_, LB_ADDSTRING, 0, LPARAM(name));
    }
    const int visible = binding_.VisibleIndex();
    if (visible != -1) SendMessageW(control_, LB_SETCURSEL, WPARAM(visible), 0);
    ShowControl();
    ShowLabel();
}

INT_PTR ListControl::Command(OumMessage& m) {
    if (HIWORD(m.wParam) == LBN_SELCHANGE) Chosen(m);
    return 0;
}

void ListControl::Chosen(OumMessage& m) {
    const LRESULT chosen = SendMessageW(control_, LB_GETCURSEL, 0, 0);
    const LRESULT length = chosen >= 0 ? SendMessageW(control_, LB_GETTEXTLEN, WPARAM(chosen), 0) : -1;
    if (length < 0 || length >= kItemTextChars) return;
    WCHAR name[kItemTextChars] = {};
    SendMessageW(control_, LB_GETTEXT, WPARAM(chosen), LPARAM(name));
    const int before = binding_.VisibleIndex();
    const int index = binding_.OptionIndexByName(name);
    if (index == binding_.Selection()) return;
    if (!binding_.SelectOption(index)) {
        SendMessageW(control_, LB_SETCURSEL, WPARAM(binding_.VisibleIndex()), 0);
        return;
    }
    if (binding_.VisibleIndex() != before) m.PostChange();
}

// --- TimeControl ---

void TimeControl::Initialize() {
    if (control_) SendMessageW(control_, DTM_SETFORMATW, 0, LPARAM(WTEXT("' 'HH' : 'mm")));
    Refresh();
}

void TimeControl::Refresh() {
    if (control_) {
        SYSTEMTIME time = {};
        (void)SendMessageW(control_, DTM_GETSYSTEMTIME, 0, LPARAM(&time));
        const LONG value = binding_.Selection();
        const bool unset = value < 0 || value == 0xFFFF;
        time.wHour = unset ? 0 : WORD((value >> 8) & 0xFF);
        time.wMinute = unset ? 0 : WORD(value & 0xFF);
        time.wSecond = 0;
        time.wMilliseconds = 0;
        SendMessageW(control_, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&time));
    }
    ShowControl();
    ShowLabel();
}

INT_PTR TimeControl::DateTimeChanged(OumMessage& m) {
    if (!control_) return 0;
    SYSTEMTIME time = {};
    if (SendMessageW(control_, DTM_GETSYSTEMTIME, 0, LPARAM(&time)) != GDT_VALID) return 0;
    if (binding_.SetNumber(LONG(time.wHour) * 256 + time.wMinute)) m.PostChange();
    return 0;
}

// --- DialogButtonControl ---

DialogButtonControl::DialogButtonControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, int templateId,
                                         DWORD dialogHelpId)
    : ButtonControl(d, dialog, helpId), templateId_(templateId), dialogHelpId_(dialogHelpId) {}

INT_PTR DialogButtonControl::Command(OumMessage& m) {
    if (HIWORD(m.wParam) != BN_CLICKED) return 0;
    return Run(m) != -1;
}

INT_PTR DialogButtonControl::Run(OumMessage& m) {
    OumModalDialog* dialog = MakeDialog();
    if (!dialog) return -1;
    INT_PTR result = 0;
    if (templateId_ != 0) {
        result = DialogBoxParamW(Resources(), MAKEINTRESOURCEW(templateId_), dialog_, ModalDialogProc,
                                 reinterpret_cast<LPARAM>(static_cast<OumDialog*>(dialog)));
        m.PostChange();
    }
    PsDelete(static_cast<OumDialog*>(dialog));
    if (context_) context_->owner = dialog_;
    return result;
}
