// Initialization (INI) files: [section] headers, key=value lines and ';' comments.
//
// A file name without a folder is in the Windows folder. Section and key names compare without
// regard to case and surrounding blanks; a value is returned trimmed and without one pair of
// matching quotes. Lists (section names, key names, section lines) are null-separated with a
// final extra null. A file beginning with a UTF-16LE byte-order mark is read and written as
// UTF-16LE, one with a UTF-8 mark as UTF-8, anything else in the ANSI code page.
//
// Writes replace the whole file in one step (a temporary file renamed over it), serialised
// across processes, so a reader sees the old content or the new and never a mix. Names or
// values holding a line break, a section name holding ']' and a key holding '=' are refused
// with ERROR_INVALID_PARAMETER, since they would turn into other lines of the file.
#pragma once

#include "win/types.h"

extern "C" {
// The value, or lpDefault (trailing blanks dropped) when the key or file is missing. With a
// NULL section: all section names; with a NULL key: the section's key names. Returns the
// characters stored without the terminator: nSize - 1 when a value was cut, nSize - 2 when a
// list was.
WINBASEAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                                 LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
WINBASEAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                                 LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
// The leading decimal digits of the value (a leading '-' negates, "0x" reads as 0); nDefault
// when the key is missing or empty.
WINBASEAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);
WINBASEAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// The section's lines as "key=value" (comments left out); nSize - 2 when cut.
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                                  LPCWSTR lpFileName);
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                                  LPCSTR lpFileName);
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
// Sets a value, adding the section and key as needed. A NULL value removes the key, a NULL key
// the whole section.
WINBASEAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                                  LPCWSTR lpFileName);
WINBASEAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                                  LPCSTR lpFileName);
// Replaces the section's keys with the given null-separated "key=value" lines (its comments
// stay); a NULL list removes the section.
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName);
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);
// A structure of uSizeStruct bytes stored as their upper-case hexadecimal digits followed by
// those of the bytes' sum modulo 256. Reading fills the bytes only from a value of exactly that
// length whose sum agrees: ERROR_BAD_LENGTH or ERROR_INVALID_DATA otherwise.
WINBASEAPI BOOL WINAPI GetPrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                                LPCSTR szFile);
WINBASEAPI BOOL WINAPI WritePrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct,
                                                  UINT uSizeStruct, LPCSTR szFile);

// The same on win.ini in the Windows folder.
WINBASEAPI DWORD WINAPI GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                          LPWSTR lpReturnedString, DWORD nSize);
WINBASEAPI UINT WINAPI GetProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault);
WINBASEAPI BOOL WINAPI WriteProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString);
}
