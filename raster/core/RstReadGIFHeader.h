// RstReadGIFHeader: the stage header of a GIF file's first image (encode type 11), made by
// opening the GIF codec stream on the storage; nothing else is kept.
#pragma once

#include <cstdint>

#include "RstHeader.h"
#include "RstPrivateHeader.h"

class InputStorage;

class RstReadGIFHeader : public RstPrivateHeader {
public:
    // Reads from the storage's start (it is rewound once for the second pass). Never fails
    // outright and reports nothing: the status tells.
    explicit RstReadGIFHeader(InputStorage* storage);

    int32_t status = 1;
    RstHeader header;
};
