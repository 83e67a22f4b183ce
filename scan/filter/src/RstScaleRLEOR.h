// OR and AND scaling of one-bit run lists, working on the runs: the width stage maps each run's
// edges by the ratio (apart for an enlargement, merged where they meet for a reduction); the
// height stage repeats lines to enlarge (keeping the line the next output line wants) and
// merges the lists of a window, union or intersection, to reduce. Each read pulls what one
// output line needs.
#pragma once

#include <cstdint>
#include <memory>

#include "RstLogicRule.h"
#include "RstScaleFrame.h"
#include "RstScaleRLENN.h"

template <class Rule>
struct RstScaleRLELogic {
    // The last stage of the chain, or the source itself for its own size; the height stage
    // first when the height shrinks. -2 for no source or a size of 0; the stages check the
    // encoding.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height);
};

template <class Rule>
class RstScaleWidthRLELogic final : public RstScaleWidthRLE {
public:
    // The source for its own width; -2 for no source or width 0; -3 unless one-bit one-sample
    // run lists. A negative width mirrors the runs first.
    static RstRead* create(RstRead* source, int32_t width);
    // The output list, terminator included; 0 when the source ends.
    int read(unsigned char* line) override;

private:
    using RstScaleWidthRLE::RstScaleWidthRLE;
};

template <class Rule>
class RstScaleHeightRLELogic final : public RstScaleHeight {
public:
    // The source for its own height; -2 for no source or height 0; -3 unless one-bit
    // one-sample run lists. Enlarges and reduces.
    static RstRead* create(RstRead* source, uint32_t height);
    bool initiate() override { return held_ && (step_ <= 4096 || second_); }
    // The output list, terminator included; 0 at the end, or when a line of a window is
    // missing or shorter than a terminator.
    int read(unsigned char* line) override;

private:
    RstScaleHeightRLELogic(RstRead* source, uint32_t height);
    void init_step() override;
    // A window that cannot be read whole ends the image until a reset.
    int end_image() {
        produced_ = output_height_;
        return 0;
    }

    std::unique_ptr<unsigned char[]> held_;
    std::unique_ptr<unsigned char[]> second_;  // a reduction's copy of the line being merged
    int held_length_ = 0;
};

using RstScaleRLEOR = RstScaleRLELogic<RstLogicOr>;
using RstScaleRLEAND = RstScaleRLELogic<RstLogicAnd>;
using RstScaleWidthRLEOR = RstScaleWidthRLELogic<RstLogicOr>;
using RstScaleWidthRLEAND = RstScaleWidthRLELogic<RstLogicAnd>;
using RstScaleHeightRLEOR = RstScaleHeightRLELogic<RstLogicOr>;
using RstScaleHeightRLEAND = RstScaleHeightRLELogic<RstLogicAnd>;
