// RstWriteJPEG and RstWriteJFIF: the JPEG file writers. Each builds a short pipeline, optional
// chroma smoothing and colour conversion, the JPEG push writer and the pull/push bridge that
// moves lines from the source into it, and returns the bridge: its write is called until it
// returns 0, then it is released.
#pragma once

#include "OutputStorage.h"
#include "RstJPEGOption.h"
#include "RstRead.h"
#include "RstWrite.h"

struct RstWriteJPEG {
    // -2 "RstWriteJPEG::create()" without a source or a usable storage, -5 for a coded source.
    // Without an option: 200 × 200 dpi, quality 75, 4:4:4.
    static RstWrite* create(RstRead* source, OutputStorage* storage, const RstWriteJPEGOption* option,
                            int bit_reverse);
};

struct RstWriteJFIF {
    // Always a gray or YCbCr file with its JFIF APP0 segment: -5 "RstWriteJFIF::create()" for
    // a coded source (tested first), -2 without a source or a usable storage.
    static RstWrite* create(RstRead* source, OutputStorage* storage, const RstWriteJPEGOption* option,
                            int bit_reverse);
};
