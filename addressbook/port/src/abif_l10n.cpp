// The language rule and the helpers over it. The rule is applied per lookup with the thread's
// language read anew, so a language set between two dialogs shows in the second.
#include "abif_l10n.h"

#include "abif_app.h"

#include <htmlhelp.h>
#include <winuser.h>

#include <cstdarg>
#include <cstring>
#include <vector>

namespace abif {
namespace {

constexpr WORD kSublanguageBits = 0x3FF;
constexpr WORD kDefaultSublanguage = 0x400;
constexpr UINT kStringsPerBlock = 16;
// The resource types by their wide ids, whichever way the build spells RT_*.
const LPCWSTR kTypeString = MAKEINTRESOURCEW(6);
const LPCWSTR kTypeDialog = MAKEINTRESOURCEW(5);

// The class library's list-filling messages in dialog-initialisation data, by their old numbers.
constexpr WORD kInitListAddString = 0x0401;
constexpr WORD kInitComboAddString = 0x0403;
constexpr WORD kInitComboAddStringLibrary = 0x1234;

struct LanguageSearch {
    WORD wanted;
    bool found = false;
};

BOOL CALLBACK noteLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
    auto* s = reinterpret_cast<LanguageSearch*>(param);
    if (language != s->wanted) return TRUE;
    s->found = true;
    return FALSE;
}

bool hasLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    LanguageSearch s{language};
    EnumResourceLanguagesW(module, type, name, &noteLanguage, reinterpret_cast<LONG_PTR>(&s));
    return s.found;
}

WORD readWord(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD readDword(const BYTE* p) { return DWORD(readWord(p)) | (DWORD(readWord(p + 2)) << 16); }

// The default icon of a box whose type names none: the warning for OK boxes, the question for
// Yes/No boxes.
UINT withIcon(UINT type) {
    if (type & MB_ICONMASK) return type;
    switch (type & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL: return type | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL: return type | MB_ICONQUESTION;
    default: return type;
    }
}

int showBox(LPCWSTR text, UINT type) {
    const WString caption = L10NLoadString(kIdsCaption);
    return MessageBoxW(GetActiveWindow(), text, caption.c_str(), withIcon(type));
}

}  // namespace

WORD effectiveLanguage(WORD language) { return language ? language : GetThreadUILanguage(); }

HRSRC FindResourceInLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    const WORD exact = effectiveLanguage(language);
    for (WORD want : {exact, WORD((exact & kSublanguageBits) | kDefaultSublanguage)}) {
        if (hasLanguage(module, type, name, want)) return FindResourceExW(module, type, name, want);
    }
    return FindResourceW(module, name, type);
}

const void* LockResourceInLanguage(LPCWSTR type, LPCWSTR name, DWORD* size, HMODULE module) {
    if (!module) module = libraryModule();
    const HRSRC found = FindResourceInLanguage(module, type, name, threadLanguage());
    if (!found) return nullptr;
    if (size) *size = SizeofResource(module, found);
    return LockResource(LoadResource(module, found));
}

int L10NLoadString(UINT id, WCHAR* buffer) {
    buffer[0] = 0;
    DWORD size = 0;
    const auto* block = static_cast<const BYTE*>(
        LockResourceInLanguage(kTypeString, MAKEINTRESOURCEW((id / kStringsPerBlock) + 1), &size));
    if (!block) return 0;
    size_t at = 0;
    for (UINT entry = 0;; ++entry) {
        if (at + 2 > size) return 0;
        const size_t units = readWord(block + at);
        at += 2;
        if (at + 2 * units > size) return 0;
        if (entry == id % kStringsPerBlock) {
            const size_t kept = units < size_t(kL10NStringCapacity - 1) ? units : size_t(kL10NStringCapacity - 1);
            std::memcpy(buffer, block + at, 2 * kept);
            buffer[kept] = 0;
            return int(kept);
        }
        at += 2 * units;
    }
}

WString L10NLoadString(UINT id) {
    WCHAR buffer[kL10NStringCapacity];
    const int n = L10NLoadString(id, buffer);
    return WString(buffer, size_t(n));
}

int L10NMessageBox(UINT id, UINT type) {
    const WString text = L10NLoadString(id);
    return showBox(text.c_str(), type);
}

namespace {

WString formatted(UINT id, va_list args) {
    const WString format = L10NLoadString(id);
    va_list measure;
    va_copy(measure, args);
    const int length = _vscwprintf(format.c_str(), measure);
    va_end(measure);
    std::vector<WCHAR> text(size_t(length > 0 ? length : 0) + 1, 0);
    if (length > 0) _vsnwprintf(text.data(), text.size(), format.c_str(), args);
    return WString(text.data());
}

}  // namespace

WString L10NFormatString(UINT id, ...) {
    va_list args;
    va_start(args, id);
    WString text = formatted(id, args);
    va_end(args);
    return text;
}

