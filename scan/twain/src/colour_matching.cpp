// Colour matching. The colour system's profiles are not reachable from the source yet, so no
// transform can be made: a colour page fails at its start, as it does without the sRGB profile.
#include "colour_matching.h"

namespace twainsource {

bool PrepareColorTransform() { return false; }
void ReleaseColorTransform() {}

}  // namespace twainsource
