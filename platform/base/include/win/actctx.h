// Activation contexts: a context made from a module's manifest resource, and each thread's stack
// of the contexts it has activated.
//
// There is no side-by-side assembly store on this machine and nothing here loads one version
// of an assembly rather than another: the suite's modules bind the one platform layer there is.
// A context records the identity its manifest declares and the assemblies it depends on, and
// activating it makes that record the thread's current context, so code that must run "inside
// the module's context" runs with the same activations and the same failures as on Windows.
#pragma once

#include "win/types.h"

typedef struct tagACTCTXW {
    ULONG cbSize;
    DWORD dwFlags;
    LPCWSTR lpSource;
    USHORT wProcessorArchitecture;
    LANGID wLangId;
    LPCWSTR lpAssemblyDirectory;
    LPCWSTR lpResourceName;
    LPCWSTR lpApplicationName;
    HMODULE hModule;
} ACTCTXW, *PACTCTXW;
typedef const ACTCTXW* PCACTCTXW;
static_assert(sizeof(ACTCTXW) == 56, "ACTCTXW is 56 bytes on 64-bit Windows");
static_assert(offsetof(ACTCTXW, lpSource) == 8 && offsetof(ACTCTXW, wProcessorArchitecture) == 16 &&
                  offsetof(ACTCTXW, wLangId) == 18 && offsetof(ACTCTXW, lpAssemblyDirectory) == 24 &&
                  offsetof(ACTCTXW, lpResourceName) == 32 && offsetof(ACTCTXW, lpApplicationName) == 40 &&
                  offsetof(ACTCTXW, hModule) == 48,
              "ACTCTXW field offsets");

#define ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID 0x00000001
#define ACTCTX_FLAG_LANGID_VALID 0x00000002
#define ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID 0x00000004
#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x00000008
#define ACTCTX_FLAG_SET_PROCESS_DEFAULT 0x00000010
#define ACTCTX_FLAG_APPLICATION_NAME_VALID 0x00000020
#define ACTCTX_FLAG_SOURCE_IS_ASSEMBLYREF 0x00000040
#define ACTCTX_FLAG_HMODULE_VALID 0x00000080

#define DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION 0x00000001

// What QueryActCtxW and FindActCtxSectionStringW answer about a context.
#define QUERY_ACTCTX_FLAG_USE_ACTIVE_ACTCTX 0x00000004
#define QUERY_ACTCTX_FLAG_ACTCTX_IS_HMODULE 0x00000008
#define QUERY_ACTCTX_FLAG_ACTCTX_IS_ADDRESS 0x00000010
#define QUERY_ACTCTX_FLAG_NO_ADDREF 0x80000000
#define ActivationContextBasicInformation 1
typedef struct _ACTIVATION_CONTEXT_BASIC_INFORMATION {
    HANDLE hActCtx;
    DWORD dwFlags;
} ACTIVATION_CONTEXT_BASIC_INFORMATION;
static_assert(sizeof(ACTIVATION_CONTEXT_BASIC_INFORMATION) == 16, "ACTIVATION_CONTEXT_BASIC_INFORMATION");

#define FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX 0x00000001
#define ACTIVATION_CONTEXT_SECTION_ASSEMBLY_INFORMATION 1
#define ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION 2
#define ACTIVATION_CONTEXT_SECTION_WINDOW_CLASS_REDIRECTION 3
#define ERROR_SXS_SECTION_NOT_FOUND 14003L
#define ERROR_SXS_KEY_NOT_FOUND 14007L
typedef struct tagACTCTX_SECTION_KEYED_DATA_ASSEMBLY_METADATA {
    PVOID lpInformation;
    PVOID lpSectionBase;
    ULONG ulSectionLength;
    PVOID lpSectionGlobalDataBase;
    ULONG ulSectionGlobalDataLength;
} ACTCTX_SECTION_KEYED_DATA_ASSEMBLY_METADATA;
typedef struct tagACTCTX_SECTION_KEYED_DATA {
    ULONG cbSize;
    ULONG ulDataFormatVersion;
    PVOID lpData;
    ULONG ulLength;
    PVOID lpSectionGlobalData;
    ULONG ulSectionGlobalDataLength;
    PVOID lpSectionBase;
    ULONG ulSectionTotalLength;
    HANDLE hActCtx;
    ULONG ulAssemblyRosterIndex;
    ULONG ulFlags;
    ACTCTX_SECTION_KEYED_DATA_ASSEMBLY_METADATA AssemblyMetadata;
} ACTCTX_SECTION_KEYED_DATA, *PACTCTX_SECTION_KEYED_DATA;
static_assert(sizeof(ACTCTX_SECTION_KEYED_DATA) == 112 && offsetof(ACTCTX_SECTION_KEYED_DATA, hActCtx) == 56 &&
                  offsetof(ACTCTX_SECTION_KEYED_DATA, ulFlags) == 68,
              "ACTCTX_SECTION_KEYED_DATA of 64-bit Windows");

// The manifest resources a module carries (type RT_MANIFEST): the one a program's loader reads,
// the one a library's isolation-aware calls read, and the one for such a library without
// static imports.
#define CREATEPROCESS_MANIFEST_RESOURCE_ID MAKEINTRESOURCEW(1)
#define ISOLATIONAWARE_MANIFEST_RESOURCE_ID MAKEINTRESOURCEW(2)
#define ISOLATIONAWARE_NOSTATICIMPORT_MANIFEST_RESOURCE_ID MAKEINTRESOURCEW(3)

