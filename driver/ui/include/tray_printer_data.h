// The "CV_InputTray" block of a local printer's data as the component outside the driver
// writes it: a count and one eight-field entry per input tray, and the names of its media codes.
#pragma once

#include <windows.h>

#include <cstddef>

inline constexpr DWORD kTrayTableInvalid = 0xFFFFFFFF;
// More trays than the settings hold rows for are not taken.
inline constexpr DWORD kTrayTableMaxTrays = 20;

struct TrayTableEntry {
    DWORD trayNumber;     // from 1
    DWORD capacityClass;  // 3: 250 sheets, 4: 500 sheets
    DWORD variant;        // 1: the "(L)" model
    DWORD mediaCode;
    DWORD unused;
    DWORD feedDimension;
    DWORD crossFeedDimension;
    DWORD mediaDirection;
};
static_assert(sizeof(TrayTableEntry) == 32, "an entry is eight 32-bit fields");
static_assert(offsetof(TrayTableEntry, mediaCode) == 12 && offsetof(TrayTableEntry, mediaDirection) == 28,
              "the block's field offsets");
inline constexpr DWORD kTrayTableHeaderBytes = 4;

// The trays of a block of `size` bytes: 1 with *count (at most 20), 0 for an invalid table or
// a count whose entries do not fit the block.
[[nodiscard]] int TrayTable_Count(const BYTE* block, DWORD size, DWORD* count);
// Entry `index` (below the count TrayTable_Count gave) of the block.
void TrayTable_GetEntry(const BYTE* block, DWORD index, TrayTableEntry* entry);

// The name of a media code; "Anything" for a code the table lacks.
LPCWSTR TrayTable_MediaName(DWORD code);
