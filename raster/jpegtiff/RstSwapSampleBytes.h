// The samples of a TIFF page in the byte order of this host, whatever the file's: the stages
// after the reader view 16-bit (and wider) samples as host integers, so a page of the other
// order has each sample's bytes reversed here, before anything (the predictor first) reads
// their values.
#pragma once

#include <cstdint>

#include "RstRead.h"

class RstSwapSampleBytes : public RstReadDecorator {
public:
    // True when samples of `bits` stored in the TIFF byte order `order` (0x4949, 0x4D4D) are
    // not already in this host's order: 16, 32 and 64 bits from a file of the other order.
    static bool needed(uint32_t order, int bits);
    // The stage over raw lines of 16, 32 or 64 bits a sample; none after -2 (no source) or -3
    // (coded lines or another depth) "RstSwapSampleBytes::create()".
    static RstSwapSampleBytes* create(RstRead* source);
    int read(unsigned char* buffer) override;

private:
    RstSwapSampleBytes(RstRead* source, int bytes, uint64_t line_bytes)
        : RstReadDecorator(source), bytes_(bytes), line_bytes_(line_bytes) {}
    int bytes_;            // of one sample
    uint64_t line_bytes_;  // of a line's samples
};
