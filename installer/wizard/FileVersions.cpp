// File versions and file administration.
#include "FileVersions.h"

#include <cstring>
#include <vector>

#include "MISCText.h"
#include "WizardFacts.h"

namespace {

WCHAR* copyOf(const WCHAR* name) {
    const size_t n = MiscText::Length(name) + 1;
    WCHAR* copy = new WCHAR[n];
    std::memcpy(copy, name, n * sizeof(WCHAR));
    return copy;
}

WString joined(const WCHAR* folder, const WCHAR* name) {
    WString path(folder ? folder : WTEXT(""));
    if (!path.empty() && path.back() != '\\') path += WTEXT("\\");
    return path + (name ? name : WTEXT(""));
}

}  // namespace

CFileNamesContainer::~CFileNamesContainer() {
    // The names are arrays: freed here, so the base only sees empty slots.
    for (size_t i = 0; i < CZantoVector::GetSize(); ++i) {
        delete[] CZantoVector::GetItem(i);
        CZantoVector::GetItem(i) = nullptr;
    }
    CZantoVector::RemoveAll();
}

void CFileNamesContainer::AddItem(const WCHAR* name) {
    if (!name) return;
    WCHAR* copy = copyOf(name);
    CZantoVector::AddItem(copy);
}

int CFileNamesContainer::InsertItem(const WCHAR* name, int index) {
    if (!name) return 0;
    if (index < 0) index = 0;
    if (index > GetSize()) index = GetSize();
    WCHAR* copy = copyOf(name);
    CZantoVector::InsertItem(copy, size_t(index));
    return index;
}

const WCHAR* CFileNamesContainer::GetItem(int index) {
    return index < 0 || index >= GetSize() ? nullptr : CZantoVector::GetItem(size_t(index));
}

int CFileNamesContainer::RemoveItem(int index) {
    if (index < 0 || index >= GetSize()) return -1;
    delete[] CZantoVector::GetItem(size_t(index));
    CZantoVector::GetItem(size_t(index)) = nullptr;
    CZantoVector::RemoveItem(size_t(index));
    return index;
}

DWORD CFileAdminister::CreateDir(const WCHAR* path) { return CreateDirectoryW(path, nullptr) ? 1 : GetLastError(); }

DWORD CFileAdminister::RemoveDir(const WCHAR* path) { return RemoveDirectoryW(path) ? 1 : GetLastError(); }

