// The renderer's thin wrappers over the platform's file, spooler and text calls: files by
// handle, temporary names, bounded spooler writes and second RAW jobs, the driver's folder and
// module paths, bounded text copies and the device-settings copy. They keep no state; failures
// are results (0, -1, null or the invalid handle) that the callers act on.
#pragma once

#include <windows.h>

#include "drvdevmode.h"
#include "wtext.h"

// File_Open flags.
inline constexpr DWORD kFileCreate = 1;    // create anew (else open or create)
inline constexpr DWORD kFileReadOnly = 2;  // read access only

HANDLE File_Open(LPCWSTR name, DWORD flags);
[[nodiscard]] int File_Close(HANDLE file);
// 1 when done (count 0: 1 without a call); 0 for the invalid handle, a null buffer or a failure.
[[nodiscard]] int File_Read(HANDLE file, void* buffer, DWORD count, DWORD* countRead);
[[nodiscard]] int File_Write(HANDLE file, const void* buffer, DWORD count, DWORD* countWritten);
// The new position from the start (File_Seek) or the end (File_SeekEnd), or -1.
[[nodiscard]] LONG File_Seek(HANDLE file, LONG offset);
[[nodiscard]] LONG File_SeekEnd(HANDLE file, LONG offset);

// A new empty temporary file's name (260 units) with the first three characters of `prefix`
// ("TZP" when null): the temporary folder, else the Windows, system and current folders, else
// a fixed name. 0 only for a null buffer.
[[nodiscard]] int Temp_MakeName(WCHAR* name, LPCWSTR prefix);
[[nodiscard]] int Temp_MakeDefaultName(WCHAR* name);
// As Temp_MakeName, but only in the temporary folder (a random name the file system made new,
// readable by its owner alone): 1, or 0 when that folder cannot take it. Temporary files that
// hold job data use this one.
[[nodiscard]] int Temp_MakePrivateName(WCHAR* name, LPCWSTR prefix);
// The fixed last resort of Temp_MakeName.
inline constexpr const WCHAR* kTempFixedName = WTEXT("c:\\tzorvik.tmp");
inline constexpr const WCHAR* kTempDefaultPrefix = WTEXT("TZP");

// --- spooler ---
// The largest piece one WritePrinter call is given.
inline constexpr DWORD kSpoolPieceMax = 1000000;
// What a spooler write goes through: WritePrinter unless a test or benchmark puts another sink
// in (the spool writer carries one).
struct SpoolSink {
    BOOL (*write)(void* context, HANDLE printer, const void* data, DWORD length, DWORD* written);
    void* context;
};
HANDLE Spool_UseHandle(HANDLE printer);
[[nodiscard]] int Spool_IsOpen(HANDLE printer);
// 1 when every piece was written whole but the last, whose result is the call's; 0 otherwise,
// with the count 0. `sink` null: WritePrinter.
[[nodiscard]] int Spool_WriteAll(HANDLE printer, const void* data, DWORD length, DWORD* written, const SpoolSink* sink = nullptr);

// --- the printer's forms (the records by number and by name: Forms_GetByIndex and
// Forms_GetByName of drvservices.h) ---
// The 1-based number of the form named exactly `name` when it is built in; 0 when it is not,
// is not there or the forms cannot be read.
[[nodiscard]] WORD Forms_FindBuiltInByName(HANDLE printer, LPCWSTR name);
// Width, height, imageable left, top, right and bottom in tenths of a millimetre of the form
// named `name`, or without a name of form `index`: 1, or the lookup's code (index 0: 10).
inline constexpr int kFormSizeValues = 6;
[[nodiscard]] int Forms_GetSize(HANDLE printer, LPCWSTR name, WORD index, SHORT* size);

// --- the printer driver's files ---
// The folder of the printer driver's file with its trailing backslash, in a new block (Mem_Free).
WCHAR* Driver_GetDirectory(HANDLE printer);
// That folder and module name n of the printer's driver description, in a new block.
WCHAR* Driver_GetModulePath(HANDLE printer, WORD n);

// --- texts ---
void Text_CopyBounded(WCHAR* destination, const WCHAR* source, size_t n);
[[nodiscard]] int Text_AnsiToWideBytes(WCHAR* destination, int capacityBytes, int* bytesOut, LPCSTR source, int sourceLength);
WCHAR* Text_AnsiToWideFixed(WCHAR* destination, LPCSTR text, int n);

// Copies the device-settings part of `source` over that of `destination`.
void Devmode_CopyNdev(DrvDevmode* destination, const DrvDevmode* source);
