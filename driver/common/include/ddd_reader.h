// The reader of one driver description file: the whole file copied into memory, a read
// position, bounds-checked reads and seeks, the record directory, and the decoding of text
// blobs (plain scrambled ANSI or references to string resources of separate modules).
// Every read and seek refuses to pass the end of the copy, so a truncated or corrupt file can
// only make a read fail.
#pragma once

#include <windows.h>

#include "drv_results.h"  // the reader's results, kDdd*

inline constexpr WORD kDddRoleMain = 2;
inline constexpr WORD kDddRoleSecondary = 1;
inline constexpr DWORD kDddHeaderSize = 224;
inline constexpr DWORD kDddEntryAreaStart = 224;  // entry 0: the byte size N of entries 1-41
inline constexpr int kDddTextBuffers = 4;
inline constexpr WORD kDddMinTextBuffer = 1024;

struct DddTextBuffer {
    DWORD size;  // bytes
    BYTE* data;
    DWORD inUse;
};

// Shared by the two readers of one description.
struct DddTextCache {
    DddTextBuffer buffers[kDddTextBuffers];
    HMODULE defaultStrings;     // string module 0 of entry 35, loaded on first reference
    DWORD referencesAllowed;    // cleared when the default string module cannot be loaded
    DWORD referencesOff;        // non-zero: never test for references
    WCHAR directory[MAX_PATH];  // the description's folder, with its trailing backslash
    struct DddReader* owner;    // the reader whose entry 35 names the string modules
};

struct DddReader {
    void* openMarker;  // non-null while a file is loaded
    DWORD loaded;
    BYTE* data;  // private copy of the file
    DWORD size;
    DWORD pos;
    WORD role;
    DWORD packedVersion;
    DWORD formatVersion;
    DddReader* sharedFrom;
    DddTextCache* cache;
    DWORD ownsCache;
};

// --- file and position ---
// Opens `path`: copies the file whole; shares the text cache of `sharedFrom` or makes one.
// 1 when the file cannot be read (the reader is then closed), 4 without memory.
[[nodiscard]] WORD DddReader_Open(LPCWSTR path, DddReader* reader, DddReader* sharedFrom);
// The same over bytes already in memory (copied); `directory` is where string modules live.
[[nodiscard]] WORD DddReader_OpenImage(const BYTE* bytes, DWORD size, LPCWSTR directory,
                                       DddReader* reader, DddReader* sharedFrom);
// 0 when something was open, 1 otherwise.
WORD DddReader_Close(DddReader* reader);
[[nodiscard]] WORD DddReader_Seek(DddReader* reader, int mode, LONG offset);  // mode 1: relative
[[nodiscard]] WORD DddReader_Read(DddReader* reader, void* buffer, DWORD length);
[[nodiscard]] WORD DddReader_ReadU8(DddReader* reader, BYTE* v);
[[nodiscard]] WORD DddReader_ReadU16(DddReader* reader, WORD* v);
[[nodiscard]] WORD DddReader_ReadU32(DddReader* reader, DWORD* v);
[[nodiscard]] WORD DddReader_Skip(DddReader* reader, DWORD length);
[[nodiscard]] WORD DddReader_SeekEntryArea(DddReader* reader, DWORD offset);
[[nodiscard]] WORD DddReader_SeekDirectory(DddReader* reader);
[[nodiscard]] WORD DddReader_SeekKindTable(DddReader* reader, WORD kind, DWORD skip);
[[nodiscard]] WORD DddReader_SeekRecordById(DddReader* reader, WORD kind, WORD id);
[[nodiscard]] WORD DddReader_SeekRecordByIndex(DddReader* reader, WORD kind, WORD index);
// Finds a record's table row in the reader of `directoryRole` and positions the reader that
// holds the record at it; `*fileCode` says which (2 main, else secondary). Mode 1: by index.
[[nodiscard]] WORD DddReader_SeekRecord(int mode, DddReader* main, DddReader* secondary,
                                        WORD directoryRole, WORD kind, WORD idOrIndex,
                                        BYTE* fileCode);
// The reader that holds records of file code `fileCode`.
DddReader* DddReader_ForFile(DddReader* main, DddReader* secondary, BYTE fileCode);

// --- texts ---
// The text blob of `*length` bytes at the position as a new UTF-16 string (GlobalFree);
// `*length` becomes its size in bytes with the terminator.
[[nodiscard]] WORD DddReader_ReadText(DddReader* reader, WCHAR** text, DWORD* length);
// Reads a u16 length and the blob that follows; a zero length gives a null text.
[[nodiscard]] WORD DddReader_ReadTextBlob(DddReader* reader, WCHAR** text);
BYTE* DddReader_GetTextBuffer(DddReader* reader, DWORD bytes);
void DddReader_ReleaseTextBuffer(DddReader* reader, BYTE* buffer);

// --- header facts ---
[[nodiscard]] WORD Ddd_ParseVersionText(const char* text, DWORD length, DWORD* major,
                                        DWORD* minor, DWORD* build);
constexpr DWORD Version_Pack(DWORD major, DWORD minor, DWORD build) {
    return (major << 24) + (minor << 16) + build;
}
[[nodiscard]] DWORD Ddd_ReadBigEndian32(const BYTE* bytes);
