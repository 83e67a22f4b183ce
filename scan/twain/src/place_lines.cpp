// PlaceLines.
#include "place_lines.h"

#include <twain.h>

#include <cstring>

namespace twainsource {

namespace {

int destBytesPerPixel(const PlacedImage& image, SHORT composition) {
    switch (image.pixelType) {
    case TWPT_BW: return 0;  // bits
    case TWPT_GRAY:
    case TWPT_PALETTE: return 1;
    default: return composition == kCompositionColour48 ? 6 : 3;
    }
}

int sourceBytesPerPixel(SHORT composition) {
    switch (composition) {
    case kCompositionLineArt:
    case kCompositionHalftone: return 0;
    case kCompositionGray: return 1;
    case kCompositionGray16: return 2;
    case kCompositionColour48: return 6;
    default: return 3;
    }
}

// The nearest entry of the 3-3-2 palette to a bitmap-order pixel.
BYTE nearestPaletteIndex(const BYTE* bgr) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const long r = long(i >> 5) * 3643 / 100, g = long((i >> 2) & 7) * 3643 / 100, b = long(i & 3) * 85;
        const long d = (r - bgr[2]) * (r - bgr[2]) + (g - bgr[1]) * (g - bgr[1]) + (b - bgr[0]) * (b - bgr[0]);
        if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = i;
    }
    return BYTE(best);
}

}  // namespace

void PlaceLines(const PlacedImage& image, const BandLines& band, const TransferSettings& s) {
    const DWORD W = image.width, H = image.height;
    const int inBytes = sourceBytesPerPixel(band.composition), outBytes = destBytesPerPixel(image, band.composition);
    auto clamp = [](LONG v, DWORD n) { return v < 0 || DWORD(v) >= n ? 0u : DWORD(v); };
    for (DWORD line = 0; line < band.count; ++line) {
        const BYTE* in = band.bits + size_t(line) * band.stride;
        const LONG y = LONG(band.firstLine + line);
        for (DWORD px = 0; px < band.width; ++px) {
            const LONG x = LONG(px);
            LONG dx = x, dy = y;
            switch (s.rotation) {
            case 1: dx = LONG(W) - 1 - y, dy = x; break;
            case 2: dx = y, dy = LONG(H) - 1 - x; break;
            case 3: dx = LONG(W) - 1 - x, dy = LONG(H) - 1 - y; break;
            default: break;
            }
            if (s.inversion) dx = LONG(W) - 1 - dx;
            if (s.flipVertical) dy = LONG(H) - 1 - dy;
            if (image.bottomUp) dy = LONG(H) - 1 - dy;
            const DWORD ox = clamp(dx, W), oy = clamp(dy, H);
            BYTE* row = image.bits + uint64_t(oy) * image.stride;
            if (outBytes == 0) {
                bool white;
                if (inBytes == 0) white = (in[px / 8] >> (7 - px % 8)) & 1;
                else white = in[size_t(px) * inBytes] >= s.threshold;
                const BYTE bit = BYTE(0x80 >> (ox % 8));
                row[ox / 8] = white ? BYTE(row[ox / 8] | bit) : BYTE(row[ox / 8] & ~bit);
            } else if (image.pixelType == TWPT_PALETTE) {
                row[ox] = nearestPaletteIndex(in + size_t(px) * inBytes);
            } else if (outBytes == 1 && inBytes == 3) {
                row[ox] = in[size_t(px) * 3];
            } else {
                std::memcpy(row + uint64_t(ox) * outBytes, in + size_t(px) * inBytes, size_t(outBytes));
            }
        }
    }
}

}  // namespace twainsource
