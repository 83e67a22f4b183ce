// Temporary files with their own position and size, a bounded write retry that asks the user
// (through the renderer's answerer), and their registrations in the registry.
#include "tempfile.h"

#include <winuser.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "drvmem.h"
#include "rd_files.h"
#include "user_prompt.h"
#include "wtext.h"

namespace {

WString& registryRoot() {
    static WString root = kTempRegistryDefaultRoot;
    return root;
}

void resetRecord(TempFile* file) {
    file->handle = INVALID_HANDLE_VALUE;
    file->name[0] = 0;
    file->size = 0;
    file->position = 0;
    file->writable = 0;
    file->memory = nullptr;
    file->capacity = 0;
    file->memoryLimit = 0;
}

bool usable(const TempFile* file) {
    return file && (file->handle != INVALID_HANDLE_VALUE || file->memory) && file->writable;
}

// The first piece of memory a file in memory takes; it doubles as it fills.
constexpr DWORD kMemoryFirst = 64 * 1024;

// root + "TempFile\" + the path with its backslashes as slashes; empty when it does not fit.
WString registrationKey(LPCWSTR fileName) {
    WString key = registryRoot() + WTEXT("TempFile\\");
    if (!fileName) return {};
    WString path = fileName;
    std::replace(path.begin(), path.end(), WTEXT('\\'), WTEXT('/'));
    key += path;
    return key.size() < kTempRegistryKeyMax ? key : WString();
}

WCHAR upperAscii(WCHAR c) { return c >= WTEXT('a') && c <= WTEXT('z') ? WCHAR(c - WTEXT('a') + WTEXT('A')) : c; }

bool sameTextNoCase(const WString& a, const WString& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](WCHAR x, WCHAR y) {
               return upperAscii(x) == upperAscii(y);
           });
}

// Whether a registered path names a file directly inside this machine's temporary folder.
bool insideTempFolder(const WString& path) {
    WCHAR folder[MAX_PATH] = {};
    DWORD n = GetTempPathW(MAX_PATH, folder);
    if (n == 0 || n >= MAX_PATH) return false;
    size_t cut = path.find_last_of(WTEXT("\\/"));
    if (cut == WString::npos) return false;
    WString leaf = path.substr(cut + 1);
    if (leaf.empty() || leaf == WTEXT(".") || leaf == WTEXT("..")) return false;
    return sameTextNoCase(path.substr(0, cut + 1), folder);
}

}  // namespace

int TempFile_Init(TempFile* file, int sweep, HMODULE resourceModule) {
    if (!file) return -1;
    if (sweep) (void)TempRegistry_Sweep();  // left-overs that cannot be swept wait for the next start
    resetRecord(file);
    file->resourceModule = resourceModule;
    return 0;
}

namespace {

// The file of the temporary folder, empty and registered.
int makeFile(TempFile* file) {
    // Job data stays in the temporary folder under a name nobody can guess or read.
    if (!Temp_MakePrivateName(file->name, nullptr)) {
        file->name[0] = 0;
        return -1;
    }
    file->handle = CreateFileW(file->name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file->handle == INVALID_HANDLE_VALUE) {
        DeleteFileW(file->name);
        file->name[0] = 0;
        return -1;
    }
    (void)TempRegistry_Add(file->name);  // unregistered, a crashed job's file is only not swept
    file->size = 0;
    file->position = 0;
    file->writable = 1;
    return 0;
}

// A file in memory moves into a file of the temporary folder, its place kept.
int spill(TempFile* file) {
    BYTE* bytes = file->memory;
    const DWORD size = file->size, position = file->position;
    file->memory = nullptr;
    file->capacity = 0;
    int rc = makeFile(file);
    if (rc == 0 && size && TempFile_Write(file, bytes, size) != static_cast<int>(size)) rc = -1;
    if (rc == 0 && TempFile_Seek(file, static_cast<LONG>(position)) != static_cast<LONG>(position)) rc = -1;
    Mem_Free(bytes);
    if (rc) file->writable = 0;
    return rc;
}

// Room in memory for `end` bytes: false when the file is to go onto the disk instead.
bool memoryRoom(TempFile* file, DWORD end) {
    if (end > file->memoryLimit) return false;
    if (end <= file->capacity) return true;
    DWORD grown = file->capacity;
    while (grown < end) grown = grown > file->memoryLimit / 2 ? file->memoryLimit : grown * 2;
    auto* bigger = static_cast<BYTE*>(Mem_Alloc(grown));
    if (!bigger) return false;
    std::memcpy(bigger, file->memory, file->size);
    Mem_Free(file->memory);
    file->memory = bigger;
    file->capacity = grown;
    return true;
}

}  // namespace

