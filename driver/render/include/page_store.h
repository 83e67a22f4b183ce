// The page store of held pages: each recorded page's finished PCL XL bytes in one temporary
// file, with typed chunks linked through the page so that a replay copies the plain bytes
// between them in large pieces, and two growable record tables per page (index entry and
// held-page record).
#pragma once

#include <windows.h>

#include <cstddef>

#include "colour_census.h"

struct DrvPdev;
struct SpoolWriter;

struct RecordTable {
    WORD capacity;    // records allocated
    WORD recordSize;  // bytes per record
    WORD growStep;    // records added by each growth
    BYTE* data;
};

// Chunk kinds and the header in the store file (little-endian).
inline constexpr WORD kChunkPageBegin = 0;  // 52 data bytes
inline constexpr WORD kChunkPageEnd = 1;
inline constexpr WORD kChunkSheetEnd = 2;
inline constexpr WORD kChunkTransform = 3;  // 24 data bytes
// No data: where a poster page's marks go, drawn afresh for each tile it is replayed on.
inline constexpr WORD kChunkPosterMarks = 4;
inline constexpr DWORD kChunkHeaderSize = 8;
inline constexpr DWORD kChunkNone = 0xFFFFFFFFu;

struct ChunkHeader {
    WORD kind;
    WORD length;  // data bytes after the header: a chunk carries at most 0xFFFF
    DWORD next;   // distance to the page's next chunk header; 0 for the last
};
static_assert(sizeof(ChunkHeader) == kChunkHeaderSize);

struct PageIndexEntry {
    DWORD start;
    DWORD end;
    INT32 firstChunk;  // -1 when the page has none
};
static_assert(sizeof(PageIndexEntry) == 12);

struct HeldPageRecord {
    BYTE setup[32];  // the page's document sheet layout
    DWORD setupValue;
    ColourCensus census;
    DWORD colourMode;
};
static_assert(sizeof(HeldPageRecord) == 116);
static_assert(offsetof(HeldPageRecord, census) == 36 && offsetof(HeldPageRecord, colourMode) == 112);

struct ChunkCursor {
    SHORT state;  // 0 idle, 1 reading, 2 writing
    DWORD firstChunk;
    DWORD lastChunk;
    DWORD nextHeader;
    DWORD end;
    DWORD readPos;
};

inline constexpr SHORT kCursorIdle = 0;
inline constexpr SHORT kCursorReading = 1;
inline constexpr SHORT kCursorWriting = 2;

// Held-page state word of the PDEV.
inline constexpr DWORD kHeldOpen = 0x8000;
inline constexpr DWORD kHeldRecording = 0x0001;
inline constexpr DWORD kHeldKeep = 0x0002;
inline constexpr DWORD kHeldChunkBegin = 0x0004;
inline constexpr DWORD kHeldChunkEnd = 0x0008;
inline constexpr DWORD kHeldChunkSheetEnd = 0x0010;
inline constexpr DWORD kHeldChunkTransform = 0x0020;
inline constexpr DWORD kHeldSelectors = 0x003E;
inline constexpr DWORD kHeldOwnPage = 0x0080;

struct TempFile;

// --- record tables: 0 or a value on success, -1 on failure ---
void RecordTable_Clear(RecordTable* table);
[[nodiscard]] int RecordTable_Alloc(RecordTable* table, WORD recordSize, WORD count);
[[nodiscard]] int RecordTable_Grow(RecordTable* table);
[[nodiscard]] WORD RecordTable_Capacity(const RecordTable* table);
[[nodiscard]] WORD RecordTable_RecordSize(const RecordTable* table);
[[nodiscard]] int RecordTable_Put(RecordTable* table, WORD index, const void* record);
[[nodiscard]] int RecordTable_Get(const RecordTable* table, WORD index, void* record);
[[nodiscard]] int RecordTable_Zero(RecordTable* table, WORD index, BYTE value);
void RecordTable_Free(RecordTable* table);

// --- chunk cursor over the store file ---
void Cursor_Init(ChunkCursor* cursor);
[[nodiscard]] int Cursor_BeginWrite(ChunkCursor* cursor, TempFile* file);
[[nodiscard]] int Cursor_AddChunk(ChunkCursor* cursor, TempFile* file, WORD kind, DWORD length, const void* data);
[[nodiscard]] LONG Cursor_EndWrite(ChunkCursor* cursor, TempFile* file);
[[nodiscard]] int Cursor_BeginRead(ChunkCursor* cursor, const PageIndexEntry* entry);
[[nodiscard]] int Cursor_ReadData(ChunkCursor* cursor, TempFile* file, DWORD max, void* buffer);
[[nodiscard]] int Cursor_ReadHeader(ChunkCursor* cursor, TempFile* file, ChunkHeader* header);  // 0, 3 none left, -1
[[nodiscard]] int Cursor_ReadBytes(ChunkCursor* cursor, TempFile* file, DWORD length, void* buffer);
[[nodiscard]] int Cursor_EndRead(ChunkCursor* cursor);

// --- the store on its spool writer ---
// A store stays in memory up to this size (pages of drawing calls never touch the disk); a
// larger one, a page with a photograph, goes into its temporary file.
inline constexpr DWORD kStoreInMemory = 4u << 20;
[[nodiscard]] int PageStore_Open(SpoolWriter* writer, WORD firstPage, WORD recordSize, WORD step);
[[nodiscard]] int PageStore_Close(SpoolWriter* writer);
[[nodiscard]] int PageStore_FreeTables(SpoolWriter* writer);
[[nodiscard]] int PageStore_IsOpen(const SpoolWriter* writer);
[[nodiscard]] int PageStore_Append(SpoolWriter* writer, DWORD length, const void* data);
[[nodiscard]] int PageStore_BeginPage(SpoolWriter* writer, WORD page);
[[nodiscard]] int PageStore_AddChunk(SpoolWriter* writer, WORD kind, DWORD length, const void* data);
[[nodiscard]] int PageStore_EndPage(SpoolWriter* writer);
[[nodiscard]] int PageStore_PutRecord(SpoolWriter* writer, WORD page, WORD recordSize, const void* record);
[[nodiscard]] int PageStore_GetRecord(SpoolWriter* writer, WORD page, WORD recordSize, void* record);
[[nodiscard]] int PageStore_OpenPage(SpoolWriter* writer, WORD page);
[[nodiscard]] int PageStore_ReadData(SpoolWriter* writer, DWORD max, void* buffer);
[[nodiscard]] int PageStore_NextChunk(SpoolWriter* writer, ChunkHeader* header);
[[nodiscard]] int PageStore_ReadChunk(SpoolWriter* writer, DWORD length, void* buffer);

// --- held pages of a PDEV (-1 for a null PDEV) ---
[[nodiscard]] int HeldPages_Open(DrvPdev* pdev, WORD firstPage, WORD step);
[[nodiscard]] int HeldPages_BeginPage(DrvPdev* pdev, WORD page, DWORD colourMode, DWORD selectors, DWORD censusOn, WORD censusMax,
                        DWORD censusMode);
[[nodiscard]] int HeldPages_EndPage(DrvPdev* pdev, WORD page);
[[nodiscard]] int HeldPages_EndPageIfOpen(DrvPdev* pdev, WORD page);
[[nodiscard]] int HeldPages_Close(DrvPdev* pdev);
[[nodiscard]] int HeldPages_SetPageSetup(DrvPdev* pdev, const BYTE setup[32], DWORD setupValue, WORD page);
[[nodiscard]] int HeldPages_GetPageSetup(DrvPdev* pdev, BYTE setupOut[32], DWORD* valueOut, WORD page);
