// Pages and modal dialogs over their control objects: messages to operations, changes through
// the feature context and back to every control, the common buttons, help and permission.
#if defined(_WIN32) && !defined(UNICODE)
#define UNICODE
#define _UNICODE
#endif
#include "ps_dialogs.h"

#include <commctrl.h>
#include <prsht.h>
#include <winuser.h>

#include "ps_controls.h"
#include "ps_features.h"
#include "ps_memory.h"
#include "ps_stringlist.h"

namespace {

constexpr UINT kHelpByContext = 0x000F;  // HH_HELP_CONTEXT
constexpr int kDateTimeChange = -759;    // DTN_DATETIMECHANGE
constexpr UINT kSetResult = 9;           // CPSFUNC_SET_RESULT
constexpr LPARAM kResultOk = 1;          // CPSUI_OK

UINT notifyCode(const OumMessage& m) {
    const auto* header = reinterpret_cast<const NMHDR*>(m.lParam);
    return header ? header->code : 0;
}

}  // namespace

int OumMessage::ControlId() const {
    switch (message) {
    case WM_DRAWITEM: return int(DWORD(wParam));
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        return header ? int(DWORD(header->idFrom)) : 0;
    }
    case WM_COMMAND:
    case kMsgActivateControl: return LOWORD(wParam);
    default: return 0;
    }
}

HWND OumMessage::SourceWindow() const {
    return message == WM_COMMAND || message == WM_HSCROLL || message == WM_VSCROLL ? reinterpret_cast<HWND>(lParam)
                                                                                    : nullptr;
}

void OumMessage::PostChange() {
    if (changePosted || !window) return;
    PostMessageW(window, kMsgSettingsChanged, 0, 0);
    changePosted = 1;
}

OumDialog::OumDialog(OEMUIPSPARAM* owner, DWORD helpContext) : owner_(owner), helpContext_(helpContext) {
    if (OumSheetContext* sheet = Sheet()) context_ = sheet->session.context;
}

OumDialog::~OumDialog() {
    for (int i = 0; i < count_; ++i) PsDelete(controls_[i]);
}

OumSheetContext* OumDialog::Sheet() const {
    return owner_ ? static_cast<OumSheetContext*>(owner_->pOEMUserData) : nullptr;
}

INT_PTR OumDialog::Dispatch(OumMessage& m) {
    switch (m.message) {
    case WM_DESTROY: return OnDestroy(m);
    case WM_DRAWITEM: return OnDrawItem(m);
    case WM_NOTIFY: return OnNotify(m);
    case WM_HELP: return OnHelp(m);
    case WM_CONTEXTMENU: return 1;
    case WM_COMMAND:
    case WM_HSCROLL: (void)OnCommand(m); return 0;
    case WM_TIMER: return OnTimer(m);
    // A palette change repaints the controls but changes no setting: the sheet is not told
    // of a change.
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: return OumDialog::RefreshAll(m);
    case kMsgSettingsChanged: return RefreshAll(m);
    case kMsgActivateControl: return OnActivate(m);
    default: return 0;
    }
}

INT_PTR OumDialog::RefreshAll(OumMessage&) {
    for (int i = 0; i < count_; ++i) controls_[i]->Refresh();
    (void)ApplyPermission();
    return 0;
}

UiControl* OumDialog::FindControl(const OumMessage& m) const {
    const int id = m.ControlId();
    if (id != 0) {
        for (int i = 0; i < count_; ++i)
            if (controls_[i]->HasControlId(id)) return controls_[i];
        return nullptr;
    }
    if (HWND source = m.SourceWindow())
        for (int i = 0; i < count_; ++i)
            if (controls_[i]->OwnsWindow(source)) return controls_[i];
    return nullptr;
}

INT_PTR OumDialog::OnCommand(OumMessage& m) {
    if (m.message == WM_COMMAND && m.ControlId() == kIdDefaults) return RestoreDefaults(m);
    UiControl* control = FindControl(m);
    return control ? control->Command(m) : 0;
}

INT_PTR OumDialog::OnActivate(OumMessage& m) {
    if (m.ControlId() == 0) return 0;
    UiControl* control = FindControl(m);
    return control ? control->Activate(m) : 0;
}

INT_PTR OumDialog::OnDrawItem(OumMessage& m) {
    UiControl* control = FindControl(m);
    return control ? control->DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(m.lParam)) : 0;
}

void OumDialog::AddDefaultsKeywords(StringList&) {}

BOOL OumDialog::RestoreDefaults(OumMessage& m) {
    BOOL restored = FALSE;
    if (context_) {
        StringList keywords;
        for (int i = 0; i < count_; ++i)
            if (const char* keyword = controls_[i]->Descriptor().keyword) (void)keywords.Add(keyword);
        AddDefaultsKeywords(keywords);
        if (context_->restoreDefaults(keywords, 0)) {
            m.PostChange();
            restored = TRUE;
        }
    }
    if (window_) SetFocus(GetDlgItem(window_, m.ControlId()));
    return restored;
}

