// A module file's version resource (VS_VERSIONINFO), read as version.dll reads it: the block
// copied whole, then its values found by path ("\\" for the fixed file information,
// "\\VarFileInfo\\Translation", "\\StringFileInfo\\<language><code page>\\<name>").
#pragma once

#include "win/types.h"

#define VS_FFI_SIGNATURE 0xFEEF04BDL

typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

#ifdef __cplusplus
extern "C" {
#endif
// The bytes GetFileVersionInfoA needs for the file's version resource (room for the block and
// for the ANSI copies of its texts); 0 with ERROR_RESOURCE_TYPE_NOT_FOUND when it has none, or
// the loader's error. *lpdwHandle is set to 0.
WINBASEAPI DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
// Copies up to dwLen bytes of it into lpData.
WINBASEAPI BOOL WINAPI GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// The value at the path inside the copied block: *lplpBuffer points into it and *puLen is its
// size in bytes (in characters with the terminator for a text, which is given in the ANSI
// code page). FALSE when the path names nothing.
WINBASEAPI BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);
// The same for UTF-16 names and paths; a text is answered where it lies in the block, *puLen in
// characters with the terminator.
WINBASEAPI DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
WINBASEAPI BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
WINBASEAPI BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);
#ifdef __cplusplus
}
#endif
