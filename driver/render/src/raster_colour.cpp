// Image colour checks: whether a block is exactly or nearly grey, cached per image, and the
// check that feeds the page colour mode and census.
#include <algorithm>

#include "colour_census.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "raster_codec.h"

namespace {

constexpr int kColour = 1, kExactGrey = 2, kNearGrey = 3, kUnchecked = 4;

bool passes(int mode, BYTE r, BYTE g, BYTE b) {
    return mode == 1 ? (r == g && g == b) : Raster_IsNearGray(r, g, b) == 1;
}

int greyAnswer(int mode) { return mode == 1 ? kExactGrey : kNearGrey; }

}  // namespace

int ColorCheck_Alloc(DWORD** holder) {
    if (!holder) return -1;
    *holder = static_cast<DWORD*>(Mem_Alloc(sizeof(DWORD)));
    return *holder ? 0 : -2;
}

int ColorCheck_Free(DWORD** holder) {
    if (!holder) return -1;
    Mem_Free(*holder);
    *holder = nullptr;
    return 0;
}

int Raster_IsNearGray(BYTE r, BYTE g, BYTE b) {
    if (r == g && g == b) return 1;
    const float mean = (r + g + b) / 3.0f;
    static const float kTolerance[4] = {5, 5, 5, 2};
    const float tolerance = kTolerance[static_cast<int>(mean) / 64];
    const BYTE lo = std::min({r, g, b}), hi = std::max({r, g, b});
    return lo >= mean - tolerance && hi <= mean + tolerance ? 1 : 0;
}

int Raster_RgbGrayLevel(const BYTE* pixels, DWORD width, DWORD rows, int mode) {
    if (mode != 1 && mode != 2) return kUnchecked;
    const size_t n = static_cast<size_t>(width) * rows;
    for (size_t i = 0; i < n; ++i)
        if (!passes(mode, pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2])) return kColour;
    return greyAnswer(mode);
}

int Raster_IndexedGrayLevel(const BYTE* pixels, DWORD width, DWORD rows, const BYTE* palette, DWORD paletteCount,
                            WORD bitsPerPixel, int mode) {
    if ((mode != 1 && mode != 2) || (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) || !palette)
        return kUnchecked;
    bool allGrey = true;
    for (DWORD e = 0; e < paletteCount && allGrey; ++e)
        allGrey = passes(mode, palette[3 * e], palette[3 * e + 1], palette[3 * e + 2]);
    if (allGrey) return greyAnswer(mode);
    const size_t stride = (static_cast<size_t>(width) * bitsPerPixel + 7) / 8;
    const unsigned mask = (1u << bitsPerPixel) - 1;
    for (DWORD y = 0; y < rows; ++y) {
        const BYTE* row = pixels + stride * y;
        for (DWORD x = 0; x < width; ++x) {
            const size_t bit = static_cast<size_t>(x) * bitsPerPixel;
            const unsigned index = row[bit / 8] >> (8 - bitsPerPixel - bit % 8) & mask;
            // An index beyond the palette has no colour to test: treated as colour, which
            // always prints right.
            if (index >= paletteCount) return kColour;
            if (!passes(mode, palette[3 * index], palette[3 * index + 1], palette[3 * index + 2])) return kColour;
        }
    }
    return greyAnswer(mode);
}

int Raster_CachedGrayLevel(const DWORD* holder, const BYTE* pixels, DWORD width, DWORD rows, BYTE format,
                           WORD bitsPerPixel, int reuseColour) {
    if (!holder) return -1;
    if (reuseColour == 1 && *holder == kColour) return kColour;
    if (*holder == kExactGrey) return kExactGrey;
    if (pixels && format == kRasterRgb24 && bitsPerPixel == 24) return Raster_RgbGrayLevel(pixels, width, rows, 1);
    return -1;
}

int Raster_CheckImageColor(DWORD* holder, ColourCensus* census, DrvPdev* pdev, const BYTE* pixels, DWORD width,
                           DWORD rows, const BYTE* palette, DWORD paletteCount, BYTE format, WORD bitsPerPixel) {
    if (!holder) return -1;
    *holder = kUnchecked;
    if (!pdev || !census || !pixels) return -1;
    bool failed = false;
    int answer = kUnchecked;
    if (Page_ColourSettled(pdev) != 1) {
        const int mode = Page_ColourUndecided(pdev) == 1 ? 1 : 2;
        if (format == kRasterRgb24 && bitsPerPixel == 24)
            answer = Raster_RgbGrayLevel(pixels, width, rows, mode);
        else if (format == kRasterIndexedB && palette && (bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8))
            answer = Raster_IndexedGrayLevel(pixels, width, rows, palette, paletteCount, bitsPerPixel, mode);
        if (answer == kUnchecked) failed = true;
        *holder = static_cast<DWORD>(answer);
        if (answer == kColour && Page_ForceColour(pdev) != 0) failed = true;
    }
    if (!failed && census->enabled &&
        Census_AddImage(census, pixels, width, rows, bitsPerPixel, 1, palette) != 0)
        failed = true;
    return failed ? -1 : 0;
}
