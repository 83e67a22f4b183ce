// The process status calls: a process's module file names.
#pragma once

#include <windows.h>

extern "C" {
// The full Windows path of the program of the process (hModule null; another module of the
// calling process by its handle), cut to nSize - 1 characters; the length written, 0 when the
// process's program cannot be read (ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED).
WINBASEAPI DWORD WINAPI GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
WINBASEAPI DWORD WINAPI K32GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
}

#define GetModuleFileNameEx GetModuleFileNameExW
