// RstReadColormap: presents the colour map of a header as a one-line image, one pixel per
// entry, read in place from the map by a byte-array raw reader.
#pragma once
#include "RstRead.h"

class RstHeader;

class RstReadColormap {
public:
    // The reader (owned by the caller, who keeps the map alive while it reads), or none after
    // reporting -2 "RstReadColormap::create()" for a header without a colour map.
    static RstRead* create(const RstHeader& header);
};
