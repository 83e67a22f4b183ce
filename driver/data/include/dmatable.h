// The function-ID tables: for each 16-bit function ID, the data area, byte offset, value kind
// and capacity of the setting. modeaccess answers from them; drvui carries the same tables
// (built from the same source) for work that must not depend on modeaccess being loaded.
#pragma once

#include <windows.h>

#include <cstddef>

#include "drv_results.h"

// Data areas a function ID lives in.
enum : WORD {
    kDmaAreaDevmode = 0,      // the DrvDevmode
    kDmaAreaNdev = 1,         // DrvDevmode + 1548
    kDmaAreaPrinterData = 2,  // the PrinterDataBlock
};

// Value kinds.
enum : WORD {
    kDmaKindBit = 1,     // signed 32-bit; every one-bit setting is of this kind
    kDmaKindShort = 2,
    kDmaKindWord = 3,
    kDmaKindLong = 4,
    kDmaKindDword = 5,
    kDmaKindText = 6,    // UTF-16 in place; the value exchanged is its offset (8 bytes)
    kDmaKindFloat = 7,   // only in the driver description
    kDmaKindByte = 8,
    kDmaKindFont = 9,    // LOGFONTW in place; the value exchanged is its offset (8 bytes)
    kDmaKindLONG = 10,
};

// Result bits of dma_GetValue / dma_SetValue (kDma*): drv_results.h.

inline constexpr int kLogFontWSize = 92;

struct DmaIdEntry {
    WORD functionId;  // 0 ends a list
    WORD kind;
    WORD outKind;     // 0: none; else the kind handed out and accepted
    UINT64 offset;    // inside the entry's area
    DWORD capacity;   // bytes, text and font entries only
};

struct DmaIdRange {
    WORD area;
    WORD first;
    WORD last;
    const DmaIdEntry* entries;  // null ends the table
};

struct DmaBitEntry {
    WORD functionId;  // 0 ends a table
    DWORD mask;
};

static_assert(sizeof(DmaIdEntry) == 24 && offsetof(DmaIdEntry, outKind) == 4);
static_assert(offsetof(DmaIdEntry, offset) == 8 && offsetof(DmaIdEntry, capacity) == 16);
static_assert(sizeof(DmaIdRange) == 16 && offsetof(DmaIdRange, entries) == 8);
static_assert(sizeof(DmaBitEntry) == 8 && offsetof(DmaBitEntry, mask) == 4);

// The range table (12 rows and its null row) in lookup order.
extern const DmaIdRange* const kDmaIdRanges;
// The three bit tables, each ended by a zero ID: 0x501-0x560, 0x1001-0x1040, 0x1201-0x1220.
extern const DmaBitEntry* const kDmaBitsDevmode;
extern const DmaBitEntry* const kDmaBitsPrinter1;
extern const DmaBitEntry* const kDmaBitsPrinter2;

// Width in bytes of a value kind; 0 for a kind without one (0, 7, above 10).
constexpr int Dma_KindWidth(WORD kind) {
    switch (kind) {
        case kDmaKindBit: case kDmaKindLong: case kDmaKindDword: case kDmaKindLONG: return 4;
        case kDmaKindShort: case kDmaKindWord: return 2;
        case kDmaKindText: case kDmaKindFont: return 8;
        case kDmaKindByte: return 1;
        default: return 0;
    }
}

// True for the one-bit settings (the IDs of the three bit tables).
constexpr bool Dma_IsBitId(WORD id) {
    return (id >= 0x501 && id <= 0x560) || (id >= 0x1001 && id <= 0x1040) ||
           (id >= 0x1201 && id <= 0x1220);
}
