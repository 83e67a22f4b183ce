// PlaceLines.
#include "place_lines.h"

#include <twain.h>

#include <cstdlib>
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

// The 3-3-2 palette is every red level with every green and blue level, so the nearest entry
// to a pixel is the nearest level of each channel: three tables of 256 built once, the lower
// level taking a tie as the search through the palette's order would.
struct NearestLevels {
    BYTE red[256], green[256], blue[256];
    NearestLevels() {
        for (int v = 0; v < 256; ++v) {
            red[v] = nearest(v, 8, [](int i) { return i * 3643 / 100; });
            green[v] = nearest(v, 8, [](int i) { return i * 3643 / 100; });
            blue[v] = nearest(v, 4, [](int i) { return i * 85; });
        }
    }
    template <class Level>
    static BYTE nearest(int v, int levels, Level level) {
        int best = 0;
        for (int i = 1; i < levels; ++i)
            if (std::abs(level(i) - v) < std::abs(level(best) - v)) best = i;
        return BYTE(best);
    }
};

// The palette index of a bitmap-order pixel.
BYTE nearestPaletteIndex(const BYTE* bgr) {
    static const NearestLevels levels;
    return BYTE((levels.red[bgr[2]] << 5) | (levels.green[bgr[1]] << 2) | levels.blue[bgr[0]]);
}

}  // namespace

void PlaceLines(const PlacedImage& image, const BandLines& band, const TransferSettings& s) {
    const DWORD W = image.width, H = image.height;
    const int inBytes = sourceBytesPerPixel(band.composition), outBytes = destBytesPerPixel(image, band.composition);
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
            // A position outside the image (a band line longer than the rotated image is wide)
            // has no pixel to take it; pixel 0 keeps its own.
            if (dx < 0 || DWORD(dx) >= W || dy < 0 || DWORD(dy) >= H) continue;
            const DWORD ox = DWORD(dx), oy = DWORD(dy);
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
