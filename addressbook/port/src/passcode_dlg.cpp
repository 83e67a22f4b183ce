// The passcode prompt.
#include "passcode_dlg.h"

#include "bookport_resource.h"

#include <winuser.h>

namespace abif {
namespace {

constexpr int kPasscodeDigits = 4;
constexpr DWORD kPasscodeHelpContext = 100004;

}  // namespace

CPasscodeDlg::CPasscodeDlg(bool panel) : CL10NDialog(IDD_PASSCODE), panelLock(panel) {}

BOOL CPasscodeDlg::OnInitDialog() {
    const BOOL r = CL10NDialog::OnInitDialog();
    if (!m_hWnd) return r;
    SetDlgItemText(IDC_PASSCODE_MESSAGE, L10NLoadString(panelLock ? IDS_PANEL_LOCK_SET : IDS_SCAN_FAX_LOCK_SET).c_str());
    ::SendMessageW(GetDlgItem(IDC_PASSCODE_EDIT), EM_LIMITTEXT, kPasscodeDigits, 0);
    SetDlgItemText(IDC_PASSCODE_EDIT, WTEXT(""));
    return r;
}

void CPasscodeDlg::OnOK() {
    WCHAR text[kPasscodeDigits + 2] = {};
    const int n = ::GetDlgItemTextW(m_hWnd, IDC_PASSCODE_EDIT, text, kPasscodeDigits + 2);
    if (n != kPasscodeDigits) {
        L10NMessageBox(IDS_FOUR_DIGITS, MB_OK);
        return;
    }
    passcode.assign(text, size_t(n));
    EndDialog(IDOK);
}

BOOL CPasscodeDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM, INT_PTR*) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_DIALOG_HELP && HIWORD(wParam) == BN_CLICKED) {
        L10NShowHelp(m_hWnd, kPasscodeHelpContext);
        return TRUE;
    }
    return FALSE;
}

}  // namespace abif
