// The advance widths of a device-resident font, read from the metrics block of its description
// record through a bounded cursor: single-byte codes from one table, double-byte codes from a
// sorted pair table, then code ranges of one width, then segments with a width array each.
// The device-font table keeps one such cursor with every font as its character-width map, and
// the fax cover sheet measures its text with it.
#pragma once

#include <windows.h>

// The metrics block starts after the record data's head (a u16 version and a u32 size).
inline constexpr DWORD kFontRecordHead = 6;

// The parsed cursor. Every offset is counted from `block`; every read lies inside `limit`
// bytes, and one that would not gives 0 and clears `ok`.
struct FontMetrics {
    const BYTE* block;
    DWORD base;   // the current read base of a lookup
    DWORD limit;  // the block's size
    INT32 ok;
    WORD nameOffset;
    const char* name;       // NUL-terminated inside the block, or null
    const char* nameAfter;  // the text that follows the name, or null
    WORD hexOffset;
    SHORT hexValue;          // -1 for a text that is not hexadecimal
    SHORT heightLessDefault;
    SHORT heightDefault;
    BYTE flag;
    WORD value25;
    BYTE firstCode, lastCode;
    SHORT defaultValue;
    WORD singleTable;    // 0: none
    WORD doubleSection;  // 0: none, and every member below is 0
    WORD doubleValue;
    WORD rangeTable, rangeCount;
    WORD segmentTable;
    DWORD segmentValue;
    WORD segmentCount;
    WORD pairTable, pairCount;
};

// 0, or -1 for a null block or cursor. A field whose offset lies outside `size` bytes is taken
// as absent (its pointer null, its value 0) and clears `ok`.
[[nodiscard]] int FontMetrics_Parse(const BYTE* block, FontMetrics* cursor, DWORD size);
// The width (0..32767, in 1000 units per em) of a single- or double-byte code, or -1 when the
// font has none for it. `ok` tells afterwards whether every read of this lookup was inside.
[[nodiscard]] int FontMetrics_CharWidth(FontMetrics* cursor, WORD code);

// The value of a NUL-terminated hexadecimal text of at most `size` bytes (digits 0-9, a-f,
// A-F; an empty text is 0); -1 when another character occurs or the text has no end inside.
[[nodiscard]] LONG Text_ParseHex(const char* text, DWORD size);

// The device-font table's name for the same cursor: built over a block from its head's end.
using CharWidthMap = FontMetrics;
[[nodiscard]] inline int CharWidthMap_Build(const BYTE* block, CharWidthMap* map, DWORD size) {
    return FontMetrics_Parse(block, map, size);
}
[[nodiscard]] inline int CharWidthMap_Lookup(CharWidthMap* map, WORD code) { return FontMetrics_CharWidth(map, code); }
