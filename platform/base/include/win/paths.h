// The simulated machine's folders, temporary files, environment, names and path forms.
//
// The calls that fill a caller's buffer return the length stored (without the terminator) when
// it fits, and otherwise the size needed including the terminator, as Windows does.
#pragma once

#include "win/types.h"

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

extern "C" {
// C:\Windows, C:\Windows\System32 (no trailing backslash).
WINBASEAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
WINBASEAPI UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
WINBASEAPI UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
WINBASEAPI UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);
WINBASEAPI UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);

// %TMP%, else %TEMP%, else %USERPROFILE%, else the Windows folder; with a trailing backslash.
WINBASEAPI DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
WINBASEAPI DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
// <path>\<first 3 of prefix><4 hex digits>.TMP into a MAX_PATH buffer. With uUnique 0 the
// number is chosen so that the file is new, and the file is created (owner-only access);
// otherwise the name is only formed. Returns the number used; 0 on failure with
// ERROR_DIRECTORY (no such folder), ERROR_FILE_EXISTS (every number taken),
// ERROR_BUFFER_OVERFLOW (name too long) or the creation error.
WINBASEAPI UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                        LPWSTR lpTempFileName);
WINBASEAPI UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                        LPSTR lpTempFileName);

// Replaces each %NAME% of a known variable; anything else is copied as it is. Returns the
// size of the result including the terminator (whether or not it fit), 0 on failure.
WINBASEAPI DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
WINBASEAPI DWORD WINAPI ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize);
// The process's Windows environment; names are case-insensitive. 0 with
// ERROR_ENVVAR_NOT_FOUND for an unset variable.
WINBASEAPI DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
WINBASEAPI DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
// A NULL value removes the variable. ERROR_INVALID_PARAMETER for an empty name or one with '='.
WINBASEAPI BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
WINBASEAPI BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue);

// *nSize in: buffer size; out: characters stored without the terminator, or on
// ERROR_BUFFER_OVERFLOW the size needed with it.
WINBASEAPI BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
WINBASEAPI BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
// *pcbBuffer in: buffer size; out: characters stored with the terminator, or on
// ERROR_INSUFFICIENT_BUFFER the size needed.
WINBASEAPI BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);
WINBASEAPI BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);

// The fully qualified form of a path against the current directory; *lpFilePart points at the
// last component (NULL when the path ends with a backslash).
WINBASEAPI DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                                         LPWSTR* lpFilePart);
// The short form of an existing file's or folder's path. The machine's volumes keep no 8.3
// names (as a Windows volume with their creation turned off), so the short form is the path
// as given; a path that names nothing fails with ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND, a network path with ERROR_BAD_NETPATH. Both buffers may be one.
WINBASEAPI DWORD WINAPI GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer);
// The current directory starts as the Linux working directory in its Z: form.
WINBASEAPI DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when missing, ERROR_DIRECTORY for a file.
WINBASEAPI BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName);
}
