// The search dialog.
#include "adr_dlg_search.h"

#include "adr_dlg_subcomm.h"
#include "contactbook_edit_resource.h"

namespace {

constexpr DWORD kSearchHelp = 1012;
constexpr int kTextLimit = 254;
constexpr UINT kKindTexts[] = {IDS_SEARCH_ANY, IDS_SEARCH_ALL, IDS_SEARCH_NONE, IDS_SEARCH_START, IDS_SEARCH_END};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSearch, CDialog)
    ON_EN_CHANGE(IDC_SR_TEXT, CDlgSearch::OnTextChanged)
    ON_BN_CLICKED(IDC_SR_NEXT, CDlgSearch::OnNext)
    ON_BN_CLICKED(IDC_SR_CLEAR, CDlgSearch::OnClear)
    ON_BN_CLICKED(IDC_DLG_HELP, CDlgSearch::OnHelp)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CDlgSearch::CDlgSearch(CWnd* owner) : CDialog(IDD_ED_SEARCH, owner), m_pOwner(owner) {}

BOOL CDlgSearch::Open() {
    if (!Create(IDD_ED_SEARCH, m_pOwner)) {
        delete this;
        return FALSE;
    }
    CenterWindow(m_pOwner);
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDlgSearch::OnInitDialog() {
    CDialog::OnInitDialog();
    (void)SendDlgItemMessage(IDC_SR_TEXT, EM_LIMITTEXT, kTextLimit, 0);
    Reset();
    return FALSE;
}

void CDlgSearch::Reset() {
    CheckRadioButton(IDC_SR_UP, IDC_SR_DOWN, IDC_SR_DOWN);
    if (SendDlgItemMessage(IDC_SR_MODE, CB_GETCOUNT, 0, 0) <= 0)
        for (UINT id : kKindTexts) {
            CString text;
            text.LoadString(id);
            (void)SendDlgItemMessage(IDC_SR_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        }
    (void)SendDlgItemMessage(IDC_SR_MODE, CB_SETCURSEL, 0, 0);
    SetDlgItemText(IDC_SR_TEXT, WTEXT(""));
    EnableDlgItem(IDC_SR_NEXT, FALSE);
    GetDlgItem(IDC_SR_TEXT)->SetFocus();
}

void CDlgSearch::OnTextChanged() {
    CString text;
    GetDlgItemText(IDC_SR_TEXT, text);
    EnableDlgItem(IDC_SR_NEXT, !text.IsEmpty());
}

BOOL CDlgSearch::Ask(const CString& text, BOOL fromStart) {
    SearchRequest request;
    request.text = text;
    const LRESULT kind = SendDlgItemMessage(IDC_SR_MODE, CB_GETCURSEL, 0, 0);
    request.kind = WORD(kind < 0 ? 0 : kind);
    request.down = !IsDlgButtonChecked(IDC_SR_UP);
    request.matchCase = FALSE;
    request.fromStart = fromStart;
    return m_pOwner->SendMessage(WM_SEARCH_NEXT, 0, reinterpret_cast<LPARAM>(&request)) > 0;
}

void CDlgSearch::OnNext() {
    CString text;
    GetDlgItemText(IDC_SR_TEXT, text);
    if (!m_pOwner || !m_pOwner->m_hWnd || text.IsEmpty()) return;
    BOOL fromStart = FALSE;
    while (!Ask(text, fromStart)) {
        if (AfxMessageBox(IDS_SEARCH_AGAIN, MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
        fromStart = TRUE;
    }
}

// Enter in the text is the default button's step, never a close.
void CDlgSearch::OnOK() { OnNext(); }

void CDlgSearch::OnClear() { Reset(); }

void CDlgSearch::OnHelp() { AdrShowHelp(m_hWnd, kSearchHelp); }

void CDlgSearch::OnCancel() {
    if (m_pOwner && m_pOwner->m_hWnd) (void)m_pOwner->SendMessage(WM_SEARCH_CLOSED, 0, 0);
    DestroyWindow();
}

void CDlgSearch::OnClose() { OnCancel(); }

void CDlgSearch::PostNcDestroy() { delete this; }
