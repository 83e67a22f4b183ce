// The status a raster call throws, for tests of the library's refusals.
#pragma once

#include <functional>

#include "RstStatus.h"

// Runs f and returns the status it threw, or 1 when it threw nothing.
inline int thrown_status(const std::function<void()>& f) {
    try {
        f();
    } catch (const RstStatus& s) {
        return s.status();
    }
    return 1;
}
