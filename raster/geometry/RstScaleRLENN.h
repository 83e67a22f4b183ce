// Nearest-neighbour scaling of one-bit run lists without unpacking them: the width stage moves
// both edges of every run to the nearest output pixel edge, dropping runs that shrink to
// nothing and joining runs that come to touch; the height stage repeats or drops whole lines,
// the line under each output line's centre (RstScaleHeight0D's rule for run lists).
#pragma once

#include <cstdint>
#include <memory>

#include "RstScaleFrame.h"

struct RstScaleRLENN {
    // The last stage of the chain, or the source itself for its own size; -2 for no source or
    // a size of 0. A negative width mirrors first.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height);
};

class RstScaleWidthRLE : public RstProcess {
public:
    void header(RstHeader& out) override;
    bool initiate() override { return line_ != nullptr; }
    int skip(int count) override { return count == 0 ? 0 : source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return read_size_; }

protected:
    // -1 "RstScaleWidthRLE::RstScaleWidthRLE()" without memory for the line.
    RstScaleWidthRLE(RstRead* source, uint32_t width);

    std::unique_ptr<unsigned char[]> line_;
    uint32_t source_width_;
    uint32_t output_width_;
    uint32_t factor_;  // (output width × 4096) / source width
    int read_size_;
    int source_read_size_;
};

class RstScaleWidthRLENN final : public RstScaleWidthRLE {
public:
    // -2 for no source or width 0; the source for its own width; -3 unless one-bit run lists;
    // a negative width puts RstMirrorXRLE in front.
    static RstRead* create(RstRead* source, int32_t width);
    // The output run list, terminator included; 0 when the source ends.
    int read(unsigned char* line) override;

private:
    using RstScaleWidthRLE::RstScaleWidthRLE;
};

struct RstScaleHeightRLENN {
    // -2 for no source or height 0; the source at its own height; -3 unless one-bit run
    // lists. The lines are RstScaleHeight0D's (centre rule, each copy with its own length).
    static RstRead* create(RstRead* source, uint32_t height);
};
