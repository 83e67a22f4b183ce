// Colour matching of colour bands from the scanner's profile to sRGB: the transform is
// prepared at each page start and released at the end of a transfer and at unload.
#pragma once

namespace twainsource {

// Prepares the page's transform; false when it cannot be made.
bool PrepareColorTransform();
void ReleaseColorTransform();

}  // namespace twainsource
