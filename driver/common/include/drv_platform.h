// Helpers over platform services: the driver's shared-documents folders, file age, the
// browser's protected mode, the job-account server's presence and the user's name.
#pragma once

#include <windows.h>

struct DddHandle;

// The driver's folder in the shared documents (kind 0) or its kind 1-3 subfolder; 1, or 0
// for another kind, a missing string or a path not shorter than `maximum`.
[[nodiscard]] int Path_GetSpecialFolder(WORD kind, WCHAR* path, WORD maximum);
// Kind 1 with a trailing backslash, in a new block; null on failure.
WCHAR* Path_GetSpecialFolderSlash();
// 1 when the file was last written at least `seconds` before now.
[[nodiscard]] int File_IsOlderThan(LPCWSTR path, DWORD seconds);
// Whether this process runs in the browser's protected mode (0 when the browser is absent).
[[nodiscard]] int Ie_IsProtectedMode();
// The same, asking the module of that name (for tests).
[[nodiscard]] int Ie_IsProtectedModeIn(LPCWSTR moduleName);
// 1 with *flag telling whether the job-account server can be created; 0 for a null argument.
[[nodiscard]] int JobAccountServer_IsAvailable(DddHandle* description, int* flag);
// The user's name, or the logon default for the service account, or "UnknownUser".
void User_GetName(WCHAR* buffer, DWORD* size);

// A file name that may be opened as a file: not null, not empty and not a named pipe
// ("\\.\pipe\..."), which a device-mode setting could otherwise make the driver write into.
// Whether the file exists is the caller's question.
[[nodiscard]] int Path_IsUsableFile(LPCWSTR path);
// Reads the whole file of the ANSI path: 0 when every byte was read, kFileMissing when neither
// the file nor its folder exists, kFileUnreadable for any other failure (a null path included).
inline constexpr int kFileMissing = -2, kFileUnreadable = -1;
[[nodiscard]] int File_ReadAll(LPCSTR path);
// LoadLibraryW with the module's activation context active, so a library the driver loads binds
// the same common controls as the driver's own windows; null with the loader's last error.
HMODULE Isolation_LoadLibrary(LPCWSTR path);
