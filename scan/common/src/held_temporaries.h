// Temporary files of the scan programs that a killed process cannot leave behind for good. A
// live process keeps each of its temporaries open while it exists; every program sweeps the
// files of its own prefix at its start, and a sweep takes only the files no process has open,
// which are those of processes that ended without removing them.
#pragma once

#include <windows.h>

namespace scancommon {

// Deletes each "<prefix>XXXX.TMP" file of `folder` (XXXX the four hexadecimal digits of
// GetTempFileNameA) that no open handle of any process holds; a file open anywhere, read-only
// or not the caller's to delete stays. Returns the number deleted.
int SweepStaleTemporaries(const char* folder, const char* prefix);

// A new temporary file of `folder` (GetTempFileNameA, the number chosen by the system) in
// `path`, and a handle that keeps it from the sweeps for as long as it is open. The handle reads
// and shares everything, so the file's own opens, renames and deletes go on beside it.
// INVALID_HANDLE_VALUE, with `path` empty, when no file could be made.
HANDLE MakeHeldTemporary(const char* folder, const char* prefix, char (&path)[MAX_PATH]);

}  // namespace scancommon
