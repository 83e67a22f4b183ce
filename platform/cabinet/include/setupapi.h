// SetupAPI's cabinet iteration as Windows' setupapi.dll exports it: the caller's callback is told
// of the cabinet and of each file in it, and decides file by file whether and where it is written.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UINT(CALLBACK* PSP_FILE_CALLBACK_W)(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR Param2);

#define SPFILENOTIFY_CABINETINFO 0x00000010
#define SPFILENOTIFY_FILEINCABINET 0x00000011
#define SPFILENOTIFY_NEEDNEWCABINET 0x00000012
#define SPFILENOTIFY_FILEEXTRACTED 0x00000013

// Answers to SPFILENOTIFY_FILEINCABINET.
#define FILEOP_ABORT 0
#define FILEOP_DOIT 1
#define FILEOP_SKIP 2

typedef struct _CABINET_INFO_W {
    PCWSTR CabinetPath;
    PCWSTR CabinetFile;
    PCWSTR DiskName;
    USHORT SetId;
    USHORT CabinetNumber;
} CABINET_INFO_W, *PCABINET_INFO_W;

typedef struct _FILE_IN_CABINET_INFO_W {
    PCWSTR NameInCabinet;
    DWORD FileSize;
    DWORD Win32Error;
    WORD DosDate;
    WORD DosTime;
    WORD DosAttribs;
    WCHAR FullTargetName[MAX_PATH];
} FILE_IN_CABINET_INFO_W, *PFILE_IN_CABINET_INFO_W;

typedef struct _FILEPATHS_W {
    PCWSTR Target;
    PCWSTR Source;
    UINT Win32Error;
    DWORD Flags;
} FILEPATHS_W, *PFILEPATHS_W;

// Iterates a cabinet file: SPFILENOTIFY_CABINETINFO first (Param1 a CABINET_INFO_W), then for
// each file SPFILENOTIFY_FILEINCABINET (Param1 a FILE_IN_CABINET_INFO_W, Param2 the cabinet's
// path). FILEOP_DOIT writes the file to FullTargetName, whose folder must exist, and is followed
// by SPFILENOTIFY_FILEEXTRACTED (Param1 a FILEPATHS_W whose Win32Error tells how the writing
// went); FILEOP_SKIP goes on; FILEOP_ABORT ends the iteration with FALSE and the error the
// callback set. A nonzero answer to the other notifications ends it with FALSE and that error.
// A file is written whole or not at all, owner-only, with the cabinet's date and time; one that
// exists and is read-only is not replaced (ERROR_ACCESS_DENIED). A cabinet that cannot be read
// gives FALSE with ERROR_FILE_NOT_FOUND (missing) or ERROR_INVALID_DATA (no cabinet, or damaged).
WINBASEAPI BOOL WINAPI SetupIterateCabinetW(PCWSTR CabinetFile, DWORD Reserved, PSP_FILE_CALLBACK_W MsgHandler,
                                            PVOID Context);

#ifdef __cplusplus
}
#endif
