// The body of fgf_ZoomAndDelBack: a band rescaled by cubic convolution into a separate
// destination, bilevel bands thresholded back to bits, background deletion through the
// auto-exposure table. The export (imgfilter.cpp) only guards it.
#pragma once

#include "imgfilter.h"

// 1 done; 0 for another mode, no source or destination, or a failure (the destination then
// untouched).
int fgf_zoom_and_delete_back(const FgfParams& p);
