// RstSegmentationOptions: the mixed-raster segmentation's settings that the geometry stages
// read. The small-component size follows the resolution: components no larger than about
// three quarters of a point on both sides are specks.
#pragma once

#include <cstdint>

struct RstSegmentationOptions {
    explicit RstSegmentationOptions(uint32_t resolution_dpi = 300)
        : resolution(resolution_dpi), small_size(uint32_t((uint64_t(resolution_dpi) * 3 + 200) / 400)) {}

    uint32_t resolution;          // pixels per inch
    uint32_t contour_range = 20;  // only the low byte is used
    uint32_t contour_percent = 10;
    uint32_t small_size;
};
