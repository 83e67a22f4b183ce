// Loading modules ("X.dll" is the shared object X.so), binding their exports and asking which
// module holds an address. A module handle is the module's load base address, as on Windows.
#pragma once

#include "win/resource.h"
#include "win/types.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
// LoadModule's old rule: a result at or below it is a failure, not a module.
#define HINSTANCE_ERROR 32
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

// A handle from a data-file load has its low bits tagged, as Windows does, so that code which
// checks them (and GetProcAddress) tells it from a module loaded to run.
#define LDR_IS_DATAFILE(h) ((((ULONG_PTR)(h)) & (ULONG_PTR)1) != 0)
#define LDR_IS_IMAGEMAPPING(h) ((((ULONG_PTR)(h)) & (ULONG_PTR)2) != 0)
#define LDR_IS_RESOURCE(h) (LDR_IS_IMAGEMAPPING(h) || LDR_IS_DATAFILE(h))

// A module's ordinal exports: MODULE_ORDINALS({1, "rst_Call"}, {2, "rst_lut"}) at file scope
// in one source of the module; GetProcAddress(h, MAKEINTRESOURCEA(1)) then binds rst_Call.
// The named functions must themselves be exported.
struct M714eModuleOrdinal {
    WORD ordinal;   // 0 ends the table
    const char* name;
};
// Every module's table has the same name, as every module's export table has its place: the
// address sanitizer, which takes two globals of one name in two modules for one global defined
// twice, leaves the tables alone.
#define M714E_ORDINAL_TABLE_SYMBOL "m714e_module_ordinals"
#if defined(__clang__)
#define M714E_ORDINAL_TABLE_ATTRIBUTES __attribute__((no_sanitize("address")))
#else
#define M714E_ORDINAL_TABLE_ATTRIBUTES
#endif
#define MODULE_ORDINALS(...)                                                                   \
    extern "C" __declspec(dllexport) M714E_ORDINAL_TABLE_ATTRIBUTES const M714eModuleOrdinal \
        m714e_module_ordinals[] = {__VA_ARGS__, {0, nullptr}}

extern "C" {
// Loads a module and runs its DllMain (DLL_PROCESS_ATTACH) on its first load. A bare name is
// looked for beside the calling module, then beside the executable; a name without an extension
// gets ".dll". NULL with ERROR_MOD_NOT_FOUND, ERROR_BAD_EXE_FORMAT, ERROR_PROC_NOT_FOUND (a
// missing import) or ERROR_DLL_INIT_FAILED (DllMain returned FALSE; the module is unloaded).
WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
// As LoadLibraryW; a data-file or image-resource load maps the module for its resources only:
// no DllMain, GetProcAddress fails on it, and its handle is tagged (LDR_IS_RESOURCE).
// hFile must be NULL.
WINBASEAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
WINBASEAPI HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// Drops one reference; the last one runs DLL_PROCESS_DETACH and unloads the module.
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);
// An export of that module (not of one it depends on), by name or by ordinal
// (MAKEINTRESOURCEA(n)); NULL with ERROR_PROC_NOT_FOUND, or ERROR_MOD_NOT_FOUND for a handle
// that is no module loaded to run. hModule NULL means the executable.
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// NULL gives the executable; a name gives a module already loaded (with or without ".dll"),
// without taking a reference.
WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
WINBASEAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
// As GetModuleHandleW, or with FROM_ADDRESS the module that holds the address lpModuleName;
// takes a reference unless UNCHANGED_REFCOUNT, PIN keeps the module loaded for good.
WINBASEAPI BOOL WINAPI GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule);
WINBASEAPI BOOL WINAPI GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule);
// The full path of the module's file in Windows form. Returns its length; when nSize is too
// small, a terminated truncated copy, nSize and ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
WINBASEAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
// Accepted for any module loaded to run; this layer sends no thread notifications anyway.
WINBASEAPI BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);

// LoadLibraryExW/A for a caller that names its own module by any address inside it.
WINBASEAPI HMODULE WINAPI M714eLoadLibraryFromW(LPCWSTR name, HANDLE file, DWORD flags, const void* caller);
WINBASEAPI HMODULE WINAPI M714eLoadLibraryFromA(LPCSTR name, HANDLE file, DWORD flags, const void* caller);
}

// A bare name is looked for beside the calling module. The functions find their caller by
// return address, which a compiler that turns a wrapper's final call into a jump hides; so a
// call written in code goes through these macros instead, passing the address of this
// anchor, of which every translation unit (and so every module) has its own copy. Taking
// &LoadLibraryW still gives the function.
static const char m714e_module_anchor = 0;
#define LoadLibraryW(name) M714eLoadLibraryFromW((name), nullptr, 0, &m714e_module_anchor)
#define LoadLibraryA(name) M714eLoadLibraryFromA((name), nullptr, 0, &m714e_module_anchor)
#define LoadLibraryExW(name, file, flags) M714eLoadLibraryFromW((name), (file), (flags), &m714e_module_anchor)
#define LoadLibraryExA(name, file, flags) M714eLoadLibraryFromA((name), (file), (flags), &m714e_module_anchor)

#define LoadLibrary LoadLibraryW
#define LoadLibraryEx LoadLibraryExW
#define GetModuleHandle GetModuleHandleW
#define GetModuleHandleEx GetModuleHandleExW
#define GetModuleFileName GetModuleFileNameW
