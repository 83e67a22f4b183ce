// The ANSI forms of the module calls: names converted from and to the ANSI code page.
#include <string>

#include "module_internal.h"
#include "win/errors.h"
#include "win/module.h"
#include "win/text.h"

namespace {

// false (ERROR_INVALID_PARAMETER set) for a null name or one the code page cannot convert.
bool fromAnsi(LPCSTR text, std::u16string& out) {
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return false;
    out.assign(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.pop_back();
    return true;
}

}  // namespace

#undef LoadLibraryA
#undef LoadLibraryExA

extern "C" {

HMODULE WINAPI M714eLoadLibraryFromA(LPCSTR name, HANDLE file, DWORD flags, const void* caller) {
    std::u16string wide;
    if (!fromAnsi(name, wide)) return nullptr;
    return plat::modsearch::loadModule(wide.c_str(), file, flags, caller);
}

__attribute__((noinline)) HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    std::u16string name;
    if (!fromAnsi(lpLibFileName, name)) return nullptr;
    return plat::modsearch::loadModule(name.c_str(), nullptr, 0, __builtin_return_address(0));
}

__attribute__((noinline)) HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
    std::u16string name;
    if (!fromAnsi(lpLibFileName, name)) return nullptr;
    return plat::modsearch::loadModule(name.c_str(), hFile, dwFlags, __builtin_return_address(0));
}

BOOL WINAPI GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule) {
    if ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) || !lpModuleName)
        return plat::modsearch::getModuleHandleEx(dwFlags, reinterpret_cast<LPCWSTR>(lpModuleName), phModule);
    std::u16string name;
    if (!fromAnsi(lpModuleName, name)) {
        if (phModule) *phModule = nullptr;
        return FALSE;
    }
    return plat::modsearch::getModuleHandleEx(dwFlags, name.c_str(), phModule);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    HMODULE module = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, lpModuleName, &module) ? module : nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    // The longest path Windows can name, so the wide call never truncates.
    std::u16string wide(32768, u'\0');
    const DWORD n = GetModuleFileNameW(hModule, wide.data(), static_cast<DWORD>(wide.size()));
    if (n == 0 || n >= wide.size()) return 0;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return 0;
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(n), narrow.data(), bytes, nullptr, nullptr);
    if (!lpFilename && nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (narrow.size() < nSize) {
        narrow.copy(lpFilename, narrow.size());
        lpFilename[narrow.size()] = 0;
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(narrow.size());
    }
    if (nSize) {
        narrow.copy(lpFilename, nSize - 1);
        lpFilename[nSize - 1] = 0;
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

}  // extern "C"