int L10NFormatMessageBox(UINT type, int /*helpId*/, UINT id, ...) {
    va_list args;
    va_start(args, id);
    const WString text = formatted(id, args);
    va_end(args);
    return showBox(text.c_str(), type);
}

int L10NTextMessageBox(LPCWSTR text, UINT type) { return showBox(text, type); }

void L10NShowHelp(HWND window, DWORD context) {
    const WString file = helpFile();
    switch (helpRoute(HELP_CONTEXT)) {
    case HelpRoute::HtmlHelpContext: (void)HtmlHelpW(window, file.c_str(), HH_HELP_CONTEXT, context); break;
    case HelpRoute::WinHelp: (void)WinHelpW(window, file.c_str(), HELP_CONTEXT, context); break;
    case HelpRoute::None: break;
    }
}

INT_PTR CL10NDialog::DoModal() {
    LPCDLGTEMPLATEW t = m_lpDialogTemplate;
    if (!t && m_lpszTemplateName) t = static_cast<LPCDLGTEMPLATEW>(LockResourceInLanguage(kTypeDialog, m_lpszTemplateName));
    if (!t) return -1;
    return RunModalIndirect(t);
}

BOOL CL10NDialog::ExecuteDlgInit(LPCWSTR templateName) {
    DWORD size = 0;
    const auto* data = static_cast<const BYTE*>(LockResourceInLanguage(ABIF_RT_DLGINIT, templateName, &size));
    if (!data) return TRUE;
    size_t at = 0;
    while (at + 2 <= size) {
        const WORD control = readWord(data + at);
        if (control == 0) return TRUE;
        if (at + 8 > size) return FALSE;
        const WORD message = readWord(data + at + 2);
        const DWORD length = readDword(data + at + 4);
        at += 8;
        if (length > size - at) return FALSE;
        const char* text = reinterpret_cast<const char*>(data + at);
        at += length;
        UINT add = 0;
        if (message == kInitListAddString) add = LB_ADDSTRING;
        else if (message == kInitComboAddString || message == kInitComboAddStringLibrary) add = CB_ADDSTRING;
        else return FALSE;
        const int bytes = int(strnlen(text, length));
        const int units = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
        std::vector<WCHAR> wide(size_t(units) + 1, 0);
        MultiByteToWideChar(CP_ACP, 0, text, bytes, wide.data(), units);
        const LRESULT r = ::SendDlgItemMessageW(m_hWnd, control, add, 0, reinterpret_cast<LPARAM>(wide.data()));
        if (r == LB_ERR || r == LB_ERRSPACE) return FALSE;
    }
    return TRUE;
}

BOOL CL10NDialog::OnInitDialog() {
    if (m_lpszTemplateName && !ExecuteDlgInit(m_lpszTemplateName)) {
        EndDialog(-1);
        return FALSE;
    }
    if (HWND help = GetDlgItem(kIdcHelp)) ::EnableWindow(help, !helpIsPlaceholder());
    return CDialog::OnInitDialog();
}

void CL10NPropSheet::BuildPropPageArray() {
    CPropertySheet::BuildPropPageArray();
    const bool help = !helpIsPlaceholder();
    if (help) m_psh.dwFlags |= PSH_HASHELP;
    else m_psh.dwFlags &= ~DWORD(PSH_HASHELP);
    std::basic_string<WCHAR> sheetFace;
    WORD sheetPoints = 0;
    AfxGetPropSheetFont(sheetFace, sheetPoints, IsWizard());
    for (size_t i = 0; i < m_pageArray.size(); ++i) {
        PROPSHEETPAGEW& psp = m_pageArray[i];
        auto* page = static_cast<CL10NPropPage*>(m_pages[i]);
        if (help) psp.dwFlags |= PSP_HASHELP;
        else psp.dwFlags &= ~DWORD(PSP_HASHELP);
        if (psp.dwFlags & PSP_DLGINDIRECT) continue;
        DWORD size = 0;
        const auto* t = static_cast<LPCDLGTEMPLATEW>(LockResourceInLanguage(kTypeDialog, psp.pszTemplate, &size,
                                                                              psp.hInstance));
        // A page without its template is a packaging fault: the sheet reports the page it cannot make.
        if (!t) continue;
        std::basic_string<WCHAR> face;
        WORD points = 0;
        if (AfxGetTemplateFont(t, size, face, points) && (face != sheetFace || points != sheetPoints)) {
            page->m_template = AfxCopyTemplateWithFont(t, size, sheetFace.c_str(), sheetPoints);
            if (!page->m_template.empty()) t = reinterpret_cast<LPCDLGTEMPLATEW>(page->m_template.data());
        }
        psp.pResource = t;
        psp.dwFlags |= PSP_DLGINDIRECT;
    }
}

}  // namespace abif