int TempFile_Create(TempFile* file) {
    if (!file) return -1;
    // A file that cannot be deleted stays registered for the next sweep.
    if (file->handle != INVALID_HANDLE_VALUE || file->name[0] || file->memory) (void)TempFile_Delete(file);
    return makeFile(file);
}

int TempFile_CreateInMemory(TempFile* file, DWORD limit) {
    if (!file) return -1;
    if (file->handle != INVALID_HANDLE_VALUE || file->name[0] || file->memory) (void)TempFile_Delete(file);
    const DWORD first = std::min(limit, kMemoryFirst);
    file->memory = first ? static_cast<BYTE*>(Mem_Alloc(first)) : nullptr;
    if (!file->memory) return makeFile(file);
    file->capacity = first;
    file->memoryLimit = limit;
    file->size = 0;
    file->position = 0;
    file->writable = 1;
    return 0;
}

int TempFile_Delete(TempFile* file) {
    if (!file) return -1;
    bool ok = true;
    if (file->memory) Mem_Free(file->memory);
    if (file->handle != INVALID_HANDLE_VALUE && !CloseHandle(file->handle)) ok = false;
    if (file->name[0]) {
        if (DeleteFileW(file->name))
            (void)TempRegistry_Remove(file->name);  // a stale key is dropped by the next sweep
        else
            ok = false;
    }
    TempFile_Init(file, 0, file->resourceModule);
    return ok ? 0 : -1;
}

int TempFile_State(const TempFile* file) { return usable(file) ? 1 : -1; }

int TempFile_AskRetry(const TempFile* file) {
    if (!file) return IDCANCEL;
    WCHAR drive = WTEXT(' ');
    if (file->name[0] && file->name[1] == WTEXT(':')) drive = upperAscii(file->name[0]);
    return Prompt_Ask({PromptKind::TempWriteFailed, file->resourceModule, drive, 0});
}

int TempFile_Write(TempFile* file, const void* data, DWORD length) {
    if (!usable(file) || (!data && length)) return -1;
    if (length == 0) return 0;
    if (file->memory) {
        const unsigned long long end = static_cast<unsigned long long>(file->position) + length;
        if (end <= file->memoryLimit && memoryRoom(file, static_cast<DWORD>(end))) {
            std::memcpy(file->memory + file->position, data, length);
            file->position = static_cast<DWORD>(end);
            if (file->position > file->size) file->size = file->position;
            return static_cast<int>(length);
        }
        if (spill(file)) return -1;
    }
    const BYTE* at = static_cast<const BYTE*>(data);
    DWORD total = 0;
    for (int retries = 0;; ++retries) {
        DWORD written = 0;
        BOOL ok = WriteFile(file->handle, at, length, &written, nullptr);
        written = std::min(written, length);
        file->position += written;
        if (file->position > file->size) file->size = file->position;
        total += written;
        if (ok && written == length) return static_cast<int>(total);
        at += written;
        length -= written;
        if (retries == kTempWriteRetries || TempFile_AskRetry(file) != IDOK) {
            // The user gave up (or no one could be asked): the file is dead for the job.
            file->writable = 0;
            return -1;
        }
        if (File_Seek(file->handle, static_cast<LONG>(file->position)) != static_cast<LONG>(file->position))
            return -1;
    }
}

int TempFile_Read(TempFile* file, void* buffer, DWORD length) {
    if (!usable(file) || (!buffer && length)) return -1;
    if (length == 0) return 0;
    if (static_cast<unsigned long long>(file->position) + length > file->size) return -1;
    if (file->memory) {
        std::memcpy(buffer, file->memory + file->position, length);
        file->position += length;
        return static_cast<int>(length);
    }
    DWORD got = 0;
    if (!ReadFile(file->handle, buffer, length, &got, nullptr)) {
        // The file's own pointer goes back to `position`, which the seeks below rely on.
        (void)File_Seek(file->handle, static_cast<LONG>(file->position));
        return -1;
    }
    file->position += got;
    return static_cast<int>(got);
}

// The file's pointer always stands at `position` (every read and write moves both alike), so a
// seek to where the file already is costs no call; the page store seeks before each piece it
// reads or writes.
LONG TempFile_Seek(TempFile* file, LONG offset) {
    if (!usable(file) || offset < 0 || static_cast<DWORD>(offset) > file->size) return -1;
    if (static_cast<DWORD>(offset) == file->position) return offset;
    if (file->memory) {
        file->position = static_cast<DWORD>(offset);
        return offset;
    }
    LONG at = File_Seek(file->handle, offset);
    if (at != offset) {
        (void)File_Seek(file->handle, static_cast<LONG>(file->position));
        return -1;
    }
    file->position = static_cast<DWORD>(at);
    return at;
}

