// What an icon made by CreateIcon holds, for tests: nothing draws icons here, so a test can
// only see them through this. Platform-internal.
#pragma once

#include <optional>
#include <vector>

#include "win/types.h"

namespace plat::ui {

struct IconFacts {
    int width = 0, height = 0;
    BYTE planes = 0, bitsPixel = 0;
    std::vector<BYTE> andBits, xorBits;
    bool cursor = false;  // a cursor, with its hotspot
    int xHotspot = 0, yHotspot = 0;
};

// The icon's size and bits; none for a handle that is not a live icon.
WINBASEAPI std::optional<IconFacts> iconFacts(HICON icon);

}  // namespace plat::ui
