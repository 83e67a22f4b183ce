// The band path every read's lines pass before they are placed: colour matching to sRGB, the
// colour correction while a handle exists (red first), the image filter's fgf_Run with the tone, level,
// threshold and sharpness settings, and the source's own negative.
#pragma once

#include <twain.h>
#include <windows.h>

#include "imgfilter.h"
#include "transfer_settings.h"

namespace twainsource {

// What the band path needs to know of the scan besides the settings.
struct BandScan {
    SHORT composition = 0;   // as the device scanned it
    bool hardwareGray = true;  // UseHardwareGrayScale
    bool preview = false;      // the dialog's preview scan
};

// The tone record of the settings, with the channel mode taken as 1; false for a pixel type
// the filter does not know.
bool BuildToneParams(const TransferSettings& s, const BandScan& scan, ToneParams& tone);
// The block fgf_Run receives for `lines` tight lines of `width` pixels at `pixels`; false when
// the pixel type has no filter mode.
bool BuildFilterParams(const TransferSettings& s, const BandScan& scan, BYTE* pixels, DWORD width, DWORD lines,
                       FgfParams& p);
// fgf_Run over the lines (tight), then the negative; false when refused or failed.
bool ApplyFilters(const TransferSettings& s, const BandScan& scan, BYTE* pixels, DWORD width, DWORD lines);
// The first and third sample of each pixel of `count` rows `stride` bytes apart exchanged
// (samples of `sampleBytes` bytes): bitmap order to red first and back.
void SwapRedBlue(BYTE* rows, DWORD count, DWORD width, DWORD stride, DWORD sampleBytes);
// The whole path over `lines` band lines `stride` bytes apart: 0, or the condition code 5.
[[nodiscard]] TW_UINT16 ProcessBand(const TransferSettings& s, const BandScan& scan, BYTE* band, DWORD width,
                                    DWORD lines, DWORD stride);

}  // namespace twainsource
