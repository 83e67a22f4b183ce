// The fax data file a job may delete at its end.
#pragma once

#include <windows.h>

// Whether a fax data file may be deleted at the job's end: only one directly in the
// temporary folder, where the user interface makes it.
[[nodiscard]] bool FaxFile_IsOurs(const WCHAR* path);
