// The renderer's temporary files: a file of the temporary folder that tracks its own position
// and size and asks the user before it gives up on a failed write; the registry of those files,
// so that a document start removes what a crashed job left behind; and the creation of the
// folders along a path.
#pragma once

#include <windows.h>

#include "wtext.h"

struct TempFile {
    HMODULE resourceModule;  // string table of the message texts; null: built-in texts
    HANDLE handle;           // invalid handle value when none
    WCHAR name[MAX_PATH];    // full path; empty when none
    DWORD size;              // highest offset written so far
    DWORD position;          // current offset
    INT32 writable;          // 0 after the user gave up on a failed write
    BYTE* memory;            // the bytes while the file is kept in memory (no handle, no name)
    DWORD capacity;          // bytes `memory` holds
    DWORD memoryLimit;       // past this size the bytes go into a file of the temporary folder
};

// How often one write is tried again after the user chose OK: a disk that stays full must
// not keep the job asking for ever.
inline constexpr int kTempWriteRetries = 8;
inline constexpr const WCHAR* kTempRegistryDefaultRoot = WTEXT("Software\\Tarn Zanto\\TZ Orvik Printer Driver\\");
inline constexpr size_t kTempRegistryRootMax = 127;
inline constexpr size_t kTempRegistryKeyMax = 264;

// 0 or a count on success, -1 on failure.
// Fails only for a null record, so its result may be dropped for a record in hand.
int TempFile_Init(TempFile* file, int sweep, HMODULE resourceModule);
[[nodiscard]] int TempFile_Create(TempFile* file);
// A file kept in memory while it is at most `limit` bytes (nothing on the disk, nothing
// registered); a write past the limit, or memory that runs out, moves it into a file made as
// TempFile_Create makes one. Without memory at the start it is such a file from the start.
[[nodiscard]] int TempFile_CreateInMemory(TempFile* file, DWORD limit);
[[nodiscard]] int TempFile_Delete(TempFile* file);
[[nodiscard]] int TempFile_State(const TempFile* file);  // 1 open and writable, else -1
[[nodiscard]] int TempFile_Write(TempFile* file, const void* data, DWORD length);
[[nodiscard]] int TempFile_Read(TempFile* file, void* buffer, DWORD length);
[[nodiscard]] LONG TempFile_Seek(TempFile* file, LONG offset);
[[nodiscard]] LONG TempFile_SeekEnd(TempFile* file);
[[nodiscard]] LONG TempFile_Size(const TempFile* file);
// The user's answer to the write-failure question (IDOK tries again); IDCANCEL for null.
[[nodiscard]] int TempFile_AskRetry(const TempFile* file);

// The registry of temporary files under HKEY_LOCAL_MACHINE. The root is process-wide; a root
// longer than 127 characters (or null) is refused with -1 and the old one stays.
[[nodiscard]] int TempRegistry_SetRoot(LPCWSTR path);
// The root in use (for tests and the trace).
LPCWSTR TempRegistry_GetRoot();
[[nodiscard]] int TempRegistry_Add(LPCWSTR fileName);
[[nodiscard]] int TempRegistry_Remove(LPCWSTR fileName);
// Deletes the registered files that are left over. Only files directly inside the temporary
// folder are deleted: a registration that names any other file loses its key and the file
// stays. 0 when the listing ended normally, -1 otherwise.
[[nodiscard]] int TempRegistry_Sweep();

// 0 made or already there; otherwise the user was warned: -1 OK, -2 any other answer.
[[nodiscard]] int Dir_Create(HMODULE resourceModule, LPCWSTR path);
[[nodiscard]] int Dir_CreatePath(HMODULE resourceModule, LPCWSTR path);
