// Data protection for the current user: CryptProtectData and CryptUnprotectData.
//
// Bytes are sealed with AES-256-GCM under a key of the user's own, kept owner-only in the user's
// profile and made on the first protection; the caller's entropy and the description are bound
// into the seal, so only the same user with the same entropy opens it, and a changed byte
// anywhere makes it fail.
#pragma once

#include <wincrypt.h>

typedef struct _CRYPTPROTECT_PROMPTSTRUCT {
    DWORD cbSize;
    DWORD dwPromptFlags;
    HWND hwndApp;
    LPCWSTR szPrompt;
} CRYPTPROTECT_PROMPTSTRUCT, *PCRYPTPROTECT_PROMPTSTRUCT;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1
#define CRYPTPROTECT_LOCAL_MACHINE 0x4
#define CRYPTPROTECT_AUDIT 0x10


extern "C" {
// pDataOut->pbData comes from LocalAlloc. FALSE with ERROR_INVALID_PARAMETER for missing
// arguments, CRYPTPROTECT_LOCAL_MACHINE (no machine key here), or a key that cannot be made.
WINBASEAPI BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy,
                                        PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                        DATA_BLOB* pDataOut);
// FALSE with NTE_BAD_DATA for a blob that is damaged, another user's, sealed with other entropy,
// or when the user has no key. The description, when asked for, comes from LocalAlloc.
WINBASEAPI BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
                                          PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                          DATA_BLOB* pDataOut);
}
