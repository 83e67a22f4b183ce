// The ANSI forms of the resource calls: names and strings through the ANSI code page.
#include <algorithm>
#include <string>

#include "resource_internal.h"
#include "win/errors.h"
#include "win/text.h"

namespace {

// A resource type or name in its wide form: ids pass as they are.
struct WideName {
    std::u16string text;
    LPCWSTR value = nullptr;
};

bool widen(LPCSTR name, WideName& out) {
    if (!name || IS_INTRESOURCE(name)) {
        out.value = reinterpret_cast<LPCWSTR>(name);
        return true;
    }
    const int n = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (n <= 0) return false;
    out.text.assign(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, name, -1, out.text.data(), n);
    out.value = out.text.c_str();
    return true;
}

}  // namespace

extern "C" {

HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
    WideName type, name;
    if (!widen(lpType, type) || !widen(lpName, name)) return nullptr;
    return FindResourceExW(hModule, type.value, name.value, wLanguage);
}

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    return FindResourceExA(hModule, lpType, lpName, 0);
}

// Only whole characters are copied, so a truncated double-byte string stays well formed.
int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto text = plat::res::findString(hInstance, uID);
    size_t used = 0;
    const size_t room = static_cast<size_t>(cchBufferMax) - 1;
    if (text) {
        for (size_t i = 0; i < text->size();) {
            const bool pair = (*text)[i] >= 0xD800 && (*text)[i] <= 0xDBFF && i + 1 < text->size();
            const int units = pair ? 2 : 1;
            char bytes[8];
            const int n = WideCharToMultiByte(CP_ACP, 0, text->data() + i, units, bytes, sizeof bytes, nullptr, nullptr);
            if (n <= 0 || used + static_cast<size_t>(n) > room) break;
            std::copy(bytes, bytes + n, lpBuffer + used);
            used += static_cast<size_t>(n);
            i += static_cast<size_t>(units);
        }
    }
    lpBuffer[used] = 0;
    return static_cast<int>(used);
}

}  // extern "C"
