// The cabinet compression interface (FCI) as Windows' cabinet.dll exports it: the caller's
// callbacks do every file access, so a caller may keep the whole cabinet in memory.
#pragma once

#include <windows.h>

#ifndef DIAMONDAPI
#define DIAMONDAPI __cdecl
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    int erfOper;  // FCIERR_ or FDIERROR_ code of the failed operation
    int erfType;  // the system error behind it, when there is one
    BOOL fError;
} ERF, *PERF;

#define CB_MAX_CHUNK 32768U
#define CB_MAX_DISK 0x7fffffffL
#define CB_MAX_FILENAME 256
#define CB_MAX_CABINET_NAME 256
#define CB_MAX_CAB_PATH 256
#define CB_MAX_DISK_NAME 256

typedef unsigned short TCOMP;
#define tcompMASK_TYPE 0x000F
#define tcompTYPE_NONE 0x0000
#define tcompTYPE_MSZIP 0x0001

typedef enum {
    FCIERR_NONE,
    FCIERR_OPEN_SRC,
    FCIERR_READ_SRC,
    FCIERR_ALLOC_FAIL,
    FCIERR_TEMP_FILE,
    FCIERR_BAD_COMPR_TYPE,
    FCIERR_CAB_FILE,
    FCIERR_USER_ABORT,
    FCIERR_MCI_FAIL,
    FCIERR_CAB_FORMAT_LIMIT,
} FCIERROR;

#define statusFile 0
#define statusFolder 1
#define statusCabinet 2

typedef struct {
    ULONG cb;              // largest cabinet
    ULONG cbFolderThresh;  // largest folder
    UINT cbReserveCFHeader;
    UINT cbReserveCFFolder;
    UINT cbReserveCFData;
    int iCab;   // number of the cabinet in its set, from 1
    int iDisk;
    int fFailOnIncompressible;
    USHORT setID;
    char szDisk[CB_MAX_DISK_NAME];
    char szCab[CB_MAX_CABINET_NAME];
    char szCabPath[CB_MAX_CAB_PATH];
} CCAB, *PCCAB;

typedef void* HFCI;

typedef void*(DIAMONDAPI* PFNFCIALLOC)(ULONG cb);
typedef void(DIAMONDAPI* PFNFCIFREE)(void* memory);
typedef INT_PTR(DIAMONDAPI* PFNFCIOPEN)(LPSTR pszFile, int oflag, int pmode, int* err, void* pv);
typedef UINT(DIAMONDAPI* PFNFCIREAD)(INT_PTR hf, void* memory, UINT cb, int* err, void* pv);
typedef UINT(DIAMONDAPI* PFNFCIWRITE)(INT_PTR hf, void* memory, UINT cb, int* err, void* pv);
typedef int(DIAMONDAPI* PFNFCICLOSE)(INT_PTR hf, int* err, void* pv);
typedef LONG(DIAMONDAPI* PFNFCISEEK)(INT_PTR hf, LONG dist, int seektype, int* err, void* pv);
typedef int(DIAMONDAPI* PFNFCIDELETE)(LPSTR pszFile, int* err, void* pv);
typedef BOOL(DIAMONDAPI* PFNFCIGETNEXTCABINET)(PCCAB pccab, ULONG cbPrevCab, void* pv);
typedef int(DIAMONDAPI* PFNFCIFILEPLACED)(PCCAB pccab, LPSTR pszFile, LONG cbFile, BOOL fContinuation, void* pv);
typedef INT_PTR(DIAMONDAPI* PFNFCIGETOPENINFO)(LPSTR pszName, USHORT* pdate, USHORT* ptime, USHORT* pattribs,
                                               int* err, void* pv);
typedef LONG(DIAMONDAPI* PFNFCISTATUS)(UINT typeStatus, ULONG cb1, ULONG cb2, void* pv);
typedef BOOL(DIAMONDAPI* PFNFCIGETTEMPFILE)(char* pszTempName, int cbTempName, void* pv);

HFCI DIAMONDAPI FCICreate(PERF perf, PFNFCIFILEPLACED pfnfcifp, PFNFCIALLOC pfna, PFNFCIFREE pfnf, PFNFCIOPEN pfnopen,
                          PFNFCIREAD pfnread, PFNFCIWRITE pfnwrite, PFNFCICLOSE pfnclose, PFNFCISEEK pfnseek,
                          PFNFCIDELETE pfndelete, PFNFCIGETTEMPFILE pfnfcigtf, PCCAB pccab, void* pv);
BOOL DIAMONDAPI FCIAddFile(HFCI hfci, LPSTR pszSourceFile, LPSTR pszFileName, BOOL fExecute,
                           PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis, PFNFCIGETOPENINFO pfnfcigoi,
                           TCOMP typeCompress);
BOOL DIAMONDAPI FCIFlushCabinet(HFCI hfci, BOOL fGetNextCab, PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis);
BOOL DIAMONDAPI FCIFlushFolder(HFCI hfci, PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis);
BOOL DIAMONDAPI FCIDestroy(HFCI hfci);

#ifdef __cplusplus
}
#endif
