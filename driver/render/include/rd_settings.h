// The renderer's settings of the PDEV by function ID, the IDs it reads by name, and the
// halftone pattern size reported to the engine.
#pragma once

#include <windows.h>

struct DrvPdev;

// Function IDs the PDEV code and the form code read.
inline constexpr WORD kSetFields = 6;          // the public field mask
inline constexpr WORD kSetOrientation = 7;     // 1 portrait, 2 landscape
inline constexpr WORD kSetPaperSize = 8;
inline constexpr WORD kSetPaperLength = 9;     // tenths of a millimetre
inline constexpr WORD kSetPaperWidth = 10;
inline constexpr WORD kSetScale = 11;          // percent
inline constexpr WORD kSetCopies = 12;
inline constexpr WORD kSetColourMode = 15;     // 2 colour
inline constexpr WORD kSetFormName = 19;
inline constexpr WORD kSetResolution = 20;     // dots per inch
inline constexpr WORD kSetOutputPaper = 262;
inline constexpr WORD kSetHalftoneKind = 270;
inline constexpr WORD kSetNoDeviceFonts = 292;
inline constexpr WORD kSetJobLanguageMode = 334;
inline constexpr WORD kSetFullPage = 383;       // 1: the whole paper is printable
inline constexpr WORD kSetTailMargins = 387;    // 1: the tail's margins apply
inline constexpr WORD kSetColourDepth = 464;    // 1: full colour
inline constexpr WORD kSetDontJournal = 1333;   // bit setting: 0 asks for GCAPS_DONTJOURNAL
inline constexpr WORD kSetDeviceFontsOff = 1343;
inline constexpr WORD kSetExtSetting = 4103;

// Public field bits of setting 6.
inline constexpr DWORD kFieldOrientation = 0x1, kFieldPaperSize = 0x2, kFieldPaperLength = 0x4,
                       kFieldPaperWidth = 0x8, kFieldFormName = 0x10000;

// The first 32 (or 16) bits of a setting of the PDEV's device mode and printer data; 0 when
// it cannot be read.
DWORD Pdev_GetSetting(DrvPdev* pdev, WORD functionId);
WORD Pdev_GetSetting16(DrvPdev* pdev, WORD functionId);
// The setting's text in place, or null when it cannot be read.
const WCHAR* Pdev_GetSettingText(DrvPdev* pdev, WORD functionId);
// Writes a 16-bit value (kind 2); modeaccess's result, 0 when done.
[[nodiscard]] WORD Pdev_SetSetting16(DrvPdev* pdev, WORD functionId, SHORT value);

// The halftone pattern size code (HT_PATSIZE_*_M) for the smaller resolution, two less with the
// eight-bit flag.
ULONG Ht_PickPatternSize(ULONG xResolution, ULONG yResolution, BOOL eightBit);
