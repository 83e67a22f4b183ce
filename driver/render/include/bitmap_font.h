// Bitmap fonts made of the engine's glyph bitmaps: the 24-byte font header with its resolution
// segment, and each glyph as a class-0 bitmap character, emboldened first for a simulated-bold
// font when the engine leaves that to the driver.
#pragma once

#include <windows.h>
#include <winddi.h>

struct DrvPdev;

inline constexpr DWORD kBitmapFontHeaderSize = 24;
inline constexpr DWORD kBitmapCharHeader = 10;

// The margins by which emboldening grows a glyph, for a size s in hundredths of a point.
struct BoldMargins {
    LONG left, top, right, bottom;
};
[[nodiscard]] BoldMargins BitmapBold_Margins(LONG s);
// s of a character size (device units per em) at an X resolution (72 dpi when 0).
[[nodiscard]] LONG BitmapBold_Size(float charSize, WORD xResolution);

// The header for `capacity` characters at these resolutions.
void BitmapFont_MakeHeader(BYTE header[kBitmapFontHeaderSize], WORD capacity, WORD xResolution, WORD yResolution);
// BeginFontHeader, the header in one piece and EndFontHeader (also after a failed piece). 0 or -1.
[[nodiscard]] int BitmapFont_SendHeader(DrvPdev* pdev, const char* name, WORD capacity);

// The character data of a glyph bitmap grown by `margins` (all 0: the glyph as it is), in a new
// global block (the caller frees it); null when it cannot be made.
[[nodiscard]] BYTE* BitmapGlyph_MakeData(const GLYPHBITS* bits, const BoldMargins& margins, DWORD* size);
// ReadChar of the glyph at `position` (its bits, or the engine's when it carries none) under
// `code`; emboldened for a simulated-bold font. 0 or -1.
[[nodiscard]] int BitmapGlyph_Send(DrvPdev* pdev, FONTOBJ* fo, const GLYPHPOS* position, WORD code, float charSize);
