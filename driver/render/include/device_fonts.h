// The PDEV's device-font table: the description's resident fonts (records of kind 11, each a
// printer font metrics header) turned into the records the engine enumerates and measures (one
// `DevFontRecord` per offered family, with the engine's IFIMETRICS) and the faces the text
// output selects by PCL XL name and symbol set (one `DeviceFace` per record). Also the
// process-wide glyph sets and the lock that guards them.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "font_metrics.h"

struct DrvPdev;

inline constexpr WORD kSetDefaultDeviceFont = 384;  // the font id of the default device font
inline constexpr WORD kSetDefaultFontSize = 385;    // tenths of a point
inline constexpr WORD kXlSymbolSetDefault = 590;
inline constexpr DWORD kDeviceFaceNameMax = 32;
inline constexpr DWORD kXlFontNameLength = 16;

// One device-font record of the description, in record order.
struct DeviceFace {
    WCHAR faceName[kDeviceFaceNameMax + 1];
    char xlName[kXlFontNameLength + 1];
    WORD symbolSet;
    DWORD fontId;
    BYTE pitchAndFamily, charSet;
    WORD weight;
    BYTE italic;
};

inline constexpr DWORD kDevFontRecordVersion = 0x10000;
inline constexpr DWORD kDevFontIfiOffset = 696;

// One offered device font, in one block: this header, the IFIMETRICS at 696 with its names and
// simulations, the kerning pairs and the copy of the record's data block; every offset counts
// from the record's start.
struct DevFontRecord {
    DWORD version;
    DWORD totalSize;
    DWORD ifiOffset;
    DWORD kerningCount;
    DWORD kerningOffset;  // 0 when there are none
    DWORD blockLength;
    DWORD blockOffset;
    DWORD fontId;
    SHORT extMetrics[26];
    DWORD mapUsable;
    CharWidthMap map;  // over the copy of the block
    WORD widths[256];  // one per single-byte code
};
static_assert(sizeof(DevFontRecord) <= kDevFontIfiOffset);

[[nodiscard]] inline IFIMETRICS* DevFontRecord_Ifi(DevFontRecord* r) {
    return reinterpret_cast<IFIMETRICS*>(reinterpret_cast<BYTE*>(r) + r->ifiOffset);
}

// --- the table of a PDEV ---
// Builds the table from the description; FALSE (and no table, N = 0) on failure or when the
// description has no font records.
[[nodiscard]] BOOL DevFont_BuildTable(DrvPdev* pdev);
// Frees the table (its blocks are on the PDEV heap).
void DevFont_FreeTable(DrvPdev* pdev);
// The DEVINFO default font from the face whose font id setting 384 names; FALSE when none does.
[[nodiscard]] BOOL DevFont_SetDefaultFont(DrvPdev* pdev, DEVINFO* devInfo);
// The index of the first face with this font id, or -1.
[[nodiscard]] int DevFont_FindFaceById(DrvPdev* pdev, DWORD fontId);
// The offered font n (1..N), or null.
[[nodiscard]] DevFontRecord* DevFont_Get(DrvPdev* pdev, ULONG n);

// --- one record ---
// The bytes of IFIMETRICS, names and simulations for names of these lengths (in characters).
[[nodiscard]] DWORD DevFont_IfiSize(DWORD faceChars, DWORD familyChars);
// A record made from one description record's data block on the PDEV heap; null on failure.
// The text output makes such a record for a face it tests and frees it again.
[[nodiscard]] DevFontRecord* DevFontRecord_Create(DrvPdev* pdev, const BYTE* data, DWORD size);
void DevFontRecord_Free(DrvPdev* pdev, DevFontRecord* record);

// --- the process-wide glyph sets ---
// Creates the lock and the common 256-character set; FALSE when the set cannot be made.
[[nodiscard]] BOOL FontCache_Init();
void FontCache_Term();
// The glyph set of offered font n: the double-byte set of the resource module (type 260, name 6)
// for a Shift-JIS font, the common set otherwise; null when that is missing.
FD_GLYPHSET* GlyphSet_Get(DrvPdev* pdev, ULONG n);
inline constexpr int kGlyphSetResourceType = 260, kGlyphSetResourceName = 6;
