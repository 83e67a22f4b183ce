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
}

#define SHDeleteKey SHDeleteKeyW
#define PathFileExists PathFileExistsW
