// Installing a file as version.dll does: VerFindFileW says where the file is now and where it
// belongs; VerInstallFileW copies it into a temporary file beside its destination, compares its
// version with the file there, and only then takes the destination's place, so a refused
// install leaves the installed file as it was.
#include <windows.h>

#include <string>

namespace {

std::u16string joined(const std::u16string& folder, const WCHAR* name) {
    std::u16string out = folder;
    if (!out.empty() && out.back() != u'\\' && out.back() != u'/') out.push_back(u'\\');
    return out + name;
}

// A folder as given, without a trailing separator, so that two spellings compare equal.
std::u16string trimmed(const WCHAR* folder) {
    std::u16string out = folder ? folder : u"";
    while (out.size() > 1 && (out.back() == u'\\' || out.back() == u'/') && !(out.size() == 3 && out[1] == u':'))
        out.pop_back();
    return out;
}

bool present(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The text into a caller's buffer of *units characters; false (and the units needed) when it
// does not fit.
bool give(const std::u16string& text, WCHAR* out, PUINT units) {
    const UINT needed = UINT(text.size() + 1);
    const bool fits = out && *units >= needed;
    if (fits) {
        text.copy(out, text.size());
        out[text.size()] = 0;
    }
    *units = needed;
    return fits;
}

bool fixedInfo(const std::u16string& path, VS_FIXEDFILEINFO& out) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (!size) return false;
    std::u16string block((size + 1) / 2, u'\0');
    void* value = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()) || !VerQueryValueW(block.data(), u"\\", &value, &length) ||
        length < sizeof out)
        return false;
    out = *static_cast<const VS_FIXEDFILEINFO*>(value);
    return true;
}

bool older(const VS_FIXEDFILEINFO& a, const VS_FIXEDFILEINFO& b) {
    return a.dwFileVersionMS != b.dwFileVersionMS ? a.dwFileVersionMS < b.dwFileVersionMS
                                                  : a.dwFileVersionLS < b.dwFileVersionLS;
}

DWORD copyFailure(DWORD error) {
    switch (error) {
        case ERROR_SHARING_VIOLATION: return VIF_SHARINGVIOLATION;
        case ERROR_ACCESS_DENIED: return VIF_ACCESSVIOLATION;
        case ERROR_DISK_FULL: return VIF_OUTOFSPACE;
        default: return VIF_CANNOTCREATE;
    }
}

}  // namespace

extern "C" {

WINBASEAPI DWORD WINAPI VerFindFileW(DWORD uFlags, LPCWSTR szFileName, LPCWSTR szWinDir, LPCWSTR szAppDir, LPWSTR szCurDir,
                                     PUINT puCurDirLen, LPWSTR szDestDir, PUINT puDestDirLen) {
    if (!szFileName || !puCurDirLen || !puDestDirLen) return VFF_BUFFTOOSMALL;
    WCHAR system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const bool shared = uFlags & VFFF_ISSHAREDFILE;
    // A shared file belongs in the system folder and is looked for there first; an
    // application's own in the application's folder.
    const std::u16string destination = shared ? trimmed(system) : trimmed(szAppDir);
    std::u16string current;
    const std::u16string places[3] = {shared ? trimmed(system) : trimmed(szAppDir), trimmed(szWinDir),
                                      shared ? trimmed(szAppDir) : trimmed(system)};
    for (const std::u16string& folder : places)
        if (current.empty() && !folder.empty() && present(joined(folder, szFileName))) current = folder;
    DWORD result = 0;
    if (!current.empty() && _wcsicmp(current.c_str(), destination.c_str()) != 0) result |= VFF_CURNEDEST;
    if (!give(current, szCurDir, puCurDirLen)) result |= VFF_BUFFTOOSMALL;
    if (!give(destination, szDestDir, puDestDirLen)) result |= VFF_BUFFTOOSMALL;
    return result;
}

WINBASEAPI DWORD WINAPI VerInstallFileW(DWORD uFlags, LPCWSTR szSrcFileName, LPCWSTR szDestFileName, LPCWSTR szSrcDir,
                                        LPCWSTR szDestDir, LPCWSTR szCurDir, LPWSTR szTmpFile, PUINT puTmpFileLen) {
    if (!szSrcFileName || !szDestFileName || !szSrcDir || !szDestDir || !puTmpFileLen) return VIF_CANNOTREADSRC;
    const std::u16string target = joined(trimmed(szDestDir), szDestFileName);
    // A temporary file a refused install left beside the destination is what a forced call
    // installs; otherwise the source is copied beside the destination first.
    std::u16string temporary;
    if ((uFlags & VIFF_FORCEINSTALL) && szTmpFile && *puTmpFileLen && szTmpFile[0]) {
        std::u16string left = joined(trimmed(szDestDir), szTmpFile);
        if (present(left)) temporary = left;
    }
    if (temporary.empty()) {
        const std::u16string source = joined(trimmed(szSrcDir), szSrcFileName);
        if (!present(source)) return VIF_CANNOTREADSRC;
        WCHAR made[MAX_PATH] = {};
        if (!GetTempFileNameW(trimmed(szDestDir).c_str(), u"VER", 0, made)) return copyFailure(GetLastError());
        temporary = made;
        if (!CopyFileW(source.c_str(), temporary.c_str(), FALSE)) {
            const DWORD error = GetLastError();
            DeleteFileW(temporary.c_str());
            return copyFailure(error) | (error == ERROR_FILE_NOT_FOUND ? VIF_CANNOTREADSRC : 0);
        }
    }
    const std::u16string tempName = temporary.substr(temporary.find_last_of(u"\\/") + 1);
    DWORD conditions = 0;
    VS_FIXEDFILEINFO offered{}, installed{};
    if (present(target) && fixedInfo(target, installed)) {
        if (!fixedInfo(temporary, offered) || older(offered, installed)) conditions |= VIF_SRCOLD;
        else if (offered.dwFileType != installed.dwFileType) conditions |= VIF_DIFFTYPE;
    }
    if (present(target) && (GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY)) conditions |= VIF_WRITEPROT;
    if (conditions && !(uFlags & VIFF_FORCEINSTALL)) {
        // Refused: the temporary file stays for a forced call; its name goes back to the caller.
        if (!give(tempName, szTmpFile, puTmpFileLen)) {
            DeleteFileW(temporary.c_str());
            return conditions | VIF_BUFFTOOSMALL;
        }
        return conditions | VIF_TEMPFILE;
    }
    if (present(target)) SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        return error == ERROR_SHARING_VIOLATION ? VIF_FILEINUSE : VIF_CANNOTRENAME;
    }
    if (szTmpFile && *puTmpFileLen) szTmpFile[0] = 0;
    DWORD result = 0;
    // The copy the file had elsewhere goes, unless the caller keeps it.
    const std::u16string current = trimmed(szCurDir);
    if (!(uFlags & VIFF_DONTDELETEOLD) && !current.empty() && _wcsicmp(current.c_str(), trimmed(szDestDir).c_str()) != 0) {
        const std::u16string old = joined(current, szDestFileName);
        if (present(old) && !DeleteFileW(old.c_str())) result |= VIF_CANNOTDELETECUR;
    }
    return result;
}

}  // extern "C"
