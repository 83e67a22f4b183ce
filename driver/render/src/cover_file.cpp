// Opening and reading the prepared cover sheet's file.
#include "cover_file.h"

#include "ddd_access.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "rd_files.h"
#include "wtext.h"

namespace {

inline constexpr WORD kEntryCoverFile = 28;

}  // namespace

HANDLE CoverFile_OpenIn(LPCWSTR directory, LPCWSTR name) {
    if (!directory || !name || !name[0]) return INVALID_HANDLE_VALUE;
    const WString path = WString(directory) + name;
    if (path.size() >= MAX_PATH) return INVALID_HANDLE_VALUE;
    return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CoverFile_Open(DrvPdev* pdev) {
    if (!pdev) return INVALID_HANDLE_VALUE;
    WCHAR* directory = Driver_GetDirectory(pdev->printer);
    WCHAR* name = nullptr;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (directory && Ddd_GetString(pdev->dddMain, kEntryCoverFile, 0, &name) == kDddOk)
        file = CoverFile_OpenIn(directory, name);
    Mem_Free(name);
    Mem_Free(directory);
    return file;
}

int CoverFile_Read(HANDLE file, DWORD max, BYTE* buffer) {
    if (file == INVALID_HANDLE_VALUE || !file) return -1;
    DWORD total = 0;
    bool failed = !buffer || max == 0;
    while (!failed && total < max) {
        const DWORD piece = max - total < kCoverFilePiece ? max - total : kCoverFilePiece;
        DWORD got = 0;
        if (!ReadFile(file, buffer + total, piece, &got, nullptr)) failed = true;
        total += got;
        if (got < piece) break;  // the file's end
    }
    if (failed || total == 0) {
        CloseHandle(file);
        return failed ? -1 : 0;
    }
    return int(total);
}
