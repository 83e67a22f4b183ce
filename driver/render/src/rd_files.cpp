// Files by handle, temporary names, the driver's folder and module paths, bounded texts.
#include "rd_files.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <winspool.h>

#include "ddd_access.h"
#include "printer_info.h"
#include "drvmem.h"
#include "wtext.h"

HANDLE File_Open(LPCWSTR name, DWORD flags) {
    if (!name) return INVALID_HANDLE_VALUE;
    DWORD access = (flags & kFileReadOnly) ? GENERIC_READ : (GENERIC_READ | GENERIC_WRITE);
    DWORD disposition = (flags & kFileCreate) ? CREATE_ALWAYS : OPEN_ALWAYS;
    return CreateFileW(name, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int File_Close(HANDLE file) {
    if (file == INVALID_HANDLE_VALUE) return 0;
    return CloseHandle(file) ? 1 : 0;
}

namespace {

// ReadFile or WriteFile with the helpers' rules for the invalid handle, count 0 and null buffers.
template <typename Buffer, typename Call>
int transfer(HANDLE file, Buffer buffer, DWORD count, DWORD* done, Call call) {
    if (done) *done = 0;
    if (file == INVALID_HANDLE_VALUE) return 0;
    if (count == 0) return 1;
    if (!buffer) return 0;
    DWORD n = 0;
    BOOL ok = call(file, buffer, count, &n, nullptr);
    if (done) *done = ok ? n : 0;
    return ok ? 1 : 0;
}

}  // namespace

int File_Read(HANDLE file, void* buffer, DWORD count, DWORD* countRead) {
    return transfer(file, buffer, count, countRead, ReadFile);
}

int File_Write(HANDLE file, const void* buffer, DWORD count, DWORD* countWritten) {
    return transfer(file, buffer, count, countWritten, WriteFile);
}

namespace {

LONG seekFrom(HANDLE file, LONG offset, DWORD method) {
    if (file == INVALID_HANDLE_VALUE) return -1;
    SetLastError(ERROR_SUCCESS);
    DWORD at = SetFilePointer(file, offset, nullptr, method);
    if (at == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return -1;
    return static_cast<LONG>(at);
}

using FolderQuery = bool (*)(WCHAR* folder);

bool tempFolder(WCHAR* folder) {
    DWORD n = GetTempPathW(MAX_PATH, folder);
    return n > 0 && n < MAX_PATH;
}
bool windowsFolder(WCHAR* folder) {
    UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
    return n > 0 && n < MAX_PATH;
}
bool systemFolder(WCHAR* folder) {
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return n > 0 && n < MAX_PATH;
}
bool currentFolder(WCHAR* folder) {
    DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
    return n > 0 && n < MAX_PATH;
}

bool nameIn(FolderQuery query, WCHAR* name, LPCWSTR prefix) {
    WCHAR folder[MAX_PATH] = {};
    return query(folder) && GetTempFileNameW(folder, prefix, 0, name) != 0;
}

}  // namespace

LONG File_Seek(HANDLE file, LONG offset) { return seekFrom(file, offset, FILE_BEGIN); }
LONG File_SeekEnd(HANDLE file, LONG offset) { return seekFrom(file, offset, FILE_END); }

int Temp_MakeName(WCHAR* name, LPCWSTR prefix) {
    if (!name) return 0;
    if (!prefix) prefix = kTempDefaultPrefix;
    for (FolderQuery query : {tempFolder, windowsFolder, systemFolder, currentFolder})
        if (nameIn(query, name, prefix)) return 1;
    Text_CopyBounded(name, kTempFixedName, MAX_PATH);
    return 1;
}

int Temp_MakeDefaultName(WCHAR* name) { return Temp_MakeName(name, nullptr); }

int Temp_MakePrivateName(WCHAR* name, LPCWSTR prefix) {
    if (!name) return 0;
    return nameIn(tempFolder, name, prefix ? prefix : kTempDefaultPrefix) ? 1 : 0;
}

HANDLE Spool_UseHandle(HANDLE printer) { return printer; }
int Spool_IsOpen(HANDLE printer) { return printer ? 1 : 0; }

WCHAR* Driver_GetDirectory(HANDLE printer) {
    BYTE* info = PrinterDriver_GetInfo(printer, 2);
    if (!info) return nullptr;
    const WCHAR* path = reinterpret_cast<DRIVER_INFO_2W*>(info)->pDriverPath;
    WCHAR* result = nullptr;
    if (path) {
        // The directory ends at the last backslash before the first ".DLL".
        WString text = path, upper = path;
        for (auto& c : upper)
            if (c >= WTEXT('a') && c <= WTEXT('z')) c = static_cast<WCHAR>(c - WTEXT('a') + WTEXT('A'));
        size_t dll = upper.find(WTEXT(".DLL"));
        size_t slash = dll == WString::npos ? WString::npos : text.rfind(WTEXT('\\'), dll);
        if (slash != WString::npos) {
            result = static_cast<WCHAR*>(Mem_Alloc((slash + 2) * sizeof(WCHAR)));
            if (result) std::copy_n(text.data(), slash + 1, result);
        }
    }
    Mem_Free(info);
    return result;
}

WCHAR* Driver_GetModulePath(HANDLE printer, WORD n) {
    WCHAR* directory = Driver_GetDirectory(printer);
    if (!directory) return nullptr;
    WCHAR* result = nullptr;
    if (DddHandle* description = Ddd_Open(printer)) {
        WCHAR* module = nullptr;
        if (Ddd_GetModuleName(description->main, n, &module) == 0 && module) {
            size_t a = std::char_traits<WCHAR>::length(directory);
            size_t b = std::char_traits<WCHAR>::length(module);
            result = static_cast<WCHAR*>(Mem_Alloc((a + b + 1) * sizeof(WCHAR)));
            if (result) {
                std::copy_n(directory, a, result);
                std::copy_n(module, b, result + a);
            }
        }
        Mem_Free(module);
        Ddd_Close(description);
    }
    Mem_Free(directory);
    return result;
}

void Text_CopyBounded(WCHAR* destination, const WCHAR* source, size_t n) {
    if (!destination || n == 0) return;
    size_t i = 0;
    if (source)
        for (; i + 1 < n && source[i]; ++i) destination[i] = source[i];
    std::fill(destination + i, destination + n, WTEXT('\0'));
}

int Text_AnsiToWideBytes(WCHAR* destination, int capacityBytes, int* bytesOut, LPCSTR source, int sourceLength) {
    int units = MultiByteToWideChar(CP_ACP, 0, source, sourceLength, destination, capacityBytes / 2);
    int bytes = units > 0 ? units * 2 : 0;
    if (bytesOut) *bytesOut = bytes;
    return bytes;
}

WCHAR* Text_AnsiToWideFixed(WCHAR* destination, LPCSTR text, int n) {
    if (!destination || !text) return destination;
    if (n < 1) n = static_cast<int>(std::strlen(text)) + 1;
    // Converted whole first: a conversion into too small a buffer would give nothing at all.
    int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    WString whole(static_cast<size_t>(needed > 0 ? needed : 1), WTEXT('\0'));
    if (needed > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, whole.data(), needed);
    Text_CopyBounded(destination, whole.c_str(), static_cast<size_t>(n));
    return destination;
}

void Devmode_CopyNdev(DrvDevmode* destination, const DrvDevmode* source) {
    if (!destination || !source) return;
    std::memcpy(reinterpret_cast<BYTE*>(destination) + kDrvNdevOffset,
                reinterpret_cast<const BYTE*>(source) + kDrvNdevOffset, kDrvNdevSize);
}
