// Property sheets of the class library over the windowing layer's PropertySheetW. A page's
// object rides in its description's lParam, which the page procedure gets at WM_INITDIALOG.
#include "afxdlgs.h"

#include <cstring>

namespace {

// The windowing layer's sheets and wizards show their pages in this font (its own templates').
constexpr WCHAR kSheetFace[] = {'M', 'S', ' ', 'S', 'h', 'e', 'l', 'l', ' ', 'D', 'l', 'g', 0};
constexpr WORD kSheetPoints = 8;

WORD readWord(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD readDword(const BYTE* p) { return DWORD(readWord(p)) | (DWORD(readWord(p + 2)) << 16); }

// Skips a name-or-ordinal field at `at`; false when it runs past the template.
bool skipNameOrOrdinal(const BYTE* t, size_t size, size_t& at) {
    if (at + 2 > size) return false;
    const WORD first = readWord(t + at);
    if (first == 0) return (at += 2), true;
    if (first == 0xFFFF) return (at += 4) <= size;
    for (;;) {
        if (at + 2 > size) return false;
        const WORD u = readWord(t + at);
        at += 2;
        if (u == 0) return true;
    }
}

struct FontPlace {
    size_t fontAt;   // the point size
    size_t faceAt;   // the face name
    size_t itemsAt;  // the first item, on its DWORD boundary
    bool extended;
};

// Where the template keeps its font; false when it is malformed or names none.
bool findFont(const BYTE* t, size_t size, FontPlace& f) {
    if (!t || size < 18) return false;
    f.extended = readWord(t) == 1 && readWord(t + 2) == 0xFFFF;
    const DWORD style = f.extended ? readDword(t + 12) : readDword(t);
    if (!(style & DS_SETFONT)) return false;
    size_t at = f.extended ? 26 : 18;
    if (!skipNameOrOrdinal(t, size, at) || !skipNameOrOrdinal(t, size, at) || !skipNameOrOrdinal(t, size, at))
        return false;
    f.fontAt = at;
    f.faceAt = at + (f.extended ? 6 : 2);
    if (f.faceAt > size) return false;
    size_t after = f.faceAt;
    if (!skipNameOrOrdinal(t, size, after)) return false;
    f.itemsAt = (after + 3) & ~size_t(3);
    return true;
}

}  // namespace

BOOL AfxGetTemplateFont(LPCDLGTEMPLATEW dialogTemplate, size_t size, std::basic_string<WCHAR>& face, WORD& points) {
    const BYTE* t = reinterpret_cast<const BYTE*>(dialogTemplate);
    FontPlace f;
    if (!findFont(t, size, f)) return FALSE;
    points = readWord(t + f.fontAt);
    face.clear();
    for (size_t at = f.faceAt; at + 2 <= size && readWord(t + at); at += 2) face.push_back(WCHAR(readWord(t + at)));
    return TRUE;
}

BOOL AfxGetPropSheetFont(std::basic_string<WCHAR>& face, WORD& points, BOOL) {
    face = kSheetFace;
    points = kSheetPoints;
    return TRUE;
}

std::vector<BYTE> AfxCopyTemplateWithFont(LPCDLGTEMPLATEW dialogTemplate, size_t size, LPCWSTR face, WORD points) {
    const BYTE* t = reinterpret_cast<const BYTE*>(dialogTemplate);
    FontPlace f;
    if (!findFont(t, size, f)) return {};
    const size_t fontAt = f.fontAt, itemsAt = f.itemsAt;
    const bool extended = f.extended;
    std::vector<BYTE> copy(t, t + fontAt);
    copy.push_back(BYTE(points));
    copy.push_back(BYTE(points >> 8));
    if (extended) copy.insert(copy.end(), t + fontAt + 2, t + fontAt + 6);  // weight, italic, charset
    for (const WCHAR* p = face;; ++p) {
        copy.push_back(BYTE(*p));
        copy.push_back(BYTE(*p >> 8));
        if (!*p) break;
    }
    while (copy.size() % 4) copy.push_back(0);
    if (itemsAt < size) copy.insert(copy.end(), t + itemsAt, t + size);
    return copy;
}

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
    m_bDialogButtons = false;
    m_psp.dwSize = sizeof m_psp;
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = MAKEINTRESOURCEW(templateId);
    m_psp.pfnDlgProc = &PageProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    if (captionId) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = MAKEINTRESOURCEW(captionId);
    }
}

BOOL CPropertyPage::OnInitDialog() { return CDialog::OnInitDialog(); }

BOOL CPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
    if (message != WM_NOTIFY) return CDialog::OnWndMsg(message, wParam, lParam, result);
    const NMHDR* n = reinterpret_cast<const NMHDR*>(lParam);
    LRESULT answer = 0;
    switch (n->code) {
    case PSN_SETACTIVE: answer = OnSetActive() ? 0 : -1; break;
    case PSN_KILLACTIVE: answer = OnKillActive() ? FALSE : TRUE; break;
    case PSN_APPLY: answer = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID; break;
    case PSN_WIZBACK: answer = OnWizardBack(); break;
    case PSN_WIZNEXT: answer = OnWizardNext(); break;
    case PSN_WIZFINISH: answer = OnWizardFinish() ? FALSE : TRUE; break;
    default: return CDialog::OnWndMsg(message, wParam, lParam, result);
    }
    SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, answer);
    *result = TRUE;
    return TRUE;
}

INT_PTR CALLBACK CPropertyPage::PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The page's object rides in its description, which the sheet hands over here; from now
        // on the page is a dialog of the library's like any other.
        const PROPSHEETPAGEW* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        auto* self = reinterpret_cast<CPropertyPage*>(psp->lParam);
        return DialogProc(page, message, wParam, reinterpret_cast<LPARAM>(static_cast<CDialog*>(self)));
    }
    return DialogProc(page, message, wParam, lParam);
}

CPropertySheet::CPropertySheet(LPCWSTR caption, HWND parent) {
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.hwndParent = parent;
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.pszCaption = caption;
}

void CPropertySheet::AddPage(CPropertyPage* page) { m_pages.push_back(page); }

void CPropertySheet::BuildPropPageArray() {
    m_pageArray.clear();
    for (CPropertyPage* page : m_pages) {
        PROPSHEETPAGEW psp = page->m_psp;
        if (psp.pszHeaderTitle) psp.dwFlags |= PSP_USEHEADERTITLE;
        if (psp.pszHeaderSubTitle) psp.dwFlags |= PSP_USEHEADERSUBTITLE;
        m_pageArray.push_back(psp);
    }
}

INT_PTR CPropertySheet::DoModal() {
    BuildPropPageArray();
    m_psh.dwFlags |= PSH_PROPSHEETPAGE;
    m_psh.nPages = UINT(m_pageArray.size());
    m_psh.ppsp = m_pageArray.data();
    if (!m_psh.hwndParent) m_psh.hwndParent = ::GetActiveWindow();
    return PropertySheetW(&m_psh);
}
