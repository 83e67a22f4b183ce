// The open driver description (`DddHandle`): the main file and its optional secondary file,
// the 224-byte header, the numbered entries 0-41 at the front of the file, and generic record
// access by kind. Opening by printer handle resolves the driver's data file and then uses the
// path-taking `Ddd_OpenPath`.
#pragma once

#include <windows.h>

#include "ddd_reader.h"
#include "ddd_records.h"

struct CfgProfile;
struct DmeProfile;
struct PaperList;

struct DddHandle {
    DddReader* main;
    DddReader* secondary;
    CfgProfile* cfgProfile;  // the configuration file's profile of the model, or null
    DmeProfile* dmeProfile;
    PaperList* paperList;    // built later by its owner
    WCHAR fileName[MAX_PATH];  // the main file's name without its folder; empty for one read from memory
};

inline constexpr WORD kDddEntryCount = 42;

// --- opening and closing ---
DddHandle* DddHandle_Alloc();
// Frees the handle with its profiles and the paper list it holds.
void DddHandle_Free(DddHandle* handle);
// Frees the paper list the handle holds and forgets it; the list's builder calls this too.
void DddHandle_DropPaperList(DddHandle* handle);
// The description of the printer's driver: the data file the spooler names for it. Null on
// any failure.
DddHandle* Ddd_Open(HANDLE printer);
// The description at `path` (its extension must be DDD). Null on any failure.
DddHandle* Ddd_OpenPath(LPCWSTR path);
// A new copy of the data file path of the printer's driver, or null.
WCHAR* Ddd_GetDataFilePath(HANDLE printer);
// A new path of the description's configuration file: the driver module's folder and the
// description's own file name with its extension replaced by "cfg" (X.DDD gives X.cfg). Null
// when the header cannot be read or the description was not read from a file.
WCHAR* Ddd_GetCfgPath(DddHandle* handle);
// Opens the main file and, when its header names one, the secondary file beside it.
[[nodiscard]] WORD Ddd_OpenFiles(LPCWSTR path, DddReader* main, DddReader* secondary);
// The same over a main file already in memory (secondary files are read from `directory`).
[[nodiscard]] WORD Ddd_OpenImages(const BYTE* mainBytes, DWORD mainSize, const BYTE* secondaryBytes,
                                  DWORD secondarySize, DddReader* main, DddReader* secondary);
[[nodiscard]] WORD Ddd_LoadVersion(DddReader* reader);
// 1 only when both readers held an open file.
// 1 when both files closed; a release, so its result may be dropped.
int Ddd_Close(DddHandle* handle);
// The format version of the main file of the description opened last.
[[nodiscard]] DWORD Ddd_CurrentFormatVersion();

// --- header ---
[[nodiscard]] WORD Ddd_ReadHeader(DddReader* reader, DddHeaderRecord** record);
// A new copy of the model name; null with *err 2 (not found), 3 (no memory) or 1.
WCHAR* Ddd_GetHeaderName(DddHandle* handle, int* err);

// --- entries ---
// Positions the reader at entry `id` (before its stored count); null when there is none.
const BYTE* Ddd_FindEntry(DddReader* reader, WORD id);
[[nodiscard]] WORD Ddd_GetEntryCount(DddReader* reader, WORD id);
[[nodiscard]] WORD Ddd_ReadEntry(DddReader* reader, WORD id, WORD size, WORD index, void* dst);
[[nodiscard]] DWORD Ddd_GetNumber(DddReader* reader, WORD id, WORD size, WORD index);
[[nodiscard]] WORD Ddd_GetArray(DddReader* reader, WORD id, WORD size, WORD* count, void** buffer);
[[nodiscard]] WORD Ddd_GetString(DddReader* reader, WORD id, WORD index, WCHAR** text);
WCHAR* Ddd_GetStringAt(DddReader* reader, WORD id, WORD index);
[[nodiscard]] WORD Ddd_GetModuleName(DddReader* reader, WORD n, WCHAR** text);
[[nodiscard]] WORD Ddd_GetRegistryPath(DddReader* reader, WORD n, WCHAR** text);
[[nodiscard]] WORD Ddd_GetColorKind(DddHandle* handle);
[[nodiscard]] WORD Ddd_GetEntry5Kind(DddHandle* handle);
[[nodiscard]] int Ddd_GetEntry7(DddHandle* handle);
// The picture record (kind 12, read whole) that entry `id` names, with the two numbers it
// carries: its width and height. Entry 1 names the picture the property sheets draw, entry 40
// the one a dialog control is sized to. Null when the entry, the record or its packed DIB is
// missing; freed with DddValue_Free.
DddPicture* Ddd_GetTextRecord(DddReader* main, DddReader* secondary, WORD id, WORD* width, WORD* height);
// The packed DIB of the picture named by entry `id`, in a new block, with its dimensions.
BYTE* Ddd_GetPicture(DddReader* main, DddReader* secondary, WORD id, WORD* width, WORD* height);

// --- records ---
[[nodiscard]] WORD Ddd_GetRecord(int mode, DddReader* main, DddReader* secondary, WORD kind, WORD id,
                                 WORD optionNumber, DddValue** record);
[[nodiscard]] WORD Ddd_GetRecordById(int mode, DddReader* main, DddReader* secondary, WORD kind, WORD n,
                                     DddValue** record);
[[nodiscard]] WORD Ddd_GetRecordText(DddReader* main, DddReader* secondary, WORD kind, WORD id,
                                     WORD optionNumber, WCHAR** text);
[[nodiscard]] WORD Ddd_GetCount(DddReader* reader, WORD kind);
