// The registry of the temporary files the user interface leaves behind (previews and fax
// data): each listed with the top-level window that owns it, so that a later run can delete
// those whose owner is gone and that have lain a week.
#pragma once

#include <windows.h>

#include "ddd_access.h"

inline constexpr DWORD kTempFilePathUnits = 264;
inline constexpr DWORD kTempFileMaxAgeSeconds = 604800;  // seven days

// One entry, REG_BINARY "DFaxInfo_<n>".
struct TempFileEntry {
    WCHAR path[kTempFilePathUnits];
    UINT64 window;
    UINT64 instance;
};
static_assert(sizeof(TempFileEntry) == 544);

// Sweeps both keys: HKCU\(path 0)\DirectFax\TempFile and HKCU\(path 1)\TempFile; bases given
// here replace the description's paths.
void TempFile_Cleanup(DddHandle* handle, LPCWSTR firstBase, LPCWSTR secondBase);
// Sweeps, then lists the file under the second key for the window's top-level ancestor.
void TempFile_RegisterForWindow(DddHandle* handle, HWND window, LPCWSTR path);
