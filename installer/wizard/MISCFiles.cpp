// _MISCRoutines: files and folders (slots 2, 6, 7, 15, 16, 17, 30, 38, 41, 43).
#include <windows.h>

#include "MISCRoutines.h"
#include "MISCText.h"

namespace {

bool isDotEntry(const WCHAR* name) { return MiscText::Same(name, WTEXT(".")) || MiscText::Same(name, WTEXT("..")); }

bool isFolder(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Slot 7's choice for one file: replace the destination when asked to, else keep it.
int copyReplacingOrNot(_MISCRoutines& self, const WCHAR* name, const WCHAR* source, const WCHAR* destination, BOOL overwrite) {
    WCHAR from[MAX_PATH], to[MAX_PATH];
    if (!MiscText::Join(from, MAX_PATH, source, name) || !MiscText::Join(to, MAX_PATH, destination, name)) return 0;
    if (overwrite) {
        (void)self.ForceDeleteFile(to);
        return CopyFileW(from, to, FALSE) ? 1 : 0;
    }
    return CopyFileW(from, to, TRUE) ? 1 : 0;
}

// Slot 38's choice: the destination is replaced unless it holds the newer version.
int copyWhenNotOlder(_MISCRoutines& self, const WCHAR* name, const WCHAR* source, const WCHAR* destination, BOOL) {
    WCHAR from[MAX_PATH], to[MAX_PATH];
    if (!MiscText::Join(from, MAX_PATH, source, name) || !MiscText::Join(to, MAX_PATH, destination, name)) return 0;
    if (self.CompareFileVersions(name, source, name, destination) == kVersionSecondNewer)
        return CopyFileW(from, to, TRUE) ? 1 : 0;
    (void)self.ForceDeleteFile(to);
    return CopyFileW(from, to, FALSE) ? 1 : 0;
}

}  // namespace

int _MISCRoutines::DeleteFolderTree(const WCHAR* folder, const WCHAR* pattern) {
    if (!folder || !pattern || MiscText::Same(folder, WTEXT("."))) return 0;
    WCHAR before[MAX_PATH] = {};
    if (GetCurrentDirectoryW(MAX_PATH, before) == 0) return 0;
    // A folder that cannot be entered is left alone: the pattern would otherwise be deleted in
    // whatever folder is current.
    if (!SetCurrentDirectoryW(folder)) return 0;
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(pattern, &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (isDotEntry(entry.cFileName)) continue;
            if (isFolder(entry)) {
                (void)DeleteFolderTree(entry.cFileName, pattern);
            } else {
                (void)SetFileAttributesW(entry.cFileName, FILE_ATTRIBUTE_NORMAL);
                (void)DeleteFileW(entry.cFileName);
            }
        } while (FindNextFileW(find, &entry));
        (void)FindClose(find);
    }
    find = FindFirstFileW(WTEXT("*.*"), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!isDotEntry(entry.cFileName) && isFolder(entry)) (void)DeleteFolderTree(entry.cFileName, pattern);
        } while (FindNextFileW(find, &entry));
        (void)FindClose(find);
    }
    (void)SetCurrentDirectoryW(before);
    WCHAR path[MAX_PATH];
    MiscText::Copy(path, MAX_PATH, folder);
    const size_t n = MiscText::Length(path);
    if (n > 0 && path[n - 1] == WTEXT('\\')) path[n - 1] = 0;
    // Fails, unreported, while files that do not match remain.
    (void)RemoveDirectoryW(path);
    return 0;
}

BOOL _MISCRoutines::ForceDeleteFile(const WCHAR* path) {
    if (!path) return FALSE;
    const BOOL normal = SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    const BOOL deleted = DeleteFileW(path);
    return normal && deleted ? TRUE : FALSE;
}

int _MISCRoutines::copyFiles(const WCHAR* pattern, const WCHAR* source, const WCHAR* destination, BOOL removeSource,
                             int (*choose)(_MISCRoutines&, const WCHAR*, const WCHAR*, const WCHAR*, BOOL), BOOL overwrite) {
    if (!pattern || !source || !destination) return 0;
    (void)CreateFolderPath(destination, TRUE);
    WCHAR search[MAX_PATH];
    if (!MiscText::Join(search, MAX_PATH, source, pattern)) return 1;
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(search, &entry);
    if (find == INVALID_HANDLE_VALUE) return 1;
    do {
        if (isFolder(entry)) continue;
        const int copied = choose(*this, entry.cFileName, source, destination, overwrite);
        // The source goes only once its copy stands: removing it after a failed copy would lose
        // the file on both sides.
        if (removeSource && copied) {
            WCHAR from[MAX_PATH];
            if (MiscText::Join(from, MAX_PATH, source, entry.cFileName)) (void)ForceDeleteFile(from);
        }
    } while (FindNextFileW(find, &entry));
    (void)FindClose(find);
    return 1;
}