// Nobody else opens the file (it is made without sharing), so its end is the highest offset
// written.
LONG TempFile_SeekEnd(TempFile* file) {
    if (!usable(file)) return -1;
    return TempFile_Seek(file, static_cast<LONG>(file->size));
}

LONG TempFile_Size(const TempFile* file) { return usable(file) ? static_cast<LONG>(file->size) : -1; }

int TempRegistry_SetRoot(LPCWSTR path) {
    if (!path) return -1;
    WString root = path;
    if (!root.empty() && root.back() != WTEXT('\\')) root += WTEXT('\\');
    if (root.size() > kTempRegistryRootMax) return -1;
    registryRoot() = root;
    return 0;
}

LPCWSTR TempRegistry_GetRoot() { return registryRoot().c_str(); }

int TempRegistry_Add(LPCWSTR fileName) {
    WString key = registrationKey(fileName);
    if (key.empty()) return -1;
    HKEY handle = nullptr;
    if (RegCreateKeyW(HKEY_LOCAL_MACHINE, key.c_str(), &handle) != ERROR_SUCCESS) return -1;
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    WCHAR stamp[64] = {};
    int n = wsprintfW(stamp, WTEXT("[%04d,%02d/%02d,%02d:%02d:%02d]"), now.wYear, now.wMonth, now.wDay, now.wHour,
                      now.wMinute, now.wSecond);
    LSTATUS set = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(stamp),
                                 static_cast<DWORD>((n + 1) * sizeof(WCHAR)));
    RegCloseKey(handle);
    return set == ERROR_SUCCESS ? 0 : -1;
}

int TempRegistry_Remove(LPCWSTR fileName) {
    WString key = registrationKey(fileName);
    if (key.empty()) return -1;
    return RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str()) == ERROR_SUCCESS ? 0 : -1;
}

int TempRegistry_Sweep() {
    WString listKey = registryRoot() + WTEXT("TempFile");
    HKEY list = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, listKey.c_str(), 0, KEY_ALL_ACCESS, &list) != ERROR_SUCCESS) return -1;
    int result = 0;
    for (DWORD index = 0;;) {
        WCHAR sub[MAX_PATH + 1] = {};
        LSTATUS e = RegEnumKeyW(list, index, sub, MAX_PATH + 1);
        if (e == ERROR_NO_MORE_ITEMS) break;
        if (e != ERROR_SUCCESS) {
            result = -1;
            break;
        }
        WString path = sub;
        std::replace(path.begin(), path.end(), WTEXT('/'), WTEXT('\\'));
        bool dropKey = true;
        if (insideTempFolder(path)) {
            HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            // A file another job holds open cannot be opened: only its key goes.
            if (f != INVALID_HANDLE_VALUE) {
                CloseHandle(f);
                dropKey = DeleteFileW(path.c_str()) != FALSE;
            }
        }
        if (!dropKey) {
            ++index;
            continue;
        }
        if (RegDeleteKeyW(list, sub) != ERROR_SUCCESS) {
            result = -1;
            break;
        }
        index = 0;
    }
    RegCloseKey(list);
    return result;
}

int Dir_Create(HMODULE resourceModule, LPCWSTR path) {
    if (CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return Prompt_Ask({PromptKind::FolderFailed, resourceModule, WTEXT(' '), 0}) == IDOK ? -1 : -2;
}

int Dir_CreatePath(HMODULE resourceModule, LPCWSTR path) {
    if (!path || !path[0]) return 0;
    auto isSeparator = [](WCHAR c) { return c == WTEXT('\\') || c == WTEXT('/') || c == WTEXT('\u00A5'); };
    WString text = path;
    size_t i = 0;
    int skip = 0;  // separators still to pass without creating anything
    if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
        i = 2;
        skip = 2;  // after the server and after the share name
    } else if (isSeparator(text[0])) {
        i = 1;
    } else if (text.size() >= 2 && text[1] == WTEXT(':')) {
        i = 2;
        if (text.size() > 2 && isSeparator(text[2])) i = 3;
    }
    int result = 0;
    for (; i < text.size(); ++i) {
        if (!isSeparator(text[i])) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        result = Dir_Create(resourceModule, text.substr(0, i).c_str());
        if (result != 0) return result;
    }
    if (!isSeparator(text.back())) result = Dir_Create(resourceModule, path);
    return result;
}
