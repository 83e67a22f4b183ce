// BuildScanRequest: the negotiated settings turned into what one transfer asks of the device.
#include "scan_request.h"

#include <twain.h>

namespace twainsource {

int CompositionBitsPerPixel(SHORT composition) {
    switch (composition) {
    case kCompositionLineArt:
    case kCompositionHalftone: return 1;
    case kCompositionGray: return 8;
    case kCompositionGray16: return 16;
    case kCompositionColour48: return 48;
    default: return 24;
    }
}

bool BuildScanRequest(const TransferSettings& s, bool hardwareGray, ScanRequest& r) {
    r = ScanRequest{};
    r.threshold = s.threshold;
    if (s.colourCorrection) {
        r.composition = kCompositionColour;
        r.bitsPerSample = 8;
    } else {
        switch (s.pixelType) {
        case TWPT_BW:
            r.bitsPerSample = 1;
            r.composition = s.bitDepthReduction == TWBR_DIFFUSION ? kCompositionHalftone : kCompositionLineArt;
            break;
        case TWPT_GRAY:
            r.composition = hardwareGray ? kCompositionGray : kCompositionColour;
            r.bitsPerSample = 8;
            break;
        case TWPT_RGB:
        case TWPT_PALETTE:
            r.composition = s.composition == kCompositionColour48 ? kCompositionColour48 : kCompositionColour;
            r.bitsPerSample = r.composition == kCompositionColour48 ? 16 : 8;
            break;
        default: return false;
        }
    }
    r.sharpness = r.bitsPerSample == 16 ? 0 : s.sharpness;
    r.xResolution = s.xResolution;
    r.yResolution = s.yResolution;
    r.frame = s.frame;
    const LONG width = s.frame.right - s.frame.left, height = s.frame.bottom - s.frame.top;
    r.frameX = LONG(int64_t(s.xResolution) * s.frame.left / kBedUnitsPerInch);
    r.frameY = LONG(int64_t(s.frame.top) * s.yResolution / kBedUnitsPerInch);
    if (s.rotation == 1 || s.rotation == 2) {
        r.frameWidth = LONG(int64_t(height) * s.yResolution / kBedUnitsPerInch);
        r.frameHeight = LONG(int64_t(width) * s.xResolution / kBedUnitsPerInch);
        r.widthPixels = s.lengthLines;
        r.lines = s.widthPixels;
    } else {
        r.frameWidth = LONG(int64_t(width) * s.xResolution / kBedUnitsPerInch);
        r.frameHeight = LONG(int64_t(height) * s.yResolution / kBedUnitsPerInch);
        r.widthPixels = s.widthPixels;
        r.lines = s.lengthLines;
    }
    r.bytesPerLine = AlignedLineBytes(r.widthPixels, CompositionBitsPerPixel(r.composition));
    r.source = s.source;
    r.pendingXfers = s.pendingXfers;
    r.toneTable = s.toneTables[0];
    r.autoExposure = r.composition == kCompositionHalftone ? s.autoExposure : 0;
    return true;
}

}  // namespace twainsource
