// The fonts downloaded on the current page: a list in the PDEV, most recently used first, that
// gives every glyph its character code in its downloaded font (0, 1, 2, ... in order of first
// use) and writes the font headers and characters: TrueType fonts as outlines on first use,
// every other font as bitmaps of the engine's glyphs. Every font on the list is removed from
// the device at the page's end.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "text_run.h"

struct DrvPdev;

inline constexpr WORD kDownloadInnerCapacity = 1024;
inline constexpr WORD kXlSymbolSetBitmap = 309;
inline constexpr WORD kXlSymbolSetOutline = 590;
// The code a composite glyph's components go with: they are reached only through their parent.
inline constexpr WORD kDownloadComponentCode = 0xFFFF;

// One downloaded font, in one global memory block.
struct DownloadFontEntry {
    DownloadFontEntry* next;
    char name[kTextFontNameSize];  // the run's font name, NUL-terminated
    BYTE mode;                     // kTextModeOutline or kTextModeBitmap
    WORD glyphCount;               // codes assigned so far
    WORD* glyphs;                  // `inner`, or the separate table: the glyph handle of each code
    BYTE separate;
    WORD capacity;  // kDownloadInnerCapacity, or the size of the separate table
    WORD inner[kDownloadInnerCapacity];
};

// Empties the list (and frees its entries) without touching the device: the first page of a
// job stream starts with a device that holds none of them.
void DownloadFontList_Reset(DrvPdev* pdev);
// Removes every font from the device, oldest first; -1 when a RemoveFont cannot be written
// (the fonts not yet removed stay listed). An emptied list resets the text state so that the
// next run sets its font again.
[[nodiscard]] int DownloadFontList_RemoveAll(DrvPdev* pdev);
// The font of this run at the front of the list: a listed one is moved there, a new one is
// listed and its header written (outlines from `file`). 0 or -1.
[[nodiscard]] int DownloadFontList_Add(DrvPdev* pdev, BYTE mode, WORD capacity, BOOL separate, const TextRun* run,
                                       const TtfFile* file);
// Makes sure the run's font is in the device with room for the run's glyphs. 0 or -1.
[[nodiscard]] int DownloadFont_Ensure(DrvPdev* pdev, FONTOBJ* fo, STROBJ* so, ULONG glyphCount, BYTE mode,
                                      TextRun* run, TtfFile* file);
// The code of a glyph handle in the font: 0 when it already has one, 1 when it was given the
// next code now (and must be sent), -1 when the table is full.
[[nodiscard]] int DownloadFont_AssignCode(DownloadFontEntry* entry, WORD glyph, WORD* code);
// Sends the run's glyphs that the font lacks and replaces every code of the run (the glyph
// handles, for outlines the glyph indexes after vertical substitution) by its code in the
// downloaded font. 0 or -1.
[[nodiscard]] int DownloadFont_SendGlyphs(DrvPdev* pdev, FONTOBJ* fo, STROBJ* so, ULONG glyphCount,
                                          GLYPHPOS* positions, BYTE mode, TextRun* run, TtfFile* file, WORD* codes);
