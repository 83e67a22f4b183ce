// The common core of every module of the PostScript plug-in family: the module's handle and
// paths, its private heap, the two settings of the driver's registry key, text conversions and
// the levelled debug log every other part writes to.
#pragma once

#include <windows.h>

#include "wtext.h"

// Debug levels; a DebugLevel setting of 1 logs everything, 5 only ASSERT, 0 or anything above
// 5 nothing.
enum PsLogLevel : DWORD {
    kPsLogNone = 0,
    kPsLogInfo = 1,
    kPsLogNotice = 2,
    kPsLogWarn = 3,
    kPsLogError = 4,
    kPsLogAssert = 5,
};

// Process attach: keeps the handle, creates the private heap (its maximum from "MaxHeapSize"),
// splits the module's path and reads "DebugLevel". False (and nothing kept) when the heap or the
// path cannot be had; the module then refuses to load.
BOOL CoreInitialize(HMODULE module);
// Process detach: frees the model module and destroys the private heap.
void CoreTerminate();

HMODULE GetModuleHandleOfCore();
// The module's own folder (ending with a backslash); 0 when it does not fit.
BOOL GetModuleDirectoryW(WCHAR* buffer, DWORD chars);
BOOL GetModuleDirectoryA(char* buffer, DWORD bytes);
// The module's file name with its extension.
const WCHAR* GetModuleFileNameOfCore();
// Module folder + the model module's base name (string 2) + extension, in a buffer of at least
// MAX_PATH characters; the checked form fails when the path does not fit `chars`.
BOOL BuildModelModulePath(WCHAR* buffer, const WCHAR* extension);
BOOL BuildModelModulePathChecked(WCHAR* buffer, DWORD chars, const WCHAR* extension);
BOOL BuildModelModulePathA(char* buffer, DWORD bytes, const char* extension);

// A REG_DWORD under HKEY_LOCAL_MACHINE\<string 1>; 0 when the key or the value is missing or of
// another type or size.
DWORD ReadDriverRegistryDword(const WCHAR* name);

// Plain conversions of a NUL-terminated text; 0 for a missing argument, else the conversion's
// result (characters written with the terminator).
int WideToAnsi(char* out, const WCHAR* text, int outBytes, UINT codePage);
int AnsiToWide(WCHAR* out, const char* text, int outChars, UINT codePage);

// One log line when `level` is at or above the DebugLevel: "TZPS[LEVEL]: file(line): context:
// message", cut to 255 characters, after a time stamp, appended to <temp>\<module file>.log.
// Returns -1 for a missing format, else 0.
int DebugPrintf(DWORD level, const char* sourceFile, int line, const char* context, const char* format, ...);

// A log line from the calling source: each source names itself as kPsSource.
#define PS_LOG(level, ...) DebugPrintf((level), kPsSource, __LINE__, nullptr, __VA_ARGS__)
