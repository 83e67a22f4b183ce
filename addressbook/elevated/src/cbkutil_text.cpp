#include "cbkutil_text.h"

#include <windows.h>

#include "cbkutil_module.h"

namespace cbkutil {

bool IsValidAccountName(const WString& name) {
    if (name.empty() || name.size() > 20 || name.front() == WTEXT(' ') || name.back() == WTEXT(' ')) return false;
    if (name.find_first_not_of(WTEXT('.')) == WString::npos) return false;
    static const WCHAR kRefused[] = WTEXT("\"/:|<>;,*?\\[]+=@");
    for (WCHAR c : name)
        if (c < 0x20 || WStringView(kRefused).find(c) != WStringView::npos) return false;
    return true;
}

bool IsScanAccountComment(const WString& comment) {
    if (comment.empty()) return false;
    // The comment string in each language of the module's string table.
    for (WORD language : {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)}) {
        const WString text = ModuleString(kScanAccountCommentId, language);
        if (!text.empty() && text == comment) return true;
    }
    return false;
}

WString AnsiToWide(const char* text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return {};
    WString out(size_t(n), WTEXT('\0'));
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(size_t(n - 1));
    return out;
}

}  // namespace cbkutil
