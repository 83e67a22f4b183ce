// The tool-help snapshot of the machine's processes.
#pragma once

#include <windows.h>

#define TH32CS_SNAPHEAPLIST 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPTHREAD 0x00000004
#define TH32CS_SNAPMODULE 0x00000008

typedef struct tagPROCESSENTRY32W {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
} PROCESSENTRY32W, *PPROCESSENTRY32W, *LPPROCESSENTRY32W;
static_assert(sizeof(PROCESSENTRY32W) == 568 && offsetof(PROCESSENTRY32W, th32ParentProcessID) == 32 &&
                  offsetof(PROCESSENTRY32W, szExeFile) == 44,
              "PROCESSENTRY32W of 64-bit Windows");

extern "C" {
// TH32CS_SNAPPROCESS only: the processes running now (th32ProcessID 0 ignored), each with its
// parent's id and its program's file name as GetModuleFileNameW names it, without folder.
// INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER for any other kind. Closed with CloseHandle.
WINBASEAPI HANDLE WINAPI CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
// The first or next entry; FALSE with ERROR_BAD_LENGTH for a dwSize short of the record and
// ERROR_NO_MORE_FILES after the last.
WINBASEAPI BOOL WINAPI Process32FirstW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe);
WINBASEAPI BOOL WINAPI Process32NextW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe);
}

#define PROCESSENTRY32 PROCESSENTRY32W
#define Process32First Process32FirstW
#define Process32Next Process32NextW
