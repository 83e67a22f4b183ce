// Modal dialogs of the class library: the object rides in the dialog's DWLP_USER from
// WM_INITDIALOG on, so every later message reaches its handlers.
#include "afxwin.h"

#include "plat_ui.h"

CDialog::CDialog(UINT templateId, HWND parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_hWndParent(parent) {}

CDialog::CDialog(LPCWSTR templateName, HWND parent) : m_lpszTemplateName(templateName), m_hWndParent(parent) {}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, HWND parent) {
    m_lpDialogTemplate = dialogTemplate;
    if (parent) m_hWndParent = parent;
    return dialogTemplate != nullptr;
}

INT_PTR CDialog::DoModal() {
    LPCDLGTEMPLATEW t = m_lpDialogTemplate;
    if (!t && m_lpszTemplateName) {
        const HINSTANCE module = AfxGetResourceHandle();
        const HRSRC found = FindResourceW(module, m_lpszTemplateName, RT_DIALOG);
        if (found) t = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(module, found)));
    }
    if (!t) return -1;
    return RunModalIndirect(t);
}

INT_PTR CDialog::RunModalIndirect(LPCDLGTEMPLATEW dialogTemplate) {
    HWND owner = m_hWndParent ? m_hWndParent : GetActiveWindow();
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    // Made modeless and run by the library's own loop, which tells the dialog each time its
    // queue goes empty.
    const HWND dialog = CreateDialogIndirectParamW(AfxGetResourceHandle(), dialogTemplate, owner, &DialogProc,
                                                   reinterpret_cast<LPARAM>(this));
    if (!dialog) {
        m_hWnd = nullptr;
        return -1;
    }
    const INT_PTR result = plat::ui::runClassLibraryModalLoop(dialog, owner, m_bShowOnIdle, [](HWND d) {
        (void)::SendMessageW(d, WM_KICKIDLE, MSGF_DIALOGBOX, 0);
    });
    m_hWnd = nullptr;
    return result;
}

void CDialog::EndDialog(INT_PTR result) {
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }
BOOL CDialog::OnWndMsg(UINT, WPARAM, LPARAM, INT_PTR*) { return FALSE; }

INT_PTR CALLBACK CDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        self->m_hWnd = dialog;
        return self->OnInitDialog();
    }
    if (!self) return FALSE;
    INT_PTR answer = 0;
    if (self->OnWndMsg(message, wParam, lParam, &answer)) return answer;
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            self->OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            self->OnCancel();
            return TRUE;
        }
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        self->m_hWnd = nullptr;
    }
    return FALSE;
}

CWaitCursor::CWaitCursor() : m_hPrevious(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}

CWaitCursor::~CWaitCursor() { SetCursor(m_hPrevious); }

void CWaitCursor::Restore() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