#define ERROR_SXS_CANT_GEN_ACTCTX 14001L
#define ERROR_SXS_EARLY_DEACTIVATION 14084L
#define ERROR_SXS_INVALID_DEACTIVATION 14085L

// The structured exceptions DeactivateActCtx raises (see there).
#define STATUS_SXS_EARLY_DEACTIVATION 0xC015000FUL
#define STATUS_SXS_INVALID_DEACTIVATION 0xC0150010UL

extern "C" {
// A context from the manifest resource lpResourceName (RESOURCE_NAME_VALID; without it resource
// 1) of the module hModule (HMODULE_VALID) or of the module file lpSource, loaded for its
// resources only; LANGID_VALID picks the manifest's language as FindResourceExW does. One
// reference, released with ReleaseActCtx. INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER
// (no request, a short cbSize, unknown flags, no source), ERROR_RESOURCE_DATA_NOT_FOUND /
// _TYPE_NOT_FOUND / _NAME_NOT_FOUND / _LANG_NOT_FOUND (the module has no such manifest),
// ERROR_SXS_CANT_GEN_ACTCTX (the manifest is not a well-formed assembly manifest), the loader's
// error for a source that does not load as a module (a manifest file is not read here), and
// ERROR_NOT_SUPPORTED for what needs an assembly store (SOURCE_IS_ASSEMBLYREF,
// SET_PROCESS_DEFAULT).
// Architecture, assembly directory and application name only guide the search for dependent
// assemblies on Windows, which does not happen here: they are accepted and ignored.
WINBASEAPI HANDLE WINAPI CreateActCtxW(PCACTCTXW pActCtx);
WINBASEAPI void WINAPI AddRefActCtx(HANDLE hActCtx);
// Drops a reference; the context goes with its last one (each activation holds one). NULL and
// INVALID_HANDLE_VALUE are ignored.
WINBASEAPI void WINAPI ReleaseActCtx(HANDLE hActCtx);
// Pushes the context on the calling thread's stack (NULL: the process default, no context) and
// stores the frame's cookie. FALSE with ERROR_INVALID_PARAMETER for a null cookie pointer or a
// handle that is no context; with the host setting M714E_ACTIVATION_FAILS=1 every activation of
// a context fails with ERROR_NOT_ENOUGH_MEMORY (the process default still activates).
WINBASEAPI BOOL WINAPI ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie);
// Pops the frame of that cookie, which must be the thread's most recent one. As on Windows, an
// older frame raises STATUS_SXS_EARLY_DEACTIVATION and a cookie the thread does not hold
// STATUS_SXS_INVALID_DEACTIVATION, leaving the stack as it was; the raise is a C++ exception
// (plat::RaisedStatus), this layer's form of a structured exception. With
// FORCE_EARLY_DEACTIVATION an older frame is popped with every frame above it. FALSE with
// ERROR_INVALID_PARAMETER for unknown flags.
WINBASEAPI BOOL WINAPI DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie);
// The thread's active context with a reference taken (NULL when none is active).
// FALSE with ERROR_INVALID_PARAMETER for a null pointer.
WINBASEAPI BOOL WINAPI GetCurrentActCtx(HANDLE* lphActCtx);
// ActivationContextBasicInformation of the context given (QUERY_ACTCTX_FLAG_USE_ACTIVE_ACTCTX:
// the thread's active one), with a reference taken unless NO_ADDREF; the bytes needed go to
// *pcbWrittenOrRequired. FALSE with ERROR_INSUFFICIENT_BUFFER when the buffer is short and
// ERROR_INVALID_PARAMETER for any other class, flag or handle: no assembly store, no detailed
// information.
WINBASEAPI BOOL WINAPI QueryActCtxW(DWORD dwFlags, HANDLE hActCtx, PVOID pvSubInstance, ULONG ulInfoClass,
                                    PVOID pvBuffer, SIZE_T cbBuffer, SIZE_T* pcbWrittenOrRequired);
// Looks a string up in a section of the thread's active context. With no assembly store the
// contexts here hold only their assemblies' names: ACTIVATION_CONTEXT_SECTION_ASSEMBLY_INFORMATION
// finds the context's own or a dependency's name (its roster index 1 for its own, 2 on for the
// dependencies in the manifest's order; RETURN_HACTCTX hands the context with a reference);
// every other section has no entries (ERROR_SXS_KEY_NOT_FOUND), and no active context gives
// ERROR_SXS_SECTION_NOT_FOUND. The extension GUID must be null.
WINBASEAPI BOOL WINAPI FindActCtxSectionStringW(DWORD dwFlags, const GUID* lpExtensionGuid, ULONG ulSectionId,
                                                LPCWSTR lpStringToFind, PACTCTX_SECTION_KEYED_DATA ReturnedData);
}

#define CreateActCtx CreateActCtxW
#define QueryActCtx QueryActCtxW
#define FindActCtxSectionString FindActCtxSectionStringW
typedef ACTCTXW ACTCTX;
