// Resolutions of the format headers: pixels per metre to dots per inch, rounded to nearest.
#pragma once

#include <cmath>
#include <cstdint>

inline int32_t rst_dpi_from_ppm(double pixels_per_metre) {
    return static_cast<int32_t>(std::trunc(pixels_per_metre * 0.0254 + 0.5));
}
