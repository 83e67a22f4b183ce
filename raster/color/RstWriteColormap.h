// RstWriteColormap: the writer end of a pipeline whose single line becomes a colour map, each
// pixel one entry; pulls its source's line on `write`.
#pragma once
#include "RstColormap.h"
#include "RstCountedPtr.h"
#include "RstRead.h"
#include "RstWrite.h"

class RstWriteColormap {
public:
    // Writes into map, replacing it first by a new map of the source's layout when it is empty
    // or differs. None after reporting -2 (no source), -3 (a colour map in the source, or a
    // height other than 1) or -1 (no map could be made).
    static RstWrite* create(RstRead* source, RstCountedPtr<RstColormap>& map);
};
