// The page colour census: the distinct colours a page uses, up to a small limit, counted while
// the page is drawn and kept with a held page so that its replay can choose a small colour
// space. Once the limit is passed the census switches itself off.
#pragma once

#include <windows.h>

#include <cstddef>

struct DrvPdev;

struct ColourCensus {
    DWORD enabled;       // 1 while the census runs
    WORD count;          // distinct colours listed
    WORD max;            // the limit, 0 to 15
    DWORD mode;          // 0 white not counted; 1 all counted; 2 as 0 and every grey counts as black
    DWORD colours[16];   // 0x00RRGGBB; slots from `count` on hold 0xFFFFFF
};
static_assert(sizeof(ColourCensus) == 76);
static_assert(offsetof(ColourCensus, mode) == 8 && offsetof(ColourCensus, colours) == 12);

inline constexpr WORD kCensusMaxLimit = 15;
inline constexpr DWORD kCensusWhite = 0xFFFFFF;

// 0 or -1 (a null census or a limit above 15: the census is then left as it was).
[[nodiscard]] int Census_Reset(ColourCensus* census, DWORD enabled, WORD max, DWORD mode);
[[nodiscard]] int Census_Stop(ColourCensus* census);
[[nodiscard]] int Census_Add(ColourCensus* census, DWORD colour);
[[nodiscard]] int Census_Merge(ColourCensus* census, const ColourCensus* other);
// One row of palette-indexed pixels (most significant bits first). With `colour` the palette
// holds 3-byte RGB entries, without it 1-byte grey levels.
[[nodiscard]] int Census_AddRow1(ColourCensus* census, DWORD width, const BYTE* bits, const BYTE* palette, int colour);
[[nodiscard]] int Census_AddRow4(ColourCensus* census, DWORD width, const BYTE* bits, const BYTE* palette, int colour);
[[nodiscard]] int Census_AddRow8(ColourCensus* census, DWORD width, const BYTE* bits, const BYTE* palette, int colour);
// `height` rows packed without gaps, at 1, 4, 8 or 24 bits (24 with `colour`: RGB bytes,
// without: one grey byte per pixel).
[[nodiscard]] int Census_AddImage(ColourCensus* census, const BYTE* bits, DWORD width, DWORD height, WORD bitsPerPixel, int colour,
                    const BYTE* palette);
// The colour space of a replayed page: count x 16 + 2 for code 2 while the census runs.
[[nodiscard]] int Census_ColourSpaceCode(const ColourCensus* census, int code, int* out);

[[nodiscard]] int Page_ColourSettled(const DrvPdev* pdev);
[[nodiscard]] int Page_ColourUndecided(const DrvPdev* pdev);
[[nodiscard]] int Page_ForceColour(DrvPdev* pdev);
