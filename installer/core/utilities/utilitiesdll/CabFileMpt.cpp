// CCabFileMpt: the cabinet's files, one notification each, through SetupIterateCabinetW.
#include "CabFileMpt.h"

#include <setupapi.h>

#include "RelativePath.h"

namespace {

const int kPathRoom = 259;

// What the notifications of one extraction share.
struct Extraction {
    CXString folder;
    CXString pattern;  // upper case; one-file form only
    bool allFiles = true;
    int code = CCabFileMpt::kNoProblem;
    _CAB_OverwriteFlags policy = CAB_OVERWRITE_NEVER;
    bool matched = false;
    bool stoppedAfterMatch = false;
    bool refusedName = false;
    DWORD writeError = ERROR_SUCCESS;
};

CXString cut(const CXString& text) { return text.GetLength() > kPathRoom ? text.Left(kPathRoom) : text; }

// The date part of a file's last write, as the cabinet keeps dates (local time).
bool lastWriteDate(const CXString& path, WORD& date) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FILETIME local{};
    WORD time = 0;
    return GetFileAttributesExW(path, GetFileExInfoStandard, &data) &&
           FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToDosDateTime(&local, &date, &time);
}

// Whether what sits at path is a symbolic link or another reparse point (a junction), asked of
// its directory entry, which describes the link itself and never what it leads to.
bool isLink(const CXString& path) {
    WIN32_FIND_DATAW entry{};
    const HANDLE found = FindFirstFileW(path, &entry);
    if (found == INVALID_HANDLE_VALUE) return false;
    FindClose(found);
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Whether no folder or file the name passes through below the folder is a link: through one the
// file would be written wherever the link leads, as through a "..".
bool noLinkBelow(const CXString& folder, const WCHAR* name) {
    CXString path = folder;
    const CXString rest(name);
    for (int start = 0; start < rest.GetLength();) {
        int end = start;
        while (end < rest.GetLength() && rest[end] != '\\' && rest[end] != '/') ++end;
        path += WTEXT("\\") + rest.Mid(start, end - start);
        if (isLink(path)) return false;
        start = end + 1;
    }
    return true;
}

UINT fileInCabinet(Extraction& x, FILE_IN_CABINET_INFO_W& file) {
    if (!x.allFiles && x.matched) {
        // The wanted file was the one before.
        x.stoppedAfterMatch = true;
        SetLastError(ERROR_SUCCESS);
        return FILEOP_ABORT;
    }
    if (!StaysInsideFolder(file.NameInCabinet) || !noLinkBelow(x.folder, file.NameInCabinet)) {
        x.refusedName = true;
        return FILEOP_SKIP;
    }
    const CXString destination = cut(x.folder + WTEXT("\\") + file.NameInCabinet);
    const int units = destination.GetLength();
    for (int i = 0; i < units; ++i) file.FullTargetName[i] = destination.GetAt(i);
    file.FullTargetName[units] = 0;
    if (!x.allFiles) {
        CXString upper = destination;
        upper.MakeUpper();
        if (upper.Find(x.pattern) < 0) return FILEOP_SKIP;
        x.matched = true;
        x.code = CCabFileMpt::kNoProblem;
    }
    CXString folders = destination;
    if (!CCabFileMpt::CreateDirectoryW(folders)) {
        x.code = CCabFileMpt::kCannotCreateFolder;
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FILEOP_ABORT;
    }
    const DWORD attributes = GetFileAttributesW(destination);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FILEOP_DOIT;
    if (x.policy == CAB_OVERWRITE_NEVER) return FILEOP_SKIP;
    if (x.policy == CAB_OVERWRITE_ALWAYS) return FILEOP_DOIT;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        x.code = CCabFileMpt::kKeptReadOnly;
        return FILEOP_SKIP;
    }
    WORD existing = 0;
    if (lastWriteDate(destination, existing) && existing < file.DosDate) return FILEOP_DOIT;
    // A read-only file kept earlier still fails the call: a later file kept by its date does not
    // hide it.
    if (x.code != CCabFileMpt::kKeptReadOnly) x.code = CCabFileMpt::kKeptNotOlder;
    return FILEOP_SKIP;
}

UINT CALLBACK notify(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR) {
    Extraction& x = *static_cast<Extraction*>(context);
    if (notification == SPFILENOTIFY_FILEINCABINET)
        return fileInCabinet(x, *reinterpret_cast<FILE_IN_CABINET_INFO_W*>(param1));
    if (notification == SPFILENOTIFY_FILEEXTRACTED) {
        // A file that could not be written fails the call; the others are still unpacked.
        const UINT error = reinterpret_cast<const FILEPATHS_W*>(param1)->Win32Error;
        if (error != ERROR_SUCCESS && x.writeError == ERROR_SUCCESS) x.writeError = error;
    }
    return NO_ERROR;
}

}  // namespace

CCabFileMpt::CCabFileMpt() = default;
CCabFileMpt::CCabFileMpt(const CCabFileMpt&) {}
CCabFileMpt& CCabFileMpt::operator=(const CCabFileMpt&) { return *this; }
CCabFileMpt::~CCabFileMpt() = default;

BOOL CCabFileMpt::ExtractCabFile(CXString& cabinet, CXString& folder, int& result, _CAB_OverwriteFlags policy) {
    return extract(cabinet, folder, nullptr, result, policy);
}

BOOL CCabFileMpt::ExtractCabFile(CXString& cabinet, CXString& folder, CXString& fileName, int& result,
                                 _CAB_OverwriteFlags policy) {
    return extract(cabinet, folder, &fileName, result, policy);
}

BOOL CCabFileMpt::extract(CXString& cabinet, CXString& folder, const CXString* fileName, int& result,
                          _CAB_OverwriteFlags policy) {
    Extraction x;
    x.folder = cut(folder);
    x.allFiles = fileName == nullptr;
    if (fileName != nullptr) {
        x.pattern = cut(*fileName);
        x.pattern.MakeUpper();
    }
    x.code = x.allFiles ? kNoProblem : kFileNotExtracted;
    x.policy = policy;
    SetLastError(ERROR_SUCCESS);
    if (!SetupIterateCabinetW(cabinet, 0, notify, &x) && !x.stoppedAfterMatch) {
        result = x.code == kCannotCreateFolder ? kCannotCreateFolder : int(GetLastError());
        return FALSE;
    }
    if (x.writeError != ERROR_SUCCESS || x.refusedName) {
        result = int(x.writeError != ERROR_SUCCESS ? x.writeError : DWORD(ERROR_BAD_PATHNAME));
        SetLastError(DWORD(result));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    result = x.code;
    return x.code != kCannotCreateFolder && x.code != kFileNotExtracted && x.code != kKeptReadOnly;
}

BOOL CCabFileMpt::CreateDirectoryW(CXString& path) {
    CXString folder = cut(path);
    const int last = folder.ReverseFind(WCHAR('\\'));
    if (last < 0) return FALSE;
    folder = folder.Left(last);
    const DWORD attributes = GetFileAttributesW(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return TRUE;
    BOOL created = FALSE;
    CXString growing;
    int start = 0;
    while (start <= folder.GetLength()) {
        int end = folder.Find(WCHAR('\\'), start);
        if (end < 0) end = folder.GetLength();
        growing += folder.Mid(start, end - start) + WTEXT("\\");
        // A folder that exists, or cannot be made, is passed over.
        if (::CreateDirectoryW(growing, nullptr)) created = TRUE;
        start = end + 1;
    }
    return created;
}
