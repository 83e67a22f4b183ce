// Dialog data exchange: each DDX_ call moves one member to its control (load) or back (save and
// validate); a refused field shows the library's message and selects the field, and the
// exchange ends. A field's text is never logged (it may be a password).
#include "afx_state.h"

#include <climits>

namespace {

CString textOf(HWND h) {
    CString s;
    CWnd::FromHandle(h)->GetWindowText(s);
    return s;
}

// Setting a control's text only when it changes keeps it from reporting a change it did not have.
void setText(HWND h, LPCWSTR text) {
    if (textOf(h) != text) (void)::SetWindowTextW(h, text);
}

[[noreturn]] void refuse(CDataExchange* pDX, UINT prompt, LPCWSTR first = nullptr, LPCWSTR second = nullptr) {
    const CString text = afx::formatInserts(afx::frameworkString(prompt), first, second);
    (void)AfxMessageBox(text, MB_ICONEXCLAMATION, prompt);
    pDX->Fail();
}

// The whole text as a number (blanks around it allowed); false for anything else or one out of
// range.
bool parseNumber(const CString& text, bool allowSign, long long low, long long high, long long& out) {
    int i = 0;
    const int n = text.GetLength();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+') && allowSign) negative = text[i++] == '-';
    const int digits = i;
    long long value = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        if (value > high + 1) return false;
    }
    if (i == digits) return false;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i != n) return false;
    out = negative ? -value : value;
    return out >= low && out <= high;
}

bool isRadioButton(HWND h) {
    if (::SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) return true;
    const DWORD type = DWORD(::GetWindowLongW(h, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    // A template without the control: the exchange ends, as for a refused field, without a word.
    if (!h) AfxThrowUserException();
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl) {
        (void)::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl) (void)::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h)) AfxThrowUserException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) value = textOf(h);
    else setText(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long n = 0;
        if (!parseNumber(textOf(h), true, INT_MIN, INT_MAX, n)) refuse(pDX, AFX_IDP_PARSE_INT);
        value = int(n);
    } else {
        CString s;
        s.Format(u"%d", value);
        setText(h, s);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long n = 0;
        if (!parseNumber(textOf(h), false, 0, UINT_MAX, n)) refuse(pDX, AFX_IDP_PARSE_UINT);
        value = UINT(n);
    } else {
        CString s;
        s.Format(u"%u", value);
        setText(h, s);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) value = int(::SendMessageW(h, BM_GETCHECK, 0, 0));
    else (void)::SendMessageW(h, BM_SETCHECK, WPARAM(value >= 0 && value <= 2 ? value : 0), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND first = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND b = first; b; b = ::GetWindow(b, GW_HWNDNEXT)) {
        if (b != first && (DWORD(::GetWindowLongW(b, GWL_STYLE)) & WS_GROUP)) break;
        if (!isRadioButton(b)) continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageW(b, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            (void)::SendMessageW(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() <= nChars) return;
        CString limit;
        limit.Format(u"%d", nChars);
        refuse(pDX, AFX_IDP_PARSE_STRING_SIZE, limit);
    }
    if (pDX->m_hWndLastControl && pDX->m_bEditLastControl)
        (void)::SendMessageW(pDX->m_hWndLastControl, EM_LIMITTEXT, WPARAM(nChars), 0);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString low, high;
    low.Format(u"%d", minVal);
    high.Format(u"%d", maxVal);
    refuse(pDX, AFX_IDP_PARSE_INT_RANGE, low, high);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString low, high;
    low.Format(u"%u", minVal);
    high.Format(u"%u", maxVal);
    refuse(pDX, AFX_IDP_PARSE_INT_RANGE, low, high);
}
