// Dialogs of the class library, modal or modeless: the object rides in the dialog's DWLP_USER and
// its handle in the thread's map from WM_INITDIALOG on, so every later message reaches its
// OnWndMsg, whose default walks the message map; what a handler answers is turned into the
// dialog procedure's answer, and a handler's default handling is the dialog manager's.
#include "afx_state.h"

#include "plat_ui.h"

namespace {

// The messages a dialog procedure answers with the value itself rather than DWLP_MSGRESULT.
bool answersWithValue(UINT message) {
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG: return true;
    default: return false;
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog(UINT templateId, AfxParentWnd parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_hWndParent(parent) {
    m_nIDHelp = templateId;
}

CDialog::CDialog(LPCWSTR templateName, AfxParentWnd parent) : m_lpszTemplateName(templateName), m_hWndParent(parent) {
    if (IS_INTRESOURCE(templateName)) m_nIDHelp = UINT(LOWORD(reinterpret_cast<UINT_PTR>(templateName)));
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, AfxParentWnd parent) {
    m_lpDialogTemplate = dialogTemplate;
    if (HWND h = parent) m_hWndParent = h;
    return dialogTemplate != nullptr;
}

LPCDLGTEMPLATEW CDialog::FindTemplate(LPCWSTR lpszTemplateName) const {
    if (!lpszTemplateName) return nullptr;
    const HINSTANCE module = AfxGetResourceHandle();
    const HRSRC found = FindResourceW(module, lpszTemplateName, RT_DIALOG);
    if (!found) return nullptr;
    return static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(module, found)));
}

INT_PTR CDialog::DoModal() {
    LPCDLGTEMPLATEW t = m_lpDialogTemplate ? m_lpDialogTemplate : FindTemplate(m_lpszTemplateName);
    if (!t) return -1;
    return RunModalIndirect(t);
}

INT_PTR CDialog::RunModalIndirect(LPCDLGTEMPLATEW dialogTemplate) {
    // A dialog made for no window belongs to the application's main window, which it disables
    // while it runs; before there is one, to whatever window is active.
    HWND owner = m_hWndParent;
    if (!owner)
        if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->GetSafeHwnd())) owner = main->GetSafeHwnd();
    if (!owner) owner = ::GetActiveWindow();
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    // Made modeless and run by the library's own loop, which tells the dialog each time its
    // queue goes empty.
    const HWND dialog = CreateDialogIndirectParamW(AfxGetResourceHandle(), dialogTemplate, owner, &DialogProc,
                                                   reinterpret_cast<LPARAM>(this));
    if (!dialog) {
        if (m_hWnd) (void)Detach();
        return -1;
    }
    // Each message passes the PreTranslateMessage of its window and its parents up to the dialog
    // first, as the library's modal loop does on Windows.
    const INT_PTR result = plat::ui::runClassLibraryModalLoop(
        dialog, owner, m_bShowOnIdle, [](HWND d) { (void)::SendMessageW(d, WM_KICKIDLE, MSGF_DIALOGBOX, 0); },
        [dialog](MSG& m) { return CWnd::WalkPreTranslateTree(dialog, &m) != FALSE; });
    if (m_hWnd) (void)Detach();
    return result;
}

BOOL CDialog::Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = UINT(LOWORD(reinterpret_cast<UINT_PTR>(lpszTemplateName)));
    LPCDLGTEMPLATEW t = FindTemplate(lpszTemplateName);
    return t && CreateIndirect(t, pParentWnd);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd) {
    if (!lpDialogTemplate || m_hWnd) return FALSE;
    m_hWndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    const HWND dialog = CreateDialogIndirectParamW(AfxGetResourceHandle(), lpDialogTemplate, m_hWndParent,
                                                   &DialogProc, reinterpret_cast<LPARAM>(this));
    return dialog != nullptr;
}

void CDialog::EndDialog(INT_PTR result) {
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl && m_hWnd) (void)::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}

BOOL CDialog::OnInitDialog() {
    if (!UpdateData(FALSE)) {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
    const HWND dialog = m_hWnd;  // a handler may end the object's life (WM_NCDESTROY)
    INT_PTR value = 0;
    if (!CWnd::OnWndMsg(message, wParam, lParam, &value)) return FALSE;
    if (answersWithValue(message)) {
        *result = value;
    } else {
        if (dialog && ::IsWindow(dialog)) (void)SetWindowLongPtrW(dialog, DWLP_MSGRESULT, value);
        *result = TRUE;
    }
    return TRUE;
}

void CDialog::AttachDialog(HWND dialog) {
    m_bDialogProcedure = true;
    if (m_hWnd != dialog) {
        if (m_hWnd) (void)Detach();
        (void)Attach(dialog);
    }
}

void CDialog::DetachDialog(HWND dialog) {
    (void)SetWindowLongPtrW(dialog, DWLP_USER, 0);
    if (CWnd* still = FromHandlePermanent(dialog)) still->FinalNcDestroy();
}

INT_PTR CALLBACK CDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = afx::state();
    // The dialog's own default handling (CWnd::Default) asks the dialog manager, which asks this
    // procedure first: that one call passes through.
    if (s.dialogDefaultWindow == dialog && s.dialogDefaultMessage == message) {
        s.dialogDefaultWindow = nullptr;
        return FALSE;
    }
    CDialog* self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    const MSG outer = s.current;
    s.current = MSG{};
    s.current.hwnd = dialog;
    s.current.message = message;
    s.current.wParam = wParam;
    s.current.lParam = lParam;
    struct Restore {
        afx::ThreadState& s;
        MSG m;
        ~Restore() { s.current = m; }
    } restore{s, outer};
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        self->AttachDialog(dialog);
        return self->OnInitDialog();
    }
    if (!self) return FALSE;
    INT_PTR answer = 0;
    BOOL handled = FALSE;
    try {
        handled = self->OnWndMsg(message, wParam, lParam, &answer);
    } catch (CException* e) {
        e->Delete();  // reported by whoever threw it
        handled = FALSE;
    }
    if (message == WM_NCDESTROY) {
        // The object may be gone with the window (PostNcDestroy): only the handle is used.
        self->DetachDialog(dialog);
        return handled ? answer : FALSE;
    }
    if (handled) return answer;
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && self->m_bDialogButtons) {
        if (LOWORD(wParam) == IDOK) {
            self->OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            self->OnCancel();
            return TRUE;
        }
    }
    return FALSE;
}

CWaitCursor::CWaitCursor() : m_hPrevious(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}

CWaitCursor::~CWaitCursor() { SetCursor(m_hPrevious); }

void CWaitCursor::Restore() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
