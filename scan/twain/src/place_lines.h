// PlaceLines: band lines put at their place in the delivered image, rotated, mirrored and
// flipped as the settings ask, in the pixel format of the image's pixel type.
#pragma once

#include <windows.h>

#include "transfer_settings.h"

namespace twainsource {

struct PlacedImage {
    BYTE* bits;
    DWORD width, height;  // after rotation
    DWORD stride;         // DWORD-aligned
    WORD pixelType;
    bool bottomUp;
};

struct BandLines {
    const BYTE* bits;
    DWORD width;  // pixels of a band line
    DWORD stride;
    DWORD firstLine, count;
    SHORT composition;  // the device composition the band has
};

void PlaceLines(const PlacedImage& image, const BandLines& band, const TransferSettings& s);

}  // namespace twainsource
