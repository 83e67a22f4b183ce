// Special folders: each a Windows path on the simulated machine (the path layer maps C:\ to
// the host root), made when first asked for, as a Windows machine has them from the start.
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace {

std::u16string environment(LPCWSTR name) {
    WCHAR buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(name, buf, MAX_PATH);
    return n && n < MAX_PATH ? std::u16string(buf, n) : std::u16string();
}

// A folder below the one an environment variable names; empty when the variable is not set.
std::u16string under(LPCWSTR variable, const char16_t* rest) {
    const std::u16string base = environment(variable);
    return base.empty() ? base : base + rest;
}

// The Windows path of a folder, empty for one this machine does not know.
std::u16string folderPath(int csidl) {
    switch (csidl) {
    case CSIDL_COMMON_DOCUMENTS:
        return u"C:\\Users\\Public\\Documents";
    case CSIDL_COMMON_APPDATA:
        return environment(u"ProgramData");
    case CSIDL_PERSONAL: {
        std::u16string profile = environment(u"USERPROFILE");
        return profile.empty() ? profile : profile + u"\\Documents";
    }
    case CSIDL_APPDATA:
        return environment(u"APPDATA");
    case CSIDL_LOCAL_APPDATA:
        return environment(u"LOCALAPPDATA");
    case CSIDL_PROGRAMS:
        return under(u"APPDATA", u"\\Microsoft\\Windows\\Start Menu\\Programs");
    case CSIDL_COMMON_PROGRAMS:
        return under(u"ProgramData", u"\\Microsoft\\Windows\\Start Menu\\Programs");
    case CSIDL_FAVORITES:
        return under(u"USERPROFILE", u"\\Favorites");
    case CSIDL_INTERNET_CACHE:
        return under(u"LOCALAPPDATA", u"\\Microsoft\\Windows\\Temporary Internet Files");
    case CSIDL_COOKIES:
        return under(u"APPDATA", u"\\Microsoft\\Windows\\Cookies");
    case CSIDL_PROGRAM_FILES:
        return environment(u"ProgramFiles");
    case CSIDL_PROGRAM_FILES_COMMON:
        return under(u"ProgramFiles", u"\\Common Files");
    default:
        return {};
    }
}

// Makes every missing folder of the path.
void makeFolders(const std::u16string& path) {
    for (size_t at = path.find(u'\\', 3); ; at = path.find(u'\\', at + 1)) {
        std::u16string part = path.substr(0, at);
        CreateDirectoryW(part.c_str(), nullptr);
        if (at == std::u16string::npos) break;
    }
}

}  // namespace

extern "C" {

WINBASEAPI HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath) {
    (void)hwnd;
    (void)hToken;
    (void)dwFlags;
    if (!pszPath) return E_INVALIDARG;
    pszPath[0] = 0;
    std::u16string path = folderPath(csidl & ~CSIDL_FLAG_MASK);
    if (path.empty() || path.size() >= MAX_PATH) return E_INVALIDARG;
    makeFolders(path);
    std::char_traits<char16_t>::copy(pszPath, path.c_str(), path.size() + 1);
    return S_OK;
}

WINBASEAPI BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate) {
    return SHGetFolderPathW(hwnd, csidl | (fCreate ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, pszPath) ==
           S_OK;
}

WINBASEAPI BOOL WINAPI SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate) {
    if (!pszPath) return FALSE;
    pszPath[0] = 0;
    WCHAR wide[MAX_PATH];
    if (!SHGetSpecialFolderPathW(hwnd, wide, csidl, fCreate)) return FALSE;
    BOOL lossy = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, pszPath, MAX_PATH, nullptr, &lossy);
    // A path that cannot be spelled in the code page would name another folder.
    if (bytes <= 0 || lossy) {
        pszPath[0] = 0;
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
