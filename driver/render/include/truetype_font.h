// TrueType fonts downloaded as outlines: the format-1 font header whose "GT" segment is an sfnt
// made of the tables the device needs from the font's file, and each glyph's outline as a
// TrueType character (class 0, or with its own metrics, class 1 or 2, where the device takes
// them), the components of a composite glyph following it.
#pragma once

#include <windows.h>

#include "text_run.h"

struct DrvPdev;

// The bit of the description's capability word (entry 26) for devices that take glyphs with
// their own metrics.
inline constexpr DWORD kCapGlyphMetrics = 0x20000000;

// Whether the PDEV's device takes glyphs that carry their own metrics (its capability words,
// read from the description when the job's layout is made).
[[nodiscard]] bool TrueTypeFont_DeviceTakesMetrics(DrvPdev* pdev);
// The whole font header for `capacity` characters in a new global block (the caller frees it);
// null when it cannot be made or would not fit a header's 32-bit sizes.
[[nodiscard]] BYTE* TrueTypeFont_MakeHeader(const TtfFile* file, WORD capacity, bool withMetrics, DWORD* size);
// BeginFontHeader, the header in pieces of at most 65535 bytes and EndFontHeader (also after a
// failed piece). 0 or -1.
[[nodiscard]] int TrueTypeFont_SendHeader(DrvPdev* pdev, const char* name, WORD capacity, const TtfFile* file);
// The character data of one glyph in a new global block; null for a glyph the file cannot give.
[[nodiscard]] BYTE* TrueTypeGlyph_MakeData(const TtfFile* file, WORD glyph, bool withMetrics, DWORD* size);
// ReadChar of the glyph under `code`, then its components, each under the component code.
// -1 for a glyph the file cannot give or a composite beyond the reader's bounds.
[[nodiscard]] int TrueTypeGlyph_Send(DrvPdev* pdev, const TtfFile* file, WORD glyph, WORD code);
