// File mappings: views of a file or of memory that outlive the handles they were made with,
// read-only or writable, unnamed or named (a named object of the host root, which every process
// of the machine that creates or opens the name shares).
#pragma once

#include "win/types.h"

#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

#ifdef __cplusplus
extern "C" {
#endif

// PAGE_READONLY over a readable file, PAGE_READWRITE over one opened for reading and writing,
// or over memory (INVALID_HANDLE_VALUE) of the given size. Size 0 maps the whole file; a larger
// size grows a file mapped writable (a read-only mapping cannot, ERROR_NOT_ENOUGH_MEMORY). An
// empty file cannot be mapped (ERROR_FILE_INVALID). A name that exists already answers its own
// mapping, whatever this call asked for, with ERROR_ALREADY_EXISTS.
WINBASEAPI HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                            DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                            LPCWSTR lpName);
// The named mapping; ERROR_FILE_NOT_FOUND when no process holds the name, ERROR_ACCESS_DENIED
// for FILE_MAP_WRITE on a read-only one.
WINBASEAPI HANDLE WINAPI OpenFileMappingW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// FILE_MAP_READ, or FILE_MAP_WRITE (ERROR_ACCESS_DENIED on a read-only mapping), from an offset
// that is a multiple of 65536; 0 bytes means to the mapping's end.
WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
// Writes the view's changed pages (0 bytes: to the view's end) to its file.
WINBASEAPI BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush);
WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);

#ifdef __cplusplus
}
#endif
