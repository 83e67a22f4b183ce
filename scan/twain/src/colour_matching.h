// Colour matching of colour bands from the scanner's profile to sRGB: the transform is
// prepared at each page start and released at the end of a transfer and at unload.
#pragma once

#include <icm.h>

namespace twainsource {

// Prepares the page's transform; false when a profile is missing or invalid, or the transform
// cannot be made.
bool PrepareColorTransform();
void ReleaseColorTransform();
// The prepared transform, or null.
HTRANSFORM PreparedColorTransform();

}  // namespace twainsource
