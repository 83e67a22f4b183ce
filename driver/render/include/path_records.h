// Paths as the stream takes them: a path object or a block of stored path records written as
// NewPath, SetCursor, LinePath, BezierPath and CloseSubPath, and the record blocks that keep a
// path beyond its drawing call (the clip-path cache, the clips of held images).
#pragma once

#include <windows.h>
#include <winddi.h>

struct DrvPdev;

// One record of a block: n of these headers, then every record's points in record order.
struct PathRecord {
    DWORD flags;
    DWORD count;
    POINTFIX* points;
};
static_assert(sizeof(PathRecord) == 16 || sizeof(void*) == 4);

// TRUE when every record was written; FALSE on a failed write, an empty record list, or a
// Bezier record whose curve points are no multiple of 3 (ERROR_INVALID_PARAMETER). `wrote`
// (optional) tells whether a segment went out.
[[nodiscard]] BOOL Path_Emit(DrvPdev* pdev, PATHOBJ* path, const PathRecord* records, DWORD count, bool* wrote);

// Bytes and records a block of the path needs; 0 bytes for an empty path.
void PathRecords_Measure(PATHOBJ* path, DWORD* bytes, DWORD* count);
// Fills a block of `bytes` for `count` records from the path; FALSE when the path no longer fits.
[[nodiscard]] BOOL PathRecords_FromPath(void* block, PATHOBJ* path, DWORD bytes, DWORD count);
// Whether two blocks of the same size hold different paths (record pointers not compared).
[[nodiscard]] bool PathRecords_Differ(const void* a, const void* b, DWORD count, DWORD bytes);
// Copies a block, its record pointers pointing into the copy.
void PathRecords_CopyBlock(void* to, const void* from, DWORD count, DWORD bytes);
// A new global block of the path: 4 stored, 3 out of memory, 0 an empty path.
inline constexpr int kRecordsEmpty = 0, kRecordsNoMemory = 3, kRecordsStored = 4;
[[nodiscard]] int PathRecords_Store(PATHOBJ* path, void** block, DWORD* bytes, DWORD* count);
