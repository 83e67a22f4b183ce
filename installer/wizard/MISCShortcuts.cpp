// _MISCRoutines: shortcuts and Internet shortcuts (slots 24 to 29), through the shell's link
// object and Internet shortcut object. Their paths come from the configuration: each must lie in
// the folders shortcuts are made in (the programs menus, the favourites, the program folders),
// and a relative one under the programs menu must stay there; a refused path writes nothing.
#include <objbase.h>
#include <windows.h>

#include <intshcut.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "InstallPathRule.h"
#include "MISCRoutines.h"
#include "MISCText.h"

namespace {

// The shell's folders a shortcut may be made in.
const int kShortcutFolders[] = {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_FAVORITES, CSIDL_PROGRAM_FILES,
                                CSIDL_PROGRAM_FILES_COMMON};

// The shortcut path accepted by the rule, into `out`; false when it is refused.
bool acceptedShortcutPath(_MISCRoutines& misc, const WCHAR* path, WCHAR* out) {
    WCHAR folders[sizeof kShortcutFolders / sizeof kShortcutFolders[0]][MAX_PATH] = {};
    const WCHAR* roots[sizeof kShortcutFolders / sizeof kShortcutFolders[0] + 1] = {};
    size_t n = 0;
    for (int id : kShortcutFolders)
        if (misc.GetSpecialFolder(folders[n], id)) {
            roots[n] = folders[n];
            ++n;
        }
    return path && InstallPathRule::Accept(path, nullptr, roots, out, MAX_PATH);
}

// COM for one call on this thread: an apartment the caller opened already stays as it is.
class Apartment {
public:
    Apartment() : opened_(SUCCEEDED(CoInitialize(nullptr))) {}
    ~Apartment() {
        if (opened_) CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

private:
    bool opened_;
};

bool saveThrough(IUnknown* object, const WCHAR* file) {
    IPersistFile* persist = nullptr;
    if (FAILED(object->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) return false;
    const HRESULT saved = persist->Save(file, TRUE);
    persist->Release();
    return SUCCEEDED(saved);
}

}  // namespace

bool _MISCRoutines::programsFolder(WCHAR* buffer) {
    return GetSpecialFolder(buffer, m_osKind == kOsKind9x ? CSIDL_PROGRAMS : CSIDL_COMMON_PROGRAMS) != FALSE;
}

BOOL _MISCRoutines::CreateShortcut(const WCHAR* target, const WCHAR* path, const WCHAR* description, const WCHAR* workingFolder) {
    WCHAR shortcut[MAX_PATH];
    if (!target || !acceptedShortcutPath(*this, path, shortcut)) return FALSE;
    WCHAR file[MAX_PATH];
    if (!MiscText::Copy(file, MAX_PATH, shortcut) || !MiscText::Append(file, MAX_PATH, WTEXT(".lnk"))) return FALSE;
    (void)CreateFolderPath(file, FALSE);
    const Apartment apartment;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link))))
        return FALSE;
    bool ok = SUCCEEDED(link->SetPath(target));
    if (ok && description) ok = SUCCEEDED(link->SetDescription(description));
    if (ok && workingFolder) ok = SUCCEEDED(link->SetWorkingDirectory(workingFolder));
    ok = ok && saveThrough(link, file);
    link->Release();
    return ok ? TRUE : FALSE;
}

BOOL _MISCRoutines::CreateProgramsShortcut(const WCHAR* target, const WCHAR* relativePath, const WCHAR* description,
                                           const WCHAR* workingFolder) {
    WCHAR folder[MAX_PATH], path[MAX_PATH];
    if (!programsFolder(folder) || !relativePath || !InstallPathRule::Accept(relativePath, folder, nullptr, path, MAX_PATH))
        return FALSE;
    return CreateShortcut(target, path, description, workingFolder);
}

BOOL _MISCRoutines::DeleteShortcut(const WCHAR* path) {
    WCHAR shortcut[MAX_PATH];
    if (!acceptedShortcutPath(*this, path, shortcut) || !MiscText::Append(shortcut, MAX_PATH, WTEXT(".lnk"))) return FALSE;
    return ForceDeleteFile(shortcut);
}

BOOL _MISCRoutines::DeleteProgramsShortcut(const WCHAR* relativePath) {
    WCHAR folder[MAX_PATH], path[MAX_PATH];
    if (!programsFolder(folder) || !relativePath || !InstallPathRule::Accept(relativePath, folder, nullptr, path, MAX_PATH))
        return FALSE;
    return DeleteShortcut(path);
}

BOOL _MISCRoutines::CreateUrlShortcut(const WCHAR* url, const WCHAR* file) {
    WCHAR path[MAX_PATH];
    if (!url || !acceptedShortcutPath(*this, file, path)) return FALSE;
    (void)CreateFolderPath(path, FALSE);
    const Apartment apartment;
    IUniformResourceLocatorW* shortcut = nullptr;
    if (FAILED(CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER, IID_IUniformResourceLocatorW,
                                reinterpret_cast<void**>(&shortcut))))
        return FALSE;
    const bool ok = SUCCEEDED(shortcut->SetURL(url, IURL_SETURL_FL_USE_DEFAULT_PROTOCOL)) && saveThrough(shortcut, path);
    shortcut->Release();
    return ok ? TRUE : FALSE;
}

BOOL _MISCRoutines::CreateProgramsUrlShortcut(const WCHAR* url, const WCHAR* relativePath) {
    WCHAR folder[MAX_PATH], path[MAX_PATH];
    if (!programsFolder(folder) || !relativePath || !InstallPathRule::Accept(relativePath, folder, nullptr, path, MAX_PATH))
        return FALSE;
    return CreateUrlShortcut(url, path);
}
