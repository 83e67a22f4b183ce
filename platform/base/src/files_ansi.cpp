// The ANSI forms of the file calls, over their wide forms.
#include <algorithm>

#include "paths_internal.h"
#include "win/errors.h"
#include "win/files.h"

using plat::paths::wideArg;

namespace {

const WCHAR* ptr(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }

void narrowFindData(const WIN32_FIND_DATAW& w, WIN32_FIND_DATAA& a) {
    a.dwFileAttributes = w.dwFileAttributes;
    a.ftCreationTime = w.ftCreationTime;
    a.ftLastAccessTime = w.ftLastAccessTime;
    a.ftLastWriteTime = w.ftLastWriteTime;
    a.nFileSizeHigh = w.nFileSizeHigh;
    a.nFileSizeLow = w.nFileSizeLow;
    a.dwReserved0 = w.dwReserved0;
    a.dwReserved1 = w.dwReserved1;
    std::string name = plat::paths::wideToAcp(w.cFileName);
    name.resize(std::min<size_t>(name.size(), MAX_PATH - 1));
    std::copy(name.begin(), name.end(), a.cFileName);
    a.cFileName[name.size()] = 0;
    a.cAlternateFileName[0] = 0;
}

}  // namespace

extern "C" HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    auto name = wideArg(lpFileName);
    return CreateFileW(ptr(name), dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                       dwFlagsAndAttributes, hTemplateFile);
}

extern "C" BOOL WINAPI DeleteFileA(LPCSTR lpFileName) { return DeleteFileW(ptr(wideArg(lpFileName))); }

extern "C" BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    auto from = wideArg(lpExistingFileName), to = wideArg(lpNewFileName);
    return CopyFileW(ptr(from), ptr(to), bFailIfExists);
}

extern "C" BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    auto from = wideArg(lpExistingFileName), to = wideArg(lpNewFileName);
    return MoveFileW(ptr(from), ptr(to));
}

extern "C" BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    return CreateDirectoryW(ptr(wideArg(lpPathName)), lpSecurityAttributes);
}

extern "C" DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) { return GetFileAttributesW(ptr(wideArg(lpFileName))); }

extern "C" HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(ptr(wideArg(lpFileName)), &data);
    if (h != INVALID_HANDLE_VALUE) narrowFindData(data, *lpFindFileData);
    return h;
}

extern "C" BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WIN32_FIND_DATAW data;
    if (!FindNextFileW(hFindFile, &data)) return FALSE;
    narrowFindData(data, *lpFindFileData);
    return TRUE;
}
