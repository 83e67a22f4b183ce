// Temporary files with their own position and size, a bounded write retry that asks the user
// (through the renderer's answerer), and their registrations in the registry.
#include "tempfile.h"

#include <winuser.h>

#include <algorithm>
#include <string>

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
}

bool usable(const TempFile* file) { return file && file->handle != INVALID_HANDLE_VALUE && file->writable; }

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

int TempFile_Create(TempFile* file) {
    if (!file) return -1;
    // A file that cannot be deleted stays registered for the next sweep.
    if (file->handle != INVALID_HANDLE_VALUE || file->name[0]) (void)TempFile_Delete(file);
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

int TempFile_Delete(TempFile* file) {
    if (!file) return -1;
    bool ok = true;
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
    DWORD got = 0;
    if (!ReadFile(file->handle, buffer, length, &got, nullptr)) return -1;
    file->position += got;
    return static_cast<int>(got);
}

LONG TempFile_Seek(TempFile* file, LONG offset) {
    if (!usable(file) || offset < 0 || static_cast<DWORD>(offset) > file->size) return -1;
    LONG at = File_Seek(file->handle, offset);
    if (at != offset) return -1;
    file->position = static_cast<DWORD>(at);
    return at;
}

LONG TempFile_SeekEnd(TempFile* file) {
    if (!usable(file)) return -1;
    LONG at = File_SeekEnd(file->handle, 0);
    if (at < 0) return -1;
    file->position = static_cast<DWORD>(at);
    return at;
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
