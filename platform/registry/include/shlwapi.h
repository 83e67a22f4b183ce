// The shell's light helpers: deleting a registry key with its whole subtree, and whether a
// path names something.
#pragma once

#include <windows.h>
#include <winreg.h>

extern "C" {
// The subkey and everything below it; ERROR_FILE_NOT_FOUND when it does not exist.
WINBASEAPI DWORD WINAPI SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey);
// A file or a folder.
WINBASEAPI BOOL WINAPI PathFileExistsW(LPCWSTR pszPath);
// The file name part of a path: what follows its last '\', '/' or ':' that is not at the end
// (so "C:\dir\" answers "dir\"); the path itself when it has none; null for a null path.
// Text alone, nothing of the file system asked (plat_shell).
WINBASEAPI LPWSTR WINAPI PathFindFileNameW(LPCWSTR pszPath);
}

#define SHDeleteKey SHDeleteKeyW
#define PathFileExists PathFileExistsW
#define PathFindFileName PathFindFileNameW
