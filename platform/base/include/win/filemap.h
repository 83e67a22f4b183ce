// Read-only file mapping: a view of a whole file that outlives the handles it was made with.
#pragma once

#include "win/types.h"

#define PAGE_READONLY 0x02
#define FILE_MAP_READ 0x0004

#ifdef __cplusplus
extern "C" {
#endif

// PAGE_READONLY over a readable file, sizes 0 (the whole file) and no name only. An empty file
// cannot be mapped (ERROR_FILE_INVALID).
WINBASEAPI HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                            DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                            LPCWSTR lpName);
// FILE_MAP_READ from offset 0; 0 bytes means the whole mapping.
WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);

#ifdef __cplusplus
}
#endif
