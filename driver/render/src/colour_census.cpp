// The page colour census.
#include "colour_census.h"

#include <algorithm>
#include <iterator>

#include "drvpdev.h"

namespace {

DWORD paletteColour(const BYTE* palette, unsigned index, int colour) {
    if (colour) {
        const BYTE* e = palette + 3 * index;
        return DWORD(e[0]) << 16 | DWORD(e[1]) << 8 | e[2];
    }
    return palette[index] * 0x010101u;
}

bool isGrey(DWORD c) { return (c >> 16 & 0xFF) == (c >> 8 & 0xFF) && (c >> 8 & 0xFF) == (c & 0xFF); }

bool sideOpen(const DrvPdev* pdev) {
    constexpr DWORD side = kJobSheetOpen | kJobBegun | kJobSideOpen;
    return (pdev->jobFlags & side) == side;
}

}  // namespace

int Census_Reset(ColourCensus* census, DWORD enabled, WORD max, DWORD mode) {
    if (!census || max > kCensusMaxLimit) return -1;
    census->enabled = enabled != 0;
    census->count = 0;
    census->max = max;
    census->mode = mode;
    std::fill(std::begin(census->colours), std::end(census->colours), kCensusWhite);
    return 0;
}

int Census_Stop(ColourCensus* census) {
    if (!census) return -1;
    census->enabled = 0;
    return 0;
}

int Census_Add(ColourCensus* census, DWORD colour) {
    if (!census) return -1;
    if (!census->enabled) return 0;
    colour &= 0xFFFFFF;
    switch (census->mode) {
    case 0:
        if (colour == kCensusWhite) return 0;
        break;
    case 1:
        break;
    case 2:
        if (colour == kCensusWhite) return 0;
        if (isGrey(colour)) colour = 0;
        break;
    default:
        return -1;
    }
    if (census->count > census->max) return 0;
    if (std::find(census->colours, census->colours + census->count, colour) != census->colours + census->count)
        return 0;
    ++census->count;
    if (census->count > census->max)
        census->enabled = 0;  // too many colours for a small colour space
    else
        census->colours[census->count - 1] = colour;
    return 0;
}

int Census_Merge(ColourCensus* census, const ColourCensus* other) {
    if (!census || !other) return -1;
    int result = 0;
    for (unsigned i = 0; i < std::min<unsigned>(other->count, 16) && census->enabled; ++i)
        result |= Census_Add(census, other->colours[i]);
    return result;
}

int Census_AddRow1(ColourCensus* census, DWORD width, const BYTE* bits, const BYTE* palette, int colour) {
    if (!census || !bits || !palette) return -1;
    int result = 0;
    bool seen[2] = {false, false};
    for (DWORD x = 0; x < width && census->enabled && !(seen[0] && seen[1]); ++x) {
        unsigned v = bits[x / 8] >> (7 - x % 8) & 1;
        if (seen[v]) continue;
        seen[v] = true;
        result |= Census_Add(census, paletteColour(palette, v, colour));
    }
    return result;
}

int Census_AddRow4(ColourCensus* census, DWORD width, const BYTE* bits, const BYTE* palette, int colour) {
    if (!census || !bits || !palette) return -1;
    int result = 0;
    for (DWORD x = 0; x < width && census->enabled; ++x) {
        unsigned v = (x % 2 == 0) ? bits[x / 2] >> 4 : bits[x / 2] & 0xF;
        result |= Census_Add(census, paletteColour(palette, v, colour));
    }
    return result;
}

int Census_AddRow8(ColourCensus* census, DWORD width, const BYTE* bits, const BYTE* palette, int colour) {
    if (!census || !bits || !palette) return -1;
    int result = 0;
    for (DWORD x = 0; x < width && census->enabled; ++x) result |= Census_Add(census, paletteColour(palette, bits[x], colour));
    return result;
}

int Census_AddImage(ColourCensus* census, const BYTE* bits, DWORD width, DWORD height, WORD bitsPerPixel, int colour,
                    const BYTE* palette) {
    if (!census || !bits || !census->enabled) return -1;
    size_t rowBytes;
    switch (bitsPerPixel) {
    case 1: rowBytes = (width + 7) / 8; break;
    case 4: rowBytes = (width + 1) / 2; break;
    case 8: rowBytes = width; break;
    case 24: rowBytes = colour ? size_t(width) * 3 : width; break;
    default: return -1;
    }
    if (bitsPerPixel != 24 && !palette) return -1;
    int result = 0;
    for (DWORD y = 0; y < height && census->enabled; ++y) {
        const BYTE* row = bits + y * rowBytes;
        switch (bitsPerPixel) {
        case 1: result |= Census_AddRow1(census, width, row, palette, colour); break;
        case 4: result |= Census_AddRow4(census, width, row, palette, colour); break;
        case 8: result |= Census_AddRow8(census, width, row, palette, colour); break;
        default:
            for (DWORD x = 0; x < width && census->enabled; ++x) {
                DWORD c = colour ? DWORD(row[3 * x]) << 16 | DWORD(row[3 * x + 1]) << 8 | row[3 * x + 2]
                                 : row[x] * 0x010101u;
                result |= Census_Add(census, c);
            }
        }
    }
    return result;
}

int Census_ColourSpaceCode(const ColourCensus* census, int code, int* out) {
    if (!census || !out) return -1;
    *out = (code == 2 && census->enabled) ? census->count * 16 + 2 : code;
    return 0;
}

int Page_ColourSettled(const DrvPdev* pdev) {
    if (!pdev) return 1;
    return sideOpen(pdev) && pdev->pageColourMode == 0 ? 0 : 1;
}

int Page_ColourUndecided(const DrvPdev* pdev) {
    if (!pdev) return 0;
    return sideOpen(pdev) && pdev->pageColourMode == 0 && !pdev->jobLayout.grey ? 1 : 0;
}

int Page_ForceColour(DrvPdev* pdev) {
    if (!pdev || !sideOpen(pdev) || pdev->pageColourMode != 0) return -1;
    pdev->pageColourMode = 2;
    return 0;
}
