// The e-mail message and export source dialogs.
#include "adr_check.h"
#include "adr_dlg_export.h"
#include "adr_dlg_subcomm.h"

#include "contactbook_resource.h"

#include <commdlg.h>
#include <htmlhelp.h>
#include <wingdi.h>

namespace {

constexpr DWORD kSubCommHelp = 1005;
constexpr DWORD kExportHelp = 1013;

}  // namespace

void AdrShowHelp(HWND owner, DWORD context) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pszHelpFilePath) HtmlHelpW(owner, app->m_pszHelpFilePath, HH_HELP_CONTEXT, context);
}

BEGIN_MESSAGE_MAP(CDlgEmailSubComm, CDialog)
    ON_BN_CLICKED(IDC_DLG_HELP, CDlgEmailSubComm::OnHelp)
END_MESSAGE_MAP()

CDlgEmailSubComm::CDlgEmailSubComm(CAdrSubComm* texts, CWnd* parent)
    : CDialog(IDD_EMAIL_SUBCOMM, parent), m_pTexts(texts) {}

BOOL CDlgEmailSubComm::OnInitDialog() {
    CDialog::OnInitDialog();
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SUBCOMM_SUBJECT), EM_LIMITTEXT, kSubjectLimit, 0);
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SUBCOMM_BODY), EM_LIMITTEXT, kBodyLimit, 0);
    if (m_pTexts) {
        SetDlgItemText(IDC_SUBCOMM_SUBJECT, m_pTexts->m_strSubject);
        CString body = m_pTexts->m_strBody;
        body.Replace(WTEXT("\n"), WTEXT("\r\n"));
        SetDlgItemText(IDC_SUBCOMM_BODY, body);
    }
    const HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_EMAIL_SUBCOMM));
    if (icon) ::SendMessageW(::GetDlgItem(m_hWnd, IDC_SUBCOMM_ICON), STM_SETICON, WPARAM(icon), 0);
    return TRUE;
}

void CDlgEmailSubComm::Refuse(int id) {
    const HWND edit = ::GetDlgItem(m_hWnd, id);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    ::SetFocus(edit);
}

void CDlgEmailSubComm::OnOK() {
    CString subject, body;
    GetDlgItemText(IDC_SUBCOMM_SUBJECT, subject);
    if (!CheckAllowedChars(subject, WTEXT(""), ADR_CHARS_PRINTABLE)) {
        ShowInvalidCharsMessage(IDS_FIELD_SUBJECT, IDS_HINT_PRINTABLE);
        Refuse(IDC_SUBCOMM_SUBJECT);
        return;
    }
    GetDlgItemText(IDC_SUBCOMM_BODY, body);
    body.Remove('\r');
    if (!CheckAllowedChars(body, WTEXT(""), ADR_CHARS_PRINTABLE_LF)) {
        ShowInvalidCharsMessage(IDS_FIELD_BODY, IDS_HINT_PRINTABLE);
        Refuse(IDC_SUBCOMM_BODY);
        return;
    }
    if (m_pTexts) {
        m_pTexts->m_strSubject = subject;
        m_pTexts->m_strBody = body;
    }
    EndDialog(IDOK);
}

void CDlgEmailSubComm::OnHelp() { AdrShowHelp(m_hWnd, kSubCommHelp); }

BEGIN_MESSAGE_MAP(CDlgExportFrom, CDialog)
    ON_EN_CHANGE(IDC_EXPORT_PATH, CDlgExportFrom::OnPathChanged)
    ON_BN_CLICKED(IDC_EXPORT_BROWSE, CDlgExportFrom::OnBrowse)
    ON_BN_CLICKED(IDC_DLG_HELP, CDlgExportFrom::OnHelp)
END_MESSAGE_MAP()

CDlgExportFrom::CDlgExportFrom(BOOL deviceBookRead, CWnd* parent)
    : CDialog(IDD_EXPORT_FROM, parent), m_bDevice(deviceBookRead) {}

CDlgExportFrom::~CDlgExportFrom() {
    if (m_hBold) ::DeleteObject(m_hBold);
}

BOOL CDlgExportFrom::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_hBold) {
        LOGFONTW font = {};
        const HFONT dialogFont = HFONT(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
        if (dialogFont && ::GetObjectW(dialogFont, sizeof font, &font)) {
            font.lfWeight = FW_BOLD;
            m_hBold = ::CreateFontIndirectW(&font);
        }
    }
    if (m_hBold) ::SendMessageW(::GetDlgItem(m_hWnd, IDC_EXPORT_HEADING), WM_SETFONT, WPARAM(m_hBold), TRUE);
    if (m_bDevice) {
        CheckRadioButton(IDC_EXPORT_FAX, IDC_EXPORT_PCFAX, IDC_EXPORT_FAX);
    } else {
        CheckRadioButton(IDC_EXPORT_FAX, IDC_EXPORT_PCFAX, IDC_EXPORT_PCFAX);
        EnableDlgItem(IDC_EXPORT_FAX, FALSE);
        EnableDlgItem(IDC_EXPORT_EMAIL, FALSE);
    }
    SetDlgItemText(IDC_EXPORT_PATH, m_strPath);
    EnableDlgItem(IDOK, !m_strPath.IsEmpty());
    return TRUE;
}

void CDlgExportFrom::OnPathChanged() {
    CString path;
    GetDlgItemText(IDC_EXPORT_PATH, path);
    EnableDlgItem(IDOK, !path.IsEmpty());
}

void CDlgExportFrom::OnBrowse() {
    CString filter, extension;
    filter.LoadString(IDS_CSV_FILTER);
    for (int i = 0; i < filter.GetLength(); ++i)
        if (filter[i] == '|') filter.SetAt(i, 0);
    extension.LoadString(IDS_CSV_EXTENSION);
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = extension;
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING;
    if (GetSaveFileNameW(&ofn)) SetDlgItemText(IDC_EXPORT_PATH, file);
}

void CDlgExportFrom::OnOK() {
    GetDlgItemText(IDC_EXPORT_PATH, m_strPath);
    m_nResult = IsDlgButtonChecked(IDC_EXPORT_EMAIL) ? 2 : IsDlgButtonChecked(IDC_EXPORT_FAX) ? 1 : 0;
    EndDialog(IDOK);
}

void CDlgExportFrom::OnHelp() { AdrShowHelp(m_hWnd, kExportHelp); }
