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

// Installing a file: VerFindFileW's flags and answers, VerInstallFileW's flags and conditions.
#define VFFF_ISSHAREDFILE 0x0001
#define VFF_CURNEDEST 0x0001
#define VFF_FILEINUSE 0x0002
#define VFF_BUFFTOOSMALL 0x0004
#define VIFF_FORCEINSTALL 0x0001
#define VIFF_DONTDELETEOLD 0x0002
#define VIF_TEMPFILE 0x00000001L
#define VIF_MISMATCH 0x00000002L
#define VIF_SRCOLD 0x00000004L
#define VIF_DIFFLANG 0x00000008L
#define VIF_DIFFCODEPG 0x00000010L
#define VIF_DIFFTYPE 0x00000020L
#define VIF_WRITEPROT 0x00000040L
#define VIF_FILEINUSE 0x00000080L
#define VIF_OUTOFSPACE 0x00000100L
#define VIF_ACCESSVIOLATION 0x00000200L
#define VIF_SHARINGVIOLATION 0x00000400L
#define VIF_CANNOTCREATE 0x00000800L
#define VIF_CANNOTDELETE 0x00001000L
#define VIF_CANNOTRENAME 0x00002000L
#define VIF_CANNOTDELETECUR 0x00004000L
#define VIF_OUTOFMEMORY 0x00008000L
#define VIF_CANNOTREADSRC 0x00010000L
#define VIF_CANNOTREADDST 0x00020000L
#define VIF_BUFFTOOSMALL 0x00040000L
// Where the file is now (szCurDir, empty when nowhere: a shared file is looked for in the system
// folder, szWinDir and szAppDir, another in szAppDir, szWinDir and the system folder) and where it
// belongs (szDestDir: the system folder for a shared file, else szAppDir); the lengths are in
// characters with the terminator, set to what is needed. VFF_CURNEDEST when the two differ.
WINBASEAPI DWORD WINAPI VerFindFileW(DWORD uFlags, LPCWSTR szFileName, LPCWSTR szWinDir, LPCWSTR szAppDir, LPWSTR szCurDir,
                                     PUINT puCurDirLen, LPWSTR szDestDir, PUINT puDestDirLen);
// Copies szSrcDir\szSrcFileName into a temporary file in szDestDir and, unless the installed
// szDestFileName there is newer (VIF_SRCOLD), of another file type (VIF_DIFFTYPE) or read-only
// (VIF_WRITEPROT), puts it in the installed file's place; a refused install keeps the temporary
// file (VIF_TEMPFILE, its name in szTmpFile), which a call with VIFF_FORCEINSTALL and that name
// installs. The copy in szCurDir, when that is another folder, is deleted unless
// VIFF_DONTDELETEOLD. 0 when installed without a condition.
WINBASEAPI DWORD WINAPI VerInstallFileW(DWORD uFlags, LPCWSTR szSrcFileName, LPCWSTR szDestFileName, LPCWSTR szSrcDir,
                                        LPCWSTR szDestDir, LPCWSTR szCurDir, LPWSTR szTmpFile, PUINT puTmpFileLen);
#ifdef __cplusplus
}
#endif
