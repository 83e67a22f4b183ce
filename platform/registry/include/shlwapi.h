// The shell's light registry helpers: deleting a key with its whole subtree.
#pragma once

#include <windows.h>
#include <winreg.h>

extern "C" {
// The subkey and everything below it; ERROR_FILE_NOT_FOUND when it does not exist.
WINBASEAPI DWORD WINAPI SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey);
}

#define SHDeleteKey SHDeleteKeyW
