// Answers to the platform's device-capabilities questions (paper names and sizes, bins,
// resolutions, copies, extents, versions) from the open description, the working device mode,
// the printer-wide block and the spooler's forms, for drvui's capabilities entry.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"

// Capability indexes, the platform's numbering.
inline constexpr WORD kCapFields = 1;
inline constexpr WORD kCapPapers = 2;
inline constexpr WORD kCapPaperSize = 3;
inline constexpr WORD kCapMinExtent = 4;
inline constexpr WORD kCapMaxExtent = 5;
inline constexpr WORD kCapBins = 6;
inline constexpr WORD kCapDuplex = 7;
inline constexpr WORD kCapSize = 8;
inline constexpr WORD kCapExtra = 9;
inline constexpr WORD kCapVersion = 10;
inline constexpr WORD kCapDriver = 11;
inline constexpr WORD kCapBinNames = 12;
inline constexpr WORD kCapEnumResolutions = 13;
inline constexpr WORD kCapFileDependencies = 14;
inline constexpr WORD kCapTrueType = 15;
inline constexpr WORD kCapPaperNames = 16;
inline constexpr WORD kCapOrientation = 17;
inline constexpr WORD kCapCopies = 18;
inline constexpr WORD kCapCollate = 22;
inline constexpr WORD kCapPrintRate = 26;
inline constexpr WORD kCapPrintRateUnit = 27;
inline constexpr WORD kCapMediaReady = 29;
inline constexpr WORD kCapStaple = 30;
inline constexpr WORD kCapPrintRatePpm = 31;
inline constexpr WORD kCapColorDevice = 32;

// What the caller has ready: the description open, the working device mode valid, the
// printer-wide block valid (the entry point sets the last two together after its merge).
inline constexpr DWORD kCapsHaveDescription = 0x1;
inline constexpr DWORD kCapsHaveDevmode = 0x2;
inline constexpr DWORD kCapsHavePrinterData = 0x4;

// Widths of the answers' names, terminator included.
inline constexpr WORD kCapsPaperNameUnits = 64;
inline constexpr WORD kCapsBinNameUnits = 24;

struct CapsPaper {
    WORD code;
    WCHAR name[kCapsPaperNameUnits];
    LONG width;   // tenths of a millimetre
    LONG height;
};
struct CapsBin {
    WORD value;
    WCHAR name[kCapsBinNameUnits];
};
struct CapsBinOption {
    WORD value;
    WCHAR* name;
};

// The handler's answer for `index`, or -1 (an index the table lacks, a missing availability
// bit, a failed read). Arrays are written only when `output` is given; callers size it from a
// first call without one.
[[nodiscard]] LONG DeviceCaps_Dispatch(HANDLE printer, WORD index, void* output, DWORD flags, DrvDevmode* devmode,
                                       PrinterDataBlock* printerData, DddHandle* handle);
// The description's papers (the options of the paper size) as the answers report them; with
// `entries` null only their number; 0 on failure.
[[nodiscard]] WORD Paper_EnumForCaps(HANDLE printer, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                     DddHandle* handle, CapsPaper* entries, int withCustom);
// The resolution options as x and y halves; their number, 0 on failure.
[[nodiscard]] WORD Resolutions_Enum(DddHandle* handle, WORD (*entries)[2]);
// The options of the public source (13) or the private source (0x109): 1 with a new array
// (BinEntries_Free), 0 on failure. A description without the setting has no options.
[[nodiscard]] int Bins_ReadOptions(DddHandle* handle, WORD id, WORD* count, CapsBinOption** entries);
void BinEntries_Free(WORD count, CapsBinOption* entries);
// The bins the constraint rules leave usable: 1 with a new array (Mem_Free), 0 on failure.
[[nodiscard]] int Bins_Enum(HANDLE printer, DddHandle* handle, DrvDevmode* devmode, PrinterDataBlock* printerData,
                            WORD* count, CapsBin** bins);
// The setting read as a 16-bit number; 0 when it cannot be read.
[[nodiscard]] WORD Devmode_GetWord(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id);
