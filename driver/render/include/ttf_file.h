// The TrueType file of a font as the downloads read it: the table directory of the font (of
// the one named by its face inside a collection), the counts of its glyphs and metrics, and the
// outlines and metrics of single glyphs. Nothing in the file is trusted: every table lies inside
// the file, every glyph inside "glyf", and every read inside its table.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "text_run.h"

struct DrvPdev;

[[nodiscard]] constexpr DWORD Ttf_Tag(char a, char b, char c, char d) {
    return DWORD(BYTE(a)) << 24 | DWORD(BYTE(b)) << 16 | DWORD(BYTE(c)) << 8 | DWORD(BYTE(d));
}

// Composite glyphs are bounded: nesting, components of one glyph, and the components one glyph
// brings in all (a shared component counts each time it is sent).
inline constexpr DWORD kTtfMaxComponentDepth = 8;
inline constexpr DWORD kTtfMaxComponents = 64;
inline constexpr DWORD kTtfMaxComponentsSent = 1024;
inline constexpr DWORD kTtfGlyphHeader = 10;  // contour count and bounding box

// Big-endian fields of a table of `length` bytes; false (and 0) when the field is not inside.
[[nodiscard]] inline bool Ttf_U16(const BYTE* table, DWORD length, DWORD at, WORD* value) {
    *value = 0;
    if (!table || at > length || length - at < 2) return false;
    *value = WORD(table[at] << 8 | table[at + 1]);
    return true;
}
[[nodiscard]] inline bool Ttf_U32(const BYTE* table, DWORD length, DWORD at, DWORD* value) {
    *value = 0;
    if (!table || at > length || length - at < 4) return false;
    *value = DWORD(table[at]) << 24 | DWORD(table[at + 1]) << 16 | DWORD(table[at + 2]) << 8 | table[at + 3];
    return true;
}

// Reads the font's file into `file`; -1 when the engine has none or it cannot be used (the run
// then goes as bitmaps): a table outside the file, maxp, hhea or head missing, a glyph outside
// "glyf", metrics that do not cover every glyph, or a composite glyph beyond the bounds above
// or naming one of its own ancestors. A face name beginning with '@' names the vertical face.
[[nodiscard]] int Ttf_ParseFile(DrvPdev* pdev, FONTOBJ* fo, const WCHAR* faceName, TtfFile* file);
// Reads the font whose file starts at `data`, as Ttf_ParseFile does with the engine's file.
[[nodiscard]] int Ttf_ParseData(const BYTE* data, DWORD size, const WCHAR* faceName, TtfFile* file);

// The bytes of a listed table; false when the font has none.
[[nodiscard]] bool Ttf_Table(const TtfFile* file, DWORD tag, const BYTE** data, DWORD* length);
// The outline of a glyph (empty for a glyph without contours); -1 for an index beyond the font
// or an outline outside "glyf".
[[nodiscard]] int Ttf_GlyphOutline(const TtfFile* file, WORD glyph, const BYTE** outline, DWORD* length);
// The component glyphs of an outline, in order: 0 with none for a simple glyph, -1 when the
// component records run past the outline or number more than `capacity`.
[[nodiscard]] int Ttf_Components(const BYTE* outline, DWORD length, WORD* components, DWORD capacity, DWORD* count);
// A glyph's advance and side bearing from "hmtx" (vertical: advance height and top bearing from
// "vmtx"); an index beyond the long metrics takes the last advance and its own bearing after
// them. -1 when the table lacks them.
[[nodiscard]] int Ttf_HMetric(const TtfFile* file, WORD glyph, WORD* advance, SHORT* bearing);
[[nodiscard]] int Ttf_VMetric(const TtfFile* file, WORD glyph, WORD* advance, SHORT* bearing);