int _MISCRoutines::CopyMatchingFiles(const WCHAR* pattern, const WCHAR* source, const WCHAR* destination, BOOL overwrite,
                                     BOOL removeSource) {
    return copyFiles(pattern, source, destination, removeSource, copyReplacingOrNot, overwrite);
}

int _MISCRoutines::CopyNewerFiles(const WCHAR* pattern, const WCHAR* source, const WCHAR* destination, BOOL removeSource) {
    return copyFiles(pattern, source, destination, removeSource, copyWhenNotOlder, FALSE);
}

int _MISCRoutines::GetTempFolder(WCHAR* buffer, DWORD chars) {
    if (!buffer || chars == 0) return 1;
    WCHAR temp[MAX_PATH] = {};
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n > 0 && n < MAX_PATH && temp[n - 1] == WTEXT('\\')) temp[n - 1] = 0;
    if (_wcsicmp(temp, m_windowsFolder) == 0) MiscText::Append(temp, MAX_PATH, WTEXT("\\TEMP"));
    MiscText::Copy(buffer, chars, temp);
    (void)CreateFolderPath(buffer, TRUE);
    return 1;
}

BOOL _MISCRoutines::IsFileLocked(const WCHAR* path) {
    HANDLE h = path ? CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                    : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) return TRUE;
    (void)CloseHandle(h);
    return FALSE;
}

DWORD _MISCRoutines::ComputeFileSum(DWORD* sum, const WCHAR* path) {
    if (!sum || !path) return kMiscSumFailed;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kMiscSumFailed;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart == 0) {
        (void)CloseHandle(file);
        return kMiscSumFailed;
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, WTEXT("mapfile"));
    if (mapping && GetLastError() == ERROR_ALREADY_EXISTS) {
        // The name belongs to another caller's file, whose bytes would be summed instead.
        (void)CloseHandle(mapping);
        mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    }
    const auto* bytes = mapping ? static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    DWORD result = kMiscSumFailed;
    if (bytes) {
        DWORD total = DWORD(size.QuadPart);
        for (LONGLONG i = 0; i < size.QuadPart; ++i) total += bytes[i];
        *sum = total;
        result = 0;
        (void)UnmapViewOfFile(bytes);
    }
    if (mapping) (void)CloseHandle(mapping);
    (void)CloseHandle(file);
    return result;
}

BOOL _MISCRoutines::CreateFolderPath(const WCHAR* path, BOOL wholePath) {
    if (!path) return FALSE;
    WCHAR part[MAX_PATH];
    BOOL last = FALSE;
    const size_t n = MiscText::Length(path);
    for (size_t i = 0; i < n; ++i) {
        if (path[i] != WTEXT('\\') || i == 0) continue;
        MiscText::CopyPart(part, MAX_PATH, path, i);
        // A drive's root ("C:") is no folder to make.
        if (i == 2 && part[1] == WTEXT(':')) continue;
        last = CreateDirectoryW(part, nullptr);
    }
    if (wholePath && n > 0 && path[n - 1] != WTEXT('\\')) last = CreateDirectoryW(path, nullptr);
    return last;
}

BOOL _MISCRoutines::FileExists(const WCHAR* path) {
    HANDLE h = path ? CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                    : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    (void)CloseHandle(h);
    return TRUE;
}

BOOL _MISCRoutines::IsFolderEmpty(const WCHAR* folder) {
    WCHAR search[MAX_PATH];
    if (!folder || !MiscText::Copy(search, MAX_PATH, folder) || !MiscText::Append(search, MAX_PATH, WTEXT("*.*"))) return FALSE;
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(search, &entry);
    if (find == INVALID_HANDLE_VALUE) return FALSE;
    bool empty = true;
    do empty = isDotEntry(entry.cFileName);
    while (empty && FindNextFileW(find, &entry));
    (void)FindClose(find);
    return empty ? TRUE : FALSE;
}
