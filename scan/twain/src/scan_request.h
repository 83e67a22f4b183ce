// ScanRequest: what one transfer asks of the device, built from the negotiated settings: the
// device composition, the frame at the transfer resolution and the line sizes.
#pragma once

#include <windows.h>

#include "transfer_settings.h"

namespace twainsource {

constexpr LONG kSourceGlass = 0;

struct ScanRequest {
    SHORT composition = 0;
    Frame frame{};  // 1/1200 inch
    LONG frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
    SHORT xResolution = 0, yResolution = 0;
    DWORD widthPixels = 0;  // what the device is asked for: the frame before rotation
    DWORD lines = 0;
    DWORD bytesPerLine = 0;  // DWORD-aligned, for the composition's bits per pixel
    int bitsPerSample = 8;
    SHORT threshold = 0;
    SHORT sharpness = 0;
    LONG source = kSourceGlass;
    SHORT pendingXfers = 0;
    const BYTE* toneTable = nullptr;  // 256 bytes for 'G'
    LONG autoExposure = 0;
};

// Bits per pixel of a line in the composition.
int CompositionBitsPerPixel(SHORT composition);
// The request of a transfer outside the dialog's preview; false for a pixel type no transfer
// delivers. `hardwareGray` false scans gray in colour.
bool BuildScanRequest(const TransferSettings& s, bool hardwareGray, ScanRequest& r);

}  // namespace twainsource