INT_PTR OumDialog::HelpAtPoint(OumMessage& m) {
    POINT point{SHORT(LOWORD(m.lParam)), SHORT(HIWORD(m.lParam))};
    HWND target = reinterpret_cast<HWND>(m.wParam);
    if (window_) {
        ScreenToClient(window_, &point);
        HWND child = ChildWindowFromPointEx(window_, point, CWP_SKIPINVISIBLE);
        if (target == window_ || target == child) target = child;
    }
    return ShowHelp(reinterpret_cast<HWND>(m.wParam), target);
}

INT_PTR OumDialog::OnHelp(OumMessage& m) {
    const auto* info = reinterpret_cast<const HELPINFO*>(m.lParam);
    return info ? ShowHelp(window_, reinterpret_cast<HWND>(info->hItemHandle)) : 0;
}

INT_PTR OumDialog::OnDestroy(OumMessage&) { return 0; }

INT_PTR OumDialog::OnNotify(OumMessage& m) { return int(notifyCode(m)) == kDateTimeChange ? OnDateTimeChange(m) : 0; }

INT_PTR OumDialog::OnTimer(OumMessage&) { return 0; }

INT_PTR OumDialog::OnDateTimeChange(OumMessage& m) {
    UiControl* control = FindControl(m);
    return control ? control->DateTimeChanged(m) : 0;
}

BOOL OumDialog::InitializeAll() {
    for (int i = 0; i < count_; ++i) controls_[i]->Initialize();
    (void)ApplyPermission();
    return TRUE;
}

BOOL OumDialog::ApplyPermission() {
    const OumSheetContext* sheet = Sheet();
    if (!owner_ || !sheet || sheet->session.mayChange) return TRUE;
    for (int i = 0; i < count_; ++i)
        if (!(controls_[i]->Descriptor().flags & kStayEnabled)) controls_[i]->Disable();
    if (!keepDefaults_ && window_) {
        HWND defaults = GetDlgItem(window_, kIdDefaults);
        if (defaults && IsWindowEnabled(defaults)) {
            ShowWindow(defaults, SW_SHOW);
            EnableWindow(defaults, FALSE);
        }
    }
    return TRUE;
}

BOOL OumDialog::AddControl(UiControl* control) {
    if (!control) return FALSE;
    if (count_ >= kMaxControls || !control->Bind(owner_, context_)) {
        PsDelete(control);
        return FALSE;
    }
    controls_[count_++] = control;
    return TRUE;
}

void OumDialog::NoteStayEnabled() {
    for (int i = 0; i < count_; ++i)
        if (controls_[i]->Descriptor().flags & kStayEnabled) keepDefaults_ = 1;
}

BOOL OumDialog::ShowHelp(HWND caller, HWND window) {
    const int id = window ? GetDlgCtrlID(window) : 0;
    if (id == 0) return FALSE;
    DWORD context = 0;
    for (int i = 0; i < count_ && !context; ++i)
        if (controls_[i]->OwnsWindow(window)) context = controls_[i]->HelpId(id);
    for (int i = 0; i < count_ && !context; ++i)
        if (controls_[i]->OwnsLabel(window)) context = controls_[i]->HelpId(id);
    if (!context && id >= kIdOk && id <= kIdHelp) context = DWORD(id);
    for (const int* p = extraHelp_; !context && p && p[0] != 0; p += 2)
        if (p[0] == id) context = DWORD(p[1]);
    if (!context) return FALSE;
    if (const OumSheetContext* sheet = Sheet()) (void)ShowHtmlHelp(caller, sheet->helpFile, kHelpByContext, context);
    return TRUE;
}

BOOL OumDialog::ShowOwnHelp() {
    const OumSheetContext* sheet = Sheet();
    if (!sheet || helpContext_ == 0) return FALSE;
    (void)ShowHtmlHelp(window_, sheet->helpFile, kHelpByContext, helpContext_);
    return TRUE;
}

// --- Pages ---

INT_PTR OumPropertyPage::Dispatch(OumMessage& m) {
    if (m.message == WM_NOTIFY) {
        switch (notifyCode(m)) {
        case PSN_SETACTIVE: return OnSetActive(m);
        case PSN_KILLACTIVE: return OnKillActive(m);
        case PSN_APPLY: return OnApply(m);
        case PSN_RESET: return OnReset(m);
        case PSN_HELP: return OnPageHelp(m);
        default: break;
        }
    }
    if (m.message == WM_INITDIALOG) return OnInitDialog(m);
    if (m.message == kMsgSettingsChanged) return RefreshAll(m);
    return OumDialog::Dispatch(m);
}

