// The job-information comment: "@PJL COMMENT TZJOBINFO " lines that summarise a job for the
// device (language, job type, copies, layout, finishing, page counts and one line per page).
// The graphics driver fills a writer while it renders and drains it into one or more buffers.
#pragma once

#include <windows.h>

struct PageRecord {  // 40 bytes, one per page
    INT32 mode;      // 0 UNKNOWN, 1 COLOR, 2 MONOCHROME, 3 EMPTY
    INT32 colors;
    INT32 inTray;
    INT32 duplex;    // 0 SIMPLEX, 1 DUPLEX, 2 TUMBLE
    INT32 reserved[2];
    char size[16];   // at most 15 characters and a terminator
};
static_assert(sizeof(PageRecord) == 40);

struct PageRecordChunk {
    PageRecord* records;
    DWORD capacity;
    DWORD used;
};

// Records numbered from 1, in chunks of at most 1600.
struct PageRecordList {
    PageRecordChunk* chunks;
    DWORD chunkCount;
    DWORD count;
    DWORD capacity;
    DWORD growth;
    PageRecord* current;
};

inline constexpr DWORD kPageChunkRecords = 1600;
inline constexpr int kJobInfoKeys = 25;
inline constexpr int kJobInfoPageFields = 5;  // size, mode, colours, input tray, duplex
inline constexpr char kJobInfoPrefix[] = "@PJL COMMENT TZJOBINFO ";
inline constexpr WORD kJobInfoIncomplete = 0x0001;

struct JobInfoWriter {
    PageRecordList* pages;
    INT32 pdl;            // 0 UNKNOWN, 1 ARTEX, 2 POSTSCRIPT, 3 PCLXL
    char pdlVersion[65];
    INT32 jobType;        // 0 PRINT, 1 DIRECTFAX, 2 INTERNETFAX, 3 FORMREGISTRATION
    INT32 storedJobType;  // 0-5
    INT32 jobCopies;
    INT32 pageCopies;
    INT32 duplexType;
    INT32 nup;
    INT32 poster;
    INT32 bookletType, bookletThreshold;
    INT32 pageOrder;
    INT32 slipSheet;
    INT32 tonerSave;
    INT32 logicalPages;
    INT32 physicalPages;
    INT32 estimatedSheets;
    char lineEnd[2];
    DWORD lineEndLength;
    INT32 keyPresent[kJobInfoKeys + 1];  // by key number 1-25
    INT32 pageFieldPresent[kJobInfoPageFields];
    INT32 keyCursor, pageCursor, pageCount;
    WORD status;
};

// A new writer (line end LF; VERSION, BEGIN and END present), or null without memory.
JobInfoWriter* JobInfo_New(DWORD initialPages, DWORD growthStep);
void JobInfo_Free(JobInfoWriter* writer);

void JobInfo_SetPdl(JobInfoWriter* writer, INT32 pdl, const char* version);
void JobInfo_SetJobType(JobInfoWriter* writer, INT32 type);
void JobInfo_SetStoredJobType(JobInfoWriter* writer, INT32 type);
void JobInfo_SetJobCopies(JobInfoWriter* writer, INT32 copies);
void JobInfo_SetPageCopies(JobInfoWriter* writer, INT32 copies);
void JobInfo_SetDuplexType(JobInfoWriter* writer, INT32 type);
void JobInfo_SetNup(JobInfoWriter* writer, INT32 nup);
void JobInfo_SetPoster(JobInfoWriter* writer, INT32 poster);
void JobInfo_SetBooklet(JobInfoWriter* writer, INT32 type, INT32 threshold);
void JobInfo_SetPageOrder(JobInfoWriter* writer, INT32 order);
void JobInfo_SetSlipSheet(JobInfoWriter* writer, INT32 slipSheet);
void JobInfo_SetTonerSave(JobInfoWriter* writer, INT32 tonerSave);
void JobInfo_SetLogicalPages(JobInfoWriter* writer, INT32 pages);
void JobInfo_SetEstimatedSheets(JobInfoWriter* writer, INT32 sheets);

// Appends a zeroed page record and makes it current; 0 when the list cannot grow.
[[nodiscard]] int JobInfo_AddPage(JobInfoWriter* writer);
// The number of the current page record, 0 before the first.
[[nodiscard]] DWORD JobInfo_CurrentPage(JobInfoWriter* writer);
void JobInfo_SetPageSize(JobInfoWriter* writer, const char* size);
void JobInfo_SetPageMode(JobInfoWriter* writer, INT32 mode);
void JobInfo_SetPageColors(JobInfoWriter* writer, INT32 colors);
void JobInfo_SetPageInTray(JobInfoWriter* writer, INT32 tray);
void JobInfo_SetPageDuplex(JobInfoWriter* writer, INT32 duplex);
// Nonzero: CR LF line ends; zero: LF.
void JobInfo_SetLineEnd(JobInfoWriter* writer, int crlf);

// Writes as many whole lines as fit; *more is 1 while lines remain (call again with a fresh
// buffer); *status bit 0 reports an incomplete block. Returns the bytes written.
[[nodiscard]] DWORD JobInfo_Write(JobInfoWriter* writer, char* buffer, DWORD capacity, int* more, WORD* status);

// The list on its own (for the writer and its tests).
PageRecordList* PageRecordList_New(DWORD initialCapacity, DWORD growthStep);
void PageRecordList_Free(PageRecordList* list);
[[nodiscard]] int PageRecordList_Append(PageRecordList* list);
// Record `number` (1-based), or null.
PageRecord* PageRecordList_At(PageRecordList* list, DWORD number);