int CFileAdminister::GetFileNamesFromDir(const WCHAR* folder, const WCHAR* pattern, CFileNamesContainer* names) {
    if (!folder || !pattern || !names) return 0;
    if (MiscText::Length(folder) + MiscText::Length(pattern) >= 244) return 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(joined(folder, pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        names->AddItem(found.cFileName[0] ? found.cFileName : found.cAlternateFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names->GetSize() > 0 ? 1 : 0;
}

int CFileAdminister::CopyAllToDestination(const WCHAR* source, const WCHAR* destination, CFileNamesContainer* names) {
    if (!source || !destination || !names) return 0;
    int copied = 0;
    for (int i = 0; i < names->GetSize(); ++i) {
        const WCHAR* name = names->GetItem(i);
        if (!name || MiscText::Length(name) > 64) continue;
        WCHAR shortPath[MAX_PATH];
        const WString from = joined(source, name);
        if (GetShortPathNameW(from.c_str(), shortPath, MAX_PATH) == 0) MiscText::Copy(shortPath, MAX_PATH, from.c_str());
        if (CopyFileW(shortPath, joined(destination, name).c_str(), FALSE)) ++copied;
    }
    return copied;
}

int CFileAdminister::RemoveFilesFromDir(const WCHAR* folder, const WCHAR* pattern) {
    CFileNamesContainer names;
    if (!GetFileNamesFromDir(folder, pattern, &names)) return 0;
    int ok = 1;
    for (int i = 0; i < names.GetSize(); ++i)
        if (!DeleteFileW(joined(folder, names.GetItem(i)).c_str())) ok = 0;
    return ok;
}

DWORD CFileVersion::Get(const WCHAR* name, const WCHAR* folder, VS_FIXEDFILEINFO& out) {
    if (!name || !folder) return ERROR_INVALID_PARAMETER;
    const WString path = joined(folder, name);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return GetLastError() ? GetLastError() : ERROR_RESOURCE_TYPE_NOT_FOUND;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return GetLastError();
    void* fixed = nullptr;
    UINT length = 0;
    WCHAR root[] = WTEXT("\\");
    if (!VerQueryValueW(data.data(), root, &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return ERROR_RESOURCE_TYPE_NOT_FOUND;
    std::memcpy(&out, fixed, sizeof out);
    return 0;
}

int CFileVersion::GetFileVersion(const WCHAR* name, const WCHAR* folder, VS_FIXEDFILEINFO* out) {
    return out && Get(name, folder, *out) == 0 ? 1 : 0;
}

int CFileVersion::CompareStuctures(const VS_FIXEDFILEINFO* a, const VS_FIXEDFILEINFO* b) {
    if (!a || !b) return 0;
    const WORD av[4] = {HIWORD(a->dwFileVersionMS), LOWORD(a->dwFileVersionMS), HIWORD(a->dwFileVersionLS),
                        LOWORD(a->dwFileVersionLS)};
    const WORD bv[4] = {HIWORD(b->dwFileVersionMS), LOWORD(b->dwFileVersionMS), HIWORD(b->dwFileVersionLS),
                        LOWORD(b->dwFileVersionLS)};
    for (int i = 0; i < 4; ++i)
        if (av[i] != bv[i]) return bv[i] > av[i] ? 1 : 0;
    return 0;
}

int CFileVersion::VerifyFileExist(const WCHAR* path) {
    if (!path) return 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return 1;
}

int CFileVersion::VerifyFileExistOnSystem(const WCHAR* name) {
    if (!name || MiscText::Length(name) >= 114) return 0;
    WCHAR system[MAX_PATH];
    QueueWizardFacts::SystemFolder(system, MAX_PATH);
    return VerifyFileExist(joined(system, name).c_str());
}

int CFileVersion::VerifyForUpdate(const WCHAR* name, const WCHAR* folder) {
    if (!VerifyFileExistOnSystem(name)) return 0;
    WCHAR system[MAX_PATH];
    QueueWizardFacts::SystemFolder(system, MAX_PATH);
    VS_FIXEDFILEINFO installed{}, offered{};
    if (Get(name, system, installed) != 0 || Get(name, folder, offered) != 0) return 0;
    return CompareStuctures(&installed, &offered);
}

int CFileVersion::VerifyForUpdate(const WCHAR* name, const WCHAR* source, const WCHAR* destination) {
    VS_FIXEDFILEINFO offered{}, installed{};
    // Without the source's version nothing says it is newer: no update.
    if (Get(name, source, offered) != 0) return 0;
    WCHAR system[MAX_PATH];
    if (!destination) {
        QueueWizardFacts::SystemFolder(system, MAX_PATH);
        destination = system;
    }
    if (Get(name, destination, installed) == 0) {
        if (CompareStuctures(&installed, &offered) == 1) return 1;
        return InstallToSystem(name, source, destination);
    }
    return CopyFileW(joined(source, name).c_str(), joined(destination, name).c_str(), FALSE) ? 1 : 0;
}

int CFileVersion::InstallToSystem(const WCHAR* name, const WCHAR* source, const WCHAR* destination) {
    if (!name || !source) return 0;
    WCHAR file[65];
    MiscText::Copy(file, 65, name);
    WCHAR system[MAX_PATH];
    if (!destination) {
        QueueWizardFacts::SystemFolder(system, MAX_PATH);
        destination = system;
    }
    // Writable copies of the folders: some headers declare the pair's inputs without const.
    WCHAR from[MAX_PATH], to[MAX_PATH];
    MiscText::Copy(from, MAX_PATH, source);
    MiscText::Copy(to, MAX_PATH, destination);
    WCHAR windows[MAX_PATH] = {}, current[MAX_PATH] = {}, recommended[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    UINT currentUnits = MAX_PATH, recommendedUnits = MAX_PATH;
    (void)VerFindFileW(VFFF_ISSHAREDFILE, file, windows, to, current, &currentUnits, recommended,
                       &recommendedUnits);
    // A file installed nowhere yet is not this routine's to place.
    if (!current[0]) return 0;
    WCHAR temporary[MAX_PATH] = {};
    UINT temporaryUnits = MAX_PATH;
    (void)VerInstallFileW(VIFF_DONTDELETEOLD, file, file, from, to, current, temporary, &temporaryUnits);
    // A refused first install left its temporary file, which the forced one puts in place.
    temporaryUnits = MAX_PATH;
    return VerInstallFileW(VIFF_FORCEINSTALL, file, file, from, to, current, temporary, &temporaryUnits) == 0
               ? 1
               : 0;
}