INT_PTR OumPropertyPage::OnInitDialog(OumMessage&) {
    if (BuildControls()) NoteStayEnabled();
    if (context_) {
        const OumSheetContext* sheet = Sheet();
        (void)context_->loadValues(window_, owner_ ? owner_->dwFlags : 0, sheet ? sheet->mode : 0);
    }
    return 1;
}

INT_PTR OumPropertyPage::RefreshAll(OumMessage& m) {
    if (window_) SendMessageW(GetParent(window_), PSM_CHANGED, WPARAM(window_), 0);
    return OumDialog::RefreshAll(m);
}

INT_PTR OumPropertyPage::OnSetActive(OumMessage&) {
    if (context_) context_->owner = window_;
    (void)InitializeAll();
    return 0;
}

// The answer goes into DWLP_MSGRESULT just before returning: a warning box shown by a failing
// control runs messages through this dialog that would reset a value set earlier.
INT_PTR OumPropertyPage::OnKillActive(OumMessage&) {
    // Answered as handled (nonzero) only when a control fails: the page then keeps the focus.
    for (int i = 0; i < count_; ++i)
        if (!controls_[i]->Validate()) {
            SetWindowLongPtrW(window_, DWLP_MSGRESULT, 1);
            return 1;
        }
    return 0;
}

INT_PTR OumPropertyPage::OnReset(OumMessage&) { return 0; }

INT_PTR OumPropertyPage::OnApply(OumMessage&) {
    // A control that fails, or a refused store of the printer's values, answers PSNRET_INVALID
    // and the sheet stays open; otherwise the answer is not handled, PSNRET_NOERROR.
    for (int i = 0; i < count_; ++i)
        if (!controls_[i]->Validate()) {
            SetWindowLongPtrW(window_, DWLP_MSGRESULT, PSNRET_INVALID);
            return 1;
        }
    if (context_ && !context_->commitPrinterValues()) {
        SetWindowLongPtrW(window_, DWLP_MSGRESULT, PSNRET_INVALID);
        return 2;
    }
    if (const OumSheetContext* sheet = Sheet(); sheet && sheet->session.sheet)
        (void)sheet->session.sheet(sheet->session.sheetHandle, kSetResult, LPARAM(sheet->group), kResultOk);
    return 0;
}

INT_PTR OumPropertyPage::OnPageHelp(OumMessage&) { return ShowOwnHelp(); }

// --- Modal dialogs ---

INT_PTR OumModalDialog::Dispatch(OumMessage& m) {
    if (m.message == WM_INITDIALOG) return OnInitDialog(m);
    if (m.message == WM_COMMAND) {
        (void)OnCommand(m);
        return 0;
    }
    return OumDialog::Dispatch(m);
}

INT_PTR OumModalDialog::OnInitDialog(OumMessage&) {
    if (BuildControls()) NoteStayEnabled();
    if (context_) {
        context_->owner = window_;
        context_->saveSelections();
    }
    (void)InitializeAll();
    return 1;
}

INT_PTR OumModalDialog::OnCommand(OumMessage& m) {
    switch (m.ControlId()) {
    case 0: return 0;
    case IDOK:
    case kIdOk: return OnOk(m);
    case IDCANCEL:
    case kIdCancel: return OnCancel(m);
    case kIdHelp: return OnDialogHelp(m);
    default: return OumDialog::OnCommand(m);
    }
}

INT_PTR OumModalDialog::OnOk(OumMessage&) {
    for (int i = 0; i < count_; ++i)
        if (!controls_[i]->Validate()) return 0;
    EndDialog(window_, 2);
    return 1;
}

INT_PTR OumModalDialog::OnCancel(OumMessage&) {
    if (context_) (void)context_->undoChanges();
    EndDialog(window_, 0);
    return 1;
}

INT_PTR OumModalDialog::OnDialogHelp(OumMessage&) { return ShowOwnHelp(); }

// --- Procedures ---

namespace {

INT_PTR dispatchTo(OumDialog* dialog, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    OumMessage m{message, wParam, lParam, window, 0};
    return dialog->Dispatch(m);
}

}  // namespace

INT_PTR CALLBACK PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    OumDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        dialog = page ? reinterpret_cast<OumDialog*>(page->lParam) : nullptr;
        if (!dialog) return 0;
        dialog->Attach(window);
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
    } else {
        dialog = reinterpret_cast<OumDialog*>(GetWindowLongPtrW(window, DWLP_USER));
        if (!dialog) return 0;
    }
    return dispatchTo(dialog, window, message, wParam, lParam);
}

INT_PTR CALLBACK ModalDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    OumDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<OumDialog*>(lParam);
        if (!dialog) return 0;
        dialog->Attach(window);
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
    } else {
        dialog = reinterpret_cast<OumDialog*>(GetWindowLongPtrW(window, DWLP_USER));
        if (!dialog) return 0;
    }
    return dispatchTo(dialog, window, message, wParam, lParam);
}
