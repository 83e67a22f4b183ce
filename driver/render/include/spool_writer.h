// The spool writer: the renderer's one output channel. Small writes gather in a 2048-byte
// buffer; by its mode the bytes go to the spooler through WritePrinter (at most 1,000,000
// bytes a call), into the page store of held pages, or into a file. With `discard` set every
// write succeeds and nothing leaves. Tests and benchmarks can put a sink in place of
// WritePrinter (`SpoolWriter_SetSink`); everything else runs unchanged.
#pragma once

#include <windows.h>

#include "page_store.h"
#include "rd_files.h"
#include "tempfile.h"

inline constexpr DWORD kSpoolBufferSize = 2048;

inline constexpr SHORT kSpoolClosed = 0;
inline constexpr SHORT kSpoolPrinter = 1;
inline constexpr SHORT kSpoolPageStore = 2;
inline constexpr SHORT kSpoolFile = 3;

// How often one failed file write is tried again after the user chose OK.
inline constexpr int kSpoolFileRetries = 8;
inline constexpr UINT kStrFormFileWriteFailed = 4;

struct SpoolWriter;

// A file written under a temporary name in its own folder, which takes the name it stands
// in for only once it is written whole: a failure leaves the file of that name as it was.
struct SpoolFileSwap {
    WCHAR temporary[MAX_PATH];
    WCHAR target[MAX_PATH];
    DWORD failures;  // the writer's `failures` when the file opened
    DWORD spoiled;   // 1: the file's writer gave it up; it never takes the target's name
};

// The page store as the writer's sink: set by the store when it opens, so the writer hands
// the store its bytes without calling into the store that calls the writer's flush.
struct SpoolStoreSink {
    int (*append)(SpoolWriter* writer, DWORD length, const void* data);  // 0, or -1
    int (*release)(SpoolWriter* writer);  // frees the tables and the file; 0, or -1
};

struct SpoolWriter {
    SHORT mode;
    HANDLE printer;        // written to in mode 1; null when closed
    WORD firstPage;        // first held page
    WORD pageCount;        // held pages recorded
    RecordTable pageTable; // held-page records, 116 bytes each
    DWORD fill;            // bytes waiting in `buffer`
    BYTE buffer[kSpoolBufferSize];
    TempFile storeFile;    // the page store's file
    HMODULE resourceModule;
    HANDLE file;           // mode 3 output; invalid handle value when none
    DWORD fileErrorText;   // string shown when a write to `file` fails
    RecordTable pageIndex; // 12-byte page index entries
    ChunkCursor cursor;
    DWORD discard;         // 1: every write and flush succeeds without output
    SpoolSink sink;        // in place of WritePrinter when set
    SpoolStoreSink store;  // null functions until a page store opens
    DrvPdev* pdev;         // the PDEV the writer writes for
    DWORD failures;        // failed writes and flushes so far: a drawing call compares them
    SpoolFileSwap* swap;   // set while `file` is a temporary standing in for another file
};

// 0 (or a count) on success, -1 on failure; a null writer fails.
SpoolWriter* SpoolWriter_Create(HMODULE resourceModule);
void SpoolWriter_Reset(SpoolWriter* writer);
int SpoolWriter_Destroy(SpoolWriter* writer);
[[nodiscard]] int SpoolWriter_OpenOnHandle(SpoolWriter* writer, HANDLE printer);
[[nodiscard]] int SpoolWriter_OpenRawJob(SpoolWriter* writer, HANDLE printer, LPCWSTR documentName);
[[nodiscard]] int SpoolWriter_IsOpen(const SpoolWriter* writer);
[[nodiscard]] int SpoolWriter_Write(SpoolWriter* writer, DWORD length, const void* data);
[[nodiscard]] int SpoolWriter_Flush(SpoolWriter* writer);
[[nodiscard]] int SpoolWriter_SetMode(SpoolWriter* writer, SHORT mode);
[[nodiscard]] int SpoolWriter_OpenFile(SpoolWriter* writer, LPCWSTR path, DWORD* sizeOut, int create);
[[nodiscard]] int SpoolWriter_CloseFile(SpoolWriter* writer, DWORD* sizeOut);
[[nodiscard]] int SpoolWriter_RedirectToFile(SpoolWriter* writer, LPCWSTR path);
[[nodiscard]] int SpoolWriter_EndFileOutput(SpoolWriter* writer);
// Like SpoolWriter_RedirectToFile, but the bytes go to a new temporary file in `path`'s folder;
// closing the file (SpoolWriter_CloseFile, SpoolWriter_EndFileOutput) replaces `path` with it
// when every write, the flush to the disk and the close succeeded, and otherwise deletes it.
[[nodiscard]] int SpoolWriter_RedirectToFileWhole(SpoolWriter* writer, LPCWSTR path);
// Closes the file output without keeping it: a temporary is deleted and its target untouched.
void SpoolWriter_AbandonFileOutput(SpoolWriter* writer);
[[nodiscard]] int SpoolWriter_End(SpoolWriter* writer);
[[nodiscard]] int SpoolWriter_Close(SpoolWriter* writer);
// Puts `sink` in place of WritePrinter for the printer mode (null sink function: WritePrinter).
void SpoolWriter_SetSink(SpoolWriter* writer, const SpoolSink& sink);

// The RAW job calls on the printer: a second job by printer name, and its end.
HANDLE Spool_OpenRawJob(HANDLE printer, LPCWSTR documentName);
[[nodiscard]] int Spool_CloseRawJob(HANDLE printer);

// --- the PDEV's writer ---
[[nodiscard]] int Pdev_CreateSpoolWriter(DrvPdev* pdev);
int Pdev_DestroySpoolWriter(DrvPdev* pdev);
[[nodiscard]] int Pdev_OpenOutput(DrvPdev* pdev, HANDLE printer);
[[nodiscard]] int Pdev_CloseOutput(DrvPdev* pdev);
[[nodiscard]] int Pdev_Write(DrvPdev* pdev, DWORD length, const void* data);
[[nodiscard]] int Pdev_OpenRawJob(DrvPdev* pdev, HANDLE printer, LPCWSTR documentName);
[[nodiscard]] int Pdev_CloseJobOutput(DrvPdev* pdev);
[[nodiscard]] int Pdev_CloseSaveFile(DrvPdev* pdev);
