// The ANSI forms the ANSI programs call: their texts and characters are read in the process's
// ANSI code page (the host setting M714E_ACP) and the wide calls do the rest.
#include <windows.h>
#include <winuser.h>

#include <optional>
#include <string>

namespace {

// `bytes` bytes of ANSI text (-1: up to its terminator) as UTF-16; null stays null.
std::optional<std::u16string> wide(LPCSTR text, int bytes = -1) {
    if (!text) return std::nullopt;
    if (bytes < 0) bytes = int(std::char_traits<char>::length(text));
    if (bytes == 0) return std::u16string();
    const int units = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
    std::u16string out(size_t(units > 0 ? units : 0), u'\0');
    if (units > 0) (void)MultiByteToWideChar(CP_ACP, 0, text, bytes, out.data(), units);  // sized just before
    return out;
}

LPCWSTR pointer(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }

bool isCharacterMessage(UINT m) { return m == WM_CHAR || m == WM_SYSCHAR || m == WM_DEADCHAR || m == WM_SYSDEADCHAR; }

}  // namespace

extern "C" {

WINBASEAPI int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    const auto text = wide(lpText), caption = wide(lpCaption);
    return MessageBoxW(hWnd, pointer(text), pointer(caption), uType);
}

WINBASEAPI int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    if (!lpchText) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    const std::u16string text = *wide(lpchText, cchText);
    return DrawTextW(hdc, text.c_str(), int(text.size()), lprc, format);
}

WINBASEAPI BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
    if (!lpMsg || !isCharacterMessage(lpMsg->message)) return IsDialogMessageW(hDlg, lpMsg);
    // The character is the code page's: a byte, or a lead byte and its trail (high byte first).
    MSG m = *lpMsg;
    char bytes[2];
    int count = 0;
    if (m.wParam & 0xFF00) bytes[count++] = char((m.wParam >> 8) & 0xFF);
    bytes[count++] = char(m.wParam & 0xFF);
    WCHAR unit = 0;
    if (MultiByteToWideChar(CP_ACP, 0, bytes, count, &unit, 1) == 1) m.wParam = WPARAM(unit);
    return IsDialogMessageW(hDlg, &m);
}

WINBASEAPI BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    const auto text = wide(lpString);
    return SetDlgItemTextW(hDlg, nIDDlgItem, pointer(text));
}

WINBASEAPI UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    if (!lpString || cchMax <= 0) return 0;
    lpString[0] = 0;
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) return 0;
    std::u16string text(size_t(GetWindowTextLengthW(item)) + 1, u'\0');
    text.resize(size_t(GetWindowTextW(item, text.data(), int(text.size()))));
    // Cut to whole characters of the code page that fit before the terminator.
    int bytes = 0;
    for (size_t units = text.size(); units > 0; --units) {
        bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), int(units), nullptr, 0, nullptr, nullptr);
        if (bytes < cchMax) {
            (void)WideCharToMultiByte(CP_ACP, 0, text.data(), int(units), lpString, bytes, nullptr, nullptr);  // sized just before
            break;
        }
        bytes = 0;
    }
    lpString[bytes] = 0;
    return UINT(bytes);
}

}  // extern "C"
