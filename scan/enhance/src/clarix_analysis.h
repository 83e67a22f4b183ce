// The handle's life between initialisation and the scene decision: the reset, the statistics
// of one preview and the finish that decides whether the image is a natural scene and, if so,
// builds its correction.
#pragma once

#include "clarix_handle.h"

// Frees a saturation table and returns every field to its initial value: empty statistics,
// identity curves and tables, saturation base 0.1, curve and colour flags 1, mode 0.
void clarix_reset(ClarixHandle& h);
// Adds the statistics of one image (tightly packed blue, green, red; width, lines > 0).
void clarix_add_statistics(ClarixHandle& h, const BYTE* pixels, int width, int lines);
// The natural-scene test on the neighbour-pair counters and the distinct colours.
bool clarix_is_natural(const ClarixHandle& h);
// The scene decision and the build; 0 when the image is to be corrected, 1 when not.
int clarix_finish(ClarixHandle& h);
