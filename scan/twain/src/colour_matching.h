// Colour matching of colour bands from the scanner's profile to sRGB: the transform is
// prepared at each page start and released at the end of a transfer and at unload.
#pragma once

#include <icm.h>
#include <windows.h>

namespace twainsource {

// Prepares the page's transform; false when a profile is missing or invalid, or the transform
// cannot be made.
bool PrepareColorTransform();
void ReleaseColorTransform();
// The prepared transform, or null.
HTRANSFORM PreparedColorTransform();
// Matches `lines` band lines of `width` pixels, `stride` bytes apart, in place with the prepared
// transform: colour (composition 5, and 0 to 2 when scanned in colour) as bitmap-order triplets,
// 0x4005 as the band holds it (blue, green, red, each sample most significant byte first), 0x4002
// as 16-bit gray in machine order; other compositions, or no transform, are left
// as they are, and so is a band whose translation fails.
void MatchColors(BYTE* band, DWORD width, DWORD lines, DWORD stride, SHORT composition, bool hardwareGray);

}  // namespace twainsource
