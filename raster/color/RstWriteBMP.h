// RstWriteBMP, RstWriteDIB and RstWriteDIBRaw: create the writer that stores a pipeline as an
// uncompressed BMP file (or a DIB without file header). The headers are on the storage when
// create returns; each `write` then pulls one source line into its row, bottom row first.
#pragma once

#include <cstdint>

#include "RstCountedPtr.h"
#include "RstWriteDIBHeader.h"

class OutputStorage;
class RstRead;
class RstWrite;

struct RstWriteBMP {
    // Resolutions in dots per inch. The writer, or none after a report: -2 (no source, no or a
    // closed storage), -3 (an image a BMP cannot hold), -50 (run-length coding requested).
    static RstWrite* create(RstRead* source, OutputStorage* storage, uint32_t x_resolution, uint32_t y_resolution,
                            bool run_length);
};

struct RstWriteDIB {
    // With a plain RstWriteDIBHeader the file has no file header. RGB pixels are turned to the
    // file's blue, green, red order in front of the writer.
    static RstWrite* create(RstRead* source, OutputStorage* storage, const RstCountedPtr<RstWriteDIBHeader>& header);
};

struct RstWriteDIBRaw {
    // Writes the headers and builds the bottom-up row writer; -5 for a coded reader, -2 for a
    // missing source or storage or a resolution under half a dot per inch, -11 when the
    // headers could not be written.
    static RstWrite* create(RstRead* source, OutputStorage* storage, const RstCountedPtr<RstWriteDIBHeader>& header);
};
